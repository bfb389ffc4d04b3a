// The graphic EQs window and its graphic EQ form, wired as the program is on a loaded session of
// sixteen graphic EQs, with the surface emulator on the master section's strips: the commands
// that open, point and expand the window, the pictures, touches that lay band windows onto the
// surface faders, fader moves coming back, a bank switch taking the faders back, "all", "flat",
// the gang build and the scroll keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "channel_forms/forms/MasterFaders.h"
#include "effects/forms/GraphicEQ.h"
#include "effects/forms/GraphicEQs.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/EffectCalls.h"
#include "foundation/LiveSecurity.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "links/NetMessages.h"
#include "platform/Timers.h"
#include "snapshots/forms/PresetsForm.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/NetConsolesSupport.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/effects/EffectsFormsSupport.h"
#include "ui/ConfirmForms.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/Scrollers32.h"
#include "ui/Sliders32.h"
#include "ui/WarningForms.h"

namespace zx::test_GraphicEQFormTest {

using namespace zx::effectsformstest;
using namespace zx::stripformstest;

namespace {

class GraphicEQs : public EffectsForms {
protected:
    void SetUp() override {
        // Sixteen graphic EQs; the master section's strips on surface port 0.
        SessionType = 16;
        SessionRecord = RecFor(16, 0, 1);
        if (Record48) SessionRecord.nGraphicEQs = 48;
        ASSERT_TRUE(Masters.Connect(0));
        EffectsForms::SetUp();
        Surface0 = MakeOwned<TSurfaceForm>(nullptr, 0);
        MotorsArrived();
        Masters.Drain();
    }
    void TearDown() override {
        ViewGraphicEQsCommand(geqView, 0, false, 0);
        Done();
        Surface0.reset();
        EffectsForms::TearDown();
    }
    static TGraphicEQsForm* Open(int32_t Page = 0) {
        CommandList().Execute(GraphicEQsCommandSection, geqExpand, 0, Page, false);
        CommandList().Execute(GraphicEQsCommandSection, geqView, 0, 1, false);
        Done();
        return Loose(GraphicEQsForm());
    }
    static tChannel* GEQ(int32_t n) { return Console()->FindChannel(ctGraphicEQs, static_cast<uint16_t>(n)); }
    // The first graphic EQ's window, with "build gang" tapped for its gang 3; null when it does not open.
    static TGraphicEQForm* BuildGangOfThree() {
        TGraphicEQsForm* w = Open(0);
        if (!w) return nullptr;
        TGraphicEQForm& f = *w->EQForm;
        GEQ(1)->DataRec.GangMember = 3;
        Tap(f, *f.BuildGangButton);
        return &f;
    }
    static tController* Band(int32_t n, int32_t b) {
        return GEQ(n)->FindController(mtGraphicEQ, static_cast<uint8_t>(b), 7);
    }
    tSurfaceSection& Master() { return *GlobalSurface()->GetFaderSection(0); }
    // A touch at the middle of the control, as the screen sends it to the form.
    static void Touch(TControl& Form, const TControl& Control, TTouchAction Action) {
        // The finger lands on the window on screen, whichever form inside it holds the control.
        TControl* top = &Form;
        while (top->Parent()) top = top->Parent();
        const TPoint p = top->ScreenToClient(Control.ClientToScreen({Control.Width() / 2, Control.Height() / 2}));
        SimulateTouch(*top, Action, p.X, p.Y);
        Done();
    }
    static void Tap(TControl& Form, const TControl& Control) {
        Touch(Form, Control, TTouchAction::Down);
        Touch(Form, Control, TTouchAction::Up);
    }
    // The band fader each surface fader drives, -1 for none or another control.
    std::vector<int32_t> FaderWindow(const TGraphicEQForm& F) {
        std::vector<int32_t> w;
        for (int32_t i = 0; i < GEQWindowBands; ++i) {
            const TControl* bound = Master().GetFader(i)->Bound<TControl>();
            int32_t band = -1;
            for (int32_t b = 0; b < GEQBands; ++b)
                if (bound == F.Faders[static_cast<size_t>(b)]) band = b;
            w.push_back(band);
        }
        return w;
    }
    static std::vector<int32_t> Window(int32_t First) {
        std::vector<int32_t> w;
        for (int32_t i = 0; i < GEQWindowBands; ++i) w.push_back(First + i);
        return w;
    }

