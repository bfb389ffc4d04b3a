#pragma once
// The template of one aux send row of the input strip: gain, pan, pre/post, on, the KLANG and
// nodal lamps and the send's name. The input strip copies its controls for each send and points
// them at that send; until then the name and the mix safe address the first aux.
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

class TAuxSendsFrame : public TTouchFrame {
public:
    explicit TAuxSendsFrame(TComponent* AOwner);

    tRotary32* AuxSendGain = nullptr;
    tPXLabel32* AuxSendLabel = nullptr;
    tPXButton32* AuxPrePostButton = nullptr;
    tPXLabel32* AuxSendReadout = nullptr;
    tPXButton32* AuxOnButton = nullptr;
    tIndicator32* AuxNodalProcessingIndicator = nullptr;
    tHSlider32* AuxSendPan = nullptr;
    tPXButton32* KlangIndicatorButton = nullptr;
    tPXLabel32* ReadoutdB = nullptr;
    tPXBevel32* BackgroundBevel = nullptr;
    tPXButton32* AuxSafeTallyButton = nullptr;
    tPXButton32* AuxLinkPanTallyButton = nullptr;
    tPXButton32* AuxMixSafeTallyButton = nullptr;
    tPXButton32* AuxNodeSoloTallyButton = nullptr;
    tPXButton32* KlangSoloTallyButton = nullptr;
    tPXButton32* AuxNodeSafeTallyButton = nullptr;

    // The send name's design colour.
    TColor LabelColour = 0;
};

} // namespace zx
