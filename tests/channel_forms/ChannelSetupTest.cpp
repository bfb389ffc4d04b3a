// The channel setup panels opened as the program opens them (a strip's setup key, the channel
// list) on a loaded session, wired as the program is, driven by touches and keys: the panel of
// each channel kind and its title, the solo choice and auto-solo keys, the delay typed in the
// console's units, the tube's warmth switch, the surface's aux row, the width change with its
// refusals and command 405 (also from a second console), the audio I/O commands closing the
// panels, and the pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/BussChannelSetup.h"
#include "channel_forms/forms/ChannelCopy.h"
#include "channel_forms/forms/ChannelFormCalls.h"
#include "channel_forms/forms/ChannelSetup.h"
#include "channel_forms/forms/InputSetup.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Banks.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "io/AudioIOCommands.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/AliasesForm.h"
#include "surfaces/forms/BridgeChannel.h"
#include "surfaces/forms/BridgeUnit.h"
#include "surfaces/forms/ChannelPanelCalls.h"
#include "links/NetMessages.h"
#include "tests/NetConsolesSupport.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"
#include "ui/KeyPad.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_ChannelSetupTest {

namespace {

using namespace zx::mainunittest;
using paneltest::Settle;

// The input IDs follow the order in which SetupRec lists the inputs, two mono ones and then the
// stereo one, so StereoInput is the third channel and is titled Ch03. A change to the counts in
// SetupRec can move what these IDs stand for.
constexpr uint16_t MonoInput = 0x0100, SecondInput = 0x0101, StereoInput = 0x0102, FirstAux = 0x0500,
                   FirstGroup = 0x0600, MatrixOut = 0x1000, GraphicEQ = 0x1100;

// Two mono inputs and a stereo one; fourteen mono groups and a 5.1 one.
tConsoleRec SetupRec() { return treetest::SmallRec({2, 1}, {2, 1}, {14, 0, 0, 0, 0, 1}); }

// Loads one session for each test and offers two ways to a setup panel. OpenFromStrip goes through
// a strip form and leaves the panel in the Screens entry of screen 1. FromList makes the panel
// through ChannelPanelCalls and keeps it in Made. TearDown therefore has two jobs: it closes the
// panels held by the screens and frees the components in Made.
class ChannelSetup : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("setup.ses", 14, SetupRec()));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use Console()
        // without a check of their own.
        ASSERT_NE(Console(), nullptr);
        Form->SetBounds(0, 0, 1536, 768);
        Form->Show();
        Settle();
    }
    void TearDown() override {
        // Panels opened from a strip are not in Made, so they are reached through their screens.
        // They are closed while the strips that opened them still exist, since those strips are
        // freed further down.
        for (tChannelFormScreen& s : ChannelFormGlobals().Screens)
            if (s.SetupForm) s.SetupForm->Close();
        // Closing is finished by work on the main thread queue: the tests see SetupForm go null
        // only after a Drain. That work has to run before the components are freed, and the second
        // Drain runs what the freeing itself may have queued.
        MainThreadQueue().Drain();
        for (TComponent* c : Made) c->Free();
        MainThreadQueue().Drain();
        // The flag is global and would carry over into the next test, where it would show the
        // aliases key.
        ConsoleMapGlobals().TheatreFlag = false;
        MainFormFixture::TearDown();
    }
    static tChannel& Ch(uint16_t ID) {
        tChannel* c = Console()->FindChannelID(ID);
        EXPECT_NE(c, nullptr) << ID;
        return *c;
    }
    // The channel's strip on screen 1 at strip 3 opens its setup panel.
    TTouchForm* OpenFromStrip(uint16_t ID, bool Folded = true) {
        tChannel& ch = Ch(ID);
        TChannelForm* strip = CreateStripForm(Form, &ch, 0);
        Made.push_back(strip);
        strip->SetParent(Form);
        // The screen and strip numbers must be set before DisplaySetupForm, because the panel
        // takes them over: 1 selects the Screens entry read at the end, and 1 and 3 are the values
        // the first test finds in the panel's nWS and nStrip.
        strip->nWS = 1;
        strip->nStrip = 3;
        strip->SetChannel(&ch);
        strip->CopyToFolded = Folded;
        strip->DisplaySetupForm();
        Settle();
        // Null when no panel came up, so callers check the result before using it.
        return ChannelFormGlobals().Screens[1].SetupForm;
    }
    TInputSetupForm& InputPanel(uint16_t ID) {
        // Only input channels get a TInputSetupForm. With the ID of a group, an aux or a graphic
        // the cast gives null and the check fails.
        auto* p = dynamic_cast<TInputSetupForm*>(OpenFromStrip(ID));
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // The channel list's panel (on the main screen).
    TTouchForm* FromList(uint16_t ID) {
        TTouchForm* made = ChannelPanelCalls().CreateChannelPanel(Form, tChannelPanel::Setup, Ch(ID), {});
        if (!made) return nullptr;
        // Kept before the channel is set, so that TearDown frees the panel whatever happens in the
        // rest of the test. A test may hide such a panel but must not free it too.
        Made.push_back(made);
        ChannelPanelCalls().SetPanelChannel(*made, Ch(ID), true, -1);
        made->Show();
        Settle();
        return made;
    }
    // A touch at the middle of where the panel finds the control.
    static void Tap(TTouchForm& P, const tIndicator32& C) {
        // A control can answer to an area other than its own bounds. The warmth key, for example,
        // takes the whole tube image when warmth is on, and the tap then lands in the middle of
        // that image. An empty TouchRect means the bounds count.
        const TRect r = C.TouchRect.IsEmpty() ? C.BoundsRect() : C.TouchRect;
        paneltest::TapAt(P, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        Settle();
    }
    static tController& Fader(uint16_t ID, uint8_t Parameter) {
        tController* k = Ch(ID).FindController(mtFader, 0, Parameter);
        EXPECT_NE(k, nullptr);
        return *k;
    }
    // Components the fixture frees in TearDown, in the order they were made: strips, panels from
    // the list and panels a test creates itself.
    std::vector<TComponent*> Made;
};

// A panel without a title label gives an empty string, so a comparison fails with a readable
// message instead of reading through a null pointer.
std::string Title(const TTouchForm& P) { return P.TitleLabel1 ? P.TitleLabel1->Caption() : std::string(); }

// Runs each channel through both routes and checks the class of the panel by casts. The Plain kind
// is the one for which the three casts to derived classes must all fail, leaving just
// TChannelSetupForm.
TEST_F(ChannelSetup, TheStripAndTheChannelListOpenThePanelOfTheChannelsKind) {
    enum class tKind { Input, Aux, Group, MatrixOut, Plain };
    const struct {
        uint16_t ID;
        tKind Kind;
        const char* Title;
    } cases[] = {{MonoInput, tKind::Input, "Ch01 Setup"},      {StereoInput, tKind::Input, "Ch03 Setup"},
                 {FirstGroup, tKind::Group, "Grp01 Setup"},    {MatrixOut, tKind::MatrixOut, "Matrix01 Setup"},
                 {GraphicEQ, tKind::Plain, "Graphic01 Setup"}, {FirstAux, tKind::Aux, "Aux01 Setup"}};
    for (const auto& c : cases)
        for (bool list : {false, true}) {
            SCOPED_TRACE(std::to_string(c.ID) + (list ? " list" : " strip"));
            TTouchForm* p = list ? FromList(c.ID) : OpenFromStrip(c.ID);
            ASSERT_NE(p, nullptr);
            auto* setup = dynamic_cast<TChannelSetupForm*>(p);
            ASSERT_NE(setup, nullptr);
            EXPECT_EQ(setup->Channel, &Ch(c.ID));
            EXPECT_EQ(dynamic_cast<TInputSetupForm*>(p) != nullptr, c.Kind == tKind::Input);
            EXPECT_EQ(dynamic_cast<TGroupSetupForm*>(p) != nullptr, c.Kind == tKind::Group);
            // A group's panel passes this cast as well as the one to TGroupSetupForm, since the
            // group panel is itself a buss panel. Aux and matrix panels pass only this one.
            EXPECT_EQ(dynamic_cast<TBussChannelSetupForm*>(p) != nullptr,
                      c.Kind == tKind::Aux || c.Kind == tKind::Group || c.Kind == tKind::MatrixOut);
            EXPECT_EQ(Title(*p), c.Title);
            if (!list) {
                EXPECT_EQ(setup->nWS, 1);
                EXPECT_EQ(setup->nStrip, 3);
                // A second press of the strip's key closes it.
                setup->Close();
                // The next strip opens its panel on the same screen, so this one must be gone from
                // the Screens entry before the loop goes on.
                MainThreadQueue().Drain();
                EXPECT_EQ(ChannelFormGlobals().Screens[1].SetupForm, nullptr);
            } else {
                p->Hide();
            }
        }
}

// Follows the one copy panel through three states: opened by a key, replaced by the other key, and
// left behind by its caller. ChannelCopyForm() gives the panel open at the moment, so it is asked
// again after each change.
TEST_F(ChannelSetup, TheCopyKeysOpenTheCopyPanelWhichOutlivesThePanel) {
    TInputSetupForm& p = InputPanel(MonoInput);
    Tap(p, *p.CopyToButton);
    TChannelCopyForm* to = ChannelCopyForm();
    ASSERT_NE(to, nullptr);
    EXPECT_TRUE(to->CopyTo);
    EXPECT_EQ(to->CallingButton, p.CopyToButton);
    // The other key closes that panel and opens one copying from.
    Tap(p, *p.CopyFromButton);
    MainThreadQueue().Drain();
    TChannelCopyForm* from = ChannelCopyForm();
    ASSERT_NE(from, nullptr);
    EXPECT_FALSE(from->CopyTo);
    EXPECT_EQ(from->CallingButton, p.CopyFromButton);
    // The first key has to come up by itself when the second takes over, or both would look
    // pressed with one panel open.
    EXPECT_EQ(p.CopyToButton->Value(), 0);
    // Closed, the setup panel leaves the copy panel open and no longer its caller.
    p.Close();
    MainThreadQueue().Drain();
    ASSERT_EQ(ChannelCopyForm(), from);
    // The link to the calling key must be cleared when the setup panel closes, otherwise the copy
    // panel would hold a pointer to a key of a panel that is gone.
    EXPECT_EQ(from->CallingButton, nullptr);
    // The copy panel is in neither Made nor the screens' SetupForm, so TearDown would not close
    // it.
    from->Close();
    MainThreadQueue().Drain();
}

TEST_F(ChannelSetup, ABussLegIsTitledWithItsBussAndItsLegName) {
    tChannel* surround = nullptr;
    // Mode 6 picks out the 5.1 group. It comes after the fourteen mono ones, hence Grp15 in the
    // titles.
    for (tChannel* g : *Console()->FindGroup(ctGroupOutputs))
        if (g->DataRec.StereoMode == 6) surround = g;
    ASSERT_NE(surround, nullptr);
    // The panel is made directly and never shown, because setting the channel alone must bring the
    // title up to date. Legs are found by adding an offset to the buss ID: offset 3 is the Sr leg,
    // 4 the LFE and 0 the C.
    auto* p = CreateForm<TChannelSetupForm>(Form);
    Made.push_back(p);
    const struct {
        int32_t Offset;
        const char* Title;
    } cases[] = {{3, "Grp15Sr Setup"}, {4, "Grp15LFE Setup"}, {0, "Grp15C Setup"}};
    for (const auto& c : cases) {
        tChannel* leg = Console()->FindChannelID(static_cast<uint16_t>(surround->DataRec.BussID + c.Offset));
        ASSERT_NE(leg, nullptr) << c.Offset;
        p->SetChannel(leg);
        EXPECT_EQ(Title(*p), c.Title);
        EXPECT_EQ(p->SetupTitle(), c.Title);
    }
    // A talkback input keeps the title it has.
    p->SetChannel(nullptr);
    // SetChannel accepts null, and SetupTitle then counts the missing channel as number 0 instead
    // of repeating the last leg's name.
    EXPECT_EQ(p->SetupTitle(), "Ch00 Setup");
}

TEST_F(ChannelSetup, TheSoloKeysChooseSoloOneTwoOrBothAndTheAutoSoloKeysFollow) {
    TInputSetupForm& p = InputPanel(MonoInput);
    // Parameter 11 holds the choice as a number: 0 is solo 1 alone, 1 is solo 2 alone and 2 is
    // both. Parameter 17 holds the auto-solo switches as bits.
    tController& choice = Fader(MonoInput, 11);
    tController& autoSolo = Fader(MonoInput, 17);
    ASSERT_EQ(choice.OutputValue, 0);
    EXPECT_EQ(p.Solo1Button->Value(), 1);
    EXPECT_FALSE(p.Solo2SafeButton->Enabled());
    const struct {
        const char* Key;
        float Choice;
        int32_t Solo1, Solo2;
    } steps[] = {{"solo 2", 2, 1, 1}, {"solo 2", 0, 1, 0}, {"solo 1", 1, 0, 1}, {"solo 1", 2, 1, 1}, {"solo 1", 1, 0, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.Key) + " to " + std::to_string(s.Choice));
        Tap(p, std::string(s.Key) == "solo 1" ? *p.Solo1Button : *p.Solo2Button);
        EXPECT_EQ(choice.OutputValue, s.Choice);
        EXPECT_EQ(p.Solo1Button->Value(), s.Solo1);
        EXPECT_EQ(p.Solo2Button->Value(), s.Solo2);
        // An auto-solo key can be used only while its own solo is chosen, so both must be renewed
        // at every change of the choice.
        EXPECT_EQ(p.Solo1SafeButton->Enabled(), s.Solo1 == 1);
        EXPECT_EQ(p.Solo2SafeButton->Enabled(), s.Solo2 == 1);
    }
    // Auto solo 2 is enabled (solo 2 chosen): two presses toggle its bit and put it back.
    const float before = autoSolo.OutputValue;
    Tap(p, *p.Solo2SafeButton);
    // Auto solo 2 is the bit worth 2, and the other bits must survive the press: 0 becomes 2, and
    // 1 would become 3. The second press brings the old number back.
    EXPECT_EQ(autoSolo.OutputValue, float(int(before) ^ 2));
    EXPECT_EQ(p.Solo2SafeButton->Value(), 1);
    Tap(p, *p.Solo2SafeButton);
    EXPECT_EQ(autoSolo.OutputValue, before);
    EXPECT_EQ(p.Solo2SafeButton->Value(), 0);
}

