/*
 * Keeps one window that mirrors the running remote GUI server. Showing it makes the form on the
 * first call, then GetValues copies the server's switch and log into the controls and subscribes
 * to new lines, which LogLineAdded puts in the memo. The check box works the other way and sets
 * the server's logging. The functions here find the form through one static pointer, and they look
 * the server up anew at each use because it can be absent.
 */
#include "settings/forms/RemoteGUIServerForm.h"

#include <string>
#include <vector>

#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "settings/RemoteGUIServer.h"

namespace zx {

namespace {

[[maybe_unused]] const bool RemoteGUIServerFormResetRegistered =
    RegisterUnitReset("RemoteGUIServerForm", [] { RemoteGUIServerForm() = nullptr; });

constexpr int32_t RGLogTop = 72;

} // namespace

TRemoteGUIServerForm*& RemoteGUIServerForm() {
    static TRemoteGUIServerForm* form = nullptr;
    return form;
}

TRemoteGUIServerForm::TRemoteGUIServerForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("RemoteGUIServerForm");
    SetTitle("Remote GUI Server");
    SetCaption("Remote GUI Server");
    SetClientWidth(DesignWidth);
    SetClientHeight(DesignHeight);
    LoggingCheckBox = Make<TCheckBox>(this);
    LoggingCheckBox->SetName("LoggingCheckBox");
    LoggingCheckBox->SetParent(this);
    LoggingCheckBox->SetBounds(10, 40, 200, 24);
    LoggingCheckBox->SetCaption("Log sent messages");
    LoggingCheckBox->Font().SetColor(clWhite);
    LoggingCheckBox->OnClick = [this](TObject* S) { LoggingCheckBoxClick(S); };
    LogMemo = Make<TMemo>(this);
    LogMemo->SetName("LogMemo");
    LogMemo->SetParent(this);
    // Takes the rest of the form below the check box with a margin of 10: 560 - 20 = 540 wide and
    // 420 - 72 - 10 = 338 high.
    LogMemo->SetBounds(10, RGLogTop, DesignWidth - 20, DesignHeight - RGLogTop - 10);
    LogMemo->SetReadOnly(true);
    LogMemo->SetWordWrap(false);
    LogMemo->SetScrollBars(ssBoth);
}

TRemoteGUIServerForm::~TRemoteGUIServerForm() {
    // The subscription's callback captures this form, so it ends before the form does.
    FLogLines.Reset();
    if (RemoteGUIServerForm() == this) RemoteGUIServerForm() = nullptr;
}

void TRemoteGUIServerForm::GetValues() {
    tRemoteGUIServer* server = RemoteGUIServer();
    LoggingCheckBox->SetEnabled(server != nullptr);
    LoggingCheckBox->SetChecked(server && server->Logging());
    // A server started again since is followed from its own log.
    if (server != FServer || !FLogLines.Active()) {
        // Also reached with an unchanged address when the subscription is no longer active.
        FServer = server;
        FLogLines.Reset();
        if (server) FLogLines = server->LogLineAdded.Subscribe([this](const std::string& L) { LogLineAdded(L); });
    }
    LogMemo->SetLines(server ? std::vector<std::string>(server->Log.begin(), server->Log.end())
                             : std::vector<std::string>{});
}

void TRemoteGUIServerForm::LoggingCheckBoxClick(TObject*) {
    if (tRemoteGUIServer* server = RemoteGUIServer()) server->SetLogging(LoggingCheckBox->Checked());
    else LoggingCheckBox->SetChecked(false);
}

void TRemoteGUIServerForm::LogLineAdded(const std::string& Line) {
    // The memo keeps what the server's log keeps: at its limit the oldest line goes.
    if (static_cast<size_t>(LogMemo->LineCount()) >= RemoteGUILogLines) {
        const tRemoteGUIServer* server = RemoteGUIServer();
        LogMemo->SetLines(server ? std::vector<std::string>(server->Log.begin(), server->Log.end())
                                 : std::vector<std::string>{Line});
        return;
    }
    LogMemo->AddLine(Line);
}

void ShowRemoteGUIServerForm(bool Show) {
    TRemoteGUIServerForm*& form = RemoteGUIServerForm();
    // Hiding keeps the form and its subscription, so the memo goes on filling while out of sight.
    if (!Show) {
        if (form) form->Hide();
        return;
    }
    if (!RemoteGUIServer()) return;
    if (!form) {
        form = CreateForm<TRemoteGUIServerForm>(MainUnit().MainForm);
        form->SetVarPointer(&form);
    }
    // Runs at each showing, so a server started since the last one is picked up.
    form->GetValues();
    form->Show();
    form->BringToFront();
}

bool RemoteGUIServerFormVisible() {
    const TRemoteGUIServerForm* form = RemoteGUIServerForm();
    return form && form->Visible();
}

} // namespace zx
