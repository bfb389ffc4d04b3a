#pragma once
// The monitor sources list form "Sources": the signals the control room's source buttons
// select. New sources of each width, their names, the source button each is assigned to, and
// deletion, all through the source commands; the legs of the shown source with their input
// routes. One at a time.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "io/forms/GroupToGroupForm.h"
#include "io/forms/MonitorListForms.h"

namespace zx {

class tAudioSource;
class tConfirmForm;
class tController;
class tFeedMatrix;
class tRotary32;

// Action modes of the form.
inline constexpr int32_t sfNone = mlfNone;
inline constexpr int32_t sfAssign = mlfAssign;
inline constexpr int32_t sfDelete = mlfDelete;

class TSourcesForm : public TMonitorListForm {
public:
    explicit TSourcesForm(TComponent* AOwner);
    ~TSourcesForm() override;

    tPXLabel32* SourceNameLabel = nullptr;            // editable name of the shown source
    tPXButton32* DeleteSourceButton = nullptr;        // "Delete"
    tPXButton32* AssignSourceButton = nullptr;        // "Assign"
    std::array<tPXButton32*, 12> AssignButtons{};     // "1".."12"
    std::array<tPXLabel32*, 6> RouteReadouts{};       // the input route of each position
    tPXButton32* SourceRoutingButton = nullptr;       // "input"
    tPXLabel32* FeedsLabel = nullptr;                 // "speaker feeds"
    tPXButton32* FeedsDefaultAllButton = nullptr;     // "default all"
    tPXButton32* UpMixPresetsButton = nullptr;        // "presets"
    tConfirmForm* DefaultConfirmForm = nullptr;       // the open default-all question (not owned)
    // The speaker feeds of the chosen leg, edited as on the group-to-group form.
    tFeedButtons FeedButtons{};
    tPXButton32* AdjustLevelsButton = nullptr;        // "adjust levels"
    tRotary32* AdjustGain = nullptr;                  // -18..+18 dB
    tPXLabel32* AdjustGainReadout = nullptr;
    tPXLabel32* AdjustGainLabel = nullptr;            // "trim dB"
    tPXBevel32* AdjustSelectBevel = nullptr;
    tPXButton32* FeedDefaultsButton = nullptr;        // "defaults" ("default" while adjusting)
    tFeedMatrix* CurrentMatrix = nullptr;             // the chosen leg's (not owned)
    tPXButton32* CurrentFeedButton = nullptr;

    // The control room source button the form was opened for (0 none).
    int32_t& SourceButton = OpenedForButton;
    tAudioSource* CurrentSource = nullptr;   // not owned

    // The form was opened for source button n: the first source on it becomes active.
    void SetSourceButton(int32_t n);
    void ChangeSource();
    void TallyRouteReadout(int32_t Position);
    // The shown leg's input route, in the control room's source route controller.
    tController* SourceRouteController() const;

    // Every feed button shows its node of the current matrix; the chosen one its trim.
    void ChangeMatrix();
    void SetCurrentFeedButton(tPXButton32* Button);
    void SetAdjustLevelsVisible(bool Visible);
    // A node's default, always from the normal table (its fallback where that is 0).
    float ReferenceGain(const tPXButton32& Button) const;

    // ---- Handlers ----
    void SourceRoutingButtonChange(TObject* Sender);
    void FeedButtonChange(TObject* Sender);
    void AdjustLevelsButtonChange(TObject* Sender);
    void AdjustGainChange(TObject* Sender);
    void AdjustGainTouch(TObject* Sender);
    void FeedDefaultsButtonChange(TObject* Sender);
    // Asks before every leg of the shown source goes back to its default feeds; refused
    // without a source. Touched again while asking, the question goes.
    void FeedsDefaultAllButtonChange(TObject* Sender);
    void DefaultAllConfirmed(bool Confirmed);
    // Opens the up-mix presets form on the shown source, or closes it.
    void UpMixPresetsButtonChange(TObject* Sender);
    void BeforeDestruction() override;

    int32_t ShownMode() const override;
    void ShowItem() override { ChangeSource(); }
    void FillGrid() override;
    void SetActiveRow(int32_t ARow) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;

protected:
    void ListCommand(uint16_t Index, int32_t Data, int32_t Value) override;
    void RenameCommand(int32_t ItemIndex, const std::string& Text) override;
    bool ItemAt(int32_t i, std::string& Name, int32_t& Mode, int32_t& Button) const override;
    int32_t ItemCount() const override;
    std::string ButtonText(int32_t Button) const override { return std::to_string(Button); }
    void SignalChosen() override;
    int32_t ShownRoute() const override;
    void RouteLeg(int32_t Leg, int32_t Route) override;
    bool RippleButtonOffered(int32_t i, int32_t L, int32_t p) const override;
    void CloseOtherRoutingForm() override;

private:
    void CloseDefaultConfirm();
    // Data of a node command on the current matrix; -1 without one.
    int32_t MatrixData() const;
    tSubscription FPresetsChanged;
    tSubscription FChanged;
};

TSourcesForm* SourcesForm();
// Below 0 toggles, 0 closes, 1 opens (owned by the main form), 2 brings an open form to the
// front or closes it when it is on top.
TSourcesForm* SourcesFormCommand(int32_t Value);

} // namespace zx
