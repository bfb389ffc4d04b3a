// The feeds panel of inputs and groups, opened as the program opens it (a strip's outputs key,
// the channel list) on a loaded session, driven by touches: the buss-type keys per width, a page
// of twelve buss keys with the scroller, a buss key routing the channel, the width remembered for
// the next panel, the mix-minus keys of mono inputs and their exhaustion, and the pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/ChannelFeeds.h"
#include "channel_forms/forms/OutputFrame.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "io/forms/GroupToGroupForm.h"
#include "modules/ModuleMachinery.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "surfaces/forms/ChannelPanelCalls.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/Scrollers32.h"

namespace zx::test_ChannelFeedsTest {

namespace {

using namespace zx::mainunittest;
using paneltest::Settle;

// Input numbers run on from mono to stereo: the two mono inputs of FeedsRec take 0x0100 and
// 0x0101, so the first stereo input is 0x0102. A change to the counts in FeedsRec moves this ID
// too.
constexpr uint16_t MonoInput = 0x0100, StereoInput = 0x0102, MonoAux = 0x0500, FirstGroup = 0x0600;

// Two mono inputs and a stereo one; fourteen mono groups and two stereo ones.
tConsoleRec FeedsRec() { return treetest::SmallRec({2, 1}, {2, 1}, {14, 2}); }

// Each test loads the session afresh and reaches a panel in one of two ways: OpenFromStrip goes
// through a channel strip, FromList through the channel list's calls. Taps then go to the panel as
// touches, and Settle runs before the results are read.
class ChannelFeeds : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("feeds.ses", 14, FeedsRec()));
        ASSERT_NE(Console(), nullptr);
        // The main form's width matters to the up/down mix test, which takes 1535, the last pixel
        // column of 1536, as the right limit for a panel placed beside another.
        Form->SetBounds(0, 0, 1536, 768);
        Form->Show();
        Settle();
    }
    void TearDown() override {
        // Strips and panels made by the tests go before the base fixture's teardown, while the
        // form that was given as their owner is still there. The drain then runs what their going
        // has left on the main thread's queue.
        for (TComponent* c : Made) c->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    static tChannel& Ch(uint16_t ID) {
        tChannel* c = Console()->FindChannelID(ID);
        EXPECT_NE(c, nullptr) << ID;
        return *c;
    }
    // The channel's strip on screen 1 at strip 3 opens its outputs panel in the view.
    TChannelFeedsForm* OpenFromStrip(uint16_t ID, int32_t View = 0) {
        // DisplayFeedsForm hands back no panel, so it is fetched from the screen's slot
        // afterwards. Only the strip goes into Made. The result is null when the slot is empty or
        // holds a form of another kind, which is why a test checks it before use.
        tChannel& ch = Ch(ID);
        Strip = CreateStripForm(Form, &ch, 0);
        Made.push_back(Strip);
        Strip->SetParent(Form);
        Strip->nWS = 1;
        // The up/down mix test expects its panel to carry this same screen 1 and strip 3, so these
        // numbers are tied to the checks there.
        Strip->nStrip = 3;
        Strip->SetChannel(&ch);
        Strip->DisplayFeedsForm(View);
        Settle();
        return dynamic_cast<TChannelFeedsForm*>(ChannelFormGlobals().Screens[1].FeedsForm);
    }
    // The channel list's panel (on the main screen).
    TChannelFeedsForm& FromList(uint16_t ID) {
        // The list's way takes two steps: the panel is created for the channel's kind, then bound
        // to the channel, and only then shown. Such a panel has no strip behind it. Routes and
        // console options that a test wants on the panel are set before this call.
        TTouchForm* made = ChannelPanelCalls().CreateChannelPanel(Form, tChannelPanel::Outputs, Ch(ID), {});
        auto* p = dynamic_cast<TChannelFeedsForm*>(made);
        EXPECT_NE(p, nullptr);
        Made.push_back(made);
        ChannelPanelCalls().SetPanelChannel(*p, Ch(ID), false, 0);
        p->Show();
        Settle();
        return *p;
    }
    // A touch at the middle of a control of the panel, or of a frame on it.
    static void Tap(TChannelFeedsForm& P, const TControl& C) {
        // The difference of the two client origins gives the control's place in the panel however
        // deeply it is nested in frames. With the panel at 100, the control at 130 and a width of
        // 40, the touch lands at x = 30 + 20 = 50.
        paneltest::TapAt(P, C.ClientOrigin().X - P.ClientOrigin().X + C.Width() / 2,
                         C.ClientOrigin().Y - P.ClientOrigin().Y + C.Height() / 2);
        Settle();
    }
    // Hidden keys are left out, so the size tells how many keys the page shows, and an index
    // matches BussButtons only while no key before it is hidden.
    static std::vector<std::string> Captions(const TChannelFeedsForm& P) {
        std::vector<std::string> v;
        for (const tPXButton32* b : P.BussButtons)
            if (b && b->Visible()) v.push_back(b->Caption());
        return v;
    }
    // Index counts through the whole group list from 0, mono groups first: 0 to 13 are the mono
    // ones of FeedsRec, 14 and 15 the stereo ones. A group without the controller gives an empty
    // string.
    static std::string GroupName(int32_t Index) {
        const tChannel* g = Console()->FindGroup(ctGroupOutputs)->Items(Index);
        return g->FindController(mtBussTrim, 0, 255) ? GetStringValue(*g->FindController(mtBussTrim, 0, 255), false, 0).str() : "";
    }
    TChannelForm* Strip = nullptr;
    // Everything listed here is freed by TearDown, so a test must not free an entry itself.
    std::vector<TComponent*> Made;
};

