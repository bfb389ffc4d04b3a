// The effect presets in the session's own preset list (section 219), wired as the program is:
// a console's FX group builds the factory presets, a session load rebuilds them in place, and
// the FX and insert-rack preset commands recall real presets onto real channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "effects/CargoRackAllocator.h"
#include "effects/EffectPresets.h"
#include "effects/FXModules.h"
#include "effects/FXPrograms.h"
#include "effects/SharcFXResources.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "snapshots/Presets.h"
#include "snapshots/SnapshotData.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/SnapshotCallsDouble.h"

using namespace zx;

namespace {

constexpr uint16_t FXChannel(uint8_t k) { return static_cast<uint16_t>(ctFX * 256 + k); }

class FactoryPresetsWiredTest : public mainunittest::MainFormFixture {
protected:
    // A console of the running session; its FX group is made with it.
    tConsole& Build() {
        const tConsoleRec rec = RecFor(14, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        return sessiontest::BuildConsole(14, rec);
    }
    static tPreset& P(int32_t i) { return *PresetsList().Preset(i); }
    // The stored value of a controller of the preset's effect module.
    static float Stored(const tPreset& p, uint8_t Parameter, uint8_t Band = 0) {
        return p.First()->GetControllerValue(MakeControlID(ctFX, 0, Band, mtFX, Parameter));
    }
    static bool Contains(const std::vector<uint8_t>& Bytes, const std::vector<uint8_t>& Part) {
        return std::search(Bytes.begin(), Bytes.end(), Part.begin(), Part.end()) != Bytes.end();
    }
};

TEST_F(FactoryPresetsWiredTest, ANewConsoleHoldsTheFactoryPresetsInItsPresetList) {
    Build();
    ASSERT_EQ(PresetsList().Count(), 34);
    const struct {
        int32_t Index;
        const char* Name;
        uint16_t ID;
        const char* Group;
    } rows[] = {
        {0, "Simple delay", 20255, "Delays"},          {2, "TenTap delay", 20253, "Delays"},
        {3, "Audio Enhancer", 20229, "Specials"},      {7, "Wide String chorus", 20246, "Choruses"},
        {13, "Octave Down", 20234, "Pitch Shifters"},  {16, "Stage hall", 20151, "Hall Reverbs"},
        {18, "Cathedral", 20157, "Hall Reverbs"},      {22, "Practice room", 20162, "Room Reverbs"},
        {27, "Percussion Plate", 20166, "Plate Reverbs"}, {33, "Kick Ambience", 20175, "Non-Lin Reverbs"},
    };
    for (const auto& r : rows) {
        const tPreset& p = P(r.Index);
        EXPECT_EQ(p.Name.str(), r.Name) << r.Index;
        EXPECT_EQ(p.GroupName.str(), r.Group) << r.Index;
        EXPECT_EQ(p.FXResource, r.ID) << r.Index;
        EXPECT_EQ(p.LockFlag, plProtected) << r.Index;
        EXPECT_EQ(p.TimeStored, 0.0) << r.Index;
        EXPECT_EQ(p.GetChannelType(), ctFX) << r.Index;
        ASSERT_EQ(p.Count(), 1) << r.Index;
        EXPECT_EQ(p.First()->ChannelID, FXChannel(0)) << r.Index;
        EXPECT_EQ(p.First()->ChannelTitle.str(), r.Name) << r.Index;
        EXPECT_EQ(Stored(p, 128), static_cast<float>(r.ID)) << r.Index;
    }
    // The other controllers hold their definition's defaults.
    EXPECT_FLOAT_EQ(Stored(P(18), 18), 5.0f);         // Cathedral decay
    EXPECT_FLOAT_EQ(Stored(P(13), 2, 1), 0.5f);       // Octave Down right ratio
    EXPECT_FLOAT_EQ(Stored(P(2), 90), 3.0f);          // ten-tap echoes
    EXPECT_FLOAT_EQ(Stored(P(0), 2), 0.3f);           // simple delay
    // The scratch channel gave everything back and is in no group.
    EXPECT_EQ(Console()->FindGroup(ctFX)->Count(), 0);
    for (int32_t t = 0; t <= 69; ++t) EXPECT_EQ(FXAccounts().FXTypeUsage[static_cast<size_t>(t)], 0) << t;
}

TEST_F(FactoryPresetsWiredTest, TheSavedPresetSectionHoldsThemAndALoadRebuildsThemInPlace) {
    Build();
    // A user preset of a program, and a factory preset whose values went astray.
    PresetsList().Add(std::make_unique<tPreset>());
    tPreset& user = *PresetsList().Last();
    user.Name = "My hall";
    user.FXResource = 20155;
    user.LockFlag = plLocked;
    P(18).First()->Items(0)->SetControllerValue(MakeControlID(ctFX, 0, 0, mtFX, 18), 9.0f, false);
    P(18).Name = "Cathedral?";
    const std::string file = Folder + "/fx.ses";
    sessiontest::tSessionBuilder b;
    b.ConsoleRec = ConsoleMapGlobals().ConsoleRec;
    b.AddEverySection();
    b.Write(file);
    // The first factory preset as section 219 stores it: its name, group and notes, then the
    // record of time 0, lock 2, program 20255, one channel, no mix.
    EXPECT_TRUE(Contains(sessiontest::ReadBytes(file),
                         Hex("0c 00 53 69 6d 70 6c 65 20 64 65 6c 61 79  06 00 44 65 6c 61 79 73  00 00"
                             "0e 00  00 00 00 00 00 00 00 00  02  1f 4f  01 00  00")));

    ResetSession();
    ResetSnapshotGlobals();
    Session().ConsoleType = 0;
    MakeForm().LoadSession(file);
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    ASSERT_EQ(PresetsList().Count(), 35);
    EXPECT_EQ(P(18).Name.str(), "Cathedral");
    EXPECT_FLOAT_EQ(Stored(P(18), 18), 5.0f);
    EXPECT_EQ(P(34).Name.str(), "My hall");
    EXPECT_EQ(P(34).LockFlag, plLocked);
}

TEST_F(FactoryPresetsWiredTest, RecallFXPresetMakesTheChannelRunTheProgram) {
    Build();
    const int32_t largeHall = 14;
    const int32_t data = FXChannel(3) + (2 << 16);
    CommandList().Execute(439, 200, largeHall, data, false);
    ProcessInputQueue();
    tChannel* ch = Console()->FindChannelID(FXChannel(3));
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->DataRec.StereoMode, 2);
    ASSERT_EQ(ch->Count(), 1);
    auto* fx = dynamic_cast<tFXfReverbModule*>(ch->Items(0));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->ResourceID, 20155);
    EXPECT_EQ(ch->DataRec.Preset.Item, &P(largeHall));
    // Another program on the same channel: the effect is made again for it.
    CommandList().Execute(439, 200, 0, data, false);
    ProcessInputQueue();
    ASSERT_EQ(ch->Count(), 1);
    ASSERT_NE(dynamic_cast<tFXSimpleDelayModule*>(ch->Items(0)), nullptr);
    EXPECT_EQ(dynamic_cast<tFXModule*>(ch->Items(0))->ResourceID, 20255);
    EXPECT_EQ(ch->DataRec.Preset.Item, &P(0));
    // Beyond the list: nothing.
    CommandList().Execute(439, 200, 34, FXChannel(4) + (1 << 16), false);
    EXPECT_EQ(Console()->FindChannelID(FXChannel(4)), nullptr);
    // Delete FX takes the channel away.
    CommandList().Execute(440, 0, 0, FXChannel(3), false);
    EXPECT_EQ(Console()->FindChannelID(FXChannel(3)), nullptr);
}

