#pragma once
// The monitor sources list form "Sources": the signals the control room's source buttons
// select. New sources of each width, their names, the source button each is assigned to, and
// deletion, all through the source commands; the legs of the shown source with their input
// routes. One at a time.
#include <array>
#include <cstdint>

#include "foundation/Listeners.h"
#include "ui/ListForms.h"

namespace zx {

class tAudioSource;

// Action modes of the form.
inline constexpr int32_t sfNone = 0;
inline constexpr int32_t sfAssign = 3;
inline constexpr int32_t sfDelete = 9;

class TSourcesForm : public TListForm {
public:
    explicit TSourcesForm(TComponent* AOwner);
    ~TSourcesForm() override;

    tPXLabel32* SourceNameLabel = nullptr;            // editable name of the shown source
    // "Mono", "Stereo", "LCR", "LCRS", "5.1": help context the stereo mode created.
    std::array<tPXButton32*, 5> NewButtons{};
    tPXButton32* DeleteSourceButton = nullptr;        // "Delete"
    tPXButton32* AssignSourceButton = nullptr;        // "Assign"
    std::array<tPXButton32*, 12> AssignButtons{};     // "1".."12"
    std::array<tPXButton32*, 6> SignalButtons{};      // signal positions 0..5
    std::array<tPXLabel32*, 6> RouteReadouts{};       // the input route of each position
    tPXLabel32* SignalNameLabel = nullptr;

    // The control room source button the form was opened for (0 none).
    int32_t SourceButton = 0;
    tAudioSource* CurrentSource = nullptr;   // not owned
    int32_t CurrentSignal = -1;

    // The form was opened for source button n: the first source on it becomes active.
    void SetSourceButton(int32_t n);
    void ChangeSource();
    void ChangeSignal(int32_t Position);
    void TallyRouteReadout(int32_t Position);

    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void SetActiveRow(int32_t ARow) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;

    // ---- Handlers ----
    void NewButtonChange(TObject* Sender);
    void AssignSourceButtonChange(TObject* Sender);
    void AssignButtonChange(TObject* Sender);
    void DeleteSourceButtonChange(TObject* Sender);
    void ConfirmSelectionChange(TObject* Sender);
    void SourceNameLabelChange(TObject* Sender);
    void SignalButtonChange(TObject* Sender);

private:
    tSubscription FChanged;
    bool FSettingValues = false;
};

TSourcesForm* SourcesForm();
// Below 0 toggles, 0 closes, 1 opens (owned by the main form), 2 brings an open form to the
// front or closes it when it is on top.
TSourcesForm* SourcesFormCommand(int32_t Value);

} // namespace zx
