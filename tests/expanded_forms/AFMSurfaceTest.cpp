// The AFM channel view a bank strip opens through the program's opener, on the surface
// emulator's screen 1: row 1 of strips 7 to 12 takes its knobs and switches, a turned rotary
// moves the object and a pressed switch steps the delay mode, and closing the view gives the
// row back.
#include <gtest/gtest.h>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "external/forms/AFMExternalFram.h"
#include "external/forms/ChannelExternalAFM.h"
#include "foundation/ConsoleMap.h"
#include "platform/MainThread.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "ui/Sliders32.h"

namespace zx::test_AFMSurfaceTest {

namespace {

using namespace zx::dynamicsformstest;

class AFMSurface : public DynamicsForms {
protected:
    void SetUp() override {
        DynamicsForms::SetUp();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1u << 5;
        Input->DataRec.ExternalControllers = 1 | 1u << 5;
        ASSERT_NE(Ext(10), nullptr);
        Ext(9)->SetFromSurfaceNow(false, 5);
        Settle();
    }
    void TearDown() override {
        if (TTouchForm* panel = ChannelFormGlobals().Screens[1].ExternalForm) panel->Close();
        Settle();
        MainThreadQueue().Drain();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        DynamicsForms::TearDown();
    }
    tController* Ext(uint8_t Parameter) const { return Input->FindController(19, 0, Parameter); }
};

TEST_F(AFMSurface, RowOneOfStripsSevenToTwelveDrivesTheObject) {
    Strip1->DisplayExternalForm();
    Settle();
    auto* v = dynamic_cast<TChannelExternalAFMForm*>(ChannelFormGlobals().Screens[1].ExternalForm);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Left() + v->Width(), v->Parent()->Width());
    struct tStrip {
        int32_t Strip;
        TComponent* Rotary;
        TComponent* Switch;
    };
    const tStrip strips[] = {{7, nullptr, v->DelayModeSwitch}, {8, v->PanKnob, v->CenterX},
                             {9, v->DistanceKnob, v->CenterY},  {10, v->WidthKnob, v->DelayModeSwitch},
                             {11, v->ElevationKnob, v->SubMute}, {12, v->SubLevelKnob, v->RevMute}};
    for (const tStrip& s : strips) {
        SCOPED_TRACE(s.Strip);
        EXPECT_EQ(RotaryControl(1, s.Strip - 1), s.Rotary);
        EXPECT_EQ(SwitchControl(1, s.Strip - 1), s.Switch);
    }
    // The X rotary turned: the controller and the position control follow.
    Ext(10)->SetFromSnapshot(true, 0.5f);
    Settle();
    const float x = Ext(10)->OutputValue;
    Turn(1, 7, 10);
    Settle();
    EXPECT_GT(Ext(10)->OutputValue, x);
    EXPECT_EQ(v->AFMJoystick->Value(), v->PanKnob->Value());
    // The delay mode switch steps MIN to FULL.
    Ext(11)->SetFromSnapshot(true, 0);
    Settle();
    Press(1, 6);
    Settle();
    EXPECT_FLOAT_EQ(Ext(11)->OutputValue, 0.5f);
    // Closed, the view gives the row back.
    v->Close();
    Settle();
    for (const tStrip& s : strips) {
        SCOPED_TRACE(s.Strip);
        if (s.Rotary) { EXPECT_NE(RotaryControl(1, s.Strip - 1), s.Rotary); }
        EXPECT_NE(SwitchControl(1, s.Strip - 1), s.Switch);
    }
}

} // namespace

} // namespace zx::test_AFMSurfaceTest
