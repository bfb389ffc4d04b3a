// The nodal dynamics form on a loaded session's nodal processors, wired as the program is: the
// copy panel driven by touches (copy to, copy from the remembered node, copy from the feeding
// channel), what a copy takes and leaves, the remembered node across forms and sessions, and
// the surface's dynamics section on the surface emulator: the keys and rotaries the unit works,
// the LCD's name text, meters and lamps byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "expanded_forms/forms/DynamicsNodal.h"
#include "expanded_forms/forms/EQNodalExpanded.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "modules/SendModules.h"
#include "session/ConsoleSession.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/LogCaptureSupport.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/upward/AuxPanelCallsDouble.h"
#include "ui/ButtonList.h"
#include "ui/Meters32.h"

namespace zx::test_DynamicsNodalFormTest {

using namespace zx::dynamicsformstest;

namespace {

const std::string kLineBreak(1, char(255));
const std::string kCopyFrom = "copy from" + kLineBreak;

class DynamicsNodal : public NodalDynamicsForms {
protected:
    TDynamicsNodalForm& Open(uint16_t NodeID, int32_t Screen = 1) { return OpenNodal<TDynamicsNodalForm>(NodeID, Screen); }
    // A touch on "copy", then on one of the panel's keys.
    static void TapCopy(TDynamicsNodalForm& F, tPXButton32* Key) {
        paneltest::Tap(F, *F.ExpCopyToButton);
        ASSERT_TRUE(F.CopyFrame->Visible());
        paneltest::TapAt(F, F.CopyFrame->Left() + Key->Left() + Key->Width() / 2,
                         F.CopyFrame->Top() + Key->Top() + Key->Height() / 2);
    }
    static void Set(tChannel& C, uint8_t ModuleBand, uint8_t Band, uint8_t Parameter, float Value) {
        tModule* m = C.FindModule(mtDynamics, ModuleBand);
        tController* k = m ? m->FindController(Band, Parameter) : nullptr;
        ASSERT_NE(k, nullptr) << int(ModuleBand) << ":" << int(Band) << "/" << int(Parameter);
        k->SetFromSurfaceNow(false, Value);
    }
    static tController* Find(tChannel& C, uint8_t ModuleBand, uint8_t Band, uint8_t Parameter) {
        tModule* m = C.FindModule(mtDynamics, ModuleBand);
        return m ? m->FindController(Band, Parameter) : nullptr;
    }
};

// The node copy table: each step runs its touches or changes, then the remembered node and the
// "copy from" key of the form it leaves open are as the row says.
TEST_F(DynamicsNodal, TheCopyPanelRemembersANodeAndCopiesItsDynamics) {
    ASSERT_EQ(DynamicsCopySource(), 0u);
    auto* sendA = dynamic_cast<tAuxSendModule*>(Ch(0x0100).FindModule(mtAuxSend, 1));
    ASSERT_NE(sendA, nullptr);
    const std::string captionA = kCopyFrom + "Ch 1 > Aux 2";
    ASSERT_EQ(captionA, (kCopyFrom + GetProcessorName(*sendA)).substr(0, 41));
    TDynamicsNodalForm* f = nullptr;
    std::unique_ptr<tModule> removedSend;
    int32_t sendIndex = -1;
    // A's settings once its form closed (a multiband first section closes a single-band form),
    // some copied to B, some not; input 0104's, copied to C.
    auto setA = [&] {
        // The all-band gain and threshold first: they move every band.
        for (const auto& [band, parameter, value] :
             {std::tuple{0, 56, 12.0f}, {0, 57, -40.0f}, {0, 58, 1.0f}, {0, 24, 1.0f}, {0, 245, 1.0f}})
            Set(Node(NodeA), 0, static_cast<uint8_t>(band), static_cast<uint8_t>(parameter), value);
        Set(Node(NodeA), 0, 2, 14, -33);
        Set(Node(NodeA), 0, 1, 16, 8);
        Set(Node(NodeA), 1, 3, 11, 2);
        Set(Node(NodeA), 1, 3, 10, 62);
        Set(Node(NodeA), 1, 0, 23, 1);
        Set(Ch(0x0104), 0, 0, 14, -21);
        Set(Ch(0x0104), 1, 3, 19, 1.5f);
        Settle();
    };
    auto open = [&](uint16_t NodeID) {
        if (f) CloseNodal(*f);
        f = &Open(NodeID);
    };
    const struct {
        const char* Step;
        std::function<void()> Run;
        uint32_t Source;
        std::string Caption;
        bool Enabled;
    } steps[] = {
        {"node A opened with nothing remembered", [&] { open(NodeA); }, 0, kCopyFrom, false},
        {"copy to on A", [&] { TapCopy(*f, f->CopyToButton); }, RouteA, captionA, false},
        {"A opened again may not copy from itself", [&] { open(NodeA); }, RouteA, captionA, false},
        {"B names A's processor",
         [&] {
             setA();
             open(NodeB);
         },
         RouteA, captionA, true},
        {"copy from A on B keeps A remembered", [&] { TapCopy(*f, f->CopyFromNodeButton); }, RouteA, captionA, true},
        {"A's send removed: C forgets A",
         [&] {
             sendIndex = Ch(0x0100).IndexOf(sendA);
             removedSend = Ch(0x0100).Extract(sendA);
             open(NodeC);
         },
         0, kCopyFrom, false},
        {"copy from channel on C keeps nothing remembered", [&] { TapCopy(*f, f->CopyFromChannelButton); }, 0, kCopyFrom,
         false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Step);
        s.Run();
        if (std::string(s.Step).rfind("copy from A", 0) == 0) {
            // The section mode arrives marked as a module copy.
            EXPECT_NE(Find(Node(NodeB), 0, 0, 58)->Changes & 0x0040, 0);
            EXPECT_NE(Find(Node(NodeB), 1, 3, 11)->Changes & 0x0040, 0);
            EXPECT_EQ(Find(Node(NodeB), 0, 2, 14)->Changes & 0x0040, 0);
            // The all-band gain and threshold are not copied (they follow B's bands afterwards).
            EXPECT_EQ(Find(Node(NodeB), 0, 2, 14)->NextValue, -33);
            EXPECT_EQ(Find(Node(NodeB), 0, 0, 57)->NextValue, -20);
            EXPECT_EQ(Find(Node(NodeB), 0, 0, 56)->NextValue, 0);
        }
        Settle();
        EXPECT_EQ(DynamicsCopySource(), s.Source);
        EXPECT_EQ(f->CopyFromNodeButton->Caption(), s.Caption);
        EXPECT_EQ(f->CopyFromNodeButton->Enabled(), s.Enabled);
        EXPECT_FALSE(f->CopyFrame->Visible());
        EXPECT_EQ(f->ExpCopyToButton->Value(), 0);
    }
    // B took A's first section (multiband), band settings and gate mode and range; not A's
    // listen, key solo, all-band gain and threshold, or safe.
    const struct {
        uint8_t ModuleBand, Band, Parameter;
        float Value;
    } copied[] = {{0, 0, 58, 1}, {0, 2, 14, -33}, {0, 1, 16, 8}, {1, 3, 11, 2}, {1, 3, 10, 62}},
      kept[] = {{0, 0, 24, 0}, {0, 0, 245, 0}, {1, 0, 23, 0}};
    for (const auto& c : copied)
        EXPECT_EQ(Find(Node(NodeB), c.ModuleBand, c.Band, c.Parameter)->OutputValue, c.Value) << int(c.Parameter);
    for (const auto& c : kept)
        EXPECT_EQ(Find(Node(NodeB), c.ModuleBand, c.Band, c.Parameter)->OutputValue, c.Value) << int(c.Parameter);
    // C took input 0104's own sections.
    EXPECT_EQ(NodeValue(NodeC, 0, 14), -21);
    EXPECT_EQ(NodeValue(NodeC, 3, 19), 1.5f);
    // A second touch on "copy" closes the panel again.
    paneltest::Tap(*f, *f->ExpCopyToButton);
    EXPECT_TRUE(f->CopyFrame->Visible());
    EXPECT_EQ(f->CopyFrame->Left(), f->ExpCopyToButton->Left() - 37);
    paneltest::Tap(*f, *f->ExpCopyToButton);
    EXPECT_FALSE(f->CopyFrame->Visible());
    CloseNodal(*f);
    Ch(0x0100).Insert(sendIndex, std::move(removedSend));
}

// The remembered node is the nodal dynamics' own: the nodal EQ's stays, and it goes with its
// session (a load puts a fresh one in place).
TEST_F(DynamicsNodal, TheRememberedNodeIsItsOwnAndEndsWithTheSession) {
    TDynamicsNodalForm& f = Open(NodeA);
    TapCopy(f, f.CopyToButton);
    CloseNodal(f);
    EXPECT_EQ(DynamicsCopySource(), RouteA);
    EXPECT_EQ(EQCopySource(), 0u);
    CloseConsoleSession();
    SwapSession(nullptr).reset();
    EXPECT_EQ(DynamicsCopySource(), 0u);
}

// The nodal design: "nodal", no link or undo, "copy", made at the right edge with no screen
// until placed, its rows from strip 2.
TEST_F(DynamicsNodal, TheFormIsMadeForANode) {
    TDynamicsNodalForm& f = *CreateForm<TDynamicsNodalForm>(Form);
    EXPECT_EQ(f.nWS, 255);
    EXPECT_EQ(f.Left(), 1366 - f.Width());
    EXPECT_EQ(f.StartStrip, 2);
    EXPECT_EQ(f.ZXLabel->Caption(), "nodal");
    EXPECT_EQ(f.ExpCopyToButton->Caption(), "copy");
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.LinkRouteLabel, f.CompLinkButtonLabel, f.CompLinkButton,
                                                                f.DynUndoButton}) {
        EXPECT_FALSE(c->Visible()) << c->Name();
        EXPECT_FALSE(c->Enabled()) << c->Name();
    }
    EXPECT_EQ(f.CopyFrame->BoundsRect(), (TRect{491, 34, 491 + 121, 34 + 92}));
    EXPECT_EQ(f.CopyToButton->Caption(), "copy to");
    EXPECT_EQ(f.CopyFromChannelButton->Caption(), "copy from channel");
    // Unplaced, a meter change reaches no surface.
    f.SetChannel(&Node(NodeA));
    const tSurfaceLCD& lcd = *Section().GetDynamicsLCD();
    const uint8_t count = lcd.MeterCount(), level = lcd.GetMeterLevel(0);
    f.DynamicsInMeter51->SetValue(200);
    EXPECT_EQ(lcd.MeterCount(), count);
    EXPECT_EQ(lcd.GetMeterLevel(0), level);
    CloseNodal(f);
}

