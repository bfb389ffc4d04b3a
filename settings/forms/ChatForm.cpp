/*
 * Exchanges short text messages with other engines and keeps a running history of them.
 * BuildConsoleButtons turns the rack table and the Optocore devices into a row of recipient
 * buttons, each with its engine's address in its tag. Return in the editor sends to the lit
 * buttons, and ReceiveChat uses the same tags to name a sender. The visible buttons fill their
 * slots from the left without gaps, which RecipientCount depends on. The panel command hides the
 * form instead of closing it, so the history and the lit recipients survive until it is shown
 * again.
 */
#include "settings/forms/ChatForm.h"

#include <algorithm>
#include <set>
#include <utility>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/SocketMap.h"
#include "foundation/ViewsChanged.h"
#include "links/EngineMessages.h"
#include "links/KPXCards.h"
#include "links/Optocore.h"
#include "platform/MessageProc.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "settings/Options.h"
#include "ui/FormControls.h"
#include "ui/KeyPad.h"
#include "ui/Scrollers32.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// One button of 85 plus a gap of 4.
constexpr int32_t ButtonStep = 89;
constexpr int32_t ButtonWidth = 85, ButtonHeight = 26;
// What a candidate button takes of the minimum width.
constexpr int32_t MinimumWidthPerEngine = 74;
// Turns the height of the history box into lines for the scroller: 160 pixels make a page of 10.
constexpr int32_t HistoryLineHeight = 16;
// Counted in bytes of the string, not in characters.
constexpr size_t SentLength = 255;
// The rack kinds that carry an engine to chat with.
constexpr uint8_t ChatRackKinds[] = {26, 30};
// The device type of an Optocore engine.
constexpr uint8_t OptocoreEngineDevice = 65;
constexpr TColor SentColour = clBlack, ReceivedColour = clBlue;

TChatForm*& ChatFormPointer() {
    static TChatForm* f = nullptr;
    return f;
}

// The reset forgets the form without freeing it.
[[maybe_unused]] const bool ChatFormResetRegistered = RegisterUnitReset("ChatForm", [] { ChatFormPointer() = nullptr; });

// Candidates are collected before any button is touched, as there may be more of them than slots.
// The address ends up as the button's tag.
struct tCandidate {
    std::string Caption;
    uint16_t Address = 0;
};


// The next test character: 32 to 127, then 32 again.
uint8_t NextTestChar(uint8_t c) { return c >= 127 ? 32 : static_cast<uint8_t>(c + 1); }

} // namespace

TChatForm* ChatForm() { return ChatFormPointer(); }

// Creates the form on first use but does not show it; a form that is merely hidden is returned as
// it is.
TChatForm& EnsureChatForm() {
    TChatForm*& form = ChatFormPointer();
    if (!form) {
        form = CreateForm<TChatForm>(MainUnit().MainForm);
        form->SetVarPointer(&form);
    }
    return *form;
}

void ChatPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TChatForm* existing = ChatForm();
    // A hidden form still exists, so visibility decides here and not the pointer.
    const bool visible = existing && existing->VisibleFlag();
    bool show;
    switch (Value) {
    case -1: show = !visible; break;
    case 0: show = false; break;
    case 1: show = true; break;
    // A panel that is visible but covered is brought to the front; one that is already on top is
    // hidden.
    case 2: show = !(visible && existing->IsOnTop()); break;
    default: return;
    }
    if (show) {
        TChatForm& form = EnsureChatForm();
        form.Show();
        form.BringToFront();
        // The editor gets the focus when at least one recipient is lit, since without one Return
        // sends nothing.
        if (!form.GetToString().empty() && form.Editor->CanFocus()) form.Editor->SetFocus();
    } else if (existing) {
        existing->Hide();
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(ChatCommandSection, 0, Index, false, Value);
    ViewsChanged() = true;
}

void RegisterChatCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    if (list.Find(ChatCommandSection, 0)) return;
    list.CreateItem(ChatCommandSection, 0, "Chat panel", 203,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        ChatPanelCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
}

// ==== The panel ====

