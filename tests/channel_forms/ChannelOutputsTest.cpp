// The outputs panel of a channel, wired as the program is and opened as the program opens it (a
// strip's output section, the channel list, the solo and talkback panels): the views and what
// they bind, the leg meters, the sample-rate key, the insert position list, the outside-control
// keys, the name's Tab, and the pictures of the three views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/ChannelOutputs.h"
#include "channel_forms/forms/OutputFrame.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOPanelCalls.h"
#include "io/forms/SoloChannelForm.h"
#include "io/forms/TalkbackForm.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "surfaces/forms/ChannelPanelCalls.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/ButtonList.h"
#include "ui/KeyPad.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx::test_ChannelOutputsTest {

namespace {

using namespace zx::mainunittest;
using paneltest::Settle;

constexpr uint16_t MonoAux = 0x0500, SurroundAux = 0x0503, Input1 = 0x0100, MonoGroup = 0x0600,
                   StereoGroup = 0x0602, TalkInput = 0x0C00, SoloBuss = 0x0B00, Matrix1 = 0x1000;

// Mono and stereo inputs; two mono, a stereo and a 5.1 aux; the same groups.
tConsoleRec OutputsRec() { return treetest::SmallRec({2, 1}, {2, 1, 0, 0, 0, 1}, {2, 1, 0, 0, 0, 1}); }

// The middle of a control in the co-ordinates of the form it is on.
TPoint MiddleOf(const TControl& C, const TControl& Form) {
    TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
    for (const TWinControl* w = C.Parent(); w && w != &Form; w = w->Parent()) {
        p.X += w->Left();
        p.Y += w->Top();
    }
    return p;
}

class ChannelOutputs : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14, OutputsRec()));
        ASSERT_NE(Console(), nullptr);
        Form->SetBounds(0, 0, 1536, 768);
        Form->Show();
        Settle();
    }
    void TearDown() override {
        for (TComponent* c : Made) c->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    static tChannel& Ch(uint16_t ID) {
        tChannel* c = Console()->FindChannelID(ID);
        EXPECT_NE(c, nullptr) << ID;
        return *c;
    }
    // The channel's strip on screen 1 at strip 3 opens its outputs panel in the view.
    TChannelOutputsForm* OpenFromStrip(uint16_t ID, int32_t View, bool Folded = true) {
        tChannel& ch = Ch(ID);
        Strip = CreateStripForm(Form, &ch, 0);
        Made.push_back(Strip);
        Strip->SetParent(Form);
        Strip->nWS = 1;
        Strip->nStrip = 3;
        Strip->CopyToFolded = Folded;
        Strip->SetChannel(&ch);
        Strip->DisplayFeedsForm(View);
        Settle();
        return dynamic_cast<TChannelOutputsForm*>(ChannelFormGlobals().Screens[1].FeedsForm);
    }
    // A panel made as the strips' opener makes it, showing the channel directly (for the kinds
    // whose strips open another panel).
    TChannelOutputsForm& Direct(uint16_t ID, uint8_t View, bool Folded = true) {
        auto* panel = CreateForm<TChannelOutputsForm>(Form);
        Made.push_back(panel);
        panel->SetParent(Form);
        panel->RouteView = View;
        panel->AssignChannelStrip(1, 3);
        panel->CopyToFolded = Folded;
        panel->SetChannel(&Ch(ID));
        panel->Show();
        Settle();
        return *panel;
    }
    static void Tap(TTouchForm& Panel, const TControl& C) {
        const TPoint p = MiddleOf(C, Panel);
        paneltest::TapAt(Panel, p.X, p.Y);
        Settle();
    }
    static const tController* Bound(const tIndicator32* C) { return C ? C->TagController : nullptr; }
    static tController* Of(uint16_t ID, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        return Ch(ID).FindController(Module, Band, Parameter);
    }

    TChannelForm* Strip = nullptr;
    std::vector<TComponent*> Made;
};

