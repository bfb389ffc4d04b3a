// The channel meter frame in a strip bound to a loaded session's channels, wired as the program
// is: meters, over indicators and leg labels laid out by stereo mode or member count, the
// meters bound to the channel's (or members') bridge meters, the over indicators to the input
// sockets, the members' route tallies, and pictures of each layout against reviewed references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/ChannelMeterFrame.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"

namespace zx::test_ChannelMeterFrameTest {

using namespace zx::mainunittest;
using Host = testsupport::TFrameHostForm<TChannelMeterFrame>;

namespace {

constexpr TColor Blue = 0xFF0000, Black = 0x000000;
constexpr uint32_t InputBridgeMeter = 0x0130;   // 48/1/0 "post meter/left"

class ChannelMeterFrame : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        tConsoleRec r = treetest::SmallRec({12, 4});
        r.nMultiGroups = 3;
        MakeForm().LoadSession(WriteSession("show.ses", 14, r));
        ASSERT_NE(Console(), nullptr);
        // Multi A: three mono inputs; multi B: six inputs, shown as 5.1; multi C: four, as LCRS.
        MultiA = Console()->FindChannelID(0x1200);
        MultiB = Console()->FindChannelID(0x1201);
        ASSERT_TRUE(MultiA && MultiB);
        for (int32_t n = 0; n < 3; ++n) JoinMultiChannel(In(0x0100 + n), 0x1200, n);
        for (int32_t n = 0; n < 6; ++n) JoinMultiChannel(In(0x0103 + n), 0x1201, n);
        for (int32_t n = 0; n < 4; ++n) JoinMultiChannel(In(n < 2 ? 0x010A + n : 0x010C + n), 0x1202, n);
        ASSERT_EQ(GetMultiCount(*Console()->FindChannelID(0x1202)), 4);
        Console()->FindChannelID(0x1202)->DataRec.StereoMode = 4;
        ASSERT_EQ(GetMultiCount(*MultiA), 3);
        ASSERT_EQ(GetMultiCount(*MultiB), 6);
        MultiB->DataRec.StereoMode = 6;
        Strip = CreateForm<Host>(Form);
        Strip->SetBounds(0, 0, 140, 200);
        Strip->Show();
        F = Strip->Frame;
    }
    void TearDown() override {
        if (Strip) Strip->Free();
        MainFormFixture::TearDown();
    }
    tChannel& In(int32_t ID) { return *Console()->FindChannelID(static_cast<uint16_t>(ID)); }
    void Show(tChannel* C) {
        Strip->SetChannel(C);
        F->PositionMeters(C);
        F->ShowOverIndicators(C);
    }
    std::vector<int32_t> VisibleMeterLefts() const {
        std::vector<int32_t> v;
        for (int32_t k = 1; k <= MeterFrameSlots; ++k)
            if (tVMeter32* m = F->SlotMeter(k); m && m->Visible()) v.push_back(m->Left());
        return v;
    }
    // Visible leg labels as "caption@left".
    std::vector<std::string> VisibleLabels() const {
        std::vector<std::string> v;
        for (int32_t k = 1; k <= MeterFrameSlots; ++k)
            if (tPXLabel32* l = F->SlotLabel(k); l->Visible()) v.push_back(l->Caption() + "@" + std::to_string(l->Left()));
        return v;
    }

    tChannel *MultiA = nullptr, *MultiB = nullptr;
    Host* Strip = nullptr;
    TChannelMeterFrame* F = nullptr;
};