// The surface's dynamics section takes the node's first section (compressor or de-esser) and
// second (gate or side-chain compressor); the unit's keys and rotaries work them.
TEST_F(DynamicsNodal, TheSurfaceDynamicsSectionWorksTheNodesSections) {
    const struct {
        float FirstMode, SecondMode;
        std::function<TControl*(TDynamicsNodalForm&)> On0, Threshold0, On1, Threshold1;
        uint8_t Threshold0Band;
    } cases[] = {
        {0, 0, [](auto& f) { return f.CompFrame->CompOnRoundButton; }, [](auto& f) { return f.CompFrame->CompThreshold; },
         [](auto& f) { return f.GateFrame->GateOnRoundButton; }, [](auto& f) { return f.GateFrame->GateThreshold; }, 0},
        {2, 2, [](auto& f) { return f.DesserFrame->CompOnRoundButton; },
         [](auto& f) { return f.DesserFrame->DesserThreshold; }, [](auto& f) { return f.CompSCFrame->CompOnRoundButton; },
         [](auto& f) { return f.CompSCFrame->SCCompThreshold; }, 2},
    };
    tChannelSection& s = Section();
    ASSERT_EQ(s.GetDynamicsGainRotary(), nullptr);   // no layout has one
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FirstMode);
        Set(Node(NodeA), 0, 0, 58, c.FirstMode);
        Set(Node(NodeA), 1, 3, 11, c.SecondMode);
        Settle();
        TDynamicsNodalForm& f = Open(NodeA);
        EXPECT_EQ(s.GetDynamicsOnSwitch(0)->Indicator(), c.On0(f));
        EXPECT_EQ(s.GetDynamicsThreshRotary(0)->BoundComponent(), c.Threshold0(f));
        EXPECT_EQ(s.GetDynamicsOnSwitch(1)->Indicator(), c.On1(f));
        EXPECT_EQ(s.GetDynamicsThreshRotary(1)->BoundComponent(), c.Threshold1(f));
        EXPECT_EQ(s.GetDynamicsDisplaySwitch()->Indicator(), nullptr);
        // The unit's threshold rotaries and on keys.
        const float t0 = NodeValue(NodeA, c.Threshold0Band, 14), t1 = NodeValue(NodeA, 3, 14);
        UnitSends(Frame(0x37, s.GetDynamicsThreshRotary(0)->Key(), 3));
        UnitSends(Frame(0x37, s.GetDynamicsThreshRotary(1)->Key(), static_cast<uint8_t>(-4)));
        EXPECT_GT(NodeValue(NodeA, c.Threshold0Band, 14), t0);
        EXPECT_LT(NodeValue(NodeA, 3, 14), t1);
        const float on1 = NodeValue(NodeA, 3, 2);
        UnitSends(Frame(0x35, s.GetDynamicsOnSwitch(1)->Key(), 1));
        UnitSends(Frame(0x35, s.GetDynamicsOnSwitch(1)->Key(), 0));
        EXPECT_NE(NodeValue(NodeA, 3, 2), on1);
        // Given back to the strips, the rows go but the section stays; taken away, it goes too.
        f.UnassignModuleControllers(1);
        EXPECT_EQ(s.GetDynamicsOnSwitch(0)->Indicator(), c.On0(f));
        f.ReassignToChannels = false;
        f.UnassignModuleControllers(1);
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(s.GetDynamicsOnSwitch(i)->Indicator(), nullptr);
            EXPECT_EQ(s.GetDynamicsThreshRotary(i)->BoundComponent(), nullptr);
        }
        CloseNodal(f);
    }
}

