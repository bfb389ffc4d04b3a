#pragma once
// The channel select form "Channel List": the console's channels grouped by kind, one row a
// channel with its routes, safes, groups, outputs and place in the bank layout. In select mode
// a touched channel goes to the surface, or to the assignment in progress; in edit mode names
// are edited in place and safes and floating meters switched.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "platform/Bitmap32.h"
#include "ui/ListForms.h"

namespace zx {

class tChannel;
class tCommandList;
class TChannelListFrame;

inline constexpr uint16_t ChannelSelectCommandSection = 1710;
inline constexpr uint16_t csChannelListPanel = 0;
inline constexpr uint16_t csSelectChannel = 1;

// The kinds the form lists, in row order.
inline constexpr std::array<uint8_t, 10> ChannelSelectKinds = {
    ctInputs, ctNodal, ctAuxOutputs, ctGroupOutputs, ctMatrixOutputs, ctControlGroups, ctMultis, ctSoftChannels,
    ctTalkbackInput, ctSolo};
inline constexpr int32_t ChannelSelectColumns = 14;
// The in-place name edit.
inline constexpr uint16_t csEditName = 1;

// A row: a kind's header (HeaderType) or one of its channels.
struct tChannelSelectRow {
    uint8_t HeaderType = 0;
    tChannel* Channel = nullptr;   // not owned
};

class TChannelSelectForm : public TListForm {
public:
    explicit TChannelSelectForm(TComponent* AOwner);
    ~TChannelSelectForm() override;

    tPXLabel32* PromptLabel = nullptr;
    tPXButton32* ChannelListSelectButton = nullptr;
    tPXButton32* ChannelListEditButton = nullptr;
    TPanel* OutputsPanel = nullptr;
    TChannelListFrame* ChannelListFrame = nullptr;
    TBitmap32 TickImage, RedTickImage;
    int32_t LastScrollTouchY = 0;
    // Per channel type 1..24: its colour scaled by 0.3.
    std::array<TColor, 25> GroupColours{};
    // The rows shown (entry r - 1 on grid row r), named "ChannelSelectList".
    std::unique_ptr<tPXList<tChannelSelectRow>> Rows;

    bool Editing() const { return ChannelListEditButton->Value() != 0; }
    uint8_t RowHeaderType(int32_t ARow) const;
    tChannel* RowChannel(int32_t ARow) const;
    // Whether a tick shows in column 3, 5 or 13 of a channel row.
    bool CellTicked(int32_t ACol, int32_t ARow) const;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    // A surface key (message 1301): up (109) and down (110) move the list one row while pressed.
    void umWSControllerMessage(TMessage& Message);

    void SwitchEditing(bool Editing);
    void SwitchChannelMeters(int32_t ARow);
    void SwitchChannelSafe(int32_t ARow);
    void SwitchListenSafe(int32_t ARow, bool Alt);
    // The channels whose sockets the row's channel feeds, beside its "outputs" cell; hidden
    // unless it feeds more than one.
    void DisplayOutputsList(int32_t ARow);
    void CloseOutputsList();

    // The input setup panel (beside column 5) or the routing panel (beside column 2 or 9) of a
    // row's channel, one at a time; the same cell again closes it. RoutingCol and RoutingRow name
    // the cell whose panel is open (0: none).
    int32_t RoutingCol = 0, RoutingRow = 0;
    void DisplaySetupForm(int32_t ACol, int32_t ARow);
    void CloseSetupForm();
    void DisplayOutputsForm(int32_t ACol, int32_t ARow);
    void CloseOutputsForm();
    // The routing panel's outputs frame chose another route view: the routing cell follows.
    void OutputFrameSelectionChange(int32_t RouteView);
    // The panel's up and down keys: the channel row above or below takes the panel.
    void ChannelUpButtonChange(TObject* Sender);
    void ChannelDownButtonChange(TObject* Sender);
    TTouchForm* SetupForm() const { return FSetupAlive.expired() ? nullptr : FSetupForm; }
    TTouchForm* OutputsForm() const { return FOutputsAlive.expired() ? nullptr : FOutputsForm; }

    void SelectButtonChange(TObject* Sender);
    void GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);

private:
    // Places an opened panel beside the row's cell in Column, inside the grid.
    void PlacePanel(TTouchForm& Panel, int32_t Column, int32_t ARow, bool Setup);
    void StepPanelChannel(int32_t Direction);
    void RedrawRow(int32_t ARow);
    TTouchForm* FSetupForm = nullptr;
    std::weak_ptr<bool> FSetupAlive;
    uint8_t FSetupKind = 0;
    tChannel* FSetupChannel = nullptr;   // not owned
    TTouchForm* FOutputsForm = nullptr;
    std::weak_ptr<bool> FOutputsAlive;
    uint8_t FOutputsType = 0;
    bool FOutputsMainInput = false;
    tChannel* FOutputsChannel = nullptr;   // not owned
    bool FScrollerPressed = false;
    // Safes, routes and names changed anywhere show on their rows.
    tSubscription FControllerChanges;
};

// The open channel select form, or null.
TChannelSelectForm* ChannelSelectForm();
// The kinds shown unfolded (bit t); console-wide, kept while the form is closed.
uint32_t& ChannelSelectExpandedKinds();

// 1710/0: -1 toggles, 0 closes, 1 opens, 2 closes when on top, else brings to the front.
void ChannelSelectCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork);
// 1710/1: anIndex the form's row, aValue the channel ID.
void SelectChannelCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork);
void RegisterChannelSelectCommands();

} // namespace zx
