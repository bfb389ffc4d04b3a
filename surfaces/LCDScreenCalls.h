#pragma once
// The LCDs' on-screen mirrors are drawn controls of the touch forms: the LCD routines paint
// pictures on them and recolour them through this call, which the surfaces' forms answer.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class TBitmap32;
class TObject;

class tLCDScreenCalls {
public:
    virtual ~tLCDScreenCalls() = default;
    // Rows FirstRow .. FirstRow + RowCount - 1 of the 36 x 24 picture onto the control; no
    // image: an empty picture.
    virtual void PaintLCDComponentImage(TObject* /*Control*/, const TBitmap32* /*Image*/, int32_t /*FirstRow*/,
                                        int32_t /*RowCount*/) {
        NoteUnregisteredCall("LCDScreen.PaintLCDComponentImage");
    }
    // The control's background in the palette colour, keeping its picture.
    virtual void SetLCDComponentColour(TObject* /*Control*/, uint8_t /*PaletteIndex*/) {
        NoteUnregisteredCall("LCDScreen.SetLCDComponentColour");
    }
};

inline tLCDScreenCalls& LCDScreenCalls() { return tUpward<tLCDScreenCalls>::Get(); }

} // namespace zx
