// The up-mix preset commands: new, update, rename, delete and recall onto monitor sources,
// group busses and the solo mix matrix; what they pass on to the networked consoles, and the
// engine messages of a recall onto a monitor source that the control room is listening to.
#include <gtest/gtest.h>

#include "foundation/Globals_Names.h"
#include "io/SoloMatrix.h"
#include "io/UpMixPresets.h"
#include "tests/modules/CRModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_UpMixPresetsTest {

namespace {

using namespace crtest;
using Msgs = std::vector<std::string>;

class UpMixPresetsTest : public CRFixture {
protected:
    void SetUp() override {
        CRFixture::SetUp();
        Links.RecordPassedOn(Passed);
        SessionFlags().SessionModified = false;
    }
    // A source with every node of every leg at Gain.
    static void Fill(tAudioSource& S, float Gain) {
        for (tFeedMatrix* f : S) f->Nodes.fill(Gain);
    }
    static bool Modified() {
        const bool m = SessionFlags().SessionModified;
        SessionFlags().SessionModified = false;
        return m;
    }
    Msgs Passed;
};

TEST_F(UpMixPresetsTest, NewUpdateRenameAndDeleteKeepIndependentCopies) {
    tAudioSource& surround = AddSource(6, 0, {InputSocket(0)});
    surround.Name = "Surround";
    Fill(surround, 0.25f);

    UpMixPresetCommand(upNew, 0, 0, true);
    ASSERT_EQ(UpMixPresets().Count(), 1);
    tAudioSource& p = *UpMixPresets().Items(0);
    EXPECT_EQ(p.Name.str(), "Surround");
    EXPECT_EQ(p.StereoMode, 6);
    ASSERT_EQ(p.Count(), 6);
    EXPECT_EQ(p.Items(5)->Nodes[23], 0.25f);
    EXPECT_EQ(p.Items(0)->SignalID, 0);
    EXPECT_EQ(p.AssignedButton, 0);
    EXPECT_TRUE(Modified());

    // The preset is a copy: the source changes, the preset stays until updated.
    Fill(surround, 0.5f);
    EXPECT_EQ(p.Items(0)->Nodes[0], 0.25f);
    UpMixPresetCommand(upUpdate, 0, 0, false);
    EXPECT_EQ(p.Items(0)->Nodes[0], 0.5f);
    EXPECT_TRUE(Modified());

    UpMixPresetRename(0, "ABCDEFGHIJKLMNOPQRST", true);
    EXPECT_EQ(p.Name.str(), "ABCDEFGHIJKLMNO");
    EXPECT_TRUE(Modified());

    UpMixPresetCommand(upDelete, 0, 0, true);
    EXPECT_EQ(UpMixPresets().Count(), 0);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(Passed, (Msgs{"1640/201 0 0", "1640/206 0 \"ABCDEFGHIJKLMNOPQRST\"", "1640/209 0 0"}));
}

TEST_F(UpMixPresetsTest, CommandsWithoutTheirPresetOrSourceOrAcrossStereoModesDoNothing) {
    tAudioSource& stereo = AddSource(2, 0, {});
    tAudioSource& surround = AddSource(6, 0, {});
    Fill(stereo, 0.25f);
    UpMixPresetCommand(upNew, 0, 0, false);   // a stereo preset
    Fill(stereo, 0.5f);
    Fill(surround, 0.75f);
    Modified();
    struct tCase {
        const char* What;
        int32_t Action, Data, Value;
    };
    const tCase cases[] = {
        {"recall of a missing preset", upRecall, 3, 0},
        {"recall onto a missing source", upRecall, 0, 7},
        {"recall onto another stereo mode", upRecall, 0, 1},
        {"update from another stereo mode", upUpdate, 0, 1},
        {"update of a missing preset", upUpdate, -1, 0},
        {"new from a missing channel", upNew, 0, 0x7F000000},
        {"delete of a missing preset", upDelete, 1, 0},
        {"an action that is no command", 202, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        UpMixPresetCommand(c.Action, c.Data, c.Value, true);
        EXPECT_EQ(UpMixPresets().Count(), 1);
        EXPECT_EQ(UpMixPresets().Items(0)->Items(0)->Nodes[0], 0.25f);
        EXPECT_EQ(surround.Items(0)->Nodes[0], 0.75f);
        EXPECT_EQ(stereo.Items(0)->Nodes[0], 0.5f);
        EXPECT_FALSE(Modified());
    }
    UpMixPresetRename(4, "X", true);
    EXPECT_TRUE(Passed.empty());
}

TEST_F(UpMixPresetsTest, GroupBussesAndTheSoloMixMatrixAreNamedByChannel) {
    tChannel& group = Ch(0x0600);
    group.BussToBussMatrix = std::make_unique<tAudioSource>(1);
    Fill(*group.BussToBussMatrix, 0.25f);
    group.DataRec.Title = "Drums";
    // A matrix without a name takes the group's title.
    UpMixPresetCommand(upNew, 0, 0x06000000, false);
    ASSERT_EQ(UpMixPresets().Count(), 1);
    EXPECT_EQ(UpMixPresets().Items(0)->Name.str(), "Drums");
    EXPECT_EQ(UpMixPresets().Items(0)->Items(0)->Nodes[7], 0.25f);

    // Solo channel type, stereo mode in the low byte: the solo mix matrix's mono source.
    tChannel* solo = nullptr;
    EXPECT_EQ(CommandAudioSource(0x0B010000, &solo), SoloMixMatrix().GetMatrix(1));
    EXPECT_EQ(solo, Session().Console->FindChannelID(0x0B00));
    EXPECT_EQ(CommandAudioSource(0x0B050000), nullptr);
    // Both solo modules recompute their nodes of that stereo mode.
    struct tRecordingSolo : tModule {
        using tModule::tModule;
        std::vector<int> Modes;
        void UpdateSoloNodes(uint8_t StereoMode) override { Modes.push_back(StereoMode); }
    };
    tRecordingSolo solo1(nullptr, tControlID{}), solo2(nullptr, tControlID{});
    const auto before = ModuleRefs().SoloModules;
    ModuleRefs().SoloModules = {&solo1, &solo2};
    UpMixPresetCommand(upRecall, 0, 0x0B010000, true);
    ModuleRefs().SoloModules = before;
    EXPECT_EQ(SoloMixMatrix().GetMatrix(1)->Items(0)->Nodes[7], 0.25f);
    EXPECT_EQ(solo1.Modes, std::vector<int>{1});
    EXPECT_EQ(solo2.Modes, std::vector<int>{1});
    EXPECT_EQ(Passed, (Msgs{"1640/200 0 " + std::to_string(0x0B010000)}));
}

TEST_F(UpMixPresetsTest, ARecallOntoAMonitorSourceTheControlRoomListensToReconnectsItWithTheNewGains) {
    tCRModule& cr = CR();
    AddSource(2, 1, {InputSocket(0), InputSocket(1)});
    Set(*cr.SourceControls[1], 1);
    auto preset = std::make_unique<tAudioSource>(2);
    Fill(*preset, 0.0f);
    preset->Items(0)->Nodes[1] = 0.5f;    // L to stereo L
    preset->Items(1)->Nodes[1] = 0.25f;   // R to stereo L
    UpMixPresets().Add(std::move(preset));
    Sent();

    UpMixPresetCommand(upRecall, 0, 0, false);
    EXPECT_EQ(Sent(), ReconnectedStereoSource({"00 00 00 3f", Zero, "00 00 80 3e", Zero}));

    // A source the control room does not listen to changes without a message.
    AddSource(2, 2, {InputSocket(2), InputSocket(3)});
    UpMixPresetCommand(upRecall, 0, 1, false);
    EXPECT_EQ(MonitorSources().AudioSource(1)->Items(1)->Nodes[1], 0.25f);
    EXPECT_TRUE(Sent().empty());
}

} // namespace

}  // namespace zx::test_UpMixPresetsTest
