// The socket detail area's captions and name rules, and the names of an auto-named run.
#include <gtest/gtest.h>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/SocketMap.h"
#include "io/IOKinds.h"
#include "io/SocketNaming.h"
#include "platform/Exceptions.h"
#include "tests/foundation/TreeTestSupport.h"

namespace zx::test_SocketNamingTest {

namespace {

TEST(SocketNaming, SecondSampleRateCaptionFollowsTheRackKind) {
    const struct {
        uint8_t Kind;
        const char* Caption;
    } cases[] = {{0, "32 kHz"}, {1, "32 kHz"}, {2, "96 kHz"},  {3, "32 kHz"},  {4, "32 kHz"}, {5, "96 kHz"},
                 {6, "96 kHz"}, {7, "32 kHz"}, {9, "32 kHz"}, {10, "96 kHz"}, {11, "32 kHz"}, {51, "32 kHz"}};
    for (const auto& c : cases) EXPECT_EQ(SecondSampleRateCaption(c.Kind), c.Caption) << int(c.Kind);
}

TEST(SocketNaming, RenamingIsClosedForTypelessAndForeignNamedInputs) {
    const struct {
        uint8_t Type;
        bool Input, Renamable;
    } cases[] = {{0, true, false},  {0, false, false}, {1, true, true},   {28, true, false},
                 {28, false, true}, {34, true, false}, {34, false, true}, {33, true, true}};
    for (const auto& c : cases)
        EXPECT_EQ(SocketRenamable(c.Type, c.Input), c.Renamable) << int(c.Type) << (c.Input ? " in" : " out");
}

TEST(SocketNaming, AutoNameCountRunsToTheEndOfTheGroup) {
    EXPECT_EQ(AutoNameMaxCount(8, 1), 8);
    EXPECT_EQ(AutoNameMaxCount(8, 6), 3);
    EXPECT_EQ(AutoNameMaxCount(8, 8), 1);
    EXPECT_EQ(AutoNameMaxCount(0, 1), 1);   // an empty group still allows the one socket
}

TEST(SocketNaming, BaseAndFirstNumberOfATitle) {
    const struct {
        const char* Title;
        const char* Base;
        int32_t First;
    } cases[] = {{"Vox 3", "Vox ", 3},  {"Drums", "Drums ", 1},     {"Kick12", "Kick ", 12}, {"", "", 1},
                 {"7", "", 7},          {"Gtr  2", "Gtr  ", 2},     {"A 0", "A ", 0},
                 // ten digits: only the last nine are the number
                 {"X 1234567890", "X 1 ", 234567890}};
    for (const auto& c : cases) {
        const tAutoNameBase b = AutoNameBaseOf(c.Title);
        EXPECT_EQ(b.Base, c.Base) << c.Title;
        EXPECT_EQ(b.First, c.First) << c.Title;
    }
}

std::vector<tAutoNameSocket> Sockets(uint16_t FirstID, std::vector<uint8_t> Types) {
    std::vector<tAutoNameSocket> r;
    for (size_t i = 0; i < Types.size(); ++i) r.push_back({static_cast<uint16_t>(FirstID + i), Types[i]});
    return r;
}

TEST(SocketNaming, AutoNamedRunsCountOnFromTheTitle) {
    const uint16_t id = RackCardSocketID(1, 1, 2);
    const auto run = Sockets(id, {1, 1, 1, 1, 1, 1});
    EXPECT_EQ(AutoNameRun("Vox 3", run, 4),
              (std::vector<tSocketNewName>{{id, "Vox 3"}, {uint16_t(id + 1), "Vox 4"}, {uint16_t(id + 2), "Vox 5"},
                                           {uint16_t(id + 3), "Vox 6"}}));
    EXPECT_EQ(AutoNameRun("Drums", run, 4),
              (std::vector<tSocketNewName>{{id, "Drums 1"}, {uint16_t(id + 1), "Drums 2"},
                                           {uint16_t(id + 2), "Drums 3"}, {uint16_t(id + 3), "Drums 4"}}));
    // The run stops at the end of the group however large the count.
    EXPECT_EQ(AutoNameRun("A", Sockets(id, {1, 1}), 5).size(), 2u);
    EXPECT_TRUE(AutoNameRun("A", run, 0).empty());
    EXPECT_TRUE(AutoNameRun("A", {}, 3).empty());
}

TEST(SocketNaming, ASocketWithoutTypeKeepsItsNameButUsesItsNumber) {
    const uint16_t id = RackCardSocketID(2, 3, 0);
    EXPECT_EQ(AutoNameRun("Ch 1", Sockets(id, {1, 0, 1}), 3),
              (std::vector<tSocketNewName>{{id, "Ch 1"}, {uint16_t(id + 2), "Ch 3"}}));
}

TEST(SocketNaming, PairedSocketsNameBothSidesWithOneNumberPerPair) {
    // Input sockets 0..3 of a card; their outputs lie 50 ports up.
    const uint16_t in = RackCardSocketID(1, 2, 0);
    const uint16_t out = static_cast<uint16_t>(in + 50 * 256);
    EXPECT_EQ(AutoNameRun("Link", Sockets(in, {28, 28, 28, 28, 28, 28}), 2),
              (std::vector<tSocketNewName>{{in, "Link 1"},
                                           {out, "Link 1"},
                                           {uint16_t(in + 1), "Link 1"},
                                           {uint16_t(out + 1), "Link 1"},
                                           {uint16_t(in + 2), "Link 2"},
                                           {uint16_t(out + 2), "Link 2"},
                                           {uint16_t(in + 3), "Link 2"},
                                           {uint16_t(out + 3), "Link 2"}}));
    // Named from the output side, the partners are the inputs.
    EXPECT_EQ(AutoNameRun("L 5", Sockets(out, {28, 28}), 1),
              (std::vector<tSocketNewName>{{out, "L 5"}, {in, "L 5"}, {uint16_t(out + 1), "L 5"}, {uint16_t(in + 1), "L 5"}}));
}

class SocketNamingConsole : public treetest::TreeFixture {
protected:
    static constexpr int32_t kRack = 2;
    // Rack 2 with Types[c] on input card c + 1; its sockets filed on the console.
    tConsole& Build(std::vector<uint8_t> Types) {
        tConsole& c = Create(14, treetest::SmallRec());
        tRackRec& r = Rack(kRack);
        r.Kind = 2;
        r.StreamCode = 56;
        r.PortCode = 5;
        r.ConnectMode = 2;
        for (size_t i = 0; i < Types.size(); ++i) {
            r.Card(static_cast<int32_t>(i) + 1).CardType = Types[i];
            r.Card(static_cast<int32_t>(i) + 9).CardType = Types[i];
        }
        AddSocketPort(c, kRack);
        return c;
    }
    static tChannel& Socket(tConsole& c, int32_t Card, int32_t Index) {
        tChannel* ch = c.FindChannelID(RackCardSocketID(kRack, Card, Index));
        EXPECT_NE(ch, nullptr) << Card << "/" << Index;
        return *ch;
    }
    static std::string Title(tConsole& c, int32_t Card, int32_t Index) {
        return Socket(c, Card, Index).DataRec.Title.str();
    }
};

TEST_F(SocketNamingConsole, TheRunRenamesTheSocketChannelsFromTheTitledOne) {
    tConsole& c = Build({1, 1});
    const std::string before = Title(c, 1, 1);
    SetChannelName(Socket(c, 1, 2), "Vox 3");
    EXPECT_EQ(AutoNameSockets(Socket(c, 1, 2), 4), 4);
    EXPECT_EQ(Title(c, 1, 1), before);   // the run starts at the titled socket
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Title(c, 1, 2 + i), "Vox " + std::to_string(3 + i));
    EXPECT_NE(Title(c, 1, 6), "Vox 7");
}

TEST_F(SocketNamingConsole, PairedSocketsNameTheirOutputsToo) {
    tConsole& c = Build({PairedSocketType});
    SetChannelName(Socket(c, 1, 0), "Link");
    AutoNameSockets(Socket(c, 1, 0), 2);
    const char* expected[] = {"Link 1", "Link 1", "Link 2", "Link 2"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Title(c, 1, i), expected[i]) << i;
        EXPECT_EQ(Title(c, 9, i), expected[i]) << i;
    }
}

