/*
 * Exercises the command registry behind CommandList() and, in one test, the list of stored
 * relative offsets. Most tests register commands under an ID and SubID pair with a recording
 * handler, run them through Execute or ExecuteText, and compare what the handlers and the
 * subscribers of Executed collected. The registry is shared state, so the fixture resets all units
 * around each of its tests; without that, counts and positions would depend on which tests ran
 * before.
 */
#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "foundation/RelativeChanges.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_CommandManagerTest {

namespace {

using namespace zx;

class CommandManager : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllUnits();
    }
    // Handlers registered by the tests capture locals of the test body by reference. Those locals
    // are gone by now, so the registrations must not live on into a later test.
    void TearDown() override {
        ResetAllUnits();
    }
};

TEST_F(CommandManager, RegistryIsOrderedByIDThenSubID) {
    auto& list = CommandList();
    EXPECT_EQ(list.Description.str(), "CommandList");
    // Registered out of order on purpose: 600/4, 600/2, 1/9 must come back as 1/9, 600/2, 600/4.
    list.CreateItem(600, 4, "Options 4", 1, nullptr, 0, 1);
    list.CreateItem(600, 2, "Options 2", 1, nullptr, 0, 1);
    list.CreateItem(1, 9, "One nine", 1, nullptr, 0, 1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Command(0)->ID, 1);
    EXPECT_EQ(list.Command(1)->SubID, 2);
    EXPECT_EQ(list.Command(2)->SubID, 4);
    // Valid positions run from 0 to Count() - 1. One step past either end answers null, so a
    // caller has to check the pointer before using it.
    EXPECT_EQ(list.Command(3), nullptr);
    EXPECT_EQ(list.Command(-1), nullptr);
    // Find needs an exact pair. 600/3 lies between two registered commands and still finds
    // neither.
    EXPECT_EQ(list.Find(600, 3), nullptr);
    // A second registration of a pair is found instead of the first.
    list.CreateItem(600, 2, "Newer", 1, nullptr, 0, 1);
    EXPECT_EQ(list.Find(600, 2)->Description.str(), "Newer");
}

TEST_F(CommandManager, RecordsTakeTheirKindFromTheRegistration) {
    auto& list = CommandList();
    // Descriptions and value names are cut, not refused: 40 characters go in and 31 remain.
    auto* a = list.CreateItem(5, 1, std::string(40, 'd'), 3, nullptr, -1, -1, {std::string(40, 'n')});
    EXPECT_EQ(a->DataType, 4);
    EXPECT_FALSE(a->MacroHidden);
    EXPECT_EQ(a->Description.size(), 31u);
    EXPECT_EQ(a->ValueNames.at(0).size(), 31u);
    // Same group and range as the item above, yet DataType is 0 and not 4: the registering method
    // decides the kind.
    auto* h = list.CreateHiddenItem(5, 2, "Hidden", 3, nullptr, -1, -1);
    EXPECT_EQ(h->DataType, 0);
    EXPECT_TRUE(h->MacroHidden);
    auto* s = list.CreateStringItem(5, 3, "Session/Filename/?", 3, nullptr);
    EXPECT_EQ(s->DataType, 4);
    EXPECT_TRUE(s->MacroHidden);
    // CreateStringItem takes no range and leaves 0 to 0, unlike CreateTextItem, whose records
    // start at -1.
    EXPECT_EQ(s->MinValue, 0);
    EXPECT_EQ(s->MaxValue, 0);
}

