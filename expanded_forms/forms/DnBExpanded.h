#pragma once
// The large view of one d&b object: its position pad, spread, En-Space send, the delay mode the
// channel panel shows, the object number (picked from a pop-up grid) and the coordinate-mapping
// area. Every value is a controller of the channel's external module, changed through the strip
// form's binding. The channel panel opens it directly above itself.
#include <array>
#include <cstdint>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/DnBExternalFrame.h"

namespace zx {

class tHSlider32;
class tVSlider32;
class tStripWidthSlider;
class TDnBObjectNumberForm;

// The ABS/REL touch mode of every d&b view (absolute at start), kept across views.
bool& DnBAbsolutePositioning();

// The response of the d&b pads and of the knobs they share their controllers with.
const tResponseSeed& DnBJoystickResponse();

// A d&b pad made in place of Designed (bounds, back picture, curve range and type, glyphs, knob
// size, binding, values and change handler), on Designed's parent, with the shared response;
// Designed is freed and cleared.
tDnBJoystick* ReplaceDnBJoystick(tJoystick32*& Designed, const char* Name);

class TDnBExpandedForm : public TChannelForm {
public:
    static constexpr int32_t DesignedClientWidth = 420, DesignedClientHeight = 330;
    static constexpr int32_t Areas = 4;

    explicit TDnBExpandedForm(TComponent* AOwner);
    ~TDnBExpandedForm() override;

    tPXBevel32* BackgroundImage = nullptr;
    tJoystick32* DnBLargeJoystick = nullptr;   // the designed pad; none once replaced
    tVSlider32* ExtJoystickFBSlider = nullptr;
    tVSlider32* SubLevelSlider = nullptr;
    tVSlider32* RightPanSlider = nullptr;
    tVSlider32* RightDistanceSlider = nullptr;
    tVSlider32* RightSubLevelSlider = nullptr;
    tHSlider32* SpreadSlider = nullptr;        // the width slider once replaced
    tPXLabel32* SpreadLabel = nullptr;
    tVSlider32* EnSpaceSlider = nullptr;
    tPXLabel32* EnSpaceLabel1 = nullptr;       // "Dm"
    tPXLabel32* EnSpaceLabel2 = nullptr;       // "E-S"
    tPXButton32* AbsButton = nullptr;
    tPXButton32* RelButton = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    tPXButton32* ObjectNumberButton = nullptr;
    tPXLabel32* ObjectNumberLabel = nullptr;
    tPXButton32* MappingButton = nullptr;
    tPXLabel32* MappingLabel = nullptr;
    // The area list: its panel and keys "Area 1" to "Area 4" (help contexts 1 to 4), hidden
    // until the mapping key opens it.
    tPXBevel32* AreaFrame = nullptr;
    std::array<tPXButton32*, Areas> AreaButtons{};
    tPXLabel32* DelayModeFullLabel = nullptr;
    tPXLabel32* DelayModeTightLabel = nullptr;
    tPXLabel32* DelayModeOffLabel = nullptr;
    tPXButton32* LeftKnob37Button = nullptr;   // glyph holders of the pad's knobs
    tPXButton32* RightKnob37Button = nullptr;

    tDnBJoystick* DnBJoystick = nullptr;
    tStripWidthSlider* RightWidthSlider = nullptr;
    // The open picker; none.
    TDnBObjectNumberForm* ObjectNumberForm = nullptr;
    bool JoystickFBSliderChanging = false;
    tPXButton32* SelectedAreaButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;

    void DisplayObjectNumberForm();
    void HideObjectNumberForm();
    // The picker's pick (none: the number went off).
    void ObjectNumberSelectedChange(tPXButton32* Button);
    // The ABS and REL keys show the mode.
    void ShowAbsRel();

    // Handlers.
    void DnBLargeJoystickChange(TObject* Sender);
    void ExtJoystickFBSliderValueChange(TObject* Sender);
    void RightDistanceSliderValueChange(TObject* Sender);
    void RightPanSliderValueChange(TObject* Sender);
    void SubLevelSliderValueChange(TObject* Sender);
    void RightSubLevelSliderValueChange(TObject* Sender);
    void StereoLinkButtonValueChange(TObject* Sender);
    void AbsRelButtonChange(TObject* Sender);
    void ObjectNumberButtonValueChange(TObject* Sender);
    void ObjectNumberButtonChange(TObject* Sender);
    void MappingButtonValueChange(TObject* Sender);
    void MappingButtonChange(TObject* Sender);
    void AreaButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

private:
    // The mapping key's rounded controller value; the object number's likewise.
    int32_t BoundNumber(const tIndicator32& Control) const;
    // Resets the mapping key to its controller; FromButton: the area list opens or closes.
    void RefreshMapping(bool FromButton);
    void PassToController(tIndicator32& Control, float Value);
};

} // namespace zx
