#pragma once
// The channel meters of the input and multi-channel strips: up to eleven meter slots, each with
// an over indicator and a leg label, laid out by the channel's stereo mode (or a multi-channel's
// member count), with the input route text and the trim readout above them. The owning strip
// binds the controls; the frame re-binds its meters through the strip when the layout moves.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Bitmap32.h"
#include "ui/TouchFram.h"

namespace zx {

class TChannelForm;
class tChannel;
class tController;
class tIndicator32;
class tMeterScale;
class tPXBevel32;
class tPXButton32;
class tPXLabel32;
class tVMeter32;

inline constexpr int32_t MeterFrameSlots = 11;

class TChannelMeterFrame : public TTouchFrame {
public:
    explicit TChannelMeterFrame(TComponent* AOwner);
    ~TChannelMeterFrame() override;
    void BeforeDestruction() override;

    tPXBevel32* BackgroundBevel = nullptr;
    // Slot meters; a meter freed for an input channel is null from then on.
    tVMeter32 *LeftChanMeter = nullptr, *LCChanMeter = nullptr, *CentreChanMeter = nullptr, *RCChanMeter = nullptr,
              *RightChanMeter = nullptr, *SurroundChanMeter = nullptr, *SurroundRChanMeter = nullptr,
              *SubChanMeter = nullptr, *Chan9Meter = nullptr, *Chan10Meter = nullptr, *Chan11Meter = nullptr;
    tIndicator32 *LeftOverIndicator = nullptr, *LCOverIndicator = nullptr, *CentreOverIndicator = nullptr,
                 *RCOverIndicator = nullptr, *RightOverIndicator = nullptr, *SurroundOverIndicator = nullptr,
                 *SurroundROverIndicator = nullptr, *SubOverIndicator = nullptr, *Over09Indicator = nullptr,
                 *Over10Indicator = nullptr, *Over11Indicator = nullptr;
    tPXLabel32 *LeftMeterLabel = nullptr, *Meter2Label = nullptr, *CentreMeterLabel = nullptr, *Meter4Label = nullptr,
               *RightMeterLabel = nullptr, *SurroundMeterLabel = nullptr, *SurroundRMeterLabel = nullptr,
               *Meter8Label = nullptr, *Meter9Label = nullptr, *Meter10Label = nullptr, *Meter11Label = nullptr;
    tIndicator32* SubMeterSymbol = nullptr;
    // Hidden glyph templates of the wide (9-pixel) meters.
    tVMeter32* WideChanMeter = nullptr;
    tIndicator32* WideOverIndicator = nullptr;
    tPXLabel32* MultiLabel = nullptr;
    tPXLabel32* InputRouteLabel = nullptr;
    tPXLabel32* NumberLabel = nullptr;
    tPXLabel32* InputGainReadout = nullptr;
    tPXLabel32* TrimdBLabel = nullptr;
    tPXButton32* Phantom48Button = nullptr;

    tMeterScale* MeterScale = nullptr;
    int32_t MeterLabelOffset = 1;
    bool SurroundOrder = false;
    // The multi-channel members' source-route controllers whose tallies reach InputRouteLabel
    // (not owned); empty when the frame shows no multi-channel.
    std::vector<tController*> RouteTallies;

    // Slot 1..11's meter, over indicator and label (null outside; the meter null once freed).
    tVMeter32* SlotMeter(int32_t Slot) const;
    tIndicator32* SlotOverIndicator(int32_t Slot) const;
    tPXLabel32* SlotLabel(int32_t Slot) const;

    // 0 without a channel; a multi-channel's member count; else its stereo mode. Sets
    // SurroundOrder.
    int32_t GetDisplayMode(const tChannel* aChannel);
    void PositionMeters(tChannel* aChannel);
    void ShowOverIndicators(tChannel* aChannel);
    void SetRouteTallies(tChannel* aChannel);
    void SetMeterStandard(int32_t aStandard);

private:
    class tRouteTally;
    tVMeter32*& MeterField(int32_t Slot);
    TChannelForm* Strip() const;
    void Rebind(tIndicator32& Control, uint32_t Header);
    void DropRouteTallies();
    // The narrow glyphs, kept apart from the meters that hold them: those may be freed.
    std::shared_ptr<TBitmap32> FNarrowMeterGlyphs, FNarrowOverGlyphs;
    std::unique_ptr<tRouteTally> FRouteTally;
};

} // namespace zx
