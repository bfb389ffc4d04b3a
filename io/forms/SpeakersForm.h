#pragma once
// The speaker sets list form "Speakers": the control room's loudspeaker sets. New sets of each
// width, their names, the speaker button (A, B, C) each is assigned to, deletion, and the shown
// set's insert and delay switches, calibration presets and per-leg trims and outputs, all
// through the speaker commands. One at a time.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "io/forms/MonitorListForms.h"

namespace zx {

class tSpeakers;
class tRotary32;

inline constexpr int32_t spfNone = mlfNone;
inline constexpr int32_t spfAssign = mlfAssign;
inline constexpr int32_t spfDelete = mlfDelete;

class TSpeakersForm : public TMonitorListForm {
public:
    explicit TSpeakersForm(TComponent* AOwner);
    ~TSpeakersForm() override;

    tPXLabel32* SpeakerNameLabel = nullptr;
    tPXButton32* DeleteSpeakersButton = nullptr;    // "Delete"
    tPXButton32* AssignSpeakersButton = nullptr;    // "Assign"
    std::array<tPXButton32*, 3> AssignButtons{};    // "a", "b", "c"
    std::array<tPXLabel32*, 6> SendRouteReadouts{};
    std::array<tPXLabel32*, 6> ReturnRouteReadouts{};
    std::array<tPXLabel32*, 6> OutputRouteReadouts{};
    std::array<tPXLabel32*, 6> PreOutputRouteReadouts{};
    // "insert send", "insert return", "output", "pre-ins out": help context the route command.
    tPXButton32* SendRoutingButton = nullptr;
    tPXButton32* ReturnRoutingButton = nullptr;
    tPXButton32* OutputRoutingButton = nullptr;
    tPXButton32* PreOutputRoutingButton = nullptr;
    std::array<tPXLabel32*, 6> TrimReadouts{};
    tPXButton32* SpeakerInsertOnButton = nullptr;   // "insert on"
    tPXButton32* SpeakerDelayOnButton = nullptr;    // "delay on"
    tPXButton32* Cal1Button = nullptr;              // help context 1
    tPXButton32* Cal2Button = nullptr;              // help context 2
    tRotary32* SpeakerTrimLevel = nullptr;          // -12..+12 dB
    tRotary32* SpeakerDelay = nullptr;              // 0..2.7 s
    std::array<tPXLabel32*, 6> DelayReadouts{};
    std::array<tPXLabel32*, 6> DelayReadoutLabels{};
    // Per calibration preset (help contexts 1, 2): its level knob (from -40 dB), the level's
    // readout and its editable name.
    std::array<tRotary32*, 2> CALLevels{};
    std::array<tPXLabel32*, 2> CALLevelReadouts{};
    std::array<tPXLabel32*, 2> CALNameLabels{};
    bool SuppressDelayRotary = false;
    // Types the chosen leg's delay into its readout (in milliseconds).
    tPXButton32* NumKeyboardButton = nullptr;
    int32_t EditedDelay = -1;   // the position whose delay readout is being typed into

    int32_t& SpeakerButton = OpenedForButton;       // the speaker button the form was opened for
    tSpeakers* CurrentSpeakers = nullptr;           // not owned
    int32_t RoutingCommand = 0;                     // the route command the routing form edits

    void SetSpeakerButton(int32_t n);
    void ChangeSpeaker();
    // What the form shows of the shown set, its chosen signal kept.
    void ShowSetValues();
    int32_t ActiveIndex() const { return ActiveRow - 1; }

    int32_t ShownMode() const override;
    void ShowItem() override { ChangeSpeaker(); }
    void FillGrid() override;
    void SetActiveRow(int32_t ARow) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;

    // ---- Handlers ----
    void SpeakerInsertOnButtonChange(TObject* Sender);
    void SpeakerDelayOnButtonChange(TObject* Sender);
    void CalButtonChange(TObject* Sender);
    void RoutingButtonChange(TObject* Sender);
    void SpeakerTrimLevelChange(TObject* Sender);
    void SpeakerDelayChange(TObject* Sender);
    void CALLevelChange(TObject* Sender);
    void CALNameLabelChange(TObject* Sender);
    void NumKeyboardButtonChange(TObject* Sender);
    // The typed delay: a number of milliseconds, clamped to 0 .. 2.7 s; anything else is
    // dropped.
    void DelayReadoutChange(TObject* Sender);
    // The typing ended, however: the readout back to its size, the keypad button released.
    void DelayEditEnded(int32_t Position);
    // A touched knob goes to the touch-turn encoder unless it has it.
    void KnobTouch(TObject* Sender);
    // The delay readout of a position (and the knob at the chosen one).
    void RefreshSpeakerDelay(int32_t Position);

protected:
    void ListCommand(uint16_t Index, int32_t Data, int32_t Value) override;
    void RenameCommand(int32_t ItemIndex, const std::string& Text) override;
    bool ItemAt(int32_t i, std::string& Name, int32_t& Mode, int32_t& Button) const override;
    int32_t ItemCount() const override;
    std::string ButtonText(int32_t Button) const override;
    // The chosen leg's trim and delay on the knobs.
    void ShowLegValues();
    // Data of a leg command for the chosen signal; -1 without a set or signal.
    int32_t LegData() const;
    void SignalChosen() override;
    int32_t ShownRoute() const override;
    void RouteLeg(int32_t Leg, int32_t Route) override;
    // A ripple from the first position onto graphic EQs joins (or, unrouting, leaves) the
    // equalisers of all legs in one gang, the gang being built elsewhere set aside meanwhile.
    void RouteLegs(int32_t Route, int32_t RippleCount, int32_t StemOrder) override;
    bool RouteValid(int32_t Route, int32_t Count) override;
    bool RippleButtonOffered(int32_t i, int32_t L, int32_t p) const override;
    void CloseOtherRoutingForm() override;

private:
    tSubscription FChanged;
};

TSpeakersForm* SpeakersForm();
// Below 0 toggles, 0 closes, 1 opens, 2 brings an open form to the front or closes it on top.
TSpeakersForm* SpeakersFormCommand(int32_t Value);

} // namespace zx
