#pragma once
// The Live restrictions form: the console-wide restriction buttons, and a grid of groups and
// channels against their processing columns where each cell locks or unlocks that module in
// Live (groups fold open to list their channels). Section 655/0 opens it.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/PXLists.h"
#include "ui/ListForms.h"

namespace zx {

class tChannel;
class tCommandList;
class tGroup;

// One row: a group, or one of its channels.
struct tSecurityListItem {
    tGroup* Group = nullptr;       // the group (also of a channel row)
    tChannel* Channel = nullptr;   // null on a group row
};
using tSecurityList = tPXList<tSecurityListItem, tSecurityListItem*>;

inline constexpr int32_t LiveSecurityColumns = 15;
inline constexpr int32_t LiveSecurityButtons = 10;

class TLiveSecurityForm : public TListForm {
public:
    explicit TLiveSecurityForm(TComponent* AOwner);
    ~TLiveSecurityForm() override;

    // The restriction buttons of bits 1..10, in bit order.
    std::array<tPXButton32*, LiveSecurityButtons> LiveButtons{};
    tPXButton32 *FilesLiveButton = nullptr, *BanksLiveButton = nullptr, *GangsLiveButton = nullptr,
                *CGsLiveButton = nullptr, *SnapshotsLiveButton = nullptr, *PresetsLiveButton = nullptr,
                *FXLiveButton = nullptr, *AudioSyncLiveButton = nullptr, *AudioIOLiveButton = nullptr,
                *QuitLiveButton = nullptr;

    // 0 no cell, 1 every channel unlocked, 2 all locked, 3 mixed; by channel type and column.
    std::array<std::array<uint8_t, LiveSecurityColumns>, 127> GroupColStates{};
    int32_t InputGroupRow = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;
    void GetValues() override;
    void GetButtonValues();
    void FillRow(int32_t ARow) override;
    void GridTouched(int32_t X, int32_t Y) override;
    void SecurityGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);

    // The module type of the column's cell in the row (-1: no cell).
    int32_t ColumnModuleID(int32_t ACol, int32_t ARow) const;
    uint8_t GetColState(int32_t ACol, int32_t ARow) const;
    void SwitchCell(int32_t ACol, int32_t ARow, uint8_t State, bool Defer);
    void SwitchCol(int32_t ACol, uint8_t State);
    void SwitchRow(int32_t ARow);
    void LiveButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

    const tSecurityListItem* Item(int32_t ARow) const;
    int32_t RowCount() const { return FRows ? FRows->Count() : 0; }
    // The grid's rows on screen, header included.
    int32_t GridRows() const { return FGridRows; }

private:
    void Place(int32_t Rows);
    std::vector<std::unique_ptr<tSecurityListItem>> FItems;
    std::unique_ptr<tSecurityList> FRows;
    int32_t FGridRows = 9;
    TColor FGridColour = 0;
};

// The module type of a column for a channel type (-1: no cell).
int32_t SecurityColumnModule(uint8_t ChannelType, int32_t ACol);
// The groups unfolded in the form (bit = channel type), for the run.
std::bitset<256>& SecurityFoldSet();
// Locks (Value 2) or unlocks (1) a module of a channel or a whole group (ChannelID below 256),
// with the branded counterparts when that processing is on; Defer leaves the form unrefreshed.
void SwitchModuleSecurity(uint16_t ChannelID, uint8_t Module, bool Defer, int32_t Value);

TLiveSecurityForm* LiveSecurityForm();
// 655/0 by the panel rule.
void LiveSecurityPanelCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void RegisterLiveSecurityPanelCommand();

} // namespace zx
