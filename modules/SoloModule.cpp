/*
 * Runs the two solo busses: it keeps the list of active solos, decides what the monitor matrix
 * plays and sends the solo delay and routing to the engine. A solo press enters through
 * ActivateSolo, which updates the list; the first and the last solo switch the "solo clear"
 * controller, and its processing moves the matrix between the solo source and the no-solo source.
 * Modes that change how solos sound (AFL, in-place, width, LCD choice) release the solos first.
 * The in-place flag and the matrix usage live in the session state shared by both modules, while
 * each module owns its sources and its list. Sources must leave the matrix before they are freed.
 */
#include "modules/SoloModule.h"

#include <algorithm>
#include <bitset>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelWidth.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/IOCalls.h"
#include "foundation/MonitorMatrix.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleSurfaceCalls.h"
#include "modules/SnapshotRecallCalls.h"

namespace zx {

namespace {

// Parameters of the solo definition.
constexpr uint8_t ctlNoSoloSource = 0;
// Holds the width of the solo buss in signals; SoloWidthOf reads 0 as stereo.
constexpr uint8_t ctlSoloMode = 2;
// Set while solos are active; setting it to 0 clears them.
constexpr uint8_t ctlSoloModuleSoloClear = 3;
constexpr uint8_t ctlSoloAFL = 4;
constexpr uint8_t ctlSoloSingle = 5;
constexpr uint8_t ctlSoloModuleSoloInPlace = 6;
constexpr uint8_t ctlSoloModuleDelaySwitch = 7;
constexpr uint8_t ctlSoloModuleDelay = 8;
constexpr uint8_t ctlAutoSoloEnabled = 9;
constexpr uint8_t ctlToHeadphones = 15;
constexpr uint8_t ctlToSpeakersOff = 16;
constexpr uint8_t ctlDualSoloLCD = 17;
constexpr uint8_t ctlListenSocket = 18;
constexpr uint8_t ctlOvraSoloRoute = 19;
// Falls back to 0 when the route beside it names no channel.
constexpr uint8_t ctlOvraSoloOn = 20;
constexpr uint8_t ctlSoloTrim = 60;

// Parameters read on other modules: the fader's "sends to faders", the EQ controller the
// ovra solo copies, the control room's "mono", an insert's send and return.
constexpr uint8_t ctlAuxToFaders = 16;
constexpr uint8_t ctlOvraCopied = 129;
constexpr uint8_t ctlCRMono = 74;
constexpr uint8_t ctlInsertReturn = 0;
constexpr uint8_t ctlInsertSend = 254;
// The same number as the insert send, but looked up on the output routing module.
constexpr uint8_t ctlSoloModuleOutputRoute = 254;

// Changes bits read and set here.
constexpr uint16_t chSoloModuleInternal = 0x0010;       // bit 4: a change made by another module
// Set by hand in SwitchMonoStereo, so that its own route changes count as recalled.
constexpr uint16_t chSoloModuleRecalled = 0x0200;       // bit 9: a change by a recall
constexpr uint16_t chSoloModuleByGang = 0x0400;         // bit 10
// Keeps the second and later signals of an output from pushing out the first one in exclusive
// solo.
constexpr uint16_t chFurtherSignal = 0x2000;  // bit 13: a further signal of a multi-signal output

// Picks the meter controllers in ChangeMeters.
constexpr uint8_t dtMeterKind = 3;

int32_t SoloModuleNow() { return TransportState().Timecode.load(); }
bool SoloModuleOn(const tController* c) { return c && c->OutputValue != 0; }
const tConsoleRec& SoloModuleRec() { return ConsoleMapGlobals().ConsoleRec; }
bool Broadcast() { return ConsoleMapGlobals().BroadcastFlag; }
bool DualAFLPFL() { return (SoloModuleRec().ExtraOptions & 0x08) != 0; }
bool SoloRevertsToOutput() { return (SoloModuleRec().MiscOptions & 0x0040) != 0; }
bool SoloAssignsAuxToFaders() { return (SoloModuleRec().InputAssignment & 0x04) != 0; }
bool AuxToFadersIncludesGroups() { return (SoloModuleRec().MoreMiscOptions & 0x02) != 0; }
bool SoloModuleIsInputType(uint8_t t) { return t >= 1 && t <= 4; }
bool IsOutputType(uint8_t t) { return t == ctAuxOutputs || t == ctGroupOutputs || t == ctMatrixOutputs; }

// Routes are stored as raw integer bits in a float controller, so they must be read with
// SingleBits, not converted as numbers. No controller reads as no route.
int32_t SoloModuleRouteOf(const tController* c) { return c ? SingleBits(c->OutputValue) : 0; }
// The channel ID in the high word of a route controller's bits.
uint16_t RouteChannelID(const tController* c) {
    // Goes through unsigned so the shift brings in zeros: bits 0x05010000 give ID 0x0501.
    return static_cast<uint16_t>(static_cast<uint32_t>(SoloModuleRouteOf(c)) >> 16);
}
// The reverse of RouteChannelID with an empty low word. ID 0 gives 0, meaning no route.
float SoloModuleRouteValue(uint16_t ChannelID) {
    return BitsSingle(static_cast<int32_t>(static_cast<uint32_t>(ChannelID) << 16));
}

// Gives null for no channel, no fader or a fader module of another type, so callers need one test.
tFaderModule* FaderOf(tChannel* ch) { return ch ? dynamic_cast<tFaderModule*>(ch->FaderModule) : nullptr; }

// A buss channel stands for the output it belongs to.
tChannel* OwnerChannel(tChannel* ch) {
    // May give null for a buss whose output is not found; AutoSoloListed accepts that and answers
    // false.
    if (!ch || ch->ChannelGroup() != ctBusses) return ch;
    tConsole* console = Console();
    return console ? console->FindChannelID(ch->DataRec.BussID) : nullptr;
}

// Every channel of the groups whose type passes Wanted.
template <class P, class F> void ForEachChannelOf(P Wanted, F Visit) {
    // Wanted is asked once per group with the group's ID, and Visit gets that ID as the channel
    // type. Without a console nothing is visited.
    tConsole* console = Console();
    if (!console) return;
    for (tGroup* g : *console)
        if (Wanted(g->ID))
            for (tChannel* ch : *g) Visit(*ch, g->ID);
}

// An assigned input of 0 means the leg has no place in the matrix; one placed leg is enough to
// count as connected.
bool Connected(const tAudioSource* s) {
    if (!s) return false;
    for (tFeedMatrix* f : *s)
        if (f->AssignedInput != 0) return true;
    return false;
}

// The control room's monitor matrix; without one a solo is only not heard. A source leaves
// the matrix that holds it: while a console is freed the running session may be another.
tMonitorMatrix* HoldingMatrix(const tAudioSource& Source) {
    return Source.ConnectedMatrix ? Source.ConnectedMatrix : MonitorMatrix();
}
// Connecting uses the running session's matrix, disconnecting the one that holds the source. The
// two can differ while a console is being freed.
void MatrixConnect(tAudioSource& Source, bool Connect) {
    if (tMonitorMatrix* m = Connect ? MonitorMatrix() : HoldingMatrix(Source)) m->ConnectSource(Source, Connect);
}
void MatrixSendNodes(int32_t nInput, int32_t nOutputStart, int32_t OutputStereoMode, bool ForceMono) {
    if (tMonitorMatrix* m = MonitorMatrix()) m->SendMatrixNodes(nInput, nOutputStart, OutputStereoMode, ForceMono);
}
void MatrixForget(tAudioSource& Source) {
    if (tMonitorMatrix* m = HoldingMatrix(Source)) m->ForgetSource(Source);
}

// A set "solo clear" released: the module switches its solos off.
void ReleaseSoloClear(tSoloModule* m) {
    // Takes null, so callers can pass SoloModuleAt directly. The input of 0 reaches
    // ProcessSoloClear, which empties the list.
    if (m && m->SoloClearControl) m->SoloClearControl->DirectInput(SoloModuleNow(), 0.0f);
}

} // namespace

// ==== Console-wide state ====

tSoloState& SoloState() { return Session().Part<tSoloState>(); }
tListenerList<>& SoloInPlaceChanged() { return SoloState().SoloInPlaceChanged; }
tListenerList<>& OvraSoloChanged() { return SoloState().OvraSoloChanged; }
tListenerList<>& SoloAFLChanged() { return SoloState().SoloAFLChanged; }

// Null for an index other than 0 and 1, for an empty slot and for a module of another type;
// callers test the result.
tSoloModule* SoloModuleAt(int32_t k) {
    if (k != 0 && k != 1) return nullptr;
    return dynamic_cast<tSoloModule*>(ModuleRefs().SoloModules[static_cast<size_t>(k)]);
}

int32_t SoloMaxSignals(int32_t k, int32_t B, int32_t SoloEngineBuss, int32_t FirstEngineChannel) {
    // The first solo has eight signals unless the busses run out. With 64 busses and the solo buss
    // at 56, 54 < 56 leaves 64 - 56 - 2 = 6; with it at 54 the full 8 fit.
    if (k == 0) return (B - 10 < SoloEngineBuss) ? B - SoloEngineBuss - 2 : 8;
    // The second solo takes up to six: with 64 busses and first channel 62, 58 < 62 leaves 2.
    return (B - 6 < FirstEngineChannel) ? B - FirstEngineChannel : 6;
}

// Turns the mode value into a usable width: 0 becomes 2, and the result lies between 1 and
// MaxSoloWidth.
int32_t SoloWidthOf(float SoloMode) {
    int32_t w = RoundValue(SoloMode);
    if (w == 0) w = 2;
    return std::clamp<int32_t>(w, 1, MaxSoloWidth);
}

// ==== Creation ====

tSoloModule::tSoloModule(tChannel* Channel, const tControlID& aID) : tModule(Channel, aID) {
    // MaxSignals comes first because the mode controller's starting value is limited by it, and
    // the fields must be bound before that value can be set.
    const int32_t B = BusModeBussCount(Session().ConsoleType, SoloModuleRec().BussingMode);
    const int32_t first = Channel ? Channel->nAudioChannel : 0;
    MaxSignals = SoloMaxSignals(SoloIndex(), B, ConsoleMapGlobals().SoloEngineBuss, first);
    BindControllers();
    if (SoloModeControl && Channel)
        SoloModeControl->SetOutputValue(true, true,
                                        static_cast<float>(std::min<int32_t>(MaxSignals, Channel->DataRec.StereoMode)));
    // Solo 1 shows on the LCD without dual AFL/PFL, solo 2 with it.
    if (DualSoloLCDControl && DualAFLPFL() == (SoloIndex() == 1)) {
        // Written directly, with current, next, previous and output values equal, so the
        // controller starts settled on 1 and no processing runs during creation.
        tController& d = *DualSoloLCDControl;
        d.Value = d.NextValue = d.DBValue = d.NextDBValue = d.OutputValue = d.PrevOutputValue = 1.0f;
    }
    ChangeMeters(*this);
}

// Takes the module out of the shared references first, so SoloModuleAt no longer returns it, then
// removes its sources from the matrix before the members are freed.
tSoloModule::~tSoloModule() {
    for (tModule*& m : ModuleRefs().SoloModules)
        if (m == this) m = nullptr;
    // The monitor matrix only refers to the sources; it must not keep them once they go.
    // The headphone sockets keep their routes: the console cannot be walked while one of
    // its channels is being freed.
    for (tAudioSource* s : {AudioSources[0].get(), AudioSources[1].get(), ListenSource.get()})
        if (Connected(s)) MatrixForget(*s);
}

// Looks the controllers up by the module's own band. A field may be null when the definition lacks
// the parameter, and its users test for that.
void tSoloModule::BindControllers() {
    const uint8_t b = ID.Band;
    SoloTrimControl = FindController(b, ctlSoloTrim);
    SoloClearControl = FindController(b, ctlSoloModuleSoloClear);
    SoloAFLControl = FindController(b, ctlSoloAFL);
    SoloInPlaceControl = FindController(b, ctlSoloModuleSoloInPlace);
    SoloSingleControl = FindController(b, ctlSoloSingle);
    SoloModeControl = FindController(b, ctlSoloMode);
    AutoSoloEnabledControl = FindController(b, ctlAutoSoloEnabled);
    NoSoloSourceControl = FindController(b, ctlNoSoloSource);
    ToHeadphonesControl = FindController(b, ctlToHeadphones);
    ToSpeakersOffControl = FindController(b, ctlToSpeakersOff);
    DelayControl = FindController(b, ctlSoloModuleDelay);
    DelaySwitchControl = FindController(b, ctlSoloModuleDelaySwitch);
    DualSoloLCDControl = FindController(b, ctlDualSoloLCD);
    ListenSocketControl = FindController(b, ctlListenSocket);
    OvraSoloRouteControl = FindController(b, ctlOvraSoloRoute);
    OvraSoloOnControl = FindController(b, ctlOvraSoloOn);
}

// The partner buss: index 0 gives 1 and 1 gives 0. Null when the console has only one solo module.
tSoloModule* tSoloModule::Other() const { return SoloModuleAt(1 - SoloIndex()); }

// ==== Overrides ====

tEngineHeader tSoloModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tModule::GetEngineHeader(ControlID, nSignal);
    // The solo trim is the input trim of the solo channel.
    if (ControlID.Parameter == ctlSoloTrim && !EngineHeaderEmpty(h)) {
        // An empty header stays empty; only a valid one is redirected.
        h.Module = 1;
        h.Parameter = 1;
    }
    return h;
}

