// The folded multi strip as the surface makes it for a multi on a bank strip, wired as the
// program is with the surface emulator: its member list, folded views, "EDIT MULTI" area, the
// LCD meters by member count, and its pictures.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "channel_forms/forms/ChannelMeterFrame.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/MultiChannel.h"
#include "expanded_forms/forms/MultiSetup.h"
#include "expanded_forms/forms/UnfoldChannel.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Upward.h"
#include "platform/Timers.h"
#include "snapshots/Presets.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/LogCaptureSupport.h"
#include "ui/WarningForms.h"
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

// The same number serves as a bit position and as a strip number: Make shifts 1 by it for the
// assign command, giving 32, and StripFormOn takes it as it is.
constexpr int32_t StripOfMulti = 5;

// Tests get their multi from Make, which runs the program's own commands and then fetches the form
// the surface has put on the strip. The form belongs to the surface, so the reference Make returns
// holds for as long as that strip keeps this form.
class MultiStrip : public StripForms {
protected:
    // The picture test also calls this by hand after TearDown, so the two have to work as a pair
    // more than once within a test.
    void SetUp() override {
        StripForms::SetUp();
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
    }
    // A test that stops halfway can leave the setup panel open. It is closed and the queue drained
    // before the base fixture takes down what the panel stands on.
    void TearDown() override {
        if (TMultiSetupForm* open = ActiveMultiSetupForm()) open->Close();
        MainThreadQueue().Drain();
        StripForms::TearDown();
    }
    // The ID has to be one the console holds, since the result of the lookup is dereferenced
    // directly.
    tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    // A multi of Mode with the inputs from 0100 on as members, put on strip 5 of bank 1 as the
    // LCD keys put it there; its strip form as the surface made it.
    TMultiChannelForm& Make(uint8_t Mode, int32_t Members, uint32_t OnTop = 0) {
        // The multi has to exist before the inputs below name it as theirs.
        CommandList().Execute(MultiCommandSection, mcCreateMultiChannel, FirstMultiID, Mode, false);
        // Membership travels as a bit pattern inside a float: the member's index in the upper 16
        // bits, the multi's ID in the lower. With FirstMultiID 4608 the third input, i = 2, sends
        // 2 * 65536 + 4608 = 135680. The cast keeps the bits; a numeric conversion would give the
        // controller a different pattern. Sending 0.0f, whose bits are all zero, takes an input
        // out again.
        for (int32_t i = 0; i < Members; ++i)
            Ch(static_cast<uint16_t>(0x0100 + i))
                .FindController(mtFader, 0, 231)
                ->SetFromSurfaceNow(false, std::bit_cast<float>(i * 65536 + FirstMultiID));
        // Written straight into the record, ahead of the mode command and the assignment, so the
        // bits are in place when the strip gets its form. For a multi without members they are
        // back at 0 by the time Make returns.
        Ch(FirstMultiID).DataRec.MultiModulesOnTop = OnTop;
        CommandList().Execute(MultiCommandSection, mcSetMultiChannelMode, FirstMultiID, Mode, false);
        // The value carries two things: the strip mask in the low half and the channel ID in the
        // high half. Strip 5 and multi 4608 (hex 1200) give hex 12000020. The shifts bind tighter
        // than the bitwise or, so no parentheses are needed around the second one.
        CommandList().Execute(FaderBanksCommandSection, fbAssignFader, tFaderBanks::SlotAddress(1, 0, 1),
                              (1 << StripOfMulti) | FirstMultiID << 16, false);
        Settle();
        auto* f = dynamic_cast<TMultiChannelForm*>(StripFormOn(1, StripOfMulti));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // A finger on a control of the group frame.
    static void TapGroup(TMultiChannelForm& F, const TControl& C) {
        // C has to be an indicator that sits directly in the group frame, because the cast is
        // unchecked and the rectangle is read as frame coordinates. An indicator without a touch
        // area of its own is hit in the middle of its bounds. A rectangle from 10 to 50 in a frame
        // at left 4 is touched at 4 + 30 = 34 of the form.
        const TRect r = static_cast<const tIndicator32&>(C).TouchRect.IsEmpty() ? C.BoundsRect()
                                                                                : static_cast<const tIndicator32&>(C).TouchRect;
        paneltest::TapAt(F, F.MultiGroupFrame->Left() + (r.Left + r.Right) / 2, F.MultiGroupFrame->Top() + (r.Top + r.Bottom) / 2);
        Settle();
    }
    // Builds one "number title" entry per visible row, such as "1 Ch 1". Empty slots and hidden
    // rows are skipped, so the result's length is the number of members shown and not the number
    // of rows the form has.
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
    // The controllers show whom a control acts on: the label and the fader work on the multi's own
    // control group parameters, while the gang key below works on input 0100, the member at on-top
    // index 0.
    EXPECT_EQ(f.MultiGroupFrame->ChannelLabel->TagController, Ch(FirstMultiID).FindController(mtControlGroup, 0, 255));
    EXPECT_EQ(f.FaderMuteFrame->Fader->TagController, Ch(FirstMultiID).FindController(mtControlGroup, 0, 33));
    // The gang key follows the on-top member's gang.
    EXPECT_EQ(f.MultiGroupFrame->GangButton->TagController, Ch(0x0100).FindController(mtFader, 0, 5));
    EXPECT_TRUE(f.MultiGroupFrame->FoldedControlsButton->Enabled());
    // Member numbers are black while no folded controls are on.
    EXPECT_EQ(f.MemberNumbers[0]->Font().Color(), clBlack);
}

TEST_F(MultiStrip, AMultiWithoutMembersHasNoListAndNoFoldedControls) {
    // Asks for the EQ on top although there is no member to take it from; the request has to be
    // gone afterwards.
    TMultiChannelForm& f = Make(1, 0, MultiEQOnTop);
    EXPECT_TRUE(Members(f).empty());
    EXPECT_FALSE(f.MultiGroupFrame->FoldedControlsButton->Enabled());
    EXPECT_EQ(Ch(FirstMultiID).DataRec.MultiModulesOnTop, 0u);
    EXPECT_EQ(f.ChannelMeterFrame->MultiLabel->Caption(), "multi 1");
}

TEST_F(MultiStrip, ATouchOnTheGroupFramesReadoutEditsTheMulti) {
    TMultiChannelForm& f = Make(3, 3);
    // The touch goes to the readout and not to the edit key, which shows that the readout opens
    // the panel too. The key still lights, as checked below.
    TapGroup(f, *f.MultiGroupFrame->FaderTotReadout);
    TMultiSetupForm* setup = ActiveMultiSetupForm();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->SetupForm, &f);
    EXPECT_EQ(f.MultiGroupFrame->EditMultiButton->Value(), 1);
    EXPECT_EQ(setup->TypeLabel->Caption(), "Multi01 - LCR");
    // Slots count from 0, so slot 2 holds the third member, input 0102.
    EXPECT_EQ(setup->BuildingChannels[2], 0x0102);
    // From the folded strip even the first member may be picked again.
    EXPECT_TRUE(setup->ChannelSelectButtons[0]->Enabled());
    setup->Close();
    // The close leaves work in the main thread queue, so the key is checked after the queue has
    // run.
    MainThreadQueue().Drain();
    EXPECT_EQ(f.MultiGroupFrame->EditMultiButton->Value(), 0);
}

