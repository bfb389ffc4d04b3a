#pragma once
// The GPO relays panel: the snapshot list with one column per relay, where a touch steps a
// snapshot's relay off, on, pulsed; the relays' live state and their recall scope beneath.
#include <cstdint>
#include <vector>

#include "foundation/Listeners.h"
#include "snapshots/SnapshotForms.h"
#include "ui/ListForms.h"

namespace zx {

inline constexpr uint16_t SnapshotRelaysPanelSubID = 0;

class TSnapshotRelaysForm : public TListForm, public tSnapshotDisplay {
public:
    explicit TSnapshotRelaysForm(TComponent* AOwner);
    ~TSnapshotRelaysForm() override;

    // Grid columns: number, name, the relay recall tick, then relay 1..RelayCount.
    static constexpr int32_t NumberColumn = 0, NameColumn = 1, ActiveColumn = 2, FirstRelayColumn = 3;
    int32_t RelayCount = 0;
    tPXLabel32* StateCaption = nullptr;     // "Current State  :"
    tPXLabel32* ScopeCaption = nullptr;     // "Recall Scope :"
    std::vector<tPXButton32*> GPOIndicators;   // live state, one per relay
    std::vector<tPXButton32*> ScopeButtons;    // recall scope, tag the relay index from 0

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    bool IsSelected(int32_t ARow) override;
    void RelaysGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void GPOScopeButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

    // As a snapshot view.
    void RepaintGrid() override { TListForm::RepaintGrid(); }
    void RepaintItem(int32_t Index) override { TListForm::RepaintItem(Index); }
    void RefreshRow(int32_t Row) override { TListForm::RefreshRow(Row); }
    int32_t TopRow() const override;
    int32_t VisibleRowCount() const override;
    void SetTopRow(int32_t Row) override;

private:
    void CreateIndicators();
    tSubscription FScopeChanged;
    bool FSettingValues = false;
};

TSnapshotRelaysForm* SnapshotRelaysForm();
// 1816/0: 1 opens (made on the main form), 0 closes, -1 toggles, 2 closes the panel on top and
// brings it to the front otherwise. ToNetwork passes the command on to the mirrored consoles.
void SnapshotRelaysPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterSnapshotRelaysPanelCommand();

} // namespace zx