TEST_F(FactoryPresetsWiredTest, RecallFXPresetWithEveryFXChannelInUseRecallsNothing) {
    Build();
    tGroup& fx = *Console()->FindGroup(ctFX);
    for (int32_t k = 0; k < MaxFXChannels; ++k)
        fx.Add(std::make_unique<tChannel>(&fx, 1, 0, FXChannel(static_cast<uint8_t>(k))));
    const int32_t before = PresetsList().Count();
    CommandList().Execute(439, 200, 3, FXChannel(70) + (2 << 16), false);
    EXPECT_EQ(Console()->FindChannelID(FXChannel(70)), nullptr);
    EXPECT_EQ(fx.Count(), MaxFXChannels);
    EXPECT_EQ(PresetsList().Count(), before);
}

TEST_F(FactoryPresetsWiredTest, RecallFXPresetGivesTheSnapshotsBeingEditedTogetherTheChannel) {
    Build();
    std::vector<std::string> told;
    testsupport::tSnapshotCallsDouble snapshots;
    bool rangeEdit = false;
    snapshots.OnSnapshotEditorOpen = [] { return true; };
    snapshots.OnSnapshotEditorRangeEdit = [&] { return rangeEdit; };
    snapshots.OnAddChannelToSnapshots = [&](tChannel& c) {
        // The recalled values are in place before the snapshots take the channel.
        const tController* resource = c.Count() > 0 ? c.Items(0)->FindController(0, 128) : nullptr;
        told.push_back(std::to_string(c.DataRec.ID) + " " + std::to_string(resource ? resource->OutputValue : 0));
    };
    const int32_t id = FXChannel(5);
    CommandList().Execute(439, 200, 14, id + (2 << 16), false);
    EXPECT_TRUE(told.empty());
    rangeEdit = true;
    CommandList().Execute(439, 200, 0, id + (2 << 16), false);
    EXPECT_EQ(told, std::vector<std::string>{std::to_string(id) + " 20255.000000"});
}

