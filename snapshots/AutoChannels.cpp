/*
 * Keeps the session's key-sorted list of automation rows (snapshots, group headings, faders,
 * members, panners, control groups) and turns touches on them into automation modes and safe
 * states. Rows point at modules, groups and controllers, which carry the index of their row back,
 * so that a change at a controller finds the lamps and Safe buttons to refresh. Safe states are
 * gathered upwards as three flag bits, from controller to channel, heading and console. Folding
 * changes a view flag in the channels and rebuilds the list, which ends earlier row pointers and
 * indexes. The rest copies, shifts and undoes recorded events in the events list.
 */
#include "snapshots/AutoChannels.h"

#include <algorithm>
#include <climits>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/MixEditor.h"
#include "snapshots/MixPasses.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {


// Next modes by button (Rec, Play) and mode 1..6.
constexpr uint8_t NextModes[2][6] = {{4, 3, 5, 1, 4, 5}, {2, 1, 2, 2, 6, 3}};
// Lamps (Rec, Play) by mode 1..6.
constexpr uint8_t Lamps[6][2] = {{0, 0}, {0, 1}, {3, 1}, {1, 0}, {1, 1}, {1, 3}};

// The rows are made on first use, while the safe scope starts with the part. RebuildAutoChannels
// replaces only the rows, so the scope outlives them.
struct tAutoChannelsPart : tSessionPart {
    std::unique_ptr<tAutoChannels> Rows;
    tControllerScope Safe = InitialAutomationScope();
};

// Only these groups get a heading row and count towards the console's safe value.
bool HeadingGroup(uint8_t ID) { return (ID >= 1 && ID <= 6) || ID == 16; }

tAutomationUndo& UndoState() { return Session().Part<tAutomationUndo>(); }

// Looks the part up with FindPart and resets it only if there is one; a session that has no undo
// state yet is left as it is.
void ResetAutoChannelsUnit() {
    if (tAutomationUndo* u = Session().FindPart<tAutomationUndo>()) *u = {};
}

// Null for a control that is not a tController, so callers must test the result.
tChannel* ChannelOfControl(const tRTControl* C) {
    const auto* c = dynamic_cast<const tController*>(C);
    return c ? c->GetChannel() : nullptr;
}

// The ID tested against a scope: a buss controller by the type of the output it belongs to.
tControlID ScopedID(const tRTControl* C) {
    tControlID id = C->ID;
    // The high byte of BussID is the type of the output: a buss with BussID 0x0503 is tested as
    // channel type 5. Without a channel the buss type stays.
    if (id.ChannelType == ctBusses)
        if (const tChannel* ch = ChannelOfControl(C)) id.ChannelType = static_cast<uint8_t>(ch->DataRec.BussID >> 8);
    return id;
}

// A missing control room module or a missing controller counts as automation off, and
// SwitchControllerMode then changes no mode.
bool AutomationOn() {
    const tModule* cr = ModuleRefs().ControlRoomModule;
    const tController* on = cr ? cr->FindController(0, 23) : nullptr;
    return on && on->OutputValue != 0.0f;
}

} // namespace

tControllerScope InitialAutomationScope() {
    tControllerScope s;
    // 4097 is 0x1001, so bits 0 and 12 of the module set for channel type 1 are on.
    // ModuleInSafeScope reads such a set with the module type as the bit number.
    s.Set(1, 4097);
    return s;
}

// The channel type decides first, then the high and low parts of the ID. AddItem's binary search
// and its test for duplicates both rest on this order, so the two must keep using the same
// comparison.
int CompareAutoChannelKeys(const tControlID& A, const tControlID& B) {
    const auto key = [](const tControlID& id) {
        return std::tuple<uint8_t, uint16_t, uint16_t>(id.ChannelType, id.IDhi(), id.IDlo());
    };
    return key(A) < key(B) ? -1 : (key(B) < key(A) ? 1 : 0);
}

// Rec takes mode 1 to 4 and mode 4 back to 1; Play takes 1 to 2 and 2 back to 1. From mode 3, Rec
// gives 5 and Play gives 2. An unknown button or a mode outside 1..6 returns the mode unchanged,
// which also keeps the table indexes in range.
uint8_t NextAutoMode(int32_t Button, uint8_t Mode) {
    if (Mode < 1 || Mode > 6 || (Button != btRec && Button != btPlay)) return Mode;
    return NextModes[Button - 1][Mode - 1];
}

// A lamp value of 3 means flashing, as IndicateMode reads it: mode 3 gives {3, 1}, a flashing Rec
// lamp, and mode 6 gives {1, 3}, a flashing Play lamp. Outside 1..6 both lamps are dark.
std::array<uint8_t, 2> AutoModeLamps(uint8_t Mode) {
    if (Mode < 1 || Mode > 6) return {0, 0};
    return {Lamps[Mode - 1][0], Lamps[Mode - 1][1]};
}

// Flag bits: 1 is a controller in scope and not safe, 2 in scope and safe, 4 out of scope and
// safe. The result is 0 for unlit, 1 for partly safe, 2 for wholly safe, plus 3 when bit 4 is set.
// Flags 3 give 1 and flags 6 give 5. Flags 4 give 3 with ScopeOnly, since bit 4 then does not
// light the button, and 5 without it.
uint8_t SafeButtonValue(uint8_t Flags, bool ScopeOnly) {
    const bool lit = ScopeOnly ? (Flags & 2) != 0 : (Flags & 6) != 0;
    uint8_t v = lit ? ((Flags & 1) ? 1 : 2) : 0;
    if (Flags & 4) v += 3;
    return v;
}

