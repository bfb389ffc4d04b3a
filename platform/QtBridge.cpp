#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QSemaphore>
#include <QThreadPool>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/MessageProc.h"
#include "platform/QtBridge_p.h"
#include "platform/Sanitizers.h"
#include "platform/TextCodec.h"

namespace zx {

QString ToQString(const std::string& Text) { return QString::fromStdString(Win1252ToUtf8(Text)); }

std::string FromQString(const QString& Text) { return Utf8ToWin1252(Text.toStdString()); }

QString FileNameToQString(const std::string& FileName) { return QFile::decodeName(QByteArray::fromStdString(FileName)); }

QColor ToQColor(uint32_t WinColor) {
    uint32_t c = ColorToRGB(WinColor);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QFont ToQFont(const TFont& Font) {
    EnsureQtApplication();
    QFont f(QString::fromStdString(Font.FamilyDrawn()));
    f.setPixelSize(std::max(1, std::abs(Font.Height())));
    f.setBold((Font.Style() & fsBold) != 0);
    f.setItalic((Font.Style() & fsItalic) != 0);
    f.setUnderline((Font.Style() & fsUnderline) != 0);
    f.setStrikeOut((Font.Style() & fsStrikeOut) != 0);
    return f;
}

void ReservePainterMemory() {
    // More than a painter and its engine take on a bitmap: their states, the rasteriser's
    // buffers, the image view.
    constexpr std::size_t PainterMemory = 32 * 1024;
    void* volatile probe = ::operator new(PainterMemory);
    ::operator delete(probe);
}

void MemoryRanOutUnderToolkit(void (*Report)()) noexcept {
    ReleaseMemoryReserve();
    ReturnFreedMemory();
    if (Report) {
        try {
            Report();
        } catch (const std::bad_alloc&) {
            // Nothing more can be said: the reserve is taken again below when there is room.
        }
    }
    HoldMemoryReserve();
}

void ReportOutOfMemory() { CallMessageProc("Out of memory"); }

QImage ImageView(TBitmap32& Bitmap) {
    EnsureQtApplication();
    return QImage(reinterpret_cast<uchar*>(Bitmap.Bits()), Bitmap.Width(), Bitmap.Height(), Bitmap.Width() * 4,
                  QImage::Format_ARGB32);
}

QImage ImageViewOpaque(const TBitmap32& Bitmap) {
    return QImage(reinterpret_cast<const uchar*>(Bitmap.Bits()), Bitmap.Width(), Bitmap.Height(),
                  Bitmap.Width() * 4, QImage::Format_RGB32);
}

void ImageToBitmap(const QImage& Image, TBitmap32& Bitmap) {
    QImage img = Image.convertToFormat(QImage::Format_ARGB32);
    Bitmap.SetSize(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const TColor32*>(img.constScanLine(y));
        std::copy(line, line + img.width(), Bitmap.ScanLine(y));
    }
}

namespace {

// The toolkit splits a large fill or conversion among the threads of its shared pool, made
// when first needed. Where memory has run out by then the thread cannot be made, and the
// painter waits for ever for the share it gave it. So the threads are made at the start, with
// small stacks, and kept.
void HoldPaintingThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setStackSize(512 * 1024);
    pool->setExpiryTimeout(-1);
    struct tGate {
        QSemaphore Started, Go;
    };
    const auto gate = std::make_shared<tGate>();
    const int threads = pool->maxThreadCount();
    // Each waits until all are up, so that every one is a thread of its own.
    for (int i = 0; i < threads; ++i)
        pool->start([gate] {
            gate->Started.release();
            gate->Go.acquire();
        });
    gate->Started.acquire(threads);
    gate->Go.release(threads);
}

} // namespace

void EnsureQtApplication() {
    if (QCoreApplication::instance()) return;
    // Without a display the window layer still runs, drawing off screen.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = "/tmp/runtime-" + std::to_string(::getuid());
        ::mkdir(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
    }
    static int argc = 1;
    static char name[] = "ZXconvert";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: windows held by static objects may outlive main.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    HoldPaintingThreads();
    QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, true);
    std::string screenFont = ProgramFolder() + "PXSCREEN.FON";
    if (FileExists(screenFont)) QFontDatabase::addApplicationFont(QFile::decodeName(QByteArray::fromStdString(screenFont)));
}

} // namespace zx

#if ZX_ADDRESS_SANITIZER
// Fontconfig keeps its caches for the life of the process; the leak checker is told so. So are
// the blocks GLib makes in its own g_malloc0 (none of our code calls it) and keeps past the
// toolkit's use of them: a few, seen only after many windows and threads in one process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:g_malloc0\n"; }
#endif

#if defined(__SANITIZE_THREAD__)
// Qt and the GLib under it are not built for the thread checker: Qt's image workers
// synchronise in ways the checker cannot see, so what those libraries' own calls into the C
// library do between them is not reported.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\ncalled_from_lib:libQt6Gui.so\ncalled_from_lib:libglib-2.0.so\n";
}
#endif