// The result signal is also reported under module 1, in line with the redirected trim.
tEngineHeader tSoloModule::ResultSignalID() const {
    tEngineHeader h = tModule::ResultSignalID();
    if (!EngineHeaderEmpty(h)) h.Module = 1;
    return h;
}

// The solo source is rebuilt before anything is sent, because it takes its width and routes from
// the channel's present state. Only controllers whose processing restores engine or matrix state
// are run again; the solo switches are left out.
void tSoloModule::ResendControllers() {
    BuildSoloSource();
    tModule::ResendControllers();
    for (tController* c : {SoloTrimControl, SoloAFLControl, DelayControl, NoSoloSourceControl})
        if (c) ProcessOutput(*c);
    // Broadcast consoles keep the headphone sockets' own routes.
    if (!Broadcast()) ConnectHeadphones(true);
    ConnectListenMatrix();
}

// Dispatches by parameter. Settings shared by both busses are copied to the partner with a
// local-only SetOutputValue.
void tSoloModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    switch (c.ID.Parameter) {
        case ctlNoSoloSource: ProcessNoSoloSource(); break;
        case ctlSoloMode: ProcessSoloMode(c); break;
        case ctlSoloModuleSoloClear: ProcessSoloClear(c); break;
        case ctlSoloAFL:
            // Active solos are released before the coefficients change between AFL and PFL, so
            // none is heard switching over.
            ReleaseSoloClear(this);
            SetSoloAFL();
            break;
        case ctlSoloSingle:
            // Exclusive solos and auto-solo exclude each other.
            if (SoloModuleOn(&c) && AutoSoloEnabledControl) AutoSoloEnabledControl->NonSurfaceInput(SoloModuleNow(), 0.0f);
            break;
        case ctlAutoSoloEnabled:
            if (SoloModuleOn(&c) && SoloSingleControl) SoloSingleControl->NonSurfaceInput(SoloModuleNow(), 0.0f);
            break;
        case ctlSoloModuleSoloInPlace: ProcessSoloInPlace(c); break;
        case ctlSoloModuleDelaySwitch: ProcessDelaySwitch(c); break;
        case ctlSoloModuleDelay:
            // Outside broadcast both busses use one delay, so the partner's controller has to show
            // the same value.
            if (!Broadcast())
                if (tSoloModule* o = Other(); o && o->DelayControl)
                    o->DelayControl->SetOutputValue(true, true, c.OutputValue);
            SendDelay();
            break;
        // Connecting the current source again makes SetMatrixNodes run, which is where the
        // headphone nodes are sent.
        case ctlToHeadphones: SetMatrixInputs(CurrentSource); break;
        case ctlToSpeakersOff:
            if (Broadcast()) {
                // With no solo active there is nothing to move; the next solo reads the switch
                // itself.
                if (ActiveSolos.Count() > 0) {
                    CallSwitchMatrixUsage();
                    SetMatrixInputs(SoloModuleOn(&c) ? NoSoloSource() : SoloSource());
                }
            } else if (c.OutputValue != 0) {
                // Only broadcast consoles keep the solo off the speakers.
                c.SetOutputValue(true, true, 0.0f);
            }
            break;
        case ctlDualSoloLCD:
            ReleaseSoloClear(SoloModuleAt(0));
            ReleaseSoloClear(SoloModuleAt(1));
            // The two LCD choices are complements: 1 here makes the partner 0, and 0 makes it 1.
            if (tSoloModule* o = Other(); o && o->DualSoloLCDControl)
                o->DualSoloLCDControl->SetOutputValue(true, true, 1.0f - c.OutputValue);
            SetSoloAFL();
            break;
        case ctlListenSocket: {
            tConsole* console = Console();
            const uint16_t id = RouteChannelID(&c);
            // A route of 0 or an unknown channel ends the listening.
            SetListenSocket(console && id != 0 ? console->FindChannelID(id) : nullptr);
            break;
        }
        case ctlOvraSoloRoute:
        case ctlOvraSoloOn: ProcessOvraSolo(); break;
        case ctlSoloTrim: tModule::ProcessOutput(c); break;
        default: break;
    }
}