// The controllers hold seconds whatever the readout shows. With units 0 the label depends on the
// size of the delay: a total of 0.011 reads in mS and 1.001 in S. So 20 typed at mS gives 0.02,
// while 5 typed at S is cut to 1.3. In metres, 34.32 at about 343 metres a second gives 0.1.
TEST_F(ChannelSetup, ADelayTypedOnTheKeypadIsReadInTheUnitsTheReadoutShows) {
    const struct {
        uint8_t Units;        // the input group's delay units
        float Start;          // the coarse delay before
        const char* Label;    // the unit the readout shows
        const char* Typed;
        float Coarse;
    } cases[] = {{0, 0.01f, "mS", "20", 0.02f},
                 {0, 1.0f, "S", "5", 1.3f},      // beyond the longest delay
                 {2, 0.01f, "M", "34.32", 0.1f},
                 {0, 0.01f, "mS", "2x", 0.01f}};  // no number: unchanged
    TInputSetupForm& p = InputPanel(MonoInput);
    tController* coarse = p.CoarseDelay->TagController;
    tController* fine = p.FineDelay->TagController;
    ASSERT_NE(coarse, nullptr);
    ASSERT_NE(fine, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        // The units belong to the input group, not to the channel, so changing them affects the
        // readout of every input in that group.
        Ch(MonoInput).Group()->DelayUnits = c.Units;
        coarse->SetFromSurface(false, c.Start);
        // A fine delay other than zero shows where the typed number goes: an accepted entry is put
        // wholly into the coarse delay and the fine one is cleared, while a refused entry must
        // leave both alone.
        fine->SetFromSurface(false, 0.001f);
        Settle();
        // The units were written straight into the group, so the readout is asked to renew its
        // number and label before they are checked.
        p.ShowDelayTotal();
        EXPECT_EQ(p.DelayTotalReadoutLabel->Caption(), c.Label);
        Tap(p, *p.NumKeyboardButton);
        tPXEdit32* editor = p.DelayTotalReadout->Editor;
        ASSERT_NE(editor, nullptr);
        // The readout grows while typed into.
        EXPECT_EQ(p.DelayTotalReadout->Width(), 39);
        // With everything selected, the first character replaces the old text. Without this the
        // typed digits would be joined to the number already shown.
        editor->SelectAll();
        for (const char* k = c.Typed; *k; ++k) SendCharMessage(*editor, *k);
        // Return ends the edit and takes the editor away, so the editor pointer must not be used
        // after this.
        SimulateKey(*editor, VK_RETURN, '\r');
        Settle();
        EXPECT_EQ(p.DelayTotalReadout->Editor, nullptr);
        EXPECT_EQ(p.DelayTotalReadout->Width(), 33);
        EXPECT_EQ(p.NumKeyboardButton->Value(), 0);
        EXPECT_NEAR(coarse->OutputValue, c.Coarse, 1e-4);
        const bool taken = std::string(c.Typed) != "2x";
        EXPECT_EQ(fine->OutputValue, taken ? 0.0f : 0.001f);
        // The keypad has let the editor go; it is gone before the next entry.
        for (TKeyPadForm* pad : std::vector<TKeyPadForm*>(KeyPadGlobals().KeyPads)) {
            EXPECT_EQ(pad->Editor(), nullptr);
            pad->Free();
        }
        Settle();
    }
    Ch(MonoInput).Group()->DelayUnits = 0;
}