TEST_F(ChannelOutputs, AnAuxStripOpensThePanelInTheViewItAsksAndASecondRequestClosesIt) {
    for (int32_t view : {0, 1, 2}) {
        SCOPED_TRACE(view);
        TChannelOutputsForm* p = OpenFromStrip(MonoAux, view);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->RouteView, view);
        EXPECT_EQ(p->OwnerChannelForm, Strip);
        EXPECT_EQ(p->Channel, &Ch(MonoAux));
        EXPECT_EQ(p->TitleLabel1->Caption(), "Aux01 Outputs");
        EXPECT_EQ(p->TitleLabel2->Caption(), "Aux01 Outputs");
        EXPECT_EQ(p->Top() + p->Height(), 736);
        EXPECT_EQ(p->Width(), 163);
        EXPECT_EQ(p->OutputFrame->Left(), 5);
        EXPECT_EQ(p->OutputFrame->Top(), 61);
        Strip->DisplayFeedsForm(view);
        MainThreadQueue().Drain();
        EXPECT_EQ(ChannelFormGlobals().Screens[1].FeedsForm, nullptr);
    }
    // A card or socket change closes it too.
    ASSERT_NE(OpenFromStrip(MonoAux, 1), nullptr);
    AudioIOFormCalls().CloseChannelSetupForms();
    MainThreadQueue().Drain();
    EXPECT_EQ(ChannelFormGlobals().Screens[1].FeedsForm, nullptr);
}

