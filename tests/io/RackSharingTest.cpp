// Sharing a port and choosing who controls it, conforming cards to what the hardware reports,
// the card change and its choice lists, and the Optocore card ownership and split settings:
// run through the command list of the wired program, checked by the commands passed on to
// the networked consoles and by the rack records' bytes.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/ConsoleMap.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/CardSelection.h"
#include "io/IOKinds.h"
#include "io/IOOptocoreCalls.h"
#include "io/OptocoreCards.h"
#include "io/RackSharing.h"
#include "foundation/ControllerChanges.h"
#include "platform/widgets/Input.h"
#include "tests/TestHex.h"
#include "tests/foundation/ConsoleRacksTestSupport.h"
#include "tests/upward/AudioIOFormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/RackMessageEngineDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_RackSharingTest {

namespace {

// Rack 2 of the test console: a ZX Rack on engine port 3 with 56 sockets each way.
constexpr int32_t kRack = 2;
// Each slot has eight sockets. Input slot s starts at kIn + 8 * (s - 1) and output slot s (9 and
// up) at kOut + 8 * (s - 9), so kIn + 8 is slot 2 and kOut + 24 is slot 12.
constexpr uint16_t kIn = 30 * 256, kOut = 80 * 256;

// The tests set rack records directly, call the sharing and card functions, and then compare the
// records with Passed, the ordered list of the commands that went out to the other consoles.
class PortSettings : public rackstest::RacksFixture {
protected:
    testsupport::tLinkCallsDouble Links;
    testsupport::tAudioIOFormCallsDouble Forms;
    std::vector<std::string> Passed;

    // The form double is registered after WireProgram, since a registration made earlier could be
    // replaced by the program's own. The rack flags are cleared last, once Create has made the
    // console, so that every test starts with no port shared.
    void SetUp() override {
        WireProgram();
        tUpward<tAudioIOFormCalls>::Register(&Forms);
        RacksFixture::SetUp();
        Create();
        Links.RecordPassedOn(Passed);
        // Commands mirrored rather than broadcast are listed with an "m".
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
            Passed.push_back(FormatText("m%d/%d %d %d", Section, SubID, Index, Value));
        };
        // Offline: a shared rack keeps the state asked for (online, the audio master decides).
        IOServices().OfflineMode = 1;
        for (int32_t r = 0; r < RackCount; ++r)
            for (int32_t s = 1; s <= 16; ++s) Rack(r).Card(s).Flags &= static_cast<uint8_t>(~1);
    }
    // The text that a broadcast card or rack command leaves in Passed: section 2000, then the
    // command's number, its index and its value.
    static std::string Cmd(uint16_t SubID, int32_t Index, int32_t Value) {
        return FormatText("2000/%d %d %d", SubID, Index, Value);
    }
    // Sets up a shared port without any command, so nothing is added to Passed. The port counts as
    // shared through bit 0 of its cards' flags, while the state is kept once for the whole rack.
    static void Share(int32_t nRack, uint8_t State) {
        for (int32_t s = 1; s <= 16; ++s) Rack(nRack).Card(s).Flags |= 1;
        Rack(nRack).ConnectMode = State;
    }
    // Slot s (1..16) of the rack as its status reports it.
    static void Report(int32_t nRack, int32_t Slot, uint8_t Type) {
        // The type sits in the upper byte of the slot's status word. For slot 11 that is word 106
        // + 22 = 128, and type 8 is written as 0x0800.
        Rack(nRack).SetStatusWord(static_cast<size_t>(Slot <= 8 ? 108 + 2 * Slot : 106 + 2 * Slot),
                                  static_cast<uint16_t>(Type << 8));
    }
    // The types come out in hex, so card 21 reads as 15 and card 22 as 16 in the expected texts.
    static std::string Types(int32_t nRack, int32_t From, int32_t To) {
        std::vector<uint8_t> t;
        for (int32_t s = From; s <= To; ++s) t.push_back(Rack(nRack).Card(s).CardType);
        return ToHex(t);
    }
};

