// The Spacemap object's channel panel, its large view and its object-number picker, opened by a
// bank strip through the program's opener on a loaded session whose inputs 0100 and 0101 are
// Spacemap objects: real fingers on the panel, the view and the picker; the trajectory status
// reaching the command-bridge stand-in byte for byte; the names, trajectory and touch reports
// of the Spacemap; row 1 of surface 1's channel section; pictures.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "expanded_forms/forms/ChannelExternalMeyer.h"
#include "expanded_forms/forms/MeyerExpanded.h"
#include "expanded_forms/forms/MeyerObjectNumberForm.h"
#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/MeyerExternalFrame.h"
#include "external/CueRelayCalls.h"
#include "external/ProtocolLists.h"
#include "external/ExternalModules.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ExternalData.h"
#include "tests/expanded_forms/AuxSendsFormSupport.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "ui/ConfirmForms.h"
#include "ui/Sliders32.h"

namespace zx::test_MeyerFormsTest {

namespace {

using namespace zx::dynamicsformstest;

// The bridge key of the trajectory status: sub-ID 21, a zero byte, section 1080.
const std::string StatusCall = "WriteCommandFromConsole 15 00 00 38 04 206 ";

class MeyerForms : public DynamicsForms {
protected:
    MeyerForms() { SessionRecord.ExternalOptions = 1 << 6; }
    void SetUp() override {
        DynamicsForms::SetUp();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1 << 6;
        Other = Console()->FindChannelID(0x0101);
        ASSERT_NE(Other, nullptr);
        for (tChannel* c : {Input, Other}) {
            ASSERT_NE(c->FindFirstModule(mtExternal), nullptr);
            // Spacemap control and its view through their controllers, as the channel's commands
            // set them: the strips show their Meyer frames.
            Ext(*c).ExternalTypeControl->SetFromSurfaceNow(false, 6);
            Ext(*c).ExternalViewControl->SetFromSurfaceNow(false, 1);
            ASSERT_EQ(c->DataRec.ExternalControllers, 1 | 1 << 6);
        }
        Settle();
        auto* strip = dynamic_cast<TInputChannelForm*>(Strip1);
        ASSERT_NE(strip, nullptr);
        ASSERT_NE(dynamic_cast<TMeyerExternalFrame*>(strip->ExternalFrame), nullptr);
    }
    void TearDown() override {
        if (TTouchForm* f = ChannelFormGlobals().Screens[1].ExternalForm) f->Close();
        Settle();
        DynamicsForms::TearDown();
    }
    static tExternalModule& Ext(tChannel& C) { return *dynamic_cast<tExternalModule*>(C.FindFirstModule(mtExternal)); }
    static void Number(tChannel& C, int32_t N) {
        Ext(C).ChannelNumberControl->SetFromSurfaceNow(false, static_cast<float>(N));
        Settle();
    }
    static int32_t NumberOf(tChannel& C) { return RoundValue(Ext(C).ChannelNumberControl->OutputValue); }
    static tMeyerExternalControlRec& Rec(const tChannel& C) { return MeyerExternalControlRec(C.DataRec.ID); }
    // The strip opens the channel's panel as its panner touch does.
    TChannelExternalMeyerForm* Open() {
        Strip1->DisplayExternalForm();
        Settle();
        return dynamic_cast<TChannelExternalMeyerForm*>(ChannelFormGlobals().Screens[1].ExternalForm);
    }
    // A form alone at the screen's top left, for fingers and pictures.
    static void OnItsOwn(TTouchForm& F) {
        F.SetParent(nullptr);
        F.SetBounds(0, 0, F.Width(), F.Height());
        F.Show();
    }
    static void Tap(TControl& Form, const TControl& C) {
        paneltest::Tap(Form, C);
        Settle();
    }
    // A Spacemap report of the input's channel, as the strip hears it.
    void Report(int32_t Index) {
        auto* strip = dynamic_cast<TInputChannelForm*>(Strip1);
        ASSERT_NE(strip, nullptr);
        strip->UpdateMeyerControls(Index);
        Settle();
    }
    void Names(const std::string& A, const std::string& B, const std::string& Trajectory) {
        Rec(*Input).SpaceMapAName = A;
        Rec(*Input).SpaceMapBName = B;
        Rec(*Input).TrajectoryName = Trajectory;
        for (int32_t i : {22, 23, 25}) Report(i);
    }
    TControl* RowRotary(int32_t Strip) { return dynamic_cast<TControl*>(RotaryControl(1, Strip - 1)); }
    TControl* RowSwitch(int32_t Strip) { return dynamic_cast<TControl*>(SwitchControl(1, Strip - 1)); }
    // The trajectory status calls the bridge stand-in was asked for.
    static std::string StatusCalls(externaltest::tStandIns& S) {
        std::istringstream all(S.Calls("CueRelay"));
        std::string line, out;
        while (std::getline(all, line))
            if (line.rfind(StatusCall, 0) == 0) out += line.substr(StatusCall.size()) + "\n";
        return out;
    }
    static std::string Prefixed(const std::string& Status) { return std::string(1, char(Status.size())) + Status; }
    tChannel* Other = nullptr;
};

// Strip 1's panner opens the Meyer panel through the program's opener: its knobs are bound to the
// external module's rotaries A to E, they stand on row 1 of strips 6 to 10, play/pause and stop on
// the row-1 switches of strips 11 and 12; closing it gives the strips their rows back.
TEST_F(MeyerForms, TheStripOpensThePanelOnTheSurfaceRow) {
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Channel, Input);
    EXPECT_EQ(f->CurrentSurface, 1);
    const struct {
        tIndicator32* Knob;
        uint8_t Parameter;
        int32_t Strip;
    } knobs[] = {{f->xPosKnob, 10, 6}, {f->yPosKnob, 12, 7}, {f->MeyerCrossfadeKnob, 14, 8},
                 {f->MeyerSpreadKnob, 16, 9}, {f->MeyerRateKnob, 18, 10}};
    for (const auto& k : knobs) {
        SCOPED_TRACE(k.Strip);
        EXPECT_EQ(k.Knob->TagController, Input->FindController(mtExternal, 0, k.Parameter));
        EXPECT_EQ(RowRotary(k.Strip), k.Knob);
        EXPECT_EQ(RowSwitch(k.Strip), nullptr);
    }
    EXPECT_EQ(RowRotary(11), nullptr);
    EXPECT_EQ(RowSwitch(11), f->PlayPauseButton);
    EXPECT_EQ(RowSwitch(12), f->StatusButton);
    EXPECT_EQ(f->mJoystick->Name(), "MeyerExternalJoystick");
    EXPECT_EQ(f->MeyerJoystick, f->mJoystick);
    // The unit's turn of strip 6 moves X.
    const float x = Ext(*Input).LISAPanControl->OutputValue;
    Turn(1, 5, 10);
    Settle();
    EXPECT_GT(Ext(*Input).LISAPanControl->OutputValue, x);
    // The unit's play key of strip 11 starts the trajectory.
    Press(1, 10);
    Settle();
    EXPECT_EQ(Rec(*Input).TrajectoryStatus.str(), "Play");
    EXPECT_EQ(f->PlayPauseModeLabel->Caption(), "Pause");
    Press(1, 11);
    Settle();
    EXPECT_EQ(Rec(*Input).TrajectoryStatus.str(), "Stop");
    // Another panel took the row; a finger on a knob puts this panel back, one on "safe" does not.
    f->UnassignModuleControllers(1);
    EXPECT_EQ(f->CurrentSurface, -1);
    OnItsOwn(*f);
    Tap(*f, *f->SafeExpButton);
    EXPECT_EQ(RowRotary(6), nullptr);
    Tap(*f, *f->MeyerRateKnob);
    EXPECT_EQ(RowRotary(6), f->xPosKnob);
    EXPECT_EQ(f->CurrentSurface, 1);

