#pragma once
// The floating panel of one solo buss: solo format, AFL/PFL, single or multi solo, clear, trim,
// delay, level, solo in place (press and hold), headphones, "To Monitors", the Ovra solo buss
// and the buss meters. Two panels, one per solo buss, side by side; "View Solos" (3200/0)
// shows and hides them.
#include <array>
#include <cstdint>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "foundation/Listeners.h"

namespace zx {

class tRotary32;
class tVMeter32;
class tSoloModule;
class tModule;
class TChannelListFrame;

inline constexpr uint16_t SoloPanelCommandSection = 3200;
inline constexpr uint16_t ViewSolosSubID = 0;

class TSoloChannelForm : public TChannelForm {
public:
    // Solo is 0 for the first solo buss, 1 for the second.
    TSoloChannelForm(TComponent* AOwner, int32_t Solo);
    ~TSoloChannelForm() override;

    int32_t SoloNumber = 0;
    // Remaining ticks of a SIP press.
    int32_t SIPTimeCount = 0;

    // Bound to the solo module (23), the fader (12) and the insert (8) of the solo channel.
    tPXLabel32* NoSoloRouteLabel = nullptr;     // hidden, 23/0
    tPXButton32* SoloModeButton = nullptr;      // hidden, 23/2
    tPXButton32* SoloClearButton = nullptr;     // 23/3
    tPXButton32* AFLRoundButton = nullptr;      // 23/4
    tPXLabel32* AFLReadout1 = nullptr;          // "AFL"
    tPXLabel32* AFLReadout0 = nullptr;          // "PFL"
    tPXButton32* SoloSingleButton = nullptr;    // 23/5
    tPXLabel32* SoloSingleReadout1 = nullptr;   // "Single"
    tPXLabel32* SoloSingleReadout0 = nullptr;   // "Multi"
    tPXButton32* SIPButton = nullptr;           // 23/6
    tPXButton32* SoloDelayOnButton = nullptr;   // 23/7
    tRotary32* SoloDelay = nullptr;             // 23/8
    tPXLabel32* SoloDelayReadout = nullptr;
    tPXLabel32* SoloDelayUnitLabel = nullptr;
    tPXButton32* NumKeyboardButton = nullptr;       // types the delay into its readout
    tPXButton32* AutoSoloEnabledButton = nullptr;   // 23/9
    tPXButton32* HeadphonesButton = nullptr;        // 23/15
    tPXButton32* SoloOffButton = nullptr;           // hidden, 23/16
    tPXButton32* ToMonitorsButton = nullptr;        // "To Monitors": the inverse of 23/16
    tPXButton32* DualSoloLCDButton = nullptr;       // 23/17
    tPXLabel32* OvraSoloRouteLabel = nullptr;       // hidden, 23/19
    tPXButton32* OvraSoloButton = nullptr;          // 23/20
    tRotary32* SoloTrim = nullptr;                  // 23/60
    tPXLabel32* SoloTrimReadout = nullptr;
    tRotary32* SoloLevel = nullptr;                 // 12/33
    tPXLabel32* SoloLevelReadout = nullptr;
    tPXButton32* InsertRoundButton = nullptr;       // 8/2
    // The routes: hidden labels bound to them, whose texts the route buttons show.
    tPXLabel32* SendRouteLabel = nullptr;           // hidden, 8/254
    tPXLabel32* ReturnRouteLabel = nullptr;         // hidden, 8/0
    tPXLabel32* DirectOutsLabel = nullptr;          // hidden, 14/254
    tPXButton32* DirectRoutingButton = nullptr;     // "Direct Outs:"
    tPXButton32* InsertSendRoutingButton = nullptr; // "Insert Send:"
    tPXButton32* InsertReturnRoutingButton = nullptr; // "Insert Return:"
    tPXButton32* NoSoloInputButton = nullptr;       // "No Solo:" ("no source" on broadcast consoles)
    tPXButton32* SoloMonoButton = nullptr;          // mode 1
    tPXButton32* SoloStereoButton = nullptr;        // mode 2
    tPXButton32* SoloSurroundButton = nullptr;      // opens the surround list
    TPanel* SurroundButtonListFrame = nullptr;
    tPXButton32* LCRButton = nullptr;               // 3
    tPXButton32* LCRSButton = nullptr;              // 4
    tPXButton32* Surround51Button = nullptr;        // 6
    tPXButton32* Surround71Button = nullptr;        // 8
    // L, LC, C, RC, R, Sl, Sr, LFE (23/48..55) and their letters.
    std::array<tVMeter32*, 8> Meters{};
    std::array<tPXLabel32*, 8> MeterLabels{};
    tPXLabel32* MeterScale = nullptr;
    // The auto-solo list: the channels whose fader lists them for this buss.
    tPXLabel32* AutoSoloLabel = nullptr;
    TChannelListFrame* ChannelListFrame = nullptr;
    tPXButton32* ClearSafesButton = nullptr;        // "Clear All"
    tPXButton32* FloatingSoloMetersButton = nullptr;
    // The master-section strip each assign button stands for (its help context): 13 or 14,
    // negative for the lower master section.
    tPXButton32* AssignUpperLButton = nullptr;
    tPXButton32* AssignUpperRButton = nullptr;
    tPXButton32* AssignLowerLButton = nullptr;
    tPXButton32* AssignLowerRButton = nullptr;
    tPXButton32* AssignMasterFaderButton = nullptr;
    tPXButton32* AssignSpeakerVolumeButton = nullptr;
    tPXButton32* AssignMasterLevelButton = nullptr;
    tPXLabel32* AssignLevelLabel = nullptr;
    // The solo up/down-mix form (first panel, broadcast consoles); lit while it is open.
    tPXButton32* SoloMixButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void SetStereoMode() override;
    // The master section's solo keys and trim rotary of this buss drive the panel (the SIP key
    // only solo 1's); without a channel both busses' are let go and their LEDs put out.
    void AssignChannelStrip(int32_t Surface, int32_t Strip) override;
    // The master section's solo LED of this buss follows the clear button.
    void ShowSoloLed();
    // With SIP on only the buss's own controls show; the meters follow the solo mode.
    void SetMetersVisible();
    // The delay in whole milliseconds on theatre consoles with the option, else seconds.
    void SwitchDelayWholeMilliseconds();
    void ShowDelayReadout();

