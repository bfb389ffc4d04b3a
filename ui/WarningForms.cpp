/*
 * Builds touch pop-ups and decides whether live security lets a section be operated. The show
 * functions pick an owner form for the screen and construct the pop-up; FormCreate then sizes,
 * centres and shows it and sets the countdown. From there one timer drives both phases, first
 * counting WaitCount down, then lowering the opacity until the form closes. The globals hold the
 * open live-security pop-up and the last number given out, and closing or destroying a numbered
 * pop-up announces that number once.
 */
#include "ui/WarningForms.h"

#include <algorithm>
#include <utility>

#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "foundation/WarningPopUps.h"
#include "ui/TouchServices.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// The application itself is the last resort, so the result is an owner even when there is no main
// form.
TComponent* OwnerOr(TComponent* Owner) {
    if (Owner) return Owner;
    if (TCustomForm* main = Application().MainForm()) return main;
    return &Application();
}

// Screen 0 is the main form; 1..3 the surface screens when their forms exist.
TComponent* ScreenOwner(int32_t Screen) {
    // A missing surface form, like a number outside 1..3, falls through to the main form.
    if (Screen >= 1 && Screen <= 3)
        if (TCustomForm* f = TouchServices().SurfaceScreenForms[size_t(Screen)]) return f;
    return OwnerOr(nullptr);
}

// Halves rounding down for negative values too, where plain division rounds towards zero: -3 gives
// -2, not -1. The difference is negative when the pop-up is larger than the area it is centred on.
int32_t WarningFormsFloorDiv2(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

TWarningForm* ShowPopUp(const std::string& Message, int32_t Screen, bool IsWarning) {
    return CreateForm<TWarningForm>(ScreenOwner(Screen), IsWarning, Screen, Message);
}

} // namespace

TWarningForm::TWarningForm(TComponent* AOwner, bool IsWarning, int32_t /*Screen*/, const std::string& Message)
    : TTouchForm(OwnerOr(AOwner)) {
    SetName("WarningForm");
    SetFormStyle(fsStayOnTop);
    SetAlphaBlend(true);
    SetBounds(Left(), Top(), 262, 112);
    Font().SetSize(10);

    InfoWarningLabel = Make<tPXLabel32>(this);
    InfoWarningLabel->SetName("InfoWarningLabel");
    InfoWarningLabel->SetParent(this);
    InfoWarningLabel->SetBounds(8, 36, 40, 56);
    InfoWarningLabel->SetBorderSize(0);
    InfoWarningLabel->SetColor(clNone);
    InfoWarningLabel->SetAlignment(taCenter);
    InfoWarningLabel->Font().SetName("Arial");
    InfoWarningLabel->Font().SetHeight(-48);

    MessageMemo = Make<TMemo>(this);
    MessageMemo->SetName("MessageMemo");
    MessageMemo->SetParent(this);
    MessageMemo->SetBounds(56, 36, 194, 50);
    MessageMemo->SetReadOnly(true);
    MessageMemo->SetBorderStyle(bsNone);
    MessageMemo->SetWordWrap(false);
    MessageMemo->SetAlignment(taCenter);
    // Anchored on all four sides, the memo follows the form's size; FormCreate relies on this when
    // it resizes only the form.
    MessageMemo->Anchors = akLeft | akTop | akRight | akBottom;

    FadeTimer = Make<TTimer>(this);
    FadeTimer->SetName("FadeTimer");
    // 50 ms makes 20 ticks a second, the factor used wherever WaitCount is set.
    FadeTimer->SetInterval(50);
    FadeTimer->OnTimer = [this](TObject* S) { FadeTimerTimer(S); };

    if (IsWarning) {
        InfoWarningLabel->SetCaption("!");
        InfoWarningLabel->Font().SetColor(clMaroon);
        InfoWarningLabel->Font().SetStyle(fsBold);
    } else {
        InfoWarningLabel->SetCaption("i");
        InfoWarningLabel->Font().SetColor(clBlue);
        InfoWarningLabel->Font().SetStyle(fsBold | fsItalic);
    }
    std::string title, text;
    size_t lf = Message.find('\n');
    // Only the first line feed splits the message; later ones stay in the text. In "Live
    // Security\r\nReturn..." it is at index 14, so the title is the 13 characters before the
    // carriage return.
    if (lf != std::string::npos) {
        // The title ends before the carriage return of a CR LF pair.
        size_t end = (lf > 0 && Message[lf - 1] == '\r') ? lf - 1 : lf;
        title = Message.substr(0, end);
        text = Message.substr(lf + 1);
    } else {
        title = IsWarning ? "Warning" : "Information";
        text = Message;
    }
    MessageMemo->SetText(text);
    SetTitle(title);
}

