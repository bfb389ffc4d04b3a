#pragma once
// Pictures compiled into the program: PNG bytes read into a 32-bit bitmap.
#include <cstddef>
#include <cstdint>

#include "platform/Bitmap32.h"

namespace zx {

// False (and Bitmap unchanged) when the bytes are no picture.
bool LoadBitmapFromPNGBytes(TBitmap32& Bitmap, const uint8_t* Data, size_t Size);
// The same for a Windows bitmap file held in memory.
bool LoadBitmapFromBMPBytes(TBitmap32& Bitmap, const uint8_t* Data, size_t Size);

} // namespace zx
