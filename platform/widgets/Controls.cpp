/*
 * Puts a tree of controls on top of Qt. A windowed control owns a Qt widget, while a window-less
 * one lives in its parent's client area and is drawn onto the parent's surface. Qt events enter
 * through ZxWidget, go to TWidgetBridge, and come out as calls or messages to the control under
 * the point or holding the capture. Painting runs the other way: invalidation gathers a dirty
 * rectangle, PaintRegion draws it into an in-memory surface, and the paint event copies that
 * surface to the screen. Handles, capture and touch pointers sit in one shared state. Handlers may
 * destroy the control they serve, so the routing code checks a token or guarded pointer before
 * going on.
 */
#include "platform/widgets/Controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextEdit>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "platform/widgets/Forms.h"
#include "platform/MainThread.h"
#include "platform/widgets/WidgetBridge_p.h"

namespace zx {

// ==== Program-wide window state (main thread only) ====

namespace {

// The control pointers here are borrowed. A window enters Windows in its constructor and leaves
// first thing in its destructor, so a handle kept too long finds nothing instead of a dead object.
// NextHandle only counts up, so a handle is not given back for reuse when its window goes.
struct TWindowState {
    std::unordered_map<THandle, TWinControl*> Windows;
    THandle NextHandle = 1;
    // Borrowed as well: removal from a parent, BeforeDestruction and the TControl destructor each
    // clear it when it points at the control concerned.
    TControl* Capture = nullptr;
    // The press that set the capture: its button and point in the capturing control.
    TMouseButton PressButton = mbLeft;
    TPoint PressPoint;
    // The latest report for each pointer id. Touch stores it before sending the message, so a
    // handler can ask GetPointerInfo for the very event it is handling. Entries stay after the
    // finger is lifted.
    std::unordered_map<uint32_t, TPointerInfo> Pointers;
    // The widget on which each touch began. QPointer turns null only when Qt really deletes the
    // widget, which is deferred, so the window's destructor nulls its entries itself.
    std::unordered_map<uint32_t, QPointer<QWidget>> TouchGrabs;
};

TWindowState& State() {
    static TWindowState s;
    return s;
}

} // namespace

// Info is left as it was when the id has not been seen.
bool GetPointerInfo(uint32_t PointerId, TPointerInfo& Info) {
    auto it = State().Pointers.find(PointerId);
    if (it == State().Pointers.end()) return false;
    Info = it->second;
    return true;
}

QWidget* TouchGrabber(uint32_t PointerId) {
    auto it = State().TouchGrabs.find(PointerId);
    return it == State().TouchGrabs.end() ? nullptr : it->second.data();
}

// Carries the handle, not the control, and looks it up only when the queue runs the call: a window
// destroyed in between makes the message vanish quietly. WParam and LParam travel as plain
// numbers, so anything they point at has to live until then.
bool PostMessage(THandle Window, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
    return MainThreadQueue().Post([Window, Msg, WParam, LParam] {
        if (TWinControl* c = FindControl(Window)) c->Perform(Msg, WParam, LParam);
    });
}

// Runs the handler before returning, unlike PostMessage. An unknown handle gives 0, which cannot
// be told from a handler's own 0.
intptr_t SendMessage(THandle Window, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
    TWinControl* c = FindControl(Window);
    return c ? c->Perform(Msg, WParam, LParam) : 0;
}

TWinControl* FindControl(THandle Window) {
    auto it = State().Windows.find(Window);
    return it == State().Windows.end() ? nullptr : it->second;
}

// Qt names the widget under the point, and the registry is then searched for the control that owns
// it. A top-level Qt window that belongs to no control gives null.
TWinControl* FindTopLevelWindowAt(TPoint Screen) {
    EnsureQtApplication();
    const QPoint global(Screen.X, Screen.Y);
    QWidget* top = QApplication::topLevelAt(global);
    if (!top) {
        // Without a window manager the stacking order is unknown: the last shown wins.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->geometry().contains(global)) top = w;
    }
    if (!top) return nullptr;
    for (const auto& [handle, control] : State().Windows)
        if (TWidgetBridge::WidgetOf(*control) == top) return control;
    return nullptr;
}

TControl* GetCaptureControl() { return State().Capture; }

void SetCaptureControl(TControl* Control) { State().Capture = Control; }

// Ends a press as if the button had been let go where it went down, but without a Click. The
// capture is cleared before MouseUp runs, so a handler that calls this again finds nothing to do,
// and a capture it sets itself survives.
void CancelMousePress() {
    TWindowState& s = State();
    TControl* pressed = s.Capture;
    if (!pressed) return;
    s.Capture = nullptr;
    pressed->MouseUp(s.PressButton, 0, s.PressPoint.X, s.PressPoint.Y);
}

// Handed out by reference so that callers can change the count; ShiftKeyDown treats a count above
// 0 as Shift held, whatever Qt reports.
int& HeldShiftKeys() {
    static int held = 0;
    return held;
}

bool ShiftKeyDown() {
    EnsureQtApplication();
    return HeldShiftKeys() > 0 || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
}

namespace {

// The shift state of the mouse or touch event being handled, and 0 outside such events.
// CtrlKeyDown reads it beside Qt's own keyboard state.
TShiftState& InputShiftInHand() {
    static TShiftState shift = 0;
    return shift;
}

// The modifiers of a mouse event while its handlers run (events sent straight to a widget do not
// reach the application's idea of the keyboard).
class TInputShiftScope {
public:
    // Saves the value it replaces, so an event handled inside another one's handler puts the outer
    // event's modifiers back when it ends.
    explicit TInputShiftScope(TShiftState Shift) : FSaved(InputShiftInHand()) { InputShiftInHand() = Shift; }
    ~TInputShiftScope() { InputShiftInHand() = FSaved; }
    TInputShiftScope(const TInputShiftScope&) = delete;
    TInputShiftScope& operator=(const TInputShiftScope&) = delete;

private:
    TShiftState FSaved;
};

} // namespace

bool CtrlKeyDown() {
    EnsureQtApplication();
    return (InputShiftInHand() & ssCtrl) != 0 || (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
}

// Walks to the root and keeps the last windowed control met. A window with no parent gives itself;
// a window-less control with no parent gives null.
TWinControl* TopLevelOf(TControl* C) {
    TWinControl* top = nullptr;
    for (TControl* c = C; c; c = c->Parent())
        if (c->IsWindowed()) top = static_cast<TWinControl*>(c);
    return top;
}

namespace {

// The window system off screen keeps no stacking order of top-level windows.
void RaiseWindow(QWidget* W) {
    if (W->isWindow() && QGuiApplication::platformName() == "offscreen") return;
    W->raise();
}

} // namespace

// ==== Controls ====

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // Tells a font set on this control from one taken over from the parent. The first kind clears
    // FParentFont, so later changes of the parent's font pass this control by; FTakingParentFont
    // marks the second kind and keeps the link.
    FFont.OnChange = [this] {
        if (!FTakingParentFont) FParentFont = false;
        FontChanged();
    };
}

// After BeforeDestruction has run, both tests find nothing left to do. Otherwise the control is
// unlinked here, so that neither the parent nor the capture keeps a pointer to it.
TControl::~TControl() {
    if (State().Capture == this) State().Capture = nullptr;
    if (FParent) FParent->RemoveControl(this);
}

// Detaches through SetParent while the object is still whole, so that a derived class's override
// runs too; in the destructor it no longer would.
void TControl::BeforeDestruction() {
    TComponent::BeforeDestruction();
    if (FParent) SetParent(nullptr);
    if (State().Capture == this) State().Capture = nullptr;
}

// The first Invalidate has to come before the removal, since it marks the old place through
// FParent. The last one marks the new place, once the new parent is linked. A control that follows
// its parent's font takes the new one in between.
void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent || AParent == this) return;
    if (FParent) {
        Invalidate();
        FParent->RemoveControl(this);
    }
    if (AParent) {
        AParent->InsertControl(this);
        if (FParentFont) TakeParentFont();
    }
    Invalidate();
}

