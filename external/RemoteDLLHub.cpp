/*
 * Carries console state to the remote library and keeps a log of the traffic. LoadRemoteDLLWrapper
 * binds the library, creates the interface and marks it loaded. The senders after that ask
 * Loaded() for the library's call table and do nothing when it is null. RemoteHubState holds the
 * switches, marks and session flags that these functions share, so one call often finishes what an
 * earlier one noted. RegisterRemoteHub must run before controller changes, overs and the meter
 * list reach this code.
 */
#include "external/RemoteDLLHub.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "external/CorvexRemoteLib.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionListeners.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "foundation/Utils.h"
#include "links/DualSwitchers.h"
#include "links/MeterRemoteCalls.h"
#include "links/Metering.h"
#include "links/NetCon.h"
#include "platform/Files.h"
#include "platform/SysTime.h"
#include "platform/TextCodec.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Not owned: the pointer is only borrowed. While it is null, log lines go to MessageProc and marks
// are sent at once.
tRemoteHubView*& HubView() {
    static tRemoteHubView* v = nullptr;
    return v;
}

std::string RemoteTimeOfDay() {
    const TLocalTime t = LocalTimeNow();
    char s[16];
    std::snprintf(s, sizeof s, "%02d:%02d:%02d.%03d", t.Hour, t.Minute, t.Second, t.Millisecond);
    return s;
}

// Update lines are recognised by their wording alone, so rewording such a log text takes it out of
// the LogUpdates filter in RemoteLog. "Sending controller" lines do not match here;
// SendRemoteControllerChange tests the switch itself.
bool IsRemoteUpdateLine(const std::string& Text) {
    return Text.starts_with("Received controller") || Text.find(" controller changes in ") != std::string::npos;
}

// Both maps live in one object, so they are made together and one existence test covers the pair.
struct tRemoteVideoMaps {
    std::map<int32_t, tVideoDataRec> Input, Output;
};
std::unique_ptr<tRemoteVideoMaps>& VideoMaps() {
    static std::unique_ptr<tRemoteVideoMaps> m;
    return m;
}

// Filled by RegisterRemoteHub and kept here so that ResetRemoteHub can drop it.
tSubscription& ControllerChangesHeard() {
    static tSubscription s;
    return s;
}
tSubscription& SignalOversHeard() {
    static tSubscription s;
    return s;
}

// Puts the unit back to its start: a fresh tRemoteHubState restores the header's defaults, such as
// LayoutChangedSurface -1. The subscriptions go too, so RegisterRemoteHub has to run again before
// controller changes or overs are heard. RemoteLibState is not touched here.
void ResetRemoteHub() {
    RemoteHubState() = tRemoteHubState{};
    RemoteLogLines().Clear();
    HubView() = nullptr;
    VideoMaps().reset();
    ControllerChangesHeard().Reset();
    SignalOversHeard().Reset();
}

// Text beyond 511 characters is cut off. The arguments go through C varargs, so a std::string must
// be passed as c_str().
std::string Printed(const char* Format, auto... Args) {
    char s[512];
    std::snprintf(s, sizeof s, Format, Args...);
    return s;
}

// The common gate of the senders: a null result means there is no usable interface and the caller
// returns without sending.
tCorvexRemoteLib* Loaded() {
    if (!RemoteInterfaceUsable()) return nullptr;
    return &CorvexRemoteLib();
}

// The high byte of a channel ID is its type, the low byte its number within the type: 1283 is 5 *
// 256 + 3, so type 5.
uint8_t TypeOfID(uint16_t ID) { return static_cast<uint8_t>(ID >> 8); }

// The control ID as the library hears it: without the channel.
tRemoteControlID RemoteControlOf(const tController& C) {
    // Works on a copy, so the controller keeps its own ID. The channel travels beside it as a
    // tRemoteChannelRef.
    tRemoteControlID id = C.ID;
    id.Channel = 0;
    id.ChannelType = 0;
    return id;
}

bool InList(uint8_t v, std::initializer_list<uint8_t> l) {
    for (uint8_t x : l)
        if (x == v) return true;
    return false;
}

// Auxes, groups, busses and multi members are also heard under their plain reference.
bool SentTwice(const tChannel& Ch) {
    const uint8_t t = TypeOfID(Ch.DataRec.ID);
    return t == ctAuxOutputs || t == ctGroupOutputs || t == ctBusses || Ch.DataRec.MultiChannelID != 0;
}