// The dynamics LCD names the node; its input meter, gain-reduction meter and gate lamps reach
// the unit byte for byte.
TEST_F(DynamicsNodal, TheDynamicsLCDShowsTheNodesNameMetersAndLamps) {
    Drain();
    TDynamicsNodalForm& f = Open(NodeA);
    tSurfaceLCD& lcd = *Section().GetDynamicsLCD();
    // Slot 2 in style 6 "Ch 1 > Aux 2": length, 80, the LCD 24, slot, style, the text, the byte sum.
    EXPECT_NE(Received().find("11 80 24 02 06 43 68 20 31 20 3e 20 41 75 78 20 32 b7"), std::string::npos);
    EXPECT_EQ(lcd.BoundText<TControl>(1), f.EQChannelLabel);
    EXPECT_EQ(lcd.Context, lcdContextDynamics);
    EXPECT_EQ(lcd.MeterCount(), 1);
    // Input meter values at or below 135 show as 0, 255 as 255; the peak likewise. The level
    // and then the peak go to the unit as the meter moves.
    const struct {
        int32_t Value, Peak;
        uint8_t Level, PeakLevel;
        const char* Bytes;
    } meters[] = {{100, 135, 0, 0, "04 8c 24 00 b4 04 8d 24 00 b5"},
                  {200, 210, 138, 159, "04 8c 24 8a 3e 04 8d 24 9f 54"},
                  {255, 255, 255, 255, "04 8c 24 ff b3 04 8d 24 ff b4"}};
    for (const auto& m : meters) {
        SCOPED_TRACE(m.Value);
        Drain();
        f.DynamicsInMeter51->SetPeakValue(m.Peak);
        f.DynamicsInMeter51->SetValue(m.Value);
        EXPECT_EQ(lcd.GetMeterLevel(0), m.Level);
        EXPECT_EQ(lcd.GetMeterPeak(0), m.PeakLevel);
        // The peak's own move may have sent first; the value's move sends last.
        const std::string sent = Received();
        const std::string last = m.Bytes;
        EXPECT_EQ(sent.substr(sent.size() >= last.size() ? sent.size() - last.size() : 0), last) << sent;
    }
    // The compressor's gain reduction goes raw to the dynamics meter (237: the meter's half).
    f.CompFrame->DynamicsGRMeter38->SetValue(237);
    EXPECT_EQ(Received(), "04 91 24 80 39");
    // The gate lamps: red while the gate meter is 0, green at 255, yellow below it.
    const struct {
        float Gate;
        const char* Bytes;
    } lamps[] = {{0, "04 92 24 01 bb"}, {255, "04 92 24 06 c0"}, {250, "04 92 24 02 bc"}};
    for (const auto& l : lamps) {
        SCOPED_TRACE(l.Gate);
        Find(Node(NodeA), 1, 3, 13)->SetFromSnapshot(true, l.Gate);
        Settle();
        EXPECT_NE(Received().find(l.Bytes), std::string::npos);
    }
    CloseNodal(f);
}