    void MonoStereoButtonChange(TObject* Sender);
    void SoloSurroundButtonChange(TObject* Sender);
    void SIPButtonTouch(TObject* Sender);
    void SIPButtonRelease(TObject* Sender);
    void SIPTimerEvent(TObject* Sender);
    void SoloControllerChange(TObject* Sender);
    void ToMonitorsButtonChange(TObject* Sender);
    void OvraSoloButtonChange(TObject* Sender);
    void SoloCloseButtonChange(TObject* Sender);
    // Takes this buss out of every listed channel's auto solo and empties the list.
    void ClearSafesButtonChange(TObject* Sender);
    // Each assign button lit while its master-section fader holds this solo channel.
    void SetAssignButtons();
    void AssignButtonChange(TObject* Sender);
    // Lit while the channel's floating meter is open.
    void SetFloatingMetersButton();
    // "Use LCD Button" shows on broadcast consoles with the dual AFL/PFL option only.
    void SetDualSoloButton();
    // Each route button shows its route's text, "None" without one; the Ovra solo button the
    // chosen buss's name.
    void ShowRoutes();
    void FloatingSoloMetersButtonChange(TObject* Sender);
    void SoloMixButtonChange(TObject* Sender);
    // A touch on the delay or level rotary hands the touch-turn encoder to it.
    void AssignDelayTouchTurn();
    void AssignLevelTouchTurn();
    // Opens the delay readout for typing (bold while edited) when the lock allows the delay.
    void NumKeyboardButtonChange(TObject* Sender);
    // The typed delay, read in the unit shown within the rotary's range, goes to the delay
    // controller when it differs; a text that is no number changes nothing.
    void SoloDelayReadoutChange(TObject* Sender);
    // A routing key closes the screen's outputs panel; pressed on, it opens the panel in its view
    // (direct outputs, insert, no-solo source), the key lit until the panel closes.
    void RoutingPopupButtonChange(TObject* Sender);
    void AssignFeedsForm() override;
    // Closes the up/down-mix form.
    void ClosePopups();
    void FormClose(TObject* Sender, TCloseAction& Action) override;

protected:
    // A title drag moves both panels side by side: solo 1 on the left, solo 2 on its right.
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

private:
    tSoloModule* SoloModule() const;
    // The bound controller of a control; none when unbound.
    static tController* Bound(const TControl* C);
    void ColourAFLAndSingle();
    // The channels of the console whose faders list them, listed again (a panel made after
    // the session was loaded starts with what the faders say).
    void FillAutoSoloList();
    // Ovra solo switched on from elsewhere (a surface, a recall, a peer) opens its panel.
    void OvraSoloStateChanged();
    bool FOvraSoloOn = false;
    tSubscription FOvraSoloChanged;
    tSubscription FMasterFadersChanged;
    tSubscription FFloatingMeterChanged;
    tSubscription FRouteChanges;
    tSubscription FSIPChanged;
};

// The panel of solo buss 0 or 1; null when not created.
TSoloChannelForm* SoloChannelForm(int32_t Solo);
// Both panels for the solo channels of the console (made once, hidden).
void CreateSoloChannelForms();
// 3200/0: a negative value toggles, 2 counts as 0; 0 hides both panels, another value shows
// both. ToNetwork passes the command on to the mirrored consoles.
void ViewSolosCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterSoloChannelFormCommands();

// The auto-solo list of a solo module is its panel's list: whether a panel shows it, a channel
// listed or taken out, the channels listed (by ID order; none without a panel).
bool SoloPanelHasAutoSoloList(const tModule& SoloModule);
void SoloPanelSetAutoSoloListed(const tModule& SoloModule, tChannel& Channel, bool Listed);
std::vector<tChannel*> SoloPanelAutoSoloChannels(const tModule& SoloModule);

} // namespace zx