std::string ModuleName(const tController& C) {
    return C.Parent && C.Parent->Lib ? C.Parent->Lib->Name.str() : std::string();
}
std::string ControllerName(const tController& C) { return C.Lib ? C.Lib->Name.str() : std::string(); }
// 0 stands for a controller without a library entry; callers then take their ordinary branch, a
// float send or the default meter order.
uint8_t LibraryKind(const tController& C) { return C.Lib ? C.Lib->DataType : 0; }

std::string ChannelLabel(const tChannel& Ch) {
    // 6912 is 27 * 256, so types from 27 up are named by socket and lower ones by their channel
    // type.
    if (Ch.DataRec.ID >= 6912) return SocketName(Ch.DataRec.ID);
    return RemoteChannelTypeName(TypeOfID(Ch.DataRec.ID));
}

// Rounds to nearest, then clamps to a byte: 40.4 gives 40, -3 gives 0 and 300 gives 255. Without
// the clamp the cast would wrap 300 to 44.
uint8_t MeterByte(float v) {
    const long r = std::lround(v);
    return static_cast<uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
}

void ShowHubState() {
    if (tRemoteHubView* v = HubView()) v->HubStateChanged();
}

// A send to the library, stamped before and after while the console times its operations.
template <class F> void Send(F&& Call) {
    tRemoteHubState& s = RemoteHubState();
    // Read once, so that both stamps are written or neither, even if the call itself leads to a
    // change of the switch.
    const bool timed = Shared().TimingLog;
    if (timed) s.LastSendTime = GetTickCountMs();
    Call();
    if (timed) s.LastSentTime = GetTickCountMs();
}

// Called after a mark is stored. A window that holds marks leaves it for a later
// SendRemoteMarkedChanges; otherwise the send happens here.
void MarksSet() {
    tRemoteHubView* v = HubView();
    if (!v || !v->HoldMarks()) SendRemoteMarkedChanges();
}

} // namespace

std::string RemoteLogLevelName(int32_t Level) {
    static const char* const names[] = {"MSG", "DEBUG", "INFO", "WARN", "ERROR"};
    return Level >= 0 && Level <= 4 ? names[Level] : "";
}

void SetRemoteHubView(tRemoteHubView* View_) { HubView() = View_; }
tRemoteHubView* RemoteHubView() { return HubView(); }

tRemoteHubState& RemoteHubState() {
    static tRemoteHubState s;
    return s;
}

tListenerList<const tRemoteLogLine&>& RemoteLogLines() {
    static tListenerList<const tRemoteLogLine&> l("RemoteLogLines");
    return l;
}

// Listeners get the line first, unfiltered. With no window it then goes to MessageProc, also
// unfiltered; the switches below only decide what the window shows.
void RemoteLog(const std::string& Text, int32_t Level, const std::string& Source) {
    const tRemoteLogLine line{RemoteTimeOfDay(), Source, Level, Text};
    if (!RemoteLogLines().Empty()) RemoteLogLines().Announce(line);
    tRemoteHubView* view = HubView();
    if (!view) {
        MessageProc("RDLL: " + Text);
        return;
    }
    const tRemoteHubState& s = RemoteHubState();
    // LogOverride lifts only the suspension of a session build; it does not bring back lines while
    // RemoteLogging is off or the hub is hidden.
    if (!s.RemoteLogging || !view->HubVisible() || (s.LoggingSuspended && !s.LogOverride)) return;
    if (IsRemoteUpdateLine(Text) && !s.LogUpdates) return;
    // A line at the threshold itself is shown: with LogLevel 2, level 1 is dropped and level 2
    // passes.
    if (Level < s.LogLevel) return;
    view->AddLogLine(line);
}

void RemoteHubLog(int32_t Level, const std::string& Text) { RemoteLog(Text, Level, "App"); }

void SetSessionBuildLogging(bool Value) {
    tRemoteHubState& s = RemoteHubState();
    // Under the override neither true nor false changes LoggingSuspended, and the window gets no
    // notice.
    if (s.LogOverride) return;
    s.LoggingSuspended = Value;
    ShowHubState();
}

std::string RemoteChannelTypeName(int32_t Type) {
    if (Type >= 1 && Type <= 24) return ChannelTypeConsts(static_cast<uint8_t>(Type)).DefaultPrefix;
    return Printed("Invalid type %d", Type);
}

// ---- Loading ----