TEST_F(ChannelMeterFrame, EachChannelKindLaysOutBindsAndDrawsItsMeters) {
    MultiA->DataRec.MultiModulesOnTop = 1;
    MultiA->DataRec.OnTopIndex = 1;
    struct tCase {
        const char* Picture;
        uint16_t ID;
        std::vector<int32_t> Lefts;
        int32_t Width;
        std::vector<std::string> Labels;
        bool Trim;
        int32_t LabelOffset;
    };
    const tCase cases[] = {
        // The mono input's label was "L": one pixel further right, and empty.
        {"meter_mono_input", 0x0109, {40}, 9, {"@42"}, true, 1},
        {"meter_stereo_input", 0x010C, {34, 46}, 9, {"L@36", "R@47"}, true, 1},
        {"meter_multi_mono", 0x1200, {26, 38, 50}, 9, {"1@28", "2@40", "3@52"}, false, 1},
        // Surround order: the labels read L, R, C and the LFE symbol stands under the fourth meter.
        {"meter_multi_surround", 0x1201, {19, 28, 39, 48, 59, 68}, 7, {"L@20", "C@39", "R@28", "Sl@59", "Sr@68"}, false, 0},
        // LCRS: the centre and right meters one pixel apart from their slots, the labels read
        // L, R, C, S.
        {"meter_multi_lcrs", 0x1202, {26, 37, 51, 62}, 9, {"L@28", "C@52", "R@38", "S@63"}, false, 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Picture);
        // A fresh strip each: an input's frame frees its inner meters for good.
        Strip->Free();
        Strip = CreateForm<Host>(Form);
        Strip->SetBounds(0, 0, 140, 200);
        Strip->Show();
        F = Strip->Frame;
        tChannel& ch = In(c.ID);
        Show(&ch);
        EXPECT_EQ(VisibleMeterLefts(), c.Lefts);
        EXPECT_EQ(F->LeftChanMeter->Width(), c.Width);
        EXPECT_EQ(VisibleLabels(), c.Labels);
        EXPECT_EQ(F->InputGainReadout->Visible(), c.Trim);
        EXPECT_EQ(F->TrimdBLabel->Visible(), c.Trim);
        EXPECT_EQ(F->MeterLabelOffset, c.LabelOffset);
        ASSERT_NE(F->MeterScale, nullptr);
        EXPECT_TRUE(F->MeterScale->Visible());
        EXPECT_EQ(F->MeterScale->Left(), F->LeftChanMeter->Left() - F->MeterScale->Width() - 1);
        testsupport::ExpectFramePicture(*F, c.Picture);
    }
}

