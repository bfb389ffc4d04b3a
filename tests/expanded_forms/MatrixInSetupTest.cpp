// The setup panel of matrix inputs and its aliases list, on a session loaded by the wired
// program and opened as the program opens them (the channel list, a matrix input strip on the
// matrix inputs screen), driven by touches: the copy list of the other matrix inputs with its
// "off", the Theatre layout and its aliases list, the aliases' keep and inherit rules for the
// matrix sends, the audio I/O commands closing the panel, and its picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "expanded_forms/forms/MatrixAliases.h"
#include "expanded_forms/forms/MatrixInSetup.h"
#include "expanded_forms/forms/MatrixInputChannel.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/MatrixInputs.h"
#include "io/forms/MatrixInputsForm.h"
#include "io/forms/RoutingForm.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "snapshots/Aliases.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/ChannelPanelCalls.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/AudioIOPanelTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Indicators32.h"
#include "ui/Scrollers32.h"
#include "ui/TouchServices.h"

namespace zx::test_MatrixInSetupTest {

namespace {

using Msgs = std::vector<std::string>;
using paneltest::Settle;

// The controller numbers of one matrix send inside module 6. Send looks them up per output, and
// the alias test writes the same numbers out as 8, 7, 36 and 37 in its expected messages.
constexpr uint8_t SendModule = 6, SendLevel = 36, SendOn = 37, SendDelayOn = 7, SendDelay = 8;
// Input adds a 0-based number to this ID, so matrix input 2 is looked up as 0x0F02.
constexpr uint16_t FirstMatrixInput = 0x0F00;

// Fixture that loads a session with a chosen number of matrix inputs, opens setup panels by either
// of the program's two ways, and drives them with touches. Panels from the channel list are
// tracked in Panels and strips in Made. A panel opened by a strip is found through the screen's
// SetupForm, and TearDown closes it there.
class MatrixInSetup : public mainunittest::MainFormFixture {
protected:
    // May run several times in one test, once per case. Close the panel and call FreeMade between
    // two loads, so that no panel or strip of the earlier session is left when the next one
    // replaces it.
    void Load(uint8_t Inputs, bool Theatre = false) {
        tConsoleRec rec = treetest::SmallRec();
        rec.nMatrixInputs = Inputs;
        MakeForm().LoadSession(WriteSession("matrixin.ses", 14, rec));
        ASSERT_NE(Console(), nullptr);
        // Set before any panel is made, because the panel's layout and its aliases key depend on
        // the flag.
        ConsoleMapGlobals().TheatreFlag = Theatre;
        Form->SetBounds(0, 0, 1536, 768);
        Form->Show();
        // Each broadcast becomes one string, "section/sub index value", so a test can compare
        // content and order in one step. Section 1815, sub 5, index 0 and value 251658624 are
        // recorded as "1815/5 0 251658624". On the first Load the recorder is hooked in after the
        // session is loaded, so Sent does not hold what loading broadcast.
        Links.OnNetBroadcastCommand = [this](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + std::to_string(V));
        };
    }
    // The order matters: the screens' panels close first, then the listed panels and the strips
    // go, and the base fixture ends last because these panels and strips were created on its form.
    void TearDown() override {
        for (tChannelFormScreen& s : ChannelFormGlobals().Screens)
            if (s.SetupForm) s.SetupForm->Close();
        MainThreadQueue().Drain();
        FreeMade();
        // The theatre flag and the lock state are globals that outlive the fixture. They are put
        // back here so that a test that stopped early at an ASSERT cannot change the next one.
        ConsoleMapGlobals().TheatreFlag = false;
        ControllerSettings().ConsoleLockState = 0;
        MainFormFixture::TearDown();
    }
    // Closes what FromList opened and frees the strips the tests made. It empties both lists, so
    // it can be called in the middle of a test and again from TearDown.
    void FreeMade() {
        // Panels free themselves when they close.
        for (auto& [panel, alive] : Panels)
            if (!alive.expired()) panel->Close();
        Panels.clear();
        MainThreadQueue().Drain();
        // Strips do not free themselves as panels do, so they are freed by hand, and only after
        // the panels are gone and the queue has run.
        for (TComponent* c : Made) c->Free();
        Made.clear();
        MainThreadQueue().Drain();
    }
    static tChannel& Input(int32_t Number) {
        tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(FirstMatrixInput + Number));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
        // only in a void function.
        EXPECT_NE(c, nullptr) << Number;
        return *c;
    }
    // Output is 0-based and serves as the controller's group within the send module, so Send(1, 0,
    // SendLevel) is the level of the second input's send to the first output.
    static tController& Send(int32_t Number, int32_t Output, uint8_t Parameter) {
        tController* k = Input(Number).FindController(SendModule, static_cast<uint8_t>(Output), Parameter);
        EXPECT_NE(k, nullptr) << Number << " " << Output << " " << int(Parameter);
        return *k;
    }
    // The channel list's panel of matrix input Number (0-based).
    TMatrixInSetupForm& FromList(int32_t Number) {
        // Creating the panel does not finish the job: the channel is handed over in a separate
        // call, and only then is the panel shown and the queue settled.
        TTouchForm* made = ChannelPanelCalls().CreateChannelPanel(Form, tChannelPanel::Setup, Input(Number), {});
        EXPECT_NE(made, nullptr);
        // The token is kept beside the raw pointer. It expires with the panel, which lets FreeMade
        // tell a panel that is already gone from one it still has to close.
        Panels.emplace_back(made, made->AliveToken());
        ChannelPanelCalls().SetPanelChannel(*made, Input(Number), true, -1);
        made->Show();
        Settle();
        auto* p = dynamic_cast<TMatrixInSetupForm*>(made);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // The panel a matrix input strip on screen 1 opens when it is selected.
    TMatrixInSetupForm& FromStrip(int32_t Number) {
        // Takes the other way in: a strip is made on the main form, given its channel and then
        // selected. Calling it again makes another strip, and all of them stay in Made until
        // FreeMade.
        auto* s = CreateForm<TMatrixInputChannelForm>(Form);
        Made.push_back(s);
        s->SetParent(Form);
        // The strip's screen number decides which entry of Screens receives the panel. With 1 it
        // is read from Screens[1], while strips on the matrix inputs screen use Screens[0].
        s->nWS = 1;
        s->SetChannel(&Input(Number));
        s->ManualAssignment();
        Settle();
        auto* p = dynamic_cast<TMatrixInSetupForm*>(ChannelFormGlobals().Screens[1].SetupForm);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // Touches the middle of the control's touch area, or of its bounds where it has no touch area,
    // in the panel's coordinates. A touch area from 0,60 to 58,120 is hit at 29,90. It settles
    // afterwards, so a test that must look before the queue runs uses paneltest::Tap instead.
    static void Tap(TTouchForm& P, const tIndicator32& C) {
        const TRect r = C.TouchRect.IsEmpty() ? C.BoundsRect() : C.TouchRect;
        paneltest::TapAt(P, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        Settle();
    }
    // Reads only the first nCopyButtons entries, top to bottom, so the result can be compared with
    // the expected list including its length.
    static Msgs Captions(const TMatrixInSetupForm& P) {
        Msgs m;
        for (int32_t i = 0; i < P.nCopyButtons; ++i) m.push_back(P.CopyButtons[static_cast<size_t>(i)]->Caption());
        return m;
    }
    // Read from the loaded console rather than fixed, so the loops over sends cover every matrix
    // output the small session has.
    static int32_t Outputs() { return Console()->FindGroup(ctMatrixOutputs)->Count(); }
    testsupport::tLinkCallsDouble Links;
    Msgs Sent;
    std::vector<TComponent*> Made;
    std::vector<std::pair<TTouchForm*, std::weak_ptr<bool>>> Panels;
};

TEST_F(MatrixInSetup, TheChannelListAndTheMatrixInputStripsOpenThePanel) {
    Load(4);
    TMatrixInSetupForm& listed = FromList(1);
    EXPECT_EQ(listed.Channel, &Input(1));
    // Of the channel panel only the name, the presets and the title stay.
    for (const TControl* c : std::initializer_list<const TControl*>{listed.CopyFromButton, listed.CopyToButton,
                                                                    listed.ChannelSafesButton, listed.DelayImage,
                                                                    listed.TubeBackImage, listed.ChannelLeftButton,
                                                                    listed.Solo1Button})
        EXPECT_FALSE(c->Visible()) << c->Name();
    for (const TControl* c : std::initializer_list<const TControl*>{listed.SetupChannelLabel, listed.PresetsButton1,
                                                                    listed.MainRoutingButton, listed.SafeExpButton,
                                                                    listed.CopySettingsButton})
        EXPECT_TRUE(c->Visible()) << c->Name();
    // The session's input has no route yet, which the label shows as "none". The routing test
    // relies on the same caption after unpatching.
    EXPECT_EQ(listed.InputRouteLabel->Caption(), "none");
    listed.Close();
    // The list's panel must be gone before the second half, which looks for a panel opened by a
    // strip.
    FreeMade();

    // Selecting a strip of the matrix inputs screen opens the screen's panel; selecting
    // another strip gives it that strip's channel.
    CommandList().Execute(MatrixInputsCommandSection, MatrixInputsPanelSubID, 0, 1, false);
    ASSERT_NE(MatrixInputsForm(), nullptr);
    std::vector<TMatrixInputChannelForm*> strips;
    // Two strips are put on the screen side by side, at 40 and 100 pixels from the left. Their
    // screen number is left as it is made, which is why the panel is looked up in Screens[0]
    // below.
    for (int32_t i = 0; i < 2; ++i) {
        auto* s = CreateForm<TMatrixInputChannelForm>(MatrixInputsForm());
        Made.push_back(s);
        s->SetParent(MatrixInputsForm());
        s->SetBounds(40 + i * 60, 40, s->Width(), s->Height());
        s->Show();
        s->SetChannel(&Input(i));
        strips.push_back(s);
    }
    Settle();
    strips[0]->ManualAssignment();
    Settle();
    auto* panel = dynamic_cast<TMatrixInSetupForm*>(ChannelFormGlobals().Screens[0].SetupForm);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Channel, &Input(0));
    EXPECT_TRUE(panel->Visible());
    strips[1]->ManualAssignment();
    Settle();
    // The same panel object must still be there: selecting a second strip reuses the open panel
    // and only changes its channel.
    EXPECT_EQ(ChannelFormGlobals().Screens[0].SetupForm, panel);
    EXPECT_EQ(panel->Channel, &Input(1));
}

// A touch on a strip's name on the matrix inputs screen opens the panel with that strip as
// its parent; the channel keys hand the panel, and with it the parent, to the next strip.
TEST_F(MatrixInSetup, ThePanelsParentIsTheStripOfItsChannelOnTheScreen) {
    Load(4);
    CommandList().Execute(MatrixInputsCommandSection, MatrixInputsPanelSubID, 0, 1, false);
    TMatrixInputsForm* screen = MatrixInputsForm();
    ASSERT_NE(screen, nullptr);
    Settle();
    TChannelForm& second = *screen->Channels[1];
    ASSERT_EQ(second.Channel, &Input(1));
    // Six pixels below the strip's top edge lies its name. The touch goes through the screen's
    // coordinates, so the screen itself has to find the strip under the finger.
    paneltest::TapAt(*screen, second.Left() + second.Width() / 2, second.Top() + 6);
    Settle();
    auto* panel = dynamic_cast<TMatrixInSetupForm*>(ChannelFormGlobals().Screens[0].SetupForm);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Channel, &Input(1));
    EXPECT_EQ(panel->ParentChannelForm, &second);

    // One key message moves the panel on from input 1 to input 2, both 0-based, and the parent has
    // to follow to the screen's strip 2.
    screen->Perform(umWSController, 67, 1 << 16);
    Settle();
    ASSERT_EQ(panel->Channel, &Input(2));
    EXPECT_EQ(panel->ParentChannelForm, screen->Channels[2]);
    panel->Close();
    MainThreadQueue().Drain();

    // The channel list's panel takes the strip too while the screen shows it, and none after.
    TMatrixInSetupForm& listed = FromList(3);
    EXPECT_EQ(listed.ParentChannelForm, screen->Channels[3]);
    // The last number switches the screen: 1 showed it above and 0 hides it here.
    CommandList().Execute(MatrixInputsCommandSection, MatrixInputsPanelSubID, 0, 0, false);
    Settle();
    // The parent is checked after a new channel is set, since that is when the panel looks for a
    // strip. With the screen hidden it must end with none, and not keep a pointer to strip 3.
    listed.SetChannel(&Input(0));
    EXPECT_EQ(listed.ParentChannelForm, nullptr);
}

TEST_F(MatrixInSetup, TheCopyListIsOffAndTheOtherMatrixInputsAndItsScrollerReachesTheLast) {
    // With 3 inputs the list is "off" plus 2 others, so 3 buttons hold it all. With 12 inputs it
    // is "off" plus 11 others, 12 entries for 8 buttons, so the scroller shows.
    const struct {
        uint8_t Inputs;
        int32_t Panel;
        int32_t Buttons;
        bool Scrolls;
    } cases[] = {{3, 1, 3, false}, {12, 0, 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Inputs));
        Load(c.Inputs);
        TMatrixInSetupForm& p = FromList(c.Panel);
        EXPECT_EQ(p.nCopyButtons, c.Buttons);
        EXPECT_EQ(p.Scroller->Visible(), c.Scrolls);
        // The buttons stand 24 pixels apart.
        EXPECT_EQ(p.CopyButtons[1]->Top() - p.CopyButtons[0]->Top(), 24);
        Msgs expected = {"off"};
        tGroup* inputs = Console()->FindGroup(ctMatrixInputs);
        // Builds the first page: "off", then the inputs in console order without the panel's own,
        // cut at the number of buttons. For 12 inputs on panel 0 that is inputs 1 to 7.
        for (int32_t i = 0; i < inputs->Count() && static_cast<int32_t>(expected.size()) < c.Buttons; ++i)
            if (i != c.Panel) expected.push_back(inputs->Items(i)->DataRec.Title.str());
        EXPECT_EQ(Captions(p), expected);
        if (c.Scrolls) {
            // The maximum is the entries less one, so the last page ends at the last input.
            EXPECT_EQ(p.Scroller->MaxValue(), 4);
            p.Scroller->SetValue(p.Scroller->MaxValue());
            // The handler is called by hand after the value is set. At position 4 the first button
            // shows entry 4, which is input 4 because "off" is entry 0 and input 0 is left out.
            // The eighth button shows entry 11, the last input.
            p.ScrollerChange(p.Scroller);
            EXPECT_EQ(p.CopyButtons[7]->Caption(), inputs->Items(11)->DataRec.Title.str());
            EXPECT_EQ(p.CopyButtons[0]->Caption(), inputs->Items(4)->DataRec.Title.str());
        }
        p.Close();
        FreeMade();
    }
}