TEST_F(SocketNamingConsole, TheDetailControlsFollowTheRackKindAndCard) {
    // Controls shown for socket 1 of the first input card and the sample-rate buttons (0..7)
    // of socket 1 of the first output card (inputs have none), by rack kind and card type;
    // the gain only in line check mode.
    const struct {
        uint8_t Kind, Type;
        const char* Shown;         // out of line check
        const char* ShownInCheck;  // in line check
        const char* RateButtons;
    } cases[] = {
        {1, 2, "129 131", "129 131 134", ""},
        {8, 2, "", "", ""},                       // a two-part box offers no socket controls
        {1, 3, "", "", "0123"},
        {1, 7, "132", "132", "01234567"},
        {23, 7, "", "", ""},                      // no rates nor pads on this kind
        {1, 10, "132", "132 134", ""},         // the AES42 pads are buttons of their own
        {2, 1, "144", "144", ""},
        {1, 34, "", "", ""},                      // 152 is not a detail control
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatText("kind %d type %d", c.Kind, c.Type));
        ResetAllUnits();
        tConsole& con = Build({c.Type});
        Rack(kRack).Kind = c.Kind;
        const uint16_t id = Socket(con, 1, 0).DataRec.ID;
        std::string shown, inCheck, rates;
        for (int32_t code = 128; code < 256; ++code) {
            const auto add = [code](std::string& s) { s.append(s.empty() ? "" : " ").append(std::to_string(code)); };
            if (SocketDetailControlShown(id, static_cast<uint8_t>(code), false)) add(shown);
            if (SocketDetailControlShown(id, static_cast<uint8_t>(code), true)) add(inCheck);
        }
        const uint16_t out = Socket(con, 9, 0).DataRec.ID;
        for (int32_t b = -1; b <= 8; ++b) {
            EXPECT_FALSE(SampleRateButtonShown(id, b));
            if (SampleRateButtonShown(out, b)) rates += std::to_string(b);
        }
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(inCheck, c.ShownInCheck);
        EXPECT_EQ(rates, c.RateButtons);
    }
}

TEST_F(SocketNamingConsole, LineCheckActsOnTypedInputsOnly) {
    // Card 1 typed, card 2 empty; the outputs of card 1 at card 9.
    tConsole& c = Build({1, 0});
    const struct {
        const char* Name;
        int32_t Card;
        bool InEffect, ListenSafe;   // with line check on / off
    } cases[] = {{"typed input", 1, true, true}, {"empty input", 2, false, false}, {"output", 9, false, false}};
    for (const auto& s : cases) {
        const uint16_t id = Socket(c, s.Card, 0).DataRec.ID;
        EXPECT_EQ(LineCheckInEffect(id, true), s.InEffect) << s.Name;
        EXPECT_FALSE(LineCheckInEffect(id, false)) << s.Name;
        EXPECT_EQ(ListenSafeShown(id, false), s.ListenSafe) << s.Name;
        EXPECT_FALSE(ListenSafeShown(id, true)) << s.Name;
    }
}

} // namespace

} // namespace zx::test_SocketNamingTest