// ==== Solo presses ====

void tSoloModule::ActivateSolo(tController& Solo) {
    // The mutes are sent after the list and the count are up to date, since they depend on which
    // inputs are soloed. A press that changes no input solo in place sends none.
    bool resendMutes = false;
    if (Solo.OutputValue != 0) SoloSwitchedOn(Solo, resendMutes);
    else SoloSwitchedOff(Solo, resendMutes);
    if (resendMutes) SetInPlaceMutes();
}

// Adds a solo to the list after clearing others in exclusive mode. The first solo also raises
// "solo clear" and starts the automatic solos.
void tSoloModule::SoloSwitchedOn(tController& S, bool& ResendMutes) {
    // A solo already listed stays where it is.
    if (ActiveSolos.IndexOf(&S) >= 0) return;
    const bool single = SoloModuleOn(SoloSingleControl);
    const bool internal = (S.Changes & chSoloModuleInternal) != 0;
    const uint8_t ct = S.ID.ChannelType;
    // Exclusive: the new solo replaces the others, the last first. Internal changes, the
    // further signals of an output and a ganged insert-rack band solo leave them.
    const bool gangedBand = S.ID.Module == mtCargoRack && (S.Changes & chSoloModuleByGang);
    if (single && !internal && !(S.Changes & chFurtherSignal) && !gangedBand) {
        // Works on a copy, because switching a solo off takes it out of ActiveSolos during the
        // loop.
        std::vector<tController*> solos;
        for (tController* c : ActiveSolos) solos.push_back(c);
        for (auto it = solos.rbegin(); it != solos.rend(); ++it) {
            tController* c = *it;
            // Switching off one solo may have removed others with it, so each is looked up again
            // before use.
            if (ActiveSolos.IndexOf(c) < 0) continue;
            // The internal mark lets SoloSwitchedOff see that the user did not press this one, so
            // a remembered output solo is not forgotten.
            c->Changes |= chSoloModuleInternal;
            c->DirectInput(SoloModuleNow(), 0.0f);
        }
    }
    // Remembers the output solo so that "Solo reverts to Output" can bring it back after an input
    // solo has replaced it.
    if (single && IsOutputType(ct) && !internal) LastOutputSoloControl = &S;
    // Must come before "solo clear" is set: ProcessSoloClear resets a value above the number of
    // solos, and 1 > 0 would cancel it at once.
    ActiveSolos.Add(&S);
    if (ActiveSolos.Count() == 1) {
        if (SoloClearControl) SoloClearControl->DirectInput(SoloModuleNow(), 1.0f);
        // A solo of a channel in the auto-solo list does not start the others; only one from
        // outside the list does.
        if (SoloModuleOn(AutoSoloEnabledControl) && !AutoSoloListed(S.GetChannel())) ActivateSoloSafe();
    }
    // InputsSoloedCount counts input solos made while solo-in-place is on; SoloSwitchedOff counts
    // down under the same condition.
    if (SoloModuleIsInputType(ct) && SoloState().SoloInPlaceActive) {
        ++InputsSoloedCount;
        ResendMutes = true;
    }
}

