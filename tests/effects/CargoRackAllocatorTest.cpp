// The insert-rack engine channels: the fixed mapping by channel number and rack type, and
// stereo pairs giving theirs back.
#include <gtest/gtest.h>

#include <map>

#include "effects/CargoRackAllocator.h"
#include "tests/effects/EffectsTestSupport.h"

using namespace zx;
using namespace zx::effectstest;

namespace {

class CargoRackAllocatorTest : public EffectsFixture {
protected:
    // Rack channel n; a new channel obtains and assigns its engine channel as it is made.
    tChannel& Rack(uint8_t n, uint8_t SubType = 0) {
        Channels.push_back(MakeChannel(static_cast<uint16_t>(ctCargoRack * 256 + n)));
        tChannel& ch = *Channels.back();
        if (SubType != 0) {
            ch.DataRec.ModuleSubType = SubType;
            ch.SetAudioChannel();
        }
        return ch;
    }
    tCargoRackAllocator& A() { return CargoRackAllocator(); }
};

TEST_F(CargoRackAllocatorTest, EngineChannelByNumberAndType) {
    const struct {
        uint8_t Number;
        int32_t Type;
        int32_t Engine;
    } rows[] = {
        {0, 0, 0},   {15, 0, 15}, {0, 1, 16},  {15, 1, 31},  {16, 0, 64},  {31, 0, 79},
        {16, 1, 80}, {31, 1, 95}, {32, 0, -1}, {40, 1, -1},
        // Types beyond the rack types would collide with other channels' numbers.
        {3, 2, -1},  {3, 3, -1},  {3, -1, -1}, {20, 127, -1},
    };
    for (const auto& r : rows) {
        tChannel& ch = Rack(r.Number);
        EXPECT_EQ(A().ObtainEngineChannels(&ch, false, r.Type), r.Engine) << int(r.Number) << "/" << r.Type;
        EXPECT_EQ(A().ObtainEngineChannels(&ch, true, r.Type), r.Engine) << int(r.Number) << "/" << r.Type;
        Channels.clear();
    }
    EXPECT_EQ(A().ObtainEngineChannels(nullptr, false, 0), -1);
}

TEST_F(CargoRackAllocatorTest, ChannelsTakeTheirEngineChannelsWhenMade) {
    tChannel& a = Rack(3);
    tChannel& b = Rack(17, 1);
    EXPECT_EQ(a.nAudioChannel, 3);
    EXPECT_EQ(b.nAudioChannel, 81);
    EXPECT_TRUE(A().EngineChannelUsage.test(3));
    EXPECT_TRUE(A().EngineChannelUsage.test(81));
    EXPECT_FALSE(A().EngineChannelUsage.test(17));
    EXPECT_EQ(A().UsingChannels[81], &b);
    EXPECT_EQ(A().FindUsingChannel(static_cast<uint16_t>(ctCargoRack * 256 + 17)), 81);
    EXPECT_EQ(A().FindUsingChannel(static_cast<uint16_t>(ctCargoRack * 256 + 5)), -1);
    EXPECT_EQ(Rack(32).nAudioChannel, -1);
    // Obtaining again gives the same channel, assigned or not.
    EXPECT_EQ(A().ObtainEngineChannels(&a, false, 0), 3);
    EXPECT_EQ(CargoRackTypeNameOf(1), "Tovu 6");
    EXPECT_EQ(CargoRackTypes()[0].Description.str(), "Classic 6-band compressor");
    EXPECT_EQ(CargoRackTypeNameOf(2), "");
}

TEST_F(CargoRackAllocatorTest, StereoPairsGiveBack) {
    tChannel& even = Rack(4, 0x80);
    tChannel& odd = Rack(5, 0x80);
    ASSERT_EQ(even.nAudioChannel, 4);
    ASSERT_EQ(odd.nAudioChannel, 5);
    // The odd half frees only its own.
    A().UnAssignEngineChannels(odd);
    EXPECT_EQ(odd.nAudioChannel, -1);
    EXPECT_FALSE(A().EngineChannelUsage.test(5));
    EXPECT_TRUE(A().EngineChannelUsage.test(4));
    A().AssignEngineChannel(odd, 5);
    // The even half frees both and leaves the odd one without.
    A().UnAssignEngineChannels(even);
    EXPECT_EQ(even.nAudioChannel, -1);
    EXPECT_EQ(odd.nAudioChannel, -1);
    EXPECT_FALSE(A().EngineChannelUsage.test(4));
    EXPECT_FALSE(A().EngineChannelUsage.test(5));
    EXPECT_EQ(A().UsingChannels[5], nullptr);
    // Nothing to free: nothing changes.
    const auto before = A().EngineChannelUsage;
    A().UnAssignEngineChannels(even);
    EXPECT_EQ(A().EngineChannelUsage, before);
    // The odd channel obtains and assigns again.
    odd.SetAudioChannel();
    EXPECT_EQ(odd.nAudioChannel, 5);
}

TEST_F(CargoRackAllocatorTest, AnotherChannelsEngineChannelIsNotFreed) {
    tChannel& a = Rack(6);
    tChannel& b = Rack(7);
    b.nAudioChannel = 6;
    A().UnAssignEngineChannels(b);
    EXPECT_EQ(b.nAudioChannel, -1);
    EXPECT_TRUE(A().EngineChannelUsage.test(6));
    EXPECT_EQ(A().UsingChannels[6], &a);
    A().AssignEngineChannel(b, 128);
    A().AssignEngineChannel(b, -1);
    EXPECT_EQ(b.nAudioChannel, -1);
}

} // namespace

