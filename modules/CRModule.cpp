/*
 * Turns changes of the monitoring controllers into engine messages: speaker and headphone gains,
 * delays, the source matrix, and the routes to the speaker and insert sockets. ProcessOutput is
 * the entry and sends each parameter to its handler; many handlers end in SwitchSpeakers,
 * SwitchMatrixUsage or SendSpeakerGains, which work out the whole result again from the
 * controllers. CurrentSpeaker, SourcesSelected and TalkActive are the state the handlers share.
 * The sources and the solo modules take turns with one matrix, so it is cleared before it changes
 * hands. Going offline holds back engine messages and keeps a console snapshot, to which the
 * return-to-audio control can go back.
 */
#include "modules/CRModule.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionCalls.h"
#include "foundation/SessionServices.h"
#include "modules/InputModules.h"
#include "modules/ModuleMachinery.h"
#include "modules/SoloModule.h"
#include "modules/SnapshotRecallCalls.h"

namespace zx {

namespace {

// Controller IDs of the control room.
constexpr uint8_t ctlMonitorMode = 2;
constexpr uint8_t ctlAllRec = 21;
constexpr uint8_t ctlAllPlay = 22;
constexpr uint8_t ctlAutomationOn = 23;
constexpr uint8_t ctlTalkDim = 32;
constexpr uint8_t ctlSpeakerDelay = 66;
constexpr uint8_t ctlAllAux = 67;
constexpr uint8_t ctlHeadphoneLevel = 68;
constexpr uint8_t ctlHeadphoneMute = 69;
constexpr uint8_t ctlSurfaceOffline = 70;
constexpr uint8_t ctlReturnToAudio = 71;
constexpr uint8_t ctlSpeakerLevel = 72;
constexpr uint8_t ctlSpeakerMute = 73;
constexpr uint8_t ctlMono = 74;
// A, B and C have to stay consecutive: the code takes the array index as the parameter minus
// ctlSpeakerA, and the speaker number as that plus 1.
constexpr uint8_t ctlSpeakerA = 75;
constexpr uint8_t ctlSpeakerC = 77;
constexpr uint8_t ctlDimOn = 78;
constexpr uint8_t ctlDimLevel = 79;
constexpr uint8_t ctlSpeakerInsert = 80;
constexpr uint8_t ctlSource1 = 81;
constexpr uint8_t ctlSource12 = 92;
constexpr uint8_t ctlToggle1 = 95;
constexpr uint8_t ctlToggle5 = 99;
constexpr uint8_t ctlSourceSingle = 101;
constexpr uint8_t ctlSpeakerSoloMode = 102;
// Eight consecutive parameters, 103 to 110, map to SpeakerSoloControls 0 to 7.
constexpr uint8_t ctlFirstSpeakerSolo = 103;
constexpr uint8_t ctlLastSpeakerSolo = 110;
constexpr uint8_t ctlHeadphonesSource = 111;
constexpr uint8_t ctlFirstMeter = 112;
constexpr uint8_t ctlLastMeter = 119;

// Solo module controllers the control room reads.
constexpr uint8_t ctlSoloClear = 3;
constexpr uint8_t ctlSoloInPlace = 6;
constexpr uint8_t ctlSoloToSpeakersOff = 16;

// Speaker commands of the monitoring screens: a set's inserts and delays on or off.
constexpr uint16_t cmdSpeakers = 1602;
constexpr uint16_t cmdSpeakerInsertOn = 8;
constexpr uint16_t cmdSpeakerDelayOn = 14;
// The snapshot command that moves the surface snapshot.
constexpr uint16_t cmdSnapshots = 1800;
constexpr uint16_t cmdChangeSurfaceSnapshot = 187;

// The engine's control room module and its addresses.
constexpr uint8_t CREngineModule = 10;
constexpr uint8_t CRSelector = 3;
constexpr uint8_t PathParameter = 10;
constexpr uint8_t InsertReturnAddress = 2;
constexpr uint8_t SpeakerSoloParameter = 34;
constexpr uint8_t SpeakerSoloModule = 16;
constexpr uint8_t BandResultParameter = 203;
// The processing path of the monitoring outputs with the speaker insert in and out.
constexpr std::array<uint8_t, 8> PathInsertIn = {0x80, 0x32, 0x48, 0x13, 0xF6, 0xF6, 0xFF, 0x38};
constexpr std::array<uint8_t, 8> PathInsertOut = {0x80, 0x32, 0x48, 0x13, 0xF4, 0xF4, 0xFF, 0x38};

// Legs (route bits 8..15) of the control room's routes: outputs from 0, pre-insert outputs
// from 16, insert sends from 32.
constexpr int32_t PreOutputLegs = 16;
// For the speaker at index 2 the legs are 2 for its output, 18 for its pre-insert output and 34
// for its insert send.
constexpr int32_t InsertSendLegs = 32;

// Automation mode of "all rec" and "all play" by the console's automation mode 1..6.
constexpr std::array<uint8_t, 6> AllRecModes = {4, 3, 5, 1, 4, 5};
// Both tables are indexed by mode minus 1 and hold the same values as the record and play presses
// of kSteps in AutomationModule.cpp; a change to one needs the same change in the other. In mode
// 5, all rec asks for 4 and all play for 6.
constexpr std::array<uint8_t, 6> AllPlayModes = {2, 1, 2, 2, 6, 3};
// The leg of the right headphone by the source's stereo mode 0..8.
constexpr std::array<uint8_t, 9> RightHeadphoneLeg = {1, 0, 1, 2, 2, 2, 2, 2, 2};

constexpr int32_t EngineAcknowledgeWait = 20;   // ms, after the matrix is cleared

// Climbs the parents to the root and takes it if it is a console, else falls back on the global
// one. That can be null too, so callers test the result.
tConsole* ConsoleOf(const tModule& Module) {
    const tConsoleList* node = &Module;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

// The port is the top byte. The cast to unsigned keeps the sign bit of a route with a high port
// from being shifted in.
uint8_t RoutePort(int32_t Route) { return static_cast<uint8_t>(static_cast<uint32_t>(Route) >> 24); }
// Replaces bits 8 to 15 and keeps the rest: WithLeg(0x12340056, 34) gives 0x12342256.
int32_t WithLeg(int32_t Route, int32_t Leg) {
    return static_cast<int32_t>((static_cast<uint32_t>(Route) & 0xFFFF00FFu) | ((static_cast<uint32_t>(Leg) & 0xFF) << 8));
}

// Both tests rely on the order of the channel types: input sockets are numbered from
// ctInternalSocketInputs up to just below ctInternalSocketOutputs, outputs from there on.
bool IsOutputPort(uint8_t Port) { return Port >= ctInternalSocketOutputs; }
bool IsInputSocketPort(uint8_t Port) { return Port >= ctInternalSocketInputs && Port < ctInternalSocketOutputs; }

// The first module of a route's destination channel and its route controller for the
// route's band; both null when there is none.
struct tDestination {
    tChannel* Channel = nullptr;
    tModule* Module = nullptr;
    tController* Route = nullptr;
};

// The result can be partly filled: a channel without modules gives only Channel, and a module
// without a controller for the band leaves Route null. Callers therefore test the member they use.
tDestination FindDestination(const tConsole* Console, int32_t Route) {
    tDestination d;
    if (!Console || Route == 0) return d;
    d.Channel = Console->FindChannelID(RouteChannelID(Route));
    if (!d.Channel || d.Channel->Count() == 0) return d;
    d.Module = d.Channel->Items(0);
    d.Route = d.Module->FindController(RouteBand(Route), 0);
    return d;
}

// An output socket on: the value 1.0 under its source-route header with Parameter 1.
void SendSocketOn(const tModule& Socket) {
    tControlID id = Socket.ID;
    id.Parameter = 0;
    tEngineHeader h = Socket.GetEngineHeader(id, 0);
    // An empty header means the socket has no engine address, so there is nothing to send to.
    if (EngineHeaderEmpty(h)) return;
    h.Parameter = 1;
    SendEngineMessageFloat(h, 1.0f);
}

// Each speaker's send, output and pre-output routes (0 where a speaker has none).
template <class F>
void ForEachSpeakerRoute(const tSpeakers& Speakers, F&& Fn) {
    for (size_t n = 0; n < Speakers.SpeakerData.size(); ++n) {
        const tSpeakerRec& rec = Speakers.SpeakerData[n];
        // PreOutputRoutes may be shorter than SpeakerData; the missing entries count as route 0.
        // Fn is called with those zeros too, and FindDestination answers them with nulls.
        const int32_t pre = n < Speakers.PreOutputRoutes.size() ? Speakers.PreOutputRoutes[n] : 0;
        for (int32_t route : {rec.SendRoute, rec.OutputRoute, pre}) Fn(route);
    }
}

} // namespace

// ==== Creation ====

tCRModule::tCRModule(tChannel* Parent, const tControlID& aID)
    : tModule(Parent, aID), FMatrix(std::make_unique<tMonitorMatrix>(this)) {
    // A controller the module does not have stays null, which is why the handlers test the
    // pointers before use.
    auto find = [this](uint8_t p) { return FindController(0, p); };
    SpeakerStereoModeControl = find(ctlMonitorMode);
    HeadphoneLevelControl = find(ctlHeadphoneLevel);
    HeadphoneMuteControl = find(ctlHeadphoneMute);
    SpeakerLevelControl = find(ctlSpeakerLevel);
    SpeakerMuteControl = find(ctlSpeakerMute);
    DimSwitchControl = find(ctlDimOn);
    DimLevelControl = find(ctlDimLevel);
    TalkDimControl = find(ctlTalkDim);
    EngineOfflineControl = find(ctlSurfaceOffline);
    ReturnToAudioControl = find(ctlReturnToAudio);
    AllAuxControl = find(ctlAllAux);
    AutoOnControl = find(ctlAutomationOn);
    AutoRecControl = find(ctlAllRec);
    AutoPlayControl = find(ctlAllPlay);
    SourceSingleControl = find(ctlSourceSingle);
    MonoControl = find(ctlMono);
    SpeakerSoloMuteControl = find(ctlSpeakerSoloMode);
    HeadphonesSourceControl = find(ctlHeadphonesSource);
    for (uint8_t p = ctlFirstSpeakerSolo; p <= ctlLastSpeakerSolo; ++p)
        SpeakerSoloControls[p - ctlFirstSpeakerSolo] = find(p);
    for (uint8_t p = ctlSpeakerA; p <= ctlSpeakerC; ++p) SpeakerControls[p - ctlSpeakerA] = find(p);
    // SourceControls holds more than sources: 0 is the speaker insert, 1 to 12 are the source
    // buttons and 13 is the speaker delay. ExecuteToggle walks its table rows with the same
    // indices.
    SourceControls[0] = find(ctlSpeakerInsert);
    for (uint8_t p = ctlSource1; p <= ctlSource12; ++p) SourceControls[p - ctlSource1 + 1] = find(p);
    SourceControls[13] = find(ctlSpeakerDelay);
}

tCRModule::~tCRModule() {
    // The hold flag belongs to the engine state and outlives this module; left set, it would go on
    // holding messages with no control room there to release them.
    EngineState().EngineMessagesHeld = false;
    FOfflineSnapshot.reset();
    // When the program exits for a restart, the matrix is not cleared here before it is destroyed.
    if (SessionCalls().ProgramExitCode() != RestartExitCode) {
        // The console is going with this module: no socket is left to tell.
        FMatrix->OwningModule = nullptr;
        FMatrix->ClearMatrix();
    }
    FMatrix.reset();
}

// ==== Small queries ====

tChannel* tCRModule::HeadphoneSocket(int32_t Index) const {
    // Index 1 is the right headphone, the one ConnectHeadphones gives its own leg. A socket
    // missing from the console gives null, and callers skip it.
    if (Index < 0 || Index > 1) return nullptr;
    const tConsole* console = ConsoleOf(*this);
    return console ? console->FindChannelID(HeadphoneSocketIDs[static_cast<size_t>(Index)]) : nullptr;
}

tSpeakers* tCRModule::CurrentSpeakers() const { return SpeakerSets().FindAssignedSpeakers(CurrentSpeaker); }

uint8_t tCRModule::StereoMode() const {
    const tChannel* ch = Channel();
    return ch ? ch->DataRec.StereoMode : 1;
}

// ==== Engine headers ====

tEngineHeader tCRModule::ResultSignalID() const {
    tEngineHeader h = tModule::ResultSignalID();
    // An empty header is passed on unchanged, so callers can still recognise it as having no
    // address.
    if (!EngineHeaderEmpty(h)) h.Module = CREngineModule;
    return h;
}

tEngineHeader tCRModule::GetResultSignalID(uint8_t aBandID) const {
    tEngineHeader h = ResultSignalID();
    if (EngineHeaderEmpty(h)) return h;
    // Band 0 gives the plain result signal. Any other band is added to the header's own band and
    // read at BandResultParameter: for band 2 the header's Band grows by 2 and its Parameter
    // becomes 203.
    h.Band = static_cast<uint16_t>(h.Band + aBandID);
    if (aBandID != 0) h.Parameter = BandResultParameter;
    return h;
}

// ==== Resend ====

void tCRModule::ResendControllers() {
    tModule::ResendControllers();
    ProcessHeadphoneLevel();
    if (ConsoleVariantFlag(3)) {
        if (SpeakerLevelControl) ProcessOutput(*SpeakerLevelControl);
        // Sets that are not current are connected as inactive: their route controllers get their
        // values, but their sockets do not carry the signal.
        for (tSpeakers* s : SpeakerSets()) {
            ConnectSpeakers(*s);
            ConnectReturns(*s);
        }
        // Has to follow the loop: every set's ConnectSpeakers writes the same insert return
        // addresses, one per speaker index, so the set connected last is the one that holds them.
        ResendCurrentSpeakerOutputs();
        ConnectHeadphones(true);
    }
    SwitchMatrixUsage(false);
}

// ==== Controller changes ====

void tCRModule::ProcessOutput(tController& Controller) {
    const uint8_t p = Controller.ID.Parameter;
    switch (p) {
        case ctlAllRec:
        case ctlAllPlay: ProcessAllAutoModes(Controller); return;
        case ctlAutomationOn:
            // Only switching automation off has work to do here; switching it on changes no
            // module.
            if (Controller.OutputValue == 0)
                if (tConsole* console = ConsoleOf(*this))
                    console->ForEachModule([](tModule& m) { ResetControllerAutoModes(m); });
            return;
        case ctlTalkDim:
            // The talk dim counts only while a talkback is active. Going through the level
            // controller resends the gains and leaves the mute button alone, as
            // ProcessSpeakerLevel returns early for that parameter.
            if (TalkActive.any() && SpeakerLevelControl) ProcessOutput(*SpeakerLevelControl);
            return;
        case ctlSpeakerDelay: ProcessSpeakerDelay(Controller); return;
        case ctlHeadphoneLevel:
        case ctlHeadphoneMute: ProcessHeadphoneLevel(); return;
        case ctlSurfaceOffline: ProcessSurfaceOffline(Controller); return;
        case ctlReturnToAudio: ProcessReturnToAudio(Controller); return;
        case ctlSpeakerLevel:
        case ctlSpeakerMute:
        case ctlDimOn: ProcessSpeakerLevel(Controller); return;
        // Selecting the same speakers again sends the matrix nodes with the new mono state; it
        // also cancels the speaker solos.
        case ctlMono: SwitchSpeakers(CurrentSpeaker); return;
        case ctlDimLevel:
            // With dim off the dim level is not part of the gain, so a change has nothing to send.
            if (IsOn(DimSwitchControl) && SpeakerLevelControl) ProcessOutput(*SpeakerLevelControl);
            return;
        case ctlSpeakerInsert: ProcessSpeakerInsert(Controller); return;
        case ctlHeadphonesSource: ConnectHeadphones(true); return;
        default: break;
    }
    // A toggle acts when pressed; its release is no second press.
    if (p >= ctlToggle1 && p <= ctlToggle5 && Controller.OutputValue == 0) return;
    // Switching off the lit speaker button selects number 0, no speakers. Parameter 76 switched on
    // gives 76 - 75 + 1 = 2.
    if (p >= ctlSpeakerA && p <= ctlSpeakerC) SwitchSpeakers(IsOn(&Controller) ? p - ctlSpeakerA + 1 : 0);
    else if (p >= ctlSource1 && p <= ctlSource12) SwitchSource(p - ctlSource1 + 1);
    else if (p >= ctlToggle1 && p <= ctlToggle5) ExecuteToggle(p - ctlToggle1);
    else if (p >= ctlSpeakerSoloMode && p <= ctlLastSpeakerSolo) SwitchSpeakerSolos();
}

void tCRModule::ProcessAllAutoModes(tController& Controller) {
    // The buttons clear themselves; only a press switches the modes (a recall of the cleared
    // value does nothing).
    if (Controller.OutputValue == 0) return;
    // Cleared before the checks below, so the button lets go even when there is no console or the
    // mode is out of range.
    Controller.Value = Controller.NextValue = Controller.OutputValue = 0;
    tConsole* console = ConsoleOf(*this);
    if (!console) return;
    const uint8_t mode = console->NominalAutoMode;
    // Guards the table lookup, which uses mode - 1 as its index.
    if (mode < 1 || mode > 6) return;
    const auto& table = Controller.ID.Parameter == ctlAllRec ? AllRecModes : AllPlayModes;
    // With the console in mode 4, all rec reads entry 3 and switches to mode 1, and all play reads
    // 2.
    SwitchAllAutoModes(*console, table[mode - 1u]);
}

void tCRModule::ProcessHeadphoneLevel() {
    if (!HeadphoneLevelControl) return;
    const bool muted = HeadphoneMuteControl && HeadphoneMuteControl->OutputValue != 0;
    // Mute sends a linear gain of exactly 0 instead of a very low level in dB; both headphone
    // sockets get the same gain.
    const float gain = muted ? 0.0f : DBToLinear(HeadphoneLevelControl->OutputValue);
    for (int32_t i = 0; i < 2; ++i) {
        const tChannel* socket = HeadphoneSocket(i);
        if (!socket) continue;
        // The qualifier picks the free function for a channel; without it the name would find this
        // module's own ResultSignalID.
        tEngineHeader h = zx::ResultSignalID(*socket);
        if (EngineHeaderEmpty(h)) continue;
        h.Parameter = 1;
        SendEngineMessageIfSetFloat(h, gain);
    }
}

void tCRModule::ProcessSurfaceOffline(tController& Controller) {
    // Deferred messages are dealt with before the hold flag changes, so they belong to the state
    // that is ending.
    SendDeferredEngineMessages(true);
    const bool offline = Controller.OutputValue != 0;
    EngineState().EngineMessagesHeld = offline;
    if (offline) {
        Controller.SetFlashing(true);
        // The console state and both snapshot positions are kept together: ProcessReturnToAudio
        // needs all three to go back to the moment of going offline.
        FOfflineSnapshot = SnapshotRecallCalls().TakeConsoleSnapshot();
        FOfflineSnapshotIndex = SnapshotRecallCalls().CurrentSnapshotIndex();
        FOfflineSetlistIndex = SnapshotRecallCalls().SetlistCurrentSnapshotIndex();
    } else {
        Controller.SetFlashing(false);
        // Going online this way keeps what was changed offline: the saved state is dropped and the
        // controls are resent so the engine catches up.
        FOfflineSnapshot.reset();
        if (tConsole* console = ConsoleOf(*this)) {
            tChannelTypeSet all;
            all.set();
            // Every channel type except type 0 is resent.
            all.reset(0);
            ResendControls(*console, all);
        }
    }
    if (ReturnToAudioControl) ReturnToAudioControl->SetOutputValue(true, true, 0.0f);
    EngineOfflineChanged().Announce();
}

void tCRModule::ProcessReturnToAudio(tController& Controller) {
    Controller.SetOutputValue(true, false, 0.0f);
    // When not offline, or with no saved snapshot, the press only clears its own button and
    // announces.
    if (EngineState().EngineMessagesHeld && FOfflineSnapshot) {
        SendDeferredEngineMessages(true);
        // Recalled while the messages are still held: the engine never lost this state.
        SnapshotRecallCalls().RecallConsoleSnapshot(*FOfflineSnapshot);
        FOfflineSnapshot.reset();
        if (EngineOfflineControl) {
            EngineOfflineControl->SetOutputValue(true, true, 0.0f);
            EngineOfflineControl->SetFlashing(false);
        }
        // The position is moved back only if another snapshot was made current while offline; the
        // command then moves the surface snapshot with it.
        if (SnapshotRecallCalls().CurrentSnapshotIndex() != FOfflineSnapshotIndex) {
            SnapshotRecallCalls().RestoreCurrentSnapshotIndex(FOfflineSnapshotIndex, FOfflineSetlistIndex);
            CommandList().Execute(cmdSnapshots, cmdChangeSurfaceSnapshot, FOfflineSnapshotIndex, 0, false);
        }
        // Released only after the recall and the snapshot command. Released earlier, the recall
        // would be sent to an engine that already has this state.
        EngineState().EngineMessagesHeld = false;
    }
    EngineOfflineChanged().Announce();
}

void tCRModule::ProcessSpeakerLevel(const tController& Controller) {
    // Level, mute and dim all change the same product of gains, so each of them sends it anew.
    if (tSpeakers* s = CurrentSpeakers()) SendSpeakerGains(*s, true);
    // A change of level stops here; only mute and dim affect how the mute button looks.
    const uint8_t p = Controller.ID.Parameter;
    if ((p != ctlSpeakerMute && p != ctlDimOn) || !SpeakerMuteControl) return;
    // Mute 2 shows the dim on the mute button; it does not mute.
    const float mute = SpeakerMuteControl->OutputValue;
    const bool dim = IsOn(DimSwitchControl);
    // Dim on with mute 0 sets the button to 2 and flashing; dim off then takes 2 back to 0 and
    // stops the flashing. A real mute of 1 stays 1 and is shown steady, with or without dim.
    if (dim && mute == 0) {
        SpeakerMuteControl->SetOutputValue(true, true, 2.0f);
        SpeakerMuteControl->SetFlashing(true);
    } else if (!dim || mute == 1) {
        if (mute == 2) SpeakerMuteControl->SetOutputValue(true, true, 0.0f);
        SpeakerMuteControl->SetFlashing(false);
    }
}

void tCRModule::ProcessSpeakerDelay(const tController& Controller) {
    tSpeakers* s = CurrentSpeakers();
    if (!s) return;
    // The command carries the set's index and the new state; the delays are then sent from the
    // delay controller itself.
    CommandList().Execute(cmdSpeakers, cmdSpeakerDelayOn, SpeakerSets().IndexOf(s), RoundValue(Controller.OutputValue),
                          true);
    SendSpeakerDelays(*s);
}

void tCRModule::ProcessSpeakerInsert(const tController& Controller) {
    tSpeakers* s = CurrentSpeakers();
    // Switching on needs a set with a valid insert, switching off does not.
    if (s && (Controller.OutputValue == 0 || s->InsertValid()))
        CommandList().Execute(cmdSpeakers, cmdSpeakerInsertOn, SpeakerSets().IndexOf(s),
                              RoundValue(Controller.OutputValue), true);
    // SwitchSpeakers sets the insert button from the set's flag and InsertValid, so a press that
    // was refused above drops back to off. It also sends the channel path for the new state.
    SwitchSpeakers(CurrentSpeaker);
}

void tCRModule::AutoTally(uint8_t Record, uint8_t Play) {
    for (auto [control, value] : {std::pair{AutoRecControl, Record}, std::pair{AutoPlayControl, Play}}) {
        if (!control) continue;
        control->SetOutputValue(false, true, value);
        // The value 3 is LampFlashing in AutomationModule.h, so both tallies follow the lamps of
        // the channel buttons.
        control->SetFlashing(value == 3);
    }
}

// ==== Sources ====

void tCRModule::SwitchSource(int32_t n) {
    tController* c = SourceControls[static_cast<size_t>(n)];
    // A source that does not fit into the matrix has its button switched off again.
    if (!SwitchSourceButton(n, IsOn(c)) && c) c->SetOutputValue(true, false, 0.0f);
}

// Returns false only when a source being switched on does not fit. The selection is recorded even
// while a solo holds the matrix, for SwitchMatrixUsage to connect later.
bool tCRModule::SwitchSourceButton(int32_t n, bool isOn) {
    // A solo heard on the speakers owns the matrix: the sources wait until it ends.
    bool soloToSpeakers = false;
    for (const tModule* solo : ModuleRefs().SoloModules) {
        if (!solo) continue;
        if (IsOn(solo->FindController(0, ctlSoloClear)) && !IsOn(solo->FindController(0, ctlSoloInPlace)) &&
            !IsOn(solo->FindController(0, ctlSoloToSpeakersOff)))
            soloToSpeakers = true;
    }
    const size_t bit = static_cast<size_t>(n);
    // A button already in the wanted state changes nothing, so a repeated value does not rebuild
    // the matrix.
    if (SourcesSelected.test(bit) == isOn) return true;
    const bool anyBefore = SourcesSelected.any();
    bool ok = true;
    if (isOn) {
        ok = CanConnectSource(n);
        if (ok) SourcesSelected.set(bit);
    } else {
        SourcesSelected.reset(bit);
    }
    // With no source selected the solo modules feed the matrix. The first source on and the last
    // one off therefore change its owner and need a full rebuild; adding source 5 while 3 is on
    // connects just source 5.
    const bool firstOrLast = isOn ? !anyBefore : SourcesSelected.none();
    if (!soloToSpeakers && firstOrLast) SwitchMatrixUsage(false);
    else if (!soloToSpeakers && ok) ConnectSource(n, isOn);
    return ok;
}

bool tCRModule::CanConnectSource(int32_t n) const {
    // Counted in matrix inputs, one per signal. With a stereo source on this button and 6 inputs
    // taken by the other selected sources, the matrix needs at least 8. A button with no source
    // assigned has 0 and is refused.
    int32_t mine = 0, others = 0;
    for (const tAudioSource* s : MonitorSources()) {
        if (s->AssignedButton == n) mine += s->StereoMode;
        else if (s->AssignedButton < SourcesSelected.size() && SourcesSelected.test(s->AssignedButton))
            others += s->StereoMode;
    }
    return mine > 0 && mine <= MonitorMatrixInputs - others;
}

void tCRModule::ConnectSource(int32_t nSource, bool Connect) {
    for (tAudioSource* s : MonitorSources()) {
        // Several sources can share a button, and they are switched together.
        if (s->AssignedButton != nSource) continue;
        FMatrix->ConnectSource(*s, Connect);
        // Nodes are sent after disconnecting as well as after connecting, over the channel's
        // present stereo mode and with the mono state.
        for (const tFeedMatrix* leg : *s) FMatrix->SendMatrixNodes(leg->AssignedInput, 0, StereoMode(), IsOn(MonoControl));
    }
}

void tCRModule::SwitchMatrixUsage(bool ForSolo) {
    FMatrix->ClearMatrix();
    // The clear has to have reached the engine before new connections are sent; the wait is
    // limited to EngineAcknowledgeWait.
    LinkCalls().WaitEngineAcknowledgeAny(EngineAcknowledgeWait);
    // For a solo the matrix is left empty, for the solo to fill. Otherwise it goes to the selected
    // sources, or with none selected to the solo modules' current sources.
    if (!ForSolo) {
        if (SourcesSelected.any()) {
            for (int32_t n = 1; n <= 12; ++n)
                if (SourcesSelected.test(static_cast<size_t>(n))) ConnectSource(n, true);
        } else {
            for (tModule* solo : ModuleRefs().SoloModules)
                if (solo) solo->SetMatrixInputs(solo->CurrentMatrixSource());
        }
    }
    if (tSpeakers* s = CurrentSpeakers()) SendSpeakerGains(*s, true);
}

void tCRModule::RerouteInputs(int32_t aRoute) {
    if (tSpeakers* s = CurrentSpeakers()) {
        // The route may serve as an insert return of the current speakers, which are then
        // connected again to pick up its present signal.
        const bool usesReturn = std::any_of(s->SpeakerData.begin(), s->SpeakerData.end(),
                                            [aRoute](const tSpeakerRec& r) { return r.ReturnRoute == aRoute; });
        if (usesReturn) ResendCurrentSpeakerOutputs();
    }
    for (tAudioSource* s : MonitorSources()) {
        const uint8_t button = s->AssignedButton;
        if (button >= SourcesSelected.size() || !SourcesSelected.test(button)) continue;
        const bool usesRoute =
            std::any_of(s->begin(), s->end(), [aRoute](const tFeedMatrix* f) { return f->SignalID == aRoute; });
        if (!usesRoute) continue;
        // The affected source is taken out first and then connected through its button, which also
        // reconnects the other sources on that button.
        FMatrix->ConnectSource(*s, false);
        ConnectSource(button, true);
    }
}

// ==== Speakers ====

void tCRModule::SwitchSpeakers(int32_t nSpeaker) {
    // Comes first, while the channel still has the outgoing set's stereo mode: SwitchSpeakerSolos
    // uses that mode to find the outputs to unmute.
    CancelSpeakerSolos();
    if (nSpeaker != CurrentSpeaker && CurrentSpeaker >= 1 && CurrentSpeaker <= 3)
        if (tController* previous = SpeakerControls[static_cast<size_t>(CurrentSpeaker - 1)])
            previous->SetOutputValue(true, true, 0.0f);
    // The outgoing set must be silenced before CurrentSpeaker changes, because CurrentSpeakers
    // looks the set up by that number. If the same number is selected again, ConnectSpeakers below
    // makes its sockets active once more.
    if (tSpeakers* previous = CurrentSpeakers()) SwitchSpeakerSocketsActive(*previous, false);
    CurrentSpeaker = nSpeaker;
    tSpeakers* s = CurrentSpeakers();
    if (SourceControls[0]) {
        // The button shows the insert as on only if the set has it switched on and also has a
        // valid one.
        const bool insert = s && s->InsertValid() && (s->OnFlags & sfInsertOn);
        SourceControls[0]->SetOutputValue(true, true, insert ? 1.0f : 0.0f);
    }
    if (SourceControls[13]) SourceControls[13]->SetOutputValue(true, true, s && (s->OnFlags & sfDelayOn) ? 1.0f : 0.0f);
    tChannel* ch = Channel();
    if (s) {
        // Paired with SendEngineMessage25(1) below; the clearing and rebuilding of the monitoring
        // path lies between the two, so no return may be added in between.
        SendEngineMessage25(0);
        for (int32_t n = 1; n <= MonitorMatrixInputs; ++n) FMatrix->ClearMatrixNodes(n);
        // The stereo mode and nSignals have to be set before ConnectSpeakers, whose SetChannelPath
        // sends one message per signal, and before the meters are given new addresses.
        if (ch) ch->DataRec.StereoMode = s->StereoMode;
        nSignals = s->StereoMode;
        if (SpeakerStereoModeControl) SpeakerStereoModeControl->DirectInput(0, s->StereoMode);
        for (uint8_t p = ctlFirstMeter; p <= ctlLastMeter; ++p)
            if (tController* meter = FindController(0, p)) {
                meter->SetMeterID();
                DMAListChangeMeter(*meter, meter->AudioID);
            }
        ConnectSpeakers(*s);
        SendSpeakerGains(*s, true);
        SendSpeakerDelays(*s);
        const tModule* solo1 = ModuleRefs().SoloModules[0];
        const tModule* solo2 = ModuleRefs().SoloModules[1];
        // If a solo holds the matrix, the solo modules send their own inputs again; otherwise the
        // nodes of all inputs are sent for the new stereo mode.
        if ((solo1 && solo1->MatrixSwitchedToSolo()) || (solo2 && solo2->MatrixSwitchedToSolo())) {
            for (tModule* solo : ModuleRefs().SoloModules)
                if (solo) solo->ResendInputs();
        } else {
            for (int32_t n = 1; n <= MonitorMatrixInputs; ++n)
                FMatrix->SendMatrixNodes(n, 0, s->StereoMode, IsOn(MonoControl));
        }
        SendEngineMessage25(1);
        // Headphones listening to the monitoring channel are connected again, as the right one's
        // leg depends on the stereo mode that has just been set.
        if (HeadphonesSourceControl && RoutePort(SingleBits(HeadphonesSourceControl->OutputValue)) == ctMonitoring)
            ConnectHeadphones(true);
    } else if (nSpeaker >= 1 && nSpeaker <= 3) {
        // A button with no speaker set assigned does not stay lit.
        if (tController* button = SpeakerControls[static_cast<size_t>(nSpeaker - 1)])
            button->SetOutputValue(true, true, 0.0f);
    }
    if (ch) SetChannelName(*ch, s && !s->Name.empty() ? s->Name.str() : std::string("Monitoring"));
}

void tCRModule::SetTalkbackActive(int32_t nTalkback, bool Active) {
    // Numbers outside the talkback set are ignored. For valid ones the gains are sent again, so
    // the talk dim comes and goes with the talkback.
    if (nTalkback < 0 || nTalkback >= static_cast<int32_t>(TalkActive.size())) return;
    TalkActive.set(static_cast<size_t>(nTalkback), Active);
    if (SpeakerLevelControl) ProcessOutput(*SpeakerLevelControl);
}

void tCRModule::SendSpeakerGains(const tSpeakers& Speakers, bool IsOn) {
    float gain = 0.0f;
    if (IsOn) {
        // Dims add up in dB on top of the level: a talk dim of -10, a dim of -20 and a level of -5
        // give -35 dB before the trims.
        float offset = 0.0f;
        if (TalkActive.any() && TalkDimControl) offset += TalkDimControl->OutputValue;
        // The parameter IsOn hides the member function of that name, so the call needs this->.
        if (this->IsOn(DimSwitchControl) && DimLevelControl) offset += DimLevelControl->OutputValue;
        const uint8_t k = Speakers.OnFlags & sfCalibrationMask;
        // Calibration 1 or 2 puts the set's own calibrated level in place of the level control;
        // with any other value the control counts, or -150 dB if there is none.
        const float level = (k == 1 || k == 2) ? Speakers.CalibratedLevel[k - 1u]
                                               : (SpeakerLevelControl ? SpeakerLevelControl->OutputValue : -150.0f);
        // Compares with 1 exactly, because 2 on the mute button only displays the dim.
        const bool muted = SpeakerMuteControl && SpeakerMuteControl->OutputValue == 1.0f;
        gain = muted ? 0.0f : DBToLinear(offset + level);
    }
    for (int32_t n = 0; n < Speakers.StereoMode; ++n) {
        // The trim is per speaker and multiplies the common gain: -35 dB with a trim of -3 comes
        // out as -38 dB. A speaker without a record has a trim of 0 dB.
        const float trim = static_cast<size_t>(n) < Speakers.SpeakerData.size() ? Speakers.SpeakerData[static_cast<size_t>(n)].TrimLevel : 0.0f;
        FMatrix->SendOutputGains(n, 1, gain * DBToLinear(trim));
    }
}

void tCRModule::SendSpeakerDelays(const tSpeakers& Speakers) {
    const float on = SourceControls[13] ? SourceControls[13]->OutputValue : 0.0f;
    for (int32_t n = 0; n < Speakers.StereoMode; ++n) {
        // The delay button's value is the factor: switched off, every output is sent a delay of 0.
        // An output with no entry also gets 0.
        const float delay = static_cast<size_t>(n) < Speakers.SpeakerDelays.size() ? Speakers.SpeakerDelays[static_cast<size_t>(n)] : 0.0f;
        FMatrix->SendOutputDelays(n, 1, on * delay);
    }
}

void tCRModule::ConnectDestination(int32_t& Destination, int32_t R, bool Active) {
    if (Destination == 0) return;
    const tDestination d = FindDestination(ConsoleOf(*this), Destination);
    if (!d.Route) {
        // Writes through the reference: a route whose channel, module or controller cannot be
        // found is removed from the speaker set, so later calls skip it.
        Destination = 0;
        return;
    }
    if (IsOutputPort(RoutePort(Destination))) {
        d.Module->SwitchActive(Active);
        if (Active) SendSocketOn(*d.Module);
        d.Route->SetFromSurfaceNow(false, BitsSingle(R));
    } else {
        // The controller gets the route even when the set is inactive, while the engine gets 0.
        // SwitchSpeakerSocketsActive later reads the stored route to switch the input back on.
        d.Route->SetFromSurfaceNow(false, BitsSingle(R));
        d.Module->SendInputRoute(Active ? R : 0, RouteBand(Destination) == 1);
    }
}

void tCRModule::ConnectSpeakers(tSpeakers& Speakers) {
    // Any set may be passed, but only the current one is made active and only its connection
    // cancels the speaker solos.
    const bool current = &Speakers == CurrentSpeakers();
    if (current) CancelSpeakerSolos();
    const tChannel* ch = Channel();
    const tConsole* console = ConsoleOf(*this);
    // The common part of the routes: the channel ID in the upper 16 bits and this module's type in
    // the lowest byte. WithLeg fills in bits 8 to 15 for each speaker.
    const int32_t R = static_cast<int32_t>((static_cast<uint32_t>(ch ? ch->DataRec.ID : ID.IDhi()) << 16) | mtCR);
    const size_t legs = Speakers.SpeakerData.size();
    for (size_t n = 0; n < legs; ++n) {
        const int32_t leg = static_cast<int32_t>(n);
        if (n < Speakers.PreOutputRoutes.size())
            ConnectDestination(Speakers.PreOutputRoutes[n], WithLeg(R, leg + PreOutputLegs), current);
        tSpeakerRec& rec = Speakers.SpeakerData[n];
        ConnectDestination(rec.SendRoute, WithLeg(R, leg + InsertSendLegs), current);
        tEngineHeader h;
        InitEngineHeaderBytes(0, CREngineModule, InsertReturnAddress, h, CRSelector, static_cast<uint16_t>(n));
        // Stays empty if the speaker has no return or its channel is not found, and is sent all
        // the same, so the address does not keep an earlier set's return.
        tEngineHeader source;
        if (rec.ReturnRoute != 0 && console)
            if (const tChannel* ret = console->FindChannelID(RouteChannelID(rec.ReturnRoute))) source = zx::ResultSignalID(*ret);
        SendEngineMessage8(h, source.IDbytes());
        ConnectDestination(rec.OutputRoute, WithLeg(R, leg), current);
    }
    SetChannelPath();
}

void tCRModule::DisconnectSpeakers(const tSpeakers& Speakers) {
    const tConsole* console = ConsoleOf(*this);
    ForEachSpeakerRoute(Speakers, [&](int32_t route) {
        const tDestination d = FindDestination(console, route);
        if (!d.Route) return;
        // Output sockets are left active with route 0, because an inactive set had them switched
        // off while it was connected.
        if (IsOutputPort(RoutePort(route))) d.Module->SwitchActive(true);
        d.Route->SetFromSurfaceNow(false, 0.0f);
    });
}

void tCRModule::ConnectReturns(const tSpeakers& Speakers) { UseReturnSockets(Speakers, true); }

void tCRModule::DisconnectReturns(const tSpeakers& Speakers) { UseReturnSockets(Speakers, false); }

void tCRModule::UseReturnSockets(const tSpeakers& Speakers, bool InUse) {
    const tConsole* console = ConsoleOf(*this);
    for (const tSpeakerRec& rec : Speakers.SpeakerData) {
        // Returns that come from anything other than an input socket have no socket use to mark.
        if (!IsInputSocketPort(RoutePort(rec.ReturnRoute))) continue;
        const tDestination d = FindDestination(console, rec.ReturnRoute);
        if (d.Module) d.Module->SetSocketUse(*this, InUse, false);
    }
}

// Switches the signal without touching the route controllers, so a set that was switched off can
// be switched on again from what they hold.
void tCRModule::SwitchSpeakerSocketsActive(const tSpeakers& Speakers, bool IsActive) {
    const tConsole* console = ConsoleOf(*this);
    ForEachSpeakerRoute(Speakers, [&](int32_t route) {
        const tDestination d = FindDestination(console, route);
        if (!d.Module) return;
        if (IsOutputPort(RoutePort(route))) {
            d.Module->SwitchActive(IsActive);
        } else {
            // The route is stored as the bits of a float; SingleBits gives back the integer that
            // BitsSingle stored in ConnectDestination.
            const int32_t value = d.Route ? SingleBits(d.Route->OutputValue) : 0;
            d.Module->SendInputRoute(IsActive ? value : 0, RouteBand(route) == 1);
        }
    });
}

void tCRModule::ResendCurrentSpeakerOutputs() {
    // The number is worked out again from the speaker buttons, as CurrentSpeaker may no longer
    // match them. If more than one is lit, the highest wins: with A and C on the result is 3.
    CurrentSpeaker = 0;
    for (int32_t k = 3; k >= 1 && CurrentSpeaker == 0; --k)
        if (IsOn(SpeakerControls[static_cast<size_t>(k - 1)])) CurrentSpeaker = k;
    if (tSpeakers* s = CurrentSpeakers()) {
        ConnectSpeakers(*s);
        SendSpeakerGains(*s, true);
        SendSpeakerDelays(*s);
        SwitchSpeakerSocketsActive(*s, true);
        return;
    }
    // Reached when no button is lit or the lit one has no set; a lit button is then switched off.
    for (tController* button : SpeakerControls)
        if (IsOn(button)) button->SetOutputValue(true, true, 0.0f);
}

void tCRModule::SetChannelPath() {
    const bool insert = IsOn(SourceControls[0]);
    // One message for each signal of the monitoring channel, following the insert button rather
    // than the set's flag.
    for (int32_t n = 0; n < nSignals; ++n) {
        tEngineHeader h;
        InitEngineHeaderBytes(PathParameter, CREngineModule, 0, h, CRSelector, static_cast<uint16_t>(n));
        SendEngineMessage8(h, insert ? PathInsertIn : PathInsertOut);
    }
}

// ==== Speaker solos ====

void tCRModule::SwitchSpeakerSolos() {
    const bool any = std::any_of(SpeakerSoloControls.begin(), SpeakerSoloControls.end(),
                                 [this](const tController* c) { return IsOn(c); });
    // In solo mode the speakers not pressed are muted, in mute mode the pressed ones.
    const bool solos = IsOn(SpeakerSoloMuteControl);
    const uint8_t mode = StereoMode();
    for (size_t i = 0; i < SpeakerSoloControls.size(); ++i) {
        const tController* c = SpeakerSoloControls[i];
        const uint8_t output = MeterLegAt(mode, static_cast<uint8_t>(i));
        // MeterLegAt counts outputs from 1 and gives 0 where the stereo mode has no speaker for
        // this button; hence the output - 1 in the header.
        if (!c || output == 0) continue;
        // True means muted. In solo mode a pressed button gives false and the others true; in mute
        // mode it is the other way round.
        const bool inSoloState = IsOn(c) != solos;
        tEngineHeader h;
        InitEngineHeaderBytes(SpeakerSoloParameter, SpeakerSoloModule, 0, h, CRSelector,
                              static_cast<uint16_t>(output - 1));
        // With no button pressed every output is sent 0. Without that test, solo mode would mute
        // all speakers as soon as the last solo was released.
        SendEngineMessage(h, any && inSoloState ? 1u : 0u);
    }
}

void tCRModule::CancelSpeakerSolos() {
    bool wasOn = false;
    for (tController* c : SpeakerSoloControls)
        if (IsOn(c)) {
            c->SetOutputValue(true, false, 0.0f);
            wasOn = true;
        }
    // The outputs are sent once, after every button is cleared, and not at all if none was on.
    if (wasOn) SwitchSpeakerSolos();
}

// ==== Headphones ====

void tCRModule::ConnectHeadphones(bool Connect) {
    // Disconnecting is the same as connecting route 0: both sockets are given an empty route.
    const int32_t route = Connect && HeadphonesSourceControl ? SingleBits(HeadphonesSourceControl->OutputValue) : 0;
    const tChannel* source = nullptr;
    if (route != 0)
        if (const tConsole* console = ConsoleOf(*this)) {
            const uint8_t type = RoutePort(route);
            // Only for these types is the stereo mode looked up; with any other source the right
            // headphone gets the same leg as the left.
            if (type == ctAuxOutputs || type == ctGroupOutputs || type == ctMonitoring || type == ctSolo)
                source = console->FindChannelID(RouteChannelID(route));
        }
    for (int32_t i = 0; i < 2; ++i) {
        tChannel* socket = HeadphoneSocket(i);
        tController* c = socket && socket->Count() > 0 ? socket->Items(0)->FindController(0, 0) : nullptr;
        if (!c) continue;
        int32_t r = route;
        if (i == 1 && source) {
            const uint8_t mode = source->DataRec.StereoMode;
            // A source of mode 1 gives leg 0 on the right, so both ears hear the same signal; mode
            // 2 gives leg 1 and wider ones leg 2. A mode beyond the table uses entry 0, which is
            // leg 1.
            r = WithLeg(r, RightHeadphoneLeg[mode < RightHeadphoneLeg.size() ? mode : 0]);
        }
        c->SetFromSnapshot(true, BitsSingle(r));
    }
    if (route != 0) ProcessHeadphoneLevel();
}

// ==== Monitor toggles ====

void tCRModule::ExecuteToggle(int32_t n) {
    if (n < 0 || n >= MonitorToggleCount) return;
    // On a first press the table's actions 1 and 3 switch a button on and 2 and 4 switch it off.
    // Pressing the same toggle again may alternate 3 and 4, if the checks below pass.
    bool repeat = CurrentToggle == n;
    CurrentToggle = n;
    const auto& row = MonitorToggleTable()[static_cast<size_t>(n)];
    auto on = [this](size_t q) { return IsOn(SourceControls[q]); };
    auto hasSources = [](size_t q) {
        for (const tAudioSource* s : MonitorSources())
            if (s->AssignedButton == q) return true;
        return false;
    };
    if (repeat) {
        int32_t alternated = 0, notAlternated = 0;
        for (size_t q = 0; q < row.size(); ++q) {
            // Source buttons without a source, and the delay at 13, have no say in whether this is
            // a repeat; the insert at 0 always has.
            if (q != 0 && (q > 12 || !hasSources(q))) continue;
            switch (row[q]) {
                case 1: if (!on(q)) repeat = false; break;
                case 2: if (on(q)) repeat = false; break;
                case 3: (on(q) ? alternated : notAlternated) += 1; break;
                case 4: (on(q) ? notAlternated : alternated) += 1; break;
                default: break;
            }
        }
        // The alternating buttons must all be in the same phase. If someone changed one of them by
        // hand, the press counts as a first press and sets the defined state again.
        if (alternated != 0 && notAlternated != 0) repeat = false;
    }
    auto request = [this](size_t q, float v) {
        if (SourceControls[q]) SourceControls[q]->NonSurfaceInput(0, v);
    };
    // Switch-offs are requested before switch-ons, because CanConnectSource counts the inputs of
    // the sources still selected and could refuse a new one.
    for (size_t q = 0; q < row.size(); ++q) {
        const uint8_t a = row[q];
        if (a == 2 || (a == 3 && repeat && on(q)) || (a == 4 && (!repeat || on(q)))) request(q, 0.0f);
    }
    for (size_t q = 0; q < row.size(); ++q) {
        const uint8_t a = row[q];
        if (a == 1 || (a == 3 && (!repeat || !on(q))) || (a == 4 && repeat && !on(q))) request(q, 1.0f);
    }
}

void OfferReturnToAudio() {
    if (!EngineState().EngineMessagesHeld) return;
    auto* cr = dynamic_cast<tCRModule*>(ModuleRefs().ControlRoomModule);
    tController* back = cr ? cr->ReturnToAudioControl : nullptr;
    // Raised only while engine messages are held and the control is still at 0, so repeated calls
    // change nothing more.
    if (back && back->OutputValue == 0) back->SetOutputValue(true, true, 1.0f);
}

tListenerList<>& EngineOfflineChanged() {
    // Created on first use, so listeners can subscribe regardless of the order in which units are
    // initialised.
    static tListenerList<> list("ControlRoom.EngineOfflineChanged");
    return list;
}

tChannel* ControlRoomChannel() { return Console() ? Console()->FindChannelID(ControlRoomChannelID) : nullptr; }

tCRModule* ControlRoomOf(const tChannel* Channel) {
    // Null for a missing channel, for one without a control room module, and for a module of
    // another class.
    return Channel ? dynamic_cast<tCRModule*>(Channel->FindModule(mtCR, 0)) : nullptr;
}

} // namespace zx
