// The routing form on a wired console, driven by touches: a port, a group and a signal patch
// the channel's outputs, a ripple button spreads a press over further channels, a lit signal
// unpatches, and an output in use is taken over once the question is answered yes.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Group.h"
#include "foundation/CommandManager.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/forms/RoutingForm.h"
#include "platform/widgets/Input.h"
#include "ui/KeyPad.h"
#include "tests/io/RoutingTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_RoutingFormTest {

namespace {

using namespace routingtest;

class RoutingForm : public WiredRouting {
protected:
    void TearDown() override {
        if (Shown) Shown->Free();
        MainThreadQueue().Drain();
        WiredRouting::TearDown();
    }
    TRoutingForm& Open(uint16_t ID, tKind K) {
        Shown = CreateForm<TRoutingForm>(nullptr);
        Shown->SetRouteController(Control(ID, K), false);
        Shown->Show();
        return *Shown;
    }
    // A touch on a drawn control of the form, then its release.
    static void TouchOn(TForm& F, const TControl& C) {
        const int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
        SimulateTouch(F, TTouchAction::Down, x, y);
        SimulateTouch(F, TTouchAction::Up, x, y);
    }
    // The visible button of a column with the caption.
    static tPXButton32& Captioned(const std::array<tPXButton32*, RoutingColumnButtons>& Column,
                                  const std::string& Caption) {
        for (tPXButton32* b : Column)
            if (b->Visible() && b->Caption() == Caption) return *b;
        ADD_FAILURE() << "no button " << Caption;
        return *Column[0];
    }
    static std::string Lit(const std::array<tPXButton32*, RoutingColumnButtons>& Column) {
        std::string s;
        for (tPXButton32* b : Column)
            if (b->Visible() && b->Value() != 0) s += (s.empty() ? "" : ",") + b->Caption();
        return s;
    }
    TRoutingForm* Shown = nullptr;
};

TEST_F(RoutingForm, PortGroupAndSignalTouchesPatchAndRippleTheOutputs) {
    TRoutingForm& f = Open(Ch1, kOutputs);
    EXPECT_EQ(f.TitleLabel1->Caption(), "Ch01 Direct Output Routes");
    EXPECT_FALSE(f.SendReturnButton->Visible());
    // The internal outputs, the local outputs and the racks with sockets in use.
    EXPECT_EQ(f.ListedPorts.front(), ctInternalSocketOutputs);
    EXPECT_EQ(f.ListedPorts[1], ctLocalSocketOutputs);

    TouchOn(f, *f.PortButtons[1]);
    EXPECT_EQ(f.Routing.PortID, ctLocalSocketOutputs);
    EXPECT_EQ(Lit(f.PortButtons), f.PortButtons[1]->Caption());
    TouchOn(f, Captioned(f.GroupButtons, "Local 1-8"));
    EXPECT_EQ(Lit(f.GroupButtons), "Local 1-8");
    ASSERT_EQ(f.Routing.GroupCount, 8);
    EXPECT_EQ(f.SignalButtons[0]->Caption(), "0:Line 1");
    EXPECT_FALSE(f.SignalButtons[8]->Visible());
    EXPECT_TRUE(f.CopyLabel->Visible());

    TouchOn(f, *f.SignalButtons[0]);
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{Route(Out1)});
    EXPECT_EQ(Lit(f.SignalButtons), "0:Line 1");

    // "4": three further channels, each on the next socket.
    TouchOn(f, *f.RippleButtons[3]);
    EXPECT_EQ(f.Routing.RippleCount, 3);
    EXPECT_EQ(Ch(Ch1).DataRec.DefaultRippleCount, 3);
    TouchOn(f, *f.SignalButtons[4]);
    EXPECT_EQ(Outputs(Ch1), (std::vector<int32_t>{Route(Out1), Route(Out1 + 4)}));
    EXPECT_EQ(Outputs(Ch2), std::vector<int32_t>{Route(Out1 + 5)});
    EXPECT_EQ(Outputs(Ch4), std::vector<int32_t>{Route(Out1 + 7)});
    // An AES socket shows its leg of the pair.
    EXPECT_EQ(Lit(f.SignalButtons), "0:Line 1,0:AES out 5 L");

    // Touching a lit signal unpatches it (rippling is off again first).
    TouchOn(f, *f.RippleButtons[0]);
    EXPECT_EQ(f.Routing.RippleCount, 0);
    TouchOn(f, *f.SignalButtons[0]);
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{Route(Out1 + 4)});
    EXPECT_EQ(Lit(f.SignalButtons), "0:AES out 5 L");
}

