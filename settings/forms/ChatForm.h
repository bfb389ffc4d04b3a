#pragma once
// The "Chat" panel: short messages to the operators of the other consoles' engines on the
// audio network, sent as engine chat messages to the recipients picked, with a history of
// what was sent and received. A received message shows the panel by itself.
#include <array>
#include <cstdint>
#include <string>

#include "platform/widgets/StdCtrls.h"
#include "ui/TouchForms.h"

namespace zx {

class TKeyPadForm;
class TTimer;
class tVScroller32;

inline constexpr uint16_t ChatCommandSection = 2410;
inline constexpr int32_t ChatRecipientSlots = 16;

class TChatForm : public TTouchForm {
public:
    explicit TChatForm(TComponent* AOwner);
    ~TChatForm() override;

    // Slot 0 is the designed button; the others are made as copies, 89 pixels apart.
    std::array<tPXButton32*, ChatRecipientSlots> ConsoleButtons{};
    tPXButton32* ConsoleButton = nullptr;
    tPXLabel32* NoEnginesLabel = nullptr;
    tPXLabel32* ToLabel = nullptr;
    TRichEdit* History = nullptr;
    TMemo* Editor = nullptr;
    tVScroller32* Scroller = nullptr;
    tPXButton32* ClearButton = nullptr;
    tPXButton32* KeyboardButton = nullptr;
    tPXButton32* ChatTestButton = nullptr;
    TTimer* Timer1 = nullptr;
    TKeyPadForm* KeyPad = nullptr;
    uint8_t testtxchar = 32, testrxchar = 31;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

    // The engines of the rack table and of the Optocore loops, one button each.
    void BuildConsoleButtons();
    // A chat text from the engine at nPort.
    void ReceiveChat(uint16_t nPort, const std::string& aText);
    // "to " and the picked recipients' names, then ": "; empty without one.
    std::string GetToString() const;
    void AddText(const std::string& Text, TFontStyles Style, TColor Colour);
    void ScrollHistory(int32_t Line);
    // The buttons in use (slots up to the first empty one).
    int32_t RecipientCount() const;

    void EditorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void KeyboardButtonChange(TObject* Sender);
    void ClearButtonChange(TObject* Sender);
    void ConsoleButtonChange(TObject* Sender);
    void ScrollerChange(TObject* Sender);
    void ChatTestButtonChange(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

private:
    void CloseKeyPad();
    void HistoryScrolled();
    // The designed position of slot 0.
    int32_t FButtonLeft = 0, FButtonTop = 0;
};

// The chat panel, made on first use and kept for the run; null before.
TChatForm* ChatForm();
// Makes it when it is not there yet.
TChatForm& EnsureChatForm();
// 2410/0: -1 toggles, 0 hides, 1 shows, 2 hides the panel on top or shows it.
void ChatPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterChatCommands();

} // namespace zx