TEST_F(ChannelSetup, TheKeypadsUnitKeysSendTheDelayUnitsAndRepeatsPerBarCommands) {
    std::vector<std::vector<int32_t>> sent;
    // The handlers only record what they are given and change no units or repeats. That is why
    // each case below sets the repeats it starts from.
    for (uint16_t sub : {89, 90, 91})
        CommandList().CreateItem(600, sub, "units", 0,
                                 [&sent](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool ToNetwork) {
                                     sent.push_back({Sub, Index, Value, ToNetwork ? 1 : 0});
                                 },
                                 0, 40);
    // The mode is set before the keypad is opened and put back to 1 at the end, as it is global to
    // all keypads.
    KeyPadGlobals().KeyPadMode = 3;
    TInputSetupForm& p = InputPanel(MonoInput);
    tGroup& inputs = *Ch(MonoInput).Group();
    Tap(p, *p.NumKeyboardButton);
    TKeyPadForm* pad = KeyPadForEdit(p.DelayTotalReadout->Editor);
    ASSERT_NE(pad, nullptr);
    const struct {
        tPXButton32* Key;
        int32_t Repeats;
        // Each entry is sub-command, index, value and whether it goes to the network. The unit
        // keys send a fixed number, 2 for metres and 4 for frames. The repeats keys send the
        // present number plus or minus one within 2 to 32: 31 gives 32, but at 32 or at 2 nothing
        // is sent.
        std::vector<std::vector<int32_t>> Sent;
    } cases[] = {{pad->MetresButton, 4, {{90, 0, 2, 1}}},
                 {pad->FramesButton, 4, {{90, 0, 4, 1}}},
                 {pad->IncBPBButton, 31, {{89, 0, 32, 1}}},
                 {pad->IncBPBButton, 32, {}},
                 {pad->DecBPBButton, 3, {{89, 0, 2, 1}}},
                 {pad->DecBPBButton, 2, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Repeats);
        sent.clear();
        inputs.RepeatsPerBar = static_cast<uint8_t>(c.Repeats);
        ASSERT_TRUE(c.Key->OnChange);
        c.Key->OnChange(c.Key);
        EXPECT_EQ(sent, c.Sent);
    }
    inputs.RepeatsPerBar = 4;
    KeyPadGlobals().KeyPadMode = 1;
}

