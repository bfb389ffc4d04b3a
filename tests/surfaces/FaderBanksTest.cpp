// The fader bank layout: slot addresses, the navigation commands of section 1700 as a macro or
// the network runs them (out-of-range ones refused, nothing changed), the partner surface, the
// flip of the master bank sets, the layer names in the session's block, and the layout reports
// of section 1040 against bytes and JSON written out by hand.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/SessionState.h"
#include "surfaces/FaderBanks.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"
#include "tests/upward/BridgeCallsDouble.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/FaderBankCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FaderBanksTest {

using namespace zx;

namespace {

// Runs the fader bank commands through the command list, or calls tFaderBanks directly, and
// compares the recorded effects with text and bytes written out by hand. The doubles stand in for
// the forms, the network, the remote clients and the bridge; form calls collect in Forms.Calls and
// broadcasts in Network. The layout and the bank state live outside the fixture, behind Session()
// and FaderBanksState(), so a command's effect stays for the next one. Many tables rely on that: a
// row starts from what the row before left, and the order of rows matters. The report fixture
// further down builds a console and two banks on top of this setup, which has to run first.
struct FaderBanksTest : ::testing::Test {
    testsupport::tFaderBankCallsDouble Forms;
    testsupport::tLinkCallsDouble Links;
    testsupport::tExternalCallsDouble External;
    testsupport::tRemoteClientCallsDouble Clients;
    testsupport::tBridgeCallsDouble Bridge;
    std::vector<std::string> Network;

    void SetUp() override {
        RegisterFaderBanksCommands();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            // Slots hold bank numbers counted from 0, so an empty slot has to be -1; a zero fill
            // would put bank 0 in every slot.
            for (auto& layer : l.Slots) layer.fill(-1);
            // One current bank for each layer, counted from 1 as in a slot address.
            l.CurrentBank.fill(1);
        }
        // The unnamed bool is left out of the recorded text, so the expected lines show section,
        // command, index and value only.
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t s, uint16_t id, int32_t i, bool, int32_t v) {
            Network.push_back(testsupport::CallText("Mirror", {s, id, i, v}));
        };
        Links.OnNetBroadcastCommand = [this](uint16_t s, uint16_t id, int32_t i, int32_t v) {
            Network.push_back(testsupport::CallText("Command", {s, id, i, v}));
        };
        // The text follows the closing bracket, as in "Text(1700,18,65538)Drums and Percu".
        Links.OnNetBroadcastCommandText = [this](uint16_t s, uint16_t id, int32_t i, const std::string& t) {
            Network.push_back(testsupport::CallText("Text", {s, id, i}) + t);
        };
    }
    // Goes through the command list as a macro does, so a command that is not registered there
    // cannot be tested with it.
    static void Run(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork = true) {
        CommandList().Execute(FaderBanksCommandSection, SubID, Index, Value, ToNetwork);
    }
    // Takes the whole layout record as bytes, so that one comparison shows whether a refused
    // command changed any stored part of it.
    static tConsoleLayoutRec::tBytes Layout() { return Session().ConsoleLayout.ToBytes(); }
};

