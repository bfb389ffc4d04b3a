/*
 * Puts the remote library's state, switches and log in one window. Touches write into the shared
 * hub and library state, and HubStateChanged redraws the labels and the log's visibility from that
 * state, so the window is a view of it and not its owner. Log lines come in through AddLogLine and
 * fill a grid of limited length. Marked changes can be held here for a short timer and then sent
 * together. At the end, a small adapter lets lower layers ask for the window's remote start
 * setting and the bridges' active overs without knowing the forms.
 */
#include "external/forms/RemoteDLLHub.h"

#include "external/CorvexRemoteLib.h"
#include "platform/Graphics.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "surfaces/forms/BridgeChannel.h"
#include "surfaces/forms/BridgeUnit.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

// Only forgets the window; it does not delete it.
void ResetRemoteDLLHubForm() { RemoteDLLHubForm() = nullptr; }
[[maybe_unused]] const bool RemoteDLLHubFormResetRegistered = RegisterUnitReset("RemoteDLLHubForm", &ResetRemoteDLLHubForm);

constexpr int32_t HubButtonHeight = 40, HubRowTop = 40, HubLogTop = 250;
// Time, source, level and text, in the order AddLogLine fills them.
constexpr int32_t LogColumnWidths[4] = {52, 36, 45, 358};

void SetDown(tPXButton32* B, bool Down) { B->SetValue(Down ? 1 : 0); }
bool IsDown(const tPXButton32* B) { return B->Value() != 0; }

} // namespace

// Returns a reference so that creation, destruction and the unit reset all change the same
// pointer.
TRemoteDLLHubForm*& RemoteDLLHubForm() {
    static TRemoteDLLHubForm* form = nullptr;
    return form;
}

