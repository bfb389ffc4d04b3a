#pragma once
// The choose channels panel: the channel types and their channels with a "show" column that
// switches each channel's snapshot view setting (whether the snapshot list views show it).
#include <bitset>
#include <cstdint>
#include <vector>

#include "foundation/Listeners.h"
#include "ui/ListForms.h"

namespace zx {

inline constexpr uint16_t ccChooseChannelsPanel = 0;

class TChooseChannelsForm : public TListForm {
public:
    // A header row (channel type, no channel) or a channel's row.
    struct tChooseRow {
        uint8_t ChannelType = 0;
        uint16_t ChannelID = 0;   // 0 for a header row
        bool Header = true;
    };

    explicit TChooseChannelsForm(TComponent* AOwner);
    ~TChooseChannelsForm() override;

    bool InputsOnly = false;
    bool RefreshRequired = false;
    std::vector<tChooseRow> Rows;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void GridTouched(int32_t X, int32_t Y) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    bool CellHighlighted(int32_t, int32_t) override { return false; }

    // "show" column: 1 shown, 2 not shown, 3 some of a type's channels shown; 0 outside.
    uint8_t ShowState(int32_t ARow) const;
    void ChooseCloseButtonChange(TObject* Sender);

private:
    // Toggles a channel's view, and for a wide aux or group output its legs too.
    void Toggle(uint16_t ChannelID);

    bool Toggling = false;
    tSubscription ViewSubscription;
};

// The channel types whose channels are listed under their header row: kept for the run.
std::bitset<32>& ChooseChannelsUnfoldSet();

// The open panel, null when closed.
TChooseChannelsForm* ChooseChannelsForm();
// 1832/0: below 0 toggles, 2 counts as 0; nothing when the panel already is as asked.
void ChooseChannelsPanelCommand(int32_t Index, int32_t Value, bool Notify);
void RegisterChooseChannelsPanelCommand();

} // namespace zx