TEST_F(PortSettings, APortLeavesIsolateOnlyThroughAConfirmation) {
    // Only a change from isolate to one of the other two states asks first. Going back to isolate,
    // or moving between receive only and full control, is done at once.
    const struct {
        uint8_t From, To;
        const char* Confirm;   // null: changed at once
    } cases[] = {
        {rcsIsolate, rcsReceiveOnly, ReceiveOnlyConfirmText},
        {rcsIsolate, rcsFullControl, FullControlConfirmText},
        {rcsFullControl, rcsReceiveOnly, nullptr},
        {rcsReceiveOnly, rcsFullControl, nullptr},
        {rcsReceiveOnly, rcsIsolate, nullptr},
        {rcsFullControl, rcsIsolate, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.From) << " -> " << int(c.To));
        Share(kRack, c.From);
        Passed.clear();
        // When a confirmation is needed, the request only returns its text and changes nothing.
        // The caller has to show it and then issue the state command itself.
        const std::string asked = RequestRackConnectState(kRack, c.To);
        if (c.Confirm) {
            EXPECT_EQ(asked, c.Confirm);
            EXPECT_TRUE(Passed.empty());
            EXPECT_EQ(Rack(kRack).ConnectMode, c.From);
            // The confirmation's answer.
            SetRackConnectStateCommand(kRack, c.To);
        } else {
            EXPECT_EQ(asked, "");
        }
        EXPECT_EQ(Rack(kRack).ConnectMode, c.To);
        EXPECT_EQ(Passed, std::vector<std::string>{Cmd(aioSharedRackConnectState, kRack, c.To)});
    }
    EXPECT_NE(std::string(ReceiveOnlyConfirmText).find("\r\nwith the current settings"), std::string::npos);
}

TEST_F(PortSettings, OnlineTheAudioMasterAloneTakesFullControl) {
    IOServices().OfflineMode = 0;
    // A console that is not the audio master cannot take full control, and the master cannot drop
    // to receive only. Isolate is still open to the console that is not the master.
    const struct {
        bool Master;
        uint8_t From, Asked, Got;
    } cases[] = {{false, rcsReceiveOnly, rcsFullControl, rcsReceiveOnly},
                 {true, rcsFullControl, rcsReceiveOnly, rcsFullControl},
                 {false, rcsFullControl, rcsIsolate, rcsIsolate}};
    for (const auto& c : cases) {
        IOServices().AudioMaster = c.Master;
        Share(kRack, c.From);
        // None of the rows starts in isolate, so no text comes back, not even where the state is
        // refused. The caller learns of a refusal only from the rack's state.
        EXPECT_EQ(RequestRackConnectState(kRack, c.Asked), "");
        EXPECT_EQ(Rack(kRack).ConnectMode, c.Got);
    }
}

TEST_F(PortSettings, SharingStartsInIsolateAndEndsInFullControl) {
    ShareRackPort(kRack, true);
    EXPECT_TRUE(RackShared(kRack));
    EXPECT_EQ(Rack(kRack).ConnectMode, rcsIsolate);
    ShareRackPort(kRack, false);
    EXPECT_FALSE(RackShared(kRack));
    EXPECT_EQ(Rack(kRack).ConnectMode, rcsFullControl);
    // Only the share command is passed on. The state that comes with it, isolate or full control,
    // gets no command of its own.
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(aioShareRack, kRack, 1), Cmd(aioShareRack, kRack, 0)}));
}

TEST_F(PortSettings, TheGlobalStateIsTheCommonStateOfTheSharedPorts) {
    // The result is -1 both when no port is shared and when the shared ports differ, as 1 and 2
    // do.
    const struct {
        int32_t StateA, StateB;   // -1: not shared
        int32_t Global;
    } cases[] = {
        {-1, -1, -1}, {1, 2, -1}, {2, 2, 2}, {0, -1, 0}, {-1, 1, 1}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.StateA << " " << c.StateB);
        for (int32_t r : {3, 5}) {
            // Share only sets bits, so the flags of the row before have to be cleared here. The
            // state 2 left on an unshared rack must not count: with 0 on rack 3 and rack 5
            // unshared, the answer is 0 and not -1.
            for (int32_t s = 1; s <= 16; ++s) Rack(r).Card(s).Flags = 0;
            Rack(r).ConnectMode = 2;
        }
        if (c.StateA >= 0) Share(3, static_cast<uint8_t>(c.StateA));
        if (c.StateB >= 0) Share(5, static_cast<uint8_t>(c.StateB));
        EXPECT_EQ(GetGlobalSharedState(), c.Global);
    }
}

TEST_F(PortSettings, GlobalButtonsChangeEverySharedPortAskingOnlyWhenOneIsIsolated) {
    Share(3, rcsFullControl);
    Share(5, rcsFullControl);
    // All in full control: receive only goes at once, to every shared port.
    EXPECT_EQ(RequestGlobalConnectState(rcsReceiveOnly), "");
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(8, 3, 1), Cmd(8, 5, 1)}));
    EXPECT_EQ(GetGlobalSharedState(), rcsReceiveOnly);

    // One isolated: asked first; the answer changes only those not yet in the state.
    Passed.clear();
    // Both ports are in receive only by now. One isolated port is enough to hold back the change
    // for all of them until it is confirmed.
    Rack(5).ConnectMode = rcsIsolate;
    EXPECT_EQ(RequestGlobalConnectState(rcsFullControl), GlobalFullControlConfirmText);
    EXPECT_TRUE(Passed.empty());
    // Put in the wanted state by hand, so that only rack 5 is left to change and rack 3 gets no
    // command.
    Rack(3).ConnectMode = rcsFullControl;
    SetGlobalConnectState(rcsFullControl);
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(8, 5, 2)}));

    // Isolate goes to every shared port at once, unshared ports untouched.
    Passed.clear();
    EXPECT_EQ(RequestGlobalConnectState(rcsIsolate), "");
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(8, 3, 0), Cmd(8, 5, 0)}));
}

