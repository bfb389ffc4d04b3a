// The channel panel of generic OSC channel control, opened by an input strip of a surface's
// screen as the program opens it, with the surface emulator: its controls bound to the
// external module and on row 1 of strips 5 to 12, their names from the soft commands, the
// external channel number typed, the joystick dragged, the surface LCD texts and its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>
#include <cctype>
#include <string>

#include "channel_forms/forms/ExternalFrame.h"
#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/MeyerExternalFrame.h"
#include "external/SoftCommands.h"
#include "external/forms/ChannelExternal.h"
#include "external/forms/ExternalObjectControls.h"
#include "external/forms/OSCExpanded.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/FormCalls.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "ui/KeyPad.h"
#include "ui/Sliders32.h"
#include "platform/Timers.h"

namespace zx::test_ChannelExternalPanelTest {

namespace {

using namespace zx::stripformstest;

constexpr uint8_t kExternal = 19;

class ChannelExternalPanel : public StripForms {
protected:
    void SetUp() override {
        StripForms::SetUp();
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
        Strip1 = BankStripForm(BankA, 1);
        ASSERT_NE(Strip1, nullptr);
        Input = Console()->FindChannelID(0x0100);
        ASSERT_NE(Input, nullptr);
        Input->DataRec.ExternalControllers = 1;
        ASSERT_NE(Ext(10), nullptr);
    }
    void TearDown() override {
        if (TTouchForm* panel = ChannelFormGlobals().Screens[1].ExternalForm) panel->Close();
        Flush();
        StripForms::TearDown();
    }
    static void Flush() {
        Settle();
        MainThreadQueue().Drain();
        ProcessInputQueue();
    }
    tController* Ext(uint8_t Parameter) const { return Input->FindController(kExternal, 0, Parameter); }
    TChannelExternalForm& Open() {
        Strip1->DisplayExternalForm();
        Flush();
        auto* f = dynamic_cast<TChannelExternalForm*>(ChannelFormGlobals().Screens[1].ExternalForm);
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // A window on its own at the screen's top left, so that touches reach it.
    static void OnItsOwn(TForm& F) {
        F.SetParent(nullptr);
        F.SetBounds(0, 0, F.Width(), F.Height());
        F.Show();
    }
    // Touches the label, types the text into its editor and ends with the return key.
    static void Type(TForm& F, tPXLabel32& Label, const std::string& Text) {
        paneltest::Tap(F, Label);
        Flush();
        ASSERT_NE(Label.Editor, nullptr);
        tPXEdit32& editor = *Label.Editor;
        for (int i = 0; i < 8; ++i) SimulateKey(editor, VK_BACK);
        for (char ch : Text) SimulateKey(editor, static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(ch))), ch);
        SimulateKey(editor, VK_RETURN, '\r');
        Flush();
        // The keypad that came with the editor goes on its timer.
        for (int tick = 0; tick < 8 && !KeyPadGlobals().KeyPads.empty(); ++tick) {
            for (TKeyPadForm* pad : std::vector<TKeyPadForm*>(KeyPadGlobals().KeyPads))
                if (std::find(KeyPadGlobals().KeyPads.begin(), KeyPadGlobals().KeyPads.end(), pad) !=
                    KeyPadGlobals().KeyPads.end())
                    pad->RepeatTimer->Fire();
            MainThreadQueue().Drain();
        }
    }
    static void Program(uint8_t Parameter, const std::string& Name, float Min, float Max) {
        tControlID id;
        id.Parameter = Parameter;
        id.Module = kExternal;
        id.ChannelType = ctInputs;
        SoftCommandList().UpdateCommand(id, Name, 0, Parameter % 2 == 0 ? 1 : 0, "", "", Min, Max, Min, true, false);
    }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
    TChannelForm* Strip1 = nullptr;
    tChannel* Input = nullptr;
};

} // namespace

