#pragma once
// The glyph store of the overview strips' run-time meters and over lamps: one two-frame strip
// (unlit, lit) per named template, made on first use and shared by every control that takes it
// for the life of the program. A name gives the bar's height and width and, with L, C or R, the
// left, middle or right member of a row of narrow meters that share their borders.
#include <map>
#include <string>

#include "ui/Indicators32.h"

namespace zx {

class TBitmapsForm {
public:
    TBitmapsForm();
    // The glyph strip of the template Name; none for a name the store does not hold.
    TGlyphStrip Glyphs(const std::string& Name) const;
    bool Holds(const std::string& Name) const { return FGlyphs.count(Name) != 0; }

private:
    std::map<std::string, TGlyphStrip> FGlyphs;
};

// The program's store, made on first use.
const TBitmapsForm& BitmapsForm();

} // namespace zx
