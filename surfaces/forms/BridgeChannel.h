#pragma once
// A bridge channel form: one channel on the meter bridge or in a floating meter, with its
// meters and over indicators in the slots its display mode uses, the meter scale, the channel
// number and name, the label that names a hidden row of the same strip that has an over, the
// route tallies, the two channel macro keys and, by kind, mute keys, the dynamics, delay, tube
// and direct-out displays and a control-group fader. Every drawn control stands in its
// controller's tally list, so the console's changes draw it; a touch on a key or fader changes
// its controller as a surface would.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "surfaces/BridgeChannel.h"
#include "surfaces/BridgeUnit.h"
#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class tController;
class tMeterScale;
class tVMeter32;
class tHMeter32;
class tVSlider32;
class TBridgeForm;

// Colours of the meter labels of members of non-input channels: not on top and on top.
inline constexpr TColor MeterLabelColour = 0xDF9484;
inline constexpr TColor OnTopMeterLabelColour = 0xFFA62D;
// The headers of the two channel macro keys; their low bytes (215, 216) pick the macro.
inline constexpr uint32_t ChMacroButton1Header = 3287, ChMacroButton2Header = 3288;

// The dynamics view's controls: the normal view's controllers or the branded processing's.
struct tBridgeDynamicsHeaders {
    uint32_t CompEnable, GateEnable, GateMode, GateRed, CompGainReduction, CompMode;
};
const tBridgeDynamicsHeaders& BridgeDynamicsHeaders(bool Branded);
// The yellow gate light's level (0..7) for a gate indicator value (0..255).
int32_t GateYellowLevel(int32_t Value);

class TBridgeChannelForm : public TTouchForm {
public:
    TBridgeChannelForm(TComponent* AOwner, tBridgeFormKind AKind);
    ~TBridgeChannelForm() override;

    const tBridgeFormKind Kind;
    tChannel* Channel = nullptr;   // not owned
    uint8_t nWS = 0, nStrip = 0, nLayer = 0, nRow = 0;

    tPXLabel32* OtherOverLabel = nullptr;
    tPXButton32* MeterViewButton = nullptr;
    tPXButton32* AltInputButton = nullptr;
    tPXLabel32* ChannelNumberLabel = nullptr;
    tPXLabel32* ChannelRouteLabel = nullptr;
    tPXLabel32* ChannelLabel = nullptr;
    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* SocketIntegrationTypeInd = nullptr;
    tPXButton32* SocketIntegrationIDInd = nullptr;
    // The kind's channel mute key ("CHAN" on the small rows), and the small rows' hard and
    // control-group mute keys.
    tPXButton32* MuteButton = nullptr;
    tPXButton32* HardMuteButton = nullptr;
    tPXButton32* CGMuteButton = nullptr;
    tPXButton32* ChMacroButton1 = nullptr;
    tPXButton32* ChMacroButton2 = nullptr;
    tPXButton32* TalkToAuxButton = nullptr;
    // The control-group row: its "ALL MUTE" key and fader.
    tPXButton32* AllMuteButton = nullptr;
    tVSlider32* CGFader = nullptr;
    // The route controllers whose tallies the route label follows (not owned).
    std::vector<tController*> RouteTallies;

    // The dynamics kinds' displays; null on the others.
    tPXButton32* ViewButton = nullptr;          // "ZX" normal, "M" branded
    tPXButton32* CompLabel = nullptr;           // compressor enable
    tPXLabel32* GRLabel = nullptr;              // compressor mode
    std::array<tVMeter32*, 3> CompMeters{};     // main, first and second extra gain reduction
    std::array<tPXLabel32*, 4> CompScaleLabels{};
    tPXButton32* GateLabel = nullptr;           // gate enable; reads the gate mode
    tPXLabel32* GateModeInd = nullptr;
    tPXLabel32* GateRedInd = nullptr;           // the gate indicator
    tPXLabel32* GateYellowInd = nullptr;
    tPXLabel32* GateGreenInd = nullptr;
    tVMeter32* GateMeter = nullptr;             // gain reduction in mode 2
    tVMeter32* GateBrandedMeter = nullptr;      // the branded view's own
    std::array<tPXLabel32*, 4> GateScaleLabels{};
    tPXLabel32* DirectOutLabel = nullptr;
    std::array<tVMeter32*, 2> DirectOutMeters{};
    tMeterScale* DirectOutScale = nullptr;
    tPXLabel32* TubeLabel = nullptr;
    std::array<tVMeter32*, 2> TubeMeters{};
    tPXLabel32* DelayLabel = nullptr;           // delay on
    tHMeter32* DelayMeter = nullptr;
    tPXLabel32* DelayReadout = nullptr;
    tPXLabel32* DelayUnitLabel = nullptr;       // "uS"
    TControl* ZurozuIndicator = nullptr;        // made by the program; null without one
    bool ViewingVantle = false;
    // Per slot 1..11 at [slot - 1]; null where the kind has no meter in that slot.
    std::array<tVMeter32*, BridgeMeterSlots> Meters{};
    std::array<tPXLabel32*, BridgeMeterSlots> OverIndicators{};
    std::array<tPXLabel32*, BridgeMeterSlots> MeterLabels{};
    tMeterScale* MeterScale = nullptr;
    // The sub meter's symbol, in place of its leg label (the eleven-meter kinds).
    tPXLabel32* LFESymbol = nullptr;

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
    void RouteLabelValueChange();
    void SetRouteTallies();
    void BridgeChannelNumberLabelChange();
    void ConfigureSocketIntegration(tChannel* aChannel);
    void SocketIntegrationTypeIndValueChange();
    void SocketIntegrationIDIndValueChange();
    virtual void SetSocketIntegration(int32_t Type, uint32_t RFChannel);
    // The two macro keys follow channel macro switches 0 and 1 of the strip's surface.
    void ChMacroControlUpdate();
    void ChMacroButtonChange(TObject* Sender);
    void ChMacroButtonTouch(TObject* Sender);
    void ChMacroButtonRelease(TObject* Sender);
    // The dynamics kinds bind their displays to the normal or the branded processing.
    void SwitchProcessingView(bool Branded);
    // The dynamics, delay, tube and direct-out displays drawn again from their controls.
    void RefreshDynamics();
    // A key or fader touched: its controller takes the control's value.
    void ControllerChange(TObject* Sender);
    // The screen this form sits on, or null in a floating meter.
    TBridgeForm* BridgeScreen() const;
    // A press on the strip assigns its channel to the surface.
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

    // The controller a control shows, or null.
    tController* BoundController(const TControl& Control) const;

private:
    class tTally;
    void Bind(tIndicator32& Control, uint32_t Header);
    // Binds to a controller found already (null: unbinds and clears).
    void BindTo(tIndicator32& Control, uint32_t Header, tController* Controller);
    void Unbind(tIndicator32& Control);
    void UnbindAll();
    void BindStripControls();
    void RefreshSmallMutes();
    bool IsDynamicsKind() const;
    // The label's face follows the label colour of the channel on top.
    void ColourChannelLabel();
    tChannel* OnTopChannel() const;
    std::map<const tIndicator32*, std::unique_ptr<tTally>> FTallies;
    std::vector<std::unique_ptr<tTally>> FRouteTallies;
    std::unique_ptr<tTally> FLabelColourTally;
    int32_t FSocketType = 0;
};

// The form of a kind, owned by Owner; not shown.
TBridgeChannelForm* CreateBridgeChannelForm(TComponent* Owner, tBridgeFormKind Kind);
// The designed size of a kind.
TPoint BridgeFormDesignedSize(tBridgeFormKind Kind);

} // namespace zx
