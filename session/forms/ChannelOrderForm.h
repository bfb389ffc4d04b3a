#pragma once
// The channel order panel: one of the structure panel's channel lists (inputs, auxes or
// groups) as rows, in the order of the console after the restructure. Channels are added at
// a row, deleted and moved through the 406 commands, so that macros and remote control make
// the same edits; the panel only shows a copy of the list.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/PXLists.h"
#include "platform/Timers.h"
#include "ui/ListForms.h"

namespace zx {

inline constexpr uint16_t ChannelOrderCommand = 406;
inline constexpr uint16_t coPanel = 0;
inline constexpr uint16_t coAddChannel = 1;
inline constexpr uint16_t coMoveChannel = 2;
inline constexpr uint16_t coDeleteChannel = 3;

class TChannelOrderForm : public TListForm {
public:
    explicit TChannelOrderForm(TComponent* AOwner);
    ~TChannelOrderForm() override;

    uint8_t ChannelType = 0;             // 1 inputs, 5 auxes, 6 groups
    std::vector<uint16_t> IDs;           // a copy of the structure panel's list
    std::string StereoModes;
    int32_t RepeatingCount = 0;
    // One item per channel: its ID (refers into IDs).
    tPXList<uint16_t, uint16_t*> ChannelOrderList{128, "ChannelOrderList"};

    // Add buttons by their Tag (the width): mono, stereo, LCR, LCRS, 5.1, 7.1.
    std::array<tPXButton32*, 6> AddButtons{};
    tPXButton32* DeleteButton = nullptr;
    tPXButton32* MoveUpButton = nullptr;     // Tag -1
    tPXButton32* MoveDownButton = nullptr;   // Tag 1
    TTimer* RepeatTimer = nullptr;

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannels(uint8_t aChannelType);
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void EnableDeleteButton();
    void MoveChannel(int32_t Direction);

    void AddButtonChange(TObject* Sender);
    void DeleteButtonChange(TObject* Sender);
    void MoveButtonTouch(TObject* Sender);
    void ButtonRelease(TObject* Sender);
    void RepeatTimerTimer(TObject* Sender);
    // The structure panel's list for the type, copied.
    void CopyList();
};

// The open panel; null when none.
TChannelOrderForm* ChannelOrderForm();
// 406/0: the channel type to show (1, 5 or 6), 0 closes, -1 toggles.
void ChannelOrderPanelCommand(int32_t Value);
// 406/1..3 on the structure panel's lists: Value is channel type * 65536 + the width (add) or
// the channel ID (move, delete); Index the 1-based row.
void ChannelOrderEditCommand(uint16_t SubID, int32_t Index, int32_t Value);
void RegisterChannelOrderCommands();

} // namespace zx
