// The console state export and the bank edits in the wired program, on a loaded show: the
// export parses and holds every channel of the console once, with its number and title; a
// bank edit outside the layout from a macro or the network changes nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "platform/TextCodec.h"
#include "surfaces/ConsoleState.h"
#include "surfaces/FaderBanks.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/FaderBankCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleStateWiredTest {

namespace {

class WiredConsoleState : public mainunittest::MainFormFixture {};

TEST_F(WiredConsoleState, TheExportOfALoadedShowHoldsEveryChannelOnce) {
    const std::string file = WriteSession("state.ses", 14);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    ASSERT_NE(Console(), nullptr);
    testsupport::tRemoteClientCallsDouble clients;
    clients.Exist = true;
    CommandList().Execute(InitialStateCommandSection, isSendInitialState, 0, 0, false);
    ASSERT_FALSE(clients.Text.empty());

    // The groups are the objects of exactly "id" and "channels"; the names of "channels" can
    // repeat, so they are collected while parsing.
    std::map<uint16_t, nlohmann::json> seen;
    int32_t duplicates = 0;
    nlohmann::json state;
    ASSERT_NO_THROW(state = nlohmann::json::parse(clients.Text, [&](int, nlohmann::json::parse_event_t e,
                                                                    nlohmann::json& v) {
        if (e == nlohmann::json::parse_event_t::object_end && v.size() == 2 && v.contains("id") &&
            v.contains("channels") && v["channels"].is_array())
            for (const auto& c : v["channels"]) {
                const auto id = static_cast<uint16_t>(v["id"].get<int32_t>() * 256 + c["id"].get<int32_t>());
                duplicates += seen.count(id) ? 1 : 0;
                seen.emplace(id, c);
            }
        return true;
    }));
    EXPECT_EQ(state["sessionTitle"], "Evening");
    EXPECT_EQ(duplicates, 0);
    size_t channels = 0;
    for (uint8_t type = 1; type <= 24; ++type) {
        tGroup* g = Console()->FindGroup(type);
        if (!g) continue;
        for (const tChannel* c : *g) {
            ++channels;
            const auto it = seen.find(c->DataRec.ID);
            ASSERT_NE(it, seen.end()) << c->DataRec.ID;
            EXPECT_EQ(it->second["num"], c->DataRec.nLogicalChannel);
            EXPECT_EQ(it->second["name"], Win1252ToUtf8(c->DataRec.Title.str()));
        }
    }
    EXPECT_GT(channels, 8u);
    EXPECT_EQ(seen.size(), channels);
    EXPECT_EQ(state["channelCount"]["InputChannels"].get<size_t>(),
              static_cast<size_t>(Console()->ChannelCount(1) + Console()->ChannelCount(2) +
                                  Console()->ChannelCount(3) + Console()->ChannelCount(4)));
}

TEST_F(WiredConsoleState, BankEditsOutsideTheLayoutAreRefusedOnALoadedShow) {
    const std::string file = WriteSession("banks.ses", 14);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    ASSERT_NE(ChannelBanks(), nullptr);
    auto everything = [] {
        std::string s = ToHex(Session().ConsoleLayout.ToBytes());
        for (int32_t i = 0; i < ChannelBanks()->Count(); ++i) s += ToHex(ChannelBanks()->Bank(i)->ToBytes());
        return s;
    };
    const std::string before = everything();
    const int32_t layer9 = tFaderBanks::SlotAddress(1, 9, 1);
    for (bool toNetwork : {true, false}) {
        CommandList().Execute(FaderBanksCommandSection, fbAssignFader, layer9, (0x0100 << 16) + WholeBankStrips, toNetwork);
        CommandList().Execute(FaderBanksCommandSection, fbSwapBanks, tFaderBanks::SlotAddress(1, 0, 1), layer9, toNetwork);
        CommandList().Execute(FaderBanksCommandSection, fbCopyBank, layer9, tFaderBanks::SlotAddress(1, 0, 1), toNetwork);
        CommandList().Execute(FaderBanksCommandSection, fbClearBank, tFaderBanks::SlotAddress(9, 0, 1), 0, toNetwork);
        CommandList().Execute(FaderBanksCommandSection, fbUnassignFader, tFaderBanks::SlotAddress(1, 0, 1), 99, toNetwork);
        CommandList().Execute(FaderBanksCommandSection, fbLockBank, ChannelBanks()->Count(), 1, toNetwork);
    }
    EXPECT_EQ(everything(), before);

    // A bank edit inside the layout reaches the banks through the same path.
    const int16_t slot = *tFaderBanks::Slot(1, 0, 1);
    ASSERT_GE(slot, 0);
    CommandList().Execute(FaderBanksCommandSection, fbClearBank, tFaderBanks::SlotAddress(1, 0, 1), 0, false);
    EXPECT_TRUE(ChannelBanks()->BankEmpty(slot));
}

} // namespace

} // namespace zx::test_ConsoleStateWiredTest
