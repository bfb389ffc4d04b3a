#pragma once
// What the monitor sources and speaker sets forms share: their grid of "Assigned" and "Name",
// their buttons, and the column of "new" buttons, one per width, each carrying the stereo mode
// it creates as its help context.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/Indicators32.h"
#include "ui/ListForms.h"

namespace zx {

class tController;
class TRoutingForm;

// The two columns, kept from growing with the form by the controls beside them.
inline void SetUpMonitorListGrid(TListForm& Form) {
    Form.Grid->SetColCount(2);
    Form.Grid->SetColWidths(0, 70);
    Form.Grid->SetColWidths(1, 200);
    Form.Grid->Anchors = akLeft | akTop | akBottom;
    Form.Scroller->Anchors = akLeft | akTop | akBottom;
    Form.Grid->SetBounds(Form.Grid->Left(), Form.Grid->Top(), 70 + 200 + 2, Form.Grid->Height());
    Form.Scroller->SetBounds(Form.Grid->Left() + Form.Grid->Width(), Form.Grid->Top(), Form.Scroller->Width(),
                             Form.Grid->Height());
    Form.Grid->SetCells(0, 0, "Assigned");
    Form.Grid->SetCells(1, 0, "Name");
}

// A latching, centred button of the form, 30 pixels high.
inline tPXButton32* MakeMonitorListButton(TListForm& Form, const std::string& Name, const std::string& Caption,
                                          int32_t X, int32_t Y, int32_t W) {
    auto* b = Make<tPXButton32>(&Form);
    b->SetName(Name);
    b->SetParent(&Form);
    b->SetBounds(X, Y, W, 30);
    b->SetLatching(true);
    b->SetCaption(Caption);
    b->SetAlignment(taCenter);
    return b;
}

struct tNewWidthButton {
    const char* Name;
    const char* Caption;
    int32_t Mode;
};
inline constexpr std::array<tNewWidthButton, 5> kNewWidthButtons{{{"NewMonoButton", "Mono", 1},
                                                                   {"NewStereoButton", "Stereo", 2},
                                                                   {"NewLCRButton", "LCR", 3},
                                                                   {"NewLCRSButton", "LCRS", 4},
                                                                   {"New51Button", "5.1", 6}}};

// Makes the column at X from the top of the form with Button (name, caption, x, y, width), the
// buttons momentary, each reporting to OnChange.
template <class FMake>
void MakeNewWidthButtons(std::array<tPXButton32*, 5>& Buttons, int32_t X, FMake&& Button,
                         const std::function<void(TObject*)>& OnChange) {
    for (size_t i = 0; i < Buttons.size(); ++i) {
        tPXButton32* b = Button(kNewWidthButtons[i].Name, kNewWidthButtons[i].Caption, X, 34 + static_cast<int32_t>(i) * 36, 70);
        b->SetLatching(false);
        b->HelpContext = kNewWidthButtons[i].Mode;
        b->OnChange = OnChange;
        Buttons[i] = b;
    }
}

// Action modes both forms share.
inline constexpr int32_t mlfNone = 0;
inline constexpr int32_t mlfAssign = 3;
inline constexpr int32_t mlfDelete = 9;

// The list form both share: new items of each width, assigning the shown item to a button of
// the control room, deleting several at once, renaming, and choosing one of the shown item's
// signals. The list commands themselves, the rows and what an item shows are each form's own.
class TMonitorListForm : public TListForm {
public:
    TMonitorListForm(TComponent* AOwner, tShownList AList);

    tPXLabel32* NameLabel = nullptr;                // editable name of the shown item
    std::array<tPXButton32*, 5> NewButtons{};       // help context the stereo mode created
    tPXButton32* DeleteButton = nullptr;            // "Delete"
    tPXButton32* AssignModeButton = nullptr;        // "Assign"
    std::vector<tPXButton32*> ItemAssignButtons;    // help context the button 1..n
    std::array<tPXButton32*, 6> SignalButtons{};    // signal positions 0..5
    tPXLabel32* SignalNameLabel = nullptr;
    int32_t CurrentSignal = -1;
    // The control room button the form was opened for (0 none).
    int32_t OpenedForButton = 0;