TEST_F(ChannelSetup, WarmthOnHidesTheTubeControlsAndTubeOnHidesWarmth) {
    TInputSetupForm& p = InputPanel(MonoInput);
    tController* warmth = p.WarmthButton->TagController;
    tController* tube = p.TubeOnButton->TagController;
    ASSERT_NE(warmth, nullptr);
    ASSERT_NE(tube, nullptr);
    ASSERT_EQ(warmth->OutputValue, 0);
    ASSERT_EQ(tube->OutputValue, 0);
    EXPECT_TRUE(p.TubeDrive->Visible());
    EXPECT_TRUE(p.WarmthButton->Visible());
    Tap(p, *p.TubeOnButton);
    EXPECT_EQ(tube->OutputValue, 1);
    p.SetTubeWarmthVisible();
    EXPECT_FALSE(p.WarmthButton->Visible());
    // The tube is switched off again first, since an active tube hides the warmth key that the
    // second half needs.
    Tap(p, *p.TubeOnButton);
    p.SetTubeWarmthVisible();
    EXPECT_TRUE(p.WarmthButton->Visible());
    warmth->SetFromSurface(false, 1);
    Settle();
    // Called with no sender, so the handler has to work from the state of the controllers and not
    // from the button passed in.
    p.TubeWarmthTallyButtonValueChange(nullptr);
    EXPECT_FALSE(p.TubeDrive->Visible());
    EXPECT_FALSE(p.TubeBias->Visible());
    EXPECT_FALSE(p.TubeOnButton->Visible());
    EXPECT_FALSE(p.TubeMeterLeft->Visible());
    // The drive readout is checked by its colour, not by Visible: clNone is how it disappears
    // together with the controls around it.
    EXPECT_EQ(p.TubeDriveReadout->Color(), clNone);
    EXPECT_TRUE(p.WarmthButton->Visible());
    // Only the warmth key is left: it takes the whole tube image.
    EXPECT_EQ(p.WarmthButton->TouchRect, p.TubeBackImage->BoundsRect());
}

