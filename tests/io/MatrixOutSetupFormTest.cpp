// The matrix output setup panel in a session loaded by the wired program (4 matrix inputs, 4
// outputs), opened from the channel list's setup cell and driven by touches: "copy settings
// from" and its list, the sends it sets on every matrix input, the console lock's refusals, the
// list's size, the buss panel's press-and-hold ident buttons, its merge level on the touch-turn
// encoder and on the surface's rotary row, and its merge input's routing pop-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "io/forms/MatrixOutSetupForm.h"
#include "io/forms/RoutingForm.h"
#include "platform/MainThread.h"
#include "platform/Timers.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/TouchTurner.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/StripFormCallsDouble.h"
#include "ui/ButtonList.h"
#include "ui/Scrollers32.h"
#include "ui/Sliders32.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MatrixOutSetupFormTest {

namespace {

using paneltest::Settle;
using paneltest::Tap;
using paneltest::TapAt;

constexpr uint16_t kOut1 = ctMatrixOutputs * 256, kOut2 = kOut1 + 1;
constexpr uint16_t kIn1 = ctMatrixInputs * 256, kIn2 = kIn1 + 1;
// The send parameters: level, on, and the two delay controllers.
constexpr uint8_t kLevel = 36, kOn = 37, kDelay7 = 7, kDelay8 = 8;

class MatrixOutSetupFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("matrix.ses", 14));
        ASSERT_NE(Console(), nullptr);
        ASSERT_EQ(Console()->FindGroup(ctMatrixOutputs)->Count(), 4);
    }
    void TearDown() override {
        if (ChannelSelectForm()) ChannelSelectForm()->Free();
        ControllerSettings().ConsoleLockState = 0;
        MainFormFixture::TearDown();
    }
    static tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    static tController* SendOf(uint16_t Input, uint16_t Output, uint8_t Parameter) {
        return Ch(Input).FindController(6, static_cast<uint8_t>(Output & 0xFF), Parameter);
    }
    static float Send(uint16_t Input, uint16_t Output, uint8_t Parameter) {
        tController* c = SendOf(Input, Output, Parameter);
        EXPECT_NE(c, nullptr) << Input << " " << Output << " " << int(Parameter);
        return c ? c->OutputValue : -999;
    }
    static void Set(uint16_t Input, uint16_t Output, uint8_t Parameter, float Value) {
        SendOf(Input, Output, Parameter)->SetOutputValue(true, true, Value);
    }

    // The channel list in edit mode with the matrix outputs unfolded; a touch on the output's
    // setup cell.
    TMatrixOutSetupForm& OpenFromChannelList(uint16_t Output) {
        ChannelSelectExpandedKinds() = 1u << ctMatrixOutputs;
        CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, -1, false);
        TChannelSelectForm* list = ChannelSelectForm();
        EXPECT_NE(list, nullptr);
        Tap(*list, *list->ChannelListEditButton);
        int32_t row = -1;
        for (int32_t r = 1; r < list->Grid->RowCount(); ++r)
            if (tChannel* ch = list->RowChannel(r); ch && ch->DataRec.ID == Output) row = r;
        EXPECT_GT(row, 0);
        const TRect cell = list->Grid->CellRect(4, row);
        TapAt(*list, list->Grid->Left() + list->Grid->BorderWidth() + (cell.Left + cell.Right) / 2,
              list->Grid->Top() + list->Grid->BorderWidth() + (cell.Top + cell.Bottom) / 2);
        auto* panel = dynamic_cast<TMatrixOutSetupForm*>(list->SetupForm());
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    static void TapOnPanel(TMatrixOutSetupForm& F, const TControl& C) {
        TapAt(*ChannelSelectForm(), F.Left() + C.Left() + C.Width() / 2, F.Top() + C.Top() + C.Height() / 2);
    }
    static std::vector<std::string> Items(const TMatrixOutSetupForm& F) {
        std::vector<std::string> v;
        for (const auto& item : F.CopyButtonListFrame->SelectList) v.push_back(item.Text);
        return v;
    }
    // A touch on the list's item with the text (within the first page).
    static void TapItem(TMatrixOutSetupForm& F, const std::string& Text) {
        TButtonListFrame& list = *F.CopyButtonListFrame;
        ASSERT_TRUE(list.Visible());
        for (int32_t r = 0; r < list.ButtonCount; ++r) {
            const tPXButton32& b = *list.SelectButtons[static_cast<size_t>(r)];
            if (!b.Visible() || b.Caption() != Text) continue;
            TapAt(*ChannelSelectForm(), F.Left() + list.Left() + b.Left() + b.Width() / 2,
                  F.Top() + list.Top() + b.Top() + b.Height() / 2);
            return;
        }
        FAIL() << "no item " << Text;
    }
};

