// The L-ISA source panel opened by a bank strip through the program's opener on a loaded
// session: the mouse on its joystick moves the external module's pan and distance, its knobs
// follow and ring the joystick, row 1 of strips 8 to 12 carries the knobs, the LCD texts, and
// the "L-ISA groups" key opens the groups list above it where a finger picks a group for the
// processor; its picture.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "external/CueRelayCalls.h"
#include "external/LISAGroups.h"
#include "external/forms/ChannelExternalLISA.h"
#include "external/forms/ExternalObjectControls.h"
#include "external/forms/LISAExpanded.h"
#include "external/forms/LISAGroupExpanded.h"
#include "external/forms/LISAGroupsForm.h"
#include "foundation/ConsoleMap.h"
#include "platform/MainThread.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "ui/Sliders32.h"

namespace zx::test_ChannelExternalLISATest {

namespace {

using namespace zx::dynamicsformstest;

constexpr uint8_t kExternal = 19, kLISABit = 1u << 2;

class LISAPanel : public DynamicsForms {
protected:
    void SetUp() override {
        DynamicsForms::SetUp();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = kLISABit;
        Input->DataRec.ExternalControllers = 1 | kLISABit;
        ASSERT_NE(Ext(10), nullptr);
    }
    void TearDown() override {
        if (TTouchForm* panel = ChannelFormGlobals().Screens[1].ExternalForm) panel->Close();
        Flush();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        DynamicsForms::TearDown();
    }
    static void Flush() {
        Settle();
        MainThreadQueue().Drain();
        ProcessInputQueue();
    }
    tController* Ext(uint8_t Parameter) const { return Input->FindController(kExternal, 0, Parameter); }
    TChannelExternalLISAForm* OpenPanel() {
        Strip1->DisplayExternalForm();
        Settle();
        return dynamic_cast<TChannelExternalLISAForm*>(ChannelFormGlobals().Screens[1].ExternalForm);
    }
    static void OnItsOwn(TForm& F) {
        F.SetParent(nullptr);
        F.SetBounds(0, 0, F.Width(), F.Height());
        F.Show();
    }
    // The mouse pressed at (X, Y) of the control, moved by (DX, DY) in steps, and let go.
    static void MouseDrag(TForm& F, const TControl& C, int32_t X, int32_t Y, int32_t DX, int32_t DY) {
        const int32_t x = C.Left() + X, y = C.Top() + Y;
        SimulateMouse(F, TMouseAction::Down, mbLeft, x, y);
        for (int32_t i = 1; i <= 4; ++i)
            SimulateMouse(F, TMouseAction::Move, mbLeft, x + DX * i / 4, y + DY * i / 4, ssLeft);
        SimulateMouse(F, TMouseAction::Up, mbLeft, x + DX, y + DY);
        Flush();
    }
};

TEST_F(LISAPanel, TheJoystickAndKnobsMoveTheExternalModule) {
    TChannelExternalLISAForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->nWS, 1);
    EXPECT_EQ(f->ClientWidth(), TChannelExternalLISAForm::DesignedClientWidth);
    ASSERT_NE(f->LISAJoystick, nullptr);
    EXPECT_EQ(f->LISAJoystick->Name(), "LISAExternalJoystick");
    EXPECT_EQ(f->LISASmlJoystick, f->LISAJoystick);
    EXPECT_EQ(f->LISAJoystick->TagController, Ext(10));
    EXPECT_EQ(f->DistanceKnob->TagController, Ext(12));
    EXPECT_EQ(f->SubLevelKnob->MarkColour, clBlack);
    OnItsOwn(*f);
    tLISAJoystick& j = *f->LISAJoystick;
    const float pan = Ext(10)->NextValue, distance = Ext(12)->NextValue;
    MouseDrag(*f, j, (j.rKnob.Left + j.rKnob.Right) / 2, (j.rKnob.Top + j.rKnob.Bottom) / 2, 12, -10);
    EXPECT_NE(Ext(10)->NextValue, pan);
    EXPECT_NE(Ext(12)->NextValue, distance);
    EXPECT_FLOAT_EQ(Ext(10)->NextValue, j.CurveValue());
    EXPECT_EQ(f->DistanceKnob->Value(), 255 - j.ValueFB());
    EXPECT_FLOAT_EQ(Ext(12)->NextValue, f->DistanceKnob->CurveValue());
    // The other way: the distance knob moves the joystick, the aux send rings it.
    f->DistanceKnob->SetValue(40);
    EXPECT_EQ(j.ValueFB(), 215);
    f->SubLevelKnob->SetValue(170);
    EXPECT_EQ(j.LeftSubLevel(), 170);
    // Row 1: strip 7 cleared, 8 to 12 pan, width, distance, elevation, aux send.
    f->AssignModuleControllers(1);
    const std::array<tIndicator32*, 5> knobs{f->PanKnob, f->WidthKnob, f->DistanceKnob, f->ElevationKnob,
                                             f->SubLevelKnob};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Section().GetChannelRotary(1, 8 + i)->BoundComponent(), knobs[size_t(i)]);
    EXPECT_EQ(Section().GetChannelRotary(1, 7)->BoundComponent(), nullptr);
    // The LCD texts.
    const struct {
        uint32_t Parameter;
        const char* Second;
        const char* Third;
    } lcd[] = {{10, "PAN", ""},      {22, "DISTANCE", ""},  {14, "WIDTH", ""},
               {26, "ELEVATION", ""}, {18, "AUX SEND", ""}, {30, "PAN SPREAD", "STEREO LINK"}};
    for (const auto& l : lcd) {
        std::array<std::string, 3> texts;
        uint32_t colour = 1;
        f->GetControllerLCDText(l.Parameter | 19u << 8, texts, colour);
        EXPECT_EQ(texts[0], "L-ISA");
        EXPECT_EQ(texts[1], l.Second);
        EXPECT_EQ(texts[2], l.Third);
    }
    f->Invalidate();
    f->PaintNow();
    const TBitmap32 picture = f->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExternalPicturesFolder() + "ChannelExternalLISAForm.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXTERNAL_PICTURES");
}