TEST_F(ChannelFeeds, AnInputsStripOpensTheFeedsPanelWithATypeKeyPerWidthAndAPageOfTwelveGroups) {
    TChannelFeedsForm* p = OpenFromStrip(MonoInput);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Channel, &Ch(MonoInput));
    EXPECT_EQ(p->OwnerChannelForm, Strip);
    EXPECT_EQ(p->BussType, ctGroupOutputs);
    EXPECT_EQ(p->BussMode, 1);
    EXPECT_EQ(p->ButtonGap, 24);
    ASSERT_EQ(p->BussTypeButtonCount(), 2);
    tPXButton32* mono = p->GetBussTypeButton(ctGroupOutputs, 1);
    tPXButton32* stereo = p->GetBussTypeButton(ctGroupOutputs, 2);
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(mono, p->BussTypeButton);
    EXPECT_EQ(mono->Caption(), "mono");
    EXPECT_EQ(stereo->Caption(), "stereo");
    // The type keys are stacked one ButtonGap apart, the same 24 pixels as the rows of buss keys.
    EXPECT_EQ(stereo->Top(), mono->Top() + 24);
    EXPECT_EQ(mono->HelpContext, 6 * 256 + 1);
    EXPECT_EQ(mono->Value(), 1);
    EXPECT_EQ(stereo->Value(), 0);
    // Twelve rows: the panel grew by nine rows over the outputs panel, from the bottom of the
    // screen.
    TTouchForm* outputs = ChannelPanelCalls().CreateChannelPanel(Form, tChannelPanel::Outputs, Ch(MonoAux), {});
    ASSERT_NE(outputs, nullptr);
    Made.push_back(outputs);
    // The aux's plain outputs panel serves as the measure, so the check holds if the basic height
    // changes. Nine rows of 24 make the feeds panel 216 pixels taller.
    EXPECT_EQ(p->Height(), outputs->Height() + 9 * 24);
    EXPECT_EQ(p->Top() + p->Height(), 736);
    EXPECT_EQ(p->OrigHeight, 383);
    ASSERT_EQ(Captions(*p).size(), 12u);
    EXPECT_EQ(Captions(*p)[0], GroupName(0));
    EXPECT_EQ(Captions(*p)[11], GroupName(11));
    EXPECT_TRUE(p->Scroller->Visible());
    // The scale ends at the index of the last group, 14 - 1 = 13, and not at 2, the offset of the
    // last full page.
    EXPECT_EQ(p->Scroller->CurveMax(), 13.0f);
    // Each key is the input's send to its group: group send "group", band the group's number.
    for (int32_t k : {0, 5, 11}) {
        const tPXButton32& b = *p->BussButtons[static_cast<size_t>(k)];
        const tChannel& g = *Console()->FindGroup(ctGroupOutputs)->Items(k);
        // The header holds the band from bit 16, the module in the second byte and the control in
        // the lowest. A group with ID 0x0605 gives 0x00050309: band 5, module 3, control 9, the
        // same 9 that FindController is asked for below.
        EXPECT_EQ(b.MessageHeader, uint32_t(g.DataRec.ID & 0xFF) << 16 | 0x0309u);
        EXPECT_EQ(b.TagController, Ch(MonoInput).FindController(mtGroupSend, static_cast<uint8_t>(g.DataRec.ID), 9));
        // Checked apart because two null pointers would pass the comparison above.
        EXPECT_NE(b.TagController, nullptr);
    }
    // The scroller one down: groups 2 to 13.
    p->Scroller->SetValue(1);
    // The handler is called by hand after the value is set, and the captions are read straight
    // after it.
    p->ScrollerChange(p->Scroller);
    // GroupName counts from 0: with an offset of 1 the first key shows index 1 and the twelfth 1 +
    // 11 = 12.
    EXPECT_EQ(Captions(*p).front(), GroupName(1));
    EXPECT_EQ(Captions(*p).back(), GroupName(12));
}