TChatForm::TChatForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("ChatForm");
    SetFormStyle(fsStayOnTop);
    SetTitle("Chat");
    SetResizable(true);
    EnableFocus = false;
    SetClientWidth(720);
    SetClientHeight(300);

    ToLabel = MakeControl<tPXLabel32>(this, "ToLabel", "To:", 8, 34, 28, 20);
    FButtonLeft = 40;
    FButtonTop = 30;
    ConsoleButton = MakeButton(this, "ConsoleButton", "", FButtonLeft, FButtonTop, ButtonWidth, ButtonHeight, true);
    ConsoleButton->SetAlignment(taCenter);
    ConsoleButton->OnChange = [this](TObject* S) { ConsoleButtonChange(S); };
    // The first slot is filled here and never emptied, so the later buttons have one to take their
    // position and size from.
    ConsoleButtons[0] = ConsoleButton;
    // Shares its place with the recipient buttons; BuildConsoleButtons shows one or the other.
    NoEnginesLabel = MakeControl<tPXLabel32>(this, "NoEnginesLabel", "there are no other engines connected to chat with",
                                             FButtonLeft, 34, 400, 20);

    History = Make<TRichEdit>(this);
    History->SetName("History");
    History->SetParent(this);
    History->SetBounds(8, 64, 674, 160);
    History->SetReadOnly(true);
    History->Anchors = akLeft | akTop | akRight | akBottom;
    // The history is read-only, so it passes the focus on and typing lands in the editor.
    History->OnEnter = [this](TObject*) {
        if (Editor->CanFocus()) Editor->SetFocus();
    };
    Scroller = Make<tVScroller32>(this);
    Scroller->SetName("Scroller");
    Scroller->SetParent(this);
    Scroller->SetBounds(686, 64, 22, 160);
    Scroller->Anchors = akTop | akRight | akBottom;
    Scroller->OnChange = [this](TObject* S) { ScrollerChange(S); };

    Editor = Make<TMemo>(this);
    Editor->SetName("Editor");
    Editor->SetParent(this);
    Editor->SetBounds(8, 232, 560, 60);
    Editor->Anchors = akLeft | akRight | akBottom;
    Editor->OnKeyDown = [this](TObject* S, uint16_t& Key, TShiftState Shift) { EditorKeyDown(S, Key, Shift); };

    KeyboardButton = MakeButton(this, "KeyboardButton", "", 576, 232, 50, 30, true);
    KeyboardButton->Anchors = akRight | akBottom;
    KeyboardButton->OnChange = [this](TObject* S) { KeyboardButtonChange(S); };
    ClearButton = MakeButton(this, "ClearButton", "CLEAR", 634, 232, 74, 30, false);
    ClearButton->SetAlignment(taCenter);
    ClearButton->Anchors = akRight | akBottom;
    ClearButton->OnChange = [this](TObject* S) { ClearButtonChange(S); };
    ChatTestButton = MakeButton(this, "ChatTestButton", "Test", 634, 266, 74, 26, true);
    ChatTestButton->SetAlignment(taCenter);
    ChatTestButton->Anchors = akRight | akBottom;
    ChatTestButton->SetVisible(false);
    ChatTestButton->OnChange = [this](TObject* S) { ChatTestButtonChange(S); };

    Timer1 = Make<TTimer>(this);
    // One millisecond between test characters. Whether the timer is enabled also tells ReceiveChat
    // that a test is running.
    Timer1->SetInterval(1);
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this](TObject* S) { Timer1Timer(S); };

    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
}

TChatForm::~TChatForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (ChatFormPointer() == this) ChatFormPointer() = nullptr;
    // A keypad that outlives the panel must not clear a field of it.
    if (KeyPadExists(KeyPad)) KeyPad->SetVarPointer<TKeyPadForm>(nullptr);
}

void TChatForm::FormCreate(TObject* Sender) {
    // Decided ahead of the base call, so that the setting is already in place there.
    if (TouchServices().PixelsPerInch > 96) DontRescale = false;
    TTouchForm::FormCreate(Sender);
    ChatTestButton->SetVisible(OptionValues().DiagnosticsOption);
    // The buttons come first because they set the minimum width; the resize then works out the
    // scroller's page.
    BuildConsoleButtons();
    FormResize(this);
}

void TChatForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The keypad types into this form's editor, so it goes first.
    CloseKeyPad();
    TTouchForm::FormClose(Sender, Action);
}