TEST_F(LISAPanel, TheGroupsKeyOpensTheListWhereAFingerPicksAGroup) {
    TChannelExternalLISAForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    CommandList().Execute(LISASection, lisaGroupFlag, 3, 1, false);
    CommandList().ExecuteText(LISASection, lisaGroupName, 3, "Strings", false);
    CommandList().Execute(LISASection, lisaGroupSelected, 3, 0, false);
    paneltest::Tap(*f, *f->LISAGroupsButton);
    Flush();
    TLISAGroupsForm* list = f->LISAGroupsForm;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Left() + list->Width(), 1440);
    EXPECT_EQ(list->Top() + list->Height(), f->Top());
    // The processor's selection is marked.
    EXPECT_EQ(list->GroupIndex, 2);
    EXPECT_EQ(list->GroupButtons[2]->Caption(), "Strings");
    // A finger releases it: no group; again: group 3 for the processor.
    OnItsOwn(*list);
    paneltest::Tap(*list, *list->GroupButtons[2]);
    Flush();
    EXPECT_EQ(list->GroupIndex, -1);
    paneltest::Tap(*list, *list->GroupButtons[2]);
    Flush();
    EXPECT_EQ(LISAGroups().SelectedGroup, 2);
    // A second press of the key closes the list.
    paneltest::Tap(*f, *f->LISAGroupsButton);
    Flush();
    EXPECT_EQ(f->LISAGroupsForm, nullptr);
}

// The processor selects the strip's input: the strip is assigned as if it were touched (its channel
// the last assigned input); an input no strip shows changes nothing.
TEST_F(LISAPanel, AProcessorsSourceSelectionAssignsTheStripShowingIt) {
    tConsole& console = *Console();
    tChannel* other = console.FindChannel(ctInputs, 2);
    ASSERT_NE(other, nullptr);
    console.LastInputChannelAssigned = other;
    CommandList().Execute(LISASection, lisaSourceSelected, 999, 0, false);
    Flush();
    EXPECT_EQ(console.LastInputChannelAssigned, other);
    CommandList().Execute(LISASection, lisaSourceSelected, Input->DataRec.nLogicalChannel, 0, false);
    Flush();
    EXPECT_EQ(console.LastInputChannelAssigned, Input);
    EXPECT_EQ(LISAGroups().SelectedGroup, -1);
    EXPECT_FALSE(LISAGroups().SourceFromProcessor);
}