    f->Close();
    Settle();
    EXPECT_EQ(ChannelFormGlobals().Screens[1].ExternalForm, nullptr);
    for (int32_t s = 6; s <= 12; ++s) {
        EXPECT_NE(RowRotary(s), f->xPosKnob);
        EXPECT_NE(RowSwitch(s), f->PlayPauseButton);
    }
}

// Play, pause and stop from the panel and from the view reach the bridge stand-in, loaded as the
// program loads it: the status command of object n under index n - 1, value 1 from the panel and
// 0 from the view, the status as a length-prefixed text. Without an object number nothing goes.
TEST_F(MeyerForms, PlayPauseAndStopWriteTheStatusCommand) {
    externaltest::tStandIns standins;
    standins.Put("CueRelay", "1.0.0.2232");
    CheckCueRelayPresent();
    ASSERT_TRUE(CueRelayPresent());
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    const struct {
        int32_t Object;
        bool FromView;
        const char* Expected;
    } cases[] = {
        {7, false, "6 01000000 \"\x04Play\" 0\n6 01000000 \"\x05Pause\" 0\n6 01000000 \"\x04Stop\" 0\n"},
        {128, false, "127 01000000 \"\x04Play\" 0\n127 01000000 \"\x05Pause\" 0\n127 01000000 \"\x04Stop\" 0\n"},
        {7, true, "6 00000000 \"\x04Play\" 0\n6 00000000 \"\x05Pause\" 0\n6 00000000 \"\x04Stop\" 0\n"},
        {0, false, ""},
        {0, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Object) + (c.FromView ? " view" : " panel"));
        Number(*Input, c.Object);
        ASSERT_EQ(NumberOf(*Input), c.Object);
        standins.Clear("CueRelay");
        if (c.FromView) {
            f->DisplayExpandedForm();
            TMeyerExpandedForm* v = f->MeyerExpandedForm;
            ASSERT_NE(v, nullptr);
            OnItsOwn(*v);
            Tap(*v, *v->PlayPauseButton);
            EXPECT_EQ(v->PlayPauseButton->Caption(), "Pause");
            Tap(*v, *v->PlayPauseButton);
            Tap(*v, *v->StopButton);
            EXPECT_EQ(v->PlayPauseButton->Caption(), "Play");
            v->Close();
            Settle();
            EXPECT_EQ(f->MeyerExpandedForm, nullptr);
        } else {
            Tap(*f, *f->PlayPauseButton);
            EXPECT_EQ(f->PlayPauseModeLabel->Caption(), "Pause");
            EXPECT_EQ(Ext(*Input).AFMMappingControl->OutputValue, 1);   // button D
            Tap(*f, *f->PlayPauseButton);
            EXPECT_EQ(f->PlayPauseModeLabel->Caption(), "Play");
            Tap(*f, *f->StatusButton);
            EXPECT_EQ(Rec(*Input).TrajectoryStatus.str(), "Stop");
            EXPECT_EQ(Ext(*Input).AFMMappingControl->OutputValue, 0);
        }
        EXPECT_EQ(StatusCalls(standins), std::string(c.Expected));
    }
}