std::map<int32_t, tVideoDataRec>& RemoteVideoInputMap() {
    // Either accessor makes the pair on first use. The returned reference is valid until
    // ResetRemoteHub frees both maps.
    if (!VideoMaps()) VideoMaps() = std::make_unique<tRemoteVideoMaps>();
    return VideoMaps()->Input;
}
std::map<int32_t, tVideoDataRec>& RemoteVideoOutputMap() {
    if (!VideoMaps()) VideoMaps() = std::make_unique<tRemoteVideoMaps>();
    return VideoMaps()->Output;
}
bool RemoteVideoMapsExist() { return VideoMaps() != nullptr; }

// Ends in one of three ways: file missing, library loaded, or load failed. RefreshRemoteStatus
// runs after each of them, but not after the early return.
void LoadRemoteDLLWrapper() {
    tRemoteLibState& lib = RemoteLibState();
    if (!lib.RemoteLibEnabled || lib.RemoteLibLoaded) return;
    const std::string folder = ProgramFolder();
    if (!CorvexRemoteLibPresent()) {
        FormCalls().ShowInformation("Remote Lib is not enabled\r\nThe CorvexRemoteLib DLL is not in the " + folder + " folder", 0);
        RemoteHubLog(RemoteLogError, "Remote DLL not found in application directory, stopping...");
        WriteLogLine("Failed to load CorvexRemoteLib.dll (file missing), check that it exists in the " + folder + " folder.",
                     "Remote DLL", "RemoteDLLHub", "LoadRemoteDLLWrapper");
        // Clearing the flag makes later calls stop at the first check. A failed LoadDLL leaves it
        // set, so the next call tries again.
        lib.RemoteLibEnabled = false;
    } else if (LoadDLL()) {
        tRemoteHubState& s = RemoteHubState();
        lib.RemoteLibVersionText = GetRemoteLibVersionText();
        RemoteHubLog(RemoteLogDebug, "Loading Remote DLL, version " + lib.RemoteLibVersionText);
        // Makes both maps before the interface and its callbacks exist. A load after an unload
        // finds the earlier maps and keeps their entries.
        if (!RemoteVideoMapsExist()) RemoteVideoInputMap();
        CallCreateRemoteInterface();
        lib.RemoteMetersEnabled = true;
        s.LastActivityTime = GetTickCountMs();
        // Raised only once the interface has been created, and before CheckABStatus sends the
        // first AB state through it.
        lib.RemoteLibLoaded = true;
        ShowHubState();
        s.ABCheckPending = true;
        // Gives the new interface the current AB state without waiting for the next change; it
        // also clears ABCheckPending.
        CheckABStatus();
        RemoteHubLog(RemoteLogDebug, "Remote library loaded");
        const tCorvexRemoteLib& t = CorvexRemoteLib();
        // The library gets the same threshold that RemoteLog applies to the window.
        t.SetLogLevel(t.Interface, s.LogLevel);
    } else {
        RemoteHubLog(RemoteLogError, "Failed to load remote library!");
        WriteLogLine("Failed to load CorvexRemoteLib.dll - please reinstall the application or else contact support",
                     "Remote DLL", "RemoteDLLHub", "LoadRemoteDLLWrapper");
    }
    RefreshRemoteStatus();
}

void CallCreateRemoteInterface() {
    const tRemoteHandle handle = CreateRemoteLibInterface();
    RemoteHubLog(RemoteLogDebug, "Registered remote interface, created callbacks");
    WriteLogLine(Printed("Loaded Remote DLL interface at %.8X", static_cast<unsigned>(handle)), "Remote DLL",
                 "RemoteDLLHubForm", "CallCreateRemoteInterface");
    tDMAList& meters = DMAList();
    // An active meter list is marked to start again, since the interface just created has received
    // no meter mapping yet.
    if (meters.Active) meters.NeedStarting = true;
    tRemoteHubState& s = RemoteHubState();
    // A session load that began without a usable interface left only this mark. Its log suspension
    // is applied now and lasts until SendPendingRemoteSessionEvent lifts it.
    if (s.SuspendPending) {
        SetSessionBuildLogging(true);
        s.SuspendPending = false;
    }
}

void UnloadRemoteDLL() {
    tRemoteLibState& lib = RemoteLibState();
    if (!lib.RemoteLibLoaded) return;
    tCorvexRemoteLib& t = CorvexRemoteLib();
    // The flags drop before the interface is deleted, so code that tests them during the deletion
    // already sees it as unloaded. The handle is zeroed after the delete call, which still needs
    // it.
    lib.RemoteLibLoaded = false;
    lib.RemoteMetersEnabled = false;
    if (t.DeleteRemoteInterface) t.DeleteRemoteInterface(t.Interface);
    t.Interface = 0;
    RemoteHubLog(RemoteLogDebug, "Remote library unloaded");
    RefreshRemoteStatus();
}

