#pragma once
// The Optocore details panel: every rack on the two loops with the cards in its slots and,
// for output cards, the engine that feeds them; the loops' speed, length limit and channel
// totals; and the actions that make the output ownership the same on every console.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/TouchForms.h"

namespace zx {

class TStringGrid;
class tConfirmForm;
class tVScroller32;

inline constexpr int32_t OptocoreGridColumns = 19;

class TConformOptocoreForm : public TTouchForm {
public:
    explicit TConformOptocoreForm(TComponent* AOwner);
    ~TConformOptocoreForm() override;

    TStringGrid* IOGrid = nullptr;
    tVScroller32* IOScroller = nullptr;
    tPXLabel32* SampleRateLabel = nullptr;
    std::array<tPXLabel32*, 2> FibreSpeedLabels{};
    std::array<tPXLabel32*, 2> MaxLengthLabels{};
    std::array<tPXLabel32*, 2> TotalInputsLabels{};
    std::array<tPXLabel32*, 2> TotalOutputsLabels{};
    std::array<tPXLabel32*, 2> TotalAvailableLabels{};
    tPXLabel32* EngineInputsLabel = nullptr;
    tPXLabel32* EngineOutputsLabel = nullptr;
    tPXLabel32* MessageLabel = nullptr;
    tPXButton32* ClearAllOutputsButton = nullptr;
    tPXButton32* BroadcastAllOutputsButton = nullptr;
    tPXButton32* BroadcastMyOutputsButton = nullptr;
    tPXButton32* DetailsCloseButton = nullptr;
    // The open confirmation of any of the three actions.
    tConfirmForm* ClearConfirmForm = nullptr;

    void GetValues() override;
    void FillIOGrid();
    void BroadcastAllOutputs();
    void BroadcastMyOutputs();
    void ClearAllOutputsButtonChange(TObject* Sender);
    void BroadcastAllOutputsButtonChange(TObject* Sender);
    void BroadcastMyOutputsButtonChange(TObject* Sender);
    void IOScrollerChange(TObject* Sender);
    void IOGridTopLeftChanged(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    // The texts of a filled grid row (for the checks of what is shown).
    std::vector<std::string> RowTexts(int32_t Row) const;

private:
    void Ask(tPXButton32* Button, const std::string& Message, void (TConformOptocoreForm::*Action)());
    void ClearAllOutputs();
};

// The open panel (null when closed).
TConformOptocoreForm*& ConformOptocoreForm();
// Opens the panel, or brings it to the front.
TConformOptocoreForm& ShowConformOptocoreForm();

} // namespace zx