// The picker marks the numbers in use with their channels; a number another channel uses asks
// first: no leaves both numbers, yes moves the number; the selected number pressed again clears
// this channel's.
TEST_F(MeyerForms, PickerConflictsAskAndMoveTheNumber) {
    const struct {
        const char* Name;
        int32_t Pick;
        int8_t Answer;   // -1 none asked, 0 no, 1 yes
        int32_t Own, Others;
    } cases[] = {
        {"a free number", 9, -1, 9, 5},
        {"another's, refused", 5, 0, 3, 5},
        {"another's, confirmed", 5, 1, 5, 0},
        {"the own number again", 3, -1, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Number(*Input, 3);
        Number(*Other, 5);
        TChannelExternalMeyerForm* f = Open();
        ASSERT_NE(f, nullptr);
        OnItsOwn(*f);
        Tap(*f, *f->ExternalChannelNumberLabel);
        TMeyerObjectNumberForm* p = f->ObjectNumberForm;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(f->ExternalChannelNumberLabel->Color(), TColor(0xC55031));
        OnItsOwn(*p);
        auto key = [&](int32_t n) { return p->ObjectNumbersList[static_cast<size_t>(n - 1)]; };
        EXPECT_EQ(p->SelectedObjectNumber, key(3));
        EXPECT_EQ(key(3)->Caption(), "3 (" + Ext(*Input).ReturnRealChannelString(3) + ")");
        EXPECT_EQ(key(5)->Caption(), "5 (" + Ext(*Other).ReturnRealChannelString(5) + ")");
        EXPECT_NE(key(5)->Caption(), key(3)->Caption());
        EXPECT_EQ(key(5)->Color(), TMeyerObjectNumberForm::InUseColour);
        EXPECT_EQ(key(9)->Caption(), "9");
        EXPECT_EQ(key(9)->Color(), TMeyerObjectNumberForm::FreeColour);

        Tap(*p, *key(c.Pick));
        tConfirmForm* confirm = ConfirmFormsGlobals().ConfirmForm;
        if (c.Answer < 0) {
            EXPECT_EQ(confirm, nullptr);
        } else {
            ASSERT_NE(confirm, nullptr);
            EXPECT_EQ(confirm->MessageMemo->Text().substr(0, 60),
                      std::string("Object number is already routed to: 5 and will overwrite this routing. Continue?")
                          .substr(0, 60));
            EXPECT_EQ(key(5)->Value(), 0);
            Tap(*confirm, c.Answer ? *confirm->YesButton : *confirm->NoButton);
        }
        Settle();
        EXPECT_EQ(NumberOf(*Input), c.Own);
        EXPECT_EQ(NumberOf(*Other), c.Others);
        EXPECT_EQ(f->ExternalChannelNumberLabel->Caption(), c.Own ? std::to_string(c.Own) : "");
        EXPECT_EQ(p->SelectedObjectNumber, c.Own ? key(c.Own) : nullptr);
        EXPECT_EQ(ExternalChannels().ReturnChannelOfExtChannel(5), c.Others == 5 ? Other : (c.Own == 5 ? Input : nullptr));
        // The picker's close key closes it as the number key does.
        Tap(*p, *p->CloseButton);
        EXPECT_EQ(f->ObjectNumberForm, nullptr);
        EXPECT_EQ(f->ExternalChannelNumberLabel->Color(), clWhite);
        f->Close();
        Settle();
    }
}

// The page keys show their 64 numbers; a number above 64 opens its page.
TEST_F(MeyerForms, ThePickerShowsThePageOfTheNumber) {
    Number(*Input, 100);
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    Tap(*f, *f->ExternalChannelNumberLabel);
    TMeyerObjectNumberForm* p = f->ObjectNumberForm;
    ASSERT_NE(p, nullptr);
    OnItsOwn(*p);
    EXPECT_EQ(p->page2Button->Value(), 1);
    EXPECT_EQ(p->page1Button->Value(), 0);
    EXPECT_EQ(p->ObjectNumbersList[99]->Name(), "ObjectNumberButton99");
    EXPECT_EQ(p->FindTouched(p->ObjectNumbersList[99]->Left() + 3, p->ObjectNumbersList[99]->Top() + 3),
              p->ObjectNumbersList[99]);
    Tap(*p, *p->page1Button);
    EXPECT_EQ(p->page1Button->Value(), 1);
    EXPECT_EQ(p->page2Button->Value(), 0);
    EXPECT_EQ(p->FindTouched(p->ObjectNumbersList[35]->Left() + 3, p->ObjectNumbersList[35]->Top() + 3),
              p->ObjectNumbersList[35]);
    // The same place on page 1 is number 36: taking it frees 100.
    Tap(*p, *p->ObjectNumbersList[35]);
    EXPECT_EQ(NumberOf(*Input), 36);
    EXPECT_EQ(f->ExternalChannelNumberLabel->Caption(), "36");
    EXPECT_EQ(ExternalChannels().ReturnChannelOfExtChannel(100), nullptr);
}

// The space maps decide what moves: none assigned nothing, one all but the crossfade (its rotary
// released too), both everything.
TEST_F(MeyerForms, TheSpaceMapsDecideWhatMoves) {
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    const struct {
        const char *A, *B;
        bool All, Crossfade;
    } cases[] = {
        {"(unassigned)", "(unassigned)", false, false},
        {"Stage", "(unassigned)", true, false},
        {"(unassigned)", "Hall", true, false},
        {"Stage", "Hall", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " / " + c.B);
        Names(c.A, c.B, "Orbit");
        EXPECT_EQ(f->MeyerSpaceMapNameA->Caption(), c.A);
        EXPECT_EQ(f->bAllControlEnabled, c.All);
        for (tIndicator32* k : {static_cast<tIndicator32*>(f->mJoystick), static_cast<tIndicator32*>(f->xPosKnob),
                                static_cast<tIndicator32*>(f->MeyerSpreadKnob), static_cast<tIndicator32*>(f->MeyerRateKnob)})
            EXPECT_EQ(k->Enabled(), c.All) << k->Name();
        EXPECT_EQ(f->MeyerCrossfadeKnob->Enabled(), c.Crossfade);
        EXPECT_EQ(RowRotary(8), c.Crossfade ? f->MeyerCrossfadeKnob : nullptr);
        EXPECT_EQ(RowRotary(6), c.All ? f->xPosKnob : nullptr);
    }
}

// A trajectory named "(unassigned)" takes play/pause and stop away (and their surface switches);
// a playing trajectory holds the pad and the X and Y knobs and their rotaries.
TEST_F(MeyerForms, TheTrajectoryDecidesTheTransportAndThePad) {
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    const struct {
        const char *Trajectory, *Status;
        bool Transport;
        const char* Mode;
        bool Pad;
    } cases[] = {
        {"(unassigned)", "Play", false, "Play", true},
        {"Orbit", "Play", true, "Pause", false},
        {"Orbit", "Pause", true, "Play", true},
        {"Orbit", "Stop", true, "Play", true},
        {"(unassigned)", "Stop", false, "Play", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Trajectory) + " " + c.Status);
        Rec(*Input).TrajectoryStatus = c.Status;
        Names("Stage", "Hall", c.Trajectory);
        Report(21);
        EXPECT_EQ(f->bPlayControlEnabled, c.Transport);
        EXPECT_EQ(f->PlayPauseButton->Enabled(), c.Transport);
        EXPECT_EQ(f->StatusButton->Enabled(), c.Transport);
        EXPECT_EQ(RowSwitch(11), c.Transport ? f->PlayPauseButton : nullptr);
        EXPECT_EQ(RowSwitch(12), c.Transport ? f->StatusButton : nullptr);
        EXPECT_EQ(f->PlayPauseModeLabel->Caption(), c.Mode);
        f->ShowPlayState();
        EXPECT_EQ(f->mJoystick->Enabled(), c.Pad);
        EXPECT_EQ(f->xPosKnob->Enabled(), c.Pad);
        EXPECT_EQ(RowRotary(6), c.Pad ? f->xPosKnob : nullptr);
        EXPECT_EQ(RowRotary(7), c.Pad ? f->yPosKnob : nullptr);
    }
}