TEST_F(ChannelOutputs, TheTitleNamesTheChannelOrTheLegsParent) {
    tChannel& stereo = Ch(0x0502);
    ASSERT_EQ(stereo.DataRec.StereoMode, 2);
    const uint16_t leg = stereo.DataRec.BussID;
    struct tCase {
        uint16_t ID;
        const char* Title;
    } const cases[] = {
        {Input1, "Ch01 Outputs"},
        {0x0501, "Aux02 Outputs"},
        {TalkInput, "TB In 01 Outputs"},
        {SoloBuss, "Solo Outputs"},
        {Matrix1, "Matrix01 Outputs"},
        {leg, "Aux03R Outputs"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TChannelOutputsForm& p = Direct(c.ID, 0);
        EXPECT_EQ(p.TitleLabel1->Caption(), c.Title);
    }
}

// Each view addresses the frame's controls to the output module or to its insert's band; the
// view keys are driven by touch.
TEST_F(ChannelOutputs, TheViewKeysReaddressTheFrameToTheDirectOutputOrAnInsert) {
    TChannelOutputsForm* p = OpenFromStrip(MonoAux, 0);
    ASSERT_NE(p, nullptr);
    TOutputFrame& f = *p->OutputFrame;
    struct tView {
        tPXButton32* Key;
        uint8_t View;
        const char* Send;
        int32_t SendHelp;
        int32_t ReturnHelp;
    } const views[] = {
        {f.SelectInsertAButton, 1, "ins A send", 2302, 2048},
        {f.SelectInsertBButton, 2, "ins B send", 67838, 67584},
        {f.SelectDirectButton, 0, "outputs", 3838, -1},
    };
    for (const tView& v : views) {
        SCOPED_TRACE(v.Send);
        Tap(*p, *v.Key);
        EXPECT_EQ(p->RouteView, v.View);
        EXPECT_EQ(f.SelectDirectButton->Value(), v.View == 0 ? 1 : 0);
        EXPECT_EQ(f.SelectInsertAButton->Value(), v.View == 1 ? 1 : 0);
        EXPECT_EQ(f.SelectInsertBButton->Value(), v.View == 2 ? 1 : 0);
        EXPECT_EQ(f.SendRoutingButton->Caption(), v.Send);
        EXPECT_EQ(f.SendRoutingButton->HelpContext, v.SendHelp);
        const bool insert = v.View != 0;
        const uint8_t b = v.View == 2 ? 1 : 0;
        if (insert) {
            EXPECT_EQ(f.ReturnRoutingButton->HelpContext, v.ReturnHelp);
            EXPECT_EQ(f.ReturnRoutingButton->Caption(), v.View == 1 ? "ins A return" : "ins B return");
        }
        EXPECT_EQ(Bound(f.SendRouteLabel), insert ? Of(MonoAux, mtInsert, b, 254) : Of(MonoAux, 14, 0, 254));
        EXPECT_EQ(Bound(f.SendGain), insert ? Of(MonoAux, mtInsert, b, 60) : Of(MonoAux, 14, 0, 60));
        EXPECT_EQ(Bound(f.InsertRoundButton), insert ? Of(MonoAux, mtInsert, b, 2) : nullptr);
        EXPECT_EQ(Bound(f.ReturnRouteLabel), insert ? Of(MonoAux, mtInsert, b, 0) : nullptr);
        EXPECT_EQ(Bound(f.ReturnPhaseButton), insert ? Of(MonoAux, mtInsert, b, 3) : nullptr);
        EXPECT_EQ(Bound(f.InsertPositionButton), insert ? Of(MonoAux, mtInsert, b, 225) : nullptr);
        EXPECT_EQ(Bound(f.SendMeters[0]), insert ? Of(MonoAux, mtInsert, b, 64) : Of(MonoAux, 14, 0, 40));
        EXPECT_EQ(Bound(f.ReturnMeters[0]), insert ? Of(MonoAux, mtInsert, b, 48) : nullptr);
        EXPECT_EQ(f.InsertRoundButton->Visible(), insert);
        EXPECT_EQ(f.ReturnRoutingButton->Visible(), insert);
        EXPECT_EQ(f.InsertPositionButton->Visible(), insert);
        EXPECT_FALSE(f.ExternalControlButton->Visible());
        // A mono aux shows its first send meter only, and no send side in the direct view.
        EXPECT_EQ(f.SendMeters[0]->Visible(), insert);
        EXPECT_EQ(f.ReturnMeters[0]->Visible(), insert);
        for (size_t k = 1; k < f.SendMeters.size(); ++k) EXPECT_FALSE(f.SendMeters[k] && f.SendMeters[k]->Visible()) << k;
    }
}

// A folded 5.1 aux in an insert view binds meters 2..6 to its legs, at the insert's band.
TEST_F(ChannelOutputs, ASurroundAuxsLegMetersFollowTheInsertShown) {
    tChannel& aux = Ch(SurroundAux);
    ASSERT_EQ(aux.DataRec.StereoMode, 6);
    TChannelOutputsForm* p = OpenFromStrip(SurroundAux, 1, true);
    ASSERT_NE(p, nullptr);
    TOutputFrame& f = *p->OutputFrame;
    for (int32_t band : {0, 1}) {
        SCOPED_TRACE(band);
        if (band == 1) Tap(*p, *f.SelectInsertBButton);
        EXPECT_EQ(Bound(f.SendMeters[0]), Of(SurroundAux, mtInsert, uint8_t(band), 64));
        for (size_t k = 1; k < 6; ++k) {
            const auto leg = static_cast<uint16_t>(aux.DataRec.BussID + k - 1);
            ASSERT_NE(f.SendMeters[k], nullptr) << k;
            EXPECT_TRUE(f.SendMeters[k]->Visible()) << k;
            EXPECT_EQ(Bound(f.SendMeters[k]), Of(leg, mtInsert, uint8_t(band), 64)) << k;
            EXPECT_EQ(Bound(f.ReturnMeters[k]), Of(leg, mtInsert, uint8_t(band), 48)) << k;
        }
    }
    // The direct view binds the legs' direct meters.
    Tap(*p, *f.SelectDirectButton);
    EXPECT_EQ(Bound(f.SendMeters[2]), Of(uint16_t(aux.DataRec.BussID + 1), 14, 0, 40));
    EXPECT_EQ(Bound(f.ReturnMeters[2]), nullptr);
}

// The frame holds six legs: a wider channel binds its first six and the view change stays
// within the six meters.
TEST_F(ChannelOutputs, AChannelOfMoreThanSixLegsBindsTheFirstSix) {
    tChannel& aux = Ch(SurroundAux);
    aux.DataRec.StereoMode = 8;
    TChannelOutputsForm& p = Direct(SurroundAux, 2, true);
    TOutputFrame& f = *p.OutputFrame;
    EXPECT_EQ(f.StereoMode, 8);
    for (size_t k = 1; k < 6; ++k) {
        const auto leg = static_cast<uint16_t>(aux.DataRec.BussID + k - 1);
        ASSERT_NE(f.SendMeters[k], nullptr) << k;
        EXPECT_EQ(Bound(f.SendMeters[k]), Of(leg, mtInsert, 1, 64)) << k;
    }
    Tap(p, *f.SelectDirectButton);
    EXPECT_EQ(Bound(f.SendMeters[5]), Of(uint16_t(aux.DataRec.BussID + 4), 14, 0, 40));
    aux.DataRec.StereoMode = 6;
}

TEST_F(ChannelOutputs, TheSecondSampleRateChoiceReads96kForA96kRack) {
    TChannelOutputsForm& p = Direct(MonoAux, 0);
    struct tCase {
        uint8_t RackKind;
        const char* Second;
    } const cases[] = {{2, "SR 96k"}, {5, "SR 96k"}, {6, "SR 96k"}, {10, "SR 96k"}, {1, "SR 32k"}, {3, "SR 32k"}, {9, "SR 32k"}};
    constexpr int32_t rack = 3;
    const uint32_t route = uint32_t{78 + rack} << 24 | 0x000100u;
    for (const tCase& c : cases) {
        SCOPED_TRACE(int(c.RackKind));
        Rack(rack).Kind = c.RackKind;
        p.SetSRButton(route);
        EXPECT_EQ(p.OutputFrame->SRButton->Caption(),
                  std::string("SR sys|") + c.Second + "|SR 44.1k|SR 48k|SR in1,2|SR in3,4|SR in5,6|SR in7,8");
    }
    // A route to no rack keeps the 32k choice.
    p.SetSRButton(0x1C000100u);
    EXPECT_EQ(p.OutputFrame->SRButton->Caption().substr(7, 6), "SR 32k");
}

// Opening insert B's list while insert A sits pre-fader disables pre-fader; a touch on another
// position sets insert B's position and closes the list.
TEST_F(ChannelOutputs, ThePositionListKeepsTheOtherInsertsPlaceAndSetsTheTouchedOne) {
    tController* a = Of(MonoAux, mtInsert, 0, 225);
    tController* b = Of(MonoAux, mtInsert, 1, 225);
    ASSERT_TRUE(a && b);
    a->SetFromSurface(false, 2);
    b->SetFromSurface(false, 0);
    Settle();
    TChannelOutputsForm* p = OpenFromStrip(MonoAux, 2);
    ASSERT_NE(p, nullptr);
    TOutputFrame& f = *p->OutputFrame;
    TButtonListFrame& list = *p->PrePostListFrame;
    EXPECT_FALSE(list.Visible());
    EXPECT_EQ(f.InsertPositionButton->Caption(), "post-fader");
    Tap(*p, *f.InsertPositionButton);
    ASSERT_TRUE(list.Visible());
    struct tRow {
        const char* Caption;
        uint32_t Value;
        bool Enabled;
        int32_t On;
    } const rows[] = {{"pre-processing", 5, true, 0},
                      {"pre-EQ/dynamics", 4, true, 0},
                      {"mid-EQ/dynamics", 3, true, 0},
                      {"pre-fader", 2, false, 0},
                      {"post-fader", 0, true, 1}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].Caption);
        const tPXButton32& key = *list.SelectButtons[i];
        EXPECT_EQ(key.Caption(), rows[i].Caption);
        EXPECT_EQ(key.MessageHeader, rows[i].Value);
        EXPECT_EQ(key.Enabled(), rows[i].Enabled);
        EXPECT_EQ(key.Value(), rows[i].On);
    }
    EXPECT_EQ(list.SelectButtons[4]->Top(), 102);
    EXPECT_FALSE(list.SelectButtons[5]->Visible());
    Tap(*p, *list.SelectButtons[1]);
    EXPECT_FALSE(list.Visible());
    EXPECT_EQ(b->OutputValue, 4);
    EXPECT_EQ(a->OutputValue, 2);
    EXPECT_EQ(f.InsertPositionButton->Caption(), "pre-EQ/dynamics");
}