    testsupport::tSurfaceEmulator Masters;
    TOwned<TSurfaceForm> Surface0;
    bool Record48 = false;
};

TEST_F(GraphicEQs, TheViewCommandOpensTheWindowOnTheFirstGraphicEQ) {
    TGraphicEQsForm* w = Open(1);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->EQForm, nullptr);
    EXPECT_EQ(GraphicEQForm(), w->EQForm);
    EXPECT_EQ(w->TitleLabel1->Caption(), "Graphic Equalisers");
    EXPECT_EQ(w->EQForm->Channel, GEQ(1));
    EXPECT_EQ(w->EQForm->NumberLabel->Caption(), "graphic eq 1");
    EXPECT_EQ(w->EQForm->GEQExpandButton->Caption(), "1-16 ");
    EXPECT_EQ(w->EQForm->GEQExpand2Button, nullptr);
    EXPECT_EQ(w->Scroller->MaxValue(), 16);
    // Sixteen minis in four columns of four, filled top to bottom.
    EXPECT_EQ(w->MiniEQCount, 16);
    for (int32_t i = 0; i < 16; ++i) {
        TMiniGraphicEQForm* m = w->MiniEQForms[static_cast<size_t>(i)];
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(m->Channel, GEQ(i + 1)) << i;
        EXPECT_EQ(m->Left(), (i / 4) * (m->Width() + 2) + 1) << i;
        EXPECT_EQ(m->Current, i == 0) << i;
    }
    EXPECT_EQ(w->MiniEQForms[16], nullptr);
    std::vector<std::string> labels;
    for (tPXButton32* b : w->EQForm->Buttons) labels.push_back(b->Caption());
    EXPECT_EQ(labels, (std::vector<std::string>{"15",  "19",  "24",   "31",  "40",  "52",   "63",  "80",
                                                "100", "125", "163",  "200", "250", "315",  "400", "500",
                                                "630", "800", "1k",   "1.25", "1.6", "2k",  "2.5", "3.15",
                                                "4k",  "5k",  "6.3",  "8k",  "10k", "12.5", "16k", "20k"}));
    // The trim goes to the touch-turn encoder with the on key as its switch.
    Tap(*w->EQForm, *w->EQForm->GEQTrimGain);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), w->EQForm->GEQTrimGain);
    // The close key of the form closes the window.
    Tap(*w->EQForm, *w->EQForm->CloseButton);
    EXPECT_EQ(GraphicEQsForm(), nullptr);
    EXPECT_EQ(GraphicEQForm(), nullptr);
}

TEST_F(GraphicEQs, TheWindowAndItsFormAsTheirPictures) {
    TGraphicEQsForm* w = Open(1);
    ASSERT_NE(w, nullptr);
    Band(1, 3)->SetFromSnapshot(true, 6.0f);
    Band(1, 20)->SetFromSnapshot(true, -9.0f);
    Band(2, 10)->SetFromSnapshot(true, 12.0f);
    Settle();
    Tap(*w->EQForm, *w->EQForm->Faders[14]);
    Done();
    w->Invalidate();
    const TBitmap32 picture = w->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::EffectsPicturesFolder() + "GraphicEQsForm.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EFFECTS_PICTURES");
}