// Removes a solo and works out whether it was the last that matters. If so it drops "solo clear",
// which ends any solos still listed, and may then restore the remembered output solo.
void tSoloModule::SoloSwitchedOff(tController& S, bool& ResendMutes) {
    // A solo this bus never listed changes nothing here.
    if (!ActiveSolos.Extract(&S)) return;
    const uint8_t ct = S.ID.ChannelType;
    if (SoloModuleIsInputType(ct) && SoloState().SoloInPlaceActive) {
        InputsSoloedCount = std::max(InputsSoloedCount - 1, 0);
        ResendMutes = true;
    }
    tChannel* ch = S.GetChannel();
    // Nothing left but the output's own further signals, or only automatic solos.
    bool noneLeft = ActiveSolos.Count() == 0;
    // A stereo aux lists two controllers: when the first goes off, 1 = 2 - 1 remains, and that
    // leftover counts as none.
    if (!noneLeft && (ct == ctAuxOutputs || ct == ctGroupOutputs) && ch &&
        ActiveSolos.Count() == ch->DataRec.StereoMode - 1)
        noneLeft = true;
    // When a solo from outside the auto-solo list ends and the rest belong to listed channels,
    // those were only accompanying it and end too.
    if (!noneLeft && SoloModuleOn(AutoSoloEnabledControl) && !AutoSoloListed(ch)) {
        noneLeft = true;
        for (tController* c : ActiveSolos)
            if (!AutoSoloListed(OwnerChannel(c->GetChannel()))) noneLeft = false;
    }
    if (!noneLeft) return;

    const bool internal = (S.Changes & chSoloModuleInternal) != 0;
    const bool single = SoloModuleOn(SoloSingleControl);
    // Released by the user, the output is no longer the one to revert to.
    if (!internal && single && LastOutputSoloControl == &S) LastOutputSoloControl = nullptr;
    // ProcessSoloClear sets LastOutputSoloControl to null on release, so it is saved here and put
    // back below.
    tController* keep = LastOutputSoloControl;
    if (SoloModuleOn(SoloClearControl)) {
        SoloClearControl->Changes |= chSoloModuleInternal;
        SoloClearControl->DirectInput(SoloModuleNow(), 0.0f);
        LastOutputSoloControl = keep;
    }
    // "Solo reverts to Output": the output soloed before the input comes back.
    if (internal || !single || !SoloRevertsToOutput() || !keep || !SoloModuleIsInputType(ct)) return;
    // Sent as a non-surface input without the internal mark, so it passes through SoloSwitchedOn
    // like a user's solo and is remembered again.
    keep->NonSurfaceInputToAll(SoloModuleNow(), 1.0f);
    tChannel* aux = OwnerChannel(keep->GetChannel());
    if (aux && aux->ChannelGroup() == ctAuxOutputs && SoloAssignsAuxToFaders())
        if (tController* toFaders = aux->FindController(mtFader, 0, ctlAuxToFaders)) {
            // Marked internal, since it follows from the solo and is not a press of its own. The
            // value is 3 when groups are included and 1 when not.
            toFaders->Changes |= chSoloModuleInternal;
            toFaders->SurfaceInput(SoloModuleNow(), AuxToFadersIncludesGroups() ? 3.0f : 1.0f);
        }
}

// Solos the auto-solo channels that are marked for this buss in their solo-safe value and not
// soloed yet.
void tSoloModule::ActivateSoloSafe() {
    // Bit value 1 belongs to the first solo and 2 to the second, so a solo-safe value of 3 serves
    // both.
    const int32_t bit = SoloIndex() == 0 ? 1 : 2;
    for (tChannel* ch : ModuleSurfaceCalls().AutoSoloListChannels(*this)) {
        tFaderModule* f = FaderOf(ch);
        if (!f || !f->SoloControl || !f->SoloSafeControl) continue;
        if ((RoundValue(f->SoloSafeControl->OutputValue) & bit) == 0 || f->SoloControl->OutputValue != 0) continue;
        // Without the mark an exclusive solo mode would clear the solo that started this, and each
        // automatic one would replace the one before.
        f->SoloControl->Changes |= chSoloModuleInternal;
        f->SoloControl->NonSurfaceInputToAll(SoloModuleNow(), 1.0f);
    }
}

