// The matrix input strip on the matrix inputs screen of a session loaded by the wired program:
// a row per matrix output, the open and delayed marks, the delays page, the millisecond
// readout, and sends touched into the screen's touch-turn set, which take and free the encoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "expanded_forms/forms/MatrixInputChannel.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "io/MatrixInputs.h"
#include "io/forms/MatrixInputsForm.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/TouchTurner.h"
#include "tests/PictureSupport.h"
#include "tests/TestHex.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx::test_MatrixInputChannelTest {

namespace {

using paneltest::Settle;

class MatrixInputStrip : public mainunittest::MainFormFixture {
protected:
    void Load(uint8_t Outputs, bool Theatre = false) {
        tConsoleRec rec = treetest::SmallRec();
        rec.nMatrixOutputs = Outputs;
        MakeForm().LoadSession(WriteSession("matrix.ses", 14, rec));
        ASSERT_NE(Console(), nullptr);
        ConsoleMapGlobals().TheatreFlag = Theatre;
        CommandList().Execute(MatrixInputsCommandSection, MatrixInputsPanelSubID, 0, 1, false);
        ASSERT_NE(MatrixInputsForm(), nullptr);
    }
    void TearDown() override {
        Strip = nullptr;
        ConsoleMapGlobals().TheatreFlag = false;
        MainFormFixture::TearDown();
    }
    // The strip the screen made for matrix input In (0-based).
    TMatrixInputChannelForm& Make(int32_t In = 0) {
        Strip = dynamic_cast<TMatrixInputChannelForm*>(MatrixInputsForm()->Channels[static_cast<size_t>(In)]);
        EXPECT_NE(Strip, nullptr);
        EXPECT_EQ(Strip->Channel, Console()->FindGroup(ctMatrixInputs)->Items(In));
        Settle();
        return *Strip;
    }
    tController* SendOf(int32_t Output, uint8_t Parameter) const {
        tModule* m = Strip->Channel->FindModule(mtMatrixSend, static_cast<uint8_t>(Output));
        return m ? m->FindController(static_cast<uint8_t>(Output), Parameter) : nullptr;
    }
    // A finger on a control of the sends frame.
    void TapRow(const TControl& C) {
        paneltest::TapAt(*Strip, C.Left() + C.Width() / 2 + Strip->MatrixInSendsFrame->Left(),
                         C.Top() + C.Height() / 2 + Strip->MatrixInSendsFrame->Top());
        Settle();
    }
    TMatrixInputChannelForm* Strip = nullptr;
};

TEST_F(MatrixInputStrip, OneRowPerMatrixOutputSixtyPixelsApart) {
    struct tCase {
        uint8_t Outputs;
        int32_t Bevel;
    } cases[] = {{4, 480}, {8, 480}, {12, 720}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Outputs);
        TearDown();
        SetUp();
        Load(c.Outputs);
        TMatrixInputChannelForm& s = Make();
        ASSERT_EQ(s.SendCount, c.Outputs);
        EXPECT_EQ(s.Width(), 58);
        EXPECT_EQ(s.BackgroundBevel->Height(), c.Bevel);
        for (int32_t n = 0; n < c.Outputs; ++n) {
            const tMatrixSendRow& r = s.Rows[static_cast<size_t>(n)];
            EXPECT_EQ(r.SendGain->Name(), "MatrixSendGain" + std::to_string(n));
            EXPECT_EQ(r.OnButton->Name(), "MatrixOnButton" + std::to_string(n));
            EXPECT_EQ(r.SendGain->Top() - s.Rows[0].SendGain->Top(), 60 * n);
            EXPECT_EQ(r.SendGain->TouchRect, (TRect{0, 60 * n, 58, 60 * (n + 1)}));
            EXPECT_EQ(r.SendGain->TagController, SendOf(n, 36));
            EXPECT_EQ(r.OnButton->TagController, SendOf(n, 37));
            // The row names its output by the output's own name.
            const tChannel& out = *Console()->FindGroup(ctMatrixOutputs)->Items(n);
            ASSERT_NE(r.SendLabel->TagController, nullptr);
            EXPECT_EQ(r.SendLabel->TagController->Parent->Channel(), &out);
            EXPECT_EQ(r.SendLabel->Caption(), out.DataRec.Title.str());
            // Without the theatre flag a row has no delay.
            EXPECT_EQ(r.SendDelay, nullptr);
        }
        EXPECT_EQ(s.InputNumberLabel->Caption(), "01");
    }
}