void TWarningForm::FormCreate(TObject* Sender) {
    DontRescale = true;
    InfoWarningLabel->SetTop(20);
    MessageMemo->SetBounds(MessageMemo->Left(), 26, MessageMemo->Width(), MessageMemo->Height() + 10);
    // Scaling comes before the measuring below, so that text widths and control widths are both in
    // scaled pixels.
    if (ScreenPixelsPerInch() > 96) ScaleBy(ScreenPixelsPerInch(), 96);
    TTouchForm::FormCreate(Sender);

    // Wide enough for the title and the longest line; a short message narrows the form.
    int32_t b = TextWidthOf(TitleLabel1->Font(), TitleLabel1->Caption()) + CloseButton->Width();
    const std::vector<std::string> lines = MessageMemo->Lines();
    for (const std::string& line : lines) b = std::max(b, TextWidthOf(Font(), line) + 20);
    // Changes the form by what the memo lacks or has to spare, plus 6. With a form of 262, a memo
    // of 194 and b = 150 the form becomes 224.
    int32_t width = Width() + b - MessageMemo->Width() + 6;
    if (width > 1536) {
        MessageMemo->SetWordWrap(true);
        width = 1536;
    }
    SetWidth(width);

    // Counted only after the width is set, since word wrap can turn one long line into several.
    const int32_t lineCount = MessageMemo->LineCount();
    if (lineCount > 2) {
        // The memo's basic height serves two lines; five lines add 3 * 14 = 42 pixels before
        // scaling.
        int32_t height = Height() + (lineCount - 2) * ScaleForDPI(14);
        if (height > 2048) {
            MessageMemo->SetScrollBars(ssVertical);
            height = 2048;
        }
        SetHeight(height);
    }

    // Centred on the owner (on the screen when the owner is no window).
    auto* owner = dynamic_cast<TControl*>(Owner());
    TRect area = owner ? owner->BoundsRect() : Monitor(0).Bounds;
    SetBounds(area.Left + WarningFormsFloorDiv2(area.Width() - Width()), area.Top + WarningFormsFloorDiv2(area.Height() - Height()), Width(),
              Height());

    MessageMemo->SetAlignment(taCenter);
    Show();
    Update();

    const int32_t time = Globals().MessagePopupTime;   // the message display time
    // Each line adds a second to the display time: 3 lines with a time of 5 wait 160 ticks, or 8
    // seconds. A time of 0 stops the timer, and the pop-up stays until it is touched or closed.
    if (time != 0) WaitCount = (lineCount + time) * 20;
    else FadeTimer->SetEnabled(false);
}

// Closes at once, without fading, when the platform id is not 2 or the application is not active.
void TWarningForm::Fade() {
    if (GetPlatformID() != 2 || !Application().Active()) {
        Close();
        return;
    }
    Fading = true;
    AlphaDec = 5;
    FadeTimer->SetEnabled(true);
}

void TWarningForm::CancelFade() {
    WaitCount = Globals().MessagePopupTime * 20;
    if (Fading) {
        Fading = false;
        SetAlphaBlendValue(255);
    }
    // With the timer stopped the pop-up stays at full opacity until another touch starts a new
    // fade.
    FadeTimer->SetEnabled(false);
}

