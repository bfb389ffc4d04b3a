#pragma once
// The channel macro editor: the touch form on which channel macros are built. Four lists side
// by side (the macros, the tree of every command a channel macro can hold, the current macro's
// commands and the channels carrying it), the macro's name and colour, the four slot buttons of
// the editor's channel, capture, value editing and new / duplicate / delete. There is at most
// one; commands 513/0 and 513/1 open and place it. Every change of stored data goes through
// the section-513 commands, so the mirrored consoles follow.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "macros/ChMacroData.h"
#include "macros/forms/EncoderCommandTree.h"
#include "macros/forms/MacroValueEditing.h"
#include "platform/Timers.h"
#include "platform/widgets/Grids.h"
#include "surfaces/forms/ChMacroButtons.h"
#include "ui/ListForms.h"

namespace zx {

class tChannel;
class tController;
struct tCommandRec;

// The macro grid's order of the channel macros (refers to them, owns none).
class tMacroDisplayList : public tPXList<tChMacroRec, tChMacroRec*> {
public:
    tMacroDisplayList() : tPXList(64, "ChMacroDisplayList") {}
    // 1 / -1: list position up / down; 2 / -2: name up / down. Other values keep the order.
    int32_t SortOrder = -2;
    void ChangeSortOrder(int32_t Order);
    void Sort();

private:
    int32_t FCompareOrder = 1;
};

// The editor's display list while it is open; null otherwise.
tMacroDisplayList* ChMacroDisplayList();

// The tree of channel macro commands, built once per opening.
void BuildChMacroCommandTree(tPXList<tCommandHeader>& AvailableCommands);
tCommandElement* FindChMacroCommandElement(const tPXList<tCommandHeader>& AvailableCommands, uint16_t CommandGroup,
                                           const tControlID& ControlID, uint16_t MinSubType);

class TChannelMacroEditorForm : public TListForm {
public:
    explicit TChannelMacroEditorForm(TComponent* AOwner);
    ~TChannelMacroEditorForm() override;

    static constexpr int32_t DesignedWidth = 1216, DesignedHeight = 563;

    // Designed components.
    tPXLabel32* MacroNameLabel = nullptr;
    tPXLabel32* ChMacroName = nullptr;
    tPXBevel32* ChMacroTestBevel = nullptr;
    tPXButton32* TestButton = nullptr;
    tPXButton32* NewButton = nullptr;
    tPXButton32* DuplicateButton = nullptr;
    tPXButton32* DeleteButton = nullptr;
    tPXLabel32* CommandFilterLabel = nullptr;
    TStringGrid* CommandGrid = nullptr;
    tVScroller32* CommandScroller = nullptr;
    tPXButton32* ExpandAll = nullptr;
    tPXButton32* CollapseAll = nullptr;
    TListGrid* SelectionGrid = nullptr;
    tVScroller32* SelectionScroller = nullptr;
    tPXButton32* CaptureButton = nullptr;
    tPXButton32* InsertButton = nullptr;
    tPXButton32* RemoveButton = nullptr;
    tPXButton32* IncButton = nullptr;
    tPXButton32* DecButton = nullptr;
    tPXLabel32* ValueLabel = nullptr;
    tIndicator32* ValueIndicator = nullptr;
    tPXLabel32* ChannelNumLabel = nullptr;
    tPXLabel32* ChannelName = nullptr;
    std::array<tPXButton32*, ChMacroButtonCount> MacroButtons{};   // the templates
    tPXLabel32* MacroAssignedToLabel = nullptr;
    TStringGrid* ChannelGrid = nullptr;
    tVScroller32* ChannelScroller = nullptr;
    tPXButton32* ColourLeftButton = nullptr;
    tPXButton32* MacroColourButton = nullptr;
    tPXButton32* ColourRightButton = nullptr;
    std::array<tPXButton32*, 4> ScreenButtons{};   // MASTER, LEFT, RIGHT, FLOAT
    TTimer* RepeatTimer = nullptr;

    // Own fields.
    std::array<tChMacroButton*, ChMacroButtonCount> Buttons{};
    int32_t RepeatCount = 0;
    pChMacroRec CurrentChMacro = nullptr;
    tChMacroCommandRec* CurrentCommand = nullptr;
    tCommandElement* SelectedElement = nullptr;
    std::vector<tCommandElement*> VisibleCommands;   // one per command grid row (not owned)
    tPXList<tCommandHeader> AvailableCommands{32, "AvailableCommands"};
    std::vector<int32_t> GridDefaultColWidths, CommandDefaultColWidths, SelectionDefaultColWidths,
        ChannelDefaultColWidths;
    int32_t SelectedButtonIdx = -1;
    tChannel* MacroChannel = nullptr;
    // The selection grid's editable columns (the list form's EditColumns serve the macro grid).
    tByteSet SelectionEditColumns;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Rescale() override;
    void ResetWidths() override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void FillRow(int32_t ARow) override;
    void SelectHeader(int32_t ACol) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    bool IsSelected(int32_t ARow) override;
    void GetValues() override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void SetAction(int32_t Mode) override;

    // The screen it is on: 0 the main window, 1 / 2 the left / right screen forms, 3 floating.
    void PlaceOnScreen(int32_t Screen);
    void ShowScreenButtons(int32_t Screen);

