#pragma once
// An output strip kind as the descendants of the output strip base make one: the base with an
// output frame below its column, whose FX output and external keys and channel label it takes.
#include "channel_forms/forms/MatrixOutputFram.h"
#include "channel_forms/forms/OutputChannel.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/FaderModule.h"
#include "tests/foundation/TreeTestSupport.h"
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

// Mono, stereo and 5.1 auxes and groups.
inline zx::tConsoleRec AuxRec() { return zx::treetest::SmallRec({2, 1}, {2, 1, 0, 0, 0, 1}, {2, 1, 0, 0, 0, 1}); }

// The first aux of the loaded console that the surface layer shows as an aux strip (its fader
// module can talk), with that many legs.
inline zx::tChannel* TalkingAux(uint8_t StereoMode) {
    for (uint16_t n = 0; n < 256; ++n) {
        zx::tChannel* c = zx::Console()->FindChannelID(static_cast<uint16_t>(zx::ctAuxOutputs << 8 | n));
        const auto* fader = c ? dynamic_cast<const zx::tFaderModule*>(c->FaderModule) : nullptr;
        if (c && c->DataRec.StereoMode == StereoMode && fader && fader->IsTalkValid()) return c;
    }
    return nullptr;
}

} // namespace testsupport