// A group chosen in the list opens the group panel over the source panel with the group's name
// and ranges; a turn of its pan knob sends the processor each step's offset (4 steps of 5: 5/128
// each, the float 0x3d200000) and the knob is back at its centre; its close key closes it and
// the list.
TEST_F(LISAPanel, TheGroupPanelMovesTheChosenGroupByOffsets) {
    externaltest::tStandIns standins;
    standins.Put("CueRelay", "1.0.0.2232");
    CheckCueRelayPresent();
    TChannelExternalLISAForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    CommandList().Execute(LISASection, lisaGroupFlag, 3, 1, false);
    CommandList().ExecuteText(LISASection, lisaGroupName, 3, "Strings", false);
    CommandList().Execute(LISASection, lisaPanRange, 0, std::bit_cast<int32_t>(0.2f), false);
    CommandList().Execute(LISASection, lisaPanRange, 1, std::bit_cast<int32_t>(0.6f), false);
    f->DisplayLISAGroups();
    ASSERT_NE(f->LISAGroupsForm, nullptr);
    OnItsOwn(*f->LISAGroupsForm);
    standins.Clear("CueRelay");
    paneltest::Tap(*f->LISAGroupsForm, *f->LISAGroupsForm->GroupButtons[2]);
    Flush();
    EXPECT_EQ(standins.Calls("CueRelay"), "WriteCommandFromConsole 03 00 00 2e 04 206 2 00000000 \"\" 0\n");
    TChannelExternalLISAGroupForm* g = f->LISAGroupForm;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->TitleLabel1->Caption(), "Group Control");
    EXPECT_EQ(g->Left(), f->Left());
    EXPECT_EQ(g->Top(), f->Top());
    EXPECT_EQ(g->Height(), f->Height());
    EXPECT_EQ(g->Group, 2);
    EXPECT_EQ(g->LISAChannelLabel->Caption(), "Strings");
    ASSERT_NE(g->LISAGroupJoystick, nullptr);
    EXPECT_EQ(g->LISAGroupJoystick->Name(), "LISAGroupExternalJoystick");
    EXPECT_FALSE(g->LISAGroupJoystick->Enabled());
    EXPECT_EQ(g->LISAGroupJoystick->PanLimit(0), g->LISAGroupJoystick->GetCurveValueIndex(0.2f));
    // A range arriving now reaches the panel's joystick.
    CommandList().Execute(LISASection, lisaPanRange, 1, std::bit_cast<int32_t>(0.9f), false);
    EXPECT_EQ(g->LISAGroupJoystick->PanLimit(1), g->LISAGroupJoystick->GetCurveValueIndex(0.9f));
    // The pan knob, turned up by the mouse in four steps of five pixels.
    OnItsOwn(*g);
    standins.Clear("CueRelay");
    MouseDrag(*g, *g->PanKnob, 20, 20, 0, -20);
    EXPECT_EQ(standins.Calls("CueRelay"),
              "WriteCommandFromConsole 0a 00 00 2e 04 206 2 0000203d \"\" 0\n"
              "WriteCommandFromConsole 0a 00 00 2e 04 206 2 0000203d \"\" 0\n"
              "WriteCommandFromConsole 0a 00 00 2e 04 206 2 0000203d \"\" 0\n"
              "WriteCommandFromConsole 0a 00 00 2e 04 206 2 0000203d \"\" 0\n");
    EXPECT_EQ(g->PanKnob->Value(), 127);
    // The group's expanded view opens above it with the group's ranges.
    g->DisplayExpandedForm();
    ASSERT_NE(g->GroupExpandedForm, nullptr);
    EXPECT_EQ(g->GroupExpandedForm->GroupIndex, 2);
    EXPECT_EQ(g->GroupExpandedForm->Top() + g->GroupExpandedForm->Height(), g->Top());
    EXPECT_EQ(g->GroupExpandedForm->LISAGroupJoystick->PanLimit(1),
              g->GroupExpandedForm->LISAGroupJoystick->GetCurveValueIndex(0.9f));
    // The close key closes the group panel, its view and the list.
    paneltest::Tap(*g, *g->CloseButton);
    Flush();
    EXPECT_EQ(f->LISAGroupForm, nullptr);
    EXPECT_EQ(f->LISAGroupsForm, nullptr);
}