// In touch-to-assign mode a touched band puts the twelve bands around it on the master
// section's faders (the touched one on the sixth), with the band on each LCD; a band inside
// the same window changes nothing on the surface.
TEST_F(GraphicEQs, ATouchedBandLaysItsWindowOnTheSurfaceFaders) {
    TGraphicEQsForm* w = Open(1);
    ASSERT_NE(w, nullptr);
    TGraphicEQForm& f = *w->EQForm;
    EXPECT_FALSE(GraphicEQFadersAssigned());
    const struct {
        int32_t Band, First;
    } cases[] = {{0, 0}, {5, 0}, {31, 20}, {6, 1}, {18, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Band);
        Tap(f, *f.Faders[static_cast<size_t>(c.Band)]);
        EXPECT_EQ(f.AssignedFader, c.First);
        EXPECT_EQ(FaderWindow(f), Window(c.First));
        EXPECT_TRUE(GraphicEQFadersAssigned());
        // Assign mode: the touch moved no gain.
        EXPECT_EQ(Band(1, c.Band)->OutputValue, 0.0f);
        // The mini of the graphic EQ shows the window too.
        EXPECT_EQ(w->MiniEQForms[0]->AssignedFader, c.First);
    }
    // Strip 6 of the last window carries band 18: the graphic EQ, the band and its gain.
    const tSurfaceLCD& lcd = *Master().GetChannelLCD(5);
    EXPECT_EQ(lcd.GetText(0), "GEQ 1");
    EXPECT_EQ(lcd.GetText(13), "1.0 kHz");
    EXPECT_EQ(lcd.GetText(12), GetStringValue(*Band(1, 18), false, Band(1, 18)->OutputValue).str());
    // Band 31, then band 27: both keep the window 20..31, and the LCDs are not drawn again.
    Tap(f, *f.Faders[31]);
    ASSERT_EQ(f.AssignedFader, 20);
    Master().GetChannelLCD(0)->Context = 0;
    Tap(f, *f.Faders[27]);
    EXPECT_EQ(f.AssignedFader, 20);
    EXPECT_EQ(Master().GetChannelLCD(0)->Context, 0);
}

// The surface fader moves the band it carries; a bank switch on surface 0 takes the faders back.
TEST_F(GraphicEQs, TheSurfaceFaderMovesItsBandUntilABankSwitchTakesTheFadersBack) {
    TGraphicEQsForm* w = Open(0);
    ASSERT_NE(w, nullptr);
    TGraphicEQForm& f = *w->EQForm;
    Tap(f, *f.Faders[10]);
    ASSERT_EQ(f.AssignedFader, 5);
    Masters.Drain();
    const tSurfaceFader* third = Master().GetFader(2);
    const auto key = static_cast<uint8_t>(third->ID.ObjectID);
    char hex[32];
    std::snprintf(hex, sizeof hex, "04 32 %02x f0 %02x", key, static_cast<uint8_t>(0x04 + 0x32 + key + 0xf0));
    Masters.UnitSends(*S, hex);
    Settle();
    EXPECT_EQ(f.Faders[7]->Value(), 0xf0);
    EXPECT_GT(Band(1, 7)->OutputValue, 6.0f);
    EXPECT_EQ(Band(1, 6)->OutputValue, 0.0f);

    Surface0->SwitchSurfaceBank(0, 2);
    Done();
    EXPECT_EQ(f.AssignedFader, -1);
    EXPECT_FALSE(GraphicEQFadersAssigned());
    for (int32_t i = 0; i < GEQWindowBands; ++i) EXPECT_EQ(FaderWindow(f)[static_cast<size_t>(i)], -1) << i;
}

// Adjust mode: the mouse drags the band fader; with "all" every other graphic EQ outside the
// gang of this one follows; the gains stay within +-12 dB.
TEST_F(GraphicEQs, WithAllOnABandMovesTheSameBandOfTheOtherGraphicEQs) {
    TGraphicEQsForm* w = Open(0);
    ASSERT_NE(w, nullptr);
    TGraphicEQForm& f = *w->EQForm;
    Tap(f, *f.TouchModeAdjustButton);
    EXPECT_EQ(f.TouchModeAssignButton->Value(), 0);
    EXPECT_TRUE(GEQTouchModeAdjust());
    GEQ(1)->DataRec.GangMember = 4;
    GEQ(3)->DataRec.GangMember = 4;
    Tap(f, *f.GEQAllButton);
    ASSERT_EQ(f.GEQAllButton->Value(), 1);
    tVSlider32& fader = *f.Faders[4];
    const int32_t x = fader.Left() + fader.Width() / 2, y = fader.Top() + fader.Height() / 2;
    SimulateMouse(f, TMouseAction::Down, mbLeft, x, y);
    for (int32_t k = 1; k <= 10; ++k) SimulateMouse(f, TMouseAction::Move, mbLeft, x, y - 400 * k / 10);
    SimulateMouse(f, TMouseAction::Up, mbLeft, x, y - 400);
    Done();
    for (int32_t n : {1, 2, 16}) {
        EXPECT_NEAR(Band(n, 4)->OutputValue, 12.0f, 0.05f) << n;
        EXPECT_LE(Band(n, 4)->OutputValue, 12.0f) << n;
    }
    // The gang partner is the gang's business, not "all"'s.
    EXPECT_EQ(Band(3, 4)->OutputValue, 0.0f);
    EXPECT_EQ(Band(2, 5)->OutputValue, 0.0f);
    // Back to assign mode for the next form.
    Tap(f, *f.TouchModeAssignButton);
    EXPECT_FALSE(GEQTouchModeAdjust());
}

