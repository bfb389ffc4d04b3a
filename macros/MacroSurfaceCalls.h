#pragma once
// What the macros ask of the control surfaces' master sections: their macro keys (the smart
// keys) with their LCDs and bank keys. The surfaces implement it; unregistered (the converter
// has no surface) nothing is shown and the log says so once.
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tController;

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
    // The surfaces with channel sections (0 without a surface).
    virtual int32_t EncoderSurfaceCount() {
        NoteUnregisteredCall("MacroSurface.EncoderSurfaceCount");
        return 0;
    }
    // Surface Surface's form is there and shown.
    virtual bool SurfaceFormShown(int32_t /*Surface*/) {
        NoteUnregisteredCall("MacroSurface.SurfaceFormShown");
        return false;
    }
    // A channel section's encoder rotary ring, encoder LCD name (slots 6, 7, 9, 10) and switch;
    // surface 0 is the channel section of surface 3. A switch bound to a controller is in its
    // tally list and shows it; bound to none it leaves every list and goes dark. False when the
    // section has no such switch.
    virtual void SetEncoderRingColour(int32_t /*Surface*/, int32_t /*Rotary*/, TColor /*Colour*/) {
        NoteUnregisteredCall("MacroSurface.SetEncoderRingColour");
    }
    virtual void SetEncoderLabel(int32_t /*Surface*/, int32_t /*Rotary*/, const std::string& /*Name*/) {
        NoteUnregisteredCall("MacroSurface.SetEncoderLabel");
    }
    virtual bool BindEncoderSwitch(int32_t /*Surface*/, int32_t /*Switch*/, tController* /*Controller*/) {
        NoteUnregisteredCall("MacroSurface.BindEncoderSwitch");
        return false;
    }
    // The border of macro key ButtonID's LCD: black while on, else the palette colour nearest.
    virtual void ToggleTallyButton(int32_t /*ButtonID*/, bool /*IsOn*/, TColor /*Colour*/) {
        NoteUnregisteredCall("MacroSurface.ToggleTallyButton");
    }
};
inline tMacroSurfaceCalls& MacroSurfaceCalls() { return tUpward<tMacroSurfaceCalls>::Get(); }

} // namespace zx
