#pragma once
// The surface forms' calls into the channel strip forms: the strip form of a bank strip is made
// on demand and binds the surface's fader, keys, LCD and rows of its strip to its channel. The
// strip forms keep their reference in the bank record's ChannelForms; a strip without a form
// (none made, or no strip forms in the program) is unbound by the caller.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class TControl;
class tPXButton32;
class tChannel;
class tSurfaceLCD;
class TCustomForm;
class TWinControl;

class tStripFormCalls {
public:
    virtual ~tStripFormCalls() = default;

    // The strip form of strip 1..12 of the bank at (Layer, Bank) of surface S, on that bank's
    // layer panel; false when none was made.
    virtual bool CreateStripChannelForm(int32_t /*S*/, int32_t /*Layer*/, int32_t /*Bank*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("StripForms.CreateStripChannelForm");
        return false;
    }
    // The strip form of the bank record's strip binds strip Strip of surface S: the fader, then
    // (AssignChannelStrip) the mute, solo, LCD and rows. False when the strip has no form.
    virtual bool AssignChannelFader(int32_t /*BankIndex*/, int32_t /*S*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("StripForms.AssignChannelFader");
        return false;
    }
    virtual bool AssignChannelStrip(int32_t /*BankIndex*/, int32_t /*S*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("StripForms.AssignChannelStrip");
        return false;
    }
    // The strip form of the bank record's strip takes surface S's processing controls; false
    // when the strip has no form.
    virtual bool AssignModules(int32_t /*BankIndex*/, int32_t /*S*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("StripForms.AssignModules");
        return false;
    }
    // The strip form of the bank record's strip shows the branded processing view or not; false
    // when the strip has no form.
    virtual bool SwitchProcessingView(int32_t /*BankIndex*/, int32_t /*Strip*/, bool /*View*/) {
        NoteUnregisteredCall("StripForms.SwitchProcessingView");
        return false;
    }
    // The strips showing Member unfolded from its multi-channel Main switch their processing view.
    virtual void SwitchMemberProcessingView(tChannel& /*Main*/, tChannel& /*Member*/, bool /*View*/) {
        NoteUnregisteredCall("StripForms.SwitchMemberProcessingView");
    }
    // The strip form of the bank record's strip gets the surface key message (1301); false when
    // the strip has no form.
    virtual bool SurfaceKey(int32_t /*BankIndex*/, int32_t /*Strip*/, uint32_t /*WParam*/, int32_t /*LParam*/) {
        NoteUnregisteredCall("StripForms.SurfaceKey");
        return false;
    }
    // An overview strip (the large kind for Large), owned by and shown inside Owner; null when
    // the program has none.
    virtual TCustomForm* CreateOverviewStrip(TWinControl* /*Owner*/, bool /*Large*/) {
        NoteUnregisteredCall("StripForms.CreateOverviewStrip");
        return nullptr;
    }
    virtual void SetOverviewStripChannel(TCustomForm* /*Strip*/, tChannel* /*Channel*/) {
        NoteUnregisteredCall("StripForms.SetOverviewStripChannel");
    }
    // The undo key of surface form S (null: none) becomes the undo button of screen S: it lights
    // while the screen's processing undo is armed and a press toggles it.
    virtual void SetScreenUndoButton(int32_t /*S*/, tPXButton32* /*Button*/) {
        NoteUnregisteredCall("StripForms.SetScreenUndoButton");
    }
    // Every strip form of the bank record has come onto its surface.
    virtual void BankActivated(int32_t /*BankIndex*/) { NoteUnregisteredCall("StripForms.BankActivated"); }
    // The strip form of strip 1..12 of the bank record is closed and the record forgets it.
    virtual void CloseStripForm(int32_t /*BankIndex*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("StripForms.CloseStripForm");
    }
    // The strip form now on strip 1..12 of surface S binds its channel LCD again; false when the
    // surface form has none there.
    virtual bool AssignStripLCD(int32_t /*S*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("StripForms.AssignStripLCD");
        return false;
    }
    // The channel of the strip form now on strip 1..12 of surface S; none without one.
    virtual tChannel* StripChannel(int32_t /*S*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("StripForms.StripChannel");
        return nullptr;
    }
    // The strip form now on strip 1..12 of surface S shows RowID on its assigned row (as far as
    // its channel can); false when the surface form has none there.
    virtual bool SwitchStripRow(int32_t /*S*/, int32_t /*Strip*/, uint32_t /*RowID*/) {
        NoteUnregisteredCall("StripForms.SwitchStripRow");
        return false;
    }
    // The strip form of the bank record's strip takes RowID as its assigned row without showing
    // it: Row and Locked the row and lock it took, Surface its surface. False without a form.
    virtual bool SetStripRow(int32_t /*BankIndex*/, int32_t /*Strip*/, uint32_t /*RowID*/, uint32_t& /*Row*/,
                             bool& /*Locked*/, int32_t& /*Surface*/) {
        NoteUnregisteredCall("StripForms.SetStripRow");
        return false;
    }
    // The processing panels open on screen S close.
    // The strip form on strip 1..12 of surface S binds row Row of its strip again; false
    // without a form there.
    virtual bool AssignStripRow(int32_t /*S*/, int32_t /*Strip*/, int32_t /*Row*/) {
        NoteUnregisteredCall("StripForms.AssignStripRow");
        return false;
    }
    virtual void CloseExpandedForms(int32_t /*S*/) { NoteUnregisteredCall("StripForms.CloseExpandedForms"); }
    // The aux-row LCDs of surface S show the rows its strips have bound, or go blank.
    virtual void RefreshStripRowSwitches(int32_t /*S*/) { NoteUnregisteredCall("StripForms.RefreshStripRowSwitches"); }
    // An aux sends form is open on screen S.
    virtual bool AuxSendsFormOpen(int32_t /*S*/) {
        NoteUnregisteredCall("StripForms.AuxSendsFormOpen");
        return false;
    }
    // The strip form on strip 1..12 of surface S opens the node view of its send to the aux
    // AuxID (or closes it when the send has no processing); true when the view is open.
    virtual bool DisplayNodalProcessing(int32_t /*S*/, int32_t /*Strip*/, uint16_t /*AuxID*/) {
        NoteUnregisteredCall("StripForms.DisplayNodalProcessing");
        return false;
    }
    // The same for the KLANG view (closed when the send has no KLANG mode).
    virtual bool DisplayKlangProcessing(int32_t /*S*/, int32_t /*Strip*/, uint16_t /*AuxID*/) {
        NoteUnregisteredCall("StripForms.DisplayKlangProcessing");
        return false;
    }
    // The node and KLANG views open on screen S close.
    virtual void CloseNodeViews(int32_t /*S*/) { NoteUnregisteredCall("StripForms.CloseNodeViews"); }
    // The strip form that owns Control redraws its name lines on LCD: false when Control
    // belongs to no strip form.
    virtual bool DisplayOwnerLCD(TControl& /*Control*/, tSurfaceLCD& /*LCD*/) {
        NoteUnregisteredCall("StripForms.DisplayOwnerLCD");
        return false;
    }
};

inline tStripFormCalls& StripFormCalls() { return tUpward<tStripFormCalls>::Get(); }

} // namespace zx
