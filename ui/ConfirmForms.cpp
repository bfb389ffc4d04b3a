/*
 * Shows a yes/no question near a given rectangle and delivers the answer in one of two ways.
 * ShowConfirmForm creates the form, fits it to the message, places it and then either runs it
 * modally, writing the result to UserData, or shows it and returns at once with the answer going
 * to ConfirmEvent. Buttons and keys both end in ButtonChange, which decides between these ways by
 * whether an event is set. A shared global points to the current form and is cleared when the form
 * is answered, closed or destroyed.
 */
#include "ui/ConfirmForms.h"

#include <algorithm>
#include <utility>

#include "ui/TouchServices.h"
#include "ui/WindowUtils.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Rounds down for negative values too, where plain division rounds towards zero: -3 gives -2
// instead of -1. This keeps centring even across the zero co-ordinate.
int32_t FloorDiv2(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

tPXButton32* MakeAnswerButton(tConfirmForm* Form, const char* Name, const char* Caption, int32_t Left) {
    auto* b = Make<tPXButton32>(Form);
    b->SetName(Name);
    b->SetParent(Form);
    b->SetBounds(Left, 96, 70, 32);
    b->SetLatching(true);
    b->SetCaption(Caption);
    b->SetAlignment(taCenter);
    b->Font().SetName("Arial");
    b->Font().SetSize(10);
    // Anchored to the bottom, so the buttons move down when ShowConfirmForm makes the form taller.
    b->Anchors = akLeft | akBottom;
    b->OnChange = [Form](TObject* S) { Form->ButtonChange(S); };
    return b;
}

tPXLabel32* MakeSymbol(tConfirmForm* Form, const char* Name, const char* Caption, TColor Colour) {
    auto* l = Make<tPXLabel32>(Form);
    l->SetName(Name);
    l->SetParent(Form);
    // Both symbols share this place, so only one of them may be visible.
    l->SetBounds(8, 36, 40, 56);
    l->SetBorderSize(0);
    l->SetColor(clNone);
    l->SetAlignment(taCenter);
    l->Font().SetName("Arial");
    l->Font().SetHeight(-48);
    l->Font().SetColor(Colour);
    l->SetCaption(Caption);
    return l;
}

} // namespace

tConfirmFormsGlobals& ConfirmFormsGlobals() {
    static tConfirmFormsGlobals g;
    return g;
}

void ResetConfirmFormsGlobals() { ConfirmFormsGlobals() = tConfirmFormsGlobals{}; }

tConfirmForm::tConfirmForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("ConfirmForm");
    SetFormStyle(fsStayOnTop);
    SetColor(clGray);
    SetBounds(Left(), Top(), 262, 142);
    Font().SetSize(10);
    // Lets FormKeyPress see keys before the focused control does.
    KeyPreview = true;
    SetTitle("Please Confirm");
    CloseButton->SetVisible(false);

    MessageMemo = Make<TMemo>(this);
    MessageMemo->SetName("MessageMemo");
    MessageMemo->SetParent(this);
    MessageMemo->SetBounds(56, 36, 196, 44);
    MessageMemo->SetReadOnly(true);
    MessageMemo->SetBorderStyle(bsNone);
    MessageMemo->SetWordWrap(false);
    MessageMemo->SetColor(clGray);
    MessageMemo->Font().SetName("Arial");
    MessageMemo->Font().SetSize(10);
    MessageMemo->Font().SetColor(clWhite);
    MessageMemo->Anchors = akLeft | akTop | akRight | akBottom;

    YesButton = MakeAnswerButton(this, "YesButton", "Yes", 39);
    NoButton = MakeAnswerButton(this, "NoButton", "No", 39 + 108);
    InfoWarningLabel = MakeSymbol(this, "InfoWarningLabel", "?", clBlack);
    ExclamationMark = MakeSymbol(this, "ExclamationMark", "!", clMaroon);
    ExclamationMark->SetVisible(false);

    OnKeyPress = [this](TObject* S, char& Key) { FormKeyPress(S, Key); };
    OnShow = [this](TObject* S) { FormShow(S); };
}

void tConfirmForm::FormCreate(TObject* Sender) {
    DontRescale = true;
    InfoWarningLabel->SetTop(24);
    ExclamationMark->SetTop(24);
    MessageMemo->SetBounds(MessageMemo->Left(), 26, MessageMemo->Width(), MessageMemo->Height() + 10);
    // Comes after the positions above so that they are scaled as well: at 144 pixels per inch a
    // width of 262 becomes 393.
    if (ScreenPixelsPerInch() > 96) ScaleBy(ScreenPixelsPerInch(), 96);
    TTouchForm::FormCreate(Sender);
    YesButton->DownNotify = false;
    NoButton->DownNotify = false;
}

void tConfirmForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    ConfirmFormsGlobals().ConfirmForm = nullptr;
}

void tConfirmForm::ButtonChange(TObject* Sender) {
    // Any sender other than YesButton counts as a no.
    const bool yes = Sender == YesButton;
    Hide();
    if (ConfirmEvent) {
        // A local copy, so that the call after Close does not depend on the form's member.
        tConfirmEvent event = ConfirmEvent;
        Close();
        event(this, yes);
    } else {
        // Ends ShowModal, whose result ShowConfirmForm stores in UserData.
        SetModalResult(yes ? mrYes : mrNo);
    }
    ConfirmFormsGlobals().ConfirmForm = nullptr;
}

