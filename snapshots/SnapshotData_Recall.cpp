// Recall: a stored snapshot put onto the console, level by level (console, channel, module,
// controller), each level deciding by its scopes and safes what may be set. Also the undo
// snapshot, the changed-since-snapshot state and the crossfade times of a snapshot.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/EffectCalls.h"
#include "foundation/ExternalCalls.h"
#include "foundation/FormCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/IOCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/MacroCalls.h"
#include "foundation/Module.h"
#include "foundation/NVRManager.h"
#include "foundation/RTControls.h"
#include "foundation/SharedState.h"
#include "foundation/SnapshotFormCalls.h"
#include "foundation/SocketMap.h"
#include "foundation/SessionState.h"
#include "modules/CargoRackModule.h"
#include "modules/InputModules.h"
#include "modules/NodalProcessors.h"
#include "platform/LongJob.h"
#include "platform/UnitState.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotSurfaceCalls.h"

namespace zx {

namespace {

constexpr uint8_t RecallScopeBit = 1u << scRecall;   // 4: out of recall scope
constexpr uint16_t chgPresetRecall = 0x0040;
constexpr uint16_t chgRecallPending = 0x0800;

bool SnapshotDataRecallTheatreConsole() { return ConsoleMapGlobals().TheatreFlag; }

// A channel ID has the channel type in its high byte and the number within the type in its low
// byte: 0x0103 is type 1, number 3.
uint8_t TypeOfID(uint16_t ID) { return static_cast<uint8_t>(ID >> 8); }

// Route values live in the float's bits: equal values are equal bit patterns or equal numbers.
bool SnapshotDataRecallSameValue(float a, float b) { return a == b || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

int32_t Rounded(float v) { return RoundValue(v); }

tControlID ValueID(uint8_t Module, uint8_t Band, uint8_t Parameter) {
    tControlID id;
    id.Module = Module;
    id.Band = Band;
    id.Parameter = Parameter;
    return id;
}

// Modules 1 to 31 use slots 0 to 30 of the scope. A module number outside that range counts as out
// of scope instead of indexing past the array.
bool InControllerScope(const tSnapshotControllerScope& Scope, uint8_t Module, uint8_t Parameter) {
    return Module >= 1 && Module <= 31 && InSet256(Scope[static_cast<size_t>(Module - 1)], Parameter);
}

// The store whose scopes a recall reads: the recalled snapshot's, else the running one.
const tSnapshotList& ScopeList() {
    const tConsoleSnapshot* rs = RecallState().RecallSnapshot;
    return rs && rs->List ? *rs->List : SnapshotList();
}

bool InRecallScope(const tChannel* Channel, uint8_t ModuleType, uint8_t Parameter) {
    return ScopeList().InGlobalRecallScope(Channel, ModuleType, Parameter, RecallState().RecallSnapshot);
}

// A channel whose record names any safe is left alone by the FX and insert-rack passes.
bool ChannelSafe(const tChannel& Channel) { return Channel.DataRec.SnapshotSafe.any(); }

const tChannelSnapshot* SnapshotDataRecallChannelSnapshotOf(const tConsoleSnapshot& S, uint16_t ChannelID) {
    const int i = S.FindChannelIndex(ChannelID);
    return i < 0 ? nullptr : S.Items(i);
}

// The first module snapshot; null when there is none.
const tModuleSnapshot* FirstModuleSnapshot(const tChannelSnapshot& C) { return C.Count() > 0 ? C.Items(0) : nullptr; }

// Sets or clears the recall flag and the recall snapshot for as long as it lives; the flag is
// cleared on every way out, as a recall that ends normally clears it.
class tRecallScope {
public:
    // With a null snapshot just the flag is handled, so a channel recall nested in a console
    // recall leaves RecallSnapshot standing. The flag does not nest: the inner object clears it on
    // its way out, and an outer recall that still needs it has to set it again.
    explicit tRecallScope(const tConsoleSnapshot* Snapshot) : FSetsSnapshot(Snapshot != nullptr) {
        RecallState().RecallInProgress = true;
        if (FSetsSnapshot) RecallState().RecallSnapshot = Snapshot;
    }
    ~tRecallScope() {
        RecallState().RecallInProgress = false;
        if (FSetsSnapshot) RecallState().RecallSnapshot = nullptr;
    }
    tRecallScope(const tRecallScope&) = delete;
    tRecallScope& operator=(const tRecallScope&) = delete;

private:
    bool FSetsSnapshot;
};

// ---- Output routing conflicts ----

// "Ch 3 - Vocal": the channel type's short name, logical number and title.
std::string ChannelText(const tChannel& C) {
    return std::string(ChannelTypeConsts(TypeOfID(C.DataRec.ID)).DefaultPrefix) + std::to_string(C.DataRec.nLogicalChannel) +
           " - " + C.DataRec.Title.str();
}

std::string TitleOrSocketName(const tChannel& C) {
    const std::string title = C.DataRec.Title.str();
    return title.empty() ? SocketName(C.DataRec.ID) : title;
}

// The first conflict of a recall is kept and later ones are dropped, in line with the wording of
// ConflictStart. RecallSnapshot empties the message before it starts.
void NoteConflict(const std::string& Text) {
    std::string& message = RecallState().RoutingConflictMessage;
    if (message.empty()) message = Text;
}

std::string ConflictStart(const tChannel* Wanting, const tChannel& Recalled) {
    std::string text = "Output Routing Conflict\r\nNot all output routes were recalled.\r\nThe first conflict was with ";
    if (Wanting) text += ChannelText(*Wanting) + " wanting to route to ";
    return text + TitleOrSocketName(Recalled);
}

// Whether the route value's source channel lets its output route be recalled (its route
// controller neither safe nor out of scope).
bool SourceCheck(const tChannel& Recalled, int32_t Route, bool Report, uint32_t Stored) {
    // A route value holds the source's channel ID in its upper 16 bits and the output in its lower
    // ones. A low byte other than 0 means module 8, with band 0 for 7 and band 1 otherwise; a low
    // byte of 0 means module 14, with the band in bits 8 to 15. So 0x01030007 is channel 0x0103,
    // module 8, band 0, and 0x01030200 is the same channel, module 14, band 2.
    tConsole* console = Console();
    if (!console) return false;
    tChannel* S = console->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16));
    bool passes = false;
    // An odd-numbered rack cannot take a stereo source of its own, as it is the second half of an
    // odd/even pair; the check then fails like one whose source does not exist.
    if (S && !(S->DataRec.StereoMode == 2 && TypeOfID(Recalled.DataRec.ID) == ctCargoRack && (Recalled.DataRec.ID & 1))) {
        const uint8_t low = static_cast<uint8_t>(Route & 0xFF);
        const uint8_t module = low != 0 ? 8 : 14;
        const uint8_t band = low != 0 ? (low == 7 ? 0 : 1) : static_cast<uint8_t>((Route >> 8) & 0xFF);
        const tControlID id = MakeControlID(TypeOfID(S->DataRec.ID), static_cast<uint8_t>(S->DataRec.ID & 0xFF), band,
                                            module, 254);
        passes = !ControllerSnapshotSafe(*S, id) && InRecallScope(S, module, 254);
        const tConsoleSnapshot* rs = RecallState().RecallSnapshot;
        // The scope stored with the source's own module in the running snapshot can hold its route
        // back as well, even where the global scope would let it go.
        if (passes && rs)
            if (const tChannelSnapshot* cs = SnapshotDataRecallChannelSnapshotOf(*rs, S->DataRec.ID)) {
                const int m = cs->FindModuleIndex(module);
                if (m >= 0 && cs->Items(m) && (cs->Items(m)->ScopeFlags & RecallScopeBit)) passes = false;
            }
    }
    // Stored is the route the snapshot wanted, so its upper half names the channel that loses out,
    // while S is the one that holds the output now.
    if (!passes && Report && S) {
        const tChannel* wanting = console->FindChannelID(static_cast<uint16_t>(Stored >> 16));
        NoteConflict(ConflictStart(wanting, Recalled) + "\r\nThis is already in use by " + ChannelText(*S));
    }
    return passes;
}

// Whether every leg of a multi-leg route to destinations may take the recalled channel.
bool DestinationCheck(const tChannel& Recalled, int32_t Route) {
    tConsole* console = Console();
    if (!console) return true;
    // A stereo mode of 0 still has one leg to check.
    const int legs = std::max<int>(Recalled.DataRec.StereoMode, 1);
    int32_t r = Route;
    for (int i = 0; i < legs; ++i) {
        const tChannel* D = console->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(r) >> 16));
        // A leg that leads to no channel ends the walk; the legs checked so far have passed, so
        // the route is allowed.
        if (!D) break;
        const uint8_t type = static_cast<uint8_t>(static_cast<uint32_t>(r) >> 24);
        // Leg 0 of a stereo route must land on an even ChannelNumber() and leg 1 on an odd one, or
        // the two sides would fall into different rack pairs.
        if (Recalled.DataRec.StereoMode == 2 && type == ctCargoRack && i != (D->ChannelNumber() & 1)) {
            NoteConflict(ConflictStart(&Recalled, *D) + "\r\nStereo CargoRacks must be odd/even pairs only");
            return false;
        }
        // Parameter 0 of this module is where the destination keeps the route of its present
        // source; which module it is depends on the destination's type.
        const uint8_t module = type == ctFX ? 21 : type == ctGraphicEQs ? 15 : type == ctCargoRack ? 31 : 18;
        if (const tController* source = D->FindController(module, 0, 0)) {
            const int32_t current = SingleBits(source->NextValue);
            // A destination in use can be taken over only if its present source may give up its
            // output. Report is off, so this refusal leaves no message.
            if (current != 0 && !SourceCheck(Recalled, current, false, 0)) return false;
        }
        r = console->FindNextSocketRoute(r);
    }
    return true;
}

