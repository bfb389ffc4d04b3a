// The channel list frame: rows in channel ID order whatever the order of adding, scrolling by
// whole rows within the list, blank buss rows, and names and label colours that follow the
// channels' controllers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "surfaces/forms/ChannelListFrame.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"

namespace zx::test_ChannelListFrameTest {

using namespace zx;
using namespace zx::testing;

namespace {

class ChannelListFrameTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console = ::testsupport::NewConsole(
            ::testsupport::ConsoleRecOf({.Inputs = {32}, .Auxes = {2, 1}, .Groups = {4}}));
        Frame = Make<TChannelListFrame>(Main);
        Frame->SetParent(Main);
        Frame->Loaded();
    }
    tChannel& Ch(uint8_t Type, int32_t n) { return *Console()->FindGroup(Type)->Items(n); }
    tChannel& Input(int32_t n) { return Ch(ctInputs, n); }
    // Every input from First on, in reverse order, then a rebuild.
    void Fill(int32_t Count) {
        Frame->Clear();
        for (int32_t i = Count - 1; i >= 0; --i) Frame->AddChannel(&Input(i), false);
        Frame->BuildVisibleList();
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> v;
        for (size_t i = 0; i < Frame->Titles.size(); ++i)
            v.push_back(Frame->Numbers[i]->Caption() + " " + Frame->Titles[i]->Caption());
        return v;
    }

    TChannelListFrame* Frame = nullptr;
};

TEST_F(ChannelListFrameTest, AnEmptyListShowsBlankRowsAndCannotScroll) {
    ASSERT_EQ(Frame->nVisible, 10);
    Fill(3);
    Frame->Clear();
    EXPECT_EQ(Frame->ListedChannels.Count(), 0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{" ", " ", " "}));
    for (tPXLabel32* t : Frame->Titles) {
        EXPECT_EQ(t->TagController, nullptr);
        EXPECT_EQ(t->Color(), Frame->ListPanel->Color());
    }
    EXPECT_EQ(Frame->Scroller->CurveMax(), 9.0f);
    EXPECT_EQ(Frame->Scroller->Value(), 0);
    Frame->Scroll(3, true);
    EXPECT_EQ(Frame->ScrollIndex, 0);
}

// Scrolling clamps to the last page, moves the rows by whole row heights and never re-captions.
TEST_F(ChannelListFrameTest, ScrollingStaysWithinTheListAndMovesRowsByWholeRows) {
    Fill(30);
    ASSERT_EQ(Frame->ListedChannels.Count(), 30);
    EXPECT_EQ(Frame->Scroller->CurveMax(), 29.0f);
    const int32_t h = Frame->RowHeight();
    const struct {
        int32_t Amount, Index;
    } steps[] = {{5, 5}, {100, 20}, {-3, 17}, {-100, 0}, {-1, 0}, {20, 20}};
    for (const auto& s : steps) {
        Frame->Scroll(s.Amount, true);
        EXPECT_EQ(Frame->ScrollIndex, s.Index) << s.Amount;
        EXPECT_EQ(Frame->Scroller->Value(), s.Index) << s.Amount;
        for (int32_t i : {0, 7, 29}) EXPECT_EQ(Frame->Titles[size_t(i)]->Top(), (i - s.Index) * h) << i;
    }
    EXPECT_EQ(Frame->Titles[29]->Caption(), Input(29).DataRec.Title.str());
    // A list shorter than the view stays at the top.
    Fill(4);
    Frame->Scroll(2, true);
    EXPECT_EQ(Frame->ScrollIndex, 0);
    // The rows made for the longer list stay, blank.
    ASSERT_EQ(Frame->Titles.size(), 30u);
    EXPECT_EQ(Frame->Titles[10]->Caption(), "");
}

TEST_F(ChannelListFrameTest, RowsFollowChannelIDOrderAndAChannelIsListedOnce) {
    Frame->AddChannel(&Ch(ctGroupOutputs, 1), false);
    Frame->AddChannel(&Ch(ctAuxOutputs, 0), false);
    Frame->AddChannel(&Input(2), false);
    Frame->BuildVisibleList();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"3 " + Input(2).DataRec.Title.str(),
                                                    "A1 " + Ch(ctAuxOutputs, 0).DataRec.Title.str(),
                                                    "G2 " + Ch(ctGroupOutputs, 1).DataRec.Title.str()}));
    EXPECT_EQ(Frame->GetChannelIndex(&Ch(ctAuxOutputs, 0)), 1);
    EXPECT_EQ(Frame->GetChannelIDIndex(Input(5).DataRec.ID), -1);
    EXPECT_EQ(Frame->GetChannel(3), nullptr);
    EXPECT_EQ(Frame->GetChannel(-1), nullptr);
    // Adding again with a redraw neither lists it twice nor rebuilds.
    Frame->Titles[0]->SetCaption("kept");
    Frame->AddChannel(&Input(2), true);
    EXPECT_EQ(Frame->ListedChannels.Count(), 3);
    EXPECT_EQ(Frame->Titles[0]->Caption(), "kept");
    Frame->RemoveChannel(&Ch(ctAuxOutputs, 0));
    Frame->RemoveChannel(&Input(9));
    EXPECT_EQ(Frame->GetChannelIndex(&Ch(ctGroupOutputs, 1)), 1);
    EXPECT_EQ(Frame->Titles[2]->Caption(), "");
}