TEST_F(PortSettings, ConformCardAddressesATwoSlotCardByItsFirstSlot) {
    Rack(kRack).PortCode = 3;
    // Two cards of two slots each are reported, one in slots 11 and 12 and one in 13 and 14.
    for (int32_t s = 11; s <= 14; ++s) Report(kRack, s, 8);
    const struct {
        int32_t Slot;
        int32_t Changed;
    } cases[] = {{14, 13}, {13, 13}, {12, 11}, {11, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Slot);
        // Emptied for each row, or the card fitted in the row before would already match the
        // report.
        for (int32_t s = 9; s <= 16; ++s) Rack(kRack).Card(s) = {};
        Passed.clear();
        // The socket asked for lies in the middle of a slot (offset 3). The answer is the first
        // socket of the whole card: slot 14 leads to slot 13, offset 0.
        const int32_t id = ConformCard(RackCardSocketID(kRack, c.Slot, 3));
        EXPECT_EQ(id, RackCardSocketID(kRack, c.Changed, 0));
        ASSERT_FALSE(Passed.empty());
        EXPECT_EQ(Passed.back(), Cmd(aioAudioRackCard, id, 8));
    }
}

TEST_F(PortSettings, ConformingARackFitsAReportedAviomWithoutClearingAnEmptySlot) {
    tRackRec& R = Rack(kRack);
    R.PortCode = 3;
    R.StreamCode = 56;
    // Without this flag the reported card types are ignored, as the last part of the test shows.
    R.State |= rsPresent;
    for (int32_t s = 1; s <= 16; ++s) R.Card(s) = {};
    R.Card(11).CardType = 1;    // a line output card where the Aviom is reported
    R.Card(13).CardType = 3;    // an AES output card the hardware no longer reports
    Report(kRack, 11, 8);
    Report(kRack, 12, 8);
    ConformRackCards(kRack);
    // One command for slot 11 fills slot 12 as well. Slot 12 was empty before and gets no clearing
    // command, which would have taken away half of the card just fitted. Slot 13 is no longer
    // reported and is cleared.
    EXPECT_EQ(Types(kRack, 9, 15), "00 00 08 08 00 00 00");
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(1, kOut + 16, 8), Cmd(1, kOut + 32, 0)}));

    // Reported no longer: the Aviom goes, both of its slots.
    Passed.clear();
    Report(kRack, 11, 0);
    Report(kRack, 12, 0);
    ConformRackCards(kRack);
    EXPECT_EQ(Types(kRack, 9, 15), "00 00 00 00 00 00 00");

    // A rack that reports no cards is left as it is.
    Passed.clear();
    R.State &= static_cast<uint8_t>(~rsPresent);
    // A type is reported for slot 9, yet it must not be fitted while the rack is not marked as
    // present.
    Report(kRack, 9, 3);
    ConformRackCards(kRack);
    EXPECT_TRUE(Passed.empty());
}

