#pragma once
// The remote hub window: the remote-control library's state and version, the switches that
// decide what the console forwards and logs, and the log of what passes between the two.
// The window is the hub's view; the hub's model (external/RemoteDLLHub.h) does the sending.
#include <cstdint>
#include <string>

#include "external/RemoteDLLHub.h"
#include "ui/TouchForms.h"

namespace zx {

class TStringGrid;
class TTimer;

class TRemoteDLLHubForm : public TTouchForm, public tRemoteHubView {
public:
    explicit TRemoteDLLHubForm(TComponent* AOwner);
    ~TRemoteDLLHubForm() override;

    static constexpr int32_t DesignWidth = 520, DesignHeight = 660;
    // The log keeps this many lines, the oldest dropped first.
    static constexpr int32_t LogLineLimit = 2000;
    // The hub's server port; the server itself is not part of this program.
    static constexpr int32_t TCPServerPort = 2070;

    tPXButton32* DockButton = nullptr;
    tPXButton32* LoadDLLButton = nullptr;
    tPXButton32* ButtonEnableLogging = nullptr;
    tPXButton32* ButtonBlockLocalChanges = nullptr;
    tPXButton32* ButtonLogBlocked = nullptr;
    tPXButton32* ButtonLogUpdates = nullptr;
    tPXButton32* LogOverrideButton = nullptr;
    tPXLabel32* DLLStatusLabel = nullptr;
    tPXLabel32* IPAddressLabel = nullptr;
    tPXLabel32* DLLVersionLabel = nullptr;
    tPXLabel32* LogTitleLabel = nullptr;
    tPXLabel32* LoggingDisabledLabel = nullptr;
    TStringGrid* LogGrid = nullptr;
    tPXButton32* ButtonClear = nullptr;
    tPXButton32* ButtonScroll = nullptr;
    tPXButton32* ButtonCopy = nullptr;
    tPXButton32* ButtonLogLevelError = nullptr;
    tPXButton32* ButtonLogLevelWarn = nullptr;
    tPXButton32* ButtonLogLevelInfo = nullptr;
    tPXButton32* ButtonLogLevelDebug = nullptr;
    tPXButton32* ButtonLogLevelMessages = nullptr;
    TTimer* ControllerReleaseTimer = nullptr;

    // The end of start-up loads the library through this form only while it is set.
    static constexpr bool DefaultRemoteStart = true;
    bool RemoteStart = DefaultRemoteStart;
    bool Docked = false;
    int32_t LogLines() const { return fLogLines; }

    // Creates the remote interface with the console's callback tables.
    void CallCreateRemoteInterface();
    void CheckABStatus();

    void LoadDLLButtonChange(TObject* Sender);
    void DockButtonChange(TObject* Sender);
    void ButtonEnableLoggingChange(TObject* Sender);
    void ButtonBlockLocalChangesChange(TObject* Sender);
    void ButtonLogBlockedChange(TObject* Sender);
    void ButtonLogUpdatesChange(TObject* Sender);
    void LogOverrideButtonChange(TObject* Sender);
    void ButtonClearChange(TObject* Sender);
    void ButtonScrollChange(TObject* Sender);
    void ButtonCopyChange(TObject* Sender);
    // The level buttons: the one touched (its tag) becomes the lowest level shown.
    void LogLevelButtonChange(TObject* Sender);
    // The marks held since the timer started go to the library.
    void ControllerReleaseTimerTimer(TObject* Sender);

    bool HubVisible() const override;
    void AddLogLine(const tRemoteLogLine& Line) override;
    void HubStateChanged() override;
    bool HoldMarks() override;

private:
    int32_t fLogLines = 0;
    // Marks wait for the release timer (which may go before this window's destructor runs).
    bool fMarksHeld = false;
};

// The open hub (null when there is none).
TRemoteDLLHubForm*& RemoteDLLHubForm();
TRemoteDLLHubForm* ShowRemoteDLLHubForm(TComponent* Owner = nullptr);
// The hub's questions to the surfaces' windows (the meter bridges' overs).
void RegisterRemoteHubFormCalls();

} // namespace zx