// Asks for the list afresh on every call, so a change to it takes effect at once. A null channel
// is never listed.
bool tSoloModule::AutoSoloListed(const tChannel* Channel) const {
    if (!Channel) return false;
    const std::vector<tChannel*> listed = ModuleSurfaceCalls().AutoSoloListChannels(*this);
    return std::find(listed.begin(), listed.end(), Channel) != listed.end();
}

void tSoloModule::ClearSolos() {
    // A copy again, walked from the last to the first, because the list shrinks while solos are
    // switched off.
    std::vector<tController*> solos;
    for (tController* c : ActiveSolos) solos.push_back(c);
    for (auto it = solos.rbegin(); it != solos.rend(); ++it) {
        tController* c = *it;
        if (ActiveSolos.IndexOf(c) < 0) continue;
        if (c->OutputValue != 0) {
            // Its module takes it out through ActivateSolo.
            c->Changes |= chSoloModuleInternal;
            c->DirectInput(SoloModuleNow(), 0.0f);
        }
        // Handles an entry still listed with its value at 0, one whose module did not take it out.
        // It is removed here with the same count rule as SoloSwitchedOff.
        if (c->OutputValue == 0 && ActiveSolos.Extract(c) && SoloModuleIsInputType(c->ID.ChannelType) &&
            SoloState().SoloInPlaceActive)
            InputsSoloedCount = std::max(InputsSoloedCount - 1, 0);
    }
    // An empty list sets the count right even if the in-place mode changed while solos were on.
    if (ActiveSolos.Count() == 0) InputsSoloedCount = 0;
}

// Every input is sent, not just the soloed ones: a solo in place changes the mute of the others.
void tSoloModule::SetInPlaceMutes() {
    ForEachChannelOf(SoloModuleIsInputType, [](tChannel& ch, uint8_t) {
        if (tFaderModule* f = FaderOf(&ch)) f->SendMute();
    });
}

bool tSoloModule::SoloInPlaceActive() const { return SoloState().SoloInPlaceActive; }

int32_t tSoloModule::InputsSoloed() const { return InputsSoloedCount; }

// A channel with several soloed signals appears once, in the order of its first solo.
std::vector<tChannel*> tSoloModule::ActiveSoloChannels() const {
    std::vector<tChannel*> channels;
    for (tController* c : ActiveSolos)
        if (tChannel* ch = c->GetChannel(); ch && std::find(channels.begin(), channels.end(), ch) == channels.end())
            channels.push_back(ch);
    return channels;
}

// Drops references to a module that is going away, without switching its solos. The loop runs
// backwards so that removing an entry does not shift those still to be visited.
void tSoloModule::ForgetModule(const tModule& Module) {
    for (int32_t i = ActiveSolos.Count() - 1; i >= 0; --i)
        if (ActiveSolos.Items(i)->Parent == &Module) ActiveSolos.Extract(ActiveSolos.Items(i));
    if (LastOutputSoloControl && LastOutputSoloControl->Parent == &Module) LastOutputSoloControl = nullptr;
    if (ListenSocket && Module.Channel() == ListenSocket) ListenSocket = nullptr;
}

// ==== Controller processing ====

void tSoloModule::ProcessNoSoloSource() {
    if (ListenSocket) SetListenSocket(nullptr);
    tModule* cr = ModuleRefs().ControlRoomModule;
    const bool crSources = cr && cr->AnySourceSelected();
    const bool matrixToSolo = SoloState().MatrixSwitchedToSolo;
    // A solo in place does not use the solo buss, so the no-solo source may play during it as if
    // nothing were soloed.
    const bool quiet = ActiveSolos.Count() == 0 || SoloState().SoloInPlaceActive;
    if (!matrixToSolo && quiet && !crSources)
        if (tAudioSource* s = NoSoloSource(); s && CurrentSource == s) {
            // The old source leaves the matrix before BuildNoSoloSource frees it. CurrentSource is
            // cleared so that the rebuild does not connect the new one by itself.
            MatrixConnect(*s, false);
            CurrentSource = nullptr;
        }
    // The route is also kept in the channel record, so it must be written whether or not the
    // source is heard now.
    if (tChannel* ch = Channel()) ch->DataRec.InputRoute = SoloModuleRouteOf(NoSoloSourceControl);
    BuildNoSoloSource();
    if (!matrixToSolo && !crSources && quiet) SetMatrixInputs(NoSoloSource());
}

void tSoloModule::ProcessSoloMode(tController& Controller) {
    tController& c = Controller;
    tConsole* console = Console();
    // On a broadcast console the second solo is at most stereo; otherwise the console's surround
    // width sets the bound.
    const int32_t widest = (SoloIndex() == 1 && Broadcast()) ? 2 : (console ? console->MaxSurroundMode() : 2);
    const int32_t limit = std::min(MaxSignals, widest);
    // Done first, because SwitchMonoStereo below reads the width from this controller: a value of
    // 8 under a limit of 6 becomes 6.
    if (c.OutputValue > static_cast<float>(limit)) c.SetOutputValue(true, false, static_cast<float>(limit));
    // A recalled width can leave inputs still routed from the solo channel, so these are unrouted
    // before the channel changes.
    if ((c.Changes & chSoloModuleRecalled) && console)
        if (tChannel* ch = Channel()) UnrouteInputsUsingSolo(*console, ch->DataRec.ID);
    SwitchMonoStereo();
    SetMatrixInputs(NoSoloSource());
    SetSoloAFL();
}

// Setting the switch brings the solo source into the monitor, releasing it brings back the no-solo
// source and clears the list. The matrix is moved before the solos go.
void tSoloModule::ProcessSoloClear(tController& Controller) {
    tController& c = Controller;
    float v = c.OutputValue;
    // The switch cannot be set with no solo active: 1 > 0 puts it back to 0, and the release path
    // below runs.
    if (v > static_cast<float>(ActiveSolos.Count())) {
        c.SetOutputValue(true, true, 0.0f);
        v = 0;
    }
    if (ListenSocket) SetListenSocket(nullptr);
    // With the solo kept off the speakers or working in place, the monitor matrix stays as it is.
    if (!SoloModuleOn(ToSpeakersOffControl) && !SoloModuleOn(SoloInPlaceControl)) {
        CallSwitchMatrixUsage();
        if (Broadcast()) {
            if (ActiveSolos.Count() > 0) SetMatrixInputs(SoloSource());
        } else {
            SetMatrixInputs(v == 0 ? NoSoloSource() : SoloSource());
        }
    }
    // Both busses show the in-place warning, since they share the mode.
    const bool flash = SoloModuleOn(SoloInPlaceControl);
    for (int32_t k = 0; k < 2; ++k)
        if (tSoloModule* m = SoloModuleAt(k); m && m->SoloInPlaceControl) m->SoloInPlaceControl->SetFlashing(flash);
    if (v == 0) {
        // A full clear also forgets the output to revert to. SoloSwitchedOff saves it beforehand
        // when it needs it.
        LastOutputSoloControl = nullptr;
        ClearSolos();
    }
}