// ---- Insert-rack presets ----

#include "effects/CargoRackPresets.h"
#include "effects/CargoRackRecall.h"
#include "foundation/EffectCalls.h"
#include "foundation/Gangs.h"
#include "modules/CargoRackModule.h"
#include "foundation/CommandManager.h"
#include "foundation/FormCalls.h"
#include "foundation/LinkCalls.h"
#include "platform/Exceptions.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/SnapshotCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_CargoRackAllocatorTest {

namespace {

TEST(CargoRackPresetRecordsTest, RecordsUpToTheFirstWithoutControllers) {
    // "Vox" at 1.5 days with two entries, "Kick" with one, then the end record.
    std::string zeros28;
    for (int i = 0; i < 28; ++i) zeros28 += " 00";
    std::string zeros27;
    for (int i = 0; i < 27; ++i) zeros27 += " 00";
    std::string zeros31;
    for (int i = 0; i < 31; ++i) zeros31 += " 00";
    const std::string block = "03 56 6f 78" + zeros28 + " 00 00 00 00 00 00 f8 3f  02 00 00 00"
                              "  80 1f 00 00 00 00 80 3f  0e 1f 02 01 00 00 a0 c1"
                              "  04 4b 69 63 6b" + zeros27 + " 00 00 00 00 00 00 00 00  01 00 00 00"
                              "  3f 1f 05 00 00 00 00 40"
                              "  00" + zeros31 + " 00 00 00 00 00 00 00 00  00 00 00 00";
    const tCargoRackPresetsArray r = ParseCargoRackPresetRecords(Hex(block));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Name.str(), "Vox");
    EXPECT_EQ(r[0].TimeStored, 1.5);
    ASSERT_EQ(r[0].ControllerCount, 2);
    EXPECT_EQ(r[0].ControllerData[0].ParameterID, 128);
    EXPECT_EQ(r[0].ControllerData[0].ModuleID, 31);
    EXPECT_EQ(r[0].ControllerData[0].Value, 1.0f);
    EXPECT_EQ(r[0].ControllerData[1].ParameterID, 14);
    EXPECT_EQ(r[0].ControllerData[1].BandID, 2);
    EXPECT_EQ(r[0].ControllerData[1].Flags, 1);
    EXPECT_EQ(r[0].ControllerData[1].Value, -20.0f);
    EXPECT_EQ(r[1].Name.str(), "Kick");
    EXPECT_EQ(r[1].ControllerData[0].Value, 2.0f);
    EXPECT_EQ(FindCargoRackPresetRecord(r, "Kick"), 1);
    EXPECT_EQ(FindCargoRackPresetRecord(r, "kick"), -1);
    EXPECT_EQ(FindCargoRackPresetRecord(r, "Vo"), -1);
    // Cut short: in a record's head, and in its controllers.
    std::vector<uint8_t> b = Hex(block);
    EXPECT_THROW(ParseCargoRackPresetRecords(std::span(b).first(20)), EInOutError);
    EXPECT_THROW(ParseCargoRackPresetRecords(std::span(b).first(50)), EInOutError);
    // The program carries no records: nothing is loaded.
    tCargoRackPresetsArray none;
    LoadCargoRackPresetRecords(none);
    EXPECT_TRUE(none.empty());
}

class CargoRackRecallTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        Previous = tUpward<tFXPresetList>::Register(&Presets);
        ::testsupport::tRecCounts counts;
        counts.Inputs = {2};
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf(counts));
        Console()->AddCargoRack(40);
        // The FX group made its factory presets: these tests start from an empty list.
        Presets.Presets.clear();
        Forms.OnShowWarning = [this](int32_t Screen, const std::string& Text) {
            Warnings.push_back(std::to_string(Screen) + " " + Text);
            return true;
        };
        Links.OnNetBroadcastCommand = [this](uint16_t Section, uint16_t Sub, int32_t Index, int32_t Value) {
            Sent.push_back(std::to_string(Section) + " " + std::to_string(Sub) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
        };
        CommandList().CreateItem(445, 2, "rack type", 0,
                                 [this](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool) {
                                     TypeChanges.push_back(std::to_string(Index) + " " + std::to_string(Value));
                                 },
                                 0, 0);
    }
    void TearDown() override {
        tUpward<tFXPresetList>::Register(Previous);
        EffectsFixture::TearDown();
    }
    void AddRackPreset(int32_t Type) {
        Presets.AddUser("rack", 0);
        Presets.Presets.back().RackType = Type;
    }
    static int32_t RackID(int32_t n) { return ctCargoRack * 256 + n; }

    tRecordingPresetList Presets;
    tFXPresetList* Previous = nullptr;
    testsupport::tFormCallsDouble Forms;
    tUpwardOverride<tFormCalls> FormsOver{&Forms};
    testsupport::tLinkCallsDouble Links;
    tUpwardOverride<tLinkCalls> LinksOver{&Links};
    std::vector<std::string> Warnings, Sent, TypeChanges;
};

TEST_F(CargoRackRecallTest, RecallOntoARackChannel) {
    AddRackPreset(0);
    AddRackPreset(1);
    // Same type: recalled, sent on, session modified.
    CommandList().Execute(438, 212, 0, RackID(3), true);
    EXPECT_EQ(Presets.Recalled, std::vector<std::string>{"preset 0 " + std::to_string(RackID(3))});
    EXPECT_EQ(Sent, std::vector<std::string>{"438 212 0 " + std::to_string(RackID(3))});
    EXPECT_TRUE(TypeChanges.empty());
    // Another type that has an engine channel there: the type change is asked for first.
    CommandList().Execute(438, 212, 1, RackID(5), false);
    EXPECT_EQ(TypeChanges, std::vector<std::string>{"5 1"});
    EXPECT_EQ(Sent.size(), 1u);
    // Out of range and unknown channels: nothing at all.
    Presets.Recalled.clear();
    CommandList().Execute(438, 212, 2, RackID(3), true);
    CommandList().Execute(438, 212, -1, RackID(3), true);
    CommandList().Execute(438, 212, 0, RackID(45), true);
    EXPECT_TRUE(Presets.Recalled.empty());
    EXPECT_EQ(Sent.size(), 1u);
}

TEST_F(CargoRackRecallTest, ATypeWithoutEngineChannelIsRefusedWithAWarning) {
    AddRackPreset(1);
    AddRackPreset(5);
    Console()->FindChannelID(static_cast<uint16_t>(RackID(33)))->DataRec.Preset.Item = nullptr;
    CommandList().Execute(438, 212, 0, RackID(33), true);
    CommandList().Execute(438, 212, 1, RackID(2), true);
    EXPECT_EQ(Warnings, (std::vector<std::string>{
                            "0 Tovu 6 not available\r\nUnable to recall CargoRack processing\r\nMaximum Tovu 6s in use",
                            "0  not available\r\nUnable to recall CargoRack processing\r\nMaximum s in use"}));
    EXPECT_TRUE(Presets.Recalled.empty());
    EXPECT_TRUE(TypeChanges.empty());
    EXPECT_TRUE(Sent.empty());
}

TEST_F(CargoRackRecallTest, TheEvenChannelOfAPairRecallsTheOddOneToo) {
    AddRackPreset(0);
    Console()->FindChannelID(static_cast<uint16_t>(RackID(6)))->DataRec.GangMember = 3;
    Console()->FindChannelID(static_cast<uint16_t>(RackID(7)))->DataRec.GangMember = 3;
    CommandList().Execute(438, 212, 0, RackID(6), false);
    CommandList().Execute(438, 212, 0, RackID(7), false);
    EXPECT_EQ(Presets.Recalled, (std::vector<std::string>{"preset 0 " + std::to_string(RackID(6)),
                                                           "preset 0 " + std::to_string(RackID(7)),
                                                           "preset 0 " + std::to_string(RackID(7))}));
}

// ---- Rack type changes ----

