#pragma once
// Private to the widget library's .cpp files: the Qt side of the windows. Nothing outside
// platform/widgets/ includes this header.
#include <QPointer>
#include <QWidget>

#include "platform/Bitmap32.h"
#include "platform/Graphics.h"
#include "platform/QtBridge_p.h"
#include "platform/widgets/Controls.h"

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QTouchEvent;
class QWheelEvent;

namespace zx {

struct TWinControl::TWinImpl {
    TWindowKind Kind = TWindowKind::Custom;
    QPointer<QWidget> Widget;
    bool TopLevel = false;
    TBitmap32 Surface;      // custom windows: the whole window, border ring included
    TCanvas Canvas;         // the client area of Surface
    TRect Dirty;            // surface co-ordinates; empty = nothing to paint
    bool Painting = false;
};

// Event handling shared by every widget kind; each returns true when it consumed the event.
struct TWidgetBridge {
    static QWidget* WidgetOf(const TWinControl& C) { return C.FImpl->Widget.data(); }
    static TWinControl::TWinImpl& ImplOf(TWinControl& C) { return *C.FImpl; }
    static bool IsCustom(const TWinControl& C) { return C.FImpl->Kind == TWinControl::TWindowKind::Custom; }

    static void Paint(TWinControl& C, QWidget* W, QPaintEvent* E);
    // Gives a window about to be shown, and its shown children, their surfaces at their sizes.
    static void SizeShownSurfaces(TWinControl& C);
    static void MousePress(TWinControl& C, QMouseEvent* E, bool Double);
    static void MouseMove(TWinControl& C, QMouseEvent* E);
    static void MouseRelease(TWinControl& C, QMouseEvent* E);
    static bool Key(TWinControl& C, QKeyEvent* E);
    // Tab, Enter and Escape reach the key handler when the control asks for them.
    static bool WantsKey(TWinControl& C, QKeyEvent* E);
    static bool Touch(TWinControl& C, QWidget* W, QTouchEvent* E);
    static void FocusIn(TWinControl& C);
    static void FocusOut(TWinControl& C);
    // The window system moved or sized a window.
    static void Geometry(TWinControl& C, QWidget* W);
    // The window system asks to close a top-level window; true when it may close.
    static bool CloseRequest(TWinControl& C);
    static bool ContextMenu(TWinControl& C);
    // A wheel turn goes as WM_MOUSEWHEEL to the nearest window, from this one outwards, that
    // handles that message; false when none does.
    static bool Wheel(TWinControl& C, QWheelEvent* E);
    static void TextEdited(TWinControl& C);
};

// Synthetic key-downs that hold Shift while they are handled (ShiftKeyDown answers true).
int& HeldShiftKeys();

// The widget that accepted the touch that began with this pointer (for the input simulator).
QWidget* TouchGrabber(uint32_t PointerId);

} // namespace zx