// "flat" asks before it flattens anything, and asks nothing when there is nothing to flatten.
TEST_F(GraphicEQs, FlatAsksFirstAndFlattensOnlyWhenConfirmed) {
    TGraphicEQsForm* w = Open(0);
    ASSERT_NE(w, nullptr);
    TGraphicEQForm& f = *w->EQForm;
    Tap(f, *f.FlatButton);
    EXPECT_EQ(f.FlatConfirmForm, nullptr);
    EXPECT_EQ(f.FlatButton->Value(), 0);

    Band(1, 2)->SetFromSnapshot(true, 5.0f);
    Band(1, 30)->SetFromSnapshot(true, -3.0f);
    Band(2, 2)->SetFromSnapshot(true, 4.0f);
    Settle();
    Tap(f, *f.FlatButton);
    ASSERT_NE(f.FlatConfirmForm, nullptr);
    f.FlatConfirm(f.FlatConfirmForm, false);
    Done();
    EXPECT_EQ(Band(1, 2)->OutputValue, 5.0f);
    EXPECT_EQ(f.FlatButton->Value(), 0);

    Tap(f, *f.FlatButton);
    ASSERT_NE(f.FlatConfirmForm, nullptr);
    f.FlatConfirm(f.FlatConfirmForm, true);
    Done();
    EXPECT_EQ(Band(1, 2)->OutputValue, 0.0f);
    EXPECT_EQ(Band(1, 30)->OutputValue, 0.0f);
    EXPECT_EQ(Band(2, 2)->OutputValue, 4.0f);
}

// "build gang" names the gang of a ganged graphic EQ; the console lock refusing it clears the
// number.
TEST_F(GraphicEQs, AGangBuildTheLockRefusesClearsItsNumber) {
    TGraphicEQForm* g = BuildGangOfThree();
    ASSERT_NE(g, nullptr);
    TGraphicEQForm& f = *g;
    EXPECT_EQ(EffectCalls().GEQGangBuilding(), 3);
    Tap(f, *f.BuildGangButton);
    EXPECT_EQ(EffectCalls().GEQGangBuilding(), 0);

    EffectCalls().SetGEQGangBuilding(3);
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << 3;
    Tap(f, *f.BuildGangButton);
    EXPECT_EQ(f.BuildGangButton->Value(), 0);
    EXPECT_EQ(EffectCalls().GEQGangBuilding(), 0);
    ControllerSettings().ConsoleLockState = 0;
}

// The gang being built is one of the session's gangs: the next session loaded builds none.
TEST_F(GraphicEQs, TheGangBeingBuiltGoesWithItsSession) {
    ASSERT_NE(BuildGangOfThree(), nullptr);
    ASSERT_EQ(EffectCalls().GEQGangBuilding(), 3);
    ViewGraphicEQsCommand(geqView, 0, false, 0);
    Done();
    MakeForm().LoadSession(WriteSession("show.ses", SessionType, SessionRecord));
    Done();
    ASSERT_NE(Console(), nullptr);
    EXPECT_EQ(EffectCalls().GEQGangBuilding(), 0);
}

// "Display Graphic EQ" opens the window for an opener, and its 0 closes the window only for the
// same opener.
TEST_F(GraphicEQs, DisplayZeroClosesOnlyForTheOpenerThatOpened) {
    CommandList().Execute(GraphicEQsCommandSection, geqDisplay, 0x1100, 5, false);
    Done();
    ASSERT_NE(GraphicEQsForm(), nullptr);
    EXPECT_EQ(GraphicEQsForm()->SoloedChannelOpened, 0x1100);
    EXPECT_EQ(GraphicEQsExpandedPage(), 0);
    EXPECT_EQ(GraphicEQForm()->Channel, GEQ(5));
    CommandList().Execute(GraphicEQsCommandSection, geqDisplay, 0x1101, 0, false);
    Done();
    ASSERT_NE(GraphicEQsForm(), nullptr);
    CommandList().Execute(GraphicEQsCommandSection, geqDisplay, 0x1100, 0, false);
    Done();
    EXPECT_EQ(GraphicEQsForm(), nullptr);
    // A number past the session's graphic EQs stops at the last one.
    CommandList().Execute(GraphicEQsCommandSection, geqDisplay, 0, 40, false);
    Done();
    ASSERT_NE(GraphicEQsForm(), nullptr);
    EXPECT_EQ(GraphicEQForm()->Channel, GEQ(16));
}

