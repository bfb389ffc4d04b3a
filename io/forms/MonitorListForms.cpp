// The list form the monitor sources and speaker sets forms share.
#include "io/forms/MonitorListForms.h"

#include <algorithm>
#include <cmath>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Names.h"
#include "io/MonitorCommands.h"
#include "io/Routing.h"
#include "io/forms/RoutingForm.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

// Runs the shared part of the list forms: touches on the buttons become numbered list commands,
// and the result is read back through ItemCount and ItemAt rather than assumed. ActiveRow and
// Action say which item is worked on and how, and CurrentSignal picks the leg of it that the
// routing form edits. A route chosen there comes back through RouteChange and RouteLegs and ends
// in RouteLeg, one leg at a time. FSettingValues is raised while code sets the buttons, so that
// their handlers don't take it for a touch. The controls, SignalNameLabel included, must exist
// before SetAction or ChangeSignal runs, as both use them unchecked.
TMonitorListForm::TMonitorListForm(TComponent* AOwner, tShownList AList) : TListForm(AOwner, std::move(AList)) {
    SetUpMonitorListGrid(*this);
    SelectActions.set(mlfDelete);
    SelectConfirmButton->OnChange = [this](TObject* S) { ConfirmSelectionChange(S); };
}

tPXButton32* TMonitorListForm::Button(const std::string& Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W) {
    return MakeMonitorListButton(*this, Name, Caption, X, Y, W);
}

tPXLabel32* TMonitorListForm::Label(const std::string& Name, int32_t X, int32_t Y, int32_t W) {
    auto* l = Make<tPXLabel32>(this);
    l->SetName(Name);
    l->SetParent(this);
    l->SetBounds(X, Y, W, 18);
    return l;
}

void TMonitorListForm::MakeListControls(int32_t X, const std::string& DeleteName, const std::string& AssignName,
                                        const std::string& NameLabelName) {
    const auto button = [this](const std::string& Name, const std::string& Caption, int32_t BX, int32_t BY, int32_t W) {
        return Button(Name, Caption, BX, BY, W);
    };
    // The five buttons start at 34 and step by 36, so the last spans 178 to 208 and the Delete
    // button at 220 clears it.
    MakeNewWidthButtons(NewButtons, X, button, [this](TObject* S) { NewButtonChange(S); });
    DeleteButton = Button(DeleteName, "Delete", X, 220, 70);
    DeleteButton->OnChange = [this](TObject* S) { DeleteButtonChange(S); };
    AssignModeButton = Button(AssignName, "Assign", X, 256, 70);
    AssignModeButton->OnChange = [this](TObject* S) { AssignModeButtonChange(S); };
    NameLabel = Make<tPXLabel32>(this);
    NameLabel->SetName(NameLabelName);
    NameLabel->SetParent(this);
    NameLabel->SetBounds(X + 80, 34, 160, 24);
    NameLabel->SetEditable(true);
    NameLabel->SetEnabled(false);
    NameLabel->OnChange = [this](TObject* S) { NameLabelChange(S); };
}

// The help context carries the position 0 to 5 that SignalButtonChange hands to ChangeSignal. The
// buttons start hidden because no item is shown yet.
void TMonitorListForm::MakeSignalButtons(int32_t X, int32_t Y, int32_t Step) {
    for (int32_t p = 0; p < 6; ++p) {
        tPXButton32* b = Button("SignalButton" + std::to_string(p + 1), "", X, Y + p * Step, 40);
        b->HelpContext = p;
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { SignalButtonChange(S); };
        SignalButtons[static_cast<size_t>(p)] = b;
    }
}

// Grid row 0 is the heading, so row r shows item r - 1. The result is 0 both for an unassigned
// item and for a row without one.
int32_t TMonitorListForm::ButtonOfRow(int32_t ARow) const {
    std::string name;
    int32_t mode = 0, button = 0;
    return ItemAt(ARow - 1, name, mode, button) ? button : 0;
}