// Opened for generic OSC, the panel binds knobs and buttons A-H to the external module and
// gives them row 1 of strips 5 to 12; the LCD names them by letter, each rotary's button is the
// button of its letter.
TEST_F(ChannelExternalPanel, TheStripOpensThePanelOnTheExternalModule) {
    TChannelExternalForm& f = Open();
    EXPECT_EQ(f.Channel, Input);
    EXPECT_TRUE(f.Visible());
    ASSERT_NE(f.OSCJoystick, nullptr);
    EXPECT_EQ(f.OSCJoystick->Name(), "OSCExternalJoystick");
    for (size_t i = 0; i < TChannelExternalForm::Controls; ++i) {
        SCOPED_TRACE(i);
        const auto rotary = static_cast<uint8_t>(10 + 2 * i);
        EXPECT_EQ(TChannelForm::BoundController(f.Knobs[i]), Ext(rotary));
        EXPECT_EQ(TChannelForm::BoundController(f.Buttons[i]), Ext(static_cast<uint8_t>(rotary + 1)));
        const auto strip = static_cast<int32_t>(5 + i);
        EXPECT_EQ(Section().GetChannelRotary(1, strip)->Bound<TControl>(), f.Knobs[i]);
        EXPECT_EQ(Section().GetChannelSwitch(1, strip)->Indicator(), f.Buttons[i]);
        EXPECT_EQ(f.GetAssociatedButton(ExternalHeader(rotary)), f.Buttons[i]);
    }
    const struct {
        uint32_t Parameter;
        const char* Line;
    } lcd[] = {{10, "ROTARY A"}, {13, "BUTTON B"}, {24, "ROTARY H"}, {25, "BUTTON H"}};
    for (const auto& c : lcd) {
        std::array<std::string, 3> texts;
        uint32_t colour = 1;
        f.GetControllerLCDText(ExternalHeader(c.Parameter), texts, colour);
        EXPECT_EQ(texts[0], "EXTERNAL");
        EXPECT_EQ(texts[1], c.Line);
    }
    f.Close();
    Flush();
    EXPECT_EQ(ChannelFormGlobals().Screens[1].ExternalForm, nullptr);
    EXPECT_EQ(Section().GetChannelRotary(1, 5)->Bound<TControl>(), nullptr);
}

// The rotaries and buttons take their commands' names; a rotary ranging other than 0 to 1
// drops its "%".
TEST_F(ChannelExternalPanel, TheControlsAreNamedByTheirCommands) {
    TChannelExternalForm& f = Open();
    EXPECT_EQ(f.KnobLabels[1]->Caption(), "");
    EXPECT_EQ(f.UnitLabels[1]->Caption(), "%");
    Program(10, "Pan", 0, 1);
    Program(12, "Depth", 0, 127);
    Program(15, "Mute", 0, 1);
    RefreshExternalChannelPanels();
    EXPECT_EQ(f.KnobLabels[0]->Caption(), "Pan");
    EXPECT_EQ(f.UnitLabels[0]->Caption(), "%");
    EXPECT_EQ(f.KnobLabels[1]->Caption(), "Depth");
    EXPECT_EQ(f.UnitLabels[1]->Caption(), "");
    EXPECT_EQ(f.Buttons[2]->Caption(), "Mute");
    EXPECT_EQ(f.Buttons[0]->Caption(), "");
}

// A command programmed on another console arrives as the data of network command 560/1: the
// command changes and the open panel shows its new name; a block for a soft channel the console
// lacks changes nothing.
TEST_F(ChannelExternalPanel, ACommandFromAnotherConsoleRenamesTheOpenPanelsControl) {
    TChannelExternalForm& f = Open();
    Program(12, "Depth", 0, 127);
    tControlID id;
    id.Parameter = 12;
    id.Module = kExternal;
    id.ChannelType = ctInputs;
    const std::vector<uint8_t> block = SoftCommandBlock(*SoftCommandList().FindCommand(id));
    Program(12, "Other", 0, 127);
    RefreshExternalChannelPanels();
    ASSERT_EQ(f.KnobLabels[1]->Caption(), "Other");
    CommandList().ExecuteText(SoftCommandSection, SoftChannelProgramCommand, 0, std::string(block.begin(), block.end()),
                              false);
    EXPECT_EQ(SoftCommandList().FindCommand(id)->Name.str(), "Depth");
    EXPECT_EQ(f.KnobLabels[1]->Caption(), "Depth");

    tControlID soft = id;
    soft.ChannelType = ctSoftChannels;
    soft.Channel = 200;
    std::vector<uint8_t> foreign = block;
    const auto bytes = soft.ToBytes();
    std::copy(bytes.begin(), bytes.end(), foreign.begin());
    CommandList().ExecuteText(SoftCommandSection, SoftChannelProgramCommand, 0,
                              std::string(foreign.begin(), foreign.end()), false);
    EXPECT_EQ(SoftCommandList().FindCommand(soft), nullptr);
}

// The external channel number is typed: clamped to 128, ignored when it is no number, shown
// empty for 0. The joystick drives rotaries A and B (B upside down).
TEST_F(ChannelExternalPanel, TheChannelNumberIsTypedAndTheJoystickDrivesAAndB) {
    TChannelExternalForm& f = Open();
    OnItsOwn(f);
    const struct {
        const char* Typed;
        float Value;
        const char* Shown;
    } cases[] = {{"200", 128, "128"}, {"x", 128, "128"}, {"7", 7, "7"}, {"0", 0, ""}};
    // Each change restarts the surface form's armed countdown.
    Surface->CountdownArmed = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Surface->Countdown = 3;
        Type(f, *f.ExternalChannelNumberLabel, c.Typed);
        EXPECT_EQ(Ext(5)->NextValue, c.Value);
        EXPECT_EQ(f.ExternalChannelNumberLabel->Caption(), c.Shown);
        EXPECT_EQ(Surface->Countdown, 10);
    }

    // The joystick (moved on the expanded view) sends X to rotary A and Y upside down to B.
    tOSCJoystick& pad = *f.OSCJoystick;
    pad.SetPosition(200, 60);
    Surface->Countdown = 3;
    pad.Change();
    EXPECT_EQ(Surface->Countdown, 10);
    Surface->CountdownArmed = false;
    EXPECT_EQ(f.Knobs[1]->Value(), 195);
    Flush();
    EXPECT_FLOAT_EQ(Ext(10)->NextValue, f.Knobs[0]->FindCurveValue(200));
    EXPECT_FLOAT_EQ(Ext(12)->NextValue, f.Knobs[1]->FindCurveValue(195));
}