TEST_F(MatrixInSetup, ACopyButtonTakesTheOtherInputsSendsAndOffResetsThem) {
    Load(3);
    const int32_t outputs = Outputs();
    ASSERT_GT(outputs, 1);
    // Each output gets its own level and delay, -6 and 0.01 for the first, -7 and 0.02 for the
    // second, so a copy that mixed up the outputs would fail.
    for (int32_t b = 0; b < outputs; ++b) {
        Send(0, b, SendLevel).SetOutputValue(true, false, -6.0f - b);
        Send(0, b, SendOn).SetOutputValue(true, false, 1);
        Send(0, b, SendDelay).SetOutputValue(true, false, 0.01f * (b + 1));
        Send(0, b, SendDelayOn).SetOutputValue(true, false, 1);
    }
    TMatrixInSetupForm& p = FromList(1);
    // On input 1's panel the list reads "off", input 0, input 2, so button 1 copies from input 0.
    // This is checked first because the rest of the test depends on it.
    ASSERT_EQ(Captions(p)[1], Input(0).DataRec.Title.str());
    Tap(p, *p.CopyButtons[1]);
    for (int32_t b = 0; b < outputs; ++b) {
        SCOPED_TRACE(b);
        EXPECT_FLOAT_EQ(Send(1, b, SendLevel).OutputValue, -6.0f - b);
        EXPECT_EQ(Send(1, b, SendOn).OutputValue, 1);
        EXPECT_FLOAT_EQ(Send(1, b, SendDelay).OutputValue, 0.01f * (b + 1));
        EXPECT_EQ(Send(1, b, SendDelayOn).OutputValue, 1);
    }
    // Button 0 is "off". It takes the level to -150, the value at which a send counts as closed,
    // and the switch, the delay and the delay's switch to 0.
    Tap(p, *p.CopyButtons[0]);
    for (int32_t b = 0; b < outputs; ++b) {
        SCOPED_TRACE(b);
        EXPECT_FLOAT_EQ(Send(1, b, SendLevel).OutputValue, -150.0f);
        for (uint8_t par : {SendOn, SendDelay, SendDelayOn}) EXPECT_EQ(Send(1, b, par).OutputValue, 0) << int(par);
        // The source keeps its own.
        EXPECT_FLOAT_EQ(Send(0, b, SendLevel).OutputValue, -6.0f - b);
    }
}

