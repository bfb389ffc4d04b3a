#pragma once
// A grid of text cells: fixed header rows and columns, per-column widths and per-row heights,
// cell and whole-row selection with ranges (and rows added by Ctrl+click), owner-drawn cells, scrolling by keys and wheel,
// column sizing by dragging a header line, and an in-place editor. The string grid of the
// list forms.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/widgets/Controls.h"
#include "platform/widgets/StdCtrls.h"

namespace zx {

// Key codes the grid moves by, beside the arrows.
constexpr uint16_t VK_PRIOR = 33;
constexpr uint16_t VK_NEXT = 34;
constexpr uint16_t VK_END = 35;
constexpr uint16_t VK_HOME = 36;
constexpr uint16_t VK_F2 = 113;

using TGridOptions = uint32_t;
constexpr TGridOptions goFixedVertLine = 0x0001;
constexpr TGridOptions goFixedHorzLine = 0x0002;
constexpr TGridOptions goVertLine = 0x0004;
constexpr TGridOptions goHorzLine = 0x0008;
constexpr TGridOptions goRangeSelect = 0x0010;
constexpr TGridOptions goDrawFocusSelected = 0x0020;
constexpr TGridOptions goRowSizing = 0x0040;
constexpr TGridOptions goColSizing = 0x0080;
constexpr TGridOptions goEditing = 0x0400;
constexpr TGridOptions goTabs = 0x0800;
constexpr TGridOptions goRowSelect = 0x1000;
constexpr TGridOptions goAlwaysShowEditor = 0x2000;
constexpr TGridOptions goThumbTracking = 0x4000;

using TGridDrawState = uint8_t;
constexpr TGridDrawState gdSelected = 1;
constexpr TGridDrawState gdFocused = 2;
constexpr TGridDrawState gdFixed = 4;

// A block of cells: columns Left..Right, rows Top..Bottom (all included).
struct TGridRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

// Rect is in the grid's client co-ordinates.
using TDrawCellEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect)>;
// A column-sizing drag ended with NewWidth (above 1); the handler may change it before it is applied.
using TColumnResizedEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t& NewWidth)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TSetEditEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, const std::string& Value)>;

class TStringGrid : public TWinControl {
public:
    explicit TStringGrid(TComponent* AOwner);
    void BeforeDestruction() override;

    int32_t ColCount() const { return FColCount; }
    int32_t RowCount() const { return FRowCount; }
    void SetColCount(int32_t Value);
    void SetRowCount(int32_t Value);
    int32_t FixedCols() const { return FFixedCols; }
    int32_t FixedRows() const { return FFixedRows; }
    void SetFixedCols(int32_t Value);
    void SetFixedRows(int32_t Value);
    int32_t DefaultColWidth() const { return FDefaultColWidth; }
    int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
    // Every column (row) takes the new default size.
    void SetDefaultColWidth(int32_t Value);
    void SetDefaultRowHeight(int32_t Value);
    // Outside the grid: the default size, and setting does nothing.
    int32_t ColWidths(int32_t ACol) const;
    void SetColWidths(int32_t ACol, int32_t Value);
    int32_t RowHeights(int32_t ARow) const;
    void SetRowHeights(int32_t ARow, int32_t Value);
    // Lines between the cells, in pixels (0 = none), drawn where the options ask for them.
    int32_t GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int32_t Value);
    uint32_t GridLineColor = clGray;
    uint32_t FixedColor = clBtnFace;
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    // The grid draws cells itself before OnDrawCell (off: OnDrawCell draws them alone).
    bool DefaultDrawing = true;

    // 8-bit texts; outside the grid Cells gives "" and SetCells does nothing.
    std::string Cells(int32_t ACol, int32_t ARow) const;
    void SetCells(int32_t ACol, int32_t ARow, const std::string& Value);
    // An object attached to a cell (not owned), for owner drawing.
    TObject* Objects(int32_t ACol, int32_t ARow) const;
    void SetObjects(int32_t ACol, int32_t ARow, TObject* Value);
    // Clears the texts and objects of one row.
    void ClearRow(int32_t ARow);

    // The current (focused) cell. Every move, also one made by the program, asks OnSelectCell
    // first and does not happen when it refuses.
    int32_t Col() const { return FCol; }
    int32_t Row() const { return FRow; }
    void SetCol(int32_t Value);
    void SetRow(int32_t Value);
    // Moves the current cell there (OnSelectCell may refuse); true when it moved.
    bool FocusCell(int32_t ACol, int32_t ARow, bool MoveAnchor = true);
    // The block between the anchor and the current cell. With range selection, Shift+click and
    // dragging extend it, and Ctrl+click starts a new block while the rows selected before stay
    // selected (SelectedRow); Ctrl+click on a selected row takes that row out of the selection
    // instead, the block then selecting nothing (SelectedRow) until the current cell moves.
    TGridRect Selection() const;
    // Sets the block; rows added by Ctrl+click are no longer selected.
    void SetSelection(const TGridRect& Value);
    // The row lies in the block or was added to the selection by Ctrl+click.
    bool SelectedRow(int32_t ARow) const;
    // The first scrollable row (column) shown.
    int32_t TopRow() const { return FTopRow; }
    int32_t LeftCol() const { return FLeftCol; }
    void SetTopRow(int32_t Value);
    void SetLeftCol(int32_t Value);
    // Scrollable rows (columns) shown whole.
    int32_t VisibleRowCount() const;
    int32_t VisibleColCount() const;
    // The cell's rectangle in client co-ordinates; empty when it is not shown.
    TRect CellRect(int32_t ACol, int32_t ARow) const;
    // The cell at a client point; false when the point lies on no cell.
    bool MouseToCell(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow) const;
    // Width of all columns with their lines.
    int32_t GridWidth() const;

    // The in-place editor.
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool Value);
    TEdit* InplaceEditor() const { return FEditor; }
    void ShowEditor();
    void HideEditor();
    bool EditorShown() const;

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;
    TColumnResizedEvent OnColumnResized;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    // The editor's text was stored into its cell.
    TSetEditEvent OnSetEditText;

    // Input; also reachable directly from tests and from forms that pass input on.
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    // A key in the in-place editor: the keys that move between cells or end the edit go on
    // to the grid (and are consumed). An editor key handler set by a form calls it last.
    void EditorKeyDown(uint16_t& Key, TShiftState Shift);
    // WheelDelta > 0 turns up; true when it was handled.
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos);
    // A column-sizing drag is in progress.
    bool Sizing() const { return FSizingCol >= 0; }

