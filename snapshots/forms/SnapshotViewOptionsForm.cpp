// The snapshot view options panel.
#include "snapshots/forms/SnapshotViewOptionsForm.h"

#include <cmath>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotViewOptions.h"
#include "snapshots/SnapshotsPanel.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// Builds the panel's controls and keeps them in step with the options stored in the snapshot list.
// A press or a knob turn does not write an option here: the handler sends a command, and the
// session's change announcement makes GetValues copy the stored options back into the controls.
// FSettingValues is up during that copy, so handlers set off by it send nothing. One pointer holds
// the open panel, and SnapshotViewOptionsPanelCommand decides from it whether to create, raise or
// close the form.
constexpr uint16_t SnapshotViewOptionsFormS = SnapshotViewOptionsCommandSection;
constexpr int32_t DefaultBrightness = 163, MaxBrightness = 220;

// A function-local static is set up on first use, so the pointer is ready whatever order the
// program's static objects are built in.
TSnapshotViewOptionsForm*& SnapshotViewOptionsFormPanel() {
    static TSnapshotViewOptionsForm* p = nullptr;
    return p;
}

// The reset only clears the pointer; it does not delete the form.
[[maybe_unused]] const bool SnapshotViewOptionsFormResetRegistered = RegisterUnitReset("SnapshotViewOptionsForm", [] { SnapshotViewOptionsFormPanel() = nullptr; });

void SnapshotViewOptionsFormRun(uint16_t SubID, int32_t Value) { CommandList().Execute(SnapshotViewOptionsFormS, SubID, 0, Value, true); }

} // namespace

// Null while no panel is open, which is how the snapshots panel decides whether its View Options
// button is lit.
TSnapshotViewOptionsForm* SnapshotViewOptionsForm() { return SnapshotViewOptionsFormPanel(); }

TSnapshotViewOptionsForm::TSnapshotViewOptionsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("SnapshotViewOptionsForm");
    SetBounds(0, 0, 306, 282);
    MakeControl<tPXLabel32>(this, "RowsLabel", "Rows", 10, 30, 80, 18);
    SmallRowsButton = MakeControl<tPXButton32>(this, "SmallRowsButton", "Small", 10, 50, 70, 30);
    LargeRowsButton = MakeControl<tPXButton32>(this, "LargeRowsButton", "Large", 86, 50, 70, 30);
    TouchRecallButton = MakeControl<tPXButton32>(this, "TouchRecallButton", "Touch to Fire", 170, 50, 120, 30);
    MakeControl<tPXLabel32>(this, "BrightnessLabel", "Background Brightness", 10, 90, 200, 18);
    BrightnessKnob = MakeControl<tRotary32>(this, "BrightnessKnob", "", 10, 110, 60, 60);
    BrightnessKnob->SetCurveMin(0);
    BrightnessKnob->SetCurveMax(MaxBrightness);
    DefaultBrightnessButton = MakeControl<tPXButton32>(this, "DefaultBrightnessButton", "Default", 86, 125, 70, 30);
    MakeControl<tPXLabel32>(this, "TextLabel", "Default Text", 10, 180, 120, 18);
    BlackTextButton = MakeControl<tPXButton32>(this, "BlackTextButton", "Dark", 10, 200, 70, 30);
    WhiteTextButton = MakeControl<tPXButton32>(this, "WhiteTextButton", "Light", 86, 200, 70, 30);
    MakeControl<tPXLabel32>(this, "ElseLabel", "Else", 170, 180, 120, 18);
    UseNotesButton = MakeControl<tPXButton32>(this, "UseNotesButton", "Use Notes Colour", 170, 200, 120, 30);
    // Latching buttons hold the on or off state that the handlers read through Value(). The
    // Default button is left out because it acts once and is put back to 0.
    for (tPXButton32* b : {SmallRowsButton, LargeRowsButton, TouchRecallButton, BlackTextButton, WhiteTextButton,
                           UseNotesButton})
        b->SetLatching(true);
    for (tPXButton32* b : {SmallRowsButton, LargeRowsButton}) b->OnChange = [this](TObject* S) { RowsButtonChange(S); };
    for (tPXButton32* b : {BlackTextButton, WhiteTextButton}) b->OnChange = [this](TObject* S) { TextButtonChange(S); };
    TouchRecallButton->OnChange = [this](TObject* S) { TouchRecallButtonChange(S); };
    UseNotesButton->OnChange = [this](TObject* S) { UseNotesButtonChange(S); };
    BrightnessKnob->OnChange = [this](TObject* S) { BrightnessKnobChange(S); };
    DefaultBrightnessButton->OnChange = [this](TObject* S) { DefaultBrightnessButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { ViewCloseButtonChange(S); };
    SnapshotViewOptionsFormPanel() = this;
    // Subscribed last, as the callback writes to controls that must all exist by then. It ignores
    // which option changed and reloads them all.
    FChanged = SubscribeSession(SnapshotViewOptionsChanged, [this](uint16_t) { GetValues(); });
}

TSnapshotViewOptionsForm::~TSnapshotViewOptionsForm() {
    // FormClose has already cleared the pointer of a closed panel, so a newer panel may be
    // registered by the time this one is destroyed. The test keeps that newer pointer.
    if (SnapshotViewOptionsFormPanel() == this) SnapshotViewOptionsFormPanel() = nullptr;
}

void TSnapshotViewOptionsForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    SetTitle(ConsoleMapGlobals().TheatreFlag ? "Cue View Options" : "Snapshot View Options");
    GetValues();
}

void TSnapshotViewOptionsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    // The form is freed on closing, so its pointer goes now: a command that arrives before the
    // destruction then creates a new panel instead of reaching this one.
    Action = caFree;
    if (SnapshotViewOptionsFormPanel() == this) SnapshotViewOptionsFormPanel() = nullptr;
}

void TSnapshotViewOptionsForm::GetValues() {
    const tSnapshotList& l = SnapshotList();
    // Should SetValue raise OnChange, this flag makes the handlers return at once; otherwise a
    // refresh would send the stored options out again as commands.
    FSettingValues = true;
    // Both buttons of a pair come from one flag, so exactly one is on: LargeRows true gives Large
    // 1 and Small 0.
    LargeRowsButton->SetValue(l.LargeRows ? 1 : 0);
    SmallRowsButton->SetValue(l.LargeRows ? 0 : 1);
    TouchRecallButton->SetValue(l.TouchToRecall ? 1 : 0);
    BrightnessKnob->SetCurveValue(static_cast<float>(l.BackgroundBrightness));
    WhiteTextButton->SetValue(l.WhiteText ? 1 : 0);
    BlackTextButton->SetValue(l.WhiteText ? 0 : 1);
    UseNotesButton->SetValue(l.UseNotesColour ? 1 : 0);
    FSettingValues = false;
}

// One of a pair is always on: pressing the one already on only switches it on again.
void TSnapshotViewOptionsForm::RowsButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // A release to 0 sends no command, since the stored flag has not changed; GetValues lights the
    // button again from it.
    if (b->Value() == 0) return GetValues();
    SnapshotViewOptionsFormRun(voLargeRows, b == LargeRowsButton ? 1 : 0);
}

void TSnapshotViewOptionsForm::TextButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    if (b->Value() == 0) return GetValues();
    SnapshotViewOptionsFormRun(voWhiteText, b == WhiteTextButton ? 1 : 0);
}

void TSnapshotViewOptionsForm::TouchRecallButtonChange(TObject*) {
    if (!FSettingValues) SnapshotViewOptionsFormRun(voTouchToFire, TouchRecallButton->Value());
}

void TSnapshotViewOptionsForm::UseNotesButtonChange(TObject*) {
    if (!FSettingValues) SnapshotViewOptionsFormRun(voUseNotesColour, UseNotesButton->Value());
}

void TSnapshotViewOptionsForm::BrightnessKnobChange(TObject*) {
    if (FSettingValues) return;
    // The knob's value is fractional and the option whole, so 162.6 becomes 163. A move that
    // rounds to the stored level sends nothing.
    const int32_t level = static_cast<int32_t>(std::lround(BrightnessKnob->CurveValue()));
    if (level != SnapshotList().BackgroundBrightness) SnapshotViewOptionsFormRun(voBrightness, level);
}

void TSnapshotViewOptionsForm::DefaultBrightnessButtonChange(TObject*) {
    if (FSettingValues || DefaultBrightnessButton->Value() == 0) return;
    SnapshotViewOptionsFormRun(voBrightness, DefaultBrightness);
    // Putting the button back may raise this handler again; the zero test at the top ends that
    // second call.
    DefaultBrightnessButton->SetValue(0);
}

void TSnapshotViewOptionsForm::ViewCloseButtonChange(TObject*) {
    // Closing goes through the panel command with value 0, so the announcement and the mirrored
    // consoles are served as for any other close.
    CommandList().Execute(SnapshotViewOptionsFormS, voViewOptionsPanel, 0, 0, true);
}

void SnapshotViewOptionsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (Value < -1 || Value > 2) {
        WriteLogLine(FormatText("Snapshot view options panel refused: value %d", Value), "SnapshotViewOptionsForm");
        return;
    }
    TSnapshotViewOptionsForm* form = SnapshotViewOptionsFormPanel();
    // The request is kept as it came, because the next two lines resolve it against this console's
    // panel. With the panel open, -1 becomes 0 here but still goes out as -1, for the receiver to
    // resolve itself.
    const int32_t asked = Value;
    // Tested before 2, and both lines leave 0 or 1. With no panel open, -1 and 2 both end as 1 and
    // create it.
    if (Value < 0) Value = form ? 0 : 1;
    if (Value == 2) Value = form && form->IsOnTop() ? 0 : 1;
    if (Value == 0) {
        if (form) form->Close();
    } else if (!form) {
        form = CreateForm<TSnapshotViewOptionsForm>(MainUnit().MainForm);
        form->Show();
    } else if (!form->IsOnTop()) {
        form->BringToFront();
    }
    // The snapshots panel's view options button shows whether it is open.
    SnapshotsPanelChanged().Announce();
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(SnapshotViewOptionsFormS, voViewOptionsPanel, Index, false, asked);
}

void RegisterSnapshotViewOptionsPanelCommand() {
    EnsureCommandList();
    // A second registration finds the existing item and leaves it alone.
    if (CommandList().Find(SnapshotViewOptionsFormS, voViewOptionsPanel)) return;
    CommandList().CreateItem(SnapshotViewOptionsFormS, voViewOptionsPanel, "Snapshot View Options panel", 1800,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 SnapshotViewOptionsPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