// A row beyond the list is left as it is; an unassigned item gets an empty first cell.
void TMonitorListForm::FillRow(int32_t ARow) {
    std::string name;
    int32_t mode = 0, button = 0;
    if (!ItemAt(ARow - 1, name, mode, button)) return;
    Grid->SetCells(0, ARow, button != 0 ? "      " + ButtonText(button) : "");
    Grid->SetCells(1, ARow, name + " (" + StereoModeShortName(static_cast<uint8_t>(mode)) + ")");
}

// The base runs first because the buttons are set from Action, not from the Mode asked for.
// Without the flag, setting them would call their handlers and start another action.
void TMonitorListForm::SetAction(int32_t Mode) {
    TListForm::SetAction(Mode);
    FSettingValues = true;
    DeleteButton->SetValue(Action == mlfDelete ? 1 : 0);
    AssignModeButton->SetValue(Action == mlfAssign ? 1 : 0);
    FSettingValues = false;
    for (tPXButton32* b : ItemAssignButtons) b->SetVisible(Action == mlfAssign);
    RepaintGrid();
}

// Makes the signal buttons act as a group with one lit; -1 lights none. A mono item or no item
// gets an empty name, since there are no legs to tell apart. The flag is down again before
// SignalChosen, so the derived form starts from a settled state.
void TMonitorListForm::ChangeSignal(int32_t Position) {
    CurrentSignal = Position;
    FSettingValues = true;
    for (int32_t p = 0; p < 6; ++p) SignalButtons[static_cast<size_t>(p)]->SetValue(p == Position ? 1 : 0);
    FSettingValues = false;
    const auto mode = static_cast<uint8_t>(ShownMode());
    SignalNameLabel->SetCaption(mode > 1 && Position >= 0 ? LegName(mode, LegOrder(mode, static_cast<uint8_t>(Position))) : "");
    SignalChosen();
}

// Touching the lit button again goes the same way, and ChangeSignal lights it again, so the choice
// can't be switched off by touch.
void TMonitorListForm::SignalButtonChange(TObject* Sender) {
    if (!FSettingValues) ChangeSignal(static_cast<tPXButton32*>(Sender)->HelpContext);
}

// The button's help context is the stereo mode of the new item, and the current count is the index
// it is expected to get.
void TMonitorListForm::NewButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (b->Value() == 0) return;
    b->SetValue(0);
    const int32_t index = ItemCount();
    ListCommand(1, index, b->HelpContext);
    // The count shows whether the command made an item; if it did not, there is nothing to assign
    // or select.
    if (ItemCount() != index + 1) return;
    // The button the form was opened for takes the first item made for it.
    bool taken = false;
    // Looks through the items that were there before. With three items, none on button 2, and the
    // form opened for button 2, the new item at index 3 is assigned to it.
    for (int32_t i = 0; i < index && !taken; ++i) taken = ButtonOfRow(i + 1) == OpenedForButton;
    if (OpenedForButton >= 1 && OpenedForButton <= static_cast<int32_t>(ItemAssignButtons.size()) && !taken)
        ListCommand(3, index, OpenedForButton);
    if (Action != mlfNone) SetAction(mlfNone);
    SetActiveRow(index + 1);
}

void TMonitorListForm::AssignModeButtonChange(TObject*) {
    if (!FSettingValues) SetAction(AssignModeButton->Value() != 0 ? mlfAssign : mlfNone);
}

// With the item on button 3, touching 3 sends 0 and touching 5 sends 5. Without an active item the
// touched button is released and no command goes out.
void TMonitorListForm::AssignButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    std::string name;
    int32_t mode = 0, button = 0;
    if (!ItemAt(ActiveRow - 1, name, mode, button)) {
        b->SetValue(0);
        return;
    }
    // Touching the item's own button unassigns it.
    ListCommand(3, ActiveRow - 1, button == b->HelpContext ? 0 : b->HelpContext);
    if (AssignEndsAction) {
        SetAction(mlfNone);
        ShowItem();
    }
}

