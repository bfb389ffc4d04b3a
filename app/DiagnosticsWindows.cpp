/*
 * Tells whether the remote GUI and remote hub windows are visible, and shows or hides them.
 * RegisterDiagnosticsWindows registers one static object that passes the calls on and keeps no
 * state.
 */
#include "app/DiagnosticsWindows.h"

#include "external/CorvexRemoteLib.h"
#include "external/forms/RemoteDLLHub.h"
#include "session/forms/MainUnit.h"
#include "settings/forms/DiagnosticsRemoteLogs.h"
#include "settings/forms/RemoteGUIServerForm.h"

namespace zx {

namespace {

class tProgramDiagnosticsWindows : public tDiagnosticsWindowCalls {
public:
    bool RemoteGUIWindowVisible() override { return RemoteGUIServerFormVisible(); }
    void ShowRemoteGUIWindow(bool Show) override { ShowRemoteGUIServerForm(Show); }
    // A loaded library is enough, so this can be true while there is no hub window yet and
    // RemoteHubWindowVisible answers false.
    bool RemoteHubExists() override { return RemoteLibState().RemoteLibLoaded || RemoteDLLHubForm() != nullptr; }
    bool RemoteHubWindowVisible() override {
        const TRemoteDLLHubForm* hub = RemoteDLLHubForm();
        return hub && hub->Visible();
    }
    // The hub window is the hub's log: hidden, not closed, so that it keeps its lines.
    void ShowRemoteHubWindow(bool Show) override {
        if (Show) ShowRemoteDLLHubForm(MainUnit().MainForm);
        else if (TRemoteDLLHubForm* hub = RemoteDLLHubForm()) hub->Hide();
    }
};

} // namespace

void RegisterDiagnosticsWindows() {
    static tProgramDiagnosticsWindows windows;
    tUpward<tDiagnosticsWindowCalls>::Register(&windows);
}

} // namespace zx
