/*
 * Turns changes of the compressor's controllers into engine messages and keeps the controllers
 * that depend on each other in step. The constructor caches controller pointers by parameter and
 * band; a change then enters at ProcessOutput, which picks the handler and sends one message per
 * signal that has an engine header. Handlers may set further controllers, here or in a linked
 * channel, so the Changes marks and the Resending flag decide which follow-ups are left out. A
 * mode change swaps the time curves, sets defaults unless the change came from a copy or recall,
 * clears the listens and ends in ResendControllers, which brings the engine to the new state.
 */
#include "modules/DynamicsModules.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/LinkCalls.h"
#include "modules/DynamicsModules_p.h"
#include "modules/InputModules.h"
#include "modules/ResponseSeeds.h"

namespace zx {

using namespace dynamics;

namespace {

constexpr uint8_t ctlOn = 2;
constexpr uint8_t ctlBandOn = 3;
constexpr uint8_t ctlCrossover = 5;
constexpr uint8_t ctlMakeUp = 9;
constexpr uint8_t ctlGateMode = 11;
constexpr uint8_t ctlGRMeter = 12;
constexpr uint8_t ctlThreshold = 14;
constexpr uint8_t ctlKnee = 15;
constexpr uint8_t ctlRatio = 16;
constexpr uint8_t ctlAttack = 17;
constexpr uint8_t ctlRelease = 18;
constexpr uint8_t ctlLink = 20;
// Also the parameter of the listen switches, so a listen change reaches ProcessOutput under this
// number and sends the band states anew.
constexpr uint8_t ctlBandState = 24;
constexpr uint8_t ctlAllGains = 56;
constexpr uint8_t ctlAllThresholds = 57;
constexpr uint8_t ctlMode = 58;
constexpr uint8_t ctlAutoGain = 59;
constexpr uint8_t ctlCentre = 126;
constexpr uint8_t ctlWidth = 127;
constexpr uint8_t ctlDynamicsSafe = 245;
// The gate's mode switch is on band 3 of the dynamics module.
constexpr uint8_t GateBand = 3;
// The make-up gain the engine takes at most, in dB.
constexpr float MaxMakeUpDB = 40.0f;
// The channel's snapshot-safe member of the dynamics.
constexpr size_t DynamicsSafeMember = 5;

// De-esser times: reverse-log attack 20 us to 100 ms and release 1 ms to 100 ms.
constexpr tResponsePoint kDeEsserAttackPoints[] = {{0, 0.00002f}, {255, 0.1f}};
constexpr tResponsePoint kDeEsserReleasePoints[] = {{0, 0.001f}, {255, 0.1f}};

// Points must hold two entries and outlive the seed, which is given the pointer; the constant
// arrays above meet both.
tResponseSeed TimeSeed(const tResponsePoint* Points) {
    tResponseSeed s;
    s.CurveType = cv_RevLog10;
    s.UnitDesc = kTimeUnits;
    s.nPoints = 2;
    s.ResponsePoints = Points;
    return s;
}
// The seed is a function static so that its address stays valid and the same on each call:
// UseResponseSeed stores the pointer in the controller and compares seeds by address.
pResponseSeed DeEsserAttackSeed() {
    static const tResponseSeed s = TimeSeed(kDeEsserAttackPoints);
    return &s;
}
pResponseSeed DeEsserReleaseSeed() {
    static const tResponseSeed s = TimeSeed(kDeEsserReleasePoints);
    return &s;
}

bool InputType(uint8_t t) { return t >= 1 && t <= 4; }
bool NodalType(uint8_t t) { return t >= 20 && t <= 23; }
bool AuxOrGroup(uint8_t t) { return t == ctAuxOutputs || t == ctGroupOutputs; }
bool LinkRouteType(uint8_t t) { return (t >= 1 && t <= 7) || t == ctMatrixOutputs || NodalType(t); }
// Narrower than LinkRouteType by the types 20 to 23: for a route of those types SendLinkRoute
// looks up no channel and falls back to the module's own.
bool LinkSendRouteType(uint8_t t) { return (t >= 1 && t <= 7) || t == ctMatrixOutputs; }

// A missing channel counts as mode 1, so the tests for a stereo pair (mode 2) fail without a null
// check at the caller.
uint8_t StereoModeOf(const tChannel* Channel) { return Channel ? Channel->DataRec.StereoMode : 1; }

// The console the module belongs to (the running one for a loose module).
tConsole* ConsoleOf(const tModule& Module) {
    // Climbs the parents to the root of the tree. When the root is not a console, the running
    // console is used instead.
    const tConsoleList* node = &Module;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

// The gate-mode switch of a channel's gate.
const tController* GateModeOf(const tChannel* Channel) {
    return Channel ? Channel->FindController(mtDynamics, GateBand, ctlGateMode) : nullptr;
}

// A follow-up change of the other channel's link: marked, set at once and, while console
// mirroring is on, passed to the mirrored consoles.
void SetOtherLink(tController& Link, float Value, bool UpdateOption) {
    // The mark has to be on before the value is set: ProcessLink of the other channel reads it and
    // then leaves this end alone. Without it the two ends would keep changing each other.
    Link.Changes |= chFollowUp;
    Link.SetFromSurfaceNow(UpdateOption, Value);
    if (LinkCalls().ConsoleMirroring()) LinkCalls().NetSendControllerChange(Link, 0);
}

} // namespace

// ==== Shared helpers ====

namespace dynamics {

// Passes a change on the way its trigger came: a recall goes on as a snapshot value with the
// recall mark, anything else as a surface change with the trigger's update option. The marks go on
// before the value, so that handlers run by the change can see them; AutomaticMakeUp, for one,
// stays out when it finds chRecall.
void SetFollowing(tController& Target, float Value, const tController& Trigger, uint16_t Mark) {
    Target.Changes |= Mark;
    if (FromRecall(Trigger)) {
        Target.Changes |= chRecall;
        Target.SetFromSnapshot(true, Value);
    } else {
        Target.SetFromSurfaceNow((Trigger.Changes & chUpdateOption) != 0, Value);
    }
}

// Compares NextValue, not OutputValue, and does nothing when they are equal, so no needless
// follow-up starts. A null target is accepted, which lets callers pass controllers the definition
// may lack.
void SetIfChanged(tController* Target, float Value, const tController& Trigger) {
    if (Target && Target->NextValue != Value) SetFollowing(*Target, Value, Trigger, chFollowUp);
}

// Picks the message form from the definition: DataType 1 goes out as a float, the unit "-" as an
// inverted switch (0 sends 1, anything else 0), and the rest, including a controller without a
// definition, as a rounded integer.
void SendAsModuleBase(const tController& Controller, const tEngineHeader& Header) {
    if (EngineHeaderEmpty(Header)) return;
    const tControllerLibrary* def = Controller.Lib;
    if (def && def->DataType == 1) {
        const float v = Controller.EngineRangeCheck();
        const pResponseSeed seed = Controller.CurrentResponseSeed;
        // Converted to linear only when the curve in use and the definition both say dB; if either
        // has another unit, the range-checked value goes out unchanged.
        const bool inDB = seed && seed->UnitDesc.view() == "dB" && def->Units.view() == "dB";
        SendEngineMessageIfSetFloat(Header, inDB ? DBToLinear(v) : v);
    } else if (def && def->Units.view() == "-") {
        SendEngineMessage(Header, Controller.OutputValue == 0 ? 1u : 0u);   // inverted switch
    } else {
        SendEngineMessage(Header, static_cast<uint32_t>(RoundValue(Controller.OutputValue)));
    }
}

// Moves a controller along its response table rather than by its value, so a step follows the
// curve. The position is held to 0..255: from position 250, 10 steps end at 255 and the other 5
// are lost. The table must hold 256 values.
void MoveBySteps(tController* Target, int32_t Steps, const tController& Trigger) {
    if (!Target || !Target->CurrentResponseLUT) return;
    const int32_t n = std::clamp(Target->ResponseLUTIndex(true, Target->OutputValue) + Steps, 0, 255);
    SetFollowing(*Target, (*Target->CurrentResponseLUT)[static_cast<size_t>(n)], Trigger, 0);
}

// Works in table positions, not in Hz. Crossovers at positions 100 and 161 give width 61 and
// centre 130, the half being cut off. A high crossover below the low one gives width 0, and if
// either crossover is missing both readouts stay as they are.
void SetCentreAndWidth(tController* Centre, tController* Width, const tController* Low, const tController* High) {
    if (!Low || !High) return;
    const int32_t lo = Low->ResponseLUTIndex(true, Low->OutputValue);
    const int32_t hi = High->ResponseLUTIndex(true, High->OutputValue);
    if (Width) Width->SetOutputValue(true, false, static_cast<float>(std::clamp(hi - lo, 0, 255)));
    if (Centre) Centre->SetOutputValue(true, false, static_cast<float>(std::clamp((hi + lo) / 2, 0, 255)));
}

int32_t CentreSteps(const tController& Controller) {
    return RoundValue(Controller.OutputValue - Controller.PrevOutputValue);
}

// Half the change goes to each edge, so a width change of 10 moves each crossover by 5 positions.
// A small change whose half rounds to 0 still yields one step in its direction; otherwise slow
// turns of the control would do nothing.
int32_t WidthSteps(const tController& Controller) {
    const float change = Controller.OutputValue - Controller.PrevOutputValue;
    const int32_t d = RoundValue(change / 2);
    if (d != 0) return d;
    return change > 0 ? 1 : (change < 0 ? -1 : 0);
}

// A null seed keeps the present curve, so callers may pass the seed of a definition that has none.
// Seed and table are replaced together, because the table must belong to the seed.
void UseResponseSeed(tController* Controller, pResponseSeed Seed) {
    if (!Controller || !Seed) return;
    Controller->CurrentResponseSeed = Seed;
    // The definition's own table lives as long as the definition; any other comes from the
    // shared cache.
    const tControllerLibrary* def = Controller->Lib;
    Controller->CurrentResponseLUT = (def && def->ResponseSeed == Seed && def->ResponseLUT)
                                         ? def->ResponseLUT
                                         : ResponseLUTManager().GetResponseLUT(*Seed);
}

} // namespace dynamics

// Route 0 means no source. The result can also be null when the member channel is not found, so
// callers have to check it.
tChannel* DynamicsRouteChannel(const tConsole* Console, int32_t Route) {
    if (Route == 0 || !Console) return nullptr;
    const tConsole* console = Console;
    tChannel* ch = console->FindChannelID(RouteChannelID(Route));
    // The member counts from 1: with a BussID of 40, member 2 gives channel ID 41. Member 0 stands
    // for the route's own channel.
    const uint8_t member = static_cast<uint8_t>((static_cast<uint32_t>(Route) >> 8) & 0xFF);
    if (ch && AuxOrGroup(RouteType(Route)) && ch->DataRec.StereoMode >= 2 && member != 0)
        return console->FindChannelID(static_cast<uint16_t>(ch->DataRec.BussID + member - 1));
    return ch;
}

// ==== tCompressorModule ====

tCompressorModule::tCompressorModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    // Relies on the base constructor having filled the controller list; a controller added later
    // would not get its pointer here.
    BindControllers();
}

tCompressorModule::~tCompressorModule() = default;

void tCompressorModule::BindControllers() {
    for (tController* c : *this) {
        const uint8_t b = c->ID.Band;
        // The arrays have three entries, so a controller of band 3 or above must not be used as an
        // index and is left unbound.
        const bool banded = b < 3;
        switch (c->ID.Parameter) {
            case ctlOn: OnControl = c; break;
            case ctlMode: MultibandControl = c; break;
            case ctlAllThresholds: AllThresholdsControl = c; break;
            case ctlAllGains: AllGainsControl = c; break;
            case ctlCrossover:
                if (b == 0) LoCrossoverControl = c;
                else if (b == 1) HiCrossoverControl = c;
                break;
            case ctlCentre: CentreFreqControl = c; break;
            case ctlWidth: FreqWidthControl = c; break;
            case ctlBandOn: if (banded) BandOnControl[b] = c; break;
            case ctlRatio: if (banded) RatioControl[b] = c; break;
            case ctlMakeUp: if (banded) GainMakeupControl[b] = c; break;
            case ctlAutoGain: if (banded) AutoGainControl[b] = c; break;
            case ctlThreshold: if (banded) ThresholdControl[b] = c; break;
            case ctlAttack: if (banded) AttackControl[b] = c; break;
            case ctlRelease: if (banded) ReleaseControl[b] = c; break;
            case 24: if (banded) ListenControl[b] = c; break;
            case ctlGRMeter: if (banded) GRMeter[b] = c; break;
            case 48: InMeter[0] = c; break;
            case 52: InMeter[1] = c; break;
            default: break;
        }
    }
}

int32_t tCompressorModule::Mode() const { return MultibandControl ? RoundValue(MultibandControl->OutputValue) : 0; }

tEngineHeader tCompressorModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tModule::GetEngineHeader(ControlID, nSignal);
    // The in switch and the band switches have no engine message of their own here: both are
    // addressed as the band state, which SendBandStates works out from several controllers. An
    // empty header stays untouched, so the callers' tests for it still hold.
    if (!EngineHeaderEmpty(h) && (ControlID.Parameter == ctlOn || ControlID.Parameter == ctlBandOn))
        h.Parameter = ctlBandState;
    return h;
}

