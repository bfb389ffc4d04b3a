#pragma once
// The small panel a list form opens beside itself while it moves items: it collects what to
// move (a touched selection, or a range from one item to another) and where to (before or after
// a destination item). The owning list form hooks "Move", "Cancel", the close button and the two
// mode buttons to its own handlers and performs the move; the panel only keeps and shows the
// choice and keeps the owner's selection in step.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/ListForms.h"
#include "ui/TouchForms.h"

namespace zx {

class TMoveSnapshotsForm : public TTouchForm {
public:
    // ParentForm: the owning list form (not owned).
    TMoveSnapshotsForm(TComponent* AOwner, TListForm* AParentForm);

    tPXButton32* OKButton = nullptr;
    tPXButton32* CancelButton = nullptr;
    tPXButton32* TouchSelectButton = nullptr;
    tPXButton32* SelectRangeButton = nullptr;
    tPXButton32* InsBeforeButton = nullptr;
    tPXButton32* InsAfterButton = nullptr;
    tPXBevel32* FromBevel = nullptr;
    tPXBevel32* ToBevel = nullptr;
    tPXBevel32* DestinationBevel = nullptr;
    tPXBevel32* TouchToSelectBevel = nullptr;
    tPXLabel32* FromSnapshotLabel = nullptr;
    tPXLabel32* ToSnapshotLabel = nullptr;
    tPXLabel32* DestSnapshotLabel = nullptr;
    tPXLabel32* TouchToSelectLabel = nullptr;
    tPXLabel32* FromCaption = nullptr;
    tPXLabel32* ToCaption = nullptr;
    tPXLabel32* DestinationCaption = nullptr;
    tPXLabel32* SelectedCaption = nullptr;

    // Item indexes from 0; -1 for none.
    int32_t FromIndex = -1, ToIndex = -1, DestIndex = -1;
    // The row the next touched item fills: 1 from, 2 to, 3 destination.
    int32_t SelectedRowIndex = 1;
    TListForm* ParentForm = nullptr;   // not owned
    std::string ItemName = "Snapshot", ItemNamePlural = "Snapshots";
    // The text shown for an item index; the owner sets it for its own items.
    std::function<std::string(int32_t)> ItemText;

    // Touch-select mode (else range mode).
    bool TouchMode() const { return TouchSelectButton->Value() != 0; }
    // The item's text, empty for -1 or an absent item.
    std::string ItemTextOf(int32_t Index) const;
    // "None", the one item's text, or the count and the plural word.
    std::string SelectionSummary() const;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    // A touched row of the owner (rows counted from 1).
    void UpdateMoveSelection(int32_t ACol, int32_t ARow, const tListItem* Item);
    void RowSelected(int32_t Index);
    void UpdateDestination(int32_t Index);
    bool IsSelected(int32_t Index, const tListItem* Item) const;
    void HighlightRow(int32_t Row);
    // Switches to touch-select (true) or range mode as the two mode buttons do.
    void SetTouchMode(bool Touch);

    void MoveButtonSelectionChange(TObject* Sender);
    void TouchToSelectButtonChange(TObject* Sender);
    void SelectRangeButtonChange(TObject* Sender);
    void InsBeforeButtonChange(TObject* Sender);
    void InsAfterButtonChange(TObject* Sender);
    // Runs what the owner hooked to the close button, then closes the panel.
    void CancelButtonChange(TObject* Sender);

private:
    int32_t SelectionCount() const;
    bool PartOfMove(int32_t Index, const tListItem* Item) const;
    bool FSetting = false;
};

} // namespace zx
