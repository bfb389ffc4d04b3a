// The GPIO relays panel.
#include "io/forms/RelaysForm.h"
#include "ui/PanelCommand.h"

#include <algorithm>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/MacroCalls.h"
#include "foundation/ViewsChanged.h"
#include "io/Relays.h"
#include "platform/Exceptions.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"

namespace zx {

namespace {

// Row 0's first relay, the step from relay to relay (4 more before relays 5, 9 and 13) and from
// row to row.
constexpr int32_t RelayLeft = 92, ButtonTop = 40, IndicatorTop = 74, RelayStep = 40, QuadGap = 4, RowStep = 90;
// The button ends at 40 + 32 = 72, so its indicator at 74 keeps a gap of 2 below it.
constexpr int32_t ButtonSize = 32, IndicatorHeight = 16;
// 14 more relays at 40 each plus three gaps of 4: 560 + 12 = 572. The bevel then ends at 60 + 108
// + 572 = 740, 4 past relay 16's right edge at 736.
constexpr int32_t RowWidening = 572;   // relays 3-16 of a row
constexpr int32_t PanelWidth = 850, PanelWidthTwoRelays = 260, PanelHeight = 150;
// The y coordinate of the panel's bottom edge. Its top follows from the height: 2048 - 150 = 1898
// with one row, 2048 - 240 = 1808 with two.
constexpr int32_t RelaysFormPanelBottom = 2048;

// Holds the one open panel, returned by reference so that callers can set it. The constructor
// fills it in; the destructor, FormClose and the unit reset below empty it.
TRelaysForm*& RelaysFormPanelForm() {
    static TRelaysForm* f = nullptr;
    return f;
}

// The reset forgets the pointer and does not destroy the form.
[[maybe_unused]] const bool RelaysFormResetRegistered = RegisterUnitReset("RelaysForm", [] { RelaysFormPanelForm() = nullptr; });

// Scales each 8-bit channel by f and cuts off the fraction: 0x80 at 0.4 is 51.2, hence 0x33, so
// 0x808080 becomes 0x333333. Bits above the low 24 are dropped.
TColor Darkened(TColor c, double f) {
    const auto ch = [&](int shift) { return static_cast<TColor>(static_cast<double>((c >> shift) & 0xFF) * f) << shift; };
    return ch(0) | ch(8) | ch(16);
}

template <class T> T* RelaysFormMakeControl(TRelaysForm* Form, const std::string& Name, const std::string& Caption, int32_t Left,
                                  int32_t Top, int32_t Width, int32_t Height) {
    auto* c = Make<T>(Form);
    c->SetName(Name);
    c->SetParent(Form);
    c->SetBounds(Left, Top, Width, Height);
    c->SetCaption(Caption);
    return c;
}

// The left edge of relay n (1-32) in its row.
int32_t RelayX(int32_t Relay) {
    // Relay 5 gives k = 4, so 92 + 160 + 4 = 256. Relay 17 gives k = 0 and starts again at 92; its
    // row comes from the caller's row offset.
    const int32_t k = (Relay - 1) % 16;
    return RelayLeft + k * RelayStep + (k / 4) * QuadGap;
}

} // namespace

// Builds the whole panel for the relay count of the moment. The count is read here once, so a
// change of board shows when the panel is next made.
TRelaysForm::TRelaysForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("RelaysForm");
    SetTitle("GPIO Relays");
    // The count bounds the loops that index the relay arrays by n - 1, hence the clamp before
    // anything is built.
    RelayCount = std::clamp(LinkCalls().LocalIORelayCount(), 0, static_cast<int32_t>(MaxRelays));
    const bool twoRows = RelayCount > 16;
    const int32_t width = RelayCount == 2 ? PanelWidthTwoRelays : PanelWidth;
    const int32_t height = PanelHeight + (twoRows ? RowStep : 0);
    SetBounds(0, RelaysFormPanelBottom - height, width, height);

    GPOActionLabel = RelaysFormMakeControl<tPXLabel32>(this, "GPOActionLabel", "GPO action:", 4, 24, 80, 14);
    GPOToggleButton = RelaysFormMakeControl<tPXButton32>(this, "GPOToggleButton", "toggle", 4, 40, 52, 26);
    GPOPulseButton = RelaysFormMakeControl<tPXButton32>(this, "GPOPulseButton", "pulse", 4, 70, 52, 26);
    for (tPXButton32* b : {GPOToggleButton, GPOPulseButton}) {
        b->SetLatching(true);
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { GPOModeButtonChange(S); };
    }
    GPOToggleButton->SetValue(1);