    // The routing form of the shown leg's routes, while open (freed when it closes), the
    // control room controller it edits and the button it was opened from.
    TRoutingForm* RoutingForm = nullptr;
    tController* RoutingController = nullptr;
    tPXButton32* RoutingButton = nullptr;
    // Opens the routing form from Caller on Controller, or binds the open one to it, and shows
    // the shown leg's route; a missing controller releases Caller. Below: just below the button,
    // else 28 pixels below the form's top; either way kept on the screen.
    void OpenRoutingForm(tPXButton32* Caller, tController* Controller, const std::string& Title, bool Below);
    void CloseRoutingForm();
    // The controller carries the shown leg's route; the routing form shows it with the stem
    // order of the item's width and the ripple buttons the chosen position allows, rippling
    // preset to the remaining legs at position 0 and off elsewhere.
    void SetRouteController();
    // The routing form changed the route: it goes to the leg, or rippled from position 0.
    void RouteChange();

    // The item shown (ShowItem) has this stereo mode; 0 when none is shown.
    virtual int32_t ShownMode() const = 0;
    // Shows the active row's item (none in the delete action), then chooses its first signal.
    virtual void ShowItem() = 0;
    void ChangeSignal(int32_t Position);

    void FillRow(int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    // No item is shown any more, the routing form closes, then the list form.
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;

    // ---- Handlers ----
    void NewButtonChange(TObject* Sender);
    void AssignModeButtonChange(TObject* Sender);
    void AssignButtonChange(TObject* Sender);
    void DeleteButtonChange(TObject* Sender);
    void ConfirmSelectionChange(TObject* Sender);
    void NameLabelChange(TObject* Sender);
    void SignalButtonChange(TObject* Sender);

protected:
    bool FSettingValues = false;
    // A numeric command of the form's list section (new 1, assign 3, delete 9), passed on.
    virtual void ListCommand(uint16_t Index, int32_t Data, int32_t Value) = 0;
    virtual void RenameCommand(int32_t ItemIndex, const std::string& Text) = 0;
    // Of the item at list index i: its name, stereo mode and button (0 none); false when none.
    virtual bool ItemAt(int32_t i, std::string& Name, int32_t& Mode, int32_t& Button) const = 0;
    virtual int32_t ItemCount() const = 0;
    // What the "Assigned" column shows of a button.
    virtual std::string ButtonText(int32_t Button) const = 0;
    // Touching an assign button ends the assign action.
    bool AssignEndsAction = false;
    // After a signal was chosen: what the form shows of it.
    virtual void SignalChosen() {}
    // The route of the shown leg the routing form edits (0 none), and the leg at a position.
    virtual int32_t ShownRoute() const = 0;
    int32_t LegAt(int32_t Position) const;
    // Runs the route command of the routing form's kind for one leg (passed on).
    virtual void RouteLeg(int32_t Leg, int32_t Route) = 0;
    // Routes the legs from the chosen position (rippled from the first).
    virtual void RouteLegs(int32_t Route, int32_t RippleCount, int32_t StemOrder);
    // Whether Route may be taken over Count routes (the routing form asks before routing).
    virtual bool RouteValid(int32_t Route, int32_t Count) {
        (void)Route;
        (void)Count;
        return true;
    }
    // Whether ripple button i (0 "off", then the counts) is offered at position p of L legs.
    virtual bool RippleButtonOffered(int32_t i, int32_t L, int32_t p) const = 0;
    // A route to a group buss ripples in its own stem order (1 above four legs, else 0).
    bool GroupBussStemOrder = false;
    // The other list form's routing form goes when this one opens its own.
    virtual void CloseOtherRoutingForm() {}
    void BeforeDestruction() override;

    // The form's own controls, from the top right of the grid at X.
    tPXButton32* Button(const std::string& Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W);
    tPXLabel32* Label(const std::string& Name, int32_t X, int32_t Y, int32_t W);
    void MakeListControls(int32_t X, const std::string& DeleteName, const std::string& AssignName,
                          const std::string& NameLabelName);
    void MakeSignalButtons(int32_t X, int32_t Y, int32_t Step);
    int32_t ButtonOfRow(int32_t ARow) const;
};

} // namespace zx