TEST_F(MatrixInSetup, UnderLiveSecurityASecuredInputKeepsItsSends) {
    Load(3);
    for (int32_t b = 0; b < Outputs(); ++b) Send(1, b, SendLevel).SetOutputValue(true, false, -10.0f);
    TMatrixInSetupForm& p = FromList(1);
    // Both conditions are needed for the refusal: the send module is secured on this input, and
    // the console is in live security.
    Input(1).DataRec.SetSecureModule(SendModule, true);
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    Tap(p, *p.CopyButtons[0]);
    // The lock is lifted before the results are read, so the second touch below differs from the
    // first in both conditions.
    ControllerSettings().ConsoleLockState = 0;
    for (int32_t b = 0; b < Outputs(); ++b) EXPECT_FLOAT_EQ(Send(1, b, SendLevel).OutputValue, -10.0f) << b;
    // A refused key must tell the user why. The pop-up is reported as its title and its text
    // joined by a bar.
    EXPECT_EQ(paneltest::TakePopups(true),
              Msgs{"Live Security|Return to Setup state to enable this operation"});
    // Unsecured, the same key resets them.
    Input(1).DataRec.SetSecureModule(SendModule, false);
    Tap(p, *p.CopyButtons[0]);
    for (int32_t b = 0; b < Outputs(); ++b) EXPECT_FLOAT_EQ(Send(1, b, SendLevel).OutputValue, -150.0f) << b;
}

