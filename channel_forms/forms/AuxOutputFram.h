#pragma once
// The output section of the aux strips: the shared output section with shorter meters, its gang
// and safe keys, and the talk controls (level, dim, talk key) between the meters and the mute.
#include "channel_forms/forms/OutputSectionFrame.h"

namespace zx {

class TAuxOutputFrame : public TOutputSectionFrame {
public:
    explicit TAuxOutputFrame(TComponent* AOwner);

    tVMeter32 *&LeftAuxMeter = Meters[olLeft], *&CentreAuxMeter = Meters[olCentre], *&RightAuxMeter = Meters[olRight],
              *&SurroundAuxMeter = Meters[olSurround], *&SurroundRAuxMeter = Meters[olSurroundR],
              *&SubAuxMeter = Meters[olSub];
    tRotary32* TalkSendGain = nullptr;
    tPXLabel32* TalkLabel = nullptr;
    tPXLabel32* TalkSendReadout = nullptr;
    tPXLabel32* TalkLevelLabel = nullptr;
    tPXLabel32* TalkdBLabel = nullptr;
    tRotary32* TalkDimGain = nullptr;
    tPXLabel32* TalkDimReadout = nullptr;
    tPXLabel32* TalkDimLabel = nullptr;
    tPXButton32* TalkToAuxButton = nullptr;

    // Places the meters for stMode (once per mode); removed meters are freed.
    void PositionMeters(uint8_t stMode);

protected:
    // Raise: the branded frame's shorter layout.
    TAuxOutputFrame(TComponent* AOwner, const char* Name, int32_t Width, int32_t Raise);
};

} // namespace zx
