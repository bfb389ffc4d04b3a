/*
 * Registers the system commands with the command list and carries them out: leaving the program,
 * resetting hardware, compressing snapshots, switching touch screens and answering the bridge's
 * queries. RegisterSystemCommands ties section and sub numbers to small lambdas, which pass their
 * arguments to the handlers above it. Query handlers read the console's channels and controllers,
 * pack the values into a byte block and send it out again as a command from the console. The OSC
 * meter commands share a slot list owned by the session: a request fills a slot, a values command
 * reports the changed ones and a clear empties them. Flags kept for the whole unit stop a
 * shutdown, reset or compression from being started again.
 */
#include "settings/SystemCommands.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>

#include "external/CueRelayCalls.h"
#include "external/WavesLink.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "links/EngineMessages.h"
#include "links/EngineReceive.h"
#include "links/MeterRemoteCalls.h"
#include "links/Metering.h"
#include "modules/ModuleTypes.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"
#include "session/ConsoleSession.h"
#include "session/SessionFormCalls.h"
#include "session/SessionLinkCalls.h"
#include "settings/Options.h"
#include "snapshots/BridgeCalls.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/ScreenSwitching.h"
#include "surfaces/SurfaceBuilder.h"

namespace zx {

namespace {

// Holds the session-building subscription between calls; a unit reset replaces it with an empty
// one.
struct tListening {
    tSubscription Building;
};

// Built on first use, so it does not depend on the order in which static objects of different
// units are initialised. The other two accessors work the same way.
tSystemCommandState& CommandState() {
    static tSystemCommandState s;
    return s;
}

tListening& CommandListening() {
    static tListening l;
    return l;
}

// Kept apart from tSystemCommandState, so ResetSystemCommandState leaves it alone; only the unit
// reset clears it along with the rest.
bool& CompressionRunning() {
    static bool b = false;
    return b;
}

void ResetSystemCommandsUnit() {
    ResetSystemCommandState();
    CommandListening() = tListening{};
    CompressionRunning() = false;
}

// The registration runs while static objects are initialised; the constant exists for that call
// and its value is not read.
[[maybe_unused]] const bool SystemCommandsResetRegistered = RegisterUnitReset("SystemCommands", &ResetSystemCommandsUnit);

// The channel types the count query answers for, and those with a count command.
constexpr uint8_t CountedTypes[] = {1, 2, 3, 4, 5, 6, 9, 10, 13, 15, 16, 17, 18};
// The same types without 2, 3 and 4: the count query answers for those under sections 282 to 284,
// but no count command is created for them.
constexpr uint8_t CountCommandTypes[] = {1, 5, 6, 9, 10, 15, 16, 17, 18, 13};
struct tModeCommand {
    uint8_t Type;
    int32_t Max;
};
// Max is the upper limit given to the command, whose lower limit is 1. A type's section is 1020
// plus the type, so type 6 uses 1026.
constexpr tModeCommand ModeCommands[] = {{1, 2}, {5, 2}, {6, 6}, {11, 6}, {8, 6}};
constexpr uint16_t ChannelCountSection = 280, ModesSection = 1020;
constexpr uint16_t NameSection = 1001, SessionSection = 1003, DateTimeSection = 1005;
constexpr uint16_t GroupSendsInputs = 1061, GroupSendsGroups = 1062, MatrixLevels = 1063, MatrixOns = 1064;
constexpr uint16_t OSCMetersClear = 1050, OSCMetersRequest = 1051, OSCMetersValues = 1052;
// The message of a meter report holds at most this many integers.
constexpr size_t MeterReportIntegers = 254;

// The low byte comes first on any machine: 258 gives 2, 1, 0, 0. Converting to unsigned first
// makes the shifts work on the bit pattern, so -1 gives four bytes of 255.
std::array<uint8_t, 4> Bytes(int32_t Value) {
    const auto v = static_cast<uint32_t>(Value);
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

void PutInt(std::vector<uint8_t>& Block, int32_t Value) {
    for (uint8_t b : Bytes(Value)) Block.push_back(b);
}

// In the default rounding mode a tie goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int32_t RoundEven(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

int32_t ChannelCountOf(uint8_t Type) {
    const tConsole* c = Console();
    return c ? c->ChannelCount(Type) : 0;
}

// Answers carry sub number 1, while the queries arrive with sub number 2. The text is cut to 255
// characters.
void Reply(uint16_t Section, int32_t Index, int32_t Value, const std::string& Text) {
    WriteCommandFromConsole(BridgeControlRecord(Section, 1), BridgeQueryMacroGroup, Index, Bytes(Value),
                            Text.substr(0, 255));
}

// Tags needs one character for each four-byte value in Block; callers build the two in step.
void ListReply(uint16_t Section, int32_t Index, const std::string& Tags, const std::vector<uint8_t>& Block) {
    WriteOSCCommandFromConsole(BridgeControlRecord(Section, 1), BridgeQueryMacroGroup, Index, Tags, Block);
}

// ---- Leaving and resetting ----

void LeaveCommand(uint16_t Code, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tSystemCommandState& s = CommandState();
    // The first request wins: once a code is recorded, later leave commands do nothing. The code
    // is stored before the main window is told to close, so it can be read while closing.
    if (s.ShutdownRequest != 0) return;
    s.ShutdownRequest = Code;
    // Only shutting down all consoles is passed on, and only when ToNetwork asks for it. The
    // broadcast goes out before this console begins to close.
    if (Code == srShutDownAll && ToNetwork) LinkCalls().NetBroadcastMirrorCommand(Code, SubID, Index, true, Value);
    SystemCommandCalls().CloseMainWindow();
}

void ResetFXCommand() {
    WriteLogLine("F10 pressed: FX Reset");
    tEngineHeader h;
    InitEngineHeader(18 * 256 + 255, h);
    SendEngineMessage(h, 0);
}

void ResetSurfacesCommand() {
    tSystemCommandState& s = CommandState();
    // This function sets the flag without taking it back, so a further call returns at once until
    // the state is replaced or the flag is cleared through SystemCommandState().
    if (s.SurfacesReset) return;
    s.SurfacesReset = true;
    WriteLogLine("F12 pressed: Surface Reset");
    ResetSurfaceHardware();
    // Blocks the calling thread for the settle time.
    SleepMs(s.ResetSettleMs);
}

void ResetLocalIOCommand() {
    ResetMIDIProgramMemory();
    ResetLocalIO();
    SleepMs(CommandState().ResetSettleMs);
}

// Sends the engine its settings again after a reset. ResetEngineCommand has stopped the DMA list
// by then, and it is started again here.
void RestoreEngineState() {
    const tConsoleMapGlobals& g = ConsoleMapGlobals();
    const tConsoleRec& rec = g.ConsoleRec;
    const int32_t ballistics[] = {rec.MeterAttack, rec.MeterRelease, rec.MeterPeakHold, rec.MeterOversHold};
    // Command numbers 30 to 33 follow the order of the array, so reordering it would send a value
    // to the wrong setting. The final false keeps these changes off the network.
    for (uint16_t i = 0; i < 4; ++i) MeterBallisticsCommand(&CommandList(), uint16_t(30 + i), 0, ballistics[i], false);
    DMAList().Start();
    BridgeList().Send();
    if (tConsole* console = Console()) {
        // A set with every bit on resends the controls of every channel type.
        tChannelTypeSet all;
        all.set();
        ResendControls(*console, all);
    }
    SendEngineCommand(22, tEngineHeader{}, 1);
    SessionLinkCalls().RequestEffectResources();
    const tConsoleOptionsRec& o = g.ConsoleOptions;
    const uint16_t source = o.AudioSyncToBackup ? o.BackupSyncSource : o.PrimarySyncSource;
    // Sources 32 and 33 are sent after a 0, so the engine sees a change of source. Nothing is sent
    // here for other sources.
    if (source == 32 || source == 33) {
        SendEngineSyncSource(0);
        SendEngineSyncSource(source);
    }
}

void ResetEngineCommand() {
    tSystemCommandState& s = CommandState();
    // Unlike the surface reset, this can be run again: the flag only turns away a call made before
    // the current reset has finished.
    if (s.EngineResetting) return;
    s.EngineResetting = true;
    WriteLogLine("F11 pressed: Engine Reset");
    // The plug-in rack link readies itself for the engine reset.
    SwitchWavesAudioOff();
    // The order matters: the list is stopped before the engine is reset, and RestoreEngineState
    // starts it once the meter ballistics have been sent.
    DMAList().Stop();
    ResetEngine();
    RestoreEngineState();
    if (WavesLink().LoopbackDisabled) SendWavesAudioState(false);
    else UpdateWavesAudioState();
    // Comes last so that, with internal card type 2, the state ends as false whichever branch ran
    // above.
    if (OptionValues().InternalCardType == 2) SendWavesAudioState(false);
    s.EngineResetting = false;
}

void OverviewClearScreenCommand() {
    tFaderBanks::BankSettingsCommand(&CommandList(), 5, -1, 0, false);
    SystemCommandCalls().ClearOverviewScreenPanels();
}

void ClearMasterScreenCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    SessionFormCalls().CloseConsoleForms(true);
    // The forms on this console are closed either way; ToNetwork decides only whether the mirror
    // is told.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(141, 0, Index, false, Value);
}

void CompressSnapshotsCommand() {
    // A call that arrives during a compression, for instance while the progress form is being
    // updated, returns here.
    if (CompressionRunning()) return;
    tSnapshotList& list = SnapshotList();
    // With fewer than two snapshots no form is shown. The running flag is set only after this
    // test, so leaving here cannot block later calls.
    if (list.Count() < 2) return;
    CompressionRunning() = true;
    SystemCommandCalls().ShowProgressForm("Compressing Snapshots...", list.Count());
    // The callback's count is measured against the total given to ShowProgressForm.
    list.CompressSnapshots([](int32_t Done) { SystemCommandCalls().UpdateProgress(Done); });
    SystemCommandCalls().CloseProgressForm();
    CompressionRunning() = false;
}

void SnapshotStatisticsCommand() {
    if (const tModuleSnapshotList* pool = SnapshotList().Pool.get()) pool->ShowStatistics();
}

void DisableTouchSurfacesCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (ScreenSwitchState().SingleScreenMode) return;
    bool& disabled = CommandState().TouchScreensDisabled;
    // A negative value or 2 toggles, 0 enables and 1 disables. Other values leave the state as it
    // is but are still announced and broadcast.
    if (Value < 0 || Value == 2) disabled = !disabled;
    else if (Value == 0) disabled = false;
    else if (Value == 1) disabled = true;
    SystemCommandCalls().TouchScreensDisabledChanged(disabled);
    // The mirror gets the value as received, not the resulting state: a toggle sent as 2 goes out
    // as 2.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(912, SubID, Index, true, Value);
}

// ---- Bridge queries ----

void ConsoleNameCommand(uint16_t SubID, int32_t Index, int32_t Value) {
    // Only sub number 2 is a query, and it is answered only while the cue relay is present. Index
    // and Value are returned as they came.
    if (SubID != 2 || !CueRelayPresent()) return;
    Reply(NameSection, Index, Value, BridgeConsoleName());
}

void DateTimeCommand(uint16_t SubID, int32_t Index, int32_t Value) {
    if (SubID != 2 || !CueRelayPresent()) return;
    const TLocalTime t = LocalTimeNow();
    char text[32];
    // Year first, zero-padded and without seconds: 16 characters for a four-digit year.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute);
    Reply(DateTimeSection, Index, Value, text);
}

void ChannelCountCommand(uint16_t Section, uint16_t SubID, int32_t Index) {
    if (Section == ChannelCountSection && SubID == 4) {
        // 24 pairs of channel type and count, for the remote clients; not a bridge reply.
        std::string block;
        // The length of 48 given below is 24 types of two bytes each; changing the range means
        // changing it too. A count has one byte, so it can carry 0 to 255.
        for (uint8_t t = 1; t <= 24; ++t) {
            block += char(t);
            block += char(uint8_t(ChannelCountOf(t)));
        }
        RemoteClientCalls().RemoteSendText(ChannelCountSection, 1, block, 48);
        return;
    }
    // The count commands of single types share this handler and end here, as their section is not
    // 280; they send nothing.
    if (Section != ChannelCountSection || SubID != 2 || !CueRelayPresent()) return;
    // One query brings a separate reply for each listed type under section 280 plus the type: type
    // 6 answers as 286.
    for (uint8_t t : CountedTypes) Reply(uint16_t(ChannelCountSection + t), Index, ChannelCountOf(t), "");
}

// The sub number is not passed in, so the plain command and the query both answer with the whole
// list.
void ModesCommand(uint8_t Type) {
    const tConsole* console = Console();
    if (!CueRelayPresent() || !console) return;
    std::vector<uint8_t> block;
    std::string tags;
    // If the console has no group of this type, an empty list is still sent, so the query does get
    // an answer.
    if (const tGroup* g = console->FindGroup(Type))
        for (int32_t i = 0; i < g->Count(); ++i) {
            PutInt(block, g->Items(i)->DataRec.StereoMode);
            tags += 'i';
        }
    ListReply(uint16_t(ModesSection + Type), 0, tags, block);
}

void GroupSendsCommand(uint8_t Type, uint16_t Section, int32_t Index) {
    const tConsole* console = Console();
    if (!console) return;
    const tChannel* ch = console->FindChannel(Type, static_cast<uint16_t>(Index));
    const tModule* m = ch ? ch->FindModule(3, 0) : nullptr;
    if (!m) return;
    // The channel count of type 6 sets the length of the reply; the lower bound of 0 keeps a
    // negative count from becoming a huge size.
    const int32_t outputs = std::max(0, console->ChannelCount(6));
    std::vector<uint8_t> block;
    for (int32_t i = 0; i < m->Count(); ++i)
        if (const tController* c = m->Items(i); c && c->ID.Parameter == 9) PutInt(block, RoundEven(c->OutputValue));
    // Makes the block match its tags exactly. With 8 outputs and 5 values found, 20 bytes grow to
    // 32 and the last three values read 0; surplus values are cut off.
    block.resize(size_t(outputs) * 4, 0);
    ListReply(Section, Index, std::string(size_t(outputs), 'i'), block);
}

// Levels come from parameter 36 and go out as floats, ons from parameter 37 as rounded integers.
// The tag letter must follow the same choice.
void MatrixSendsCommand(bool Levels, uint16_t Section, int32_t Index) {
    const tConsole* console = Console();
    if (!console) return;
    const tChannel* ch = console->FindChannel(15, static_cast<uint16_t>(Index));
    if (!ch) return;
    const int32_t outputs = std::max(0, console->ChannelCount(16));
    std::vector<uint8_t> block;
    for (int32_t i = 0; i < ch->Count(); ++i) {
        const tModule* m = ch->Items(i);
        if (!m || m->ID.Module != 6) continue;
        // The module's own band selects the controller. If one is missing the whole reply is
        // dropped, since a value's place in the list is all that tells the receiver which send it
        // belongs to.
        const tController* c = m->FindController(m->ID.Band, Levels ? 36 : 37);
        if (!c) return;
        // The float's bits are carried unchanged in an integer, so PutInt can write them without
        // rounding.
        if (Levels) PutInt(block, std::bit_cast<int32_t>(c->OutputValue));
        else PutInt(block, RoundEven(c->OutputValue));
    }
    block.resize(size_t(outputs) * 4, 0);
    ListReply(Section, Index, std::string(size_t(outputs), Levels ? 'f' : 'i'), block);
}

// Meter reports go out with sub number 0 in the meter group, unlike the query answers of
// ListReply.
void SendMeterReport(const std::string& Tags, const std::vector<uint8_t>& Block) {
    WriteOSCCommandFromConsole(BridgeControlRecord(OSCMetersValues, 0), OSCMeterMacroGroup, 0, Tags, Block);
}

// Fits a function without arguments to the command signature, dropping what the command list
// passes.
tCommandProc Handler(void (*Proc)()) {
    return [Proc](tCommandList*, uint16_t, int32_t, int32_t, bool) { Proc(); };
}

// Code is captured by value because the handler outlives this call.
tCommandProc Leave(uint16_t Code) {
    return [Code](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        LeaveCommand(Code, SubID, Index, Value, ToNetwork);
    };
}

} // namespace

