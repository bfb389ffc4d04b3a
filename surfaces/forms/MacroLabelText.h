#pragma once
// A macro's name written into a drawn key or label: cut into lines that fit the control, on the
// contrast colour of its own.
#include <string>

namespace zx {

class tIndicator32;

// The name (at most 31 characters) as comma-ended lines, in the control's font at size 10 and
// bold: a blank or comma ends a line, a character that would reach three pixels past the width
// starts the next one, and lines stop where the control's height is used up.
void DrawMacroLabelText(tIndicator32& Control, const std::string& Text);

} // namespace zx
