#pragma once
// The talkback panel: talk buttons A to D (a tap latches, a hold is momentary), auto-talk, the
// talk input's route, gain (mic gain or trim) and meter, the talk busses' names and what they
// talk to, and the control room's talk dim level; and the "Talk to Aux Setup" editor of one
// talk buss. Command 2400/0 shows and hides the panel.
#include <array>
#include <cstdint>
#include <memory>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ChannelFeeds.h"
#include "channel_forms/forms/InputSetup.h"
#include "io/Talkback.h"

namespace zx {

class tRotary32;
class tVMeter32;
class TTalkToAuxSetupForm;

class TTalkbackForm : public TChannelForm {
public:
    explicit TTalkbackForm(TComponent* AOwner);
    ~TTalkbackForm() override;

    std::array<tPXButton32*, 4> TalkButtons{};       // TalkAButton .. TalkDButton
    std::array<tPXButton32*, 4> AutoTalkButtons{};   // "auto"
    std::array<tPXLabel32*, 4> TalkLabels{};         // the talk busses' names
    std::array<tPXLabel32*, 4> TalkToAuxLabels{};    // what each talks to
    tPXLabel32* TalkInputLabel = nullptr;
    tPXButton32* TBAltTallyButton = nullptr;         // hidden: the alternate input is selected
    tRotary32* TalkGain = nullptr;
    tPXLabel32* TalkGainReadout = nullptr;
    tPXLabel32* MicLabel = nullptr;                  // "mic" or "trim"
    tVMeter32* TalkMeter51 = nullptr;
    tRotary32* SpeakerDimGain = nullptr;
    tPXLabel32* SpeakerDimReadout = nullptr;
    TTalkToAuxSetupForm* TalkToAuxForm = nullptr;    // the open editor (owned by this panel's owner)
    // The talk buss whose editor is open (2304 + index), 0 none.
    uint16_t RoutingChannelID = 0;
    tTalkLatch Latch;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    // The master section's talkback keys 0..3 drive the talk buttons A..D, its talkback
    // rotary the talk gain, and its talkback LCD shows the talk busses' names.
    void AssignChannelStrip(int32_t Surface, int32_t Strip) override;
    void AssignChannelLCD(int32_t Surface, int32_t Strip) override;
    void DisplayChannelLCD(int32_t Surface, int32_t Strip) override;
    // Channel type 12 names the talkback input channel with the band of byte 2.
    tController* GetMessageHeaderController(uint32_t aMessageHeader) const override;

    void TalkButtonTouch(TObject* Sender);
    void TalkButtonRelease(TObject* Sender);
    void TalkControllerChange(TObject* Sender);
    // The gain follows the routed socket: its mic gain when it has a pre-amplifier, else the trim.
    void TalkInputLabelValueChange(TObject* Sender);
    void TBAltTallyButtonValueChange(TObject* Sender);
    void TalkToAuxLabelTouch(TObject* Sender);
    // A talk buss's name opens the outputs panel of that buss below the panel; the same name
    // again closes it.
    void TalkLabelTouch(TObject* Sender);
    // The talk input's name opens the setup panel of the talkback input on the panel's screen,
    // right-aligned with the panel, below it (above it where it would pass the screens' foot).
    void TalkInputLabelTouch(TObject* Sender);
    // The setup panel the talk input's name opened; null when it closed.
    TTouchForm* SetupForm() const;
    // The outputs panel a talk buss's name opened; null when it closed.
    TTouchForm* OutputsForm() const;
    void ClosePopups();
    void TalkbackCloseButtonChange(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    TTouchForm* FOutputsForm = nullptr;
    std::weak_ptr<bool> FOutputsAlive;
    TTouchForm* FSetupForm = nullptr;
    std::weak_ptr<bool> FSetupAlive;
};

// "Talkback Setup": the input setup panel of the talkback input. Its delay and tube knobs are
// not moved by their controllers' changes on this panel.
class TTalkbackSetupForm : public TInputSetupForm {
public:
    explicit TTalkbackSetupForm(TComponent* AOwner);
};

// The auxes (and on broadcast consoles the groups and matrix outputs) one talk buss talks to:
// the feeds panel of the talk buss, its keys bound to the buss's TB Trim.
class TTalkToAuxSetupForm : public TChannelFeedsForm {
public:
    explicit TTalkToAuxSetupForm(TComponent* AOwner);
    ~TTalkToAuxSetupForm() override;

    tPXLabel32* AuxesLabel = nullptr;         // "auxes"
    tPXLabel32* MatrixLabel = nullptr;        // "matrix"

    void FormCreate(TObject* Sender) override;
    // The buss the talk buss talks to now picks the kind and width of the keys shown.
    void SetChannel(tChannel* aChannel) override;
    // The editor keeps its own title.
    void SetTitle() override;
    // Closing lets the talkback panel know no editor is open.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // The control address of a buss's key: 234 aux, 230 group, 229 matrix output (0 other),
    // TB Trim, the buss's index as the band, this form's channel.
    uint32_t GetButtonMessage(const tChannel& Buss) const override;
};

// The panel (null when not made).
TTalkbackForm* TalkbackForm();
// 2400/0: a negative value toggles, 2 counts as 0; the panel shows or hides when the state
// asked for differs. ToNetwork passes the command on to the mirrored consoles.
void TalkbackPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterTalkbackPanelCommand();

} // namespace zx