TEST_F(CommandManager, ExecutePassesTheValueUnchangedAndNotifiesEditorsOfMacroGroups) {
    auto& list = CommandList();
    struct Call {
        uint16_t Sub;
        int32_t Index, Value;
        bool Net;
    };
    std::vector<Call> calls;
    auto proc = [&](tCommandList* sender, uint16_t id, int32_t index, int32_t value, bool net) {
        EXPECT_EQ(sender, &CommandList());
        calls.push_back({id, index, value, net});
    };
    list.CreateItem(600, 7, "Switch", 205, proc, 0, 1, {"Off", "On"});
    list.CreateItem(600, 8, "Level", 206, proc, -10, 10);
    list.CreateItem(600, 9, "Free", 1, proc, -1, -1);
    // Two editors capture what a command of a macro group did.
    std::vector<std::string> captured;
    // The subscriber copies the pointer who, because that parameter ends when this lambda returns
    // while the subscriber is called later. The list captured outlives the calls and is taken by
    // reference.
    auto capture = [&](const char* who) {
        return list.Executed.Subscribe([&captured, who](const tCommandExecution& e) {
            captured.push_back(std::string(who) + " " + std::to_string(e.Command.SubID) + " " +
                               std::to_string(e.Index) + " " + std::to_string(e.Value));
        });
    };
    // Subscribed in this order, which is also the order in which the two lines for one command
    // appear in captured.
    tSubscription macroEditor = capture("macro"), encoderEditor = capture("encoder");

    list.Execute(600, 7, 3, -1, true);    // -1 is a toggle for switch commands
    // -50 is below the registered minimum of -10 and still reaches the handler as it is. The range
    // is not enforced by Execute, so a handler has to check it itself.
    list.Execute(600, 8, 0, -50, false);
    list.Execute(600, 9, 0, 123456, false);
    list.Execute(600, 10, 0, 1, false);   // never registered: nothing happens
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Sub, 7);
    EXPECT_EQ(calls[0].Index, 3);
    EXPECT_EQ(calls[0].Value, -1);
    EXPECT_TRUE(calls[0].Net);
    EXPECT_EQ(calls[1].Value, -50);
    EXPECT_EQ(calls[2].Value, 123456);
    // Groups 205 and 1 reach both editors; 206 none.
    EXPECT_EQ(captured, (std::vector<std::string>{"macro 7 3 -1", "encoder 7 3 -1", "macro 9 0 123456",
                                                  "encoder 9 0 123456"}));
}

TEST_F(CommandManager, ListingLines) {
    tCommandRec r;
    r.ID = 600;
    r.SubID = 2;
    r.Description = "Talk";
    r.MinValue = 0;
    r.MaxValue = 1;
    r.ValueNames = {string30("Off"), string30("On")};
    EXPECT_EQ(tCommandList::CommandToString(r),
              "    600        2  Talk                                   int      0      1  (Off, On) ");
    // With both limits at -1, DataType 4 and a single value name, the line ends after the type
    // word and shows neither range nor names.
    r.MinValue = r.MaxValue = -1;
    r.DataType = 4;
    r.ValueNames = {string30("Only")};
    EXPECT_EQ(tCommandList::CommandToString(r), "    600        2  Talk                                string ");
}

TEST_F(CommandManager, ListCommandsGroupsByMainID) {
    auto& list = CommandList();
    list.CreateItem(600, 1, "A", 1, nullptr, -1, -1);
    list.CreateItem(600, 2, "B", 1, nullptr, -1, -1);
    list.CreateItem(700, 1, "C", 1, nullptr, -1, -1);
    std::vector<std::string> lines;
    SetMessageProc([&](const std::string& s) { lines.push_back(s); });
    list.ListCommands();
    // Two lines come first, then a blank line and the commands for each main ID: 2 + (1 + 2) + (1
    // + 1) = 7.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3].substr(0, 7), "    600");
    // The second command of a main ID leaves the ID column blank.
    EXPECT_EQ(lines[4].substr(0, 7), "       ");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6].substr(0, 7), "    700");
}

TEST(RelativeChanges, KeyedWithoutChannelTypeInSignedOrder) {
    tRelativeChangesList list;
    EXPECT_EQ(list.Description.str(), "RelativeChanges");
    tControlID a{1, 12, 0, 5, 1}, b{1, 12, 0, 5, 2};
    // An offset that was never stored reads as 0 and is no error.
    EXPECT_EQ(list.GetOffset(a), 0.0f);
    list.StoreOffset(a, 1.5f);
    list.StoreOffset(b, -2.0f);   // differs only in channel type: same item
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetOffset(a), -2.0f);
    tControlID high{1, 12, 0, 200, 1};   // channel byte 200 makes a negative key
    list.StoreOffset(high, 3.0f);
    // The negative key sorts before the key of a, so the item stored last sits at position 0.
    EXPECT_EQ(list[0]->Offset, 3.0f);
    EXPECT_EQ(list.GetOffset(high), 3.0f);
}