tSystemCommandState& SystemCommandState() { return CommandState(); }

namespace {
struct tOSCMeterSlots : tSessionPart {
    tOSCMeterSlots() {
        // Only avoids early reallocation; it is not a limit, and the list can grow beyond it.
        Slots.reserve(64);
        // The controllers went with the console: there is no request bit left to clear.
        FReplaced = ConsoleReplaced().Subscribe([this] { Slots.clear(); });
    }
    std::vector<tController*> Slots;   // not owned
    // Declared after Slots, so it is destroyed first, before the vector its callback clears.
    tSubscription FReplaced;
};
} // namespace

// Returns a list even for a session that has none yet, which is why ClearOSCMetersList looks with
// FindPart instead.
std::vector<tController*>& OSCMetersList() { return Session().Part<tOSCMeterSlots>().Slots; }
void ResetSystemCommandState() { CommandState() = tSystemCommandState{}; }

std::string BridgeConsoleName() {
    const uint8_t type = Session().ConsoleType;
    std::string name;
    // These types have bridge names of their own; the rest use the model's display name. The
    // suffix comes afterwards, and T wins when both flags are set: type 22 with the theatre flag
    // gives "ZX9-12T".
    switch (type) {
    case 22: name = "ZX9-12"; break;
    case 23: name = "ZX7Sv-Sv3"; break;
    case 24: name = "ZX7Sv-Sv5"; break;
    case 25: name = "ZX7Sv-Sv2"; break;
    case 27: name = "ZX7Sv-Sv1"; break;
    default: name = ConsoleModel(type).DisplayName; break;
    }
    const tConsoleMapGlobals& g = ConsoleMapGlobals();
    if (g.TheatreFlag) name += "T";
    else if (g.BroadcastFlag) name += "B";
    return name;
}