void RefreshRemoteStatus() { ShowHubState(); }

// ---- Commands ----

void SendRemoteCommand(int32_t ID, int32_t SubID, int32_t Index, int32_t Value) {
    tCorvexRemoteLib* t = Loaded();
    if (!t) return;
    RemoteHubLog(RemoteLogDebug, Printed("Sending command from app -> DLL %d:%d (%d) with value %d", ID, SubID, Index, Value));
    Send([&] { t->SendCommand(t->Interface, ID, SubID, Index, Value); });
}

void SendRemoteStringCommand(int32_t ID, int32_t SubID, int32_t Index, const std::string& Text) {
    tCorvexRemoteLib* t = Loaded();
    if (!t) return;
    // The length is in bytes and the text goes out as given; unlike StartRemoteVideo, nothing is
    // converted to UTF-8 here.
    Send([&] { t->SendStringCommand(t->Interface, ID, SubID, Index, static_cast<int32_t>(Text.size()), Text.data()); });
}

void RemoteSendBandChange(const tController& Controller, int32_t Screen) {
    const uint8_t m = Controller.ID.Module, p = Controller.ID.Parameter, band = Controller.ID.Band;
    // The offset of 6 sets this group's bands apart from the first group's in the same command:
    // module 4, parameter 3, band 1 sends 1, while module 7, parameter 3, band 1 sends 7. Other
    // modules and parameters send nothing.
    if ((m == 4 || m == 28) && ((p >= 3 && p <= 7) || p == 124)) SendRemoteCommand(2800, 4, Screen, band);
    else if ((m == 7 || m == 27) && (p == 3 || p == 5)) SendRemoteCommand(2800, 4, Screen, band + 6);
}


// ---- Controllers ----

bool IsRemoteUnblockedController(const tController& C) {
    // Without bit 0x08 a controller passes even while SendPaused is on. With the bit, a pause
    // blocks it whatever its module, and only without a pause do module and parameter decide.
    if (!(C.States & 0x08)) return true;
    if (RemoteHubState().SendPaused) return false;
    const uint8_t m = C.ID.Module, p = C.ID.Parameter;
    // Parameter 255 passes for every module, and modules 4 and 5 pass whole. The rest need an
    // entry below: module 9 passes with parameter 24 but not with 25.
    if (p == 255 || m == 4 || m == 5) return true;
    switch (m) {
    case 1: return InList(p, {0, 13, 14, 16});
    case 9: return p == 24;
    case 12: return p == 240;
    case 16: return p == 31;
    case 23: return p == 7 || p == 8;
    case 26: return InList(p, {55, 57, 58, 69});
    default: return false;
    }
}