TRemoteDLLHubForm::TRemoteDLLHubForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("RemoteDLLHubForm");
    SetTitle("Remote DLL Hub");
    SetCaption("Remote DLL Hub");
    SetBounds(0, 0, DesignWidth, DesignHeight);
    DontRescale = true;

    // The switches: one row of load and dock, one of what is forwarded and logged.
    DockButton = MakeButton(this, "DockButton", "DOCK", 10, HubRowTop, 80, HubButtonHeight, true);
    DockButton->OnChange = [this](TObject* S) { DockButtonChange(S); };
    LoadDLLButton = MakeButton(this, "LoadDLLButton", "Load DLL", 100, HubRowTop, 100, HubButtonHeight, false);
    LoadDLLButton->OnChange = [this](TObject* S) { LoadDLLButtonChange(S); };
    const int32_t row2 = HubRowTop + HubButtonHeight + 10;
    ButtonEnableLogging = MakeButton(this, "ButtonEnableLogging", "Enable_logging", 10, row2, 96, HubButtonHeight, true);
    ButtonEnableLogging->OnChange = [this](TObject* S) { ButtonEnableLoggingChange(S); };
    ButtonBlockLocalChanges =
        MakeButton(this, "ButtonBlockLocalChanges", "Block local_changes", 112, row2, 96, HubButtonHeight, true);
    ButtonBlockLocalChanges->OnChange = [this](TObject* S) { ButtonBlockLocalChangesChange(S); };
    ButtonLogBlocked = MakeButton(this, "ButtonLogBlocked", "Log blocked_updates", 214, row2, 96, HubButtonHeight, true);
    ButtonLogBlocked->OnChange = [this](TObject* S) { ButtonLogBlockedChange(S); };
    ButtonLogUpdates = MakeButton(this, "ButtonLogUpdates", "Log updates", 316, row2, 96, HubButtonHeight, true);
    ButtonLogUpdates->OnChange = [this](TObject* S) { ButtonLogUpdatesChange(S); };
    LogOverrideButton =
        MakeButton(this, "LogOverrideButton", "Enable during_session build", 418, row2, 96, HubButtonHeight, true);
    LogOverrideButton->OnChange = [this](TObject* S) { LogOverrideButtonChange(S); };

    // The header: state, address, version.
    const int32_t header = row2 + HubButtonHeight + 14;
    DLLStatusLabel = MakeControl<tPXLabel32>(this, "DLLStatusLabel", "Unloaded", 10, header, 160, 24);
    IPAddressLabel = MakeControl<tPXLabel32>(this, "IPAddressLabel", "", 180, header, 160, 24);
    DLLVersionLabel = MakeControl<tPXLabel32>(this, "DLLVersionLabel", "n/a", 350, header, 160, 24);

    // The log's title bar and the log.
    const int32_t bar = HubLogTop - 46;
    LogTitleLabel = MakeControl<tPXLabel32>(this, "LogTitleLabel", "Remote library log", 10, bar, 140, 36);
    ButtonClear = MakeButton(this, "ButtonClear", "CLEAR", 150, bar, 48, 36, false);
    ButtonClear->OnChange = [this](TObject* S) { ButtonClearChange(S); };
    ButtonScroll = MakeButton(this, "ButtonScroll", "SCROLL", 200, bar, 52, 36, true);
    ButtonScroll->OnChange = [this](TObject* S) { ButtonScrollChange(S); };
    ButtonCopy = MakeButton(this, "ButtonCopy", "COPY", 254, bar, 46, 36, false);
    ButtonCopy->OnChange = [this](TObject* S) { ButtonCopyChange(S); };
    // Ties each level button's member to its name, caption and level. The same table serves twice:
    // here to make the buttons, and further down to press those that match the stored level.
    struct tLevelButton {
        tPXButton32** Button;
        const char* Name;
        const char* Caption;
        int32_t Tag;
    };
    const tLevelButton levels[] = {{&ButtonLogLevelError, "ButtonLogLevelError", "ERROR", RemoteLogError},
                                   {&ButtonLogLevelWarn, "ButtonLogLevelWarn", "WARN", RemoteLogWarn},
                                   {&ButtonLogLevelInfo, "ButtonLogLevelInfo", "INFO", RemoteLogInfo},
                                   {&ButtonLogLevelDebug, "ButtonLogLevelDebug", "DEBUG", RemoteLogDebug},
                                   {&ButtonLogLevelMessages, "ButtonLogLevelMessages", "MSGS", RemoteLogMessage}};
    // Five buttons of 42 at a pitch of 43: the lefts are 302, 345, 388, 431 and 474.
    int32_t left = 302;
    for (const tLevelButton& l : levels) {
        *l.Button = MakeButton(this, l.Name, l.Caption, left, bar, 42, 36, true);
        (*l.Button)->Tag = l.Tag;
        (*l.Button)->OnChange = [this](TObject* S) { LogLevelButtonChange(S); };
        left += 43;
    }

    LogGrid = Make<TStringGrid>(this);
    LogGrid->SetName("LogGrid");
    LogGrid->SetParent(this);
    LogGrid->SetBounds(10, HubLogTop, DesignWidth - 20, DesignHeight - HubLogTop - 10);
    // With no fixed rows, grid row 0 is the first log line. The grid keeps one row even when the
    // log is empty, so fLogLines, not the row count, says how many lines there are.
    LogGrid->SetFixedCols(0);
    LogGrid->SetFixedRows(0);
    LogGrid->SetColCount(4);
    LogGrid->SetRowCount(1);
    for (int32_t c = 0; c < 4; ++c) LogGrid->SetColWidths(c, LogColumnWidths[c]);
    LogGrid->SetOptions(LogGrid->Options() | goRowSelect);
    LoggingDisabledLabel = MakeControl<tPXLabel32>(this, "LoggingDisabledLabel", "Logging is disabled", 10, HubLogTop + 20,
                                                    DesignWidth - 20, 30);
    LoggingDisabledLabel->Font().SetColor(clRed);
    LoggingDisabledLabel->SetVisible(false);

    ControllerReleaseTimer = Make<TTimer>(this);
    ControllerReleaseTimer->SetInterval(10);
    // Idle until HoldMarks starts it.
    ControllerReleaseTimer->SetEnabled(false);
    ControllerReleaseTimer->OnTimer = [this](TObject* S) { ControllerReleaseTimerTimer(S); };

    // The switches as the hub holds them (blocking on, every level shown, scrolling on).
    const tRemoteHubState& s = RemoteHubState();
    SetDown(ButtonEnableLogging, s.RemoteLogging);
    SetDown(ButtonBlockLocalChanges, s.BlockLocalChanges);
    SetDown(ButtonLogBlocked, s.LogBlockedUpdates);
    SetDown(ButtonLogUpdates, s.LogUpdates);
    SetDown(LogOverrideButton, s.LogOverride);
    // Scrolling is kept in the button alone, not in the hub state, so each new window starts with
    // it on.
    SetDown(ButtonScroll, true);
    for (const tLevelButton& l : levels) SetDown(*l.Button, l.Tag >= s.LogLevel);
    if (CloseButton) CloseButton->OnChange = [this](TObject*) { Close(); };
    // Registered once every control exists, because calls that come through the view, such as
    // AddLogLine and HubStateChanged, use them without a null test.
    SetRemoteHubView(this);
    HubStateChanged();
}

