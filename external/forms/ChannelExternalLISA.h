#pragma once
// The L-ISA source panel of a channel: pan, width, distance, elevation and aux-send knobs with
// their readouts, a small joystick of the source's position and sub level, the channel's name,
// its external safe, a close key and the "L-ISA groups" key that opens the processor's groups
// list above the panel. Its controls are bound to the channel's external module; on a surface
// screen they take row 1 of strips 8 to 12.
#include <array>
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "foundation/Listeners.h"

namespace zx {

class tJoystick32;
class tLISAJoystick;
class tRotary32;
class TLISAGroupsForm;
class tLISAGroupJoystick;
class TChannelExternalLISAGroupForm;
class TLISAExpandedForm;
class TLISAGroupExpandedForm;

// Per screen: the expanded view was open when its source panel last showed a channel, so the
// next source panel of the screen opens it again.
std::array<bool, ChannelFormScreens>& LISAExpandedOpenFlags();

class TChannelExternalLISAForm : public TChannelForm {
public:
    static constexpr int32_t DesignedClientWidth = 560, DesignedClientHeight = 122;
    // Row 1 of the screen's channel section: strip 7 is cleared, 8 to 12 carry the knobs.
    static constexpr int32_t ClearedStrip = 7, FirstKnobStrip = 8, LastKnobStrip = 12;

    explicit TChannelExternalLISAForm(TComponent* AOwner);

    tPXBevel32* BackgroundImage = nullptr;
    tPXLabel32* LISAChannelLabel = nullptr;
    tJoystick32* LISASmlJoystick = nullptr;   // the designed joystick; none once replaced
    tRotary32* PanKnob = nullptr;
    tRotary32* WidthKnob = nullptr;
    tRotary32* DistanceKnob = nullptr;
    tRotary32* ElevationKnob = nullptr;
    tRotary32* SubLevelKnob = nullptr;
    std::array<tPXLabel32*, 5> Readouts{};
    tPXButton32* SafeExpButton = nullptr;
    tPXButton32* LISAGroupsButton = nullptr;

    tLISAJoystick* LISAJoystick = nullptr;
    TLISAGroupsForm* LISAGroupsForm = nullptr;
    TLISAExpandedForm* LISAExpandedForm = nullptr;
    // The group panel open over this panel; none.
    TChannelExternalLISAGroupForm* LISAGroupForm = nullptr;
    bool JoystickFBSliderChanging = false;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void AssignModuleControllers(int32_t Surface) override;
    virtual void UnassignModuleControllers(int32_t Surface);
    virtual void CreateJoystick();
    // Opens the expanded view just above the panel, or closes it when open.
    virtual void DisplayExpandedForm();
    // The groups list above the panel, with the selected group marked; hidden again.
    void DisplayLISAGroups();
    void HideLISAGroups();
    // A group chosen in the list (-1 none): the processor is told; none gives the panel the
    // surface back.
    virtual void DisplayLISAGroupControl(int32_t Group);

    // Handlers.
    void umTouchScreen(TMessage& Message);
    // A stereo panel's touch below its header (Y in client co-ordinates).
    virtual void TouchedBelowHeader(int32_t /*Y*/) {}
    void LISAJoystickChange(TObject* Sender);
    void DistanceKnobValueChange(TObject* Sender);
    void SubLevelKnobValueChange(TObject* Sender);
    void LISAGroupsButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

protected:
    // The knobs, in the order pan, width, distance, elevation, aux send.
    std::array<tRotary32*, 5> Knobs() const { return {PanKnob, WidthKnob, DistanceKnob, ElevationKnob, SubLevelKnob}; }
    // Gives the surface row's knob strips back to the strip forms there, or clears them.
    void UnassignKnobRow(int32_t Surface, int32_t Row);
};

// The source panel of a stereo channel: the left knobs and a row of right knobs, the pan spread
// (a relative move of the pair) and the stereo link; while linked the right knobs and the
// joystick's right knob do not act.
class TChannelExternalLISAstereoForm : public TChannelExternalLISAForm {
public:
    static constexpr int32_t StereoClientHeight = 200;

    explicit TChannelExternalLISAstereoForm(TComponent* AOwner);

    tRotary32* PanSpreadKnob = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    tPXButton32* StereoLinkTallyButton = nullptr;   // the stereo link controller
    tRotary32* PanRKnob = nullptr;
    tRotary32* WidthRKnob = nullptr;
    tRotary32* DistanceRKnob = nullptr;
    tRotary32* ElevationRKnob = nullptr;
    tRotary32* SubLevelRKnob = nullptr;
    std::array<tPXLabel32*, 5> RightReadouts{};

    // The surface row the last touch below the header chose (1 or 2).
    int32_t SelectedRow = 1;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void AssignModuleControllers(int32_t Surface) override;
    void UnassignModuleControllers(int32_t Surface) override;
    void TouchedBelowHeader(int32_t Y) override;
    bool Linked() const;

    void StereoJoystickChange(TObject* Sender);
    void RightKnobChange(TObject* Sender);
    void StereoLinkButtonChange(TObject* Sender);
    void StereoLinkTallyChange(TObject* Sender);
    void PanSpreadKnobChange(TObject* Sender);
};

// The group panel: moves the chosen L-ISA group by relative knobs (each move an offset between
// -1 and 1 sent to the processor, the knob back at its centre) and shows the group's ranges on a
// group joystick that takes no finger. It stands over the source panel that opened it.
class TChannelExternalLISAGroupForm : public TChannelExternalLISAForm {
public:
    explicit TChannelExternalLISAGroupForm(TComponent* AOwner);

    tRotary32* PanSpreadKnob = nullptr;
    tLISAGroupJoystick* LISAGroupJoystick = nullptr;
    TChannelExternalLISAForm* SourceForm = nullptr;   // the panel that opened it (not owned)
    TLISAGroupExpandedForm* GroupExpandedForm = nullptr;
    int32_t Group = -1;

    // The group's expanded view above the panel, or closed when open.
    void DisplayExpandedForm() override;
    void CreateJoystick() override;
    void SetChannel(tChannel* aChannel) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void AssignModuleControllers(int32_t Surface) override;
    void DisplayLISAGroupControl(int32_t G) override;
    // Shows group G (0..31): its name and ranges.
    void SetLISAGroup(int32_t G);
    // Command 1070/SubID for the group with Value.
    void ExecuteCommand(uint16_t SubID, float Value);
    // A range from the processor (SubIDs 30, 32, 38 go to the joystick).
    void ReceiveCommand(uint16_t SubID, int32_t MinMax, float Value);
    void GroupKnobChange(TObject* Sender);

private:
    tSubscription fRanges;
    tSubscription fGroups;
};

} // namespace zx

namespace zx {

// The processor's source selection assigns, on every screen, the strip (1 to 12) that shows the
// channel to the panels; once per wiring (again replaces the last one).
void RegisterLISASourceSelection();

} // namespace zx