// Sends one controller as a string or a float, depending on its library kind. A controller without
// a channel is ignored, because the library addresses a value by channel and control ID together.
void SendRemoteControllerChange(const tController& C) {
    tCorvexRemoteLib* t = Loaded();
    const tChannel* ch = C.GetChannel();
    if (!t || !ch) return;
    if (C.ID.Module == 12 && C.ID.Parameter == 237) return;
    const tRemoteHubState& s = RemoteHubState();
    // Taken once, as it decides both whether the change is held back and, further down, the flag
    // sent with a float.
    const bool unblocked = IsRemoteUnblockedController(C);
    // The sent line names a socket channel by its socket, the rejected one by its type.
    const auto describe = [&](const char* What, const std::string& Channel) {
        return Printed("%s controller \"%s/%s\" for %s %d band %d with value %f", What, ModuleName(C).c_str(),
                       ControllerName(C).c_str(), Channel.c_str(), ch->DataRec.nLogicalChannel, C.ID.Band,
                       static_cast<double>(C.Value));
    };
    // A blocked change is dropped silently during a pause, and dropped with an optional log line
    // while BlockLocalChanges is on. With both off it goes on to be sent.
    if (!unblocked) {
        if (s.SendPaused) return;
        if (s.BlockLocalChanges) {
            if (s.LogBlockedUpdates) RemoteHubLog(RemoteLogDebug, describe("Rejecting", RemoteChannelTypeName(TypeOfID(ch->DataRec.ID))));
            return;
        }
    }
    tRemoteControlID id = RemoteControlOf(C);
    // For these modules the band selects a channel by ID: module 2, band 3 looks up 1280 + 3 =
    // 1283, and module 3, band 3 looks up 1539. The library gets that channel's logical number
    // instead; if no channel is found, the band stays as it was.
    if (C.ID.Module == 2 || C.ID.Module == 3) {
        const uint16_t target = static_cast<uint16_t>((C.ID.Module == 2 ? 1280 : 1536) + C.ID.Band);
        const tConsole* console = Console();
        if (const tChannel* bus = console ? console->FindChannelID(target) : nullptr)
            id.Band = static_cast<uint8_t>(bus->DataRec.nLogicalChannel);
    }
    const tRemoteChannelRef made = MakeRemoteChannelRef(*ch, C.ID);
    const tRemoteChannelRef plain = PlainRemoteChannelRef(*ch);
    if (C.ID.Module == 1 && C.ID.Parameter == 224)
        RemoteHubLog(RemoteLogDebug, Printed("Input tally mode: %f", static_cast<double>(C.Value)));
    const bool twice = SentTwice(*ch);
    if (LibraryKind(C) == 4) {
        // The size sent must be that of the converted text: a Windows-1252 "é" is one byte, but
        // two in UTF-8.
        const std::string text = Win1252ToUtf8(GetStringValue(C, false, C.Value).str());
        const auto send = [&](const tRemoteChannelRef& r) {
            t->SendControllerString(t->Interface, &r, &id, static_cast<int32_t>(text.size()), text.data());
        };
        // Both forms go inside one Send, so the two time stamps cover the pair.
        Send([&] {
            send(made);
            if (twice) send(plain);
        });
        return;
    }
    if (s.LogUpdates) RemoteHubLog(RemoteLogDebug, describe("Sending", ChannelLabel(*ch)));
    // The flag is set only for a blocked controller that got this far because BlockLocalChanges is
    // off. An unblocked one is sent with it clear, even if bit 0x08 is set.
    const int32_t flag = RemoteFlag((C.States & 0x08) && !unblocked);
    Send([&] {
        t->SendControllerFloat(t->Interface, &made, &id, C.Value, flag);
        if (twice) t->SendControllerFloat(t->Interface, &plain, &id, C.Value, flag);
    });
}

// ---- Meters ----

void RemoteStartMeterMapping() {
    if (tCorvexRemoteLib* t = Loaded()) t->StartMeterMapping(t->Interface);
}
void RemoteFinishMeterMapping() {
    if (tCorvexRemoteLib* t = Loaded()) t->FinishMeterMapping(t->Interface);
}

namespace {

// Finds the socket behind a channel's meter. Input types use their active input route, and the
// others, apart from the three excluded below, their first output route. A default route comes
// back when the type has no route here or the socket's type is not above the internal one.
tRemoteSocketRoute MeterRoute(const tChannel& Ch) {
    tRemoteSocketRoute r;
    const uint8_t type = TypeOfID(Ch.DataRec.ID);
    int32_t kind = 0, word = 0;
    if (type >= ctInputs && type <= ctInputs + 3) {
        word = ActiveInputRoute(Ch);
        if (TypeOfID(static_cast<uint16_t>(static_cast<uint32_t>(word) >> 16)) > ctInternalSocketInputs) kind = 17;
    } else if (type != ctControlGroups && type != ctTalkbackInput && type != ctMultis) {
        word = FindFirstOutputRoute(Ch);
        if (TypeOfID(static_cast<uint16_t>(static_cast<uint32_t>(word) >> 16)) > ctInternalSocketOutputs) kind = 18;
    }
    if (kind == 0) return r;
    // The socket ID sits in the upper 16 bits of the route word. The cast to unsigned comes first
    // so that the shift brings in no sign bits.
    const uint16_t socket = static_cast<uint16_t>(static_cast<uint32_t>(word) >> 16);
    r.Kind = kind * 256;
    // Spreads type and number further apart than the ID does: socket ID 0x1B05, type 27 and number
    // 5, becomes 27 * 65536 + 5 = 1769477.
    r.Socket = TypeOfID(socket) * 65536 + (socket & 0xFF);
    return r;
}

// One meter index can be registered under several kinds: module 30, parameter 13 makes three
// mappings, all with the same index, reference and route. A module and parameter without a case of
// its own gets kind 5 alone.
void AddMapping(tCorvexRemoteLib& t, const tController& C, const tRemoteChannelRef& Ref, int32_t MeterIndex) {
    const tChannel* ch = C.GetChannel();
    const tRemoteSocketRoute route = ch ? MeterRoute(*ch) : tRemoteSocketRoute{};
    const tRemoteControlID id = RemoteControlOf(C);
    const uint8_t m = C.ID.Module, p = C.ID.Parameter;
    const auto add = [&](int32_t Kind) { t.AddMeterMapping(t.Interface, &Ref, &id, &route, Kind, MeterIndex); };
    if (m == 30 && p == 13) {
        add(2);
        add(3);
        add(0);
    } else if ((m == 4 || m == 5 || m == 29) && p == 12) {
        add(1);
        add(5);
    } else if ((m == 1 || m == 11) && (p == 88 || p == 92)) {
        add(4);
    } else if (m == 5 && p == 13) {
        add(0);
    } else {
        add(5);
    }
}

} // namespace