// Moving the rows' window hands the screen's aux node form its strips again; a form on no
// screen asks nothing.
TEST_F(DynamicsNodal, AWindowChangeHandsTheAuxNodeFormItsStrips) {
    testsupport::tAuxPanelCallsDouble panels;
    std::vector<TTouchForm*> asked;
    panels.OnAssignModules = [&](TTouchForm& F) { asked.push_back(&F); };
    TDynamicsNodalForm& placed = Open(NodeA);
    TDynamicsNodalForm& unplaced = Open(NodeB, 0);
    // Any form of the screen's slot stands for the aux node form.
    TTouchForm* node = &unplaced;
    ChannelFormGlobals().Screens[1].AuxNodeForm = node;
    placed.DisplayDynamicsForm(0);
    unplaced.DisplayDynamicsForm(0);
    EXPECT_EQ(asked, std::vector<TTouchForm*>{node});
    ChannelFormGlobals().Screens[1].AuxNodeForm = nullptr;
    placed.DisplayDynamicsForm(0);
    EXPECT_EQ(asked.size(), 1u);
    CloseNodal(placed);
    CloseNodal(unplaced);
}

// The program's aux panel calls leave a screen's node slot holding another kind of form alone.
TEST_F(DynamicsNodal, AFormOfAnotherKindInTheNodeSlotIsLeftAlone) {
    testsupport::tLogCapture log;
    TDynamicsNodalForm& f = Open(NodeA);
    ChannelFormGlobals().Screens[1].AuxNodeForm = &f;
    f.DisplayDynamicsForm(0);
    f.DisplayDynamicsForm(1);
    ChannelFormGlobals().Screens[1].AuxNodeForm = nullptr;
    EXPECT_EQ(log.UnregisteredNotes("AuxPanels.AssignModules"), 0u);
    EXPECT_EQ(f.nWS, 1);
    EXPECT_TRUE(f.Visible());
    CloseNodal(f);
}

