/*
 * Carries out the commands that edit the monitor sources, the speaker sets and the monitor toggle
 * table. A command checks its target and value, changes the stored record, sends itself to the
 * network when ToNetwork is set and then announces the change; a refused command returns before it
 * has changed anything. Where a route or a button assignment is in use by the control room, the
 * old state is let go before the record changes and taken up again after it. The ripple functions
 * at the end work out which legs and socket routes one routing choice covers and leave the routing
 * itself to the caller's callback.
 */
#include "io/MonitorCommands.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/MonitorSources.h"
#include "io/IONotices.h"
#include "modules/CRModule.h"

namespace zx {

namespace {

// Null when there is no control room module or it is of another type. Callers test for that and
// still edit the stored data without it.
tCRModule* ControlRoom() { return dynamic_cast<tCRModule*>(ModuleRefs().ControlRoomModule); }

// The source's button is lit in the control room: the engine carries the source now.
bool SourceConnected(const tCRModule& CR, const tAudioSource& Source) {
    // Button 0 stands for an unassigned source and must not count as lit. The size check comes
    // before test, so a button number beyond the set is simply not connected.
    const uint8_t button = Source.AssignedButton;
    return button != 0 && button < CR.SourcesSelected.size() && CR.SourcesSelected.test(button);
}

// Gives the place where one leg's route of the given kind is stored, so that a single command body
// serves four route kinds. The caller has already checked Leg against SpeakerData; PreOutputRoutes
// has its own length and is checked here. Null means that there is nothing to set.
int32_t* SpeakerRoute(tSpeakers& Set, uint16_t Kind, size_t Leg) {
    switch (Kind) {
        case spcSendRoute: return &Set.SpeakerData[Leg].SendRoute;
        case spcReturnRoute: return &Set.SpeakerData[Leg].ReturnRoute;
        case spcOutputRoute: return &Set.SpeakerData[Leg].OutputRoute;
        case spcPreOutputRoute: return Leg < Set.PreOutputRoutes.size() ? &Set.PreOutputRoutes[Leg] : nullptr;
        default: return nullptr;
    }
}

void MonitorCommandsPassOn(uint16_t Index, int32_t Data, int32_t Value, bool ToNetwork) {
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SourceCommandSection, Index, Data, Value);
}

// A lit source button goes dark before its source loses it.
void Unassign(tAudioSource& Source) {
    tCRModule* cr = ControlRoom();
    const uint8_t button = Source.AssignedButton;
    if (cr && SourceConnected(*cr, Source) && cr->SourceControls[button])
        cr->SourceControls[button]->SetFromSurfaceNow(false, 0);
    // Cleared last, because the lit test above and the choice of control both go by this button
    // number.
    Source.AssignedButton = 0;
}

} // namespace

void SourceCommand(uint16_t Index, int32_t Data, int32_t Value, bool ToNetwork) {
    tSourcesList& sources = MonitorSources();
    // A new source is handled before the lookup, since it has no list entry yet and Data does not
    // name one.
    if (Index == scNewSource) {
        if (Value < 1 || Value > 8) return;
        sources.Add(std::make_unique<tAudioSource>(static_cast<uint8_t>(Value)));
        MonitorCommandsPassOn(Index, Data, Value, ToNetwork);
        MonitorSourcesChanged().Announce(Index);
        return;
    }
    tAudioSource* source = sources.AudioSource(Data);
    if (!source) return;
    if (Index == scAssignSource) {
        if (Value < 0 || Value > 12) return;
        // This runs for the same button too: assigning a lit source to the button it already has
        // leaves that button dark.
        Unassign(*source);
        source->AssignedButton = static_cast<uint8_t>(Value);
    } else if (Index == scDeleteSource) {
        Unassign(*source);
        // The source is gone after this call. The lines below use only the command's own numbers,
        // which is why they may still run.
        sources.FreeItem(source);
    } else {
        // An unknown index leaves here, so it is neither passed on nor announced.
        return;
    }
    MonitorCommandsPassOn(Index, Data, Value, ToNetwork);
    MonitorSourcesChanged().Announce(Index);
}

void SourceRenameCommand(int32_t Data, const std::string& Text, bool ToNetwork) {
    tAudioSource* source = MonitorSources().AudioSource(Data);
    if (!source) return;
    source->Name = Text;
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(SourceCommandSection, scRenameSource, Data, Text);
    MonitorSourcesChanged().Announce(scRenameSource);
}