bool tCompressorModule::ProcessingActive() const { return On(OnControl); }

void tCompressorModule::BypassNodalProcessor(bool IsBypassed) {
    // The switch keeps its value; processing it again makes SendBandStates combine it with the new
    // flag. The flag therefore has to be stored first.
    NodalByPass = IsBypassed;
    if (OnControl) ProcessOutput(*OnControl);
}

// ---- Controller changes ----

void tCompressorModule::ProcessOutput(tController& Controller) {
    const uint8_t p = Controller.ID.Parameter;
    const uint8_t n = Controller.ID.Band;
    const int32_t mode = Mode();
    // Runs Send once per signal and stops at the first signal without a header. Handlers do their
    // side effects inside it for signal 0 only, so a stereo channel does not apply them twice, and
    // they do not happen at all when signal 0 has no header.
    auto eachSignal = [&](auto&& Send) {
        for (int32_t s = 0; s < nSignals; ++s) {
            const tEngineHeader h = GetEngineHeader(Controller.ID, s);
            if (EngineHeaderEmpty(h)) break;
            Send(h, s);
        }
    };
    switch (p) {
        case ctlOn:
        case ctlBandOn:
        case ctlBandState:
            SendBandStates(Controller);
            if (p == ctlOn)
                if (tChannel* ch = Channel()) UpdateProcessingModulesActive(*ch);
            break;
        case ctlCrossover: ProcessCrossovers(Controller); break;
        case ctlMakeUp: {
            // The all-gains readout follows one band: band 2 in three-band mode, band 0 otherwise.
            // The thresholds below differ, using band 2 in de-esser mode too.
            const int32_t reference = mode == CompressorThreeBand ? 2 : 0;
            eachSignal([&](const tEngineHeader& h, int32_t s) {
                // Only the engine value is limited: a make-up of 45 dB would be sent as 40, while
                // the readout below would get 45.
                SendEngineMessageIfSetFloat(h, DBToLinear(std::min(Controller.OutputValue, MaxMakeUpDB)));
                if (s != 0 || n != reference || !AllGainsControl) return;
                if (FromRecall(Controller)) AllGainsControl->Changes |= chRecall;
                AllGainsControl->SetOutputValue(true, false, Controller.OutputValue);
            });
            break;
        }
        case ctlThreshold: {
            const int32_t reference = mode == CompressorSingleBand ? 0 : 2;
            eachSignal([&](const tEngineHeader& h, int32_t s) {
                SendEngineMessageIfSetFloat(h, DBToLinear(Controller.EngineRangeCheck()));
                if (s != 0) return;
                AutomaticMakeUp(Controller, n);
                if (n == reference && AllThresholdsControl)
                    AllThresholdsControl->SetOutputValue(true, false, Controller.OutputValue);
            });
            break;
        }
        case ctlKnee:
            if (n != 0) break;
            // The header is taken by value because its address is changed below. Band 0's knee
            // serves the whole compressor, so in three-band mode the same value also goes to
            // addresses 1 and 2.
            eachSignal([&](tEngineHeader h, int32_t) {
                const auto v = static_cast<uint32_t>(RoundValue(Controller.OutputValue));
                SendEngineMessage(h, v);
                if (mode != CompressorThreeBand) return;
                for (uint16_t a : {1, 2}) {
                    SetEngineHeaderAddress(h, a);
                    SendEngineMessage(h, v);
                }
            });
            break;
        case ctlRatio:
        case ctlAttack:
        case ctlRelease:
            eachSignal([&](const tEngineHeader& h, int32_t) { SendEngineMessageIfSetFloat(h, Controller.EngineRangeCheck()); });
            break;
        case ctlLink: ProcessLink(Controller); break;
        case ctlAllGains: ProcessAllBands(Controller, GainMakeupControl); break;
        case ctlAllThresholds: ProcessAllBands(Controller, ThresholdControl); break;
        case ctlMode:
            // The curves go first, so that the defaults and the resend in ProcessMultiMode already
            // work with the attack and release curves of the new mode.
            SetTimeCurves();
            ProcessMultiMode();
            break;
        case ctlCentre: ProcessDeEsserCentre(Controller); break;
        case ctlWidth: ProcessDeEsserWidth(Controller); break;
        case ctlDynamicsSafe: {
            tChannel* ch = Channel();
            if (!ch || !NodalType(ID.ChannelType)) break;
            ch->DataRec.SnapshotSafe.set(DynamicsSafeMember, Controller.OutputValue != 0);
            SetNameColour(*ch, 0);
            break;
        }
        default: break;   // automatic gain switches and meters
    }
}