// A stereo node's left and right input meters feed the LCD's two legs as the mono one feeds one.
TEST_F(DynamicsNodal, AStereoNodesInputMetersFeedBothLegs) {
    // Input 0108 is stereo: the node processing its send has two legs.
    CommandList().Execute(NodalCommandSection, AddNodalProcessorCommand, 0, 0x0108, false);
    const uint16_t stereo = static_cast<uint16_t>(NodeC + 1);
    ASSERT_NE(FindProcessor(stereo), nullptr);
    ASSERT_EQ(Node(stereo).DataRec.StereoMode, 2);
    TDynamicsNodalForm& f = Open(stereo);
    ASSERT_FALSE(f.DynamicsInMeter51->Visible());
    ASSERT_TRUE(f.LeftDynamicsInMeter51->Visible() && f.RightDynamicsInMeter51->Visible());
    tSurfaceLCD& lcd = *Section().GetDynamicsLCD();
    EXPECT_EQ(lcd.MeterCount(), 2);
    f.LeftDynamicsInMeter51->SetValue(200);
    f.RightDynamicsInMeter51->SetValue(255);
    Drain();
    lcd.SendMeterLevels();
    EXPECT_EQ(Received(), "05 8c 24 8a ff 3e");
    CloseNodal(f);
}

TEST_F(DynamicsNodal, TheFormWithItsCopyPanelMatchesItsPicture) {
    DynamicsCopySource() = RouteA;
    TDynamicsNodalForm& f = Open(NodeB);
    paneltest::Tap(f, *f.ExpCopyToButton);
    f.SetParent(nullptr);
    f.SetBounds(0, 0, f.Width(), f.Height());
    ExpectDynamicsPicture(f, "nodal_copy_panel");
    CloseNodal(f);
}

} // namespace

} // namespace zx::test_DynamicsNodalFormTest
