// The snapshot view options panel as the program is wired: its buttons and knob, touched, change
// the options through their commands, and the options pull each other along on the panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "platform/MainThread.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotViewOptions.h"
#include "snapshots/forms/SnapshotViewOptionsForm.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Sliders32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotViewOptionsFormTest {

namespace {

using Msgs = std::vector<std::string>;

class SnapshotViewOptionsFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("viewoptions.ses", 14));
        ASSERT_NE(Console(), nullptr);
        tSnapshotList& l = SnapshotList();
        l.LargeRows = l.TouchToRecall = l.WhiteText = false;
        l.UseNotesColour = true;
        l.BackgroundBrightness = 100;
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
        CommandList().Execute(SnapshotViewOptionsCommandSection, voViewOptionsPanel, 0, 1, true);
        F = SnapshotViewOptionsForm();
        ASSERT_NE(F, nullptr);
    }
    void TearDown() override {
        if (TSnapshotViewOptionsForm* f = SnapshotViewOptionsForm()) f->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }

    testsupport::tLinkCallsDouble Links;
    Msgs Sent;
    TSnapshotViewOptionsForm* F = nullptr;
};

TEST_F(SnapshotViewOptionsFormTest, ButtonsSetTheOptionsAndPullEachOtherAlong) {
    const tSnapshotList& l = SnapshotList();
    EXPECT_EQ(F->TitleLabel1->Caption(), "Snapshot View Options");
    EXPECT_EQ(F->SmallRowsButton->Value(), 1);
    EXPECT_EQ(F->BlackTextButton->Value(), 1);
    EXPECT_EQ(F->UseNotesButton->Value(), 1);
    // Touch to fire while the rows are small: the rows go large.
    paneltest::Tap(*F, *F->TouchRecallButton);
    EXPECT_TRUE(l.TouchToRecall);
    EXPECT_TRUE(l.LargeRows);
    EXPECT_EQ(F->LargeRowsButton->Value(), 1);
    EXPECT_EQ(F->SmallRowsButton->Value(), 0);
    // Small rows end touch to fire.
    paneltest::Tap(*F, *F->SmallRowsButton);
    EXPECT_FALSE(l.LargeRows);
    EXPECT_FALSE(l.TouchToRecall);
    EXPECT_EQ(F->TouchRecallButton->Value(), 0);
    // Pressing the button already on keeps it on.
    paneltest::Tap(*F, *F->SmallRowsButton);
    EXPECT_EQ(F->SmallRowsButton->Value(), 1);
    EXPECT_FALSE(l.LargeRows);
    paneltest::Tap(*F, *F->WhiteTextButton);
    EXPECT_TRUE(l.WhiteText);
    EXPECT_EQ(F->BlackTextButton->Value(), 0);
    paneltest::Tap(*F, *F->UseNotesButton);
    EXPECT_FALSE(l.UseNotesColour);
    EXPECT_EQ(Sent.front(), "1805/0 0 1");
    EXPECT_EQ(Sent.back(), "1805/5 0 0");
}

TEST_F(SnapshotViewOptionsFormTest, TheKnobAndDefaultSetTheBrightness) {
    paneltest::Tap(*F, *F->DefaultBrightnessButton);
    EXPECT_EQ(SnapshotList().BackgroundBrightness, 163);
    EXPECT_EQ(F->DefaultBrightnessButton->Value(), 0);
    EXPECT_EQ(std::lround(F->BrightnessKnob->CurveValue()), 163);
    // The knob turned to 60 (dark text below 90 turns light).
    F->BrightnessKnob->SetCurveValue(60);
    F->BrightnessKnob->OnChange(F->BrightnessKnob);
    EXPECT_EQ(SnapshotList().BackgroundBrightness, 60);
    EXPECT_TRUE(SnapshotList().WhiteText);
    EXPECT_EQ(F->WhiteTextButton->Value(), 1);
    // The close button closes the panel through its command.
    ASSERT_NE(F->CloseButton, nullptr);
    paneltest::Tap(*F, *F->CloseButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(SnapshotViewOptionsForm(), nullptr);
}

} // namespace

} // namespace zx::test_SnapshotViewOptionsFormTest
