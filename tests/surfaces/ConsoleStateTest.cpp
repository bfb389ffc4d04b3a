// The console state the remote clients read: channel counts by type name (types sharing a name
// add up), one member per group (names repeat), and the whole object as 7001/1 sends it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "surfaces/ConsoleState.h"
#include "surfaces/FaderBanks.h"
#include "tests/TestConsole.h"
#include "tests/upward/FaderBankCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleStateTest {

using namespace zx;

namespace {

// Two inputs of type 1, one of the second input bank (type 2) and one aux.
struct ConsoleStateTest : ::testing::Test {
    // Calls logs the sends as text and Text holds the sent payload; Exist decides whether a client
    // is there to receive it.
    testsupport::tRemoteClientCallsDouble Clients;
    void SetUp() override {
        // Both the Execute calls and the Find in the second test need these commands registered.
        RegisterConsoleStateCommands();
        testsupport::tRecCounts counts;
        counts.Inputs = {2};
        counts.Auxes = {1};
        Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
        // This group has type 2 and a single channel, so the console holds two input groups that
        // report under one name.
        Console()->Add(std::make_unique<tGroup>(Console(), "", std::vector<uint16_t>{}, 1, 2));
        RecreateChannelBanks();
        // A slot of -1 holds no bank, which is why the expected layout ends in an empty "banks"
        // list.
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts)
            for (auto& layer : l.Slots) layer.fill(-1);
        // Layer 0 as the highest and surface 1 as the last keep the layout down to one surface
        // entry with one layer.
        HighestLayer() = 0;
        BanksPerLayer() = 1;
        FaderBanksState().LastSurface = 1;
        // The number runs on across the groups: T1 and T2 are type 1, T3 is type 2 and T4 is type
        // 5.
        int n = 0;
        for (int type : {1, 2, 5})
            for (tChannel* c : *Console()->FindGroup(static_cast<uint8_t>(type)))
                c->DataRec.Title = std::string("T").append(std::to_string(++n));
    }
};

TEST_F(ConsoleStateTest, InputTypesShareOneCountButKeepTheirGroups) {
    // The ordered variant keeps keys as written; plain json would sort them and the order check
    // below would mean nothing.
    const nlohmann::ordered_json counts = nlohmann::ordered_json::parse(ConsoleChannelCountJSON());
    std::vector<std::string> keys;
    for (const auto& [k, v] : counts.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"InputChannels", "AuxOutputs", "GroupOutputs", "Busses", "Monitoring",
                                              "TalkbackOutputs", "ControlGroups", "Solo", "TalkbackInput",
                                              "SoftChannels", "FX", "MatrixInputs", "MatrixOutputs", "GraphicEQ",
                                              "Multis", "VideoLink", "NodalProcessing", "CargoRack"}));
    // Two channels of type 1 plus one of type 2.
    EXPECT_EQ(counts["InputChannels"], 3);
    EXPECT_EQ(counts["AuxOutputs"], 1);
    EXPECT_EQ(counts["GroupOutputs"], 0);

    // Compared as text because "InputChannels" occurs twice, and a parsed object would keep only
    // one of the two members.
    const std::string channels = ConsoleChannelsJSON();
    // Within a group id counts from 0 and num from 1, and both restart in the next group, so T3 is
    // again id 0, num 1.
    const std::string inputs = R"({"InputChannels":{"id":1,"channels":[{"id":0,"num":1,"name":"T1"},)"
                               R"({"id":1,"num":2,"name":"T2"}]},)"
                               R"("InputChannels":{"id":2,"channels":[{"id":0,"num":1,"name":"T3"}]},)"
                               R"("AuxOutputs":{"id":5,"channels":[{"id":0,"num":1,"name":"T4"}]})";
    EXPECT_EQ(channels.substr(0, inputs.size()), inputs);
    // Repeated keys are still accepted by the parser, while malformed text would throw.
    EXPECT_NO_THROW(EXPECT_FALSE(nlohmann::json::parse(channels).is_discarded()));
}

TEST_F(ConsoleStateTest, SendInitialStateSendsTheWholeObjectToTheClients) {
    Globals().ConsoleDisplayName = "Solvane8";
    Session().SessionTitle = "Caf\xE9";   // Windows-1252 e acute
    CommandList().Execute(InitialStateCommandSection, isSendInitialState, 9, 0, false);
    EXPECT_TRUE(Clients.Calls.empty());   // no clients, nothing built

    Clients.Exist = true;
    CommandList().Execute(InitialStateCommandSection, isSendInitialState, 9, 0, false);
    const std::string& text = Clients.Text;
    // The third argument is the length in bytes after conversion, and the 9 given to the command
    // comes back as the last argument.
    ASSERT_EQ(Clients.Calls, std::vector<std::string>{testsupport::CallText(
                                 "RemoteSendText", {7001, 1, static_cast<int32_t>(text.size()), 9})});
    // The single byte E9 of the title must arrive as the two UTF-8 bytes C3 A9.
    const std::string head = "{\"model\":\"Solvane8\",\"sessionTitle\":\"Caf\xC3\xA9\",\"channelCount\":{";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string tail = ",\"layout\":[{\"id\":1,\"location\":\"U\",\"layers\":[{\"id\":0,\"name\":\"\",\"banks\":[]}]}]}";
    // With a shorter text the unsigned subtraction below would wrap and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const nlohmann::ordered_json state = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [k, v] : state.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"model", "sessionTitle", "channelCount", "channels", "layout"}));

    const tCommandRec* r = CommandList().Find(InitialStateCommandSection, isSendInitialState);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->MacroGroup, 206);
    EXPECT_TRUE(r->MacroHidden);
    EXPECT_EQ(r->Description.str(), "Send initial state");
}

} // namespace

} // namespace zx::test_ConsoleStateTest
