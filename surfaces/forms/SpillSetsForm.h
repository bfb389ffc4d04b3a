#pragma once
// The spill sets form "Set Spill": the channels of the spillable channel types against the
// channel sets. The heading names the sets (edited in place), spills one, and the grid
// below edits membership, folds the channel types open and clears a set.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "platform/Bitmap32.h"
#include "ui/ListForms.h"

namespace zx {

class TPanel;
class tPXButton32;

class tChannel;
class tConfirmForm;
class TButtonListFrame;
class TCanvas;

// A row of the grid: a channel type's header row, or one of its channels.
struct tSpillSetsRow {
    uint8_t HeaderType = 0;        // the channel type of a header row, else 0
    tChannel* Channel = nullptr;   // not owned
};

// The channel types the form lists, in row order.
inline constexpr std::array<uint8_t, 8> SpillSetTypes = {1, 5, 6, 16, 10, 18, 13, 12};
// The action of a set name being edited in the heading.
inline constexpr uint16_t RenameSetAction = 200;

class TSpillSetsForm : public TListForm {
public:
    explicit TSpillSetsForm(TComponent* AOwner);
    ~TSpillSetsForm() override;

    TListGrid* HeadingGrid = nullptr;
    tHScroller32* HorScroller = nullptr;
    tPXButton32* ScrollBothButton = nullptr;
    TBitmap32 TickImage, FoldUpImage, FoldDownImage, FoldBufferImage;

    int32_t CurrentSetFromCG = -1;
    int32_t CurrentSpillSet = -1;
    int32_t CurrentMacroSet = -1;
    // Per channel type 1..24: the sets its channels belong to; per set: its channel count.
    std::array<uint32_t, 25> UsedSets{};
    std::array<int32_t, 32> SetCounts{};
    // Per set: the macro (its list index) that spills it, -1 none.
    std::array<int32_t, 32> SetMacros{};
    // Per channel type 1..24: its colour scaled by 0.3.
    std::array<TColor, 25> GroupColours{};
    tConfirmForm* ClearSetConfirmForm = nullptr;
    // The control groups offered under an "Add from CG:" cell; hidden while no set's is open.
    TButtonListFrame* CGButtonListFrame = nullptr;
    // The rows shown (entry r - 1 on grid row r), named "SpillSetsList".
    std::unique_ptr<tPXList<tSpillSetsRow>> Rows;
    // The set whose name is being edited, -1 none.
    int32_t EditingSet = -1;

    // The macro panel under an "Assign Macro:" cell: the smart-key bank buttons (bank 1..8) and
    // the master section's smart keys, each with the frame that marks the set's own key.
    TPanel* MacroPanel = nullptr;
    std::array<tPXButton32*, 8> MacroBankButtons{};
    std::vector<tPXButton32*> SmartKeys;
    std::vector<TPanel*> SmartKeyFrames;
    int32_t SmartButtonCount = 0;

    // The row's channel type for a header row, else 0; its channel, else null.
    uint8_t RowHeaderType(int32_t ARow) const;
    tChannel* RowChannel(int32_t ARow) const;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    void SelectHeader(int32_t ACol) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    // A surface key (message 1301): up (109) and down (110) move the list one row while pressed.
    void umWSControllerMessage(TMessage& Message);

    // The macros that spill a set, and the keys they sit on in the heading's "Assign Macro:" row.
    void FillSetMacros();
    // Called when the macros changed.
    void RefreshSetMacros();
    // The heading: its cells' texts, a touch on one of its cells (grid co-ordinates), its keys.
    void FillHeading();
    void HeadingTouched(int32_t ACol, int32_t ARow);
    void HeadingKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void StartNameEdit(int32_t ACol);
    // Renames the set when its name changed; ends the edit.
    void CommitNameEdit();
    void DropNameEdit();
    // "Spill:" cell: spills the set, or clears it when it is the spilled one.
    void SpillCellTouched(int32_t Set);
    void DisplaySpilledSet(int32_t Set);
    // "Add from CG:" cell: lists the control groups under the cell (a second touch on the same
    // set closes the list); the one chosen joins the set with its members.
    void CGCellTouched(int32_t Set);
    void CGButtonListChange(TObject* Sender);
    void CloseCGList();
    // "Assign Macro:" cell: the macro panel under the cell (a second touch on the same set
    // closes it), showing the smart-key bank of the set's macro.
    void MacroCellTouched(int32_t Set);
    void CloseMacroPanel();
    void BuildMacrosPanel();
    void SetMacrosPanel(int32_t Set);
    // The bank buttons and keys of the shown smart-key bank, coloured and named by their macros.
    void SetMacroSmartKeys();
    void MacroBankButtonChange(TObject* Sender);
    void SmartKeyChange(TObject* Sender);
    // A new macro that toggles the set's spill, named "Spill," and the set's name.
    void CreateSetMacro(int32_t Set);
    // Asks "Clear set n?" over the set's heading; confirmed, the set is cleared.
    void AskClearSet(int32_t Set);
    void ClearSet(int32_t Set);
    // Both grids show the sets from the scroller's position on.
    void HorScrollerChange(TObject* Sender);
    void ScrollBothButtonChange(TObject* Sender);

    void GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void HeadingDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);

private:
    void CloseClearConfirm();
    tSubscription FSetsChanged, FSpillChanged, FMacrosChanged;
};

// The open spill sets form, or null.
TSpillSetsForm* SpillSetsForm();
// 1720/0: Value -1 toggles, 0 closes, 1 opens, 2 brings the open form to the front (closes it
// when it already is).
void SpillSetsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterSpillSetsPanelCommand();
// The channel types whose channels the form lists (bit t); kept while the form is closed.
uint32_t& SpillSetsUnfoldedTypes();

// A set's colour swatch, 10 × 16, centred in the cell's height; grey and empty for a number
// outside 0..31.
void DrawSetSwatch(TCanvas& Canvas, const TRect& Rect, int32_t Set);

} // namespace zx