// ---- The rows ----

tAutoChannels::tAutoChannels() : tPXList<tAutoChannelRec>(0, "AutoChannels") {
    tEventsList& events = EventsList();
    tRTControl* lane = events.SnapshotAutomationControl();
    const tSnapshotList& snapshots = SnapshotList();
    // The lane takes its mode and safe state from the snapshot list, so they survive a rebuild of
    // the rows. A stored mode of 0 or less becomes off.
    if (lane) {
        lane->AutoMode = snapshots.CurrentAutoMode > 0 ? static_cast<uint8_t>(snapshots.CurrentAutoMode) : amOff;
        lane->SwitchAutoSafe(snapshots.AutoSafe);
    }
    // This row has the default ID. SwitchMode and FollowSnapshotLane expect it at index 0, so no
    // other key may sort before it.
    AddItem(tControlID{}, nullptr, 0, true, 0, 0, nullptr, lane, Globals().SnapshotWord + "s", avSnapshots);
    const tConsole* con = Console();
    // Without a console the list holds the snapshots row alone.
    if (!con) return;
    for (tGroup* g : *con)
        if (HeadingGroup(g->ID)) AddSectionHeading(*g);
    for (tGroup* g : *con) {
        if (g->ID == ctBusses) continue;
        for (tChannel* ch : *g) {
            const uint8_t view = ch->DataRec.AutomationView;
            // Bit 0x02 of AutomationView shows the channel; folding a heading sets or clears it.
            if (!(view & 0x02)) continue;
            const std::string name = ch->DataRec.Title.str();
            for (tModule* m : *ch) {
                const uint8_t type = m->ID.Module;
                if (type == mtFader) {
                    // The row's key has Module 1 in place of the module's own type. The member
                    // rows below use 2 and up, so they get keys of their own and AddItem does not
                    // take them for duplicates.
                    tControlID key = m->ID;
                    key.Module = 1;
                    key.Parameter = 0;
                    const uint16_t id = ch->DataRec.ID;
                    // IDs 1280 to 1791 are channel types 5 and 6, as the type is the high byte (5
                    // x 256 up to 6 x 256 + 255).
                    const bool stereoBus = ch->DataRec.StereoMode == 1 && id >= 1280 && id <= 1791;
                    // A stereo output of those types, or a channel with view bit 0x80, gets a
                    // member row. Index_Controllers stores row indexes only in the channels of
                    // fader rows, so such a channel is not given one there.
                    const uint8_t kind = stereoBus || (view & 0x80) ? avMember : avFader;
                    AddItem(key, m, 0, false, 0, 0, m->FindController(0, 34), m->FindController(0, 33), name, kind);
                    // The members of a multi-channel follow its row, numbered by their leg.
                    if (kind == avMember && ch->DataRec.StereoMode >= 2) {
                        // Counted up before the tests below, so the first member is leg 2 and a
                        // hidden member still uses up its number.
                        uint8_t leg = 1;
                        for (tChannel* member : MemberChannels(*ch)) {
                            ++leg;
                            tModule* fader = member->FindFirstModule(mtFader);
                            if (!(member->DataRec.AutomationView & 0x80) || !fader) continue;
                            tControlID memberKey = key;
                            memberKey.Module = leg;
                            AddItem(memberKey, fader, 1, false, 0, 0, fader->FindController(0, 34),
                                    fader->FindController(0, 33), member->DataRec.Title.str(), avMember);
                        }
                    }
                } else if (type == mtPanner && view >= 192) {
                    // A view of 192 or more has both top bits set, 0x80 and 0x40; bit 0x80 alone
                    // does not bring up the panner rows.
                    tControlID key = m->ID;
                    auto row = [&](uint8_t Parameter, tRTControl* c2, uint8_t s2, tRTControl* c1, uint8_t s1,
                                   const std::string& n) {
                        // The parameter here only makes the row's key and sets its order. It need
                        // not be that of the controller shown: row 36 shows controller 22 and row
                        // 37 controller 7.
                        key.Parameter = Parameter;
                        AddItem(key, m, 1, false, s2, s1, c2, c1, n, avPanner);
                    };
                    // Below surround mode 4 a single pan row is enough. Mode 4 gives left/right,
                    // front/back and blend rows, and modes above 4 add the LFE row.
                    const uint8_t surround = con->MaxSurroundMode();
                    if (surround < 4) {
                        row(35, nullptr, 0, m->FindController(0, 35), 2, "Pan");
                    } else {
                        row(35, nullptr, 0, m->FindController(0, 35), 2, "Pan\x01L\x02R");
                        // The literal is split because F and B are hex digits: written in one
                        // piece, "\x01F" would be read as a single escape.
                        row(36, nullptr, 0, m->FindController(0, 22), 3, "Pan\x01" "F\x02" "B");
                        row(37, nullptr, 0, m->FindController(0, 7), 27, "LCR Blend");
                        if (surround > 4)
                            row(38, m->FindController(0, 24), 29, m->FindController(0, 23), 28, "LFE Level (off/only/all)");
                    }
                } else if (type == mtControlGroup) {
                    AddItem(m->ID, m, 0, false, 0, 0, nullptr, m->FindController(0, 33), name, avMember);
                }
            }
        }
    }
    // Must come after the last insertion, since a row inserted in the middle moves the later ones
    // and makes the indexes stored by AddSectionHeading out of date.
    Index_Controllers();
}

