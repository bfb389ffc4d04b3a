#pragma once
// Session templates: ordinary session files kept in the internal drive's "templates" folder.
// Loading one builds a new, unnamed session from it: the console is rebuilt from the template,
// the session keeps only the folder of the previous one, and the save browser opens so that
// the user names the new session. Main thread only.
//
// A name is used only inside a drive's Projects or templates folder (ResolveSessionPath),
// whoever sent it.
#include <cstdint>
#include <string>

namespace zx {

// Command IDs.
inline constexpr uint16_t cmTemplatesPanel = 417;
inline constexpr uint16_t cmLoadTemplate = 418;

// The console path of the templates folder ("D:\templates\").
std::string TemplatesFolderPath();
// The file-system folder of the templates, with a trailing "/" (it may not exist).
std::string TemplatesFolder();

// Registers command 418 (called by the program's wiring; the panel command belongs to its form).
void RegisterTemplateCommands();

// Command 418: loads the template aValue names.
void LoadTemplateCommand(int32_t anIndex, const std::string& aValue, bool ToNetwork);
// Reports a failed template load after the running session has been restarted.
void ShowTemplateLoadError(const std::string& Text);

// Messages.
inline constexpr const char* TemplateNotLoaded = "Session Template not loaded\r\n";
inline constexpr const char* TemplateLoadedMessage = "Session Template Loaded\r\nPlease save your new session";

} // namespace zx