// A finger on the panel's joystick opens the expanded view just above it; its joystick moves
// the external module; ABS and REL set one mode for every view; a second touch closes it, and
// the screen's next panel opens it again while it was open.
TEST_F(LISAPanel, TheJoystickOpensTheExpandedViewAboveThePanel) {
    TChannelExternalLISAForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    paneltest::Tap(*f, *f->LISAJoystick);
    Flush();
    TLISAExpandedForm* v = f->LISAExpandedForm;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Top() + v->Height(), f->Top());
    EXPECT_EQ(v->Left(), f->Left());
    EXPECT_TRUE(LISAExpandedOpenFlags()[1]);
    tLISAJoystick& j = *v->LISAExpandedJoystick;
    EXPECT_EQ(j.Name(), "LISAExpandedJoystick");
    EXPECT_EQ(j.Mark1Pos, 16);
    EXPECT_EQ(j.Mark2Pos, 21);
    EXPECT_EQ(j.MarkColour, 0xC17100u);
    EXPECT_EQ(j.TagController, Ext(10));
    EXPECT_TRUE(j.AbsolutePosition);
    EXPECT_EQ(v->WidthSlider->Height(), TLISAExpandedForm::MonoBar);
    EXPECT_FALSE(v->RightWidthSlider->Visible());
    // The mouse takes the knob and moves it to where it goes.
    OnItsOwn(*v);
    const float pan = Ext(10)->NextValue;
    MouseDrag(*v, j, (j.rKnob.Left + j.rKnob.Right) / 2, (j.rKnob.Top + j.rKnob.Bottom) / 2, 30, -20);
    EXPECT_NE(Ext(10)->NextValue, pan);
    EXPECT_FLOAT_EQ(Ext(10)->NextValue, j.CurveValue());
    EXPECT_EQ(v->DistanceSlider->Value(), 255 - j.ValueFB());
    EXPECT_FLOAT_EQ(Ext(12)->NextValue, v->DistanceSlider->CurveValue());
    paneltest::Tap(*v, *v->RelButton);
    Flush();
    EXPECT_FALSE(LISAGroups().AbsolutePosition);
    EXPECT_FALSE(j.AbsolutePosition);
    EXPECT_EQ(v->AbsButton->Value(), 0);
    // Stereo: bars 11 high and wide, the right ones shown, captions L and R.
    v->SetStereoMode(2);
    EXPECT_EQ(v->WidthSlider->Height(), TLISAExpandedForm::StereoBar);
    EXPECT_EQ(v->ElevationSlider->Width(), TLISAExpandedForm::StereoBar);
    EXPECT_TRUE(v->RightWidthSlider->Visible());
    EXPECT_EQ(v->WidthSlider->Caption(), "L");
    EXPECT_EQ(v->RightWidthSlider->Caption(), "R");
    EXPECT_EQ(v->RightWidthSlider->MessageHeader, v->WidthSlider->MessageHeader + 10);
    v->SetStereoMode(1);
    v->Invalidate();
    const TBitmap32 picture = v->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExternalPicturesFolder() + "LISAExpandedForm.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXTERNAL_PICTURES");
    // Closed by the panel's joystick again; a closed panel keeps the screen's wish.
    f->DisplayExpandedForm();
    Flush();
    EXPECT_EQ(f->LISAExpandedForm, nullptr);
    EXPECT_FALSE(LISAExpandedOpenFlags()[1]);
}

