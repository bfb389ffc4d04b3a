#pragma once
// The small setup panel a channel strip opens beside itself: the channel's name with the names
// list and the keyboard, the safes panel, copy from / copy to, presets, the solo 1 / solo 2
// choice with the auto-solo safes, the channel delay typed in the console's delay units, the
// tube stage and the channel macros readout. The setup panels of particular channel kinds
// derive from it.
#include <cstdint>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "foundation/Listeners.h"

namespace zx {

class tRotary32;
class tVMeter32;
class tPXEdit32;

// Where the panel's sections stand (their tops); a kind's panel moves them.
struct tSetupSections {
    int32_t Name = 29, Safes = 61, Settings = 94, Solo = 160, Macros = 214, Delay = 242, Tube = 318;
};

class TChannelSetupForm : public TChannelForm {
public:
    explicit TChannelSetupForm(TComponent* AOwner);
    ~TChannelSetupForm() override;

    // The name row.
    tPXBevel32* NameBevel = nullptr;
    tPXLabel32* SetupChannelLabel = nullptr;     // input module "name", editable
    tPXButton32* LabelListButton = nullptr;
    tPXButton32* KeyboardButton = nullptr;
    tPXBevel32* SafesBevel = nullptr;
    tPXButton32* ChannelSafesButton = nullptr;   // "channel safes"
    tPXBevel32* SettingsBevel = nullptr;
    tPXLabel32* SettingsLabel = nullptr;
    tPXButton32* CopyFromButton = nullptr;       // "copy from"
    tPXButton32* CopyToButton = nullptr;         // "copy to"
    tPXButton32* PresetsButton1 = nullptr;       // "presets"
    tPXButton32* ChannelLeftButton = nullptr;
    tPXButton32* ChannelRightButton = nullptr;
    // The solo choice: fader "solo 1 or 2" (0 solo 1, 1 solo 2, 2 both) and "auto solo" (bit 0
    // auto solo 1, bit 1 auto solo 2).
    tPXBevel32* Solo1Bevel = nullptr;
    tPXBevel32* Solo2Bevel = nullptr;
    tPXButton32* Solo1Button = nullptr;
    tPXButton32* Solo2Button = nullptr;
    tPXButton32* Solo1SafeButton = nullptr;
    tPXButton32* Solo2SafeButton = nullptr;
    tPXButton32* AutoPFLButton = nullptr;        // fader "fader PFL", Broadcast only
    // Hidden: every change of "solo 1 or 2" and "auto solo" reaches the keys through these (a
    // key's own value may already equal the controller's raw value).
    tPXButton32* SoloChoiceTally = nullptr;
    tPXButton32* AutoSoloTally = nullptr;
    tPXLabel32* FaderStartMacroLabel = nullptr;   // "trigger:"
    tPXLabel32* FaderStartMacroReadout = nullptr;
    // The delay section (delay module).
    tPXBevel32* DelayImage = nullptr;
    tRotary32* CoarseDelay = nullptr;            // "delay"
    tRotary32* FineDelay = nullptr;              // "fine delay"
    tPXLabel32* DelaySamplesReadout = nullptr;   // "fine delay", in samples
    tPXLabel32* DelaySamplesLabel = nullptr;     // "samples"
    tPXLabel32* DelayTotalReadout = nullptr;     // "total delay"
    tPXLabel32* DelayTotalReadoutLabel = nullptr;   // its unit
    tPXButton32* DelayOnButton = nullptr;        // "delay on"
    tPXButton32* NumKeyboardButton = nullptr;
    // The tube section (the input or buss trim module).
    tPXBevel32* TubeBackImage = nullptr;
    tPXBevel32* WarmthBevel = nullptr;
    tPXLabel32* TubeCaption1 = nullptr;          // "corvtube" and its shadow
    tPXLabel32* TubeCaption2 = nullptr;
    tRotary32* TubeDrive = nullptr;
    tRotary32* TubeBias = nullptr;
    tPXLabel32* TubeDriveLabel = nullptr;
    tPXLabel32* TubeBiasLabel = nullptr;
    tPXLabel32* TubeDriveReadout = nullptr;
    tPXLabel32* TubeBiasReadout = nullptr;
    tPXButton32* TubeOnButton = nullptr;
    tPXLabel32* TubeOnLabel = nullptr;
    tPXButton32* WarmthButton = nullptr;
    tPXLabel32* WarmthLabel = nullptr;
    tPXButton32* TubeWarmthTallyButton = nullptr;   // parameter 31 of the input module
    tVMeter32* TubeMeterLeft = nullptr;
    tVMeter32* TubeMeterRight = nullptr;
    tVMeter32* WarmthMeterLeft = nullptr;
    tVMeter32* WarmthMeterRight = nullptr;