void TChatForm::FormResize(TObject* Sender) {
    TTouchForm::FormResize(Sender);
    // The constructor sets the form's size before it makes these two, so a resize may find them
    // missing.
    if (!History || !Scroller) return;
    // The page is kept at one line or more, even when the box is lower than a line.
    Scroller->SetPageSize(std::max(1, History->Height() / HistoryLineHeight));
    HistoryScrolled();
}

// Gathers the candidates, racks first and then the Optocore engines not yet covered, and fits them
// to the slots. Existing buttons are reused, missing ones made and surplus ones freed, so it can
// run again when the set of engines changes.
void TChatForm::BuildConsoleButtons() {
    ConsoleButton->SetVisible(true);
    NoEnginesLabel->SetVisible(false);
    // For each loop, the device indexes that must not be offered. It starts with this engine and
    // its partner, own ^ 1: index 4 also blocks 5, and index 5 also blocks 4.
    std::array<std::set<int32_t>, 2> listed;
    const int32_t own = OptionValues().OptocoreID;
    for (auto& loop : listed)
        for (int32_t id : {own, own ^ 1})
            if (id >= 0 && id < 64) loop.insert(id);

    std::vector<tCandidate> found;
    const tConsole* console = Console();
    for (int32_t r = 1; r < RackCount; ++r) {
        const tRackRec& rack = RackTable().Racks[static_cast<size_t>(r)];
        if (std::find(std::begin(ChatRackKinds), std::end(ChatRackKinds), rack.Kind) == std::end(ChatRackKinds) ||
            rack.PortCode == 0)
            continue;
        found.push_back({console ? console->GetRackNumberName(r) : std::to_string(r), rack.PortCode});
        // A rack whose port code is an Optocore address is noted, so that the scan below does not
        // offer the same engine again.
        if (rack.PortCode >= 128 && rack.PortCode <= 241)
            listed[static_cast<size_t>(OptocoreIDLoop(rack.PortCode))].insert(OptocoreIDIndex(rack.PortCode));
    }
    // Indexes go up in twos, as one button stands for a pair of engines.
    for (uint8_t loop = 0; loop < 2; ++loop)
        for (uint8_t index = 0; index <= 8; index += 2) {
            if (listed[loop].count(index)) continue;
            const tOptocoreDeviceRec& d = IOServices().OptocoreDevices[loop][index];
            // The device must be an engine with flag bit 0 set and bit 2 clear.
            if (d.DeviceCode != OptocoreEngineDevice || !(d.Flags & 0x01) || (d.Flags & 0x04)) continue;
            // The caption counts from 1: loop 0, index 2 becomes "Opto 1.3/4".
            found.push_back({"Opto " + std::to_string(loop + 1) + "." + std::to_string(index + 1) + "/" +
                                 std::to_string(index + 2),
                             OptocoreDeviceID(loop, index)});
        }

    // Candidates beyond the number of slots get no button.
    const int32_t shown = std::min<int32_t>(static_cast<int32_t>(found.size()), ChatRecipientSlots);
    for (int32_t i = 0; i < shown; ++i) {
        tPXButton32*& b = ConsoleButtons[static_cast<size_t>(i)];
        if (!b) {
            // The slots are filled in ascending order, so the previous one exists. With the first
            // at 40, the next two land at 129 and 218.
            const tPXButton32& previous = *ConsoleButtons[static_cast<size_t>(i - 1)];
            b = MakeButton(this, "ConsoleButton" + std::to_string(i + 1), "", previous.Left() + ButtonStep,
                           previous.Top(), previous.Width(), previous.Height(), true);
            b->SetAlignment(taCenter);
            b->OnChange = [this](TObject* S) { ConsoleButtonChange(S); };
        }
        b->SetCaption(found[static_cast<size_t>(i)].Caption);
        b->Tag = found[static_cast<size_t>(i)].Address;
        // The recipient choice is cleared, because the slot may now stand for another engine.
        b->SetValue(0);
        b->SetVisible(true);
    }
    TSizeConstraints limits = Constraints;
    // Room for the candidates plus what lies from the keyboard button to the right edge. With
    // three engines, a width of 720 and that button at 576, it is 40 + 222 + 144 = 406.
    limits.MinWidth = ConsoleButton->Left() + MinimumWidthPerEngine * static_cast<int32_t>(found.size()) + Width() -
                      KeyboardButton->Left();
    SetConstraints(limits);
    // Each slot is emptied before its button is freed, so no stale pointer is left behind.
    // Starting at 1 or above spares the first button.
    for (int32_t i = std::max(shown, 1); i < ChatRecipientSlots; ++i)
        if (tPXButton32* b = std::exchange(ConsoleButtons[static_cast<size_t>(i)], nullptr)) b->Free();
    // The first button is hidden instead of freed, which makes RecipientCount return 0.
    if (shown == 0) {
        ConsoleButton->SetCaption("");
        ConsoleButton->Tag = 0;
        ConsoleButton->SetValue(0);
        ConsoleButton->SetVisible(false);
        NoEnginesLabel->SetVisible(true);
    }
}