TEST_F(ChannelMeterFrame, AnInputKeepsItsLeftAndRightMetersOnlyAndBindsThemToItsBridgeMeters) {
    tChannel& mono = In(0x0104);
    Show(&mono);
    EXPECT_EQ(F->LeftChanMeter->MessageHeader, InputBridgeMeter);
    EXPECT_NE(F->LeftChanMeter->TagController, nullptr);
    EXPECT_FALSE(F->RightChanMeter->Visible());
    EXPECT_EQ(F->RightChanMeter->MessageHeader, 0u);
    for (int32_t k : {2, 3, 4, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(F->SlotMeter(k), nullptr) << k;
    // Laid out again, the label's caption is empty now: no extra pixel.
    F->PositionMeters(&mono);
    EXPECT_EQ(F->LeftMeterLabel->Left(), 41);
    // A stereo input after it: the right meter is the left one's bridge meter + 4; the freed
    // meters stay gone.
    tChannel& stereo = In(0x010C);
    Show(&stereo);
    EXPECT_EQ(F->LeftChanMeter->MessageHeader, InputBridgeMeter);
    EXPECT_EQ(F->RightChanMeter->MessageHeader, InputBridgeMeter + 4);
    EXPECT_TRUE(F->RightChanMeter->Visible());
    EXPECT_EQ(F->CentreChanMeter, nullptr);
    // No channel: only the multi label shows.
    Show(nullptr);
    for (int32_t i = 0; i < F->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<tIndicator32*>(F->Components(i)); c && c != F->BackgroundBevel) {
            EXPECT_EQ(c->Visible(), c == F->MultiLabel) << c->Name();
        }
}

TEST_F(ChannelMeterFrame, AMultiBindsEachSlotToItsMemberAndMarksTheOnTopLegThroughAModeRoundTrip) {
    MultiA->DataRec.MultiModulesOnTop = 1;
    MultiA->DataRec.OnTopIndex = 1;
    Show(MultiA);
    for (int32_t n = 0; n < 3; ++n) {
        tVMeter32* m = F->SlotMeter(1 + 2 * n);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->MessageHeader, static_cast<uint32_t>(0x0100 + n) << 16 | InputBridgeMeter) << n;
        EXPECT_EQ(m->TagController, In(0x0100 + n).FindController(1, 0, 48)) << n;
        EXPECT_EQ(F->SlotLabel(1 + 2 * n)->Font().Color(), n == 1 ? Blue : Black) << n;
    }
    EXPECT_FALSE(F->SubMeterSymbol->Visible());
    // Without members on top every label is black.
    MultiA->DataRec.MultiModulesOnTop = 0;
    F->PositionMeters(MultiA);
    for (int32_t k : {1, 3, 5}) EXPECT_EQ(F->SlotLabel(k)->Font().Color(), Black) << k;

    // Multi B through mono, 5.1, stereo and 5.1 again: the six members keep their meters; the
    // labels and the LFE symbol follow the mode.
    MultiB->DataRec.MultiModulesOnTop = 1;
    MultiB->DataRec.OnTopIndex = 3;   // the LFE in 5.1
    struct tStep {
        uint8_t Mode;
        std::vector<int32_t> Lefts;
        std::vector<std::string> Labels;
        bool Symbol;
    };
    const std::vector<int32_t> plain = {19, 29, 39, 49, 59, 69}, surround = {19, 28, 39, 48, 59, 68};
    // The left label takes its extra pixel only while its caption already reads "L".
    const tStep steps[] = {
        {1, plain, {"1@20", "2@30", "3@40", "4@50", "5@60", "6@70"}, false},
        {6, surround, {"L@19", "C@39", "R@28", "Sl@59", "Sr@68"}, true},
        {2, plain, {"L@20", "C@29", "R@39", "Sl@49", "Sr@59"}, true},
        {6, surround, {"L@20", "C@39", "R@28", "Sl@59", "Sr@68"}, true},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(int(s.Mode));
        MultiB->DataRec.StereoMode = s.Mode;
        Show(MultiB);
        EXPECT_EQ(VisibleMeterLefts(), s.Lefts);
        EXPECT_EQ(VisibleLabels(), s.Labels);
        EXPECT_EQ(F->SubMeterSymbol->Visible(), s.Symbol);
        if (s.Mode == 6) {
            EXPECT_EQ(F->SubMeterSymbol->Left(), 49);
            // The on-top leg of 5.1 is the LFE: its symbol lights.
            EXPECT_EQ(F->SubMeterSymbol->Value(), 1);
        }
        for (int32_t n = 0; n < 6; ++n) {
            const int32_t slot = n == 0 ? 1 : n == 1 ? 3 : n + 3;
            EXPECT_EQ(F->SlotMeter(slot)->MessageHeader, static_cast<uint32_t>(0x0103 + n) << 16 | InputBridgeMeter)
                << slot;
        }
    }
}

TEST_F(ChannelMeterFrame, OverIndicatorsFollowTheInputSocketsOfTheLegsOrMembers) {
    tChannel& stereo = In(0x010C);
    stereo.DataRec.InputRoute = 0x1C020000;
    Show(&stereo);
    EXPECT_EQ(F->LeftOverIndicator->MessageHeader, 0x1C021148u);
    EXPECT_TRUE(F->LeftOverIndicator->Visible());
    // The right leg's socket is the next one of the same socket group.
    EXPECT_EQ(F->RightOverIndicator->MessageHeader,
              static_cast<uint32_t>(Console()->FindNextSocketRoute(0x1C020000)) + 0x1148u);
    EXPECT_NE(F->RightOverIndicator->MessageHeader, F->LeftOverIndicator->MessageHeader);
    EXPECT_TRUE(F->RightOverIndicator->Visible());
    // An unrouted input shows no over indicator.
    Show(&In(0x010D));
    EXPECT_FALSE(F->LeftOverIndicator->Visible());
    EXPECT_EQ(F->LeftOverIndicator->MessageHeader, 0u);
    // A multi: a routed member's socket, an unrouted member's nothing; the empty slots' stay off.
    In(0x0100).DataRec.InputRoute = 0x1C050000;
    Show(MultiA);
    EXPECT_EQ(F->LeftOverIndicator->MessageHeader, 0x1C051148u);
    EXPECT_TRUE(F->LeftOverIndicator->Visible());
    EXPECT_FALSE(F->CentreOverIndicator->Visible());
    EXPECT_FALSE(F->LCOverIndicator->Visible());
    EXPECT_EQ(F->LCOverIndicator->MessageHeader, 0u);
}

TEST_F(ChannelMeterFrame, TheMembersRouteChangesReachTheRouteLabelUntilTheFrameLeavesTheMulti) {
    Show(MultiA);
    int32_t heard = 0;
    F->InputRouteLabel->OnValueChange = [&](TObject*) { ++heard; };
    F->SetRouteTallies(MultiA);
    ASSERT_EQ(F->RouteTallies.size(), 3u);
    tController* route = In(0x0101).FindController(1, 0, 0);
    ASSERT_EQ(F->RouteTallies[1], route);
    // Set twice, the label is on each list once.
    F->SetRouteTallies(MultiA);
    const int32_t tallies = route->Tallys->Count();
    route->SetOutputValue(true, true, 7);
    testsupport::SettleChanges();
    EXPECT_GT(heard, 0);
    // A plain channel drops the list and the tallies.
    F->SetRouteTallies(&In(0x0104));
    EXPECT_TRUE(F->RouteTallies.empty());
    EXPECT_EQ(route->Tallys->Count(), tallies - 1);
    heard = 0;
    route->SetOutputValue(true, true, 9);
    testsupport::SettleChanges();
    EXPECT_EQ(heard, 0);
}

} // namespace
} // namespace zx::test_ChannelMeterFrameTest