TEST_F(PortSettings, ACardChangeKeepsPairsAndTwoSlotCardsConsistent) {
    // Each row gives the cards before, the one change asked for, the commands it must cause in
    // their exact order, and both sides of the rack afterwards.
    const struct {
        const char* Name;
        uint8_t Kind, Port;
        std::vector<std::pair<int32_t, uint8_t>> Cards;   // slot, type before
        uint16_t Socket;
        uint8_t Type;
        std::vector<std::string> Commands;
        const char* In, *Out;   // slots 1..7 and 9..15 after
    } cases[] = {
        {"line out on an input moves to the output", 2, 3, {{1, 21}}, kIn, 1,
         {Cmd(1, kIn, 0), Cmd(1, kOut, 1)}, "00 00 00 00 00 00 00", "01 00 00 00 00 00 00"},
        {"AES i/o to Mic clears its output half", 2, 3, {{2, 7}, {10, 7}}, kIn + 8, 22,
         {Cmd(1, kOut + 8, 0), Cmd(1, kIn + 8, 22)}, "00 16 00 00 00 00 00", "00 00 00 00 00 00 00"},
        {"Mic to Adat fills both halves", 2, 3, {{2, 22}}, kIn + 8, 6,
         {Cmd(1, kIn + 8, 6), Cmd(1, kOut + 8, 6)}, "00 06 00 00 00 00 00", "00 06 00 00 00 00 00"},
        {"the second Aviom half to line out", 2, 3, {{11, 8}, {12, 8}}, kOut + 24, 1,
         {Cmd(1, kOut + 24, 0), Cmd(1, kOut + 16, 1)}, "00 00 00 00 00 00 00", "00 00 01 00 00 00 00"},
        {"the first Aviom half to line out", 2, 3, {{11, 8}, {12, 8}}, kOut + 16, 1,
         {Cmd(1, kOut + 24, 0), Cmd(1, kOut + 16, 1)}, "00 00 00 00 00 00 00", "00 00 01 00 00 00 00"},
        {"a TealCrate on a loop takes a bidirectional card on one half", 8, 130, {}, kIn, 6,
         {Cmd(1, kIn, 6)}, "06 00 00 00 00 00 00", "00 00 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        tRackRec& R = Rack(kRack);
        R.Kind = c.Kind;
        R.PortCode = c.Port;
        // The slots are emptied first, because the cards left by the row before would change which
        // commands are needed.
        for (int32_t s = 1; s <= 16; ++s) R.Card(s) = {};
        for (const auto& [slot, type] : c.Cards) R.Card(slot).CardType = type;
        Passed.clear();
        ChangeCardType(c.Socket, c.Type);
        EXPECT_EQ(Passed, c.Commands);
        EXPECT_EQ(Types(kRack, 1, 7), c.In);
        EXPECT_EQ(Types(kRack, 9, 15), c.Out);
    }
}

TEST_F(PortSettings, ABoxOnALoopTakesAKPXCardTypeUpToTheChosenSlot) {
    // Stands in for the Optocore calls while it is in scope and notes which racks are told about a
    // Vorna card.
    struct tVorna : tIOOptocoreCalls {
        tUpwardOverride<tIOOptocoreCalls> Registered{this};
        std::vector<int32_t> Racks;
        void KPXBoxTakesVorna(int32_t nRack) override { Racks.push_back(nRack); }
    } box;
    tRackRec& R = Rack(kRack);
    R.Kind = 8;
    R.PortCode = 130;
    for (int32_t s = 1; s <= 16; ++s) R.Card(s) = {};
    // Line inputs fit slots 1 and 2 only: chosen at slot 3 they fill slots 1 and 2.
    ChooseCardType(kRack, kIn + 16, 21);
    // Card 21 is 15 in hex. Slot 3, the one chosen, stays empty, and slots 1 and 2 each get a
    // command of their own.
    EXPECT_EQ(Types(kRack, 1, 4), "15 15 00 00");
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(1, kIn, 21), Cmd(1, kIn + 8, 21)}));
    // None, chosen at slot 2, empties it and the slots above it.
    Passed.clear();
    ChooseCardType(kRack, kIn + 8, 0);
    EXPECT_EQ(Types(kRack, 1, 4), "15 00 00 00");
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(1, kIn + 8, 0)}));
    // Neither the line inputs nor the emptying may trigger the Vorna call.
    EXPECT_TRUE(box.Racks.empty());
    // A Vorna card makes the box get its names and report its values.
    ChooseCardType(kRack, -1, 29);
    EXPECT_EQ(box.Racks, std::vector<int32_t>{kRack});
}

TEST_F(PortSettings, TheCardListFollowsTheKindTheSideAndTheSampleRate) {
    // Keeps the IDs in the order they are offered, so the comparisons below check the order of the
    // list as well as its contents.
    auto ids = [](uint8_t Kind, uint16_t Socket, bool At96k) {
        std::vector<int32_t> v;
        for (const tIOChoice& c : CardTypeChoices(Kind, Socket, At96k)) v.push_back(c.ID);
        return v;
    };
    using V = std::vector<int32_t>;
    EXPECT_EQ(ids(3, kIn, false), (V{21, 22, 1, 4, 3, 7, 6, 8, 5, 9}));
    // At 96 kHz the cards 8, 5 and 9 of the list above are gone, and 10, 12 and 11 are offered in
    // their place.
    EXPECT_EQ(ids(5, kOut, true), (V{21, 22, 1, 4, 3, 7, 6, 10, 12, 11}));
    EXPECT_EQ(ids(4, kOut, false), (V{1, 3, 8}));
    EXPECT_EQ(ids(4, kOut, true), (V{1, 3}));
    // For kind 7 the slot matters and not just the side: the fourth input slot takes two cards,
    // the first one none.
    EXPECT_EQ(ids(7, kIn + 24, false), (V{22, 4}));
    EXPECT_EQ(ids(7, kIn, false), V{});
    EXPECT_EQ(ids(7, kOut + 16, false), (V{1, 3, 8}));
    EXPECT_EQ(ids(8, kIn, false), (V{20, 21, 22, 23, 25, 26, 27, 29, 30, 31, 34, 36, 37}));
    EXPECT_EQ(ids(10, kOut, false), (V{1, 3, 7, 81, 83}));
    EXPECT_EQ(ids(51, kIn, false), (V{51, 85, 22}));
    EXPECT_EQ(ids(31, kOut, false), V{25});
    EXPECT_EQ(ids(1, kIn, false), (V{21, 22, 4, 7, 6, 5}));
    EXPECT_EQ(ids(1, kOut, false), (V{1, 3, 7, 6, 8, 5, 9}));
    EXPECT_EQ(ids(2, kOut, true), (V{1, 3, 7, 6, 12, 11}));
    // KPX codes are named after the socket type twenty above them.
    EXPECT_EQ(CardTypeChoices(8, kIn, false)[1], (tIOChoice{21, "Line in"}));
    EXPECT_EQ(CardTypeChoices(15, kOut, false), (std::vector<tIOChoice>{{51, "Local Dante"}}));
}