// Works out each band's state from the in switch, the nodal bypass, the listens and the band
// switches. In three-band mode a bypass (1) outranks a listen, and a listen outranks the band
// switch: with only band 1 listened to, bands 0 and 2 get 2 and band 1 gets its own switch state.
// A listen on one band changes what the others get, so all three are sent whichever one changed.
void tCompressorModule::SendBandStates(const tController& Controller) {
    const int32_t mode = Mode();
    // Single band: only the band-0 controllers tell the engine.
    if (mode != CompressorThreeBand && mode != CompressorDeEsser && Controller.ID.Band != 0) return;
    const bool bypassed = !On(OnControl) || NodalByPass;
    bool listening = false;
    for (const tController* l : ListenControl) listening = listening || On(l);
    tControlID id = ID;
    id.Parameter = ctlBandState;
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(id, s);
        if (EngineHeaderEmpty(h)) break;
        if (mode != CompressorThreeBand && mode != CompressorDeEsser) {
            SetEngineHeaderAddress(h, 0);
            SendEngineMessage(h, bypassed ? 1u : 0u);
            continue;
        }
        for (uint16_t a = 0; a < 3; ++a) {
            uint32_t v;
            if (mode == CompressorThreeBand) {
                if (bypassed) v = 1;
                else if (listening && !On(ListenControl[a])) v = 2;
                else v = (BandOnControl[a] && BandOnControl[a]->OutputValue == 0) ? 1 : 0;
            } else if (a < 2) {
                // In de-esser mode bands 0 and 1 do no compression of their own: they get 1, or 2
                // while any listen is on. Band 2 follows the in switch and the bypass.
                v = listening ? 2 : 1;
            } else {
                v = bypassed ? 1 : 0;
            }
            SetEngineHeaderAddress(h, a);
            SendEngineMessage(h, v);
        }
    }
}