TEST_F(MatrixInputStrip, ASendIsOpenAboveMinus150WithItsOnButtonOn) {
    Load(4);
    TMatrixInputChannelForm& s = Make();
    const tMatrixSendRow& r = s.Rows[1];
    struct tCase {
        float Level;
        float On;
        bool Open;
    } cases[] = {{-150.0f, 1, false}, {-149.9f, 1, true}, {-149.9f, 0, false}, {0.0f, 1, true}, {-150.0f, 0, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Level);
        SCOPED_TRACE(c.On);
        SendOf(1, 36)->SetFromSurfaceNow(false, c.Level);
        SendOf(1, 37)->SetFromSurfaceNow(false, c.On);
        Settle();
        EXPECT_EQ(r.SendReadout->Font().Color(), c.Open ? clWhite : clSilver);
        EXPECT_EQ(r.SendGain->GradColour(), c.Open ? TColor(0xB9FF1E) : TColor(0x808080));
        EXPECT_EQ(r.SendGain->SelectionColour(), TColor(0xB9FF1E));
        EXPECT_EQ(r.SendLabel->Font().Color(), c.Open ? clWhite : TColor(0x808080));
    }
}

TEST_F(MatrixInputStrip, TheatreRowsSwitchToTheDelaysPageAndShowMilliseconds) {
    Load(4, true);
    TMatrixInputChannelForm& s = Make();
    const tMatrixSendRow& r = s.Rows[2];
    ASSERT_NE(r.SendDelay, nullptr);
    EXPECT_EQ(r.SendDelay->TagController, SendOf(2, 8));
    EXPECT_EQ(r.DelaySwitch->TagController, SendOf(2, 7));
    EXPECT_FALSE(r.SendDelay->Visible());
    s.SwitchPage(true);
    for (const TControl* c : std::vector<const TControl*>{r.SendDelay, r.DelaySwitch, r.DelayReadout, r.DelayLabel})
        EXPECT_TRUE(c->Visible());
    for (const TControl* c : std::vector<const TControl*>{r.SendGain, r.OnButton, r.SendReadout, r.ReadoutdB})
        EXPECT_FALSE(c->Visible());
    EXPECT_TRUE(r.DelayLabel->Enabled());

    ConsoleMapGlobals().ConsoleRec.LCDoptions |= 0x20;
    SendOf(2, 7)->SetFromSurfaceNow(false, 1);
    SendOf(2, 8)->SetFromSurfaceNow(false, 0.0204f);
    Settle();
    EXPECT_EQ(r.DelayReadout->Caption(), "20");
    EXPECT_EQ(r.DelayReadoutLabel->Caption(), "mS");
    EXPECT_TRUE(r.DelayMeter->Visible());
    EXPECT_EQ(r.DelayReadout->Font().Color(), clWhite);
    EXPECT_EQ(r.SendDelay->GradColour(), TColor(0xEFCD0A));
    // Back on the sends page the switched-on delay keeps its label, disabled.
    s.SwitchPage(false);
    EXPECT_TRUE(r.SendGain->Visible());
    EXPECT_FALSE(r.SendDelay->Visible());
    EXPECT_TRUE(r.DelayLabel->Visible());
    EXPECT_FALSE(r.DelayLabel->Enabled());
    SendOf(2, 7)->SetFromSurfaceNow(false, 0);
    Settle();
    EXPECT_FALSE(r.DelayMeter->Visible());
    EXPECT_FALSE(r.DelayLabel->Visible());
    EXPECT_EQ(r.DelayReadout->Font().Color(), clSilver);
}

