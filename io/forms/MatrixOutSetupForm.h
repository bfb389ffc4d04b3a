#pragma once
// The setup panel of a matrix output: the buss setup panel with "copy settings from", which
// sets the sends of every matrix input to this output at once (off, 0 dB, or what the inputs
// send to another matrix output).
#include <cstdint>

#include "channel_forms/forms/BussChannelSetup.h"

namespace zx {

class TButtonListFrame;

class TMatrixOutSetupForm : public TBussChannelSetupForm {
public:
    // Rows of the copy list at most.
    static constexpr int32_t MaxCopyRows = 64;
    static constexpr int32_t CopyRowPitch = 24;

    explicit TMatrixOutSetupForm(TComponent* AOwner);
    ~TMatrixOutSetupForm() override;

    tPXButton32* CopyLevelsButton = nullptr;           // "copy settings|copy settings from", not latching
    TButtonListFrame* CopyButtonListFrame = nullptr;   // hidden until the button lights
    tPXBevel32* tCTBevel323 = nullptr;

    void FormCreate(TObject* Sender) override;
    // The base's, then the copy list follows the channel.
    void SetChannel(tChannel* aChannel) override;

    // The list's rows: as many as the form has room for below the list's top (at most 64), and
    // no more than the matrix outputs + 1.
    void CreateCopyLevelButtons();
    // "off", "0dB" and every other matrix output; none selected.
    void AssignCopyLevelButtons();
    // The list shows while the button is lit.
    void CopyLevelsButtonChange(TObject* Sender);
    // The chosen item is applied to the sends.
    void CopyLevelButtonChange(TObject* Sender);
};

} // namespace zx