void tCompressorModule::ProcessCrossovers(tController& Controller) {
    const int32_t mode = Mode();
    // In de-esser mode a moved crossover first updates the centre and width readouts. In
    // single-band mode nothing is sent, as the crossovers play no part there.
    if (mode == CompressorDeEsser) SetCentreAndWidth(CentreFreqControl, FreqWidthControl, LoCrossoverControl, HiCrossoverControl);
    else if (mode != CompressorThreeBand) return;
    for (int32_t s = 0; s < nSignals; ++s) {
        const tEngineHeader h = GetEngineHeader(Controller.ID, s);
        if (EngineHeaderEmpty(h)) break;
        SendAsModuleBase(Controller, h);
        // The coupling runs once per change, not once per signal, and not on a recall, which would
        // otherwise have one recalled crossover overwrite the other.
        if (s != 0 || mode != CompressorThreeBand || FromRecall(Controller)) continue;
        // The crossovers never cross: the one moved pushes the other along.
        const float v = Controller.OutputValue;
        // Pushes only in the direction of travel: with the high crossover at 5500, raising the low
        // one from 5000 to 6000 sets the high one to 6000. That change is a rise of the high
        // crossover, so it fails the second test and does not push back.
        if (&Controller == LoCrossoverControl && HiCrossoverControl && v > Controller.PrevOutputValue &&
            v > HiCrossoverControl->OutputValue)
            SetFollowing(*HiCrossoverControl, v, Controller, 0);
        else if (&Controller == HiCrossoverControl && LoCrossoverControl && v < Controller.PrevOutputValue &&
                 v < LoCrossoverControl->OutputValue)
            SetFollowing(*LoCrossoverControl, v, Controller, 0);
    }
}

