#pragma once
// The automatic mic mixer panel of one KPX AMM card: a strip per card channel (weight, group A
// or B, meters, the channel routed into it), the two group masters (floor, active, weight
// reset, safe), weights assigned to the touch-turn encoder or typed, group cycling, safes and
// the choice of the card on KPX port 1 or 2. Commands 2030/0 and 2030/1 open and close it.
#include <array>
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "io/AMMControl.h"

namespace zx {

class tRotary32;
class tVMeter32;
class TAMMControlForm;
class TAMMRoutingForm;

// The strip of one card channel, bound to its return socket.
class TAMMSocketForm : public TChannelForm {
public:
    TAMMSocketForm(TComponent* AOwner, TAMMControlForm* Panel, int32_t Index);

    TAMMControlForm* Panel = nullptr;   // not owned
    int32_t Index = 0;                   // the card channel, zero-based
    tPXLabel32* SocketNumberLabel = nullptr;
    tRotary32* AMMWeightKnob = nullptr;
    tPXLabel32* AMMWeightReadout = nullptr;
    tPXButton32* GroupAButton = nullptr;
    tPXButton32* GroupBButton = nullptr;
    tVMeter32* AMMSendMeter = nullptr;
    tVMeter32* AMMReturnMeter = nullptr;
    tVMeter32* AMMShareMeter = nullptr;
    tPXLabel32* RouteChannelLabel = nullptr;
    tPXLabel32* RouteTallyLabel = nullptr;       // hidden: the send socket's source route
    tPXButton32* GroupTallyButton = nullptr;     // hidden: "AMM group"
    tPXButton32* MasterATallyButton = nullptr;   // hidden: master A active
    tPXButton32* MasterBTallyButton = nullptr;   // hidden: master B active
    tPXButton32* SafeTallyButton = nullptr;      // hidden: safe

    void SetChannel(tChannel* aChannel) override;
    // The knob glyph: 0 normal, 1 in a group, 2 assigned while the encoder drives the panel, 3 assigned.
    void SetWeightAssignment();
    void RefreshGroupActive();
    void ToggleSafe();
    // A safe channel's name is coloured.
    void ShowSafe();
    void WeightKnobChange(TObject* Sender);
    void GroupButtonChange(TObject* Sender);
};

// A group master, bound to output socket 0 (A) or 1 (B) of the card.
class TAMMMasterForm : public TChannelForm {
public:
    TAMMMasterForm(TComponent* AOwner, TAMMControlForm* Panel);

    TAMMControlForm* Panel = nullptr;   // not owned
    tRotary32* FloorKnob = nullptr;
    tPXLabel32* FloorReadout = nullptr;
    tPXLabel32* FloorLabel = nullptr;   // "A floor"
    tPXLabel32* GroupLabel = nullptr;   // "A"
    tPXButton32* AMMActiveButton = nullptr;
    tPXButton32* ResetWeightsButton = nullptr;
    tPXButton32* AMMSafeButton = nullptr;

    void SetChannel(tChannel* aChannel) override;
    std::string GroupLetter() const;
    void RefreshOnline();
    void ResetWeightsButtonChange(TObject* Sender);
    void ResetWeightsConfirm(bool Confirmed);
};

class TAMMControlForm : public TTouchForm {
public:
    TAMMControlForm(TComponent* AOwner, int32_t aRack);
    ~TAMMControlForm() override;

    int32_t nRack = 0;
    std::array<TAMMSocketForm*, MaxAMMChannels> Channels{};
    std::array<TAMMMasterForm*, 2> MasterChannels{};
    uint16_t SoloedChannelOpened = 0;
    tRotary32* TouchTurnRotary = nullptr;     // hidden: what the encoder turns
    tPXButton32* TouchTurnSwitch = nullptr;   // hidden: the encoder's push
    tPXButton32* AssignSingleButton = nullptr;
    tPXButton32* AssignAllButton = nullptr;
    tPXButton32* AssignClearButton = nullptr;
    tPXButton32* NumKeyboardButton = nullptr;
    tPXLabel32* WeightEditReadout = nullptr;
    tPXLabel32* EnterWeightLabel = nullptr;
    tPXButton32* KPX1Button = nullptr;
    tPXButton32* KPX2Button = nullptr;
    tPXButton32* SafeSelectButton = nullptr;
    tPXButton32* SafeAllButton = nullptr;
    tPXLabel32* SafeLabel = nullptr;
    TAMMRoutingForm* RoutingForm = nullptr;   // open from a strip's channel name; cleared when it closes

    void FormCreate(TObject* Sender) override;
    void ShowConnected(bool IsConnected);
    void CheckAssignClear();
    void AssignTouchTurn();
    // A weight knob touched with "select" off toggles its channel in the assignment.
    void WeightKnobTouched(TAMMSocketForm& Strip);
    void SetAllWeightAssignments(bool Assigned);
    void RefreshWeightHighlights();
    // The typed weight for every assigned channel; false when the text is no number.
    bool EnterWeight(const std::string& Text);
    void SetSafeSelect(bool Active);
    void CheckAllSafes();
    void StripTouched(TAMMSocketForm& Strip);
    // The routing form for the strip's card channel.
    void OpenRouting(TAMMSocketForm& Strip);

    void TouchTurnRotaryChange(TObject* Sender);
    void TouchTurnSwitchTouch(TObject* Sender);
    void AssignButtonChange(TObject* Sender);
    void SafeSelectButtonChange(TObject* Sender);
    void SafeAllButtonChange(TObject* Sender);
    void KPXButtonChange(TObject* Sender);
    void AMMCloseButtonChange(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
};

// The open panel (null when closed).
TAMMControlForm* AMMControlForm();
// 2030/0 (Index the rack, 0 the last or first AMM card): 0 closes, 1 opens, 2 closes the panel
// on top or brings it to the front; a negative value opens when closed, else closes.
void AMMControlCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 2030/1: Index is the rack + the soloed channel's ID × 65536.
void AMMDisplayCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterAMMControlCommands();

} // namespace zx