// The Spacemap touching a parameter takes its knob and rotary away; when the touch ends (a pair
// of maps assigned) both come back.
TEST_F(MeyerForms, TouchFlagsTakeKnobsAndRotariesAway) {
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    Names("Stage", "Hall", "Orbit");
    const struct {
        int32_t Index;
        int32_t tMeyerExternalControlRec::*Field;
        std::vector<tIndicator32*> Controls;
        std::vector<int32_t> Strips;
    } cases[] = {
        {26, &tMeyerExternalControlRec::TouchXY, {f->mJoystick, f->xPosKnob, f->yPosKnob}, {6, 7}},
        {27, &tMeyerExternalControlRec::TouchCrossFade, {f->MeyerCrossfadeKnob}, {8}},
        {28, &tMeyerExternalControlRec::TouchSpread, {f->MeyerSpreadKnob}, {9}},
        {29, &tMeyerExternalControlRec::TouchRate, {f->MeyerRateKnob}, {10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        for (int32_t touched : {1, 0}) {
            Rec(*Input).*c.Field = touched;
            Report(c.Index);
            for (tIndicator32* k : c.Controls) EXPECT_EQ(k->Enabled(), touched == 0) << k->Name();
            for (int32_t s : c.Strips) EXPECT_EQ(RowRotary(s) != nullptr, touched == 0) << s;
        }
    }
    // Every other control stays where it was meanwhile.
    EXPECT_TRUE(f->PlayPauseButton->Enabled());
}

// In the open view too the Spacemap's touch holds the touched control until the touch ends.
TEST_F(MeyerForms, TouchFlagsHoldTheViewsControls) {
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    Names("Stage", "Hall", "Orbit");
    f->DisplayExpandedForm();
    TMeyerExpandedForm* v = f->MeyerExpandedForm;
    ASSERT_NE(v, nullptr);
    const struct {
        int32_t Index;
        int32_t tMeyerExternalControlRec::*Field;
        tIndicator32* Control;
    } cases[] = {
        {26, &tMeyerExternalControlRec::TouchXY, v->MeyerJoystick},
        {27, &tMeyerExternalControlRec::TouchCrossFade, v->CrossFadeSlider},
        {28, &tMeyerExternalControlRec::TouchSpread, v->SpreadPanner},
        {29, &tMeyerExternalControlRec::TouchRate, v->RatePanner},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        for (int32_t touched : {1, 0}) {
            Rec(*Input).*c.Field = touched;
            Report(c.Index);
            EXPECT_EQ(c.Control->Enabled(), touched == 0);
            for (const auto& other : cases)
                if (other.Control != c.Control) { EXPECT_TRUE(other.Control->Enabled()) << other.Index; }
        }
    }
}

// A report of the object name (24) changes the label although its controller only toggles.
TEST_F(MeyerForms, NameReportsReachTheLabels) {
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    for (const char* name : {"Lead Vox", "Drums", "Lead Vox"}) {
        Rec(*Input).Name = name;
        Report(24);
        EXPECT_EQ(f->MeyerChannelLabel->Caption(), name);
    }
}

// Without an object number the panel empties the names (the channel's record too) and asks the
// Spacemap for everything again through the bridge (1080/20, to the last generic OSC device).
TEST_F(MeyerForms, WithoutAnObjectNumberTheNamesAreEmpty) {
    externaltest::tStandIns standins;
    standins.Put("CueRelay", "1.0.0.2232");
    CheckCueRelayPresent();
    tConnectionRec* spacemap = AddConnection(OSCConnectionsList());
    spacemap->Flags = 1u << cfOtherOSC;
    spacemap->ReceivePort = 8000;
    Rec(*Input).Name = "Lead Vox";
    Rec(*Input).SpaceMapAName = "Stage";
    Rec(*Input).TrajectoryName = "Orbit";
    Number(*Input, 0);
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ExternalChannelNumberLabel->Caption(), "");
    EXPECT_EQ(f->MeyerChannelLabel->Caption(), "");
    EXPECT_EQ(Rec(*Input).Name.str(), "");
    EXPECT_EQ(Rec(*Input).SpaceMapAName.str(), "");
    EXPECT_EQ(Rec(*Input).TrajectoryName.str(), "");
    EXPECT_NE(standins.Calls("CueRelay").find(
                  "WriteCommandFromConsole 14 00 00 38 04 206 20 00000000 \"osc /vmixerd/resendallosc (string)"),
              std::string::npos);
    // With a number the names stay.
    Number(*Input, 4);
    Rec(*Input).Name = "Lead Vox";
    Report(24);
    EXPECT_EQ(f->ExternalChannelNumberLabel->Caption(), "4");
    EXPECT_EQ(f->MeyerChannelLabel->Caption(), "Lead Vox");
}

// A touch on the pad opens the large view above the panel, bound to the channel; the next closes
// it. A finger dragging the view's pad moves X and Y; the view's ABS/REL choice holds for the
// next view; with one space map the crossfade is held; playing holds the pad until "Stop".
TEST_F(MeyerForms, ThePadOpensTheViewWhichMovesTheObject) {
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    Number(*Input, 2);
    Tap(*f, *f->expandview);
    TMeyerExpandedForm* v = f->MeyerExpandedForm;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Left(), f->Left());
    EXPECT_EQ(v->Top() + v->Height(), f->Top());
    EXPECT_EQ(v->Channel, Input);
    EXPECT_EQ(v->MeyerJoystick->Name(), "MeyerExpandedJoystick");
    EXPECT_EQ(v->MeyerJoystick->TagController, Ext(*Input).LISAPanControl);

    OnItsOwn(*v);
    tMeyerJoystick& j = *v->MeyerJoystick;
    const TRect knob = j.rKnob;
    const int32_t x = j.Left() + (knob.Left + knob.Right) / 2, y = j.Top() + (knob.Top + knob.Bottom) / 2;
    SimulateTouch(*v, TTouchAction::Down, x, y);
    SimulateTouch(*v, TTouchAction::Move, x + 30, y - 40);
    SimulateTouch(*v, TTouchAction::Move, x + 60, y - 80);
    SimulateTouch(*v, TTouchAction::Up, x + 60, y - 80);
    Settle();
    EXPECT_GT(j.Value(), 127);
    EXPECT_FLOAT_EQ(Ext(*Input).LISAPanControl->OutputValue, j.CurveValue());
    EXPECT_NEAR(Ext(*Input).LISADistanceControl->OutputValue, (255 - j.ValueFB()) / 255.0f, 0.01f);
    EXPECT_GT(Ext(*Input).LISADistanceControl->OutputValue, 0.6f);

    Tap(*v, *v->RelButton);
    EXPECT_FALSE(MeyerAbsolutePositioning());
    EXPECT_EQ(v->RelButton->Value(), 1);

    Names("Stage", "(unassigned)", "Orbit");
    EXPECT_FALSE(v->CrossFadeSlider->Enabled());
    EXPECT_TRUE(v->SpreadPanner->Enabled());
    Names("Stage", "Hall", "Orbit");
    Tap(*v, *v->PlayPauseButton);
    EXPECT_EQ(v->PlayPauseButton->Caption(), "Pause");
    EXPECT_FALSE(j.Enabled());
    Tap(*v, *v->StopButton);
    EXPECT_EQ(v->PlayPauseButton->Caption(), "Play");
    EXPECT_TRUE(j.Enabled());

    // The pad again closes the view; the next one keeps REL.
    Tap(*f, *f->expandview);
    EXPECT_EQ(f->MeyerExpandedForm, nullptr);
    Tap(*f, *f->expandview);
    ASSERT_NE(f->MeyerExpandedForm, nullptr);
    EXPECT_FALSE(f->MeyerExpandedForm->MeyerJoystick->AbsolutePositioning);
    EXPECT_EQ(f->MeyerExpandedForm->AbsButton->Value(), 0);
}

