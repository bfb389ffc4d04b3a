/*
 * Decodes a PNG or BMP held in memory through QImage and copies the pixels into the caller's
 * bitmap, which is touched only once decoding has succeeded; null or empty data fails before that.
 */
#include "platform/PictureData.h"

#include <QImage>

#include "platform/QtBridge_p.h"

namespace zx {

bool LoadBitmapFromPNGBytes(TBitmap32& Bitmap, const uint8_t* Data, size_t Size) {
    EnsureQtApplication();
    QImage img;
    if (!Data || Size == 0 || !img.loadFromData(Data, static_cast<int>(Size), "PNG")) return false;
    ImageToBitmap(img, Bitmap);
    return true;
}

bool LoadBitmapFromBMPBytes(TBitmap32& Bitmap, const uint8_t* Data, size_t Size) {
    EnsureQtApplication();
    QImage img;
    if (!Data || Size == 0 || !img.loadFromData(Data, static_cast<int>(Size), "BMP")) return false;
    ImageToBitmap(img, Bitmap);
    return true;
}

} // namespace zx
