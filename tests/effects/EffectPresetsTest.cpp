// The factory effect presets, their groups and places in the preset list, and the names of
// new effect presets.
#include <gtest/gtest.h>

#include "effects/EffectPresets.h"
#include "foundation/CommandManager.h"
#include "foundation/Group.h"
#include "tests/effects/EffectsTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EffectPresetsTest {

using namespace zx;
using namespace zx::effectstest;

namespace {

class EffectPresetsTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        Previous = tUpward<tFXPresetList>::Register(&Presets);
    }
    void TearDown() override {
        tUpward<tFXPresetList>::Register(Previous);
        EffectsFixture::TearDown();
    }
    // The FX group; made with an empty list it builds the factory presets.
    std::unique_ptr<tGroup> FXGroup() { return MakeGroup(ctFX, 0); }

    tRecordingPresetList Presets;
    tFXPresetList* Previous = nullptr;
};

TEST_F(EffectPresetsTest, AnFXGroupMadeWithNoPresetsGetsTheFactoryPresets) {
    auto group = FXGroup();
    ASSERT_EQ(Presets.Count(), 34);
    const struct {
        size_t Index;
        const char* Name;
        uint16_t ID;
        const char* Group;
        const char* Class;
        int32_t Controllers;
    } rows[] = {
        {0, "Simple delay", 20255, "Delays", "tFXSimpleDelayModule", 16},
        {1, "Studio delay", 20254, "Delays", "tFXStudioDelayModule", 23},
        {2, "TenTap delay", 20253, "Delays", "tFXTenTapDelayModule", 19},
        {3, "Audio Enhancer", 20229, "Specials", "tFXEnhancerModule", 21},
        {4, "Guitar chorus", 20249, "Choruses", "tFXChorusModule", 24},
        {8, "Vocal Thicken", 20239, "Pitch Shifters", "tFXPitchModule", 18},
        {13, "Octave Down", 20234, "Pitch Shifters", "tFXPitchModule", 18},
        {14, "Large hall", 20155, "Hall Reverbs", "tFXfReverbModule", 16},
        {18, "Cathedral", 20157, "Hall Reverbs", "tFXfReverbModule", 16},
        {19, "Wood room", 20158, "Room Reverbs", "tFXfReverbModule", 16},
        {23, "Live room", 20159, "Room Reverbs", "tFXfReverbModule", 16},
        {24, "Short Plate", 20163, "Plate Reverbs", "tFXfReverbModule", 16},
        {28, "Vocal Plate", 20167, "Plate Reverbs", "tFXfReverbModule", 16},
        {29, "Non-Linear", 20171, "Non-Lin Reverbs", "tFXfReverbModule", 14},
        {33, "Kick Ambience", 20175, "Non-Lin Reverbs", "tFXfReverbModule", 12},
    };
    for (const auto& r : rows) {
        const tRecordingPresetList::tPreset& p = Presets.Presets[r.Index];
        EXPECT_EQ(p.Fields.Name, r.Name) << r.Index;
        EXPECT_EQ(p.Title, r.Name) << r.Index;
        EXPECT_EQ(p.Fields.FXResource, r.ID) << r.Index;
        // The scratch module lends its defaults and never loads the program.
        EXPECT_EQ(p.ResourceValue, 0.0f) << r.Index;
        EXPECT_EQ(p.Fields.GroupName, r.Group) << r.Index;
        EXPECT_EQ(p.Fields.LockFlag, 2) << r.Index;
        EXPECT_EQ(p.Fields.TimeStored, 0.0) << r.Index;
        EXPECT_EQ(p.ModuleClass, r.Class) << r.Index;
        EXPECT_EQ(p.Controllers, r.Controllers) << r.Index;
    }
    // Nothing went to the engine for the scratch channel's programs.
    EXPECT_EQ(Sent(), Msgs{});
    // The scratch channel gave back every engine channel and account.
    for (int32_t s = 0; s < 256; ++s) EXPECT_FALSE(FXResources().Used[static_cast<size_t>(s)]) << s;
    for (int32_t t = 0; t <= 69; ++t) EXPECT_EQ(FXAccounts().FXTypeUsage[static_cast<size_t>(t)], 0) << t;
    EXPECT_EQ(FXAccounts().Managers[0].ProcessingUsed, 0);
    // A second group made while the list holds presets builds nothing.
    auto again = FXGroup();
    EXPECT_EQ(Presets.Count(), 34);
}

TEST_F(EffectPresetsTest, LoadingReplacesFactoryPresetsInPlaceAndAppendsMissingOnes) {
    auto group = FXGroup();
    // A user preset of the same program, one locked by the user, and one factory preset
    // missing (Cathedral, taken out).
    Presets.Presets.erase(Presets.Presets.begin() + 18);
    Presets.AddUser("My Large hall", 20155, 0);
    Presets.AddUser("Locked hall", 20155, 1);
    Presets.Presets[5].Fields.Name = "renamed";
    CreateFactoryFXPresets(*group, false);
    ASSERT_EQ(Presets.Count(), 36);
    EXPECT_EQ(Presets.Presets[5].Fields.Name, "Piano chorus");
    EXPECT_EQ(Presets.Presets[14].Fields.Name, "Large hall");
    EXPECT_EQ(Presets.Presets[33].Fields.Name, "My Large hall");
    EXPECT_EQ(Presets.Presets[34].Fields.Name, "Locked hall");
    EXPECT_EQ(Presets.Presets[35].Fields.Name, "Cathedral");
    EXPECT_EQ(Presets.Presets[35].Fields.LockFlag, 2);
}

TEST_F(EffectPresetsTest, NextPresetName) {
    auto group = FXGroup();
    Presets.Presets.clear();
    Presets.AddUser("Hall 3", 20155);
    Presets.AddUser("Hall 7", 20153);
    Presets.AddUser("Hall 9", 0);        // not an effect preset
    Presets.AddUser("hall 12", 20155);   // another case
    Presets.AddUser("Hallway 20", 20155);
    const struct {
        const char* Title;
        const char* Name;
    } rows[] = {
        {"Hall", "Hall 21"},   // "Hallway 20" begins with "Hall"
        {"Vocal", "Vocal 1"},
        {"Vocal 4", "Vocal 5"},
        {"Room 2", "Room 3"},
        {"Plate12", "Plate 13"},
        {"A long title of thirty-one char", "A long title of thirty-one char"},
    };
    // The number is cut off a name beyond 31 characters.
    for (const auto& r : rows) EXPECT_EQ(NextFXPresetName(r.Title), r.Name) << r.Title;
    Presets.Presets.clear();
    EXPECT_EQ(NextFXPresetName("Hall 2"), "Hall 3");
}

TEST_F(EffectPresetsTest, CommandsAreRegisteredAndOutOfRangeRecallsDoNothing) {
    ASSERT_NE(CommandList().Find(439, 200), nullptr);
    EXPECT_EQ(CommandList().Find(439, 200)->Description.str(), "Recall FX Preset");
    EXPECT_EQ(CommandList().Find(440, 0)->Description.str(), "Delete FX");
    auto group = FXGroup();
    CommandList().Execute(439, 200, 34, ctFX * 256 + 3 + (2 << 16), false);
    CommandList().Execute(439, 200, -1, ctFX * 256 + 3, false);
    EXPECT_TRUE(Presets.Recalled.empty());
}

} // namespace

}  // namespace zx::test_EffectPresetsTest