// Whether a changed route value of a record may be recalled.
bool RouteRecallAllowed(const tChannel& Channel, const tControllerSnapshot& R, const tController& C) {
    // A connection is stored at both ends. Parameter 0 of modules 15, 18, 21 and 31 names the
    // source feeding a destination, and parameter 254 of modules 8 and 14 names where a source
    // goes. Either end asks the other side's safes and scopes, so that a recall does not change
    // half a connection. Other parameters pass.
    const uint8_t m = R.ModuleID, p = R.ParameterID;
    const int32_t v = static_cast<int32_t>(R.ValueBits());
    if (p == 0 && (m == 15 || m == 18 || m == 21 || m == 31)) {
        if (TypeOfID(Channel.DataRec.ID) == 77) return false;
        bool ok = true;
        if (v != 0) ok = SourceCheck(Channel, v, false, R.ValueBits());
        const int32_t current = SingleBits(C.NextValue);
        // The source being replaced has to agree too. Its refusal is reported only when the
        // snapshot wants another source there, not when it merely clears the route.
        if (ok && current != 0) ok = SourceCheck(Channel, current, v != 0, R.ValueBits());
        return ok;
    }
    if (p == 254 && (m == 8 || m == 14) && v != 0) return DestinationCheck(Channel, v);
    return true;
}

// The automation mode lets a recall move the controller.
bool AutomationAllowsRecall(const tController& C) {
    // In the first five modes a recall moves the controller unless it is being touched. In play
    // mode the console option decides, and a mode not listed refuses.
    switch (C.AutoMode) {
        case amPermanent:
        case amOff:
        case amReady:
        case amWrite:
        case amRecord: return !C.Touched();
        case amPlay: return (ConsoleMapGlobals().ConsoleRec.AutomationOptions & aoOptionB6) != 0;
        default: return false;
    }
}

// A fade still running on the controller would go on moving it after the recall has set its value.
void CancelAutoNull(tController& C) {
    if (C.AutoNullRec) RTControls().AutoNulls.FreeItem(C.AutoNullRec);
}

// Automation clock and frame rate of the timing of a recall.
uint32_t AutomationClock() { return Shared().ConsoleTickCounter.load(); }
double FrameRate() { return Session().FramesPerSecond > 0 ? Session().FramesPerSecond : 25; }
// Turns frames of the session's rate into clock units of 1/25 second: 60 frames at 30 frames per
// second are 60 * 25 / 30 = 50 units.
int32_t ClockUnits(double Frames) { return static_cast<int32_t>(std::nearbyint(Frames * 25.0 / FrameRate())); }

// The rack module of an insert-rack channel; null when it has none.
tCargoRackModule* RackModuleOf(tChannel& Channel) {
    return Channel.Count() > 0 ? dynamic_cast<tCargoRackModule*>(Channel.Items(0)) : nullptr;
}

// The insert-rack channel's snapshot when its first module snapshot is recalled.
const tChannelSnapshot* RecalledRack(const tConsoleSnapshot& S, const tChannel& Channel, const tGroup& Group) {
    const tChannelSnapshot* C = SnapshotDataRecallChannelSnapshotOf(S, Channel.DataRec.ID);
    const tModuleSnapshot* M = C ? FirstModuleSnapshot(*C) : nullptr;
    if (!M) return nullptr;
    // IgnoreScope wins over the channel's safes, the group's scope and the stored flag. Without it
    // all three must allow the recall.
    const bool recalled = M->IgnoreScope || (!ChannelSafe(Channel) && Group.GlobalModuleRecallScope != 0 &&
                                             !(M->ScopeFlags & RecallScopeBit));
    return recalled ? C : nullptr;
}

