#pragma once
// The graphics form of a channel's first dynamics section in de-esser mode: the compressor
// layout on band 2 without knee and make-up gain, and the side-chain filters graph whose two
// points move the crossover frequencies.
#include "expanded_forms/forms/CompressorGraphics.h"

namespace zx {

class tDeEsserGraphicsForm : public TChannelForm, public tCompressorLayout, public tGraphicsFilters {
public:
    explicit tDeEsserGraphicsForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 749, DesignedClientHeight = 235;

    void FormCreate(TObject* Sender) override;
    // The filters graph is made anew for every channel (none without one).
    void SetChannel(tChannel* aChannel) override;
    void FiltersGraphChanged(TObject* Sender);
};

} // namespace zx