void SourceRouteCommand(int32_t Data, int32_t Route, bool ToNetwork) {
    // The upper half of Data is the source and the lower half the leg: 131075 is 2 × 65536 + 3,
    // source 2 and leg 3. A negative Data is refused on the next line, whatever this lookup
    // returned.
    tAudioSource* source = MonitorSources().AudioSource(Data >> 16);
    tFeedMatrix* leg = source && Data >= 0 ? source->GetFeedMatrix(Data & 0xFFFF) : nullptr;
    if (!leg) return;
    tCRModule* cr = ControlRoom();
    // Read once, before the disconnect, so that the reconnect below depends on how things stood
    // when the command arrived.
    const bool connected = cr && SourceConnected(*cr, *source);
    // The disconnect must come while the old SignalID is still stored, and the connect once the
    // new one is. A source that is not lit just has its route stored.
    if (connected) cr->ConnectSource(source->AssignedButton, false);
    leg->SignalID = std::max(Route, 0);
    if (connected) cr->ConnectSource(source->AssignedButton, true);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SourceCommandSection, scSourceRoute, Data, Route);
    MonitorSourcesChanged().Announce(scSourceRoute);
}

void SpeakerRouteCommand(uint16_t Kind, int32_t Data, int32_t Route, bool ToNetwork) {
    tSpeakers* set = Data >= 0 ? SpeakerSets().Speakers(Data >> 16) : nullptr;
    const size_t leg = static_cast<size_t>(Data & 0xFFFF);
    // Bounds the leg for SpeakerRoute, which indexes SpeakerData without a check of its own.
    if (!set || leg >= set->SpeakerData.size()) return;
    int32_t* route = SpeakerRoute(*set, Kind, leg);
    if (!route) return;
    tCRModule* cr = ControlRoom();
    // Insert returns are let go and connected apart from the rest. The send, output and pre-insert
    // output routes share the speaker connection.
    const bool isReturn = Kind == spcReturnRoute;
    if (cr) {
        if (isReturn) cr->DisconnectReturns(*set);
        else cr->DisconnectSpeakers(*set);
    }
    *route = std::max(Route, 0);
    if (cr) {
        if (isReturn) cr->ConnectReturns(*set);
        else cr->ConnectSpeakers(*set);
        // Done for every route kind and whichever set was edited, so the current set's outputs are
        // sent again even when another set changed.
        cr->ResendCurrentSpeakerOutputs();
    }
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SpeakerCommandSection, Kind, Data, Route);
    SpeakerSetsChanged().Announce(Kind, Data);
}

