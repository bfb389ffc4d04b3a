/*
 * Implements forms, the application object and the screen queries on top of Qt widgets. A form
 * starts as a hidden window of its own; changes to its style go through ApplyWindowFlags, and
 * SetVisible places it, shows it and hands out the focus. Run and ShowModal each loop over the
 * main-thread queue and Qt's events, the first until Terminate, the second until a modal result is
 * set. Event handlers may free the form they run on, so code that continues after one checks an
 * alive token first.
 */
#include "platform/widgets/Forms.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <csignal>

#include "platform/widgets/Dialogs.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "platform/widgets/WidgetBridge_p.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Works in double, so the product cannot overflow 32 bits, and rounds halves away from zero: 13 *
// 3 / 2 gives 20, -13 gives -20. A zero divisor leaves the value unchanged.
int32_t MulDiv(int32_t V, int32_t M, int32_t D) {
    if (D == 0) return V;
    return int32_t(std::lround(double(V) * M / D));
}

} // namespace

// ==== Forms ====

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    FComponentState |= csLoading;
    // Calls the base version directly: the form's own SetVisible would go on to placement, window
    // flags and the show and hide events.
    TControl::SetVisible(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    MakeTopLevel(true);
    SetBounds(0, 0, 320, 240);
    // Has to follow MakeTopLevel, since it does nothing for a form that is not top level.
    ApplyWindowFlags();
}

TCustomForm::~TCustomForm() = default;

void TCustomForm::BeforeDestruction() {
    // The flag makes OnDestroy run once at most. It runs here and not in the destructor, while
    // derived parts of the form are still whole.
    if (!FDestroyed) {
        FDestroyed = true;
        DoDestroy();
    }
    // Without this the application would keep a pointer to a form that is gone.
    if (Application().MainForm() == this) Application().SetMainForm(nullptr);
    TWinControl::BeforeDestruction();
}

// The components are told first, then the form, then OnCreate runs, so its handler finds
// everything loaded.
void TCustomForm::FinishCreate() {
    for (int32_t i = 0; i < ComponentCount(); ++i) Components(i)->Loaded();
    Loaded();
    DoCreate();
}

void TCustomForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
    if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

void TCustomForm::SetParent(TWinControl* AParent) {
    TWinControl::SetParent(AParent);
    // Inside a parent the window flags no longer hold. Forgetting them makes ApplyWindowFlags set
    // them afresh when the form becomes a window again.
    if (AParent) FFlagsApplied = false;
    if (!AParent && !IsTopLevel()) {
        MakeTopLevel(true);
        ApplyWindowFlags();
    }
}

void TCustomForm::SetCaption(const std::string& Value) {
    TWinControl::SetCaption(Value);
    if (QWidget* w = TWidgetBridge::WidgetOf(*this)) w->setWindowTitle(ToQString(Value));
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    // An unchanged value stops here, because applying new flags takes the window down and puts it
    // up again.
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (Value == FFormStyle) return;
    FFormStyle = Value;
    ApplyWindowFlags();
}

void TCustomForm::SetAlphaBlend(bool Value) {
    FAlphaBlend = Value;
    ApplyWindowFlags();
}

void TCustomForm::SetAlphaBlendValue(uint8_t Value) {
    FAlphaBlendValue = Value;
    // Qt wants an opacity from 0 to 1: 51 gives 0.2, 255 is opaque. With blending off the value is
    // only remembered.
    if (QWidget* w = TWidgetBridge::WidgetOf(*this); w && IsTopLevel())
        w->setWindowOpacity(FAlphaBlend ? FAlphaBlendValue / 255.0 : 1.0);
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    BorderIcons = Value;
    ApplyWindowFlags();
}

// The token expires with the control, so a control freed in the meantime reads as null and the
// stale pointer is not handed out.
TWinControl* TCustomForm::ActiveControl() const { return FActiveControlAlive.lock() ? FActiveControl : nullptr; }