class CargoRackTypeChangeTest : public CargoRackRecallTest {
protected:
    static tChannel& RackCh(int32_t n) { return *Console()->FindChannelID(static_cast<uint16_t>(RackID(n))); }
    static tCargoRackModule& RackOf(int32_t n) {
        auto* m = dynamic_cast<tCargoRackModule*>(RackCh(n).FindFirstModule(31));
        EXPECT_NE(m, nullptr) << n;
        return *m;
    }
    static float Link(int32_t n) { return RackOf(n).StereoLinkControl->OutputValue; }
};

// Rack channel 3 goes from the multiband dynamics to the dynamic EQ: a new module of the type
// on engine channel 19 (engine channel 3 given back), the listen destination, input route and
// safe state carried over, the default name following the type, sent on only when local.
TEST_F(CargoRackTypeChangeTest, ANewModuleOfTheTypeKeepsTheChannelsSettings) {
    tChannel& ch = RackCh(3);
    ASSERT_EQ(ch.nAudioChannel, 3);
    ch.DataRec.Title = ch.GetDefaultChannelName();
    RackOf(3).ListenDestControl->SetOutputValue(true, true, 2.0f);
    const int32_t route = 0x01000000;   // input 1
    ch.DataRec.InputRoute = route;
    ch.DataRec.SnapshotSafe.set(240);

    EffectCalls().RecallCargoRack(ch, 3, 1);
    tCargoRackModule& fresh = RackOf(3);
    EXPECT_EQ(ch.DataRec.ModuleSubType, 1);
    EXPECT_EQ(ch.Count(), 1);
    EXPECT_EQ(ch.nAudioChannel, 19);
    EXPECT_TRUE(CargoRackAllocator().EngineChannelUsage.test(19));
    EXPECT_FALSE(CargoRackAllocator().EngineChannelUsage.test(3));
    EXPECT_EQ(fresh.ListenDestControl->OutputValue, 2.0f);
    EXPECT_EQ(SingleBits(fresh.SourceRouteControl->OutputValue), route);
    EXPECT_EQ(fresh.SafeControl->OutputValue, 1.0f);
    EXPECT_TRUE(fresh.RoutingSwitchesStereo);
    EXPECT_EQ(ch.DataRec.Title.str(), CargoRackTypeNameOf(1));
    EXPECT_TRUE(Sent.empty());

    // A title of its own stays; the local change goes on to the networked consoles.
    ch.DataRec.Title = "Vocal bus";
    RecallCargoRack(2, 3, true, 0);
    EXPECT_EQ(RackCh(3).nAudioChannel, 3);
    EXPECT_EQ(ch.DataRec.Title.str(), "Vocal bus");
    EXPECT_EQ(Sent, std::vector<std::string>{"445 2 3 0"});
}

// Without an engine channel for the type (a type the racks do not have, a channel number
// beyond them) or without the channel, the rack stays as it was and nothing is sent.
TEST_F(CargoRackTypeChangeTest, NothingChangesWithoutAnEngineChannelOrAChannel) {
    tCargoRackModule* before = &RackOf(3);
    for (int32_t value : {2, 127, 130}) RecallCargoRack(3, 3, true, value);
    RecallCargoRack(3, 33, true, 1);
    RecallCargoRack(3, 45, true, 1);
    EXPECT_EQ(&RackOf(3), before);
    EXPECT_EQ(RackCh(3).DataRec.ModuleSubType, 0);
    EXPECT_EQ(RackCh(3).nAudioChannel, 3);
    EXPECT_EQ(RackCh(33).DataRec.ModuleSubType, 0);
    EXPECT_TRUE(Sent.empty());
}

// A stereo type onto the even member of a pair unlinks both; onto the odd one afterwards the
// pair is linked again, the partner's link marked as a local change.
TEST_F(CargoRackTypeChangeTest, AStereoTypeUnlinksThePairAndTheOddChannelLinksItAgain) {
    RackCh(6).DataRec.GangMember = 3;
    RackCh(7).DataRec.GangMember = 3;
    RackOf(6).StereoLinkControl->SetOutputValue(true, true, 1.0f);
    RackOf(7).StereoLinkControl->SetOutputValue(true, true, 1.0f);
    RackOf(7).StereoLinkControl->Changes = 0;

    RecallCargoRack(3, 6, false, 128 + 1);
    EXPECT_EQ(RackCh(6).CargoRackType(), 1);
    EXPECT_EQ(Link(6), 0.0f);
    EXPECT_EQ(Link(7), 0.0f);
    EXPECT_TRUE(RackOf(7).StereoLinkControl->Changes & chLocalOnly);

    RecallCargoRack(3, 7, false, 128 + 1);
    EXPECT_EQ(RackCh(7).DataRec.ModuleSubType, 129);
    EXPECT_EQ(Link(6), 1.0f);
    EXPECT_EQ(Link(7), 1.0f);
    EXPECT_EQ(RackCh(6).DataRec.Title.str(), CargoRackTypeNameOf(1));
}