namespace {

// Buttons count from 1 and the controls from 0, so button 2 is SpeakerControls[1]. Button 0, a
// button above 3 or a missing control room gives null, and the array entry itself may be null as
// well.
tController* SpeakerButtonControl(const tCRModule* CR, int32_t Button) {
    return CR && Button >= 1 && Button <= 3 ? CR->SpeakerControls[static_cast<size_t>(Button - 1)] : nullptr;
}

bool ControlOn(const tController* C) { return C && C->OutputValue != 0; }

// The set on the control room's current speaker button.
bool IsCurrentSet(const tCRModule* CR, const tSpeakers& Set) {
    // Unassigned sets carry button 0, so a current speaker of 0 is ruled out before the lookup.
    return CR && CR->CurrentSpeaker != 0 && SpeakerSets().FindAssignedSpeakers(CR->CurrentSpeaker) == &Set;
}

// Moves a set to a button in a fixed order: its old button off, the new button's holder off, the
// assignment stored, the button on again. With set A live on button 1 and set B on button 2,
// assigning B to 1 takes A to 0 and darkens button 1, stores 1 in B and lights button 1 again.
// Button 0 skips the middle part and just unassigns.
void AssignSpeakers(tSpeakers& Set, int32_t Button) {
    tCRModule* cr = ControlRoom();
    // The set's old button goes dark when it was live.
    if (Set.AssignedButton != 0 && Set.AssignedButton != Button) {
        tController* old = SpeakerButtonControl(cr, Set.AssignedButton);
        if (ControlOn(old)) old->SetFromSurfaceNow(false, 0.0f);
    }
    bool wasLive = false;
    if (Button != 0) {
        tController* control = SpeakerButtonControl(cr, Button);
        for (tSpeakers* other : SpeakerSets()) {
            if (other == &Set || other->AssignedButton != Button) continue;
            other->AssignedButton = 0;
            // The button's state is noted as it is switched off. Should a second set hold the same
            // button, it finds the control dark, but wasLive stays set.
            if (ControlOn(control)) {
                control->SetFromSurfaceNow(false, 0.0f);
                wasLive = true;
            }
        }
    }
    Set.AssignedButton = static_cast<uint8_t>(Button);
    // The current button is selected again once the new assignment is stored, because the set
    // found under that button may now be another one.
    if (cr) cr->SwitchSpeakers(cr->CurrentSpeaker);
    // The button stays live, now with this set.
    if (wasLive)
        if (tController* control = SpeakerButtonControl(cr, Button)) control->SetFromSurfaceNow(false, 1.0f);
}

void DeleteSpeakers(tSpeakers& Set) {
    // Unassigning first switches off a live button and takes the set off it while the set still
    // exists.
    if (Set.AssignedButton != 0) AssignSpeakers(Set, 0);
    tCRModule* cr = ControlRoom();
    if (cr) {
        // Connections are dropped just for the kinds that have a route on at least one leg. The
        // list of pre-insert outputs may be shorter than the legs; a leg beyond it counts as
        // unrouted.
        bool outputs = false, returns = false;
        for (size_t n = 0; n < Set.SpeakerData.size(); ++n) {
            const tSpeakerRec& r = Set.SpeakerData[n];
            const int32_t pre = n < Set.PreOutputRoutes.size() ? Set.PreOutputRoutes[n] : 0;
            outputs = outputs || r.SendRoute > 0 || r.OutputRoute > 0 || pre > 0;
            returns = returns || r.ReturnRoute > 0;
        }
        if (outputs) cr->DisconnectSpeakers(Set);
        if (returns) cr->DisconnectReturns(Set);
    }
    // Set refers to a freed object from here on, so everything that needs it has to stand above
    // this line.
    SpeakerSets().FreeItem(&Set);
    if (cr) cr->ResendCurrentSpeakerOutputs();
}

// The control room's insert-on (source control 0) or delay-on (13) follows a change made
// elsewhere; a change the control room made itself finds its controller already there.
void FollowOnSwitch(tSpeakers& Set, size_t SourceControl, bool On) {
    tCRModule* cr = ControlRoom();
    // The switches show the current set. For another set the stored flag is all that changes.
    if (!IsCurrentSet(cr, Set)) return;
    tController* c = cr->SourceControls[SourceControl];
    if (c && (c->OutputValue != 0) != On) c->SetFromSurfaceNow(false, On ? 1.0f : 0.0f);
}

// A float value of a leg or preset command: refused when it is no number, else kept in range.
bool FloatValue(int32_t Value, float Min, float Max, float& Out) {
    // The integer carries the float's bit pattern, not a rounded number: 1101004800 is 20.0, which
    // a trim then clamps to 12.
    const float v = std::bit_cast<float>(Value);
    // Tested before the clamp, because std::clamp hands a NaN through and would turn an infinity
    // into a valid limit.
    if (!std::isfinite(v)) return false;
    Out = std::clamp(v, Min, Max);
    return true;
}

} // namespace