void tConfirmForm::FormKeyPress(TObject* /*Sender*/, char& Key) {
    if (Key == char(VK_RETURN) || Key == 'Y' || Key == 'y') {
        // Clearing the key keeps it from being handled again by the focused control.
        Key = 0;
        ButtonChange(YesButton);
    } else if (Key == char(VK_ESCAPE) || Key == 'N' || Key == 'n') {
        Key = 0;
        ButtonChange(NoButton);
    }
}

void tConfirmForm::FormShow(TObject* /*Sender*/) { BringToFront(); }

void tConfirmForm::ShowExclamationMark() {
    InfoWarningLabel->SetVisible(false);
    ExclamationMark->SetTop(45);
    ExclamationMark->SetVisible(true);
}

tConfirmForm* ShowConfirmForm(TCustomForm* Owner, const TRect& Rect, const std::string& Message, uint8_t* UserData,
                              tConfirmEvent ConfirmEvent) {
    auto* form = CreateForm<tConfirmForm>(Owner);
    ConfirmFormsGlobals().ConfirmForm = form;
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    form->OnDestroy = [form, then = std::move(form->OnDestroy)](TObject* S) {
        if (ConfirmFormsGlobals().ConfirmForm == form) ConfirmFormsGlobals().ConfirmForm = nullptr;
        if (then) then(S);
    };

    // Sizing: wide enough for the longest line, taller for more than two lines.
    TMemo& memo = *form->MessageMemo;
    memo.SetText(Message);
    int32_t w = 0;
    const std::vector<std::string> lines = memo.Lines();
    for (const std::string& line : lines) w = std::max(w, TextWidthOf(form->Font(), line));
    if (!lines.empty()) w += 20;
    // A longest line of 240 pixels gives w = 260 and c = 260 - 196 + 6 = 70: the form grows from
    // 262 to 332 and both buttons move 35 right. The memo widens through its anchors.
    int32_t c = w - memo.Width() + 6;
    if (c > 0) {
        form->SetWidth(form->Width() + c);
        form->YesButton->SetLeft(form->YesButton->Left() + c / 2);
        form->NoButton->SetLeft(form->NoButton->Left() + c / 2);
    }
    // Five lines add 3 * ScaleForDPI(14) to the height; two or fewer fit as designed.
    if (memo.LineCount() > 2) form->SetHeight(form->Height() + (memo.LineCount() - 2) * ScaleForDPI(14));
    memo.SetAlignment(taCenter);
    // The unscaled gap between the buttons is 38 pixels, so areas grown by 8 on each side still do
    // not meet.
    for (tPXButton32* b : {form->YesButton, form->NoButton}) InflateRect(b->TouchRect, 8, 8);

    // Placement: centred in the rectangle when it fits, else below it (above when there is
    // no room below).
    TRect r = Rect;
    // Without an owner the rectangle is taken as screen co-ordinates already.
    if (Owner) ClientToScreenRect(*Owner, r);
    const TPoint p1 = r.TopLeft(), p2 = r.BottomRight();
    const int32_t W = form->Width(), H = form->Height();
    TRect bounds;
    int32_t targetTop;
    if (W < p2.X - p1.X && H < p2.Y - p1.Y) {
        bounds = r;
        targetTop = FloorDiv2(p1.Y + p2.Y - H);
    } else if (Owner && Owner->Parent()) {
        bounds = Owner->Parent()->ClientRect();
        bounds.Bottom = std::min(bounds.Bottom, 2048);
        ClientToScreenRect(*Owner->Parent(), bounds);
        targetTop = p2.Y;
    } else {
        bounds = {0, p1.Y % 2048, 1536, (p1.Y + 2048) % 2048};
        targetTop = p2.Y;
    }
    // The left limit is applied last and wins if the form is wider than the bounds. For a
    // rectangle from 1400 to 1500, W 262 and bounds 0 to 1536, the centred 1319 is held at 1274.
    int32_t left = std::max(bounds.Left, std::min(FloorDiv2(p1.X + p2.X - W), bounds.Right - W));
    // With H 142, a rectangle from 1950 to 2000 and a bottom at 2048, 2142 does not fit, so the
    // form goes above at 1808.
    int32_t top = bounds.Bottom < H + targetTop ? std::max(p1.Y - H, 0) : targetTop;
    if (TCustomForm* main = Application().MainForm()) {
        if (main->ClientHeight() < H + top) top = main->ClientHeight() - H;
        // Directly on the main form, the rightmost 96 pixels are kept free.
        if (Owner && Owner->Parent() == main && left + W > main->ClientWidth() - 96)
            left = main->ClientWidth() - W - 96;
    }
    form->SetBounds(left, top, W, H);

    form->ConfirmEvent = std::move(ConfirmEvent);
    form->UserData = UserData;
    // Tests the form's member because the parameter has been moved from. The modal call blocks
    // until there is an answer; otherwise UserData stays with the form for the event handler.
    if (!form->ConfirmEvent && UserData) *UserData = uint8_t(form->ShowModal());
    else form->Show();
    return form;
}

// Registers the reset during static initialisation; the constant exists only for that effect.
[[maybe_unused]] const bool ConfirmFormsResetRegistered = RegisterUnitReset("ConfirmForms", &ResetConfirmFormsGlobals);

} // namespace zx