void tCompressorModule::ProcessDeEsserCentre(tController& Controller) {
    // Both crossovers move by the same number of table positions, so the width is kept until one
    // of them reaches an end of its table.
    const int32_t d = CentreSteps(Controller);
    MoveBySteps(HiCrossoverControl, d, Controller);
    MoveBySteps(LoCrossoverControl, d, Controller);
}

void tCompressorModule::ProcessDeEsserWidth(tController& Controller) {
    const int32_t d = WidthSteps(Controller);
    MoveBySteps(LoCrossoverControl, -d, Controller);
    MoveBySteps(HiCrossoverControl, d, Controller);
}

// Adds the change of the all-band control to each band, which keeps the differences between bands:
// going from 0 to 3 takes bands at 1, 2 and 4 to 4, 5 and 7. As it acts on a difference, running
// it twice for one change would move the bands twice.
void tCompressorModule::ProcessAllBands(tController& Controller, std::array<tController*, 3>& Targets) {
    const float d = Controller.OutputValue - Controller.PrevOutputValue;
    for (tController* t : Targets)
        if (t) t->SetFromSurfaceNow(false, t->NextValue + d);
    Controller.Changes &= static_cast<uint16_t>(~chFollowUp);
}

void tCompressorModule::AutomaticMakeUp(const tController& Threshold, int32_t Band) {
    // A resend processes thresholds that have not moved, while PrevOutputValue still holds the
    // value before the last move; without the Resending test that move would be added to the gain
    // again.
    if (Band < 0 || Band > 2 || Resending) return;
    tController* gain = GainMakeupControl[static_cast<size_t>(Band)];
    const tController* automatic = AutoGainControl[static_cast<size_t>(Band)];
    // A copied or recalled threshold leaves the make-up gain alone, since the difference to the
    // previous threshold is then no move by the user.
    if (!gain || !On(automatic) || (Threshold.Changes & (chAutoGain | chModuleCopy | chRecall))) return;
    const tController* ratioControl = RatioControl[static_cast<size_t>(Band)];
    const float ratio = ratioControl ? ratioControl->OutputValue : 1.0f;
    // The ratio is a divisor below, so zero must not get through.
    if (ratio <= 0) return;
    gain->Changes |= chAutoGain;
    // Makes up for what the threshold move takes away: lowering it from -10 to -20 dB at ratio 4
    // adds 10 * 3 / 4 = 7.5 dB. At ratio 1 nothing is added.
    gain->SetFromSurfaceNow(false, (Threshold.PrevOutputValue - Threshold.OutputValue) * (ratio - 1) / ratio +
                                       gain->NextValue);
}