void TWarningForm::FadeTimerTimer(TObject* /*Sender*/) {
    if (!Fading) {
        if (--WaitCount <= 0) Fade();
        return;
    }
    // The step grows by one each tick, so the fade speeds up: from 255 with steps 5, 6, 7 and so
    // on, the 19th tick reaches zero and closes the form. The test precedes the cast to uint8_t,
    // which would wrap a negative value.
    int32_t alpha = int32_t(AlphaBlendValue()) - AlphaDec;
    if (alpha <= 0) {
        FadeTimer->SetEnabled(false);
        Close();
        return;
    }
    SetAlphaBlendValue(uint8_t(alpha));
    ++AlphaDec;
}

void TWarningForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    if (State == tsTouch) {
        if (Fading) CancelFade();
        else Fade();
    }
    TTouchForm::TouchForm(State, X, Y);
}

TWarningForm::~TWarningForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (WarningFormsGlobals().LiveSecurityWarning == this) WarningFormsGlobals().LiveSecurityWarning = nullptr;
    // The number is already 0 if FormClose announced it, so nothing is announced twice.
    const int32_t number = std::exchange(PopUpNumber, 0);
    if (number != 0 && !WarningPopUps().Closed.Empty()) WarningPopUps().Closed.Announce(number);
}

void TWarningForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    // Once only, however often it is asked to close.
    if (const int32_t number = std::exchange(PopUpNumber, 0); number != 0) WarningPopUps().Closed.Announce(number);
}

TWarningForm* ShowInformation(const std::string& Message, int32_t Screen) { return ShowPopUp(Message, Screen, false); }

TWarningForm* ShowWarning(const std::string& Message, int32_t Screen) { return ShowPopUp(Message, Screen, true); }

int32_t ShowNumberedWarning(const std::string& Message, int32_t Screen) {
    int32_t& last = WarningFormsGlobals().LastPopUpNumber;
    // Wraps to 1 rather than 0, because 0 marks a pop-up without a number.
    last = last == INT32_MAX ? 1 : last + 1;
    const int32_t number = last;
    TWarningForm* form = ShowWarning(Message, Screen);
    form->PopUpNumber = number;
    return number;
}

// ==== Live security ====

tWarningFormsGlobals& WarningFormsGlobals() {
    static tWarningFormsGlobals g;
    return g;
}

void ResetWarningFormsGlobals() { WarningFormsGlobals() = tWarningFormsGlobals{}; }

// Outside the live security state everything is allowed. Within it section 0 is refused, 1..31 are
// refused when their bit in Sections is set (section 5 tests 0x20), and 32 and above are allowed
// without a shift, which would be undefined at that size.
bool LiveSecurityAllows(uint8_t Section) {
    if (ControllerSettings().ConsoleLockState != LockLiveSecurity) return true;
    if (Section == 0) return false;
    if (Section == 255) return true;
    if (Section <= 31) return (LiveSecurityState().Sections & (1u << Section)) == 0;
    return true;
}

bool CheckLiveSecurity(tIndicator32* Control, uint8_t Section, int32_t Screen) {
    if (LiveSecurityAllows(Section)) return true;
    auto& g = WarningFormsGlobals();
    // Repeated refusals share the pop-up that is already open, while the control is set back to 0
    // each time.
    if (!g.LiveSecurityWarning) {
        g.LiveSecurityWarning = ShowWarning("Live Security\r\nReturn to Setup state to enable this operation", Screen);
        g.LiveSecurityWarning->SetVarPointer(&g.LiveSecurityWarning);
    }
    if (Control) Control->SetValue(0);
    return false;
}

tListenerList<>& ConsoleLockChanged() {
    static tListenerList<> l("console lock changed");
    return l;
}

[[maybe_unused]] const bool WarningFormsResetRegistered = RegisterUnitReset("WarningForms", [] {
    ResetWarningFormsGlobals();
    ConsoleLockChanged().Clear();
});

} // namespace zx
