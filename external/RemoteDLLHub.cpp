#include "external/RemoteDLLHub.h"

#include <cstdio>

#include "foundation/Utils.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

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

bool IsRemoteUpdateLine(const std::string& Text) {
    return Text.starts_with("Received controller") || Text.find(" controller changes in ") != std::string::npos;
}

void ResetRemoteHub() {
    RemoteHubState() = tRemoteHubState{};
    RemoteLogLines().Clear();
    HubView() = nullptr;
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

void RemoteLog(const std::string& Text, int32_t Level, const std::string& Source) {
    const tRemoteLogLine line{RemoteTimeOfDay(), Source, Level, Text};
    if (!RemoteLogLines().Empty()) RemoteLogLines().Announce(line);
    tRemoteHubView* view = HubView();
    if (!view) {
        MessageProc("RDLL: " + Text);
        return;
    }
    const tRemoteHubState& s = RemoteHubState();
    if (!s.RemoteLogging || !view->HubVisible() || (s.LoggingSuspended && !s.LogOverride)) return;
    if (IsRemoteUpdateLine(Text) && !s.LogUpdates) return;
    if (Level < s.LogLevel) return;
    view->AddLogLine(line);
}

void RemoteHubLog(int32_t Level, const std::string& Text) { RemoteLog(Text, Level, "App"); }

[[maybe_unused]] const bool RemoteHubResetRegistered = RegisterUnitReset("RemoteDLLHub", &ResetRemoteHub);

} // namespace zx