// Holding a scroll key scrolls once at once, again after 400 ms, then every 200 ms and every
// 100 ms after 1.2 s; a touched mini is selected for editing.
TEST_F(GraphicEQs, AHeldScrollKeyRepeatsFasterAndAMiniTouchSelects) {
    TGraphicEQsForm* w = Open(1);
    ASSERT_NE(w, nullptr);
    Touch(*w, *w->ScrollerDnButton, TTouchAction::Down);
    std::vector<int32_t> at;
    for (int32_t tick = 1; tick <= 14; ++tick) {
        const int32_t before = w->Scroller->Value();
        w->ScrollTimer->Fire();
        Done();
        if (w->Scroller->Value() != before) at.push_back(tick * 100);
    }
    EXPECT_EQ(at, (std::vector<int32_t>{400, 600, 800, 1000, 1200, 1300, 1400}));
    Touch(*w, *w->ScrollerDnButton, TTouchAction::Up);
    EXPECT_FALSE(w->ScrollTimer->Enabled());
    EXPECT_EQ(w->Scroller->Value(), 9);
    EXPECT_EQ(GraphicEQForm()->Channel, GEQ(9));
    EXPECT_TRUE(w->MiniEQForms[8]->Current);

    TMiniGraphicEQForm& mini = *w->MiniEQForms[13];
    Tap(mini, *mini.Faders[3]);
    EXPECT_EQ(GraphicEQForm()->Channel, GEQ(14));
    EXPECT_EQ(w->Scroller->Value(), 14);
    EXPECT_TRUE(mini.Current);
    EXPECT_FALSE(w->MiniEQForms[8]->Current);
    // The surface's scroll keys step one graphic EQ per press; their release does nothing.
    const uint32_t down = SwitchObjectType << 16 | 110, up = SwitchObjectType << 16 | 109;
    w->Perform(umWSController, down, 1 << 16);
    w->Perform(umWSController, down, 0);
    Done();
    EXPECT_EQ(GraphicEQForm()->Channel, GEQ(15));
    w->Perform(umWSController, up, 1 << 16);
    w->Perform(umWSController, up, 1 << 16);
    Done();
    EXPECT_EQ(GraphicEQForm()->Channel, GEQ(13));
    // The right mouse button on a mini's background touches it too; the left one does not.
    TMiniGraphicEQForm& third = *w->MiniEQForms[2];
    SimulateMouse(*third.BackgroundImage, TMouseAction::Down, mbLeft, 30, 95);
    SimulateMouse(*third.BackgroundImage, TMouseAction::Up, mbLeft, 30, 95);
    Done();
    EXPECT_EQ(GraphicEQForm()->Channel, GEQ(13));
    SimulateMouse(*third.BackgroundImage, TMouseAction::Down, mbRight, 30, 95);
    SimulateMouse(*third.BackgroundImage, TMouseAction::Up, mbRight, 30, 95);
    Done();
    EXPECT_EQ(GraphicEQForm()->Channel, GEQ(3));
}


// A held band label inside the fader window lights the mute key of the band's strip, and the
// label turns red until it is let go.
TEST_F(GraphicEQs, AHeldBandLabelLightsItsStripsMuteKey) {
    TGraphicEQsForm* w = Open(0);
    ASSERT_NE(w, nullptr);
    TGraphicEQForm& f = *w->EQForm;
    Tap(f, *f.Faders[10]);
    ASSERT_EQ(f.AssignedFader, 5);
    tPXButton32& label = *f.Buttons[8];
    const tSurfaceLed* led = Master().GetMuteSwitch(3)->Led();
    ASSERT_NE(led, nullptr);
    Touch(f, label, TTouchAction::Down);
    EXPECT_TRUE(f.HeldBands.test(8));
    EXPECT_EQ(label.Font().Color(), clRed);
    EXPECT_EQ(led->Brightness(), 15);
    Touch(f, label, TTouchAction::Up);
    EXPECT_FALSE(f.HeldBands.test(8));
    EXPECT_EQ(label.Font().Color(), TColor{0x00FFFED7});
    EXPECT_EQ(led->Brightness(), 0);
    // A label outside the window lights nothing.
    Touch(f, *f.Buttons[30], TTouchAction::Down);
    EXPECT_TRUE(f.HeldBands.test(30));
    for (int32_t i = 0; i < GEQWindowBands; ++i) EXPECT_EQ(Master().GetMuteSwitch(i)->Led()->Brightness(), 0) << i;
    Touch(f, *f.Buttons[30], TTouchAction::Up);
}

