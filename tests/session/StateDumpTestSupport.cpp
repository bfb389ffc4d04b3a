// Every unit's state, dumped through its accessor.
#include "tests/session/StateDumpTestSupport.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "foundation/AutomationServices.h"
#include "foundation/Banks.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/ChannelWidth.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/DefinitionCalls.h"
#include "foundation/EffectCalls.h"
#include "foundation/EngineServices.h"
#include "foundation/ExternalCalls.h"
#include "foundation/FiFo.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/MacroCalls.h"
#include "foundation/RTControls.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SessionCalls.h"
#include "foundation/SessionServices.h"
#include "session/ConsoleSession.h"
#include "session/FileSaveThread.h"
#include "session/SessionExternalCalls.h"
#include "session/SessionFormCalls.h"
#include "session/SessionLinkCalls.h"
#include "session/SessionSettingsCalls.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SnapshotCalls.h"
#include "foundation/SocketMap.h"
#include "foundation/SurfaceCalls.h"
#include "modules/FaderModule.h"
#include "modules/InputModules.h"
#include "modules/ModuleFactory.h"
#include "modules/ModuleMachinery.h"
#include "modules/SnapshotRecallCalls.h"
#include "modules/VantleModules.h"
#include "session/forms/ChannelGrid.h"
#include "session/SessionLoad.h"
#include "session/forms/MainUnit.h"
#include "session/PlayerCalls.h"
#include "session/forms/SessionNotesForm.h"
#include "session/forms/PartialLoadForm.h"
#include "snapshots/forms/MixEditorForm.h"
#include "snapshots/forms/TimecodeTransportForm.h"
#include "snapshots/forms/TransportForm.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/Setlists.h"
#include "snapshots/automation/Locates.h"
#include "snapshots/automation/TimecodeTransport.h"
#include "snapshots/automation/TransportModules.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/MixEditor.h"
#include "snapshots/MixPasses.h"
#include "snapshots/Presets.h"
#include "snapshots/SnapshotData.h"
#include "io/forms/ChannelNamesForm.h"
#include "surfaces/Surfaces.h"
#include "tests/StateDump.h"
#include "ui/ConfirmForms.h"
#include "ui/Indicators32.h"
#include "ui/ListForms.h"
#include "ui/Sliders32.h"
#include "ui/TouchForms.h"
#include "ui/DateTime.h"
#include "ui/KeyPad.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