TEST_F(PortSettings, EnableAllGivesTheCardsWithOnlyTheLastCommandCompleting) {
    // The engine's own ID is what an enabled output card gets as its owner. An owner of 255 means
    // that no engine has the card.
    IOServices().OptocoreOwnID[0] = 4;
    tRackRec& R = Rack(kRack);
    for (int32_t s = 1; s <= 16; ++s) R.Card(s) = {};
    for (int32_t s : {1, 2, 4}) R.Card(s) = {21, 0, 0, 0, 0, 255};
    // Command 22 is used for every card but the last, which gets 21 to complete the series. Slot 3
    // is empty, so slot 4 is the last one here. Input cards are mirrored rather than broadcast.
    EnableAllInputs(kRack, true);
    EXPECT_EQ(Passed, (std::vector<std::string>{FormatText("m2000/22 %d 0", kIn), FormatText("m2000/22 %d 0", kIn + 8),
                                                FormatText("m2000/21 %d 0", kIn + 24)}));

    // Outputs: a split card and one another engine owns are left alone.
    Passed.clear();
    R.Card(9) = {1, 0, 0, 0, 0, 255};
    R.Card(10) = {1, 0, 0, 0, sfSplit, 255};
    R.Card(11) = {1, 0, 0, 0, 0, 6};
    R.Card(12) = {3, 0, 0, 0, 0, 255};
    EnableAllOutputs(kRack, true);
    // Slots 10 and 11 are skipped, so slot 12 is the last card and has to carry the completing 21.
    // Choosing the last slot before leaving out the skipped ones could end the series without it.
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(22, kOut, 4), Cmd(21, kOut + 24, 4)}));
    EXPECT_EQ(R.Card(11).Owner, 6);
    EXPECT_EQ(R.Card(12).Owner, 4);

    // A single slot button: up gives the card to no engine.
    Passed.clear();
    // The slot counts from 0 here, unlike Card(): 11 is the twelfth slot, whose sockets start at
    // kOut + 24.
    SetSlotEnabled(kRack, 11, false);
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(21, kOut + 24, 255)}));
}

TEST_F(PortSettings, SplitAllSkipsNetworkCardsAndInputsWithoutAnOutputCard) {
    tRackRec& R = Rack(kRack);
    for (int32_t s = 1; s <= 16; ++s) R.Card(s) = {};
    // Input slot s is paired with output slot s + 8, so the cards are set up in pairs: 1 with 9, 2
    // with 10, 3 with 11 and 5 with 13.
    R.Card(1).CardType = 21;
    R.Card(9).CardType = 1;
    R.Card(2).CardType = 11;    // HD-SDI
    R.Card(10).CardType = 11;
    R.Card(3).CardType = 12;    // Dante
    R.Card(11).CardType = 12;
    R.Card(4).CardType = 22;    // no output card beside it
    R.Card(5).CardType = 22;
    R.Card(13).CardType = 3;
    AllSlotsSplit(kRack, true);
    // Only slots 1 and 5 remain, and slot 5 starts at kIn + 32. Each split is addressed by its
    // input socket alone.
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(18, kIn, 1), Cmd(18, kIn + 32, 1)}));
    EXPECT_EQ(AllSlotsSplitConfirmText(kRack, true),
              "This changes the audio outputs for this rack\r\nand will unroute anything already routed to this rack.\r\n"
              "Continue?");
}