TEST_F(RoutingForm, AnOutputInUseIsTakenOverWhenTheQuestionIsAnsweredYes) {
    Patch(Ch2, kOutputs, Route(Out1));
    TRoutingForm& f = Open(Ch1, kOutputs);
    TouchOn(f, *f.PortButtons[1]);
    TouchOn(f, Captioned(f.GroupButtons, "Local 1-8"));
    // Routed by another channel: shown in light blue, not lit.
    EXPECT_EQ(Lit(f.SignalButtons), "");
    EXPECT_EQ(f.SignalButtons[0]->Font().Color(), 0xFFC78Bu);
    EXPECT_EQ(f.SignalButtons[1]->Font().Color(), 0xFFFFFFu);
    TouchOn(f, *f.SignalButtons[0]);
    ASSERT_NE(f.OverwriteConfirmForm, nullptr);
    EXPECT_EQ(f.SignalButtons[0]->Value(), 0);
    EXPECT_EQ(Outputs(Ch2), std::vector<int32_t>{Route(Out1)});
    tConfirmForm& ask = *f.OverwriteConfirmForm;
    TouchOn(ask, *ask.YesButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(f.OverwriteConfirmForm, nullptr);
    EXPECT_EQ(Outputs(Ch2), std::vector<int32_t>{});
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{Route(Out1)});
    EXPECT_EQ(Lit(f.SignalButtons), "0:Line 1");
}

// A form freed while its overwrite question is open takes the question with it; the
// question neither answers nor clears the freed form.
TEST_F(RoutingForm, AFormFreedWithItsQuestionOpenLeavesTheRoutesAsTheyWere) {
    Patch(Ch2, kOutputs, Route(Out1));
    TRoutingForm& f = Open(Ch1, kOutputs);
    TouchOn(f, *f.PortButtons[1]);
    TouchOn(f, Captioned(f.GroupButtons, "Local 1-8"));
    TouchOn(f, *f.SignalButtons[0]);
    ASSERT_NE(f.OverwriteConfirmForm, nullptr);
    Shown = nullptr;
    f.Free();
    MainThreadQueue().Drain();
    EXPECT_EQ(Outputs(Ch2), std::vector<int32_t>{Route(Out1)});
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{});
}

TEST_F(RoutingForm, ATypedRippleCountPatchesThatManyChannelsAndClosingReleasesTheOpener) {
    TRoutingForm& f = Open(Ch1, kOutputs);
    tPXButton32& opener = *Make<tPXButton32>(&f);
    opener.SetValue(1);
    f.CallingButton = &opener;
    f.SetRouteController(Control(Ch1, kOutputs), false);
    TouchOn(f, *f.PortButtons[1]);
    TouchOn(f, Captioned(f.GroupButtons, "Local 9-16"));
    // "3" typed into the count: two further channels.
    TouchOn(f, *f.RippleCountLabel);
    ASSERT_NE(f.RippleCountLabel->Editor, nullptr);
    SimulateKey(*f.RippleCountLabel->Editor, VK_BACK, char(VK_BACK));   // the "1" shown
    for (char c : std::string("3")) SimulateKey(*f.RippleCountLabel->Editor, uint16_t(c), c);
    SimulateKey(*f.RippleCountLabel->Editor, VK_RETURN, char(VK_RETURN));
    MainThreadQueue().Drain();
    EXPECT_EQ(f.RippleCountLabel->Editor, nullptr);
    EXPECT_EQ(f.Routing.RippleCount, 2);
    EXPECT_EQ(f.RippleCountLabel->Color(), 0x9AB4BEu);
    EXPECT_EQ(f.RippleButtons[2]->Value(), 1);   // "3"
    // (The keypad the editor opened stands over the form now: the button is pressed directly.)
    Click(*f.SignalButtons[0]);
    EXPECT_EQ(f.SignalButtons[0]->Tag, Route(Out1 + 8));
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{Route(Out1 + 8)});
    EXPECT_EQ(Outputs(Ch3), std::vector<int32_t>{Route(Out1 + 10)});
    EXPECT_EQ(Outputs(Ch4), std::vector<int32_t>{});

    // The opener reuses the form from another button for another controller: the first
    // button is released, the second stays lit until the form closes.
    tPXButton32& second = *Make<tPXButton32>(&f);
    second.SetValue(1);
    f.CallingButton = &second;
    f.SetRouteController(Control(Ch1, kMainInput), false);
    EXPECT_EQ(opener.Value(), 0);
    EXPECT_EQ(second.Value(), 1);

    f.Close();
    EXPECT_EQ(second.Value(), 0);
}