// Counts up to the first empty or hidden slot, so every index below the result can be dereferenced
// without a check.
int32_t TChatForm::RecipientCount() const {
    int32_t n = 0;
    while (n < ChatRecipientSlots && ConsoleButtons[static_cast<size_t>(n)] &&
           ConsoleButtons[static_cast<size_t>(n)]->Visible())
        ++n;
    return n;
}

// Gives, for example, "to FOH, MON: " when two buttons with those captions are lit. An empty
// result means that nobody is selected, and callers use it as that test.
std::string TChatForm::GetToString() const {
    std::string names;
    for (int32_t i = 0; i < RecipientCount(); ++i) {
        const tPXButton32& b = *ConsoleButtons[static_cast<size_t>(i)];
        if (b.Value() != 1) continue;
        if (!names.empty()) names += ", ";
        names += b.Caption();
    }
    return names.empty() ? std::string() : "to " + names + ": ";
}

// Adds no line break, so a bold name and the plain text after it share a line; the caller ends the
// line itself.
void TChatForm::AddText(const std::string& Text, TFontStyles Style, TColor Colour) {
    History->AppendRun({Text, Style, 0, Colour});
}

void TChatForm::ScrollHistory(int32_t Line) {
    History->ScrollLines(Line - History->TopLine());
    HistoryScrolled();
}

void TChatForm::HistoryScrolled() {
    const int32_t lines = History->LineCount();
    // The range never falls below one page: 30 lines with a page of 10 give a maximum of 29, and 3
    // lines give 9. It is set before the value, so that the new top line fits in it.
    Scroller->SetCurveMax(static_cast<float>(std::max(Scroller->PageSize(), lines) - 1));
    Scroller->SetValue(History->TopLine());
}

void TChatForm::EditorKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        Editor->SetText("");
        return;
    }
    if (Key != VK_RETURN) return;
    const std::string to = GetToString();
    std::string text = Editor->Text();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // With no recipient or no text, what was typed stays in the editor.
    if (to.empty() || text.empty()) return;
    text = text.substr(0, SentLength);
    for (int32_t i = 0; i < RecipientCount(); ++i) {
        const tPXButton32& b = *ConsoleButtons[static_cast<size_t>(i)];
        if (b.Value() != 1) continue;
        // Both engines of the pair.
        const auto address = static_cast<uint16_t>(b.Tag);
        // The tag holds the address of the first engine of the pair, and the next address is its
        // partner.
        SendEngineChatMessage(address, 1, text);
        SendEngineChatMessage(static_cast<uint16_t>(address + 1), 1, text);
    }
    // The message enters the history once, however many recipients it went to.
    AddText(to, fsBold, SentColour);
    AddText(text + "\r\n", 0, SentColour);
    ScrollHistory(std::max(0, History->LineCount() - Scroller->PageSize()));
    Editor->SetText("");
    // Marks the key as handled, so that Return does not also put a line break in the emptied
    // editor.
    Key = 0;
}

