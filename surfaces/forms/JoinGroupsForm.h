#pragma once
// The form "Join Groups": every group buss as a cell of a twelve-column grid (touch one to make
// it active for joining), the channel sets below it to join or leave at once, and the keys that
// route all input channels to the active groups, clear them, or cancel the activation.
#include <cstdint>

#include "surfaces/forms/GroupCellGrids.h"

namespace zx {

class tChannel;
class tGroup;

class TJoinGroupsForm : public TBusCellsForm {
public:
    explicit TJoinGroupsForm(TComponent* AOwner);
    ~TJoinGroupsForm() override;

    TStringGrid* SetsGrid = nullptr;
    tPXButton32* GroupTallyButton = nullptr;   // hidden; 255 between refreshes
    tPXLabel32* MessageLabel = nullptr;
    tPXButton32* ClearAllButton = nullptr;
    tPXButton32* JoinAllButton = nullptr;
    tPXButton32* CancelSelectionButton = nullptr;
    tPXBevel32* AllChannelsBevel = nullptr;
    tPXLabel32* AllChannelsLabel = nullptr;
    tPXLabel32* ExceptTouchedLabel = nullptr;
    tPXButton32* CancelOnCloseButton = nullptr;
    tGroup* Groups = nullptr;   // not owned
    uint32_t SelectedSets = 0;
    bool Rescaling = false;

    // The group buss of a cell (row × 12 + column); null beyond the group busses.
    tChannel* CellGroup(int32_t ACol, int32_t ARow) const { return CellChannel(ACol, ARow); }

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender) override;
    void GetValues() override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

    void GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void SetsGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    // A set cell touched or clicked.
    void SetsGridSelect(int32_t ACol, int32_t ARow);
    void JoinAllButtonChange(TObject* Sender);
    void ClearAllButtonChange(TObject* Sender);
    void CancelSelectionButtonChange(TObject* Sender);
    void AllButtonRelease(TObject* Sender);
    void CancelOnCloseButtonChange(TObject* Sender);
    void GroupTallyButtonChange(TObject* Sender);

private:
    tGridRefreshTally FTally{[this] { GroupTallyButtonChange(GroupTallyButton); }};
};

// The open form, or null.
TJoinGroupsForm* JoinGroupsForm();
// 2110/0: -1 toggles, 1 opens, 2 closes the top form or brings it to the front, 0 closes.
void JoinGroupsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterJoinGroupsPanelCommand();

} // namespace zx