TEST_F(MatrixInputStrip, TouchedSendsFollowTheEncoderAndTheLastOneRemovedReleasesIt) {
    Load(4);
    TMatrixInputChannelForm& s = Make(1);
    TMatrixInputsForm& screen = *MatrixInputsForm();
    EXPECT_FALSE(MatrixSendsTouchTurnActive());
    TapRow(*s.Rows[0].SendGain);
    EXPECT_TRUE(NodeAssigned(1, 0));
    EXPECT_EQ(TouchTurner().ValueControl(), screen.TouchTurnRotary);
    EXPECT_TRUE(MatrixTouchTurnOwned());
    EXPECT_TRUE(MatrixSendsTouchTurnActive());
    EXPECT_EQ(s.Rows[0].SendGain->GlyphIndex(), 1);
    EXPECT_TRUE(screen.AssignClearButton->Enabled());

    TapRow(*s.Rows[2].SendGain);
    EXPECT_TRUE(NodeAssigned(1, 2));
    // Both assigned sends move with the encoder.
    const float before0 = SendOf(0, 36)->NextValue, before2 = SendOf(2, 36)->NextValue;
    // The encoder turns the screen's rotary as a surface turn does.
    screen.TouchTurnRotary->SetValue(127 + 5);
    screen.TouchTurnRotary->OnChange(screen.TouchTurnRotary);
    Settle();
    EXPECT_GT(SendOf(0, 36)->NextValue, before0);
    EXPECT_GT(SendOf(2, 36)->NextValue, before2);
    EXPECT_EQ(SendOf(1, 36)->NextValue, SendOf(3, 36)->NextValue);

    // A second touch takes a send out; the last one out frees the encoder.
    TapRow(*s.Rows[0].SendGain);
    EXPECT_FALSE(NodeAssigned(1, 0));
    EXPECT_EQ(s.Rows[0].SendGain->GlyphIndex(), 0);
    EXPECT_EQ(TouchTurner().ValueControl(), screen.TouchTurnRotary);
    TapRow(*s.Rows[2].SendGain);
    EXPECT_FALSE(AnyNodeAssigned());
    EXPECT_EQ(TouchTurner().ValueControl(), nullptr);
    EXPECT_FALSE(screen.AssignClearButton->Enabled());
}

TEST_F(MatrixInputStrip, WithSingleOnAnAssignedSendClearsTheOthersAndTheDelaysPageNamesDelays) {
    Load(4, true);
    TMatrixInputChannelForm& s = Make(0);
    TMatrixInputsForm& screen = *MatrixInputsForm();
    paneltest::Tap(screen, *screen.AssignSingleButton);
    paneltest::Tap(screen, *screen.DelaysPageButton);
    Settle();
    ASSERT_TRUE(screen.DelaysPage);
    ASSERT_NE(screen.AssignSingleButton->Value(), 0);
    SetNodeAssigned(3, 1, true);
    s.SwitchPage(true);
    TapRow(*s.Rows[1].SendDelay);
    EXPECT_FALSE(NodeAssigned(3, 1));
    EXPECT_TRUE(NodeAssigned(0, 1));
    EXPECT_EQ(TouchTurner().ValueControl(), screen.TouchTurnRotary);
    EXPECT_EQ(s.Rows[1].SendDelay->GlyphIndex(), 1);
}

TEST_F(MatrixInputStrip, AFreedEncoderGoesBackToTheAssignedSendsAndATouchKeepsItThere) {
    Load(4);
    TMatrixInputChannelForm& s = Make(0);
    TMatrixInputsForm& screen = *MatrixInputsForm();
    TapRow(*s.Rows[3].SendGain);
    ASSERT_TRUE(MatrixTouchTurnOwned());
    // Let go elsewhere, the encoder returns to the screen while sends are assigned.
    TouchTurner().Release(nullptr);
    EXPECT_EQ(TouchTurner().ValueControl(), screen.TouchTurnRotary);
    EXPECT_EQ(s.Rows[3].SendGain->GlyphIndex(), 1);
    // A touch on the strip's name opens its setup panel on the screen and leaves the set and
    // the encoder as they are.
    paneltest::TapAt(s, 20, 8);
    Settle();
    auto* panel = dynamic_cast<TChannelForm*>(ChannelFormGlobals().Screens[0].SetupForm);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Channel, s.Channel);
    EXPECT_EQ(TouchTurner().ValueControl(), screen.TouchTurnRotary);
    EXPECT_TRUE(NodeAssigned(0, 3));
    panel->Close();
    MainThreadQueue().Drain();
    // Nothing assigned: a freed encoder stays free.
    TapRow(*s.Rows[3].SendGain);
    EXPECT_FALSE(MatrixSendsTouchTurnActive());
    EXPECT_EQ(TouchTurner().ValueControl(), nullptr);
}

