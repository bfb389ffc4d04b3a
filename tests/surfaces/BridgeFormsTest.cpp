// The meter bridge screen and the floating meter form, wired as the program is: meter values
// fed through the engine meter list and read back from the drawn bars, and a floating meter
// dragged by touch.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Layout.h"
#include "modules/OutputModule.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "links/Metering.h"
#include "surfaces/FloatingMeter.h"
#include "surfaces/forms/BridgeChannel.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/BridgeUnit.h"
#include "surfaces/forms/FloatingMeter.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_BridgeFormsTest {

using namespace zx;
using namespace zx::testing;

namespace {

class BridgeForms : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {4}, .Auxes = {1}}));
    }
    void TearDown() override {
        for (TMeterForm* f : std::vector<TMeterForm*>(MeterForms())) f->Free();
        Flush();
        TouchFixture::TearDown();
    }
    tChannel& Input(int32_t n) { return *Console()->FindGroup(ctInputs)->Items(n); }
    tChannel& Aux(int32_t n) { return *Console()->FindGroup(ctAuxOutputs)->Items(n); }
    // An empty layout with a bank of the channels at (Side, Layer, Key) of every screen's row.
    static void PlaceBank(int32_t Side, int32_t Layer, int32_t Key, const std::vector<tChannel*>& Channels) {
        tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
        for (size_t i = 0; i < Channels.size(); ++i) b->ChannelIDs[i] = Channels[i]->DataRec.ID;
        Session().ConsoleLayout.Layout(Side).Slots[static_cast<size_t>(Layer)][static_cast<size_t>(Key - 1)] =
            static_cast<int16_t>(b->Key);
    }
    static void EmptyLayout() {
        RecreateChannelBanks();
        for (int32_t side = -1; side <= 6; ++side) {
            tBankLayoutRec& l = Session().ConsoleLayout.Layout(side);
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
            l.CurrentLayer = 0;
        }
    }
};

TEST_F(BridgeForms, AFloatingMeterOpensByCommandAndIsDraggedByTouch) {
    tChannel& c = Input(0);
    FloatingMeterGlobals().SnapToGrid = false;
    CommandList().Execute(FloatingMeterCommandSection, fmAddMeter, c.DataRec.ID, 0, false);
    TMeterForm* f = FindFloatingMeterForm(c);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->BridgeChannelForm, nullptr);
    EXPECT_EQ(f->BridgeChannelForm->Kind, tBridgeFormKind::Master1);
    EXPECT_EQ(f->BridgeChannelForm->ChannelNumberLabel->Caption(), "input 1");
    EXPECT_EQ(f->Width(), 68 + 4);
    // Placed by the grid, and the place kept in the channel.
    EXPECT_NE(c.DataRec.FloatingMeterPosition.y, 0);
    EXPECT_EQ(c.DataRec.FloatingMeterPosition.x, f->Left());

    const TPoint start{f->Left(), f->Top()};
    // A drag on the meter's body (not on a control) moves the form; the release records it.
    const int32_t x = 30, y = 100;
    SimulateTouch(*f, TTouchAction::Down, x, y);
    SimulateTouch(*f, TTouchAction::Move, x + 40, y + 20);
    SimulateTouch(*f, TTouchAction::Up, x + 40, y + 20);
    Flush();
    EXPECT_EQ(f->Left(), start.X + 40);
    EXPECT_EQ(f->Top(), start.Y + 20);
    EXPECT_EQ(c.DataRec.FloatingMeterPosition, (tMeterPosition{static_cast<int16_t>(start.X + 40),
                                                               static_cast<int16_t>(start.Y + 20)}));

    // The view button opens the panel; "remove" closes the meter by command.
    tPXButton32* view = f->BridgeChannelForm->MeterViewButton;
    ASSERT_TRUE(view->Visible());
    f->BridgeChannelForm->MeterViewButton->SetValue(1);
    f->MeterViewButtonChange(view);
    EXPECT_TRUE(f->MeterViewPanel->Visible());
    EXPECT_EQ(f->FloatingMeterSizeButton->Caption(), "larger");
    f->RemoveMeterButtonChange(f->RemoveMeterButton);
    Flush();
    EXPECT_EQ(FindFloatingMeterForm(c), nullptr);
    EXPECT_EQ(c.DataRec.FloatingMeterView & fmvScreenBits, 0);
}