TEST_F(MatrixInSetup, TheatreSessionsShowTheAliasesKeyWhichOpensTheMatrixAliases) {
    for (bool theatre : {false, true}) {
        SCOPED_TRACE(theatre);
        Load(3, theatre);
        // The panel is made anew for each pass, because the flag shapes the layout: a bevel of 101
        // instead of 78, and the SRC key level with the phantom key only in Theatre.
        TMatrixInSetupForm& p = FromStrip(0);
        EXPECT_EQ(p.AliasesButton->Visible(), theatre);
        EXPECT_EQ(p.InputRouteBevel->Height(), theatre ? 101 : 78);
        EXPECT_EQ(p.SRCButton1->Top() == p.PhantomButton1->Top(), theatre);
        if (theatre) {
            Tap(p, *p.AliasesButton);
            auto* aliases = dynamic_cast<TMatrixAliasesForm*>(p.AliasesForm);
            ASSERT_NE(aliases, nullptr);
            EXPECT_EQ(aliases->Channel, &Input(0));
            EXPECT_EQ(aliases->TitleLabel1->Caption(), " Matrix Aliases");
            EXPECT_EQ(aliases->RowLabels[0]->Caption(), "input");
            EXPECT_EQ(aliases->RowLabels[3]->Caption(), "on/off");
            EXPECT_FALSE(aliases->RowLabels[4]->Visible());
            // A cue made later reaches the open list through the setup panels' refresh.
            TSnapshotDetail fromConsole;
            SnapshotList().CreateSnapshot(0, fromConsole);
            // The list does not have to be reopened: the refresh goes by channel and finds the
            // aliases list hanging on that channel's setup panel.
            RefreshSetupAliasForms(&Input(0));
            EXPECT_EQ(aliases->NamesList.size(), 1u);
            // The panel's next channel is the list's too; the key again closes it.
            p.SetChannel(&Input(2));
            EXPECT_EQ(aliases->Channel, &Input(2));
            // The key toggles. The pointer to the list is checked only after the queue has run,
            // since closing finishes there.
            Tap(p, *p.AliasesButton);
            MainThreadQueue().Drain();
            EXPECT_EQ(p.AliasesForm, nullptr);
        }
        p.Close();
        FreeMade();
    }
}

