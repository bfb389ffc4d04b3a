#pragma once
// The encoder editor ("Tornik Editor"): the touch window in which encoders are made, named,
// coloured and deleted, their command lists built from the command tree, and the encoders
// assigned to the surfaces' rotaries, the infinity rotary and a channel's four slots, and tried
// out on its own rotaries. There is at most one; command 512/0 makes it and it is freed when it
// closes. It changes the encoders only through the section-512 commands, so that the mirrored
// consoles follow.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "macros/EncoderData.h"
#include "platform/Timers.h"
#include "macros/forms/EncoderCommandTree.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/ListForms.h"
#include "ui/Sliders32.h"

namespace zx {

class tChannel;
class tController;

class TEncoderEditorForm : public TListForm {
public:
    explicit TEncoderEditorForm(TComponent* AOwner);
    ~TEncoderEditorForm() override;

    // The list form's actions used here.
    static constexpr uint16_t eaDelete = 212, eaAssignToChannel = 214;
    static constexpr int32_t ClientWidthDesigned = 1255;

    // Own fields.
    int32_t RepeatCount = 0;
    pEncoderRec CurrentEncoder = nullptr;
    tCommandElement* SelectedElement = nullptr;
    // The command tree: its top headers (owned) and visible rows.
    tEncoderCommandTree Tree;
    std::vector<int32_t> CommandGridDefaultColWidths, SelectionDefaultColWidths;
    tChannel* SelectedChannel = nullptr;

    // Designed components.
    TLabel* EncoderNameCaption = nullptr;
    tPXLabel32* EncoderName = nullptr;
    tPXButton32* NewButton = nullptr;
    tPXButton32* DuplicateButton = nullptr;
    tPXButton32* DeleteButton = nullptr;
    tPXButton32* AssignToChannelButton = nullptr;
    // The channel panel.
    tPXLabel32* AssignChannelNameLabel = nullptr;
    std::array<tRotary32*, 4> ChannelRotaries{};
    std::array<tPXLabel32*, 4> ChannelRotaryLabels{};
    TLabel* ChannelHint1 = nullptr;
    TLabel* ChannelHint2 = nullptr;
    tPXBevel32* AssignChannelHideBevel = nullptr;
    // The command tree.
    tPXLabel32* CommandFilterLabel = nullptr;
    TStringGrid* CommandGrid = nullptr;
    tVScroller32* CommandScroller = nullptr;
    tPXButton32* ExpandAllButton = nullptr;
    tPXButton32* CollapseAllButton = nullptr;
    // The selection grid.
    TListGrid* SelectionGrid = nullptr;
    tVScroller32* SelectionScroller = nullptr;
    TLabel* SelectedHint = nullptr;
    // The command buttons.
    tPXButton32* CaptureButton = nullptr;
    tPXButton32* InsertButton = nullptr;
    tPXButton32* RemoveButton = nullptr;
    tPXButton32* IncButton = nullptr;
    tPXButton32* DecButton = nullptr;
    tPXLabel32* ValueLabel = nullptr;
    tPXBevel32* ValueIndicator = nullptr;
    TTimer* RepeatTimer = nullptr;
    // The default assignment: index 0 Left (surface 1), 1 Centre (surface 3), 2 Right (surface 2).
    tPXBevel32* DefaultBevel = nullptr;
    TLabel* DefaultCaption = nullptr;
    std::array<std::array<tRotary32*, 4>, 3> Rotaries{};
    std::array<std::array<tPXLabel32*, 4>, 3> RotaryLabels{};
    tRotary32* RotaryInfinity = nullptr;
    TLabel* InfinityCaption = nullptr;
    tPXLabel32* InfinityAssignmentLabel = nullptr;
    tPXButton32* AssignButton = nullptr;
    tPXButton32* TestButton = nullptr;

    // The form bases' operations.
    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void GetValues() override;
    void Rescale() override {}
    void ResetWidths() override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void FillRow(int32_t ARow) override;
    void SetAction(int32_t Mode) override;