TRemoteDLLHubForm::~TRemoteDLLHubForm() {
    // Each pointer is cleared only if it still names this window, so a successor's registration is
    // left alone.
    if (RemoteHubView() == this) SetRemoteHubView(nullptr);
    if (RemoteDLLHubForm() == this) RemoteDLLHubForm() = nullptr;
    // Marks held for the timer go now: without the window nothing would send them.
    if (fMarksHeld) SendRemoteMarkedChanges();
}

// The zx:: matters here and in the next method: without it the name would find the member itself
// and recurse without end.
void TRemoteDLLHubForm::CallCreateRemoteInterface() { zx::CallCreateRemoteInterface(); }
void TRemoteDLLHubForm::CheckABStatus() { zx::CheckABStatus(); }

// Load sets the interface wanted and loads it; Unload deletes the interface.
void TRemoteDLLHubForm::LoadDLLButtonChange(TObject*) {
    // The library's real state decides, not the button's, so a load that failed is simply tried
    // again at the next touch.
    if (RemoteLibState().RemoteLibLoaded) {
        UnloadRemoteDLL();
    } else {
        RemoteLibState().RemoteLibEnabled = true;
        LoadRemoteDLLWrapper();
    }
    // The key is a momentary one, so it is released whatever the outcome; its caption tells the
    // state.
    LoadDLLButton->SetValue(0);
}

// Docked, the hub sits in the top left corner of its screen.
void TRemoteDLLHubForm::DockButtonChange(TObject*) {
    Docked = IsDown(DockButton);
    // Only the position changes; undocking leaves the window where it is.
    if (Docked) SetBounds(0, 0, Width(), Height());
}

void TRemoteDLLHubForm::ButtonEnableLoggingChange(TObject*) {
    RemoteHubState().RemoteLogging = IsDown(ButtonEnableLogging);
    HubStateChanged();
}
// Nothing in HubStateChanged depends on this switch or the next two, so storing the value is
// enough.
void TRemoteDLLHubForm::ButtonBlockLocalChangesChange(TObject*) {
    RemoteHubState().BlockLocalChanges = IsDown(ButtonBlockLocalChanges);
}
void TRemoteDLLHubForm::ButtonLogBlockedChange(TObject*) { RemoteHubState().LogBlockedUpdates = IsDown(ButtonLogBlocked); }
void TRemoteDLLHubForm::ButtonLogUpdatesChange(TObject*) { RemoteHubState().LogUpdates = IsDown(ButtonLogUpdates); }