// A console of 48 graphic EQs: two overview keys, 24 minis in four columns of six, and a
// graphic EQ of the other half selected switches the page.
class GraphicEQs48 : public GraphicEQs {
protected:
    void SetUp() override {
        Record48 = true;
        GraphicEQs::SetUp();
    }
};

TEST_F(GraphicEQs48, SelectingAGraphicEQOfTheOtherHalfSwitchesThePage) {
    TGraphicEQsForm* w = Open(1);
    ASSERT_NE(w, nullptr);
    TGraphicEQForm& f = *w->EQForm;
    ASSERT_NE(f.GEQExpand2Button, nullptr);
    EXPECT_EQ(f.GEQExpandButton->Caption(), "1-24  ");
    EXPECT_EQ(f.GEQExpand2Button->Caption(), "25-48 ");
    EXPECT_EQ(f.GEQExpand2Button->Left(), f.GEQExpandButton->Left() + 94);
    EXPECT_EQ(w->MiniEQCount, 24);
    EXPECT_EQ(w->MiniEQForms[6]->Left(), w->MiniEQForms[0]->Left() + w->MiniEQForms[0]->Width() + 2);
    EXPECT_EQ(w->MiniEQForms[6]->Top(), w->MiniEQForms[0]->Top());
    EXPECT_EQ(w->MiniEQForms[24], nullptr);
    EXPECT_EQ(f.GEQExpandButton->Value(), 1);

    CommandList().Execute(GraphicEQsCommandSection, geqDisplay, 0, 30, false);
    Done();
    EXPECT_EQ(GraphicEQsExpandedPage(), 2);
    EXPECT_EQ(w->MiniEQForms[0]->Channel, GEQ(25));
    EXPECT_EQ(w->MiniEQForms[23]->Channel, GEQ(48));
    EXPECT_TRUE(w->MiniEQForms[5]->Current);
    EXPECT_EQ(f.GEQExpandButton->Value(), 0);
    EXPECT_EQ(f.GEQExpand2Button->Value(), 1);
    // The first key takes the first half back; collapsing keeps the bottom edge.
    Tap(f, *f.GEQExpandButton);
    EXPECT_EQ(GraphicEQsExpandedPage(), 1);
    EXPECT_EQ(w->MiniEQForms[0]->Channel, GEQ(1));
    const int32_t bottom = w->Top() + w->Height();
    Tap(f, *f.GEQExpandButton);
    EXPECT_EQ(GraphicEQsExpandedPage(), 0);
    EXPECT_EQ(w->Top() + w->Height(), bottom);
    EXPECT_FALSE(w->MiniEQForms[0]->Visible());
}

// With the master faders form, its bank switch takes the faders back from the graphic EQ and
// puts the current bank on them again; no bank key is marked while the bands hold them.
TEST_F(GraphicEQs, TheMasterFadersFormsBankSwitchTakesTheFadersBack) {
    // Surface 0's first bank holds input 0100 on strip 1.
    tChannelBankRec* bank = ChannelBanks()->CreateBank(nullptr);
    bank->ChannelIDs[0] = 0x0100;
    *tFaderBanks::Slot(0, 0, 1) = static_cast<int16_t>(bank->Key);
    TOwned<TMasterFadersForm> masters = MakeOwned<TMasterFadersForm>(nullptr);
    ASSERT_EQ(MasterFadersForm(), masters.get());
    TGraphicEQsForm* w = Open(0);
    ASSERT_NE(w, nullptr);
    TGraphicEQForm& f = *w->EQForm;
    Tap(f, *f.Faders[20]);
    ASSERT_EQ(f.AssignedFader, 15);
    EXPECT_EQ(FaderWindow(f), Window(15));
    masters->DrawCurrentBankLCD(0);
    EXPECT_EQ(masters->MarkedBankNumbers[1], 0);

    masters->SwitchMasterFadersBank(0, 1);
    Done();
    EXPECT_EQ(f.AssignedFader, -1);
    EXPECT_FALSE(GraphicEQFadersAssigned());
    // The bank's strip has its fader again.
    const TChannelForm* strip = masters->StripForm(0, 1);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Channel, Console()->FindChannelID(0x0100));
    ASSERT_NE(strip->MainFaderFrame, nullptr);
    EXPECT_EQ(Master().GetFader(0)->Bound<TControl>(), strip->MainFaderFrame->Fader);
}

