/*
 * Shows five transport keys whose lights follow the transport module's controllers and not the
 * touch. A touch restores the lamp's value on the button and runs the command numbered by its Tag;
 * new controller values come back through the tLamp objects in the controllers' tally lists. The
 * single panel sits in a static slot, is made on the first show and is hidden on closing. The
 * lamps refer to both buttons and controllers, so they must be released before the buttons go.
 */
#include "snapshots/forms/TransportForm.h"

#include <cmath>

#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ExternalCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/RTControls.h"
#include "foundation/SurfaceCalls.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/MixEditor.h"
#include "snapshots/automation/TransportModules.h"

namespace zx {

namespace {

constexpr int32_t TransportFormButtonWidth = 72, TransportFormButtonHeight = 48, TransportFormGap = 8, TitleHeight = 36;
// Five buttons and six gaps: 5 * 72 + 6 * 8 = 408 wide; 36 + 48 + 16 = 100 high.
constexpr int32_t TransportFormPanelWidth = 5 * TransportFormButtonWidth + 6 * TransportFormGap, TransportFormPanelHeight = TitleHeight + TransportFormButtonHeight + 2 * TransportFormGap;

TTransportForm*& TransportFormPanelForm() {
    static TTransportForm* f = nullptr;
    return f;
}

// Forgets the panel without freeing it.
void TransportFormResetPanelForm() { TransportFormPanelForm() = nullptr; }

// A lamp value (0 off, 1 on, 128 flashing) as a button value.
int32_t LampOf(float Value) { return std::isfinite(Value) ? static_cast<int32_t>(std::lround(Value)) : 0; }

} // namespace

// Stands in a transport controller's tally list for its button.
class TTransportForm::tLamp : public tDrawnControl {
public:
    // Control may be null when the module has no such controller; the lamp then joins no list and
    // its button stays dark.
    tLamp(tPXButton32& Button, tController* Control) : FButton(Button), FControl(Control) {
        if (FControl) FControl->Tallys->AddObject(this);
    }
    // The tally list holds this object's address, so it must leave the list before it is gone.
    ~tLamp() override {
        if (FControl && FControl->Tallys) FControl->Tallys->RemoveObject(this);
    }
    // A copy would not be in the tally list, yet its destructor would try to remove it.
    tLamp(const tLamp&) = delete;
    tLamp& operator=(const tLamp&) = delete;

    tController* Control() const { return FControl; }
    const tPXButton32& Button() const { return FButton; }
    void SetValue(float Value) override { FButton.SetValue(LampOf(Value)); }
    // Ignored, so the button keeps the caption from the constructor's table.
    void SetCaption(const std::string&) override {}
    void RefreshValue() override {
        if (FControl) SetValue(FControl->Value);
    }
    // Dropping the pointer keeps the destructor, RefreshValue and the touch handler from using a
    // controller that no longer exists.
    void ControlDestroyed(tRTControl& Control) override {
        if (&Control == FControl) FControl = nullptr;
    }
    std::string OwnerName() const override { return "TransportForm"; }
    std::string ControlName() const override { return FButton.Name(); }

private:
    // Held by reference and not owned; the lamp must not outlive the button.
    tPXButton32& FButton;
    tController* FControl;
};

TTransportForm::TTransportForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("TransportForm");
    SetBounds(Left(), Top(), TransportFormPanelWidth, TransportFormPanelHeight);
    SetTitle("Transport");