TEST_F(MultiStrip, TheFoldedControlsChoicesSetTheMultisModuleBits) {
    TMultiChannelForm& f = Make(3, 3);
    TapGroup(f, *f.MultiGroupFrame->FoldedControlsButton);
    ASSERT_TRUE(f.FoldedViewButtonListFrame->Visible());
    TButtonListFrame& list = *f.FoldedViewButtonListFrame;
    // Rows lie in list coordinates, hence the list's own offset is added. The list is opened once
    // before the loop, so it has to stay up from one choice to the next.
    auto choose = [&](int32_t Row) {
        tPXButton32& b = *list.SelectButtons[static_cast<size_t>(Row)];
        paneltest::TapAt(f, list.Left() + b.Left() + b.Width() / 2, list.Top() + b.Top() + b.Height() / 2);
        Settle();
    };
    // The steps build on each other and their order matters, because a row toggles its bit and
    // leaves the others alone. Row 0 sets the input bit, row 1 adds EQ, row 0 again takes the
    // input bit away, and rows 2 and 3 add dynamics and the sends to what is left.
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
    // The meters come in sizes of 2, 6 and 11 and do not match the member count one for one: 1 or
    // 2 members give 2, 3 or 6 give 6, and 7 already gives 11.
    struct tCase {
        uint8_t Mode;
        int32_t Members;
        size_t Meters;
    } cases[] = {{1, 1, 2}, {1, 2, 2}, {3, 3, 6}, {6, 6, 6}, {1, 7, 11}, {1, 11, 11}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Members);
        TMultiChannelForm& f = Make(c.Mode, c.Members);
        ASSERT_EQ(f.LCDMeters.size(), c.Meters);
        // These compare pointers: the LCD list, the meter frame and the fader frame share one left
        // meter object.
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
        // The framework has already run SetUp once and will run TearDown once more at the end, so
        // taking down first keeps the calls paired. Each picture thereby starts from a fresh
        // session without the previous case's members.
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
        // The third argument grows with the picture's area, one for every 200 pixels: a picture of
        // 200 by 1000 passes 1000.
        testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + c.File,
                                            picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
    }
}