TEST_F(RoutingForm, TheConsoleLockLeavesTheSignalsAsTheyWere) {
    Patch(Ch1, kOutputs, Route(Out1));
    TRoutingForm& f = Open(Ch1, kOutputs);
    EXPECT_EQ(Lit(f.SignalButtons), "0:Line 1");   // the form opens on the held route
    ControllerSettings().ConsoleLockState = 2;
    TouchOn(f, *f.SignalButtons[0]);
    TouchOn(f, *f.SignalButtons[1]);
    EXPECT_EQ(Lit(f.SignalButtons), "0:Line 1");
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{Route(Out1)});
}

TEST_F(RoutingForm, RippleButtonsByTheEditedChannel) {
    struct tCase {
        uint16_t Channel;
        tKind Kind;
        std::string Captions, Label;
        bool Enabled;
    } cases[] = {
        {Ch1, kOutputs, "off 2 3 4 6 8 10 12", "ripple channels:", true},
        {0x0B00, kOutputs, "off 2 3 4 6 8 10 12", "ripple channels:", false},   // a solo buss
        {0x0800, {24, 0, 254}, "off 2 3 4 5 6 7 8", "ripple signals:", true},   // the control room
    };
    TRoutingForm& f = Open(Ch1, kOutputs);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Channel);
        tController* route = Control(c.Channel, c.Kind);
        ASSERT_NE(route, nullptr);
        f.SetRouteController(route, false);
        std::string captions;
        for (tPXButton32* b : f.RippleButtons) captions += (captions.empty() ? "" : " ") + b->Caption();
        EXPECT_EQ(captions, c.Captions);
        EXPECT_EQ(f.RippleChannelsLabel->Caption(), c.Label);
        EXPECT_EQ(f.RippleButtons[2]->Enabled(), c.Enabled);
    }
    // The control room's "5" ripples four further signals of its stereo width at most.
    TouchOn(f, *f.RippleButtons[4]);
    EXPECT_EQ(f.Routing.RippleCount, 1);
}