    // The macro grid.
    void GridSelectCell(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect);
    void ApplySort();
    void SetChMacro(int32_t DisplayPosition);
    void ChMacroNameLabelChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    // Lays a name out on a slot button (see UpdateChMacroCaption).
    void UpdateCaption(tPXButton32& Button, const std::string& Text);
    int32_t DisplayRowOf(const tChMacroRec* Macro) const;

    // The command tree.
    void FillCommandGrid();
    void CommandGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void CommandGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void CommandGridSelectCell(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect);
    void CommandGridTopLeftChanged(TObject* Sender);
    // The wheel turned up is kept from the grid only while its current row lies past its rows.
    void CommandGridMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void CommandScrollerChange(TObject* Sender);
    void CommandFilterLabelChange(TObject* Sender);
    void CommandFilterLabelRelease(TObject* Sender);
    void ExpandAllAction(TObject* Sender);
    void CollapseAllAction(TObject* Sender);
    void UpdateCommandGridByRow(int32_t ARow);
    void UpdateCommandGridFromSelection(int32_t ARow);
    int32_t CommandPageRows() const;
    tCommandElement* FindElement(uint16_t CommandGroup, const tControlID& ControlID, uint16_t MinSubType) const {
        return FindChMacroCommandElement(AvailableCommands, CommandGroup, ControlID, MinSubType);
    }

    // The selection grid and the channel grid.
    void FillSelectionGrid();
    void FillSelectionGridRow(int32_t ARow);
    void SetHeadings(int32_t ARow);
    void SelectionGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void SelectionGridSelectCell(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect);
    void SelectionGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void SelectionGridTopLeftChanged(TObject* Sender);
    void SelectionScrollerChange(TObject* Sender);
    void SelectionGridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FillChannelGrid();
    void ChannelGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void ChannelGridTopLeftChanged(TObject* Sender);
    void ChannelScrollerChange(TObject* Sender);
    int32_t SelectionPageRows() const;
    int32_t CommandCount() const;
    // The selection grid sized for the current macro's commands, its scroller following.
    void SizeSelectionGrid();

    // The editor's channel and its slot buttons.
    void SetChannelID(uint16_t ChannelID);
    void UpdateMacroButtons();
    void ClearSelectionButtons();
    void DrawMacroButtonImage(tPXButton32& Button, const std::string& Name);
    void MacroButtonChange(TObject* Sender);
    tController* FindExampleController(const tControlID& ID);

    // Capture.
    void Receive_ControllerChange(tController& Controller);
    void Receive_Command(const tCommandRec& Command, int32_t Index, int32_t Value);

    // Rows and values.
    void InsertButtonChange(TObject* Sender);
    void RemoveButtonChange(TObject* Sender);
    // Typed and stepped values of the current row follow the macro editors' shared rules.
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void IncValue();
    void DecValue();
    void StepValue(int32_t Step);
    tValueEditContext ValueEditContext();
    void ApplyValueEdit(int32_t ARow, tChMacroCommandRec& Record, const tMacroCommandRec& Edited, const tValueEdit& Edit);
    void ChangeCommandString(int32_t ARow, const std::string& Text);
    void IncButtonTouch(TObject* Sender);
    void DecButtonTouch(TObject* Sender);
    void ColourButtonTouch(TObject* Sender);
    void ButtonRelease(TObject* Sender);
    void ValueLabelChange(TObject* Sender);
    void ValueLabelValueChange(TObject* Sender);
    void RepeatTimerEvent(TObject* Sender);
    // The console's touch-turn encoder drives the value label.
    void AssignTouchTurn();
    void ValueIndicatorTouch(TObject* Sender);
    void ValueIndicatorMouseMove(TObject* Sender);
    void DeleteSelection() override;
    void ChangeColour(int32_t Step);

    // Macros.
    void NewButtonChange(TObject* Sender);
    void DuplicateButtonChange(TObject* Sender);
    void DeleteButtonChange(TObject* Sender);
    void SelectConfirmChange(TObject* Sender);
    int32_t FindMacroRow(const std::string& Name, bool Backward) const;
    void ShowAddedMacro();
    void TestButtonChange(TObject* Sender);
    void ScreenButtonChange(TObject* Sender);

    // What the channel macro commands ask of the open editor.
    void MacroAdded(tChMacroRec* Macro);
    void MacroRemoving(const tChMacroRec* Macro);
    void MacroDeleted();
    void MacroRenamed(const tChMacroRec* Macro);
    void MacroRecoloured(const tChMacroRec* Macro);

    int32_t MacroPosition() const;

private:
    void SetColourButton();
    void ClearSelectionCells();
    tSubscription FControllerChanges;
    tSubscription FCommandsExecuted;
    tSubscription FSessionSwapped;
    tSubscription FChannelNameTally;
    bool FFilling = false;
};

// The open editor, null when closed.
TChannelMacroEditorForm* ChannelMacroEditorForm();
// Made on the screen when there is none, and brought to the front.
TChannelMacroEditorForm* ShowChannelMacroEditorForm(int32_t Screen);

} // namespace zx
