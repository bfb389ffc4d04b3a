#pragma once
// The remote hub's model: its log of what passes between console and remote library, and the
// hub's switches and marks. The hub window shows the log and sets the switches; without a
// window, log lines go to the message procedure.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"

namespace zx {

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
};
void SetRemoteHubView(tRemoteHubView* View);
tRemoteHubView* RemoteHubView();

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

} // namespace zx