TEST_F(CommandManager, TextCommandsTakeTheirTextAndNumericOnesIgnoreIt) {
    auto& list = CommandList();
    std::vector<std::string> calls;
    auto text = [&](tCommandList*, uint16_t sub, int32_t index, const std::string& t, bool net) {
        calls.push_back(std::to_string(sub) + " " + std::to_string(index) + " " + t + (net ? " net" : ""));
    };
    auto* offered = list.CreateTextItem(114, 1, "Text", 203, text);
    EXPECT_EQ(offered->DataType, 4);
    EXPECT_FALSE(offered->MacroHidden);
    EXPECT_EQ(offered->MinValue, -1);
    auto* hidden = list.CreateHiddenTextItem(1861, 3, "Rename", 0, text);
    EXPECT_TRUE(hidden->MacroHidden);
    std::vector<int32_t> numbers;
    list.CreateItem(1861, 4, "Number", 0, [&](tCommandList*, uint16_t, int32_t, int32_t v, bool) { numbers.push_back(v); },
                    0, 9);
    std::vector<std::string> captured;
    tSubscription editor =
        list.Executed.Subscribe([&](const tCommandExecution& e) { captured.push_back(e.Command.Description.str()); });

    // The line break inside the text must arrive untouched, and the net flag shows up as the "
    // net" suffix.
    list.ExecuteText(114, 1, 2, "notes\r\nline", true);
    // An empty text is still a call. The recorded "3 0 " ends in a blank because nothing follows
    // it.
    list.ExecuteText(1861, 3, 0, "", false);
    list.ExecuteText(1861, 4, 0, "not a number", false);   // no text handler: nothing
    list.ExecuteText(1861, 9, 0, "unknown", false);
    list.Execute(114, 1, 0, 5, false);                     // no numeric handler: nothing
    EXPECT_EQ(calls, (std::vector<std::string>{"1 2 notes\r\nline net", "3 0 "}));
    EXPECT_TRUE(numbers.empty());
    // The rename ran as well, but its group 0 is not reported to subscribers. The call to 114/1
    // that found no numeric handler is not reported either, although its group 203 is.
    EXPECT_EQ(captured, std::vector<std::string>{"Text"});
}

TEST_F(CommandManager, CommandsAHandlerRunsKeepTheSourceAndTheSourceEndsWithItsScope) {
    tCommandList& list = CommandList();
    std::vector<tCommandSource> seen;
    list.CreateItem(900, 1, "Inner", 0, [&](tCommandList*, uint16_t, int32_t, int32_t, bool) {
        seen.push_back(CurrentCommandSource());
    }, 0, 1);
    list.CreateItem(900, 0, "Outer", 0, [&](tCommandList* L, uint16_t, int32_t, int32_t, bool) {
        seen.push_back(CurrentCommandSource());
        // Runs a second command while the first is still executing. The inner handler must see the
        // source of the outer call, not Local.
        L->Execute(900, 1, 0, 0, false);
    }, 0, 1);
    {
        // The scopes nest: OSC hides Peer until the inner block closes, then Peer applies again,
        // and after the outer block the source is back to Local.
        const tCommandSourceScope peer(tCommandSource::Peer);
        {
            const tCommandSourceScope osc(tCommandSource::OSC);
            list.Execute(900, 0, 0, 0, false);
        }
        list.Execute(900, 1, 0, 0, false);
    }
    list.Execute(900, 1, 0, 0, false);
    // Three calls give four entries, since the outer command records OSC and then runs the inner
    // one, which records OSC again.
    EXPECT_EQ(seen, (std::vector<tCommandSource>{tCommandSource::OSC, tCommandSource::OSC, tCommandSource::Peer,
                                                 tCommandSource::Local}));
}

}  // namespace

}  // namespace zx::test_CommandManagerTest