TEST_F(MatrixOutSetupFormTest, CopySettingsFromTouchesSetTheSendsOfEveryMatrixInput) {
    Ch(kOut2).DataRec.Title = "Delays";
    Set(kIn1, kOut2, kLevel, -6);
    Set(kIn1, kOut2, kOn, 1);
    Set(kIn1, kOut2, kDelay8, 0.25f);
    Set(kIn2, kOut2, kLevel, -20);
    Set(kIn2, kOut2, kOn, 1);

    TMatrixOutSetupForm& f = OpenFromChannelList(kOut1);
    ASSERT_EQ(f.Channel, &Ch(kOut1));
    EXPECT_FALSE(f.CopyButtonListFrame->Visible());
    const std::string out3 = "3." + Ch(kOut1 + 2).DataRec.Title.str(), out4 = "4." + Ch(kOut1 + 3).DataRec.Title.str();
    EXPECT_EQ(Items(f), (std::vector<std::string>{"off", "0dB", "2.Delays", out3, out4}));
    EXPECT_EQ(f.CopyButtonListFrame->SelectIndex, -1);

    TapOnPanel(f, *f.CopyLevelsButton);
    EXPECT_TRUE(f.CopyButtonListFrame->Visible());
    EXPECT_EQ(f.CopyLevelsButton->Value(), 1);   // "copy settings from"

    TapItem(f, "2.Delays");
    Settle();
    for (uint8_t p : {kLevel, kOn, kDelay7, kDelay8}) {
        EXPECT_EQ(Send(kIn1, kOut1, p), Send(kIn1, kOut2, p)) << int(p);
        EXPECT_EQ(Send(kIn2, kOut1, p), Send(kIn2, kOut2, p)) << int(p);
    }
    EXPECT_EQ(Send(kIn1, kOut1, kLevel), -6);
    EXPECT_FLOAT_EQ(Send(kIn1, kOut1, kDelay8), 0.25f);

    TapItem(f, "0dB");
    Settle();
    for (uint16_t in : {kIn1, kIn2}) {
        EXPECT_EQ(Send(in, kOut1, kLevel), 0);
        EXPECT_EQ(Send(in, kOut1, kOn), 1);
        EXPECT_EQ(Send(in, kOut1, kDelay7), 0);
        EXPECT_EQ(Send(in, kOut1, kDelay8), 0);
    }
    // The other outputs' sends are the source, never the target.
    EXPECT_EQ(Send(kIn1, kOut2, kLevel), -6);

    TapItem(f, "off");
    Settle();
    EXPECT_EQ(Send(kIn2, kOut1, kLevel), -150);
    EXPECT_EQ(Send(kIn2, kOut1, kOn), 0);

    // A second touch on the button hides the list.
    TapOnPanel(f, *f.CopyLevelsButton);
    EXPECT_FALSE(f.CopyButtonListFrame->Visible());
}

// Under live security, an input whose matrix sends are secured keeps them; the others change.
TEST_F(MatrixOutSetupFormTest, SendsTheConsoleLockProtectsAreSkipped) {
    TMatrixOutSetupForm& f = OpenFromChannelList(kOut1);
    Ch(kIn2).DataRec.SetSecureModule(6, true);
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    TapOnPanel(f, *f.CopyLevelsButton);
    TapItem(f, "0dB");
    Settle();
    EXPECT_EQ(Send(kIn1, kOut1, kLevel), 0);
    EXPECT_EQ(Send(kIn1, kOut1, kOn), 1);
    EXPECT_EQ(Send(kIn2, kOut1, kLevel), -150);
    EXPECT_EQ(Send(kIn2, kOut1, kOn), 0);
    EXPECT_EQ(paneltest::TakePopups(true),
              std::vector<std::string>{"Live Security|Return to Setup state to enable this operation"});
}

