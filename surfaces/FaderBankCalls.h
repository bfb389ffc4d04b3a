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

class tChannel;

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

    // Strip 1..12 of surface S lets go of its channel (surface 3 too where it takes over S's
    // strips or rotary rows).
    virtual void UnassignSurfaceStrip(int32_t /*S*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("FaderBankWindows.UnassignSurfaceStrip");
    }
    // The processing section of surface S lets go of its channel; its selected-channel form
    // shows none.
    virtual void UnassignSurfaceProcessing(int32_t /*S*/) {
        NoteUnregisteredCall("FaderBankWindows.UnassignSurfaceProcessing");
    }
    virtual void CloseExpandedForms(int32_t /*S*/) { NoteUnregisteredCall("FaderBankWindows.CloseExpandedForms"); }
    virtual void ReleaseSurfaceFaderOverrides(int32_t /*S*/) {
        NoteUnregisteredCall("FaderBankWindows.ReleaseSurfaceFaderOverrides");
    }
    virtual void RefreshStripRowSwitches(int32_t /*S*/) {
        NoteUnregisteredCall("FaderBankWindows.RefreshStripRowSwitches");
    }
    // The strip form of strip 1..12 of the bank record is closed and its entry cleared.
    virtual void CloseStripForm(int32_t /*BankIndex*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("FaderBankWindows.CloseStripForm");
    }
    // A new strip form for strip 1..12 of the slot (S, Layer, Bank); bound to the surface when
    // the slot is current there.
    virtual void RenewStripForm(int32_t /*S*/, int32_t /*Layer*/, int32_t /*Bank*/, int32_t /*Strip*/,
                                bool /*Current*/) {
        NoteUnregisteredCall("FaderBankWindows.RenewStripForm");
    }

    // The strip's branded processing view on the bank's strip form, the surface's bridge strip
    // of (Layer, Bank, Strip) and the bank's overview form.
    virtual void SwitchStripProcessingView(int32_t /*S*/, int32_t /*Layer*/, int32_t /*Bank*/, int32_t /*BankIndex*/,
                                           int32_t /*Strip*/, bool /*View*/) {
        NoteUnregisteredCall("FaderBankWindows.SwitchStripProcessingView");
    }
    // The member's view on the unfolded member forms of its multi-channel and on its bridge strip.
    virtual void SwitchMemberProcessingView(tChannel& /*Main*/, tChannel& /*Member*/, bool /*View*/) {
        NoteUnregisteredCall("FaderBankWindows.SwitchMemberProcessingView");
    }

    // ---- The bank's overview form ----
    // Its strips again from the bank's channel IDs, its title and colour from the bank.
    virtual void RebuildBankOverview(int32_t /*BankIndex*/) {
        NoteUnregisteredCall("FaderBankWindows.RebuildBankOverview");
    }
    // Shown, moved or closed as the bank's OverviewVisible says.
    virtual void ShowBankOverview(int32_t /*BankIndex*/) { NoteUnregisteredCall("FaderBankWindows.ShowBankOverview"); }

    // ---- The master faders form ----
    // The master fader slots of side -1 or 0 take their stored channels; the solo forms'
    // assign buttons follow.
    virtual void AssignMasterFaders(int32_t /*Side*/) { NoteUnregisteredCall("FaderBankWindows.AssignMasterFaders"); }
    // Master fader slot 13 or 14 of side -1 or 0 shows no channel.
    virtual void UnassignMasterFader(int32_t /*Side*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("FaderBankWindows.UnassignMasterFader");
    }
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