// Maps a meter together with the other controllers that share its audio. An index outside the list
// skips only the sharers; the meter itself is still mapped at the end.
void MapRemoteChannelMeters(const tController& Meter, int32_t MeterIndex) {
    tCorvexRemoteLib* t = Loaded();
    const tChannel* ch = Meter.GetChannel();
    if (!t || !ch) return;
    const tDMAList& list = DMAList();
    if (MeterIndex >= 0 && MeterIndex < list.MeterIndex.Count()) {
        const int32_t first = list.MeterIndex.Items(MeterIndex);
        // Entries with the same key are taken to stand next to each other, so the walk ends at the
        // first different key. With first at 10 and equal keys at 11 and 12, those two are visited
        // and 13 ends it.
        for (int32_t i = first + 1; i < list.Count() && list.Items(i)->Key == Meter.AudioID; ++i) {
            const tController* next = list.Meter(i);
            const tChannel* nch = next ? next->GetChannel() : nullptr;
            // The meter itself is left out here because it is mapped after the loop; an entry
            // without a controller or channel is passed over without ending the walk.
            if (!nch || next == &Meter) continue;
            AddMapping(*t, *next, PlainRemoteChannelRef(*nch), MeterIndex);
            AddMapping(*t, *next, MakeRemoteChannelRef(*nch, next->ID), MeterIndex);
        }
    }
    AddMapping(*t, Meter, MakeRemoteChannelRef(*ch, Meter.ID), MeterIndex);
    // The sharers above are mapped under both references without a test; the meter itself gets its
    // plain one only where SentTwice holds.
    if (SentTwice(*ch)) AddMapping(*t, Meter, PlainRemoteChannelRef(*ch), MeterIndex);
}

// The count handed on is in 32-bit words, not bytes.
void RemoteReceiveMeterDataBlock(std::span<const uint32_t> Words) {
    if (tCorvexRemoteLib* t = Loaded())
        t->ReceiveMeterDataBlock(t->Interface, Words.data(), static_cast<int32_t>(Words.size()));
}

void RemoteSendMeters() {
    tCorvexRemoteLib* t = Loaded();
    // RemoteMetersEnabled is a second gate besides the interface: loading sets it and unloading
    // clears it.
    if (t && RemoteLibState().RemoteMetersEnabled) Send([&] { t->SendMeters(t->Interface); });
}

// Reduces a meter to two bytes and queues them. With OutputValue 40 and RestoreValue 12, kind 9
// gives 12 then 40, and the default gives 40 then 12. Kind 11 is on or off: 255 or 0, with the
// second byte 0.
void QueueRemoteControllerMeter(const tController& Meter) {
    tCorvexRemoteLib* t = Loaded();
    const tChannel* ch = Meter.GetChannel();
    if (!t || !ch) return;
    uint8_t a = 0, b = 0;
    switch (LibraryKind(Meter)) {
    case 9:
        a = MeterByte(Meter.RestoreValue);
        b = MeterByte(Meter.OutputValue);
        break;
    case 11: a = Meter.OutputValue != 0 ? 255 : 0; break;
    default:
        a = MeterByte(Meter.OutputValue);
        b = MeterByte(Meter.RestoreValue);
        break;
    }
    const tRemoteControlID id = RemoteControlOf(Meter);
    const tRemoteChannelRef plain = PlainRemoteChannelRef(*ch);
    t->QueueMeter(t->Interface, &plain, &id, a, b);
    const uint8_t type = TypeOfID(ch->DataRec.ID);
    // The plain reference always goes, and these types add the made one. Members of a multi are
    // not doubled here, unlike in SentTwice.
    if (type == ctAuxOutputs || type == ctGroupOutputs || type == ctBusses) {
        const tRemoteChannelRef made = MakeRemoteChannelRef(*ch, Meter.ID);
        t->QueueMeter(t->Interface, &made, &id, a, b);
    }
}

