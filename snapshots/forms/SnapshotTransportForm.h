#pragma once
// The snapshot transport control: every snapshot of the snapshot list with the transport
// actions its recall runs (play, play from, play to, locate to, stop) and their times. A touch
// on a flag cell switches it through the snapshot option command; a time is edited in the
// timecode editor and stored with the 1817 commands.
#include <cstdint>

#include "snapshots/SnapshotForms.h"
#include "ui/ListForms.h"

namespace zx {

class TTimecodeFrame;

class TSnapshotTransportForm : public TListForm, public tSnapshotDisplay {
public:
    explicit TSnapshotTransportForm(TComponent* AOwner);
    ~TSnapshotTransportForm() override;

    static constexpr int32_t NumberColumn = 0, NameColumn = 1, PlayColumn = 2, PlayFromColumn = 3,
                             PlayFromActiveColumn = 4, PlayToColumn = 5, PlayToActiveColumn = 6, LocateToColumn = 7,
                             LocateToActiveColumn = 8, StopColumn = 9;

    TTimecodeFrame* TimecodeFrame = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    bool VerticalLinesShown(int32_t ACol, int32_t) override { return InByteSet(EditColumns, ACol); }

    void EditableTimeChange(TObject* Sender);
    // The times are shown and entered in frames.
    void SetTimecodeDecimal();
    void TransportGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void TransportCloseButtonChange(TObject* Sender);

    // tSnapshotDisplay
    void RepaintGrid() override { TListForm::RepaintGrid(); }
    void RepaintItem(int32_t Index) override { TListForm::RepaintItem(Index); }
    void RefreshRow(int32_t ARow) override { FillRow(ARow); }
    int32_t TopRow() const override;
    int32_t VisibleRowCount() const override;
    void SetTopRow(int32_t Row) override;

private:
    bool Allowed() const;
    void LoadFrame();
    bool FSetting = false;
};

TSnapshotTransportForm* SnapshotTransportForm();
// 1817/0: -1 toggles, 0 closes, 1 opens, 2 closes the form on top and brings it to the front
// otherwise; the snapshot list forms refresh. ToNetwork passes it on to the mirrored consoles.
void SnapshotTransportFormCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterSnapshotTransportFormCommand();

} // namespace zx