// ---- The unfolded view ----

// The remote interface's notices, recorded.
struct tRemoteNotices : tExternalCalls {
    // Holds the surface numbers in the order of the calls, so a test can tell a single notice from
    // a repeated one.
    std::vector<int32_t> Folded;
    void RemoteSwitchActiveBankFold(int32_t Surface) override { Folded.push_back(Surface); }
    // Left empty so that ordinary bank switches do not mix with the recorded folds.
    void RemoteSwitchActiveBank(int32_t) override {}
};

// Starts from the folded strip and touches its unfold key, after which the tests work on the
// unfold strip and on the member strips to its right. Once unfolded, strips are looked up relative
// to the unfold strip's nStrip and not by StripOfMulti.
class UnfoldStrip : public MultiStrip {
protected:
    // The multi's folded strip unfolds by a touch on its "UNFOLD" key.
    TUnfoldChannelForm& Unfold(uint8_t Mode, int32_t Members, uint32_t OnTop = 0) {
        TMultiChannelForm& f = Make(Mode, Members, OnTop);
        TapGroup(f, *f.MultiGroupFrame->UnfoldMultiButton);
        EXPECT_TRUE(Surface->Unfolded());
        // The qualifier is needed: inside this class the plain name UnfoldStrip means the class
        // itself, not the function that works out the strip from the member count.
        auto* u = dynamic_cast<TUnfoldChannelForm*>(StripFormOn(1, zx::UnfoldStrip(Members)));
        EXPECT_NE(u, nullptr);
        return *u;
    }
    // The link number is held as a float by the controller; numbers run from 1 to 255 and fit the
    // byte, with 0 for an unlinked member.
    uint8_t LinkOf(uint16_t ID) { return static_cast<uint8_t>(Ch(ID).FindController(mtFader, 0, 12)->OutputValue); }
    // A touch on the member strip right of the unfold strip.
    void TouchMember(const TUnfoldChannelForm& U, int32_t Index) {
        // Index counts from 0 and member 0 stands directly beside the unfold strip, so index 2 is
        // found at nStrip + 3.
        TChannelForm* m = StripFormOn(1, U.nStrip + 1 + Index);
        ASSERT_NE(m, nullptr);
        paneltest::TapAt(*m, 40, 700);
        Settle();
    }
};