TEST_F(FactoryPresetsWiredTest, RecallFXPresetRedisplaysTheEffectsOnlyWhenTheEffectChanged) {
    Build();
    std::vector<std::string> told;
    const tSubscription effects = FXListeners().ChannelsChanged.Subscribe([&] {
        // The preset is recalled before the panels show it.
        const tChannel* ch = Console()->FindChannelID(FXChannel(3));
        told.push_back(std::string("effects ") + (ch && ch->DataRec.Preset.Item ? "recalled" : "not recalled"));
    });
    const tSubscription macros = FXListeners().EffectChanged.Subscribe([&] { told.push_back("macros"); });
    const int32_t data = FXChannel(3) + (2 << 16);
    const struct {
        const char* What;
        int32_t Index;
        std::vector<std::string> Told;
    } rows[] = {
        {"a new FX channel", 14, {"effects recalled", "macros"}},
        {"the same effect again", 14, {}},
        {"another effect", 0, {"effects recalled", "macros"}},
        {"a preset beyond the list", 34, {}},
    };
    for (const auto& r : rows) {
        told.clear();
        CommandList().Execute(439, 200, r.Index, data, false);
        ProcessInputQueue();
        EXPECT_EQ(told, r.Told) << r.What;
    }
    ASSERT_EQ(dynamic_cast<tFXModule*>(Console()->FindChannelID(FXChannel(3))->Items(0))->ResourceID, 20255);
    // Every FX channel in use: no channel, no recall, nothing to show.
    tGroup& fx = *Console()->FindGroup(ctFX);
    for (int32_t k = 4; fx.Count() < MaxFXChannels; ++k)
        fx.Add(std::make_unique<tChannel>(&fx, 1, 0, FXChannel(static_cast<uint8_t>(k))));
    told.clear();
    CommandList().Execute(439, 200, 14, FXChannel(200) + (2 << 16), false);
    EXPECT_EQ(Console()->FindChannelID(FXChannel(200)), nullptr);
    EXPECT_TRUE(told.empty());
}