// A recall reads a channel's modules and its snapshot's module snapshots and records, each
// elsewhere on the heap or in the store, one after another: the next channel's are asked for
// while this one is recalled, so that their misses overlap instead of coming one by one.
void AskAheadForRecall(const tChannelSnapshot& C, const tChannel* Channel) {
    // The prefetches are mere hints and change no state, so a wrong guess about the next channel
    // costs time but cannot alter the result. A null Channel, for a snapshot whose channel is not
    // on the console, skips the modules.
    for (const tModuleSnapshot* M : C)
        if (M) {
            __builtin_prefetch(M);
            if (!M->Data.empty()) __builtin_prefetch(M->Data.data());
        }
    if (Channel)
        for (const tModule* m : *Channel) {
            __builtin_prefetch(m);
            __builtin_prefetch(&m->ID);
        }
}

// Whether a module of the channel's last run of branded modules processes. Only such a module
// can have its processing freed: for a channel without one the safes, scopes and stored
// switches of the run need not be asked.
bool BrandedRunProcesses(const tChannel& Channel) {
    // Searches from the last module down to index 1 and stops where the first run of types 26 to
    // 30 ends. With types 1, 2, 26, 27, 12 it passes over 12, looks at 27 and 26, and stops at 2.
    // DeallocateVantleProcessing walks the same run, so the two loops must keep the same bounds.
    bool inRun = false;
    for (int i = Channel.Count() - 1; i >= 1; --i) {
        const tModule* X = Channel.Items(i);
        const uint8_t type = X->ID.Module;
        if (type < 26 || type > 30) {
            if (inRun) break;
            continue;
        }
        inRun = true;
        if (X->ProcessingActive()) return true;
    }
    return false;
}

void FreeRackEngineChannels(tChannel& Channel) {
    // Solos and routes are taken away first, while the rack still has its engine channels; the
    // channels are given back last.
    if (tCargoRackModule* rack = RackModuleOf(Channel)) rack->DeactivateSolos();
    if (tConsole* console = Console()) UnrouteAllUsing(*console, Channel.DataRec.ID, true, true, true, true);
    CargoRackUnAssignEngineChannels(Channel);
}

} // namespace

// One state per session, through which the levels of a recall share the running snapshot, the
// in-progress flag, the first routing conflict and the crossfade times.
tRecallState& RecallState() { return Session().Part<tRecallState>(); }

// ==== FX channels ====

bool RecallFXChannel(uint16_t ChannelID, int32_t FXResource, uint8_t StereoMode) {
    tConsole* console = Console();
    if (!console) return false;
    if (tChannel* ch = console->FindChannelID(ChannelID)) {
        // Set before the effect is compared, so the stereo mode follows the snapshot even when the
        // same effect is already loaded and the result is false.
        ch->DataRec.StereoMode = StereoMode;
        tModule* first = ch->Count() > 0 ? ch->Items(0) : nullptr;
        const tController* resource = first ? first->FindController(0, 128) : nullptr;
        if (resource && Rounded(resource->OutputValue) == FXResource) return false;
        FXChannelsChanging().Announce();
        // Only the module goes; the channel stays, empty. tModuleSnapshot::Recall creates the
        // stored effect when it meets an FX channel without modules.
        if (first) ch->FreeItem(first);
        return true;
    }
    tGroup* fx = console->FindGroup(ctFX);
    if (!fx) return false;
    if (fx->Count() >= MaxFXChannels) {
        // One warning at a time, however many channels fail.
        bool& showing = RecallState().FXWarningShowing;
        if (!showing) {
            showing = true;
            FormCalls().ShowInformation("Some FX not recalled\r\nThe maximum of " + std::to_string(MaxFXChannels) +
                                            " effects are already in use",
                                        0);
        }
        return false;
    }
    FXChannelsChanging().Announce();
    // Finds the lowest free logical number from 1 on; 257 entries let 256 be used as an index.
    // With 1, 2 and 4 taken the new channel gets 3, and the loop below places it behind the last
    // channel numbered 3 or less, which keeps an ordered group in order.
    std::array<bool, 257> used{};
    for (const tChannel* c : *fx)
        if (c->DataRec.nLogicalChannel <= 256) used[c->DataRec.nLogicalChannel] = true;
    uint16_t number = 1;
    while (number <= 255 && used[number]) ++number;
    auto ch = std::make_unique<tChannel>(fx, StereoMode, 0, ChannelID);
    ch->DataRec.nLogicalChannel = number;
    int at = 0;
    for (int i = 0; i < fx->Count(); ++i)
        if (fx->Items(i)->DataRec.nLogicalChannel <= number) at = i + 1;
    fx->Insert(at, std::move(ch));
    return true;
}

// Routes are removed while the channel can still be found by its ID; freeing it first would leave
// routes naming a channel that is gone. An unknown ID does nothing.
void FreeFXChannel(uint16_t ChannelID, bool FromSnapshot) {
    tConsole* console = Console();
    tChannel* ch = console ? console->FindChannelID(ChannelID) : nullptr;
    if (!ch) return;
    FXChannelsChanging().Announce();
    UnrouteAllUsing(*console, ChannelID, true, true, true, FromSnapshot);
    if (tGroup* g = ch->Group()) g->FreeItem(ch);
}

// ==== Module snapshot ====