class RoutingFormSurround : public mainunittest::MainFormFixture {
protected:
    void TearDown() override {
        if (Shown) Shown->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    TRoutingForm* Shown = nullptr;
};

// A 5.1 group's output routes: the stem order buttons name the legs in each order, and a
// touch on one changes the order with the routes kept.
TEST_F(RoutingFormSurround, TheStemOrderButtonsShowTheLegsAndReorderAroundTheRoutes) {
    tConsoleRec rec = RecFor(14, 0, 1);
    rec.nGroups[5] = 1;   // one 5.1 group after the mono and stereo ones
    const std::string file = WriteSession("surround.ses", 14, rec);
    tLoadContext context;
    context.ConsoleType = 14;
    ASSERT_EQ(LoadSessionFile(file, fkDetect, false, context), 0);
    tChannel* group = nullptr;
    for (tChannel* ch : *Console()->FindGroup(ctGroupOutputs))
        if (ch->DataRec.StereoMode == 6) group = ch;
    ASSERT_NE(group, nullptr);
    tController* outputs = group->FindController(14, 0, 254);
    ASSERT_NE(outputs, nullptr);
    outputs->SetFromSurfaceNow(false, BitsSingle(Route(Out1)));
    ASSERT_EQ(group->OutputSockets->Count(), 1);
    tController* order = group->FindController(14, 0, 233);
    ASSERT_NE(order, nullptr);
    order->SetFromSurfaceNow(false, 0.0f);

    Shown = CreateForm<TRoutingForm>(nullptr);
    TRoutingForm& f = *Shown;
    const int32_t bottom = f.Top() + f.Height();
    f.SetRouteController(outputs, false);
    f.Show();
    EXPECT_EQ(f.Routing.nSignals, 6);
    EXPECT_EQ(f.SurroundOrderButtons[0]->Caption(), "L C R Sl Sr lfe");
    EXPECT_EQ(f.SurroundOrderButtons[2]->Caption(), "L R Sl Sr C lfe");
    EXPECT_TRUE(f.SurroundOrderButtons[2]->Visible());
    EXPECT_EQ(f.SurroundOrderButtons[0]->Value(), 1);
    EXPECT_EQ(f.Top() + f.Height(), bottom);
    EXPECT_EQ(f.Routing.StemOrderController, order);

    SimulateTouch(f, TTouchAction::Down, f.SurroundOrderButtons[1]->Left() + 5, f.SurroundOrderButtons[1]->Top() + 5);
    SimulateTouch(f, TTouchAction::Up, f.SurroundOrderButtons[1]->Left() + 5, f.SurroundOrderButtons[1]->Top() + 5);
    EXPECT_EQ(std::lround(order->OutputValue), 1);
    EXPECT_EQ(f.SurroundOrderButtons[1]->Value(), 1);
    EXPECT_EQ(f.SurroundOrderButtons[0]->Value(), 0);
    ASSERT_EQ(group->OutputSockets->Count(), 1);
    EXPECT_EQ(group->OutputSockets->Items(0), Route(Out1));

    // A mono channel's form is shorter and shows no order.
    f.SetRouteController(Console()->FindChannelID(Ch1)->FindController(14, 0, 254), false);
    EXPECT_FALSE(f.SurroundOrderButtons[0]->Visible());
    EXPECT_EQ(f.Height(), f.OrigHeight - 29);
    EXPECT_EQ(f.Top() + f.Height(), bottom);
}

TEST_F(RoutingForm, ARouteChangedElsewhereShowsOnTheOpenForm) {
    TRoutingForm& f = Open(Ch1, kOutputs);
    TouchOn(f, *f.PortButtons[1]);
    TouchOn(f, Captioned(f.GroupButtons, "Local 1-8"));
    EXPECT_EQ(Lit(f.SignalButtons), "");
    Patch(Ch1, kOutputs, Route(Out1 + 2));
    while (ProcessControllerChanges()) {
    }
    EXPECT_EQ(Lit(f.SignalButtons), "0:Line 3");
    EXPECT_EQ(Lit(f.GroupButtons), "Local 1-8");
    EXPECT_EQ(f.GroupButtons[0]->Font().Color(), 0xFFFF00u);   // routed: aqua
}

// On a surface screen the ripple follows the bank that surface shows once "this fader bank"
// is touched; the two buttons are a radio pair, and the main screen does not offer them.
TEST_F(RoutingForm, ThisFaderBankRipplesAlongTheStripsOfTheSurfacesBank) {
    tChannelBankRec& bank = *RecreateChannelBanks().CreateBank(nullptr);
    bank.ChannelIDs = {Ch1, Ch3, Ch4};
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(0);
    layout.CurrentLayer = 0;
    layout.CurrentBank[0] = 1;
    layout.Slots[0][0] = 0;
    Shown = CreateForm<TRoutingForm>(nullptr);
    TRoutingForm& f = *Shown;
    f.Routing.nSurface = 1;
    f.SetRouteController(Control(Ch1, kOutputs), false);
    f.Show();
    EXPECT_TRUE(f.RippleBankButton->Visible());
    EXPECT_EQ(f.RippleChannelButton->Value(), 1);

    TouchOn(f, *f.RippleBankButton);
    EXPECT_EQ(f.RippleBankButton->Value(), 1);
    EXPECT_EQ(f.RippleChannelButton->Value(), 0);
    EXPECT_EQ(f.Routing.RippleMax, 2);
    TouchOn(f, *f.RippleBankButton);   // releasing the lit one keeps it
    EXPECT_EQ(f.RippleBankButton->Value(), 1);
    TouchOn(f, *f.RippleButtons[3]);   // "4": clamped to the bank's two further strips
    EXPECT_EQ(f.Routing.RippleCount, 2);
    TouchOn(f, *f.PortButtons[1]);
    TouchOn(f, Captioned(f.GroupButtons, "Local 1-8"));
    TouchOn(f, *f.SignalButtons[0]);
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{Route(Out1)});
    EXPECT_EQ(Outputs(Ch2), std::vector<int32_t>{});
    EXPECT_EQ(Outputs(Ch3), std::vector<int32_t>{Route(Out1 + 1)});
    EXPECT_EQ(Outputs(Ch4), std::vector<int32_t>{Route(Out1 + 2)});

    TouchOn(f, *f.RippleChannelButton);
    EXPECT_EQ(f.RippleBankButton->Value(), 0);
    EXPECT_FALSE(f.Routing.RippleByBank);
    EXPECT_EQ(f.Routing.RippleMax, Console()->FindGroup(ctInputs)->Count() - 1);

