#pragma once
// The surface model's calls into the surfaces' windows: the on-screen bank and layer keys and
// their pictures, the bank commands run on a surface form or the master faders form, the strip
// forms' LCD keys and the LCD menu a surface form holds while its faders show the menu.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class TBitmap32;
class TObject;

// The pictures the surface forms hold for the bank and layer keys.
enum class tSurfaceFormImage : uint8_t {
    LCDArrow, LCDThinArrow, LCDNoArrow,
    Layer1, Layer2, Layer3, Layer4, Layer5, Layer6, LayerSpill,
};

// The small display forms a surface form shows while a surface mode is on.
enum class tOptionDisplay : uint8_t { SecondFunction, OptionAll };

// The view selector's assign buttons of a surface form, in the order of the row function keys.
enum class tRowFunctionButton : uint8_t { None, Gains, LPFs, HPFs, Comps, Gates, Auxes, Pans };

class tSurfaceFormCalls {
public:
    virtual ~tSurfaceFormCalls() = default;

    virtual bool SurfaceFormExists(int32_t /*Surface*/) {
        NoteUnregisteredCall("SurfaceForms.SurfaceFormExists");
        return false;
    }
    virtual bool SurfaceFormVisible(int32_t /*Surface*/) {
        NoteUnregisteredCall("SurfaceForms.SurfaceFormVisible");
        return false;
    }
    // A touch on surface S's own screen: x, y and the touch state (1 down, 3 moving, 0 up).
    virtual void ProcessScreenTouch(int32_t /*Surface*/, int32_t /*X*/, int32_t /*Y*/, uint8_t /*TouchState*/) {
        NoteUnregisteredCall("SurfaceForms.ProcessScreenTouch");
    }
    virtual bool MasterFadersFormExists() {
        NoteUnregisteredCall("SurfaceForms.MasterFadersFormExists");
        return false;
    }
    virtual bool SnapshotsFormExists() {
        NoteUnregisteredCall("SurfaceForms.SnapshotsFormExists");
        return false;
    }
    // The on-screen bank key N (1..6) or layer key of a surface form; null without the form.
    virtual TObject* BankKey(int32_t /*Surface*/, int32_t /*Bank*/) {
        NoteUnregisteredCall("SurfaceForms.BankKey");
        return nullptr;
    }
    virtual TObject* LayerKey(int32_t /*Surface*/) {
        NoteUnregisteredCall("SurfaceForms.LayerKey");
        return nullptr;
    }
    virtual const TBitmap32* Image(tSurfaceFormImage /*Image*/) {
        NoteUnregisteredCall("SurfaceForms.Image");
        return nullptr;
    }
    // Command 1700/12 on the surface form of Surface, or on the master faders form for a
    // number outside the surfaces.
    virtual void SwitchToBankCommand(int32_t /*Surface*/, int32_t /*SlotAddress*/, bool /*Echo*/) {
        NoteUnregisteredCall("SurfaceForms.SwitchToBankCommand");
    }
    // Command 1700/10 (channel ID x 65536 + strip bits onto the bank at the slot address) on the
    // surface form of Surface, or on the master faders form for side -1.
    virtual void AssignFaderCommand(int32_t /*Surface*/, int32_t /*SlotAddress*/, int32_t /*Value*/, bool /*Echo*/) {
        NoteUnregisteredCall("SurfaceForms.AssignFaderCommand");
    }
    // Every strip form 1..12 of the surface form gets the surface key message (1301) with these
    // parameters.
    virtual void SendStripKey(int32_t /*Surface*/, uint32_t /*WParam*/, int32_t /*LParam*/) {
        NoteUnregisteredCall("SurfaceForms.SendStripKey");
    }
    // An aux-sends form is open on the surface (it then keeps the row keys itself).
    virtual bool AuxSendsFormOpen(int32_t /*Surface*/) {
        NoteUnregisteredCall("SurfaceForms.AuxSendsFormOpen");
        return false;
    }
    // The surface form's strips (and, with the console's quick-select-all option, every
    // surface's and bank's strips) take the row ID on their assigned row.
    virtual void QuickSelect(int32_t /*Surface*/, uint32_t /*RowID*/) { NoteUnregisteredCall("SurfaceForms.QuickSelect"); }
    // The surface form shows (On) or closes its display of the mode; surfaces 0 and 3 share one
    // (a form takes its partner's display first). With Show false only the sharing is done.
    virtual void SetOptionDisplay(int32_t /*Surface*/, tOptionDisplay /*Display*/, bool /*On*/, bool /*Show*/) {
        NoteUnregisteredCall("SurfaceForms.SetOptionDisplay");
    }
    // The surface form's 2nd-function or Option/All key shows the mode.
    virtual void SetModeButton(int32_t /*Surface*/, tOptionDisplay /*Mode*/, bool /*On*/) {
        NoteUnregisteredCall("SurfaceForms.SetModeButton");
    }
    // The screens form shows the master screen, or the screen of surface 0 or 3.
    virtual void ShowMasterScreen() { NoteUnregisteredCall("SurfaceForms.ShowMasterScreen"); }
    virtual void ShowSurfaceScreen(int32_t /*Surface*/) { NoteUnregisteredCall("SurfaceForms.ShowSurfaceScreen"); }
    // The master faders form's own fader function of a side.
    virtual void SetSurfaceFaderFunction(int32_t /*Surface*/, uint8_t /*Code*/) {
        NoteUnregisteredCall("SurfaceForms.SetSurfaceFaderFunction");
    }
    // The view selector of the surface form highlights the assign button (None: none).
    virtual void SelectViewSelectorAssignButton(int32_t /*Surface*/, tRowFunctionButton /*Button*/) {
        NoteUnregisteredCall("SurfaceForms.SelectViewSelectorAssignButton");
    }
    // The layer select form's key captions follow the surfaces' layers.
    virtual void UpdateLayerLabels() { NoteUnregisteredCall("SurfaceForms.UpdateLayerLabels"); }
    // The strip form of a strip of the surface form takes the surface's controls; false when the
    // strip has no form.
    virtual bool AssignStripModules(int32_t /*Surface*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("SurfaceForms.AssignStripModules");
        return false;
    }
    // The LCD menu of a surface form: opened with the function it replaces, closed, and the
    // function it replaced while open.
    virtual void OpenLCDMenu(int32_t /*Surface*/, uint8_t /*CurrentLCDFunction*/) {
        NoteUnregisteredCall("SurfaceForms.OpenLCDMenu");
    }
    virtual void CloseLCDMenu(int32_t /*Surface*/) { NoteUnregisteredCall("SurfaceForms.CloseLCDMenu"); }
    virtual bool LCDMenuFunction(int32_t /*Surface*/, uint8_t& /*CurrentLCDFunction*/) {
        NoteUnregisteredCall("SurfaceForms.LCDMenuFunction");
        return false;
    }
    // The strips' solo keys and channel LCDs bound again for the surface's new fader function.
    virtual void ReassignStripSoloSwitches(int32_t /*Surface*/, uint8_t /*OldCode*/, uint8_t /*Code*/) {
        NoteUnregisteredCall("SurfaceForms.ReassignStripSoloSwitches");
    }
};

inline tSurfaceFormCalls& SurfaceFormCalls() { return tUpward<tSurfaceFormCalls>::Get(); }

} // namespace zx