void tModuleSnapshot::Recall(tChannel& aChannel, tSnapshotControllerScope ControllerScope, uint16_t ChangeBits,
                             bool UseGlobalScope) {
    const tRecallState& rs = RecallState();
    const uint8_t channelType = TypeOfID(aChannel.DataRec.ID);
    const auto type = static_cast<uint8_t>(TypeID);

    // An FX channel holds no module until its effect is recalled.
    if (channelType == ctFX && aChannel.Count() == 0) {
        // The stored effect number in parameter 128 lies 32 above the band that CreateModule
        // expects, so a stored 40 asks for band 8.
        const int32_t band = Rounded(GetControllerValue(ValueID(type, 0, 128))) - 32;
        const tControlID id = MakeControlID(channelType, static_cast<uint8_t>(aChannel.DataRec.ID & 0xFF),
                                            static_cast<uint8_t>(band), type, 0);
        // If no module can be created the channel stays empty, and the loop below skips the
        // records whose controllers it cannot find.
        if (std::unique_ptr<tModule> m = CreateModule(aChannel, id)) {
            tModule* fx = m.get();
            aChannel.Add(std::move(m));
            EffectCalls().ReprocessOtherInputs(*fx);
        }
    }
    if (channelType == ctCargoRack && aChannel.Count() == 1 && TypeID == 31)
        if (tCargoRackModule* rack = RackModuleOf(aChannel)) rack->ClearBypassMemory();

    // Output socket routes are recalled whatever the module's scope says.
    if (!IgnoreScope && TypeID != 18) {
        if (ScopeFlags & RecallScopeBit) return;
        if (UseGlobalScope && !InRecallScope(&aChannel, type, 0)) return;
    }

    const bool mode2Option = (ConsoleMapGlobals().ConsoleRec.AutomationOptions & aoOptionB6) != 0;
    tControllerSearch search;
    for (const tControllerSnapshot& R : Data) {
        const uint8_t m = R.ModuleID, p = R.ParameterID;
        // The rules run from strong to weak: the theatre fader exception, then IgnoreScope, then
        // the rule for module 18, whose parameter 0 is recalled whatever the scope. For the rest
        // the snapshot's controller scope, the global scope if asked for, and the record's own
        // flag must all agree.
        bool recalled;
        if (m == 12 && p == 33 && rs.RecallInProgress && SnapshotDataRecallTheatreConsole() &&
            ((channelType >= 1 && channelType <= 7) || channelType == 16))
            recalled = false;   // the theatre fader carries that value
        else if (IgnoreScope)
            recalled = true;
        else if (m == 18)
            recalled = p == 0 || (!(ScopeFlags & RecallScopeBit) && (!UseGlobalScope || InRecallScope(&aChannel, type, 0)));
        else
            recalled = InControllerScope(ControllerScope, m, p) && (!UseGlobalScope || InRecallScope(&aChannel, type, p)) &&
                       !(R.Flags & RecallScopeBit);
        if (!recalled) continue;

        tController* c = aChannel.FindController(m, R.BandID, p, search);
        if (!c) continue;
        // Routes are checked only when they would change, since an unchanged one can disturb
        // nobody. IgnoreScope skips the check along with the scopes.
        if (!IgnoreScope && !SnapshotDataRecallSameValue(R.Value, c->NextValue) && !RouteRecallAllowed(aChannel, R, *c)) continue;
        // The input gain is sent again on every recall of an input channel.
        const bool force = rs.RecallInProgress && TypeID == 1 && channelType >= 1 && channelType <= 4 && p == 1;

        // Comes before the value is compared, because a running fade could still carry the
        // controller away from a value that matches now.
        CancelAutoNull(*c);
        const bool modeAllows = c->AutoMode == amPlay ? mode2Option : AutomationAllowsRecall(*c);
        if ((!SnapshotDataRecallSameValue(R.Value, c->NextValue) || force) && modeAllows) {
            if (rs.RecallInProgress) {
                // Safes are asked here for each controller and not for the module as a whole, so
                // one safe controller does not hold back its neighbours.
                if (IgnoreScope || !ControllerSnapshotSafe(aChannel, c->ID)) {
                    RecallController(*c, R.Value);
                    // The module now stands as the snapshot has it; UpdateChangedSinceSnapshot
                    // sets the mark again when one of its controllers is changed.
                    if (c->Parent) c->Parent->ChangedSinceSnapshot = false;
                }
            } else if (!(p == 5 && m == 12)) {
                // Without a running recall the value goes in like an operator's move at the
                // current timecode, with the change bits telling where it came from. Parameter 5
                // of module 12, which a console recall puts under the gangs switch, is left out.
                c->Changes |= static_cast<uint16_t>(chgPresetRecall | ChangeBits);
                c->TouchModeChange();
                c->SurfaceInput(TransportState().Timecode, R.Value);
            }
        }
        // Sent for each controller that got this far, whether or not it moved, with the value the
        // controller has ended up with.
        if (channelType == ctFX && !rs.RecallInProgress) SnapshotFormCalls().SnapshotControllerChanged(*c, c->NextValue);
    }
}

// Works out the final value before anything is set: the relative offset and the gain tracking come
// first, and the comparison with the live value uses the sum. Then the value is either set at once
// or handed to a crossfade. Comparing earlier would miss a controller whose stored value is
// unchanged but whose offset is not.
void tModuleSnapshot::RecallController(tController& aController, float aValue) {
    tController& c = aController;
    const tRecallState& rs = RecallState();
    // Route values are bit patterns: only a real offset is added.
    if (const float offset = c.GetRelativeOffset(); offset != 0) aValue += offset;

    // Input gain tracking: the trim makes up for a socket gain the recall leaves alone.
    if (c.ID.Module == 1 && c.ID.Parameter == 1 && (ScopeList().AutoUpdateOptions & 4)) {
        const auto* input = dynamic_cast<const tInputModule*>(c.Parent);
        if (input && input->GainTrackControl && input->GainTrackControl->OutputValue != 0) aValue += GainTrackingOffset(c);
    }

    // An unchanged input gain can come this far because Recall forces it through, which gives the
    // tracking offset above its chance to move the trim. If nothing was added, it ends here.
    if (SnapshotDataRecallSameValue(aValue, c.NextValue)) return;
    const uint8_t snapshotType = c.Lib ? c.Lib->SnapshotType : 0;
    if (snapshotType == 4) return;

    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    // A fade needs a crossfade time, the setting, and a library entry with a response table.
    // Without one of them, or for parameter 16 of module 19 under the external option, the value
    // is set in one step.
    const bool immediate = CrossfadeTime == 0 || !SnapshotSettings().ResponseTableCrossfades || !c.Lib ||
                           !c.Lib->ResponseLUT ||
                           ((rec.ExternalOptions & 16) && c.ID.Module == 19 && c.ID.Parameter == 16);
    const uint8_t m = c.ID.Module, p = c.ID.Parameter;
    // Types of controller that cannot glide are set at once even when a crossfade time is stored:
    // fading is for snapshot type 1 and, within type 0, for parameters 81 and 82 of module 29.
    const bool fades = snapshotType == 1 || (snapshotType == 0 && m == 29 && (p == 81 || p == 82));
    if (immediate || !fades) {
        CancelAutoNull(c);
        c.SetFromSnapshot(false, aValue);
    } else {
        // Panner, external and the fader levels wait for the snapshot's crossfade wait time.
        const bool waits = m == 13 || m == 19 || (p == 33 && (m == 12 || m == 16 || m == 22));
        // Without a running snapshot there is no wait time to read, so the fade starts straight
        // away.
        const int32_t wait = waits && rs.RecallSnapshot ? rs.RecallSnapshot->CrossfadeWaitTime : 0;
        RTControls().AutoNulls.Generate_CrossFade(&c, wait, aValue, CrossfadeTime);
    }
    c.Changes &= static_cast<uint16_t>(~chgRecallPending);
}

