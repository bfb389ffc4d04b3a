#pragma once
// The routing, gain and meter block of the channel outputs panel: send and return routes, send
// and return gains and one send and one return meter per leg. The panel binds the controls and
// wires their events, and binds the run-time meters to the legs.
#include <array>
#include <cstdint>

#include "ui/TouchFram.h"

namespace zx {

class TChannelForm;
class tIndicator32;
class tMeterScale;
class tPXBevel32;
class tPXButton32;
class tPXLabel32;
class tRotary32;
class tVMeter32;

inline constexpr int32_t OutputFrameMeters = 6;

class TOutputFrame : public TTouchFrame {
public:
    explicit TOutputFrame(TComponent* AOwner);

    tPXButton32 *SendRoutingButton = nullptr, *ReturnRoutingButton = nullptr;
    tPXLabel32 *SendRouteLabel = nullptr, *ReturnRouteLabel = nullptr;
    tPXBevel32* DividerBevel = nullptr;
    tPXButton32 *PadButton = nullptr, *SRButton = nullptr, *StereoLinkButton = nullptr, *LineMicButton = nullptr,
                *InputPadButton = nullptr, *PhantomButton = nullptr, *SRCButton = nullptr,
                *ListenSafeButton = nullptr, *PostFadeInsertButton = nullptr, *InsertPositionButton = nullptr,
                *ExternalControlButton = nullptr, *ExternalViewButton = nullptr;
    tPXBevel32* AssignableImage = nullptr;
    tPXButton32 *SelectDirectButton = nullptr, *SelectInsertAButton = nullptr, *SelectInsertBButton = nullptr;
    tPXButton32 *ChannelLeftButton33 = nullptr, *FXPresetsButton = nullptr, *ChannelRightButton33 = nullptr,
                *ChannelUpButton33 = nullptr, *ChannelDownButton33 = nullptr;
    // The gain block, placed on AssignableImage.
    tRotary32 *SendGainTrim = nullptr, *SendGainBroadcast = nullptr, *ReturnGain = nullptr, *ReturnTrim = nullptr,
              *ZX9ReturnGain = nullptr;
    tPXLabel32 *SendReadout = nullptr, *SenddBLabel = nullptr, *ReturnReadout = nullptr, *ReturndBLabel = nullptr;
    tPXButton32 *DirectRoundButton = nullptr, *InsertRoundButton = nullptr, *ReturnPhaseButton = nullptr,
                *PrePostButton = nullptr;
    tPXLabel32 *ReturnPhaseLabel = nullptr, *PrePostReadout = nullptr, *InsertOnLabel = nullptr;
    tVMeter32 *MonoSendMeter = nullptr, *SurroundSendMeter = nullptr, *MonoReturnMeter = nullptr,
              *SurroundReturnMeter = nullptr;
    tPXBevel32 *GainsTopBevel = nullptr, *DelayBottomBevel = nullptr, *GainsLineBevel = nullptr;

    // The send gain rotary in use.
    tRotary32* SendGain = nullptr;
    // The mode last laid out.
    uint8_t StereoMode = 0;
    // Index 0 the design meter in use, 1..5 made at run time (owned by the frame); null where
    // none exists.
    std::array<tVMeter32*, OutputFrameMeters> SendMeters{}, ReturnMeters{};
    // Made by the owning panel beside the mono meters; null until then.
    tMeterScale *SendMeterScale = nullptr, *ReturnMeterScale = nullptr;

    // Lays the meters out for a channel of stMode legs. The frame holds six legs at most: modes
    // 5 to 8 take the 5.1 layout with its narrow meters, 7 and 8 showing their first six legs.
    void SetStereoMode(uint8_t stMode);
    void SetMeterStandard(int32_t aStandard);

private:
    TChannelForm* Strip() const;
};

} // namespace zx
