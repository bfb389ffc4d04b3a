#pragma once
// Private to the platform's .cpp files: text, colours, fonts and images as Qt takes them.
// Nothing outside platform/ includes this header.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <new>
#include <string>

#include "platform/Bitmap32.h"
#include "platform/Graphics.h"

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

// Qt's painter and image do not survive an allocation that fails inside them (what they had
// made leaks): the memory a painter takes is asked for, and given back, before one is made, so
// that a lack of memory is met in our code.
void ReservePainterMemory();

// What the toolkit calls back (an event handler, a slot, a timer): memory that runs out in our
// code under it ends there, in our frames. The toolkit is built without exceptions: a failure
// unwound through its frames skips their clean-up (a painter left open, an event loop's state
// left behind) or ends the program. The reserve goes (the reporting takes memory), what was
// freed goes back, Report runs when given, and the reserve is held again. False when memory ran
// out.
void MemoryRanOutUnderToolkit(void (*Report)()) noexcept;
template <typename F> bool CalledByToolkit(F&& Call, void (*Report)() = nullptr) noexcept {
    try {
        Call();
        return true;
    } catch (const std::bad_alloc&) {
        MemoryRanOutUnderToolkit(Report);
        return false;
    }
}
// The report of a person's action that ran out of memory: "Out of memory" through the message
// procedure.
void ReportOutOfMemory();

// Makes sure the Qt application object exists (the window layer needs it for any window).
void EnsureQtApplication();

} // namespace zx