TEST_F(ChannelFeeds, ABussKeyRoutesTheChannelAndItsTypeKeyTakesTheRoutedColour) {
    TChannelFeedsForm& p = *OpenFromStrip(MonoInput);
    const tChannel& third = *Console()->FindGroup(ctGroupOutputs)->Items(2);
    // This is the model's side of the third buss key. Checking it beside the key's own value shows
    // that a touch reached the console and did not just move the picture.
    tController* send = Ch(MonoInput).FindController(mtGroupSend, static_cast<uint8_t>(third.DataRec.ID), 9);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->OutputValue, 0);
    // The session routes the input to the first stereo group only.
    tPXButton32& mono = *p.GetBussTypeButton(ctGroupOutputs, 1);
    tPXButton32& stereo = *p.GetBussTypeButton(ctGroupOutputs, 2);
    // A type key with no routed group of its width has the same colour as the direct view key, so
    // that key serves as the reference instead of a fixed number.
    EXPECT_EQ(mono.Color(), p.OutputFrame->SelectDirectButton->Color());
    EXPECT_EQ(stereo.Color(), TColor(96));
    EXPECT_EQ(stereo.ActiveColour(), TColor(160));
    Tap(p, *p.BussButtons[2]);
    EXPECT_EQ(send->OutputValue, 1);
    EXPECT_EQ(p.BussButtons[2]->Value(), 1);
    // The route text changes, and the type keys follow.
    EXPECT_EQ(mono.Color(), TColor(96));
    EXPECT_EQ(mono.ActiveColour(), TColor(160));
    // The key toggles, so a second touch takes the route away again.
    Tap(p, *p.BussButtons[2]);
    EXPECT_EQ(send->OutputValue, 0);
}

TEST_F(ChannelFeeds, ChoosingStereoListsTheStereoGroupsAndTheNextPanelKeepsIt) {
    TChannelFeedsForm& p = *OpenFromStrip(MonoInput);
    Tap(p, *p.GetBussTypeButton(ctGroupOutputs, 2));
    EXPECT_EQ(p.BussMode, 2);
    // The width is kept by the class and not by one panel, which is how a panel made later by the
    // channel list can start with it.
    EXPECT_EQ(TChannelFeedsForm::LastBussMode(), 2);
    // The fourteen mono groups fill indices 0 to 13, so the stereo ones are 14 and 15. Two keys
    // fit on one page, hence no scroller.
    EXPECT_EQ(Captions(p), (std::vector<std::string>{GroupName(14), GroupName(15)}));
    EXPECT_FALSE(p.Scroller->Visible());
    EXPECT_EQ(p.GetBussTypeButton(ctGroupOutputs, 2)->Value(), 1);
    EXPECT_EQ(p.GetBussTypeButton(ctGroupOutputs, 1)->Value(), 0);
    // The strip's key closes the panel; the channel list's panel lists stereo groups.
    Strip->DisplayFeedsForm(0);
    // DisplayFeedsForm both opens and closes, depending on whether the strip's panel is up. The
    // queue is drained so that work left by the closing is done before the next panel is made.
    MainThreadQueue().Drain();
    TChannelFeedsForm& next = FromList(MonoInput);
    EXPECT_EQ(next.BussMode, 2);
    EXPECT_EQ(Captions(next).size(), 2u);
    EXPECT_EQ(next.GetBussTypeButton(ctGroupOutputs, 2)->Value(), 1);
}

