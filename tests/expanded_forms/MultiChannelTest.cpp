// The folded multi strip as the surface makes it for a multi on a bank strip, wired as the
// program is with the surface emulator: its member list, folded views, "EDIT MULTI" area, the
// LCD meters by member count, and its pictures.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "channel_forms/forms/ChannelMeterFrame.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/MultiChannel.h"
#include "expanded_forms/forms/MultiSetup.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/Bitmap32.h"
#include "surfaces/FaderBanks.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "ui/ButtonList.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"

namespace zx::test_MultiChannelTest {

using namespace zx::stripformstest;

namespace {

constexpr int32_t StripOfMulti = 5;

class MultiStrip : public StripForms {
protected:
    void SetUp() override {
        StripForms::SetUp();
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
    }
    void TearDown() override {
        if (TMultiSetupForm* open = ActiveMultiSetupForm()) open->Close();
        MainThreadQueue().Drain();
        StripForms::TearDown();
    }
    tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    // A multi of Mode with the inputs from 0100 on as members, put on strip 5 of bank 1 as the
    // LCD keys put it there; its strip form as the surface made it.
    TMultiChannelForm& Make(uint8_t Mode, int32_t Members, uint32_t OnTop = 0) {
        CommandList().Execute(MultiCommandSection, mcCreateMultiChannel, FirstMultiID, Mode, false);
        for (int32_t i = 0; i < Members; ++i)
            Ch(static_cast<uint16_t>(0x0100 + i))
                .FindController(mtFader, 0, 231)
                ->SetFromSurfaceNow(false, std::bit_cast<float>(i * 65536 + FirstMultiID));
        Ch(FirstMultiID).DataRec.MultiModulesOnTop = OnTop;
        CommandList().Execute(MultiCommandSection, mcSetMultiChannelMode, FirstMultiID, Mode, false);
        CommandList().Execute(FaderBanksCommandSection, fbAssignFader, tFaderBanks::SlotAddress(1, 0, 1),
                              (1 << StripOfMulti) | FirstMultiID << 16, false);
        Settle();
        auto* f = dynamic_cast<TMultiChannelForm*>(StripFormOn(1, StripOfMulti));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // A finger on a control of the group frame.
    static void TapGroup(TMultiChannelForm& F, const TControl& C) {
        const TRect r = static_cast<const tIndicator32&>(C).TouchRect.IsEmpty() ? C.BoundsRect()
                                                                                : static_cast<const tIndicator32&>(C).TouchRect;
        paneltest::TapAt(F, F.MultiGroupFrame->Left() + (r.Left + r.Right) / 2, F.MultiGroupFrame->Top() + (r.Top + r.Bottom) / 2);
        Settle();
    }
    static std::vector<std::string> Members(TMultiChannelForm& F) {
        std::vector<std::string> names;
        for (size_t i = 0; i < F.MemberTitles.size(); ++i)
            if (F.MemberTitles[i] && F.MemberTitles[i]->Visible())
                names.push_back(F.MemberNumbers[i]->Caption() + " " + F.MemberTitles[i]->Caption());
        return names;
    }
};

TEST_F(MultiStrip, TheSurfaceGivesAMultiItsFoldedStripListingItsMembers) {
    TMultiChannelForm& f = Make(6, 6);
    EXPECT_EQ(f.Channel, &Ch(FirstMultiID));
    EXPECT_EQ(Members(f), (std::vector<std::string>{"1 Ch 1", "2 Ch 2", "3 Ch 3", "4 Ch 4", "5 Ch 5", "6 Ch 6"}));
    EXPECT_EQ(f.ChannelMeterFrame->MultiLabel->Caption(), "5.1 multi 1");
    EXPECT_EQ(f.MultiGroupFrame->ChannelLabel->TagController, Ch(FirstMultiID).FindController(mtControlGroup, 0, 255));
    EXPECT_EQ(f.FaderMuteFrame->Fader->TagController, Ch(FirstMultiID).FindController(mtControlGroup, 0, 33));
    // The gang key follows the on-top member's gang.
    EXPECT_EQ(f.MultiGroupFrame->GangButton->TagController, Ch(0x0100).FindController(mtFader, 0, 5));
    EXPECT_TRUE(f.MultiGroupFrame->FoldedControlsButton->Enabled());
    // Member numbers are black while no folded controls are on.
    EXPECT_EQ(f.MemberNumbers[0]->Font().Color(), clBlack);
}

TEST_F(MultiStrip, AMultiWithoutMembersHasNoListAndNoFoldedControls) {
    TMultiChannelForm& f = Make(1, 0, MultiEQOnTop);
    EXPECT_TRUE(Members(f).empty());
    EXPECT_FALSE(f.MultiGroupFrame->FoldedControlsButton->Enabled());
    EXPECT_EQ(Ch(FirstMultiID).DataRec.MultiModulesOnTop, 0u);
    EXPECT_EQ(f.ChannelMeterFrame->MultiLabel->Caption(), "multi 1");
}

TEST_F(MultiStrip, ATouchOnTheGroupFramesReadoutEditsTheMulti) {
    TMultiChannelForm& f = Make(3, 3);
    TapGroup(f, *f.MultiGroupFrame->FaderTotReadout);
    TMultiSetupForm* setup = ActiveMultiSetupForm();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->SetupForm, &f);
    EXPECT_EQ(f.MultiGroupFrame->EditMultiButton->Value(), 1);
    EXPECT_EQ(setup->TypeLabel->Caption(), "Multi01 - LCR");
    EXPECT_EQ(setup->BuildingChannels[2], 0x0102);
    // From the folded strip even the first member may be picked again.
    EXPECT_TRUE(setup->ChannelSelectButtons[0]->Enabled());
    setup->Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(f.MultiGroupFrame->EditMultiButton->Value(), 0);
}

TEST_F(MultiStrip, TheFoldedControlsChoicesSetTheMultisModuleBits) {
    TMultiChannelForm& f = Make(3, 3);
    TapGroup(f, *f.MultiGroupFrame->FoldedControlsButton);
    ASSERT_TRUE(f.FoldedViewButtonListFrame->Visible());
    TButtonListFrame& list = *f.FoldedViewButtonListFrame;
    auto choose = [&](int32_t Row) {
        tPXButton32& b = *list.SelectButtons[static_cast<size_t>(Row)];
        paneltest::TapAt(f, list.Left() + b.Left() + b.Width() / 2, list.Top() + b.Top() + b.Height() / 2);
        Settle();
    };
    struct tStep {
        int32_t Row;
        uint32_t Bits;
    } steps[] = {{0, MultiInputOnTop}, {1, MultiInputOnTop | MultiEQOnTop}, {0, MultiEQOnTop}, {2, MultiEQOnTop | MultiDynamicsOnTop},
                 {3, MultiEQOnTop | MultiDynamicsOnTop | MultiAuxSendsOnTop}};
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Row);
        choose(s.Row);
        EXPECT_EQ(Ch(FirstMultiID).DataRec.MultiModulesOnTop, s.Bits);
        EXPECT_EQ(f.InputFrame->Visible(), (s.Bits & MultiInputOnTop) != 0);
        EXPECT_EQ(f.EQFrame->Visible(), (s.Bits & MultiEQOnTop) != 0);
        EXPECT_EQ(f.CompressorFrame->Visible(), (s.Bits & MultiDynamicsOnTop) != 0);
    }
    // With folded controls on, the on-top member's number turns blue.
    EXPECT_EQ(f.MemberNumbers[0]->Font().Color(), clBlue);
    EXPECT_EQ(f.MemberNumbers[1]->Font().Color(), clBlack);
}