// The screen's strips with the master unit of a surface emulator on 127.0.0.1 (port 0), whose
// touch-turn encoder the assigned sends follow.
class MatrixInputEncoder : public MatrixInputStrip {
protected:
    void Connect() {
        ASSERT_TRUE(Unit.Connect());
        Desk = &AddSurface(std::make_unique<tSurface>(1, true));
        Desk->AYTTimerCount = 100000;   // no keep-alive in between
        Unit.Drain();
    }
    void TearDown() override {
        MatrixInputStrip::TearDown();
        Surfaces().clear();
        Unit.Disconnect();
    }
    // The unit's touch-turn encoder turned by Steps.
    void Turn(int32_t Steps) {
        const auto v = static_cast<uint8_t>(Steps);
        char frame[32];
        std::snprintf(frame, sizeof frame, "04 37 46 %02x %02x", v, (0x04 + 0x37 + 0x46 + v) & 0xFF);
        Unit.UnitSends(*Desk, frame);
        Settle();
    }
    // The unit's encoder key pressed and let go.
    void Press() {
        Unit.UnitSends(*Desk, "04 35 86 01 c0");
        Unit.UnitSends(*Desk, "04 35 86 00 bf");
        Settle();
    }
    // A finger on a send where the screen shows it.
    void TapOnScreen(const TControl& C) {
        TMatrixInputsForm& screen = *MatrixInputsForm();
        const TControl& frame = *C.Parent();
        const TControl& strip = *frame.Parent();
        paneltest::TapAt(screen, strip.Left() + frame.Left() + C.Left() + C.Width() / 2,
                         strip.Top() + frame.Top() + C.Top() + C.Height() / 2);
        Settle();
    }
    static std::string TextHex(const std::string& Text) { return ToHex(std::vector<uint8_t>(Text.begin(), Text.end())); }
    testsupport::tSurfaceEmulator Unit;
    tSurface* Desk = nullptr;
};