namespace zx::statedump {

// Classes with constructors whose members are all public: walked member by member.
template <> inline constexpr size_t MemberCount<tRTControlsGlobals> = 23;
template <> inline constexpr size_t MemberCount<tChannelAllocation> = 8;
template <> inline constexpr size_t MemberCount<tResourcePools> = 1;
template <> inline constexpr size_t MemberCount<tModuleGangs> = 4;
template <> inline constexpr size_t MemberCount<tSocketMapState> = 4;
template <> inline constexpr size_t MemberCount<tModuleMachineryTables> = 2;
template <> inline constexpr size_t MemberCount<tVantleChannelAllocator> = 5;
// Session parts: all their members are their own.
template <> inline constexpr size_t MemberCount<tSnapshotGlobals> = 4;
template <> inline constexpr size_t MemberCount<tRecallState> = 6;
template <> inline constexpr size_t MemberCount<tAutomationUndo> = 6;
template <> inline constexpr size_t MemberCount<tChannelGridMarks> = 3;
template <> inline constexpr size_t MemberCount<tModuleMachinery> = 9;

// A subscription to a notice: whether it still listens.
template <> struct tDumpOf<tSubscription> {
    static void Dump(tDumper& d, const tSubscription& S) { d.Visit(S.Active()); }
};

// Who listens is no state of the session.
template <> struct tDumpOf<tSessionNotices> {
    static void Dump(tDumper&, const tSessionNotices&) {}
};

// Events: how many, their ends and the next one to play.
template <> struct tDumpOf<tAutomationEvents> {
    static void Dump(tDumper& d, const tAutomationEvents& E) {
        d.Visit(E.Count());
        d.Visit(E.First());
        d.Visit(E.Last());
        d.Visit(E.NextEvent);
    }
};

// The recovery store: its flags, check record, file and the records in use.
template <> struct tDumpOf<tNVRManager> {
    static void Dump(tDumper& d, const tNVRManager& M) {
        d.Visit(M.Detected);
        d.Visit(M.Recovery);
        d.Visit(M.CheckRecord.ToBytes());
        d.Visit(M.ChangedSinceWrite);
        d.Visit(M.NextNVRAddress);
        for (uint32_t i = 0; i < M.NextNVRAddress && i < M.ControllersChanged.size(); ++i)
            d.Visit(M.ControllersChanged[i].ToBytes());
        d.Visit(M.RecoveryFilename);
    }
};

// The computed-table cache: how many tables it holds.
template <> struct tDumpOf<tResponseLUTManager> {
    static void Dump(tDumper& d, const tResponseLUTManager& M) { d.Visit(M.Count()); }
};

// Memory, not state: where the tree's nodes lie.
template <> struct tDumpOf<tConsoleStore> {
    static void Dump(tDumper&, const tConsoleStore&) {}
};

// Link state that no load touches and nothing enumerates: by address.
template <> struct tDumpOf<tRackVoltages> {
    static void Dump(tDumper& d, const tRackVoltages& V) { d.Address(&V); }
};

// A drawing cache of glyphs, shared by name for the whole run: by address.
template <> struct tDumpOf<TGlyphStrip> {
    static void Dump(tDumper& d, const TGlyphStrip& G) { d.Address(&G); }
};

// The registered commands: their keys, descriptions and ranges.
template <> struct tDumpOf<tCommandList> {
    static void Dump(tDumper& d, const tCommandList& List) {
        d.Visit(List.Count());
        for (int i = 0; i < List.Count(); ++i) {
            const tCommandRec& r = *List.Command(i);
            d.Visit(r.ID);
            d.Visit(r.SubID);
            d.Visit(r.Description);
            d.Visit(r.MinValue);
            d.Visit(r.MaxValue);
        }
    }
};

// The factory holds no state.
template <> struct tDumpOf<tProcessingModuleFactory> {
    static void Dump(tDumper& d, const tProcessingModuleFactory& F) { d.Address(&F); }
};

// The parts by their class and address, and the snapshot store by its stored bytes.
template <> struct tDumpOf<tSessionParts> {
    static void Dump(tDumper& out, const tSessionParts& Parts) {
        // By class: the order in which a load happened to make them is no state of the session.
        std::vector<std::pair<std::string, std::string>> parts;
        for (size_t i = 0; i < Parts.Count(); ++i) {
            const tSessionPart* p = Parts.At(i);
            if (!p) continue;
            tDumper d;
            d.Address(p);
            d.Word(typeid(*p).name());
            if (const auto* store = dynamic_cast<const tSnapshotList*>(p)) d.Visit(*store);
            if (const auto* notes = dynamic_cast<const tSessionNotes*>(p)) d.Visit(notes->SessionNotesText);
            if (const auto* devices = dynamic_cast<const tMIDIDevices*>(p)) d.Visit(devices->Table);
            if (const auto* g = dynamic_cast<const tSnapshotGlobals*>(p)) d.Visit(*g);
            if (const auto* r = dynamic_cast<const tRecallState*>(p)) d.Visit(*r);
            if (const auto* u = dynamic_cast<const tAutomationUndo*>(p)) d.Visit(*u);
            if (const auto* pool = dynamic_cast<const tVantleChannelAllocator*>(p)) d.Visit(*pool);
            if (const auto* marks = dynamic_cast<const tChannelGridMarks*>(p)) d.Visit(*marks);
            if (const auto* machinery = dynamic_cast<const tModuleMachinery*>(p)) d.Visit(*machinery);
            if (const auto* file = dynamic_cast<const tLoadedSessionFile*>(p)) {
                d.Visit(file->SessionFileDate);
                d.Visit(file->MixPassSessionName);
            }
            if (const auto* dest = dynamic_cast<const tDestinationChoice*>(p)) {
                d.Visit(dest->DestConsoleType);
                d.Visit(dest->DestExtension);
                d.Visit(dest->DestVariantColumn);
                d.Visit(dest->Dest96kHz);
                d.Visit(dest->DestBusMode);
            }
            if (const auto* setlists = dynamic_cast<const tSnapshotSetList*>(p)) {
                d.Visit(setlists->CurrentSetlistIndex);
                for (const tSetlistRec* r : *setlists) {
                    d.Visit(r->Name);
                    for (const tSetlistEntryRec* e : *r->snapshotIndexList) d.Address(e->snapshotData);
                }
            }
            if (const auto* locates = dynamic_cast<const tLocatesList*>(p))
                for (const tLocateRec* l : *locates) {
                    d.Visit(l->Timecode);
                    d.Visit(l->ncButton);
                    d.Visit(l->Name);
                }
            d.Word(";");
            parts.emplace_back(typeid(*p).name(), d.Text());
        }
        std::sort(parts.begin(), parts.end());
        for (const auto& [name, text] : parts) out.Word(text);
    }
};

// Each device: its stored record, its link state and socket types.
template <> struct tDumpOf<tIODeviceList> {
    static void Dump(tDumper& d, const tIODeviceList& List) {
        d.Visit(List.Count());
        for (int32_t i = 0; i < List.Count(); ++i) {
            const tIODevice& dev = *List.Items(i);
            d.Visit(dev.fData.ToBytes());
            d.Visit(dev.DeviceVersion);
            d.Visit(dev.OnLine);
            d.Visit(dev.AYTCounter);
            d.Visit(dev.InputTypes);
            d.Visit(dev.OutputTypes);
        }
    }
};

namespace {

template <class I> void Registration(tDumper& d, const char* Name) {
    d.Name(Name);
    if (tUpward<I>::IsRegistered()) d.Address(&tUpward<I>::Get());
    else d.Word("unregistered");
}

template <class T> void Unit(tDumper& d, const char* Name, const T& State) {
    d.Name(Name);
    d.Visit(State);
}

} // namespace

::testing::AssertionResult SameState(const std::string& Before, const std::string& After) {
    if (Before == After) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < Before.size() && at < After.size() && Before[at] == After[at]) ++at;
    const size_t line = Before.rfind('\n', at);
    const size_t nameEnd = Before.find(':', line);
    const std::string unit = line == std::string::npos ? "" : Before.substr(line + 1, nameEnd - line - 1);
    const size_t from = at < 60 ? 0 : at - 60;
    return ::testing::AssertionFailure() << "state of " << unit << " changed at " << at << ":\n  before ..."
                                         << Before.substr(from, 120) << "\n  after  ..." << After.substr(from, 120);
}