    // Made before the relay buttons so that it lies behind them.
    GPIBevel = RelaysFormMakeControl<tPXBevel32>(this, "GPIBevel", "", 60, 36, 108, 60);
    GPIBevel->SetColor(Darkened(0x808080, 0.4));
    GPIBevels[0] = GPIBevel;
    OutLabel = RelaysFormMakeControl<tPXLabel32>(this, "OutLabel", "out:", 62, 46, 28, 14);
    InLabel = RelaysFormMakeControl<tPXLabel32>(this, "InLabel", "in:", 62, IndicatorTop, 28, 14);

    GPIEventLabel = RelaysFormMakeControl<tPXLabel32>(this, "GPIEventLabel", "GPI event:", 4, 112, 70, 14);
    GPIReceiveIndicatorLarge = RelaysFormMakeControl<tPXButton32>(this, "GPIReceiveIndicatorLarge", "", 0, 0, 18, 18);
    GPIReceiveIndicatorLarge->SetVisible(false);
    GPIReceiveIndicator = RelaysFormMakeControl<tPXButton32>(this, "GPIReceiveIndicator", "", 76, 110, 18, 18);
    // The hidden indicator lends its look; the bounds are set again afterwards so that the copy
    // stands beside its label at the lender's size.
    CloneButton32(*GPIReceiveIndicatorLarge, *GPIReceiveIndicator);
    GPIReceiveIndicator->SetBounds(76, 110, GPIReceiveIndicatorLarge->Width(), GPIReceiveIndicatorLarge->Height());

    const bool narrow = RelayCount == 2;
    // The macro controls stand right of the bevel when it is widened, at 168 + 572 + 10 = 750. On
    // the narrow panel they start at 164, so that their buttons end at 249, inside the width of
    // 260.
    const int32_t macroX = narrow ? 164 : 168 + RowWidening + 10;
    const int32_t macroY = narrow ? 70 : 40;
    GPIMacroLabel = RelaysFormMakeControl<tPXLabel32>(this, "GPIMacroLabel", "GPI macro mode:", macroX, macroY, 90, 14);
    GPIOnAndOffButton = RelaysFormMakeControl<tPXButton32>(this, "GPIOnAndOffButton", "ON and OFF", macroX + 5, macroY + 24, 80, 22);
    GPIOnOnlyButton = RelaysFormMakeControl<tPXButton32>(this, "GPIOnOnlyButton", "ON only", macroX + 5, macroY + 48, 80, 22);
    for (tPXButton32* b : {GPIOnAndOffButton, GPIOnOnlyButton}) {
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { GPIMacroModeButtonChange(S); };
    }
    GPIOnAndOffButton->SetValue(1);
    GPIOnAndOffButton->SetAlignment(taLeftJustify);
    GPIOnAndOffButton->SetTextLeft(3);
    GPIOnOnlyButton->SetAlignment(taCenter);

    // Relays 1 and 2 are designed; the others are copies, 16 to a row.
    GPO1Button = RelaysFormMakeControl<tPXButton32>(this, "GPO1Button", "1", RelayX(1), ButtonTop, ButtonSize, ButtonSize);
    GPO2Button = RelaysFormMakeControl<tPXButton32>(this, "GPO2Button", "2", RelayX(2), ButtonTop, ButtonSize, ButtonSize);
    GPI1Indicator = RelaysFormMakeControl<tPXButton32>(this, "GPI1Indicator", "", RelayX(1), IndicatorTop, ButtonSize, IndicatorHeight);
    GPI2Indicator = RelaysFormMakeControl<tPXButton32>(this, "GPI2Indicator", "", RelayX(2), IndicatorTop, ButtonSize, IndicatorHeight);
    GPOButtons[0] = GPO1Button;
    GPOButtons[1] = GPO2Button;
    GPIIndicators[0] = GPI1Indicator;
    GPIIndicators[1] = GPI2Indicator;
    // Relay 1's settings must be complete before AddRelay runs: it sets no alignment or touch
    // handlers itself, so a further relay has just what CloneButton32 takes over from GPO1Button.
    for (int32_t n = 1; n <= 2; ++n) {
        GPOButtons[n - 1]->Tag = n;
        GPOButtons[n - 1]->SetAlignment(taCenter);
        GPOButtons[n - 1]->OnTouch = [this](TObject* S) { GPOButtonTouch(S); };
        GPOButtons[n - 1]->OnRelease = [this](TObject* S) { GPOButtonRelease(S); };
        // Indicators only display an input, so they are disabled.
        GPIIndicators[n - 1]->SetEnabled(false);
    }
    if (RelayCount > 2) {
        // Widened before the second row is made, because that row's bevel is a clone of this one
        // and has to cover 16 relays as well.
        GPIBevel->SetBounds(GPIBevel->Left(), GPIBevel->Top(), GPIBevel->Width() + RowWidening, GPIBevel->Height());
        for (int32_t n = 3; n <= std::min(RelayCount, 16); ++n) AddRelay(n, RelayX(n), 0);
    }
    if (twoRows) {
        RelaysFormMakeControl<tPXLabel32>(this, "OutLabel2", "out:", OutLabel->Left(), OutLabel->Top() + RowStep, 28, 14);
        RelaysFormMakeControl<tPXLabel32>(this, "InLabel2", "in:", InLabel->Left(), InLabel->Top() + RowStep, 28, 14);
        GPIBevels[1] = Make<tPXBevel32>(this);
        GPIBevels[1]->SetName("GPIBevel2");
        GPIBevels[1]->SetParent(this);
        CloneBevel32(*GPIBevel, *GPIBevels[1], 0, RowStep);
        for (int32_t n = 17; n <= RelayCount; ++n) AddRelay(n, RelayX(n), RowStep);
    }
    // The designed fine-tuning.
    for (tPXButton32* b : {GPOToggleButton, GPOPulseButton})
        b->SetBounds(b->Left() + 5, b->Top(), b->Width(), b->Height());
    GPIMacroLabel->SetBounds(GPIMacroLabel->Left() - 5, GPIMacroLabel->Top(), GPIMacroLabel->Width(),
                             GPIMacroLabel->Height());