void SendCommandToBridge(int32_t Index, int32_t Value) {
    if (!CueRelayPresent()) return;
    // Sub number 3 marks this as a notice rather than an answer. It is sent with two zeros when a
    // session is being built, and with the caller's numbers by the "Session/!" command.
    WriteCommandFromConsole(BridgeControlRecord(SessionSection, 3), BridgeQueryMacroGroup, Index, Bytes(Value), "");
}

void ClearOSCMetersList() {
    // A session without slots is left without them.
    tOSCMeterSlots* meters = Session().FindPart<tOSCMeterSlots>();
    if (!meters) return;
    // The request bits are cleared while the pointers are still at hand; emptying the list first
    // would leave controllers marked as requested with no slot referring to them.
    for (tController* c : meters->Slots)
        if (c) c->States &= uint8_t(~rsOSCMeterRequested);
    meters->Slots.clear();
}

void OSCMeterRequestCommand(int32_t Index, const std::string& Text) {
    // A client names the slot: a negative one or one far past any console's meters is refused.
    if (Index < 0 || Index >= MaxOSCMeterSlots) return;
    std::vector<tController*>& list = OSCMetersList();
    // Skipped slots are filled with null: index 5 in an empty list makes six slots. Readers of the
    // list therefore test each pointer.
    if (list.size() <= size_t(Index)) list.resize(size_t(Index) + 1, nullptr);
    const std::optional<tOSCCommand> command = ConvertOSCtoCommand(Text);
    // Text that is no command, or has no argument, leaves the meter already in the slot untouched.
    if (!command || command->Arguments.empty()) return;
    tControlID id = command->ID;
    // The first argument of the address supplies the channel; the rest of the ID comes from the
    // conversion.
    id.Channel = command->Arguments[0];
    const tConsole* console = Console();
    tController* c = console ? console->FindController(id) : nullptr;
    // The old bit is cleared before the new one is set. If the same controller is requested again
    // for its slot, the reverse order would leave it unmarked.
    if (tController* old = list[size_t(Index)]) old->States &= uint8_t(~rsOSCMeterRequested);
    list[size_t(Index)] = c;
    // An address that matches no controller leaves the slot empty, its former meter already
    // released.
    if (!c) return;
    c->States |= rsOSCMeterRequested;
    c->Changes |= chOSCMeterChanged;
    // Makes the first report certain: the two stored bytes read 255 and 255, while meter values
    // from 0 to 255 scale to at most 128, so the comparison in OSCMeterValuesCommand finds a
    // difference.
    c->PrevOutputValue = std::bit_cast<float>(uint32_t(0xFFFF));
}