std::string WithoutAddresses(const std::string& Dump) {
    std::string out;
    out.reserve(Dump.size());
    for (size_t i = 0; i < Dump.size(); ++i) {
        out += Dump[i];
        if (Dump[i] == '@')
            while (i + 1 < Dump.size() && Dump[i + 1] >= '0' && Dump[i + 1] <= '9') ++i;
    }
    return out;
}

std::string SessionStateDump() {
    tDumper d;
    Unit(d, "Session", Session());
    return d.Text();
}

std::string ProgramStateDump() {
    tDumper d;
    // The session state, all of it.
    Unit(d, "Session", Session());
    Unit(d, "LastProgramSent", LastProgramSent());
    Unit(d, "TimecodeGlobals", TimecodeGlobals());
    d.Name("SessionNotesForm");
    d.Address(SessionNotesForm());
    d.Name("PartialLoadForm");
    d.Address(PartialLoadForm());
    d.Name("TimecodeTransportForm");
    d.Address(TimecodeTransportForm());
    d.Name("TransportForm");
    d.Address(TransportForm());
    d.Name("Surfaces");
    d.Word(std::to_string(Surfaces().size()));
    d.Name("MixEditorForm");
    d.Address(MixEditorForm());
    d.Name("TransportModule");
    if (const tTransportModule* t = FindTransportModule()) {
        d.Address(t);
        d.Visit(t->LocateTimes);
        d.Visit(t->LoopLocates);
        d.Visit(t->LocatePending);
        d.Visit(t->PlayPending);
        d.Visit(t->Looping);
        d.Visit(t->AutomaticStopTime);
        d.Visit(t->PendingAutoStopTime);
        d.Visit(t->AutoStopLocateTime);
    } else {
        d.Word("none");
    }
    // Program globals and unit state, library by library.
    Unit(d, "Shared", Shared());
    Unit(d, "Globals", Globals());
    Unit(d, "GlobalTables", GlobalTables());
    if (const tSessionFlags* flags = FindSessionFlags()) Unit(d, "SessionFlags", *flags);
    Unit(d, "SessionServices", SessionServices());
    Unit(d, "NVRManager", NVRManager());
    Unit(d, "ConsoleSession", ConsoleSessionState());
    Unit(d, "FileSaveThread", SessionSaveThread());
    Unit(d, "IOServices", IOServices());
    // Looked up, not made: the dump must not add the part it reads.
    if (const tAutomationServices* automation = FindAutomationServices()) Unit(d, "AutomationServices", *automation);
    Unit(d, "TransportState", TransportState());
    Unit(d, "ChannelQuerySettings", ChannelQuerySettings());
    Unit(d, "ChannelWidthSettings", ChannelWidthSettings());
    Unit(d, "CommandList", CommandList());
    Unit(d, "ConsoleUnitGlobals", ConsoleUnitGlobals());
    Unit(d, "ConsoleRackSettings", ConsoleRackSettings());
    Unit(d, "ConsoleRoutingState", ConsoleRoutingState());
    Unit(d, "ControllerSettings", ControllerSettings());
    Unit(d, "ControllerChangeState", ControllerChangeState());
    Unit(d, "SurfaceSelectionState", SurfaceSelectionState());
    Unit(d, "ControllerTextSettings", ControllerTextSettings());
    Unit(d, "EngineState", EngineState());
    Unit(d, "FiFoGlobals", FiFoGlobals());
    Unit(d, "LogFileState", LogFileState());
    Unit(d, "RTControls", RTControls());
    Unit(d, "ResponseLUTManager", ResponseLUTManager());
    Unit(d, "FaderModuleGlobals", FaderModuleGlobals());
    Unit(d, "FaderModuleSettings", FaderModuleSettings());
    Unit(d, "JoinGroupState", JoinGroupState());
    Unit(d, "ProcessingModuleFactory", ProcessingModuleFactory());
    Unit(d, "ModuleMachineryTables", ModuleMachineryTables());
    Unit(d, "SnapshotSettings", SnapshotSettings());
    Unit(d, "AutomationPlayGlobals", AutomationPlayGlobals());
    Unit(d, "MixEditorState", MixEditor());
    Unit(d, "LastMixLoadResult", LastMixLoadResult());
    Unit(d, "PresetsGlobals", PresetsGlobals());
    Unit(d, "ChannelNamesForms", ChannelNamesForms());
    Unit(d, "ChannelGridGlobals", ChannelGridGlobals());
    Unit(d, "MainUnit", MainUnit());
    Unit(d, "ConfirmFormsGlobals", ConfirmFormsGlobals());
    Unit(d, "ListFormsGlobals", ListFormsGlobals());
    Unit(d, "Indicators32Globals", Indicators32Globals());
    Unit(d, "Sliders32Globals", Sliders32Globals());
    Unit(d, "TouchFormsGlobals", TouchFormsGlobals());
    Unit(d, "TouchServices", TouchServices());
    Unit(d, "KeyPadGlobals", KeyPadGlobals());
    Unit(d, "DateTimeGlobals", DateTimeGlobals());
    Unit(d, "WarningFormsGlobals", WarningFormsGlobals());
    // Which implementation each upward interface calls.
    Registration<tDefinitionCalls>(d, "DefinitionCalls");
    Registration<tSurfaceCalls>(d, "SurfaceCalls");
    Registration<tFormCalls>(d, "FormCalls");
    Registration<tIOCalls>(d, "IOCalls");
    Registration<tLinkCalls>(d, "LinkCalls");
    Registration<tEffectCalls>(d, "EffectCalls");
    Registration<tMacroCalls>(d, "MacroCalls");
    Registration<tExternalCalls>(d, "ExternalCalls");
    Registration<tSnapshotCalls>(d, "SnapshotCalls");
    Registration<tSessionCalls>(d, "SessionCalls");
    Registration<tSnapshotRecallCalls>(d, "SnapshotRecallCalls");
    Registration<tConsoleLockCalls>(d, "ConsoleLockCalls");
    Registration<tPlayerCalls>(d, "PlayerCalls");
    Registration<tTouchCalls>(d, "TouchCalls");
    Registration<tSnapshotServiceCalls>(d, "SnapshotServiceCalls");
    Registration<tSessionLinkCalls>(d, "SessionLinkCalls");
    Registration<tSessionFormCalls>(d, "SessionFormCalls");
    Registration<tSessionExternalCalls>(d, "SessionExternalCalls");
    Registration<tSessionSettingsCalls>(d, "SessionSettingsCalls");
    return d.Text();
}

