#pragma once
// "Aux Send Nodes": one floating form over a grid of send cells (an embedded aux sends grid)
// showing either every send of one input or group channel to the auxes, or every send into one
// aux from the inputs or group busses, a page of 128 at a time. Nodes touched in the grid go
// onto the touch-turn encoder (one or many) and are changed together, by the encoder or by a
// typed gain; the selected node can be brought to the surface. Command 2105 opens and closes it.
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "expanded_forms/forms/AuxSendsMaster.h"
#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class tController;
class tIndicator32;
class tRotary32;

inline constexpr uint16_t AuxNodesPanelCommandID = 2105;
inline constexpr int32_t AuxNodesCells = 256;

class TAuxNodesForm;

// Program-wide: outlives the form. The display mode and range are the grid's
// (SendDisplayMode(), RangeDisplayMode()), which this form sets.
struct tAuxNodesGlobals {
    TAuxNodesForm* AuxNodesForm = nullptr;   // the one instance; none while closed
    // The form's hidden encoder controls; none while closed.
    tRotary32* AuxNodesTouchTurnRotary = nullptr;
    tPXButton32* AuxNodesTouchTurnSwitch = nullptr;
    tIndicator32* AuxNodesTouchTurnIndicator = nullptr;
};
tAuxNodesGlobals& AuxNodesGlobals();

// What the form remembers of the running session; it goes with the session, and the channels
// are forgotten when a restructure replaces its console.
struct tAuxNodesSession {
    tChannel* LastSourceChannel = nullptr;    // not owned
    tChannel* LastAuxBussChannel = nullptr;   // not owned
    bool AuxNodesFollowSelection = true;
    std::bitset<AuxNodesCells> AssignedNodes;   // cells of the grid on the encoder
};
tAuxNodesSession& AuxNodesSession();

class TAuxNodesForm : public TTouchForm {
public:
    explicit TAuxNodesForm(TComponent* AOwner);
    ~TAuxNodesForm() override;

    static constexpr int32_t DesignedClientWidth = 1024, DesignedClientHeight = 304;

    TAuxSendsMasterForm* AuxSendsForm = nullptr;   // the grid, owned by the form
    bool OpenedManually = false;
    std::vector<tPXButton32*> DisplayRangeButtons;   // in the order of TRangeDisplayMode
    std::vector<tPXButton32*> DisplayModeButtons;    // aux buss, inputs

    tPXLabel32* SelectChannelPromptLabel = nullptr;
    tPXBevel32* ChannelTypeBevel = nullptr;
    tPXButton32* DisplayInputButton = nullptr;
    tPXButton32* DisplayAuxBussButton = nullptr;
    tPXButton32* FollowSelection = nullptr;
    tPXButton32* BringToSurfaceButton = nullptr;
    tPXBevel32* BottomSpacerBevel = nullptr;
    tPXBevel32* TouchTurnBevel = nullptr;
    tPXLabel32* Label2 = nullptr;
    tPXLabel32* Label3 = nullptr;
    tPXButton32* AssignSingleButton = nullptr;
    tPXButton32* AssignClearButton = nullptr;
    tPXLabel32* EnterValueLabel = nullptr;
    tPXButton32* NumKeyboardButton = nullptr;
    tPXLabel32* NodeEditReadout = nullptr;
    tPXLabel32* NodeEditReadoutLabel = nullptr;
    tPXLabel32* ShowLabel = nullptr;
    tPXButton32* Display128AuxButton = nullptr;
    tPXButton32* Display256AuxButton = nullptr;
    tPXButton32* Display384AuxButton = nullptr;
    tPXButton32* Display510AuxButton = nullptr;
    tPXLabel32* ShowGroupsLabel = nullptr;
    tPXButton32* DisplayGroups128AuxButton = nullptr;
    tPXButton32* DisplayGroups256AuxButton = nullptr;
    tRotary32* TouchTurnRotary = nullptr;
    tPXButton32* TouchTurnSwitch = nullptr;
    tIndicator32* TouchTurnIndicator = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    // The grid made again (Restore: the remembered channels survive it).
    void CreateAuxSendsPanel(bool Restore);
    void UpdateRangeButtons();
    void SetDisplayModeButtons(TSendDisplayMode Mode);
    void SetRangeButtons(TRangeDisplayMode Range);
    void SetDisplayMode(TSendDisplayMode NewDisplayMode);
    void SetRangeMode(TRangeDisplayMode NewRangeMode);
    void ShowLastChannel();
    // The channel the grid shows, when it suits the mode.
    void SetChannel(tChannel* aChannel);
    // ChannelNum is zero-based within ChannelGroup.
    bool IsRangeRefreshRequired(int32_t ChannelNum, uint8_t ChannelGroup) const;
    void SetActiveRangeMode(int32_t ChannelNum, uint8_t ChannelGroup);

    void ClearNodeAssignments();
    void AssignTouchTurn();
    void DisplayTouchTurn();
    void CheckAssignClear();
    void SetNodeEditVisible();
    void NodalProcessingFormsChanged(TObject* Sender);
    void CancelNodeEdit();
    // Every assigned node moves by dPos (0: the switch), as the controller or the encoder asks.
    void NodeControl(tController* FromController, int32_t dPos);
    void CheckOnSwitch(tController& GainControl);
    void Flash(bool Toggle);
    // The typed gain for every assigned node: false when the text is no number (dropped).
    bool EnterNodeGain(const std::string& Text);

    // Handlers.
    void CloseButtonChange(TObject* Sender);
    void DisplayModeButtonChange(TObject* Sender);
    void DisplaySelectionChanged(TObject* Sender);
    void FollowSelectionButtonChange(TObject* Sender);
    void BringToSurfaceButtonChange(TObject* Sender);
    void AssignSingleButtonChange(TObject* Sender);
    void AssignClearButtonChange(TObject* Sender);
    void NumKeyboardButtonChange(TObject* Sender);
    void NodeEditReadoutRelease(TObject* Sender);
    void NodeEditReadoutEditorKeyPress(TObject* Sender, char& Key);
    void TouchTurnRotaryValueChange(TObject* Sender);
    void TouchTurnSwitchTouch(TObject* Sender);
    void TouchTurnIndicatorValueChange(TObject* Sender);
    void NodeControllerChange(TObject* Sender);

protected:
    void TouchForm(uint8_t TouchState, int32_t X, int32_t Y) override;

private:
    // The grid's cells and keys in the look of this form.
    void StyleAuxSendsPanel();
    // The controls below the grid keep their distance from the form's bottom.
    void PlaceBottomControls();
    std::vector<std::pair<TControl*, int32_t>> FBottomControls;   // control, designed top
    bool FSettingButtons = false;
};

TAuxNodesForm* AuxNodesForm();
// Value -1 toggles, 0 closes (a form opened by hand only for Index 0), 1 opens for the channel
// of ID Index (0: none), 2 closes it on top or brings it to the front.
void AuxNodesPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterAuxNodesPanelCommand();
// The channel selected on the console, while the form is open.
void ShowChannelAuxNodes(tChannel& Channel);
// Whether the form wants the encoder back, and handing it back.
bool AuxNodesTouchTurnActive();
void AuxNodesAssignTouchTurn();

} // namespace zx