TEST_F(ChannelSetup, KeysThirtySevenAndThirtyNineAndTheArrowKeysStepTheListsChannel) {
    std::vector<int32_t> steps;
    tChannelPanelEvents events;
    // The panel only reports the wish to move, +1 for the next channel and -1 for the previous;
    // choosing the channel is left to whoever made the panel.
    events.OnStep = [&steps](int32_t Direction) { steps.push_back(Direction); };
    TTouchForm* made = ChannelPanelCalls().CreateChannelPanel(Form, tChannelPanel::Setup, Ch(MonoInput), events);
    ASSERT_NE(made, nullptr);
    Made.push_back(made);
    auto& p = dynamic_cast<TInputSetupForm&>(*made);
    ChannelPanelCalls().SetPanelChannel(p, Ch(MonoInput), true, -1);
    p.Show();
    Settle();
    // VK_RIGHT is key code 39 and VK_LEFT is 37, the two numbers in the test's name. The arrow key
    // on the panel must report the same step as the keyboard.
    SimulateKey(p, VK_RIGHT);
    SimulateKey(p, VK_LEFT);
    Tap(p, *p.ChannelRightButton);
    EXPECT_EQ(steps, (std::vector<int32_t>{1, -1, 1}));
    // Tab in the name editor keeps what was typed and ends the edit.
    Tap(p, *p.KeyboardButton);
    ASSERT_NE(p.SetupChannelLabel->Editor, nullptr);
    p.SetupChannelLabel->Editor->SelectAll();
    for (char k : std::string("Kick")) SendCharMessage(*p.SetupChannelLabel->Editor, k);
    SimulateKey(*p.SetupChannelLabel->Editor, VK_TAB, '\t');
    Settle();
    // Tab has to end the edit as Return does elsewhere. The caption is read only after the editor
    // is gone, which shows that the text was kept and not dropped with it.
    EXPECT_EQ(p.SetupChannelLabel->Editor, nullptr);
    EXPECT_EQ(p.SetupChannelLabel->Caption(), "Kick");
}