const std::vector<std::string>& CoveredResets() {
    static const std::vector<std::string> names = {
        // dumped above (their state, or the session state they reset)
        "ResetSession", "ResetShared", "ResetGlobals", "ResetGlobalTables", "ResetSessionServices",
        "ResetNVRManager", "ResetConsoleSession", "ResetFileSaveThread",
        "ResetIOServices", "ResetAutomationServices", "ResetBankHooks",
        "ResetChannelQueryServices", "ResetChannelWidthServices", "ResetCommandList",
        "ResetConsoleUnitGlobals", "ResetConsoleMapGlobals", "ResetConsoleRacks",
        "ResetConsoleRouting", "ResetControllerServices", "ResetControllerChanges", "ResetControllerTexts",
        "ResetEngineServices", "ResetFiFoGlobals", "ResetLogFile", "ResetRTControls", "ResetResponseLUTManager",
        "ResetRackTable", "ResetFaderModuleServices", "ResetInputModuleServices", "ResetJoinGroupState",
        "ResetModuleMachinery", "ResetMixMinusAllocation", "ResetSoloClear", "ResetVantleModules",
        "ResetSnapshotGlobals",
        "ResetChannelGridGlobals", "ResetMainUnit", "ResetConfirmFormsGlobals", "ResetListFormsGlobals",
        "ResetIndicators32Globals", "ResetSliders32Globals",
        "ResetTouchFormsGlobals", "ResetTouchServices", "ResetWarningFormsGlobals", "ResetKeyPadGlobals", "ResetDateTimeGlobals",
        // state private to its unit: registrations only (a provider, a progress display, drawing caches)
        "ResetModuleTypes", "ResetFiling", "ResetTrackArcs", "ResetKnobCaps", "ResetEQGraphList",
        "ResetMeterScalesGlobals",
        // which unregistered calls were logged already: the log's memory, not the program's state
        "ResetUnregisteredCallNotes",
        // the program-change memory and the MIDI device table (a session part)
        "ResetMIDIProgramMemory", "ResetMIDIDevices",
        // an editor notification named like a reset: it clears the automation undo dumped above
        "ResetEditState",
        // the load commands' bookkeeping (the browser's path, the last result) and the drives'
        // configuration: what a load reports into, not what it replaces
        "ResetSessionLoad", "ResetConsoleDrives",
        // the partial load choice, kept between loads: what a load reads, not what it replaces
        "ResetPartialLoad",
    };
    return names;
}