// ---- Links ----

void tCompressorModule::ProcessLink(tController& Controller) {
    const tChannel* ch = Channel();
    // A stereo channel other than an aux or group output takes no link from here: its two signals
    // are linked to each other at the end of ResendControllers.
    if (!ch || (ch->DataRec.StereoMode == 2 && !AuxOrGroup(ID.ChannelType))) return;
    // Changes from the network, a recall or the other end of the link must not reach back to the
    // other channel.
    const bool connectOther = !(Controller.Changes & (chFromNetwork | chRecall | chFollowUp));
    const bool updateOption = (Controller.Changes & chUpdateOption) != 0;
    // The old link goes before the new one is made, because DisconnectLink sends the unlinked
    // route; in the opposite order it would wipe out the new link in the engine.
    DisconnectLink(SingleBits(Controller.PrevOutputValue), connectOther, updateOption);
    const int32_t route = SingleBits(Controller.OutputValue);
    if (route != 0 && !ConnectLink(route, connectOther, updateOption)) Controller.SetOutputValue(true, false, 0.0f);
}

bool tCompressorModule::ConnectLink(int32_t aRoute, bool ConnectOther, bool UpdateOption) {
    const tChannel* own = Channel();
    tChannel* linked = LinkRouteType(RouteType(aRoute)) ? DynamicsRouteChannel(ConsoleOf(*this), aRoute) : nullptr;
    const tController* ownMode = GateModeOf(own);
    const tController* otherMode = GateModeOf(linked);
    // Both channels need a gate-mode switch, and both switches must stand at the same mode; a
    // missing switch counts as no match.
    const bool possible = own && linked && ownMode && otherMode && ownMode->NextValue == otherMode->NextValue;
    if (possible) {
        tController* back = linked->FindController(mtDynamics, 0, ctlLink);
        // The way back holds this channel's ID in the upper 16 bits and zeros below, thus no
        // member offset: ID 0x0105 gives 0x01050000.
        const int32_t backRoute = static_cast<int32_t>(static_cast<uint32_t>(own->DataRec.ID) << 16);
        if (back && SingleBits(back->OutputValue) != backRoute && ConnectOther)
            SetOtherLink(*back, BitsSingle(backRoute), UpdateOption);
    } else {
        aRoute = 0;
    }
    SendLinkRoute(aRoute);
    return possible;
}

