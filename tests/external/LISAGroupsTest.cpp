// The L-ISA group store and the section-1070 commands as the program is wired: a processor
// emulator on 127.0.0.1, talking through the bridge stand-in's UDP side, sends group presence,
// names, selection and ranges; the console's group selection, source selection and relative
// moves reach it as the bytes written out here by hand.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalControlCommand.h"
#include "external/ExternalModules.h"
#include "external/LISAGroups.h"
#include "external/ProtocolLists.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ExternalCalls.h"
#include "foundation/ExternalData.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "platform/SysTime.h"
#include "tests/TestHex.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_LISAGroupsTest {

namespace {

std::string Padded(std::string s) {
    s += '\0';
    while (s.size() % 4) s += '\0';
    return s;
}
std::string Word(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string FloatWord(float f) { return Word(std::bit_cast<uint32_t>(f)); }

class LISAGroups_ : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        tConsoleRec rec = treetest::SmallRec();
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, ConsoleMapGlobals().ConsoleRec);
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        MainThreadQueue().Clear();
        Links.OnNetBroadcastCommand = [this](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            Broadcast.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                                std::to_string(V));
        };
        Links.OnNetBroadcastCommandText = [this](uint16_t S, uint16_t Sub, int32_t I, const std::string& T) {
            Broadcast.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + T);
        };
    }
    void TearDown() override {
        CloseConnections();
        MainThreadQueue().Clear();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
    }
    // The processor: a socket the console sends to, and the bridge's receive port it sends to.
    void ConnectProcessor() {
        ASSERT_TRUE(Processor.Open("127.0.0.1", 0, false));
        tUdpSocket probe;
        probe.Open("127.0.0.1", 0, false);
        Listen = probe.LocalPort();
        probe.Close();
        tConnectionRec* r = AddConnection(OSCConnectionsList());
        r->IPAddress = "127.0.0.1";
        r->SendPort = Processor.LocalPort();
        r->ReceivePort = Listen;
        r->Flags = static_cast<uint16_t>(1u << cfEnabled);
        // L-ISA as the channels' controller kind, then external control on.
        CommandList().Execute(550, 10, ekLISA, 1, false);
        CommandList().Execute(550, 6, 0, 1, false);
        ASSERT_TRUE(Sender.Open("127.0.0.1", 0, true));
    }
    void Send(const std::string& Message, int32_t Commands = 1) {
        uint32_t loopback = 0;
        ASSERT_TRUE(ParseIPv4("127.0.0.1", loopback));
        Sender.SendTo(Message.data(), static_cast<int32_t>(Message.size()), loopback, Listen);
        int32_t ran = 0;
        for (int waited = 0; waited < 2000 && ran < Commands; waited += 5) {
            ran += MainThreadQueue().Drain();
            if (ran < Commands) SleepMs(5);
        }
        ASSERT_EQ(ran, Commands) << Message;
    }
    // The next message the processor received, as hex.
    std::string Next() {
        if (!Processor.WaitReadable(1000)) return "";
        std::vector<uint8_t> b(2048);
        std::string from;
        uint16_t port = 0;
        const int32_t n = Processor.ReceiveFrom(b.data(), static_cast<int32_t>(b.size()), from, port);
        return n > 0 ? ToHex(std::vector<uint8_t>(b.begin(), b.begin() + n)) : "";
    }
    static tLISAGroupStore& Store() { return LISAGroups(); }

    externaltest::tStandIns StandIns;
    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Broadcast;
    tUdpSocket Processor, Sender;
    uint16_t Listen = 0;
};

