#pragma once
// The remote GUI server's window: its logging switch and the log of the messages it sent to
// its clients. The window only shows the server; the server runs whether it is open or not.
#include <cstdint>

#include "foundation/Listeners.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/TouchForms.h"

namespace zx {

class tRemoteGUIServer;

class TRemoteGUIServerForm : public TTouchForm {
public:
    explicit TRemoteGUIServerForm(TComponent* AOwner);
    ~TRemoteGUIServerForm() override;

    static constexpr int32_t DesignWidth = 560, DesignHeight = 420;

    // Checked while the server logs every message it sends.
    TCheckBox* LoggingCheckBox = nullptr;
    TMemo* LogMemo = nullptr;

    // The server's switch and its log as they are now; the log follows the server from then on.
    void GetValues() override;
    void LoggingCheckBoxClick(TObject* Sender);
    void LogLineAdded(const std::string& Line);

private:
    // The server whose log the window follows (not owned; compared only).
    const tRemoteGUIServer* FServer = nullptr;
    tSubscription FLogLines;
};

// The window; null while it has not been made.
TRemoteGUIServerForm*& RemoteGUIServerForm();
// Shows the window (made the first time) or hides it; nothing while there is no server.
void ShowRemoteGUIServerForm(bool Show);
bool RemoteGUIServerFormVisible();

} // namespace zx