void tCompressorModule::DisconnectLink(int32_t aRoute, bool ConnectOther, bool UpdateOption) {
    // For route 0 there is no channel to look up, so only the unlinked route is sent.
    tChannel* linked = LinkRouteType(RouteType(aRoute)) ? DynamicsRouteChannel(ConsoleOf(*this), aRoute) : nullptr;
    tController* back = linked ? linked->FindController(mtDynamics, 0, ctlLink) : nullptr;
    if (back && SingleBits(back->OutputValue) != 0 && ConnectOther) SetOtherLink(*back, 0.0f, UpdateOption);
    SendLinkRoute(0);
}

void tCompressorModule::SendLinkRoute(int32_t aRoute) {
    tEngineHeader h = GetEngineHeader(ID, 0);
    if (EngineHeaderEmpty(h)) return;
    h.Parameter = ctlLink;
    const uint8_t t = ID.ChannelType;
    if ((InputType(t) || NodalType(t)) && StereoModeOf(Channel()) == 2) {
        // The two signals of a stereo channel: each keyed by the other, or by itself.
        const uint16_t c = h.Channel;
        tEngineHeader second = h;
        second.Channel = static_cast<uint16_t>(c + 1);
        // With the pair on engine channels 10 and 11, a link sends 11 to channel 10 and 10 to
        // channel 11; without one each gets its own number. Only whether aRoute is zero matters
        // here.
        SendEngineMessage(h, aRoute != 0 ? c + 1u : c);
        SendEngineMessage(second, aRoute != 0 ? c : c + 1u);
        return;
    }
    const tChannel* linked = LinkSendRouteType(RouteType(aRoute)) ? DynamicsRouteChannel(ConsoleOf(*this), aRoute) : nullptr;
    // Without a linked channel the compressor is keyed by its own engine channel.
    const int32_t engineChannel = linked ? linked->nAudioChannel : h.Channel;
    // Extends the sign to 64 bits, so that a linked channel number of -1 becomes eight bytes of
    // 0xFF.
    const int32_t high = linked ? (engineChannel < 0 ? -1 : 0) : 0;
    std::array<uint8_t, 8> source{};
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first, whatever the byte order of the machine: channel 300 (0x12C) is sent
        // as 0x2C, 0x01 and six zeros.
        source[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(engineChannel) >> (8 * i));
        source[static_cast<size_t>(i + 4)] = static_cast<uint8_t>(static_cast<uint32_t>(high) >> (8 * i));
    }
    SendEngineMessage8(h, source);
}

// ---- Modes ----

void tCompressorModule::SetTimeCurves() {
    const bool deEsser = Mode() == CompressorDeEsser;
    for (size_t b = 0; b < 3; ++b) {
        tController* a = AttackControl[b];
        tController* r = ReleaseControl[b];
        // Outside de-esser mode the definition's own curve comes back, which undoes an earlier
        // de-esser setting. Without a definition the seed is null and the curve stays.
        UseResponseSeed(a, deEsser ? DeEsserAttackSeed() : (a && a->Lib ? a->Lib->ResponseSeed : nullptr));
        UseResponseSeed(r, deEsser ? DeEsserReleaseSeed() : (r && r->Lib ? r->Lib->ResponseSeed : nullptr));
    }
}

void tCompressorModule::SetDefaults(const tController& Trigger) {
    const int32_t mode = Mode();
    if (mode == CompressorDeEsser) {
        // The de-esser works with band 2 alone, so only that band gets dynamics values, and the
        // crossovers mark out its range from 5 to 10 kHz.
        SetIfChanged(ThresholdControl[2], -25, Trigger);
        SetIfChanged(AttackControl[2], 0.005f, Trigger);
        SetIfChanged(ReleaseControl[2], 0.1f, Trigger);
        SetIfChanged(RatioControl[2], 3, Trigger);
        SetIfChanged(LoCrossoverControl, 5000, Trigger);
        SetIfChanged(HiCrossoverControl, 10000, Trigger);
        SetIfChanged(BandOnControl[0], 0, Trigger);
        SetIfChanged(BandOnControl[1], 0, Trigger);
        SetIfChanged(BandOnControl[2], 1, Trigger);
        for (tController* c : GainMakeupControl) SetIfChanged(c, 0, Trigger);
        for (tController* c : AutoGainControl) SetIfChanged(c, 0, Trigger);
        return;
    }
    // The list may not change while it is walked.
    std::vector<tController*> controls(begin(), end());
    for (tController* c : controls) {
        if (!c->Lib || c->Lib->DataType == 3) continue;
        // The in switch, the link and the mode itself survive a mode change; resetting the mode
        // here would undo the change that led to it. The all-band controls are left out because
        // they would shift the bands, and the listens are left to ClearListens.
        switch (c->ID.Parameter) {
            case ctlOn:
            case ctlLink:
            case ctlBandState:
            case ctlAllGains:
            case ctlAllThresholds:
            case ctlMode: continue;
            default: SetIfChanged(c, c->Lib->DefaultValue, Trigger);
        }
    }
    // These must come after the loop, which would otherwise put the definition's defaults back
    // over them.
    if (mode == CompressorThreeBand) {
        SetIfChanged(ReleaseControl[0], 0.7f, Trigger);
        SetIfChanged(RatioControl[0], 2, Trigger);
    }
}