// Presence, names, selection and ranges from the processor land in the store; an index past the
// 32 groups changes nothing but clearing the selection.
TEST_F(LISAGroups_, TheProcessorFillsTheGroupStoreThroughTheBridge) {
    ConnectProcessor();
    std::vector<int32_t> selections;
    tSubscription s1 = LISANotices().SelectionChanged.Subscribe([&](int32_t G) { selections.push_back(G); });
    int32_t refreshes = 0;
    tSubscription s2 = LISANotices().GroupsChanged.Subscribe([&] { ++refreshes; });
    std::vector<std::string> ranges;
    tSubscription s3 = LISANotices().RangeReceived.Subscribe(
        [&](uint16_t Sub, int32_t MinMax, float V) { ranges.push_back(std::to_string(Sub) + ":" + std::to_string(MinMax) + "=" + std::to_string(V)); });

    Send(Padded("/corvex/flag/grp/5") + Padded(",i") + Word(1));
    EXPECT_EQ(Store().Presence, 1u << 4);
    Send(Padded("/corvex/name/grp/5") + Padded(",s") + Padded("Choir"));
    EXPECT_EQ(Store().Names[4], "Choir");
    EXPECT_EQ(refreshes, 2);
    // Local commands go on to the networked consoles.
    EXPECT_EQ(Broadcast, (std::vector<std::string>{"1070/1 5 1", "1070/2 5 Choir"}));
    Send(Padded("/corvex/sel/grp/5") + Padded(",i") + Word(0));
    EXPECT_EQ(Store().SelectedGroup, 4);
    // The pan range comes as its minimum and maximum.
    Send(Padded("/corvex/sgrp/pmm") + Padded(",ff") + FloatWord(-0.5f) + FloatWord(0.25f), 2);
    EXPECT_FLOAT_EQ(Store().Range(lisaPanRange, 0), -0.5f);
    EXPECT_FLOAT_EQ(Store().Range(lisaPanRange, 1), 0.25f);
    EXPECT_EQ(ranges, (std::vector<std::string>{"30:0=-0.500000", "30:1=0.250000"}));
    // Group 40 does not exist: presence and names ignore it, a selection of it selects nothing.
    Send(Padded("/corvex/flag/grp/40") + Padded(",i") + Word(1));
    Send(Padded("/corvex/name/grp/33") + Padded(",s") + Padded("Past"));
    EXPECT_EQ(Store().Presence, 1u << 4);
    EXPECT_EQ(refreshes, 2);
    Send(Padded("/corvex/sel/grp/40") + Padded(",i") + Word(0));
    EXPECT_EQ(Store().SelectedGroup, -1);
    EXPECT_EQ(selections, (std::vector<int32_t>{4, -1}));
    // Selected again, then toggled away: the name and the selection go with it.
    Send(Padded("/corvex/sel/grp/5") + Padded(",i") + Word(0));
    Send(Padded("/corvex/flag/grp/5") + Padded(",i") + Word(uint32_t(-1)));
    EXPECT_EQ(Store().Presence, 0u);
    EXPECT_EQ(Store().Names[4], "");
    EXPECT_EQ(Store().SelectedGroup, -1);
    EXPECT_EQ(selections, (std::vector<int32_t>{4, -1, 4, -1}));
    // The processor selects input 12: the strips showing it hear of it.
    std::vector<uint16_t> sources;
    tSubscription s4 = LISANotices().SourceSelected.Subscribe([&](uint16_t ID) { sources.push_back(ID); });
    Send(Padded("/corvex/sel/src/12") + Padded(",i") + Word(0));
    Send(Padded("/corvex/sel/mix/2") + Padded(",i") + Word(0));
    Send(Padded("/corvex/sel/src/99") + Padded(",i") + Word(0));
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0], Console()->FindChannel(ctInputs, 12)->DataRec.ID);
    EXPECT_EQ(sources[1], Console()->FindChannel(ctGroupOutputs, 2)->DataRec.ID);
}

// What the console sends, byte for byte: the group chosen, the source selected (the channel's
// number from 0), a relative group pan and a source's pan spread, as floats.
TEST_F(LISAGroups_, TheConsolesSelectionsAndMovesReachTheProcessorAsWritten) {
    ConnectProcessor();
    Store().SelectedGroup = 2;
    SendLISAGroupSelection(4);
    EXPECT_EQ(Next(), ToHex(Hex("2f636f72 7665782f 73656c2f 6772702f 34000000 2c690000 00000000")));
    EXPECT_EQ(Store().SelectedGroup, 4);
    SendLISAGroupSelection(0);
    EXPECT_EQ(Next(), ToHex(Hex("2f636f72 7665782f 73656c2f 6772702f 30000000 2c690000 00000000")));
    // Input 12 became the last assigned channel.
    ExternalCalls().SendLISASelection(lisaSourceSelected, 11);
    EXPECT_EQ(Next(), ToHex(Hex("2f636f72 7665782f 73656c2f 7372632f 31310000 2c690000 00000000")));
    EXPECT_EQ(Store().SelectedGroup, -1);
    ExecuteLISACommand(lisaGroupPan, 4, 0.5f);
    EXPECT_EQ(Next(), ToHex(Hex("2f636f72 7665782f 73677270 2f727000 2c660000 3f000000")));
    ExecuteLISACommand(lisaSourceRelative, 12, -0.25f);
    EXPECT_EQ(Next(), ToHex(Hex("2f636f72 7665782f 7372632f 31322f72 76000000 2c660000 be800000")));
    ExecuteLISACommand(lisaGroupSubLevel, 4, 1.0f);
    EXPECT_EQ(Next(), ToHex(Hex("2f636f72 7665782f 73677270 2f727300 2c660000 3f800000")));
}

