/*
 * Builds the number keys by copying one hidden template key, and tracks which of them is lit.
 * FormCreate shifts the template and the page keys and then makes the grid, so SetObjectNumber
 * needs it to have run before a number can be lit. Both pages stay in place, and paging just
 * changes their stacking order. A press goes through ObjectNumberButtonChange and on to the form's
 * event.
 */
#include "expanded_forms/forms/DnBObjectNumberForm.h"

#include <string>

#include "ui/FormControls.h"

namespace zx {

namespace {

constexpr TColor ONFormColour = 0x00282828, ONKeyColour = 0x00404040, ONKeyActive = 0x00C55031;
constexpr TColor ONPageActive = 0x00E97941;

tPXButton32* ONKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                   int32_t Width, int32_t Height, TColor Active) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, Height, true);
    b->SetColor(ONKeyColour);
    b->SetActiveColour(Active);
    b->SetBorderSize(1);
    b->SetCurveMax(1);
    b->SetAlignment(taCenter);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(8);
    b->TouchRect = b->BoundsRect();
    return b;
}

// The change handler is copied along with the look, so the template's handler serves the number
// keys too. Bounds, caption and touch area are left to the caller.
void CopyKeyLook(const tPXButton32& From, tPXButton32& To) {
    To.SetColor(From.Color());
    To.SetActiveColour(From.ActiveColour());
    To.SetBorderSize(From.BorderSize());
    To.SetCurveMax(From.CurveMax());
    To.SetAlignment(From.Alignment());
    To.SetLatching(From.Latching());
    To.SetGlyphs(From.Glyphs());
    To.Font().SetColor(From.Font().Color());
    To.Font().SetSize(From.Font().Size());
    To.OnChange = From.OnChange;
}

} // namespace

TDnBObjectNumberForm::TDnBObjectNumberForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("DnBObjectNumberForm");
    SetColor(ONFormColour);
    SetClientWidth(200);
    SetClientHeight(500);
    SetTitle("Object Number");
    TitleLabel2->SetCaption("Object - Nr");
    ObjectButton = ONKey(this, "ObjectButton", "128", 12, 66, 40, 22, ONKeyActive);
    ObjectButton->SetVisible(false);
    ObjectButton->OnChange = [this](TObject* S) { ObjectNumberButtonChange(S); };
    page1Button = ONKey(this, "page1Button", "1-64", 12, 36, 85, 30, ONPageActive);
    page1Button->SetValue(1);
    page2Button = ONKey(this, "page2Button", "65-128", 103, 36, 85, 30, ONPageActive);
    for (tPXButton32* page : {page1Button, page2Button}) page->OnChange = [this](TObject* S) { PageButtonChange(S); };
}

void TDnBObjectNumberForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    CentreTitle(0, Width() - CloseButton->Left());
    // Moved before the keys are built, because they take their position and size from the
    // template.
    ObjectButton->SetTop(ObjectButton->Top() + 10);
    for (tPXButton32* page : {page1Button, page2Button}) {
        page->SetBounds(page->Left(), page->Top() + 8, page->Width(), page->Height() - 5);
        // The touch area is a separate copy of the bounds, so it has to be set again after a move.
        page->TouchRect = page->BoundsRect();
    }
    BuildObjectNumberButtons();
}

void TDnBObjectNumberForm::BuildObjectNumberButtons() {
    const int32_t stepX = ObjectButton->Width() + Gap, stepY = ObjectButton->Height() + Gap;
    for (int32_t i = 0; i < ObjectNumbers; ++i) {
        auto* b = Make<tPXButton32>(this);
        b->SetName("ObjectNumberButton" + std::to_string(i));
        b->SetParent(this);
        CopyKeyLook(*ObjectButton, *b);
        // Column after column of sixteen; page 2 lies under page 1 at the same places.
        const int32_t onPage = i % PageSize;
        // With a 40 by 22 template the steps are 45 and 27. Number 21 has i = 20, so column 1, row
        // 4: 45 right of the template and 108 below it. Number 85 lands on the same spot.
        b->SetBounds(ObjectButton->Left() + onPage / Rows * stepX, ObjectButton->Top() + onPage % Rows * stepY,
                     ObjectButton->Width(), ObjectButton->Height());
        b->TouchRect = b->BoundsRect();
        b->SetCaption(std::to_string(i + 1));
        b->SetVisible(true);
        // Page 1 has to start on top, since its page key starts lit.
        if (i >= PageSize) b->SendToBack();
        ObjectNumbersList[static_cast<size_t>(i)] = b;
    }
}

void TDnBObjectNumberForm::SetObjectNumber(int32_t N) {
    if (SelectedObjectNumber) SelectedObjectNumber->SetValue(0);
    SelectedObjectNumber = nullptr;
    if (N < 1 || N > ObjectNumbers) return;
    SelectedObjectNumber = ObjectNumbersList[static_cast<size_t>(N - 1)];
    SelectedObjectNumber->SetValue(1);
}

void TDnBObjectNumberForm::ObjectNumberButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    if (!pressed) return;
    if (SelectedObjectNumber && SelectedObjectNumber != pressed) SelectedObjectNumber->SetValue(0);
    SelectedObjectNumber = pressed;
    // A press that turns the key off passes none, though the key stays recorded in
    // SelectedObjectNumber.
    if (fOnObjectNumberSelected) fOnObjectNumberSelected(pressed->Value() != 0 ? pressed : nullptr);
}

void TDnBObjectNumberForm::PageButtonChange(TObject* Sender) {
    // A sender other than page1Button counts as page 2. Both values are set outright, so pressing
    // the page already shown leaves its key lit.
    const bool first = Sender == page1Button;
    page1Button->SetValue(first ? 1 : 0);
    page2Button->SetValue(first ? 0 : 1);
    const int32_t from = first ? 0 : PageSize;
    for (int32_t i = from; i < from + PageSize; ++i) ObjectNumbersList[static_cast<size_t>(i)]->BringToFront();
}

} // namespace zx