TEST_F(UnfoldStrip, TheUnfoldStripListsTheMembersAndPicksTheOnTopOneOnlyWithFoldedControls) {
    TUnfoldChannelForm& u = Unfold(3, 3);
    EXPECT_EQ(u.TypeLabel->Caption(), "LCR inputs");
    std::vector<std::string> shown;
    for (tPXButton32* b : u.MemberButtons)
        if (b->Visible()) shown.push_back(b->Caption());
    EXPECT_EQ(shown, (std::vector<std::string>{"Ch 1", "Ch 2", "Ch 3"}));
    EXPECT_FALSE(u.UnfoldGangButton->Visible());
    EXPECT_EQ(u.MemberLinks[2]->TagController, Ch(0x0102).FindController(mtFader, 0, 12));
    // Folded controls off: the pick is refused with the warning.
    (void)paneltest::TakePopups();
    paneltest::Tap(u, *u.MemberButtons[2]);
    Settle();
    EXPECT_EQ(Ch(FirstMultiID).DataRec.OnTopIndex, 0);
    EXPECT_EQ(u.MemberButtons[2]->Value(), 0);
    const std::vector<std::string> told = paneltest::TakePopups(true);
    ASSERT_EQ(told.size(), 1u);
    // Title and text are joined by a bar. The 21 characters compared are the 19 of the title, the
    // bar and the first letter of the text, so the wording of the message stays free. The popups
    // were emptied before the tap, which makes the single entry this refusal's.
    EXPECT_EQ(told[0].substr(0, 21), "Multi Channel Group|N");
    // With them on, member 3 goes on top.
    Ch(FirstMultiID).DataRec.MultiModulesOnTop = MultiEQOnTop;
    // The form is fetched again so that the tap reaches whatever the strip shows now.
    auto* again = dynamic_cast<TUnfoldChannelForm*>(StripFormOn(1, u.nStrip));
    ASSERT_NE(again, nullptr);
    paneltest::Tap(*again, *again->MemberButtons[2]);
    Settle();
    EXPECT_EQ(Ch(FirstMultiID).DataRec.OnTopIndex, 2);
}

TEST_F(UnfoldStrip, SetLinksPicksMembersByTheirStripsAndALoneLinkGoes) {
    TUnfoldChannelForm& u = Unfold(3, 3);
    // Clears the links the members may already have, since the steps below compare exact numbers.
    for (uint16_t id : {0x0100, 0x0101, 0x0102}) Ch(id).FindController(mtFader, 0, 12)->SetFromSurfaceNow(false, 0);
    Settle();
    paneltest::Tap(u, *u.SetLinksButton);
    Settle();
    ASSERT_TRUE(u.SelectingLinks());
    // Kept in a local because ending the selection sets SelectingLink back to 0, while the
    // expected lists need the number throughout.
    const uint8_t link = static_cast<uint8_t>(u.SelectingLink);
    ASSERT_NE(link, 0);
    struct tStep {
        int32_t Member;
        std::vector<uint8_t> Links;
    } steps[] = {{0, {link, 0, 0}}, {1, {link, link, 0}}, {2, {link, link, link}},
                 // One of three out: the other two stay linked ...
                 {2, {link, link, 0}},
                 // ... one of two out: the last one's link means nothing and goes too.
                 {0, {0, 0, 0}}};
    // A touch toggles one member. The first step leaves a lone link standing, because a second
    // member may still follow; a lone link is dropped when taking a member out has produced it.
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Member);
        TouchMember(u, s.Member);
        // The parentheses around the vector keep the commas in its braces from splitting the
        // macro's arguments.
        EXPECT_EQ((std::vector<uint8_t>{LinkOf(0x0100), LinkOf(0x0101), LinkOf(0x0102)}), s.Links);
    }
    paneltest::Tap(u, *u.SetAllLinksButton);
    Settle();
    // Round brackets on the right make three copies of link; braces would make a list of the two
    // values 3 and link.
    EXPECT_EQ((std::vector<uint8_t>{LinkOf(0x0100), LinkOf(0x0101), LinkOf(0x0102)}), (std::vector<uint8_t>(3, link)));
    paneltest::Tap(u, *u.ClearAllLinksButton);
    Settle();
    EXPECT_EQ((std::vector<uint8_t>{LinkOf(0x0100), LinkOf(0x0101), LinkOf(0x0102)}), (std::vector<uint8_t>(3, 0)));
    // The same key ends the selection that it started.
    paneltest::Tap(u, *u.SetLinksButton);
    Settle();
    EXPECT_EQ(u.SelectingLink, 0);
}

