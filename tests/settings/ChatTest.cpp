// The chat panel wired as the program is: its recipients from the rack table and the Optocore
// loops, lines sent as engine chat messages to an engine peer on 127.0.0.1, received lines from
// the engine receive path, the test mode and its panel command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "links/Optocore.h"
#include "links/ServiceLinkCalls.h"
#include "platform/Timers.h"
#include "platform/widgets/Input.h"
#include "settings/Options.h"
#include "settings/forms/ChatForm.h"
#include "tests/MessageLines.h"
#include "tests/links/EngineLinkTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"

namespace zx::test_ChatTest {

namespace {

using namespace zx::mainunittest;

// Builds a known set of chat engines by hand, opens the panel over them and checks whom it offers,
// what it sends and what it shows. SetUp writes the rack table and the loop devices before the
// panel opens, because the panel lists its recipients then; a later change needs
// BuildConsoleButtons. The derived fixture adds an engine peer, so that the bytes really sent can
// be read back. Received lines come in through ServiceLinkCalls or straight into the form.
class Chat : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        // Loaded before the tables are filled: the session brings rack 4, and the entries below
        // are added to it.
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        // Settles which loop entry is this console itself. With ID 0 it is loops[0][0], which must
        // not be offered as a recipient.
        OptionValues().OptocoreID = 0;
        // Besides the session's rack 4 (address 7), two chat engines in the rack table, one of
        // them on the first loop (address 130).
        RackTable().Racks[5].Kind = 26;
        RackTable().Racks[5].PortCode = 130;
        RackTable().Racks[6].Kind = 30;
        RackTable().Racks[6].PortCode = 9;
        auto& loops = IOServices().OptocoreDevices;
        // Six devices go in and two become recipients, loops[0][4] and loops[1][8]. The others are
        // each there for one reason to be left out.
        loops[0][0] = Engine(1);        // this console's own device
        loops[0][2] = Engine(1);        // the rack's, listed already
        loops[0][4] = Engine(1);
        loops[0][6] = Engine(1 | 4);    // on standby
        loops[1][8] = Engine(1);
        loops[1][3] = Engine(1);        // odd indexes are the pairs' second engines
    }
    void TearDown() override {
        if (TChatForm* f = ChatForm()) f->Free();
        MainFormFixture::TearDown();
    }
    // Makes a device the panel takes for a chat engine. Flags of 1 get it listed, while 1 | 4 = 5
    // marks one on standby, which is left out.
    static tOptocoreDeviceRec Engine(uint8_t Flags) {
        tOptocoreDeviceRec d;
        d.DeviceCode = 65;
        d.Flags = Flags;
        return d;
    }
    // Joins caption and Tag, so that one comparison covers the name shown and the address a line
    // goes to, as in a rack's name followed by "@130".
    static std::vector<std::string> Captions(const TChatForm& F) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < F.RecipientCount(); ++i)
            out.push_back(F.ConsoleButtons[size_t(i)]->Caption() + "@" + std::to_string(F.ConsoleButtons[size_t(i)]->Tag));
        return out;
    }
    static void Tap(TForm& F, const TControl& C) {
        const TPoint at{C.ClientOrigin().X - F.ClientOrigin().X + C.Width() / 2,
                        C.ClientOrigin().Y - F.ClientOrigin().Y + C.Height() / 2};
        SimulateTouch(F, TTouchAction::Down, at.X, at.Y);
        SimulateTouch(F, TTouchAction::Up, at.X, at.Y);
        Application().ProcessMessages();
    }
    static TChatForm& Open() {
        CommandList().Execute(ChatCommandSection, 0, 0, 1, false);
        EXPECT_NE(ChatForm(), nullptr);
        return *ChatForm();
    }
    // Drops the empty lines at the end, so that a cleared history compares equal to an empty list.
    static std::vector<std::string> HistoryLines(const TChatForm& F) {
        std::vector<std::string> lines = F.History->Lines();
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
};