// Solos are released while SoloInPlaceActive still has its old value, so the input count goes down
// by the rule it went up by. Only then does the shared flag change.
void tSoloModule::ProcessSoloInPlace(tController& Controller) {
    const float v = Controller.OutputValue;
    ReleaseSoloClear(SoloModuleAt(0));
    ReleaseSoloClear(SoloModuleAt(1));
    // Both busses share the switch.
    if (tSoloModule* o = Other(); o && o->SoloInPlaceControl) o->SoloInPlaceControl->SetOutputValue(true, true, v);
    SoloState().SoloInPlaceActive = v != 0;
    SetSoloAFL();
    // Runs again under the new mode to set the flashing and choose the source; the value is 0
    // after the release above.
    if (SoloClearControl) ProcessSoloClear(*SoloClearControl);
    // Gives the matrix back to the control room if it is still switched to solo although none is
    // active.
    if (ActiveSolos.Count() == 0 && SoloState().MatrixSwitchedToSolo) {
        if (tModule* cr = ModuleRefs().ControlRoomModule) cr->SwitchMatrixUsage(false);
        SoloState().MatrixSwitchedToSolo = false;
    }
    SoloInPlaceChanged().Announce();
}

void tSoloModule::ProcessDelaySwitch(tController& Controller) {
    tController& c = Controller;
    // The delay must be available for all signals it would cover: 16 outside broadcast, otherwise
    // the buss's own. If it is not, the switch goes back and nothing is sent.
    if (!CheckDelayAvailable(c, Broadcast() ? MaxSignals : 16)) {
        c.SetOutputValue(true, false, c.PrevOutputValue);
        return;
    }
    if (!Broadcast())
        if (tSoloModule* o = Other(); o && o->DelaySwitchControl)
            o->DelaySwitchControl->SetOutputValue(true, true, c.OutputValue);
    SendDelay();
}

// Off restores the channel's defaults; on copies the routed buss. On without a route cannot work,
// so the switch goes back off. Listeners are told either way.
void tSoloModule::ProcessOvraSolo() {
    if (!SoloModuleOn(OvraSoloOnControl) || OvraSoloBussID() != 0) ActivateOvraSolo(SoloModuleOn(OvraSoloOnControl));
    else OvraSoloOnControl->SetOutputValue(true, false, 0.0f);
    OvraSoloChanged().Announce();
}

// ==== AFL/PFL and width ====

void tSoloModule::SetSoloAFL() {
    const bool dual = DualAFLPFL();
    const int32_t k = SoloIndex();
    const bool pfl = !SoloModuleOn(SoloAFLControl);
    // The LCD value names a buss: 1 makes the choice 1 when run for the second module and 0 for
    // the first.
    const float choice = (DualSoloLCDControl && RoundValue(DualSoloLCDControl->OutputValue) == k) ? 1.0f : 0.0f;
    auto wanted = [](uint8_t t) { return (t >= 1 && t <= 7) || t == ctMatrixOutputs; };
    ForEachChannelOf(wanted, [&](tChannel& ch, uint8_t t) {
        tFaderModule* f = FaderOf(&ch);
        if (!f) return;
        if (dual && f->SoloChoiceControl) f->SoloChoiceControl->SetOutputValue(true, false, choice);
        // Buss channels get the choice but no coefficients of their own.
        if (t != ctBusses) f->SetSoloCoefficients(k, pfl);
        if (f->SoloControl) f->SoloControl->StoreTallyOutput(false);
    });
    if (dual) SoloAFLChanged().Announce();
}

// Changes the width of the solo buss: solos and listening end, routes are saved and cleared, the
// width is set, the source rebuilt and the routes put back where they still fit. Putting them back
// before the width changes would claim sockets for the old number of signals.
void tSoloModule::SwitchMonoStereo() {
    tChannel* ch = Channel();
    if (!ch) return;
    if (ListenSocket) SetListenSocket(nullptr);
    const int32_t width = SoloWidthOf(SoloModeControl ? SoloModeControl->OutputValue : 2.0f);
    ReleaseSoloClear(SoloModuleAt(0));
    ReleaseSoloClear(SoloModuleAt(1));

    // The route changes below count as recalls.
    bool& recalling = ControllerSettings().BulkUpdate;
    // Saved and put back at the end, since this may run inside a larger recall that has set the
    // flag already.
    const bool wasRecalling = recalling;
    recalling = true;
    tController* insertSend = ch->FindController(mtInsert, 0, ctlInsertSend);
    tController* insertReturn = ch->FindController(mtInsert, 0, ctlInsertReturn);
    const int32_t sendRoute = SoloModuleRouteOf(insertSend), returnRoute = SoloModuleRouteOf(insertReturn);
    // A route other than 0 proves that the controller exists, so it needs no null test here or
    // below.
    if (sendRoute != 0) insertSend->Changes |= chSoloModuleRecalled;
    if (returnRoute != 0) insertReturn->Changes |= chSoloModuleRecalled;
    // Copied by value, because ClearRoutes empties the socket list.
    std::vector<int32_t> outputs;
    if (ch->OutputSockets)
        for (int32_t k = 0; k < ch->OutputSockets->Count(); ++k) outputs.push_back(ch->OutputSockets->Items(k));
    ClearRoutes(*ch);

    // Set before BuildSoloSource, which takes the source's width from here, and before the resend,
    // which loops over nSignals.
    ch->DataRec.StereoMode = static_cast<uint8_t>(width);
    for (tModule* m : *ch) m->nSignals = width;
    BuildSoloSource();

    tConsole* console = Console();
    // A wider buss needs more neighbouring sockets. A route that was free at width 2 may collide
    // at width 6, and it is then left cleared.
    auto free = [&](int32_t Route) { return !console || console->OutputSocketUser(Route, width) == 0; };
    if (sendRoute > 0 && free(sendRoute)) insertSend->SetFromSurfaceNow(false, BitsSingle(sendRoute));
    if (returnRoute != 0) insertReturn->SetFromSurfaceNow(false, BitsSingle(returnRoute));
    if (tController* routing = ch->FindController(mtOutputRouting, 0, ctlSoloModuleOutputRoute))
        for (int32_t route : outputs)
            if (route > 0 && free(route)) routing->SetFromSurfaceNow(false, BitsSingle(route));

    // Every module of the channel resends, because each now has a different number of signals.
    for (int32_t i = 0; i < ch->Count(); ++i) ch->Items(i)->ResendControllers();
    recalling = wasRecalling;
    ChangeMeters(*this);
    if (ch->OutputModule) ChangeMeters(*ch->OutputModule);
}