TEST_F(ChannelSetup, TheWidthKeysSwitchTheInputThroughCommand405AndTheRefusalsWarn) {
    TInputSetupForm& p = InputPanel(MonoInput);
    // The mono height is remembered as the measure for both changes: stereo adds the height of the
    // balance image and 5 more, and going back to mono must take away exactly that.
    const int32_t mono = p.Height();
    EXPECT_FALSE(p.BalanceImage->Visible());
    EXPECT_TRUE(p.AltRoutingButton->Visible());
    // "stereo": the channel goes stereo, the panel shows the stereo tools and grows.
    Tap(p, *p.StereoButton);
    EXPECT_EQ(Ch(MonoInput).DataRec.StereoMode, 2);
    EXPECT_TRUE(p.BalanceImage->Visible());
    EXPECT_FALSE(p.AltRoutingButton->Visible());
    EXPECT_EQ(p.Height(), mono + p.BalanceImage->Height() + 5);
    EXPECT_EQ(p.Height(), p.StereoHeight);
    EXPECT_EQ(p.StereoButton->Value(), 1);
    EXPECT_EQ(p.MonoButton->Value(), 0);
    // Pressing the present width keeps it.
    Tap(p, *p.StereoButton);
    // The key must stay down when pressed a second time, otherwise a stereo channel would show
    // neither width as chosen.
    EXPECT_EQ(p.StereoButton->Value(), 1);
    EXPECT_EQ(Ch(MonoInput).DataRec.StereoMode, 2);
    Tap(p, *p.MonoButton);
    EXPECT_EQ(Ch(MonoInput).DataRec.StereoMode, 1);
    EXPECT_EQ(p.Height(), mono);
    // 405 for a channel without one, or to the width it has, does nothing.
    CommandList().Execute(MonoStereoCommand, 0, 0x01FE, 2, false);
    // The value of the command is the new StereoMode, 1 for mono and 2 for stereo. The ID 0x01FE
    // belongs to no channel here, and the mono input is already at 1.
    CommandList().Execute(MonoStereoCommand, 0, MonoInput, 1, false);
    EXPECT_EQ(Ch(MonoInput).DataRec.StereoMode, 1);
}

// 405 also shows the new width on the meter bridge (the channel's bridge form takes two legs)
// and tells the remote-control interface to send the console's over indications again.
TEST_F(ChannelSetup, Command405RenewsTheBridgeFormAndTheRemoteOvers) {
    struct : tChannelFormCalls {
        void SendRemoteConsoleOvers() override { ++Overs; }
        int Overs = 0;
    } remote;
    // The override is declared after the object it points to, so it is destroyed first and calls
    // never reach a dead object.
    tUpwardOverride<tChannelFormCalls> above(&remote);
    RecreateChannelBanks();
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(1);
    // The slots are emptied with -1 so that the one bank made below is the only one on this
    // layout, and the cell asked for later can show only its channel.
    for (auto& layer : layout.Slots) layer.fill(-1);
    layout.CurrentBank.fill(1);
    layout.CurrentLayer = 0;
    tChannelBankRec* bank = ChannelBanks()->CreateBank(nullptr);
    bank->ChannelIDs[0] = MonoInput;
    layout.Slots[0][0] = static_cast<int16_t>(bank->Key);
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    TBridgeChannelForm* meter = screen->Cell(0, 1, 1);
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(meter->Channel, &Ch(MonoInput));
    // The mono display mode is taken from the form instead of being written as a number, so the
    // test needs to know only that stereo is 2 and that mono differs from it.
    const int32_t mono = meter->DisplayMode;
    CommandList().Execute(MonoStereoCommand, 0, MonoInput, 2, false);
    EXPECT_EQ(Ch(MonoInput).DataRec.StereoMode, 2);
    EXPECT_EQ(meter->DisplayMode, 2);
    EXPECT_NE(meter->DisplayMode, mono);
    // Counted exactly: one call for each change of width, so two after the way back.
    EXPECT_EQ(remote.Overs, 1);
    CommandList().Execute(MonoStereoCommand, 0, MonoInput, 1, false);
    EXPECT_EQ(meter->DisplayMode, mono);
    EXPECT_EQ(remote.Overs, 2);
    screen->Free();
    MainThreadQueue().Drain();
}

