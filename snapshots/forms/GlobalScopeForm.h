#pragma once
// The global scope panel: per channel type (rows) and scope column (a recall and an
// auto-update column each), whether any recall or auto-update may touch it at all. A touch
// sends the global scope commands; buttons switch the list-wide safe flags.
#include <cstdint>
#include <vector>

#include "foundation/Group.h"
#include "foundation/Listeners.h"
#include "ui/ListForms.h"

namespace zx {

class tGroup;

inline constexpr uint16_t gsGlobalScopePanel = 0;

class TGlobalScopeForm : public TListForm {
public:
    explicit TGlobalScopeForm(TComponent* AOwner);
    ~TGlobalScopeForm() override;

    // The channel type of each row (its group read when used: a load replaces the groups).
    std::vector<uint8_t> RowTypes;

    tPXLabel32* MessageLabel = nullptr;
    tPXButton32* MIDIButton = nullptr;
    tPXButton32* RelaysButton = nullptr;
    tPXButton32* WavesScopeButton = nullptr;
    tPXButton32* FourierScopeButton = nullptr;
    tPXButton32* KlangPositionsScopeButton = nullptr;
    tPXButton32* RecallTotalGainButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FillList();
    void GetValues() override;
    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void GridTouched(int32_t X, int32_t Y) override;

    // 0 no cell, 1 in scope, 2 out.
    uint8_t CellState(int32_t ACol, int32_t ARow) const;
    // ForceState 0: the cell's own state; 1 switches out, 2 in.
    void SwitchCell(int32_t ACol, int32_t ARow, uint8_t ForceState);
    void SetCellMessage(int32_t ACol, int32_t ARow);
    // The safe-flag buttons and the TOTAL gain option (the button's tag is the 1800 sub-ID).
    void SafeButtonChange(TObject* Sender);
    void GlobalCloseButtonChange(TObject* Sender);

private:
    tGroup* RowGroup(int32_t ARow) const;
    void SendModules(uint8_t ChType, bool Recall, uint32_t Modules);
    void SendParameters(uint8_t ChType, bool Recall, const tByteSet256& Parameters);

    bool Sending = false;
    tSubscription ScopeSubscription, DisplaySubscription;
};

// The open panel, null when closed.
TGlobalScopeForm* GlobalScopeForm();
// 1810/0: below 0 toggles, 0 closes, 1 opens, 2 closes when on top, else brings it to the
// front. Notify passes it on to the mirrored consoles.
void GlobalScopePanelCommand(int32_t Index, int32_t Value, bool Notify);
void RegisterGlobalScopePanelCommand();

} // namespace zx
