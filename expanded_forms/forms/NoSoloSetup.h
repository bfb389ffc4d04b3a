#pragma once
// The no-solo setup panel of the solo channel: the feeds panel's buss columns for groups, auxes
// and matrices, where one buss (or none) is chosen as what is heard while nothing is soloed.
#include <cstdint>

#include "channel_forms/forms/ChannelFeeds.h"

namespace zx {

class TNoSoloSetupForm : public TChannelFeedsForm {
public:
    explicit TNoSoloSetupForm(TComponent* AOwner);

    tPXLabel32* AuxesLabel = nullptr;    // "auxes"
    tPXLabel32* MatrixLabel = nullptr;   // "matrix"
    // Bound to the solo module's "no solo source": its changes redraw the buss keys.
    tPXLabel32* NoSoloSourceTallyLabel = nullptr;

    void FormCreate(TObject* Sender) override;
    void SetTitle() override;
    void AssignBussButtons() override;

    // Every buss key is down exactly when the solo channel's route names its buss.
    void SetBussButtons();
    // The pressed key's buss becomes the source, or none when it went up.
    void NoSoloBussButtonChange(TObject* Sender);
};

} // namespace zx