// ---- Surfaces and console state ----

void RemoteSwitchActiveBank(int32_t Surface) {
    if (tCorvexRemoteLib* t = Loaded()) t->SwitchActiveBank(t->Interface, Surface);
}

void RemoteStripSelected(int32_t Surface, int32_t Layer, int32_t Bank, int32_t Strip) {
    tCorvexRemoteLib* t = Loaded();
    if (!t) return;
    // Bank and strip count from 1 on the console and from 0 in the library; surface and layer go
    // unchanged. Surface 1, layer 2, bank 3, strip 5 becomes the record 1, 2, 2 with strip 4.
    const uint8_t record[3] = {static_cast<uint8_t>(Surface), static_cast<uint8_t>(Layer), static_cast<uint8_t>(Bank - 1)};
    t->StripSelectionChange(t->Interface, record, Strip - 1);
    RemoteHubLog(RemoteLogDebug, Printed("Channel strip %d selected @ S%d L%d B%d", Strip, Surface, Layer, Bank));
}

void MarkRemoteLayoutChanged(const std::string& /*Source*/) {
    if (!Loaded()) return;
    // The mark is the surface to start from, not a plain flag, so marking twice before a send
    // still makes one round of announcements.
    RemoteHubState().LayoutChangedSurface = Globals().FirstSurfaceNumber;
    MarksSet();
}

// The library reads the I/O when it asks for it (socket callback 7); the mark stands until then.
void MarkRemoteIOChanged() {
    if (Loaded()) RemoteHubState().IOChanged = -1;
}

void SendRemoteMarkedChanges() {
    tRemoteHubState& s = RemoteHubState();
    const int32_t first = s.LayoutChangedSurface;
    // Cleared before the check for the library, so a mark left from before an unload is dropped
    // and not sent to a later interface. A mark set while the calls below run is kept for the next
    // round.
    s.LayoutChangedSurface = -1;
    tCorvexRemoteLib* t = Loaded();
    if (!t || first < 0) return;
    // A surface announced makes the library ask for its description again.
    for (int32_t surface = first; surface <= Globals().SurfaceCount; ++surface)
        Send([&] { t->SwitchActiveBank(t->Interface, surface); });
}

void RemoteConsoleLockChanged(int32_t SecurityMode) {
    if (tCorvexRemoteLib* t = Loaded()) t->ConsoleLockedStateChanged(t->Interface, RemoteFlag(SecurityMode == 2));
}

void ReportABChange(bool Primary, bool Store, const std::string& Source) {
    tRemoteHubState& s = RemoteHubState();
    // Stored even with no library loaded, so that CheckABStatus can fall back on it when the
    // interface is created later. ABSent changes only after a real send.
    if (Store) s.ABCached = Primary;
    tCorvexRemoteLib* t = Loaded();
    if (!t) return;
    RemoteHubLog(RemoteLogDebug, Printed("Sending AB change, store = %d, cached = %d, primary = %s, source = %s", Store ? 1 : 0,
                                         s.ABCached ? 1 : 0, Primary ? "true" : "false", Source.c_str()));
    t->ConsolePrimaryModeChanged(t->Interface, RemoteFlag(Primary));
    s.ABSent = Primary;
}

void CheckABStatus() {
    tRemoteHubState& s = RemoteHubState();
    const tDualSwitcher* switcher = DualSwitcher1().get();
    // With a switcher, this side is primary when the switcher's AB matches the engine in use;
    // without one, the last stored value counts. The result is reported with Store false, so
    // ABCached keeps its value.
    const bool primary = switcher ? switcher->AB == NetEngineInUse() : s.ABCached;
    ReportABChange(primary, false, "TRemoteDLLHubForm.CheckABStatus");
    s.ABCheckPending = false;
}

void RemoteSessionLoadStarts() {
    tRemoteHubState& s = RemoteHubState();
    tCorvexRemoteLib* t = Loaded();
    if (!t) {
        // Only the log suspension is carried over to a later load. RestructureActive is not set on
        // this path, so no finish is sent for a start the library never heard.
        s.SuspendPending = true;
        return;
    }
    t->RestructureStarted(t->Interface, 1);
    s.RestructureKind = 1;
    s.RestructureActive = true;
    SetSessionBuildLogging(true);
}