    RefreshTimer = Make<TTimer>(this);
    RefreshTimer->SetInterval(200);
    RefreshTimer->OnTimer = [this](TObject* S) { RefreshTimerTimer(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { RelaysCloseButtonChange(S); };
    FSettingsChanged = RelaySettingsChanged().Subscribe([this] { GetValues(); });
    // Starts from the present inputs, so that opening the panel does not count as a GPI event.
    PrevGPIMap = RelayGlobals().GPIMap;
    // Published once all controls exist; GetValues then replaces the initial button values with
    // the current settings.
    RelaysFormPanelForm() = this;
    GetValues();
}

void TRelaysForm::FormCreate(TObject* Sender) {
    // The position is set again after the base class has run, from the height the form has by
    // then.
    TTouchForm::FormCreate(Sender);
    // At the left edge, its bottom on the bottom of the touch screens.
    SetBounds(0, RelaysFormPanelBottom - Height(), Width(), Height());
}

TRelaysForm::~TRelaysForm() {
    // The comparison keeps a form that is no longer the registered one from clearing the pointer
    // of its successor.
    if (RelaysFormPanelForm() == this) RelaysFormPanelForm() = nullptr;
}

// Adds one relay's button and input indicator as copies of relay 1's. RowOffset is added to relay
// 1's top, so it is 0 for the first row and 90 for the second. Name, caption, tag and bounds are
// set after cloning, so that the relay's own values stand last.
void TRelaysForm::AddRelay(int32_t Relay, int32_t Left, int32_t RowOffset) {
    const std::string n = std::to_string(Relay);
    auto* b = Make<tPXButton32>(this);
    b->SetName("GPO" + n + "Button");
    b->SetParent(this);
    CloneButton32(*GPO1Button, *b);
    b->SetBounds(Left, GPO1Button->Top() + RowOffset, GPO1Button->Width(), GPO1Button->Height());
    b->SetCaption(n);
    b->Tag = Relay;
    auto* i = Make<tPXButton32>(this);
    i->SetName("GPI" + n + "Indicator");
    i->SetParent(this);
    CloneButton32(*GPI1Indicator, *i);
    i->SetBounds(Left, GPI1Indicator->Top() + RowOffset, GPI1Indicator->Width(), GPI1Indicator->Height());
    i->Tag = Relay;
    i->SetEnabled(false);
    GPOButtons[static_cast<size_t>(Relay - 1)] = b;
    GPIIndicators[static_cast<size_t>(Relay - 1)] = i;
}

// Copies settings and live states into the controls. FSettingValues is raised meanwhile so that
// the mode handlers ignore changes made here; without it, showing a setting could send it out
// again as a command.
void TRelaysForm::GetValues() {
    const tRelayGlobals& g = RelayGlobals();
    FSettingValues = true;
    GPOToggleButton->SetValue(g.RelaysPulsed ? 0 : 1);
    GPOPulseButton->SetValue(g.RelaysPulsed ? 1 : 0);
    const bool onOnly = MacroCalls().IgnoreGPIoff();
    GPIOnAndOffButton->SetValue(onOnly ? 0 : 1);
    GPIOnOnlyButton->SetValue(onOnly ? 1 : 0);
    for (int32_t n = 1; n <= RelayCount; ++n) {
        const auto k = static_cast<size_t>(n - 1);
        // A button under a finger is left alone, or the 200 ms refresh could overwrite the pressed
        // look with the relay's live state.
        if (GPOButtons[k] && GPOButtons[k]->TouchCount == 0)
            GPOButtons[k]->SetValue(RelayState(g.LiveRelays, n) != 0 ? 1 : 0);
        // Input n is bit n - 1 of the map: input 3 reads bit 2.
        if (GPIIndicators[k]) GPIIndicators[k]->SetValue(((g.GPIMap >> k) & 1) != 0 ? 1 : 0);
    }
    FSettingValues = false;
}

// Polls the states and lights the event indicator when the input map differs from the last tick. A
// change sets the counter to 3 and the next three quiet ticks count it down, so the light goes out
// about 600 ms after the last change. An input that goes and returns between two ticks is not
// noticed.
void TRelaysForm::RefreshTimerTimer(TObject*) {
    GetValues();
    const uint64_t map = RelayGlobals().GPIMap;
    if (map != PrevGPIMap) {
        GPIReceiveIndicator->SetValue(1);
        ReceiveGPICounter = 3;
        PrevGPIMap = map;
    } else if (ReceiveGPICounter > 0 && --ReceiveGPICounter == 0) {
        GPIReceiveIndicator->SetValue(0);
    }
}

void TRelaysForm::GPOButtonTouch(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    b->SetValue(1);
    // The tag is the relay number. The value sent is 2 in pulse mode and 1 in toggle mode, read at
    // the moment of the touch.
    CommandList().Execute(SnapshotRelaysCommandSection, GPORelaySubID, b->Tag, RelayGlobals().RelaysPulsed ? 2 : 1, true);
}

void TRelaysForm::GPOButtonRelease(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    // With several fingers on the button, only the last one lifted sends the release.
    if (b->TouchCount != 0) return;
    // Dark for the moment; the next GetValues shows the relay's live state again.
    b->SetValue(0);
    CommandList().Execute(SnapshotRelaysCommandSection, GPORelaySubID, b->Tag, 0, true);
}

void TRelaysForm::GPOModeButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    // Only lighting a mode chooses it; touching the lit one leaves it lit.
    if (b->Value() != 0) CommandList().Execute(RelaysCommandSection, RelaysPulsedSubID, 0, b == GPOPulseButton ? 1 : 0, true);
    // Restores the pair from the settings. Touching lit "pulse" turns it to 0, sends nothing, and
    // is lit again here.
    GetValues();
}

void TRelaysForm::GPIMacroModeButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    if (b->Value() != 0) CommandList().Execute(RelaysCommandSection, GPIMacroModeSubID, 0, b == GPIOnOnlyButton ? 1 : 0, true);
    GetValues();
}

