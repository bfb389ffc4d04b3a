#include "ui/Image32.h"

#include <utility>

#include "platform/Graphics.h"
#include "ui/Indicators32.h"

namespace zx {

TImage32::TImage32(TComponent* AOwner) : TWinControl(AOwner) { SetColor(clBlack); }

void TImage32::SetBitmap(std::shared_ptr<TBitmap32> Value) {
    FBitmap = std::move(Value);
    // The drawn controls on it take the new picture as their background.
    for (int32_t i = 0; i < ControlCount(); ++i)
        if (auto* c = dynamic_cast<tIndicator32*>(Controls(i))) c->SetCanvas();
    Invalidate();
}

void TImage32::Paint() {
    if (FBitmap && !FBitmap->Empty()) Canvas().Draw(0, 0, *FBitmap);
}

} // namespace zx