// Gives the amount the trim must add because the socket's own gain stays where it is. It follows
// the input route to the socket and compares the gain stored for it in the running snapshot with
// the live one. A missing console, channel, socket, gain controller or stored record gives 0, so
// the trim is recalled as stored.
float tModuleSnapshot::GainTrackingOffset(const tController& aController) const {
    tConsole* console = Console();
    tChannel* channel = aController.GetChannel();
    if (!console || !channel) return 0;
    const uint8_t band = aController.ID.Band;
    // The stored input route, unless it is missing or out of recall scope: then the live one.
    int32_t route = 0;
    // The route that will apply after the recall counts, since the snapshot may be moving this
    // input to another socket.
    const int32_t i = FindControllerIndex(band, 1, 0);
    if (i >= 0 && (IgnoreScope || !(Data[static_cast<size_t>(i)].Flags & RecallScopeBit)))
        route = static_cast<int32_t>(Data[static_cast<size_t>(i)].ValueBits());
    else
        route = band == 0 ? channel->DataRec.InputRoute : channel->DataRec.AltInputRoute;
    tChannel* socket = console->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(route) >> 16));
    if (!socket) return 0;
    const tController* gain = socket->FindController(17, 0, 134);
    const tConsoleSnapshot* rs = RecallState().RecallSnapshot;
    const tChannelSnapshot* stored = rs ? SnapshotDataRecallChannelSnapshotOf(*rs, socket->DataRec.ID) : nullptr;
    const int mi = stored ? stored->FindModuleIndex(17) : -1;
    const tModuleSnapshot* M = mi >= 0 ? stored->Items(mi) : nullptr;
    const int32_t ri = M ? M->FindControllerIndex(0, 17, 134) : -1;
    if (!gain || ri < 0) return 0;
    const tControllerSnapshot& R = M->Data[static_cast<size_t>(ri)];
    const tGroup* group = socket->Group();
    const bool outOfScope = !M->IgnoreScope && ((M->ScopeFlags & RecallScopeBit) || (R.Flags & RecallScopeBit));
    // Decides whether this recall sets the socket gain itself: the group must have module 17 and
    // parameter 134 in scope, and neither the stored module nor the record may be flagged out.
    const bool gainRecalled = group && ((group->GlobalModuleRecallScope >> 17) & 1u) &&
                              InSet256(group->GlobalControllerRecallScope, 134) && !outOfScope;
    // A gain that is recalled needs no help from the trim. Otherwise a stored 30 against a live 20
    // gives +10, and the signal after the trim keeps the level it had when the snapshot was taken.
    return gainRecalled ? 0.0f : R.Value - gain->OutputValue;
}

// ==== Channel snapshot ====

void tChannelSnapshot::Recall(tChannel& aChannel, tSnapshotControllerScope ControllerScope) {
    // Sets the flag without naming a snapshot, so the method works alone and inside a console
    // recall, where the snapshot set by the caller stays in force.
    tRecallScope recalling(nullptr);
    bool allInScope = true;
    bool name = false;
    const uint8_t channelType = TypeOfID(aChannel.DataRec.ID);
    const tListItem* player = aChannel.DataRec.CurrentPlayer.Item;

    // Only module snapshots that fit the channel's current player are visited; the search starts
    // from -1 and goes on from the last index found.
    for (int i = FindNextModuleSnapshotIndex(-1, player); i < Count(); i = FindNextModuleSnapshotIndex(i, player)) {
        tModuleSnapshot* M = Items(i);
        if (!M) continue;
        const auto type = static_cast<uint8_t>(M->TypeID);
        // Collects whether the global scope covers the stored module types; type 10 does not
        // count. The result decides below if the channel may again be said to hold its preset.
        if (type != 10) allInScope = allInScope && InRecallScope(&aChannel, type, 0);
        M->Recall(aChannel, ControllerScope, 0, true);
        const tController* label = aChannel.LabelControl;
        if (label && type == label->ID.Module) {
            // The name has no record of its own here, so it follows the module that holds the
            // label: control groups and multis go by the snapshot's controller scope, other types
            // by the module's flag and the global scope.
            if (channelType == ctControlGroups || channelType == ctMultis)
                name = M->IgnoreScope || InControllerScope(ControllerScope, 16, 255);
            else
                name = M->IgnoreScope || (!(M->ScopeFlags & RecallScopeBit) && InRecallScope(&aChannel, type, 255));
        }
    }

    tItemRef& preset = aChannel.DataRec.Preset;
    preset.Stored.reset();
    // The channel is tied to its preset again only when no module was held back by the global
    // scope and the preset is still in the list. After a partial recall the settings would not
    // match the preset, so the link is cleared.
    preset.Item = allInScope && ChannelPreset && RefListIndexOf(tRefList::Presets, ChannelPreset) >= 0 ? ChannelPreset : nullptr;

    const tController* label = aChannel.LabelControl;
    // A safe label keeps its name, and an equal title is not written again.
    if (name && label && !ControllerSnapshotSafe(aChannel, label->ID) &&
        ChannelTitle.str() != aChannel.DataRec.Title.str())
        SetChannelName(aChannel, ChannelTitle.str(), true, false);
}

// ==== Console snapshot ====

int32_t tConsoleSnapshot::IndexInList() const { return List ? List->IndexOf(this) : -1; }

void tConsoleSnapshot::ClearCrossfades() {
    for (tChannelSnapshot* cs : *this)
        for (tModuleSnapshot* m : *cs)
            if (m) m->CrossfadeTime = 0;
    // With a time of 0 RecallTiming records no crossfade period; the wait time is left as it is
    // but then has no effect there.
    CrossFadeTime = 0;
}

// A relay has three states spread over two words: no bit is state 0, one bit is state 1, both are
// state 2. A single bit counts as 1 in whichever word it is stored, and is written back to the
// first. Bits set in RelayScope mark relays to leave alone, which is why the live outputs are read
// first and only changed where needed.
void tConsoleSnapshot::RecallRelays() {
    const uint32_t scope = List ? List->RelayScope : SnapshotList().RelayScope;
    std::array<uint32_t, 2> live = IOCalls().RelayOutputs();
    for (uint32_t n = 1; n <= 32; ++n) {
        const uint32_t bit = 1u << (n - 1);
        if (scope & bit) continue;
        const uint32_t state = ((RelaySnapshot[0] & bit) ? 1 : 0) + ((RelaySnapshot[1] & bit) ? 1 : 0);
        live[0] = state >= 1 ? live[0] | bit : live[0] & ~bit;
        live[1] = state == 2 ? live[1] | bit : live[1] & ~bit;
    }
    IOCalls().SetRelayOutputs(live);
}

