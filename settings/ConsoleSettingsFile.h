#pragma once
// The console settings file: the console-wide options in one INI file per console model (one
// section named after the model), written on every console session save and read back when
// the console starts.
#include <string>

#include "foundation/Listeners.h"

namespace zx {

// Writes every key of the file in its order, in one atomic write of the file. Nothing is
// written while the settings path is empty (the converter). A file that cannot be written
// raises EInOutError "Unable to write to <file>" and is left as it was.
void SaveConsoleSettings();

// Reads every key back into the options: a missing key or a value outside its form keeps the
// built-in default. The values are stored, not executed as option commands (nothing is sent).
// Nothing is read while the settings path is empty.
void LoadConsoleSettings();
// Announced when the console has read its settings (also with no file: the defaults apply; not
// with an empty settings path).
tListenerList<>& ConsoleSettingsRead();

// The console session save's settings writer (the session's upward interface).
void RegisterConsoleSettingsFile();

} // namespace zx