    // The main screen ripples by channel number only.
    f.Routing.nSurface = 0;
    f.SetRouteController(Control(Ch1, kOutputs), false);
    EXPECT_FALSE(f.RippleByLabel->Visible());
    EXPECT_FALSE(f.RippleBankButton->Visible());
}

// The keyboard button opens the count's editor on the numeric keypad and, released, ends it
// with the typed count taken.
TEST_F(RoutingForm, TheKeyboardButtonTypesTheRippleCountOnTheKeypad) {
    TRoutingForm& f = Open(Ch1, kOutputs);
    TouchOn(f, *f.NumKeyboardButton);
    EXPECT_EQ(f.NumKeyboardButton->Value(), 1);
    ASSERT_NE(f.RippleCountLabel->Editor, nullptr);
    EXPECT_NE(KeyPadForEdit(f.RippleCountLabel->Editor), nullptr);
    SimulateKey(*f.RippleCountLabel->Editor, VK_BACK, char(VK_BACK));
    SimulateKey(*f.RippleCountLabel->Editor, uint16_t('4'), '4');
    // (The keypad stands over the form now: the button is pressed directly.)
    Click(*f.NumKeyboardButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(f.NumKeyboardButton->Value(), 0);
    EXPECT_EQ(f.RippleCountLabel->Editor, nullptr);
    EXPECT_EQ(f.Routing.RippleCount, 3);
    EXPECT_EQ(f.RippleButtons[3]->Value(), 1);   // "4"

    // Channels that do not ripple offer neither the keypad nor the choice of what to follow.
    f.SetRouteController(Control(0x0B00, kOutputs), false);
    EXPECT_FALSE(f.NumKeyboardButton->Enabled());
    EXPECT_FALSE(f.RippleChannelButton->Enabled());
}

// The dynamics link's form has no ports column, ripple or mono-to-stereo controls; its groups
// are the channel groups, and touching one shows its signals in the second column.
TEST_F(RoutingForm, TheLinkRoutingFormShowsOnlyTheChannelGroupsAndSignals) {
    tController* link = Control(Ch1, {5, 0, 20});
    ASSERT_NE(link, nullptr);
    auto* f = CreateForm<TLinkRoutingForm>(nullptr);
    Shown = f;
    f->SetRouteController(link, false);
    f->Show();
    EXPECT_EQ(f->TitleLabel1->Caption(), "Ch01 Dynamics Link");
    EXPECT_EQ(f->GroupButtons[0]->Left(), 10);
    for (TControl* c : std::initializer_list<TControl*>{f->PortButtons[0], f->PortScroller, f->PortsBevel, f->RippleButtons[0],
                                                        f->RippleCountLabel, f->NumKeyboardButton,
                                                        f->MonoToStereoButton, f->RippleChannelButton})
        EXPECT_FALSE(c->Visible()) << c->Name();
    tPXButton32& inputs = *f->GroupButtons[0];
    ASSERT_TRUE(inputs.Visible());
    EXPECT_TRUE(inputs.Enabled());
    TouchOn(*f, inputs);
    EXPECT_GT(f->Routing.GroupCount, 1);
    EXPECT_TRUE(f->SignalButtons[1]->Visible());
    EXPECT_FALSE(f->SignalButtons[0]->Enabled());   // the channel itself
}

// A signal button stands in the tally list of its socket's name controller while it shows
// the socket: a rename reaches the open form through the wired change processing, and the
// button leaves the list when it shows another group or the form closes.
TEST_F(RoutingForm, ASocketRenamedElsewhereShowsOnItsSignalButton) {
    TRoutingForm& f = Open(Ch1, kOutputs);
    TouchOn(f, *f.PortButtons[1]);
    TouchOn(f, Captioned(f.GroupButtons, "Local 1-8"));
    tController* name = Ch(Out1 + 1).LabelControl;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(f.SocketLabelOf(1), name);
    EXPECT_EQ(name->Tallys->Count(), 1);
    // Another channel feeds the socket: light blue on this output form.
    Patch(Ch2, kOutputs, Route(Out1 + 1));
    Ch(Out1 + 1).DataRec.Title = "Fill L";
    name->SetFromSurfaceNow(false, name->Value + 1);   // the name controller announces a change
    while (ProcessControllerChanges()) {
    }
    EXPECT_EQ(f.SignalButtons[1]->Caption(), "Fill L");
    EXPECT_EQ(f.SignalButtons[1]->Font().Color(), 0xFFC78Bu);
    EXPECT_EQ(f.SignalButtons[0]->Font().Color(), 0xFFFFFFu);

    TouchOn(f, Captioned(f.GroupButtons, "Local 9-16"));
    EXPECT_EQ(name->Tallys->Count(), 0);
    tController* other = Ch(Out1 + 8).LabelControl;
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Tallys->Count(), 1);
    f.Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(other->Tallys->Count(), 0);
}