// A touch on the panel's joystick opens the large view just above it; the view's joystick moves
// rotaries A and B; "REL" makes every view's joystick follow the finger's travel; the view
// closes with the panel and comes back with the screen's next panel.
TEST_F(ChannelExternalPanel, TheJoystickOpensTheLargeView) {
    TChannelExternalForm& f = Open();
    const TControl& small = *f.OSCJoystick;
    const TPoint at = f.ScreenToClient(small.ClientToScreen({small.Width() / 2, small.Height() / 2}));
    paneltest::TapAt(f, at.X, at.Y);
    Flush();
    TOSCExpandedForm* view = f.OSCExpandedForm;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Left(), f.Left());
    EXPECT_EQ(view->Top() + view->Height(), f.Top());
    EXPECT_EQ(view->Channel, Input);
    ASSERT_NE(view->OSCJoystick, nullptr);
    EXPECT_EQ(view->OSCJoystick->Name(), "OSCExpandedJoystick");
    EXPECT_EQ(view->OSCWidthSlider->Name(), "OSCExpandedWidthSlider");
    EXPECT_EQ(TChannelForm::BoundController(view->OSCWidthSlider), Ext(14));
    EXPECT_FALSE(view->OSCRightWidthSlider->Visible());

    OnItsOwn(*view);
    tOSCJoystick& pad = *view->OSCJoystick;
    // The view's joystick moved sends X to rotary A and Y upside down to B.
    pad.SetPosition(180, 40);
    pad.Change();
    Flush();
    EXPECT_FLOAT_EQ(Ext(10)->NextValue, pad.FindCurveValue(180));
    EXPECT_FLOAT_EQ(Ext(12)->NextValue, view->ExtJoystickFBSlider->FindCurveValue(215));

    paneltest::Tap(*view, *view->RelButton);
    Flush();
    EXPECT_FALSE(OSCAbsolutePositioning());
    EXPECT_FALSE(pad.AbsolutePosition);
    EXPECT_EQ(view->RelButton->Value(), 1);
    EXPECT_EQ(view->AbsButton->Value(), 0);

    f.Close();
    Flush();
    EXPECT_EQ(ChannelFormGlobals().Screens[1].ExternalForm, nullptr);
    TChannelExternalForm& again = Open();
    ASSERT_NE(again.OSCExpandedForm, nullptr);
    EXPECT_FALSE(again.OSCExpandedForm->OSCJoystick->AbsolutePosition);
    again.OSCExpandedForm->Close();
    Flush();
    EXPECT_FALSE(OSCViewOpenFlags()[1]);
    OSCAbsolutePositioning() = true;
}

// A Spacemap report about the strip's input reaches the strip's Meyer frame.
TEST_F(ChannelExternalPanel, ASpacemapReportReachesTheStripsMeyerFrame) {
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1 << 6;
    Input->DataRec.ExternalControllers = 1 | (1 << 6);
    FormCalls().ShowExternalFrames(*Input, true);
    Flush();
    auto* strip = dynamic_cast<TInputChannelForm*>(Strip1);
    ASSERT_NE(strip, nullptr);
    auto* meyer = dynamic_cast<TMeyerExternalFrame*>(strip->ExternalFrame);
    ASSERT_NE(meyer, nullptr);
    CommandList().ExecuteText(1080, 25, Input->DataRec.nLogicalChannel, "orbit", false);
    CommandList().ExecuteText(1080, 21, Input->DataRec.nLogicalChannel, "Play", false);
    EXPECT_EQ(meyer->TrajectoryStatus->Caption(), "Play");
    Input->DataRec.ExternalControllers = 1;
    FormCalls().ShowExternalFrames(*Input, false);
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
    Flush();
}

TEST_F(ChannelExternalPanel, ThePicture) {
    Program(10, "Pan", 0, 1);
    Program(12, "Depth", 0, 127);
    Program(11, "Mute", 0, 1);
    TChannelExternalForm& f = Open();
    OnItsOwn(f);
    f.Invalidate();
    f.PaintNow();
    const TBitmap32 picture = f.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExternalPicturesFolder() + "ChannelExternalPanel.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXTERNAL_PICTURES");
}

} // namespace zx::test_ChannelExternalPanelTest
