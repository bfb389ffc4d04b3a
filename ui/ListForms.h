#pragma once
// The base of the touch forms that show a console list as a grid: one item per row after the
// header row, a scroller beside the grid, drawn highlight and bevel lines, touch selection of
// rows and cells, action modes for in-place editing and multi-selection with a selection
// panel, and column widths remembered per form for the run.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PXLists.h"
#include "platform/widgets/Grids.h"
#include "platform/ShortString.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/Indicators32.h"
#include "ui/Scrollers32.h"
#include "ui/TouchForms.h"

namespace zx {

// An item of a shown list, known to the form only by its address.
class tListItem;

// The persistent list a list form shows: any tPXList, referred to (never owned).
class tShownList {
public:
    tShownList() = default;
    tShownList(std::nullptr_t) {}
    template <class T, class H>
    tShownList(tPXList<T, H>* L) : FList(L) {
        // The item's own address, also where it is a tListItem at an offset (a preset): the forms
        // and their selection lists know items by that address.
        if (L)
            FItemAt = [L](int32_t i) {
                return reinterpret_cast<const tListItem*>(reinterpret_cast<const std::byte*>(L->Items(i)));
            };
    }

    tPXListBase* operator->() const { return FList; }
    tPXListBase* get() const { return FList; }
    explicit operator bool() const { return FList != nullptr; }
    bool operator==(const tPXListBase* L) const { return FList == L; }
    int32_t Count() const { return FList ? FList->Count() : 0; }
    // Null outside 0 .. Count - 1.
    const tListItem* ItemAt(int32_t Index) const;
    // -1 when the item is not in the list.
    int32_t IndexOf(const tListItem* Item) const;

private:
    tPXListBase* FList = nullptr;
    std::function<const tListItem*(int32_t)> FItemAt;
};

// The selected items while a selection action runs (refers to the items of the shown list).
using tSelectList = tPXList<const tListItem, const tListItem*>;

// A set of 0..255 (action modes, columns); values above 255 belong to no set.
using tByteSet = std::bitset<256>;
inline bool InByteSet(const tByteSet& Set, int32_t Value) { return Value >= 0 && Value <= 255 && Set.test(size_t(Value)); }

// The list forms' grid: its in-place editor is the touch toolkit's editor, which the keypad serves.
class TListGrid : public TStringGrid {
public:
    explicit TListGrid(TComponent* AOwner) : TStringGrid(AOwner) {}

protected:
    TEdit* CreateEditor() override;
};

class TListForm : public TTouchForm {
public:
    explicit TListForm(TComponent* AOwner, tShownList AList = nullptr);

    // Designed components.
    TListGrid* Grid = nullptr;
    tVScroller32* Scroller = nullptr;
    tPXButton32* ResetWidthsButton = nullptr;
    TPanel* SelectPanel = nullptr;
    tPXButton32* SelectRangeButton = nullptr;
    tPXButton32* SelectAllButton = nullptr;
    tPXButton32* SelectConfirmButton = nullptr;
    tPXButton32* SelectCancelButton = nullptr;

    TColor DarkColour = 0;
    // Reads answer CellColour; writes are kept without further effect.
    TColor BrightColour() const { return GetBrightColour(); }
    void SetBrightColour(TColor Value) { fBrightColour = Value; }
    tPXButton32* CallingButton = nullptr;   // the button that opened the form (not owned)
    std::vector<int32_t> DefaultColWidths;  // as designed
    int16_t nScreen = 0;
    uint16_t Action = 0;                    // current action mode, 0 = none
    int32_t ActiveRow = 0;                  // grid row of the active item, 0 = none
    tShownList List;
    std::unique_ptr<tSelectList> SelectList;   // only while a selection action runs
    TColor ActiveColour = 0;
    TColor TextColour = 0;
    TColor HeadColour = 0;
    TColor CellColour = 0;
    tByteSet EditActions;        // action modes that edit cells in place
    tByteSet SelectActions;      // action modes that select items
    tByteSet HideSelectionForm;  // select modes that do not show SelectPanel
    tByteSet EditColumns;        // columns that may be edited
    uint8_t DefaultEditColumn = 0;
    int8_t SortColumn = 0;
    TPoint TextOffset;           // extra offset of cell text
    bool KeypadAbove = false;    // the keypad opens above the edited cell
    bool FixedWidth = true;      // column resizing keeps the grid's total width
    bool TabVertical = true;     // Tab moves down, Shift+Tab up
    tByteSet AutoSizeCols;       // resized together when Shift is held
    bool DarkenColours = false;

