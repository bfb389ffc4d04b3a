#pragma once
// The snapshot groups panel ("Cue Groups" on a Theatre console): the groups with their names,
// the members of the current group, and buttons that make, rename, merge and delete groups,
// choose members on the snapshots panel and open the group's section scope and relative
// changes panels.
#include <cstdint>
#include <vector>

#include "foundation/Listeners.h"
#include "snapshots/SnapshotForms.h"
#include "ui/ListForms.h"

namespace zx {

class tConsoleSnapshot;

inline constexpr uint16_t sgSnapshotGroupsPanel = 0;

// The panel's actions.
inline constexpr uint16_t sgaNewGroup = 1, sgaRename = 2, sgaMerge = 3, sgaCopySectionScope = 4,
                          sgaChangeMembers = 5, sgaCopyRelativeChanges = 6, sgaDelete = 9;

class TSnapshotGroupsForm : public TListForm, public tSnapshotDisplay {
public:
    explicit TSnapshotGroupsForm(TComponent* AOwner);
    ~TSnapshotGroupsForm() override;

    // The current group's member snapshots, in list order (not owned).
    std::vector<const tConsoleSnapshot*> MembersList;
    int32_t CurrentGroup = 0;   // 0: none

    TStringGrid* MembersGrid = nullptr;
    tVScroller32* MembersScroller = nullptr;
    tPXLabel32* MembersMemo = nullptr;
    tPXLabel32* MembersPosImage = nullptr;   // the marker beside the current group's row
    tPXButton32* NewGroupButton = nullptr;
    tPXButton32* RenameGroupButton = nullptr;
    tPXButton32* DeleteGroupButton = nullptr;
    tPXButton32* ChangeMembersButton = nullptr;
    tPXButton32* MergeGroupsButton = nullptr;
    tPXButton32* SectionScopeButton = nullptr;
    tPXButton32* RelativeChangesScopeButton = nullptr;
    tPXButton32* MaintainRelativeChangesButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void SetActiveRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void RepaintGrid() override;
    void RepaintItem(int32_t Index) override;
    void RefreshRow(int32_t ARow) override;

    void SetCurrentGroup(int32_t ARow);
    void DisplayMembers(int32_t GroupNumber);
    void FillMembersGrid();
    // The scroller's page is the member rows that fit, its range the member count.
    void SetMembersScroller();
    // Index: the first member shown (0-based), clamped to the members that fill the page.
    void ScrollMembersGrid(int32_t Index);
    void MembersScrollerChange(TObject* Sender);
    void MembersGridTopLeftChanged(TObject* Sender);

    void NewGroupButtonChange(TObject* Sender);
    void RenameGroupButtonChange(TObject* Sender);
    void DeleteGroupButtonChange(TObject* Sender);
    void ChangeMembersButtonChange(TObject* Sender);
    void MergeGroupsButtonChange(TObject* Sender);
    void SectionScopeButtonChange(TObject* Sender);
    void RelativeChangesScopeButtonChange(TObject* Sender);
    void MaintainRelativeChangesButtonChange(TObject* Sender);
    void GroupsConfirmButtonChange(TObject* Sender);
    void GroupsCloseButtonChange(TObject* Sender);

    // The snapshot views list.
    tDisplayKind DisplayKind() const override { return dkGroupsList; }
    int32_t TopRow() const override;
    int32_t VisibleRowCount() const override;
    void SetTopRow(int32_t Row) override;

private:
    // The groups of the running list: a load replaces them.
    void PointAtGroups();
    // The console lock allows editing snapshots; else the lock's message and the button reset.
    bool Allowed(tPXButton32* Button);
    void ShowPrompt(const std::string& Text);

    bool Refilling = false;
    tSubscription DisplaySubscription;
};

// The open panel, null when closed.
TSnapshotGroupsForm* SnapshotGroupsForm();
// 1860/0: below 0 toggles, 0 closes, 1 opens, 2 closes when on top, else brings it to the
// front. Notify passes it on to the mirrored consoles.
void SnapshotGroupsPanelCommand(int32_t Index, int32_t Value, bool Notify);
void RegisterSnapshotGroupsPanelCommand();

} // namespace zx