// Gives null for an index out of range. Unlinked controllers and channels carry -1, so callers can
// pass a stored index straight in and test the result.
tAutoChannelRec* tAutoChannels::AutoChannel(int32_t Index) const {
    return Index >= 0 && Index < Count() ? Items(Index) : nullptr;
}

// Inserts in key order and returns the position, which holds only until the next insertion. An ID
// already present keeps its record and gives its index, though the display styles of the passed
// controllers are set all the same. The parameters name controller 2 before controller 1, but
// Controls stores controller 1 first.
int32_t tAutoChannels::AddItem(const tControlID& ID, tModule* Module, uint8_t Indent, bool ThickLine,
                               uint8_t DisplayStyle2, uint8_t DisplayStyle1, tRTControl* Controller2,
                               tRTControl* Controller1, const std::string& Name, uint8_t AutoViewType) {
    if (Controller1) Controller1->DisplayStyle = DisplayStyle1;
    if (Controller2) Controller2->DisplayStyle = DisplayStyle2;
    int32_t lo = 0, hi = Count();
    while (lo < hi) {
        // Lower bound: the search ends at the first row whose key is not less than ID, which is
        // either the duplicate or the place to insert.
        const int32_t mid = (lo + hi) / 2;
        if (CompareAutoChannelKeys(Items(mid)->ID, ID) < 0) lo = mid + 1;
        else hi = mid;
    }
    if (lo < Count() && CompareAutoChannelKeys(Items(lo)->ID, ID) == 0) return lo;
    auto rec = std::make_unique<tAutoChannelRec>();
    rec->ID = ID;
    rec->Module = Module;
    rec->Indent = Indent;
    rec->ThickLine = ThickLine;
    rec->Controls = {Controller1, Controller2};
    // Names are cut to 31 characters.
    rec->Name = Name.substr(0, 31);
    rec->AutoViewType = AutoViewType;
    Insert(lo, std::move(rec));
    return lo;
}

// The key has only the channel type filled in, so the heading is placed among the rows of its
// group's type. Returns -1 for a group that takes no heading.
int32_t tAutoChannels::AddSectionHeading(tGroup& Group) {
    if (!HeadingGroup(Group.ID)) return -1;
    tControlID id;
    id.ChannelType = Group.ID;
    const int32_t i = AddItem(id, nullptr, 0, true, 0, 0, nullptr, nullptr, Group.Name.str(), avHeading);
    Items(i)->Group = &Group;
    Group.AutoChannel = i;
    return i;
}

// Writes the row positions back into controllers, channels and groups. AutoChannelModeChange and
// SetControllerSafe find their rows through these numbers, so they must be written again whenever
// rows move.
void tAutoChannels::Index_Controllers() {
    for (int32_t i = 0; i < Count(); ++i) {
        tAutoChannelRec* r = Items(i);
        for (tRTControl* c : r->Controls)
            if (c) c->AutoChannel = static_cast<int16_t>(i);
        if (r->AutoViewType == avFader && r->Module)
            if (tChannel* ch = r->Module->Channel()) ch->AutoChannel = i;
        if (r->AutoViewType == avHeading && r->Group) r->Group->AutoChannel = i;
    }
}

// Undoes Index_Controllers before the rows are freed. Left in place, the old numbers would lead to
// whatever row takes that position in the next list.
void tAutoChannels::ReleaseReferences() {
    for (tAutoChannelRec* r : *this) {
        for (tRTControl* c : r->Controls)
            if (c) c->AutoChannel = -1;
        if (r->AutoViewType == avFader && r->Module)
            if (tChannel* ch = r->Module->Channel()) ch->AutoChannel = -1;
        if (r->Group) r->Group->AutoChannel = -1;
    }
}

// 1 or 2 for the position in Controls, 0 when the controller is null or not in this row.
int32_t tAutoChannels::ControllerIndex(const tAutoChannelRec& Rec, const tRTControl* Controller) {
    if (!Controller) return 0;
    if (Rec.Controls[0] == Controller) return 1;
    if (Rec.Controls[1] == Controller) return 2;
    return 0;
}

int32_t tAutoChannels::FirstControllerIndex(const tAutoChannelRec& Rec) {
    return Rec.Controls[0] ? 1 : (Rec.Controls[1] ? 2 : 0);
}

namespace {

// The snapshot lane's mode: play-armed shows as record-play, record-armed as play.
void SnapshotAutoModeCommand(uint8_t Mode) {
    // Only these two modes are replaced; the stored mode, the lane and the lamps all get the
    // replaced value.
    if (Mode == amReady) Mode = amRecord;
    else if (Mode == amNulling) Mode = amPlay;
    SnapshotList().CurrentAutoMode = Mode;
    if (tRTControl* lane = EventsList().SnapshotAutomationControl()) lane->AutoMode = Mode;
    AutoChannels().IndicateMode(0, Mode);
}

} // namespace