// Points the meters at the right engine signals after creation or a width change. The new meter ID
// is set first, and the resulting audio ID is then given to the list.
void tSoloModule::ChangeMeters(tModule& Module) {
    for (tController* c : Module) {
        if (!c->Lib || c->Lib->DataType != dtMeterKind) continue;
        c->SetMeterID();
        DMAListChangeMeter(*c, c->AudioID);
    }
}

// ==== Sources and the monitor matrix ====

void tSoloModule::RebuildSource(size_t Index, tChannel* From) {
    std::unique_ptr<tAudioSource>& slot = AudioSources[Index];
    const bool wasCurrent = slot && CurrentSource == slot.get();
    if (wasCurrent) {
        MatrixConnect(*slot, false);
        CurrentSource = nullptr;
    } else if (Connected(slot.get())) {
        // A source that is placed but not current is only forgotten, and its successor is not
        // connected.
        MatrixForget(*slot);
    }
    slot.reset();
    if (From) {
        // A width of 0 counts as mono, since a source needs at least one leg.
        const uint8_t width = std::max<uint8_t>(From->DataRec.StereoMode, 1);
        slot = std::make_unique<tAudioSource>(width);
        if (const tAudioSource* mix = IOCalls().SoloMixSource(width)) slot->CopyNodesFrom(*mix);
        slot->SetSourceRoutes(*From);
    }
    // The new source takes the old one's place in the matrix.
    if (wasCurrent && slot) SetMatrixInputs(slot.get());
}

void tSoloModule::BuildSoloSource() { RebuildSource(1, Channel()); }

void tSoloModule::BuildNoSoloSource() {
    tConsole* console = Console();
    const uint16_t id = RouteChannelID(NoSoloSourceControl);
    // Without a console or a route the slot ends up empty, and SetMatrixInputs then plays nothing.
    RebuildSource(0, console && id != 0 ? console->FindChannelID(id) : nullptr);
}

// The single way to change what this buss plays: the old source is disconnected, the new one
// connected, then its nodes are sent. Nodes need the inputs that connecting assigns. Null silences
// the buss.
void tSoloModule::SetMatrixInputs(tAudioSource* Source) {
    if (CurrentSource) MatrixConnect(*CurrentSource, false);
    CurrentSource = Source;
    if (Source) MatrixConnect(*Source, true);
    SetMatrixNodes();
}

void tSoloModule::SetMatrixNodes() {
    if (!CurrentSource) return;
    const tChannel* ch = Channel();
    const tModule* cr = ModuleRefs().ControlRoomModule;
    const tChannel* crChannel = cr ? cr->Channel() : nullptr;
    // Each leg sends its gains from its own matrix input; a leg without an input is skipped.
    for (tFeedMatrix* leg : *CurrentSource) {
        const int32_t input = leg->AssignedInput;
        if (input == 0) continue;
        if (Broadcast()) {
            // On a broadcast console the solo plays on the control room's own outputs, so it
            // follows their width and mono switch.
            const int32_t width = crChannel ? crChannel->DataRec.StereoMode : 2;
            MatrixSendNodes(input, 0, width, SoloModuleOn(cr ? cr->FindController(0, ctlCRMono) : nullptr));
        } else {
            // Otherwise each buss has its own block of matrix outputs, offset by its index. The
            // headphones are an additional stereo destination.
            MatrixSendNodes(input, SoloMatrixOutputsPerBuss * SoloIndex(), ch ? ch->DataRec.StereoMode : 2,
                                             false);
            if (SoloModuleOn(ToHeadphonesControl)) MatrixSendNodes(input, HeadphoneMatrixOutput, 2, false);
        }
    }
}

bool tSoloModule::MatrixSwitchedToSolo() const { return SoloState().MatrixSwitchedToSolo; }

// Chooses the source by priority: a listened socket first, then active solos, then the no-solo
// source.
void tSoloModule::ResendInputs() {
    if (ListenSocket) SetMatrixInputs(ListenSource.get());
    else SetMatrixInputs(ActiveSolos.Count() == 0 ? NoSoloSource() : SoloSource());
}

// Called when the mix gains of one width change: rewrites the coefficients of the channels with
// that width, refreshes the two sources and sends the current nodes again.
void tSoloModule::UpdateSoloNodes(uint8_t StereoMode) {
    const int32_t k = SoloIndex();
    const bool pfl = !SoloModuleOn(SoloAFLControl);
    auto wanted = [](uint8_t t) { return (t >= 1 && t <= 6) || t == ctMatrixOutputs; };
    ForEachChannelOf(wanted, [&](tChannel& ch, uint8_t) {
        if (ch.DataRec.StereoMode == StereoMode && ch.FaderModule) ch.FaderModule->SetSoloCoefficients(k, pfl);
    });
    // Each source takes the gains of its own width only.
    if (const tAudioSource* mix = IOCalls().SoloMixSource(StereoMode))
        for (tAudioSource* s : {SoloSource(), NoSoloSource()})
            if (s && s->StereoMode == StereoMode) s->CopyNodesFrom(*mix);
    SetMatrixNodes();
}