TEST_F(MatrixInSetup, ANewAliasResetsTheSendControllersThatAreNotKept) {
    Load(3, true);
    TMatrixInSetupForm& p = FromList(0);
    Tap(p, *p.AliasesButton);
    auto* aliases = dynamic_cast<TMatrixAliasesForm*>(p.AliasesForm);
    ASSERT_NE(aliases, nullptr);
    const int32_t outputs = Outputs();
    // Every value is moved off its reset value first, so that kept and reset controllers can be
    // told apart afterwards.
    for (int32_t b = 0; b < outputs; ++b) {
        Send(0, b, SendLevel).SetOutputValue(true, false, -3.0f);
        Send(0, b, SendOn).SetOutputValue(true, false, 1);
        Send(0, b, SendDelay).SetOutputValue(true, false, 0.02f);
        Send(0, b, SendDelayOn).SetOutputValue(true, false, 1);
    }
    // "delays" kept, "sends" and "on/off" not.
    aliases->KeepButtons[TMatrixAliasesForm::DelaysRow]->SetValue(1);
    // Turns the state of the keep buttons into the two sets that ApplyKeepSettings uses. It has to
    // run after a button is changed by code and before the settings are applied.
    aliases->SetKeepModules();
    // Bit 6 is the send module, so the mask is 64. Levels and delays share that module, so the bit
    // alone cannot keep one and reset the other. The controller set makes that distinction.
    EXPECT_EQ(aliases->KeepModules, 1u << 6);
    EXPECT_TRUE(aliases->KeepControllers.test(SendDelay));
    EXPECT_TRUE(aliases->KeepControllers.test(SendDelayOn));
    EXPECT_FALSE(aliases->KeepControllers.test(SendLevel));
    // What is not kept goes to its reset value, level -150 and switch 0, while the delay stays at
    // 0.02 and switched on.
    aliases->ApplyKeepSettings(0);
    for (int32_t b = 0; b < outputs; ++b) {
        SCOPED_TRACE(b);
        EXPECT_FLOAT_EQ(Send(0, b, SendLevel).OutputValue, -150.0f);
        EXPECT_EQ(Send(0, b, SendOn).OutputValue, 0);
        EXPECT_FLOAT_EQ(Send(0, b, SendDelay).OutputValue, 0.02f);
        EXPECT_EQ(Send(0, b, SendDelayOn).OutputValue, 1);
    }
}