// The readouts: the panel's "%-1.2f"; the view's crossfade in whole percent and spread as "##.#".
TEST_F(MeyerForms, TheReadoutsFormatTheirValues) {
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->DisplayExpandedForm();
    TMeyerExpandedForm* v = f->MeyerExpandedForm;
    ASSERT_NE(v, nullptr);
    const struct {
        float Value;
        const char *Panel, *Crossfade, *Spread;
    } cases[] = {
        {0.0f, "0.00", "%", "%"},
        {0.5f, "0.50", "50%", ".5%"},
        {1.0f, "1.00", "100%", "1%"},
        {0.26f, "0.26", "26%", ".3%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        for (tController* k : {Ext(*Input).AFMWidthControl, Ext(*Input).AFMRevControl}) k->SetFromSurfaceNow(false, c.Value);
        Settle();
        EXPECT_EQ(f->CrossfadeReadout->Caption(), c.Panel);
        EXPECT_EQ(f->SpreadReadout->Caption(), c.Panel);
        EXPECT_EQ(v->CrossfadeReadout->Caption(), c.Crossfade);
        EXPECT_EQ(v->SpreadReadout->Caption(), c.Spread);
    }
}

// The panel, its view and its picker as drawn.
TEST_F(MeyerForms, ThePictures) {
    Number(*Input, 3);
    Number(*Other, 5);
    Rec(*Input).Name = "Lead Vox";
    TChannelExternalMeyerForm* f = Open();
    ASSERT_NE(f, nullptr);
    Names("Stage", "Hall", "Orbit");
    Report(24);
    OnItsOwn(*f);
    auxsendsformtest::ExpectPicture(*f, "meyer_panel");
    f->DisplayExpandedForm();
    ASSERT_NE(f->MeyerExpandedForm, nullptr);
    OnItsOwn(*f->MeyerExpandedForm);
    auxsendsformtest::ExpectPicture(*f->MeyerExpandedForm, "meyer_view");
    f->OpenObjectNumberPicker();
    ASSERT_NE(f->ObjectNumberForm, nullptr);
    OnItsOwn(*f->ObjectNumberForm);
    auxsendsformtest::ExpectPicture(*f->ObjectNumberForm, "meyer_object_numbers");
}

} // namespace

} // namespace zx::test_MeyerFormsTest