// Looks for channels whose branded run is processing now but is stored switched off, and recalls
// those modules ahead of the other channels. Their processing is thereby released before later
// steps ask for some. A channel with one stored switch on is left to the normal recall.
void tConsoleSnapshot::DeallocateVantleProcessing() {
    tConsole* console = Console();
    if (!console) return;
    for (const tChannelSnapshot* C : *this) {
        const uint8_t t = TypeOfID(C->ChannelID);
        if (!((t >= 1 && t <= 7) || t == 11 || t == 16)) continue;
        tChannel* ch = console->FindChannelID(C->ChannelID);
        if (!ch || !BrandedRunProcesses(*ch)) continue;
        bool active = false, storedOn = false;
        std::array<tModuleSnapshot*, 5> remembered{};
        bool inRun = false;
        for (int i = ch->Count() - 1; i >= 1; --i) {
            tModule* X = ch->Items(i);
            const uint8_t type = X->ID.Module;
            const bool branded = type >= 26 && type <= 30;
            if (!branded) {
                if (inRun) break;
                continue;
            }
            inRun = true;
            // Safe modules and those out of scope are not going to change, so they count neither
            // as active nor as stored on.
            if (ControllerSnapshotSafe(*ch, X->ID) || !InRecallScope(ch, type, 0)) continue;
            const int mi = C->FindModuleIndex(type);
            tModuleSnapshot* M = mi >= 0 ? C->Items(mi) : nullptr;
            if (!M || (!M->IgnoreScope && (M->ScopeFlags & RecallScopeBit))) continue;
            active = active || X->ProcessingActive();
            // Parameter 2 of band 0 is the stored switch; type 27 has a second one in band 1, and
            // either of them keeps the run on.
            storedOn = storedOn || M->GetControllerValue(ValueID(type, 0, 2)) != 0 ||
                       (type == 27 && M->GetControllerValue(ValueID(type, 1, 2)) != 0);
            // The slot is the type less 26, so type 28 goes to slot 2. If a later module of the
            // run turns out to be stored on, the check after the loop drops what was remembered.
            if (active && !storedOn) remembered[static_cast<size_t>(type - 26)] = M;
        }
        if (!active || storedOn) continue;
        for (tModuleSnapshot* M : remembered)
            if (M) M->Recall(*ch, ControllerScope, 0, true);
    }
}

// Gives back the engine channels of racks that are about to change type, so that they are free
// when ReallocateCargoRackProcessing hands out channels. Racks without an engine channel, out of
// recall, or already of the stored type are passed over.
void tConsoleSnapshot::DeallocateCargoRackProcessing() {
    tConsole* console = Console();
    tGroup* racks = console ? console->FindGroup(ctCargoRack) : nullptr;
    if (!racks) return;
    for (int i = 0; i < racks->Count(); ++i) {
        tChannel* ch = racks->Items(i);
        if (ch->nAudioChannel == -1) continue;
        const tChannelSnapshot* C = RecalledRack(*this, *ch, *racks);
        if (!C) continue;
        const int32_t storedType = Rounded(C->GetControllerValue(ValueID(31, 0, 128)));
        if (storedType == ch->CargoRackType()) continue;
        FreeRackEngineChannels(*ch);
        // A stereo rack stands on an even ID and takes the next odd one as its second side, so
        // that rack's engine channels have to be freed as well.
        if (C->GetControllerValue(ValueID(31, 0, 63)) != 0 && (ch->DataRec.ID & 1) == 0)
            if (tChannel* partner = console->FindChannelID(static_cast<uint16_t>(ch->DataRec.ID + 1)))
                FreeRackEngineChannels(*partner);
    }
}

// The counterpart of DeallocateCargoRackProcessing: it serves recalled racks that have no engine
// channel now, so it has to run after the releases.
void tConsoleSnapshot::ReallocateCargoRackProcessing() {
    tConsole* console = Console();
    tGroup* racks = console ? console->FindGroup(ctCargoRack) : nullptr;
    if (!racks) return;
    for (int i = 0; i < racks->Count(); ++i) {
        tChannel* ch = racks->Items(i);
        if (ch->nAudioChannel != -1) continue;
        const tChannelSnapshot* C = RecalledRack(*this, *ch, *racks);
        if (!C) continue;
        const int32_t type = Rounded(C->GetControllerValue(ValueID(31, 0, 128)));
        const bool stereo = C->GetControllerValue(ValueID(31, 0, 63)) != 0;
        // The low seven bits carry the type and the top bit marks stereo: type 5 in stereo is sent
        // as 133.
        EffectCalls().RecallCargoRack(*ch, 3, static_cast<uint8_t>((type & 0x7F) + (stereo ? 128 : 0)));
    }
}

void tConsoleSnapshot::Recall() {
    // Lives to the end of the method, so RecallSnapshot is there for the scope checks of all the
    // steps below and is cleared on an early return too.
    tRecallScope recalling(this);
    RecallState().FXWarningShowing = false;
    tSnapshotList& L = List ? *List : SnapshotList();
    tConsole* console = Console();

    // MIDI messages and relays do not depend on the console, so they go out before the check that
    // returns without one.
    if (!L.MIDIsafe && (MiscScope & msSendMIDI) && MIDIlist)
        for (int32_t i = 0; i < MIDIlist->Count(); ++i) MIDIlist->SendMessage(i);
    if (!L.RelaySafe && (MiscScope & msRelays)) RecallRelays();

    // Control-group members and gangs follow the snapshot's own switches.
    const bool groups = MiscScope & msControlGroups, gangs = MiscScope & msGangs;
    // The scope array starts at module 1, hence the - 1. These four entries are overwritten on
    // each recall from the MiscScope switches, so a value set in them by other means does not
    // last.
    IncludeSet256(ControllerScope[12 - 1], 4, groups);
    IncludeSet256(ControllerScope[16 - 1], 255, groups);
    IncludeSet256(ControllerScope[12 - 1], 5, gangs);
    IncludeSet256(ControllerScope[15 - 1], 5, gangs);
    if (!console) return;

    // Allocation and FX channels come before the channel loop, because a channel snapshot can be
    // recalled only onto a channel that exists.
    RecallNodalAllocation();
    RecallFXChannels();

    // The FX channels recalled just above have cleared the flag when their own recall scopes
    // ended. The branded modules below are recalled directly, without such a scope, and would be
    // treated as presets if it stayed off.
    RecallState().RecallInProgress = true;
    if (VantleProcessingEnabled()) {
        // Both releasing passes come before the allocating one, so that what they give up can be
        // used again within the same recall.
        DeallocateVantleProcessing();
        DeallocateCargoRackProcessing();
        ReallocateCargoRackProcessing();
    }
    // Sockets first, then the channels that use them; types 25, 26 and above 134 are never recalled.
    const auto recalledIn = [](bool Sockets, uint16_t ChannelID) {
        const uint8_t t = TypeOfID(ChannelID);
        return Sockets ? t >= 27 && t <= 134 : t <= 24;
    };
    for (const bool sockets : {true, false})
        for (int i = 0; i < Count(); ++i) {
            tChannelSnapshot* C = Items(i);
            if (!recalledIn(sockets, C->ChannelID)) continue;
            // Asks ahead only if the next snapshot belongs to this pass, as otherwise the data
            // would be fetched without being used soon.
            if (i + 1 < Count() && recalledIn(sockets, Items(i + 1)->ChannelID))
                AskAheadForRecall(*Items(i + 1), console->FindChannelID(Items(i + 1)->ChannelID));
            if (tChannel* ch = console->FindChannelID(C->ChannelID)) C->Recall(*ch, ControllerScope);
            KeepWindowsAlive();
        }

    // The plug-in host and the cue engine are addressed by position, which works because
    // MoveSnapshot keeps their order equal to the list's.
    const int32_t index = IndexInList();
    const tSnapshotSettings& g = SnapshotSettings();
    if (g.PluginRackIntegration && !L.WavesSafe && (MiscScope & msPluginRacks))
        ExternalCalls().RecallPluginRackSnapshot(index);
    if (g.TransformEngineSnapshotControl && (MiscScope & msTransformEngine) && !L.FourierSafe)
        ExternalCalls().RecallTransformEngineCue(index);

    if (MiscScope & msLayout) {
        SnapshotSurfaceCalls().ClearActiveSpill();
        SnapshotSurfaceCalls().ApplyRecalledLayout(LayoutSnapshot);
    }
    RecallTiming(L, index);
    RecallTransport();
    // Comes last, so the macro acts on a console that already stands as recalled. A negative index
    // means that no macro is attached.
    if (MacroIndex >= 0 && !LinkCalls().PeersHoldMacros()) MacroCalls().FireMacro(MacroIndex, false);
}