void OSCMeterValuesCommand() {
    std::string tags;
    std::vector<uint8_t> block;
    size_t integers = 0;
    const std::vector<tController*>& list = OSCMetersList();
    for (size_t n = 0; n < list.size(); ++n) {
        tController* c = list[n];
        if (!c || !(c->Changes & chOSCMeterChanged)) continue;
        int32_t a, b;
        // Both values are turned round, so a lower stored value reports higher. With 55 stored,
        // the first branch gives 200 / 2 = 100; the second rounds 200 / 6 to 33 and gives 99,
        // moving in steps of 3.
        if (c->Lib && c->Lib->DefaultValue == 4) {
            a = RoundEven((255 - c->RestoreValue) / 2.0);
            b = RoundEven((255 - c->OutputValue) / 2.0);
        } else {
            a = 3 * RoundEven((255 - c->RestoreValue) / 6.0);
            b = 3 * RoundEven((255 - c->OutputValue) / 6.0);
        }
        // For these meters PrevOutputValue holds bits, not a level: the last reported pair, with a
        // in the second byte and b in the lowest. It must be read back with bit_cast.
        const uint32_t previous = std::bit_cast<uint32_t>(c->PrevOutputValue);
        if (int32_t((previous >> 8) & 0xFF) != a || int32_t(previous & 0xFF) != b) {
            c->PrevOutputValue = std::bit_cast<float>(uint32_t(a * 256 + b));
            tags += "ii";
            // Each meter adds its slot number and then the pair in one integer: a = 100 and b = 99
            // give 100 * 65536 + 99 = 6553699.
            PutInt(block, int32_t(n));
            PutInt(block, a * 65536 + b);
            integers += 2;
            // The count rises by two and the limit is even, so the equality cannot be stepped
            // over. A full message holds 127 meters, and the rest start a new one.
            if (integers == MeterReportIntegers) {
                SendMeterReport(tags, block);
                tags.clear();
                block.clear();
                integers = 0;
            }
        }
        // Cleared even when the scaled pair is the same as before, so the meter is looked at again
        // only after its next change.
        c->Changes &= uint16_t(~chOSCMeterChanged);
    }
    // Sends the last, partly filled message; when nothing has changed, no message goes out.
    if (integers > 0) SendMeterReport(tags, block);
}