TEST_F(UnfoldStrip, WithEveryLinkNumberTakenTheMembersStayUnlinked) {
    // Set up ahead of the taps so that the line they log is caught.
    testsupport::tLogCapture log;
    TUnfoldChannelForm& u = Unfold(3, 3);
    for (uint16_t id : {0x0100, 0x0101, 0x0102}) Ch(id).FindController(mtFader, 0, 12)->SetFromSurfaceNow(false, 0);
    // 254 more multis hold the link numbers 1 to 255 with the first.
    for (int32_t n = 1; n <= 254; ++n) {
        // Multi n takes link n + 1, so the loop fills 2 to 255, and the first multi takes 1 below.
        // Together the 255 multis use up the whole range a byte can name beside 0.
        CommandList().Execute(MultiCommandSection, mcCreateMultiChannel, FirstMultiID + n, 1, false);
        Ch(static_cast<uint16_t>(FirstMultiID + n)).DataRec.MultiLinked = static_cast<uint8_t>(n + 1);
    }
    Ch(FirstMultiID).DataRec.MultiLinked = 1;
    Settle();
    paneltest::Tap(u, *u.SetLinksButton);
    Settle();
    // With no number to hand out the selection does not start, so neither the member touch nor the
    // set-all key has a link to give.
    EXPECT_EQ(u.SelectingLink, 0);
    TouchMember(u, 0);
    paneltest::Tap(u, *u.SetAllLinksButton);
    Settle();
    EXPECT_EQ((std::vector<uint8_t>{LinkOf(0x0100), LinkOf(0x0101), LinkOf(0x0102)}), (std::vector<uint8_t>(3, 0)));
    EXPECT_FALSE(log.LinesEndingWith("every link number is in use; the members stay unlinked").empty());
}

TEST_F(UnfoldStrip, MatchingCopiesTheOnTopMembersCategoryAndLeavesItsScope) {
    TUnfoldChannelForm& u = Unfold(3, 3, MultiEQOnTop);
    tController* threshold = Ch(0x0100).FindController(mtDynamics, 0, 57);
    ASSERT_NE(threshold, nullptr);
    // Input 0100 is at on-top index 0 and is therefore the source of the match; the other two have
    // to end with its value.
    threshold->SetFromSurfaceNow(false, -30);
    Settle();
    paneltest::Tap(u, *u.MatchDynamicsButton);
    Settle();
    std::bitset<256> expected;
    for (int m : {5, 29, 30}) expected.set(static_cast<size_t>(m));
    // The match sets the global recall scope and does not put it back. The whole set is compared,
    // so a further bit would fail as well as a missing one.
    EXPECT_EQ(PresetsGlobals().PresetRecallScope, expected);
    for (uint16_t id : {0x0101, 0x0102}) EXPECT_EQ(Ch(id).FindController(mtDynamics, 0, 57)->OutputValue, -30.0f) << id;
}

