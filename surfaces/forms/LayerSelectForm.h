#pragma once
// The small layer select form: one key per fader panel, captioned with the panel's layer; a touch
// steps that panel to its next layer.
#include <cstdint>

#include "ui/TouchForms.h"

namespace zx {

class TLayerSelectForm : public TTouchForm {
public:
    explicit TLayerSelectForm(TComponent* AOwner);
    ~TLayerSelectForm() override;

    // Their Tag is the surface whose layer the caption shows: 2 left, 1 right.
    tPXButton32* LeftLayerButton = nullptr;
    tPXButton32* RightLayerButton = nullptr;

    // The key's surface steps to its next layer, as the command does from a macro.
    void LayerButtonChange(TObject* Sender);
    // The captions follow the layers of surfaces 1 and 2; a surface on the spill layer keeps
    // its old caption.
    void UpdateLayerLabels();
};

// The console's one layer select form; null while it is not open. Not owned.
TLayerSelectForm* LayerSelectForm();

} // namespace zx
