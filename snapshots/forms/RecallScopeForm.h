#pragma once
// The recall scope panel: for the snapshot the surface points at, which modules and
// controllers of every channel a recall touches. Rows are channel types (foldable header rows)
// and their channels, columns the thirteen scope columns; a touch on a cell, a row name or a
// column heading sends the scope commands, and five buttons switch misc scope flags. The
// auto-update scope panel is the same panel showing scope kind 1.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "ui/ConfirmForms.h"
#include "ui/ListForms.h"

namespace zx {

class tChannelSnapshot;
class tConsoleSnapshot;

inline constexpr uint16_t rsRecallScopePanel = 0;

// Cell states: 0 no such module, 1 in scope, 2 out, 3 mixed (header rows); +128 outside the
// channel's global scope.
inline constexpr uint8_t csNone = 0, csIn = 1, csOut = 2, csMixed = 3, csOutsideGlobal = 128;

class TRecallScopeForm : public TListForm {
public:
    // One grid row below the caption row: a channel type's header row (no channel snapshot) or
    // one channel.
    struct tScopeRow {
        uint8_t ChannelType = 0;                   // a main channel type
        const tChannelSnapshot* Snapshot = nullptr;   // not owned; null for a header row
        uint16_t LogicalChannel = 0;
        std::array<uint8_t, 13> Cells{};           // grid columns 2..14
    };

    explicit TRecallScopeForm(TComponent* AOwner, uint8_t aScopeFlag = 2);
    ~TRecallScopeForm() override;

    tConsoleSnapshot* SurfaceSnapshot = nullptr;   // not owned
    uint8_t ScopeFlag = 2;
    int32_t InputGroupRow = 0;
    tConfirmForm* SwitchConfirmForm = nullptr;     // the open question, owned by the form
    std::vector<tScopeRow> Rows;

    tPXLabel32* MessageLabel = nullptr;
    tPXButton32* CGMembersButton = nullptr;
    tPXButton32* GangsButton = nullptr;
    tPXButton32* ScopeLayoutButton = nullptr;
    tPXButton32* WavesScopeButton = nullptr;
    tPXButton32* FourierScopeButton = nullptr;
    tPXButton32* CopyScopeButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void GetValues() override;
    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void GridTouched(int32_t X, int32_t Y) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    // One touched cell as scope commands: ChanID a channel ID or a main channel type; ParamID
    // 0 the whole module; State 1 in scope, 2 out.
    virtual void CallScopeCommand(uint16_t ChanID, uint8_t ModID, uint8_t ParamID, uint8_t State);
    // The snapshots panel picked the snapshot to copy the scope from (-1 none).
    virtual void CopySourceSelected(int32_t aSnapshotIndex);
    void ScrollToChannel(uint16_t aChannel);

    uint8_t ColumnModuleID(int32_t ACol, uint8_t ChType) const;
    // Grid rows 1..; 0 outside the list or the scope columns.
    uint8_t CellState(int32_t ACol, int32_t ARow) const;
    uint8_t RowState(int32_t ARow) const;
    void SwitchCell(int32_t ACol, int32_t ARow, uint8_t ForceState);
    void ConfirmSwitchRow(int32_t ARow);
    void SwitchRowConfirm(tConfirmForm* Sender, bool Confirmed);
    void SwitchRow(int32_t ARow);
    void ConfirmSwitchCol(int32_t ACol);
    void SwitchColConfirm(tConfirmForm* Sender, bool Confirmed);
    void SwitchCol(int32_t ACol, uint8_t aState);
    void SetCellMessage(int32_t ACol, int32_t ARow);
    void EmptyList();

    virtual void MiscButtonChange(TObject* Sender);
    void CopyScopeButtonChange(TObject* Sender);
    void ScopeCloseButtonChange(TObject* Sender);

protected:
    // "Recall" or "Update": the texts, and the command section the panel sends to.
    virtual std::string ScopeWord() const { return "Recall"; }
    virtual uint16_t ScopeSection() const;
    virtual uint16_t PanelSubID() const { return rsRecallScopePanel; }
    // The snapshots panel's action while it picks this panel's copy source.
    uint16_t PickAction() const;
    // The window title for the shown snapshot.
    virtual std::string TitleText() const;
    // The misc buttons show the shown snapshot's values.
    virtual void SetMiscButtons();
    // The snapshots at which a touch aims: the range edit's selection, else the shown one.
    std::vector<int32_t> TargetPositions() const;

private:
    uint8_t ChannelCell(const tChannelSnapshot& C, int32_t ACol) const;
    uint8_t AuxSendsCell(const tChannelSnapshot& C) const;
    bool InGlobalScope(const tChannelSnapshot& C, uint8_t ModuleType, uint8_t Parameter) const;
    void CloseSwitchConfirm();
    void ConfirmOver(const TRect& Cell, const std::string& Message, tConfirmEvent Event);

    int32_t PendingRow = 0, PendingCol = 0;
    bool Sending = false;
    tSubscription ScopeSubscription, DisplaySubscription, PickSubscription, ScrollSubscription;
};

// The channel types whose header rows are folded: kept for the run, every type at start.
std::bitset<256>& ScopeFoldSet();

// The open panel, null when closed.
TRecallScopeForm* RecallScopeForm();
// 1814/0: below 0 toggles, 0 closes, 1 opens, 2 closes when on top, else brings it to the
// front. Notify passes it on to the mirrored consoles.
void RecallScopePanelCommand(int32_t Index, int32_t Value, bool Notify);
void RegisterRecallScopePanelCommand();

} // namespace zx