// The presets key opens screen 0's presets list on the graphic EQ; it follows the graphic EQ
// selected next and closes with the window.
TEST_F(GraphicEQs, ThePresetsListFollowsTheSelectedGraphicEQAndClosesWithTheWindow) {
    TGraphicEQsForm* w = Open(0);
    ASSERT_NE(w, nullptr);
    TGraphicEQForm& f = *w->EQForm;
    Tap(f, *f.PresetsButton);
    TPresetsForm* presets = PresetsForms()[0];
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->Channel(), GEQ(1));
    CommandList().Execute(GraphicEQsCommandSection, geqDisplay, 0, 4, false);
    Done();
    ASSERT_EQ(PresetsForms()[0], presets);
    EXPECT_EQ(presets->Channel(), GEQ(4));
    ViewGraphicEQsCommand(geqView, 0, false, 0);
    Done();
    EXPECT_EQ(PresetsForms()[0], nullptr);
}

// The three commands done on one console with the send flag run on the mirrored one.
class GraphicEQsMirrored : public GraphicEQs {
protected:
    void SetUp() override {
        GraphicEQs::SetUp();
        ASSERT_TRUE(Net.Connect());
        Net.On(Net.A, [] { NetEnableTallies(0, true); });
        Net.On(Net.B, [] { NetEnableTallies(0, true); });
        ASSERT_FALSE(Net.Next(Net.ReceivedA).empty());
        ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
        // A mirrors B.
        Net.A.NetMirrored = true;
        Net.A.MirroringMode = 2;
    }
    // Console A runs the command and then forgets what it did (both consoles share one
    // process and one window); B receives it and runs it.
    template <class F, class D> void RunOnA(uint16_t SubID, int32_t Index, int32_t Value, F Undo, D Ran) {
        Net.On(Net.A, [&] {
            // Nothing drained in between: B's run would come before the undo.
            CommandList().Execute(GraphicEQsCommandSection, SubID, Index, Value, true);
            Undo();
        });
        ASSERT_FALSE(Ran());
        EXPECT_TRUE(testsupport::tNetConsoles::Wait([&] {
            Done();
            return Ran();
        }));
    }
    testsupport::tNetConsoles Net;
};

TEST_F(GraphicEQsMirrored, OpenPointAndExpandReachTheMirroredConsole) {
    RunOnA(geqView, 0, 1, [] { ViewGraphicEQsCommand(geqView, 0, false, 0); }, [] { return GraphicEQsForm() != nullptr; });
    ASSERT_NE(GraphicEQsForm(), nullptr);
    RunOnA(
        geqDisplay, 0, 7,
        [] {
            GraphicEQsForm()->Scroller->SetValue(1);
            GraphicEQsForm()->SetMainChannel();
        },
        [] { return GraphicEQForm()->Channel == GEQ(7); });
    EXPECT_EQ(GraphicEQsForm()->Scroller->Value(), 7);
    const int32_t page = GraphicEQsExpandedPage() == 0 ? 1 : 0;
    RunOnA(
        geqExpand, 0, page, [&] { GraphicEQsForm()->ExpandView(1 - page, false); },
        [&] { return GraphicEQsExpandedPage() == page; });
    RunOnA(geqView, 0, 0, [] { ViewGraphicEQsCommand(geqView, 0, false, 1); }, [] { return GraphicEQsForm() == nullptr; });
    // B runs them without passing them back.
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !Net.ReceivedA.empty(); }, 100));
}

} // namespace

} // namespace zx::test_GraphicEQFormTest