void tConsoleSnapshot::RecallNodalAllocation() {
    tConsole* console = Console();
    if (!console || !NodalProcessors()) return;
    const tGroup* inputs = console->FindGroup(ctInputs);
    bool inScope = inputs && ((inputs->GlobalModuleRecallScope >> 2) & 1u);
    for (const tChannelSnapshot* C : *this)
        if (TypeOfID(C->ChannelID) == 1) {
            const tModuleSnapshot* M = FirstModuleSnapshot(*C);
            // Only the first input channel in the snapshot is asked: if its first module ignores
            // the scope, the allocation is recalled even with module 2 out of the group's scope.
            inScope = inScope || (M && M->IgnoreScope);
            break;
        }
    if (!inScope) return;
    tChannelAuxSendScope scope;
    for (const tChannelSnapshot* C : *this) {
        const uint8_t t = TypeOfID(C->ChannelID);
        if (t < 1 || t > 4) continue;
        const int mi = C->FindModuleIndex(2);
        // Channels whose module 2 is missing or flagged out, and below those with a safe on it,
        // stay out of the set, so SetAllocation is not told to change them.
        if (mi < 0 || !C->Items(mi) || (C->Items(mi)->ScopeFlags & RecallScopeBit)) continue;
        const tChannel* ch = console->FindChannelID(C->ChannelID);
        if (!ch || ch->DataRec.SnapshotSafe.test(2)) continue;
        // The set is built per channel type and grows as types appear: ID 0x0205 sets bit 5 in
        // scope[1], the entry for type 2.
        if (scope.size() < t) scope.resize(t);
        scope[t - 1].set(C->ChannelID & 0xFF);
    }
    SetAllocation(NodalProcessorAllocation, scope);
}

// Works in two passes. The first clears away effects that are not in the snapshot or differ from
// it, the second creates and recalls the stored ones. Clearing first matters because the number of
// FX channels is limited, and RecallFXChannel refuses new ones once the limit is reached.
void tConsoleSnapshot::RecallFXChannels() {
    tConsole* console = Console();
    tGroup* fx = console ? console->FindGroup(ctFX) : nullptr;
    const bool groupInScope = fx && fx->GlobalModuleRecallScope != 0;
    const auto firstInScope = [](const tModuleSnapshot* M) {
        return M && (M->IgnoreScope || !(M->ScopeFlags & RecallScopeBit));
    };
    const auto storedResource = [](const tChannelSnapshot& C) {
        return Rounded(C.GetControllerValue(ValueID(21, 0, 128)));
    };

    // Effects the snapshot does not hold go; channels holding another effect lose it.
    if (groupInScope)
        for (int i = 0; i < fx->Count();) {
            tChannel* ch = fx->Items(i);
            if (ChannelSafe(*ch)) {
                ++i;
                continue;
            }
            const tChannelSnapshot* C = SnapshotDataRecallChannelSnapshotOf(*this, ch->DataRec.ID);
            if (!C) {
                // The list closes up over the freed channel, so i stays where it is and points at
                // the next one.
                FreeFXChannel(ch->DataRec.ID, true);
                continue;
            }
            if (C->Count() > 0 && ch->nAudioChannel != -1 && firstInScope(FirstModuleSnapshot(*C))) {
                tModule* first = ch->Count() > 0 ? ch->Items(0) : nullptr;
                const tController* live = first ? first->FindController(0, 128) : nullptr;
                // The effect is removed only if another one is stored, so an effect that stays the
                // same is not rebuilt.
                if (!live || Rounded(live->OutputValue) != storedResource(*C)) {
                    UnrouteAllUsing(*console, ch->DataRec.ID, false, true, true, true);
                    if (first) ch->FreeItem(first);
                }
            }
            ++i;
        }

    for (tChannelSnapshot* C : *this) {
        if (TypeOfID(C->ChannelID) != ctFX || C->Count() == 0 || !console) continue;
        const tModuleSnapshot* M = FirstModuleSnapshot(*C);
        const bool recalled = M && (M->IgnoreScope || (!(M->ScopeFlags & RecallScopeBit) && groupInScope));
        tChannel* ch = console->FindChannelID(C->ChannelID);
        if ((!ch || !ChannelSafe(*ch)) && recalled) {
            RecallFXChannel(C->ChannelID, storedResource(*C), C->StereoMode);
            // Looked up again, since RecallFXChannel may just have created the channel; it is
            // still null when the limit was reached, and the recall below is then skipped.
            ch = console->FindChannelID(C->ChannelID);
        }
        if (ch && !ChannelSafe(*ch) && recalled) C->Recall(*ch, ControllerScope);
    }
}

void tConsoleSnapshot::RecallTiming(tSnapshotList& L, int32_t Index) {
    if (MiscScope & msTimed) {
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::TimersOn);
        L.DurationSnapshotIndex = Index;
        L.CurrentDuration = ClockUnits(Duration);
        // The end of the duration as a reading of the automation clock; without a timed snapshot
        // it is -1, for no next step.
        L.SnapshotNextTime = static_cast<int32_t>(AutomationClock() + static_cast<uint32_t>(L.CurrentDuration));
    } else {
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::TimersOff);
        L.CurrentDuration = 0;
        L.SnapshotNextTime = -1;
    }
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::DurationMeters);

    tRecallState& rs = RecallState();
    if (CrossFadeTime > 0) {
        rs.CrossfadeStartTime = AutomationClock();
        // The wait belongs to the crossfade period. At 25 frames per second a wait of 25 and a
        // fade of 50 frames end 75 units after the start, and both times are 0 when there is no
        // fade.
        rs.CrossfadeEndTime = rs.CrossfadeStartTime + static_cast<uint32_t>(ClockUnits(CrossfadeWaitTime + CrossFadeTime));
    } else {
        rs.CrossfadeStartTime = rs.CrossfadeEndTime = 0;
    }
}