TEST_F(MatrixInSetup, TheInheritRulesReachTheCueButTheSendRulesSkipAnAlias) {
    Load(3, true);
    TSnapshotDetail fromConsole;
    SnapshotList().CreateSnapshot(0, fromConsole);
    SnapshotList().CurrentSnapshotIndex = 0;
    const uint16_t id = Input(0).DataRec.ID;
    // Source and target share one number, the ID in the upper and the lower 16 bits. Here both are
    // input 0, and the alias has to exist before the aliases list is opened.
    CommandList().Execute(AliasCommandSection, acNewAliasCopy, 0, static_cast<int32_t>(id) << 16 | id, false);
    ASSERT_NE(AliasOf(-1, id), nullptr);
    TMatrixInSetupForm& p = FromList(0);
    Tap(p, *p.AliasesButton);
    auto* aliases = dynamic_cast<TMatrixAliasesForm*>(p.AliasesForm);
    ASSERT_NE(aliases, nullptr);
    // Packs two 16-bit halves into one number and prints it signed, as the recorder does. For an
    // ID of 0x0F00 and a low half of 0x180 this gives 0x0F000180, printed as 251658624.
    const auto pair = [](uint32_t High, uint32_t Low) { return std::to_string(static_cast<int32_t>(High << 16 | Low)); };
    const std::string moduleRule = "1815/5 0 " + pair(id, 0x180);
    const auto sendRule = [&](uint8_t Par) {
        return "1815/6 " + pair(id, 0) + " " + std::to_string(0x12000600 + Par);
    };
    const struct {
        int32_t InheritingRow;   // -1 none
        bool Alias;
        Msgs Expected;
    } cases[] = {
        {-1, false, {moduleRule, sendRule(8), sendRule(7), sendRule(36), sendRule(37)}},
        {TMatrixAliasesForm::SendsRow, false, {moduleRule, sendRule(8), sendRule(7), sendRule(37)}},
        {TMatrixAliasesForm::InputRow, false, {sendRule(8), sendRule(7), sendRule(36), sendRule(37)}},
        // The controller rules reach cues only: an alias gets the module rule alone.
        {-1, true, {"1815/5 -1 " + pair(id, 0x180)}},
    };
    // A row that inherits sends no rule of its own. With the sends row on, the rule for controller
    // 36 drops out, and with the input row on, the module rule does. The comparison also fixes the
    // order: the module rule first, then 8, 7, 36 and 37.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.InheritingRow) + (c.Alias ? " alias" : " cue"));
        // All buttons are cleared first, so a row switched on by an earlier case cannot leak into
        // this one.
        for (tPXButton32* b : aliases->InheritButtons) b->SetValue(0);
        if (c.InheritingRow >= 0) aliases->InheritButtons[static_cast<size_t>(c.InheritingRow)]->SetValue(1);
        aliases->SetInheritModules();
        // Emptied after the buttons are read and just before the rules are applied, so that only
        // the messages of ApplyInheritance are compared.
        Sent.clear();
        // A cue is named by its index, here 0, and an alias outside the cues by -1, which is also
        // the index in the expected alias message.
        aliases->ApplyInheritance(c.Alias, c.Alias ? -1 : 0);
        EXPECT_EQ(Sent, c.Expected);
    }
    // The cue's channel snapshot shows what no longer inherits.
    aliases->SetInheritButtons(SnapshotList().GetChannelSnapshot(0, id));
    EXPECT_EQ(aliases->InheritButtons[TMatrixAliasesForm::InputRow]->Value(), 0);
}