// A heading passes the next mode to its group and a fader row to its channel's automation module,
// both reckoned from the nominal mode. The other rows switch their controllers one by one, except
// those of a control group with an automation module.
void tAutoChannels::SwitchMode(int32_t Index, int32_t Button) {
    tAutoChannelRec* r = AutoChannel(Index);
    if (!r) return;
    tChannel* ch = r->Module ? r->Module->Channel() : nullptr;
    switch (r->AutoViewType) {
        case avHeading:
            if (r->Group) r->Group->SwitchAutoMode(NextAutoMode(Button, r->Group->NominalAutoMode));
            return;
        case avFader:
            if (ch && ch->AutoModule) ch->AutoModule->ChangeMode(NextAutoMode(Button, ch->NominalAutoMode));
            return;
        case avSnapshots:
            // A safe snapshot lane ignores the buttons.
            if (Index == 0 && !SnapshotList().AutoSafe) {
                // NextAutoMode would hand a stored 0 back unchanged and the lane could not leave
                // it. Clamped to 1, Rec leads to 4.
                const auto mode = static_cast<uint8_t>(std::clamp<int32_t>(SnapshotList().CurrentAutoMode, 1, 6));
                SnapshotAutoModeCommand(NextAutoMode(Button, mode));
            }
            return;
        default:
            if (ch && (ch->DataRec.ID >> 8) == ctControlGroups && ch->AutoModule) {
                ch->AutoModule->ChangeMode(NextAutoMode(Button, ch->NominalAutoMode));
                return;
            }
            for (tRTControl* c : r->Controls)
                if (c) SwitchControllerMode(c, Button);
    }
}

// Sets the lamps of one row and notes which of them flash. An index out of range, such as the -1
// of a controller without a row, does nothing.
void tAutoChannels::IndicateMode(int32_t Index, uint8_t Mode) {
    tAutoChannelRec* r = AutoChannel(Index);
    if (!r) return;
    if (r->AutoViewType == avSnapshots) {
        if (r->Controls[0]) r->Controls[0]->AutoMode = Mode;
    } else {
        // One nulling controller makes the whole row show nulling, whatever mode was passed in.
        for (const tRTControl* c : r->Controls)
            if (c && c->AutoMode == amNulling) Mode = amNulling;
    }
    const auto lamps = AutoModeLamps(Mode);
    r->RecLamp = lamps[0];
    r->PlayLamp = lamps[1];
    // Bit 1 stands for Rec and bit 2 for Play. Mode 3 has lamps {3, 1} and gives 1; mode 6 has {1,
    // 3} and gives 2.
    r->Flash = static_cast<uint8_t>((lamps[0] == 3 ? 1 : 0) + (lamps[1] == 3 ? 2 : 0));
    AnnounceAutoRowChanged(Index);
}

// Called with alternating values, this blinks the lamps marked by IndicateMode between 3 and 0.
// Steady lamps are not touched, and a single announcement with -1 stands in for one per row.
void tAutoChannels::Flash(bool On) {
    for (tAutoChannelRec* r : *this) {
        if (r->Flash & 1) r->RecLamp = On ? 3 : 0;
        if (r->Flash & 2) r->PlayLamp = On ? 3 : 0;
    }
    AnnounceAutoRowChanged(-1);
}

uint8_t tAutoChannels::RowMode(int32_t Index) const {
    const tAutoChannelRec* r = AutoChannel(Index);
    if (!r) return amOff;
    const tChannel* ch = r->Module ? r->Module->Channel() : nullptr;
    switch (r->AutoViewType) {
        case avHeading: return r->Group ? r->Group->NominalAutoMode : amOff;
        case avFader: return ch ? ch->NominalAutoMode : amOff;
        case avSnapshots: return r->Controls[0] ? r->Controls[0]->AutoMode : amOff;
        default: {
            // The highest mode among the row's controllers counts; with no controller, or only
            // modes of 0, the row is off.
            uint8_t mode = 0;
            for (const tRTControl* c : r->Controls)
                if (c) mode = std::max(mode, c->AutoMode);
            return mode ? mode : amOff;
        }
    }
}

// Works out the Safe button of one row again. For a heading this means its whole group, and with
// it the console's value.
void tAutoChannels::RefreshRowSafe(int32_t Index) {
    tAutoChannelRec* r = AutoChannel(Index);
    if (!r) return;
    if (r->AutoViewType == avSnapshots) {
        r->SafeValue = r->Controls[0] && r->Controls[0]->AutoSafe() ? 2 : 0;
    } else if (r->AutoViewType == avHeading) {
        if (r->Group) RefreshGroupSafe(*r->Group);
    } else {
        // A fader row stands for its whole channel and lights only for controllers in the safe
        // scope; the other rows light for safe controllers outside it too.
        const bool scopeOnly = r->AutoViewType == avFader;
        r->SafeValue = SafeButtonValue(RowSafeSummary(*r), scopeOnly);
    }
    AnnounceAutoRowChanged(Index);
}

// ---- Modes and safety of controllers ----

void SwitchControllerMode(tRTControl* Controller, int32_t Button) {
    if (!Controller) return;
    if (!Controller->AutoSafe() && AutomationOn()) {
        Controller->ModeInput(NextAutoMode(Button, Controller->AutoMode));
    } else {
        // The unchanged mode goes round the automation input so that it is shown again.
        Controller->StoreDBOutput(TransportState().Timecode, 2, static_cast<float>(Controller->AutoMode * 257));
    }
}

