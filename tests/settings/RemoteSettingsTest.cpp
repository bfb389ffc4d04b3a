// The settings record the remote-control library asks for: every slot against bytes written
// out by hand, the refused sizes, the A/B slot, the adapter indexes and the output group the
// meter slots read.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/RemoteDLLHub.h"
#include "external/WavesLink.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "links/NetMessages.h"
#include "platform/HostAddress.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"
#include "settings/ConsoleSettings.h"
#include "settings/Options.h"
#include "settings/RemoteSettings.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/Spiller.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceLCDImages.h"
#include "tests/TestConsole.h"

namespace zx::test_RemoteSettingsTest {

namespace {

using tRecord = std::array<uint8_t, RemoteSettingsSize>;

// Reads hex bytes written as two digits each, skipping spaces one at a time. The loop needs two
// characters left, so a single trailing digit is dropped; text that is not hex makes std::stoi
// throw.
std::vector<uint8_t> Hex(const std::string& Text) {
    std::vector<uint8_t> b;
    for (size_t i = 0; i + 1 < Text.size();) {
        if (Text[i] == ' ') { ++i; continue; }
        b.push_back(static_cast<uint8_t>(std::stoi(Text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return b;
}

// Fixture that puts its own adapter list and message collector in place of the program's hooks. A
// test sets options, builds a console if it needs one, then calls Fill and reads the slots back
// with Slot.
class RemoteSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllUnits();
        WireProgram();
        // The lambda reads Adapters when it is called, so a test can change the list after SetUp.
        // Both setters return the previous hook, which TearDown puts back because these lambdas
        // hold a pointer to the fixture.
        OldAdapters = SetNetworkAdapterSource([this] { return Adapters; });
        OldMessages = SetMessageProc([this](const std::string& Text) { Messages.push_back(Text); });
    }
    void TearDown() override {
        SetMessageProc(OldMessages);
        SetNetworkAdapterSource(OldAdapters);
        // The global pointer does not own the console. It is cleared before the console is
        // destroyed so that the reset below cannot reach a dead object through it.
        ConsoleMapGlobals().Console = nullptr;
        Console.reset();
        ResetAllUnits();
    }
    // Builds a console with 4 inputs, 2 matrix inputs and the given outputs. It may be called
    // again within a test: the new console is made first, the old one is destroyed by the
    // assignment, and the global pointer is moved right after.
    void BuildConsole(std::vector<uint16_t> Auxes, std::vector<uint16_t> Groups, uint8_t Matrixes) {
        testsupport::tRecCounts counts;
        counts.Inputs = {4};
        counts.Auxes = std::move(Auxes);
        counts.Groups = std::move(Groups);
        counts.MatrixOutputs = Matrixes;
        counts.MatrixInputs = 2;
        Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
        ConsoleMapGlobals().Console = Console.get();
    }
    // Can give null when the console has no group of that type, as the output test allows for.
    // Callers that dereference it directly depend on the counts they passed to BuildConsole.
    tGroup* Group(uint8_t Type) { return Console->FindGroup(Type); }
    // Fills the buffer with 0xEE first, so a slot the call leaves unwritten reads as EEEEEEEE and
    // cannot pass for a zero.
    tRecord Fill() {
        tRecord r;
        r.fill(0xEE);
        EXPECT_TRUE(FillRemoteSettings(r.data(), 900));
        return r;
    }
    // Takes a byte offset, not a slot number, and reads four bytes with the lowest first. The top
    // byte is widened to unsigned before the shift, so ff ff ff ff comes out as -1 without
    // shifting into a sign bit.
    static int32_t Slot(const tRecord& R, size_t Offset) {
        return static_cast<int32_t>(R[Offset] | (R[Offset + 1] << 8) | (R[Offset + 2] << 16) |
                                    (static_cast<uint32_t>(R[Offset + 3]) << 24));
    }

    std::unique_ptr<tConsole> Console;
    std::vector<tNetworkAdapter> Adapters;
    std::vector<std::string> Messages;
    tNetworkAdapterSource OldAdapters;
    TMessageProcedure OldMessages;
};

// Gives the options distinguishable values where it can and compares the whole record, so an
// option landing in the wrong slot fails at two offsets: its own and the one it took.
TEST_F(RemoteSettings, EverySlotHoldsItsOptionAsWrittenOutByHand) {
    BuildConsole({2}, {2}, 2);
    tConsoleRec& r = ConsoleMapGlobals().ConsoleRec;
    tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    tGlobals& g = Globals();
    tOptionValues& v = OptionValues();
    // Goes out as the float's own bits: 96000.0f is 0x47BB8000, so offset 0 holds 00 80 bb 47.
    r.SampleFrequency = 96000.0f;
    Session().FramesPerSecond = 30;
    Group(1)->DelayUnits = 2;
    Group(6)->DelayUnits = 1;
    Group(15)->DelayUnits = 4;   // no FX group: its slot stays 0
    r.TouchKeyboard = 1;
    r.LCDoptions = 0x51;
    r.InputAssignment = 0x2D;
    g.ModulePopupTime = 7;
    o.AutoExpandExcludesOff = true;
    r.Selected4AuxAssignment = 0x80;
    r.MiscOptions = 0x5514;
    r.ExtraOptions = 0x51;
    v.BriefMuteDimsSpeakers = true;
    SnapshotList().OverviewVisible = true;
    g.AutoCancelTime = 12;
    g.AutoRevertLCDTime = 9;
    o.HoldBankScreenAffectsCentreScreen = true;
    r.FaderDetents = 0x00010021;
    SurfaceCommandState().FaderTouchGate = true;
    r.MoreMiscOptions = 1;
    SpillSettings().SpillDirection = 2;
    v.Backstop = 9;
    v.BackstopTrigger = 4;
    o.SoloDisplaysAuxNode = 2;
    r.SocketListenSoloChoice = 3;
    // Words 0, 4, 5 and 15 have 5, 2, 2 and 2 bits set, eleven in all, and eleven slots from
    // offset 208 to 360 are expected to be 1. Word 1 has every bit set, so reading it by mistake
    // would show up.
    auto& gangs = ConsoleSettingsState().GangScope;
    gangs[0] = 0x3013;
    gangs[1] = 0xFFFF;   // input bank 2 is not in the record
    gangs[4] = 0x0808;
    gangs[5] = 0x0204;
    gangs[15] = 0x2001;
    r.DisableOptions = 0x0309;
    g.DontAssignMasterFader = true;
    r.BridgeLightBrightness = 0x80;
    o.BridgeColour = 3;
    r.BridgeScreenBrightness = 0x40;
    r.SurfaceLEDBrightness = 0xA5;
    r.TouchScreenBrightness = 0x33;
    o.BankSwitchScreenBrightness = 0x11;
    o.LEDBarBrightness = 0x22;
    o.KeyboardBrightness = 0x44;
    o.MeterLEDBrightness = 0x55;
    LCDImageOptions().DimLCDButtons = true;
    r.MeterStandard = 4;
    v.OperatingLevel = 22;
    // The meter times are stored as floats, unlike the level: 10 becomes 00 00 20 41 at offset 472
    // and 600 becomes 00 00 16 44 at 476, while OperatingLevel 22 is the integer 16 hex at 468.
    r.MeterAttack = 10;
    r.MeterRelease = 600;
    r.MeterPeakHold = 500;
    r.MeterOversHold = 5;
    Group(1)->Items(0)->DataRec.BridgeMeterID = 304;
    // Group 6 is the first output group here, so its first channel decides offset 492, where 3648
    // is expected as code 3.
    Group(6)->Items(0)->DataRec.BridgeMeterID = 3648;
    Group(1)->OverviewOptions = 1;
    // Group 6 has channels and its own OverviewOptions is not set, so offset 500 must stay 0 in
    // spite of this.
    Group(16)->OverviewOptions = 1;   // not the first output group
    g.LoadStartup = true;
    g.SaveOnExit = false;
    g.AutoSave = true;
    g.AutoSaveTime = 15;
    v.DefaultPositions = true;
    v.InternalCardType = 2;
    v.WavesOptionChanged = true;
    WavesLink().LoopbackDisabled = true;
    v.WavesProtocol = 1;
    v.FourierEnabled = true;
    v.LumoraEnabled = 3;
    // This option does not switch on the A/B slot. NetState().NetworkEnabled is not set in this
    // test, and offset 856 is expected to be -1.
    v.Network = true;
    NetState().MirroringMode = 2;
    v.SingleEngineOnly = true;
    SurfaceCommandState().MouseWheelTouchTurn = true;
    // Offset 568 expects 2, the index of the EXTERNAL adapter, although NetworkAdapterName below
    // matches the description at index 1. Matching by description applies only in offline mode.
    Adapters = {{"eth0", "Wired"}, {"wlan0", "Wireless"}, {"EXTERNAL", "Outside"}};
    v.WavesNetworkName = "Wired";
    v.NetworkAdapterName = "Wireless";
    v.StatusIndicators = true;
    v.MeterBridgeStatusIndicator = true;
    v.StatusAlerts = false;
    v.OversAlerts = true;
    g.MessagePopupTime = 0;
    v.DisplayCueModes = true;
    v.OptionAllCueUpdate = true;
    r.OscStereoID = 0x0A;
    r.OscFrequency = 1000.0f;
    r.OscLevel = -18.0f;
    NetState().NetMirrored = true;
    ControllerChangeState().ExternalControlOn = true;
    // The low five bits of 0x2C18 are 11000, so bits 3 and 4 are set. Offset 868 takes the lowest,
    // hence 3.
    r.ExternalOptions = 0x2C18;
    o.ZurozuIntegrationEnabled = true;

    // Offset and the slot's four bytes; every slot not listed is 0.
    const std::vector<std::pair<size_t, const char*>> expected = {
        {0, "00 80 bb 47"},   {4, "00 00 f0 41"},   {8, "02 00 00 00"},   {12, "01 00 00 00"},
        {20, "04 00 00 00"},  {24, "01 00 00 00"},  {28, "01 00 00 00"},  {32, "01 00 00 00"},
        {44, "01 00 00 00"},  {48, "07 00 00 00"},  {52, "01 00 00 00"},  {56, "01 00 00 00"},
        {60, "01 00 00 00"},  {68, "01 00 00 00"},  {72, "01 00 00 00"},  {76, "01 00 00 00"},
        {80, "01 00 00 00"},  {84, "01 00 00 00"},  {88, "0c 00 00 00"},  {92, "01 00 00 00"},
        {96, "09 00 00 00"},  {100, "01 00 00 00"}, {104, "01 00 00 00"}, {108, "01 00 00 00"},
        {112, "01 00 00 00"}, {116, "01 00 00 00"}, {120, "01 00 00 00"}, {124, "01 00 00 00"},
        {132, "01 00 00 00"}, {136, "01 00 00 00"}, {140, "02 00 00 00"}, {144, "09 00 00 00"},
        {148, "04 00 00 00"}, {156, "01 00 00 00"}, {160, "01 00 00 00"}, {164, "01 00 00 00"},
        {168, "01 00 00 00"}, {180, "01 00 00 00"}, {184, "02 00 00 00"}, {192, "03 00 00 00"},
        // gang scopes: inputs, auxes, groups, matrixes
        {208, "01 00 00 00"}, {220, "01 00 00 00"}, {236, "01 00 00 00"}, {240, "01 00 00 00"},
        {244, "01 00 00 00"}, {252, "01 00 00 00"}, {284, "01 00 00 00"}, {292, "01 00 00 00"},
        {308, "01 00 00 00"}, {356, "01 00 00 00"}, {360, "01 00 00 00"},
        {368, "01 00 00 00"}, {372, "01 00 00 00"}, {388, "01 00 00 00"}, {396, "01 00 00 00"},
        {404, "01 00 00 00"}, {412, "80 00 00 00"}, {416, "01 00 00 00"}, {420, "40 00 00 00"},
        {424, "0a 00 00 00"}, {428, "33 00 00 00"}, {432, "a5 00 00 00"}, {436, "11 00 00 00"},
        {440, "22 00 00 00"}, {444, "44 00 00 00"}, {448, "55 00 00 00"}, {452, "01 00 00 00"},
        {460, "04 00 00 00"}, {468, "16 00 00 00"}, {472, "00 00 20 41"}, {476, "00 00 16 44"},
        {480, "00 00 fa 43"}, {484, "00 00 a0 40"}, {488, "01 00 00 00"}, {492, "03 00 00 00"},
        {496, "01 00 00 00"}, {504, "01 00 00 00"}, {512, "01 00 00 00"}, {516, "0f 00 00 00"},
        {520, "01 00 00 00"}, {524, "02 00 00 00"}, {528, "01 00 00 00"}, {532, "01 00 00 00"},
        {536, "01 00 00 00"}, {540, "01 00 00 00"}, {544, "03 00 00 00"}, {548, "01 00 00 00"},
        {552, "02 00 00 00"}, {556, "01 00 00 00"}, {560, "01 00 00 00"}, {564, "02 00 00 00"},
        {568, "02 00 00 00"}, {572, "01 00 00 00"}, {576, "01 00 00 00"}, {584, "01 00 00 00"},
        {588, "01 00 00 00"}, {596, "01 00 00 00"}, {600, "01 00 00 00"},
        {840, "02 00 00 00"}, {844, "04 00 00 00"}, {848, "00 00 7a 44"}, {852, "00 00 90 c1"},
        {856, "ff ff ff ff"}, {860, "01 00 00 00"}, {864, "01 00 00 00"}, {868, "03 00 00 00"},
        {872, "01 00 00 00"}, {884, "01 00 00 00"}, {888, "01 00 00 00"}, {896, "01 00 00 00"},
    };
    // Starts at zero, so each slot not listed above is required to be 0 and not just ignored.
    tRecord want{};
    for (const auto& [offset, bytes] : expected) {
        const auto b = Hex(bytes);
        // A longer entry would spill into the next slot and a shorter one would leave part of its
        // own at zero, so the length is checked before the copy.
        ASSERT_EQ(b.size(), 4u);
        std::copy(b.begin(), b.end(), want.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    const tRecord got = Fill();
    // Compares slot by slot so that a failure names its offset.
    for (size_t slot = 0; slot < RemoteSettingsSlots; ++slot)
        EXPECT_EQ(Slot(got, slot * 4), Slot(want, slot * 4)) << "offset " << slot * 4;
    EXPECT_TRUE(Messages.empty());
}

// Tries both neighbours of 900, zero, and 900 with its sign turned. Each must return false, leave
// every byte alone and give exactly one message.
TEST_F(RemoteSettings, EveryOtherSizeLeavesTheRecordAndSaysSo) {
    for (const int32_t size : {899, 901, 0, -900}) {
        SCOPED_TRACE(size);
        // The collector keeps growing over the test, so it is emptied for each size to let the
        // count of one hold.
        Messages.clear();
        tRecord r;
        r.fill(0xA5);
        EXPECT_FALSE(FillRemoteSettings(r.data(), size));
        for (uint8_t b : r) ASSERT_EQ(b, 0xA5);
        ASSERT_EQ(Messages.size(), 1u);
        // The text names the expected size of 900, not the size that was passed.
        EXPECT_EQ(Messages[0], "Please update your CorvexRemoteLib.dll the settings info has a wrong size of 900");
    }
}

// Sets every bit in the option words so that a slot wired to a stray bit would turn nonzero.
TEST_F(RemoteSettings, UnusedSlotsStayZeroWhateverTheOptions) {
    BuildConsole({2}, {2}, 2);
    tConsoleRec& r = ConsoleMapGlobals().ConsoleRec;
    r.MiscOptions = r.DisableOptions = r.ExternalOptions = 0xFFFF;
    r.FaderDetents = 0xFFFFFFFF;
    r.InputAssignment = r.ExtraOptions = r.LCDoptions = 0xFF;
    ConsoleSettingsState().GangScope.fill(0xFFFF);
    const tRecord got = Fill();
    // These are slot numbers, multiplied by 4 below: 116 is offset 464, and the run from 151 to
    // 209 covers offsets 604 to 836.
    std::vector<size_t> zeroSlots{116, 219, 220};
    for (size_t s = 151; s <= 209; ++s) zeroSlots.push_back(s);
    for (size_t s : zeroSlots) EXPECT_EQ(Slot(got, s * 4), 0) << "slot " << s;
    // All five low bits set: the lowest wins.
    EXPECT_EQ(Slot(got, 868), 0);
}

// One console layout and the meter code and large-meter flag expected from it. A MeterType of 0
// marks no group at all.
struct tOutputCase {
    const char* What;
    std::vector<uint16_t> Auxes, Groups;
    uint8_t Matrixes;
    uint8_t MeterType;   // the group whose first channel carries point 2864 and large meters
    int32_t Code, Large;
};

// The search order is group type 6, then 16, then 5, and it stops at the first that has channels.
// In the fourth case type 16 is marked but type 6 has channels, so the slots show type 6's code 2
// and no large meters.
TEST_F(RemoteSettings, TheOutputSlotsReadTheFirstOutputGroupThatHasChannels) {
    const std::vector<tOutputCase> cases = {
        {"groups first", {2}, {2}, 2, 6, 1, 1},
        {"matrixes without groups", {2}, {}, 2, 16, 1, 1},
        {"auxes without groups or matrixes", {2}, {}, 0, 5, 1, 1},
        {"a later group does not count", {2}, {2}, 2, 16, 2, 0},
        {"no outputs", {}, {}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        BuildConsole(c.Auxes, c.Groups, c.Matrixes);
        // Every output channel first gets 3120, which reads as code 2. Only the marked channel
        // gets 2864, code 1, so reading from the wrong group gives a different number. Types the
        // layout lacks are skipped.
        for (uint8_t t : {5, 6, 16})
            if (tGroup* g = Group(t))
                for (tChannel* ch : *g) ch->DataRec.BridgeMeterID = 3120;
        if (c.MeterType != 0) {
            Group(c.MeterType)->Items(0)->DataRec.BridgeMeterID = 2864;
            Group(c.MeterType)->OverviewOptions = 1;
        }
        const tRecord got = Fill();
        EXPECT_EQ(Slot(got, 492), c.Code);
        EXPECT_EQ(Slot(got, 500), c.Large);
    }
}

// One network state and the A/B slot it should give: -1, 0 or 1.
struct tABCase {
    const char* What;
    bool Network;
    int32_t Override;
    bool Primary;
    int32_t NetworkID;
    int32_t Slot;
};

// The checks rank in this order: without a console network the slot is -1 even with an override,
// then override 1 gives 0 and override 2 gives 1 whatever the rest says. With override 0 the
// primary state and ID decide: for ID 3 the slot equals the primary state, while ID 2 turns "not
// primary" into 1.
TEST_F(RemoteSettings, TheABSlotFollowsTheNetworkTheOverrideAndThePrimaryState) {
    const std::vector<tABCase> cases = {
        {"no console network", false, 2, true, 1, -1},
        {"override 1", true, 1, false, 1, 0},
        {"override 2", true, 2, true, 0, 1},
        {"primary, ID 3", true, 0, true, 3, 1},
        {"not primary, ID 3", true, 0, false, 3, 0},
        {"not primary, ID 2", true, 0, false, 2, 1},
        {"primary, ID 255 not set", true, 0, true, 255, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        NetState().NetworkEnabled = c.Network;
        RemoteHubState().ABOverride = c.Override;
        RemoteHubState().ABCached = c.Primary;
        OptionValues().NetworkID = c.NetworkID;
        // No console is built in this test, so filling the record must also work without one from
        // the fixture.
        EXPECT_EQ(Slot(Fill(), 856), c.Slot);
    }
}

// One adapter list and the index expected for Name, offline or online.
struct tAdapterCase {
    const char* What;
    bool Offline;
    std::vector<tNetworkAdapter> Adapters;
    std::string Name;
    int32_t Index;
};

// Offline, the name is compared with the descriptions, so "Two" gives 1. Online, the first adapter
// named "external" in any letter case wins: index 2 comes before the second match at 3, and
// "externals" does not count. No match gives 0, the same value as a match on the first adapter.
TEST_F(RemoteSettings, AdapterIndexesFollowOfflineDescriptionsOrTheExternalAdapter) {
    const std::vector<tAdapterCase> cases = {
        {"offline: by description", true, {{"a", "One"}, {"b", "Two"}, {"external", "Three"}}, "Two", 1},
        {"offline: no description matches", true, {{"a", "One"}, {"external", "Two"}}, "Other", 0},
        {"online: the external adapter whatever the name", false,
         {{"a", "One"}, {"b", "Two"}, {"External", "Three"}, {"EXTERNAL", "Four"}}, "Two", 2},
        {"online: no external adapter", false, {{"a", "One"}, {"externals", "Two"}}, "Two", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Globals().OffLineMode = c.Offline;
        Adapters = c.Adapters;
        // Checks the lookup on its own first, then the same index through the record, so a failure
        // shows whether the lookup or the slot is at fault.
        EXPECT_EQ(GetRemoteNetworkAdapterIndex(c.Name), c.Index);
        OptionValues().NetworkAdapterName = c.Name;
        EXPECT_EQ(Slot(Fill(), 568), c.Index);
    }
}

} // namespace

} // namespace zx::test_RemoteSettingsTest