TEST_F(BridgeForms, MeterValuesFromTheMeterListAreDrawnAtTheBarTops) {
    tChannel& c = Input(1);
    CommandList().Execute(FloatingMeterCommandSection, fmAddMeter, c.DataRec.ID, 0, false);
    TMeterForm* f = FindFloatingMeterForm(c);
    ASSERT_NE(f, nullptr);
    TBridgeChannelForm& b = *f->BridgeChannelForm;
    tVMeter32* meter = b.Meters[0];
    ASSERT_NE(meter, nullptr);
    tController* source = b.BoundController(*meter);
    if (!source) GTEST_SKIP() << "the test console's input has no bridge meter controller";
    // The mono meter sits in slot 1 of the master-size table (height class 2): left 34 + 1.
    EXPECT_EQ(meter->Left(), 35);
    DMAList().UpdatedMeter(*source, 255, false, 255);
    EXPECT_EQ(meter->Value(), 255);
    f->PaintNow();
    b.PaintNow();
    const TColor top = b.Canvas().Pixel(meter->Left() + 2, meter->Top() + 1);
    DMAList().UpdatedMeter(*source, 0, false, 0);
    b.PaintNow();
    const TColor unlit = b.Canvas().Pixel(meter->Left() + 2, meter->Top() + 1);
    EXPECT_NE(top, unlit);
    // A full bar is lit to its top in one of the meter's band colours; an empty one is not.
    bool litBand = false;
    for (int32_t i = 0; i < meter->ColourCount(); ++i) litBand = litBand || top == meter->GetColour(i);
    EXPECT_TRUE(litBand) << std::hex << top;
}

