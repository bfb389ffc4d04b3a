#pragma once
// The small picture overlay a surface screen shows at its bottom left while a mode of the
// console's surface is on (second function, auto-update, player update). It never takes the
// focus or the activation and stays above the other windows.
#include "ui/TouchForms.h"

namespace zx {

class TAutoUpdateOptionDisplayForm : public TTouchForm {
public:
    explicit TAutoUpdateOptionDisplayForm(TComponent* AOwner);

    // 82 x 39 each; the owning surface form chooses which one is visible.
    tPXBevel32* SecondFunctionImage = nullptr;
    tPXBevel32* AutoUpdateImage = nullptr;
    tPXBevel32* PlayerUpdateImage = nullptr;

    void FormCreate(TObject* Sender) override;
};

} // namespace zx