TEST_F(Chat, TheRecipientsAreTheChatEnginesOfTheRacksAndTheLoops) {
    TChatForm& f = Open();
    const std::string r4 = Console()->GetRackNumberName(4), r5 = Console()->GetRackNumberName(5),
                      r6 = Console()->GetRackNumberName(6);
    // Racks come first in table order, then the loops. Rack 5 appears once, though loops[0][2] is
    // the same engine. Loop captions count from 1 and name both engines of the pair: indexes 0 and
    // 4 give "1.5/6", and 1 and 8 give "2.9/10".
    EXPECT_EQ(Captions(f), (std::vector<std::string>{r4 + "@7", r5 + "@130", r6 + "@9",
                                                     "Opto 1.5/6@" + std::to_string(OptocoreDeviceID(0, 4)),
                                                     "Opto 2.9/10@" + std::to_string(OptocoreDeviceID(1, 8))}));
    EXPECT_FALSE(f.NoEnginesLabel->Visible());
    // Slots after the first are copies, 89 pixels apart.
    EXPECT_EQ(f.ConsoleButtons[1]->Left(), f.ConsoleButton->Left() + 89);
    EXPECT_EQ(f.ConsoleButtons[3]->Left(), f.ConsoleButton->Left() + 3 * 89);

    RackTable().Racks[4].Kind = 0;
    RackTable().Racks[5].Kind = 0;
    RackTable().Racks[6].Kind = 0;
    IOServices().OptocoreDevices = {};
    // The tables were emptied behind the panel's back, so the buttons have to be built again.
    f.BuildConsoleButtons();
    EXPECT_EQ(f.RecipientCount(), 0);
    // The first button is the original the others are copied from, so it is hidden and kept, while
    // the copies go and leave null in their slots.
    EXPECT_FALSE(f.ConsoleButton->Visible());
    EXPECT_TRUE(f.NoEnginesLabel->Visible());
    EXPECT_EQ(f.NoEnginesLabel->Caption(), "there are no other engines connected to chat with");
    EXPECT_EQ(f.ConsoleButtons[1], nullptr);
}

// The engine peer on 127.0.0.1, used inside the panel's fixture.
struct tEngineLink : testsupport::tEngineFixture {
    // The base is itself a test fixture, and googletest leaves TestBody pure virtual. An empty
    // body lets it be created as a plain member, whose SetUp and TearDown the owner has to call.
    void TestBody() override {}
};

class ChatOnTheEngine : public Chat {
protected:
    void SetUp() override {
        Chat::SetUp();
        Link.SetUp();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, so the panel's fixture is there for as long as
        // the link is.
        Link.TearDown();
        Chat::TearDown();
    }
    tEngineLink Link;
};

TEST_F(ChatOnTheEngine, ALineGoesToBothEnginesOfEachRecipientAndIntoTheHistory) {
    TChatForm& f = Open();
    // Enter without a recipient sends nothing.
    f.Editor->SetText("hello");
    SimulateKey(*f.Editor, VK_RETURN);
    EXPECT_TRUE(HistoryLines(f).empty());
    Tap(f, *f.ConsoleButtons[0]);
    Tap(f, *f.ConsoleButtons[1]);
    EXPECT_EQ(f.GetToString(), "to " + f.ConsoleButtons[0]->Caption() + ", " + f.ConsoleButtons[1]->Caption() + ": ");
    f.Editor->SetText("hello");
    SimulateKey(*f.Editor, VK_RETURN);
    // Two recipients make four messages: each address gets one and so does the next address, its
    // partner, giving 7 and 8, then 130 and 131. The bytes are "hello" in hexadecimal ASCII.
    EXPECT_EQ(Link.EngineChats(4), (std::vector<std::string>{"7 1: 68 65 6c 6c 6f", "8 1: 68 65 6c 6c 6f",
                                                              "130 1: 68 65 6c 6c 6f", "131 1: 68 65 6c 6c 6f"}));
    EXPECT_EQ(f.Editor->Text(), "");
    ASSERT_EQ(HistoryLines(f), (std::vector<std::string>{f.GetToString() + "hello"}));
    // The line is made of two runs, the bold list of recipients and the plain text in black.
    const std::vector<TRichRun> runs = f.History->LineRuns(0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Style, fsBold);
    EXPECT_EQ(runs[1].Style, 0);
    EXPECT_EQ(runs[1].Colour, clBlack);

    // A long line is cut to 255 characters, and the engine message to 224.
    f.ConsoleButtons[1]->SetValue(0);
    f.Editor->SetText(std::string(300, 'x'));
    SimulateKey(*f.Editor, VK_RETURN);
    const std::vector<std::string> long_ = Link.EngineChats(2);
    ASSERT_EQ(long_.size(), 2u);
    // Each character shows as two hex digits with a space between, so 224 of them take 224 * 3 - 1
    // = 671 places, and with the 5 of "7 1: " the line is 676 long.
    EXPECT_EQ(long_[0].size(), std::string("7 1: ").size() + 224 * 3 - 1);
    // The history keeps 255 characters, 31 more than the engines were sent.
    EXPECT_EQ(HistoryLines(f).back(), f.GetToString() + std::string(255, 'x'));
    // Escape empties the editor.
    f.Editor->SetText("draft");
    SimulateKey(*f.Editor, VK_ESCAPE);
    EXPECT_EQ(f.Editor->Text(), "");
}

