#pragma once
// What the fader bank layout asks of the surfaces' windows: the surface forms (the on-screen
// twins of the surfaces, which carry the strip forms of a bank), the master faders form, the
// meter bridge of a surface and the custom fader banks editor. A window that does not exist
// does nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Upward.h"

namespace zx {

class tFaderBankCalls {
public:
    virtual ~tFaderBankCalls() = default;

    // ---- The surface form of surface S ----
    // Puts bank N (1..6) of the current layer on the surface; sets the layer's current bank.
    virtual void SwitchSurfaceBank(int32_t /*S*/, int32_t /*N*/) { NoteUnregisteredCall("FaderBankWindows.SwitchSurfaceBank"); }
    // Layer 0..6, or -1 for the next layer that is not excluded.
    virtual void SwitchSurfaceLayer(int32_t /*S*/, int32_t /*Layer*/) {
        NoteUnregisteredCall("FaderBankWindows.SwitchSurfaceLayer");
    }
    virtual void DisplayLayerAndBankLCDs(int32_t /*S*/) { NoteUnregisteredCall("FaderBankWindows.DisplayLayerAndBankLCDs"); }
    // The surface's meter bridge rebuilds the strips of (layer, bank), or refreshes as a whole.
    virtual void RebuildBridgeBank(int32_t /*S*/, int32_t /*Layer*/, int32_t /*Bank*/) {
        NoteUnregisteredCall("FaderBankWindows.RebuildBridgeBank");
    }

    // ---- The master faders form ----
    virtual void SwitchMasterFadersBank(int32_t /*S*/, int32_t /*N*/) {
        NoteUnregisteredCall("FaderBankWindows.SwitchMasterFadersBank");
    }
    virtual void DisplaySurfaceBankLCDs(int32_t /*S*/) { NoteUnregisteredCall("FaderBankWindows.DisplaySurfaceBankLCDs"); }
    virtual void RefreshMasterFaders() { NoteUnregisteredCall("FaderBankWindows.RefreshMasterFaders"); }

    // ---- The custom fader banks editor, while it is open ----
    // Its banks and the selected bank's values again.
    virtual void RefreshFaderBanksEditor() { NoteUnregisteredCall("FaderBankWindows.RefreshFaderBanksEditor"); }
    virtual void HighlightActiveBanks() { NoteUnregisteredCall("FaderBankWindows.HighlightActiveBanks"); }
    virtual void UpdateLayerDetails() { NoteUnregisteredCall("FaderBankWindows.UpdateLayerDetails"); }
    // The bridge lock values, unless the editor sent them.
    virtual void ShowBridgeLocks(const void* /*Sender*/) { NoteUnregisteredCall("FaderBankWindows.ShowBridgeLocks"); }
};

inline tFaderBankCalls& FaderBankCalls() { return tUpward<tFaderBankCalls>::Get(); }

} // namespace zx