// Shows a mode change from the bottom up: the controller's own row, then the rows of its channel
// and group. Controllers outside the automation scope, and controls that are not a tController,
// change only their own row.
void AutoChannelModeChange(tRTControl* Controller, uint8_t NewMode, uint8_t IndicatedMode) {
    if (!Controller) return;
    auto* c = dynamic_cast<tController*>(Controller);
    const bool inScope = c && ControllerInScope(ScopedID(c), ModuleRefs().AutomationScope);
    // The parent module hears of the change before the nominal modes of channel and group are read
    // below for their lamps.
    if (inScope && c->Parent) c->Parent->ChildModeChanged(NewMode, IndicatedMode);
    tAutoChannels& rows = AutoChannels();
    rows.IndicateMode(Controller->AutoChannel, IndicatedMode);
    if (inScope)
        if (tChannel* ch = c->GetChannel()) {
            rows.IndicateMode(ch->AutoChannel, ch->NominalAutoMode);
            if (auto* g = dynamic_cast<tGroup*>(ch->Parent)) rows.IndicateMode(g->AutoChannel, g->NominalAutoMode);
        }
    UpdateWriteButtons();
}

namespace {

// A controller's part of a safe summary.
void AddSafeFlags(uint8_t& Flags, const tRTControl* C, bool ModuleInScope) {
    // Bit 2 or 1 needs both the module and the controller in the safe scope. Outside it a safe
    // controller sets bit 4, and one that is not safe adds nothing.
    if (ModuleInScope && ControllerInScope(ScopedID(C), SafeScope())) Flags |= C->AutoSafe() ? 2 : 1;
    else if (C->AutoSafe()) Flags |= 4;
}

// Fader modules count as in the safe scope also by the channel type's fader flag.
bool ModuleInSafeScope(const tChannel& Channel, const tModule& Module) {
    const uint32_t set = SafeScope().Get(static_cast<uint8_t>(Channel.DataRec.ID >> 8));
    const uint8_t type = Module.ID.Module;
    // The limit of 31 keeps the shift inside the 32-bit set. Fader and control group modules pass
    // by their own bit or by bit 0.
    return type <= 31 && (((set >> type) & 1) != 0 || ((type == mtFader || type == mtControlGroup) && (set & 1)));
}

bool GroupInSafeScope(const tGroup& Group) { return SafeScope().Get(Group.ID) != 0; }

// A heading's Safe button value read back as summary bits.
constexpr uint8_t SafeValueBits[6] = {1, 3, 2, 5, 7, 6};

// The rows' modules belong to channels of the groups; the group of a row's channel.
tGroup* GroupOfChannel(const tChannel* Channel) { return Channel ? dynamic_cast<tGroup*>(Channel->Parent) : nullptr; }

} // namespace

// Joins the flags of the channel's controllers, leaving out those with mode 0. At 7 the three bits
// are set and nothing further could change the result, so the walk ends early.
uint8_t ChannelSafeSummary(const tChannel& Channel) {
    uint8_t flags = 0;
    for (const tModule* m : Channel) {
        const bool moduleIn = ModuleInSafeScope(Channel, *m);
        for (const tController* c : *m) {
            if (c->AutoMode == 0) continue;
            AddSafeFlags(flags, c, moduleIn);
            if (flags == 7) return flags;
        }
    }
    return flags;
}

// The channel itself is leg 1, and leg 2 is the channel BussID names. With StereoMode 6, legs 2 to
// 6 are the IDs BussID to BussID + 4. Modes 0 and 1 and other channel types give an empty list,
// and IDs the console does not find are left out.
std::vector<tChannel*> MemberChannels(const tChannel& Channel) {
    std::vector<tChannel*> members;
    const uint8_t ct = static_cast<uint8_t>(Channel.DataRec.ID >> 8);
    if (ct != ctAuxOutputs && ct != ctGroupOutputs) return members;
    const tConsole* con = Console();
    for (int32_t leg = 2; con && leg <= Channel.DataRec.StereoMode; ++leg)
        if (tChannel* m = con->FindChannelID(static_cast<uint16_t>(Channel.DataRec.BussID + leg - 2))) members.push_back(m);
    return members;
}

// A fader row sums up its whole channel. The other rows look at their two controllers only and
// take the module as in scope, so the controller's own scope test decides.
uint8_t RowSafeSummary(const tAutoChannelRec& Rec) {
    uint8_t flags = 0;
    if (Rec.AutoViewType == avFader && Rec.Module) {
        if (const tChannel* ch = Rec.Module->Channel()) flags = ChannelSafeSummary(*ch);
        return flags;
    }
    for (const tRTControl* c : Rec.Controls)
        if (c) AddSafeFlags(flags, c, true);
    return flags;
}

// Refreshes the channels' fader rows, then the other rows of the group, then the heading. The
// heading also counts channels without a row, so folding does not change its value.
void tAutoChannels::RefreshGroupSafe(const tGroup& Group) {
    uint8_t heading = 0;
    for (const tChannel* ch : Group) {
        if (tAutoChannelRec* r = AutoChannel(ch->AutoChannel); r && r->AutoViewType == avFader)
            r->SafeValue = SafeButtonValue(ChannelSafeSummary(*ch), true);
        if (heading != 7) heading |= ChannelSafeSummary(*ch);
    }
    for (tAutoChannelRec* r : *this)
        if (r->AutoViewType != avHeading && r->AutoViewType != avFader && r->Module &&
            GroupOfChannel(r->Module->Channel()) == &Group)
            r->SafeValue = SafeButtonValue(RowSafeSummary(*r), false);
    if (tAutoChannelRec* r = AutoChannel(Group.AutoChannel); r && r->AutoViewType == avHeading)
        r->SafeValue = SafeButtonValue(heading, true);
    // Comes last because the console's value is read from the headings' SafeValue, one of which
    // was just set.
    RefreshConsoleSafe();
}

