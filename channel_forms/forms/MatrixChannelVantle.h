#pragma once
// The matrix strip of a console with branded (Tamblor) processing: the matrix strip with the
// processing view switch below its inserts.
#include "channel_forms/forms/MatrixChannel.h"

namespace zx {

class TMatrixChannelVantleForm : public TMatrixChannelForm {
public:
    explicit TMatrixChannelVantleForm(TComponent* AOwner);

    void FormCreate(TObject* Sender) override;
};

} // namespace zx