// The override keeps logging on through a build; switched off, a build going on suspends it again.
void TRemoteDLLHubForm::LogOverrideButtonChange(TObject*) {
    tRemoteHubState& s = RemoteHubState();
    s.LogOverride = IsDown(LogOverrideButton);
    // Lifts a suspension already in force, so the redraw below can bring the log back at once if
    // logging is on.
    if (s.LogOverride) s.LoggingSuspended = false;
    HubStateChanged();
}

void TRemoteDLLHubForm::ButtonClearChange(TObject*) {
    // One row has to stay, so it is blanked instead, and the zero count makes the next line reuse
    // it.
    LogGrid->SetRowCount(1);
    LogGrid->ClearRow(0);
    fLogLines = 0;
    ButtonClear->SetValue(0);
}

// Nothing to do at the touch: AddLogLine reads the button for each line it adds.
void TRemoteDLLHubForm::ButtonScrollChange(TObject*) {}

void TRemoteDLLHubForm::ButtonCopyChange(TObject*) {
    std::string text;
    // Counts log lines, not grid rows, so an empty log gives empty text and not a row of tabs.
    // Columns are parted by tabs and each line ends in CR LF.
    for (int32_t r = 0; r < fLogLines; ++r) {
        for (int32_t c = 0; c < 4; ++c) text += LogGrid->Cells(c, r) + (c < 3 ? "\t" : "\r\n");
    }
    SetClipboardText(text);
    ButtonCopy->SetValue(0);
}

// Each button sets a threshold and is not a switch of its own: if the one touched has tag 3, those
// tagged 3 and up show pressed and those below show released, whatever they showed before.
void TRemoteDLLHubForm::LogLevelButtonChange(TObject* Sender) {
    const auto* touched = dynamic_cast<tPXButton32*>(Sender);
    if (!touched) return;
    const int32_t level = touched->Tag;
    RemoteHubState().LogLevel = level;
    for (tPXButton32* b : {ButtonLogLevelError, ButtonLogLevelWarn, ButtonLogLevelInfo, ButtonLogLevelDebug,
                           ButtonLogLevelMessages})
        SetDown(b, b->Tag >= level);
    // With no usable interface the level is only kept in the hub state.
    if (RemoteInterfaceUsable()) {
        const tCorvexRemoteLib& t = CorvexRemoteLib();
        t.SetLogLevel(t.Interface, level);
    }
}

bool TRemoteDLLHubForm::HubVisible() const { return Visible(); }

// Starts the 10 ms wait and reports that the marks are held. The flag tells the destructor that a
// send is still owed.
bool TRemoteDLLHubForm::HoldMarks() {
    ControllerReleaseTimer->SetEnabled(true);
    fMarksHeld = true;
    return true;
}

void TRemoteDLLHubForm::ControllerReleaseTimerTimer(TObject*) {
    // Stopping the timer makes it fire once per hold. Both this and the flag are settled before
    // sending, so marks held again during the send start a new wait that is not cancelled here.
    ControllerReleaseTimer->SetEnabled(false);
    fMarksHeld = false;
    SendRemoteMarkedChanges();
}

void TRemoteDLLHubForm::AddLogLine(const tRemoteLogLine& Line) {
    // At the limit the count drops by one and the new line takes the last row. Rows are copied in
    // rising order, so each is read before it is overwritten.
    if (fLogLines >= LogLineLimit) {
        // The oldest line goes: every row moves up one.
        for (int32_t r = 1; r < fLogLines; ++r)
            for (int32_t c = 0; c < 4; ++c) LogGrid->SetCells(c, r - 1, LogGrid->Cells(c, r));
        --fLogLines;
    }
    // The grid only grows here; after a clear or a shift the row needed is already there.
    if (LogGrid->RowCount() < fLogLines + 1) LogGrid->SetRowCount(fLogLines + 1);
    const int32_t row = fLogLines++;
    LogGrid->SetCells(0, row, Line.Time);
    LogGrid->SetCells(1, row, Line.Source);
    LogGrid->SetCells(2, row, RemoteLogLevelName(Line.Level));
    LogGrid->SetCells(3, row, Line.Text);
    // Selecting the new row moves the grid to it; with scrolling off the selection stays where the
    // user left it.
    if (IsDown(ButtonScroll)) LogGrid->SetRow(row);
}