void tAutoChannels::RefreshConsoleSafe() {
    uint8_t flags = 0;
    for (const tAutoChannelRec* r : *this) {
        if (r->AutoViewType != avHeading || !r->Group || !HeadingGroup(r->Group->ID) || !GroupInSafeScope(*r->Group))
            continue;
        // Turns the button value back into flags so that the headings can be joined: values 2 (all
        // safe) and 0 (none safe) give 2 | 1 = 3, shown as 1, partly safe. A heading with no flags
        // also shows 0 and so counts as not safe. The limit of 5 guards the table.
        flags |= SafeValueBits[std::min<uint8_t>(r->SafeValue, 5)];
        if (flags == 7) break;
    }
    ConsoleSafeValue = SafeButtonValue(flags, true);
    AnnounceAutoRowChanged(-1);
}

// Headings and faders act on the safe scope of whole channels, the snapshots row on its lane, and
// the other rows on their own controllers whether in scope or not.
void tAutoChannels::SafeButtonTouch(int32_t Index) {
    tAutoChannelRec* r = AutoChannel(Index);
    if (!r) return;
    tChannel* channel = r->Module ? r->Module->Channel() : nullptr;
    if (r->AutoViewType == avHeading || r->AutoViewType == avFader) {
        // Shown all safe: everything becomes not safe; otherwise everything becomes safe.
        const bool safe = r->SafeValue != 2 && r->SafeValue != 5;
        std::vector<tChannel*> channels;
        tGroup* group = nullptr;
        if (r->AutoViewType == avHeading) {
            group = r->Group;
            if (!group || !GroupInSafeScope(*group)) return;
            for (tChannel* ch : *group) channels.push_back(ch);
        } else {
            if (!channel) return;
            group = GroupOfChannel(channel);
            channels.push_back(channel);
            // The members of a multi-channel output follow its fader row, if they have an
            // automation module.
            for (tChannel* m : MemberChannels(*channel))
                if (m->AutoModule) channels.push_back(m);
        }
        for (tChannel* ch : channels)
            for (tModule* m : *ch) {
                if (!ModuleInSafeScope(*ch, *m)) continue;
                // Controllers in a mode other than off or play refuse the change, so the button
                // may still show partly safe afterwards.
                for (tController* c : *m) SetControllerSafe(c, safe, true, true);
            }
        if (group) RefreshGroupSafe(*group);
        return;
    }
    if (r->AutoViewType == avSnapshots) {
        tRTControl* lane = r->Controls[0];
        // The lane can change its safe state only while it is off or playing.
        if (!lane || (lane->AutoMode != amOff && lane->AutoMode != amPlay)) return;
        lane->SwitchAutoSafe(!lane->AutoSafe());
        // Kept in the snapshot list as well, because SwitchMode tests it there and a rebuilt list
        // restores the lane from it.
        SnapshotList().AutoSafe = lane->AutoSafe();
        r->SafeValue = lane->AutoSafe() ? 2 : 0;
        RefreshChannel(Index);
        return;
    }
    tRTControl* a = r->Controls[0];
    tRTControl* b = r->Controls[1];
    if (a && b) {
        // Two controllers are brought to the same state: if only one is safe, both become safe,
        // and only when both are safe are both released.
        const bool safe = !(a->AutoSafe() && b->AutoSafe());
        SetControllerSafe(a, safe, false, true);
        SetControllerSafe(b, safe, false, true);
    } else if (tRTControl* c = a ? a : b) {
        SetControllerSafe(c, !c->AutoSafe(), false, true);
    }
    // SetControllerSafe refreshes the controller's own row; the heading and the console value need
    // this second step.
    if (tGroup* group = GroupOfChannel(channel)) RefreshGroupSafe(*group);
}

// Does nothing for a controller in a mode other than off or play or, with ScopeOnly, outside the
// safe scope. Headings and the console value are left to the caller, which spares a group refresh
// for each controller of a large group.
void SetControllerSafe(tRTControl* Controller, bool Safe, bool ScopeOnly, bool Broadcast) {
    (void)Broadcast;   // no peers on this console
    if (!Controller || (Controller->AutoMode != amOff && Controller->AutoMode != amPlay)) return;
    if (ScopeOnly && !ControllerInScope(ScopedID(Controller), SafeScope())) return;
    Controller->SwitchAutoSafe(Safe);
    tAutoChannels& rows = AutoChannels();
    if (tAutoChannelRec* r = rows.AutoChannel(Controller->AutoChannel)) {
        const bool scopeOnly = r->AutoViewType == avHeading || r->AutoViewType == avFader;
        r->SafeValue = SafeButtonValue(RowSafeSummary(*r), scopeOnly);
        RefreshChannel(Controller->AutoChannel);
    }
}

// ---- Copy, shift and undo ----

tCopyList CollectChannelEvents(uint16_t ChannelID) {
    // Lists the channel's events with the value in force at the start of the mix first for each
    // controller, followed by its later events.
    tCopyList list;
    tEventsList& L = EventsList();
    for (int32_t i = 2; i < L.Count(); ++i) {
        const tEventIndex* ix = L.Items(i);
        tRTControl* c = ix->Controller;
        if (!c || c->ID.IDhi() != ChannelID) continue;
        int32_t pos = -1;
        if (const tEvent* first = ix->FindEvent(L.StartTime)) {
            // Search brings pos to the event's time, and the loop steps on to that very event.
            // GetNextEvent then goes on after it, so it is not listed twice. Without a first event
            // pos stays -1.
            ix->Search(first->Timecode, pos);
            while (ix->Items(pos) != first) ++pos;
            list.push_back({first->Timecode, c, c->ID, 0, c->AutoChannel, first->EventData.Value});
        }
        while (const tEvent* e = ix->GetNextEvent(pos))
            list.push_back({e->Timecode, c, c->ID, 0, c->AutoChannel, e->EventData.Value});
    }
    for (tCopyRec& r : list) {
        if (const tAutoChannelRec* row = AutoChannels().AutoChannel(r.Row))
            r.ControllerIndex = static_cast<uint8_t>(tAutoChannels::ControllerIndex(*row, r.Controller));
    }
    return list;
}