TCustomForm* TControl::ParentForm() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (auto* f = dynamic_cast<const TCustomForm*>(c)) return const_cast<TCustomForm*>(f);
    return nullptr;
}

// Limits of 0 or less mean no limit. The maximum is applied before the minimum, so the minimum
// wins when they clash: with a maximum of 50 and a minimum of 80, a width of 100 becomes 50 and
// then 80. Negative sizes end as 0.
void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    if (Constraints.MaxWidth > 0 && AWidth > Constraints.MaxWidth) AWidth = Constraints.MaxWidth;
    if (Constraints.MinWidth > 0 && AWidth < Constraints.MinWidth) AWidth = Constraints.MinWidth;
    if (Constraints.MaxHeight > 0 && AHeight > Constraints.MaxHeight) AHeight = Constraints.MaxHeight;
    if (Constraints.MinHeight > 0 && AHeight < Constraints.MinHeight) AHeight = Constraints.MinHeight;
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    // Remembers the bounds asked for, after the limits, even if nothing moves. Moves made by
    // anchoring are left out, so FExplicit keeps the last bounds that were set directly.
    if (!FAnchoring) FExplicit = Bounds(ALeft, ATop, AWidth, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    TRect oldClient = ClientRect();
    // A window-less control is drawn on its parent's surface, so its old place must be marked
    // before the fields change, or its picture would stay behind there.
    if (!IsWindowed()) Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateWindowBounds();
    Invalidate();
    TRect newClient = ClientRect();
    // The children are moved by the difference between the old and new client sizes, which is why
    // the old rectangle was read before the fields changed.
    if (IsWindowed() && (oldClient.Width() != newClient.Width() || oldClient.Height() != newClient.Height()))
        static_cast<TWinControl*>(this)->AnchorChildren(oldClient.Width(), oldClient.Height());
    if (!(FComponentState & csLoading)) Resize();
}

// SetBounds returns early when the present size already fits, so the window is updated separately;
// otherwise new limits would not reach the window system.
void TControl::SetConstraints(const TSizeConstraints& Value) {
    Constraints = Value;
    SetBounds(FLeft, FTop, FWidth, FHeight);
    UpdateWindowBounds();
}

// The parent's way to move a child when its own size changes: the same as SetBounds, but FExplicit
// stays as it was.
void TControl::AnchoredSetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    FAnchoring = true;
    SetBounds(ALeft, ATop, AWidth, AHeight);
    FAnchoring = false;
}

// Adds back whatever the frame takes. With a width of 100 and a client width of 96, asking for 50
// sets the width to 100 - 96 + 50 = 54.
void TControl::SetClientWidth(int32_t Value) { SetWidth(FWidth - ClientWidth() + Value); }

void TControl::SetClientHeight(int32_t Value) { SetHeight(FHeight - ClientHeight() + Value); }

// TControl::Invalidate does nothing for a hidden control, so hiding has to mark the area before
// the flag changes and showing has to mark it after.
void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    if (!Value) Invalidate();
    FVisible = Value;
    UpdateWindowVisible();
    Invalidate();
}

// Looks only at the flags from here up to the root. It does not ask whether the root's window is
// really on screen.
bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->FVisible) return false;
    return true;
}

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    UpdateWindowEnabled();
    Invalidate();
}

void TControl::SetColor(uint32_t Value) {
    if (FColor == Value) return;
    FColor = Value;
    Invalidate();
}

// Without a parent only the wish is kept; SetParent fetches the font once there is one.
void TControl::SetParentFont(bool Value) {
    FParentFont = Value;
    if (Value && FParent) TakeParentFont();
}

// Callers make sure FParent is set. The flag is raised around Assign so that the OnChange hook
// does not take the inherited font for one of the control's own and cut the link.
void TControl::TakeParentFont() {
    FTakingParentFont = true;
    FFont.Assign(FParent->Font());
    FTakingParentFont = false;
}

void TControl::SetCaption(const std::string& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    TextChanged();
}

void TControl::FontChanged() { Invalidate(); }

void TControl::TextChanged() { Invalidate(); }

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// A window-less control has no surface of its own, so it marks its rectangle in the parent's
// client area.
void TControl::Invalidate() {
    if (FParent && FVisible) FParent->InvalidateRect(BoundsRect());
}

// Marks and paints at once. For a window-less control the parent paints, together with anything
// else it already had marked. Update, by contrast, marks nothing new and only paints what is
// pending.
void TControl::Repaint() {
    if (IsWindowed()) {
        auto* w = static_cast<TWinControl*>(this);
        w->Invalidate();
        w->PaintNow();
    } else if (FParent && FVisible) {
        FParent->RepaintRect(BoundsRect());
    }
}

void TControl::Update() {
    if (IsWindowed()) static_cast<TWinControl*>(this)->PaintNow();
    else if (FParent) FParent->PaintNow();
}

// The lists run from back to front: painting goes forward through them and hit testing backward.
// Rotating moves this control to the end and keeps the order of the rest, so A in [A, B, C] gives
// [B, C, A]. Windows and window-less controls have separate lists because child widgets lie above
// the surface the others are drawn on.
void TControl::BringToFront() {
    if (FParent) {
        auto& list = FParent->FControls;
        auto& wins = FParent->FWinControls;
        if (IsWindowed()) {
            auto it = std::find(wins.begin(), wins.end(), this);
            if (it != wins.end()) std::rotate(it, it + 1, wins.end());
        } else {
            auto it = std::find(list.begin(), list.end(), this);
            if (it != list.end()) std::rotate(it, it + 1, list.end());
        }
    }
    if (IsWindowed()) {
        if (QWidget* w = TWidgetBridge::WidgetOf(*static_cast<TWinControl*>(this))) RaiseWindow(w);
    }
    Invalidate();
}

// The mirror of BringToFront: C in [A, B, C] gives [C, A, B].
void TControl::SendToBack() {
    if (FParent) {
        auto& list = FParent->FControls;
        auto& wins = FParent->FWinControls;
        if (IsWindowed()) {
            auto it = std::find(wins.begin(), wins.end(), this);
            if (it != wins.end()) std::rotate(wins.begin(), it, it + 1);
        } else {
            auto it = std::find(list.begin(), list.end(), this);
            if (it != list.end()) std::rotate(list.begin(), it, it + 1);
        }
    }
    if (IsWindowed()) {
        if (QWidget* w = TWidgetBridge::WidgetOf(*static_cast<TWinControl*>(this))) w->lower();
    }
    Invalidate();
}