TEST_F(FactoryPresetsWiredTest, DeleteFXTakesTheChannelFromTheSnapshotsBeingEditedAndRedisplaysTheEffects) {
    Build();
    std::vector<std::string> told;
    testsupport::tSnapshotCallsDouble snapshots;
    bool open = false, rangeEdit = false;
    snapshots.OnSnapshotEditorOpen = [&] { return open; };
    snapshots.OnSnapshotEditorRangeEdit = [&] { return rangeEdit; };
    snapshots.OnRemoveChannelFromSnapshots = [&](uint16_t ID) {
        // The channel is gone from the console first.
        told.push_back("snapshots " + std::to_string(ID) + (Console()->FindChannelID(ID) ? " still there" : ""));
    };
    const tSubscription effects = FXListeners().ChannelsChanged.Subscribe([&] { told.push_back("effects"); });
    const struct {
        const char* What;
        bool Open, RangeEdit;
        uint8_t Channel;
        std::vector<std::string> Told;
    } rows[] = {
        {"no snapshot editor", false, false, 1, {"effects"}},
        {"the editor in another action", true, false, 2, {"effects"}},
        {"the editor editing a range", true, true, 3, {"snapshots " + std::to_string(FXChannel(3)), "effects"}},
        // Snapshots may hold a channel the console no longer has.
        {"a channel that is not there", true, true, 9, {"snapshots " + std::to_string(FXChannel(9)), "effects"}},
    };
    for (const auto& r : rows) {
        if (r.Channel != 9) CommandList().Execute(439, 200, 0, FXChannel(r.Channel) + (1 << 16), false);
        open = r.Open;
        rangeEdit = r.RangeEdit;
        told.clear();
        CommandList().Execute(440, 0, 0, FXChannel(r.Channel), false);
        EXPECT_EQ(Console()->FindChannelID(FXChannel(r.Channel)), nullptr) << r.What;
        EXPECT_EQ(told, r.Told) << r.What;
    }
}

TEST_F(FactoryPresetsWiredTest, RackTypeOfARealPreset) {
    Build();
    Console()->AddCargoRack(4);
    tChannel& rack = *Console()->FindChannelID(static_cast<uint16_t>(ctCargoRack * 256 + 2));
    tController* type = rack.FindController(mtCargoRack, 0, 128);
    ASSERT_NE(type, nullptr);
    type->SetOutputValue(true, false, 1);
    PresetsList().CreatePreset(rack, "", false, false);
    tFXPresetList& list = SessionFXPresetList();
    EXPECT_EQ(list.RackType(34), 1);
    EXPECT_EQ(list.RackType(0), -1);
    EXPECT_EQ(list.RackType(35), -1);
    // Recalled onto a rack channel of the same type through 438/212, it becomes its preset.
    tChannel& other = *Console()->FindChannelID(static_cast<uint16_t>(ctCargoRack * 256 + 3));
    other.FindController(mtCargoRack, 0, 128)->SetOutputValue(true, false, 1);
    other.DataRec.ModuleSubType = 1;
    CommandList().Execute(438, 212, 34, other.DataRec.ID, false);
    EXPECT_EQ(other.DataRec.Preset.Item, &P(34));
}

} // namespace

// ---- Insert-rack factory records ----

#include <cstring>

#include "effects/CargoRackPresets.h"
#include "foundation/EffectCalls.h"
#include "foundation/Globals_Names.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FactoryPresetsWiredTest {