TEST_F(ChannelFeeds, AGroupsPanelShowsItsOwnKeyDisabledAndNoMixMinus) {
    tChannel& group = *Console()->FindGroup(ctGroupOutputs)->Items(1);
    TChannelFeedsForm* p = OpenFromStrip(group.DataRec.ID);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->OutputFrame->SelectDirectButton->Caption(), "output");
    EXPECT_FALSE(p->MixMinusImage->Visible());
    EXPECT_FALSE(p->OutputFrame->PostFadeInsertButton->Visible());
    // The group's own key keeps its place on the page and is only disabled, so the group cannot be
    // routed to itself and the other keys do not shift.
    ASSERT_TRUE(p->BussButtons[1]->Visible());
    EXPECT_FALSE(p->BussButtons[1]->Enabled());
    EXPECT_TRUE(p->BussButtons[0]->Enabled());
    // Outside Broadcast sessions no up/down mix.
    EXPECT_FALSE(p->GroupToGroupMixButton->Visible());
}

TEST_F(ChannelFeeds, AMonoInputChoosesItsMixMinusAmongItsRoutedMonoGroups) {
    tChannel& input = Ch(MonoInput);
    // Bit k stands for the group at index k. The bits are written straight into the record, past
    // the controllers, so this has to come before the panel is opened.
    for (int32_t k = 0; k < 5; ++k) input.DataRec.BussRoutes.set(static_cast<size_t>(k));
    TChannelFeedsForm& p = FromList(MonoInput);
    EXPECT_TRUE(p.MixMinusImage->Visible());
    for (tPXButton32* b : p.MixMinusButtons) EXPECT_TRUE(b->Visible());
    // Five routed mono groups give 5 - 1 = 4. The stereo group that the session itself routes is
    // not counted.
    EXPECT_EQ(p.MixMinusScroller->CurveMax(), 4.0f);
    EXPECT_EQ(p.MixMinusButtons[0]->Caption(), GroupName(0));
    const uint16_t second = Console()->FindGroup(ctGroupOutputs)->Items(1)->DataRec.ID;
    // Unlike a buss key, a mix-minus key carries the group's whole ID in the upper half and
    // nothing below: 0x0600 becomes 0x06000000.
    EXPECT_EQ(p.MixMinusButtons[0]->MessageHeader, uint32_t{Console()->FindGroup(ctGroupOutputs)->Items(0)->DataRec.ID} << 16);
    tController* buss = input.FindController(mtOutputRouting, 0, 63);
    ASSERT_NE(buss, nullptr);
    Tap(p, *p.MixMinusButtons[1]);
    // The controller's float is only a carrier for the bits of the ID. For 0x0601 the bits are
    // 0x06010000, which read as a number is about 2.4e-35, so the bits are compared and a check
    // with a tolerance would take it for zero.
    EXPECT_EQ(SingleBits(buss->OutputValue), int32_t(uint32_t{second} << 16));
    EXPECT_EQ(p.MixMinusButtons[1]->Value(), 1);
    // A key that goes up chooses none.
    Tap(p, *p.MixMinusButtons[1]);
    EXPECT_EQ(buss->OutputValue, 0.0f);
    // The fifth group scrolled into view.
    p.MixMinusScroller->SetValue(1);
    p.MixMinusScrollerChange(p.MixMinusScroller);
    // With an offset of 1 the fourth key shows index 1 + 3 = 4, the fifth routed group.
    EXPECT_EQ(p.MixMinusButtons[3]->Caption(), GroupName(4));
    // A stereo input has none.
    TChannelFeedsForm& stereo = FromList(StereoInput);
    // For a stereo input the picture stays and only the keys go, whereas a group's panel hides the
    // picture as well.
    EXPECT_TRUE(stereo.MixMinusImage->Visible());
    for (tPXButton32* b : stereo.MixMinusButtons) EXPECT_FALSE(b->Visible());
}

