#pragma once
// An output strip kind as the descendants of the output strip base make one: the base with an
// output frame below its column, whose FX output and external keys and channel label it takes.
#include "channel_forms/forms/MatrixOutputFram.h"
#include "channel_forms/forms/OutputChannel.h"
#include "ui/Indicators32.h"

namespace testsupport {

class TOutputStripKind : public zx::TOutputChannelForm {
public:
    explicit TOutputStripKind(zx::TComponent* AOwner) : zx::TOutputChannelForm(AOwner) {
        SetName("MatrixChannelForm");
        Output = zx::Make<zx::TMatrixOutputFrame>(this);
        Output->SetParent(this);
        Output->SetBounds(0, zx::OutputFrameTop, Output->Width(), Output->Height());
        FXButton = Output->FXOutputButton;
        ExtButton = Output->ExternalButton;
        ExtButton->SetEnabled(true);
        ExtButton->OnChange = [this](zx::TObject* S) { ExternalButtonChange(S); };
        ChannelLabel = Output->ChannelLabel;
    }
    zx::TMatrixOutputFrame* Output = nullptr;
};

} // namespace testsupport
