#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tChannel;
class tController;
class tDrawnControl;

// Channel strip forms and the expanded processing forms.
class tFormCalls {
public:
    virtual ~tFormCalls() = default;
    // The open strip forms of the channel (last to first) show or hide their external frames.
    virtual void ShowExternalFrames(tChannel& /*Channel*/, bool /*Visible*/) {
        NoteUnregisteredCall("Forms.ShowExternalFrames");
    }

    // A socket button of a routing view shows the label of the controller's route.
    virtual void ChangeSocketLabel(tDrawnControl& /*Button*/, tController& /*Controller*/) {
        NoteUnregisteredCall("Forms.ChangeSocketLabel");
    }
    // Whether channel sets for spilling, group joins or a channel selection are shown now
    // (their changes redraw the surfaces' channel selection).
    virtual bool ShowsSpillSets() {
        NoteUnregisteredCall("Forms.ShowsSpillSets");
        return false;
    }
    virtual bool ShowsGroupJoins() {
        NoteUnregisteredCall("Forms.ShowsGroupJoins");
        return false;
    }
    virtual bool ShowsChannelSelection() {
        NoteUnregisteredCall("Forms.ShowsChannelSelection");
        return false;
    }
    // The aux nodes of the selected channel are shown (the page moves to it when needed).
    virtual void ShowChannelAuxNodes(tChannel& /*Channel*/) { NoteUnregisteredCall("Forms.ShowChannelAuxNodes"); }
    // The channel-bound view of the snapshots takes the selected channel.
    virtual void SetSnapshotChannel(tChannel* /*Channel*/) { NoteUnregisteredCall("Forms.SetSnapshotChannel"); }
    // The information pop-up on a screen (0 the main screen).
    virtual void ShowInformation(const std::string& /*Message*/, int32_t /*Screen*/) {
        NoteUnregisteredCall("Forms.ShowInformation");
    }
    // A warning pop-up at the position index (the screen, 0 the main screen). Its number,
    // announced on WarningPopUps().Closed when it closes; 0 when none could be shown.
    virtual int32_t ShowWarning(int32_t /*PositionIndex*/, const std::string& /*Text*/) {
        NoteUnregisteredCall("Forms.ShowWarning");
        return 0;
    }
    // Whether the multi-channel setup is shown now (its copy switches then join).
    virtual bool ShowsMultiSetup() {
        NoteUnregisteredCall("Forms.ShowsMultiSetup");
        return false;
    }
    // The automatic-mic-mixer control, when it shows the rack, shows its connection.
    virtual void ShowAMMConnected(int32_t /*nRack*/, bool /*Connected*/) {
        NoteUnregisteredCall("Forms.ShowAMMConnected");
    }
    // The signals that went over: whether they are shown, showing them, one socket's line
    // updated.
    virtual bool ShowsSignalOvers() {
        NoteUnregisteredCall("Forms.ShowsSignalOvers");
        return false;
    }
    virtual void ShowSignalOvers() { NoteUnregisteredCall("Forms.ShowSignalOvers"); }
    virtual void UpdateSignalOver(tChannel& /*Socket*/) { NoteUnregisteredCall("Forms.UpdateSignalOver"); }
    // Whether strip Strip (1..12) of the bank shows its multi's member panel.
    virtual bool StripShowsMembers(int32_t /*BankIndex*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("Forms.StripShowsMembers");
        return false;
    }
    // A question the user answers before the caller goes on; true for yes.
    virtual bool Confirm(const std::string& /*Question*/) {
        NoteUnregisteredCall("Forms.Confirm");
        return false;
    }
    // The open overview or strips of a bank close.
    virtual void CloseBankOverview(int32_t /*BankIndex*/) { NoteUnregisteredCall("Forms.CloseBankOverview"); }
    virtual void CloseBankStrips(int32_t /*BankIndex*/) { NoteUnregisteredCall("Forms.CloseBankStrips"); }
    // The client area of the bank overview; false while there is none.
    virtual bool BankOverviewArea(int32_t& /*Width*/, int32_t& /*Height*/) {
        NoteUnregisteredCall("Forms.BankOverviewArea");
        return false;
    }
};
inline tFormCalls& FormCalls() { return tUpward<tFormCalls>::Get(); }

} // namespace zx