TEST_F(PortSettings, ResettingAllSplitGainOffsetsTellsOnlyTheEngineOfTheTrackingCards) {
    tRackRec& R = Rack(kRack);
    for (int32_t s = 1; s <= 16; ++s) R.Card(s) = {};
    R.Card(1).Flags = sfSplit | sfSplitGainTracking;
    R.Card(2).Flags = sfSplit;
    R.Card(3).Flags = sfSplit | sfSplitGainTracking;
    R.Card(8).Flags = sfSplit | sfSplitGainTracking;   // slot 8 has no split of its own
    testsupport::tRackMessageEngineDouble engine;
    std::vector<std::string> heard;
    engine.OnMessage = [&](uint16_t Type, uint8_t Port, uint16_t Channel, uint32_t Value) {
        heard.push_back(FormatText("%d %d %d %d", Type, Port, Channel, Value));
    };
    AllSlotsGainTrackReset(kRack);
    const int32_t port = R.PortCode;
    // The channel is the first socket of the slot within the rack: slot 1 gives 0 and slot 3 gives
    // 2 * 8 = 16. Slot 2 is split but does not track the gain, so it is left out.
    EXPECT_EQ(heard, (std::vector<std::string>{FormatText("2856 %d 0 4", port), FormatText("2856 %d 16 4", port)}));
    EXPECT_TRUE(Passed.empty());
    // The reset leaves the tracking itself switched on.
    EXPECT_EQ(R.Card(1).Flags, sfSplit | sfSplitGainTracking);
    // A socket outside every rack's input cards is no card to reset.
    heard.clear();
    RackCardSplitGainTrackReset(kOut);
    RackCardSplitGainTrackReset(-1);
    EXPECT_TRUE(heard.empty());
}

TEST_F(PortSettings, TDIFButtonsKeepTheOtherHalfOfTheParameterWord) {
    // The word length is the upper half of the byte and the skew the lower half. From 0x13, word
    // length 2 gives 0x23 and skew 2 gives 0x12.
    EXPECT_EQ(TDIFWordParameter(0x13, 2), 0x23);
    EXPECT_EQ(TDIFSkewParameter(0x13, 2), 0x12);
    Rack(kRack).Card(1) = {5, 0, 0x13, 0, 0, 0};
    SetTDIFWordLength(kIn, 2);
    EXPECT_EQ(Rack(kRack).Card(1).Setting, 0x23);
    // The skew then keeps the new word length.
    SetTDIFSkew(kIn, 0);
    SetTDIFSkew(kIn, 4);   // no such button
    // Skew 0 is applied to the 0x23 just stored and gives 0x20. The skew of 4 is refused and
    // leaves no command behind.
    EXPECT_EQ(Passed, (std::vector<std::string>{Cmd(6, kIn, 0x23), Cmd(6, kIn, 0x20)}));
}

TEST_F(PortSettings, DefaultRackRestoresTheSocketSettings) {
    tController& gain = Ctl(kIn + 3, 17, 0, 134);
    tController& phantom = Ctl(kIn + 3, 17, 0, 131);
    tController& other = Ctl(kIn + 3, 17, 0, 129);
    tController& out = Ctl(kOut + 1, 18, 0, 144);
    // All four start at 20, which is none of the default values, so a setting that the reset
    // misses shows up.
    for (tController* c : {&gain, &phantom, &other, &out}) c->SetFromSurfaceNow(false, 20);
    DefaultRack(kRack);
    // The values are read only after the input queue and then all the controller changes have been
    // worked off. One pass may cause further changes, hence the loop.
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
    EXPECT_EQ(gain.OutputValue, 3);
    EXPECT_EQ(phantom.OutputValue, 0);
    EXPECT_EQ(out.OutputValue, 0);
    // Settings the reset does not name keep their values.
    EXPECT_EQ(other.OutputValue, 20);
}

TEST_F(PortSettings, ClearAllCopiesAsksOnlyWhenSomethingIsCopied) {
    tRackRec& R = Rack(kRack);
    for (int32_t s = 1; s <= 16; ++s) R.Card(s) = {};
    R.Card(9).CardType = 1;
    EXPECT_FALSE(RackOutputsCopied(kRack));
    EXPECT_FALSE(RackOutputsRouted(kRack));
    // Socket kOut + 2 belongs to slot 9, the only slot with a card, and its source is an input
    // socket of a rack. That makes it a copy.
    SetRoute(Ctl(kOut + 2, 18, 0, 226), rackstest::Route(kIn + 1));
    SetRoute(Ctl(kOut + 9, 18, 0, 226), rackstest::Route(kIn + 2));   // a slot without a card
    EXPECT_TRUE(RackOutputsCopied(kRack));

    SetRoute(Ctl(kOut + 3, 18, 0, 226), rackstest::Route(kIn + 1));
    // A further copy does not count as a routed output: the two questions are kept apart.
    EXPECT_FALSE(RackOutputsRouted(kRack));

    // A rack copying its audio to this one stops, here only: the other consoles clear their
    // own copies from the sockets' copy commands.
    Rack(1).Reserved[1] = kRack;
    Passed.clear();
    ClearAllCopies(kRack);
    EXPECT_EQ(Rack(1).Reserved[1], 0);
    EXPECT_TRUE(Passed.empty());
}