namespace {

// The units of CoveredUnits, by the names they register their reset under, with why each is
// covered.
const char* const CoveredUnitNames[] = {
    // dumped above (their state, or the session state they reset)
    "SessionState", "SharedState", "Globals", "GlobalTables", "SessionServices", "IOServices",
    "NVRManager", "ConsoleSession", "FileSaveThread",
    "AutomationServices", "Banks", "ChannelQueries", "ChannelWidth", "CommandManager",
    "ConsoleLimits", "ConsoleMap", "ConsoleRacks", "ConsoleRouting", "Controller", "ControllerChanges",
    "ControllerTexts", "EngineServices", "FiFo", "LogFile", "RTControls", "ResponseCurves", "FaderModule",
    "InputModules", "ModuleMachinery", "VantleModules", "SnapshotData", "SnapshotRecall",
    "AutomationPlay", "MixPasses", "MixEditor", "AutoChannels", "Presets", "ChannelNamesForm",
    // the open routing forms and the "send+return" choice the next one starts with
    "RoutingForm",
    // the open HD-SDI panel: a window, not state
    "HDSDIForm",
    // the snapshot displays open now and their timer buttons and meters: windows, not state
    "SnapshotForms",
    "ChannelGrid", "MainUnit", "ConfirmForms",
    "ListForms", "Indicators32", "Sliders32", "TouchForms", "TouchServices", "WarningForms", "KeyPad", "DateTime",
    // state private to its unit: registrations only (a provider, a progress display, drawing
    // caches, the screen size read once)
    "ModuleTypes", "ModuleLibrary", "Filing", "Arcs", "KnobCaps", "EQGraphs", "WindowUtils", "ModuleRelease",
    "MeterScales",
    // the strip background pictures built from the templates: a drawing cache that a session
    // build drops and builds again
    "Backgrounds",
    // the marks of modules let go of together, held only until they are freed, and the
    // count of gang list walks
    "ChannelRelease",
    // the devices the engine reports, the device manager's switches and the KPX card
    // objects, which no load touches
    "IODevices", "IODeviceManagers", "KPXCards",
    // the links: serial ports, the engine host and word links, engine message numbering,
    // the rack box queues, the Optocore loops' status, maps, polling and remap timing, the local
    // I/O board and the switchers, which no load touches
    "ComPorts", "KestrinHost", "EngineMessenger", "EngineMessages", "KPX", "Optocore", "OptocoreMaps",
    "OptocoreLoop", "OptocoreCoordination", "LocalIOInterface", "DualSwitchers",
    // the meter lists, which only refer to the console's meters (a meter that goes with its
    // console leaves them), and the console network's peers and meter buffer
    "Metering", "NetMessages",
    // the engine receive path's counters, waits and clock measurements and the dispatch's
    // pending remap, which no load touches
    "EngineReceive", "EngineDispatch",
    // the links' open message windows and the console network panel, which no load touches
    "LinkWindows", "ConsoleNetworkForm",
    // the console-wide options, the end of start-up, the centre screen's view and the open
    // options panel: console settings and windows, which no load touches
    "Options", "MainScreen", "ScreenSwitching", "OptionsForm",
    // the console's status items and the status panel's rows, kept for the whole run
    "SystemStatus",
    // the way the program is leaving, the once-per-run reset guard, the touch lock and the
    // meter slots a bridge client asked for (emptied when a session closes)
    "SystemCommands",
    // the print target, the session report's include flags and its open panel: console
    // settings and a window, which no load touches
    "Printing", "SessionReport", "SessionReportForm",
    // the console's identity texts and the VIDOD boards the diagnostics report reads
    "DiagnosticsReport",
    // the diagnostics archive's outside programs, its folders and the last dump's outcome
    "DiagnosticCollector",
    // the open diagnostics save form
    "DiagnosticsSaveForm",
    // the open signal overs list and the status panel, closed with the console's forms
    "SignalsOverForm", "SystemStatusForm",
    // the chat panel, kept for the run with its history
    "ChatForm",
    // the remote GUI server and its clients, kept for the run; the open audio sync panel and
    // the rates the links measure beyond the rate table
    "RemoteGUIServer", "AudioSyncForm",
    // the remote GUI server's log window: a window, which no load touches
    "RemoteGUIServerForm",
    // the channel types chosen for defaults and their undo snapshot, kept for the run, and
    // the open defaults form
    "ChannelDefaults", "DefaultsForm",
    // the console lock's previous mode, password hashes and wrong tries (the mode itself is
    // the controller settings'), its open forms and the restriction grid's unfolded groups:
    // console settings and windows, which no load touches
    "ConsoleLock", "SecurityForms", "LiveSecurityForm",
    // the open spill sets form and the channel types it lists unfolded, and the open session
    // file browser, which no load touches
    "SpillSetsForm", "LoadSessionForm",
    // the open keyboard help and macro labels panels, and whether surface 1 shows the master
    // screen: console settings, which no load touches
    "Help", "MacroLabels",
    // the info bars on the screens and the tessel encoder's caption, which the screens
    // refresh after a load
    "InfoBar",
    // the load commands' bookkeeping and the drives' configuration (see the resets)
    "SessionLoad", "ConsoleDrives",
    "FXPresetList", "FXProgramResources", "CargoRackPresetResource",
    // the console's gang build, the open graphic EQ windows, their touch mode, page and
    // scroll position: console state and windows, which no load touches
    "GangBuildTable", "GraphicEQ", "GraphicEQs",
    // the open insert-rack window: a window, which no load touches
    "CargoRackHost",
    // who listens to a deleted player, and to a closed warning pop-up: receivers, not state
    "PlayerDeleted", "WarningPopUps",
    // which unregistered calls were logged already
    "UpwardCalls",
    // the outside libraries, their links and the bridge's connections, which no load
    // touches; the external channel map follows the external modules' values
    "CueRelayCalls", "WavesLink", "ExternalModules", "FourierRemoteLib",
    // the transform.engine link and the network adapters' source, which no load touches
    "RemoteDLLFourierWrapper", "NetAdapters",
    "FourierVideo", "CorvexH264", "FourierPluginForm",
    // the AFM views' lists and the console-wide dragging and outside-circle state: windows and
    // console settings, which no load touches
    "AFMObjects", "ChannelExternalAFM",
    // the open external control panel and soft command editors, which no load touches (the
    // devices are the bridge's)
    "ExternalControlForm", "SoftCommandForm",
    // the open transform.engine settings form, which no load touches
    "FourierSettingsForm",
    // the open Zurozu microphones panel, which no load touches
    "ZurozuIOForm",
    // the remote-control library's binding and interface, the remote hub's switches, marks and
    // video maps, and its open window: console-wide, which no load replaces
    "CorvexRemoteLib", "RemoteDLLHub", "RemoteDLLHubForm",
    // the KLANG link's connection and last enable value, the external master and whether the
    // external units have started: console-wide, which no load touches
    "ExternalKlang", "ExternalMaster", "ExternalStartUp",
    // the cue units: program-change memory, timecode settings, the notes panel, the transport
    "MIDImessages", "TimecodeTransport", "SessionNotes", "TransportModules", "TimecodeTransportForm",
    // the transport panel, the connected surfaces, their links and their objects' log and
    // brightness settings, which no load touches
    "TransportForm", "Surfaces", "SurfaceMessenger", "SurfaceObjects", "SurfacePCHost",
    // the assigner's fader lock-out countdown and master-screen flag, and who owns the
    // touch-turn encoder: surface state, which no load touches
    "SurfaceAssigner", "TouchTurner",
    // the LCD options of the console settings ("Dim LCD buttons", "Invert LCD image"), which
    // no session section holds
    "SurfaceLCDImages",
    // the run-time bank layout state (excluded layers, the linked surface pair), which no
    // load touches
    "FaderBanks",
    // the open surface forms, which no load touches
    "SurfaceForm",
    // the channel forms' panels open on each screen, their processing undo points and the
    // centre screen: windows and what they show, which no load touches
    "Channel",
    // the bank strips' forms by the references their bank records hold: windows, which go
    // with their surface forms
    "StripForms",
    // the strips' surface service clock, which a console session's build starts and its
    // close stops
    "StripService",
    // the node the nodal EQ forms remember to copy from, forgotten when a session closes
    "EQNodalExpanded",
    // the node the nodal dynamics forms remember to copy from, forgotten when a session closes
    "DynamicsNodal",
    // the send the KLANG panels copy from (forgotten when a session closes) and which screens
    // show the KLANG head: window settings, which no load touches
    "KlangExpanded",
    // whether the aux sends forms open in their expanded layout: a window setting, which no
    // load touches
    "AuxSends",
    // the master strips a console session's build makes and its close frees: windows
    "LowerMasterForms",
    // the open aux-to-masters form: a window, which no load touches
    "AuxToMasters",
    // the open recorder settings form and macro list form: windows, which no load touches
    // (a session change closes the list); the console's platform and engineering flags
    "MurrenIntegrationForm", "MacrosForm", "ConsoleConfiguration",
    // the open macro editor: a window, which a session change closes
    "MacroEditor",
    // the open encoder editor: a window, which a session change closes
    "EncoderEditor",
    // the open channel macro editor and its display list: a window, which a session change closes
    "ChannelMacroEditor",
    // the open effect presets lists, the wide-screen rescaling's picture cache and the
    // open-views-changed flag: windows, which no load touches
    "FXPresets", "rescaler", "ViewsChanged",
    // the open aux nodes form, its pages and its nodes on the encoder: a window and what it
    // shows, forgotten when a session closes
    "AuxNodes",
    // the aux nodes form's display mode and range, which its grid reads: a window setting,
    // which no load touches
    "AuxSendsMaster",
    // the d&b and Meyer views' shared absolute or relative positioning and the screens whose
    // d&b view was open: window settings, which no load touches
    "DnBExpanded", "ChannelExternalDnB", "MeyerExpanded",
    // the screens whose L-ISA expanded view was open: window settings, which no load touches
    "ChannelExternalLISA",
    // the generic OSC views' shared absolute or relative touch and the screens whose view was
    // open: window settings, which no load touches
    "OSCExpanded",
    // the last copy's undo, which outlives the copy panel, and the aux setup panels' shared
    // destination set: what the operator did in the windows, which no load touches
    "ChannelCopy", "AuxSetup",
    // the open master faders form and control groups form: windows, which go with the
    // session's forms and which no load touches
    "MasterFaders", "ControlGroupsForm",
    // the pictures the on-screen LCD mirrors show: windows, which no load touches
    "LCDScreenImages",
    // the open meter bridge screens and floating meter forms, and the floating meters' snap
    // and last-view settings: windows and program settings, which no load touches
    "BridgeUnit", "FloatingMeterForms", "FloatingMeter",
    // the surfaces' fader functions, LCD menus, highlighted bank keys and row function
    // buttons: what the surfaces do now, which no load touches
    "FaderFunctions", "LCDMenus", "SurfaceBankLCDs", "LayerSelectForm",
    // the spill direction of the console settings, which no session section holds
    "Spiller",
    // the surfaces' 2nd function and Option/All states, which no load touches
    "SurfaceCommands",
    // the open fader banks editor, channel select form, bank overview forms and channel
    // sets editor, and the channel kinds the channel select form shows unfolded: what the
    // user looks at, which no load touches
    "FaderBanksCustomForm", "ChannelSelectForm", "OverviewBankForm", "ChannelSetsForm",
    // the aux-to-faders and join groups options of the console settings, which no session
    // section holds, and the open aux-to-faders, groups selection and join groups forms
    "AuxToFaders", "JoinGroups", "AuxToFadersForm", "AuxToFadersGroupsSelectionForm", "JoinGroupsForm",
    // whether the embedded board's library is bound, which no load touches
    "BoardInterface",
    // the diagnostics switches and console flags, the open diagnostics panel and its
    // remembered page, which no load touches
    "Diagnostics", "DiagnosticsForm",
    // the console's main panel with the network indicator: a window, which nothing makes
    "NetworkIndicator",
    // the temperature log switch and the quarter-frame count, and the VIDOD board list that
    // nothing fills, which no load touches
    "DiagnosticsLogging", "DiagnosticsBoards",
    "MixEditorForm",
    // the macro flags of the console settings, which no session section holds, and the
    // meters' operating level the condition commands read (an option)
    "MacroGlobals", "MacroCommandsGlobals",
    // the channel macro editor's screen and channel, which no load touches
    "ChMacroCommands",
    // the board's live relays, GPI map and GPIO settings, which no load touches
    "Relays",
    // the bridge's recall scope mode and who shows the presets, which no load touches
    "PresetCommands",
    // the open GPIO relays panel and presets forms, which no load touches
    "RelaysForm", "PresetsForm",
    // the open Audio I/O panel and the handlers joined to it, and the open Optocore
    // details: windows, not state
    "AudioIOPanel", "ConformOptocoreForm",
    // the oscillator's open screen, the matrix inputs' node assignments and
    // view state, the solo and talkback panels and the mic mixer weights assigned to the touch-turn,
    // which no load touches
    "OscillatorForm", "MatrixInputs", "SoloChannelForm", "TalkbackForm", "AMMControl", "AMMControlForm", "MatrixInputsForm", "MultiSetup", "OvraSoloForm",
    // the open monitoring windows, and the brief-dims option and floating controls' option
    // bit, which no load touches
    "MonitoringForm", "MonitoringLabelsForm", "SourcesForm", "SpeakersForm", "SpeakerCheckForm",
    // the global tap tempo and its last tap, and the reverb graphs' view, spans and open
    // windows, which no load touches
    "Effects", "ReverbGraphics",
    // the serial ports and console slot read from the file beside the program, which no
    // load touches
    "Sv8SerialPorts",
    // the Zurozu receivers, whose registry the program never makes
    "ZurozuReceivers",
    // the remote library's video ports and the video link address, and the video link panel
    // made once with the first console
    "RemoteVideo", "VideoLinkForm",
    // the L-ISA processor's groups and the expanded joystick's mode, which no load touches
    "LISAGroups",
    // the open up-mix presets form, which no load touches
    "UpMixPresetsForm",
    // the screens that want the dynamics graph window, which no load touches
    "DynamicsGraphs",
    // the open solo up/down-mix form, which no load touches
    "SoloMatrixForm",
    // the open recall scope panel and the folded channel types, which no load touches
    "RecallScopeForm", "AutoUpdateScopeForm",
    // the scope pick listeners, the open global scope, section scope, relative changes,
    // snapshot groups and choose channels panels and the channel types the last lists
    // unfolded, which no load touches
    "SnapshotsPanelScopeListeners", "GlobalScopeForm", "SectionScopeForm",
    "RelativeChangesForm", "SnapshotGroupsForm", "ChooseChannelsForm",
    // the open snapshot GPO relays panel, overview, add-to-setlist and view options panels,
    // which no load touches
    "SnapshotRelaysForm", "SnapshotOverviewForm", "SnapshotSetlistAddEntryForm", "SnapshotViewOptionsForm",
    // the open snapshot notes panel, which no load touches
    "SnapshotNotesForm",
    // the open AVB, KLANG and local Dante panels and the local Dante card's records as the
    // device reported them, which no load touches
    "AVBControlForm", "KlangControlForm", "LocalDanteInformationForm", "LocalDante",
    // the conform-all run in progress and the snapshots panel window, which no load touches
    "ConformAll", "SnapshotsForm",
    // the open MIDI devices and MIDI list forms, which no load touches
    "MIDIDevicesForm", "MIDIListForm",
    // the open session structure and channel order panels, which no load touches
    "StructureForm", "ChannelOrderForm",
    // the open snapshot recall times, transport and crossfade forms, which no load touches
    "SnapshotTimingForm", "SnapshotTransportForm", "SnapshotCrossfadesForm",
    // the open setlists and cue modes panels, which no load touches (the setlists panel
    // reads the loaded list again)
    "SetlistsForm", "CueModesForm",
    // the open MIDI program changes and control-by-MIDI forms, which no load touches
    "MIDIProgramForm", "MIDIcontrolForm",
    // platform hooks, the program folder and the application's main form, which no load
    // touches
    "Dialogs", "Files", "MessageProc", "SysTime", "Application",
    // where the mount list is read from (tests point it at their own files)
    "Mounts",
    // the partial load choice (see the resets) and its open filters form (dumped above)
    "PartialLoad", "PartialLoadForm",
    // the open session templates panel, which no load touches
    "TemplatesForm",
    // the macro editor's open snapshot list, which no load touches
    "ImportSnapshotsForm",
};

} // namespace

const std::vector<std::string>& CoveredUnits() {
    static const std::vector<std::string> names(std::begin(CoveredUnitNames), std::end(CoveredUnitNames));
    return names;
}

} // namespace zx::statedump
