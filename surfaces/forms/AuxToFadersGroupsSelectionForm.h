#pragma once
// The form "Aux to Faders Groups Selection": the group busses in five columns by stereo mode,
// each with a tick or a cross that says whether it takes part when aux sends are on the faders.
#include <memory>

#include "foundation/Listeners.h"
#include "platform/Bitmap32.h"
#include "surfaces/GroupByStereoMode.h"
#include "ui/ListForms.h"

namespace zx {

class TAuxToFadersGroupsSelectionForm : public TListForm {
public:
    explicit TAuxToFadersGroupsSelectionForm(TComponent* AOwner);
    ~TAuxToFadersGroupsSelectionForm() override;

    tPXLabel32* MessageLabel = nullptr;
    TBitmap32 CrossImage, TickImage;
    tPXBevel32* GridBorder = nullptr;
    std::unique_ptr<TGroupByStereoModeMap> Groups;

    // The group buss of a cell: only the odd columns have one; -1 for any other cell.
    int32_t CellGroupID(int32_t ACol, int32_t ARow) const;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void ScrollGrid(int32_t Index) override;
    void GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);

private:
    tSubscription FFlagChanged;
};

// The open form, or null.
TAuxToFadersGroupsSelectionForm* AuxToFadersGroupsSelectionForm();
// 601/0: -1 toggles, 0 closes, 1 opens, 2 brings to the front or closes.
void GroupsSelectionPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterGroupsSelectionPanelCommand();

} // namespace zx
