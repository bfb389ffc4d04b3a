#pragma once
// The crossfade times of the next snapshot: a header row per channel type (touched in its
// number cell it folds or unfolds the type's channels) and a row per channel, with the fade
// time of each processing section. The selected cells take the time set in the fade editor;
// the wait editor sets the snapshot's wait before faders and panners fade. Every change goes
// through the 1812 commands.
#include <cstdint>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "snapshots/SnapshotCrossfades.h"
#include "snapshots/SnapshotForms.h"
#include "ui/ListForms.h"

namespace zx {

class TTimecodeFrame;
class tConsoleSnapshot;

class TSnapshotCrossfadesForm : public TListForm, public tSnapshotDisplay {
public:
    explicit TSnapshotCrossfadesForm(TComponent* AOwner);
    ~TSnapshotCrossfadesForm() override;

    // The rows shown (the list below refers to them).
    std::vector<tCrossfadeRow> Rows;
    tPXList<tCrossfadeRow, tCrossfadeRow*> CrossFadeTimesList{0, "CrossFadeTimesList"};
    int32_t SurfaceSnapshot = -1;
    bool RefreshRequired = false;
    TTimecodeFrame* FadeTimeFrame = nullptr;
    TTimecodeFrame* WaitTimeFrame = nullptr;
    tPXButton32* TimeFramesButton = nullptr;
    tPXButton32* TimeDecimalButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void GridTouched(int32_t X, int32_t Y) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    bool VerticalLinesShown(int32_t, int32_t) override { return true; }
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void CrossfadesGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);

    // A touch on a cell (grid row 0 is the column header row) and a touch moving on to another.
    void CellTouched(int32_t ACol, int32_t ARow);
    void RangeTouched(int32_t ACol, int32_t ARow);
    // The fade editor shows the cell's time.
    void SetFadeTime(int32_t ACol, int32_t ARow);
    void SetWaitTime();
    void FadeTimeChange(TObject* Sender);
    void WaitTimeChange(TObject* Sender);
    void ScrollToChannel(uint16_t aChannel);
    void GetDecimalValues();
    void DecimalButtonChange(TObject* Sender);
    void CrossfadesCloseButtonChange(TObject* Sender);
    void EmptyList();
    bool CellSelected(int32_t ACol, int32_t ARow) const;
    const tCrossfadeRow* RowAt(int32_t ARow) const;

    // tSnapshotDisplay
    void RepaintGrid() override { TListForm::RepaintGrid(); }
    void RepaintItem(int32_t) override { TListForm::RepaintGrid(); }
    void RefreshRow(int32_t) override { GetValues(); }
    int32_t TopRow() const override;
    int32_t VisibleRowCount() const override;
    void SetTopRow(int32_t Row) override;

private:
    bool Allowed() const;
    void ClearSelection();
    void SelectCells(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2);
    void ApplyFadeTime(const tCrossfadeRow& Row, int32_t ACol, int32_t Time);
    std::vector<int32_t> TargetSnapshots() const;
    // Selected cells as (column, row), in the order they were selected.
    std::vector<std::pair<int32_t, int32_t>> FSelected;
    int32_t FAnchorCol = -1, FAnchorRow = -1;
    bool FTouching = false, FSetting = false;
    tSubscription FTimesChanged;
};

TSnapshotCrossfadesForm* SnapshotCrossfadesForm();
// 1812/0: -1 toggles, 0 closes, 1 opens, 2 closes the form on top and brings it to the front
// otherwise. ToNetwork passes it on to the mirrored consoles.
void CrossfadesPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterCrossfadesPanelCommand();

} // namespace zx
