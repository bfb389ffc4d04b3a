#pragma once
// The graphics form of a channel's second dynamics section in compressor mode (the side-chain
// compressor): the compressor layout on the gate's band 3 with the gate form's side-chain
// filters graph.
#include "expanded_forms/forms/CompressorGraphics.h"

namespace zx {

class tCompressorSCGraphicsForm : public TChannelForm, public tCompressorLayout, public tGraphicsFilters {
public:
    explicit tCompressorSCGraphicsForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 749, DesignedClientHeight = 235;

    void FormCreate(TObject* Sender) override;
    // The filters graph is made anew for every channel (none without one).
    void SetChannel(tChannel* aChannel) override;
    void FiltersGraphChanged(TObject* Sender);
};

} // namespace zx
