// The KPX AVB card panel.
#include "io/forms/AVBControlForm.h"

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/SocketMap.h"
#include "foundation/ViewsChanged.h"
#include "io/AudioIOPanelCalls.h"
#include "links/KPXCards.h"
#include "platform/UnitState.h"
#include "ui/ConfirmForms.h"

namespace zx {

namespace {

// Only forgets the panel; the form itself is neither closed nor deleted here.
void ResetAVBControlForm() { AVBControlForm() = nullptr; }
// The variable exists for its initialiser, which registers the reset during static initialisation.
[[maybe_unused]] const bool AVBControlFormResetRegistered = RegisterUnitReset("AVBControlForm", &ResetAVBControlForm);

// Card message values of the modes (the buttons' Tags).
enum : int32_t { avbRate96 = 0, avbRate48 = 1, avbRateMixed = 2, avbRedundant = 0, avbBridged = 2 };

constexpr const char* RebootWarning = "Audio will be interrupted while the AVB module reboots, continue?";

// The form is both owner and parent of the button. Tag carries what the handler needs: the card's
// mode value for the mode buttons, the KPX slot for the port buttons.
tPXButton32* AddButton(TAVBControlForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                       const std::string& Caption, int32_t Tag, TNotifyEvent OnChange) {
    auto* b = Make<tPXButton32>(Form);
    b->SetName(Name);
    b->SetParent(Form);
    b->SetBounds(Left, Top, Width, 30);
    b->SetCaption(Caption);
    b->SetLatching(true);
    b->SetAlignment(taCenter);
    b->Tag = Tag;
    b->OnChange = std::move(OnChange);
    return b;
}

tPXLabel32* AddLabel(TAVBControlForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                     const std::string& Caption) {
    auto* l = Make<tPXLabel32>(Form);
    l->SetName(Name);
    l->SetParent(Form);
    l->SetBounds(Left, Top, Width, 22);
    l->SetCaption(Caption);
    return l;
}

// The AVB rack on KPX port 0 or 1, -1 when none.
int32_t AVBRackOfKPXPort(int32_t Slot) {
    // Slots count from the first KPX port, so slot 1 looks up port KPXFirstPortID + 1. Racks below
    // 1 count as not found, as does a rack of another kind.
    const int32_t r = FindRackOfPort(static_cast<uint8_t>(KPXFirstPortID + Slot));
    return r >= 1 && Rack(r).Kind == KPXAVBKind ? r : -1;
}

} // namespace

// Returns a reference so that the toggle, the closing code and the unit reset can assign the
// pointer as well as read it.
TAVBControlForm*& AVBControlForm() {
    static TAVBControlForm* form = nullptr;
    return form;
}

TAVBControlForm::TAVBControlForm(TComponent* AOwner, int32_t aRack) : TTouchForm(AOwner), nRack(aRack) {
    SetName("AVBControlForm");
    SetTitle("KPX AVB Control");
    SetBounds(0, 0, 420, 196);
    // The range check protects the rack lookup; a rack outside it leaves the slot at 0.
    if (nRack >= 1 && nRack < RackCount) nKPXSlot = Rack(nRack).PortIndexByte;
    KPX1Button = AddButton(this, "KPX1Button", 6, 4, 60, "KPX 1", 0, [this](TObject* S) { KPXButtonChange(S); });
    KPX2Button = AddButton(this, "KPX2Button", 70, 4, 60, "KPX 2", 1, [this](TObject* S) { KPXButtonChange(S); });
    AVBCloseButton = AddButton(this, "AVBCloseButton", 360, 4, 54, "close", 0,
                               [this](TObject* S) { AVBCloseButtonChange(S); });
    // AddButton makes every button latching, but closing is a momentary action with no state to
    // hold.
    AVBCloseButton->SetLatching(false);
    AddLabel(this, "SampleRateTitle", 10, 50, 150, "AVB Sample Rate: ");
    SampleRateReadout = AddLabel(this, "SampleRateReadout", 160, 50, 90, "");
    auto rate = [this](TObject* S) { SampleRateButtonChange(S); };
    SampleRate48Button = AddButton(this, "SampleRate48Button", 10, 80, 90, "48 kHz", avbRate48, rate);
    SampleRate96Button = AddButton(this, "SampleRate96Button", 110, 80, 90, "96 kHz", avbRate96, rate);
    SampleRateMixedButton = AddButton(this, "SampleRateMixedButton", 210, 80, 90, "Mixed", avbRateMixed, rate);
    AddLabel(this, "NetworkModeTitle", 10, 124, 150, "Network Mode:");
    auto network = [this](TObject* S) { NetworkModeButtonChange(S); };
    NetworkRedundantButton = AddButton(this, "NetworkRedundantButton", 10, 150, 90, "Redundant", avbRedundant, network);
    NetworkBridgedButton = AddButton(this, "NetworkBridgedButton", 110, 150, 90, "Bridged", avbBridged, network);
    KPX1Button->SetValue(nKPXSlot == 0 ? 1 : 0);
    KPX2Button->SetValue(nKPXSlot == 1 ? 1 : 0);
    // The other port's button only while that port holds an AVB card.
    tPXButton32* other = nKPXSlot == 0 ? KPX2Button : KPX1Button;
    other->SetEnabled(AVBRackOfKPXPort(nKPXSlot == 0 ? 1 : 0) >= 0);
}

TAVBControlForm::~TAVBControlForm() {
    // Clears the pointer only if it still names this form; by now it may name the panel that
    // replaced it.
    if (AVBControlForm() == this) AVBControlForm() = nullptr;
}

void TAVBControlForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    // Centres the panel over its owner: an owner 1000 wide at left 0 puts the 420 wide panel at
    // 290. An owner that is no control leaves the position alone.
    if (TControl* owner = dynamic_cast<TControl*>(Owner()))
        SetBounds(owner->Left() + (owner->Width() - Width()) / 2, owner->Top() + (owner->Height() - Height()) / 2,
                  Width(), Height());
    // The title is centred between the port buttons and "close", from 130 to 360.
    CentreTitle(KPX2Button->Left() + KPX2Button->Width(), AVBCloseButton->Left());
    GetValues();
}

void TAVBControlForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    if (SampleRateConfirmForm) {
        // The event is detached before the question closes, so that closing it cannot call
        // ModeConfirm on a form that is itself closing.
        SampleRateConfirmForm->ConfirmEvent = nullptr;
        SampleRateConfirmForm->Close();
        SampleRateConfirmForm = nullptr;
    }
    if (AVBControlForm() == this) AVBControlForm() = nullptr;
}

void TAVBControlForm::GetValues() {
    tKPXCard* card = KPXCard(nKPXSlot);
    // The mask keeps the index on one of the two KPX ports.
    const uint32_t rate = KPXState().PortSampleRates[static_cast<size_t>(KPXFirstPortID + (nKPXSlot & 1))];
    // A rate of 0 is shown as blank.
    SampleRateReadout->SetCaption(rate ? std::to_string(rate) : "");
    // Without a card both settings become -1, which matches no mode, so no button is lit.
    const int32_t setting = card ? card->AVBRateSetting : -1;
    const int32_t mode = card ? card->AVBModeSetting : -1;
    SampleRate48Button->SetValue(setting == avbRate48 ? 1 : 0);
    SampleRate96Button->SetValue(setting == avbRate96 ? 1 : 0);
    SampleRateMixedButton->SetValue(setting == avbRateMixed ? 1 : 0);
    NetworkRedundantButton->SetValue(mode == avbRedundant ? 1 : 0);
    NetworkBridgedButton->SetValue(mode == avbBridged ? 1 : 0);
}

void TAVBControlForm::SampleRateButtonChange(TObject* Sender) {
    // The second button only places the question; it is the leftmost of its row.
    ModeButtonChange(dynamic_cast<tPXButton32*>(Sender), SampleRate48Button);
}

void TAVBControlForm::NetworkModeButtonChange(TObject* Sender) {
    ModeButtonChange(dynamic_cast<tPXButton32*>(Sender), NetworkRedundantButton);
}

void TAVBControlForm::ModeButtonChange(tPXButton32* Button, tPXButton32* Below) {
    if (!Button) return;
    // The mode shown stays chosen: un-pressing it presses it again.
    if (Button->Value() == 0) {
        // The button whose question is pending is exempt, since its mode has not been accepted
        // yet.
        if (Button != ConfirmingButton) Button->SetValue(1);
        return;
    }
    // One question at a time: a second mode pressed meanwhile is released again and the first
    // question stays.
    if (SampleRateConfirmForm) {
        Button->SetValue(0);
        return;
    }
    ConfirmingButton = Button;
    // The question sits 100 below the row's first button and takes its size: for "48 kHz" that is
    // 10 to 100 across and 180 to 210 down.
    const TRect at{Below->Left(), Below->Top() + 100, Below->Left() + Below->Width(), Below->Top() + 100 + Below->Height()};
    SampleRateConfirmForm = ShowConfirmForm(this, at, RebootWarning, nullptr,
                                            [this](tConfirmForm*, bool Confirmed) { ModeConfirm(Confirmed); });
    if (SampleRateConfirmForm) SampleRateConfirmForm->SetTitle("Warning");
}