TEST_F(UnfoldStrip, FoldFlashesWithTheTimerAndATouchPutsTheBankBack) {
    tRemoteNotices remote;
    // Declared after remote, so it is destroyed first and the override ends while the recorder
    // still exists.
    tUpwardOverride<tExternalCalls> above(&remote);
    TUnfoldChannelForm& u = Unfold(3, 3);
    const int32_t before = u.FoldButton->Value();
    // The timer is fired by hand, which spares the test the 500 interval. One firing flips the
    // key, the second brings it back.
    u.PopupTimer->Fire();
    EXPECT_NE(u.FoldButton->Value(), before);
    u.PopupTimer->Fire();
    EXPECT_EQ(u.FoldButton->Value(), before);
    EXPECT_EQ(u.PopupTimer->Interval(), 500u);
    paneltest::Tap(u, *u.FoldButton);
    Settle();
    MainThreadQueue().Drain();
    EXPECT_FALSE(Surface->Unfolded());
    // One entry in total: unfolding sent no fold notice, and folding sent a single one for surface
    // 1.
    EXPECT_EQ(remote.Folded, (std::vector<int32_t>{1}));
    EXPECT_NE(dynamic_cast<TMultiChannelForm*>(StripFormOn(1, StripOfMulti)), nullptr);
}

TEST_F(UnfoldStrip, AProcessingViewSwitchReachesTheMemberStripsRightOfTheUnfoldStrip) {
    TUnfoldChannelForm& u = Unfold(3, 3);
    CommandList().Execute(FaderBanksCommandSection, fbSwitchUnfoldedProcessingView, 0x0101, 1, false);
    Settle();
    TChannelForm* member = StripFormOn(1, u.nStrip + 2);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Channel, &Ch(0x0101));
    EXPECT_TRUE(member->ViewingVantle);
    EXPECT_FALSE(StripFormOn(1, u.nStrip + 1)->ViewingVantle);
    // The views are kept as one bit per member index: input 0101 has index 1, and 1 << 1 = 2.
    EXPECT_EQ(Ch(FirstMultiID).DataRec.MultiMemberVantleViews, 2);
    // The bank's own strip of that input is no member strip of the unfold.
    ASSERT_NE(BankStripForm(BankA, 3), nullptr);
    EXPECT_FALSE(BankStripForm(BankA, 3)->ViewingVantle);
}

TEST_F(UnfoldStrip, AMultisUnfoldStripLeavesTheScreensEQFormWithoutAChannel) {
    TUnfoldChannelForm& u = Unfold(3, 3);
    TTouchForm* eq = ExpandedFormCalls().CreateExpandedForm(tExpandedPanel::EQExpanded, Surface.get());
    auto* form = dynamic_cast<TChannelForm*>(eq);
    ASSERT_NE(form, nullptr);
    // Given a channel first, so that the null found later has to come from AssignModules.
    form->SetChannel(&Ch(0x0100));
    ChannelFormGlobals().Screens[1].EQForm = eq;
    u.AssignModules();
    Settle();
    EXPECT_EQ(form->Channel, nullptr);
    EXPECT_TRUE(form->CopyToFolded);
    EXPECT_EQ(ChannelBanks()->Bank(tFaderBanks::CurrentBankIndex(1))->AssignedStrip, 0);
    // The global entry is cleared before the form closes, so it does not go on pointing at a
    // closed form.
    ChannelFormGlobals().Screens[1].EQForm = nullptr;
    eq->Close();
    MainThreadQueue().Drain();
}

TEST_F(UnfoldStrip, TheUnfoldStripMatchesItsPicture) {
    TUnfoldChannelForm& u = Unfold(6, 6);
    u.SetParent(nullptr);
    u.SetBounds(0, 0, u.Width(), u.Height());
    // The fold key flashes with this timer. Stopping it and setting the key to 0 before painting
    // gives the picture the same key state on each run.
    u.PopupTimer->SetEnabled(false);
    u.FoldButton->SetValue(0);
    u.Show();
    u.Invalidate();
    u.PaintNow();
    const TBitmap32 picture = u.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + "UnfoldStrip51.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
}

} // namespace

} // namespace zx::test_MultiChannelTest