// The list's rows: the smaller of the room below its top (24 pixels a row) and the matrix outputs
// + 1; frame and bevel 6 pixels more, the scroller 9 less, its page the rows.
TEST_F(MatrixOutSetupFormTest, TheCopyListIsSizedByTheRoomAndTheMatrixOutputs) {
    struct Case {
        uint8_t Outputs;
        int32_t Rows;
        std::vector<std::string> FirstItems;
    };
    for (const Case& c : {Case{1, 2, {"off", "0dB"}}, Case{4, 5, {"off", "0dB", "2."}}, Case{16, 10, {"off", "0dB", "2."}}}) {
        SCOPED_TRACE(int(c.Outputs));
        tConsoleRec rec = RecFor(14, 0, 1);
        rec.nMatrixOutputs = c.Outputs;
        Form->LoadSession(WriteSession("rows" + std::to_string(c.Outputs) + ".ses", 14, rec));
        auto* f = CreateForm<TMatrixOutSetupForm>(Form);
        f->SetChannel(&Ch(kOut1));
        const TButtonListFrame& list = *f->CopyButtonListFrame;
        EXPECT_EQ(list.Height(), c.Rows * 24 + 6);
        EXPECT_EQ(f->tCTBevel323->Height(), list.Height());
        EXPECT_EQ(list.SelectScroller->Height(), list.Height() - 9);
        EXPECT_EQ(list.SelectScroller->PageSize(), c.Rows);
        EXPECT_EQ(f->TubeBackImage->Height(), f->DelayImage->Height());
        const std::vector<std::string> items = Items(*f);
        ASSERT_GE(items.size(), c.FirstItems.size());
        ASSERT_EQ(items.size(), c.Outputs + 1u);
        for (size_t i = 0; i < c.FirstItems.size(); ++i) EXPECT_EQ(items[i].substr(0, c.FirstItems[i].size()), c.FirstItems[i]);
        // Without a channel the list is empty.
        f->SetChannel(nullptr);
        EXPECT_TRUE(f->CopyButtonListFrame->SelectList.empty());
        f->Free();
    }
}

// The ident buttons: a short press only warns; held for two timer ticks the tone starts; the noise
// button then switches at once; touching the lit button ends the ident.
TEST_F(MatrixOutSetupFormTest, IdentStartsOnlyWhenHeldAndSwitchesBetweenToneAndNoise) {
    TMatrixOutSetupForm& f = OpenFromChannelList(kOut1);
    tController* ident = f.IdentButton->TagController;
    ASSERT_NE(ident, nullptr);
    EXPECT_EQ(ident->ID.Parameter, 56);
    EXPECT_EQ(f.NoiseButton->TagController, ident);
    TControl& list = *ChannelSelectForm();
    auto at = [&](const TControl& C) {
        return TPoint{f.Left() + C.Left() + C.Width() / 2, f.Top() + C.Top() + C.Height() / 2};
    };
    const TPoint tone = at(*f.IdentButton), noise = at(*f.NoiseButton);

    paneltest::TakePopups();
    TapAt(list, tone.X, tone.Y);
    Settle();
    EXPECT_EQ(ident->OutputValue, 0);
    EXPECT_EQ(f.IdentButton->Value(), 0);
    EXPECT_EQ(paneltest::TakePopups(true),
              std::vector<std::string>{"Buss Identification|To replace this output with signal identification "
                                       "tones,\r\npress and hold the Ident button"});

    SimulateTouch(list, TTouchAction::Down, tone.X, tone.Y);
    f.PopupTimer->Fire();
    Settle();
    EXPECT_EQ(ident->OutputValue, 0);
    f.PopupTimer->Fire();
    Settle();
    EXPECT_EQ(ident->OutputValue, 1);
    SimulateTouch(list, TTouchAction::Up, tone.X, tone.Y);
    EXPECT_TRUE(paneltest::TakePopups().empty());
    EXPECT_EQ(f.IdentButton->Value(), 1);

    TapAt(list, noise.X, noise.Y);
    Settle();
    EXPECT_EQ(ident->OutputValue, 2);
    EXPECT_EQ(f.IdentButton->Value(), 0);
    EXPECT_EQ(f.NoiseButton->Value(), 1);

    TapAt(list, noise.X, noise.Y);
    Settle();
    EXPECT_EQ(ident->OutputValue, 0);
    EXPECT_EQ(f.NoiseButton->Value(), 0);
}

