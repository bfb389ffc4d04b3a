#pragma once
// The image control of the touch forms: a window showing a 32-bit picture at its top-left
// corner (the rest in its colour). The drawn controls placed on it draw on it and take the
// picture as their background.
#include <memory>

#include "platform/Bitmap32.h"
#include "platform/widgets/Controls.h"

namespace zx {

class TImage32 : public TWinControl {
public:
    explicit TImage32(TComponent* AOwner);

    // None until one is given; shared with the drawn controls that take it as background.
    const std::shared_ptr<TBitmap32>& Bitmap() const { return FBitmap; }
    void SetBitmap(std::shared_ptr<TBitmap32> Value);

protected:
    void Paint() override;

private:
    std::shared_ptr<TBitmap32> FBitmap;
};

} // namespace zx
