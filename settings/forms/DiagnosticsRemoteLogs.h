#pragma once
// The Logging page's remote protocol logs: the buttons that show or hide the remote GUI
// server's log window, the remote library hub window and the Flutter hub window. Each acts
// only while its object exists; this program has no Flutter hub, so its button stays dark.
#include "foundation/Upward.h"
#include "settings/forms/DiagnosticsForm.h"

namespace zx {

// The windows the buttons show, above the panel's library.
class tDiagnosticsWindowCalls {
public:
    virtual ~tDiagnosticsWindowCalls() = default;
    virtual bool RemoteGUIWindowVisible() {
        NoteUnregisteredCall("DiagnosticsWindows.RemoteGUIWindowVisible");
        return false;
    }
    virtual void ShowRemoteGUIWindow(bool /*Show*/) { NoteUnregisteredCall("DiagnosticsWindows.ShowRemoteGUIWindow"); }
    // The remote library is loaded or its hub window exists.
    virtual bool RemoteHubExists() {
        NoteUnregisteredCall("DiagnosticsWindows.RemoteHubExists");
        return false;
    }
    virtual bool RemoteHubWindowVisible() {
        NoteUnregisteredCall("DiagnosticsWindows.RemoteHubWindowVisible");
        return false;
    }
    virtual void ShowRemoteHubWindow(bool /*Show*/) { NoteUnregisteredCall("DiagnosticsWindows.ShowRemoteHubWindow"); }
};
inline tDiagnosticsWindowCalls& DiagnosticsWindowCalls() { return tUpward<tDiagnosticsWindowCalls>::Get(); }

class tDiagnosticsRemoteLogs : public tDiagnosticsPage {
public:
    // On the panel's Logging page; nothing is made when the panel has none.
    explicit tDiagnosticsRemoteLogs(TDiagnosticsForm& Form);

    tPXLabel32* RemoteLogsLabel = nullptr;
    tPXButton32* RemoteGUIButton = nullptr;
    tPXButton32* RemoteDLLButton = nullptr;
    tPXButton32* FlutterHubButton = nullptr;

    // The buttons are lit while their windows show.
    void GetValues() override;
    void RemoteGUIButtonChange(TObject* Sender);
    void RemoteDLLButtonChange(TObject* Sender);
    void FlutterHubButtonChange(TObject* Sender);
};

// The page unit's part of an open panel; null when it has none.
tDiagnosticsRemoteLogs* DiagnosticsRemoteLogsOf(TDiagnosticsForm& Form);
// Start-up: the panels made from now on carry the buttons.
void RegisterDiagnosticsRemoteLogs();

} // namespace zx