TEST_F(ChannelSetup, AStereoChannelIsRefusedWhenItsProcessingRanOut) {
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    // The test changes the global console record through a reference. This copy, with the console
    // type, is written back at the end.
    const tConsoleRec kept = rec;
    const uint8_t keptType = Session().ConsoleType;
    tResourcePools& pools = ResourcePools();
    const struct {
        const char* Name;
        uint8_t ConsoleType;
        bool FillEngine;
        uint16_t MonoGroups, StereoAuxes;
        const char* Warning;
    } cases[] = {
        {"free", 14, false, 14, 0, nullptr},
        {"engine full", 14, true, 14, 0, "bus"},
        // 288 - 14 (mono groups) - 16 (8 stereo auxes) - 3 inputs - 1 stereo, within the limit: free.
        {"type 24 room", 24, false, 14, 8, nullptr},
        // 288 - 14 - 2 x 130 stereo auxes = 14, less the inputs and stereo channels: 10 left.
        {"type 24 busses", 24, false, 14, 135, "audio"},
        {"type 24 and engine", 24, true, 14, 135, "bus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Session().ConsoleType = c.ConsoleType;
        // Only the counts in the record change; the channels loaded from the session stay as they
        // are. The first number counts mono ones and the second stereo ones.
        rec.nGroups = {c.MonoGroups};
        rec.nAuxes = {0, c.StereoAuxes};
        std::vector<int32_t> claimed;
        if (c.FillEngine)
            for (int32_t s = pools.FindFreeResourceRange(0, 1, 0); s >= 0 && s < 512; s = pools.FindFreeResourceRange(0, 1, s)) {
                // Takes the free slots one at a time until none is left below 512. Each is noted,
                // so that later only these are released and not the slots the session already
                // holds.
                pools.ClaimResourceRange(0, s, 1);
                claimed.push_back(s);
            }
        TInputSetupForm& p = InputPanel(SecondInput);
        // Throws away earlier popups, so that the ones taken after the tap come from the tap
        // alone.
        paneltest::TakePopups();
        Tap(p, *p.StereoButton);
        const std::vector<std::string> popups = paneltest::TakePopups(true);
        if (c.Warning) {
            EXPECT_EQ(Ch(SecondInput).DataRec.StereoMode, 1);
            // A refused press must let the key come up again, as the channel is still mono.
            EXPECT_EQ(p.StereoButton->Value(), 0);
            ASSERT_EQ(popups.size(), 1u);
            EXPECT_EQ(popups[0], std::string("Stereo not available|Insufficient ") + c.Warning +
                                     " processing available for a stereo channel");
        } else {
            EXPECT_EQ(Ch(SecondInput).DataRec.StereoMode, 2);
            EXPECT_TRUE(popups.empty());
            // Back to mono, because the same channel has to start the next case in mono.
            CommandList().Execute(MonoStereoCommand, 0, SecondInput, 1, false);
        }
        for (int32_t s : claimed) pools.ReleaseResourceRange(0, s, 1);
        p.Close();
        MainThreadQueue().Drain();
    }
    rec = kept;
    Session().ConsoleType = keptType;
}

TEST_F(ChannelSetup, TheSurfacesAuxRowTakesTheDelayOrTheTubeFromATouch) {
    TInputSetupForm& p = InputPanel(MonoInput);
    // With this switched off, a touch on a readout hands the surface's aux row to that control's
    // section, which is what the test follows.
    p.UsesTouchTurn = false;
    EXPECT_EQ(p.AuxRotaryAssignedTo, 0);
    Tap(p, *p.DelayTotalReadout);
    // The row's owner is held as a number: 0 is nobody, 8 the delay and 18 the tube. The glyphs
    // must agree with it: 1 on the controls of the owning section and 0 on the others.
    EXPECT_EQ(p.AuxRotaryAssignedTo, 8);
    EXPECT_EQ(p.CoarseDelay->GlyphIndex(), 1);
    EXPECT_EQ(p.FineDelay->GlyphIndex(), 1);
    EXPECT_EQ(p.TubeDrive->GlyphIndex(), 0);
    // The tube's readouts move the row to the tube.
    Tap(p, *p.TubeBiasReadout);
    EXPECT_EQ(p.AuxRotaryAssignedTo, 18);
    EXPECT_EQ(p.TubeDrive->GlyphIndex(), 1);
    EXPECT_EQ(p.CoarseDelay->GlyphIndex(), 0);
    // A touch on the held tube gives the row back.
    Tap(p, *p.TubeDriveReadout);
    // The row is held by the section, not by a single control. It was taken through the bias
    // readout and is given back through the drive readout.
    EXPECT_EQ(p.AuxRotaryAssignedTo, 0);
    EXPECT_EQ(p.TubeDrive->GlyphIndex(), 0);
    // A new channel starts with nothing on the row.
    Tap(p, *p.DelaySamplesReadout);
    EXPECT_EQ(p.CoarseDelay->GlyphIndex(), 1);
    EXPECT_EQ(p.AuxRotaryAssignedTo, 8);
    p.SetChannel(&Ch(SecondInput));
    EXPECT_EQ(p.AuxRotaryAssignedTo, 0);
}

TEST_F(ChannelSetup, InTheatreSessionsTheAliasesKeyOpensTheChannelsAliasesList) {
    // Set before the panel is opened, as the panel decides then whether to show the aliases key.
    ConsoleMapGlobals().TheatreFlag = true;
    TInputSetupForm& p = InputPanel(MonoInput);
    ASSERT_TRUE(p.AliasesButton->Visible());
    Tap(p, *p.AliasesButton);
    auto* aliases = dynamic_cast<TAliasesForm*>(p.AliasesForm);
    ASSERT_NE(aliases, nullptr);
    EXPECT_EQ(aliases->Channel, &Ch(MonoInput));
    EXPECT_TRUE(aliases->Visible());
    // A cue made later reaches the open list through the setup panels' refresh.
    EXPECT_TRUE(aliases->NamesList.empty());
    TSnapshotDetail fromConsole;
    SnapshotList().CreateSnapshot(0, fromConsole);
    // The list does not look for new snapshots on its own account here; the refresh is given the
    // channel and finds the open list that shows it.
    RefreshSetupAliasForms(&Ch(MonoInput));
    EXPECT_EQ(aliases->NamesList.size(), 1u);
    // The panel's next channel is the list's; the key again closes it.
    p.SetChannel(&Ch(SecondInput));
    EXPECT_EQ(aliases->Channel, &Ch(SecondInput));
    Tap(p, *p.AliasesButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(p.AliasesForm, nullptr);
}

TEST_F(ChannelSetup, TheAudioIOCommandsCloseTheOpenSetupPanels) {
    for (uint16_t sub : {aioAudioRackCard, aioChangeSocketType, aioChangeSocketTypes}) {
        SCOPED_TRACE(sub);
        // Opened anew in each round, because the command of the round before has closed the panel.
        // Without an open panel the final check would prove nothing.
        ASSERT_NE(OpenFromStrip(MonoInput), nullptr);
        // Out of range: refused, but the panels are closed first only when the command is taken.
        CommandList().Execute(AudioIOCommandSection, sub, 0x1C00, 0, false);
        MainThreadQueue().Drain();
        EXPECT_EQ(ChannelFormGlobals().Screens[1].SetupForm, nullptr);
    }
}

TEST_F(ChannelSetup, ThePanelsMatchTheirPictures) {
    const struct {
        uint16_t ID;
        const char* File;
    } cases[] = {{MonoInput, "setup_input_mono.png"},
                 {StereoInput, "setup_input_stereo.png"},
                 {GraphicEQ, "setup_plain.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TTouchForm* p = FromList(c.ID);
        ASSERT_NE(p, nullptr);
        // Marks the whole panel for drawing, so the picture shows its present state.
        p->Invalidate();
        const TBitmap32 picture = p->Snapshot();
        // The allowance grows with the picture, one hundredth of its pixel count: 1200 for a
        // picture of 400 by 300.
        testsupport::ExpectMatchesReference(picture, testsupport::SetupPanelPicturesFolder() + c.File,
                                            picture.Width() * picture.Height() / 100, "ZX_WRITE_SETUP_PANEL_PICTURES");
        p->Hide();
    }
}

// ---- Command 405 from a second console ----

class ChannelSetupNet : public ChannelSetup {
protected:
    // As a member of the fixture it is built before SetUp and destroyed after TearDown, so the
    // consoles outlast the session and the panels.
    testsupport::tNetConsoles Net;
};

TEST_F(ChannelSetupNet, Command405FromASecondConsoleChangesTheWidthAndTheOpenPanel) {
    ASSERT_TRUE(Net.Connect());
    Net.On(Net.A, [] { NetEnableTallies(0, true); });
    Net.On(Net.B, [] { NetEnableTallies(0, true); });
    // Switching on the tallies sends each console a message. These are taken out first, because
    // the last check needs ReceivedA to be empty.
    ASSERT_FALSE(Net.Next(Net.ReceivedA).empty());
    ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
    TInputSetupForm& p = InputPanel(MonoInput);
    // Console A sends 405; B runs it ...
    Net.On(Net.A, [&] { LinkCalls().NetBroadcastCommand(MonoStereoCommand, 0, MonoInput, 2); });
    ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
    EXPECT_EQ(Ch(MonoInput).DataRec.StereoMode, 2);
    EXPECT_EQ(p.StereoButton->Value(), 1);
    EXPECT_TRUE(p.BalanceImage->Visible());
    // ... and a received one is not sent on.
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !Net.ReceivedA.empty(); }, 100));
}

}  // namespace

} // namespace zx::test_ChannelSetupTest