TEST_F(FaderBanksTest, SlotAddressesNameSurfaceLayerAndBank) {
    // An address is Surface x 65536 + Layer x 256 + Bank: surface 2, layer 1, bank 3 gives 131072
    // + 256 + 3 = 131331. Surface -1 makes the number negative, -65536 + 1 = -65535 for layer 0,
    // bank 1, and the parts must still come back out of it.
    const struct {
        int32_t Surface, Layer, Bank, Address;
    } rows[] = {
        {2, 1, 3, 131331}, {0, 0, 1, 1}, {-1, 0, 1, -65535}, {-1, 6, 6, -65536 + 0x0606}, {6, 5, 4, 0x060504},
        {3, 6, 2, 0x030602},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Address);
        EXPECT_EQ(tFaderBanks::SlotAddress(r.Surface, r.Layer, r.Bank), r.Address);
        EXPECT_EQ(tFaderBanks::SlotSurface(r.Address), r.Surface);
        EXPECT_EQ(tFaderBanks::SlotLayer(r.Address), r.Layer);
        EXPECT_EQ(tFaderBanks::SlotBank(r.Address), r.Bank);
        // Surfaces start at -1, so the layouts are indexed with Surface + 1; layers start at 0 and
        // are used as they are; banks start at 1 and are indexed with Bank - 1.
        EXPECT_EQ(tFaderBanks::Slot(r.Surface, r.Layer, r.Bank),
                  &Session().ConsoleLayout.BankLayouts[static_cast<size_t>(r.Surface + 1)]
                       .Slots[static_cast<size_t>(r.Layer)][static_cast<size_t>(r.Bank - 1)]);
    }
    // Surface -1 as its unsigned byte is the same surface.
    EXPECT_EQ(tFaderBanks::SlotSurface(0x00FF0102), -1);
    // One step past each end: surfaces run from -1 to 6, layers from 0 to 6 and banks from 1 to 6.
    // Anything else has no slot and gives null, which a caller has to check before using the
    // pointer.
    const struct {
        int32_t Surface, Layer, Bank;
    } outside[] = {{7, 0, 1}, {-2, 0, 1}, {0, 7, 1}, {0, -1, 1}, {0, 0, 0}, {0, 0, 7}};
    for (const auto& o : outside) EXPECT_EQ(tFaderBanks::Slot(o.Surface, o.Layer, o.Bank), nullptr);
}