// The audio I/O commands reach the open form: an added rack with a card is offered as a port
// under its new name, a renamed socket group shows its name, and a removed rack takes its port, groups and signals with it
// (the signal buttons had stood in its sockets' name tallies).
TEST_F(RoutingForm, RacksAddedRenamedAndRemovedByCommandShowOnTheOpenForm) {
    TRoutingForm& f = Open(Ch1, kOutputs);
    const std::vector<uint8_t> before = f.ListedPorts;
    CommandList().Execute(AudioIOCommandSection, aioAddAudioPort, 1, 0, false);
    int32_t nRack = -1;
    for (int32_t r = 4; r <= 48 && nRack < 0; ++r)
        if (Rack(r).Kind == 1) nRack = r;
    ASSERT_GE(nRack, 0);
    const auto port = static_cast<uint8_t>(ctLocalSocketOutputs + nRack);
    // Its sockets are in use once it has a card; its new name lists the ports again.
    CommandList().Execute(AudioIOCommandSection, aioAudioRackCard, port * 256, 1, false);
    EXPECT_EQ(f.ListedPorts, before);
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameAudioPort, nRack, "Stage", false);
    ASSERT_EQ(f.ListedPorts.size(), before.size() + 1);
    tPXButton32* portButton = nullptr;
    for (size_t i = 0; i < f.ListedPorts.size(); ++i)
        if (f.ListedPorts[i] == port) portButton = f.PortButtons[i];
    ASSERT_NE(portButton, nullptr);
    EXPECT_TRUE(portButton->Visible());
    EXPECT_NE(portButton->Caption().find("Stage"), std::string::npos) << portButton->Caption();

    TouchOn(f, *portButton);
    ASSERT_GT(f.Routing.PortCount, 0);
    tPXButton32& group = *f.GroupButtons[0];
    TouchOn(f, group);
    ASSERT_GT(f.Routing.GroupCount, 0);
    const uint16_t socket = RouteTargetID(f.Routing.GroupSignals[0]);
    ASSERT_NE(f.SocketLabelOf(0), nullptr);
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameSocketGroup, socket, "Stage left", false);
    EXPECT_EQ(group.Caption(), "Stage left");

    CommandList().Execute(AudioIOCommandSection, aioRemoveAudioPort, nRack, 0, false);
    EXPECT_EQ(f.ListedPorts, before);
    EXPECT_EQ(f.Routing.PortID, 0);
    EXPECT_EQ(f.Routing.PortCount, 0);
    for (tPXButton32* b : f.GroupButtons) EXPECT_FALSE(b->Visible());
    for (tPXButton32* b : f.SignalButtons) EXPECT_FALSE(b->Visible());
    EXPECT_EQ(f.SocketLabelOf(0), nullptr);
    f.Close();
    MainThreadQueue().Drain();
}