    void SetEncoder(int32_t anIndex);
    void SetAssignment();
    void SetChannel(tChannel* aChannel);
    void FillSelectionGrid();
    void SelectionEditorExit(int32_t ACol, int32_t ARow, bool Drop = false);
    void SelectionGridColumnResized(TObject* Sender, int32_t Index, int32_t& NewSize);
    void IncValue();
    void DecValue();
    void AssignTouchTurn();
    void UpdateGridsOnDelete();
    // The command tree in the grid.
    void FillCommandGrid();
    void UpdateCommandGridByRow(int32_t ARow);
    void UpdateCommandGridFromSelection(int32_t ARow);
    void ExpandAllAction(TObject* Sender);
    void CollapseAllAction(TObject* Sender);
    // Capture: a controller changed for the editors.
    void Receive_ControllerChange(tController& aController);

    // Events.
    void CloseButtonChange(TObject* Sender);
    void EncoderNameLabelChange(TObject* Sender);
    void GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void GridSelectCell(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect);
    void CommandFilterLabelChange(TObject* Sender);
    void CommandFilterLabelRelease(TObject* Sender);
    void CommandGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void CommandGridSelectCell(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect);
    void CommandGridTopLeftChanged(TObject* Sender);
    void CommandScrollerChange(TObject* Sender);
    void SelectionGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    // Enter or Escape in the in-place editor ends the edit (Escape drops it).
    void SelectionGridKeyPress(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void SelectionGridSelectCell(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect);
    void SelectionGridTopLeftChanged(TObject* Sender);
    void SelectionScrollerChange(TObject* Sender);
    void NewButtonChange(TObject* Sender);
    void DuplicateButtonChange(TObject* Sender);
    void DeleteButtonChange(TObject* Sender);
    void SelectConfirmButtonChange(TObject* Sender);
    void InsertButtonChange(TObject* Sender);
    void RemoveButtonChange(TObject* Sender);
    void IncButtonTouch(TObject* Sender);
    void DecButtonTouch(TObject* Sender);
    void RepeatTimerEvent(TObject* Sender);
    void ValueIndicatorTouch(TObject* Sender);
    void ValueLabelChange(TObject* Sender);
    void ValueLabelValueChange(TObject* Sender);
    void AssignToChannelButtonChange(TObject* Sender);
    void RotaryTestButtonChange(TObject* Sender);
    void RotaryTouch(int32_t Group, int32_t Rotary);
    void RotaryRecall(int32_t Group, int32_t Rotary);
    void RotaryInfinityTouch(TObject* Sender);
    void RotaryInfinityRecall(TObject* Sender);
    void ChannelRotaryTouch(int32_t Slot);
    void ChannelRotaryChange(int32_t Slot);

    // Touches in a grid's own co-ordinates.
    void CommandGridTouched(int32_t X, int32_t Y);
    void SelectionGridTouched(int32_t X, int32_t Y);

    // The message header of default rotary Rotary (0..3) of Group: surface x 256 + rotary + 1.
    static uint32_t RotaryHeader(int32_t Group, int32_t Rotary);
    // The encoder's position in the list; -1 for none.
    int32_t CurrentIndex() const;
    // Selection rows that fit under the heading.
    int32_t SelectionPageRows() const;
    int32_t CommandPageRows() const;
    int32_t CommandCount() const;

private:
    tEncoderCommandRec* CommandAt(int32_t ARow) const;
    // 512/203 for the command at selection row ARow.
    void SendCommand(int32_t ARow, const tEncoderCommandRec& Command);
    void Step(int32_t Direction);
    void SetSelectionRows(int32_t Rows);
    void UpdateSelectionScroller();
    void SetCommandTopRow(int32_t Row);
    void ShowValueLabelFor(int32_t ACol, int32_t ARow);
    void SetRotaryGlyph(tRotary32& Rotary, bool Current);
    // The turn of a rotary: its value from the centre; the rotary is centred again.
    static int32_t TakeTurn(tRotary32& Rotary);
    bool FFilling = false;
    tSubscription FSessionSwapped;
    tSubscription FControllerChanges;
};

// The open editor, null when closed.
TEncoderEditorForm* EncoderEditorForm();
// The editor, made when there is none.
TEncoderEditorForm* ShowEncoderEditorForm();

} // namespace zx