TEST_F(ChannelOutputs, ATalkbackInputsListOffersPostEQAndNoPostFader) {
    TChannelOutputsForm& p = Direct(TalkInput, 1);
    TButtonListFrame& list = *p.PrePostListFrame;
    EXPECT_FALSE(p.OutputFrame->SelectDirectButton->Visible());
    EXPECT_TRUE(p.OutputFrame->InsertPositionButton->Visible());
    EXPECT_EQ(list.SelectButtons[3]->Caption(), "post-EQ/dynamics");
    EXPECT_LE(list.Height(), list.SelectButtons[4]->Top());
    EXPECT_EQ(Bound(p.FeedsChannelLabel), Of(TalkInput, 1, 0, 255));
}

// The outside-control key: its caption from the console's options, shown in the direct view of
// an input or of a group shown as one strip.
TEST_F(ChannelOutputs, TheExternalKeyShowsForInputsAndSingleStripGroupsInTheDirectView) {
    struct tCaption {
        uint16_t Options;
        const char* Caption;
    } const captions[] = {{1u << 1, "External Control"}, {1u << 2, "L-ISA Control"}, {1u << 4, "d&b Control"},
                          {1u << 5, "AFM Control"},      {1u << 6, "Spacemap Control"}, {(1u << 2) | (1u << 4), "L-ISA Control"}};
    const uint16_t kept = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    for (const tCaption& c : captions) {
        SCOPED_TRACE(c.Caption);
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = c.Options;
        TChannelOutputsForm& p = Direct(Input1, 0);
        EXPECT_EQ(p.OutputFrame->ExternalControlButton->Caption(), c.Caption);
        EXPECT_TRUE(p.OutputFrame->ExternalControlButton->Visible());
    }
    struct tShown {
        uint16_t ID;
        uint8_t View;
        bool Folded;
        bool Control, ViewKey;
    } const shown[] = {
        {Input1, 0, true, true, true},         {Input1, 1, true, false, false},
        {MonoGroup, 0, true, true, false},     {MonoGroup, 2, true, false, false},
        {StereoGroup, 0, true, true, false},   {StereoGroup, 0, false, false, false},
        {MonoAux, 0, true, false, false},
    };
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1u << 1;
    for (const tShown& s : shown) {
        SCOPED_TRACE(std::to_string(s.ID) + " view " + std::to_string(s.View) + (s.Folded ? " folded" : ""));
        TChannelOutputsForm& p = Direct(s.ID, s.View, s.Folded);
        EXPECT_EQ(p.OutputFrame->ExternalControlButton->Visible(), s.Control);
        EXPECT_EQ(p.OutputFrame->ExternalViewButton->Visible(), s.ViewKey);
    }
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = kept;
}

