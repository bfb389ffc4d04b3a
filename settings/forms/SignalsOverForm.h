#pragma once
// The "Signal Overs" list: every socket that went over since the list was last cleared, where
// its signal goes, and a jump to the channel using it. Section 115 opens the list, clears the
// engine's over indicators and prunes the list.
#include <cstdint>
#include <memory>

#include "foundation/PXLists.h"
#include "ui/ListForms.h"

namespace zx {

class tChannel;

inline constexpr uint16_t SignalsOverCommandSection = 115;
inline constexpr uint16_t soPanel = 0, soClearIndicators = 1, soClearList = 2;
// The colour of a row whose socket is over.
inline constexpr TColor SocketOverColour = 8882127;

// The sockets listed, in the order they first went over (not owned).
using tOverSockets = tPXList<tChannel, tChannel*>;

class TSignalsOverForm : public TListForm {
public:
    explicit TSignalsOverForm(TComponent* AOwner);
    ~TSignalsOverForm() override;

    tPXButton32* ClearOversButton = nullptr;
    tPXButton32* ClearOversListButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    // A row over at the moment it is drawn is painted in the over colour.
    void OverGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);

    // A socket not listed yet joins the list when it is over; a listed one is repainted.
    void UpdateSocket(tChannel& Socket);
    // Every listed socket that is no longer over goes.
    void ClearOversList();
    const tOverSockets& Sockets() const { return *FSockets; }

    void ClearOversButtonChange(TObject* Sender);
    void ClearOversListButtonChange(TObject* Sender);
    void ReleaseButton(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

private:
    std::unique_ptr<tOverSockets> FSockets;
    TColor FGridColour = 0;
};

// Whether the socket's over controller holds an over (sockets of channel type 27 and below
// have none).
bool IsSocketOver(const tChannel& Socket);
// The channel using the socket, a buss standing for its owner; null when none.
tChannel* GetSocketUser(const tChannel& Socket);

// The open list; null when none.
TSignalsOverForm* SignalsOverForm();
// 115/0: -1 toggles, 2 closes; Index 0 lists the sockets over at the opening, 1 starts empty.
void SignalsOverCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 115/1: the engine clears its over indicators.
void ClearOverIndicatorsCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
// 115/2: prunes the open list.
void ClearOversListCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
void RegisterSignalsOverCommands();

} // namespace zx