void RegisterSystemCommands() {
    // A new session tells the bridge.
    CommandListening().Building = ConsoleSessionBuilding().Subscribe([] { SendCommandToBridge(0, 0); });

    // The list has to exist before CommandList() is used below.
    EnsureCommandList();
    tCommandList& list = CommandList();
    // Command 108 stands for the whole set: if it is there, the commands were registered before
    // and are not created twice. It must therefore remain among those created here.
    if (list.Find(108, 0)) return;
    list.CreateItem(108, 0, "Quit to Home", 200, Leave(srQuitToHome), 0, 0);
    list.CreateItem(110, 0, "Restart", 200, Leave(srRestart), 0, 0);
    list.CreateItem(111, 0, "Update Software", 0, Leave(srUpdateSoftware), 0, 0);
    list.CreateItem(109, 1, "Shut Down", 200, Leave(srShutDown), 0, 0);
    list.CreateItem(122, 1, "Shut Down All", 200, Leave(srShutDownAll), 0, 0);
    list.CreateItem(123, 1, "Reset FX", 200, Handler(&ResetFXCommand), 0, 0);
    list.CreateItem(101, 1, "Reset Surfaces", 0, Handler(&ResetSurfacesCommand), 0, 0);
    list.CreateItem(124, 1, "Reset LocalIO", 0, Handler(&ResetLocalIOCommand), 0, 0);
    list.CreateItem(102, 1, "Reset Engine", 200, Handler(&ResetEngineCommand), 0, 0);
    list.CreateItem(140, 1, "Overview Clear Screen", 200, Handler(&OverviewClearScreenCommand), 0, 0);
    list.CreateItem(141, 0, "Clear Master Screen", 200,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        ClearMasterScreenCommand(Index, Value, ToNetwork);
                    },
                    0, 0);
    list.CreateItem(1850, 1, "CompressSnapshots", 0, Handler(&CompressSnapshotsCommand), 0, 0);
    list.CreateItem(113, 1, "Snapshot Statistics", 0, Handler(&SnapshotStatisticsCommand), 0, 0);
    // The command's limits are 0 and 1, though its handler also takes 2 and negative values as a
    // toggle.
    list.CreateItem(912, 0, "Disable All Touch Surfaces", 200,
                    [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
                        DisableTouchSurfacesCommand(SubID, Index, Value, ToNetwork);
                    },
                    0, 1);

    const auto name = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool) {
        ConsoleNameCommand(SubID, Index, Value);
    };
    // Sub number 1 is the form in which the name is sent out; received here, it does nothing. Date
    // and time are set up the same way.
    list.CreateHiddenTextItem(NameSection, 1, "Name", BridgeQueryMacroGroup,
                              [](tCommandList*, uint16_t, int32_t, const std::string&, bool) {});
    list.CreateHiddenItem(NameSection, 2, "Name/?", BridgeQueryMacroGroup, name, 0, 0);
    list.CreateHiddenItem(SessionSection, 3, "Session/!", BridgeQueryMacroGroup,
                          [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool) {
                              SendCommandToBridge(Index, Value);
                          },
                          0, 0);
    const auto dateTime = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool) {
        DateTimeCommand(SubID, Index, Value);
    };
    list.CreateHiddenTextItem(DateTimeSection, 1, "DateTime", BridgeQueryMacroGroup,
                              [](tCommandList*, uint16_t, int32_t, const std::string&, bool) {});
    list.CreateHiddenItem(DateTimeSection, 2, "DateTime/?", BridgeQueryMacroGroup, dateTime, 0, 0);

    // Makes a handler for one section, copying the number because the handler is kept after
    // registration ends.
    const auto counts = [](uint16_t Section) {
        return [Section](tCommandList*, uint16_t SubID, int32_t Index, int32_t, bool) {
            ChannelCountCommand(Section, SubID, Index);
        };
    };
    list.CreateHiddenItem(ChannelCountSection, 2, "Channels/?", BridgeQueryMacroGroup, counts(ChannelCountSection), 0, 0);
    list.CreateHiddenItem(ChannelCountSection, 4, "Channel Count Query", BridgeQueryMacroGroup,
                          counts(ChannelCountSection), 0, 0);
    // The upper limits are worked out from the console type at registration. As a repeated call
    // returns early, they are not worked out again here for a later session.
    const uint8_t type = Session().ConsoleType, variant = Session().ConsoleVariant;
    for (uint8_t t : CountCommandTypes) {
        const uint16_t section = uint16_t(ChannelCountSection + t);
        list.CreateItem(section, 1, ChannelTypeName(t), BridgeQueryMacroGroup, counts(section), 0,
                        ChannelLimit(t, type, variant))->MacroHidden = true;
    }
    for (const tModeCommand& m : ModeCommands) {
        const uint16_t section = uint16_t(ModesSection + m.Type);
        const uint8_t t = m.Type;
        const auto modes = [t](tCommandList*, uint16_t, int32_t, int32_t, bool) { ModesCommand(t); };
        list.CreateHiddenItem(section, 2, ChannelTypeName(t) + "/modes/?", BridgeQueryMacroGroup, modes, 0, 0);
        // The plain command uses the query's handler, so running it sends the list of modes and
        // does not set one.
        list.CreateItem(section, 1, ChannelTypeName(t) + "/modes", BridgeQueryMacroGroup, modes, 1, m.Max)->MacroHidden = true;
    }
    struct tSendsCommand {
        uint16_t Section;
        uint8_t Type;
        const char* Name;
    };
    const tSendsCommand sends[] = {{GroupSendsInputs, 1, "group_sends"},
                                   {GroupSendsGroups, 6, "group_sends"},
                                   {MatrixLevels, 15, "send_levels"},
                                   {MatrixOns, 15, "send_ons"}};
    for (const tSendsCommand& s : sends) {
        // Section and type are copied out of the array, which is local: a handler that kept a
        // reference to the row would outlive it.
        const uint16_t section = s.Section;
        const uint8_t t = s.Type;
        const tCommandProc proc = [section, t](tCommandList*, uint16_t, int32_t Index, int32_t, bool) {
            // The two matrix sections share a type and differ only in which parameter is read, so
            // the section decides. For them the type serves only the path name.
            if (section == MatrixLevels || section == MatrixOns) MatrixSendsCommand(section == MatrixLevels, section, Index);
            else GroupSendsCommand(t, section, Index);
        };
        const std::string path = ChannelTypeName(t) + "/*/" + s.Name;
        list.CreateHiddenItem(section, 2, path + "/?", BridgeQueryMacroGroup, proc, 0, 0);
        list.CreateItem(section, 1, path, BridgeQueryMacroGroup, proc, 0, 0)->MacroHidden = true;
    }
    struct tLimitCommand {
        uint16_t Section;
        const char* Name;
    };
    const tLimitCommand limits[] = {{1011, "Tubes/limit"}, {1012, "DynamicEQs/limit"}, {1013, "MultibandDynamics/limit"}};
    for (const tLimitCommand& l : limits) {
        const uint16_t section = l.Section;
        const auto reply = [section](tCommandList*, uint16_t SubID, int32_t Index, int32_t, bool) {
            // The answer is a fixed 255 for each of the three limits. Sub number 1 has the same
            // handler and sends nothing.
            if (SubID == 2 && CueRelayPresent()) Reply(section, Index, 255, "");
        };
        list.CreateHiddenItem(section, 2, std::string(l.Name) + "/?", BridgeQueryMacroGroup, reply, 0, 0);
        list.CreateHiddenItem(section, 1, l.Name, BridgeQueryMacroGroup, reply, 0, 255);
    }
    // All three belong to the meter group. A values command reports only slots filled by an
    // earlier request, and after a clear each meter has to be requested anew.
    list.CreateHiddenItem(OSCMetersClear, 0, "clear", OSCMeterMacroGroup, Handler(&ClearOSCMetersList), 0, 0);
    list.CreateHiddenTextItem(OSCMetersRequest, 0, "request", OSCMeterMacroGroup,
                              [](tCommandList*, uint16_t, int32_t Index, const std::string& Text, bool) {
                                  OSCMeterRequestCommand(Index, Text);
                              });
    list.CreateHiddenItem(OSCMetersValues, 0, "values", OSCMeterMacroGroup, Handler(&OSCMeterValuesCommand), 0, 0);
}

} // namespace zx
