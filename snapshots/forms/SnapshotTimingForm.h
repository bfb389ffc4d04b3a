#pragma once
// The snapshot recall times: every snapshot of the shown list (the current setlist's entries
// while one is current) with its duration and recall-at time and their active flags. A time is
// edited in the timecode editor or typed into its cell; the current timecode can be captured as
// the next snapshot's recall time; a selection of recall times can be shifted by an offset.
// Every edit goes through the 1813 and 1800 commands.
#include <cstdint>

#include "snapshots/SnapshotForms.h"
#include "ui/ListForms.h"

namespace zx {

class TTimecodeFrame;
class tConsoleSnapshot;

// The form's actions: a cell typed in, and the selection of snapshots an offset applies to.
inline constexpr uint16_t staEdit = 1;
inline constexpr uint16_t staOffsetSelect = 218;

class TSnapshotTimingForm : public TListForm, public tSnapshotDisplay {
public:
    explicit TSnapshotTimingForm(TComponent* AOwner);
    ~TSnapshotTimingForm() override;

    static constexpr int32_t NumberColumn = 0, NameColumn = 1, DurationColumn = 2, DurationActiveColumn = 3,
                             RecallAtColumn = 4, RecallAtActiveColumn = 5;

    TTimecodeFrame* TimecodeFrame = nullptr;
    tPXLabel32* FramesHeaderLabel = nullptr;
    tPXLabel32* DurationDisplayLabel = nullptr;   // "duration display"
    tPXButton32* DurationFramesButton = nullptr;
    tPXButton32* DurationDecimalButton = nullptr;
    tPXButton32* RecordRecallTimesButton = nullptr;
    tPXButton32* UpdateRecallTimesButton = nullptr;
    tPXButton32* AdjustRecallButton = nullptr;
    tPXButton32* AddButton = nullptr;
    tPXButton32* SubtractButton = nullptr;
    tPXLabel32* OffsetLabel = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) override;
    // The time cells are where the cursor rests.
    bool VerticalLinesShown(int32_t ACol, int32_t) override { return InByteSet(EditColumns, ACol); }

    void EditableTimeChange(TObject* Sender);
    void SetTimecodeDecimal();
    // The transport's position becomes the next snapshot's recall time (its flag left alone).
    void UpdateRecallTime();
    void DurationButtonChange(TObject* Sender);
    void RecordRecallTimesButtonChange(TObject* Sender);
    void UpdateRecallTimesButtonChange(TObject* Sender);
    void AdjustRecallButtonChange(TObject* Sender);
    void AddSubtractButtonChange(TObject* Sender);
    void TimingConfirmButtonChange(TObject* Sender);
    void TimingCancelButtonChange(TObject* Sender);
    void TimingGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void TimingCloseButtonChange(TObject* Sender);
    // The offset to the selected recall times; false (after its message) when refused.
    bool ApplyRecallOffset();
    bool InOffsetMode() const { return Action == staOffsetSelect; }
    // The snapshot of grid row ARow of the shown list; null outside it.
    const tConsoleSnapshot* RowSnapshot(int32_t ARow) const;

    // tSnapshotDisplay
    tDisplayKind DisplayKind() const override { return dkTimingList; }
    void RepaintGrid() override { TListForm::RepaintGrid(); }
    void RepaintItem(int32_t Index) override { TListForm::RepaintItem(Index); }
    void RefreshRow(int32_t ARow) override { FillRow(ARow); }
    int32_t TopRow() const override;
    int32_t VisibleRowCount() const override;
    void SetTopRow(int32_t Row) override;

private:
    bool Allowed() const;
    void LoadFrame();
    void EndOffsetMode();
    void MoveCursor(int32_t ACol, int32_t ARow);
    bool FSetting = false;
};

TSnapshotTimingForm* SnapshotTimingForm();
// 1813/0: -1 toggles, 0 closes, 1 opens, 2 closes the form on top and brings it to the front
// otherwise; the snapshot list forms refresh. ToNetwork passes it on to the mirrored consoles.
void SnapshotTimingFormCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 1813/0 and 1813/223 (the recall time update, answered only while the form is open).
void RegisterSnapshotTimingFormCommands();

} // namespace zx