    struct tRow {
        tPXButton32* TTransportForm::*Button;
        const char* Name;
        const char* Caption;
        uint8_t Controller;
    };
    // Row order is both the left-to-right order on the panel and the index into FLamps.
    static constexpr tRow Rows[] = {
        {&TTransportForm::RewindButton, "RewindButton", "rewind", tcRewind},
        {&TTransportForm::FForwardButton, "FForwardButton", "fforward", tcFastForward},
        {&TTransportForm::PlayButton, "PlayButton", "play", tcPlay},
        {&TTransportForm::StopButton, "StopButton", "stop", tcStop},
        {&TTransportForm::RecordButton, "RecordButton", "record", tcRecord},
    };
    tTransportModule& module = TransportModule();
    for (size_t i = 0; i < std::size(Rows); ++i) {
        const tRow& r = Rows[i];
        auto* b = Make<tPXButton32>(this);
        b->SetName(r.Name);
        b->SetParent(this);
        // Button i starts at 8 + i * 80, so the fifth runs from 328 to 400 and leaves a gap of 8
        // at the right edge.
        b->SetBounds(TransportFormGap + static_cast<int32_t>(i) * (TransportFormButtonWidth + TransportFormGap), TitleHeight + TransportFormGap, TransportFormButtonWidth,
                     TransportFormButtonHeight);
        b->SetCaption(r.Caption);
        b->SetAlignment(taCenter);
        b->SetLatching(true);
        // The controller number doubles as the command's item number in TransportButtonChange.
        b->Tag = r.Controller;
        b->OnChange = [this](TObject* S) { TransportButtonChange(S); };
        this->*r.Button = b;
        FLamps[i] = std::make_unique<tLamp>(*b, module.FindController(0, r.Controller));
    }
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
}

TTransportForm::~TTransportForm() {
    if (TransportFormPanelForm() == this) TransportFormPanelForm() = nullptr;
}

// Releases the macro keys and the lamps first, while the buttons still exist, and only then lets
// the base class go on.
void TTransportForm::BeforeDestruction() {
    // The macro keys must not stay with buttons that are going.
    if (MacroKeysOn) SurfaceCalls().AssignAutomationMacroKeys(false);
    MacroKeysOn = false;
    for (auto& lamp : FLamps) lamp.reset();
    TTouchForm::BeforeDestruction();
}

void TTransportForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    GetValues();
}

// The action is set after the base class has run, so whatever the base chose is overridden.
void TTransportForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    // Hidden, not freed: the panel keeps the macro keys' state.
    Action = caHide;
}

void TTransportForm::GetValues() {
    for (auto& lamp : FLamps)
        if (lamp) lamp->RefreshValue();
}

// The latching button has already changed by the time this runs, so its controller's value is
// written back. Touching play while its lamp is off leaves it dark until the controller's value
// changes. Without a controller the button shows 0.
void TTransportForm::TransportButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    // The button shows the lamp, not its own touch: the module lights it when it takes the press.
    for (auto& lamp : FLamps)
        if (lamp && &lamp->Button() == b) b->SetValue(lamp->Control() ? LampOf(lamp->Control()->Value) : 0);
    CommandList().Execute(TransportCommandSection, static_cast<uint16_t>(b->Tag), 0, 0, true);
}

// Goes through the command rather than hiding directly, so the layout mark is made as well.
void TTransportForm::CloseButtonChange(TObject*) {
    CommandList().Execute(TransportCommandSection, tpPanel, 0, 0, true);
}

TTransportForm* TransportForm() { return TransportFormPanelForm(); }

// A panel not yet made counts as hidden, so a toggle creates and shows it.
void TransportPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TTransportForm*& form = TransportFormPanelForm();
    bool show;
    if (Value == 1) show = true;
    else if (Value == 0 || Value == 2) show = false;
    else if (Value < 0) show = !(form && form->Visible());
    else return;
    // Hiding before the first show returns here, with no layout mark and no broadcast.
    if (!form) {
        // A panel never shown has nothing to hide.
        if (!show) return;
        form = CreateForm<TTransportForm>(MainUnit().MainForm);
    }
    if (show) form->Show();
    else form->Hide();
    ExternalCalls().MarkRemoteLayoutChanged("TransportPanel");
    // A toggle is passed on as the negative value received, not as the resulting state.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(TransportCommandSection, tpPanel, Index, false, Value);
}

// Replaces the handler of an existing item and creates none, so it has an effect only after that
// item has been registered.
void RegisterTransportPanelCommand() {
    tCommandList& list = CommandList();
    tCommandRec* r = list.Find(TransportCommandSection, tpPanel);
    if (!r) return;
    r->Process = [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
        TransportPanelCommand(Index, Value, ToNetwork);
    };
}

// Evaluated during static initialization for the sake of the registration; the value is not used.
[[maybe_unused]] const bool TransportFormResetRegistered = RegisterUnitReset("TransportForm", &TransportFormResetPanelForm);

} // namespace zx