// Adds up positions through the parents until a window supplies its own origin. The two
// conversions below only add or subtract this point.
TPoint TControl::ClientOrigin() const {
    if (!FParent) return {FLeft, FTop};
    TPoint p = FParent->ClientOrigin();
    return {p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint P) const {
    TPoint o = ClientOrigin();
    return {P.X + o.X, P.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint P) const {
    TPoint o = ClientOrigin();
    return {P.X - o.X, P.Y - o.Y};
}

// Calls the handler directly, past the message queue. Result starts at 0, so a message that
// nothing answers returns 0.
intptr_t TControl::Perform(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
    TMessage m{Msg, WParam, LParam, 0};
    WndProc(m);
    return m.Result;
}

// An empty handler removes the entry instead of storing it. Touch, Wheel and ContextMenu use
// HasMessageHandler to decide whether a control wants an event, so a leftover empty entry would
// claim events nobody handles.
void TControl::SetMessageHandler(uint32_t Msg, TWindowMessageHandler Handler) {
    if (Handler) FHandlers[Msg] = std::move(Handler);
    else FHandlers.erase(Msg);
}

bool TControl::HasMessageHandler(uint32_t Msg) const { return FHandlers.count(Msg) != 0; }

// A registered handler takes the message completely; DefaultHandler sees only messages without
// one.
void TControl::WndProc(TMessage& Message) {
    auto it = FHandlers.find(Message.Msg);
    if (it == FHandlers.end()) {
        DefaultHandler(Message);
        return;
    }
    TWindowMessageHandler handler = it->second;   // the handler may replace itself
    handler(Message);
}

void TControl::DefaultHandler(TMessage& /*Message*/) {}

// Letting go affects only this control's own capture; one held by another control stays.
void TControl::SetMouseCapture(bool Value) {
    if (Value) SetCaptureControl(this);
    else if (GetCaptureControl() == this) SetCaptureControl(nullptr);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::PaintControl(TCanvas& /*ContainerCanvas*/) {}

// FCanvas is borrowed from the container. PaintRegion has already clipped it to this control's
// bounds but leaves the origin at the parent's client area, so drawing co-ordinates are the
// parent's, not relative to this control.
void TGraphicControl::PaintControl(TCanvas& ContainerCanvas) {
    FCanvas = &ContainerCanvas;
    Paint();
}

// ==== Widgets ====

namespace {

// What every widget of ours knows: the control it serves (cleared when the control goes).
class ZxHost {
public:
    // The widget can outlive its control, because it is deleted later by Qt's event loop. That is
    // why the event handlers test this pointer first.
    TWinControl* Control = nullptr;
};

// Puts the control's handlers in front of those of a Qt widget class. Control code runs inside
// CalledByToolkit, and events the control does not take go on to Base. The widget starts without a
// parent; TWinControl::SetParent places it.
template <class Base>
class ZxWidget final : public Base, public ZxHost {
public:
    explicit ZxWidget(TWinControl* C) : Base(nullptr) { Control = C; }

protected:
    bool Custom() const { return Control && TWidgetBridge::IsCustom(*Control); }

    // Where a consumed flag starts as true, a call that breaks off before setting it counts as
    // consumed, so the event is not handled a second time by Qt. A touch that is not consumed goes
    // to Base, and Qt can then make mouse events of it.
    bool event(QEvent* e) override {
        if (!Control) return Base::event(e);
        switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        {
            bool consumed = true;
            CalledByToolkit([&] { consumed = TWidgetBridge::Touch(*Control, this, static_cast<QTouchEvent*>(e)); },
                            ReportOutOfMemory);
            if (consumed) return true;
            break;
        }
        case QEvent::Wheel: {
            bool consumed = true;
            CalledByToolkit([&] { consumed = TWidgetBridge::Wheel(*Control, static_cast<QWheelEvent*>(e)); },
                            ReportOutOfMemory);
            if (consumed) return true;
            break;
        }
        // Qt uses Tab and Backtab to move the focus before keyPressEvent would see them. A control
        // that wants them therefore gets keyPressEvent called from here, and the event stops.
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            bool wanted = false;
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
                CalledByToolkit([&] { wanted = TWidgetBridge::WantsKey(*Control, k); }, ReportOutOfMemory);
            if (wanted) {
                keyPressEvent(k);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return Base::event(e);
    }

    void paintEvent(QPaintEvent* e) override {
        if (Custom()) TWidgetBridge::Paint(*Control, this, e);
        else Base::paintEvent(e);
    }

    // Runs a mouse handler and tells whether the event is finished with. Custom windows end it
    // here; an edit, memo or check box returns false so that Qt's own behaviour, such as placing
    // the caret, follows. Whether the window is custom is read beforehand, and the QPointer is
    // checked afterwards, because the handler may have destroyed the control or the widget.
    template <class F>
    bool Route(QMouseEvent* e, F Call) {
        if (!Control) return false;
        bool custom = Custom();
        QPointer<QWidget> self(this);
        // A press that ran out of memory is done with: said so, it goes no further.
        CalledByToolkit(Call, ReportOutOfMemory);
        if (!self) return true;
        if (custom) e->accept();
        return custom;
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (!Route(e, [&] { TWidgetBridge::MousePress(*Control, e, false); })) Base::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!Route(e, [&] { TWidgetBridge::MousePress(*Control, e, true); })) Base::mouseDoubleClickEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!Route(e, [&] { TWidgetBridge::MouseMove(*Control, e); })) Base::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!Route(e, [&] { TWidgetBridge::MouseRelease(*Control, e); })) Base::mouseReleaseEvent(e);
    }

    // Edits and memos pass unconsumed keys on to Base, which does the typing. A custom window
    // accepts the key even if unused, because Qt would otherwise offer it to the parent widget.
    void keyPressEvent(QKeyEvent* e) override {
        if (Control) {
            bool custom = Custom();
            QPointer<QWidget> self(this);
            bool consumed = true;
            CalledByToolkit([&] { consumed = TWidgetBridge::Key(*Control, e); }, ReportOutOfMemory);
            if (!self) return;
            if (consumed || custom) {
                e->accept();
                return;
            }
        }
        Base::keyPressEvent(e);
    }

    // Focus that comes or goes because the whole window was activated, or a popup opened or
    // closed, is not reported. OnEnter and OnExit thus keep to moves of the focus between
    // controls.
    void focusInEvent(QFocusEvent* e) override {
        Base::focusInEvent(e);
        if (Control && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
            CalledByToolkit([&] { TWidgetBridge::FocusIn(*Control); }, ReportOutOfMemory);
    }
    void focusOutEvent(QFocusEvent* e) override {
        Base::focusOutEvent(e);
        if (Control && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
            CalledByToolkit([&] { TWidgetBridge::FocusOut(*Control); }, ReportOutOfMemory);
    }
    void resizeEvent(QResizeEvent* e) override {
        Base::resizeEvent(e);
        if (Control) CalledByToolkit([&] { TWidgetBridge::Geometry(*Control, this); }, ReportOutOfMemory);
    }
    void moveEvent(QMoveEvent* e) override {
        Base::moveEvent(e);
        if (Control) CalledByToolkit([&] { TWidgetBridge::Geometry(*Control, this); }, ReportOutOfMemory);
    }
    // Ignoring the event keeps Qt from closing the window; what happens next is up to
    // CloseRequest.
    void closeEvent(QCloseEvent* e) override {
        if (!Control) {
            Base::closeEvent(e);
            return;
        }
        e->ignore();
        CalledByToolkit([&] { TWidgetBridge::CloseRequest(*Control); }, ReportOutOfMemory);
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        bool shown = false;
        if (Control) CalledByToolkit([&] { shown = TWidgetBridge::ContextMenu(*Control); }, ReportOutOfMemory);
        if (shown) {
            e->accept();
            return;
        }
        Base::contextMenuEvent(e);
    }
};

// Kind is the number chosen in the TWinControl constructor, with 0 falling to the default. The
// signal connections name the widget as their context, so they end with it, and the lambdas still
// test Control because it may go first.
QWidget* CreateWidget(TWinControl* C, int Kind) {
    switch (Kind) {
    case 1: {
        auto* w = new ZxWidget<QLineEdit>(C);
        QObject::connect(w, &QLineEdit::textChanged, w, [w](const QString&) {
            if (w->Control) CalledByToolkit([w] { TWidgetBridge::TextEdited(*w->Control); }, ReportOutOfMemory);
        });
        return w;
    }
    case 2: {
        auto* w = new ZxWidget<QTextEdit>(C);
        w->setAcceptRichText(false);
        return w;
    }
    case 3: {
        auto* w = new ZxWidget<QCheckBox>(C);
        // Only the person's clicks: a tick set by the program fires nothing.
        QObject::connect(w, &QCheckBox::clicked, w, [w](bool) {
            if (w->Control) CalledByToolkit([w] { w->Control->Click(); }, ReportOutOfMemory);
        });
        return w;
    }
    default: {
        auto* w = new ZxWidget<QWidget>(C);
        // The paint event covers the exposed area from the surface, so Qt need not clear it first.
        // Touch events and moves without a pressed button arrive only when asked for, and NoFocus
        // keeps a click or Tab from moving the focus here by itself.
        w->setAttribute(Qt::WA_OpaquePaintEvent);
        w->setAttribute(Qt::WA_NoSystemBackground);
        w->setAttribute(Qt::WA_AcceptTouchEvents);
        w->setMouseTracking(true);
        w->setFocusPolicy(Qt::NoFocus);
        return w;
    }
    }
}

// Buttons are those held after the event, as Qt reports them: at a press the new button is
// included, at a release the one let go is not.
TShiftState ShiftOf(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons) {
    TShiftState s = 0;
    if (Mods & Qt::ShiftModifier) s |= ssShift;
    if (Mods & Qt::AltModifier) s |= ssAlt;
    if (Mods & Qt::ControlModifier) s |= ssCtrl;
    if (Buttons & Qt::LeftButton) s |= ssLeft;
    if (Buttons & Qt::RightButton) s |= ssRight;
    if (Buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

TMouseButton ButtonOf(Qt::MouseButton B) {
    if (B == Qt::RightButton) return mbRight;
    if (B == Qt::MiddleButton) return mbMiddle;
    return mbLeft;
}

// The point of a mouse event in the control's client co-ordinates.
TPoint ClientPointOf(TWinControl& C, QMouseEvent* E) {
    // The widget includes the border, the client area does not. With a border of 2, widget point
    // (10, 10) is client point (8, 8), and a point on the left or top border comes out negative.
    QPoint p = E->position().toPoint();
    return {p.x() - C.BorderWidth(), p.y() - C.BorderWidth()};
}

// Does the capture belong to this window (the window itself or one of its window-less controls)?
bool CaptureIn(TWinControl& C, TControl* Capture) {
    return Capture && (Capture == &C || (!Capture->IsWindowed() && Capture->Parent() == &C));
}

// Works for the window itself and for its direct window-less children. For a child at (10, 15),
// client point (30, 40) becomes (20, 25).
TPoint RelativeTo(TWinControl& C, TControl* Target, TPoint P) {
    if (Target == &C) return P;
    return {P.X - Target->Left(), P.Y - Target->Top()};
}

} // namespace

TWinControl::TWinControl(TComponent* AOwner) : TWinControl(AOwner, TWindowKind::Custom) {}

TWinControl::TWinControl(TComponent* AOwner, TWindowKind Kind) : TControl(AOwner), FImpl(std::make_unique<TWinImpl>()) {
    EnsureQtApplication();
    FImpl->Kind = Kind;
    FImpl->Widget = CreateWidget(this, Kind == TWindowKind::Edit       ? 1
                                      : Kind == TWindowKind::Memo     ? 2
                                      : Kind == TWindowKind::CheckBox ? 3
                                                                      : 0);
    // An explicit hide also keeps Qt from showing the widget together with its parent; from here
    // on UpdateWindowVisible decides.
    FImpl->Widget->hide();
    FImpl->Canvas.SetTarget(&FImpl->Surface);
    // Drawing done outside a paint pass is sent on to the screen by asking for an update of the
    // changed part. During a pass this is left out, since the caller presents the painted region.
    FImpl->Canvas.OnChanged = [this](const TRect& R) {
        if (!FImpl->Painting && FImpl->Widget) FImpl->Widget->update(QRect(R.Left, R.Top, R.Width(), R.Height()));
    };
    FHandle = State().NextHandle++;
    State().Windows[FHandle] = this;
}

// The handle goes first, so a message still in the queue finds no window. Children are detached
// from copies of the lists, which the removal itself changes. Child windows go through SetParent
// so that their widgets leave this one; otherwise Qt would delete them along with it.
TWinControl::~TWinControl() {
    State().Windows.erase(FHandle);
    for (auto& g : State().TouchGrabs)
        if (g.second == FImpl->Widget) g.second = nullptr;
    for (TControl* c : std::vector<TControl*>(FControls)) RemoveControl(c);
    for (TWinControl* c : std::vector<TWinControl*>(FWinControls)) c->SetParent(nullptr);
    if (QWidget* w = FImpl->Widget.data()) {
        if (auto* host = dynamic_cast<ZxHost*>(w)) host->Control = nullptr;
        w->hide();
        w->setParent(nullptr);
        // The widget may be inside its own event handler right now.
        w->deleteLater();
    }
}

// Leaves the parent first and then lets the children go, while virtual calls still reach derived
// classes. The lists are copied because SetParent removes entries from them.
void TWinControl::BeforeDestruction() {
    TControl::BeforeDestruction();
    // Children that others own stay alive without a parent.
    for (TControl* c : std::vector<TControl*>(FControls)) c->SetParent(nullptr);
    for (TWinControl* c : std::vector<TWinControl*>(FWinControls)) c->SetParent(nullptr);
}

// Only links the two, with the newcomer in front of its siblings. Moving the widget and taking the
// font are SetParent's work.
void TWinControl::InsertControl(TControl* C) {
    if (C->IsWindowed()) FWinControls.push_back(static_cast<TWinControl*>(C));
    else FControls.push_back(C);
    C->FParent = this;
}

void TWinControl::RemoveControl(TControl* C) {
    if (C->IsWindowed()) std::erase(FWinControls, static_cast<TWinControl*>(C));
    else std::erase(FControls, C);
    if (State().Capture == C) State().Capture = nullptr;
    C->FParent = nullptr;
}

// Window-less controls are counted first, then windows. With two of the former and three of the
// latter, index 2 is the first window and index 5 gives null.
TControl* TWinControl::Controls(int32_t Index) const {
    if (Index < 0) return nullptr;
    if (size_t(Index) < FControls.size()) return FControls[size_t(Index)];
    size_t w = size_t(Index) - FControls.size();
    return w < FWinControls.size() ? FWinControls[w] : nullptr;
}

// P is in client co-ordinates. The search runs from front to back, windows first because they
// cover the surface. A disabled control is passed over unless allowed, so the point can then hit
// what lies behind it.
TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled, bool AllowWinControls) const {
    if (AllowWinControls) {
        for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it) {
            TControl* c = *it;
            if (c->VisibleFlag() && (c->Enabled() || AllowDisabled) && c->BoundsRect().Contains(P)) return c;
        }
    }
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (c->VisibleFlag() && (c->Enabled() || AllowDisabled) && c->BoundsRect().Contains(P)) return c;
    }
    return nullptr;
}

// Qt hides a widget when its parent changes, and a child is placed relative to its parent, so
// bounds and visibility are both applied again afterwards. Getting a parent ends top-level status.
// A window that is still top-level when its parent goes keeps its widget untouched.
void TWinControl::SetParent(TWinControl* AParent) {
    if (AParent == Parent() || AParent == this) return;
    TControl::SetParent(AParent);
    QWidget* w = FImpl->Widget.data();
    if (!w) return;
    if (AParent) {
        FImpl->TopLevel = false;
        w->setParent(TWidgetBridge::WidgetOf(*AParent));
    } else if (!FImpl->TopLevel) {
        w->setParent(nullptr);
    }
    UpdateWindowBounds();
    UpdateWindowVisible();
}

bool TWinControl::IsTopLevel() const { return FImpl->TopLevel; }

// Only the flag changes here; place and visibility follow at the next UpdateWindowBounds and
// UpdateWindowVisible.
void TWinControl::MakeTopLevel(bool Value) {
    FImpl->TopLevel = Value;
}

TCanvas& TWinControl::Canvas() { return FImpl->Canvas; }

// Child windows keep their Left and Top, but their widgets are placed with the parent's border
// added, so each is placed anew. Anchored children then follow the client size: at width 100, a
// border going from 0 to 2 shrinks it from 100 to 96.
void TWinControl::SetBorderWidth(int32_t Value) {
    if (Value < 0 || Value == FBorderWidth) return;
    int32_t oldW = ClientWidth(), oldH = ClientHeight();
    FBorderWidth = Value;
    UpdateWindowBounds();
    for (TWinControl* c : FWinControls) c->UpdateWindowBounds();
    AnchorChildren(oldW, oldH);
    Invalidate();
}

TRect TWinControl::ClientRect() const {
    return {0, 0, std::max(0, Width() - 2 * FBorderWidth), std::max(0, Height() - 2 * FBorderWidth)};
}

// Worked out from the stored positions where there is a parent or a top-level window. Only a
// detached window that is not top-level asks Qt where it lies.
TPoint TWinControl::ClientOrigin() const {
    QWidget* w = FImpl->Widget.data();
    if (!w) return {Left() + FBorderWidth, Top() + FBorderWidth};
    if (FImpl->TopLevel) return {Left() + FBorderWidth, Top() + FBorderWidth};
    if (Parent()) {
        TPoint p = Parent()->ClientOrigin();
        return {p.X + Left() + FBorderWidth, p.Y + Top() + FBorderWidth};
    }
    QPoint g = w->mapToGlobal(QPoint(FBorderWidth, FBorderWidth));
    return {g.x(), g.y()};
}

void TWinControl::SetFocus() {
    QWidget* w = FImpl->Widget.data();
    if (!w) return;
    // A form hands the focus on to its active control.
    if (auto* form = dynamic_cast<TCustomForm*>(this)) {
        TWinControl* active = form->ActiveControl();
        if (active && active != this && active->CanFocus()) {
            active->SetFocus();
            return;
        }
    }
    // Qt gives keyboard focus only within the active window, so a visible window is activated
    // first.
    QWidget* top = w->window();
    if (top->isVisible() && QApplication::activeWindow() != top) QApplication::setActiveWindow(top);
    w->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
    QWidget* w = FImpl->Widget.data();
    return w && QApplication::focusWidget() == w;
}

// The cast crosses from the Qt widget to our host class, so a null focus widget or one that is not
// ours gives null. The application is checked first because nothing can have the focus without
// one.
TWinControl* FocusedControl() {
    if (!QCoreApplication::instance()) return nullptr;
    auto* host = dynamic_cast<ZxHost*>(QApplication::focusWidget());
    return host ? host->Control : nullptr;
}

bool TWinControl::CanFocus() const { return Showing() && Enabled(); }

// Key is passed by reference: a handler that sets it to 0 swallows the key, which
// TWidgetBridge::Key checks after each call. KeyPress works the same way.
void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// Custom windows fill their background in PaintWindow. The Qt kinds draw themselves, so they get
// the colour through their palette.
void TWinControl::SetColor(uint32_t Value) {
    TControl::SetColor(Value);
    QWidget* w = FImpl->Widget.data();
    if (w && FImpl->Kind != TWindowKind::Custom) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, ToQColor(Value));
        pal.setColor(QPalette::Window, ToQColor(Value));
        w->setPalette(pal);
    }
}