    virtual void GridColumnResized(TObject* Sender, int32_t ACol, int32_t& NewWidth);
    // Derived forms call it in their creation when the screen is not at 96 pixels per inch.
    virtual void Rescale();
    virtual void ReadColWidths();
    virtual void WriteColWidths();
    virtual void ResetWidths();
    virtual void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow);
    virtual void FillGrid();
    virtual bool CellHighlighted(int32_t ACol, int32_t ARow);
    virtual bool VerticalLinesShown(int32_t ACol, int32_t ARow);
    virtual bool IsSelected(int32_t ARow);
    virtual void ScrollGrid(int32_t Index);
    virtual void GridTouched(int32_t X, int32_t Y);
    virtual void SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include);
    virtual void SelectHeader(int32_t ACol);
    virtual void SelectRow(int32_t ACol, int32_t ARow);
    virtual void EditorExit(int32_t ACol, int32_t ARow);
    // Writes the cells of one grid row (item index + fixed rows); rows outside 1 .. item count
    // do nothing. Every derived form supplies it; the base raises the abstract-method error.
    virtual void FillRow(int32_t ARow);
    virtual void RefreshRow(int32_t ARow);
    virtual void SetAction(int32_t Mode);
    virtual void SetActiveRow(int32_t ARow);
    virtual void DeleteSelection();
    virtual void RepaintGrid();
    virtual void RepaintItem(int32_t Index);

    void FormResize(TObject* Sender) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void GetValues() override;
    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;
    void FormDestroy(TObject* Sender) override;

    // Grid events.
    void GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    virtual void GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void GridKeyPress(TObject* Sender, char& Key);
    void GridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void GridSelectCell(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect);
    void GridTopLeftChanged(TObject* Sender);
    void ScrollerChange(TObject* Sender);
    void ResetWidthsButtonChange(TObject* Sender);
    void SelectAllButtonChange(TObject* Sender);
    void SelectConfirmButtonChange(TObject* Sender);
    void SelectCancelButtonChange(TObject* Sender);

    void UpdateSelection();
    TColor GetBrightColour() const { return CellColour; }
    // The grid column at X (grid co-ordinates); -1 when none.
    int32_t ColFromX(int32_t X) const;
    void ActivateEditor(int32_t ACol, int32_t ARow);
    void ApplyStylingToSelectPanel();
    // Rows that fit under the header rows.
    int32_t PageRows() const;
    bool InEditAction() const { return InByteSet(EditActions, Action); }
    bool InSelectAction() const { return InByteSet(SelectActions, Action); }

    static void RescaleGrid(TStringGrid& AGrid, tVScroller32& AScroller, int32_t ARowCount);

protected:
    // The scroller follows the list length and the grid's top row.
    void UpdateScroller();

private:
    TColor fBrightColour = 0;
};

// The column widths of one list form, kept for the run.
struct tListColWidthsRec {
    tShortString<31> FormName;
    int32_t SoftwareVersion = 0;
    int32_t SortColumn = 0;
    std::array<int32_t, 36> ColWidths{};   // 0 = not stored
};

struct tListFormsGlobals {
    std::vector<tListColWidthsRec> ListColWidths;
};
tListFormsGlobals& ListFormsGlobals();
void ResetListFormsGlobals();

// Writes every record with a name to section "ListColumnWidths" of the model's settings file
// (nothing without one), then empties the table. Runs at program end.
void SaveListColumnWidths();

} // namespace zx