TEST_F(MatrixInputEncoder, TheAssignedSendsFollowTheUnitsEncoderAndTheLastOneTakenOutLetsItGo) {
    Load(4);
    Connect();
    TMatrixInputsForm& screen = *MatrixInputsForm();
    TMatrixInputChannelForm& s = Make(1);
    tController& level0 = *SendOf(0, 36);
    tController& level2 = *SendOf(2, 36);
    tController& level3 = *SendOf(3, 36);
    for (tController* k : {&level0, &level2, &level3}) k->SetFromSurfaceNow(false, -20);
    Settle();
    // Two sends of input 2 touched on the screen: the encoder serves the screen and the unit
    // shows what it turns.
    TapOnScreen(*s.Rows[0].SendGain);
    TapOnScreen(*s.Rows[2].SendGain);
    ASSERT_TRUE(NodeAssigned(1, 0));
    ASSERT_TRUE(NodeAssigned(1, 2));
    EXPECT_EQ(TouchTurner().ValueControl(), screen.TouchTurnRotary);
    const std::string shown = Unit.ReadAll();
    for (const char* text : {"MATRIX", "SEND", "ON/OFF", "LEVELS"}) EXPECT_NE(shown.find(TextHex(text)), std::string::npos) << text;
    EXPECT_EQ(s.Rows[0].SendGain->GlyphIndex(), 1);
    EXPECT_EQ(s.Rows[2].SendGain->GlyphIndex(), 1);
    EXPECT_EQ(s.Rows[3].SendGain->GlyphIndex(), 0);

    struct tStep {
        int32_t Turn;
    } const steps[] = {{5}, {-2}, {1}};
    for (const tStep& t : steps) {
        SCOPED_TRACE(t.Turn);
        const int32_t at0 = level0.ResponseLUTIndex(true, level0.NextValue);
        const int32_t at2 = level2.ResponseLUTIndex(true, level2.NextValue);
        const float before3 = level3.NextValue;
        Turn(t.Turn);
        EXPECT_EQ(level0.OutputValue, (*level0.CurrentResponseLUT)[static_cast<size_t>(at0 + t.Turn)]);
        EXPECT_EQ(level2.OutputValue, (*level2.CurrentResponseLUT)[static_cast<size_t>(at2 + t.Turn)]);
        EXPECT_EQ(level3.NextValue, before3);
        // The strip's knob (to its own steps) and readout show the new level.
        EXPECT_NEAR(s.Rows[2].SendGain->CurveValue(), level2.OutputValue, 0.5f);
        EXPECT_EQ(s.Rows[2].SendReadout->Caption(), GetStringValue(level2, false, level2.OutputValue).str());
    }

    // The unit's encoder key switches both assigned sends on, and again off.
    for (float on : {1.0f, 0.0f}) {
        SCOPED_TRACE(on);
        Press();
        EXPECT_EQ(SendOf(0, 37)->OutputValue, on);
        EXPECT_EQ(SendOf(2, 37)->OutputValue, on);
        EXPECT_EQ(SendOf(3, 37)->OutputValue, 0);
        EXPECT_EQ(s.Rows[2].SendReadout->Font().Color(), on != 0 ? clWhite : clSilver);
    }

    // Taken out one by one: the last one out lets the encoder go, and turning it changes no send.
    TapOnScreen(*s.Rows[0].SendGain);
    EXPECT_EQ(TouchTurner().ValueControl(), screen.TouchTurnRotary);
    EXPECT_EQ(s.Rows[0].SendGain->GlyphIndex(), 0);
    TapOnScreen(*s.Rows[2].SendGain);
    EXPECT_FALSE(AnyNodeAssigned());
    EXPECT_EQ(TouchTurner().ValueControl(), nullptr);
    EXPECT_EQ(s.Rows[2].SendGain->GlyphIndex(), 0);
    const float left0 = level0.NextValue, left2 = level2.NextValue;
    Turn(3);
    Press();
    EXPECT_EQ(level0.NextValue, left0);
    EXPECT_EQ(level2.NextValue, left2);
    EXPECT_EQ(SendOf(2, 37)->OutputValue, 0);
}

TEST_F(MatrixInputStrip, PicturesOfBothPages) {
    Load(4, true);
    TMatrixInputChannelForm& s = Make(0);
    ConsoleMapGlobals().ConsoleRec.LCDoptions |= 0x20;
    // Send 1 open, send 2 delayed, send 3 touched onto the encoder.
    SendOf(1, 36)->SetFromSurfaceNow(false, -10);
    SendOf(1, 37)->SetFromSurfaceNow(false, 1);
    SendOf(2, 7)->SetFromSurfaceNow(false, 1);
    SendOf(2, 8)->SetFromSurfaceNow(false, 0.5f);
    Settle();
    TapRow(*s.Rows[3].SendGain);
    struct tCase {
        bool Delays;
        const char* File;
    } cases[] = {{false, "MatrixInputStripSends.png"}, {true, "MatrixInputStripDelays.png"}};
    TWinControl* screen = s.Parent();
    const TRect placed = s.BoundsRect();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.File);
        s.SwitchPage(c.Delays);
        // On its own at the desktop's top left, as the strip pictures are taken.
        s.SetParent(nullptr);
        s.SetBounds(0, 0, s.Width(), s.Height());
        s.Show();
        s.Invalidate();
        s.PaintNow();
        const TBitmap32 picture = s.Snapshot();
        testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + c.File,
                                            picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
    }
    s.SetParent(screen);
    s.SetBounds(placed.Left, placed.Top, placed.Width(), placed.Height());
}

} // namespace

} // namespace zx::test_MatrixInputChannelTest