// Replaces the automation of the destination channel with a copy of the source's. The source
// events are gathered into a list of their own first, so creating events does not disturb the walk
// over the source.
void CopyChannelAutomation(uint16_t SourceChannelID, bool Broadcast, uint16_t DestChannelID) {
    tEventsList& L = EventsList();
    const uint8_t srcType = static_cast<uint8_t>(SourceChannelID >> 8), dstType = static_cast<uint8_t>(DestChannelID >> 8);
    // 0 means that both channels are of the same type and the type in the IDs can stay.
    const uint8_t delta = srcType == dstType ? 0 : dstType;
    const auto dstChannel = static_cast<uint8_t>(DestChannelID & 0xFF);
    L.DeleteEvents(0, INT32_MAX, MakeControlID(dstType, dstChannel, 0, 0, 0),
                   MakeControlID(dstType, dstChannel, 255, 255, 255));
    tCopyList list = CollectChannelEvents(SourceChannelID);
    // Source 0x0103 copied to 0x0205 gives a type of 2 and a shift of 5 - 3 = 2, so channel 3
    // becomes 5.
    const int32_t shift = int32_t(DestChannelID & 0xFF) - int32_t(SourceChannelID & 0xFF);
    const tConsole* con = Console();
    for (tCopyRec& r : list) {
        if (r.ID.ChannelType >= 1 && r.ID.ChannelType <= 24) {
            if (delta) r.ID.ChannelType = delta;
            r.ID.Channel = static_cast<uint8_t>(r.ID.Channel + shift);
        }
        // Looked up again by the rewritten ID. A controller the destination does not have gives
        // null, and its events are dropped in the loop below.
        r.Controller = con && r.ID.ChannelType != SnapshotLaneChannelType ? con->FindControllerID(r.ID) : nullptr;
    }
    for (const tCopyRec& r : list)
        if (r.Controller && r.Controller->ID.IDhi() == DestChannelID)
            L.CreateEvent(r.Timecode, r.Controller, r.Value, 0, false);
    if (Broadcast)
        LinkCalls().NetBroadcastCommand(AutomationCommandSection, CopyChannelAutomationItem, DestChannelID,
                                        SourceChannelID);
}

void RegisterAutoChannelCommands() {
    EnsureCommandList();
    // The value is the source channel, the index the destination it applies to.
    CommandList().CreateHiddenItem(
        AutomationCommandSection, CopyChannelAutomationItem, "Copy Channel Automation", 0,
        [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
            // Tested before the casts to 16 bits, where 65536 would turn into channel 0.
            if (Index < 0 || Index > 0xFFFF || Value < 0 || Value > 0xFFFF) return;
            CopyChannelAutomation(static_cast<uint16_t>(Value), ToNetwork, static_cast<uint16_t>(Index));
        },
        0, 0xFFFF);
}

// Moves the events from FromTime on by Offset. Flag 1 limits the move to one channel and makes
// flags 2 and 4 count for nothing; without it, flag 2 passes over safe controllers and flag 4
// takes only those in play.
void ShiftEvents(int32_t FromTime, int32_t Offset, uint8_t Flags, uint16_t Channel) {
    tEventsList& L = EventsList();
    std::vector<tEvent*> moved;
    // The events are gathered before one is moved, since relinking changes the next pointers this
    // walk follows. LastEvent ends the list and is not moved itself.
    for (tEvent* e = L.FindTimecodeEvent(FromTime); e != L.LastEvent; e = e->next) {
        const tRTControl* c = e->EventData.Controller;
        if (!(e->EventData.Flags & efEvent) || !c) continue;
        if (Flags & 1) {
            if (c->ID.IDhi() != Channel) continue;
        } else {
            if ((Flags & 2) && c->AutoSafe()) continue;
            if ((Flags & 4) && c->AutoMode != amPlay) continue;
        }
        moved.push_back(e);
    }
    // Shifted events are linked again in time order, so that playback and the stored
    // events stay in order.
    for (tEvent* e : moved) {
        // Added in 64 bits so that a large offset cannot overflow. An event at 100 shifted by -100
        // lands on 0 and is deleted.
        const int64_t t = int64_t(e->Timecode) + Offset;
        if (t <= 0) {
            L.DeleteEvent(e);
            continue;
        }
        // Events pushed past the end are held one step before LastEvent, so that it stays last.
        L.MoveEvent(e, static_cast<int32_t>(std::min<int64_t>(t, L.LastEvent->Timecode - 1)));
    }
}

tAutomationUndo& AutomationUndo() { return UndoState(); }

