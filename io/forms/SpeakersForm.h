#pragma once
// The speaker sets list form "Speakers": the control room's loudspeaker sets. New sets of each
// width, their names, the speaker button (A, B, C) each is assigned to, deletion, and the shown
// set's insert and delay switches, calibration presets and per-leg trims and outputs, all
// through the speaker commands. One at a time.
#include <array>
#include <cstdint>

#include "foundation/Listeners.h"
#include "ui/ListForms.h"

namespace zx {

class tSpeakers;

inline constexpr int32_t spfNone = 0;
inline constexpr int32_t spfAssign = 3;
inline constexpr int32_t spfDelete = 9;

class TSpeakersForm : public TListForm {
public:
    explicit TSpeakersForm(TComponent* AOwner);
    ~TSpeakersForm() override;

    tPXLabel32* SpeakerNameLabel = nullptr;
    std::array<tPXButton32*, 5> NewButtons{};       // help context the stereo mode created
    tPXButton32* DeleteSpeakersButton = nullptr;    // "Delete"
    tPXButton32* AssignSpeakersButton = nullptr;    // "Assign"
    std::array<tPXButton32*, 3> AssignButtons{};    // "a", "b", "c"
    std::array<tPXButton32*, 6> SignalButtons{};    // signal positions 0..5
    std::array<tPXLabel32*, 6> OutputRouteReadouts{};
    std::array<tPXLabel32*, 6> TrimReadouts{};
    tPXButton32* SpeakerInsertOnButton = nullptr;   // "insert on"
    tPXButton32* SpeakerDelayOnButton = nullptr;    // "delay on"
    tPXButton32* Cal1Button = nullptr;              // help context 1
    tPXButton32* Cal2Button = nullptr;              // help context 2
    tPXLabel32* SignalNameLabel = nullptr;

    int32_t SpeakerButton = 0;                      // the speaker button the form was opened for
    tSpeakers* CurrentSpeakers = nullptr;           // not owned
    int32_t CurrentSignal = -1;

    void SetSpeakerButton(int32_t n);
    void ChangeSpeaker();
    void ChangeSignal(int32_t Position);
    int32_t ActiveIndex() const { return ActiveRow - 1; }

    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void SetActiveRow(int32_t ARow) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;

    // ---- Handlers ----
    void NewButtonChange(TObject* Sender);
    void AssignSpeakersButtonChange(TObject* Sender);
    void AssignButtonChange(TObject* Sender);
    void DeleteSpeakersButtonChange(TObject* Sender);
    void ConfirmSelectionChange(TObject* Sender);
    void SpeakerNameLabelChange(TObject* Sender);
    void SignalButtonChange(TObject* Sender);
    void SpeakerInsertOnButtonChange(TObject* Sender);
    void SpeakerDelayOnButtonChange(TObject* Sender);
    void CalButtonChange(TObject* Sender);

private:
    tSubscription FChanged;
    bool FSettingValues = false;
};

TSpeakersForm* SpeakersForm();
// Below 0 toggles, 0 closes, 1 opens, 2 brings an open form to the front or closes it on top.
TSpeakersForm* SpeakersFormCommand(int32_t Value);

} // namespace zx