void SpeakerCommand(uint16_t Index, int32_t Data, int32_t Value, bool ToNetwork) {
    // The route commands leave here for a function that does its own passing on and announcing;
    // falling through to the end would do both twice.
    if (Index == spcSendRoute || Index == spcReturnRoute || Index == spcOutputRoute || Index == spcPreOutputRoute)
        return SpeakerRouteCommand(Index, Data, Value, ToNetwork);
    tSpeakersList& sets = SpeakerSets();
    tCRModule* cr = ControlRoom();
    if (Index == spcNew) {
        if (Value < 1 || Value > 8) return;
        sets.Add(std::make_unique<tSpeakers>(static_cast<uint8_t>(Value)));
    } else if (Index == spcAssign || Index == spcInsertOn || Index == spcDelete || Index == spcCalibrationSelect ||
               Index == spcDelayOn) {
        // For these five commands Data is the plain set index, without a leg in its lower half.
        tSpeakers* set = sets.Speakers(Data);
        if (!set) return;
        switch (Index) {
        case spcAssign:
            if (Value < 0 || Value > 3) return;
            AssignSpeakers(*set, Value);
            break;
        case spcDelete: DeleteSpeakers(*set); break;
        case spcCalibrationSelect:
            if (Value < 0 || Value > 2) return;
            // The old selection is masked out before the new bit goes in: 1 gives 1 << 0 = 1, 2
            // gives 1 << 1 = 2, and 0 adds no bit.
            set->OnFlags = static_cast<uint8_t>((set->OnFlags & ~sfCalibrationMask) | (Value == 0 ? 0 : 1 << (Value - 1)));
            if (IsCurrentSet(cr, *set)) cr->SendSpeakerGains(*set, true);
            break;
        default: {
            const uint8_t bit = Index == spcInsertOn ? sfInsertOn : sfDelayOn;
            set->OnFlags = static_cast<uint8_t>(Value != 0 ? set->OnFlags | bit : set->OnFlags & ~bit);
            // Called once the flag is stored, so that the record already agrees if the control
            // room's switch has to move.
            FollowOnSwitch(*set, Index == spcInsertOn ? 0 : 13, Value != 0);
        }
        }
    } else if (Index == spcTrim || Index == spcDelay || Index == spcCalibrationLevel) {
        tSpeakers* set = Data >= 0 ? sets.Speakers(Data >> 16) : nullptr;
        const size_t n = static_cast<size_t>(Data & 0xFFFF);
        float* field = nullptr;
        float v = 0;
        if (!set) return;
        // Each branch needs its own command, a leg or preset in range and a finite value. If one
        // of these fails, field stays null and the command is refused. Since v is already clamped,
        // asking for 20 dB on a trim that stands at 12 counts as no change.
        if (Index == spcTrim && n < set->SpeakerData.size() && FloatValue(Value, SpeakerTrimMin, SpeakerTrimMax, v))
            field = &set->SpeakerData[n].TrimLevel;
        else if (Index == spcDelay && n < set->SpeakerDelays.size() && FloatValue(Value, 0.0f, SpeakerDelayMax, v))
            field = &set->SpeakerDelays[n];
        else if (Index == spcCalibrationLevel && (n == 1 || n == 2) &&
                 FloatValue(Value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), v))
            field = &set->CalibratedLevel[n - 1];
        // Only a change is passed on and sent.
        if (!field || *field == v) return;
        *field = v;
        if (IsCurrentSet(cr, *set)) {
            // Trim and calibration level both go out as gains; delays are sent separately.
            if (Index == spcDelay) cr->SendSpeakerDelays(*set);
            else cr->SendSpeakerGains(*set, true);
        }
    } else {
        return;
    }
    // The value goes out as it came in, not as it was clamped. A peer's value meets the same range
    // check on arrival here.
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SpeakerCommandSection, Index, Data, Value);
    SpeakerSetsChanged().Announce(Index, Data);
}

void SpeakerTextCommand(uint16_t Index, int32_t Data, const std::string& Text, bool ToNetwork) {
    tSpeakers* set = nullptr;
    if (Index == spcRename) {
        set = SpeakerSets().Speakers(Data);
        if (!set) return;
        set->Name = Text;
    } else if (Index == spcCalibrationName) {
        set = Data >= 0 ? SpeakerSets().Speakers(Data >> 16) : nullptr;
        const int32_t n = Data & 0xFFFF;
        if (!set || (n != 1 && n != 2)) return;
        // Presets are numbered 1 and 2 in the command and 0 and 1 in the array.
        set->CalibratedLabel[static_cast<size_t>(n - 1)] = Text;
    } else {
        return;
    }
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(SpeakerCommandSection, Index, Data, Text);
    SpeakerSetsChanged().Announce(Index, Data);
}

void RegisterSpeakerCommands() {
    // Has to come first, since the reference on the next line is taken from the list it ensures.
    EnsureCommandList();
    tCommandList& list = CommandList();
    const auto numeric = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        SpeakerCommand(SubID, Index, Value, ToNetwork);
    };
    const auto text = [](tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool ToNetwork) {
        SpeakerTextCommand(SubID, Index, Text, ToNetwork);
    };
    struct tRow {
        uint16_t SubID;
        const char* Description;
    };
    constexpr tRow numericRows[] = {
        {spcNew, "New Speakers"},          {spcAssign, "Assign Speakers"},
        {spcSendRoute, "Speaker Insert Send"}, {spcReturnRoute, "Speaker Insert Return"},
        {spcOutputRoute, "Speaker Output"},    {spcTrim, "Speaker Trim"},
        {spcInsertOn, "Speaker Insert On"},    {spcDelete, "Delete Speakers"},
        {spcDelay, "Speaker Delay"},           {spcCalibrationLevel, "Speaker Calibration Level"},
        {spcCalibrationSelect, "Speaker Calibration"}, {spcDelayOn, "Speaker Delay On"},
        {spcPreOutputRoute, "Speaker Pre-Ins Output"},
    };
    // The full integer range is needed because some values are float bits: a trim of -6 dB arrives
    // as -1061158912, which a narrower range would not admit.
    for (const tRow& r : numericRows)
        list.CreateHiddenItem(SpeakerCommandSection, r.SubID, r.Description, 0, numeric,
                              std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    list.CreateHiddenTextItem(SpeakerCommandSection, spcRename, "Rename Speakers", 0, text);
    list.CreateHiddenTextItem(SpeakerCommandSection, spcCalibrationName, "Speaker Calibration Name", 0, text);
}