// The registry: hidden from macros in group 206, ranges and value kinds as listed.
TEST_F(LISAGroups_, TheCommandsAreRegisteredAsListed) {
    struct Row {
        uint16_t Sub;
        const char* Name;
        int32_t Min, Max;
        uint8_t DataType;
        bool Text;
    };
    const Row rows[] = {{1, "lisa/flag/grp/*", 0, 1, 0, false},   {2, "lisa/name/grp/*", 0, 0, 4, true},
                        {3, "lisa/sel/grp/*", 0, 0, 0, false},    {4, "lisa/sel/none", 0, 0, 0, false},
                        {22, "lisa/sel/multiple", 0, 0, 0, false}, {5, "lisa/sel/src/*", 0, 0, 0, false},
                        {6, "lisa/sel/mix/*", 0, 0, 0, false},    {7, "lisa/src/*/rv", -1, 1, 1, false},
                        {8, "lisa/mix/*/rv", -1, 1, 1, false},    {9, "lisa/sgrp/rv", -1, 1, 1, false},
                        {10, "lisa/sgrp/rp", -1, 1, 1, false},    {12, "lisa/sgrp/rd", -1, 1, 1, false},
                        {14, "lisa/sgrp/rw", -1, 1, 1, false},    {16, "lisa/sgrp/re", -1, 1, 1, false},
                        {18, "lisa/sgrp/rs", -1, 1, 1, false},    {30, "lisa/sgrp/pmm", -1, 1, 1, false},
                        {32, "lisa/sgrp/dmm", -1, 1, 1, false},   {34, "lisa/sgrp/wmm", -1, 1, 1, false},
                        {36, "lisa/sgrp/emm", -1, 1, 1, false},   {38, "lisa/sgrp/smm", -1, 1, 1, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        const tCommandRec* c = CommandList().Find(1070, r.Sub);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Description.str(), r.Name);
        EXPECT_EQ(c->MacroGroup, 206);
        EXPECT_TRUE(c->MacroHidden);
        EXPECT_EQ(c->MinValue, r.Min);
        EXPECT_EQ(c->MaxValue, r.Max);
        if (!r.Text) { EXPECT_EQ(c->DataType, r.DataType); }
        EXPECT_EQ(static_cast<bool>(c->ProcessText), r.Text);
    }
    // Start-up state, and wiring again changes nothing.
    EXPECT_TRUE(Store().AbsolutePosition);
    EXPECT_EQ(Store().SelectedGroup, -1);
    auto sectionCount = [] {
        int32_t n = 0;
        for (uint16_t sub = 0; sub < 64; ++sub) n += CommandList().Find(1070, sub) != nullptr;
        return n;
    };
    EXPECT_EQ(sectionCount(), 20);
    Store().SelectedGroup = 3;
    WireProgram();
    EXPECT_EQ(sectionCount(), 20);
    EXPECT_EQ(Store().SelectedGroup, 3);
}

// Without the bridge the commands still act here and nothing is sent; ranges take index 0 and 1
// only; a command from the network is not sent back to it.
TEST_F(LISAGroups_, WithoutTheBridgeTheCommandsActLocally) {
    StandIns.Clear("CueRelay");
    std::filesystem::remove(StandIns.Folder + "libCueRelay.so");
    CheckCueRelayPresent();
    ASSERT_FALSE(CueRelayPresent());
    CommandList().Execute(1070, 1, 7, 1, false);
    EXPECT_TRUE(Store().GroupExists(6));
    EXPECT_TRUE(Broadcast.empty());
    CommandList().Execute(1070, 1, 7, 1, true);
    EXPECT_EQ(Broadcast.size(), 1u);
    SendLISAGroupSelection(6);
    EXPECT_EQ(Store().SelectedGroup, 6);
    CommandList().Execute(1070, 22, 0, 0, false);
    EXPECT_EQ(Store().SelectedGroup, -1);
    for (int32_t index : {-1, 2}) CommandList().Execute(1070, 36, index, std::bit_cast<int32_t>(0.7f), false);
    EXPECT_FLOAT_EQ(Store().Range(lisaElevationRange, 0), 0.0f);
    EXPECT_FLOAT_EQ(Store().Range(lisaElevationRange, 1), 0.0f);
    CommandList().Execute(1070, 36, 1, std::bit_cast<int32_t>(0.7f), false);
    EXPECT_FLOAT_EQ(Store().Range(lisaElevationRange, 1), 0.7f);
}

}  // namespace

} // namespace zx::test_LISAGroupsTest
