#pragma once
// A plain borderless black form used as a layer on the console's screens; it passes the
// pointer messages it receives on to its parent window.
#include "platform/widgets/Forms.h"

namespace zx {

class TSurfaceLayerForm : public TForm {
public:
    explicit TSurfaceLayerForm(TComponent* AOwner);

    void wmPointerActivate(TMessage& Message);
    void wmPointerDown(TMessage& Message);
    void wmPointerUp(TMessage& Message);
    void wmPointerUpdate(TMessage& Message);

private:
    void PassToParent(TMessage& Message);
};

} // namespace zx
