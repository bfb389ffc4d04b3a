#pragma once
// The control-group strips: TCGChannelForm (the group's panel with its member list above the
// fader frame), its reduced form TMiniCGChannelForm, and the form "Control Groups" that shows
// every control group as a mini strip (command 2300).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tChannel;
class tChannelListTally;
class tConfirmForm;
class tPXBevel32;
class tPXButton32;
class tPXLabel32;
class TTimer;

// The control-group panel; each control is bound by its message header (module 16).
class TCGFrame : public TTouchFrame {
public:
    explicit TCGFrame(TComponent* AOwner);

    tPXLabel32* CGLabel = nullptr;
    tPXLabel32* Label1 = nullptr;
    tPXButton32* JoinLeaveButton = nullptr;
    tPXButton32* CGClearButton = nullptr;
    tPXLabel32* ChannelLabel = nullptr;
    tPXButton32* CGModeButton = nullptr;
    tPXButton32* AutoMuteButton = nullptr;
    tPXLabel32* MemberNumberLabel = nullptr;   // hidden template of a member line
    tPXLabel32* MemberTitleLabel = nullptr;    // hidden template of a member line
    tPXButton32* LabelListButton = nullptr;   // the channel names keyboard
    tPXButton32* KeyboardButton = nullptr;    // the name typed on the on-screen keypad
    tPXButton32* CGAllMuteButton = nullptr;
    tPXButton32* SafeButton = nullptr;
    tPXButton32* SpillButton = nullptr;
    tPXButton32* AuxSendsButton = nullptr;
    tPXBevel32* BackgroundBevel = nullptr;
};

inline constexpr int32_t CGStripWidth = 85;
inline constexpr int32_t CGMemberLines = 37;

class TCGChannelForm : public TChannelForm {
public:
    explicit TCGChannelForm(TComponent* AOwner);
    ~TCGChannelForm() override;

    TFaderMuteFrame* FaderMuteFrame = nullptr;
    TCGFrame* ControlGroupFrame = nullptr;
    TTimer* ListRefreshTimer = nullptr;
    tPXButton32* MembersTallyButton = nullptr;
    // Entry 0 is the frame's template; further lines are made on first use.
    std::vector<tPXLabel32*> MemberNumbers, MemberTitles;
    int32_t MaxMembersVisible = 37;
    int32_t MembersScrollPos = 0;
    // The member channels, by main channel type, then logical number (not owned).
    std::vector<tChannel*> MembersList;
    bool ListRefreshRequired = false;
    // The fader drives the group's aux send (an aux on the faders, sends enabled).
    bool UseAuxTrim = false;
    tConfirmForm* ClearConfirmForm = nullptr;
    TTouchForm* ChannelNamesForm = nullptr;   // the open names keyboard; null none
    int32_t LastScrollTouchY = 0;

    void SetChannel(tChannel* aChannel) override;
    void AssignChannelFader(int32_t Surface, int32_t Strip) override;
    // Selected on its surface: the processing sections let go, the dynamics LCD and the
    // full-safe key take the group.
    void AssignModules() override;
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    // The aux-row LCD of the row names the group's spill key.
    void DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void BeforeDestruction() override;

    // The members again from the group's member list.
    void FillMembersList();
    void ClearMembersList();
    // The spill key, and its surface LED when the strip's row-1 switch drives it.
    void SetSpillButton(bool Value);
    // The number of lines the member list shows now.
    int32_t VisibleMemberLines() const;

    void SpillButtonChange(TObject* Sender);
    void CGClearButtonChange(TObject* Sender);
    void JoinLeaveButtonChange(TObject* Sender);
    // Opens the names keyboard beside the name (closing the other control-group strips' ones),
    // or closes it.
    void LabelListButtonChange(TObject* Sender);
    // The name is edited on the on-screen keypad.
    void KeyboardButtonChange(TObject* Sender);
    void CloseChannelNames();
    // The control-group strips beside this one: of its bank on the surface, or of the form.
    virtual std::vector<TCGChannelForm*> SiblingStrips() const;
    // An edited name names the group.
    void ChannelLabelChange(TObject* Sender);
    // A key of the name editor; true when the strip took it (Tab: the next control-group strip
    // of the surface edits its name).
    virtual bool ChannelLabelEditorKeyPress(char& Key);
    void ListRefreshTimerTimer(TObject* Sender);

protected:
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    // The vertical places of the panel's keys for the strip's height.
    virtual void ArrangePanel();
    // Next edits its name instead of this strip; false when there is none to go to.
    bool EditNeighbour(TCGChannelForm* Next);

private:
    // A member title's colour value: the label colour, none for white.
    void MemberTitleLabelValueChange(TObject* Sender);
    void ConnectLine(int32_t Line, tChannel& Member);
    void DisconnectLines();
    void ShowLines();
    int32_t MemberAreaTop() const;
    void Scroll(int32_t Lines);
    // Per line: the title on its channel's name and colour tally lists.
    std::vector<std::unique_ptr<tChannelListTally>> FNameTallies, FColourTallies;
    tSubscription FSpillKeys;
};

class TMiniCGChannelForm : public TCGChannelForm {
public:
    explicit TMiniCGChannelForm(TComponent* AOwner);
    // Tab: the next mini strip of the control groups form edits its name.
    bool ChannelLabelEditorKeyPress(char& Key) override;
    std::vector<TCGChannelForm*> SiblingStrips() const override;

protected:
    void ArrangePanel() override;
};

class TControlGroupsForm : public TTouchForm {
public:
    explicit TControlGroupsForm(TComponent* AOwner);
    ~TControlGroupsForm() override;

    std::array<TMiniCGChannelForm*, 36> CGForms{};

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
};

TControlGroupsForm* ControlGroupsForm();
// 2300/0 "View Control Groups": -1 toggles, 1 opens, 2 closes the top form or brings it to
// the front, 0 closes; without control groups a warning instead.
void ControlGroupsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterControlGroupsPanelCommand();

} // namespace zx