// The merge input's route label names the route (or "none") as the route changes; the socket's
// switches show as the socket offers them, the listen safe switch for sockets of ports 28 and up.
TEST_F(MatrixOutSetupFormTest, TheMergeRouteLabelFollowsTheMergeInputRoute) {
    TMatrixOutSetupForm& f = OpenFromChannelList(kOut1);
    tController* route = f.AltInputRouteLabel->TagController;
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->ID.Module, 11);
    EXPECT_EQ(route->ID.Band, 1);
    EXPECT_EQ(f.AltInputRouteLabel->Caption(), "none");
    EXPECT_FALSE(f.ListenSafeButton2->Visible());

    // The first local input socket, input channel 1, nothing.
    const uint16_t local = Console()->FindGroup(28)->Items(0)->DataRec.ID;
    const struct {
        int32_t Route;
        const char* Caption;
        bool ListenSafe, LineMic, Phantom, Pad;
    } cases[] = {{int32_t(local) << 16, "0:Mic/Lin 1", true, false, true, false},
                 {0x0100 << 16, "Ch 1", false, false, false, false},
                 {0, "none", false, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        route->SetFromSurfaceNow(false, BitsSingle(c.Route));
        Settle();
        EXPECT_EQ(f.AltInputRouteLabel->Caption(), c.Caption);
        EXPECT_EQ(f.ListenSafeButton2->Visible(), c.ListenSafe);
        // The socket's own switches, as the socket offers them (phantom, no line/mic switch).
        EXPECT_EQ(f.LineMicButton2->Visible(), c.LineMic);
        EXPECT_EQ(f.PhantomButton2->Visible(), c.Phantom);
        EXPECT_EQ(f.InputPadButton2->Visible(), c.Pad);
        EXPECT_FALSE(f.SRCButton2->Visible());
    }
}

// With the touch-turn encoder a touch anywhere in the merge section hands the encoder the merge
// level (its switch the merge on button, ring and display in the knob's grading colour) and a
// second touch takes it back. The encoder moves the knob without a change event: the knob's
// move reaches the controller, a value the controller wrote into the knob is not sent back.
TEST_F(MatrixOutSetupFormTest, TheMergeSectionHandsTheMergeLevelToTheTouchTurnEncoder) {
    tSurface& surface = AddSurface(std::make_unique<tSurface>(1, true));
    tSurfaceRotary* ring = surface.MasterSection()->GetTouchTurnRotary();
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(ring->RGBLed(), nullptr);
    TMatrixOutSetupForm& f = OpenFromChannelList(kOut1);
    f.UsesTouchTurn = true;
    tController* level = f.MergeGain->TagController;
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->ID.Parameter, 1);
    EXPECT_EQ(level->ID.Module, 11);
    EXPECT_EQ(level->ID.Band, 1);
    f.MergeGain->SetGradColour(0x0040C0);

    // On the on button's place: the whole section is the readout's.
    TapOnPanel(f, *f.MergeOnButton);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.MergeGain);
    EXPECT_EQ(TouchTurner().TouchedButton(), f.MergeOnButton);
    EXPECT_EQ(f.MergeGain->GlyphIndex(), 1);
    EXPECT_EQ(f.MergeOnButton->Value(), 0);
    EXPECT_EQ(ring->RGBLed()->Colour(), 0x0040C0u);

    const float before = level->OutputValue;
    f.MergeGain->SetValue(f.MergeGain->Value() + 30);
    Settle();
    EXPECT_NE(level->OutputValue, before);
    EXPECT_EQ(level->OutputValue, f.MergeGain->CurveValue());

    // A value off the knob's steps stays as it was written.
    level->SetFromSurfaceNow(false, -6.3f);
    Settle();
    EXPECT_EQ(level->OutputValue, -6.3f);

    TapOnPanel(f, *f.MergeGainReadout);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    EXPECT_EQ(f.MergeGain->GlyphIndex(), 0);
    EXPECT_EQ(ring->RGBLed()->Colour(), 0u);

    // Without the encoder a moved knob sends nothing by itself.
    f.UsesTouchTurn = false;
    f.MergeGain->SetValue(f.MergeGain->Value() - 30);
    Settle();
    EXPECT_EQ(level->OutputValue, -6.3f);
}