// Children that follow this font take it over here, and their own change hook passes it further
// down. Children with a font of their own are left out.
void TWinControl::FontChanged() {
    TControl::FontChanged();
    QWidget* w = FImpl->Widget.data();
    if (w && FImpl->Kind != TWindowKind::Custom) {
        w->setFont(ToQFont(Font()));
        QPalette pal = w->palette();
        pal.setColor(QPalette::Text, ToQColor(Font().Color()));
        w->setPalette(pal);
    }
    for (TControl* c : FControls)
        if (c->ParentFont()) c->TakeParentFont();
    for (TWinControl* c : FWinControls)
        if (c->ParentFont()) c->TakeParentFont();
}

void TWinControl::SetCursor(TCursor Value) {
    TControl::SetCursor(Value);
}

void TWinControl::UpdateWindowBounds() {
    QWidget* w = FImpl->Widget.data();
    if (!w) return;
    QRect g(0, 0, Width(), Height());
    // A top-level window is placed on the screen. A child's Left and Top count from the parent's
    // client area, while Qt counts from the parent widget's corner, so the parent's border is
    // added.
    if (FImpl->TopLevel) g.moveTo(Left(), Top());
    else if (Parent()) g.moveTo(Left() + Parent()->BorderWidth(), Top() + Parent()->BorderWidth());
    // A top-level window's size limits go to the window system, so that the user cannot drag
    // the window outside them. The form's size is the window's (the system's frame lies
    // outside both). The old limits are lifted first: Qt would hold the new geometry within
    // them, and limits set after it never resize the window behind our back.
    QSize minSize(0, 0), maxSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (FImpl->TopLevel) {
        minSize = QSize(std::max(0, Constraints.MinWidth), std::max(0, Constraints.MinHeight));
        // The maximum is raised to the minimum where they clash, matching SetBounds, in which the
        // minimum wins.
        if (Constraints.MaxWidth > 0) maxSize.setWidth(std::max(Constraints.MaxWidth, minSize.width()));
        if (Constraints.MaxHeight > 0) maxSize.setHeight(std::max(Constraints.MaxHeight, minSize.height()));
    }
    const bool limitsChange = w->minimumSize() != minSize || w->maximumSize() != maxSize;
    if (limitsChange) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // The comparison also ends the circle in which setting the geometry raises a Qt event that
    // comes back here through Geometry and SetBounds.
    if (w->geometry() != g) w->setGeometry(g);
    if (limitsChange) {
        w->setMinimumSize(minSize);
        w->setMaximumSize(maxSize);
    }
    // A window on screen takes its new surface at once; one not shown (a form or frame being
    // built, first at the default size and then at its own) takes it when it is shown. Either
    // way the large allocation happens here or in UpdateWindowVisible, never inside the
    // toolkit's paint event, which does not survive a failing allocation.
    if (FImpl->Kind == TWindowKind::Custom && (FImpl->Surface.Width() != Width() || FImpl->Surface.Height() != Height())) {
        FImpl->Dirty = TRect{0, 0, Width(), Height()};
        if (w->isVisible()) FImpl->Surface.SetSize(Width(), Height());
    }
    FImpl->Canvas.SetOrigin({FBorderWidth, FBorderWidth});
    FImpl->Canvas.SetClipRect(ClientRect());
}

