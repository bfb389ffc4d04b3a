// The overview screen's narrow strips, made through the program's strip calls on a loaded
// session's channels: the meters and over lamps built per leg at their places, the headers
// they read, the talkback strip without solo and fader, over lamps that follow the input's
// socket, the large-meter option, the gain reduction of a multiband compressor, a touch on the
// double strip's mute key, and the pictures at 14 and 28 pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/OverviewChannel.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "surfaces/forms/StripFormCalls.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_OverviewStripsTest {

using namespace zx::mainunittest;
using paneltest::Settle;

namespace {

constexpr uint16_t Input1 = 0x0100, Aux1 = 0x0500, Talkback = 0x0C00;
constexpr uint16_t LocalInput = 28 << 8;

class OverviewStrips : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14, treetest::SmallRec()));
        ASSERT_NE(Console(), nullptr);
        Form->SetBounds(0, 0, 1536, 768);
        Form->Show();
    }
    void TearDown() override {
        for (TCustomForm* f : Made) f->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    // A strip as the overview bank makes it, showing the channel.
    TOverviewChannelForm& Strip(bool Large, tChannel* C) {
        TCustomForm* made = StripFormCalls().CreateOverviewStrip(Form, Large);
        auto* f = dynamic_cast<TOverviewChannelForm*>(made);
        EXPECT_NE(f, nullptr);
        Made.push_back(made);
        f->SetBounds(20 + 40 * static_cast<int32_t>(Made.size()), 20, f->Width(), f->Height());
        StripFormCalls().SetOverviewStripChannel(made, C);
        f->Show();
        return *f;
    }
    static tChannel& Ch(uint16_t ID) {
        tChannel* c = Console()->FindChannelID(ID);
        EXPECT_NE(c, nullptr) << ID;
        return *c;
    }
    static void SetRoute(tChannel& C, uint32_t Route) {
        C.FindController(mtInput, 0, 0)->SetFromSurfaceNow(false, BitsSingle(static_cast<int32_t>(Route)));
        Settle();
    }
    static std::vector<int32_t> Lefts(const TOverviewChannelForm& F) {
        std::vector<int32_t> v;
        for (const tVMeter32* m : F.ChannelMeters)
            if (m) v.push_back(m->Left());
        return v;
    }
    static std::vector<int32_t> Widths(const TOverviewChannelForm& F) {
        std::vector<int32_t> v;
        for (const tVMeter32* m : F.ChannelMeters)
            if (m) v.push_back(m->Width());
        return v;
    }
    std::vector<TCustomForm*> Made;
};

TEST_F(OverviewStrips, TheStripsAreFourteenAndTwentyEightPixelsWide) {
    auto& normal = Strip(false, &Ch(Input1));
    auto& wide = Strip(true, &Ch(Input1));
    EXPECT_EQ(normal.Width(), 14);
    EXPECT_EQ(normal.Height(), 230);
    EXPECT_FALSE(normal.DoubleSize());
    EXPECT_EQ(wide.Width(), 28);
    EXPECT_EQ(wide.Height(), 480);
    EXPECT_TRUE(wide.DoubleSize());
    EXPECT_NE(dynamic_cast<TOverviewX2ChannelForm*>(&wide), nullptr);
    EXPECT_EQ(normal.NumberLabel->Caption(), std::to_string(Ch(Input1).DataRec.nLogicalChannel));
    EXPECT_EQ(normal.ChannelLabel, normal.OvChannelLabel);
    EXPECT_EQ(normal.OvChannelLabel->TagController, Ch(Input1).FindController(mtInput, 0, 255));
    EXPECT_EQ(wide.OvFader, dynamic_cast<TOverviewX2ChannelForm&>(wide).Ov2Fader);
    EXPECT_EQ(wide.OvFader->TagController, Ch(Input1).FindController(mtFader, 0, 33));
}