// Broadcast consoles share the matrix between control room and solo. It goes to solo while either
// buss has something to play and is neither off the speakers nor in place; a listened socket
// counts for the first buss only.
void tSoloModule::CallSwitchMatrixUsage() {
    if (!Broadcast()) return;
    auto feeds = [](const tSoloModule* m, bool Listen) {
        return m && (m->ActiveSolos.Count() > 0 || (Listen && m->ListenSocket)) && !SoloModuleOn(m->ToSpeakersOffControl) &&
               !SoloModuleOn(m->SoloInPlaceControl);
    };
    const bool forSolo = feeds(SoloModuleAt(0), true) || feeds(SoloModuleAt(1), false);
    // The control room is told only of a real change, not on every solo.
    if (forSolo == SoloState().MatrixSwitchedToSolo) return;
    if (tModule* cr = ModuleRefs().ControlRoomModule) cr->SwitchMatrixUsage(forSolo);
    SoloState().MatrixSwitchedToSolo = forSolo;
}

void tSoloModule::SetListenSocket(tChannel* Socket) {
    // Starting to listen ends the active solos. ListenSocket is still null here, so the clear
    // processing this triggers does not call back into this method. Moving from one socket to the
    // next skips this.
    if (Socket && !ListenSocket && ActiveSolos.Count() > 0) ReleaseSoloClear(this);
    if (ListenSource) {
        // The matrix refers to the source by pointer, so it must be taken out before the reset
        // frees it.
        if (CurrentSource == ListenSource.get()) {
            MatrixConnect(*ListenSource, false);
            CurrentSource = nullptr;
        } else if (Connected(ListenSource.get())) {
            MatrixForget(*ListenSource);
        }
        ListenSource.reset();
    }
    // Set before ResendInputs, which decides by this field whether to play the listen source.
    ListenSocket = Socket;
    if (Socket) {
        ListenSource = std::make_unique<tAudioSource>(1);
        ListenSource->SetSourceRoutes(*Socket);
    }
    ResendInputs();
    if (ListenSocketControl)
        ListenSocketControl->SetOutputValue(true, false, SoloModuleRouteValue(Socket ? Socket->DataRec.ID : 0));
}

// ==== Engine messages ====

void tSoloModule::SendDelay() {
    // Switching the delay off sends 0 and keeps the stored time for the next use.
    const float value = SoloModuleOn(DelaySwitchControl) && DelayControl ? DelayControl->OutputValue : 0.0f;
    tEngineHeader h;
    int32_t count;
    if (Broadcast()) {
        const tChannel* ch = Channel();
        if (!ch || ch->nAudioChannel < 0) return;
        InitEngineHeaderBytes(ctlSoloModuleDelay, 19, 0, h, 1, static_cast<uint16_t>(ch->nAudioChannel));
        count = MaxSignals;
    } else {
        // Both busses share the delay of the 16 solo outputs.
        InitEngineHeaderBytes(ctlSoloModuleDelay, 19, 0, h, 3, 0);
        count = 16;
    }
    for (int32_t i = 0; i < count; ++i) {
        // One value goes to consecutive channels, with the header's channel stepped by hand.
        SendEngineMessageIfSetFloat(h, value);
        ++h.Channel;
    }
}

void tSoloModule::ConnectListenMatrix() {
    const tChannel* ch = Channel();
    if (!ch || ch->nAudioChannel < 0) return;
    const tSoloModule* solo1 = SoloModuleAt(0);
    // The second solo's signals follow the first's: with MaxSignals 8 on the first, the second
    // starts at 8. If the first module does not exist, it starts at 0.
    const int32_t start = SoloIndex() == 0 ? 0 : (solo1 ? solo1->MaxSignals : 0);
    tEngineHeader h;
    for (int32_t i = 0; i < MaxSignals; ++i) {
        InitEngineHeaderBytes(39, 4, static_cast<uint16_t>(ch->nAudioChannel + i), h, 0, 0);
        SendEngineMessage(h, static_cast<uint32_t>(start + i));
    }
}

// Routes the two headphone sockets to the control room's solo signals, or clears them with route
// 0. A socket that is absent or has no modules is passed over.
void tSoloModule::ConnectHeadphones(bool Connect) {
    tConsole* console = Console();
    if (!console) return;
    for (int32_t i = 0; i < 2; ++i) {
        tChannel* socket = console->FindChannelID(HeadphoneSocketIDs[i]);
        if (!socket || socket->Count() == 0) continue;
        tController* route = socket->Items(0)->FindController(0, 0);
        if (!route) continue;
        // The headphones take control-room signals 14 and 15.
        const uint32_t leg = static_cast<uint32_t>(HeadphoneMatrixOutput + i) << 8;
        // The control room's channel ID goes into the high word, where RouteChannelID reads it,
        // and the matrix output into the bits from 8 up.
        const uint32_t r = Connect ? (static_cast<uint32_t>(ControlRoomChannelID) << 16) | leg : 0;
        route->SetFromSnapshot(true, BitsSingle(static_cast<int32_t>(r)));
    }
}

// ==== Ovra solo ====

uint16_t tSoloModule::OvraSoloBussID() const { return RouteChannelID(OvraSoloRouteControl); }

// Makes the solo channel process its signal like the routed buss, by recalling a preset taken from
// the buss onto the solo channel. Switching off returns the same module types to their defaults.
void tSoloModule::ActivateOvraSolo(bool IsActive) {
    tChannel* ch = Channel();
    if (!ch) return;
    std::bitset<256> scope;
    for (uint8_t m : {1, 4, 5, 7, 9, 11, 17, 128}) scope.set(m);
    if (VantleProcessingEnabled())
        for (uint8_t m = mtTamblorPreAmp; m <= mtTamblorDyn2; ++m) scope.set(m);
    if (!IsActive) {
        SnapshotRecallCalls().DefaultPreset(*ch, scope);
        return;
    }
    tConsole* console = Console();
    const uint16_t id = OvraSoloBussID();
    tChannel* buss = console && id != 0 ? console->FindChannelID(id) : nullptr;
    // An unknown buss leaves the solo channel's processing as it is.
    if (!buss) return;
    // No preset means nothing is recalled; the EQ controller below is still copied on its own.
    if (std::unique_ptr<tChannelPreset> preset = TakeChannelPreset(*buss)) preset->Recall(*ch, scope);
    tController* mine = ch->FindController(mtEQ, 0, ctlOvraCopied);
    const tController* theirs = buss->FindController(mtEQ, 0, ctlOvraCopied);
    // Entered as a surface input so that the solo channel's EQ processes the value like a user's
    // change.
    if (mine && theirs) mine->SurfaceInput(SoloModuleNow(), theirs->OutputValue);
}


} // namespace zx