// The routing key opens the routing pop-up on the input's route. Each route made on it moves
// the socket keys at once, before the route controller reports back: a rack's mic card offers
// phantom and pad, no route offers nothing. The panel's close closes it.
TEST_F(MatrixInSetup, EachRouteMadeOnTheRoutingPopupMovesTheSocketKeys) {
    Load(3);
    // Rack 2 on port 30, a mic card (gain, phantom, pad) in its first slot.
    constexpr int32_t StageRack = 2;
    constexpr uint8_t MicPadCard = 80, StagePort = 30;
    // All 16 slots are emptied first, so the mic card in slot 1 is the only one that can offer
    // sockets.
    for (int32_t slot = 1; slot <= 16; ++slot) Rack(StageRack).Card(slot) = tRackCardSlot{};
    Rack(StageRack).Card(1).CardType = MicPadCard;
    audiopaneltest::AddRack(StageRack, 2, 56);
    TMatrixInSetupForm& p = FromStrip(1);
    tController* route = p.InputRouteLabel->TagController;
    ASSERT_NE(route, nullptr);
    EXPECT_FALSE(p.PhantomButton1->Visible());

    Tap(p, *p.MainRoutingButton);
    auto* popup = dynamic_cast<TRoutingForm*>(p.RoutingForm);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(p.MainRoutingButton->Value(), 1);
    EXPECT_EQ(popup->Routing.RouteController, route);
    EXPECT_TRUE(popup->Visible());
    tPXButton32* port = nullptr;
    // The pop-up keeps its ports and its port buttons in the same order, so the index of port 30
    // also finds the button to touch.
    for (size_t i = 0; i < popup->ListedPorts.size(); ++i)
        if (popup->ListedPorts[i] == StagePort) port = popup->PortButtons[i];
    ASSERT_NE(port, nullptr) << "the rack's inputs are not offered";
    paneltest::Tap(*popup, *port);
    paneltest::Tap(*popup, *popup->GroupButtons[0]);
    ASSERT_TRUE(popup->SignalButtons[0]->Visible());
    const uint16_t socket = RouteTargetID(popup->Routing.GroupSignals[0]);
    // The port is the upper byte of a socket ID, so every socket of port 30 lies between 0x1E00
    // and 0x1EFF.
    EXPECT_EQ(socket >> 8, StagePort);

    // The touch alone, nothing drained yet.
    paneltest::Tap(*popup, *popup->SignalButtons[0]);
    // The route controller stores the socket in the bits of a float, in the upper 16, so the bits
    // are read raw and not converted. NextValue already holds the new route here, while
    // OutputValue is checked only after settling.
    EXPECT_EQ(static_cast<uint32_t>(SingleBits(route->NextValue)) >> 16, socket);
    EXPECT_TRUE(p.PhantomButton1->Visible());
    EXPECT_TRUE(p.InputPadButton1->Visible());
    EXPECT_FALSE(p.SRCButton1->Visible());
    Settle();
    EXPECT_EQ(static_cast<uint32_t>(SingleBits(route->OutputValue)) >> 16, socket);
    EXPECT_NE(p.InputRouteLabel->Caption(), "none");
    EXPECT_TRUE(p.PhantomButton1->Visible());

    // The lit signal again unpatches the input: no socket, no keys.
    paneltest::Tap(*popup, *popup->SignalButtons[0]);
    // The keys must go at the touch, again before the queue runs, just as they came. The label's
    // caption is checked after settling.
    EXPECT_FALSE(p.PhantomButton1->Visible());
    EXPECT_FALSE(p.InputPadButton1->Visible());
    Settle();
    EXPECT_EQ(p.InputRouteLabel->Caption(), "none");

    // The pop-up covers the key here; the panel's close closes it.
    p.Close();
    MainThreadQueue().Drain();
    EXPECT_TRUE(RoutingFormsState().RoutingForms.empty());
}