TEST_F(MultiStrip, TheLCDMetersFollowTheMemberCount) {
    struct tCase {
        uint8_t Mode;
        int32_t Members;
        size_t Meters;
    } cases[] = {{1, 1, 2}, {1, 2, 2}, {3, 3, 6}, {6, 6, 6}, {1, 7, 11}, {1, 11, 11}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Members);
        TMultiChannelForm& f = Make(c.Mode, c.Members);
        EXPECT_EQ(f.LCDMeters.size(), c.Meters);
        EXPECT_EQ(f.LCDMeters[0], f.ChannelMeterFrame->LeftChanMeter);
        EXPECT_EQ(f.FaderMuteFrame->Meters[0], f.ChannelMeterFrame->LeftChanMeter);
        // Leave the multi empty for the next case.
        for (int32_t i = 0; i < c.Members; ++i)
            Ch(static_cast<uint16_t>(0x0100 + i)).FindController(mtFader, 0, 231)->SetFromSurfaceNow(false, 0.0f);
        Settle();
    }
}

TEST_F(MultiStrip, TheFoldedStripsMatchTheirPictures) {
    struct tCase {
        uint8_t Mode;
        int32_t Members;
        uint32_t OnTop;
        const char* File;
    } cases[] = {{1, 0, 0, "MultiStripEmpty.png"},
                 {1, 2, 0, "MultiStripTwoMembers.png"},
                 {6, 6, MultiEQOnTop | MultiDynamicsOnTop, "MultiStrip51EQDynamics.png"},
                 {3, 3, MultiInputOnTop | MultiAuxSendsOnTop, "MultiStripLCRInputSends.png"}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.File);
        TearDown();
        SetUp();
        TMultiChannelForm& f = Make(c.Mode, c.Members, c.OnTop);
        // On its own at the screen's top left, as the strip pictures are taken.
        f.SetParent(nullptr);
        f.SetBounds(0, 0, f.Width(), f.Height());
        f.Show();
        f.Invalidate();
        f.PaintNow();
        const TBitmap32 picture = f.Snapshot();
        testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + c.File,
                                            picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
    }
}

} // namespace

} // namespace zx::test_MultiChannelTest
