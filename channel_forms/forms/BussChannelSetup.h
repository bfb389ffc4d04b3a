#pragma once
// The setup panel of a buss channel: the buss's second ("merge") input with its level, on and
// the socket switches of the socket it is routed from, and the signal identification buttons
// that replace the buss's output with a tone or noise while held. Base of the setup panels of
// particular busses (the matrix outputs').
#include <cstdint>
#include <string>

#include "channel_forms/forms/ChannelSetup.h"

namespace zx {

class tRotary32;
class tConfirmForm;
class TChannelListFrame;
class TTimer;

class TBussChannelSetupForm : public TChannelSetupForm {
public:
    explicit TBussChannelSetupForm(TComponent* AOwner);
    ~TBussChannelSetupForm() override;

    // The merge section (every binding is to the buss trim module; band 1 is the merge input).
    tPXBevel32* MergeImage = nullptr;
    tRotary32* MergeGain = nullptr;            // 1/11/1 "merge level"
    tPXLabel32* MergeGainReadout = nullptr;    // 1/11/1
    tPXButton32* MergeOnButton = nullptr;      // 14/11/0 "merge on"
    tPXBevel32* MergeBevel = nullptr;
    tPXButton32* LineMicButton2 = nullptr;     // 129/11/1
    tPXButton32* PhantomButton2 = nullptr;     // 131/11/1
    tPXButton32* SRCButton2 = nullptr;         // 132/11/1
    tPXButton32* InputPadButton2 = nullptr;    // 137/11/1
    tPXButton32* ListenSafeButton2 = nullptr;  // 128/11/1
    tPXButton32* MergeInputButton = nullptr;   // routing button of 0/11/1 (its help context)
    tPXLabel32* AltInputRouteLabel = nullptr;  // 0/11/1 "merge input route"
    // The ident section: both buttons share the ident controller (56/11/0: 0 off, 1 tone, 2 noise).
    tPXBevel32* IdentBevel = nullptr;
    tPXButton32* IdentButton = nullptr;
    tPXButton32* NoiseButton = nullptr;
    // Pop-up timer ticks left while an ident button is held.
    int32_t IdentTimeCount = 0;

    // The routing pop-up closes with the panel.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // The base's; with a channel, the merge route label and the ident caption follow it.
    void SetChannel(tChannel* aChannel) override;

    // The merge input route changed: its text (cut to 31 characters, "none" when empty) and the
    // listen safe switch of the sockets that have one (socket ports 28 and up); an open routing
    // pop-up on that route moves to its socket.
    void AltInputRouteLabelValueChange(TObject* Sender);
    // "tone" without a preferred ident, else the ident's name.
    void LabelIdentButton();

    // Press and hold: an ident starts only after the button was held for two timer ticks; a
    // second button while one runs switches between tone and noise at once; the release of a
    // lit button ends it.
    void IdentButtonTouch(TObject* Sender);
    void IdentButtonRelease(TObject* Sender);
    void IdentButtonValueChange(TObject* Sender);
    void IdentTimerEvent(TObject* Sender);
    void ShowIdentMessage();

    // A touch anywhere in the merge section: the merge level goes to the touch-turn encoder (or
    // back), or on the surface to rotary row 1 of the panel's strip (or back to that strip).
    void MergeGainReadoutTouch(TObject* Sender);
    // Row 1 with the merge level on it (aux row code 1): the panel strip's row 1 switch and rotary
    // drive the merge on button and the merge level; the next strip takes its own row 1 back.
    // Then the channel panel's rows.
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    // The encoder moves the knob without a change event: a knob away from its controller's
    // pending value sends it.
    void MergeGainValueChange(TObject* Sender);
    // The merge level knob, as the channel panel's rotaries, shows whether a rotary of the
    // panel's strip drives it.
    void DisplayRotaryAssignment() override;

private:
    tController* IdentController() const;
};

// The setup panel of a group buss: the buss panel over the list of the inputs and groups that
// feed the group, with keys that join every input to it or clear them all.
class TGroupSetupForm : public TBussChannelSetupForm {
public:
    explicit TGroupSetupForm(TComponent* AOwner);
    ~TGroupSetupForm() override;

    tPXBevel32* GroupsBevel = nullptr;
    tPXLabel32* SendRouteLabel = nullptr;        // "inputs"
    TChannelListFrame* ChannelListFrame = nullptr;
    tPXButton32* ConnectAllButton = nullptr;      // "join all"
    tPXButton32* ClearAllButton = nullptr;        // "clear all"
    tPXButton32* JoinButton = nullptr;            // "select": 221/11/0 "join-leave active"
    // Every group route to this group writes 0 or 1 here; 2: nothing arrived since the last
    // rebuild of the list.
    tPXButton32* InputsTallyButton = nullptr;
    TTimer* ListRefreshTimer = nullptr;
    tConfirmForm* BussClearConfirmForm = nullptr;
    int32_t AutoScrollCount = 0;   // timer ticks before the list may scroll by itself again
    int32_t LastScrollTouchY = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;

    // The group routes of every input and group channel to this group report to the tally key.
    void SetBussRouteTallies(bool Connect);
    void ClearChannelList();
    // The inputs, then the groups, routed to this group.
    void FillChannelList();
    // Every input whose fader is not being touched is routed to the group (Connect) or taken off
    // it, as a surface would, where its route's security allows; groups feeding it stay.
    void ConnectAllInputs(bool Connect);
    void ConnectAllButtonChange(TObject* Sender);
    // Asks before clearing; a second press while asking cancels.
    void ClearAllButtonChange(TObject* Sender);
    void BussClearConfirm(bool Confirmed);
    void ListRefreshTimerEvent(TObject* Sender);
    void MergeInputButtonChange(TObject* Sender);

    // The group's number: the low byte of its channel ID.
    uint8_t GroupNumber() const;
    // The question "clear all" asks.
    std::string ClearQuestion() const;

protected:
    // A slide over the list scrolls it.
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
};

// The setup panel of a buss leg: the buss panel without solos and without the tone key, its
// rows moved up.
class TBussLegSetupForm : public TBussChannelSetupForm {
public:
    explicit TBussLegSetupForm(TComponent* AOwner);
};

} // namespace zx
