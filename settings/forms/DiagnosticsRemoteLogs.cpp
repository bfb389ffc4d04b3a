/*
 * Puts three buttons on the panel's logging sheet and lights the first two by whether their
 * windows are really visible, not by the last press; the third goes dark again after a press. A
 * press asks tDiagnosticsWindowCalls to show or hide the window and then reads the visibility
 * back, and GetValues makes the same reading on a refresh. Registration gives each new panel its
 * own unit, which DiagnosticsRemoteLogsOf finds again by type among the panel's page units.
 */
#include "settings/forms/DiagnosticsRemoteLogs.h"

#include <memory>
#include <string>

#include "settings/RemoteGUIServer.h"
#include "settings/forms/DiagnosticsPages.h"

namespace zx {

namespace {

constexpr int32_t RLLeft = 536, RLWidth = 110;
constexpr int32_t RLLabelTop = 8, RLFirstTop = 30, RLSecondTop = 72, RLFlutterTop = 114;

tPXButton32* RemoteLogsButton(TDiagnosticsForm& Form, const std::string& Name, const std::string& Caption,
                              int32_t Top, TNotifyEvent OnChange) {
    tPXButton32* b =
        DiagnosticsPageButton(&Form, *Form.LoggingSheet, Caption, RLLeft, Top, RLWidth, true, std::move(OnChange));
    b->SetName(Name);
    return b;
}

// Sets the light only when it differs from the wanted state, so an unchanged refresh makes no
// SetValue call; a null button is passed over.
void RLShowLit(tPXButton32* Button, bool Lit) {
    if (Button && Button->Value() != (Lit ? 1 : 0)) Button->SetValue(Lit ? 1 : 0);
}

} // namespace

tDiagnosticsRemoteLogs::tDiagnosticsRemoteLogs(TDiagnosticsForm& F) {
    // Without the logging page every pointer stays null, and GetValues relies on that to do
    // nothing.
    if (!F.PageControl->HasPage(F.LoggingSheet)) return;
    // Captions, places and visibility are settled once here from what exists now; the handlers ask
    // again at each press.
    const bool gui = RemoteGUIServer() != nullptr;
    const bool dll = DiagnosticsWindowCalls().RemoteHubExists();
    RemoteLogsLabel =
        DiagnosticsPageLabel(&F, *F.LoggingSheet, "Remote protocol logs", RLLeft, RLLabelTop, RLWidth + 10, 20);
    RemoteLogsLabel->SetName("RemoteLogsLabel");
    RemoteLogsLabel->SetVisible(gui && dll);
    RemoteGUIButton = RemoteLogsButton(F, "RemoteGUIButton", dll ? "GUI" : "Remote GUI", RLFirstTop,
                                       [this](TObject* S) { RemoteGUIButtonChange(S); });
    RemoteGUIButton->SetVisible(gui);
    // Alone, the library's button takes the forwarding's place.
    RemoteDLLButton = RemoteLogsButton(F, "RemoteDLLButton", gui ? "DLL" : "Remote DLL", gui ? RLSecondTop : RLFirstTop,
                                       [this](TObject* S) { RemoteDLLButtonChange(S); });
    RemoteDLLButton->SetVisible(dll);
    FlutterHubButton = RemoteLogsButton(F, "FlutterHubButton", "Flutter_Hub", RLFlutterTop,
                                        [this](TObject* S) { FlutterHubButtonChange(S); });
    GetValues();
}

void tDiagnosticsRemoteLogs::GetValues() {
    // One pointer answers for all three buttons, since the constructor makes either all of them or
    // none.
    if (!RemoteGUIButton) return;
    tDiagnosticsWindowCalls& windows = DiagnosticsWindowCalls();
    RLShowLit(RemoteGUIButton, RemoteGUIServer() && windows.RemoteGUIWindowVisible());
    RLShowLit(RemoteDLLButton, windows.RemoteHubExists() && windows.RemoteHubWindowVisible());
    RLShowLit(FlutterHubButton, false);
}

void tDiagnosticsRemoteLogs::RemoteGUIButtonChange(TObject*) {
    tDiagnosticsWindowCalls& windows = DiagnosticsWindowCalls();
    if (RemoteGUIServer()) windows.ShowRemoteGUIWindow(RemoteGUIButton->Value() != 0);
    // Read back rather than assumed: if the window did not open, or there is no server, the button
    // goes dark again.
    RLShowLit(RemoteGUIButton, RemoteGUIServer() && windows.RemoteGUIWindowVisible());
}

void tDiagnosticsRemoteLogs::RemoteDLLButtonChange(TObject*) {
    tDiagnosticsWindowCalls& windows = DiagnosticsWindowCalls();
    if (windows.RemoteHubExists()) windows.ShowRemoteHubWindow(RemoteDLLButton->Value() != 0);
    RLShowLit(RemoteDLLButton, windows.RemoteHubExists() && windows.RemoteHubWindowVisible());
}

// The console has no Flutter hub window to show.
void tDiagnosticsRemoteLogs::FlutterHubButtonChange(TObject*) { RLShowLit(FlutterHubButton, false); }

tDiagnosticsRemoteLogs* DiagnosticsRemoteLogsOf(TDiagnosticsForm& Form) {
    for (const auto& p : Form.PageUnits())
        if (auto* unit = dynamic_cast<tDiagnosticsRemoteLogs*>(p.get())) return unit;
    return nullptr;
}

void RegisterDiagnosticsRemoteLogs() {
    RegisterDiagnosticsPage("DiagnosticsRemoteLogs",
                            [](TDiagnosticsForm& F) { return std::make_unique<tDiagnosticsRemoteLogs>(F); });
}

} // namespace zx
