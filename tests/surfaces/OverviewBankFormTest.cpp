// The bank overview forms, wired as the program is: opened from the fader banks editor's
// overview buttons by touches, placed on the first free cells of the screen beside each other
// and the floating meters, showing the bank's strips and title, dragged to a place the bank
// remembers, and closed by the bank settings command or a bank that goes.
#include <gtest/gtest.h>

#include <string>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/SessionState.h"
#include "platform/widgets/Input.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FloatingMeterCalls.h"
#include "surfaces/forms/FaderBanksCustomForm.h"
#include "surfaces/forms/FloatingMeter.h"
#include "surfaces/forms/OverviewBankForm.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/Indicators32.h"

namespace zx::test_OverviewBankFormTest {

using namespace zx;
using namespace zx::testing;

namespace {

// A console of 30 inputs; banks 0 (inputs 1..12), 1 (13..24) and 2 (25..30) on surface 1,
// layer 0, banks 1..3.
class OverviewBankFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        testsupport::tRecCounts counts;
        counts.Inputs = {30};
        Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
        RecreateChannelBanks();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
            l.CurrentLayer = 0;
        }
        for (int32_t i = 0; i < 3; ++i) {
            tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
            b->Name = "Bank " + std::to_string(i + 1);
            for (int32_t j = 0; j < 12 && 12 * i + j < 30; ++j) b->ChannelIDs[size_t(j)] = uint16_t(0x0100 + 12 * i + j);
            *tFaderBanks::Slot(1, 0, i + 1) = int16_t(i);
        }
    }
    void TearDown() override {
        if (FaderBanksCustomForm()) FaderBanksCustomForm()->Free();
        for (int32_t i = 0; i < 3; ++i) CloseBankOverviewForm(i);
        Flush();
        TouchFixture::TearDown();
    }
    static void Overview(int32_t Bank, int32_t Value) {
        CommandList().Execute(FaderBanksCommandSection, fbBankOverview, Bank, Value, false);
        Flush();
    }
    static tChannelBankRec& Bank(int32_t i) { return *ChannelBanks()->Bank(i); }
    // The left edge and top of the main screen's free area.
    static int32_t ScreenLeft() { return TouchFormsGlobals().MainScreenLeftMargin + 1; }
};

