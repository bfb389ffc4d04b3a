#pragma once
// "Matrix Inputs": the matrix input channels side by side as their strips, each with its sends
// to the matrix outputs (a level with its on switch, or on the delays page of theatre consoles
// a delay with its delay switch), eight sends at a time. Sends touched on the strips are
// assigned to the touch-turn encoder or the numeric entry and changed together. Also "all
// safe" and the screen placement. Commands 1650/0 and 1650/2 open and place it.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class tController;
class TChannelForm;
class tRotary32;
class tVScroller32;
class tHScroller32;
class TTimer;

inline constexpr int32_t MatrixStrips = 16, MatrixSendRows = 8;

class TMatrixInputsForm : public TTouchForm {
public:
    explicit TMatrixInputsForm(TComponent* AOwner);
    ~TMatrixInputsForm() override;

    // Strip s shows matrix input (input scroll + s); its sends start at the send scroll.
    std::array<TChannelForm*, MatrixStrips> Channels{};
    int32_t StripCount = 0;
    bool DelaysPage = false;

    tHScroller32* InputScroller = nullptr;
    tVScroller32* SendScroller = nullptr;
    tPXButton32* ScrollBothButton = nullptr;
    tPXButton32* PresetsButton = nullptr;
    tPXLabel32* CurrentPresetLabel = nullptr;
    tPXButton32* EditAliasesButton = nullptr;   // theatre consoles only
    tPXButton32* AllSafeButton = nullptr;
    tPXButton32* AssignAllButton = nullptr;
    tPXButton32* AssignClearButton = nullptr;
    tPXButton32* AssignSingleButton = nullptr;
    tPXLabel32* TouchPromptLabel = nullptr;
    tPXButton32* NumKeyboardButton = nullptr;
    tPXLabel32* NodeEditReadout = nullptr;
    tPXLabel32* NodeEditReadoutLabel = nullptr;
    tPXLabel32* EnterValueLabel = nullptr;
    tPXButton32* AbsoluteButton = nullptr;
    tPXButton32* RelativeButton = nullptr;
    tPXButton32* DelaysPageButton = nullptr;
    std::array<tPXButton32*, 4> ScreenButtons{};   // MASTER, LEFT, RIGHT, FLOAT
    tRotary32* TouchTurnRotary = nullptr;
    tPXButton32* TouchTurnSwitch = nullptr;
    // Runs exactly while "clear" is enabled; each expiry turns the blink over (Flash).
    TTimer* FlashTimer = nullptr;

    void GetValues() override;
    // The strips show the matrix inputs from the input scroll position; ReadAgain binds them
    // again to channels they already show (a recall changed names without telling).
    void SetChannels(bool ReadAgain = false);
    // Every strip marks its open, delayed and assigned sends again.
    void RefreshSendHighlights();
    void CheckAssignClear();
    void SetNodeEditVisible();
    void SwitchPage(bool ToDelays);
    // The touch-turn encoder drives the assigned nodes (On) or is let go.
    void AssignTouchTurn(bool On);
    // The numeric entry's Enter: false when the text is no number (the entry is dropped).
    bool EnterNodeValue(const std::string& Text);
    // The readout's editor closes unused and its caption clears.
    void CancelNodeEdit();
    // While "clear" can be pressed it blinks: its value follows Toggle.
    void Flash(bool Toggle);
    void FlashTimerTimer(TObject* Sender);
    // The numeric entry opens on the readout with the keypad (its unit keys on the delays page),
    // or closes; the console lock may refuse it.
    void NumKeyboardButtonChange(TObject* Sender);
    void NodeEditReadoutRelease(TObject* Sender);
    // Only Enter and Escape act: Enter puts a changed text on every assigned node.
    void NodeEditReadoutEditorKeyPress(TObject* Sender, char& Key);
    // The keypad's unit keys: the matrix inputs' delay unit, or the beats per bar.
    void DelayUnitsButtonChange(TObject* Sender);
    // Both scrollers to their ends, or back to the start when they are there.
    void ScrollBothButtonChange(TObject* Sender);
    // The presets list of the first strip's channel.
    void PresetsButtonChange(TObject* Sender);
    void EditAliasesButtonChange(TObject* Sender);
    // A wheel notch turns the touch-turn rotary one step, when the mouse wheel is the encoder.
    void MouseWheelHandler(TMessage& Message);
    // A send control of a strip changed by hand: an assigned send takes every assigned send
    // with it, another one only itself.
    void NodeControllerChange(TObject* Sender);
    void InputScrollerChange(TObject* Sender);
    void SendScrollerChange(TObject* Sender);
    void AssignAllButtonChange(TObject* Sender);
    void AssignClearButtonChange(TObject* Sender);
    void AssignSingleButtonChange(TObject* Sender);
    void AbsRelButtonChange(TObject* Sender);
    void ScreenButtonChange(TObject* Sender);
    void AllSafeButtonChange(TObject* Sender);
    void TouchTurnRotaryChange(TObject* Sender);
    void MatrixCloseButtonChange(TObject* Sender);
    // A surface key (1301): only presses count; the up and down keys (109, 110) scroll the
    // sends one row within the scroller's range, the previous and next channel keys (66, 67)
    // give the setup panel open on this screen to the strip before or after its own.
    void umWSControllerMessage(TMessage& Message);
    void FormClose(TObject* Sender, TCloseAction& Action) override;

protected:
    // A touch on the screen gives the touch-turn encoder back to the assigned nodes when
    // something else took it.
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

private:
    int32_t InputOf(int32_t Strip) const;
    void HookSendControls(TChannelForm& Strip);
    void StepSetupStrip(int32_t Direction);
    TChannelForm* StripOf(const TObject* SendControl) const;
    // "clear" enabled or not, with its blink started or stopped (off when stopped).
    void EnableAssignClear(bool On);
    void ShowUnitKeys();
    bool FSettingValues = false;
    bool FFlashOn = false;
    int32_t FSendScroll = 0;   // how far the strips' sends are scrolled
    tSubscription FChanged;
    tSubscription FPresetViews;
    tSubscription FSessionSwapped;
};

TMatrixInputsForm* MatrixInputsForm();
// 1650/0: refused with an information pop-up without matrix inputs or outputs; -1 toggles,
// 1 opens, 2 closes the screen on top or brings it to the front, 0 closes.
void MatrixInputsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 1650/2: the placement 0 master, 1 left, 2 right, 3 floating; others refused.
void MatrixInputsScreenCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterMatrixInputsPanelCommands();

} // namespace zx