// Takes an edit back in reverse order: inserted events go first, then the second shift and the
// events stored for it, then the first shift and its events. Another order would look for events
// at times where they no longer are.
void UndoAutomationEdit() {
    tAutomationUndo& u = UndoState();
    // An edit of the whole mix is undone by loading mix pass 0 instead of going through the stored
    // events.
    if (u.WholeMix) {
        MixFileCalls().LoadMixPassFile(0, "Loading Mix");
        u.WholeMix = false;
        return;
    }
    tEventsList& L = EventsList();
    for (const tCopyRec& r : u.Inserted) L.DeleteControllerEvent(r.Timecode, r.Controller);
    auto unshift = [](const tShiftRec& s) {
        // The shifted events now start at Time + Offset: a shift of 200 from 1000 is undone from
        // 1200 on with -200. An offset of 0 means that there was no shift.
        if (s.Offset != 0) ShiftEvents(s.Time + s.Offset, -s.Offset, s.Flags, s.Channel);
    };
    unshift(u.SecondShift);
    for (const tCopyRec& r : u.AfterSecond) L.CreateEvent(r.Timecode, r.Controller, r.Value, 0, false);
    unshift(u.FirstShift);
    for (const tCopyRec& r : u.AfterFirst) L.CreateEvent(r.Timecode, r.Controller, r.Value, 0, false);
    u = {};
}

void ClearAutomationUndo() { UndoState() = {}; }

// ---- The session's rows ----

void tAutoChannels::FollowSnapshotLane() {
    // Clearing the events makes a new snapshot lane control; the row takes the store's.
    if (Count() > 0 && Items(0)->AutoViewType == avSnapshots) {
        tRTControl* lane = EventsList().SnapshotAutomationControl();
        Items(0)->Controls[0] = lane;
        // The new control must carry index 0, or its mode changes would not reach the snapshots
        // row.
        if (lane) lane->AutoChannel = 0;
    }
}

// Builds the rows on first use and later only renews the lane pointer. The reference holds until
// RebuildAutoChannels replaces the list.
tAutoChannels& AutoChannels() {
    auto& part = Session().Part<tAutoChannelsPart>();
    if (!part.Rows) part.Rows = std::make_unique<tAutoChannels>();
    else part.Rows->FollowSnapshotLane();
    return *part.Rows;
}

void RebuildAutoChannels() {
    auto& part = Session().Part<tAutoChannelsPart>();
    if (part.Rows) {
        // The lane pointer is renewed before the references are released, because
        // ReleaseReferences writes through it and the old control may be gone.
        part.Rows->FollowSnapshotLane();
        part.Rows->ReleaseReferences();
    }
    // The old rows go before the new ones are made; the new list then writes its own indexes into
    // the controllers that ReleaseReferences set to -1.
    part.Rows.reset();
    part.Rows = std::make_unique<tAutoChannels>();
    RepaintTimeline();
}

namespace {

// The channels a fold button shows or hides, and the view flag that shows them.
std::vector<tChannel*> FoldChannels(const tAutoChannelRec& Rec, uint8_t& Flag) {
    std::vector<tChannel*> channels;
    if (Rec.AutoViewType == avHeading && Rec.Group) {
        // The same bits the tAutoChannels constructor tests: 0x02 shows a group's channels and
        // 0x80 the members of a multi-channel.
        Flag = 0x02;
        for (tChannel* ch : *Rec.Group) channels.push_back(ch);
    } else if (Rec.AutoViewType == avMember && Rec.Indent == 0 && Rec.Module) {
        Flag = 0x80;
        if (const tChannel* ch = Rec.Module->Channel()) channels = MemberChannels(*ch);
    }
    return channels;
}

} // namespace

// Only headings with a group and unindented member rows of aux or group outputs can fold. A stereo
// output, mode 1, passes too but has no member channels, so FoldAutoRow leaves it unchanged.
bool AutoRowHasFold(const tAutoChannelRec& Rec) {
    if (Rec.AutoViewType == avHeading) return Rec.Group != nullptr;
    if (Rec.AutoViewType != avMember || Rec.Indent != 0 || !Rec.Module) return false;
    const tChannel* ch = Rec.Module->Channel();
    if (!ch || ch->DataRec.StereoMode < 1) return false;
    const uint8_t ct = static_cast<uint8_t>(ch->DataRec.ID >> 8);
    return ct == ctAuxOutputs || ct == ctGroupOutputs;
}

// A single visible channel makes the row count as open; an empty list counts as folded.
bool AutoRowFolded(const tAutoChannelRec& Rec) {
    uint8_t flag = 0;
    for (const tChannel* ch : FoldChannels(Rec, flag))
        if (ch->DataRec.AutomationView & flag) return false;
    return true;
}

// A partly open row is closed by the first touch and wholly opened by the next.
void FoldAutoRow(int32_t Index) {
    const tAutoChannelRec* r = AutoChannels().AutoChannel(Index);
    if (!r || !AutoRowHasFold(*r)) return;
    const bool show = AutoRowFolded(*r);
    uint8_t flag = 0;
    const std::vector<tChannel*> channels = FoldChannels(*r, flag);
    if (channels.empty()) return;
    for (tChannel* ch : channels) {
        uint8_t& view = ch->DataRec.AutomationView;
        view = show ? static_cast<uint8_t>(view | flag) : static_cast<uint8_t>(view & ~flag);
    }
    // Frees the list that r points into, so the row must not be used after this call, and Index
    // may then name another row.
    RebuildAutoChannels();
}

tControllerScope& SafeScope() { return Session().Part<tAutoChannelsPart>().Safe; }

// Registers the reset while the program's static objects are set up. The constant exists only for
// that effect.
[[maybe_unused]] const bool AutoChannelsResetRegistered = RegisterUnitReset("AutoChannels", &ResetAutoChannelsUnit);

} // namespace zx