void TWinControl::UpdateWindowVisible() {
    QWidget* w = FImpl->Widget.data();
    if (!w) return;
    // A window with neither a parent nor top-level status stays hidden, whatever its flag says.
    bool show = VisibleFlag() && (Parent() || FImpl->TopLevel);
    // A child of a window not shown yet is never isVisible(), so compare with the widget's own
    // explicit state: a child hidden before its form appears must stay hidden when it does.
    if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && show == !w->isHidden()) return;
    QWidget* parent = w->parentWidget();
    // Surfaces must have their size before setVisible, which can bring on painting. A child of a
    // hidden parent is left for later: showing the ancestor sizes the visible windows below it.
    if (show && (FImpl->TopLevel || (parent && parent->isVisible()))) TWidgetBridge::SizeShownSurfaces(*this);
    w->setVisible(show);
    if (show && FImpl->TopLevel) RaiseWindow(w);
}

// Surfaces that already fit keep their picture; the others are resized and marked for painting in
// full. The walk stops at hidden children, since they are sized when they are shown themselves.
void TWidgetBridge::SizeShownSurfaces(TWinControl& C) {
    TWinControl::TWinImpl& I = *C.FImpl;
    if (I.Kind == TWinControl::TWindowKind::Custom && (I.Surface.Width() != C.Width() || I.Surface.Height() != C.Height())) {
        I.Surface.SetSize(C.Width(), C.Height());
        I.Dirty = I.Surface.BoundsRect();
    }
    for (TWinControl* c : C.FWinControls)
        if (c->VisibleFlag()) SizeShownSurfaces(*c);
}