// The channel list's outputs panel: its up and down keys step the list, its close key closes it
// and its view keys report the view.
TEST_F(ChannelOutputs, TheChannelListsPanelReportsItsStepCloseAndView) {
    std::vector<std::string> heard;
    tChannelPanelEvents events;
    events.OnStep = [&](int32_t d) { heard.push_back("step " + std::to_string(d)); };
    events.OnClose = [&] { heard.push_back("close"); };
    events.OnRouteView = [&](int32_t v) { heard.push_back("view " + std::to_string(v)); };
    TTouchForm* made = ChannelPanelCalls().CreateChannelPanel(Form, tChannelPanel::Outputs, Ch(MonoAux), events);
    auto* p = dynamic_cast<TChannelOutputsForm*>(made);
    ASSERT_NE(p, nullptr);
    Made.push_back(p);
    ChannelPanelCalls().SetPanelChannel(*p, Ch(MonoAux), false, 2);
    p->Show();
    Settle();
    EXPECT_EQ(p->RouteView, 2);
    TOutputFrame& f = *p->OutputFrame;
    EXPECT_FALSE(f.FXPresetsButton->Visible());
    EXPECT_FALSE(f.ChannelLeftButton33->Visible());
    EXPECT_TRUE(f.ChannelUpButton33->Visible());
    heard.clear();
    Tap(*p, *f.ChannelDownButton33);
    Tap(*p, *f.ChannelUpButton33);
    Tap(*p, *f.SelectInsertAButton);
    Tap(*p, *p->CloseButton);
    EXPECT_EQ(heard, (std::vector<std::string>{"step 1", "step -1", "view 1", "close"}));
}