// The item is shown again because what is shown depends on the action: none while deleting.
void TMonitorListForm::DeleteButtonChange(TObject*) {
    if (FSettingValues) return;
    SetAction(DeleteButton->Value() != 0 ? mlfDelete : mlfNone);
    ShowItem();
}

void TMonitorListForm::ConfirmSelectionChange(TObject*) {
    if (SelectConfirmButton->Value() == 0) return;
    // One at a time, each looked up again: a deletion moves the items after it up.
    while (SelectList && SelectList->Count() > 0) {
        // The item leaves the select list before its command runs, so the loop moves on even when
        // the item is no longer in List. After that the pointer serves just as a key for the
        // lookup: with items 2 and 5 chosen, the second is found at 4 once the first is gone.
        const tListItem* item = SelectList->Items(0);
        SelectList->FreeItem(item);
        const int32_t index = List.IndexOf(item);
        if (index >= 0) ListCommand(9, index, 0);
    }
    // Releasing the button calls this handler again, which returns at its first test.
    SelectConfirmButton->SetValue(0);
    SetAction(mlfNone);
    SetActiveRow(0);
}

// Mode 0 means that no item is shown, so text set in the label then renames nothing.
void TMonitorListForm::NameLabelChange(TObject*) {
    if (ShownMode() != 0 && ActiveRow >= 1) RenameCommand(ActiveRow - 1, NameLabel->Caption());
}

// ---- Routing ----

namespace {
// The screen the routing form is kept on.
constexpr int32_t RoutingScreenWidth = 1536, RoutingScreenHeight = 2048;
} // namespace

// The negative position is caught before the cast, which would turn -1 into 255.
int32_t TMonitorListForm::LegAt(int32_t Position) const {
    const int32_t mode = ShownMode();
    if (mode == 0 || Position < 0) return -1;
    return LegOrder(static_cast<uint8_t>(mode), static_cast<uint8_t>(Position));
}

// An open routing form is bound anew instead of being made again, so its callbacks are set once
// per form. With no controller or no chosen signal, the caller's button is released and an open
// form stays as it was.
void TMonitorListForm::OpenRoutingForm(tPXButton32* Caller, tController* Controller, const std::string& Title, bool Below) {
    if (!Controller || CurrentSignal < 0) {
        Caller->SetValue(0);
        return;
    }
    CloseOtherRoutingForm();
    if (!RoutingForm) {
        RoutingForm = CreateForm<TRoutingForm>(this);
        // A routing form closed from its own button is freed: the form lets go of it.
        TCloseEvent closing = RoutingForm->OnClose;
        // The handler the form already had runs first; then the pointers are dropped, so nothing
        // here reaches the freed form.
        RoutingForm->OnClose = [this, closing](TObject* S, TCloseAction& A) {
            if (closing) closing(S, A);
            RoutingForm = nullptr;
            RoutingController = nullptr;
            if (RoutingButton) RoutingButton->SetValue(0);
            RoutingButton = nullptr;
        };
        RoutingForm->Routing.fOnRouteChange = [this] { RouteChange(); };
        RoutingForm->Routing.fOnRouteValidQuery = [this](int32_t Route, int32_t Count, bool& Valid) {
            Valid = RouteValid(Route, Count);
        };
    }
    RoutingButton = Caller;
    RoutingController = Controller;
    RoutingForm->CallingButton = Caller;
    RoutingForm->FixedTop = true;
    RoutingForm->SetRouteController(Controller, false);
    RoutingForm->SetTitle(Title);
    const int32_t h = RoutingForm->Height(), w = RoutingForm->Width();
    // Example for below: a form at 1700 with a button at 200, 30 high, gives 1930; a routing form
    // 400 high would end at 2330, so it is moved up to 1648.
    int32_t top = Below ? Top() + Caller->Top() + Caller->Height() : Top() + 28;
    if ((Below && top + h > RoutingScreenHeight) || (!Below && Top() + Height() >= 2020)) top = RoutingScreenHeight - h;
    int32_t left = Left() + Caller->Left() + Caller->Width();
    // A left edge of 1370 with a width of 400 would end at 1770, so the form moves to 1136.
    if (left + w > RoutingScreenWidth) left = RoutingScreenWidth - w;
    RoutingForm->SetBounds(left, top, w, h);
    SetRouteController();
    RoutingForm->Show();
}

void TMonitorListForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    // The form is freed: the encoder lets go of its knobs.
    TouchTurnerCalls().TouchTurnerRelease(this);
    // Done while this form is still whole, since closing runs the handler from OpenRoutingForm,
    // which uses its members.
    CloseRoutingForm();
    TListForm::FormClose(Sender, CloseAction);
}

void TMonitorListForm::CloseRoutingForm() {
    if (RoutingForm) RoutingForm->Close();
}

// The routing form is owned by this one and its callbacks capture this form, so they are cut
// before the components are torn down. The button pointers go too, as the buttons are destroyed as
// well.
void TMonitorListForm::BeforeDestruction() {
    if (RoutingForm) {
        TRoutingForm* f = RoutingForm;
        RoutingForm = nullptr;
        RoutingButton = nullptr;
        f->OnClose = nullptr;
        f->Routing.fOnRouteChange = nullptr;
        f->Routing.fOnRouteValidQuery = nullptr;
        f->CallingButton = nullptr;
        f->PreviousCallingButton = nullptr;
    }
    TListForm::BeforeDestruction();
}

// Also runs with no routing form open: the controller still gets the route, and the rest is
// skipped.
void TMonitorListForm::SetRouteController() {
    if (!RoutingController) return;
    const int32_t route = std::max(ShownRoute(), 0);
    // The route number travels as the bit pattern of a float; RouteChange unpacks it with
    // SingleBits. A negative route is carried as 0.
    RoutingController->SetOutputValue(true, true, BitsSingle(route));
    if (!RoutingForm) return;
    const int32_t mode = ShownMode();
    const int32_t legs = mode;
    const int32_t p = CurrentSignal;
    RoutingForm->SetStemOrderButtons(mode != 0 ? mode : 1);
    RoutingForm->SetRoute(route);
    for (int32_t i = 0; i < RippleButtonCount; ++i)
        RoutingForm->RippleButtons[static_cast<size_t>(i)]->SetEnabled(RippleButtonOffered(i, legs, p));
    // The legs ripple, whatever the control room's own width allows.
    RoutingForm->Routing.RippleMax = std::max(legs - 1, 0);
    // A 5.1 item has six legs, so position 0 presets a ripple of 5 and position 2 presets 0.
    RoutingForm->SwitchRippling(p == 0 ? legs - 1 : 0);
}

void TMonitorListForm::RouteChange() {
    if (!RoutingForm || !RoutingController || CurrentSignal < 0) return;
    const tRouting& routing = RoutingForm->Routing;
    const int32_t r = SingleBits(RoutingController->Value);
    const int32_t mode = ShownMode();
    int32_t stem = routing.StemOrderController ? static_cast<int32_t>(std::lround(routing.StemOrderController->OutputValue)) : 0;
    // For a group output the stem order comes from the item's width instead: LCRS (4) and 5.1 (6)
    // give 1, LCR (3) and narrower give 0. The sign of the route is dropped to find its target.
    if (GroupBussStemOrder && Console())
        if (const tChannel* ch = Console()->FindChannelID(RouteTargetID(std::abs(r))); ch && ch->ChannelGroup() == ctGroupOutputs)
            stem = mode > 3 ? 1 : 0;
    RouteLegs(r, routing.RippleCount, stem);
}

// RippleMonitorRoute works out the leg and route pairs and hands them back through the lambda, so
// a derived form has to supply just the command for one leg.
void TMonitorListForm::RouteLegs(int32_t Route, int32_t RippleCount, int32_t StemOrder) {
    RippleMonitorRoute(ShownMode(), CurrentSignal, LegAt(CurrentSignal), Route, RippleCount, StemOrder,
                       [this](int32_t Leg, int32_t R) { RouteLeg(Leg, R); });
}

} // namespace zx