namespace {

class RackFactoryMergeTest : public FactoryPresetsWiredTest {
protected:
    void SetUp() override {
        FactoryPresetsWiredTest::SetUp();
        Build();
        Console()->AddCargoRack(4);
        Rack = Console()->FindGroup(ctCargoRack);
    }
    tChannel& RackChannel(uint8_t n) { return *Console()->FindChannelID(static_cast<uint16_t>(ctCargoRack * 256 + n)); }
    // A preset of rack channel 1 with that name and lock.
    tPreset& RackPreset(const std::string& Name, uint8_t Lock) {
        tPreset& p = *PresetsList().CreatePreset(RackChannel(1), "", false, false);
        p.Name = Name;
        p.LockFlag = Lock;
        return p;
    }
    static tModuleSnapshot& FirstModule(tPreset& p) { return *p.First()->Items(0); }
    // One stored record: name, time, count, the entries.
    static std::vector<uint8_t> Record(const std::string& Name, double Time, const std::vector<tControllerSnapshot>& E) {
        std::vector<uint8_t> b(44 + 8 * E.size(), 0);
        b[0] = static_cast<uint8_t>(Name.size());
        std::memcpy(&b[1], Name.data(), Name.size());
        std::memcpy(&b[32], &Time, 8);
        const int32_t n = static_cast<int32_t>(E.size());
        std::memcpy(&b[40], &n, 4);
        for (size_t i = 0; i < E.size(); ++i) E[i].ToBytes(&b[44 + 8 * i]);
        return b;
    }
    static void Put(std::vector<std::vector<uint8_t>> Records) {
        std::vector<uint8_t> block;
        for (const auto& r : Records) block.insert(block.end(), r.begin(), r.end());
        block.resize(block.size() + 44, 0);
        SetCargoRackPresetResource(block);
    }
    tGroup* Rack = nullptr;
};

TEST_F(RackFactoryMergeTest, WithoutRecordsThePresetListStaysAsItWas) {
    tPreset& f = RackPreset("Vox", plProtected);
    const int32_t before = PresetsList().Count();
    const float value = FirstModule(f).Data.at(0).Value;
    MergeCargoRackFactoryPresets(*Rack);
    Console()->AddCargoRack(8);
    EXPECT_EQ(PresetsList().Count(), before);
    EXPECT_EQ(PresetsList().Last(), &f);
    EXPECT_EQ(FirstModule(f).Data.at(0).Value, value);
    // A damaged block changes nothing either.
    SetCargoRackPresetResource(Hex("03 56 6f 78"));
    MergeCargoRackFactoryPresets(*Rack);
    EXPECT_EQ(PresetsList().Count(), before);
}

TEST_F(RackFactoryMergeTest, RecordsTakeTheirPresetsPlacesOrComeAtTheEnd) {
    tPreset& vox = RackPreset("Vox", plProtected);
    tPreset& kick = RackPreset("Kick", plProtected);
    tPreset& mine = RackPreset("Vox", plUnlocked);
    const int32_t first = PresetsList().IndexOf(&vox);
    const std::vector<tControllerSnapshot> layout = FirstModule(vox).Data;
    ASSERT_GT(layout.size(), 2u);
    auto valued = [&](float Base) {
        std::vector<tControllerSnapshot> e = layout;
        for (size_t i = 0; i < e.size(); ++i) e[i].Value = e[i].ParameterID == 128 ? 0.0f : Base + static_cast<float>(i);
        return e;
    };
    std::vector<tControllerSnapshot> kickEntries = valued(200);
    ++kickEntries[1].BandID;
    const float mineValue = FirstModule(mine).Data[2].Value;
    Put({Record("Vox", 2.25, valued(100)), Record("Kick", 3.5, kickEntries), Record("Snare", 4.0, valued(300))});

    const int32_t before = PresetsList().Count();
    MergeCargoRackFactoryPresets(*Rack);
    ASSERT_EQ(PresetsList().Count(), before + 1);
    // Same layout: the preset keeps its place and takes name, time and values; its type 0 names
    // its group.
    EXPECT_EQ(&P(first), &vox);
    EXPECT_EQ(vox.TimeStored, 2.25);
    EXPECT_EQ(FirstModule(vox).Data[2].Value, 102.0f);
    EXPECT_EQ(vox.GroupName.str(), "Brodek 6");
    // Another layout: a new factory preset of the rack module in its place, with the record.
    tPreset& rebuilt = P(first + 1);
    EXPECT_NE(&rebuilt, &kick);
    EXPECT_EQ(rebuilt.Name.str(), "Kick");
    EXPECT_EQ(rebuilt.LockFlag, plProtected);
    EXPECT_EQ(rebuilt.TimeStored, 3.5);
    EXPECT_EQ(FirstModule(rebuilt).Data[2].Value, 202.0f);
    // The user's preset of the same name is never touched.
    EXPECT_EQ(&P(first + 2), &mine);
    EXPECT_EQ(FirstModule(mine).Data[2].Value, mineValue);
    // The record nobody took comes last.
    tPreset& snare = *PresetsList().Last();
    EXPECT_EQ(snare.Name.str(), "Snare");
    EXPECT_EQ(snare.LockFlag, plProtected);
    EXPECT_EQ(snare.GetChannelType(), ctCargoRack);
    EXPECT_EQ(FirstModule(snare).Data[2].Value, 302.0f);
    // The merge's own rack channel gave rack channel 0 its engine channel back.
    EXPECT_EQ(CargoRackAllocator().UsingChannels[0], &RackChannel(0));
    EXPECT_TRUE(CargoRackAllocator().EngineChannelUsage.test(0));
}

// A snapshot's rack of another type reaches the effects as the program is wired: rack channel 2
// becomes a mono dynamic EQ on its engine channel (18), named after the new type.
TEST_F(RackFactoryMergeTest, ARecalledRackTypeRebuildsTheRackModule) {
    tChannel& ch = RackChannel(2);
    ch.DataRec.Title = ch.GetDefaultChannelName();
    EffectCalls().RecallCargoRack(ch, 3, 1);
    EXPECT_EQ(ch.DataRec.ModuleSubType, 1);
    EXPECT_EQ(ch.nAudioChannel, 18);
    EXPECT_EQ(CargoRackAllocator().UsingChannels[18], &ch);
    EXPECT_EQ(ch.DataRec.Title.str(), CargoRackTypeNameOf(1));
    ASSERT_NE(ch.FindFirstModule(mtCargoRack), nullptr);
    EXPECT_EQ(ch.Count(), 1);
}


// A rack preset of the other type recalled onto a rack channel changes the channel's rack
// type before the preset's values land on it.
TEST_F(RackFactoryMergeTest, ARackPresetOfTheOtherTypeChangesTheRackFirst) {
    EffectCalls().RecallCargoRack(RackChannel(1), 3, 1);
    tPreset& dyn = RackPreset("Dyn", 0);
    int32_t index = -1;
    for (int32_t i = 0; i < PresetsList().Count(); ++i)
        if (PresetsList().Preset(i) == &dyn) index = i;
    ASSERT_GE(index, 0);
    tChannel& two = RackChannel(2);
    ASSERT_EQ(two.CargoRackType(), 0);
    CommandList().Execute(438, 212, index, two.DataRec.ID, false);
    EXPECT_EQ(two.CargoRackType(), 1);
    EXPECT_EQ(two.nAudioChannel, 18);
    ASSERT_EQ(two.Count(), 1);
}

// A rack preset recalled marks the session modified, up to the last preset of the list; a
// preset one past it, or a channel the console lacks, is refused and leaves it unmarked.
TEST_F(RackFactoryMergeTest, ARackPresetRecallMarksTheSessionAndARefusedOneDoesNot) {
    tPreset& last = RackPreset("Last", 0);
    const int32_t n = PresetsList().Count();
    ASSERT_EQ(PresetsList().Last(), &last);
    const int32_t two = RackChannel(2).DataRec.ID;
    const struct {
        const char* Name;
        int32_t Index, Value;
        bool Marks;
    } cases[] = {
        {"the last preset", n - 1, two, true},
        {"one past the last", n, two, false},
        {"before the first", -1, two, false},
        {"a channel not there", n - 1, ctCargoRack * 256 + 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetSessionModified(false);
        CommandList().Execute(438, 212, c.Index, c.Value, false);
        EXPECT_EQ(SessionFlags().SessionModified, c.Marks);
    }
    EXPECT_EQ(RackChannel(2).DataRec.Preset.Item, &last);
}

} // namespace

}  // namespace zx::test_FactoryPresetsWiredTest