TEST_F(OverviewBankFormTest, TheEditorsOverviewButtonOpensTheBankLargeAtTheScreensFirstCell) {
    CommandList().Execute(FaderBanksCommandSection, fbFaderBanksPanel, 0, 1, false);
    TFaderBanksCustomForm& editor = *FaderBanksCustomForm();
    TLayerBanksFrame& column = *editor.LayerBanksFrames[1][0];
    const TPoint c = Centre(*column.BankLabels[1][0]);
    Tap(editor, column.Left() + c.X, column.Top() + c.Y);
    TapControl(editor, *editor.LargeOverviewButton);
    Flush();

    TOverviewBankForm* f = BankOverviewForm(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Bank(1).OverviewVisible, 3);
    EXPECT_NE(Bank(1).BankOverviewForm, 0u);
    EXPECT_TRUE(f->DoubleSize);
    EXPECT_EQ(f->Width(), 338);
    EXPECT_EQ(f->Height(), 500);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(f->Parent(), Main);
    // The first cell: the screen's left edge, its top.
    EXPECT_EQ(f->Left(), ScreenLeft());
    EXPECT_EQ(f->Top(), 1);
    EXPECT_EQ(Bank(1).OverviewX, f->Left());
    EXPECT_EQ(Bank(1).OverviewY, f->Top());
    EXPECT_EQ(f->TitleLabel1->Caption(), "Bank 2");
    // Inputs 13..24 on the twelve strips, side by side.
    for (int32_t j = 0; j < 12; ++j) {
        TCustomForm* strip = f->ChannelForms[size_t(j)];
        ASSERT_NE(strip, nullptr) << j;
        EXPECT_EQ(strip->Left(), j * strip->Width() + 1) << j;
        EXPECT_EQ(strip->Top(), f->BankBevel->Top() + 1) << j;
        auto* label = dynamic_cast<tPXLabel32*>(strip->FindComponent("NumberLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption(), std::to_string(Console()->FindChannelID(uint16_t(0x0100 + 12 + j))->DataRec.nLogicalChannel))
            << j;
        EXPECT_EQ(strip->Width(), 28) << j;
    }

    // "small" on the overview closes the large form and opens a small one where it was.
    TapControl(editor, *editor.OverviewButton);
    Flush();
    f = BankOverviewForm(1);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->DoubleSize);
    EXPECT_EQ(f->Height(), 250);
    EXPECT_EQ(f->Left(), ScreenLeft());
    EXPECT_EQ(Bank(1).OverviewVisible, 1);
}

TEST_F(OverviewBankFormTest, FormsAreLaidOutOnTheFreeCellsOfTheirScreen) {
    // Bank 0 large at the first cell takes two columns and two rows; bank 1 comes beside it.
    Overview(0, 3);
    Overview(1, 1);
    EXPECT_EQ(Bank(1).OverviewX, ScreenLeft() + 2 * OverviewCellWidth);
    EXPECT_EQ(Bank(1).OverviewY, 1);
    Overview(2, 1);
    EXPECT_EQ(Bank(2).OverviewX, ScreenLeft() + 3 * OverviewCellWidth);
    EXPECT_EQ(Bank(2).OverviewY, 1);

    // On the master screen the overview screen's forms take no cells: the first cell is free.
    Overview(2, 0);
    EXPECT_EQ(BankOverviewForm(2), nullptr);
    EXPECT_EQ(Bank(2).BankOverviewForm, 0u);
    Bank(2).OverviewX = Bank(2).OverviewY = -1;
    Overview(2, 2);
    EXPECT_EQ(Bank(2).OverviewX, ScreenLeft());
    EXPECT_EQ(Bank(2).OverviewY, 1);

    // A placed bank reopens where it was.
    Overview(1, 0);
    Bank(1).OverviewX = 700;
    Bank(1).OverviewY = 300;
    Overview(1, 1);
    EXPECT_EQ(BankOverviewForm(1)->Left(), 700);
    EXPECT_EQ(BankOverviewForm(1)->Top(), 300);
}

// A floating meter on the screen takes the cells it covers.
TEST_F(OverviewBankFormTest, AFloatingMeterTakesTheCellsItCovers) {
    tChannel& input = *Console()->FindChannelID(0x0100);
    input.DataRec.FloatingMeterView = fmvOverviewScreen;
    // Over the first cell only (cells start one pixel in and two down).
    input.DataRec.FloatingMeterPosition = {static_cast<int16_t>(40), static_cast<int16_t>(60)};
    FloatingMeterCalls().OpenFloatingMeter(input);
    ASSERT_EQ(MeterForms().size(), 1u);
    ASSERT_EQ(MeterForms()[0]->Parent(), Main);
    ASSERT_LT(MeterForms()[0]->Left() + MeterForms()[0]->Width(), OverviewCellWidth + 1);
    Overview(0, 1);
    EXPECT_EQ(Bank(0).OverviewX, ScreenLeft() + OverviewCellWidth);
    EXPECT_EQ(Bank(0).OverviewY, 1);
    FloatingMeterCalls().CloseFloatingMeters();
    Flush();
}

TEST_F(OverviewBankFormTest, ADraggedFormReopensWhereItWasReleased) {
    Overview(0, 1);
    TOverviewBankForm& f = *BankOverviewForm(0);
    const TPoint grip = Centre(*f.TitleLabel1);
    SimulateTouch(f, TTouchAction::Down, grip.X, grip.Y, 1);
    SimulateTouch(f, TTouchAction::Move, grip.X + 200, grip.Y + 150, 1);
    SimulateTouch(f, TTouchAction::Up, grip.X + 200, grip.Y + 150, 1);
    EXPECT_EQ(f.Left(), ScreenLeft() + 200);
    EXPECT_EQ(f.Top(), 151);
    EXPECT_EQ(Bank(0).OverviewX, f.Left());
    EXPECT_EQ(Bank(0).OverviewY, f.Top());

    Overview(0, 0);
    EXPECT_EQ(BankOverviewForm(0), nullptr);
    Overview(0, 1);
    ASSERT_NE(BankOverviewForm(0), nullptr);
    EXPECT_EQ(BankOverviewForm(0)->Left(), ScreenLeft() + 200);
    EXPECT_EQ(BankOverviewForm(0)->Top(), 151);
}

TEST_F(OverviewBankFormTest, AClearedBankOrOneThatIsGoneClosesItsForm) {
    Overview(0, 1);
    ASSERT_NE(BankOverviewForm(0), nullptr);
    ChannelBanks()->ClearBank(0);
    Flush();
    EXPECT_EQ(BankOverviewForm(0), nullptr);
    EXPECT_EQ(Bank(0).BankOverviewForm, 0u);

    Overview(1, 1);
    TOverviewBankForm* f = BankOverviewForm(1);
    ASSERT_NE(f, nullptr);
    f->SetBank(7);   // past the end of the bank list
    Flush();
    EXPECT_EQ(BankOverviewForm(1), nullptr);
}

} // namespace

} // namespace zx::test_OverviewBankFormTest
