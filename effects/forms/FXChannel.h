#pragma once
// The touch-screen panel of one FX channel and the base of every effect panel: the FX channel's
// number, the channel and route that feed it, the preset name, the safe and presets keys. In the
// effects rack it works through the touch-turn encoder only; below a channel strip it belongs to
// that strip and drives row 1 of its screen's surface channel section until it closes.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/ResponseCurves.h"

namespace zx {

class tMeterScale;
class tRotary32;
class tVMeter32;
class TWinControl;

// The panel classes by the program an FX channel holds; the program Parts of the delay,
// reverb, non-linear, chorus, pitch and enhancer panels each have their own.
enum class tFXPanelClass : uint8_t {
    Base,
    fReverb,
    fNonLin,
    fNonLinThick,
    fNonLinAmbience,
    fNonLinReverse,
    fNonLinKick,
    Enhancer,
    PitchShift,
    Chorus,
    TenTapDelay,
    StudioDelay,
    SimpleDelay,
};
tFXPanelClass FXPanelClassOf(uint16_t ProgramID);
// The class's name, as the system names it ("TFXChannelForm" for the base).
const char* FXPanelClassName(tFXPanelClass Class);

class TFXChannelForm : public TChannelForm {
public:
    explicit TFXChannelForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 426, DesignedClientHeight = 93;
    static constexpr TColor FXFormColour = 0x001D1D80;

    // The strip form the panel belongs to; none inside the effects rack.
    TChannelForm* OwnerChannelForm = nullptr;
    // The owner's module whose route reaches this FX channel (insert or output module).
    tControlID OwnerModuleID;
    // Surface strips the panel covers from nStrip on, and the surface rows it uses.
    int32_t nStrips = 4;
    int32_t nRows = 1;
    tMeterScale* MeterScale = nullptr;

    tPXBevel32* BackgroundImage = nullptr;
    tPXBevel32* LogoBevel = nullptr;
    tPXLabel32* tPXLabel321 = nullptr;   // "ZX"
    tPXLabel32* tPXLabel322 = nullptr;   // "fx"
    tPXLabel32* tPXLabel323 = nullptr;   // "fx", its shadow
    tPXLabel32* FXtypeLabel = nullptr;
    tPXButton32* FXPresetsButton = nullptr;
    tPXLabel32* PresetNameLabel = nullptr;   // the FX channel's name: the effect's preset name
    tPXButton32* SafeFXButton = nullptr;
    tPXLabel32* ChannelNumberLabel = nullptr;   // the feeding channel and its route
    tPXLabel32* FXnumberLabel = nullptr;
    tPXLabel32* InputRouteReadout = nullptr;    // hidden: hears the route change

    void SetChannel(tChannel* aChannel) override;
    void AssignModules() override;
    // Row 1 of the surface's channel section beside the panel's strips lets go; the panel's own
    // rows' LCDs clear. Effect panels bind their rotaries and keys after this.
    void AssignModuleControllers(int32_t Surface) override;
    void SetMeterStandard(int32_t aStandard) override;
    // A rotary moved by the touch-turn encoder passes its value on when it names another step.
    virtual void RotaryValueChange(TObject* Sender);
    // Every rotary takes touches in its 85-pixel column down to the panel's bottom.
    virtual void SetRotaryTouchAreas();

    // The channel label names the channel the FX channel's route comes from; the number label
    // its kind, number and route ("ins A", "ins B" or "out").
    void SetOwnerChannel();
    void RotaryTouch(TObject* Sender);
    void InputRouteReadoutValueChange(TObject* Sender);
    void FXPresetsButtonChange(TObject* Sender);
    void umTouchScreen(TMessage& Message);

    void FormCreate(TObject* Sender) override;
    // Gives the surface rows back to the strips (or lets them go), releases the touch-turn
    // encoder and leaves the owner's list of panels.
    void FormClose(TObject* Sender, TCloseAction& Action) override;

protected:
    // The program panels' controls: each rotary stands in its touch column Column (0 the first
    // right of the base's keys) with its readout below it, bound to the FX module's Parameter.
    static constexpr int32_t FirstControlColumn = 5;
    // The FX module's input meters.
    static constexpr uint8_t ParInputMeter = 48, ParRightInputMeter = 52;
    // The panel widens to hold Columns control columns and the background follows.
    void SetControlColumns(int32_t Columns);
    static int32_t ColumnLeft(int32_t Column);
    tRotary32* FXRotary(const std::string& Name, int32_t Column, uint8_t Parameter, uint8_t Band, float Min,
                        float Max, tCurveType Curve);
    tPXLabel32* FXReadout(const std::string& Name, int32_t Column, uint8_t Parameter, uint8_t Band);
    tPXLabel32* FXUnitLabel(const std::string& Name, int32_t Column, const std::string& Caption);
    tPXLabel32* FXCaption(const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                          int32_t Width);
    tVMeter32* FXMeter(const std::string& Name, int32_t Left, uint8_t Parameter);
    // Row 1 of the surface section from strip nStrip on takes the rotaries and switches (none
    // lets go), when the panel belongs to a strip and is not on the touch-turn encoder.
    void AssignSurfaceRow1(int32_t Surface, const std::vector<std::pair<tRotary32*, tPXButton32*>>& Strips);

private:
    friend TFXChannelForm* CreateFXChannelForm(TWinControl* Container, tChannel& FXChannel,
                                               const tControlID& ModuleID);
    void ShowFeedingChannel(const tChannel& FXChannel);
    // The owner strip's token: a strip that went has no list to leave.
    std::weak_ptr<bool> FOwnerAlive;
};

// The panel of the program the FX channel holds, in Container: a strip form (the panel is the
// strip's, on the strip's screen) or the effects rack's panel. ModuleID is the strip's module
// whose route reaches the FX channel.
TFXChannelForm* CreateFXChannelForm(TWinControl* Container, tChannel& FXChannel, const tControlID& ModuleID);

} // namespace zx
