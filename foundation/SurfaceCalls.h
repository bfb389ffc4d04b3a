#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Upward.h"

namespace zx {

class tChannel;
class tModule;
class tRTControl;
class tSurfaceTallyObject;
struct tConsoleLayoutRec;

// Control surfaces, banks and meter bridge.
class tSurfaceCalls {
public:
    virtual ~tSurfaceCalls() = default;

    // A surface object in a control's tally list shows the control's value.
    virtual void ProcessControllerTally(tSurfaceTallyObject& /*Object*/, tRTControl& /*Control*/, float /*Value*/) {
        NoteUnregisteredCall("Surfaces.ProcessControllerTally");
    }
    // Fader moves of a surface's fader section are ignored for a while (a recall moves the
    // motors).
    virtual void DisableFaderInput(int32_t /*SurfaceNumber*/) { NoteUnregisteredCall("Surfaces.DisableFaderInput"); }
    // The channel of the selected strip of a surface screen's current bank; null when none.
    virtual tChannel* SelectedStripChannel(int32_t /*Screen*/) {
        NoteUnregisteredCall("Surfaces.SelectedStripChannel");
        return nullptr;
    }
    // The node or KLANG view of an aux opens on a surface screen; true when a view opened.
    virtual bool DisplayNodalProcessing(int32_t /*Screen*/, uint16_t /*AuxID*/) {
        NoteUnregisteredCall("Surfaces.DisplayNodalProcessing");
        return false;
    }
    virtual bool DisplayKlangProcessing(int32_t /*Screen*/, uint16_t /*AuxID*/) {
        NoteUnregisteredCall("Surfaces.DisplayKlangProcessing");
        return false;
    }
    // Closes the open node and KLANG views of a surface screen.
    virtual void CloseNodeViews(int32_t /*Screen*/) { NoteUnregisteredCall("Surfaces.CloseNodeViews"); }
    virtual void AssignSurfaceChannelSwitches(int32_t /*Screen*/) {
        NoteUnregisteredCall("Surfaces.AssignSurfaceChannelSwitches");
    }
    // The channel ID of the control group spilled now; negative when none.
    virtual int32_t CGSpilled() {
        NoteUnregisteredCall("Surfaces.CGSpilled");
        return -1;
    }
    virtual void SpillControlGroup(int32_t /*ControlGroup*/) { NoteUnregisteredCall("Surfaces.SpillControlGroup"); }
    // The channel set spilled now (0-based); negative when none.
    virtual int32_t SetSpilled() {
        NoteUnregisteredCall("Surfaces.SetSpilled");
        return -1;
    }
    // Spills the set's channels (0-based) onto the surfaces, clearing another spill first; or
    // clears the active spill.
    virtual void SpillSet(int32_t /*Set*/) { NoteUnregisteredCall("Surfaces.SpillSet"); }
    virtual void ClearSpill() { NoteUnregisteredCall("Surfaces.ClearSpill"); }
    // The 32 channel sets named "Set 1" .. "Set 32" again.
    virtual void BuildControllerSetNames() { NoteUnregisteredCall("Surfaces.BuildControllerSetNames"); }
    virtual void AssignMasterSurfaceControls() { NoteUnregisteredCall("Surfaces.AssignMasterSurfaceControls"); }
    // Every unfolded view of the channel goes back to the current bank.
    virtual void FoldChannelViews(tChannel& /*Channel*/) { NoteUnregisteredCall("Surfaces.FoldChannelViews"); }
    // The two channels the aux-send displays follow.
    virtual void SetAuxSendDisplaySource(tChannel* /*Channel*/) {
        NoteUnregisteredCall("Surfaces.SetAuxSendDisplaySource");
    }
    virtual void SetAuxSendDisplayAux(tChannel* /*Channel*/) { NoteUnregisteredCall("Surfaces.SetAuxSendDisplayAux"); }
    // The master sections' macro keys 0..4 take the transport panel's buttons (On), or go back
    // to the macros.
    virtual void AssignAutomationMacroKeys(bool /*On*/) { NoteUnregisteredCall("Surfaces.AssignAutomationMacroKeys"); }
};
inline tSurfaceCalls& SurfaceCalls() { return tUpward<tSurfaceCalls>::Get(); }

} // namespace zx