void TWinControl::UpdateWindowEnabled() {
    if (QWidget* w = FImpl->Widget.data()) w->setEnabled(Enabled());
}

// Anchoring to both sides stretches, to the right or bottom alone moves, and anything else stays.
// If the client width grows from 200 to 250, a child anchored left and right goes from width 80 to
// 130, and one anchored only right from Left 100 to 150. The combined copy keeps the walk steady
// if a resize handler reorders the children.
void TWinControl::AnchorChildren(int32_t OldWidth, int32_t OldHeight) {
    int32_t dw = ClientWidth() - OldWidth, dh = ClientHeight() - OldHeight;
    if (dw == 0 && dh == 0) return;
    std::vector<TControl*> all(FControls);
    all.insert(all.end(), FWinControls.begin(), FWinControls.end());
    for (TControl* c : all) {
        int32_t l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        if (c->Anchors & akRight) {
            if (c->Anchors & akLeft) w += dw;
            else l += dw;
        }
        if (c->Anchors & akBottom) {
            if (c->Anchors & akTop) h += dh;
            else t += dh;
        }
        if (l != c->Left() || t != c->Top() || w != c->Width() || h != c->Height()) c->AnchoredSetBounds(l, t, w, h);
    }
}

// With clNone no background is filled, and covering the area is left to Paint.
void TWinControl::PaintWindow(TCanvas& Canvas) {
    if (Color() != clNone) {
        Canvas.Brush.Color = Color();
        Canvas.Brush.Style = bsSolid;
        Canvas.FillRect(ClientRect());
    }
    Paint();
}

// SurfaceRect counts from the window's corner, border included. Border, background, Paint and
// window-less children are drawn in that order, so later ones cover earlier ones. Painting blocks
// a second pass from inside a handler; an Invalidate made meanwhile is only noted in Dirty.
void TWinControl::PaintRegion(const TRect& SurfaceRect) {
    TWinImpl& I = *FImpl;
    if (I.Kind != TWindowKind::Custom || I.Painting) return;
    if (I.Surface.Width() != Width() || I.Surface.Height() != Height()) I.Surface.SetSize(Width(), Height());
    TRect r;
    if (!IntersectRect(r, SurfaceRect, I.Surface.BoundsRect())) return;
    I.Painting = true;
    TCanvas& c = I.Canvas;
    c.Lock();
    try {
        // The border ring belongs to the window and takes its colour.
        c.SetOrigin({0, 0});
        c.SetClipRect(r);
        c.Brush.Color = Color() == clNone ? clBtnFace : Color();
        c.Brush.Style = bsSolid;
        if (FBorderWidth > 0) c.FillRect(r);
        c.SetOrigin({FBorderWidth, FBorderWidth});
        // The same region in client co-ordinates, cut to the client area. With a border of 2, a
        // region from (0, 0) to (20, 20) becomes (-2, -2) to (18, 18), and the cut leaves (0, 0)
        // to (18, 18).
        TRect clip = r;
        OffsetRect(clip, -FBorderWidth, -FBorderWidth);
        if (IntersectRect(clip, clip, ClientRect())) {
            c.SetClipRect(clip);
            PaintWindow(c);
            // Goes from back to front over a copy, as painting code may change the list. Each
            // control is clipped to its own bounds within the region, so it cannot draw over its
            // neighbours.
            for (TControl* g : std::vector<TControl*>(FControls)) {
                TRect gr;
                if (!g->VisibleFlag() || !IntersectRect(gr, clip, g->BoundsRect())) continue;
                c.SetClipRect(gr);
                g->PaintControl(c);
            }
        }
    } catch (...) {
        // Painted in part (memory ran out, say): the region is painted again at the next
        // chance, and the window is not left marked as painting, which would keep it from ever
        // painting again.
        c.SetClipRect(ClientRect());
        c.Unlock();
        I.Painting = false;
        I.Dirty = UnionRect(I.Dirty, r);
        if (I.Widget) I.Widget->update();
        throw;
    }
    c.SetClipRect(ClientRect());
    c.Unlock();
    I.Painting = false;
}