TEST_F(FaderBanksTest, SwitchToBankPutsTheBankOnItsSurfaceOrRefusesIt) {
    // Commands addressed to surface -1 act on this surface, which is why the third row expects
    // calls for surface 2.
    FaderBanksState().FollowedSurface = 2;
    // The rows build on each other: surface 2 goes to layer 1, keeps it when the layer byte is 9,
    // then goes to layer 2 and stays there through the refused rows. The layer displays are
    // redrawn only in the two rows where the layer changes. The network gets the address as it was
    // given, so the third row sends -65023 (-65536 + 512 + 1) and not the address of surface 2.
    const struct {
        const char* What;
        int32_t Address;
        uint8_t LayerAfter;   // of the target surface
        std::vector<std::string> Forms, Network;
    } rows[] = {
        {"another layer", tFaderBanks::SlotAddress(2, 1, 3), 1,
         {"SwitchSurfaceBank(2,3)", "DisplayLayerAndBankLCDs(2)", "HighlightActiveBanks()"},
         {"Mirror(1700,12,131331,7)"}},
        {"layer byte 9 keeps the layer", tFaderBanks::SlotAddress(2, 9, 4), 1,
         {"SwitchSurfaceBank(2,4)", "HighlightActiveBanks()"}, {"Mirror(1700,12,133380,7)"}},
        {"the master faders' set acts on the followed surface", tFaderBanks::SlotAddress(-1, 2, 1), 2,
         {"SwitchSurfaceBank(2,1)", "DisplayLayerAndBankLCDs(2)", "HighlightActiveBanks()"},
         {"Mirror(1700,12,-65023,7)"}},
        {"bank 0", tFaderBanks::SlotAddress(2, 0, 0), 2, {}, {}},
        {"bank 7", tFaderBanks::SlotAddress(2, 0, 7), 2, {}, {}},
        {"bank 255", tFaderBanks::SlotAddress(2, 0, 255), 2, {}, {}},
        {"surface 4", tFaderBanks::SlotAddress(4, 0, 1), 2, {}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        Forms.Calls.clear();
        Network.clear();
        const auto before = Layout();
        Run(fbSwitchToBank, r.Address, 7);
        EXPECT_EQ(Forms.Calls, r.Forms);
        EXPECT_EQ(Network, r.Network);
        EXPECT_EQ(Session().ConsoleLayout.Layout(2).CurrentLayer, r.LayerAfter);
        // An empty list of form calls marks a refused row, for which the whole layout must be byte
        // for byte as before.
        if (r.Forms.empty()) {
            EXPECT_EQ(Layout(), before);
        }
    }

    // Below the first surface with a form, the master faders form takes the bank.
    FaderBanksState().FirstSurface = 1;
    // With the first surface at 1, surface 0 lies below it, so its bank goes to the master faders
    // form and the other display call follows.
    Forms.Calls.clear();
    Run(fbSwitchToBank, tFaderBanks::SlotAddress(0, 1, 2), 0, false);
    EXPECT_EQ(Forms.Calls, (std::vector<std::string>{"SwitchMasterFadersBank(0,2)", "DisplaySurfaceBankLCDs(0)",
                                                     "HighlightActiveBanks()"}));
}

TEST_F(FaderBanksTest, TheLinkedSurfaceRepeatsOnItsPartnerOnly) {
    Clients.Exist = true;
    // 255 stands for no surface in both fields. The repeat runs one way, from the linked surface
    // to its partner, and a surface paired with itself is switched once, not twice.
    const struct {
        const char* What;
        int32_t Linked, Partner, Surface;
        std::vector<std::string> Banks;
    } rows[] = {
        {"no pair", 255, 255, 1, {"SwitchSurfaceBank(1,2)"}},
        {"the linked surface", 1, 3, 1, {"SwitchSurfaceBank(1,2)", "SwitchSurfaceBank(3,2)"}},
        {"the partner itself", 1, 3, 3, {"SwitchSurfaceBank(3,2)"}},
        {"a pair of one surface", 1, 1, 1, {"SwitchSurfaceBank(1,2)"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        FaderBanksState().LinkedSurface = r.Linked;
        FaderBanksState().PartnerSurface = r.Partner;
        Forms.Calls.clear();
        Network.clear();
        Clients.Calls.clear();
        Run(fbSwitchToBank, tFaderBanks::SlotAddress(r.Surface, 0, 2), 0);
        std::vector<std::string> banks;
        // Keeps only the calls that start with SwitchSurfaceBank, because the display and
        // highlight calls are not the subject here.
        for (const std::string& c : Forms.Calls)
            if (c.rfind("SwitchSurfaceBank", 0) == 0) banks.push_back(c);
        EXPECT_EQ(banks, r.Banks);
        // Only the change asked for here goes out.
        EXPECT_EQ(Network.size(), 1u);
        // The remote clients also get a single message, with the address of the surface asked for
        // and not that of the partner.
        EXPECT_EQ(Clients.Calls, std::vector<std::string>{testsupport::CallText(
                                     "RemoteSendControlMessage", {1700, 12, tFaderBanks::SlotAddress(r.Surface, 0, 2), 0})});
    }
}

TEST_F(FaderBanksTest, FlippingExchangesTheMasterSetsAndTwiceRestoresThem) {
    tConsoleLayoutRec& rec = Session().ConsoleLayout;
    rec.Layout(-1).Slots[0][0] = 4;
    rec.Layout(-1).CurrentLayer = 1;
    rec.Layout(0).Slots[1][3] = 9;
    rec.MasterFaderChannelIDs = {0x0601, 0x0602, 0x0603, 0x0604};
    rec.MasterFaderForceMono = 0x04030201;
    // The two codes share one word, side -1 in the low byte and side 0 in the high byte, so it now
    // holds 0x0307.
    Run(fbLockMetersOnBridge, -1, 7);
    Run(fbLockMetersOnBridge, 0, 3);
    const auto start = Layout();

    // Called directly because the command list does not hold this command. Value 1 asks for the
    // flipped state, while the -1 used further down toggles it.
    tFaderBanks::FlipMasterLayoutCommand(nullptr, fbFlipMasterLayout, 0, 1, false);
    EXPECT_TRUE(rec.MasterFlipped);
    EXPECT_EQ(rec.Layout(0).Slots[0][0], 4);
    EXPECT_EQ(rec.Layout(0).CurrentLayer, 1);
    EXPECT_EQ(rec.Layout(-1).Slots[1][3], 9);
    // IDs side 0 then side -1; flipped; lock codes 7 (side -1, was 3) and 3 (side 0, was 7).
    const auto b = Layout();
    // Compares the tail of the record after the bank layouts, low bytes first. The four channel
    // IDs swap as pairs, so 0x0603 and 0x0604 now lead. The force mono value 0x04030201 reads 01
    // 02 03 04, as it was set: the flip leaves it alone. The lock bytes read 07 03 as before,
    // because each code changes its value as it changes sides.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(b.begin() + 792, b.end())), ToHex(Hex("0306 0406 0106 0206 01 0703 01020304")));

    // 13 is reached from the layout recall only: not a macro command.
    EXPECT_EQ(CommandList().Find(FaderBanksCommandSection, fbFlipMasterLayout), nullptr);
    tFaderBanks::FlipMasterLayoutCommand(nullptr, fbFlipMasterLayout, 0, -1, true);
    // The second flip must undo every part of the first, the flipped mark included, or the bytes
    // would differ.
    EXPECT_EQ(Layout(), start);
    // Only the last entry is looked at, since the two lock commands above also wrote to Network.
    // The flip goes out as a plain command and not as a mirror command.
    EXPECT_EQ(Network.back(), "Command(1700,13,0,-1)");

    // Codes above 8 name fader panel banks and stay.
    Run(fbLockMetersOnBridge, -1, 20);
    Run(fbLockMetersOnBridge, 0, 0);
    tFaderBanks::FlipMasterLayoutCommand(nullptr, fbFlipMasterLayout, 0, -1, false);
    // Code 20 has moved from the low byte to the high byte with its value unchanged, and the 0 of
    // side 0 has taken its place.
    EXPECT_EQ(rec.LockedMasterBridgeRow, 20 << 8);
}

TEST_F(FaderBanksTest, LockMetersOnBridgeTakesASideAndACodeUpTo40) {
    // Each row sees the word left by the one before: 7 in the low byte, then 40 (0x28) in the high
    // byte gives 0x2807, and clearing side -1 leaves 0x2800. The last four rows name no valid side
    // or code and must leave that value alone.
    const struct {
        int32_t Side, Code;
        uint16_t Stored;   // side -1 in the low byte
    } rows[] = {{-1, 7, 0x0007}, {0, 40, 0x2807}, {-1, 0, 0x2800}, {1, 3, 0x2800}, {-2, 3, 0x2800},
                {0, 41, 0x2800}, {0, -1, 0x2800}};
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.Side << "/" << r.Code);
        Run(fbLockMetersOnBridge, r.Side, r.Code);
        EXPECT_EQ(Session().ConsoleLayout.LockedMasterBridgeRow, r.Stored);
    }
    // Only the three accepted rows are passed on.
    EXPECT_EQ(Network, (std::vector<std::string>{"Mirror(1700,15,-1,7)", "Mirror(1700,15,0,40)", "Mirror(1700,15,-1,0)"}));
}

TEST_F(FaderBanksTest, ExcludeLayerKeepsOneLayerAndMovesTheSurfaceOffAnExcludedLayer) {
    // Layers 0 to 3 are in use, so the rule that one layer must remain counts these four.
    HighestLayer() = 3;
    // The sets are indexed with surface + 1, so entry 2 belongs to surface 1. Bit n stands for
    // layer n, and a set bit means the layer is left out.
    auto omitted = [] { return FaderBanksState().OmittedLayers[2]; };
    // Value 1 excludes, 0 includes and -1 toggles. The set grows 0x01, 0x03, 0x07; excluding layer
    // 3 as well would leave none of layers 0 to 3, so it is refused. Toggling layer 1 gives 0x05
    // and then 0x07 again, including layer 0 gives 0x06, and layer 7 adds 0x80 for 0x86.
    const struct {
        const char* What;
        uint8_t Current;   // surface 1's layer
        int32_t Layer, Value;
        uint8_t After;
        bool Moves;
    } rows[] = {
        {"exclude 0", 3, 0, 1, 0x01, false},
        {"exclude 1", 3, 1, 1, 0x03, false},
        {"exclude the current layer", 2, 2, 1, 0x07, true},
        {"the last one stays", 3, 3, 1, 0x07, false},
        {"toggle 1 in", 3, 1, -1, 0x05, false},
        {"toggle 1 out", 3, 1, -1, 0x07, false},
        {"include 0", 3, 0, 0, 0x06, false},
        {"layer 7 is a layer of the set", 3, 7, 1, 0x86, false},
        {"layer 8 is none", 3, 8, 1, 0x86, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        Session().ConsoleLayout.Layout(1).CurrentLayer = r.Current;
        Forms.Calls.clear();
        // The bank byte is ignored.
        Run(fbExcludeLayer, tFaderBanks::SlotAddress(1, r.Layer, 5), r.Value);
        EXPECT_EQ(omitted(), r.After);
        // The move off an excluded layer has to be the first form call, ahead of any other that
        // follows. The -1 names no layer of its own.
        const bool moved = !Forms.Calls.empty() && Forms.Calls.front() == "SwitchSurfaceLayer(1,-1)";
        EXPECT_EQ(moved, r.Moves);
    }
    EXPECT_EQ(FaderBanksState().OmittedLayers[3], 0);   // no other surface
}

TEST_F(FaderBanksTest, LayerNamesLiveInTheSessionsBlockAndOutOfRangeNamesAreRefused) {
    auto& block = Session().SurfaceLayerBlock;
    // The index is surface x 65536 + layer, without the bank byte of a slot address.
    CommandList().ExecuteText(FaderBanksCommandSection, fbLayerName, 1 * 65536 + 2, "Drums and Percussion", true);
    // Surface 1, layer 2: the 15 characters length-prefixed at (1 x 6 + 2) x 16.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(block.begin() + 128, block.begin() + 144)),
              ToHex(Hex("0f 44 72 75 6d 73 20 61 6e 64 20 50 65 72 63 75")));
    EXPECT_EQ(tFaderBanks::LayerName(1, 2), "Drums and Percu");
    EXPECT_TRUE(SessionFlags().SessionModified);
    // The network gets the name as stored, cut to 15 characters, so that other consoles hold the
    // same text.
    EXPECT_EQ(Network, (std::vector<std::string>{"Text(1700,18,65538)Drums and Percu"}));
    EXPECT_EQ(Forms.Calls, (std::vector<std::string>{"UpdateLayerDetails()", "DisplayLayerAndBankLCDs(1)",
                                                     "DisplayLayerAndBankLCDs(2)", "DisplayLayerAndBankLCDs(3)"}));

    const auto before = block;
    Network.clear();
    Forms.Calls.clear();
    // The accepted name above set this mark; it has to be cleared, or the check after the refused
    // names would prove nothing.
    SetSessionModified(false);
    // Layer 6 of surface 1 would land at (1 x 6 + 6) x 16 = 192, which is the place of surface 2,
    // layer 0. The index therefore has to be refused by its parts and not merely by the size of
    // the block.
    for (int32_t index : {1 * 65536 + 6, 4 * 65536 + 0, -1})
        CommandList().ExecuteText(FaderBanksCommandSection, fbLayerName, index, "X", true);
    EXPECT_EQ(block, before);
    EXPECT_FALSE(SessionFlags().SessionModified);
    EXPECT_TRUE(Network.empty());
    EXPECT_TRUE(Forms.Calls.empty());
}

TEST_F(FaderBanksTest, ASlotIsShownAgainOnItsSurfaceWhenItIsTheCurrentBank) {
    FaderBanksState().FollowedSurface = 2;
    *tFaderBanks::Slot(1, 0, 2) = 5;
    *tFaderBanks::Slot(1, 1, 3) = 7;
    *tFaderBanks::Slot(-1, 0, 1) = 8;
    *tFaderBanks::Slot(0, 0, 1) = 9;
    // Makes bank 2 the current one on layer 0 of surface 1, so the first row is on show and the
    // second, on layer 1, is not.
    Session().ConsoleLayout.Layout(1).CurrentBank[0] = 2;
    // A slot on show has its bank switched in again; any other valid slot only has the displays
    // and the bridge brought up to date. Surface -1 is shown on the followed surface 2 through the
    // master faders form, while the bridge knows its bank 1 as surface 0, bank 5. That 5 is a
    // position and not the slot's content, which is 8. Bank 7 has no slot, so nothing is called.
    const struct {
        int32_t Surface, Layer, Bank;
        std::vector<std::string> Calls;
    } rows[] = {
        {1, 0, 2, {"SwitchSurfaceBank(1,2)", "DisplayLayerAndBankLCDs(1)", "RebuildBridgeBank(1,0,2)"}},
        {1, 1, 3, {"DisplayLayerAndBankLCDs(1)", "RebuildBridgeBank(1,1,3)"}},
        {-1, 0, 1, {"SwitchMasterFadersBank(2,1)", "DisplaySurfaceBankLCDs(2)", "RebuildBridgeBank(0,0,5)"}},
        {0, 0, 1, {"SwitchSurfaceBank(0,1)", "DisplayLayerAndBankLCDs(0)", "RebuildBridgeBank(0,0,1)"}},
        {1, 0, 7, {}},
    };
    for (const auto& r : rows) {
        Forms.Calls.clear();
        tFaderBanks::RefreshLayoutSlot(r.Surface, r.Layer, r.Bank);
        EXPECT_EQ(Forms.Calls, r.Calls) << r.Surface << "/" << r.Layer << "/" << r.Bank;
    }
}

// A console of 4 mono inputs and 2 mono auxes (IDs from 0x0100 and 0x0500) and two banks:
// bank 0 holds input 2 (as strip 1, selected) and aux 1 (strip 3); bank 1 is empty.
struct FaderBanksReportTest : FaderBanksTest {
    tChannel* In2 = nullptr;
    tChannel* Aux1 = nullptr;
    void SetUp() override {
        // The base setup registers the commands and installs the recording callbacks, which the
        // report tests need as well.
        FaderBanksTest::SetUp();
        testsupport::tRecCounts counts;
        counts.Inputs = {4};
        counts.Auxes = {2};
        Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
        In2 = Session().Console->FindChannelID(0x0101);
        Aux1 = Session().Console->FindChannelID(0x0500);
        // Stops the setup here if an ID was not found, before the pointers are used.
        ASSERT_TRUE(In2 && Aux1);
        In2->DataRec.Title = "Kick";
        Aux1->DataRec.Title = "Mon\xE9";   // Windows-1252 e acute
        tChannelBanks& banks = RecreateChannelBanks();
        // The first bank created gets number 0 and the second number 1; the slots set below refer
        // to them by these numbers.
        tChannelBankRec* b0 = banks.CreateBank(nullptr);
        b0->Name = "Drums";
        b0->SubName = "Kit";
        b0->ChannelIDs[0] = 0x0101;
        b0->ChannelIDs[2] = 0x0500;
        b0->AssignedStrip = 1;
        banks.CreateBank(nullptr);
        // Bank 0 now exists, so a slot left at 0 would appear in the reports as a use of it.
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts)
            for (auto& layer : l.Slots) layer.fill(-1);
        HighestLayer() = 1;
        BanksPerLayer() = 2;
        FaderBanksState().LastSurface = 2;
        *tFaderBanks::Slot(2, 1, 2) = 0;   // surface 2, layer 1, bank 2
        *tFaderBanks::Slot(1, 0, 1) = 1;   // the empty bank
        // Layer 1 with its bank 2 is what surface 2 shows, and this is why the JSON marks that
        // bank as active.
        Session().ConsoleLayout.Layout(2).CurrentLayer = 1;
        Session().ConsoleLayout.Layout(2).CurrentBank[1] = 2;
        tFaderBanks::SetLayerName(2, 1, "Band");
    }
};