TEST_F(PortSettings, TheDeviceKindsFollowThePortAndTheSampleRate) {
    auto ids = [](int32_t nRack, bool Extended) {
        std::vector<int32_t> v;
        for (const tIOChoice& c : DeviceKindChoices(nRack, Extended)) v.push_back(c.ID);
        return v;
    };
    using V = std::vector<int32_t>;
    tRackRec& R = Rack(kRack);
    // The sample rate removes kinds from the lists: the KPX port loses 1, 3 and 49 at 96 kHz, and
    // the Optocore device loses 32 and 38.
    const struct {
        const char* Name;
        uint8_t Port, PortType;
        float Rate;
        bool Extended;
        V Kinds;
    } cases[] = {
        {"MADI port at 48 kHz", 3, 2, 48000, false, {1, 3, 2, 4, 7, 5, 11, 8, 25, 33, 26, 10, 20}},
        {"KPX port at 96 kHz", 33, 5, 96000, false, {2, 4, 7, 5, 11, 8, 25, 33, 26, 41, 42, 43, 45, 46, 47, 50, 51, 53, 54, 56, 57}},
        {"KPX port at 48 kHz", 32, 5, 48000, false,
         {1, 3, 2, 4, 7, 5, 11, 8, 25, 33, 26, 41, 42, 43, 45, 46, 47, 49, 50, 51, 53, 54, 56, 57}},
        {"Optocore device with the further kinds", 130, 0, 48000, true,
         {2, 4, 5, 8, 9, 13, 6, 24, 23, 31, 32, 35, 36, 37, 38}},
        {"Optocore device at 96 kHz", 130, 0, 96000, true, {2, 4, 5, 8, 9, 13, 6, 24, 23, 31, 35, 36, 37}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The port code, the port's class and the sample rate decide the list, so all three are
        // set anew for every row.
        R.PortCode = c.Port;
        R.PortClassByte = c.PortType;
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.Rate;
        EXPECT_EQ(ids(kRack, c.Extended), c.Kinds);
    }
    EXPECT_EQ(DeviceKindChoices(kRack, false)[0], (tIOChoice{2, "ZX Rack"}));
}

TEST_F(PortSettings, TheConnectionsLeaveOutWhatOtherPortsUse) {
    // The other racks are emptied so that their ports count as free. The rack under test keeps
    // port 1, which still has to be offered to it.
    for (int32_t r = 1; r < RackCount; ++r)
        if (r != kRack) Rack(r) = {};
    tRackRec& R = Rack(kRack);
    R.PortCode = 1;
    R.State = 0;
    auto codes = [] {
        std::vector<int32_t> v;
        for (const tIOChoice& c : ConnectionChoices(kRack)) v.push_back(c.ID);
        return v;
    };
    using V = std::vector<int32_t>;
    // An ID is the port code with these flags added, so one port can be listed both as a plain and
    // as a redundant connection.
    constexpr int32_t P = ConnectionPairFlag, Rd = ConnectionRedundantFlag;
    // At 96 kHz only the four MADI pairs.
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    EXPECT_EQ(codes(), (V{1 | P, 3 | P, 5 | P, 7 | P, 32, 33}));
    EXPECT_EQ(ConnectionChoices(kRack)[1].Caption, "MADI 3/4");

    // At 48 kHz a MADI 64 port on MADI 3 with a redundant link also takes MADI 4.
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 48000;
    Rack(5).Kind = 33;
    Rack(5).PortCode = 3;
    Rack(5).State = 0x40;
    // Port 3 is in use and port 4 is held by its redundant link, so neither is offered. Once State
    // is cleared below, port 4 comes back.
    EXPECT_EQ(codes(), (V{1, 1 | Rd, 2, 5, 5 | Rd, 6, 7, 7 | Rd, 8, 32, 33}));
    EXPECT_EQ(ConnectionChoices(kRack)[1].Caption, "MADI 1R");
    Rack(5).State = 0;
    EXPECT_EQ(codes(), (V{1, 1 | Rd, 2, 4, 5, 5 | Rd, 6, 7, 7 | Rd, 8, 32, 33}));

    // A loop device kind is offered the loops' devices, not MADI or KPX.
    IOServices().OptocoreLoop = true;
    R.Kind = 23;
    const V devices = codes();
    ASSERT_EQ(devices.size(), 28u);
    // The first device is 138, which is 128 + 10 and is shown as Opto 1.11, because the captions
    // count devices from 1. Numbers 10 to 23 on two loops make the 28 entries.
    EXPECT_EQ(devices.front(), 128 + 10);
    EXPECT_EQ(devices.back(), 192 + 23);
    EXPECT_EQ(ConnectionChoices(kRack).front().Caption, "Opto 1.11");
}

TEST_F(PortSettings, ANewPortIsOfferedOnlyWhereAConnectionIsFree) {
    for (int32_t r = 1; r < RackCount; ++r) Rack(r) = {};
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 48000;
    auto kinds = [](bool USB) {
        std::vector<int32_t> v;
        for (const tIOChoice& c : AddPortChoices(false, USB)) v.push_back(c.ID);
        return v;
    };
    using V = std::vector<int32_t>;
    const V kpx{41, 42, 43, 45, 46, 47, 49, 50, 51, 53, 54, 56, 57};
    // The order is part of the check: the KPX kinds follow all the others.
    V all{1, 3, 2, 4, 7, 5, 6, 11, 25, 33, 26, 8, 9, 13, 10, 20};
    all.insert(all.end(), kpx.begin(), kpx.end());
    EXPECT_EQ(kinds(false), all);
    // The USB port has a connection of its own.
    EXPECT_EQ(kinds(true)[11], 39);

    // Every MADI port taken: only what fits a KPX port is left (the boxes and the remote
    // devices go); both KPX ports taken too: nothing.
    for (int32_t p = 1; p <= 8; ++p) {
        // Racks 4 to 11 take the MADI ports 1 to 8, one each.
        Rack(p + 3).Kind = 2;
        Rack(p + 3).PortCode = static_cast<uint8_t>(p);
    }
    V left{1, 3, 2, 4, 7, 5, 6, 11, 25, 33, 26};
    left.insert(left.end(), kpx.begin(), kpx.end());
    EXPECT_EQ(kinds(false), left);
    Rack(20).Kind = 47;
    Rack(20).PortCode = 32;
    Rack(21).Kind = 47;
    Rack(21).PortCode = 33;
    EXPECT_EQ(kinds(false), V{});
}

TEST_F(PortSettings, LeavingAMADIPortForALoopDeviceWarnsTheFirstEightRacks) {
    const struct {
        int32_t Rack;
        uint8_t Port;
        int32_t Code;
        // The warning needs all of it at once: one of the first eight racks, a MADI port before
        // and a loop device after. Rack 9, a move to MADI 5 and a start on KPX port 32 each miss
        // one condition.
        bool Warned;
    } cases[] = {{kRack, 2, 130, true}, {9, 2, 130, false}, {kRack, 2, 5, false}, {kRack, 32, 130, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rack);
        // Set for every row, since the change of connection in the row before may have moved the
        // rack.
        Rack(c.Rack).PortCode = c.Port;
        const std::string warning = ChangeConnection(c.Rack, c.Code);
        EXPECT_EQ(warning.empty(), !c.Warned);
        if (c.Warned) {
            EXPECT_EQ(warning, "MADI Ports\r\nIt is recommended that ports 1 to 8 remain connected to MADI,\r\n"
                               "particularly if switching between 48k and 96k sample rates.");
        }
    }
}

TEST_F(PortSettings, RemovingADante64PortAt48kHzRemovesBothHalves) {
    for (const float rate : {48000.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = rate;
        // Two racks of 64 streams on the same port code stand for the halves. They are filled in
        // again for each rate, because the first pass has already removed them.
        for (int32_t r : {5, 6}) {
            Rack(r).Kind = r == 5 ? 51 : 79;
            Rack(r).PortCode = 32;
            Rack(r).StreamCode = 64;
        }
        Passed.clear();
        RemovePort(5);
        std::vector<std::string> expected{Cmd(aioRemoveAudioPort, 5, 0)};
        // At 96 kHz rack 6 stays, although its record is the same as in the first pass.
        if (rate < 96000) expected.push_back(Cmd(aioRemoveAudioPort, 6, 0));
        EXPECT_EQ(Passed, expected);
    }
}

TEST_F(PortSettings, AVornaNetworkIDIsKeptOnlyWhenItsLowByteIsAnID) {
    const struct {
        const char* Text;
        bool Kept;
        uint8_t ID;
    } cases[] = {
        {"12", true, 12}, {"300", true, 44}, {"256", false, 0}, {"0", false, 0},
        {"", false, 0},   {"abc", false, 0}, {"12x", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The 7 is there to be found again: a refused text must leave the stored ID alone.
        Rack(3).Reserved[0] = 7;
        uint8_t id = 0;
        EXPECT_EQ(ChangeVornaNetworkID(3, c.Text, id), c.Kept);
        EXPECT_EQ(Rack(3).Reserved[0], c.Kept ? c.ID : 7);
        if (c.Kept) { EXPECT_EQ(id, c.ID); }
    }
    uint8_t id = 0;
    // RackCount is one past the last rack, so the call has to refuse it even though the text is a
    // good ID.
    EXPECT_FALSE(ChangeVornaNetworkID(RackCount, "12", id));
}

} // namespace

} // namespace zx::test_RackSharingTest
