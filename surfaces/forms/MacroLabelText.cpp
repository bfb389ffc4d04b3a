/*
 * Breaks a name into lines by measuring it in the control's own font, then sets the result as the
 * caption with commas as line ends. The font is set up before the loop because each width and
 * height depends on it.
 */
#include "surfaces/forms/MacroLabelText.h"

#include "platform/Graphics.h"
#include "surfaces/SurfaceLCDImages.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

constexpr size_t MacroLabelLength = 31;

} // namespace

void DrawMacroLabelText(tIndicator32& Control, const std::string& Text) {
    Control.CRchar = ',';
    TFont& font = Control.Font();
    font.SetSize(10);
    font.SetStyle(font.Style() | fsBold);
    const int32_t width = Control.Width(), height = Control.Height();
    size_t i = 0;
    while (i < Text.size() && static_cast<unsigned char>(Text[i]) < '!') ++i;
    std::string result, line;
    int32_t used = 0;
    for (; i < Text.size() && used < height; ++i) {
        const char c = Text[i];
        // Separators in a row make no empty lines: "Go, Home" becomes "Go,Home" if both words fit.
        if (c == ' ' || c == ',') {
            if (line.empty()) continue;
            used += TextHeightOf(font);
            result += line + ',';
            line.clear();
        } else if (TextWidthOf(font, line + c) >= width + 3) {
            result += line + ',';
            used += TextHeightOf(font);
            line = c;
        } else {
            line += c;
        }
    }
    // The last line gets no comma, and needs more than two pixels of height left.
    if (!line.empty() && used < height - 2) result += line;
    // The limit counts the inserted commas as well.
    if (result.size() > MacroLabelLength) result.resize(MacroLabelLength);
    Control.SetTextLeft(-1);
    Control.SetTextTop(2);
    font.SetColor(ContrastTextColour(Control.Color()));
    Control.SetCaption(result);
}

} // namespace zx
