#pragma once
// What the macros ask of the control surfaces' master sections: their macro keys (the smart
// keys) with their LCDs and bank keys. The surfaces implement it; unregistered (the converter
// has no surface) nothing is shown and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

using TColor = uint32_t;

class tMacroSurfaceCalls {
public:
    virtual ~tMacroSurfaceCalls() = default;

    // The master section's number of macro keys (0 without a surface).
    virtual int32_t MacroSwitchCount() {
        NoteUnregisteredCall("MacroSurface.MacroSwitchCount");
        return 0;
    }
    // The smart keys show the shown bank's macros (or the transport keys take a reserved bank).
    virtual void TallySmartKeys() { NoteUnregisteredCall("MacroSurface.TallySmartKeys"); }
    // The bank keys light the shown bank; without them the keys of the matching macros show.
    virtual void TallyMacroButtons() { NoteUnregisteredCall("MacroSurface.TallyMacroButtons"); }
    // The key of macro Index (a smart key of the shown bank) shows it: name, colour, black border.
    virtual void TallyButton(int32_t /*Index*/) { NoteUnregisteredCall("MacroSurface.TallyButton"); }
    // The border of macro key ButtonID's LCD: black while on, else the palette colour nearest.
    virtual void ToggleTallyButton(int32_t /*ButtonID*/, bool /*IsOn*/, TColor /*Colour*/) {
        NoteUnregisteredCall("MacroSurface.ToggleTallyButton");
    }
};
inline tMacroSurfaceCalls& MacroSurfaceCalls() { return tUpward<tMacroSurfaceCalls>::Get(); }

} // namespace zx
