/*
 * Turns simulated touch, mouse, wheel and key input into Qt events and hands them to widgets
 * through sendEvent, so the handlers have run by the time a Simulate call returns. A point given
 * relative to a control becomes a screen point first, and the receiving widget is then found by a
 * hit test or taken from an earlier press. The mouse functions share one record of held buttons
 * and grabbing widget, so a press has to come before the moves and the release that belong to it.
 * The Post functions queue their work on the main thread and look the control up again when it
 * runs.
 */
#include "platform/widgets/Input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>

#include "platform/MainThread.h"
#include "platform/widgets/WidgetBridge_p.h"

namespace zx {

namespace {

const QPointingDevice* TouchScreen() {
    // Lives until the process ends, like the application object.
    static QPointingDevice* device = new QPointingDevice(
        "touch screen", 1000, QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
        QInputDevice::Capability::Position | QInputDevice::Capability::Area, 10, 0);
    return device;
}

// Mouse state kept between calls. Grab is a QPointer, so it turns null when the widget is
// destroyed in mid-drag, and the next move or release falls back to a hit test.
struct TMouseState {
    QPointer<QWidget> Grab;
    Qt::MouseButtons Buttons;
};

TMouseState& Mouse() {
    static TMouseState s;
    return s;
}

// The window and the client point of a control's point.
TWinControl* WindowOf(TControl& Target, int32_t& X, int32_t& Y) {
    // A control without its own window is reached through its parent, so X and Y are shifted in
    // place: X 3 in a control with Left 10 becomes 13. The result can be null, which callers must
    // check.
    if (Target.IsWindowed()) return static_cast<TWinControl*>(&Target);
    X += Target.Left();
    Y += Target.Top();
    return Target.Parent();
}

// The deepest widget under a screen point within the window's top-level window.
QWidget* WidgetAt(TWinControl& Window, const QPoint& Global) {
    QWidget* w = TWidgetBridge::WidgetOf(Window);
    if (!w) return nullptr;
    QWidget* top = w->window();
    QWidget* child = top->childAt(top->mapFromGlobal(Global));
    // childAt gives null where no child covers the point; the top-level window itself then
    // receives the event.
    return child ? child : top;
}

Qt::KeyboardModifiers ModifiersOf(TShiftState Shift) {
    Qt::KeyboardModifiers m;
    if (Shift & ssShift) m |= Qt::ShiftModifier;
    if (Shift & ssCtrl) m |= Qt::ControlModifier;
    if (Shift & ssAlt) m |= Qt::AltModifier;
    return m;
}

Qt::MouseButton QtButton(TMouseButton B) {
    return B == mbRight ? Qt::RightButton : B == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

void SendMouse(QWidget* Receiver, TMouseAction Action, Qt::MouseButton Button, const QPoint& Global,
               Qt::KeyboardModifiers Mods) {
    TMouseState& m = Mouse();
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton changed = Qt::NoButton;
    switch (Action) {
    case TMouseAction::Down:
        type = QEvent::MouseButtonPress;
        changed = Button;
        m.Buttons |= Button;
        m.Grab = Receiver;
        break;
    case TMouseAction::DoubleClick:
        type = QEvent::MouseButtonDblClick;
        changed = Button;
        m.Buttons |= Button;
        m.Grab = Receiver;
        break;
    case TMouseAction::Up:
        type = QEvent::MouseButtonRelease;
        changed = Button;
        // Buttons is changed before the event is built, because Qt expects the held buttons to
        // include the one just pressed and to leave out the one just released.
        m.Buttons &= ~Qt::MouseButtons(Button);
        break;
    case TMouseAction::Move:
        break;
    }
    QPointF local = Receiver->mapFromGlobal(QPointF(Global));
    QMouseEvent ev(type, local, QPointF(Global), changed, m.Buttons, Mods);
    QCoreApplication::sendEvent(Receiver, &ev);
    // The grab ends after delivery, and only with the last button. With left and right both down,
    // releasing left keeps the grab until right is released too.
    if (Action == TMouseAction::Up && !m.Buttons) m.Grab = nullptr;
}

} // namespace

void SimulateTouch(TControl& Target, TTouchAction Action, int32_t X, int32_t Y, uint32_t PointerId,
                   TShiftState Shift) {
    TWinControl* window = WindowOf(Target, X, Y);
    if (!window) return;
    TPoint s = window->ClientToScreen({X, Y});
    QPoint global(s.X, s.Y);
    QWidget* receiver = nullptr;
    QEvent::Type type;
    QEventPoint::State state;
    switch (Action) {
    case TTouchAction::Down:
        receiver = WidgetAt(*window, global);
        type = QEvent::TouchBegin;
        state = QEventPoint::Pressed;
        break;
    case TTouchAction::Move:
        // Moves and releases follow the widget that holds this pointer, not the one now under the
        // finger. Without such a widget nothing is sent.
        receiver = TouchGrabber(PointerId);
        type = QEvent::TouchUpdate;
        state = QEventPoint::Updated;
        break;
    default:
        receiver = TouchGrabber(PointerId);
        type = QEvent::TouchEnd;
        state = QEventPoint::Released;
        break;
    }
    if (!receiver) return;
    QEventPoint point(int(PointerId), state, receiver->mapFromGlobal(QPointF(global)), QPointF(global));
    QTouchEvent ev(type, TouchScreen(), ModifiersOf(Shift), {point});
    QCoreApplication::sendEvent(receiver, &ev);
}

void SimulateMouse(TControl& Target, TMouseAction Action, TMouseButton Button, int32_t X, int32_t Y,
                   TShiftState Shift) {
    TWinControl* window = WindowOf(Target, X, Y);
    if (!window) return;
    TPoint s = window->ClientToScreen({X, Y});
    QPoint global(s.X, s.Y);
    // A press always hit-tests and so may change the grabbing widget. A move or release goes to
    // the grabbing widget even when the point has left it, and a move with no grab acts as
    // hovering.
    QWidget* receiver = (Action == TMouseAction::Down || Action == TMouseAction::DoubleClick || !Mouse().Grab)
                            ? WidgetAt(*window, global)
                            : Mouse().Grab.data();
    if (receiver) SendMouse(receiver, Action, QtButton(Button), global, ModifiersOf(Shift));
}

void SimulateWheel(TControl& Target, int32_t X, int32_t Y, int32_t Delta) {
    TWinControl* window = WindowOf(Target, X, Y);
    if (!window) return;
    TPoint s = window->ClientToScreen({X, Y});
    QPoint global(s.X, s.Y);
    QWidget* receiver = WidgetAt(*window, global);
    if (!receiver) return;
    // The pixel delta stays empty and Delta goes into the vertical angle delta, where Qt counts
    // 120 for one notch of a common wheel and positive values turn up.
    QWheelEvent ev(receiver->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), QPoint(0, Delta), Mouse().Buttons,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(receiver, &ev);
}

void SimulateKey(TWinControl& Target, uint16_t Key, char Char, TShiftState Shift) {
    QWidget* w = TWidgetBridge::WidgetOf(Target);
    if (!w) return;
    int qtKey = 0;
    switch (Key) {
    case VK_TAB:
        // Qt reports Shift+Tab as a key of its own, Backtab.
        qtKey = (Shift & ssShift) ? Qt::Key_Backtab : Qt::Key_Tab;
        break;
    case VK_RETURN:
        qtKey = Qt::Key_Return;
        break;
    case VK_ESCAPE:
        qtKey = Qt::Key_Escape;
        break;
    case VK_BACK:
        qtKey = Qt::Key_Backspace;
        break;
    case VK_DELETE:
        qtKey = Qt::Key_Delete;
        break;
    case VK_INSERT:
        qtKey = Qt::Key_Insert;
        break;
    case VK_LEFT:
        qtKey = Qt::Key_Left;
        break;
    case VK_RIGHT:
        qtKey = Qt::Key_Right;
        break;
    case VK_UP:
        qtKey = Qt::Key_Up;
        break;
    case VK_DOWN:
        qtKey = Qt::Key_Down;
        break;
    default:
        // Letters and digits have the same codes in Qt, for example 65 for A, so they pass
        // unchanged.
        qtKey = Key;
        break;
    }
    // Control characters and 0 send no text. The cast keeps 8-bit characters from 0x80 up, which
    // are negative where char is signed, from failing the comparison.
    QString text = Char && uint8_t(Char) >= 0x20 ? ToQString(std::string(1, Char)) : QString();
    QKeyEvent ev(QEvent::KeyPress, qtKey, ModifiersOf(Shift), text);
    QCoreApplication::sendEvent(w, &ev);
}

void SendCharMessage(TWinControl& Target, char Char) {
    QWidget* w = TWidgetBridge::WidgetOf(Target);
    if (!w) return;
    // A character message carries no key of its own, only the backspace has one.
    const bool back = Char == char(VK_BACK);
    QString text = back ? QString(QChar(8)) : ToQString(std::string(1, Char));
    QKeyEvent ev(QEvent::KeyPress, back ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &ev);
}

void PostCharMessage(TWinControl& Target, char Char) {
    // The handle is captured instead of the control, which may be gone when the queue gets here;
    // the character is then dropped.
    MainThreadQueue().Post([Window = Target.Handle(), Char] {
        if (TWinControl* c = FindControl(Window)) SendCharMessage(*c, Char);
    });
}

void PostKeyDown(TWinControl& Target, uint16_t Key, TShiftState Shift) {
    MainThreadQueue().Post([Window = Target.Handle(), Key, Shift] {
        TWinControl* c = FindControl(Window);
        if (!c) return;
        // Shift is held in the keyboard state only: a modifier in the event itself would stay
        // in the application's idea of the keyboard after the key has been handled.
        const bool hold = (Shift & ssShift) != 0;
        // The count must surround the call: SimulateKey delivers synchronously, so the handlers
        // see Shift as held, and the decrement restores the count afterwards.
        if (hold) ++HeldShiftKeys();
        SimulateKey(*c, Key, 0, Shift & ~ssShift);
        if (hold) --HeldShiftKeys();
    });
}

bool SendMouseInput(TMouseAction Action, TPoint Screen) {
    EnsureQtApplication();
    QPoint global(Screen.X, Screen.Y);
    QWidget* receiver = nullptr;
    // A move or release prefers the grabbing widget, as in SimulateMouse; a null grab leads to the
    // search by screen point below.
    if (Action != TMouseAction::Down && Action != TMouseAction::DoubleClick) receiver = Mouse().Grab.data();
    if (!receiver) {
        QWidget* top = QApplication::topLevelAt(global);
        if (!top) {
            // The loop does not stop at a match, so of several visible windows containing the
            // point the last one listed is taken.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->geometry().contains(global)) top = w;
        }
        if (!top) return false;
        QWidget* child = top->childAt(top->mapFromGlobal(global));
        receiver = child ? child : top;
    }
    SendMouse(receiver, Action, Qt::LeftButton, global, Qt::NoModifier);
    // True means that a widget was found and sent the event, not that it accepted it.
    return true;
}

} // namespace zx