TEST_F(MatrixInSetup, TheAudioIOCommandsCloseThePanel) {
    Load(3);
    // Each command closes the panel, so every pass opens a new one from a new strip. Without that,
    // the second and third commands would find nothing to close.
    for (uint16_t sub : {aioAudioRackCard, aioChangeSocketType, aioChangeSocketTypes}) {
        SCOPED_TRACE(sub);
        FromStrip(0);
        CommandList().Execute(AudioIOCommandSection, sub, 0x1C00, 0, false);
        MainThreadQueue().Drain();
        EXPECT_EQ(ChannelFormGlobals().Screens[1].SetupForm, nullptr);
    }
}

TEST_F(MatrixInSetup, ThePanelsPicture) {
    // Twelve inputs fill the eight copy buttons and bring in the scroller, and the Theatre layout
    // adds the aliases key, so one picture covers both.
    Load(12, true);
    TMatrixInSetupForm& p = FromList(1);
    p.Invalidate();
    const TBitmap32 picture = p.Snapshot();
    // The limit grows with the picture and is a hundredth of its pixels: 1200 for one of 400 by
    // 300.
    testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + "matrix_in_setup.png",
                                        picture.Width() * picture.Height() / 100, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
}

}  // namespace

} // namespace zx::test_MatrixInSetupTest