// A touch on the ripple count opens its editor; with the on-screen keypad in use the keyboard
// button lights as the keypad's enter key, and pressing it takes the typed count.
TEST_F(RoutingForm, TouchingTheCountLightsTheKeyboardButtonAsTheKeypadsEnterKey) {
    TRoutingForm& f = Open(Ch1, kOutputs);
    TouchOn(f, *f.RippleCountLabel);
    ASSERT_NE(f.RippleCountLabel->Editor, nullptr);
    TKeyPadForm* pad = KeyPadForEdit(f.RippleCountLabel->Editor);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(f.NumKeyboardButton->Value(), 1);
    EXPECT_EQ(pad->CallingButton, f.NumKeyboardButton);
    SimulateKey(*f.RippleCountLabel->Editor, VK_BACK, char(VK_BACK));
    SimulateKey(*f.RippleCountLabel->Editor, uint16_t('3'), '3');
    Click(*f.NumKeyboardButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(f.NumKeyboardButton->Value(), 0);
    EXPECT_EQ(f.RippleCountLabel->Editor, nullptr);
    EXPECT_EQ(f.Routing.RippleCount, 2);

    // Ended by the Return key, the typing releases the button too.
    TouchOn(f, *f.RippleCountLabel);
    ASSERT_NE(f.RippleCountLabel->Editor, nullptr);
    EXPECT_EQ(f.NumKeyboardButton->Value(), 1);
    SimulateKey(*f.RippleCountLabel->Editor, VK_BACK, char(VK_BACK));
    SimulateKey(*f.RippleCountLabel->Editor, uint16_t('2'), '2');
    SimulateKey(*f.RippleCountLabel->Editor, VK_RETURN, char(VK_RETURN));
    MainThreadQueue().Drain();
    EXPECT_EQ(f.RippleCountLabel->Editor, nullptr);
    EXPECT_EQ(f.NumKeyboardButton->Value(), 0);
    EXPECT_EQ(f.Routing.RippleCount, 1);

    // Without the keypad the count is typed in place and the button stays as it is.
    const uint8_t mode = KeyPadGlobals().KeyPadMode;
    KeyPadGlobals().KeyPadMode = 0;
    TouchOn(f, *f.RippleCountLabel);
    EXPECT_NE(f.RippleCountLabel->Editor, nullptr);
    EXPECT_EQ(f.NumKeyboardButton->Value(), 0);
    KeyPadGlobals().KeyPadMode = mode;
}

// The mono-to-stereo pair is offered on the FX groups only and shows the channel's mode
// there; on any other group it shows the channel's width, so a press on a local output after
// "mono > stereo" on an FX group takes that one socket and asks about no other.
TEST_F(RoutingForm, MonoToStereoIsOfferedOnFXGroupsAndWidensNoOtherPress) {
    tController* mode = Control(Ch1, {14, 0, 232});
    ASSERT_NE(mode, nullptr);
    Patch(Ch2, kOutputs, Route(Out1 + 1));   // the socket after the one pressed below is in use
    // A stereo FX channel in the output list's effects group.
    tGroup& fx = *Console()->FindGroup(ctFX);
    const uint16_t fxID = ctFX * 256;
    fx.Add(std::make_unique<tChannel>(&fx, 1, 0, fxID));
    tChannel& fxChannel = Ch(fxID);
    fxChannel.DataRec.StereoMode = 2;
    for (int32_t i = 0; i < OutputSocketGroups().Count(); ++i)
        if ((OutputSocketGroups().Objects(i) >> 8) == ctFX) fxChannel.DataRec.SocketGroupIndex = i;
    TRoutingForm& f = Open(Ch1, kOutputs);
    TouchOn(f, *f.PortButtons[0]);
    tPXButton32* fxGroup = nullptr;
    for (tPXButton32* b : f.GroupButtons) {
        if (!b->Visible() || fxGroup) continue;
        TouchOn(f, *b);
        if (f.Routing.GroupCount > 0 && RoutePort(f.Routing.GroupSignals[0]) == ctFX) fxGroup = b;

    }
    ASSERT_NE(fxGroup, nullptr);
    EXPECT_TRUE(f.MonoToStereoButton->Enabled());
    TouchOn(f, *f.MonoToStereoButton);
    EXPECT_EQ(f.MonoToStereoButton->Value(), 1);
    EXPECT_EQ(f.MonoToMonoButton->Value(), 0);
    EXPECT_TRUE(f.Routing.MonoToStereo);

    TouchOn(f, *f.PortButtons[1]);
    TouchOn(f, Captioned(f.GroupButtons, "Local 1-8"));
    EXPECT_FALSE(f.MonoToStereoButton->Enabled());
    EXPECT_EQ(f.MonoToMonoButton->Value(), 1);
    EXPECT_EQ(f.MonoToStereoButton->Value(), 0);
    TouchOn(f, *f.SignalButtons[0]);
    EXPECT_EQ(f.OverwriteConfirmForm, nullptr);
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{Route(Out1)});
    EXPECT_EQ(Outputs(Ch2), std::vector<int32_t>{Route(Out1 + 1)});
    EXPECT_EQ(std::lround(mode->Value), 1);

    // Back on the FX group the pair shows the mode the channel now has.
    TouchOn(f, *f.PortButtons[0]);
    TouchOn(f, *fxGroup);
    EXPECT_TRUE(f.MonoToMonoButton->Enabled());
    EXPECT_EQ(f.MonoToMonoButton->Value(), 1);
}