void TChatForm::ReceiveChat(uint16_t nPort, const std::string& aText) {
    // While a test runs, whatever arrives is taken for a test character and does not reach the
    // history.
    if (Timer1->Enabled()) {
        // The test's running character, checked instead of shown.
        const uint8_t got = aText.empty() ? 0 : static_cast<uint8_t>(aText[0]);
        // The field holds the last character received, so the next one is expected to follow it.
        // An empty message counts as 0 and is reported as a mismatch.
        testrxchar = NextTestChar(testrxchar);
        if (got != testrxchar) {
            CallMessageProc("Received " + std::to_string(got) + ", expected " + std::to_string(testrxchar));
            KPXState().LogKPXMessages = false;
        }
        // Carries on from what really came, so one gap is reported once. After 40, a 43 is
        // reported against 41, and 44 is expected next.
        testrxchar = got;
        return;
    }
    Show();
    BringToFront();
    std::string sender = "Unknown";
    for (int32_t i = 0; i < RecipientCount(); ++i) {
        const tPXButton32& b = *ConsoleButtons[static_cast<size_t>(i)];
        // Either engine of a pair may answer: a button with tag 130 matches ports 130 and 131. It
        // need not be lit.
        if (b.Tag == nPort || b.Tag == (nPort ^ 1)) {
            sender = b.Caption();
            break;
        }
    }
    AddText(sender + ": ", fsBold, ReceivedColour);
    AddText(aText + "\r\n", 0, ReceivedColour);
    ScrollHistory(std::max(0, History->LineCount() - Scroller->PageSize()));
}

void TChatForm::KeyboardButtonChange(TObject*) {
    if (KeyboardButton->Value() == 0) {
        CloseKeyPad();
        return;
    }
    // Without a recipient there is nobody to type to, so the button springs back and no keypad
    // opens.
    if (GetToString().empty()) {
        KeyboardButton->SetValue(0);
        return;
    }
    if (KeyPad) return;
    // The mode is shared by all keypads. It is set to 1 just for this call and then put back, so
    // keypads opened elsewhere keep theirs.
    const uint8_t mode = KeyPadGlobals().KeyPadMode;
    KeyPadGlobals().KeyPadMode = 1;
    KeyPad = ShowKeyPadForm(this, Editor);
    KeyPadGlobals().KeyPadMode = mode;
    // Lets the keypad clear this field when it goes; the destructor takes the address back if the
    // panel goes first.
    if (KeyPad) KeyPad->SetVarPointer(&KeyPad);
}

void TChatForm::CloseKeyPad() {
    KeyboardButton->SetValue(0);
    CloseHeldKeyPad(KeyPad);
}

void TChatForm::ClearButtonChange(TObject*) {
    History->Clear();
    // The scroller still has the range of the old text and has to be set again.
    HistoryScrolled();
}

void TChatForm::ConsoleButtonChange(TObject*) {
    if (Editor->CanFocus()) Editor->SetFocus();
}

// Moves by the difference, so when HistoryScrolled sets the scroller to the top line already
// shown, the move is 0 and the two do not chase each other.
void TChatForm::ScrollerChange(TObject*) { History->ScrollLines(Scroller->Value() - History->TopLine()); }

void TChatForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
    if (State != tsTouch || !Editor->BoundsRect().Contains(TPoint{X, Y})) return;
    if (Editor->CanFocus()) Editor->SetFocus();
    // Brings open keypads back above the panel, which the touch may have raised over them. Empty
    // entries in the list are skipped.
    for (TKeyPadForm* pad : KeyPadGlobals().KeyPads)
        if (pad) pad->BringToFront();
}

void TChatForm::ChatTestButtonChange(TObject*) {
    Timer1->SetEnabled(ChatTestButton->Value() != 0);
    // Sending starts at 32. The receiving side starts one lower, at 31, so that the first
    // character it expects is 32 as well.
    testtxchar = 32;
    testrxchar = 31;
}

void TChatForm::Timer1Timer(TObject*) {
    for (int32_t i = 0; i < RecipientCount(); ++i) {
        const tPXButton32& b = *ConsoleButtons[static_cast<size_t>(i)];
        // One character goes to the tag's own address, without the partner that EditorKeyDown also
        // serves.
        if (b.Value() == 1) SendEngineChatMessage(static_cast<uint16_t>(b.Tag), 1, std::string(1, static_cast<char>(testtxchar)));
    }
    // Advanced once per tick, after the loop, so all lit recipients get the same character.
    testtxchar = NextTestChar(testtxchar);
}

void TChatForm::CloseButtonChange(TObject*) {
    BringToFront();
    if (CloseButton) CloseButton->SetValue(0);
    // Goes through the command so that the panel is also hidden on the mirrored stations.
    ChatPanelCommand(0, 0, true);
}

} // namespace zx
