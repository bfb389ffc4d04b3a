#pragma once
// A bridge channel form: one channel on the meter bridge or in a floating meter, with its
// meters and over indicators in the slots its display mode uses, the meter scale, the channel
// number and name, and the label that names a hidden row of the same strip that has an over.
// The meters stand in their controllers' tally lists, so the engine's meter blocks draw them.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "surfaces/BridgeChannel.h"
#include "surfaces/BridgeUnit.h"
#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class tController;
class tMeterScale;
class tVMeter32;
class TBridgeForm;

// Colours of the meter labels of members of non-input channels: not on top and on top.
inline constexpr TColor MeterLabelColour = 0xDF9484;
inline constexpr TColor OnTopMeterLabelColour = 0xFFA62D;

class TBridgeChannelForm : public TTouchForm {
public:
    TBridgeChannelForm(TComponent* AOwner, tBridgeFormKind AKind);
    ~TBridgeChannelForm() override;

    const tBridgeFormKind Kind;
    tChannel* Channel = nullptr;   // not owned
    uint8_t nWS = 0, nStrip = 0, nLayer = 0, nRow = 0;

    tPXLabel32* OtherOverLabel = nullptr;
    tPXButton32* MeterViewButton = nullptr;
    tPXLabel32* ChannelNumberLabel = nullptr;
    tPXLabel32* ChannelLabel = nullptr;
    tPXBevel32* BackgroundBevel = nullptr;
    // Per slot 1..11 at [slot - 1]; null where the kind has no meter in that slot.
    std::array<tVMeter32*, BridgeMeterSlots> Meters{};
    std::array<tPXLabel32*, BridgeMeterSlots> OverIndicators{};
    std::array<tPXLabel32*, BridgeMeterSlots> MeterLabels{};
    tMeterScale* MeterScale = nullptr;

    int32_t MeterLabelOffset = 0;
    bool OverActive = false;
    bool SurroundOrder = false;
    bool Unfolded = false;
    bool CopyToFolded = false;
    bool ChannelLabelVertical = true;
    float MeterPositionRescale = 1.0f;
    tMeterViewType MeterViewType = tMeterViewType::bankMeters;
    int32_t DisplayMode = 0;
    // Touches no control took go to the hosting form instead, in its client co-ordinates.
    std::function<void(uint8_t State, int32_t X, int32_t Y)> OnPassTouch;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void BeforeDestruction() override;

    virtual void SetChannel(tChannel* aChannel);
    void SetStereoMode();
    void SetMeterStandard(int32_t Standard);
    virtual void PositionMeters(tChannel* aChannel, int32_t Mode);
    void ShowOverIndicators(tChannel* aChannel);
    void OverIndicatorValueChange(tPXLabel32& Indicator);
    void ChannelLabelValueChange();
    // The screen this form sits on, or null in a floating meter.
    TBridgeForm* BridgeScreen() const;
    // A press on the strip assigns its channel to the surface.
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

    // The controller a control shows, or null.
    tController* BoundController(const TControl& Control) const;

private:
    class tTally;
    void Bind(tIndicator32& Control, uint32_t Header);
    void Unbind(tIndicator32& Control);
    void UnbindAll();
    std::array<std::unique_ptr<tTally>, 2 * BridgeMeterSlots> FTallies;
    size_t TallyIndex(const tIndicator32& Control) const;
};

// The form of a kind, owned by Owner; not shown.
TBridgeChannelForm* CreateBridgeChannelForm(TComponent* Owner, tBridgeFormKind Kind);
// The designed size of a kind.
TPoint BridgeFormDesignedSize(tBridgeFormKind Kind);

} // namespace zx