// An added channel below the view is scrolled to the bottom row; one near the top leaves it.
TEST_F(ChannelListFrameTest, AddingWithRedrawBringsTheChannelIntoView) {
    Frame->Clear();
    for (int32_t i = 1; i < 20; ++i) Frame->AddChannel(&Input(i), false);
    Frame->BuildVisibleList();
    Frame->AddChannel(&Input(25), true);
    EXPECT_EQ(Frame->GetChannelIndex(&Input(25)), 19);
    EXPECT_EQ(Frame->ScrollIndex, 19 - Frame->nVisible + 1);
    Frame->AddChannel(&Input(0), true);
    EXPECT_EQ(Frame->ScrollIndex, 0);
}

TEST_F(ChannelListFrameTest, ABussRowStaysBlankUnlessNonLeftLegsAreAllowed) {
    tGroup* busses = Console()->FindGroup(ctBusses);
    ASSERT_NE(busses, nullptr);
    ASSERT_GT(busses->Count(), 0);
    tChannel& buss = *busses->Items(0);
    tChannel* owner = Console()->FindChannelID(buss.DataRec.BussID);
    ASSERT_NE(owner, nullptr);
    Frame->AddChannel(&Input(0), false);
    Frame->AddChannel(&buss, false);
    Frame->BuildVisibleList();
    ASSERT_EQ(Frame->ListedChannels.Count(), 2);
    // The buss takes a row that gets no labels.
    ASSERT_EQ(Frame->Titles.size(), 2u);
    EXPECT_EQ(Frame->Titles[1], nullptr);
    EXPECT_EQ(Frame->ListedChannels.Items(1)->TitleLabel, nullptr);
    Frame->AllowNonLeftLegs = true;
    Frame->DiscardVisibleList();
    Frame->BuildVisibleList();
    EXPECT_EQ(Frame->Titles[1]->Caption(), buss.DataRec.Title.str());
    EXPECT_EQ(Frame->Numbers[1]->Caption(), "A" + std::to_string(owner->DataRec.nLogicalChannel));
}

// A label value picks the row's colour; a light-on-dark list turns its text black on colour.
TEST_F(ChannelListFrameTest, LabelValuesColourTheRow) {
    Fill(2);
    tPXLabel32& row = *Frame->Titles[0];
    const TColor panel = Frame->ListPanel->Color();
    const TColor light = Frame->NumberLabel->Font().Color();
    const struct {
        int32_t Value;
        TColor Background, Font;
    } cases[] = {{3, 0xFFC0AD, 0x000000}, {1, 0x3A3ADE, 0x000000}, {6, 0xFFFFFF, 0x000000},
                 {7, 0xFFFFFF, 0x000000}, {0, panel, light},       {5, 0xF8E1A6, 0x000000},
                 {8, 0xF8E1A6, 0x000000}, {-1, 0xF8E1A6, 0x000000}};
    for (const auto& c : cases) {
        row.SetValue(c.Value);
        EXPECT_EQ(row.Color(), c.Background) << c.Value;
        EXPECT_EQ(row.Font().Color(), c.Font) << c.Value;
    }
    // A state left out of the valid ones changes nothing.
    row.SetValue(0);
    Frame->ValidTouchStates.reset(2);
    row.SetValue(2);
    EXPECT_EQ(row.Color(), panel);
}

// Renames and label colour changes reach the rows through the controllers' tallies; a colour
// lighting up below the view scrolls it in, and connecting a coloured channel does not scroll.
TEST_F(ChannelListFrameTest, RowsFollowTheChannelsNameAndLabelColour) {
    ASSERT_NE(Input(0).LabelColourControl, nullptr);
    Input(3).LabelColourControl->SetFromSurface(false, 2.0f);
    Settle();
    Frame->AutoScrollActive = false;
    Fill(20);
    EXPECT_TRUE(Frame->AutoScrollActive);
    EXPECT_EQ(Frame->Titles[3]->Color(), 0xFDB0C4u);
    EXPECT_EQ(Frame->ScrollIndex, 0);

    SetChannelName(Input(1), "Kick");
    Settle();
    EXPECT_EQ(Frame->Titles[1]->Caption(), "Kick");

    Input(15).LabelColourControl->SetFromSurface(false, 4.0f);
    Settle();
    EXPECT_EQ(Frame->Titles[15]->Color(), 0xE1F8A6u);
    EXPECT_EQ(Frame->ScrollIndex, 15 - Frame->nVisible + 1);

    // A disconnected row hears its old channel no more.
    Frame->Clear();
    SetChannelName(Input(1), "Snare");
    Input(1).LabelColourControl->SetFromSurface(false, 1.0f);
    Settle();
    EXPECT_EQ(Frame->Titles[1]->Caption(), "");
    EXPECT_EQ(Frame->Titles[1]->Color(), Frame->ListPanel->Color());
}

// A row reused for another channel with the same label value shows that channel's colour, not
// the panel's it was given when the row was emptied.
TEST_F(ChannelListFrameTest, AReusedRowTakesItsNewChannelsColour) {
    for (int32_t i : {0, 1}) Input(i).LabelColourControl->SetFromSurface(false, 3.0f);
    Settle();
    Frame->AddChannel(&Input(0), true);
    EXPECT_EQ(Frame->Titles[0]->Color(), 0xFFC0ADu);
    Frame->Clear();
    Frame->AddChannel(&Input(1), true);
    EXPECT_EQ(Frame->Titles[0]->Color(), 0xFFC0ADu);
}

} // namespace

} // namespace zx::test_ChannelListFrameTest
