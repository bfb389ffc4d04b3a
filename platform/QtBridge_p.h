#pragma once
// Private to the platform's .cpp files: the Qt side of the window layer. Nothing outside
// platform/ includes this header.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

#include "platform/Bitmap32.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QTouchEvent;

namespace zx {

// 8-bit (Windows-1252) text to and from Qt's strings.
QString ToQString(const std::string& Text);
std::string FromQString(const QString& Text);
// A file name as the file system gives it (its bytes, UTF-8 as a rule).
QString FileNameToQString(const std::string& FileName);
QColor ToQColor(uint32_t WinColor);
QFont ToQFont(const TFont& Font);

// A QImage over the bitmap's pixels (no copy): ARGB32 for drawing, RGB32 for showing.
QImage ImageView(TBitmap32& Bitmap);
QImage ImageViewOpaque(const TBitmap32& Bitmap);
// Copies an image into a bitmap.
void ImageToBitmap(const QImage& Image, TBitmap32& Bitmap);

// Makes sure the Qt application object exists (the window layer needs it for any window).
void EnsureQtApplication();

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
    static void TextEdited(TWinControl& C);
};

// Synthetic key-downs that hold Shift while they are handled (ShiftKeyDown answers true).
int& HeldShiftKeys();

// The widget that accepted the touch that began with this pointer (for the input simulator).
QWidget* TouchGrabber(uint32_t PointerId);

} // namespace zx
