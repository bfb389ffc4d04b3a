/*
 * Pointer messages are reduced to one touch-screen message, whose handler picks the control under
 * a touch and remembers it in LastControlPressed until the release. A form can therefore also be
 * driven by performing that message directly. The handlers hold this object and the form by
 * pointer, so both must outlive their use.
 */
#include "surfaces/forms/StripTouch.h"

#include <cstdint>

#include "platform/widgets/Forms.h"
#include "ui/Indicators32.h"
#include "ui/TouchForms.h"

namespace zx {

void tStripTouch::Install(TForm& Form, std::vector<tIndicator32*> Controls) {
    FControls = std::move(Controls);
    TForm* form = &Form;
    form->SetMessageHandler(umTouchScreen, [this](TMessage& M) {
        // Each half is signed: 0xFFFB gives x = -5, a point left of the form.
        const int32_t x = int16_t(uint16_t(M.LParam & 0xFFFF));
        const int32_t y = int16_t(uint16_t((M.LParam >> 16) & 0xFFFF));
        if (M.WParam == tsTouch) {
            LastControlPressed = nullptr;
            // The loop runs on after a hit, so where controls overlap the last one in the list
            // wins.
            for (tIndicator32* c : FControls)
                if (c->Visible() && c->BoundsRect().Contains(TPoint{x, y})) LastControlPressed = c;
        }
        tIndicator32* c = LastControlPressed;
        if (!AllowButtonTouch || !c) return;
        if (M.WParam == tsRelease) {
            LastControlPressed = nullptr;
            c->Release();
        } else if (M.WParam == tsTouch) {
            c->Touch(x - c->Left(), y - c->Top());
        }
    });
    auto pointer = [form](TMessage& M) {
        TPointerInfo info;
        if (!GetPointerInfo(PointerIdOf(M.WParam), info)) return;
        const uint32_t state = (info.PointerFlags & POINTER_FLAG_DOWN)        ? tsTouch
                               : (info.PointerFlags & POINTER_FLAG_INCONTACT) ? tsSlide
                                                                              : tsRelease;
        const TPoint p = form->ScreenToClient(info.PixelLocation);
        // Packed as the handler above unpacks it, y in the high half.
        form->Perform(umTouchScreen, state, intptr_t((uint32_t(uint16_t(p.Y)) << 16) | uint16_t(p.X)));
    };
    form->SetMessageHandler(WM_POINTERDOWN, pointer);
    form->SetMessageHandler(WM_POINTERUP, pointer);
    form->SetMessageHandler(WM_POINTERUPDATE, pointer);
    // Touching never activates the window.
    form->SetMessageHandler(WM_POINTERACTIVATE, [](TMessage& M) { M.Result = PA_NOACTIVATE; });
}

} // namespace zx