TEST_F(ChannelFeeds, WithEveryMixMinusOutputInUseTheChoiceWarnsAndFallsBackToNone) {
    tChannel& input = Ch(MonoInput);
    input.DataRec.BussRoutes.set(0);
    TChannelFeedsForm& p = FromList(MonoInput);
    tModuleMachinery& m = ModuleMachinery();
    // The machinery is shared by the whole program, so its count and map are kept here and put
    // back at the end; otherwise later tests would find the outputs used up.
    const int32_t keptCount = m.MixMinusCount;
    const auto keptMap = m.MixMinusMap;
    const struct {
        int32_t InUse;
        bool MapFull;
        const char* Warning;
    } cases[] = {
        {static_cast<int32_t>(m.MixMinusCapacity), false,
         "Mix-Minus not available|The maximum of 255 mix-minus outputs are already in use"},
        // Fewer in use, but no free entry left in the map.
        {3, true,
         "Mix-Minus not available|The maximum of 255 mix-minus outputs are already in use\r\nor there is no adjacent "
         "stereo pair"},
    };
    for (const auto& c : cases) {
        m.MixMinusCount = c.InUse;
        // The map is not emptied between cases, so the case that fills it has to come last.
        if (c.MapFull) m.MixMinusMap.set();
        // Takes away messages left from before, so that the check below sees just the one caused
        // by this touch.
        paneltest::TakePopups();
        Tap(p, *p.MixMinusButtons[0]);
        EXPECT_EQ(p.MixMinusButtons[0]->Value(), 0);
        EXPECT_EQ(input.FindController(mtOutputRouting, 0, 63)->OutputValue, 0.0f);
        EXPECT_EQ(paneltest::TakePopups(true), std::vector<std::string>{c.Warning});
    }
    m.MixMinusCount = keptCount;
    m.MixMinusMap = keptMap;
}

TEST_F(ChannelFeeds, TheExternalControlKeySwitchesTheInputsExternalControlOfTheChosenKind) {
    const uint16_t kept = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    // d&b: the view follows the key.
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1u << 4;
    TChannelFeedsForm& p = *OpenFromStrip(MonoInput);
    TOutputFrame& f = *p.OutputFrame;
    ASSERT_TRUE(f.ExternalControlButton->Visible());
    const tController* type = Ch(MonoInput).FindController(mtExternal, 0, 9);
    const tController* view = Ch(MonoInput).FindController(mtExternal, 0, 8);
    ASSERT_NE(type, nullptr);
    ASSERT_NE(view, nullptr);
    Tap(p, *f.ExternalControlButton);
    EXPECT_EQ(type->OutputValue, 4.0f);
    EXPECT_EQ(view->OutputValue, 1.0f);
    EXPECT_TRUE(f.ExternalViewButton->Enabled());
    Tap(p, *f.ExternalControlButton);
    EXPECT_EQ(type->OutputValue, 0.0f);
    EXPECT_FALSE(f.ExternalViewButton->Enabled());
    // Switching the control off disables the view key and also lifts it, so it does not stay down
    // while it cannot be pressed.
    EXPECT_EQ(f.ExternalViewButton->Value(), 0);
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = kept;
}