// The two full layouts draw their meter scale in silver, the eleven-meter one in 6-point type;
// the five-meter one sets its meters a pixel to the right.
TEST_F(BridgeForms, TheFullLayoutsDrawTheirScaleInSilver) {
    const struct {
        tBridgeFormKind Kind;
        int32_t Offset;
    } cases[] = {{tBridgeFormKind::Full1, 1}, {tBridgeFormKind::Full5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        TBridgeChannelForm* f = CreateBridgeChannelForm(Main, c.Kind);
        ASSERT_NE(f, nullptr);
        f->SetParent(Main);
        f->Show();
        ASSERT_NE(f->MeterScale, nullptr);
        EXPECT_EQ(f->MeterScale->Color(), clSilver);
        if (c.Kind == tBridgeFormKind::Full5) { EXPECT_EQ(f->MeterScale->Font().Size(), 6); }
        EXPECT_EQ(f->MeterLabelOffset, c.Offset);
        f->Free();
    }
}

// Only a surface with a bank layout has a screen: asking for another opens nothing (and
// throws nothing).
TEST_F(BridgeForms, ASurfaceWithoutABankLayoutHasNoBridgeScreen) {
    EmptyLayout();
    for (int32_t s : {-1, HighestLayoutSurface + 1, 8}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(OpenBridgeScreen(s), nullptr);
        EXPECT_EQ(BridgeScreen(s), nullptr);
    }
    EXPECT_NE(OpenBridgeScreen(HighestLayoutSurface), nullptr);
}

// A surface's bridge screen shows the current bank's channels strip by strip, in their places,
// and a touch on a strip makes its channel the last one assigned.
TEST_F(BridgeForms, TheBridgeScreenShowsTheCurrentBankAndATouchPicksTheStripsChannel) {
    EmptyLayout();
    PlaceBank(1, 0, 1, {&Input(0), &Input(1), &Input(2), &Aux(0)});
    PlaceBank(1, 0, 2, {&Input(3)});
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    const tChannel* expected[] = {&Input(0), &Input(1), &Input(2), &Aux(0)};
    for (int32_t s = 1; s <= 4; ++s) {
        TBridgeChannelForm* f = screen->Cell(0, 1, s);
        ASSERT_NE(f, nullptr) << s;
        EXPECT_EQ(f->Channel, expected[s - 1]) << s;
        EXPECT_EQ(f->Left(), BridgeFullFormLeft(s, screen->Scale)) << s;
        EXPECT_EQ(f->Top(), BridgeTop) << s;
        EXPECT_TRUE(f->Visible()) << s;
    }
    ASSERT_NE(screen->Cell(0, 1, 5), nullptr);
    EXPECT_EQ(screen->Cell(0, 1, 5)->Channel, nullptr) << "an empty strip has a blank form";
    EXPECT_EQ(screen->Cell(0, 2, 1), nullptr) << "only the current bank is made";

    // The strip's number label in its channel type's colour, on the screen's picture.
    TBridgeChannelForm* second = screen->Cell(0, 1, 2);
    const TBitmap32 shot = screen->Snapshot();
    const TControl* number = second->ChannelNumberLabel;
    EXPECT_EQ(WinColor(shot.Pixel(second->Left() + number->Left() + 1, second->Top() + number->Top() + 1)),
              second->ChannelNumberLabel->Color());
    EXPECT_EQ(second->ChannelNumberLabel->Caption(), BridgeChannelNumberText(Input(1), second->ChannelLabelVertical));

    SimulateTouch(*second, TTouchAction::Down, 30, 100);
    SimulateTouch(*second, TTouchAction::Up, 30, 100);
    Flush();
    EXPECT_EQ(Console()->GetLastAssignedChannel(ctInputs), &Input(1));
    screen->Free();
    Flush();
    EXPECT_EQ(BridgeScreen(1), nullptr);
}

// An aux meters the socket of its first output route (port 78 and up) and asks its output
// module for the overs; an input meters its active input route.
TEST_F(BridgeForms, OverIndicatorsFollowTheOutputRouteOfAnOutputAndTheInputRouteOfAnInput) {
    EmptyLayout();
    tChannel& aux = Aux(0);
    auto* output = dynamic_cast<tOutputModule*>(aux.FindModule(mtOutputRouting, 0));
    ASSERT_TRUE(output && output->OverVisible);
    if (!aux.OutputSockets) aux.OutputSockets = std::make_unique<tIntegerList>();
    aux.OutputSockets->Add(0x01020000);   // a port below 78 counts for nothing
    aux.OutputSockets->Add(0x4E030000);
    Input(0).DataRec.InputRoute = 0x1C050000;
    PlaceBank(1, 0, 1, {&Input(0), &aux});
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    TBridgeChannelForm* in = screen->Cell(0, 1, 1);
    TBridgeChannelForm* out = screen->Cell(0, 1, 2);
    ASSERT_TRUE(in && out);
    const auto shownHeaders = [](const TBridgeChannelForm& F) {
        std::vector<uint32_t> h;
        for (const tPXLabel32* o : F.OverIndicators)
            if (o && o->Visible()) h.push_back(o->MessageHeader);
        return h;
    };
    EXPECT_EQ(shownHeaders(*in), (std::vector<uint32_t>{0x1C050000u + 4424}));
    EXPECT_EQ(shownHeaders(*out), (std::vector<uint32_t>{0x4E030000u + 4680}));
    EXPECT_EQ(output->OverVisible->OutputValue, 1.0f);

    // Without an output route: no over, and the module stops asking.
    aux.OutputSockets->Clear();
    out->SetChannel(&aux);
    EXPECT_TRUE(shownHeaders(*out).empty());
    EXPECT_EQ(output->OverVisible->OutputValue, 0.0f);
    screen->Free();
    Flush();
}

// The master screen's rows change places: layers 1 and 2, and in each layer banks 1..4 with
// 5..8; each form takes its new row's top and, closed, clears its new cell.
TEST_F(BridgeForms, FlippingTheMasterRowsMovesTheFormsAndTheirCells) {
    EmptyLayout();
    PlaceBank(0, 0, 1, {&Input(0)});
    PlaceBank(-1, 1, 1, {&Input(1), &Input(2)});
    TBridgeForm* screen = OpenBridgeScreen(0);
    ASSERT_NE(screen, nullptr);
    screen->SetBridgeStrip(0, 1, true, 1);
    screen->SetBridgeStrip(1, 5, true, 2);
    TBridgeChannelForm* a = screen->Cell(0, 1, 1);
    TBridgeChannelForm* b = screen->Cell(1, 5, 2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Top(), BridgeTop);

    screen->FlipMasterBridgeRows();
    EXPECT_EQ(screen->Cell(0, 1, 1), nullptr);
    EXPECT_EQ(screen->Cell(0, 5, 1), a);
    EXPECT_EQ(screen->Cell(1, 5, 2), nullptr);
    EXPECT_EQ(screen->Cell(2, 1, 2), b) << "layer 1 to 2, then bank 5 to 1";
    EXPECT_EQ(a->Top(), BridgeTop + MasterLowerRowOffset);
    EXPECT_EQ(b->Top(), BridgeTop + MasterLowerRowOffset) << "layer 2 sits lower";
    EXPECT_EQ(a->nRow, 5);
    EXPECT_EQ(b->nLayer, 2);

    b->Close();
    Flush();
    EXPECT_EQ(screen->Cell(2, 1, 2), nullptr) << "the form cleared its new cell";
    EXPECT_EQ(screen->Cell(0, 5, 1), a);
    screen->FlipMasterBridgeRows();
    EXPECT_EQ(screen->Cell(0, 1, 1), a);
    EXPECT_EQ(a->Top(), BridgeTop);
    // A surface's screen has no master rows.
    TBridgeForm* side = OpenBridgeScreen(1);
    const auto before = side->BridgeForms;
    side->FlipMasterBridgeRows();
    EXPECT_EQ(side->BridgeForms, before);
    side->Free();
    screen->Free();
    Flush();
}

} // namespace

} // namespace zx::test_BridgeFormsTest
