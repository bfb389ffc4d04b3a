// The multiband nodal dynamics form on a loaded session's nodal processors, wired as the program
// is: made for a node on its mid and low window from strip 2, the surface's dynamics section
// with the all-band threshold on the unit's rotary, the mid band's gain reduction byte for byte,
// nothing with the surface option, the node remembered across the two
// nodal forms, a copy from the feeding channel, and its picture.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>

#include "expanded_forms/forms/DynamicsMultibandNodal.h"
#include "expanded_forms/forms/DynamicsNodal.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/upward/AuxPanelCallsDouble.h"
#include "ui/ButtonList.h"
#include "ui/Meters32.h"

namespace zx::test_DynamicsMultibandNodalFormTest {

using namespace zx::dynamicsformstest;

namespace {

class DynamicsMultibandNodal : public NodalDynamicsForms {
protected:
    // Node A's first section multiband, its second a gate (or a side-chain compressor for 2).
    TDynamicsMultibandNodalForm& Open(float SecondMode = 0, int32_t Screen = 1) {
        Node(NodeA).FindController(mtDynamics, 0, 58)->SetFromSurfaceNow(false, 1);
        Node(NodeA).FindController(mtDynamics, 3, 11)->SetFromSurfaceNow(false, SecondMode);
        Settle();
        return OpenNodal<TDynamicsMultibandNodalForm>(NodeA, Screen);
    }
};

TEST_F(DynamicsMultibandNodal, TheFormIsMadeForANodeOnItsMidAndLowWindow) {
    TDynamicsMultibandNodalForm& f = *CreateForm<TDynamicsMultibandNodalForm>(Form);
    EXPECT_EQ(f.nWS, 255);
    EXPECT_EQ(f.Left(), 1366 - 765);
    EXPECT_EQ(f.StartStrip, 2);
    EXPECT_EQ(f.RowAssigned, 1);
    EXPECT_TRUE(f.IsMultiBand);
    EXPECT_EQ(f.ZXLabel->Caption(), "nodal");
    EXPECT_FALSE(f.CompLinkButton->Visible());
    EXPECT_FALSE(f.DynUndoButton->Enabled());
    const struct {
        tRotary32* Knob;
        TRect Bounds;
        uint32_t Header;
    } knobs[] = {{f.CompAllThresholds, {697, 40, 724, 67}, 0x000539}, {f.CompAllGains, {730, 40, 753, 63}, 0x000538}};
    for (const auto& k : knobs) {
        SCOPED_TRACE(k.Knob->Name());
        EXPECT_FALSE(k.Knob->Visible());
        EXPECT_EQ(k.Knob->BoundsRect(), k.Bounds);
        EXPECT_EQ(k.Knob->MessageHeader, k.Header);
    }
    CloseNodal(f);
}

// The window's rows start at column 1 (strip 2); moving it to low and second puts the gate from
// column 3, its key left off (a node keys itself).
TEST_F(DynamicsMultibandNodal, TheWindowTakesTheRowsFromStripTwo) {
    TDynamicsMultibandNodalForm& f = Open();
    ASSERT_NE(f.GateFrame, nullptr);
    EXPECT_FALSE(f.GateFrame->GateKeyButton->Visible());
    EXPECT_EQ(RotaryControl(1, 3), f.Comp2Threshold);
    EXPECT_EQ(SwitchControl(1, 1), f.CompTypeButton);
    EXPECT_EQ(RotaryControl(2, 3), f.CompThreshold);
    EXPECT_EQ(RotaryControl(2, 2), f.LoCrossoverFreq);
    f.DisplayDynamicsForm(2);
    EXPECT_EQ(RotaryControl(1, 3), f.CompThreshold);
    EXPECT_EQ(RotaryControl(2, 3), f.GateFrame->GateThreshold);
    EXPECT_EQ(SwitchControl(2, 3), f.GateFrame->GateOnRoundButton);
    EXPECT_EQ(SwitchControl(2, 4), nullptr);
    CloseNodal(f);
}

// The unit's first threshold rotary moves all three bands; its on keys work the all-bands
// switch and the gate; the mid band's gain reduction reaches the unit, the others' do not.
TEST_F(DynamicsMultibandNodal, TheDynamicsSectionWorksAllBandsAtOnce) {
    TDynamicsMultibandNodalForm& f = Open();
    tChannelSection& s = Section();
    EXPECT_EQ(s.GetDynamicsOnSwitch(0)->Indicator(), f.CompOnRoundButton);
    EXPECT_EQ(s.GetDynamicsThreshRotary(0)->BoundComponent(), f.CompAllThresholds);
    EXPECT_EQ(s.GetDynamicsOnSwitch(1)->Indicator(), f.GateFrame->GateOnRoundButton);
    EXPECT_EQ(s.GetDynamicsThreshRotary(1)->BoundComponent(), f.GateFrame->GateThreshold);
    EXPECT_EQ(s.GetDynamicsLCD()->BoundText<TControl>(1), f.EQChannelLabel);
    UnitSends(Frame(0x37, s.GetDynamicsThreshRotary(0)->Key(), static_cast<uint8_t>(-6)));
    const float all = NodeValue(NodeA, 0, 57);
    EXPECT_LT(all, -20);
    for (uint8_t band : {0, 1, 2}) EXPECT_EQ(NodeValue(NodeA, band, 14), all) << int(band);
    const float on = NodeValue(NodeA, 0, 2);
    UnitSends(Frame(0x35, s.GetDynamicsOnSwitch(0)->Key(), 1));
    UnitSends(Frame(0x35, s.GetDynamicsOnSwitch(0)->Key(), 0));
    EXPECT_NE(NodeValue(NodeA, 0, 2), on);
    Drain();
    f.DynamicsGR2Meter38->SetValue(237);
    EXPECT_EQ(Received(), "04 91 24 80 39");
    f.DynamicsGRMeter38->SetValue(230);
    f.DynamicsGR1Meter38->SetValue(230);
    EXPECT_EQ(Received(), "");
    // The input meter feeds the LCD's one leg at once: (200 - 135) x 2.125 = 138 (8a).
    f.DynamicsMultiInMeter51->SetValue(200);
    EXPECT_EQ(s.GetDynamicsLCD()->GetMeterLevel(0), 138);
    EXPECT_EQ(Received().substr(0, 14), "04 8c 24 8a 3e");
    CloseNodal(f);
}

// With a side-chain compressor below, its source is left off and its meter is not shown on the
// unit; the gate lamps go off.
TEST_F(DynamicsMultibandNodal, ASideChainRowFeedsNoMeterAndPutsTheLampsOut) {
    Drain();
    TDynamicsMultibandNodalForm& f = Open(2);
    ASSERT_NE(f.CompSCFrame, nullptr);
    EXPECT_FALSE(f.CompSCFrame->SideChainButton->Visible());
    EXPECT_EQ(Section().GetDynamicsThreshRotary(1)->BoundComponent(), f.CompSCFrame->SCCompThreshold);
    // Lamps off: red, yellow and green 0.
    EXPECT_NE(Received().find("04 92 24 00 ba"), std::string::npos);
    f.CompSCFrame->DynamicsGRMeter38->SetValue(230);
    EXPECT_EQ(Received(), "");
    CloseNodal(f);
}

// With the surface option the form leaves the surface alone.
TEST_F(DynamicsMultibandNodal, TheSurfaceOptionLeavesTheSurfaceAlone) {
    TDynamicsMultibandNodalForm& f = Open();
    tChannelSection& s = Section();
    tSurfaceAssigner::UnassignChannelProcessing(1);
    const bool saved = SurfaceCommandState().MouseWheelTouchTurn;
    SurfaceCommandState().MouseWheelTouchTurn = true;
    f.AssignModuleControllers(1);
    SurfaceCommandState().MouseWheelTouchTurn = saved;
    EXPECT_EQ(s.GetDynamicsOnSwitch(0)->Indicator(), nullptr);
    EXPECT_EQ(s.GetDynamicsThreshRotary(0)->BoundComponent(), nullptr);
    f.AssignModuleControllers(1);
    EXPECT_EQ(s.GetDynamicsOnSwitch(0)->Indicator(), f.CompOnRoundButton);
    CloseNodal(f);
}

// "copy to" in the single-band form and "copy from" in the multiband one share the remembered
// node. The copy turns the first section single-band: marked as a module copy, the mode change
// keeps the copied ratio instead of restoring the single band's defaults over it.
TEST_F(DynamicsMultibandNodal, TheTwoNodalFormsShareTheRememberedNode) {
    TDynamicsNodalForm& b = OpenNodal<TDynamicsNodalForm>(NodeB);
    paneltest::Tap(b, *b.ExpCopyToButton);
    paneltest::TapAt(b, b.CopyFrame->Left() + b.CopyToButton->Left() + 10, b.CopyFrame->Top() + b.CopyToButton->Top() + 10);
    EXPECT_EQ(DynamicsCopySource(), 0x01010102u);
    CloseNodal(b);
    Node(NodeB).FindController(mtDynamics, 3, 11)->SetFromSurfaceNow(false, 1);
    Node(NodeB).FindController(mtDynamics, 0, 16)->SetFromSurfaceNow(false, 6);
    Settle();
    TDynamicsMultibandNodalForm& a = Open();
    EXPECT_EQ(a.CopyFromNodeButton->Caption(), std::string("copy from") + char(255) + "Ch 2 > Aux 2");
    ASSERT_TRUE(a.CopyFromNodeButton->Enabled());
    paneltest::Tap(a, *a.ExpCopyToButton);
    paneltest::TapAt(a, a.CopyFrame->Left() + a.CopyFromNodeButton->Left() + 10,
                     a.CopyFrame->Top() + a.CopyFromNodeButton->Top() + 10);
    EXPECT_NE(Node(NodeA).FindController(mtDynamics, 3, 11)->Changes & 0x0040, 0);
    EXPECT_NE(Node(NodeA).FindController(mtDynamics, 0, 58)->Changes & 0x0040, 0);
    Settle();
    EXPECT_EQ(NodeValue(NodeA, 3, 11), 1);
    EXPECT_EQ(NodeValue(NodeA, 0, 16), 6);
    EXPECT_EQ(NodeValue(NodeA, 0, 58), 0);
    CloseNodal(a);
}

// "copy from channel" in the multiband form: the node takes its feeding channel's sections,
// nothing is remembered, and the key, "copy" and the panel go back.
TEST_F(DynamicsMultibandNodal, CopyFromChannelTakesTheFeedingChannelsSections) {
    for (const auto& [band, parameter, value] : {std::tuple{0, 58, 1.0f}, {0, 14, -21.0f}, {3, 19, 1.5f}})
        Ch(0x0100).FindController(mtDynamics, static_cast<uint8_t>(band), static_cast<uint8_t>(parameter))
            ->SetFromSurfaceNow(false, value);
    TDynamicsMultibandNodalForm& f = Open();
    paneltest::Tap(f, *f.ExpCopyToButton);
    ASSERT_TRUE(f.CopyFrame->Visible());
    tPXButton32& key = *f.CopyFromChannelButton;
    paneltest::TapAt(f, f.CopyFrame->Left() + key.Left() + 10, f.CopyFrame->Top() + key.Top() + 10);
    Settle();
    EXPECT_EQ(NodeValue(NodeA, 0, 14), -21);
    EXPECT_EQ(NodeValue(NodeA, 3, 19), 1.5f);
    EXPECT_EQ(DynamicsCopySource(), 0u);
    EXPECT_EQ(key.Value(), 0);
    EXPECT_EQ(f.ExpCopyToButton->Value(), 0);
    EXPECT_FALSE(f.CopyFrame->Visible());
    CloseNodal(f);
}

// Moving the window hands the screen's aux node form its strips again.
TEST_F(DynamicsMultibandNodal, AWindowChangeHandsTheAuxNodeFormItsStrips) {
    testsupport::tAuxPanelCallsDouble panels;
    int32_t asked = 0;
    panels.OnAssignModules = [&](TTouchForm&) { ++asked; };
    TDynamicsMultibandNodalForm& f = Open();
    ChannelFormGlobals().Screens[1].AuxNodeForm = &f;
    f.DisplayDynamicsForm(0);
    ChannelFormGlobals().Screens[1].AuxNodeForm = nullptr;
    EXPECT_EQ(f.RowAssigned, 0);
    EXPECT_EQ(RotaryControl(1, 3), f.Comp1Threshold);
    EXPECT_EQ(asked, 1);
    CloseNodal(f);
}

TEST_F(DynamicsMultibandNodal, TheFormWithItsCopyPanelMatchesItsPicture) {
    TDynamicsMultibandNodalForm& f = Open();
    paneltest::Tap(f, *f.ExpCopyToButton);
    ExpectDynamicsPicture(f, "multiband_nodal_copy_panel");
    CloseNodal(f);
}

} // namespace

} // namespace zx::test_DynamicsMultibandNodalFormTest