TEST_F(Chat, AReceivedLineShowsThePanelAndNamesItsSenderOrItsPartner) {
    WireProgram();
    // Address 131 is in no table. It is the partner of rack 5's 130, so the line carries that
    // rack's name. The panel was not open, and the line itself brings it up.
    ServiceLinkCalls().ReceiveChat(131, "hi there");
    ASSERT_NE(ChatForm(), nullptr);
    TChatForm& f = *ChatForm();
    EXPECT_TRUE(f.VisibleFlag());
    // Neither a listed address nor the partner of one, so the sender shows as "Unknown", and the
    // line is still kept.
    ServiceLinkCalls().ReceiveChat(99, "who?");
    const std::string r5 = Console()->GetRackNumberName(5);
    EXPECT_EQ(HistoryLines(f), (std::vector<std::string>{r5 + ": hi there", "Unknown: who?"}));
    const std::vector<TRichRun> runs = f.History->LineRuns(0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Style, fsBold);
    // Name and text are both blue in a received line, which sets it apart from a sent one with its
    // black text.
    EXPECT_EQ(runs[0].Colour, clBlue);
    EXPECT_EQ(runs[1].Colour, clBlue);
    Tap(f, *f.ClearButton);
    EXPECT_TRUE(HistoryLines(f).empty());
}

TEST_F(ChatOnTheEngine, TheTestModeSendsARunningCharacterAndChecksWhatComesBack) {
    OptionValues().DiagnosticsOption = true;
    TChatForm& f = Open();
    ASSERT_TRUE(f.ChatTestButton->Visible());
    Tap(f, *f.ConsoleButtons[1]);
    Tap(f, *f.ChatTestButton);
    ASSERT_TRUE(f.Timer1->Enabled());
    // Fired by hand, so the test neither waits for the interval nor depends on it.
    f.Timer1->Fire();
    f.Timer1->Fire();
    // The running character starts at the space, 20 hex, and goes up by one for each fire. It goes
    // to 130 alone, where a typed line would also go to 131.
    EXPECT_EQ(Link.EngineChats(2), (std::vector<std::string>{"130 1: 20", "130 1: 21"}));
    testsupport::tMessageLines lines;
    // Stands for a last received character of 40, so 41 is due next. The "!" is 33, which is
    // reported and then becomes the new last character, so the check goes on from there.
    f.testrxchar = 40;
    f.ReceiveChat(130, "!");
    EXPECT_EQ(lines.Lines, (std::vector<std::string>{"Received 33, expected 41"}));
    EXPECT_EQ(f.testrxchar, 33);
    // Characters of the test mode are checked and not shown, so they do not fill the history.
    EXPECT_TRUE(HistoryLines(f).empty());
    Tap(f, *f.ChatTestButton);
    EXPECT_FALSE(f.Timer1->Enabled());
}

TEST_F(Chat, ThePanelCommandShowsHidesAndToggles) {
    CommandList().Execute(ChatCommandSection, 0, 0, -1, false);
    ASSERT_NE(ChatForm(), nullptr);
    EXPECT_TRUE(ChatForm()->VisibleFlag());
    CommandList().Execute(ChatCommandSection, 0, 0, -1, false);
    EXPECT_FALSE(ChatForm()->VisibleFlag());
    // The value 2 shows a hidden panel, just as 1 opens one; -1 toggles and 0 hides.
    CommandList().Execute(ChatCommandSection, 0, 0, 2, false);
    EXPECT_TRUE(ChatForm()->VisibleFlag());
    CommandList().Execute(ChatCommandSection, 0, 0, 0, false);
    EXPECT_FALSE(ChatForm()->VisibleFlag());
    // Hidden, the panel is kept with its history.
    EXPECT_NE(ChatForm(), nullptr);
}

} // namespace
} // namespace zx::test_ChatTest
