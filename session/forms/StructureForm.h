#pragma once
// The "Session Structure" panel: the session title, the rate and bus mode, the channel counts
// by kind and width within the console's resources, what the restructure clears or routes
// afresh, and the "Restructure" button that rebuilds the console. The edits live in the
// panel's structure until then; the channel order panel edits its channel lists.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "session/SessionStructure.h"
#include "ui/TouchForms.h"

namespace zx {

class tConfirmForm;

inline constexpr uint16_t StructurePanelCommand = 401;
inline constexpr uint8_t StructureSecuritySection = 1;

inline constexpr const char* DefaultAllQuestion = "All settings will return to defaults. Continue?";
inline constexpr const char* ClearCopiedAudioQuestion = "Changing Sample Rate will clear all Copied Audio. Continue?";
inline constexpr const char* SwitchEngineQuestion =
    "Switch audio to other engine while restructuring?\r\n(If not, then do not switch surfaces until restructuring is "
    "complete)";

class TStructureForm : public TTouchForm {
public:
    explicit TStructureForm(TComponent* AOwner);
    ~TStructureForm() override;

    // The structure being edited: the data of this panel and of the channel order panel.
    tSessionStructure Structure;

    // A count control: the label that shows and takes the count, over its touch area.
    struct tCount {
        tPXLabel32* Label = nullptr;
        tIndicator32* Indicator = nullptr;
        tStructureCount Kind = tStructureCount::Inputs;
        uint8_t Width = 1;
        std::string Hint;
    };
    // Inputs, auxes by width (mono .. 7.1), groups by width, matrix inputs, matrix outputs,
    // control groups.
    std::vector<tCount> Counts;

    tPXLabel32* SessionTitleLabel = nullptr;
    tPXButton32* SR48Button = nullptr;
    tPXButton32* SR96AButton = nullptr;
    tPXButton32* SR96BButton = nullptr;
    tPXButton32* SR96CButton = nullptr;
    std::array<tPXLabel32*, 4> MaxBussesLabels{};
    tPXLabel32* MaxBussesTitle = nullptr;
    tPXLabel32* InputsLabel = nullptr;
    tIndicator32* InputsIndicator = nullptr;
    std::array<tPXLabel32*, 6> AuxesLabels{};    // mono, stereo, LCR, LCRS, 5.1, 7.1
    std::array<tPXLabel32*, 6> GroupsLabels{};
    tPXLabel32* MatrixInputsLabel = nullptr;
    tPXLabel32* MatrixOutputsLabel = nullptr;
    tPXLabel32* CGLabel = nullptr;
    tPXLabel32* SpareProcessingLabel = nullptr;
    tPXLabel32* SpareBussesLabel = nullptr;

    // "clear all" buttons by row, with their clear bit as help context.
    tPXButton32* ClearInputsButton = nullptr;
    tPXButton32* ClearAuxesButton = nullptr;
    tPXButton32* ClearGroupsButton = nullptr;
    tPXButton32* ClearMatrixInputsButton = nullptr;
    tPXButton32* ClearMatrixOutputsButton = nullptr;
    tPXButton32* ClearControlGroupsButton = nullptr;
    tPXButton32* ClearGraphicEQsButton = nullptr;
    tPXButton32* ClearEffectsButton = nullptr;
    tPXButton32* ClearCommsButton = nullptr;
    tPXButton32* ClearAudioIO221Button = nullptr;
    tPXButton32* ClearSnapshotsButton = nullptr;
    tPXButton32* ClearAutomationButton = nullptr;
    tPXButton32* ClearMacrosButton = nullptr;
    tPXButton32* ClearEncodersButton = nullptr;
    tPXButton32* ClearPresetsButton = nullptr;
    tPXButton32* ClearSetsButton = nullptr;
    tPXButton32* RebuildBanksHorizButton = nullptr;
    tPXButton32* RebuildBanksVertButton = nullptr;
    // Auto-route buttons, their bit as help context.
    tPXButton32* AutoRouteInputsButton = nullptr;
    tPXButton32* AutoRouteAuxesButton = nullptr;
    tPXButton32* AutoRouteGroupsButton = nullptr;
    tPXButton32* AutoRouteMatrixInputsButton = nullptr;
    tPXButton32* AutoRouteMatrixOutputsButton = nullptr;
    tPXButton32* AutoRouteCommsButton = nullptr;
    tPXButton32* DirectPrePostButton = nullptr;
    tPXButton32* AuxSendPrePostButton = nullptr;
    tPXButton32* InputOrderButton = nullptr;
    tPXButton32* AuxOrderButton = nullptr;
    tPXButton32* GroupOrderButton = nullptr;
    tPXButton32* DefaultAllButton = nullptr;
    tPXButton32* RevertButton = nullptr;
    tPXButton32* OKButton = nullptr;       // "Restructure"
    tPXButton32* CancelButton = nullptr;
    // Shown, never touched: what the restructure clears of these.
    tPXButton32* CargoRackIndicator = nullptr;
    tPXButton32* WavesIndicator = nullptr;
    tPXButton32* ChannelMacroIndicator = nullptr;
    tPXButton32* FourierIndicator = nullptr;
    tPXButton32* SourcesIndicator = nullptr;

    tConfirmForm* NewConfirmForm = nullptr;   // the open confirmation

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    // Every control but the cancel buttons and three rate buttons.
    void DisableAll();
    // An input's width changed elsewhere: the input list and resources are read again.
    void ChangedInputResources();
    // The ranges and spare counts for the record as it is now.
    void RecalcAudioResources();
    // The control of a clear bit; null for bits without one.
    tPXButton32* ClearButton(size_t Bit) const;

    // Handlers.
    void CountChange(size_t Index);
    void CountTouch(size_t Index);
    void CountMouseMove(size_t Index);
    void RateButtonChange(TObject* Sender);
    void ClearButtonChange(TObject* Sender);
    void RebuildBanksButtonChange(TObject* Sender);
    void AutoRouteButtonChange(TObject* Sender);
    void SendPointButtonChange(TObject* Sender);
    void OrderButtonChange(TObject* Sender);
    void RevertButtonChange(TObject* Sender);
    void DefaultAllButtonChange(TObject* Sender);
    void OKButtonChange(TObject* Sender);
    void CancelButtonChange(TObject* Sender);
    void SessionTitleLabelChange(TObject* Sender);

private:
    // A clear bit switched, with what goes with it (no DEFAULT ALL handling).
    void SetClearAll(size_t Bit, bool On);
    void ShowCount(const tCount& C, int32_t Value);
    int32_t StoredCount(const tCount& C) const;
    void Confirm(const std::string& Question, void (TStructureForm::*Yes)());
    void CloseConfirmation();
    void AskSwitchEngine();
    void ClearCopiedAudioAndGo();
    void StartNewSession();
    void DefaultAllOff();

    std::string FTitle;   // the title field's text
    tSubscription FInputResources;
};

// The open panel; null when none.
TStructureForm* StructureForm();
// 401/0: -1 toggles, 0 closes, 1 opens, 2 brings the panel (and the channel order panel) to
// the front unless one of them is on top, then it closes.
void StructurePanelCommandValue(int32_t Value);
void RegisterStructurePanelCommand();

} // namespace zx