// Qt kinds have no surface to mark and simply redraw themselves. For the others the whole window,
// border included, becomes dirty, and the actual painting waits for the paint event or PaintNow.
void TWinControl::Invalidate() {
    TWinImpl& I = *FImpl;
    if (I.Kind != TWindowKind::Custom) {
        if (I.Widget) I.Widget->update();
        return;
    }
    I.Dirty = Bounds(0, 0, Width(), Height());
    if (!I.Painting && I.Widget) I.Widget->update();
}

// R is in client co-ordinates and is moved by the border to match the surface: with a border of 2,
// (0, 0) to (10, 10) becomes (2, 2) to (12, 12). Dirty is one rectangle, so two distant marks also
// cover the space between them.
void TWinControl::InvalidateRect(const TRect& R) {
    TWinImpl& I = *FImpl;
    if (I.Kind != TWindowKind::Custom) return;
    TRect s = R;
    OffsetRect(s, FBorderWidth, FBorderWidth);
    if (!IntersectRect(s, s, Bounds(0, 0, Width(), Height()))) return;
    I.Dirty = UnionRect(I.Dirty, s);
    if (!I.Painting && I.Widget) I.Widget->update(QRect(s.Left, s.Top, s.Width(), s.Height()));
}

// Dirty is emptied before painting, so marks made during the pass, or put back by a failed one,
// are kept for the next. Only the surface is current on return; update merely schedules the copy
// to the screen.
void TWinControl::PaintNow() {
    TWinImpl& I = *FImpl;
    if (I.Painting || I.Dirty.IsEmpty()) return;
    TRect d = I.Dirty;
    I.Dirty = {};
    PaintRegion(d);
    if (I.Widget) I.Widget->update(QRect(d.Left, d.Top, d.Width(), d.Height()));
}

void TWinControl::RepaintRect(const TRect& R) {
    InvalidateRect(R);
    PaintNow();
}

// Pending painting is done first. Qt's grab includes the child widgets; if it yields nothing, a
// custom window falls back on its own surface, without them.
TBitmap32 TWinControl::Snapshot() {
    PaintNow();
    TBitmap32 result;
    QWidget* w = FImpl->Widget.data();
    if (w) {
        QPixmap pm = w->grab();
        if (!pm.isNull()) ImageToBitmap(pm.toImage(), result);
    }
    if (result.Empty() && FImpl->Kind == TWindowKind::Custom) result.Assign(FImpl->Surface);
    // Makes the pixels opaque by setting the top byte, so 0x00123456 becomes 0xFF123456.
    for (int32_t i = 0; i < result.Width() * result.Height(); ++i) result.Bits()[i] |= 0xFF000000;
    return result;
}

bool TWinControl::SaveSnapshot(const std::string& FileName) { return Snapshot().SaveToFile(FileName); }

// ==== Event routing ====

void TWidgetBridge::Paint(TWinControl& C, QWidget* W, QPaintEvent* E) {
    TWinControl::TWinImpl& I = *C.FImpl;
    // When a paint event arrives in the middle of a pass, nothing is painted again and the surface
    // is shown as it stands.
    if (!I.Painting && !I.Dirty.IsEmpty()) {
        TRect d = I.Dirty;
        I.Dirty = {};
        // A region that ran out of memory stays dirty for the next paint; what the surface held
        // is shown meanwhile.
        CalledByToolkit([&] { C.PaintRegion(d); });
    }
    // The painter's memory is found in our frames, else nothing is shown this time.
    if (!CalledByToolkit([] { ReservePainterMemory(); })) return;
    QPainter p(W);
    QRect r = E->rect();
    // Source and target are the same rectangle, so only the exposed part is copied, at its own
    // place and unscaled.
    p.drawImage(r, ImageViewOpaque(I.Surface), r);
}

// The target is the front enabled window-less child under the point, else the window itself. It
// gets the capture before its handlers run, so they can give it up again, and later moves come to
// it even from outside its bounds. A left double click calls DblClick and then MouseDown, provided
// the target survived.
void TWidgetBridge::MousePress(TWinControl& C, QMouseEvent* E, bool Double) {
    TPoint p = ClientPointOf(C, E);
    TShiftState shift = ShiftOf(E->modifiers(), E->buttons()) | (Double ? ssDouble : 0);
    TInputShiftScope held(shift);
    TMouseButton button = ButtonOf(E->button());
    TControl* target = &C;
    if (IsCustom(C))
        if (TControl* g = C.ControlAtPos(p, false)) target = g;
    SetCaptureControl(target);
    std::weak_ptr<bool> alive = target->AliveToken();
    TPoint rel = RelativeTo(C, target, p);
    // Kept for CancelMousePress, which has no mouse event to take them from.
    State().PressButton = button;
    State().PressPoint = rel;
    if (Double && button == mbLeft) {
        target->DblClick();
        if (!alive.lock()) return;
    }
    target->MouseDown(button, shift, rel.X, rel.Y);
}

// A capture held in this window decides the target, wherever the point lies. Without one, or with
// one held by another window, the control under the point gets the move.
void TWidgetBridge::MouseMove(TWinControl& C, QMouseEvent* E) {
    TPoint p = ClientPointOf(C, E);
    TShiftState shift = ShiftOf(E->modifiers(), E->buttons());
    TInputShiftScope held(shift);
    TControl* target = GetCaptureControl();
    if (!CaptureIn(C, target)) {
        target = &C;
        if (IsCustom(C))
            if (TControl* g = C.ControlAtPos(p, false)) target = g;
    }
    TPoint rel = RelativeTo(C, target, p);
    target->MouseMove(shift, rel.X, rel.Y);
}

void TWidgetBridge::MouseRelease(TWinControl& C, QMouseEvent* E) {
    TPoint p = ClientPointOf(C, E);
    TShiftState shift = ShiftOf(E->modifiers(), E->buttons());
    TInputShiftScope held(shift);
    TMouseButton button = ButtonOf(E->button());
    TControl* target = GetCaptureControl();
    if (!CaptureIn(C, target)) {
        target = &C;
        if (IsCustom(C))
            if (TControl* g = C.ControlAtPos(p, false)) target = g;
    }
    // Released before Click and MouseUp, so a capture set by one of these handlers is not taken
    // away again.
    if (GetCaptureControl() == target) SetCaptureControl(nullptr);
    TPoint rel = RelativeTo(C, target, p);
    std::weak_ptr<bool> alive = target->AliveToken();
    // Click goes only to window-less controls, and only if the left button is let go inside them:
    // on a control 20 wide, a release at X 25 gives MouseUp alone. Click comes before MouseUp and
    // may destroy the target, hence the check. Check boxes click through Qt's own signal instead.
    if (button == mbLeft && target != &C && TRect{0, 0, target->Width(), target->Height()}.Contains(rel)) {
        target->Click();
        if (!alive.lock()) return;
    }
    target->MouseUp(button, shift, rel.X, rel.Y);
}

namespace {

// Printable ASCII keys keep their code, letters in upper case. 0 means that there is no key code,
// so KeyDown is skipped for that key.
uint16_t VirtualKeyOf(int Key) {
    switch (Key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    default:
        return (Key >= 0x20 && Key <= 0x7E) ? uint16_t(std::toupper(Key)) : 0;
    }
}

// The control keys are answered by key code, so they do not depend on what text Qt attaches to
// them. A key without text, such as an arrow, gives 0, and KeyPress is then skipped.
char CharOf(QKeyEvent* E) {
    switch (E->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return char(VK_TAB);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return char(VK_RETURN);
    case Qt::Key_Escape:
        return char(VK_ESCAPE);
    case Qt::Key_Backspace:
        return char(VK_BACK);
    default:
        break;
    }
    std::string text = FromQString(E->text());
    return text.empty() ? 0 : text[0];
}

} // namespace