// Reads the shared state afresh and keeps nothing, so it can be called after any change and as
// often as needed.
void TRemoteDLLHubForm::HubStateChanged() {
    const bool loaded = RemoteLibState().RemoteLibLoaded;
    DLLStatusLabel->SetCaption(loaded ? "Loaded" : "Unloaded");
    DLLStatusLabel->Font().SetColor(loaded ? clLime : clRed);
    LoadDLLButton->SetCaption(loaded ? "Unload DLL" : "Load DLL");
    const std::string& version = RemoteLibState().RemoteLibVersionText;
    DLLVersionLabel->SetCaption(version.empty() ? "n/a" : version);
    const tRemoteHubState& s = RemoteHubState();
    // The grid and the label take turns: the label's condition below is the exact opposite of this
    // one. A suspension outranks the switch in the label's wording.
    LogGrid->SetVisible(!s.LoggingSuspended && s.RemoteLogging);
    if (s.LoggingSuspended) LoggingDisabledLabel->SetCaption("Logging is disabled during session build");
    else LoggingDisabledLabel->SetCaption("Logging is disabled");
    LoggingDisabledLabel->SetVisible(s.LoggingSuspended || !s.RemoteLogging);
}

namespace {

class tRemoteHubWindowCalls : public tRemoteHubFormCalls {
public:
    bool RemoteStart() override {
        const TRemoteDLLHubForm* f = RemoteDLLHubForm();
        // Without a window the built-in default answers, so the caller needs no case for it.
        return f ? f->RemoteStart : TRemoteDLLHubForm::DefaultRemoteStart;
    }
    // Strips 1 to 12 of layers 0 to 5 and banks 1 to 8 of every surface's meter bridge.
    std::vector<tRemoteStripOver> BridgeOvers() override {
        std::vector<tRemoteStripOver> overs;
        for (int32_t surface = 0; surface <= 3; ++surface) {
            TBridgeForm* bridge = BridgeScreen(surface);
            // A surface without a bridge screen adds nothing to the list.
            if (!bridge) continue;
            for (int32_t strip = 1; strip <= 12; ++strip)
                for (int32_t layer = 0; layer <= 5; ++layer)
                    for (int32_t bank = 1; bank <= BridgeBanks; ++bank) {
                        const TBridgeChannelForm* f = bridge->Cell(layer, bank, strip);
                        // Mind the order: Cell takes layer, bank, strip, while the entry is filled
                        // as surface, strip, bank, layer.
                        if (f && f->OverActive) overs.push_back({surface, strip, bank, layer});
                    }
        }
        return overs;
    }
};

} // namespace

void RegisterRemoteHubFormCalls() {
    // Static because its address is handed over and has to outlive this call.
    static tRemoteHubWindowCalls calls;
    tUpward<tRemoteHubFormCalls>::Register(&calls);
}

// Keeps a single window: a second call brings the existing one to the front and ignores its Owner.
// Without an Owner the main form takes that place.
TRemoteDLLHubForm* ShowRemoteDLLHubForm(TComponent* Owner) {
    TRemoteDLLHubForm*& form = RemoteDLLHubForm();
    if (!form) {
        form = CreateForm<TRemoteDLLHubForm>(Owner ? Owner : Application().MainForm());
        // The reference leads to the static pointer, so the address passed on stays valid after
        // this function returns.
        form->SetVarPointer(&form);
    }
    form->Show();
    form->BringToFront();
    return form;
}

} // namespace zx