TEST_F(OverviewStrips, EachLegGetsAMeterAndAnOverLampAtItsPlace) {
    tChannel& input = Ch(Input1);
    const struct {
        uint8_t Legs;
        bool Large;
        std::vector<int32_t> Lefts, Widths;
    } cases[] = {
        {1, false, {5}, {5}},
        {2, false, {2, 7}, {5, 5}},
        {3, false, {1, 5, 9}, {4, 4, 4}},
        {4, false, {1, 7, 4, 10}, {3, 3, 3, 3}},
        // Legs L, C, R, SL, SR, LFE: from the left L, R, C, LFE, SL, SR.
        {6, false, {1, 5, 3, 9, 11, 7}, {2, 2, 2, 2, 2, 2}},
        {1, true, {9}, {9}},
        {2, true, {4, 15}, {9, 9}},
        {3, true, {2, 10, 18}, {7, 7, 7}},
        {4, true, {4, 15, 9, 20}, {4, 4, 4, 4}},
        {6, true, {1, 10, 5, 19, 23, 14}, {4, 4, 4, 4, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Legs) << (c.Large ? " large" : " normal"));
        input.DataRec.StereoMode = c.Legs;
        auto& f = Strip(c.Large, &input);
        EXPECT_EQ(Lefts(f), c.Lefts);
        EXPECT_EQ(Widths(f), c.Widths);
        for (size_t i = 0; i < c.Lefts.size(); ++i) {
            ASSERT_NE(f.ChannelOvers[i], nullptr);
            EXPECT_EQ(f.ChannelOvers[i]->Left(), c.Lefts[i]);
            EXPECT_EQ(f.ChannelOvers[i]->Width(), c.Widths[i]);
            const std::string prefix = c.Large ? "OverviewX2" : "Overview";
            EXPECT_EQ(f.ChannelMeters[i]->Name(), prefix + "Meter_" + std::to_string(c.Legs) + "_" + std::to_string(i));
            EXPECT_EQ(f.ChannelOvers[i]->Name(), prefix + "Over_" + std::to_string(c.Legs) + "_" + std::to_string(i));
        }
        EXPECT_EQ(f.ChannelMeters[c.Lefts.size()], nullptr);
        // The input's post meters: left and right.
        EXPECT_EQ(f.ChannelMeters[0]->TagController, input.FindController(mtInput, 0, 48));
        if (c.Legs > 1) EXPECT_EQ(f.ChannelMeters[1]->TagController, input.FindController(mtInput, 0, 52));
    }
}

TEST_F(OverviewStrips, AnOutputsMetersReadItsLegs) {
    tChannel& aux = Ch(Aux1);
    auto& f = Strip(false, &aux);
    ASSERT_NE(f.ChannelMeters[0], nullptr);
    EXPECT_EQ(f.ChannelMeters[0]->TagController, aux.FindController(mtOutputRouting, 0, 64));
    EXPECT_EQ(f.OvMuteButton->TagController, aux.FindController(mtFader, 0, 29));
    EXPECT_EQ(f.RouteLabel->TagController, aux.FindController(mtOutputRouting, 0, 254));
}

TEST_F(OverviewStrips, ATalkbackStripHasNoSoloNoFaderAndBindsNeither) {
    auto& f = Strip(false, &Ch(Talkback));
    EXPECT_FALSE(f.OvSoloButton->Visible());
    EXPECT_FALSE(f.OvFader->Visible());
    EXPECT_FALSE(f.OvMuteButton->Visible());
    for (tIndicator32* c : std::vector<tIndicator32*>{f.OvSoloButton, f.OvFader, f.OvMuteButton}) {
        EXPECT_EQ(c->MessageHeader, 0u) << c->Name();
        EXPECT_EQ(c->TagController, nullptr) << c->Name();
    }
    // An input has all three.
    auto& in = Strip(false, &Ch(Input1));
    EXPECT_TRUE(in.OvSoloButton->Visible());
    EXPECT_EQ(in.OvSoloButton->TagController, Ch(Input1).FindController(mtFader, 0, 3));
}

TEST_F(OverviewStrips, AnInputsOverLampsFollowItsSocket) {
    tChannel& input = Ch(Input1);
    input.DataRec.StereoMode = 2;
    SetRoute(input, 0);
    auto& f = Strip(false, &input);
    ASSERT_NE(f.ChannelOvers[1], nullptr);
    EXPECT_FALSE(f.ChannelOvers[0]->Visible());
    EXPECT_FALSE(f.ChannelOvers[1]->Visible());
    EXPECT_EQ(f.ChannelOvers[0]->TagController, nullptr);
    // Fed from the first local input: its over and the next socket's.
    SetRoute(input, uint32_t{LocalInput} << 16);
    EXPECT_TRUE(f.ChannelOvers[0]->Visible());
    EXPECT_EQ(f.ChannelOvers[0]->TagController, Ch(LocalInput).FindController(mtInputSocket, 0, 72));
    EXPECT_TRUE(f.ChannelOvers[1]->Visible());
    EXPECT_EQ(f.ChannelOvers[1]->TagController, Ch(LocalInput + 1).FindController(mtInputSocket, 0, 72));
    SetRoute(input, 0);
    EXPECT_FALSE(f.ChannelOvers[0]->Visible());
    EXPECT_FALSE(f.ChannelOvers[1]->Visible());
}