// With KeyPreview the form sees the key first, KeyDown before KeyPress, and then the control does.
// The values are passed by reference along the chain: a form that changes the key changes what the
// control receives, and 0 ends it there. Returning true means swallowed, or that the control is
// gone and must not be touched; false lets the widget go on.
bool TWidgetBridge::Key(TWinControl& C, QKeyEvent* E) {
    uint16_t vk = VirtualKeyOf(E->key());
    // Tab belongs to the dialog navigation unless the control asks for it.
    if (vk == VK_TAB && !WantsKey(C, E)) return false;
    char ch = CharOf(E);
    TShiftState shift = ShiftOf(E->modifiers(), Qt::NoButton);
    TCustomForm* form = C.ParentForm();
    std::weak_ptr<bool> alive = C.AliveToken();
    if (form && form != &C && form->KeyPreview) {
        if (vk) {
            form->KeyDown(vk, shift);
            if (!alive.lock()) return true;
            if (vk == 0) return true;
        }
        if (ch) {
            form->KeyPress(ch);
            if (!alive.lock() || ch == 0) return true;
        }
    }
    if (vk) {
        C.KeyDown(vk, shift);
        if (!alive.lock() || vk == 0) return true;
    }
    if (ch) {
        C.KeyPress(ch);
        if (!alive.lock() || ch == 0) return true;
    }
    return false;
}

// Asks the control itself. With no answer the result is 0, and Tab goes on moving the focus.
bool TWidgetBridge::WantsKey(TWinControl& C, QKeyEvent* /*E*/) {
    return (C.Perform(WM_GETDLGCODE) & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0;
}

// Only a control with at least one pointer handler takes touches. The message's flags and point
// are also stored, so that handlers can look them up by id.
bool TWidgetBridge::Touch(TWinControl& C, QWidget* W, QTouchEvent* E) {
    bool wants = C.HasMessageHandler(WM_POINTERDOWN) || C.HasMessageHandler(WM_POINTERUPDATE) ||
                 C.HasMessageHandler(WM_POINTERUP);
    if (!wants) {
        E->ignore();
        return false;
    }
    std::weak_ptr<bool> alive = C.AliveToken();
    TInputShiftScope held(ShiftOf(E->modifiers(), Qt::NoButton));
    for (const QEventPoint& pt : E->points()) {
        // Cut to 16 bits because the id shares WParam with the flags; the same shortened id is the
        // key in both maps.
        uint32_t id = uint32_t(pt.id()) & 0xFFFF;
        QPoint g = pt.globalPosition().toPoint();
        TPointerInfo info{id, 0, {g.x(), g.y()}};
        uint32_t msg;
        switch (pt.state()) {
        case QEventPoint::Pressed:
            info.PointerFlags = POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_DOWN;
            msg = WM_POINTERDOWN;
            break;
        case QEventPoint::Updated:
            info.PointerFlags = POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_UPDATE;
            msg = WM_POINTERUPDATE;
            break;
        case QEventPoint::Released:
            info.PointerFlags = POINTER_FLAG_UP;
            msg = WM_POINTERUP;
            break;
        default:
            continue;
        }
        if (E->type() == QEvent::TouchCancel) {
            info.PointerFlags = POINTER_FLAG_UP;
            msg = WM_POINTERUP;
        }
        State().Pointers[id] = info;
        if (msg == WM_POINTERDOWN) {
            // Recorded before the activation message, so a handler can already ask TouchGrabber.
            // The entry goes once the release has been delivered.
            State().TouchGrabs[id] = W;
            C.Perform(WM_POINTERACTIVATE, C.Handle(), 0);
            if (!alive.lock()) break;
        }
        uintptr_t wp = id | (uintptr_t(info.PointerFlags & 0xFFFF) << 16);
        // The x goes into the low 16 bits and y into the next 16: (100, 50) gives 50 * 65536 + 100
        // = 3276900. Negative co-ordinates, found on a screen left of or above the main one, keep
        // their 16-bit pattern.
        intptr_t lp = intptr_t(uint16_t(int16_t(g.x()))) | (intptr_t(uint16_t(int16_t(g.y()))) << 16);
        C.Perform(msg, wp, lp);
        if (msg == WM_POINTERUP) State().TouchGrabs.erase(id);
        if (!alive.lock()) break;
    }
    E->accept();
    return true;
}

// The active control is set before DoEnter, so an OnEnter handler already finds it up to date. A
// form is not made its own active control.
void TWidgetBridge::FocusIn(TWinControl& C) {
    // The form remembers the control last focused in it, as its active control.
    if (TCustomForm* f = C.ParentForm(); f && f != &C) f->SetActiveControl(&C);
    C.DoEnter();
}

void TWidgetBridge::FocusOut(TWinControl& C) { C.DoExit(); }

// Only a top-level window can be moved or resized from outside; a child's place is dictated by its
// control. Equal geometry is the echo of our own change and stops here.
void TWidgetBridge::Geometry(TWinControl& C, QWidget* W) {
    if (!C.FImpl->TopLevel) return;
    QRect g = W->geometry();
    if (g.x() != C.Left() || g.y() != C.Top() || g.width() != C.Width() || g.height() != C.Height()) {
        C.SetBounds(g.x(), g.y(), g.width(), g.height());
        // A size the constraints refused: the window goes back to the form's.
        C.UpdateWindowBounds();
    }
}

// Climbs from the control to the nearest ancestor that handles the wheel. False, for a purely
// sideways turn or when nobody handles it, leaves the event to Qt.
bool TWidgetBridge::Wheel(TWinControl& C, QWheelEvent* E) {
    const int32_t delta = E->angleDelta().y();
    if (delta == 0) return false;
    TWinControl* target = &C;
    while (target && !target->HasMessageHandler(WM_MOUSEWHEEL)) target = target->Parent();
    if (!target) return false;
    // The turn in the high word, the point on the screen packed as y * 65536 + x.
    const QPoint g = E->globalPosition().toPoint();
    // One notch is 120 in Qt, giving 0x00780000; a notch the other way is -120, or 0xFF88 in 16
    // bits, giving 0xFF880000. A handler has to read the high word as signed.
    const auto wparam = static_cast<uintptr_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
    const auto lparam = static_cast<intptr_t>((uint32_t(uint16_t(g.y())) << 16) | uint16_t(g.x()));
    target->Perform(WM_MOUSEWHEEL, wparam, lparam);
    E->accept();
    return true;
}

// The event counts as taken as soon as a handler exists, whatever it does. It gets -1 in place of
// a screen point, which in Windows stands for a menu called up from the keyboard.
bool TWidgetBridge::ContextMenu(TWinControl& C) {
    if (!C.HasMessageHandler(WM_CONTEXTMENU)) return false;
    C.Perform(WM_CONTEXTMENU, C.Handle(), -1);
    return true;
}

} // namespace zx
