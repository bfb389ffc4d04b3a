#include "channel_forms/forms/MatrixChannelVantle.h"

namespace zx {

TMatrixChannelVantleForm::TMatrixChannelVantleForm(TComponent* AOwner) : TMatrixChannelForm(AOwner) {
    SetName("MatrixChannelVantleForm");
}

void TMatrixChannelVantleForm::FormCreate(TObject* Sender) {
    TMatrixChannelForm::FormCreate(Sender);
    DisplayVantleViewFrame();
}

} // namespace zx