void MonitorToggleCommand(int32_t Data, int32_t Value, bool ToNetwork) {
    const int32_t toggle = Data >> 16, entry = Data & 0xFFFF;
    if (Data < 0 || toggle >= MonitorToggleCount || entry >= MonitorToggleEntries || Value < 0 || Value > 4) return;
    uint8_t& action = MonitorToggleTable()[static_cast<size_t>(toggle)][static_cast<size_t>(entry)];
    // The table is stored with the session: a new action is a change to save.
    if (action != Value) SetSessionModified(true);
    action = static_cast<uint8_t>(Value);
    // Passing on and announcing happen even when the action stays the same; just the session's
    // modified mark depends on a change.
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MonitoringCommandSection, mcToggleAction, Data, Value);
    MonitorTogglesChanged().Announce(toggle);
}

// The three listener lists below are members of this one session part, so they are reached through
// the session instead of being globals.
tIONotices& IONotices() { return Session().Part<tIONotices>(); }

tListenerList<int32_t>& MonitorTogglesChanged() { return IONotices().MonitorTogglesChanged; }

tListenerList<uint16_t>& MonitorSourcesChanged() { return IONotices().MonitorSourcesChanged; }

tListenerList<uint16_t, int32_t>& SpeakerSetsChanged() { return IONotices().SpeakerSetsChanged; }

// ---- Routing a source's or speaker set's legs ----

int32_t MonitorRippleLeg(int32_t StemOrder, int32_t Mode, int32_t Step) {
    if (Mode < 1 || Mode > 8 || Step < 0 || Step >= Mode) return -1;
    // Without stem order 1 the step is the leg. Modes 1 and 2 have no third leg that could move
    // forward, so they keep their order too.
    if (StemOrder != 1 || Mode < 3) return Step;
    // The centre follows the left; the LFE (of 5.1 and 7.1) follows the right.
    static constexpr int8_t k51[] = {0, 2, 1, 5, 3, 4};
    static constexpr int8_t k71[] = {0, 2, 1, 7, 3, 4, 5, 6};
    // The tables are indexed by step and give the leg: in mode 6 with stem order 1, step 3 is leg
    // 5.
    if (Mode == 6) return k51[Step];
    if (Mode == 8) return k71[Step];
    // The remaining modes from 3 up just swap legs 1 and 2; later steps keep their number.
    if (Step == 1) return 2;
    if (Step == 2) return 1;
    return Step;
}

void RippleMonitorRoute(int32_t Mode, int32_t Position, int32_t Leg, int32_t Route, int32_t RippleCount,
                        int32_t StemOrder, const std::function<void(int32_t, int32_t)>& RouteLeg) {
    if (Position != 0) {
        RouteLeg(Leg, Route);
        return;
    }
    const tConsole* console = Console();
    int32_t route = Route;
    // The bound is inclusive, so a RippleCount of 0 still routes the first leg and a count of 5
    // covers up to six. A Route of 0 also reaches the first leg, because the end test on the route
    // starts with the second step.
    for (int32_t i = 0; i <= RippleCount; ++i) {
        const int32_t leg = MonitorRippleLeg(StemOrder, Mode, i);
        // A count beyond the legs, or a socket run that ends, routes no further.
        if (leg < 0 || (i > 0 && route == 0)) break;
        RouteLeg(leg, route);
        // The walk needs a positive route, so the sign is taken off here and put back below: if 41
        // follows 40, then -40 leads to -41. Without a console the next route is 0 and the ripple
        // ends after one leg.
        const int32_t next = console ? console->FindNextSocketRoute(std::abs(route)) : 0;
        route = Route < 0 ? -next : next;
    }
}

bool SpeakerRouteValid(const tSpeakers& Set, uint16_t Kind, int32_t Route, int32_t Count) {
    if (Kind == spcReturnRoute) return true;
    const tConsole* console = Console();
    int32_t r = Route;
    // Stops early where the socket run ends, as the ripple does. A Count or Route of 0 leaves
    // nothing to test and is valid. The set is tested as it is stored now, so this has to be asked
    // before the routes change.
    for (int32_t i = 0; i < Count && r != 0; ++i) {
        if (Set.UsingOutput(r)) return false;
        r = console ? console->FindNextSocketRoute(r) : 0;
    }
    return true;
}

} // namespace zx
