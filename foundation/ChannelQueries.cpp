/*
 * Answers questions about one channel from its stored record, modules and controllers, and carries
 * out changes that reach past it, such as naming, colouring, joining a multi and cancelling nodal
 * solos. Related channels are reached by ID through the running console; without one the look-up
 * gives null and the caller falls back to a neutral answer or skips the step. Switches are mostly
 * read as a controller's OutputValue, a missing controller counting as off. Changes go through the
 * controllers' input methods or into DataRec, and where forms depend on the record they are told
 * after it is written. Renaming and snapshot safety call themselves on other channels, so the
 * tests around those calls also end the recursion.
 */
#include "foundation/ChannelQueries.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/DefinitionCalls.h"
#include "foundation/EngineServices.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "foundation/SurfaceCalls.h"
#include "platform/UnitState.h"

namespace zx {

// ==== Settings ====

tChannelQuerySettings& ChannelQuerySettings() {
    // Made at the first call, so code that runs during another unit's static initialisation can
    // already use it. Unlike the rename listeners below, this one object is shared by all
    // sessions.
    static tChannelQuerySettings settings;
    return settings;
}

tListenerList<tChannel&>& ChannelRenamed() { return Session().Notices.ChannelRenamed; }

void ResetChannelQueryServices() {
    // Assigning over the object keeps references handed out earlier valid.
    ChannelQuerySettings() = tChannelQuerySettings{};
}

// Rounds to the nearest integer; in the default rounding mode halves go to the even neighbour, so
// 2.5 gives 2 and 3.5 gives 4. NaN gives 0 and values out of range are clamped, because converting
// them to int32_t would be undefined.
int32_t RoundValue(float Value) {
    if (std::isnan(Value)) return 0;
    const float r = std::nearbyint(Value);
    // As a float this constant becomes 2147483648, the first value too large for int32_t, so the
    // test has to be >= and not >.
    if (r >= 2147483647.0f) return INT32_MAX;
    if (r <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(r);
}

namespace {

uint8_t ChannelQueriesTypeOf(uint16_t ChannelID) { return static_cast<uint8_t>(ChannelID >> 8); }
// A route word holds a channel ID in its upper 16 bits, and the top byte is that channel's type:
// 0x1B020000 gives type 27 here and channel 0x1B02 from RouteChannel.
uint8_t TopByte(int32_t Route) { return static_cast<uint8_t>(static_cast<uint32_t>(Route) >> 24); }
uint16_t RouteChannel(int32_t Route) { return static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16); }

// Null before a console exists as well as when the ID is not found, so the result must be tested
// at each use.
tChannel* ChannelOfID(uint16_t ChannelID) {
    const tConsole* C = Console();
    return C ? C->FindChannelID(ChannelID) : nullptr;
}

bool IsOn(const tController* c) { return c && c->OutputValue != 0; }

int32_t CurrentTimeStamp() { return TransportState().Timecode.load(); }

// The forms now showing the channel (a form may leave the list while it is told).
std::vector<tChannelView*> FormsOf(const tChannel& Channel) {
    // A channel without a form list gives an empty vector, so callers can loop without testing for
    // one.
    std::vector<tChannelView*> forms;
    if (Channel.ChannelForms)
        for (tChannelView* f : *Channel.ChannelForms) forms.push_back(f);
    return forms;
}

// The controller with a parameter 240..250: a branded module's safe switch.
const tController* SafeSwitchOf(const tModule* Module) {
    // Accepts null so that the result of FindFirstModule can be passed straight in; the first
    // match in list order wins.
    if (!Module) return nullptr;
    for (const tController* c : *Module)
        if (c->ID.Parameter >= 240 && c->ID.Parameter <= 250) return c;
    return nullptr;
}

// The listen-safe switch of the selected input of the channel's input module.
bool IsListenSafe(const tChannel& Channel) {
    // Only the channel's first module is looked at. Type 11 keeps the switch on band 1; type 1 has
    // one per input, and its controller (0, 14) says which of the two bands is selected.
    if (Channel.Count() == 0) return false;
    const tModule* m = Channel.Items(0);
    if (m->ID.Module == 11) return IsOn(m->FindController(1, 128));
    if (m->ID.Module != 1) return false;
    const uint8_t band = IsOn(m->FindController(0, 14)) ? 1 : 0;
    return IsOn(m->FindController(band, 128));
}

// Socket types that come in pairs (the even socket names its odd partner).
bool PairedSocketType(uint8_t t) {
    return (t >= 3 && t <= 12) || t == 14 || t == 15 || t == 18 || t == 20 || t == 23 || (t >= 31 && t <= 35) ||
           t == 38 || t == 39 || t == 50 || t == 51 || t == 82 || t == 83;
}

bool RenamesSocketPartner(const tChannel& Channel) {
    const uint16_t id = Channel.DataRec.ID;
    const uint8_t t = ChannelQueriesTypeOf(id);
    // Only an even channel passes. SetChannelName renames the partner through itself, and the
    // partner's odd number stops the name from being passed on again.
    if (Channel.ChannelNumber() % 2 != 0) return false;
    const uint8_t st = SocketType(id);
    if (t == ctLocalSocketInputs || t == ctLocalSocketOutputs) return PairedSocketType(st);
    const bool rackSocket = (t > ctLocalSocketInputs && t <= 76) || (t > ctLocalSocketOutputs && t <= 126);
    if (!rackSocket) return false;
    const uint8_t kind = Rack(RackOfPort(t)).Kind;
    // The limit of 39 comes on top of the pair list: types 50, 51, 82 and 83 are pairs on the
    // local sockets but not on a rack.
    return (kind == 3 || kind == 5 || kind == 6) && st <= 39 && PairedSocketType(st);
}

// Types whose channels the result signal takes from the output module (or the first one).
bool OutputResultType(uint8_t t) { return (t >= 5 && t <= 8) || t == 10 || (t >= 11 && t != 12); }

// The header of a module of the channel, all zero when it is missing.
tEngineHeader ResultOf(const tModule* m) { return m ? m->ResultSignalID() : tEngineHeader{}; }

} // namespace

// ==== Numbers and classes ====

std::string GetFormattedNumber(const tChannel& Channel) {
    const auto& R = Channel.DataRec;
    std::string s = std::string(ChannelTypeConsts(ChannelQueriesTypeOf(R.ID)).ShortPrefix) + std::to_string(R.nLogicalChannel);
    // Two legs are marked with "s" and more than two with "~", so logical channel 12 ends in "12",
    // "12s" or "12~" by its StereoMode.
    if (R.StereoMode == 2) s += "s";
    else if (R.StereoMode > 2) s += "~";
    return s;
}

bool GetLeftRight(const tChannel& Channel) {
    (void)Channel;
    return false;
}

uint8_t SnapshotLeftRight(const tController& Controller) {
    // 255 lies outside the 0 and 1 of the other answers and is given before the channel is looked
    // up.
    if (Controller.EventIndex == 0) return 255;
    const tChannel* ch = Controller.GetChannel();
    return ch && GetLeftRight(*ch) ? 1 : 0;
}

// 0 is also the answer for a channel that is no effect, has no modules or lacks the controller, so
// callers cannot tell these from an effect of type 0.
int32_t EffectType(const tChannel& Channel) {
    if (ChannelQueriesTypeOf(Channel.DataRec.ID) != ctFX || Channel.Count() == 0) return 0;
    const tController* c = Channel.Items(0)->FindController(0, 128);
    return c ? RoundValue(c->OutputValue) : 0;
}

bool UseFaderDetent(const tChannel& Channel) {
    const uint8_t t = Channel.ChannelGroup();
    // FaderDetents has one bit per channel group, group 1 in bit 0 and group 32 in bit 31; group 5
    // is tested with mask 0x10. The range check keeps the shift count within 0 to 31.
    if (t < 1 || t > 32) return false;
    return (ConsoleMapGlobals().ConsoleRec.FaderDetents >> (t - 1)) & 1u;
}

bool IdentActive(const tChannel& Channel) {
    const auto& R = Channel.DataRec;
    const uint8_t osc = ConsoleMapGlobals().ConsoleRec.OscStereoID;
    if (R.StereoMode <= 1 || osc == 0) return false;
    const uint8_t t = ChannelQueriesTypeOf(R.ID);
    // The whole route word must match: channel 0x1B02 with the lower 16 bits zero. A route to the
    // same channel with any lower bit set does not count.
    if (t >= 1 && t <= 4) return R.InputRoute == 0x1B020000 && (osc & 0x03) != 0;
    if (t == ctAuxOutputs || t == ctGroupOutputs) {
        if (Channel.Count() == 0) return false;
        const tController* ident = Channel.Items(0)->FindController(0, 56);
        // Only the exact value 1 counts here, unlike IsOn, which accepts anything but 0.
        return ident && ident->OutputValue == 1.0f;
    }
    return false;
}

bool ExcludeOptionAll(const tChannel& Channel) {
    if (Channel.DataRec.MultiChannelID != 0) return true;
    return Channel.FaderModule && IsOn(Channel.FaderModule->FindController(0, 223));
}

bool IsForMasterMute(const tChannel& Channel) {
    // 255 means that no master group is chosen. Otherwise the group output itself qualifies, and
    // so does a buss channel whose BussID names that output.
    const uint8_t master = ConsoleMapGlobals().ConsoleRec.MasterGroupID;
    if (master == 255) return false;
    const auto& R = Channel.DataRec;
    const uint16_t masterID = static_cast<uint16_t>(ctGroupOutputs * 256 + master);
    if (R.ID == masterID) return true;
    return ChannelQueriesTypeOf(R.ID) == ctBusses && R.BussID == masterID;
}

bool IsAuxToFadersEnabled(const tChannel& Channel) { return IsAuxToFadersEnabled(Channel, Channel.ChannelGroup()); }

// The type is passed separately so that a caller can ask for another type than the channel's own
// group; the overload above passes that group.
bool IsAuxToFadersEnabled(const tChannel& Channel, uint8_t ChannelType) {
    const tController* assign = ModuleRefs().AuxSendsToFadersController;
    if (!assign) return false;
    const bool on = assign->OutputValue > 0;
    if (ChannelType >= 1 && ChannelType <= 4) return on;
    if (ChannelType == ctGroupOutputs || ChannelType == ctBusses) {
        if (!on || !(ConsoleMapGlobals().ConsoleRec.MoreMiscOptions & 0x02)) return false;
        // The flag is read from the main channel, or from the channel itself when there is none,
        // so the legs of an output share one answer. The const_cast only meets GetMainChannel's
        // signature; the result is just read.
        const tChannel* main = GetMainChannel(const_cast<tChannel&>(Channel));
        return (main ? main : &Channel)->DataRec.GroupAuxSendEnabled;
    }
    return false;
}

void GetProcessingModulesActive(const tChannel& Channel, bool& StandardActive, bool& BrandedActive) {
    StandardActive = false;
    BrandedActive = false;
    const tChannel* ch = &Channel;
    if (ChannelQueriesTypeOf(Channel.DataRec.ID) == ctMultis) {
        // A multi has its answer from the member on top. A missing member leaves both flags false.
        ch = GetMultiMember(Channel, Channel.DataRec.OnTopIndex);
        // A multi never answers for another multi.
        if (!ch || ChannelQueriesTypeOf(ch->DataRec.ID) == ctMultis) return;
    }
    for (const tModule* m : *ch) {
        const bool branded = m->ID.Module >= 26 && m->ID.Module <= 30;
        bool& flag = branded ? BrandedActive : StandardActive;
        // Once a flag is set, later modules of that kind are no longer asked; one active module is
        // enough.
        if (!flag) flag = m->ProcessingActive();
    }
}

void UpdateProcessingModulesActive(tChannel& Channel) {
    bool standard = false, branded = false;
    GetProcessingModulesActive(Channel, standard, branded);
    for (tChannelView* f : FormsOf(Channel)) f->UpdateProcessingActiveSwitches(standard, branded);
    const uint16_t multi = Channel.DataRec.MultiChannelID;
    // A member's change can alter what its multi shows, so the multi is refreshed too. Requiring
    // the multi to have no multi of its own limits the recursion to one step.
    if (multi != 0 && multi != Channel.DataRec.ID)
        if (tChannel* m = ChannelOfID(multi); m && m->DataRec.MultiChannelID == 0) UpdateProcessingModulesActive(*m);
}

void SetSection(tChannel& Channel, uint8_t Section) {
    // Writes the record before telling the forms, so a form that reads the section while it
    // redraws finds the new one.
    auto setOn = [Section](tChannel& c) {
        c.DataRec.Section = Section;
        for (tChannelView* f : FormsOf(c)) f->SetSectionLabel();
    };
    setOn(Channel);
    const uint8_t t = ChannelQueriesTypeOf(Channel.DataRec.ID);
    if ((t == ctAuxOutputs || t == ctGroupOutputs) && Channel.DataRec.StereoMode > 1)
        for (int32_t i = 1; i < Channel.DataRec.StereoMode; ++i)
            if (tChannel* member = GetMultiMember(Channel, i); member && member != &Channel) setOn(*member);
}

void ClearSnapshotGroupRelativeOffsets(tChannel& Channel) {
    if (Channel.RelativeChangesList) Channel.RelativeChangesList->Clear();
}

void AddExternalControlModule(tChannel& Channel, uint8_t Kind) {
    // No module is created here: Kind is written to the first controller of the existing type 19
    // module, and a channel without one is left alone.
    tModule* m = Channel.FindFirstModule(19);
    if (m && m->Count() > 0) m->Items(0)->SetFromSurfaceNow(false, Kind);
}

void RemoveExternalControlModule(tChannel& Channel, uint8_t Kind) {
    (void)Kind;
    tModule* m = Channel.FindFirstModule(19);
    if (!m || m->Count() == 0) return;
    m->Items(0)->SetFromSurfaceNow(false, 0);
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    // The channel number is cleared only when one of option bits 4 to 6 is set. It has to be 0
    // before ProcessExternalChannelNumber runs, which then works with the cleared number; bit 6
    // alone also asks for the OSC resend.
    if (!(options & 0x70)) return;
    if (tController* number = m->FindController(0, 5)) number->SetFromSurfaceNow(false, 0);
    m->ProcessExternalChannelNumber();
    if (options & 0x40) ExternalCalls().SendResendAllOSC();
}

void ViewExternalControlModule(tChannel& Channel, uint8_t OnView) {
    // The view switch is the module's second controller, hence the count above 1.
    tModule* m = Channel.FindFirstModule(19);
    if (m && m->Count() > 1) m->Items(1)->SetFromSurfaceNow(false, OnView);
}

// ==== Routes ====

int32_t FindSendRoute(const tChannel& Channel, const tControlID& ModuleID, uint8_t DestPort) {
    // Module type 14 can have several routes, kept in OutputSockets, and the first one to DestPort
    // is taken. Other modules have a single route in their controller 254. In both cases 0 means
    // no route to that port.
    if (ModuleID.Module == 14) {
        if (Channel.OutputSockets)
            for (int i = 0; i < Channel.OutputSockets->Count(); ++i) {
                const int32_t r = Channel.OutputSockets->Items(i);
                if (TopByte(r) == DestPort) return r;
            }
        return 0;
    }
    const tController* c = Channel.FindController(ModuleID.Module, ModuleID.Band, 254);
    if (!c) return 0;
    // The route word is taken with SingleBits and not RoundValue: a float has 24 significant bits,
    // too few to carry any 32-bit word as a number.
    const int32_t r = SingleBits(c->OutputValue);
    return TopByte(r) == DestPort ? r : 0;
}

int32_t FindFirstOutputRoute(const tChannel& Channel) {
    if (Channel.OutputSockets)
        for (int i = 0; i < Channel.OutputSockets->Count(); ++i) {
            const int32_t r = Channel.OutputSockets->Items(i);
            // The comparison is signed, so it accepts top bytes 0x4E to 0x7F, which are types 78
            // to 127. A word with a top byte of 0x80 or more is negative and is passed over.
            if (r > 0x4DFFFFFF) return r;
        }
    return 0;
}

// Counts the routes to one port and stops at the second, as the exact number is not needed.
bool HasMultipleOutputs(const tChannel& Channel, uint8_t Port) {
    int32_t n = 0;
    if (Channel.OutputSockets)
        for (int i = 0; i < Channel.OutputSockets->Count(); ++i)
            if (TopByte(Channel.OutputSockets->Items(i)) == Port && ++n >= 2) return true;
    return false;
}

int32_t ActiveInputRoute(const tChannel& Channel) {
    // The alternative route is considered only for these two groups; for others controller (1, 0,
    // 14) is not even looked up.
    const uint8_t g = Channel.ChannelGroup();
    if ((g == ctInputs || g == ctTalkbackInput) && IsOn(Channel.FindController(1, 0, 14)))
        return Channel.DataRec.AltInputRoute;
    return Channel.DataRec.InputRoute;
}

// A position (225) that rounds to 0 means post fade, and a missing position controller does not
// count as 0. A type 8 module must also be switched on by parameter 2, while type 26 needs a
// VantleChannel, -1 being none.
bool UsingPostFadeInsert(const tChannel& Channel) {
    for (const tModule* m : Channel) {
        const uint8_t b = m->ID.Band;
        if (m->ID.Module == 8) {
            const tController* position = m->FindController(b, 225);
            if (IsOn(m->FindController(b, 2)) && position && RoundValue(position->OutputValue) == 0) return true;
        } else if (m->ID.Module == 26) {
            const tController* position = m->FindController(b, 225);
            if (position && RoundValue(position->OutputValue) == 0 && Channel.DataRec.VantleChannel >= 0) return true;
        }
    }
    return false;
}

// ==== Signals ====

tEngineHeader ResultSignalID(const tChannel& Channel) {
    const uint8_t t = ChannelQueriesTypeOf(Channel.DataRec.ID);
    if (t >= 1 && t <= 4) {
        const tChannel* talk = ConsoleMapGlobals().TalkbackInputChannel;
        // With fader switch 31 on, the channel's signal is replaced by that of the talkback
        // input's fader. Without a talkback channel the header is empty and does not fall back to
        // the channel's own output.
        if (Channel.FaderModule && IsOn(Channel.FaderModule->FindController(0, 31)))
            return talk ? ResultOf(talk->FaderModule) : tEngineHeader{};
        return ResultOf(Channel.OutputModule);
    }
    if (t == ctTalkbackOutputs) return Channel.Count() > 0 ? ResultOf(Channel.Items(0)) : tEngineHeader{};
    if (t == ctTalkbackInput) return ResultOf(Channel.FaderModule);
    if (OutputResultType(t)) {
        // The first module stands in when the channel has no output module.
        if (Channel.OutputModule) return Channel.OutputModule->ResultSignalID();
        return Channel.Count() > 0 ? ResultOf(Channel.Items(0)) : tEngineHeader{};
    }
    return {};
}

tEngineHeader ModuleResultSignalID(const tChannel& Channel, uint8_t ModuleType, uint8_t Band) {
    if (ModuleType == 0) return ResultSignalID(Channel);
    uint8_t type = ModuleType, band = Band;
    // Types 4, 5 and 12 have their result read from the type 8 module of band 1, whatever Band was
    // asked for.
    if (ModuleType == 4 || ModuleType == 5 || ModuleType == 12) {
        type = 8;
        band = 1;
    } else if (ModuleType == 24) {
        // Type 24 is one module at band 0 that answers for several bands: the look-up uses 0, and
        // the caller's Band goes to GetResultSignalID at the end.
        band = 0;
    }
    const tModule* m = Channel.FindModule(type, band);
    if (!m) return {};
    return type == 24 ? m->GetResultSignalID(Band) : m->ResultSignalID();
}

tEngineHeader OutputSignalID(const tChannel& Channel) {
    const uint8_t t = ChannelQueriesTypeOf(Channel.DataRec.ID);
    if (t >= 1 && t <= 4) {
        if (Channel.FaderModule && IsOn(Channel.FaderModule->FindController(0, 31))) return ResultSignalID(Channel);
        return Channel.OutputModule ? Channel.OutputModule->OutputSignalID() : tEngineHeader{};
    }
    if (t == ctSolo) {
        if (!Channel.OutputModule) return {};
        tEngineHeader h = Channel.OutputModule->ResultSignalID();
        // The solo's channel is made relative to the first solo engine buss: with SoloEngineBuss
        // 128, channel 130 becomes 2. An empty header must stay empty, as the subtraction would
        // turn it into a seemingly real one.
        if (!EngineHeaderEmpty(h) && !ConsoleMapGlobals().BroadcastFlag) {
            h.Channel = static_cast<uint16_t>(h.Channel - ConsoleMapGlobals().SoloEngineBuss);
            SetEngineHeaderSelector(h, 3);
        }
        return h;
    }
    return ResultSignalID(Channel);
}

// ==== Multi-channels ====

void JoinMultiChannel(tChannel& Channel, uint16_t ChannelID, int32_t Index) {
    auto& R = Channel.DataRec;
    // A zero ID or a negative index means leave.
    const bool leaving = ChannelID == 0 || Index < 0;
    if (leaving) {
        if (R.MultiChannelID != 0)
            if (tChannel* multi = ChannelOfID(R.MultiChannelID)) {
                // The views are folded while the record still names the old multi; the record is
                // cleared only after the fader has left the list.
                SurfaceCalls().FoldChannelViews(Channel);
                tModule* list = multi->FindFirstModule(16);
                if (list && Channel.FaderModule) list->Leave(*Channel.FaderModule);
            }
        // A channel that left keeps no reference to the multi.
        R.MultiChannelID = 0;
        R.MultiChannelIndex = 0;
    } else {
        tChannel* multi = ChannelOfID(ChannelID);
        // Joining an unknown multi changes nothing, and the forms are not told.
        if (!multi) return;
        SurfaceCalls().FoldChannelViews(Channel);
        if (tModule* list = multi->FindFirstModule(16)) {
            // If another channel's fader holds the wanted place, its controller 231 is marked as a
            // remote change and set to 0 before JoinAt puts this channel's fader there. An index
            // past the end has no occupant to notify.
            if (Index < list->MemberCount()) {
                tModule* other = list->Member(Index);
                if (other && other != Channel.FaderModule)
                    if (tController* c = other->FindController(0, 231)) {
                        c->Changes |= chgRemoteName;
                        c->DirectInput(CurrentTimeStamp(), 0);
                    }
            }
            if (Channel.FaderModule) list->JoinAt(*Channel.FaderModule, Index);
        }
        R.MultiChannelID = ChannelID;
        R.MultiChannelIndex = Index;
    }
    // Told last, so the forms find the new membership in the record.
    for (tChannelView* f : FormsOf(Channel)) f->SwitchMulti();
}

// ==== Names, colours, status ====

std::string GetStatus(const tChannel& Channel) {
    // A standard exception while the text is built gives an empty status, so a display never has
    // to handle one.
    try {
        const auto& R = Channel.DataRec;
        const uint8_t t = ChannelQueriesTypeOf(R.ID);
        if (t == ctTalkbackOutputs || t == ctTalkbackInput) return "TALKBACK";
        if (t == ctSolo) return "SOLO " + std::to_string(R.nLogicalChannel);
        // A socket shows who uses it: the title of the first user's channel, with "..." when there
        // are more. Tally modules of types 23 and 24 are not counted as users.
        if (t >= ctInternalSocketInputs && t <= 76) {
            std::vector<const tModule*> users;
            if (Channel.Count() > 0)
                for (const tModule* m : Channel.Items(0)->GetTallyModules())
                    if (m && m->ID.Module != 23 && m->ID.Module != 24) users.push_back(m);
            if (users.empty() || !users[0]->Channel()) return {};
            std::string s = users[0]->Channel()->DataRec.Title.str();
            if (users.size() > 1) s += "...";
            return tShortString<31>(s).str();
        }

        // A buss channel is shown as a leg of the output it belongs to.
        uint8_t kind = t;
        uint8_t mode = R.StereoMode;
        const tChannel* owner = nullptr;
        if (t == ctBusses) {
            owner = ChannelOfID(R.BussID);
            kind = ChannelQueriesTypeOf(R.BussID);
            if (owner) mode = owner->DataRec.StereoMode;
        }
        std::string s = std::string(ChannelTypeConsts(kind).ShortPrefix) + std::to_string(R.nLogicalChannel);
        if ((kind >= 1 && kind <= 6) || (kind == ctMultis && mode > 1)) s += "  " + StereoModeShortName(mode);
        if (t == ctBusses) {
            const int32_t first = owner ? static_cast<int32_t>(owner->DataRec.BussID & 0xFF) : 0;
            // Legs count from 1 at the owner's first buss: with a first buss of 9, channel 10 is
            // leg 2. A result outside 0 to 7, as can happen without an owner, gets no leg name.
            const int32_t leg = Channel.ChannelNumber() - first + 1;
            s += " -- " + ((leg >= 0 && leg < 8) ? LegName(mode, static_cast<uint8_t>(leg)) : std::string());
        }
        // Member 240 makes the whole channel safe and shows two marks; any other safe member shows
        // one.
        if (R.SnapshotSafe.test(240)) s += " !!";
        else if (R.SnapshotSafe.any()) s += " !";
        if (t == ctControlGroups) {
            const tModule* list = Channel.FindFirstModule(16);
            const tController* assign = ModuleRefs().AuxSendsToFadersController;
            if (assign && list && IsOn(list->FindController(0, 29))) {
                const tChannel* aux = assign->GetChannel();
                // While the aux sends are on the faders, the aux's title replaces everything built
                // so far, the safe marks included. The member count is still added after it.
                s = aux ? aux->DataRec.Title.str() : std::string();
            }
            int32_t visible = 0;
            if (list)
                for (int32_t i = 0; i < list->MemberCount(); ++i) {
                    const tModule* member = list->Member(i);
                    const tChannel* c = member ? member->Channel() : nullptr;
                    // Buss channels are members but are not counted: three faders of which one is
                    // a buss show as [2].
                    if (c && ChannelQueriesTypeOf(c->DataRec.ID) != ctBusses) ++visible;
                }
            s += "  [" + std::to_string(visible) + "]";
        } else {
            // Flag 1 adds byte 132, flag 3 byte 130 and flag 2 both. They are single bytes above
            // 127, so the string is not valid UTF-8.
            switch (Channel.GangEndFlag) {
                case 1: s += std::string(" ") + static_cast<char>(132); break;
                case 2: s += std::string(" ") + static_cast<char>(130) + static_cast<char>(132); break;
                case 3: s += std::string(" ") + static_cast<char>(130); break;
                default: break;
            }
        }
        return tShortString<31>(s).str();
    } catch (const std::exception&) {
        return {};
    }
}

void SetChannelName(tChannel& Channel, const std::string& Name, bool FromSnapshot, bool OptionActive,
                    bool RemoteChange) {
    auto& R = Channel.DataRec;
    // Kept before the title is overwritten, because the followers and the legs further down are
    // recognised by the old title.
    const std::string oldTitle = R.Title.str();
    R.Title = Name;
    // Read back from the record because Title may hold less than Name; later comparisons must use
    // what was really stored.
    const std::string title = R.Title.str();
    const uint8_t t = ChannelQueriesTypeOf(R.ID);

    // The label value toggles on every rename: surfaces and linked consoles see the change.
    if (tController* label = Channel.LabelControl) {
        const float v = static_cast<float>(RoundValue(label->NextValue) ^ 1);
        if (FromSnapshot) label->SetFromSnapshot(false, v);
        else label->SetFromSurface(OptionActive, v);
        if (RemoteChange) label->Changes |= chgRemoteName;
    }

    if (RenamesSocketPartner(Channel))
        if (tChannel* partner = ChannelOfID(static_cast<uint16_t>(R.ID + 1)))
            SetChannelName(*partner, Name, FromSnapshot, OptionActive, RemoteChange);

    // Sockets feeding an input redraw their names.
    if ((t >= 1 && t <= 4) || t == ctTalkbackInput || t == ctMatrixInputs) {
        for (int32_t route : {R.InputRoute, R.AltInputRoute, R.KeyRoute}) {
            const uint8_t port = TopByte(route);
            // An unused route of 0 has type 0 and drops out here too.
            if (port < ctInternalSocketInputs || port > 76) continue;
            const tChannel* socket = ChannelOfID(RouteChannel(route));
            // The status value is flipped between 0 and 1 just to cause a change; the value itself
            // tells nothing about the name.
            if (socket && socket->StatusControl)
                socket->StatusControl->SetOutputValue(true, false, socket->StatusControl->OutputValue == 0 ? 1.0f : 0.0f);
        }
    }

    ChannelQuerySettings().NamesChanged = true;

    const uint8_t g = Channel.ChannelGroup();
    if (g == ctInputs || g == ctAuxOutputs || g == ctGroupOutputs)
        DefinitionCalls().NodalPoolChannelRenamed(Channel);
    ChannelRenamed().Announce(Channel);

    // Whatever shows a route to this channel refreshes; inputs named after it follow.
    std::vector<tChannel*> followers;
    if (const tConsole* C = Console()) {
        const bool neverShown = t >= ctInternalSocketInputs && SocketType(R.ID) == 34;
        auto refresh = [&](tController* c) {
            const bool pending = (c->Changes & chgInputPending) != 0;
            c->StoreTallyOutput(pending || neverShown);
        };
        // Only the upper 16 bits are compared, so a route to any band or module of the renamed
        // channel counts.
        auto pointsHere = [&](const tController* c) { return c && RouteChannel(SingleBits(c->OutputValue)) == R.ID; };
        for (const tGroup* grp : *C) {
            // Sockets of types up to 76 are passed over here; those feeding the renamed input were
            // handled above.
            if (grp->ID >= ctInternalSocketInputs && grp->ID <= 76) continue;
            for (tChannel* ch : *grp) {
                if (ch->Count() == 0) continue;
                if (t == ctControlGroups) {
                    // A control group is referred to by its bit and not by a route: group 1 is bit
                    // 0 and group 48 is bit 47. The range check matters because bitset::test
                    // throws beyond its size.
                    const int32_t n = R.nLogicalChannel;
                    if (n >= 1 && n <= 48 && ch->DataRec.ControlGroups.test(static_cast<size_t>(n - 1)) &&
                        ch->FaderModule)
                        if (tController* c = ch->FaderModule->FindController(0, 27)) c->StoreTallyOutput(false);
                    continue;
                }
                tModule* first = ch->Items(0);
                for (uint8_t band : {uint8_t{0}, uint8_t{1}}) {
                    tController* c = first->FindController(band, 0);
                    if (!pointsHere(c)) continue;
                    refresh(c);
                    // An input follows only while it still has the old title, so one that was
                    // given its own name keeps it. Both bands may point here, hence the search for
                    // duplicates.
                    const bool inputModule = first->ID.Module == 1 || first->ID.Module == 11;
                    // Only a real rename is passed on: the same name would come back here.
                    if (inputModule && ch != &Channel && title != oldTitle && ch->DataRec.Title.str() == oldTitle &&
                        std::find(followers.begin(), followers.end(), ch) == followers.end())
                        followers.push_back(ch);
                }
                for (tController* c : {ch->FindController(5, 1, 22), ch->FindController(8, 0, 0),
                                       ch->FindController(8, 0, 254), ch->FindController(8, 1, 0),
                                       ch->FindController(8, 1, 254)})
                    if (pointsHere(c)) refresh(c);
                bool outputHere = false;
                if (ch->OutputSockets)
                    for (int i = 0; i < ch->OutputSockets->Count() && !outputHere; ++i)
                        outputHere = RouteChannel(ch->OutputSockets->Items(i)) == R.ID;
                // One refresh is enough however many of the channel's sockets lead here.
                if (outputHere)
                    if (tController* c = ch->FindController(14, 0, 254)) refresh(c);
            }
        }
    }
    // Done after the walk, since each call walks the whole console again. A follower is renamed as
    // a remote change even when this rename was not one.
    for (tChannel* ch : followers) SetChannelName(*ch, Name, false, false, true);

    // The legs of a multi-leg output are named after it.
    if (R.ID >= 1280 && R.ID <= 1791 && R.StereoMode > 1) {
        // IDs 1280 to 1791 are types 5 and 6. Leg n is channel BussID + n - 1, so an output of
        // StereoMode 3 names two busses, BussID and BussID + 1.
        for (int32_t leg = 1; leg < R.StereoMode; ++leg) {
            tChannel* buss = ChannelOfID(static_cast<uint16_t>(R.BussID + leg - 1));
            if (!buss || buss == &Channel) continue;
            // A buss is renamed only if its title still starts with the old output title, which
            // leaves separately named legs alone. An empty old title matches every leg.
            if (buss->DataRec.Title.str().compare(0, oldTitle.size(), oldTitle) != 0) continue;
            SetChannelName(*buss, title + " " + ShortLegName(R.StereoMode, static_cast<uint8_t>(leg)), FromSnapshot,
                           OptionActive, RemoteChange);
        }
    }
}

void ChangePlugInName(tChannel& Channel, const std::string& Name) {
    SetChannelName(Channel, Name);
    const uint16_t id = Channel.DataRec.ID;
    tChannel* linked = nullptr;
    // Adding 12800 moves the ID up by 50 types and keeps the channel number: 7169 (type 28, number
    // 1) is linked to 19969 (type 78, number 1). The second branch goes the other way.
    if (id >= 6912 && id <= 19711) linked = ChannelOfID(static_cast<uint16_t>(id + 12800));
    else if (id >= 19968) linked = ChannelOfID(static_cast<uint16_t>(id - 12800));
    if (linked && linked != &Channel) SetChannelName(*linked, Name);
}

void SetNameColour(tChannel& Channel, int32_t Colour) {
    tController* c = Channel.LabelColourControl;
    if (!c) return;
    if (Colour != 0) {
        // A given colour can only raise the value: asking for 3 while 5 is pending does nothing. A
        // Colour of 0 instead works the value out from the channel's state below and may lower it.
        if (!(c->NextValue > static_cast<float>(Colour))) c->SetFromSnapshot(false, static_cast<float>(Colour));
        return;
    }
    const auto& R = Channel.DataRec;
    const uint8_t t = ChannelQueriesTypeOf(R.ID);
    const tModule* f = Channel.FaderModule;
    int32_t v = 0;
    if (t == ctControlGroups) {
        v = R.SnapshotSafe.any() ? 1 : 0;
    } else if (f && f->HardTouch) {
        v = 5;
    } else if (f && IsOn(f->FindController(0, 19))) {
        v = 4;
    } else if (f && IsOn(f->FindController(0, 18))) {
        v = 3;
    } else if ((t == ctMatrixInputs ? R.SnapshotSafe.test(241) : R.SnapshotSafe.any()) || IsListenSafe(Channel)) {
        v = 1;
    } else if (t == ctAuxOutputs && f && IsOn(f->FindController(0, 16))) {
        v = 2;
    }
    c->SetFromSnapshot(false, static_cast<float>(v));
}

// ==== Safety and nodal solos ====

namespace {

// The fader safe switch that covers a module type; 0 for none.
uint8_t SafeMemberOf(uint8_t ModuleType) {
    switch (ModuleType) {
        case 1:
        case 9:
        case 11: return 241;
        case 2:
        case 6: return 242;
        case 3: return 243;
        case 4:
        case 7: return 244;
        case 5: return 245;
        case 12:
        case 22: return 246;
        case 13: return 247;
        case 8: return 248;
        case 14: return 249;
        case 19: return 250;
        default: return 0;
    }
}

} // namespace

bool ControllerSnapshotSafe(const tChannel& Channel, const tControlID& ControlID) {
    const auto& safe = Channel.DataRec.SnapshotSafe;
    const uint8_t m = ControlID.Module, p = ControlID.Parameter;
    const bool channelSafe = safe.test(240);

    // A source route is as safe as the output route of the channel it comes from.
    if (channelSafe && p == 0 && (m == 15 || m == 21 || m == 31)) {
        const tController* c = Channel.FindController(ControlID);
        const int32_t route = c ? SingleBits(c->OutputValue) : 0;
        const tChannel* source = ChannelOfID(RouteChannel(route));
        // Without a known source the route is not safe, even though the channel itself is.
        if (!source) return false;
        // The low byte of the route names the source module, 0 standing for the output module 14,
        // and bits 12 to 15 give its band: 0x05012008 asks channel 0x0501 about module 8, band 2.
        // The question carries parameter 254, so the nested call cannot enter this branch again.
        const uint8_t module = (route & 0xFF) != 0 ? static_cast<uint8_t>(route & 0xFF) : 14;
        const uint16_t id = source->DataRec.ID;
        const tControlID asked = MakeControlID(ChannelQueriesTypeOf(id), static_cast<uint8_t>(id & 0xFF),
                                               static_cast<uint8_t>((route >> 12) & 0x0F), module, 254);
        return ControllerSnapshotSafe(*source, asked);
    }

    if (m >= 26 && m <= 30) {
        // Type 27 shares the safe switch of type 28, and type 30 that of type 29.
        const uint8_t asked = m == 27 ? 28 : (m == 30 ? 29 : m);
        if (IsOn(SafeSwitchOf(Channel.FindFirstModule(asked)))) return true;
    }

    if (channelSafe) return true;

    if (const uint8_t member = SafeMemberOf(m); member != 0 && safe.test(member)) return true;
    if (m == 1 && p == 14) return ChannelQuerySettings().AlternativeInputSafe;
    if (m == 2) {
        // A send can also be safe through its own switch 242, or through the aux output it feeds,
        // whose channel number is the send's band. Parameters 11 and 14 to 16 are held back as
        // well while the second recall time flag is set.
        if (IsOn(Channel.FindController(2, ControlID.Band, 242))) return true;
        const tChannel* aux = ChannelOfID(static_cast<uint16_t>(ctAuxOutputs * 256 + ControlID.Band));
        if (aux && aux->DataRec.SnapshotSafe.test(242)) return true;
        if ((p == 11 || (p >= 14 && p <= 16)) && ChannelQuerySettings().SecondRecallTimeFlag) return true;
    }
    return false;
}

void SetNodalSolo(tChannel& Channel, bool IsActive) {
    Channel.NodalSoloActive = IsActive;
    // The label value is flipped so that its controller sees a change; the title stays as it is.
    if (tController* label = Channel.LabelControl)
        label->NonSurfaceInput(CurrentTimeStamp(), static_cast<float>(RoundValue(label->NextValue) ^ 1));
}

// Switches off the channel's nodal solos except that of ExceptAuxSend, and returns 1 if one of
// them had switched on the channel's own solo.
uint8_t CancelNodalSolos(tChannel& Channel, tModule* ExceptAuxSend) {
    uint8_t result = 0;
    std::vector<tModule*> sends;
    for (tModule* m : Channel)
        if (m->ID.Module == 2 && m != ExceptAuxSend) sends.push_back(m);
    // The sends were gathered first so that the controller inputs run outside the walk over the
    // module list.
    for (tModule* m : sends) {
        tController* solo = m->FindController(m->ID.Band, 10);
        if (!solo || solo->OutputValue == 0) continue;
        if (m->GetNodalSoloActivatedChannelSolo()) {
            m->SetNodalSoloActivatedChannelSolo(false);
            result = 1;
        }
        solo->SetFromSurfaceNow(false, 0);
    }
    // With an excepted send the channel keeps its nodal state, and the caller learns from the
    // result about the channel solo. Otherwise that solo is released here, but only if a nodal
    // solo had set it; one switched on separately stays.
    if (!ExceptAuxSend) {
        SetNodalSolo(Channel, false);
        if (result && Channel.FaderModule)
            if (tController* solo = Channel.FaderModule->FindController(0, 3)) solo->DirectInput(CurrentTimeStamp(), 0);
    }
    return result;
}

void CancelNodalBypass(tChannel& Channel) {
    std::vector<tController*> bypassed;
    for (tModule* m : Channel)
        if (m->ID.Module == 2)
            if (tController* c = m->FindController(m->ID.Band, 8); c && c->OutputValue == 1.0f) bypassed.push_back(c);
    // Only sends whose bypass is exactly 1 were gathered, and they are set to 2 rather than 0;
    // other values are left as they are.
    for (tController* c : bypassed) c->SetFromSurface(false, 2);
}

// The constant exists for its initialiser, which registers the settings reset when the program
// starts; nothing reads the value.
[[maybe_unused]] const bool ChannelQueriesResetRegistered = RegisterUnitReset("ChannelQueries", &ResetChannelQueryServices);

} // namespace zx