TEST_F(ChannelFeeds, InABroadcastSessionAGroupOpensItsUpDownMixBesideThePanel) {
    // Set before the panel opens, since the visible up/down mix key depends on it, and cleared at
    // the end because the flag is global. The input panel further down needs it still set.
    ConsoleMapGlobals().BroadcastFlag = true;
    tChannel& group = *Console()->FindGroup(ctGroupOutputs)->Items(14);
    TChannelFeedsForm& p = *OpenFromStrip(group.DataRec.ID);
    ASSERT_TRUE(p.GroupToGroupMixButton->Visible());
    EXPECT_TRUE(p.MixMatrixImage->Visible());
    Tap(p, *p.GroupToGroupMixButton);
    ASSERT_NE(p.GroupToGroupForm, nullptr);
    auto* mix = dynamic_cast<TGroupToGroupForm*>(p.GroupToGroupForm);
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(p.GroupToGroupMixButton->Value(), 1);
    EXPECT_EQ(mix->Top(), p.Top());
    // The mix panel goes to the right if it fits, otherwise to the left. With the panel at 900,
    // 300 wide, and a mix 400 wide, the right edge would be 1600, beyond 1535, so the mix starts
    // at 900 - 400 = 500.
    const bool right = p.Left() + p.Width() + mix->Width() <= 1535;
    EXPECT_EQ(mix->Left(), right ? p.Left() + p.Width() : p.Left() - mix->Width());
    EXPECT_EQ(mix->nWS, 1);
    EXPECT_EQ(mix->nStrip, 3);
    // The insert views hide the up/down mix and close its panel.
    Tap(p, *p.OutputFrame->SelectInsertAButton);
    EXPECT_FALSE(p.GroupToGroupMixButton->Visible());
    EXPECT_EQ(p.GroupToGroupForm, nullptr);
    Tap(p, *p.OutputFrame->SelectDirectButton);
    Tap(p, *p.GroupToGroupMixButton);
    ASSERT_NE(p.GroupToGroupForm, nullptr);
    Tap(p, *p.GroupToGroupMixButton);
    EXPECT_EQ(p.GroupToGroupForm, nullptr);
    EXPECT_EQ(p.GroupToGroupMixButton->Value(), 0);
    // Closed and gone by itself: the key opens a new one.
    Tap(p, *p.GroupToGroupMixButton);
    ASSERT_NE(p.GroupToGroupForm, nullptr);
    // Freed behind the panel's back, the mix must also leave the panel's pointer and its key. If
    // the key stayed down, the next touch would lift it instead of opening a new mix.
    p.GroupToGroupForm->Free();
    Tap(p, *p.GroupToGroupMixButton);
    EXPECT_NE(p.GroupToGroupForm, nullptr);
    EXPECT_EQ(p.GroupToGroupMixButton->Value(), 1);
    // A Broadcast input's send gain is the broadcast rotary.
    TChannelFeedsForm& input = FromList(MonoInput);
    // SendGain points to whichever rotary is in use, so the identity is compared and the other one
    // must be hidden.
    EXPECT_EQ(input.OutputFrame->SendGain, input.OutputFrame->SendGainBroadcast);
    EXPECT_FALSE(input.OutputFrame->SendGainTrim->Visible());
    ConsoleMapGlobals().BroadcastFlag = false;
}

TEST_F(ChannelFeeds, TheChannelListGivesInputsAndGroupsTheFeedsPanelAndAuxesTheOutputsPanel) {
    const struct {
        uint16_t ID;
        bool Feeds;
    } cases[] = {{MonoInput, true}, {FirstGroup, true}, {MonoAux, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ID);
        TTouchForm* made = ChannelPanelCalls().CreateChannelPanel(Form, tChannelPanel::Outputs, Ch(c.ID), {});
        ASSERT_NE(made, nullptr);
        Made.push_back(made);
        // The feeds panel is itself a kind of outputs panel, so this cast succeeds in every case
        // and only the next one tells the two apart.
        EXPECT_NE(dynamic_cast<TChannelOutputsForm*>(made), nullptr);
        EXPECT_EQ(dynamic_cast<TChannelFeedsForm*>(made) != nullptr, c.Feeds);
    }
}

TEST_F(ChannelFeeds, ThePanelsMatchTheirPictures) {
    // The routes are set before the panel exists, so the picture shows the input with mono groups
    // 0 and 3 routed.
    Ch(MonoInput).DataRec.BussRoutes.set(0);
    Ch(MonoInput).DataRec.BussRoutes.set(3);
    const struct {
        uint16_t ID;
        const char* File;
    } cases[] = {{MonoInput, "feeds_input_mono.png"},
                 {Console()->FindGroup(ctGroupOutputs)->Items(14)->DataRec.ID, "feeds_group_stereo.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TChannelFeedsForm& p = FromList(c.ID);
        p.Invalidate();
        const TBitmap32 picture = p.Snapshot();
        // The limit grows with the panel: a hundredth of its pixels, for example 2400 for a
        // picture of 400 by 600.
        testsupport::ExpectMatchesReference(picture, testsupport::OutputsPanelPicturesFolder() + c.File,
                                            picture.Width() * picture.Height() / 100, "ZX_WRITE_OUTPUTS_PANEL_PICTURES");
        // The panel lives on in Made until TearDown, so it is hidden before the next one is shown.
        p.Hide();
    }
}

}  // namespace

} // namespace zx::test_ChannelFeedsTest