    // The strip form that opened the panel (not owned).
    TChannelForm* ParentChannelForm = nullptr;
    // The open names list and safes panel; none when closed.
    TTouchForm* ChannelNamesForm = nullptr;
    TTouchForm* ChannelSafesForm = nullptr;
    // What the panel put on the top and the aux rotary rows of its surface strip: 0 nothing;
    // aux row: 1 the buss merge level, 8 delay, 18 tube, 10 balance and width.
    uint8_t TopRotaryAssignedTo = 0;
    uint8_t AuxRotaryAssignedTo = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignChannelStrip(int32_t Surface, int32_t Strip) override;
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    void SetStereoMode() override;
    // Gives back the surface rows the panel took.
    virtual void UnassignRow();
    // Marks the rotaries a surface rotary of the panel's strip drives.
    virtual void DisplayRotaryAssignment();

    // The sections stand at these tops.
    void PlaceSections(const tSetupSections& Tops);
    const tSetupSections& Sections() const { return FSections; }

    // "Ch01 Setup", "Aux03L Setup" ...; empty for a talkback input, which keeps its title.
    std::string SetupTitle() const;
    void DisplayChannelMacros();
    void SetTubeWarmthVisible();
    void ShowDelayTotal();

    // Keys 37 and 39 step the screen to the previous or next strip channel.
    void FormKeyDown(uint16_t& Key);
    void ChannelLeftButtonChange(TObject* Sender);
    void ChannelRightButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    virtual void PresetsButton1Change(TObject* Sender);
    void CopyButtonChange(TObject* Sender);
    // The open copy panel was opened by one of this panel's copy keys.
    bool CopyPanelCalledHere() const;
    void LabelListButtonChange(TObject* Sender);
    void ChannelNamesCloseButtonChange(TObject* Sender);
    void KeyboardButtonChange(TObject* Sender);
    void SetupChannelLabelRelease(TObject* Sender);
    // Tab moves to the next strip channel (shifted: the previous); true when the key was taken.
    bool SetupChannelLabelEditorKeyPress(char& Key);
    void ChannelSafesButtonChange(TObject* Sender);
    void SoloChoiceButtonChange(TObject* Sender);
    void SoloChoiceButtonValueChange(TObject* Sender);
    void SoloSafeButtonChange(TObject* Sender);
    void SoloSafeButtonValueChange(TObject* Sender);
    void DelayTouch(tRotary32* Rotary);
    void TubeTouch(tRotary32* Rotary);
    void NumKeyboardButtonChange(TObject* Sender);
    // Enter takes the typed delay, Escape drops it; true when the key was taken.
    bool DelayTotalReadoutEditorKeyPress(char& Key);
    // The keypad's unit keys: 0..5 the delay units, 10 and 11 one repeat per bar less or more.
    void DelayUnitsButtonChange(TObject* Sender);
    void DelayTotalReadoutValueChange(TObject* Sender);
    void TubeWarmthTallyButtonValueChange(TObject* Sender);

protected:
    // The name and tube controls bind to Module (the input module, or a buss's trim).
    void SetInputModule(uint8_t Module);
    // The panel's strip on the surface (12 counts as 11); 0 for none.
    int32_t RotaryStrip() const;
    // The surface's channel section of the panel's screen; none.
    class tChannelSection* PanelSection() const;
    // A change from the panel passes the console lock of its screen.
    bool Secure(const tIndicator32& Control) const;
    // The sections' controls, each led by the control its top is measured from.
    std::vector<std::vector<TControl*>> FSectionControls;
    void EndNameEdit();
    void EndDelayEdit();
    void CloseNames();

private:
    void CloseSafes();
    void SetDelayReadoutLarge(bool Large);
    // Runs Rotary's touch for the delay (Code 8) or tube (18) rotaries.
    void AuxRowTouch(tRotary32* Rotary, uint8_t Code, tRotary32* First, tRotary32* Second, const char* Name,
                     tIndicator32* Switch, const char* Line4);
    tSetupSections FSections;
    tSubscription FMacrosChanged;
    bool FDelayEditing = false;
};

// The panels of a screen: the setup panel of every surface screen whose panel shows Channel.
std::vector<TChannelSetupForm*> SetupFormsShowing(const tChannel& Channel);

} // namespace zx