// On a surface screen a touch on the merge section puts the merge level and merge on on rotary
// row 1 of the panel's strip (strip 12 counts as 11) and gives the next strip its own row 1
// back; the surface rotary and switch then drive them. A second touch gives row 1 back to the
// strip, which here has no form, so the rotary and switch are let go.
TEST_F(MatrixOutSetupFormTest, TheMergeSectionPutsTheMergeLevelOnItsStripsRotaryRow) {
    tSurface& surface = AddSurface(std::make_unique<tSurface>(1, true));
    tChannelSection& section = *surface.GetChannelSection(1);
    tSurfaceRotary* rotary = section.GetChannelRotary(1, 11);
    tSurfaceSwitch* key = section.GetChannelSwitch(1, 11);
    ASSERT_NE(rotary, nullptr);
    ASSERT_NE(key, nullptr);
    TMatrixOutSetupForm& f = OpenFromChannelList(kOut1);
    f.nWS = 1;
    f.nStrip = 12;
    testsupport::tStripFormCallsDouble strips;
    std::vector<std::string> rows;
    strips.OnAssignStripRow = [&](int32_t S, int32_t Strip, int32_t Row) {
        rows.push_back(std::to_string(S) + "/" + std::to_string(Strip) + "/" + std::to_string(Row));
        return false;
    };
    tController* level = f.MergeGain->TagController;
    tController* on = f.MergeOnButton->TagController;
    ASSERT_NE(level, nullptr);
    ASSERT_NE(on, nullptr);

    TapOnPanel(f, *f.MergeGainReadout);
    EXPECT_EQ(f.AuxRotaryAssignedTo, 1);
    EXPECT_EQ(rotary->Bound<TControl>(), f.MergeGain);
    EXPECT_EQ(key->Indicator(), f.MergeOnButton);
    EXPECT_EQ(f.MergeGain->GlyphIndex(), 1);
    EXPECT_EQ(rows, std::vector<std::string>{"1/12/1"});
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);

    const float before = level->OutputValue;
    rotary->SetTurnedBy(5);
    tSurfaceAssigner::SurfaceRotaryReceived(*rotary);
    Settle();
    EXPECT_NE(level->OutputValue, before);
    EXPECT_EQ(level->OutputValue, f.MergeGain->CurveValue());
    const float was = on->OutputValue;
    key->Received(true);
    key->Received(false);
    Settle();
    EXPECT_NE(on->OutputValue, was);

    rows.clear();
    TapOnPanel(f, *f.MergeOnButton);
    EXPECT_EQ(f.AuxRotaryAssignedTo, 0);
    EXPECT_EQ(rows, std::vector<std::string>{"1/11/1"});
    EXPECT_EQ(rotary->Bound<TControl>(), nullptr);
    EXPECT_EQ(key->Indicator(), nullptr);
    EXPECT_EQ(f.MergeGain->GlyphIndex(), 0);

    // A bank switch that assigns row 1 again leaves it to the strip while the panel holds none.
    f.AssignRow(1);
    EXPECT_EQ(rotary->Bound<TControl>(), nullptr);
    // Another channel clears the panel's hold.
    TapOnPanel(f, *f.MergeGainReadout);
    EXPECT_EQ(f.AuxRotaryAssignedTo, 1);
    f.SetChannel(&Ch(kOut2));
    EXPECT_EQ(f.AuxRotaryAssignedTo, 0);
}