void tCompressorModule::ProcessMultiMode() {
    // A recall or module copy brings its own settings, so the defaults must not overwrite them.
    if (MultibandControl && !(MultibandControl->Changes & (chModuleCopy | chRecall))) SetDefaults(*MultibandControl);
    ClearListens();
    if (MultibandControl)
        for (tController* m : GRMeter) SetIfChanged(m, 255, *MultibandControl);
    ResendControllers();
}

void tCompressorModule::ClearListens() {
    for (tController* l : ListenControl)
        if (l && l->NextValue != 0) l->SetFromSurface(false, 0.0f);
}

// ---- Resend ----

void tCompressorModule::ResendControllers() {
    tModule::ResendControllers();
    const int32_t mode = Mode();
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(ID, s);
        if (EngineHeaderEmpty(h)) break;
        // Set directly, because GetEngineHeader would turn this parameter into the band state.
        h.Parameter = ctlBandOn;
        const uint32_t single = mode == CompressorSingleBand ? 1 : 0;
        SetEngineHeaderAddress(h, 0);
        SendEngineMessage(h, single);
        SetEngineHeaderAddress(h, 1);
        SendEngineMessage(h, single);
        h.Parameter = ctlBandState;
        if (mode == CompressorDeEsser) {
            for (uint16_t a : {1, 0}) {
                SetEngineHeaderAddress(h, a);
                SendEngineMessage(h, 1);
            }
        } else if (mode == CompressorSingleBand) {
            // In single-band mode SendBandStates writes address 0 only, so the other two bands get
            // their state here.
            for (uint16_t a : {1, 2}) {
                SetEngineHeaderAddress(h, a);
                SendEngineMessage(h, 2);
            }
        }
    }

    if (ID.ChannelType == ctNodal && InMeter[0]) {
        // The second input meter takes part only when the module has two signals or more.
        for (tController* m : {GRMeter[0], InMeter[0], nSignals >= 2 ? InMeter[1] : nullptr}) {
            if (!m) continue;
            m->SetMeterID();
            DMAListChangeMeter(*m, m->AudioID);
        }
    }

    // Keeps just the meters of working bands in the list: bands 1 and 2 in three-band mode, band 2
    // alone for the de-esser, neither in single-band mode.
    if (tController* band1 = GRMeter[1]) {
        tController* band2 = GRMeter[2];
        if (mode == CompressorThreeBand) {
            for (tController* m : {band1, band2}) {
                if (!m) continue;
                m->SetMeterID();
                DMAListAddMeter(*m);
            }
        } else {
            DMAListRemoveMeter(*band1);
            if (band2 && mode == CompressorDeEsser) {
                band2->SetMeterID();
                DMAListAddMeter(*band2);
            } else if (band2) {
                DMAListRemoveMeter(*band2);
            }
        }
    }

    // Holds off the automatic make-up gain while the thresholds below are processed again.
    Resending = true;
    std::vector<tController*> controls(begin(), end());
    for (tController* c : controls) {
        if (c->Lib && c->Lib->DataType == 3) continue;
        // The all-band, centre and width controls act on the difference to their previous value,
        // so processing them here would apply the last move again. The mode switch would call this
        // method without end. The listens are already part of the band states that the in and band
        // switches send.
        switch (c->ID.Parameter) {
            case ctlBandState:
            case ctlAllGains:
            case ctlAllThresholds:
            case ctlMode:
            case ctlCentre:
            case ctlWidth: continue;
            default: ProcessOutput(*c);
        }
    }
    Resending = false;

    const uint8_t t = ID.ChannelType;
    // Any route but 0 links the pair crosswise, so 1 is enough. ProcessLink returns early for
    // these channels, which leaves this call to set up their link.
    if ((InputType(t) || NodalType(t)) && StereoModeOf(Channel()) == 2) SendLinkRoute(1);
}

} // namespace zx
