#pragma once
// The snapshot overview: the snapshots to be fired in order (the current setlist's entries when
// one is current), each with its number and marks, its name in its notes colour and style, and
// a strip of icons for the optional recall scopes it carries. A touch makes a row the selected
// (next to fire) snapshot.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Listeners.h"
#include "snapshots/SnapshotForms.h"
#include "ui/ListForms.h"

namespace zx {

class tConsoleSnapshot;
class tHMeter32;

inline constexpr uint16_t SnapshotOverviewCommandSection = 1770;
inline constexpr uint16_t SnapshotOverviewSubID = 0;

class TSnapshotOverviewForm : public TListForm, public tSnapshotDisplay {
public:
    // AsOverview: the one overview (a descendant panel is not).
    explicit TSnapshotOverviewForm(TComponent* AOwner, bool AsOverview = true);
    ~TSnapshotOverviewForm() override;

    static constexpr int32_t NumberColumn = 0, NameColumn = 1, ScopeColumn = 2;
    static constexpr int32_t IconSize = 11;
    bool FillingGrid = false;
    TColor SelectedColour = 0xB68169;
    // Laid over the row of the snapshot whose duration runs: the meter grows over the row.
    TPanel* DurationPanel = nullptr;
    tHMeter32* DurationMeter = nullptr;
    tPXLabel32* DurationRowLabel = nullptr;   // the row's number and name over the meter
    // The title as asked for, before it is fitted to the form.
    std::string FullTitle;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender) override;
    void GetValues() override;
    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    virtual void OverviewGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                      TGridDrawState State);
    virtual void CloseButtonChange(TObject* Sender);
    // Shows the beginning of a title too wide for the form.
    void SetTitle(const std::string& Title) override;
    void ResizeDurationMeter();
    void RefreshDurationPanel();
    void DurationMeterValueChange(TObject* Sender);

    // The title for the list shown; also points the form at the setlist's entries or the list.
    std::string GetTitle();
    void ChangeBackgroundBrightness(int32_t Level);
    void SwitchLargeRows();
    // The snapshot of grid row ARow (1-based, setlist aware); null outside the list.
    const tConsoleSnapshot* RowSnapshot(int32_t ARow) const;
    // Which of the twelve icon positions show their image for the snapshot (bit 0 position 1).
    static uint32_t ScopeIcons(const tConsoleSnapshot& S);
    // The colour an icon position is drawn in when its condition holds.
    static TColor IconColour(int32_t Position);

    // As a snapshot view.
    tDisplayKind DisplayKind() const override { return dkOverview; }
    void RepaintGrid() override { TListForm::RepaintGrid(); }
    void RepaintItem(int32_t Index) override { TListForm::RepaintItem(Index); }
    void RefreshRow(int32_t Row) override { TListForm::RefreshRow(Row); }
    int32_t TopRow() const override;
    int32_t VisibleRowCount() const override;
    void SetTopRow(int32_t Row) override;

protected:
    // The scope icons of the row's snapshot, drawn over the scope cell.
    void DrawScopeIcons(const tConsoleSnapshot& S, int32_t ARow, const TRect& Rect);
    // The row of the shown list's current and selected snapshots (0 none).
    int32_t CurrentRow() const;
    int32_t SelectedRow() const;
    // Icon positions shown: ten, plus the plug-in and cue engine ones while those links are on.
    int32_t IconPositions() const;

private:
    tSubscription FViewOptions;
    tSubscription FSetlistRenamed;
    std::unique_ptr<tSnapshotDurationMeter> FMeter;
};

TSnapshotOverviewForm* SnapshotOverviewForm();
// 1770/0: -1 toggles, 0 and 2 close, other values open; nothing happens (and nothing is sent)
// when the overview is already so. The list's OverviewVisible follows.
void SnapshotOverviewCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterSnapshotOverviewCommand();

} // namespace zx