TEST_F(OverviewStrips, TheLargeMeterOptionHidesTheDynamicsAndMovesInsertAUnderB) {
    tChannel& input = Ch(Input1);
    tController* comp = input.FindController(5, 0, 2);
    tController* gate = input.FindController(5, 3, 2);
    ASSERT_NE(comp, nullptr);
    ASSERT_NE(gate, nullptr);
    comp->SetFromSurface(false, 1);
    gate->SetFromSurface(false, 1);
    Settle();
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option);
        input.Group()->OverviewOptions = option ? 1 : 0;
        auto& f = Strip(false, &input);
        EXPECT_EQ(f.OvDynamicsInMeter->Visible(), !option);
        EXPECT_EQ(f.OvDynamicsGRMeter->Visible(), !option);
        EXPECT_EQ(f.OvGateRedInd->Visible(), !option);
        EXPECT_EQ(f.OverViewType->Visible(), !option);
        EXPECT_EQ(f.OvInsertAButton->Top(), option ? f.OvInsertBButton->Top() - 9 : f.OvLeftDynamicsInMeter->Top() - 12);
        // The large option takes the large meters.
        EXPECT_EQ(f.ChannelMeters[0]->Height(), option ? 76 : 37);
        EXPECT_EQ(f.OverViewType->Caption(), "ZX");
    }
    input.Group()->OverviewOptions = 0;
}

TEST_F(OverviewStrips, AMultibandCompressorDrivesTheReductionMeterFromBandTwo) {
    tChannel& input = Ch(Input1);
    tController* multiband = input.FindController(5, 0, 58);
    ASSERT_NE(multiband, nullptr);
    auto& f = Strip(false, &input);
    EXPECT_EQ(f.OvDynamicsGRMeter->TagController, input.FindController(5, 0, 12));
    multiband->SetFromSurface(false, 1);
    Settle();
    f.SetChannel(&input);
    ASSERT_NE(input.FindController(5, 2, 12), nullptr);
    EXPECT_EQ(f.OvDynamicsGRMeter->TagController, input.FindController(5, 2, 12));
}

TEST_F(OverviewStrips, TheGateLampsFollowTheGateMeter) {
    auto& f = Strip(false, &Ch(Input1));
    const struct {
        int32_t Value, Yellow, Green;
    } cases[] = {{0, 0, 0}, {127, 0, 0}, {128, 1, 0}, {239, 3, 0}, {253, 6, 0}, {254, 7, 0}, {255, 7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        f.OvGateRedInd->SetValue(c.Value);
        f.OvGateRedIndValueChange(f.OvGateRedInd);
        EXPECT_EQ(f.OvGateYellowInd->Value(), c.Yellow);
        EXPECT_EQ(f.OvGateGreenInd->Value(), c.Green);
    }
}

TEST_F(OverviewStrips, ATouchOnTheDoubleStripsMuteKeyMutesTheChannel) {
    tChannel& input = Ch(Input1);
    auto& f = Strip(true, &input);
    tController* mute = input.FindController(mtFader, 0, 29);
    ASSERT_EQ(f.OvMuteButton->TagController, mute);
    EXPECT_EQ(mute->OutputValue, 0);
    paneltest::Tap(f, *f.OvMuteButton);
    Settle();
    EXPECT_EQ(mute->OutputValue, 1);
    EXPECT_EQ(f.OvMuteButton->Value(), 1);
}

TEST_F(OverviewStrips, TheStripsMatchTheirPictures) {
    tChannel& input = Ch(Input1);
    input.DataRec.Title = "Kick";
    input.DataRec.StereoMode = 2;
    input.FindController(5, 0, 2)->SetFromSurface(false, 1);
    input.FindController(5, 3, 2)->SetFromSurface(false, 1);
    Settle();
    auto& normal = Strip(false, &input);
    auto& wide = Strip(true, &input);
    const struct {
        TOverviewChannelForm* Strip;
        const char* File;
    } cases[] = {{&normal, "overview_input_stereo.png"}, {&wide, "overview_x2_input_stereo.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        c.Strip->Invalidate();
        const TBitmap32 picture = c.Strip->Snapshot();
        testsupport::ExpectMatchesReference(picture, testsupport::OverviewPicturesFolder() + c.File,
                                            picture.Width() * picture.Height() / 100, "ZX_WRITE_OVERVIEW_PICTURES");
    }
}

} // namespace

} // namespace zx::test_OverviewStripsTest