// Outputs that another port's inputs are copied to show it beside their signal buttons.
TEST_F(RoutingForm, CopiedOutputsShowTheirCopyIndicators) {
    TRoutingForm& f = Open(Ch1, kOutputs);
    ASSERT_GE(f.ListedPorts.size(), 3u);
    const uint8_t port = f.ListedPorts[2];
    CommandList().Execute(AudioIOCommandSection, aioCopyAudioToPort, 0, port - ctLocalSocketOutputs, false);
    TouchOn(f, *f.PortButtons[2]);
    TouchOn(f, *f.GroupButtons[0]);
    ASSERT_GT(f.Routing.GroupCount, 0);
    EXPECT_TRUE(f.CopyLabel->Visible());
    EXPECT_TRUE(f.CopyIndicators[0]->Visible());
    EXPECT_EQ(f.CopyIndicators[0]->Value(), 1);

    CommandList().Execute(AudioIOCommandSection, aioCopyAudioToPort, 0, 0, false);
    TouchOn(f, *f.GroupButtons[0]);
    for (tIndicator32* c : f.CopyIndicators) EXPECT_FALSE(c->Visible());
}

// A session loaded while the form is open replaces the channel it was patching: the form lets
// go of its controllers, and a touch on a signal then patches nothing.
TEST_F(RoutingForm, ASessionLoadedUnderTheOpenFormLeavesItNothingToPatch) {
    TRoutingForm& f = Open(Ch1, kOutputs);
    TouchOn(f, *f.PortButtons[1]);
    TouchOn(f, Captioned(f.GroupButtons, "Local 1-8"));
    const std::string file = WriteSession("again.ses", 14);
    tLoadContext context;
    context.ConsoleType = 14;
    ASSERT_EQ(LoadSessionFile(file, fkDetect, false, context), 0);
    EXPECT_EQ(f.Routing.RouteController, nullptr);
    EXPECT_EQ(f.Routing.MonoToStereoController, nullptr);
    TouchOn(f, *f.SignalButtons[0]);
    EXPECT_EQ(f.SignalButtons[0]->Value(), 0);
    EXPECT_EQ(Outputs(Ch1), std::vector<int32_t>{});
    f.Close();
    MainThreadQueue().Drain();
}

// A form left open across loads follows the session in place: a route changed in the loaded
// session shows on it, and the controllers of that session it was shown let go of it when a
// later load frees them. Its subscriptions go with the form.
TEST_F(RoutingForm, AFormLeftOpenAcrossLoadsFollowsTheSessionInPlace) {
    TRoutingForm& f = Open(Ch1, kOutputs);
    const std::string file = WriteSession("again.ses", 14);
    tLoadContext context;
    context.ConsoleType = 14;
    ASSERT_EQ(LoadSessionFile(file, fkDetect, false, context), 0);

    f.SetRouteController(Control(Ch1, kOutputs), false);
    TouchOn(f, *f.PortButtons[1]);
    TouchOn(f, Captioned(f.GroupButtons, "Local 1-8"));
    Patch(Ch1, kOutputs, Route(Out1 + 2));
    while (ProcessControllerChanges()) {
    }
    EXPECT_EQ(Lit(f.SignalButtons), "0:Line 3");

    ASSERT_EQ(LoadSessionFile(file, fkDetect, false, context), 0);
    EXPECT_EQ(f.Routing.RouteController, nullptr);

    const size_t routings = ControlFollowers().RoutingsChanged.Count();
    const size_t going = ControllersGoing().Count();
    ASSERT_GE(routings, 1u);
    ASSERT_GE(going, 1u);
    Shown->Free();
    Shown = nullptr;
    MainThreadQueue().Drain();
    EXPECT_EQ(ControlFollowers().RoutingsChanged.Count(), routings - 1);
    EXPECT_EQ(ControllersGoing().Count(), going - 1);
}

// A touch in the gap just below a button of a column still reaches that button.
TEST_F(RoutingForm, ATouchJustBelowAColumnButtonReachesIt) {
    TRoutingForm& f = Open(Ch1, kOutputs);
    const tPXButton32& b = *f.PortButtons[1];
    const int32_t x = b.Left() + b.Width() / 2, y = b.Top() + b.Height() + 1;
    SimulateTouch(f, TTouchAction::Down, x, y);
    SimulateTouch(f, TTouchAction::Up, x, y);
    EXPECT_EQ(f.Routing.PortID, f.ListedPorts[1]);
}

} // namespace

}  // namespace zx::test_RoutingFormTest