// A host window that records what the type change asks of it.
class tRecordingRackHost : public tCargoRackHost {
public:
    tChannel* Shown = nullptr;
    int32_t Row = -1;
    std::vector<std::string> Calls;
    void BindListButtonTallies(int32_t RackChannel, bool On) override {
        Calls.push_back("tallies " + std::to_string(RackChannel) + (On ? " on" : " off"));
    }
    tChannel* ShownChannel() const override { return Shown; }
    int32_t FadersRow() const override { return Shown ? Row : -1; }
    void ShowRackChannelForm(tChannel* Channel) override {
        Shown = Channel;
        Calls.push_back(Channel ? "show " + std::to_string(Channel->ChannelNumber()) + " type " +
                                      std::to_string(Channel->CargoRackType())
                                : "show none");
        if (!Channel) Row = -1;
    }
    void RestoreFaders(int32_t R) override {
        Row = R;
        Calls.push_back("faders " + std::to_string(R));
    }
};

// The host's rack form of the channel closes while the module is rebuilt and opens for the
// new type, its bands back on the faders from the row they held; a form of another channel
// stays.
TEST_F(CargoRackTypeChangeTest, TheHostsRackFormFollowsTheNewType) {
    EXPECT_FALSE(CargoRackFadersAssigned());
    tRecordingRackHost host;
    tUpwardOverride<tCargoRackHost> over(&host);
    host.Shown = &RackCh(3);
    host.Row = 4;
    EXPECT_TRUE(CargoRackFadersAssigned());
    RecallCargoRack(2, 3, false, 1);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"tallies 3 off", "show none", "tallies 3 on", "show 3 type 1",
                                                    "faders 4"}));
    EXPECT_TRUE(CargoRackFadersAssigned());

    host.Calls.clear();
    RecallCargoRack(2, 5, false, 1);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"tallies 5 off", "tallies 5 on"}));

    // A type the racks do not have finds no engine channel: the host is not troubled.
    host.Calls.clear();
    RecallCargoRack(2, 3, false, 2);
    EXPECT_TRUE(host.Calls.empty());
    host.Shown = nullptr;
    EXPECT_FALSE(CargoRackFadersAssigned());
}

// The registered type commands: every snapshot-typed controller of the new rack reaches the
// selected snapshots with its value (marked as an option-all change for sub-ID 4), not only
// those whose change told them anyway; a snapshot's own recall does not hand them back.
TEST_F(CargoRackTypeChangeTest, TheTypeCommandsTellTheSelectedSnapshots) {
    testsupport::tSnapshotCallsDouble snapshots;
    std::map<const tController*, float> told;
    snapshots.OnSnapshotControllerChanged = [&](tController& c, float v) {
        told[&c] = v;
        return true;
    };
    // Told with its value: every typed controller of rack 3; the count of them.
    auto allTold = [&](bool OptionAll) {
        tCargoRackModule& rack = RackOf(3);
        int32_t typed = 0;
        for (int i = 0; i < rack.Count(); ++i) {
            const tController* c = rack.Items(i);
            if (!c->Lib || c->Lib->SnapshotType != 1) continue;
            ++typed;
            EXPECT_TRUE(told.contains(c) && told[c] == c->OutputValue) << i;
            EXPECT_EQ((c->Changes & chgOptionAll) != 0, OptionAll) << i;
        }
        EXPECT_LT(typed, rack.Count());
        return typed;
    };
    CommandList().Execute(CargoRackTypeCommandSection, 4, 3, 1, false);
    ASSERT_EQ(RackCh(3).CargoRackType(), 1);
    EXPECT_GT(allTold(true), 0);

    told.clear();
    CommandList().Execute(CargoRackTypeCommandSection, 3, 3, 0, true);
    ASSERT_EQ(RackCh(3).CargoRackType(), 0);
    const int32_t typed = allTold(false);
    EXPECT_EQ(Sent, std::vector<std::string>{"445 3 3 0"});

    told.clear();
    EffectCalls().RecallCargoRack(RackCh(3), 3, 1);
    EXPECT_EQ(RackCh(3).CargoRackType(), 1);
    EXPECT_LT(static_cast<int32_t>(told.size()), typed);
}

} // namespace

}  // namespace zx::test_CargoRackAllocatorTest