// The solo panel's routing keys open the solo buss's outputs panel in their view and stay lit
// until it closes.
TEST_F(ChannelOutputs, TheSoloPanelsRoutingKeysOpenTheOutputsPanel) {
    ViewSolosCommand(0, 1, false);
    TSoloChannelForm* solo = SoloChannelForm(0);
    ASSERT_NE(solo, nullptr);
    solo->SetBounds(183, 52, solo->Width(), solo->Height());
    solo->BringToFront();
    TTouchForm*& slot = ChannelFormGlobals().Screens[solo->nWS].FeedsForm;
    Tap(*solo, *solo->DirectRoutingButton);
    auto* p = dynamic_cast<TChannelOutputsForm*>(slot);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->RouteView, 0);
    EXPECT_EQ(p->Channel, &Ch(SoloBuss));
    EXPECT_EQ(p->TitleLabel1->Caption(), "Solo Outputs");
    EXPECT_EQ(p->CallingButton, solo->DirectRoutingButton);
    EXPECT_EQ(solo->DirectRoutingButton->Value(), 1);
    EXPECT_FALSE(p->OutputFrame->SelectInsertBButton->Visible());
    EXPECT_EQ(Bound(p->FeedsChannelLabel), Of(SoloBuss, 23, 0, 255));
    // Another key moves the panel to its view; the first one goes off.
    Tap(*solo, *solo->InsertSendRoutingButton);
    MainThreadQueue().Drain();
    p = dynamic_cast<TChannelOutputsForm*>(slot);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->RouteView, 1);
    EXPECT_EQ(solo->DirectRoutingButton->Value(), 0);
    EXPECT_EQ(solo->InsertSendRoutingButton->Value(), 1);
    // The panel's close key puts the calling key out.
    Tap(*p, *p->CloseButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(solo->InsertSendRoutingButton->Value(), 0);
}

// A talk buss's name opens that buss's outputs panel, only its routes shown; the same name
// again closes it.
TEST_F(ChannelOutputs, ATalkBussNameOpensItsOutputsPanel) {
    TalkbackPanelCommand(0, 1, false);
    TTalkbackForm* talk = TalkbackForm();
    ASSERT_NE(talk, nullptr);
    talk->SetBounds(100, 52, talk->Width(), talk->Height());
    Tap(*talk, *talk->TalkLabels[1]);
    auto* p = dynamic_cast<TChannelOutputsForm*>(talk->OutputsForm());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Channel, &Ch(0x0901));
    EXPECT_EQ(p->TitleLabel1->Caption(), "TB02 Outputs");
    EXPECT_EQ(p->Left(), talk->Left() + talk->TalkLabels[1]->Left() - talk->TalkLabels[0]->Left());
    EXPECT_EQ(p->Top(), talk->Top() + talk->Height() - 4);
    TOutputFrame& f = *p->OutputFrame;
    EXPECT_FALSE(f.AssignableImage->Visible());
    EXPECT_EQ(f.Height(), f.AssignableImage->Top());
    // The panel is shorter than another channel's by what the frame lost.
    EXPECT_EQ(p->Height(), Direct(MonoAux, 0).Height() - (274 - f.AssignableImage->Top()));
    EXPECT_EQ(Bound(f.SendRouteLabel), Of(0x0901, 14, 0, 254));
    EXPECT_EQ(Bound(p->FeedsChannelLabel), Of(0x0901, 33, 0, 255));
    Tap(*talk, *talk->TalkLabels[1]);
    MainThreadQueue().Drain();
    EXPECT_EQ(talk->OutputsForm(), nullptr);
}

