#pragma once
// The list of the L-ISA processor's 32 groups: a button per group, enabled and named while the
// group exists; pressing one selects its group, releasing it selects none. It follows the group
// store: presence and names as they arrive, and the selection the processor or another screen
// makes.
#include <array>
#include <cstdint>
#include <functional>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class TLISAGroupsForm : public TTouchForm {
public:
    explicit TLISAGroupsForm(TComponent* AOwner);

    static constexpr int32_t ButtonLeft = 8, ButtonWidth = 130, ButtonHeight = 30, ColumnGap = 8;

    std::array<tPXButton32*, 32> GroupButtons{};
    int32_t GroupIndex = -1;   // the selected group, -1 none
    // The group chosen here (-1 none).
    std::function<void(int32_t Group)> OnGroupSelected;

    // Buttons from the group store: enabled and named for the groups that exist; a selection
    // whose group is gone becomes -1.
    void GetValues() override;
    // Releases the old button, presses Group's (none for -1) and tells OnGroupSelected.
    void SetGroup(int32_t Group);
    void GroupButtonChange(TObject* Sender);

private:
    int32_t ButtonsTop() const;
    bool fSetting = false;
    tSubscription fGroupsChanged;
    tSubscription fSelectionChanged;
};

} // namespace zx