// The panel closed while it holds the touch-turn encoder or its strip's rotary row gives
// them back: the encoder drives nothing and its ring goes dark; row 1 goes back to the strip.
TEST_F(MatrixOutSetupFormTest, ClosingThePanelGivesTheEncoderAndTheRotaryRowBack) {
    tSurface& surface = AddSurface(std::make_unique<tSurface>(1, true));
    tSurfaceRotary* ring = surface.MasterSection()->GetTouchTurnRotary();
    tChannelSection& section = *surface.GetChannelSection(1);
    tSurfaceRotary* rotary = section.GetChannelRotary(1, 11);
    tSurfaceSwitch* key = section.GetChannelSwitch(1, 11);
    ASSERT_TRUE(ring && ring->RGBLed() && rotary && key);
    testsupport::tStripFormCallsDouble strips;
    std::vector<std::string> rows;
    strips.OnAssignStripRow = [&](int32_t S, int32_t Strip, int32_t Row) {
        rows.push_back(std::to_string(S) + "/" + std::to_string(Strip) + "/" + std::to_string(Row));
        return false;
    };
    for (const bool encoder : {true, false}) {
        SCOPED_TRACE(encoder ? "the encoder" : "the rotary row");
        // The list's command toggles it: it opens afresh for each case.
        if (ChannelSelectForm()) ChannelSelectForm()->Free();
        TMatrixOutSetupForm& f = OpenFromChannelList(kOut1);
        f.UsesTouchTurn = encoder;
        f.nWS = 1;
        f.nStrip = 12;
        f.MergeGain->SetGradColour(0x0040C0);
        TapOnPanel(f, *f.MergeGainReadout);
        if (encoder) {
            ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.MergeGain);
            ASSERT_EQ(ring->RGBLed()->Colour(), 0x0040C0u);
        } else {
            ASSERT_EQ(rotary->Bound<TControl>(), f.MergeGain);
        }
        rows.clear();
        f.Close();
        MainThreadQueue().Drain();
        Settle();
        EXPECT_EQ(ChannelSelectForm()->SetupForm(), nullptr);
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
        EXPECT_EQ(TouchTurner().TouchedButton(), nullptr);
        EXPECT_EQ(ring->RGBLed()->Colour(), 0u);
        EXPECT_EQ(rotary->Bound<TControl>(), nullptr);
        EXPECT_EQ(key->Indicator(), nullptr);
        EXPECT_EQ(rows, encoder ? std::vector<std::string>{} : std::vector<std::string>{"1/11/1"});
    }
}

// "merge input" opens the routing pop-up beside the panel on the merge input's route; the
// pop-up follows the route; the button and the panel's close each close it.
TEST_F(MatrixOutSetupFormTest, TheMergeInputButtonOpensTheRoutingPopupOnTheMergeRoute) {
    TMatrixOutSetupForm& f = OpenFromChannelList(kOut1);
    // Without a channel there is no route to patch: no pop-up, and the button does not stay lit.
    f.SetChannel(nullptr);
    TapOnPanel(f, *f.MergeInputButton);
    EXPECT_EQ(f.RoutingForm, nullptr);
    EXPECT_EQ(f.MergeInputButton->Value(), 0);
    f.SetChannel(&Ch(kOut1));

    tController* route = f.AltInputRouteLabel->TagController;
    ASSERT_NE(route, nullptr);
    TapOnPanel(f, *f.MergeInputButton);
    auto* popup = dynamic_cast<TRoutingForm*>(f.RoutingForm);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(f.MergeInputButton->Value(), 1);
    EXPECT_EQ(popup->CallingButton, f.MergeInputButton);
    EXPECT_EQ(popup->Routing.RouteController, route);
    EXPECT_TRUE(popup->Visible());
    // No room left or right of the panel: at the list's right edge, 28 pixels below the panel's top.
    ASSERT_LT(f.Left(), popup->Width());
    ASSERT_GT(f.Left() + f.Width() + popup->Width(), ChannelSelectForm()->Width());
    EXPECT_EQ(popup->Left(), ChannelSelectForm()->Width() - popup->Width());
    EXPECT_EQ(popup->Top(), f.Top() + 28);

    const uint16_t local = Console()->FindGroup(28)->Items(0)->DataRec.ID;
    route->SetFromSurfaceNow(false, BitsSingle(int32_t(local) << 16));
    Settle();
    EXPECT_EQ(popup->Routing.PortID, 28);

    route->SetFromSurfaceNow(false, BitsSingle(0x0100 << 16));
    Settle();
    EXPECT_NE(popup->Routing.PortID, 28);

    TapOnPanel(f, *f.MergeInputButton);
    Settle();
    EXPECT_EQ(f.RoutingForm, nullptr);
    EXPECT_EQ(f.MergeInputButton->Value(), 0);
    EXPECT_TRUE(RoutingFormsState().RoutingForms.empty());

    TapOnPanel(f, *f.MergeInputButton);
    ASSERT_NE(f.RoutingForm, nullptr);
    f.Close();
    Settle();
    EXPECT_TRUE(RoutingFormsState().RoutingForms.empty());
}

} // namespace

} // namespace zx::test_MatrixOutSetupFormTest