// A stereo channel's panel: the mouse on the joystick's right knob moves the right channel's pan
// and distance; the link key links the pair (controller 3), after which the right knob takes no
// drag, a right knob goes back to its controller and row 2 carries nothing; the pan spread sends
// the channel's relative move (a step of 5: the float 0x3d200000).
TEST_F(LISAPanel, TheStereoPanelMovesTheRightChannelUntilLinked) {
    externaltest::tStandIns standins;
    standins.Put("CueRelay", "1.0.0.2232");
    CheckCueRelayPresent();
    Input->DataRec.StereoMode = 2;
    Strip1->DisplayExternalForm();
    Settle();
    auto* f = dynamic_cast<TChannelExternalLISAstereoForm*>(ChannelFormGlobals().Screens[1].ExternalForm);
    ASSERT_NE(f, nullptr);
    tLISAJoystick& j = *f->LISAJoystick;
    EXPECT_TRUE(j.IsStereo());
    for (const int32_t knob : {LeftKnob, RightKnob}) {
        ASSERT_NE(j.GetKnobBitmap(knob), nullptr);
        EXPECT_EQ(j.GetKnobBitmap(knob)->Width(), 13);
    }
    EXPECT_EQ(f->PanRKnob->TagController, Ext(20));
    EXPECT_EQ(f->StereoLinkTallyButton->TagController, Ext(6));
    Ext(6)->SetFromSnapshot(true, 1);
    Flush();
    EXPECT_FALSE(f->Linked());
    EXPECT_TRUE(j.RightEnabled());
    f->PanRKnob->SetValue(200);
    f->DistanceRKnob->SetValue(255 - 180);
    j.SetPosition(40, 60);
    ASSERT_EQ(j.RightPan(), 200);
    ASSERT_EQ(j.RightDistance(), 180);
    OnItsOwn(*f);
    MouseDrag(*f, j, (j.rRightKnob.Left + j.rRightKnob.Right) / 2, (j.rRightKnob.Top + j.rRightKnob.Bottom) / 2, -8, -6);
    EXPECT_EQ(j.RightPan(), 192);
    EXPECT_EQ(j.RightDistance(), 174);
    EXPECT_FLOAT_EQ(Ext(20)->NextValue, f->PanRKnob->FindCurveValue(192));
    EXPECT_EQ(f->DistanceRKnob->Value(), 255 - 174);
    EXPECT_FLOAT_EQ(Ext(22)->NextValue, f->DistanceRKnob->FindCurveValue(255 - 174));
    f->AssignModuleControllers(1);
    EXPECT_EQ(Section().GetChannelRotary(2, 8)->BoundComponent(), f->PanRKnob);
    EXPECT_EQ(Section().GetChannelRotary(1, 7)->BoundComponent(), f->PanSpreadKnob);
    // A touch below the name chooses row 2 in the lower half of the body, else row 1, and
    // reassigns.
    paneltest::Tap(*f, *f->PanRKnob);
    EXPECT_EQ(f->SelectedRow, 2);
    paneltest::Tap(*f, *f->PanKnob);
    EXPECT_EQ(f->SelectedRow, 1);
    EXPECT_EQ(Section().GetChannelRotary(2, 8)->BoundComponent(), f->PanRKnob);
    // Linked.
    paneltest::Tap(*f, *f->StereoLinkButton);
    Flush();
    EXPECT_FLOAT_EQ(Ext(6)->NextValue, 3);
    EXPECT_FALSE(j.RightEnabled());
    EXPECT_EQ(Section().GetChannelRotary(2, 8)->BoundComponent(), nullptr);
    MouseDrag(*f, j, (j.rRightKnob.Left + j.rRightKnob.Right) / 2, (j.rRightKnob.Top + j.rRightKnob.Bottom) / 2, 10, 10);
    EXPECT_EQ(j.RightPan(), 192);
    const float width = Ext(24)->NextValue;
    MouseDrag(*f, *f->WidthRKnob, 20, 20, 0, -10);
    EXPECT_FLOAT_EQ(Ext(24)->NextValue, width);
    EXPECT_EQ(f->WidthRKnob->Value(), f->WidthRKnob->GetCurveValueIndex(width));
    // The pan spread: one step of five.
    standins.Clear("CueRelay");
    MouseDrag(*f, *f->PanSpreadKnob, 20, 20, 0, -20);
    const std::string step = "WriteCommandFromConsole 07 00 00 2e 04 206 " +
                             std::to_string(Input->DataRec.nLogicalChannel) + " 0000203d \"\" 0\n";
    EXPECT_EQ(standins.Calls("CueRelay"), step + step + step + step);
    EXPECT_EQ(f->PanSpreadKnob->Value(), 127);
    std::array<std::string, 3> texts;
    uint32_t colour = 0;
    f->GetControllerLCDText(22 | 19u << 8, texts, colour);
    EXPECT_EQ(texts[0], "L-ISA RIGHT");
    f->GetControllerLCDText(12 | 19u << 8, texts, colour);
    EXPECT_EQ(texts[0], "L-ISA LEFT");
    f->Invalidate();
    f->PaintNow();
    const TBitmap32 picture = f->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExternalPicturesFolder() + "ChannelExternalLISAstereoForm.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXTERNAL_PICTURES");
    Input->DataRec.StereoMode = 0;
}

}  // namespace

} // namespace zx::test_ChannelExternalLISATest