// Unlike a session load, this does not suspend the log, and without a library it leaves no mark
// behind.
void RemoteNewSessionStarts() {
    tCorvexRemoteLib* t = Loaded();
    if (!t) return;
    t->RestructureStarted(t->Interface, 0);
    tRemoteHubState& s = RemoteHubState();
    s.RestructureKind = 0;
    s.RestructureActive = true;
}

// Ends what either start function began. The suspension is lifted before the library is checked,
// so logging comes back even when there is nothing to send.
void SendPendingRemoteSessionEvent() {
    tRemoteHubState& s = RemoteHubState();
    s.SuspendPending = false;
    SetSessionBuildLogging(false);
    tCorvexRemoteLib* t = Loaded();
    if (!t || !s.RestructureActive) return;
    if (s.RestructureKind == 2) {
        RemoteHubLog(RemoteLogDebug, "SnapshotLoad event not yet implemented in console app");
    } else {
        t->RestructureFinished(t->Interface, s.RestructureKind == 1 ? 1 : 0);
    }
    // Cleared so that a second call sends no second finish.
    s.RestructureActive = false;
}

void SendRemoteConsoleOvers() {
    tCorvexRemoteLib* t = Loaded();
    if (!t) return;
    const tRemoteHandle list = t->CreateConsoleOvers();
    // The surfaces count strips and banks from 1, the library from 0: strip 12 in bank 8 is added
    // as 11 and 7. The layer already starts at 0.
    for (const tRemoteStripOver& o : RemoteHubFormCalls().BridgeOvers())
        t->AddConsoleChannelStripOver(list, o.Surface, o.Strip - 1, o.Bank - 1, o.Layer);
    // An empty list is sent too, which tells the library that the last over has cleared. The list
    // was created by the library and is given back to it for deletion only after the send.
    Send([&] { t->SendConsoleOvers(t->Interface, list); });
    t->DeleteConsoleOvers(list);
}

void StartRemoteVideo(const std::string& Address) {
    tCorvexRemoteLib* t = Loaded();
    if (!t) return;
    // Converted first, because the length passed below counts UTF-8 bytes.
    const std::string text = Win1252ToUtf8(Address);
    t->StartVideoInterface(t->Interface, static_cast<int32_t>(text.size()), text.data());
}

void StopRemoteVideo() {
    if (tCorvexRemoteLib* t = Loaded()) t->StopVideoInterface(t->Interface);
}

namespace {

// The meter list asks the hub (the hub window counts as the library's presence).
class tRemoteHubMeterCalls : public tMeterRemoteCalls {
public:
    bool RemoteLibraryPresent() override { return HubView() != nullptr || RemoteInterfaceUsable(); }
    bool RemoteLibraryLoaded() override { return RemoteInterfaceUsable(); }
    // The zx:: prefix is needed: inside the class the bare name means this member, which would
    // call itself without end.
    void RemoteStartMeterMapping() override { zx::RemoteStartMeterMapping(); }
    void MapRemoteChannelMeters(tController& Meter, int32_t MeterIndex) override {
        zx::MapRemoteChannelMeters(Meter, MeterIndex);
    }
    void RemoteFinishMeterMapping() override { zx::RemoteFinishMeterMapping(); }
    void RemoteReceiveMeterDataBlock(std::span<const uint32_t> Words) override { zx::RemoteReceiveMeterDataBlock(Words); }
    void RemoteSendMeters() override { zx::RemoteSendMeters(); }
};

} // namespace

void RegisterRemoteHub() {
    // Static because only its address is registered, so the object has to outlive this function.
    static tRemoteHubMeterCalls meters;
    tUpward<tMeterRemoteCalls>::Register(&meters);
    ControllerChangesHeard() = SubscribeSession(ControllerChangeListeners, [](const tControllerChange& Change) {
        // Changes not meant for the remote interface are dropped here, before the cast and the
        // filters of SendRemoteControllerChange.
        if (!Change.ForRemoteInterface || !RemoteInterfaceUsable()) return;
        // The change may concern a control that is not a tController; the cast then gives null and
        // nothing is sent.
        if (const auto* c = dynamic_cast<const tController*>(&Change.Control)) SendRemoteControllerChange(*c);
    });
    // A socket going over (or clearing) changes what the meter bridges show.
    SignalOversHeard() = SubscribeSession(SignalOverChanged, [](tChannel&) { SendRemoteConsoleOvers(); });
}

// The constant exists for its initialiser, which registers the reset during static initialisation;
// its value is not read here.
[[maybe_unused]] const bool RemoteHubResetRegistered = RegisterUnitReset("RemoteDLLHub", &ResetRemoteHub);

} // namespace zx