void TRelaysForm::RelaysCloseButtonChange(TObject*) {
    BringToFront();
    // Closes through the command, with ToNetwork set, so that the mirrored consoles close their
    // panels too.
    CommandList().Execute(RelaysCommandSection, RelaysPanelSubID, 0, 0, true);
}

// Stops the timer and drops the subscription so that neither calls GetValues on a closed panel,
// and clears the pointer here so that RelaysForm() returns null without waiting for the
// destructor.
void TRelaysForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    RefreshTimer->SetEnabled(false);
    FSettingsChanged.Reset();
    if (RelaysFormPanelForm() == this) RelaysFormPanelForm() = nullptr;
}

TRelaysForm* RelaysForm() { return RelaysFormPanelForm(); }

void RelaysPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TRelaysForm* form = RelaysFormPanelForm();
    // A refused value is logged and ends here, so it is neither passed to the mirrored consoles
    // nor marks the views as changed.
    if (!ApplyPanelCommandValue(form, Value, MainUnit().MainForm)) {
        WriteLogLine(FormatText("GPIO Relays panel refused: value %d", Value), "RelaysForm");
        return;
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(RelaysCommandSection, RelaysPanelSubID, Index, false, Value);
    ViewsChanged() = true;
}

void RegisterRelaysPanelCommand() {
    // The list has to exist before an item can be added to it.
    EnsureCommandList();
    CommandList().CreateItem(RelaysCommandSection, RelaysPanelSubID, "GPIO Relays panel", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 RelaysPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