protected:
    void Paint() override;
    // Draws one cell (background, text) when DefaultDrawing is on.
    virtual void DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState);
    virtual bool SelectCell(int32_t ACol, int32_t ARow);
    virtual void TopLeftChanged();
    virtual void ColumnResized(int32_t ACol, int32_t& NewWidth);
    // Makes the in-place editor (owned by the grid); a descendant may make its own kind.
    virtual TEdit* CreateEditor();
    void Resize() override;

private:
    void SetGridSize(int32_t Cols, int32_t Rows);
    int32_t LineWidthAfterCol(int32_t ACol) const;
    int32_t LineWidthAfterRow(int32_t ARow) const;
    // The column whose right line lies at X in the fixed rows, for column sizing; -1 none.
    int32_t SizingColAt(int32_t X, int32_t Y) const;
    // Keeps the current row (column) shown.
    void ScrollIntoView(int32_t ACol, int32_t ARow);
    int32_t MaxTopRow() const;
    int32_t MaxLeftCol() const;
    void ClampCurrent();
    void UpdateEditor();
    void StoreEditorText();
    void InstallWheelFilter();

    int32_t FColCount = 5;
    int32_t FRowCount = 5;
    int32_t FFixedCols = 1;
    int32_t FFixedRows = 1;
    int32_t FDefaultColWidth = 64;
    int32_t FDefaultRowHeight = 24;
    int32_t FGridLineWidth = 1;
    TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    std::vector<int32_t> FColWidths;
    std::vector<int32_t> FRowHeights;
    std::vector<std::string> FCells;   // row after row
    std::vector<TObject*> FObjects;    // row after row; not owned
    int32_t FCol = 1;
    int32_t FRow = 1;
    int32_t FAnchorCol = 1;
    int32_t FAnchorRow = 1;
    int32_t FTopRow = 1;
    int32_t FLeftCol = 1;
    bool FSelecting = false;           // a left-button drag extends the selection
    std::vector<int32_t> FAddedRows;   // selected by Ctrl+click besides the block, in order
    bool FBlockOff = false;            // Ctrl+click took the block's row out: it selects nothing
    int32_t FSizingCol = -1;
    int32_t FSizingStartX = 0;
    int32_t FSizingStartWidth = 0;
    bool FEditorMode = false;
    TEdit* FEditor = nullptr;          // owned by the grid
    int32_t FEditCol = -1;
    int32_t FEditRow = -1;
    std::string FEditOriginal;         // the cell's text when the edit began
    bool FWheelFilter = false;
};

} // namespace zx
