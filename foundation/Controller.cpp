/*
 * Carries a change of one controller from its source to its stored value, and on to whatever must
 * follow it. User changes enter through SetFromSurface and pass through the module's gang.
 * Snapshot recalls and other direct changes take SetFromSnapshot or SetFromSurfaceNow, which skip
 * the gang. The overridden SurfaceInput and SetOutputValue run the base operation first and then
 * AfterChange, which informs the snapshot form and marks the session modified.
 * CopyControllerUpdate repeats a change on the linked members of a multi-channel, which the free
 * routines before it find by walking up to the console. The settings in ControllerSettings are
 * shared by these paths, so a flag such as BulkUpdate alters how each change is treated while it
 * is set.
 */
#include "foundation/Controller.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelRelease.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Module.h"
#include "foundation/NVRManager.h"
#include "foundation/RelativeChanges.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SnapshotCalls.h"
#include "foundation/SnapshotFormCalls.h"
#include "platform/UnitState.h"

namespace zx {

// ==== Settings and hooks ====

tControllerSettings& ControllerSettings() {
    // Built on first use and then handed out by reference, so a caller's write is seen at once by
    // the other users of the settings.
    static tControllerSettings settings;
    return settings;
}

void ResetControllerServices() {
    ControllerSettings() = tControllerSettings{};
}

// The flag returns to its earlier value when restore leaves scope, also when ProcessInputQueue
// throws. Because the old value is kept rather than assumed false, a nested call does not end the
// outer one's off-line state.
void ProcessOffLineLoadInputs() {
    bool& flag = ControllerSettings().OffLineLoad;
    struct tRestore {
        bool& Flag;
        bool Was;
        ~tRestore() { Flag = Was; }
    } restore{flag, flag};
    flag = true;
    ProcessInputQueue();
}

tListenerList<tController&>& ControllersGoing() { return Session().Notices.ControllersGoing; }

namespace {

int32_t ControllerCurrentTimeStamp() { return TransportState().Timecode.load(); }

// Climbs the Parent links to the top of the tree. The result is null when the top node is not a
// console, as for a channel not yet attached to one, so callers must check it.
tConsole* RootConsole(const tConsoleList* Node) {
    while (Node && Node->Parent) Node = Node->Parent;
    return Node ? dynamic_cast<tConsole*>(const_cast<tConsoleList*>(Node)) : nullptr;
}

// Searches the tree that Near itself belongs to, not the console in ConsoleMapGlobals, so a
// channel of another tree finds its own neighbours.
tChannel* FindChannelOf(const tChannel& Near, uint16_t ChannelID) {
    const tConsole* console = RootConsole(&Near);
    return console ? console->FindChannelID(ChannelID) : nullptr;
}

uint32_t SnapshotGroupOptions() { return SnapshotCalls().SnapshotGroupOptions(); }

// ---- Delay seeds for the delay controllers of matrix sends, delays and the solo bus ----

// Unit text of values shown in seconds: the scales 10^6 .. 10^-6, four bytes each.
constexpr char kTimeUnitText[] = "\0\0\0\0\0\0\0\0\0S\0\0\0mS\0\0uS\0\0";
// The length is given explicitly because the text starts with and contains zero bytes; a view made
// from the pointer alone would end at the first one and be empty.
const std::string_view kTimeUnits(kTimeUnitText, 21);

// With the linear curve, 255 steps cover 0.255 s, so each step is exactly one millisecond:
// position 100 gives 0.1 s.
constexpr tResponsePoint kLinearDelayPoints[2] = {{0, 0.0f}, {255, 0.255f}};
constexpr tResponsePoint kSoloDelayPoints[2] = {{0, 0.0f}, {255, 2.7f}};
constexpr tResponsePoint kDelayPoints[2] = {{0, 0.0f}, {255, 1.3f}};

// Each point table has one static seed, filled on its first request and returned by the same
// address ever after. SwitchDelayResponses relies on that address to see whether a controller
// already uses the seed. Curve counts only at the first fill, so a point table must be requested
// with the same curve each time.
const tResponseSeed& DelaySeed(tCurveType Curve, const tResponsePoint* Points) {
    static tResponseSeed seeds[3];
    const int i = Points == kLinearDelayPoints ? 0 : Points == kSoloDelayPoints ? 1 : 2;
    tResponseSeed& s = seeds[i];
    if (s.nPoints == 0) {
        s.CurveType = Curve;
        s.UnitDesc = kTimeUnits;
        s.nPoints = 2;
        s.ResponsePoints = Points;
    }
    return s;
}

// Delay controllers follow the console's delay display option: the seed they use instead of
// their definition's; null for every other controller.
const tResponseSeed* DelaySeedFor(const tModule* Module, const tControllerLibrary* Definition) {
    if (!Definition || !Module || Definition->ControllerID != 8) return nullptr;
    const uint8_t m = Module->ID.Module;
    if (m != 6 && m != 9 && m != 23) return nullptr;
    // The display option is tested before the module, so while it is set module 23 also gets the
    // 0.255 s linear range instead of its own 2.7 s.
    if (ConsoleMapGlobals().ConsoleRec.LCDoptions & 0x20) return &DelaySeed(cv_Lin, kLinearDelayPoints);
    if (m == 23) return &DelaySeed(cv_Sqr, kSoloDelayPoints);
    return &DelaySeed(cv_Sqr, kDelayPoints);
}

// Under the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4. NaN is
// caught first because converting it to an integer is undefined.
int32_t RoundHalfEven(float v) { return std::isnan(v) ? 0 : static_cast<int32_t>(std::nearbyint(v)); }

} // namespace

// ==== Creation ====

void SwitchDelayResponses() {
    const tConsole* console = ConsoleMapGlobals().Console;
    if (!console) return;
    console->ForEachModule([](tModule& m) {
        for (tController* c : m) {
            const tResponseSeed* seed = c ? DelaySeedFor(&m, c->Lib) : nullptr;
            // Skips controllers that are not delays and those already on the wanted seed, so a
            // second call with the option unchanged stores no tallies.
            if (!seed || seed == c->CurrentResponseSeed) continue;
            c->CurrentResponseSeed = seed;
            c->CurrentResponseLUT = ResponseLUTManager().GetResponseLUT(*seed);
            c->StoreTallyOutput(true);
        }
    });
}

// Looks up the channel itself and passes it on; a null module gives a null channel.
tController::tController(tModule* Module, tControllerLibrary* Definition)
    : tController(Module, Definition, Module ? Module->Channel() : nullptr) {}

tController::tController(tModule* Module, tControllerLibrary* Definition, tChannel* ModuleChannel)
    : tController(Module, Definition, ModuleChannel, DefaultEndNullingMode()) {}

// Leaves the controller as it is when DelaySeedFor returns null. Seed and table are set together,
// since the table is derived from the seed and the two must match.
void tController::TakeDelaySeed() {
    if (const tResponseSeed* delay = DelaySeedFor(Parent, Lib)) {
        // The controller's own seed and table; the shared definition keeps its own.
        CurrentResponseSeed = delay;
        CurrentResponseLUT = ResponseLUTManager().GetResponseLUT(*delay);
    }
}

// Stores a plain pointer in the channel without ownership. If two controllers of a channel share
// one of these parameters, the later one made takes the place. The destructor clears the pointer
// again.
void tController::BecomeChannelReference(tChannel& ModuleChannel) {
    switch (ID.Parameter) {
        case 237: ModuleChannel.UndoControl = this; break;
        case 252: ModuleChannel.LabelColourControl = this; break;
        case 253: ModuleChannel.StatusControl = this; break;
        case 255: ModuleChannel.LabelControl = this; break;
        default: break;
    }
}

// SetMeterID must run first, because the AudioID it works out decides whether there is a signal to
// meter. Lib is read without a check here, so a definition is required.
void tController::JoinMeters() {
    SetMeterID();
    if (!EngineHeaderEmpty(AudioID) && Lib->GangFlag == 0) DMAListAddMeter(*this);
}

tController::~tController() {
    // Freed beside the main thread: what it shares was let go of when it was handed over.
    if (FreeingApart()) return;
    // Checked first: every controller goes through here, and mostly nobody listens.
    if (!ControllersGoing().Empty()) ControllersGoing().Announce(*this);
    // Decided by the data type alone, not by AudioID or GangFlag, so the removal is also requested
    // for a meter that JoinMeters did not add.
    if (Lib && Lib->DataType == 3) DMAListRemoveMeter(*this);
    // The channel must not keep references to a freed controller.
    if (tChannel* ch = GetChannel()) {
        // Clears only references that still point here; one that another controller has taken over
        // since stays.
        for (tController** ref : ch->ControllerRefs())
            if (*ref == this) *ref = nullptr;
    }
}

tChannel* tController::GetChannel() const { return Parent ? Parent->Channel() : nullptr; }

// Writes the value into the input, output and null fields alike, so no difference between them
// looks like a pending change, and none of the change hooks run. Without Lasting only the current
// value moves: after StartAt(5, false) on a controller whose default is 0, RestoreDefault still
// goes to 0.
void tController::StartAt(float aValue, bool Lasting) {
    Value = NextValue = DBValue = NextDBValue = PrevOutputValue = OutputValue = aValue;
    NullPoint = RelTrim() ? -10.0f : aValue;
    RestoreValue = Value;
    if (Lasting) DefaultValue = aValue;
}

// ==== Inputs and outputs ====

void tController::AfterChange(bool Changed, float aValue) {
    // Recalled values stop here, so a snapshot neither reports itself as edited nor marks the
    // session modified. The narrower test below holds back the form's hook alone: a talkback
    // controller, or a change during a bulk update, still marks the session when its snapshot type
    // is not 0.
    if (!Changed || (Changes & chgFromSnapshot)) return;
    const uint8_t st = Lib ? Lib->SnapshotType : 0;
    const uint8_t ct = ID.ChannelType;
    if (st == 1 && ct != ctTalkbackOutputs && ct != ctTalkbackInput && !ControllerSettings().BulkUpdate)
        SnapshotFormCalls().SnapshotControllerChanged(*this, aValue);
    if (st != 0) SetSessionModified(true);
}

// Off the main thread only the base operation runs, since the hooks reach into the snapshot form
// and the session state.
void tController::SurfaceInput(int32_t TimeStamp, float aValue) {
    if (!OnRTMainThread()) {
        tRTControl::SurfaceInput(TimeStamp, aValue);
        return;
    }
    // Taken before the base call and compared with NextValue after it, so an input that leaves
    // NextValue as it was counts as no change.
    const float before = NextValue;
    tRTControl::SurfaceInput(TimeStamp, aValue);
    AfterChange(NextValue != before, aValue);
}

void tController::SetOutputValue(bool UpdateInput, bool LocalOnly, float aValue) {
    const float before = OutputValue;
    tRTControl::SetOutputValue(UpdateInput, LocalOnly, aValue);
    // Compares the requested value with the old output, unlike SurfaceInput, which looks at what
    // was actually stored.
    if (OnRTMainThread()) AfterChange(aValue != before, aValue);
}

// The qualified call goes straight to the base class, past the override above and therefore past
// AfterChange.
void tController::SetOutputValueBase(bool UpdateInput, bool LocalOnly, float aValue) {
    tRTControl::SetOutputValue(UpdateInput, LocalOnly, aValue);
}

// The mirror must come second: it forwards OutputValue, which the base step may just have changed.
void tController::ProcessInput() {
    tRTControl::ProcessInput();
    OvraSoloMirror();
}

// Repeats a change on an aux, group or matrix output to each active solo channel that currently
// has this output as its buss. The cheap tests on channel type, module and parameter come first
// because this runs for every processed input.
void tController::OvraSoloMirror() {
    const uint8_t ct = ID.ChannelType, m = ID.Module, p = ID.Parameter;
    if (ct != ctAuxOutputs && ct != ctGroupOutputs && ct != ctMatrixOutputs) return;
    if (!(m == 4 || m == 5 || m == 7 || m == 9 || m == 11 || (m >= 26 && m <= 30))) return;
    if (p >= 240 && p <= 253) return;
    for (tModule* solo : ModuleRefs().SoloModules) {
        if (!solo) continue;
        const tController* buss = solo->FindController(0, 19);
        const tController* active = solo->FindController(0, 20);
        if (!buss || !active || active->OutputValue == 0) continue;
        // The controller's value carries a route word in its bit pattern, with the channel ID in
        // the upper 16 bits: a word of 0x05020013 gives 0x0502, which is compared with this
        // controller's own channel ID.
        const uint16_t bussID = static_cast<uint16_t>(static_cast<uint32_t>(SingleBits(buss->OutputValue)) >> 16);
        if (bussID != ID.IDhi()) continue;
        tChannel* soloChannel = solo->Channel();
        // The same module, band and parameter are looked up on the solo channel. The value goes in
        // as a surface input without ganging, and a channel that lacks the controller is passed
        // over.
        if (tController* target = soloChannel ? soloChannel->FindController(m, ID.Band, p) : nullptr)
            target->SurfaceInput(ControllerCurrentTimeStamp(), OutputValue);
    }
}

void tController::ProcessOutput() {
    if (Parent) Parent->ProcessOutput(*this);
}

// ==== Entry points ====

void tController::SetFromSurface(bool OptionActive, float aValue) {
    // Must be read before the input is passed on, because that changes NextValue. An unchanged
    // value skips the gang but still reaches SurfaceInput.
    const bool changed = aValue != NextValue;
    Changes &= static_cast<uint16_t>(~chgRemoteName);
    // The option key widens the change to all channels when the console is set to option-all;
    // otherwise it takes this one change out of the gang.
    if (changed && OptionActive) Changes |= ControllerSettings().OptionAll ? chgOptionAll : chgNoGang;
    if (changed && Parent && !(Changes & chgNoGangInput)) Parent->GangedInput(*this, aValue);
    else SurfaceInput(ControllerCurrentTimeStamp(), aValue);
    // A change while the surface is offline, or while a session start takes the inputs queued
    // during its build, offers the way back to audio.
    if (EngineState().EngineMessagesHeld || ControllerChangeState().ReturnToAudioMark) {
        tModule* cr = ModuleRefs().ControlRoomModule;
        tController* back = cr ? cr->FindController(0, 71) : nullptr;
        // Raised only from 0, so a run of changes offers the return once. LocalOnly is set for
        // this output.
        if (back && back->OutputValue == 0) back->SetOutputValue(true, true, 1.0f);
    }
}

void tController::SetFromSurfaceNow(bool UpdateOptionActive, float aValue) {
    const bool changed = aValue != NextValue;
    // Noted before DirectInput, so the test below uses the flag as it stood on entry, whatever
    // processing does to Changes.
    const bool fromSnapshot = Changes & chgFromSnapshot;
    if (changed && UpdateOptionActive) Changes |= chgOptionAll;
    DirectInput(ControllerCurrentTimeStamp(), aValue);
    const uint8_t ct = ID.ChannelType;
    if (changed && Lib && Lib->SnapshotType == 1 && ct != ctMonitoring && ct != ctTalkbackOutputs && ct != ctSolo &&
        ct != ctTalkbackInput && !fromSnapshot && !ControllerSettings().BulkUpdate) {
        // Here the session is marked only when the snapshot form reports true, whereas AfterChange
        // marks it regardless of the answer.
        if (SnapshotFormCalls().SnapshotControllerChanged(*this, aValue)) SetSessionModified(true);
    }
}

void tController::SetFromSnapshot(bool Immediately, float aValue) {
    tChannel* ch = GetChannel();
    const uint8_t ct = ID.ChannelType, m = ID.Module, p = ID.Parameter;
    bool copy = false;
    if (m == 12 && p == 5) {
        // The fader mute of a multi member or buss leg follows its main channel.
        if ((ch && ch->DataRec.MultiChannelID != 0) || ct == ctBusses) return;
        Immediately = true;
        // Set for a multi or a multi-leg aux or group output. Since the legs ignore their own
        // recalled mute above, the main channel has to hand them its value.
        copy = ct == ctMultis || ((ct == ctAuxOutputs || ct == ctGroupOutputs) && ch && ch->DataRec.StereoMode > 1);
    }
    auto markBulk = [this] {
        if (ControllerSettings().BulkUpdate) {
            Changes |= chgFromSnapshot;
            Changes &= static_cast<uint16_t>(~chgNoGang);
        }
    };
    if (Immediately) {
        // Marked before the input, because DirectInput processes at once and the hooks must
        // already see chgFromSnapshot. The other branch marks after its call, so the bits stand
        // whatever that call does to Changes.
        markBulk();
        DirectInput(ControllerCurrentTimeStamp(), aValue);
        if (copy && ch) CopyControllerUpdate(*ch, ID, false, true, false, false, false, true, aValue);
    } else {
        NonSurfaceInput(ControllerCurrentTimeStamp(), aValue);
        markBulk();
    }
    if ((p == 7 && (m == 6 || m == 9)) || (p == 2 && m >= 26 && m <= 30)) ControllerSettings().WarningScreenIndex = 0;
}

void tController::NonSurfaceInputToAll(int32_t TimeStamp, float aValue) {
    const uint8_t ct = ID.ChannelType;
    tChannel* ch = GetChannel();
    if ((ct != ctAuxOutputs && ct != ctGroupOutputs && ct != ctBusses) || !ch) {
        NonSurfaceInput(TimeStamp, aValue);
        return;
    }
    // BussID points both ways: on a buss channel it names the main output, on an output it names
    // the first of its buss channels.
    tChannel* main = ct == ctBusses ? FindChannelOf(*ch, ch->DataRec.BussID) : ch;
    if (!main) {
        NonSurfaceInput(TimeStamp, aValue);
        return;
    }
    const uint8_t m = ID.Module, p = ID.Parameter;
    // Legs count from 1, the main channel, and a StereoMode of 0 still gives one pass. Leg 2 is
    // the channel at BussID itself: with StereoMode 6 and BussID 100, legs 2 to 6 are channels 100
    // to 104.
    for (int32_t leg = 1; leg <= std::max<int32_t>(main->DataRec.StereoMode, 1); ++leg) {
        tChannel* c = leg == 1 ? main : FindChannelOf(*main, static_cast<uint16_t>(main->DataRec.BussID + leg - 2));
        tController* target = c ? c->FindController(m, ID.Band, p) : nullptr;
        // A leg that already heads for the value is left alone, so it gets no needless input and
        // no further-signal mark.
        if (!target || target->NextValue == aValue) continue;
        target->NonSurfaceInput(TimeStamp, aValue);
        if (leg > 1 && m == 12 && (p == 3 || p == 228) && aValue != 0) target->Changes |= chgFurtherSignal;
    }
}

// ==== Touch, defaults, ranges ====

void tController::TouchModeChange() {
    // Mode 3 always passes the touch on; mode 2 does so only while touch recording is permitted.
    if (AutoMode == 3 || (AutoMode == 2 && TouchRecordPermitted())) {
        Changes |= chgInputPending;
        if (Parent) Parent->GangedTouch(*this, Touched());
    }
}

bool tController::TouchRecordPermitted() const {
    const uint8_t m = ID.Module;
    // The exclusion setting concerns parameter 33 of these three modules only; other controllers
    // go on to the general option and their own safe state.
    if (ControllerSettings().TouchRecordExclusion && ID.Parameter == 33 && (m == 12 || m == 16 || m == 20)) return false;
    return RTControls().Options.OptionB6 && !AutoSafe();
}

// Toggles between the default and the last other value. With a default of 0 and an output of -5,
// the first call remembers -5 and goes to 0; the second finds the output at 0, goes back to -5 and
// remembers 0. The target must be read from RestoreValue before that field is overwritten.
void tController::RestoreDefault(bool NoToggling, bool NoGanging) {
    TouchModeChange();
    const float def = DefaultValue;
    float target = def;
    if (!NoToggling && OutputValue == def) target = RestoreValue;
    RestoreValue = OutputValue;
    if (OutputValue != target) {
        if (NoGanging) Changes |= chgNoGang;
        SetFromSurface(false, target);
    }
}

// Goes through SetOutputValue, so a corrected value runs the change hooks like any other; a value
// already in range causes no write.
void tController::RangeCheck(float Min, float Max) {
    if (OutputValue > Max) SetOutputValue(true, false, Max);
    else if (OutputValue < Min) SetOutputValue(true, false, Min);
}

float tController::EngineRangeCheck() const {
    if (!CurrentResponseLUT) return OutputValue;
    const float a = (*CurrentResponseLUT)[0], b = (*CurrentResponseLUT)[255];
    // A response table may fall instead of rise, so its ends are sorted first; std::clamp requires
    // the lower bound not to exceed the upper. With ends 10 and -60, an output of 12 becomes 10.
    // Without a table the value is returned unlimited.
    return std::clamp(OutputValue, std::min(a, b), std::max(a, b));
}

// ==== Meters ====

void tController::SetMeterID() {
    // Module 8 keeps whatever AudioID it has; the steps below do not apply to it.
    if (ID.Module == 8) return;
    AudioID = Parent ? Parent->ResultSignalID() : tEngineHeader{};
    // Also covers a controller without a module, whose address was just set empty. The code below
    // uses Parent without a check and depends on this return.
    if (EngineHeaderEmpty(AudioID)) return;
    const uint8_t p = ID.Parameter, m = ID.Module, band = ID.Band;
    const tChannel* ch = GetChannel();
    const uint8_t stereoMode = ch ? ch->DataRec.StereoMode : 1;
    int32_t leg = 0;   // the leg offset; -1 = no meter
    // MeterLegAt counts legs from 1, so subtracting 1 gives the channel offset, and its 0 becomes
    // the -1 that means no meter.
    auto legOf = [&](int32_t column) { leg = static_cast<int32_t>(MeterLegAt(stereoMode, static_cast<uint8_t>(column))) - 1; };
    // Returns false and leaves v untouched when the module has no such controller, so a condition
    // that needs a value fails for a missing one.
    auto controllerValue = [&](uint8_t Band, uint8_t Parameter, float& v) {
        const tController* c = Parent->FindController(Band, Parameter);
        if (c) v = c->OutputValue;
        return c != nullptr;
    };
    float v = 0;
    if (p == 12) {
        AudioID.Parameter = 208;
        SetEngineHeaderAddress(AudioID, band);
        // Tests the module of the engine address, taken from the result signal, whereas the
        // branches below test the controller's own module m.
        if (AudioID.Module == 2) {
            if (band > 3 || !Parent->DynamicEQ(band)) leg = -1;
        } else if (AudioID.Module == 3) {
            if ((band == 1 || band == 2) && !(controllerValue(0, 58, v) && v != 0)) leg = -1;
            // The counterpart of the test for parameter 13 in module 5: once controller 11 of band
            // 3 reaches 2, the band 3 meter here has a signal and that other one has none.
            if (band == 3 && !(controllerValue(3, 11, v) && v >= 2)) leg = -1;
        }
        if (Lib && Lib->DefaultValue == 4.0f) OutputValue = 255;
    } else if (p == 13) {
        AudioID.Parameter = 209;
        if (m == 5) {
            if (controllerValue(3, 11, v) && v >= 2) leg = -1;
            else SetEngineHeaderAddress(AudioID, 3);
        }
    } else if (p >= 32 && p <= 39) {
        AudioID.Parameter = (m == 1 || m == 11) ? 201 : 206;
        legOf(p - 32);
    } else if (p >= 40 && p <= 47) {
        leg = -1;
    } else if (p >= 48 && p <= 55) {
        if (m == 1) AudioID.Parameter = 202;
        else if (m == 31) {
            AudioID.Parameter = 203;
            SetEngineHeaderAddress(AudioID, band);
        } else AudioID.Parameter = 200;
        legOf(p - 48);
    } else if (p >= 64 && p <= 71) {
        if (m == 18) AudioID.Parameter = 200;
        legOf(p - 64);
    } else if (p == 80 || p == 84) {
        AudioID.Parameter = p == 80 ? 211 : 212;
        AudioID.Module = 18;
    } else if (p >= 88 && p <= 95) {
        AudioID.Parameter = 213;
        if (ID.ChannelType == ctMatrixInputs) leg = -1;
        else legOf(p - 88);
    } else if (p >= 112 && p <= 119) {
        legOf(p - 112);
    }
    // A negative leg wipes the whole address, which JoinMeters takes as nothing to meter.
    // Otherwise the leg shifts the channel: address channel 20 with offset 2 reads channel 22.
    if (leg < 0) AudioID = tEngineHeader{};
    else AudioID.Channel = static_cast<uint16_t>(AudioID.Channel + leg);
}

// ==== Recovery store and live security ====

void tController::NVRstore() {
    if (!Console() || !Lib) return;
    // Only beside a detected store, and never while the store replays its own values.
    tNVRManager& store = NVRManager();
    if (!store.Detected || store.Recovery) return;
    const uint8_t st = Lib->SnapshotType, m = ID.Module;
    // Snapshot types 1 and 2 are stored, and parameter 251 of modules 17 and 18 whatever its type.
    if (st == 1 || st == 2 || (ID.Parameter == 251 && (m == 17 || m == 18))) store.UpdateController(*this);
}

// The controller's own module is asked first and its refusal is final. Only route parameters of
// modules 1, 8 and 14 then go on to the channel at the far end.
bool tController::SecurityCheck(int32_t nWS) {
    if (!Parent) return true;
    if (!Parent->SecurityCheck(ID, nWS)) return false;
    const uint8_t p = ID.Parameter, m = ID.Module;
    const bool route = (p >= 128 && p <= 138) || (p >= 144 && p <= 151) || p == 156;
    tChannel* ch = GetChannel();
    if (!route || !(m == 1 || m == 8 || m == 14) || !ch) return true;
    // The channel at the other end of the route must allow the change too.
    auto otherAllows = [&](uint32_t RouteWord) {
        // The upper 16 bits of a route word are the other channel's ID. An ID of 0 means nothing
        // is connected, and a channel that is not found or has no modules raises no objection.
        const uint16_t otherID = static_cast<uint16_t>(RouteWord >> 16);
        if (otherID == 0) return true;
        tChannel* other = FindChannelOf(*ch, otherID);
        if (!other || other->Count() == 0) return true;
        tControlID otherControl = ID;
        otherControl.SetIDhi(otherID);
        // Asks the other channel's first module about the same control under that channel's ID.
        // This is the module's check, not the controller's, so the question is not passed back
        // along the route.
        return other->Items(0)->SecurityCheck(otherControl, nWS);
    };
    if (m == 1) {
        return otherAllows(static_cast<uint32_t>(ID.Band != 0 ? ch->DataRec.AltInputRoute : ch->DataRec.InputRoute));
    }
    if (m == 8) {
        // Parameters 128 to 137 take their route from controller 254, the remaining route
        // parameters from controller 0 of the same band. A missing route controller allows the
        // change.
        const tController* r = Parent->FindController(ID.Band, (p >= 128 && p <= 137) ? 254 : 0);
        return !r || otherAllows(static_cast<uint32_t>(SingleBits(r->OutputValue)));
    }
    // An output may feed several sockets, and one refusal among them is enough to block the
    // change.
    if (ch->OutputSockets)
        for (int i = 0; i < ch->OutputSockets->Count(); ++i)
            if (!otherAllows(static_cast<uint32_t>(ch->OutputSockets->Items(i)))) return false;
    return true;
}

// ==== Relative offsets ====

bool tController::RelativeOffsetValid() const {
    // Offsets make sense only for a response shown in dB, and only while bit 0x02 of the snapshot
    // group options is on.
    return CurrentResponseSeed && CurrentResponseSeed->UnitDesc.view() == "dB" && (SnapshotGroupOptions() & 0x02);
}

bool tController::MaintainsRelativeOffset(int32_t SnapshotGroup) const {
    const tChannel* ch = GetChannel();
    if (!RelativeOffsetValid() || !ch || !ch->RelativeChangesList) return false;
    return SnapshotCalls().ModuleMaintainsRelativeChanges(SnapshotGroup, ch->DataRec.Section, ID.Module);
}

float tController::GetRelativeOffset() const {
    const tChannel* ch = GetChannel();
    // An offset of 0 stands for none, so callers can add the result without asking whether offsets
    // are in use.
    if (!ch || !ch->RelativeChangesList || !(SnapshotGroupOptions() & 0x02)) return 0;
    return ch->RelativeChangesList->GetOffset(ID);
}

void tController::StoreRelativeOffset(float aValue) {
    // Stores whether or not the group option is on; while it is off, GetRelativeOffset returns 0
    // and the stored offset stays in the list.
    tChannel* ch = GetChannel();
    if (ch && ch->RelativeChangesList) ch->RelativeChangesList->StoreOffset(ID, aValue);
}

// ==== Free routines ====

bool ControlIDInRange(const tControlID& ID, const tControlID& Low, const tControlID& High) {
    // The two halves are tested independently, not as one long number. Between 0x0101/0x0C00 and
    // 0x0103/0x0C05, the ID 0x0102/0x0C06 is outside although its channel lies in the middle.
    return ID.IDhi() >= Low.IDhi() && ID.IDhi() <= High.IDhi() && ID.IDlo() >= Low.IDlo() && ID.IDlo() <= High.IDlo();
}

// ==== Multi-channels ====

int32_t GetSurroundMultiIndex(const tChannel& Channel, int32_t Index) {
    const uint8_t mode = Channel.DataRec.StereoMode;
    // Only outputs with 4 or 6 legs have a leg order of their own; a multi lists its members as
    // they are, and an index outside 0 to 7 is returned unchanged.
    if ((mode == 4 || mode == 6) && (Channel.DataRec.ID >> 8) != ctMultis && Index >= 0 && Index < 8)
        return LegOrder(mode, static_cast<uint8_t>(Index));
    return Index;
}

namespace {
// The control-group module that lists a control group's or multi's member faders.
const tModule* MemberListModule(const tChannel& Channel) { return Channel.FindFirstModule(16); }
} // namespace

int32_t GetMultiCount(const tChannel& Channel) {
    const uint8_t ct = static_cast<uint8_t>(Channel.DataRec.ID >> 8);
    if (ct == ctAuxOutputs || ct == ctGroupOutputs) return Channel.DataRec.StereoMode;
    if (ct == ctMultis) {
        const tModule* list = MemberListModule(Channel);
        return list ? list->MemberCount() : 0;
    }
    return 1;
}

tChannel* GetMultiMember(const tChannel& Channel, int32_t Index) {
    if (Index < 0) return nullptr;
    const uint8_t ct = static_cast<uint8_t>(Channel.DataRec.ID >> 8);
    if (ct == ctAuxOutputs || ct == ctGroupOutputs) {
        if (Index >= Channel.DataRec.StereoMode) return nullptr;
        if (Index == 0) return const_cast<tChannel*>(&Channel);
        // Legs count from 0 here, so leg 1 is the channel at BussID and leg 2 the next. The
        // reordered leg can differ from Index, and a leg below 1 yields null because the main
        // channel is given only for index 0.
        const int32_t leg = GetSurroundMultiIndex(Channel, Index);
        if (leg < 1) return nullptr;
        return FindChannelOf(Channel, static_cast<uint16_t>(Channel.DataRec.BussID + leg - 1));
    }
    if (ct == ctControlGroups || ct == ctMultis) {
        const tModule* list = MemberListModule(Channel);
        if (!list || Index >= list->MemberCount()) return nullptr;
        const tModule* fader = list->Member(Index);
        return fader ? fader->Channel() : nullptr;
    }
    return nullptr;
}

// A multi-leg output or a multi is its own main channel, a buss channel finds its output through
// BussID, and other channels follow MultiChannelID. The result is null when the channel belongs to
// no multi-channel.
tChannel* GetMainChannel(tChannel& Channel) {
    const uint8_t ct = static_cast<uint8_t>(Channel.DataRec.ID >> 8);
    if (((ct == ctAuxOutputs || ct == ctGroupOutputs) && Channel.DataRec.StereoMode > 1) || ct == ctMultis)
        return &Channel;
    if (ct == ctBusses) return FindChannelOf(Channel, Channel.DataRec.BussID);
    return Channel.DataRec.MultiChannelID ? FindChannelOf(Channel, Channel.DataRec.MultiChannelID) : nullptr;
}

// ==== Copies to linked channels ====

void CopyControllerUpdate(tChannel& Channel, const tControlID& ControlID, bool Difference, bool CopyToFolded,
                          bool CopyingToBank, bool OptionActive, bool FromOSC, bool FromSnapshot, float Value) {
    const uint8_t m = ControlID.Module, p = ControlID.Parameter, b = ControlID.Band;
    bool forced = false;
    if (m == 13 || (m == 2 && p == 3) || (p == 2 && (m == 1 || m == 11) && !FromOSC)) return;

    // Members whose dynamics are of another kind do not take a dynamics change.
    bool guarded = false;
    uint8_t guardBand = 0, guardParameter = 58;
    // A member without the guard controller counts as kind 0, so it matches a source whose guard
    // is also missing or 0.
    auto guardValue = [&](const tChannel& c) {
        const tController* g = c.FindController(5, guardBand, guardParameter);
        return g ? RoundHalfEven(g->OutputValue) : 0;
    };
    // Parameters 11 and 58 are the ones the guard itself reads. Guarding them would stop a change
    // of kind from ever reaching the members.
    if (m == 5 && p != 2 && p != 11 && p != 58) {
        guarded = true;
        if (b == 3 || (b == 2 && p == 5) || p == 22 || p == 23 || p == 55) {
            guardBand = 3;
            guardParameter = 11;
        }
    }
    const int32_t ownGuard = guarded ? guardValue(Channel) : 0;

    const uint8_t ct = static_cast<uint8_t>(Channel.DataRec.ID >> 8);
    // The range test relies on the output and buss channel types being consecutive in their
    // enumeration.
    if (ct >= ctAuxOutputs && ct <= ctBusses && m == 5) {
        if (p == 20) return;
        if (p == 11 || p == 58) forced = true;
    }

    tChannel* main = GetMainChannel(Channel);
    const tChannel* linkSource = &Channel;
    if (!CopyToFolded) {
        // An option-key change without the option-all setting is meant for one channel, so it is
        // not spread to the linked ones.
        if (OptionActive && !ControllerSettings().OptionAll) return;
        if (m == 12 && (p == 2 || p == 3 || p == 228)) return;
    } else {
        // The word is Module × 256 + Parameter: 0x0C03 is module 12, parameter 3, and 0x0CE4 is
        // module 12, parameter 228. Forced parameters reach the members even when they are not
        // linked.
        const uint16_t word = ControlID.IDlo();
        static constexpr uint16_t kAlwaysCopied[] = {0x0B01, 0x0B38, 0x0C02, 0x0C03, 0x0C1C, 0x0C21, 0x0C22, 0x0CE4};
        if (std::find(std::begin(kAlwaysCopied), std::end(kAlwaysCopied), word) != std::end(kAlwaysCopied) ||
            (word >= 0x0CF0 && word <= 0x0CF9) || !ControllerCopyable(ControlID)) {
            forced = true;
        } else if (main) {
            // For a folded multi-channel the member on top decides the link group; if it cannot be
            // found, the changed channel does.
            if (const tChannel* top = GetMultiMember(*main, main->DataRec.OnTopIndex)) linkSource = top;
        }
    }
    if (!main) return;
    if (!forced && linkSource->DataRec.MultiLinked == 0) return;

    const int32_t count = GetMultiCount(*main);
    for (int32_t i = 0; i < count; ++i) {
        tChannel* member = GetMultiMember(*main, i);
        if (!member) continue;
        if (guarded && guardValue(*member) != ownGuard) continue;
        // The source already has the change; with Difference set, a second pass would add it
        // twice.
        if (member->DataRec.ID == ControlID.IDhi()) continue;
        // Members follow only within the same link group, unless the copy is forced.
        if (!forced && member->DataRec.MultiLinked != linkSource->DataRec.MultiLinked) continue;
        tController* c = member->FindController(m, b, p);
        if (!c) continue;
        if (c->AutoNullRec && c->Changes == 0) RTControls().AutoNulls.FreeItem(c->AutoNullRec);
        if (CopyingToBank) c->Changes |= chgNoGang;
        if (FromOSC) c->Changes |= chgFromOSC;
        if (Difference) {
            // Value is a step here, not a target. The result may pass either end of the table by
            // one full span: with ends -60 and 10 the span is 70, so the limits are -130 and 80.
            // Sorting the two limits keeps this right for a falling table, whose span is negative.
            float target = c->NextValue + Value;
            if (c->CurrentResponseLUT) {
                const float lo = (*c->CurrentResponseLUT)[0], hi = (*c->CurrentResponseLUT)[255];
                const float span = hi - lo;
                target = std::clamp(target, std::min(lo - span, hi + span), std::max(lo - span, hi + span));
            }
            c->SetFromSurface(OptionActive, target);
        } else if (FromSnapshot) {
            // Set before DirectInput so that AfterChange treats the member's change as a recall
            // too.
            c->Changes |= chgFromSnapshot;
            c->DirectInput(ControllerCurrentTimeStamp(), Value);
        } else {
            // The touch goes first, as in RestoreDefault, so the member's automation knows of it
            // before the value moves.
            c->TouchModeChange();
            c->SetFromSurface(OptionActive, Value);
        }
        if (m == 12 && (p == 3 || p == 228) && (CopyToFolded || member->DataRec.MultiChannelID == ControlID.IDhi()))
            c->Changes |= chgFurtherSignal;
    }
}

// The variable exists for its initializer, which registers the reset during static initialization;
// its value is not read.
[[maybe_unused]] const bool ControllerResetRegistered = RegisterUnitReset("Controller", &ResetControllerServices);

} // namespace zx
