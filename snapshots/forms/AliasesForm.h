#pragma once
// The "Channel Aliases" panel: the aliases of one channel (the names its channel snapshots carry
// in the cues, and the unused ones), which it creates, renames, assigns and deletes through the
// alias commands, and which modules a new alias copies and which follow later changes.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "ui/ListForms.h"

namespace zx {

class tChannel;
class tChannelSnapshot;

// List actions of the panel.
inline constexpr uint16_t aaNone = 0, aaTypeName = 1, aaNew = 2, aaEditName = 3, aaDelete = 4, aaViewInheritance = 7;

class TAliasesForm : public TListForm {
public:
    explicit TAliasesForm(TComponent* AOwner);
    ~TAliasesForm() override;

    static constexpr int32_t ModuleRows = 12;
    static constexpr TColor UnusedAliasColour = 6316287;
    static constexpr TColor CurrentAliasColour = 8437888;

    tChannel* Channel = nullptr;   // not owned
    // Name and alias of each row, sorted without regard to case, one row per name.
    std::vector<std::pair<std::string, tChannelSnapshot*>> NamesList;
    // The channel snapshot of each row (not owned).
    tPXList<tChannelSnapshot, tChannelSnapshot*> AliasList{0, "AliasesForm List"};
    uint32_t KeepModules = 0;
    uint32_t InheritModules = 0;

    tPXButton32* ThisChannelButton = nullptr;
    tPXButton32* AllChannelsButton = nullptr;
    tPXButton32* ExcludeUnusedButton = nullptr;
    tPXButton32* UnusedOnlyButton = nullptr;
    tPXButton32* NewButton = nullptr;
    tPXButton32* EditNameButton = nullptr;
    tPXButton32* DeleteButton = nullptr;
    tPXButton32* ViewInheritanceButton = nullptr;
    TPanel* CustomAliasPanel = nullptr;
    tPXLabel32* CopyHeading = nullptr;
    tPXLabel32* InheritHeading = nullptr;
    std::array<tPXLabel32*, ModuleRows> RowLabels{};
    // Per row: the copy ("keep") and the update ("inherit") button; Tag the row's module type.
    std::array<tPXButton32*, ModuleRows> KeepButtons{};
    std::array<tPXButton32*, ModuleRows> InheritButtons{};
    tPXButton32* KeepAllButton = nullptr;
    tPXButton32* InheritAllButton = nullptr;
    int32_t CustomAliasPanelHeight = 0;
    // The rows of the custom panel in use, from the first; the others stay hidden.
    int32_t UsedRows = ModuleRows;

    // The module types of a row: what its button stands for in the keep and inherit sets.
    static uint32_t RowKeepModules(int32_t Row);
    static uint32_t RowInheritModules(int32_t Row);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* AChannel);
    void GetValues() override;
    void FillList();
    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    bool IsSelected(int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    // The sets from the columns' buttons, and the buttons from the sets.
    virtual void SetKeepModules();
    virtual void SetInheritModules();
    // Modules not kept take their defaults; a new unused alias (Reference < 0) likewise.
    virtual void ApplyKeepSettings(int32_t NewAliasReference);
    // The modules of the alias not inherited leave its update scope (Reference: the alias, or
    // with no alias (0 and !HasAlias) the current cue's channel snapshot).
    virtual void ApplyInheritance(bool HasAlias, int32_t Reference);
    // The inherit column shows which modules of the alias follow later changes.
    virtual void SetInheritButtons(const tChannelSnapshot* Alias);
    void SetCustomAliasPanel();

    // The alias reference of a row's channel snapshot: its cue, or the complement of its place
    // in the unused list; 0 with Found false when it is in neither.
    static int32_t ReferenceOf(const tChannelSnapshot* Alias, bool& Found);

    void ChannelButtonChange(TObject* Sender);
    void UnusedButtonChange(TObject* Sender);
    void ActionButtonChange(TObject* Sender);
    void AllButtonChange(TObject* Sender);
    void DeleteConfirmButtonChange(TObject* Sender);

protected:
    // The buttons are being set by the form, not by a touch.
    bool FSetting = false;

private:
    // The row typed into is new (action 2): not yet an alias of its own.
    std::string FEditedName;
    tSubscription FAliasesChanged, FValuesRefreshed;
};

} // namespace zx
