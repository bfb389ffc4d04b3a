#pragma once
// The channel sets editor "Channel Sets": the names and colours of the sets in use, and the
// channels of one channel type (inputs, auxes, groups or matrix outputs) that belong to the set
// selected there, with every set each of them belongs to. A touch on a name selects its set; with
// "edit names" on it renames the set in place. A touch on a set cell of a member switches that
// channel's membership of the set. Every change goes through the set commands and the channels'
// set controllers.
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class TStringGrid;

// The names grid: four columns (number and name of sets 1..16, then of sets 17..32) and a
// heading row; the membership grid: number, name and one column per set.
inline constexpr int32_t SetNamesGridCols = 4, SetNamesGridRows = 17;
inline constexpr int32_t SetMembersGridCols = 34;

class TChannelSetsForm : public TTouchForm {
public:
    explicit TChannelSetsForm(TComponent* AOwner);
    ~TChannelSetsForm() override;

    // "inputs", "auxes", "groups", "matrix": Tag the channel type they show.
    std::array<tPXButton32*, 4> TypeButtons{};
    tPXButton32* EditNamesButton = nullptr;
    tPXButton32* SpillSetButton = nullptr;   // hidden
    TStringGrid* NamesGrid = nullptr;
    TStringGrid* MembersGrid = nullptr;

    uint8_t ShownType = 1;
    int32_t SelectedSet = -1;
    // The set whose name is being edited, -1 none.
    int32_t EditingSet = -1;
    // The channels of the shown type in the selected set, in group order (not owned).
    std::vector<tChannel*> Members;

    // The number (with its colour) and name of every set in use.
    void FillSetNamesGrid();
    void RefreshSetNames();
    void RefreshChannelSetMembers();
    // Ends a name edit without renaming.
    void EndEditing();

    // A touch on a cell of the names grid or of the membership grid.
    void NamesCellTouched(int32_t ACol, int32_t ARow);
    void MembersCellTouched(int32_t ACol, int32_t ARow);
    void TypeButtonChange(TObject* Sender);
    void EditNamesButtonChange(TObject* Sender);
    void NamesKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void CommitNameEdit();

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

private:
    // The set of a names grid cell; -1 for the heading or a set not in use.
    static int32_t CellSet(int32_t ACol, int32_t ARow);
    tSubscription FSetsChanged, FSpillChanged;
};

// The open editor, or null.
TChannelSetsForm* ChannelSetsForm();
// Opens the editor (one at most), or brings it to the front.
TChannelSetsForm* OpenChannelSetsForm();

} // namespace zx