void tConsoleSnapshot::RecallTransport() {
    auto& transport = SnapshotServiceCalls();
    if (MiscScope & msPlayFrom) transport.TransportLocateTo(PlayFrom);
    if (MiscScope & msPlayTo) transport.TransportSetAutomaticStopTime(PlayTo, (MiscScope & msPlayFrom) != 0);
    // A start or stop position implies playing, so the stop switch counts only when none of the
    // three is set.
    if (MiscScope & (msPlayFrom | msPlayTo | msTransportPlay))
        transport.TransportPlay();
    else if (MiscScope & msTransportStop)
        transport.TransportStop();
    // Combined with a stop time the locate waits until the transport has stopped there; on its own
    // it takes effect at once.
    if ((MiscScope & msPlayTo) && (MiscScope & msLocateTo))
        transport.TransportSetAutoStopLocateTime(LocateTo);
    else if (MiscScope & msLocateTo)
        transport.TransportLocateTo(LocateTo);
}

// ==== Snapshot list ====

void tSnapshotList::RecallSnapshot(int32_t Index) {
    StartTiming();
    tConsoleSnapshot* S = Snapshot(Index);
    if (!S) return;
    if (GroupOptions & 2) {
        const tConsoleSnapshot* current = Snapshot(CurrentSnapshotIndex);
        // Having no current snapshot counts as group 0, so the offsets are cleared when the recall
        // enters, leaves or changes a group, and kept between snapshots of the same group.
        if ((current ? current->GroupNumber : 0) != S->GroupNumber)
            if (tConsole* console = Console()) ClearSnapshotGroupFaderOffsets(*console);
    }
    RecallState().RoutingConflictMessage.clear();
    S->Recall();
    SendMIDIcontrol(Index);

    int32_t changedRow = -1;
    if (ChangedSinceSnapshot != 0) {
        ChangedSinceSnapshot = 0;
        // Remembers the row that showed the changed mark, because CurrentSnapshotIndex moves on
        // before that row is refreshed.
        changedRow = CurrentSnapshotIndex;
    }
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, CurrentSnapshotIndex);
    CurrentSnapshotIndex = Index;
    // A snapshot that is skipped by previous and next leaves the surface position alone, so
    // stepping goes on from where it was.
    if (!S->SkipPrevNext) {
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, SurfaceSnapshotIndex);
        SurfaceSnapshotIndex = Index;
    }
    SnapshotServiceCalls().UpdateSetlistIndexes();
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, Index);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Scroll, Index);
    if (changedRow >= 0) AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, changedRow);

    NVRManager().UpdateSnapshotIndex(Index);
    SnapshotRecalled().Announce(Index);
    // The message gathered during the recall is shown once the indexes are set and the listeners
    // have been told.
    if (!RecallState().RoutingConflictMessage.empty()) FormCalls().ShowInformation(RecallState().RoutingConflictMessage, 0);
    LogTiming("RecallSnapshot");
}

void tSnapshotList::SendMIDIcontrol(int32_t Index) {
    const tConsoleSnapshot* S = Snapshot(Index);
    if (!MIDIoutput || !S) return;
    // The number packs the controller in the low byte and its value in the high one: 0x0510 sends
    // value 5 to controller 16. Only controllers 16 to 19 and values up to 127 are sent, as a MIDI
    // data byte has seven bits.
    const uint8_t controller = static_cast<uint8_t>(S->MIDIcontrolNumber & 0xFF);
    const uint8_t value = static_cast<uint8_t>(S->MIDIcontrolNumber >> 8);
    if (controller < 16 || controller > 19 || value > 127) return;
    // A control change on MIDI channel 16.
    const std::string message{static_cast<char>(0xBF), static_cast<char>(controller), static_cast<char>(value)};
    SendSurfaceMIDIMessage(1, message);
}

// Has to run before the recall it is meant to undo, while the index, the changed bits and the
// console still show the old state. There is one undo step: the previous undo snapshot is dropped
// first. Its crossfade time is set to 0.
void tSnapshotList::StoreUndoSnapshot(int32_t BeforeIndex) {
    if (!UndoEnabled) return;
    ScopeSourceSnapshot = Snapshot(BeforeIndex);
    UndoSnapshotIndex = CurrentSnapshotIndex;
    UndoChangedSinceSnapshot = ChangedSinceSnapshot;
    UndoSnapshot.reset();
    UndoSnapshot = tConsoleSnapshot::Create(this, nullptr, 1, false, true, false, false);
    UndoSnapshot->CrossFadeTime = 0;
}

void tSnapshotList::RecallUndoSnapshot() {
    if (!UndoEnabled || !UndoSnapshot) return;
    UndoSnapshot->Recall();
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, CurrentSnapshotIndex);
    CurrentSnapshotIndex = SurfaceSnapshotIndex = UndoSnapshotIndex;
    ChangedSinceSnapshot = UndoChangedSinceSnapshot;
    // An undo can be used once; a second call finds no snapshot and does nothing.
    UndoSnapshot.reset();
    // The undo snapshot is not an entry the plug-in host and the cue engine could look up by
    // position, so they are sent back to the list entry that is current again.
    if (const tConsoleSnapshot* current = Snapshot(CurrentSnapshotIndex)) {
        const tSnapshotSettings& g = SnapshotSettings();
        if (g.PluginRackIntegration && !WavesSafe && (current->MiscScope & msPluginRacks))
            ExternalCalls().RecallPluginRackSnapshot(CurrentSnapshotIndex);
        if (g.TransformEngineSnapshotControl && (current->MiscScope & msTransformEngine) && !FourierSafe)
            ExternalCalls().RecallTransformEngineCue(CurrentSnapshotIndex);
    }
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Scroll, CurrentSnapshotIndex);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, CurrentSnapshotIndex);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
}

void tSnapshotList::DiscardUndoSnapshot() { UndoSnapshot.reset(); }

// Marks the list and the controller's module as changed. The list has one bit for each snapshot
// type, so type 3 sets 0x8, and a type above 31 would not fit into the word. The display is told
// only at the first change after a recall, since further bits do not alter what the row has to
// show.
void tSnapshotList::UpdateChangedSinceSnapshot(tController& aController) {
    const uint8_t m = aController.ID.Module, p = aController.ID.Parameter;
    if ((p == 232 && (m == 8 || m == 14)) || (p == 129 && m == 17)) return;
    const uint8_t n = aController.Lib ? aController.Lib->SnapshotType : 0;
    if (n <= 31) {
        const uint32_t before = ChangedSinceSnapshot;
        ChangedSinceSnapshot |= 1u << n;
        if (before == 0) AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, CurrentSnapshotIndex);
    }
    if (aController.Parent) aController.Parent->ChangedSinceSnapshot = true;
}

[[maybe_unused]] const bool RecallResetRegistered = RegisterUnitReset("SnapshotRecall", [] {
    // The recall state is the session's; only a running recall's may need clearing.
    if (tRecallState* r = Session().FindPart<tRecallState>()) *r = tRecallState{};
});

} // namespace zx
