#pragma once
// The remote hub's model: its log of what passes between console and remote library, and the
// hub's switches and marks. The hub window shows the log and sets the switches; without a
// window, log lines go to the message procedure.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "external/RemoteRecords.h"
#include "foundation/Listeners.h"
#include "foundation/Upward.h"

namespace zx {

class tController;

// Log levels, lowest first.
inline constexpr int32_t RemoteLogMessage = 0;
inline constexpr int32_t RemoteLogDebug = 1;
inline constexpr int32_t RemoteLogInfo = 2;
inline constexpr int32_t RemoteLogWarn = 3;
inline constexpr int32_t RemoteLogError = 4;
// "MSG", "DEBUG", "INFO", "WARN", "ERROR"; "" outside 0 to 4.
std::string RemoteLogLevelName(int32_t Level);

struct tRemoteLogLine {
    std::string Time;     // "hh:nn:ss.zzz"
    std::string Source;   // "App" or "DLL"
    int32_t Level = 0;
    std::string Text;
};

// The hub window as the model sees it (registered by the window while it exists).
class tRemoteHubView {
public:
    virtual ~tRemoteHubView() = default;
    virtual bool HubVisible() const = 0;
    // A line that passed the hub's filters.
    virtual void AddLogLine(const tRemoteLogLine& Line) = 0;
    // The loaded state, the version or the logging switches changed.
    virtual void HubStateChanged() = 0;
    // A mark was set: the window sends the marks at its timer's next tick (true), so that a
    // burst of changes makes one notice; false: they go at once.
    virtual bool HoldMarks() { return false; }
};
void SetRemoteHubView(tRemoteHubView* View);
tRemoteHubView* RemoteHubView();

// A meter bridge strip showing an over: surface, strip 1 to 12, bank 1 to 8, layer 0 to 5.
struct tRemoteStripOver {
    int32_t Surface = 0, Strip = 0, Bank = 0, Layer = 0;
};
// What the hub asks of the surfaces' windows (registered by the hub's window library).
class tRemoteHubFormCalls {
public:
    virtual ~tRemoteHubFormCalls() = default;
    virtual std::vector<tRemoteStripOver> BridgeOvers() {
        NoteUnregisteredCall("RemoteHub.BridgeOvers");
        return {};
    }
    // The hub window's own remote-start flag (the window's default while none is open).
    virtual bool RemoteStart() {
        NoteUnregisteredCall("RemoteHub.RemoteStart");
        return false;
    }
};
inline tRemoteHubFormCalls& RemoteHubFormCalls() { return tUpward<tRemoteHubFormCalls>::Get(); }

struct tRemoteHubState {
    int32_t LogLevel = RemoteLogMessage;   // lowest level shown; also the library's
    bool RemoteLogging = true;             // the console's remote logging flag
    bool LogOverride = false;              // logging stays on during session builds
    bool LoggingSuspended = false;         // a session is being built
    bool SuspendPending = false;           // a build began before the interface existed
    bool SendPaused = false;
    bool BlockLocalChanges = true;
    bool LogBlockedUpdates = false;
    bool LogUpdates = false;
    bool RestructureActive = false;
    int32_t RestructureKind = 0;           // 0 new session, 1 session load, 2 snapshot load
    bool ABCached = false, ABSent = false, ABCheckPending = false;
    int32_t ABOverride = 0;
    int32_t LayoutChangedSurface = -1;     // -1: the layout needs no new description
    int32_t IOChanged = 0;                 // -1: the I/O needs a new description
    // Stamped before and after a send to the library while the console times its operations.
    int64_t LastSendTime = 0, LastSentTime = 0, LastActivityTime = 0;
};
tRemoteHubState& RemoteHubState();

// One line for the hub: shown while remote logging is on, the hub is visible, logging is not
// suspended (or overridden), the level is at least LogLevel, and update lines only with
// "Log updates" on.
void RemoteLog(const std::string& Text, int32_t Level, const std::string& Source);
// A console line (source "App").
void RemoteHubLog(int32_t Level, const std::string& Text);
// Every line handed to the log, before the hub's filters (tests and diagnostics listen).
tListenerList<const tRemoteLogLine&>& RemoteLogLines();
// Unless overridden, hub logging stops while a session is built.
void SetSessionBuildLogging(bool Value);
// The console's short name of a channel type 1 to 24, else "Invalid type %d".
std::string RemoteChannelTypeName(int32_t Type);

// ---- Loading ----

// The start-up entry: does nothing unless the interface is wanted and not loaded yet; loads the
// program folder's library, creates the interface and says so on the hub, in the log and, for a
// missing file or a wrong version, in a pop-up.
void LoadRemoteDLLWrapper();
// Creates the interface with the console's callback tables.
void CallCreateRemoteInterface();
// The hub's button: the interface is deleted and the console stops sending (the library stays
// bound, so that a load creates the interface again).
void UnloadRemoteDLL();
// The hub shows the loaded state again.
void RefreshRemoteStatus();
// The video ports the library mapped, by its key; made on the first load and kept.
std::map<int32_t, tVideoDataRec>& RemoteVideoInputMap();
std::map<int32_t, tVideoDataRec>& RemoteVideoOutputMap();
bool RemoteVideoMapsExist();

// ---- What the console sends (each nothing until the interface is loaded) ----

void SendRemoteCommand(int32_t ID, int32_t SubID, int32_t Index, int32_t Value);
void SendRemoteStringCommand(int32_t ID, int32_t SubID, int32_t Index, const std::string& Text);
// Command 2800 / 4: the band of a changed EQ or dynamics controller on a channel form's screen.
void RemoteSendBandChange(const tController& Controller, int32_t Screen);
// A changed controller of a channel, unless the hub holds it back.
bool IsRemoteUnblockedController(const tController& Controller);
void SendRemoteControllerChange(const tController& Controller);
// The meter list's mapping, its meter words and its send.
void RemoteStartMeterMapping();
void MapRemoteChannelMeters(const tController& Meter, int32_t MeterIndex);
void RemoteFinishMeterMapping();
void RemoteReceiveMeterDataBlock(std::span<const uint32_t> Words);
void RemoteSendMeters();
void QueueRemoteControllerMeter(const tController& Meter);
void RemoteSwitchActiveBank(int32_t Surface);
void RemoteStripSelected(int32_t Surface, int32_t Layer, int32_t Bank, int32_t Strip);
// While the interface is loaded: the layout is to be described again (each surface from the
// first is announced to the library, which then asks for it), or the I/O (until the library
// reads it again).
void MarkRemoteLayoutChanged(const std::string& Source);
void MarkRemoteIOChanged();
// The layout mark goes to the library and is cleared.
void SendRemoteMarkedChanges();
// Security mode 2 is Unattended.
void RemoteConsoleLockChanged(int32_t SecurityMode);
void ReportABChange(bool Primary, bool Store, const std::string& Source);
void CheckABStatus();
// A session load starts (logging suspended through its build); the build's end sends what it
// held back.
void RemoteSessionLoadStarts();
// A new session is being made: announced as a restructure of kind 0, finished at the build's end.
void RemoteNewSessionStarts();
void SendPendingRemoteSessionEvent();
// The strips of the surfaces' meter bridges that show an over go to the library as one list.
void SendRemoteConsoleOvers();
void StartRemoteVideo(const std::string& Address);
void StopRemoteVideo();

// The hub's calls for the layers below and its hearing of controller changes (program start).
void RegisterRemoteHub();

} // namespace zx
