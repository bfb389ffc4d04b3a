// The meter bridge screen and the floating meter form, wired as the program is: meter values
// fed through the engine meter list and read back from the drawn bars, and a floating meter
// dragged by touch.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "links/Metering.h"
#include "surfaces/FloatingMeter.h"
#include "surfaces/forms/BridgeChannel.h"
#include "surfaces/forms/BridgeUnit.h"
#include "surfaces/forms/FloatingMeter.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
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

} // namespace

} // namespace zx::test_BridgeFormsTest