void TCustomForm::SetActiveControl(TWinControl* Control) {
    FActiveControl = Control;
    FActiveControlAlive = Control ? Control->AliveToken() : std::weak_ptr<bool>();
    // The focus moves now only if the form is active. Otherwise the choice is just recorded, and
    // SetVisible uses it when the form is shown.
    if (Control && Control != this && Active() && Control->CanFocus() && !Control->Focused()) Control->SetFocus();
}

void TCustomForm::SetNoActivate(bool Value) {
    if (Value == FNoActivate) return;
    FNoActivate = Value;
    // The attribute keeps showing the window from activating it; the flag set by ApplyWindowFlags
    // keeps it from taking the focus later.
    if (QWidget* w = TWidgetBridge::WidgetOf(*this)) w->setAttribute(Qt::WA_ShowWithoutActivating, Value);
    ApplyWindowFlags();
}

// Translates border style, icons, form style and activation into Qt's window flags and rebuilds
// the window only when they differ from the last request. Opacity and title are set each time. A
// form inside a parent is left alone.
void TCustomForm::ApplyWindowFlags() {
    QWidget* w = TWidgetBridge::WidgetOf(*this);
    if (!w || !IsTopLevel()) return;
    Qt::WindowFlags flags = Qt::Window;
    switch (FBorderStyle) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        // Qt::Tool and Qt::Dialog include the window bit, so they replace the starting value
        // instead of adding to it.
        flags = Qt::Tool;
        break;
    case bsDialog:
        flags = Qt::Dialog;
        break;
    default:
        break;
    }
    // Without the full set of icons the window names the buttons it has: the system menu
    // brings the close button, minimise and maximise need the system menu and a plain window.
    constexpr TBorderIcons allIcons = biSystemMenu | biMinimize | biMaximize;
    // A bsSingle form with biSystemMenu | biMinimize gets a title, a system menu, a close and a
    // minimise button, but no maximise button. The same icons on a bsDialog form give no minimise
    // button.
    if (FBorderStyle != bsNone && (BorderIcons & allIcons) != allIcons) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (BorderIcons & biSystemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            const bool plain = FBorderStyle == bsSingle || FBorderStyle == bsSizeable;
            if (plain && (BorderIcons & biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
            if (plain && (BorderIcons & biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (FFormStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    if (FNoActivate) flags |= Qt::WindowDoesNotAcceptFocus;
    // Qt adds hints of its own to what it is given, so compare with what was last asked for.
    const uint32_t asked = uint32_t(flags.toInt());
    if (!FFlagsApplied || FAppliedFlags != asked || w->parentWidget() || !w->isWindow()) {
        FFlagsApplied = true;
        FAppliedFlags = asked;
        // setParent hides the widget even when the parent stays the same, so visibility is read
        // before it and restored after the bounds are set again.
        bool shown = w->isVisible();
        w->setParent(nullptr, flags);
        UpdateWindowBounds();
        if (shown) w->show();
    }
    w->setWindowOpacity(FAlphaBlend ? FAlphaBlendValue / 255.0 : 1.0);
    w->setWindowTitle(ToQString(Caption()));
}

void TCustomForm::PlaceOnFirstShow() {
    if (FShownOnce) return;
    // Set before the top-level test, so a first show inside a parent counts too and the form is
    // not moved by a later one.
    FShownOnce = true;
    if (!IsTopLevel()) return;
    TRect area;
    switch (Position) {
    case poScreenCenter:
    case poDesktopCenter:
        area = Monitor(0).Bounds;
        break;
    case poMainFormCenter:
        // Without another form to centre on, area stays empty and the form keeps its bounds.
        if (TCustomForm* m = Application().MainForm(); m && m != this) area = m->BoundsRect();
        break;
    case poOwnerFormCenter:
        if (auto* o = dynamic_cast<TCustomForm*>(Owner()); o && o != this) area = o->BoundsRect();
        break;
    default:
        break;
    }
    if (!area.IsEmpty())
        SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
}

// Showing places the form, refreshes the window, makes it visible, then runs OnShow and moves the
// focus. Hiding runs OnHide once the form is no longer visible. Setting the value it already has
// runs no event.
void TCustomForm::SetVisible(bool Value) {
    if (Value == VisibleFlag()) return;
    if (Value) {
        PlaceOnFirstShow();
        // Icons and limits written as fields since the last change reach the window now.
        ApplyWindowFlags();
        UpdateWindowBounds();
    }
    TWinControl::SetVisible(Value);
    if (!Value) {
        DoHide();
        return;
    }
    std::weak_ptr<bool> alive = AliveToken();
    DoShow();
    // OnShow may have freed or hidden the form; neither may be given the focus.
    if (!alive.lock() || !VisibleFlag()) return;
    // A window of its own is activated with the focus on its active control; a form inside
    // another window takes the focus only while that window is the active one.
    if (!IsTopLevel() && !Active()) return;
    if (TWinControl* active = ActiveControl(); active && active != this && active->CanFocus()) active->SetFocus();
}

// Shows the form and processes events until something sets FModalResult, then lets OnClose decide
// whether it really ends. A form that is already modal gives mrCancel at once, without a second
// loop.
int32_t TCustomForm::ShowModal() {
    Application().Initialize();
    if (Modal()) return mrCancel;
    // The form takes the mouse: a press that opened it ends here.
    CancelMousePress();
    std::weak_ptr<bool> alive = AliveToken();
    FModalResult = mrNone;
    ++FModalLevel;
    Show();
    TCloseAction action = caHide;
    for (;;) {
        // Queued work runs before the first wait, since processEvents may block until an event
        // arrives.
        MainThreadQueue().DrainTurn();
        // The token is tested before FModalResult, because an event or queued call may have freed
        // the form. In that case the result is mrCancel and no member is touched again.
        while (alive.lock() && FModalResult == mrNone) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            MainThreadQueue().DrainTurn();
        }
        if (!alive.lock()) return mrCancel;
        action = caHide;
        DoClose(action);
        if (!alive.lock()) return mrCancel;
        // caNone from OnClose keeps the form open: the result is cleared and the waiting starts
        // over.
        if (action != caNone) break;
        FModalResult = mrNone;
    }
    --FModalLevel;
    // Copied before Hide and Release, so the answer does not depend on what they run or free.
    int32_t result = FModalResult;
    Hide();
    if (action == caFree) Release();
    return result;
}

void TCustomForm::SetModalResult(int32_t Value) { FModalResult = Value; }

bool TCustomForm::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

void TCustomForm::Close() {
    if (Modal()) {
        // Only ends the wait in ShowModal, whose loop then runs OnClose. Running it here as well
        // would call the handler twice.
        SetModalResult(mrCancel);
        return;
    }
    // OnCloseQuery can refuse first, then OnClose picks the action. caNone leaves the form as it
    // is, and a form freed by its handler is not touched again.
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    std::weak_ptr<bool> alive = AliveToken();
    DoClose(action);
    if (!alive.lock() || action == caNone) return;
    if (Application().MainForm() == this) {
        // Closing the main form ends Run; the form is not hidden or released here.
        Application().Terminate();
        return;
    }
    Hide();
    if (action == caFree) Release();
}

// Scales the controls inside first, at every depth, then the form's own font and client area. With
// M = 3 and D = 2 a control 75 wide becomes 113. Equal factors or a zero divisor change nothing.
void TCustomForm::ScaleBy(int32_t M, int32_t D) {
    if (M == D || D == 0) return;
    std::function<void(TWinControl*)> walk = [&](TWinControl* parent) {
        for (int32_t i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            c->SetBounds(MulDiv(c->Left(), M, D), MulDiv(c->Top(), M, D), MulDiv(c->Width(), M, D),
                         MulDiv(c->Height(), M, D));
            // Controls that use their parent's font are left out, as their size is not their own
            // to set.
            if (!c->ParentFont()) c->Font().SetSize(MulDiv(c->Font().Size(), M, D));
            if (c->IsWindowed()) walk(static_cast<TWinControl*>(c));
        }
    };
    walk(this);
    Font().SetSize(MulDiv(Font().Size(), M, D));
    SetClientWidth(MulDiv(ClientWidth(), M, D));
    SetClientHeight(MulDiv(ClientHeight(), M, D));
}

bool TCustomForm::Active() const {
    QWidget* w = TWidgetBridge::WidgetOf(*this);
    return w && w->isActiveWindow();
}

int32_t TCustomForm::MonitorIndex() const {
    TPoint o = ClientOrigin();
    // The middle of the form decides, so a form lying across two screens belongs to the one under
    // its centre.
    return MonitorIndexAt({o.X + Width() / 2, o.Y + Height() / 2});
}

bool TWidgetBridge::CloseRequest(TWinControl& C) {
    // Close does whatever hiding or ending is needed, so the answer is false for forms and other
    // controls alike.
    if (auto* f = dynamic_cast<TCustomForm*>(&C)) f->Close();
    return false;
}

TWindowSystemState WindowSystemState(const TCustomForm& Form) {
    TWindowSystemState st;
    QWidget* w = TWidgetBridge::WidgetOf(Form);
    if (!w) return st;
    const QRect g = w->geometry();
    st.Bounds = Bounds(g.x(), g.y(), g.width(), g.height());
    st.MinWidth = w->minimumWidth();
    st.MinHeight = w->minimumHeight();
    // QWIDGETSIZE_MAX is Qt's value for a widget without a limit; it is reported as 0.
    st.MaxWidth = w->maximumWidth() >= QWIDGETSIZE_MAX ? 0 : w->maximumWidth();
    st.MaxHeight = w->maximumHeight() >= QWIDGETSIZE_MAX ? 0 : w->maximumHeight();
    const Qt::WindowFlags f = w->windowFlags();
    st.SystemMenu = f.testFlag(Qt::WindowSystemMenuHint);
    st.MinimizeButton = f.testFlag(Qt::WindowMinimizeButtonHint);
    st.MaximizeButton = f.testFlag(Qt::WindowMaximizeButtonHint);
    return st;
}

void WindowSystemResize(TCustomForm& Form, int32_t Width, int32_t Height) {
    QWidget* w = TWidgetBridge::WidgetOf(Form);
    if (!w) return;
    w->resize(Width, Height);
    // Delivers what the resize posted, so its effects are in place when the caller looks.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ==== Application ====

namespace {
TApplication* gApplication = nullptr;
} // namespace

// Applications stack: the newest one is current and remembers the one before it, which its
// destructor brings back.
TApplication::TApplication() : TComponent(nullptr), FPrevious(gApplication) { gApplication = this; }

TApplication::~TApplication() {
    // Owned components go while this application is still the current one, because a form being
    // destroyed asks Application() for the main form.
    DestroyComponents();
    if (gApplication == this) gApplication = FPrevious;
}

TApplication& Application() {
    if (!gApplication) {
        // The constructor sets gApplication itself, so the static object only has to exist. It is
        // made on the first call that finds no application.
        static TApplication ownerless;
        (void)ownerless;
    }
    return *gApplication;
}

namespace {
// A form left open from before would stay the main form (the first form made becomes it) and
// own what the next forms open. Its owner frees it; only the main-form role goes.
[[maybe_unused]] const bool ApplicationResetRegistered = RegisterUnitReset(
    "Application",
    [] {
        if (gApplication) gApplication->SetMainForm(nullptr);
    },
    tResetPhase::Windows);
} // namespace

void TApplication::Initialize() {
    if (FInitialized) return;
    // Set before the work below, so a call that comes back here while it runs returns at once.
    FInitialized = true;
    // A file that outgrows the process's size limit fails its write (EFBIG), which the writer
    // reports and cleans up after, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    EnsureQtApplication();
    // A queued call runs on the thread of qApp, whichever thread asked for the wakeup. It also
    // ends a wait in processEvents, so Run and ShowModal notice new work.
    MainThreadQueue().SetWakeup([] {
        QMetaObject::invokeMethod(
            qApp, [] { CalledByToolkit([] { MainThreadQueue().DrainTurn(); }, ReportOutOfMemory); }, Qt::QueuedConnection);
    });
    // Messages go to whichever form is the main form when they are handled; without one they are
    // dropped.
    MainThreadQueue().SetMessageHandler([](uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
        if (TCustomForm* f = Application().MainForm()) f->Perform(Msg, WParam, LParam);
    });
    InstallAttentionBox();
}

void TApplication::Run() {
    Initialize();
    // Cleared on each start, so a Terminate from before Run has no effect on it.
    FTerminated = false;
    while (!FTerminated) {
        MainThreadQueue().DrainTurn();
        // processEvents called from a hand-written loop does not carry out deleteLater, so those
        // deletions are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Queued work may have called Terminate; without this test the loop could block once more
        // waiting for an event.
        if (FTerminated) break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Handles what is pending and returns without waiting, for use inside long work.
void TApplication::ProcessMessages() {
    Initialize();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    MainThreadQueue().Drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::Terminate() {
    FTerminated = true;
    // The empty queued call does nothing itself; it wakes a waiting processEvents so that Run sees
    // the flag.
    if (QCoreApplication::instance()) QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
}

bool TApplication::Active() const { return QCoreApplication::instance() && QApplication::activeWindow() != nullptr; }

// ==== Screen ====

namespace {

TRect ToRect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

// Kept apart from Qt's cursor, because several values can share the arrow and could not be read
// back from it.
TCursor gScreenCursor = crDefault;

Qt::CursorShape ShapeOf(TCursor C) {
    switch (C) {
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    // Qt names diagonals by their slash: BDiag runs from bottom left to top right, FDiag from top
    // left to bottom right.
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

int32_t MonitorCount() {
    EnsureQtApplication();
    return int32_t(QGuiApplication::screens().size());
}

TMonitorInfo Monitor(int32_t Index) {
    EnsureQtApplication();
    auto screens = QGuiApplication::screens();
    // An index out of range means the first screen. The empty test must come before the access, as
    // 0 is out of range too when there are no screens.
    if (Index < 0 || Index >= screens.size()) Index = 0;
    if (screens.isEmpty()) return {};
    QScreen* s = screens[Index];
    return {ToRect(s->geometry()), ToRect(s->availableGeometry()), s == QGuiApplication::primaryScreen()};
}

int32_t MonitorIndexAt(TPoint P) {
    EnsureQtApplication();
    auto screens = QGuiApplication::screens();
    for (int32_t i = 0; i < screens.size(); ++i)
        if (screens[i]->geometry().contains(QPoint(P.X, P.Y))) return i;
    // A point on no screen, such as in a gap between two, goes to the primary screen.
    for (int32_t i = 0; i < screens.size(); ++i)
        if (screens[i] == QGuiApplication::primaryScreen()) return i;
    return 0;
}

TRect DesktopRect() {
    EnsureQtApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    // The virtual geometry spans all the screens: two of 1920 by 1080 side by side give 3840 by
    // 1080.
    return s ? ToRect(s->virtualGeometry()) : TRect{};
}

// Measures the screen holding the point (0, 0), or the primary one when none does.
int32_t ScreenWidth() { return Monitor(MonitorIndexAt({0, 0})).Bounds.Width(); }

int32_t ScreenHeight() { return Monitor(MonitorIndexAt({0, 0})).Bounds.Height(); }

int32_t ScreenColourDepth() {
    EnsureQtApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen a depth of 32 is reported, and 96 pixels per inch below, so callers get
    // usable numbers.
    return s ? s->depth() : 32;
}

int32_t ScreenPixelsPerInch() {
    EnsureQtApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? int32_t(std::lround(s->logicalDotsPerInch())) : 96;
}

TPoint GetCursorPos() {
    EnsureQtApplication();
    QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void SetCursorPos(TPoint P) {
    EnsureQtApplication();
    QCursor::setPos(P.X, P.Y);
}

void SetScreenCursor(TCursor Cursor) {
    EnsureQtApplication();
    // Qt stacks override cursors, so the old ones are all taken off first and each call replaces
    // the last instead of nesting. crDefault puts none back, which lets the widgets' own cursors
    // show.
    gScreenCursor = Cursor;
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (Cursor != crDefault) QApplication::setOverrideCursor(QCursor(ShapeOf(Cursor)));
}

TCursor ScreenCursor() { return gScreenCursor; }

} // namespace zx