TEST_F(FaderBanksReportTest, TheLayoutJSONListsUsedBanksWithTwelveStrips) {
    // Channel 0x0101 appears as type 1, id 1 and number 2, and 0x0500 as type 5, id 0 and number
    // 1. Strip 2 and strips 4 to 12 are null, which makes twelve entries. The accented letter sits
    // in an ordinary literal between the raw ones, because a raw literal would keep the escapes as
    // plain characters.
    const std::string strips = R"([{"id":1,"typeID":1,"num":2,"name":"Kick","active":true},null,)"
                               R"({"id":0,"typeID":5,"num":1,"name":"Mon)" "\xC3\xA9" R"("},null,null,null,null,null,null,null,null,null])";
    // Every layer up to the highest is listed, even without banks. The empty bank on surface 1 is
    // left out, so both layers there have an empty list.
    const std::string expected =
        R"([{"id":1,"location":"U","layers":[{"id":0,"name":"","banks":[]},{"id":1,"name":"","banks":[]}]},)"
        R"({"id":2,"location":"L","layers":[{"id":0,"name":"","banks":[]},{"id":1,"name":"Band","banks":[)"
        R"({"id":2,"name":"Drums","subName":"Kit","active":true,"channels":)" + strips + "}]}]}]";
    EXPECT_EQ(tFaderBanks::LayoutJSON(), expected);

    // 1040/4 sends it to the remote clients as UTF-8 under 1040/1.
    Clients.Exist = true;
    CommandList().Execute(LayoutBanksCommandSection, lbLayoutBanksQuery, 77, 0, false);
    // The length counts bytes, so the accented letter adds two, and the 77 given as the index
    // comes back as the last number.
    EXPECT_EQ(Clients.Calls, std::vector<std::string>{testsupport::CallText(
                                 "RemoteSendText", {1040, 1, static_cast<int32_t>(expected.size()), 77})});
    EXPECT_EQ(Clients.Text, expected);
}