void TAVBControlForm::ModeConfirm(bool Confirmed) {
    // The pending state is copied and cleared before anything else, so the next press can ask
    // again whatever the answer was.
    tPXButton32* button = ConfirmingButton;
    SampleRateConfirmForm = nullptr;
    ConfirmingButton = nullptr;
    if (!button) return;
    if (!Confirmed) {
        button->SetValue(0);
        return;
    }
    if (tKPXCard* card = KPXCard(nKPXSlot)) {
        // The Tag alone is ambiguous: 0 is both 96 kHz and Redundant, 2 both Mixed and Bridged.
        // The button itself decides which card call is made.
        const bool rate =
            button == SampleRate48Button || button == SampleRate96Button || button == SampleRateMixedButton;
        if (rate) RackSetQ(*card, static_cast<uint8_t>(button->Tag));
        else RackSetR(*card, static_cast<uint8_t>(button->Tag));
    }
    // Reads the settings back from the card record, so the lit buttons follow the card and not the
    // press.
    GetValues();
}

void TAVBControlForm::KPXButtonChange(TObject* Sender) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button) return;
    const int32_t slot = button->Tag;
    if (button->Value() == 0) {
        // The port shown stays chosen.
        button->SetValue(1);
        // Uses the occasion to look again whether the other port holds an AVB card.
        tPXButton32* other = slot == 0 ? KPX2Button : KPX1Button;
        other->SetEnabled(AVBRackOfKPXPort(slot == 0 ? 1 : 0) >= 0);
        return;
    }
    const int32_t r = AVBRackOfKPXPort(slot);
    // The card may have gone since the button was enabled; the button is then released and
    // disabled, and the panel stays on its port.
    if (r < 0) {
        button->SetValue(0);
        button->SetEnabled(false);
        return;
    }
    // Replaces this panel with one for the other card. This form is closed inside the call, so
    // nothing after it may touch the members.
    AVBControlToggle(r, 1, true);
}

void TAVBControlForm::AVBCloseButtonChange(TObject*) { AVBControlToggle(0, 0, true); }

void AVBControlToggle(int32_t nRack, int32_t Value, bool Local) {
    if (TAVBControlForm* open = AVBControlForm()) {
        // An open panel is closed whatever the value, so a value of 1 replaces it. Its position is
        // saved while it is still open, and the pointer is cleared before Close.
        open->SavePosition();
        AVBControlForm() = nullptr;
        open->Close();
    }
    // Without the Audio I/O panel the request turns into a close, and the 0 is also what gets
    // broadcast.
    if (!AudioIOFormCalls().PanelExists()) Value = 0;
    // An invalid rack opens nothing, though a panel that was open has already been closed.
    if (Value != 0 && nRack >= 1 && nRack < RackCount) {
        auto* f = CreateForm<TAVBControlForm>(Application().MainForm(), nRack);
        AVBControlForm() = f;
        f->Show();
    }
    if (Local) LinkCalls().NetBroadcastCommand(AVBControlCommandSection, AVBControlPanelSubID, nRack, Value);
    ViewsChanged() = true;
}

void AVBControlFollowRack(int32_t CurrentRack) {
    if (!AVBControlForm()) return;
    const bool avb = CurrentRack >= 1 && CurrentRack < RackCount && Rack(CurrentRack).Kind == KPXAVBKind;
    // The panel is rebuilt even when it already shows this rack.
    if (avb) AVBControlToggle(CurrentRack, 1, true);
    else AVBControlToggle(0, 0, true);
}

void RegisterAVBControlForm() {
    tCommandList& L = CommandList();
    // The lookup makes a repeated registration harmless: the command is created once.
    if (!L.Find(AVBControlCommandSection, AVBControlPanelSubID))
        L.CreateItem(AVBControlCommandSection, AVBControlPanelSubID, "AVB Control panel", 0,
                     [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                         AVBControlToggle(Index, Value, ToNetwork);
                     },
                     0, 1);
}

} // namespace zx