// On the centre screen the encoder takes the gains: the upper left quarter of the gains area acts
// on the send readout, which hands the encoder the send gain, the upper right quarter on the
// return readout and its gain; the knobs take no touch themselves.
TEST_F(ChannelOutputs, OnTheCentreScreenTheReadoutsHandTheEncoderTheirGains) {
    auto* p = CreateForm<TChannelOutputsForm>(Form);
    p->SetParent(Form);
    p->RouteView = 1;
    p->AssignChannelStrip(0, 3);
    p->SetChannel(&Ch(MonoAux));
    p->Show();
    Settle();
    ASSERT_TRUE(p->UsesTouchTurn);
    TOutputFrame& f = *p->OutputFrame;
    const tPXBevel32& image = *f.AssignableImage;
    const int32_t l = image.Left(), t = image.Top(), w = image.Width(), h = image.Height();
    EXPECT_EQ(f.SendReadout->TouchRect, (TRect{l, t, l + w / 2, t + h / 2}));
    EXPECT_EQ(f.ReturnReadout->TouchRect, (TRect{l + w / 2, t, l + w, t + h / 2}));
    for (const tRotary32* r : {f.SendGain, f.ReturnGain, f.ZX9ReturnGain, f.ReturnTrim}) EXPECT_TRUE(r->TouchRect.IsEmpty());
    // Hidden gains (no socket routed) are not the encoder's: shown as a routed socket shows them.
    p->OutputFrameSendReadoutTouch(f.SendReadout);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    f.SendGain->SetVisible(true);
    f.ReturnTrim->SetVisible(true);
    p->OutputFrameSendReadoutTouch(f.SendReadout);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.SendGain);
    p->OutputFrameReturnReadoutTouch(f.ReturnReadout);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.ReturnTrim);
    // Closing gives the encoder up.
    p->Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
}

TEST_F(ChannelOutputs, TheThreeViewsMatchTheirPictures) {
    TChannelOutputsForm* p = OpenFromStrip(SurroundAux, 0, true);
    ASSERT_NE(p, nullptr);
    p->SetBounds(0, 0, p->Width(), p->Height());
    struct tView {
        tPXButton32* Key;
        const char* Name;
    } const views[] = {{p->OutputFrame->SelectDirectButton, "outputs_direct"},
                       {p->OutputFrame->SelectInsertAButton, "outputs_insert_a"},
                       {p->OutputFrame->SelectInsertBButton, "outputs_insert_b"}};
    for (const tView& v : views) {
        SCOPED_TRACE(v.Name);
        Tap(*p, *v.Key);
        p->Invalidate();
        const TBitmap32 picture = p->Snapshot();
        testsupport::ExpectMatchesReference(picture, testsupport::OutputsPanelPicturesFolder() + v.Name + ".png",
                                            picture.Width() * picture.Height() / 200,
                                            "ZX_WRITE_OUTPUTS_PANEL_PICTURES");
    }
}

// Tab in the name's editor keeps the typed name and moves the selection to the next strip of the
// surface with a channel.
class ChannelOutputsOnSurface : public stripformstest::StripForms {};

TEST_F(ChannelOutputsOnSurface, TabKeepsTheNameAndSelectsTheNextStrip) {
    SwitchTo(0, 1);
    Drain();
    tChannelBankRec* bank = ChannelBanks()->Bank(BankA);
    ASSERT_NE(bank, nullptr);
    bank->AssignedStrip = 1;
    auto* p = CreateForm<TChannelOutputsForm>(Form);
    p->SetParent(Form);
    p->AssignChannelStrip(1, 1);
    p->SetChannel(Console()->FindChannelID(0x0100));
    p->Show();
    Settle();
    tPXLabel32& name = *p->FeedsChannelLabel;
    name.Edit();
    ASSERT_NE(name.Editor, nullptr);
    name.Editor->SetText("Vox");
    name.Editor->SetModified(true);
    char key = char(VK_TAB);
    EXPECT_TRUE(p->FeedsChannelLabelEditorKeyPress(key));
    EXPECT_EQ(key, 0);
    Settle();
    EXPECT_EQ(Console()->FindChannelID(0x0100)->DataRec.Title.str(), "Vox");
    EXPECT_EQ(ChannelBanks()->Bank(BankA)->AssignedStrip, 3);
    // Other keys go to the editor.
    char letter = 'a';
    EXPECT_FALSE(p->FeedsChannelLabelEditorKeyPress(letter));
    EXPECT_EQ(letter, 'a');
    p->Free();
    MainThreadQueue().Drain();
}

}  // namespace

} // namespace zx::test_ChannelOutputsTest