TEST_F(FaderBanksReportTest, TheBridgeGetsOneMessagePerUsedBankAsWords) {
    // Nothing while the bridge is off or not loaded, and nothing for 1040/1.
    Bridge.Enabled = false;
    CommandList().Execute(LayoutBanksCommandSection, lbLayoutBanksBridge, 0, 0, false);
    Bridge.Enabled = true;
    Bridge.Loaded = false;
    CommandList().Execute(LayoutBanksCommandSection, lbLayoutBanksBridge, 0, 0, false);
    Bridge.Loaded = true;
    // The bridge is now both on and loaded, so the silence here comes from the command itself.
    CommandList().Execute(LayoutBanksCommandSection, lbLayoutBanks, 0, 0, false);
    EXPECT_TRUE(Bridge.Messages.empty());

    // Under control ID {Parameter 1, word 1040}, macro group 202, index 0.
    CommandList().Execute(LayoutBanksCommandSection, lbLayoutBanksBridge, 0, 0, false);
    // Two slots are filled, but the one with the empty bank gives no message.
    ASSERT_EQ(Bridge.Messages.size(), 1u);
    // 1040 is 0x0410 and stands low byte first as 10 04. The type letters are two strings and two
    // integers for the bank, then a string and an integer for each strip.
    const std::string head = "osc 01 00 00 10 04 | 202 0 ssiisisisisisisisisisisisisi | ";
    ASSERT_EQ(Bridge.Messages[0].substr(0, head.size()), head);
    // Each string ends with at least one zero and is filled up to a multiple of four bytes: the 14
    // characters of Input_Channels take 16, the 11 of Aux_Outputs take 12, and an empty string
    // takes 4. Integers are four bytes, low byte first.
    std::string expected = "44 72 75 6d 73 00 00 00"   // "Drums" and three zeros
                           " 4c 00 00 00"               // "L": surface 2
                           " 01 00 00 00  01 00 00 00"  // layer 1, bank 2 - 1
                           " 49 6e 70 75 74 5f 43 68 61 6e 6e 65 6c 73 00 00  02 00 00 00"   // Input_Channels 2
                           " 00 00 00 00  00 00 00 00"                                       // empty strip 2
                           " 41 75 78 5f 4f 75 74 70 75 74 73 00  01 00 00 00";              // Aux_Outputs 1
    for (int strip = 4; strip <= 12; ++strip) expected += " 00 00 00 00  00 00 00 00";
    EXPECT_EQ(Bridge.Messages[0].substr(head.size()), ToHex(Hex(expected)));

    // The notification goes to the bridge and the remote hub.
    std::vector<std::string> reasons;
    External.OnMarkRemoteLayoutChanged = [&](const std::string& r) { reasons.push_back(r); };
    Bridge.Messages.clear();
    CommandList().Execute(LayoutBanksCommandSection, lbLayoutBanksNotify, 5, 6, false);
    // The notification carries the index and value it was given, 5 and 6, and has neither type
    // letters nor data.
    EXPECT_EQ(Bridge.Messages, std::vector<std::string>{"03 00 00 10 04 | 202 5 6 | "});
    EXPECT_EQ(reasons.size(), 1u);
}

} // namespace

} // namespace zx::test_FaderBanksTest
