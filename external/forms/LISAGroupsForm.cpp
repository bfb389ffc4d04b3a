/*
 * Builds one button per group and keeps the pressed button, GroupIndex and the group store in
 * step. Store notices refresh the buttons or move the selection, and touches arrive through
 * GroupButtonChange. Both ways of selecting end in SetGroup, where fSetting keeps the form's own
 * button writes from being taken for touches.
 */
#include "external/forms/LISAGroupsForm.h"

#include <string>

#include "external/LISAGroups.h"
#include "ui/FormControls.h"

namespace zx {

TLISAGroupsForm::TLISAGroupsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("LISAGroupsForm");
    SetTitle("L-ISA Groups");
    const int32_t top = ButtonsTop();
    // Group 17 falls in column 1, row 1: left is 8 + 138 = 146, and it sits one pitch of 36 below
    // the top.
    for (int32_t i = 0; i < LISAGroupCount; ++i) {
        // Rows of 16, the second half in a column of its own to the right.
        const int32_t left = ButtonLeft + (i / 16) * (ButtonWidth + ColumnGap);
        tPXButton32* b = MakeButton(this, "GroupButton" + std::to_string(i), "", left,
                                    top + (i % 16) * (ButtonHeight + 6), ButtonWidth, ButtonHeight, true);
        b->MessageHeader = uint32_t(i);
        b->SetColor(0x404040);
        b->SetActiveColour(0xC17100);
        b->SetAlignment(taCenter);
        b->Font().SetColor(clWhite);
        b->TouchRect = b->BoundsRect();
        b->OnChange = [this](TObject* S) { GroupButtonChange(S); };
        GroupButtons[size_t(i)] = b;
    }
    SetBounds(Left(), Top(), 2 * ButtonLeft + 2 * ButtonWidth + ColumnGap, top + 16 * (ButtonHeight + 6) + 4);
    fGroupsChanged = LISANotices().GroupsChanged.Subscribe([this] { GetValues(); });
    fSelectionChanged = LISANotices().SelectionChanged.Subscribe([this](int32_t G) {
        // SetGroup tells OnGroupSelected, so a notice that repeats the present selection must stop
        // here.
        if (G != GroupIndex) SetGroup(G);
    });
    GetValues();
}

int32_t TLISAGroupsForm::ButtonsTop() const {
    return (TitleLabel1 ? TitleLabel1->Top() + TitleLabel1->Height() : 30) + 8;
}

void TLISAGroupsForm::GetValues() {
    const tLISAGroupStore& store = LISAGroups();
    for (int32_t i = 0; i < LISAGroupCount; ++i) {
        tPXButton32* b = GroupButtons[size_t(i)];
        const bool exists = store.GroupExists(i);
        b->SetEnabled(exists);
        b->SetCaption(exists ? store.Names[size_t(i)] : "");
    }
    if (GroupIndex >= 0 && !store.GroupExists(GroupIndex)) {
        fSetting = true;
        GroupButtons[size_t(GroupIndex)]->SetValue(0);
        fSetting = false;
        GroupIndex = -1;
    }
}

void TLISAGroupsForm::SetGroup(int32_t Group) {
    // Anything outside 0..31 means no group, which keeps GroupIndex usable as an array index
    // whenever it is not negative.
    if (Group < 0 || Group >= LISAGroupCount) Group = -1;
    fSetting = true;
    if (GroupIndex >= 0) GroupButtons[size_t(GroupIndex)]->SetValue(0);
    if (Group >= 0) GroupButtons[size_t(Group)]->SetValue(1);
    fSetting = false;
    // Stored before the callback, so a selection notice raised from within it finds the group
    // already current and ends there.
    GroupIndex = Group;
    if (OnGroupSelected) OnGroupSelected(Group);
}

void TLISAGroupsForm::GroupButtonChange(TObject* Sender) {
    if (fSetting) return;
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    SetGroup(b->Value() != 0 ? int32_t(b->MessageHeader) : -1);
}

} // namespace zx
