// The speaker check panel, wired as the program is and driven by touches: opened and closed by
// command 1605/0, its buttons for the legs of the control room's stereo mode, a speaker soloed
// through its controller, the solo/mute choice, and the solos cancelled when it closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SessionState.h"
#include "io/forms/SpeakerCheckForm.h"
#include "modules/CRModule.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SpeakerCheckFormTest {

namespace {

using namespace zx::testing;

// Every test gets a small console of its own with the program wired, opens the panel through the
// command list, and then looks for the effect in the control room's controllers, on the panel's
// own buttons, or in the texts gathered in Passed. A command or a Free is followed by Flush before
// the panel pointer is looked at again. CR belongs to the console made in SetUp, so a test that
// replaces the console has to look the module up again.
class SpeakerCheckFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2}}));
        tChannel* channel = Console()->FindChannelID(0x0800);
        ASSERT_NE(channel, nullptr);
        // dynamic_cast gives null for a module of another type. The tests use CR unchecked, and a
        // fatal failure in SetUp keeps the test body from running.
        CR = dynamic_cast<tCRModule*>(channel->FindModule(mtCR, 0));
        ASSERT_NE(CR, nullptr);
        // A closing command is recorded as "mirror 1605/0 0 0": section/sub-id, index, value. The
        // bool is left out of the text.
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Passed.push_back("mirror " + std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
    }
    void TearDown() override {
        // A test may end with the panel open or already closed, so both have to work here, before
        // the base fixture is torn down.
        if (SpeakerCheckForm()) SpeakerCheckForm()->Free();
        Flush();
        TouchFixture::TearDown();
    }
    TSpeakerCheckForm& Open() {
        CommandList().Execute(SpeakerCheckCommandSection, SpeakerCheckPanelSubID, 0, 1, false);
        Flush();
        // The ASSERT macros return without a value, so they cannot be used in a method that
        // returns a reference.
        EXPECT_NE(SpeakerCheckForm(), nullptr);
        return *SpeakerCheckForm();
    }
    void TapOn(TSpeakerCheckForm& F, const TControl& C) {
        TapControl(F, C);
        Settle();
    }

    tCRModule* CR = nullptr;
    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Passed;
};

TEST_F(SpeakerCheckFormTest, Command1605OpensClosesAndTogglesThePanel) {
    struct tCase {
        int32_t Value;
        bool OpenBefore, OpenAfter;
    };
    // The values are run from both states: 1 ends open, 0 ends closed, and -1 ends in the opposite
    // of the state before.
    const tCase cases[] = {
        {1, false, true},  {1, true, true},  {0, true, false}, {0, false, false}, {-1, false, true},
        {-1, true, false}, {2, true, false}, {2, false, false},   // 2 counts as 0
    };
    std::vector<bool> shown;
    tSubscription s = SpeakerCheckPanelShown().Subscribe([&](bool Open) { shown.push_back(Open); });
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Value << (c.OpenBefore ? " open" : " closed"));
        if (c.OpenBefore) Open();
        // Open() runs the same command, so its traces are dropped and only the command under test
        // is counted.
        Passed.clear();
        shown.clear();
        CommandList().Execute(SpeakerCheckCommandSection, SpeakerCheckPanelSubID, 0, c.Value, true);
        Flush();
        EXPECT_EQ(SpeakerCheckForm() != nullptr, c.OpenAfter);
        // Only a change is passed to mirrored consoles and announced.
        const bool changed = c.OpenBefore != c.OpenAfter;
        // The value is passed on as given, not as the resulting state: -1 on a closed panel
        // expects "mirror 1605/0 0 -1", and 2 on an open one ends in 2.
        EXPECT_EQ(Passed, changed ? std::vector<std::string>{"mirror 1605/0 0 " + std::to_string(c.Value)}
                                  : std::vector<std::string>{});
        // Listeners get the resulting state instead: -1 on a closed panel announces true.
        EXPECT_EQ(shown, changed ? std::vector<bool>{c.OpenAfter} : std::vector<bool>{});
        // Leaves the panel closed, which the next case relies on when its OpenBefore is false.
        if (SpeakerCheckForm()) SpeakerCheckForm()->Free();
        Flush();
    }
}

TEST_F(SpeakerCheckFormTest, TheButtonsFollowTheLegsOfTheStereoMode) {
    TSpeakerCheckForm& f = Open();
    struct tCase {
        int32_t Mode;
        const char* Captions;   // L, C, R, Sl, Sr, LFE; "-" disabled
    };
    // Only the modes with an LFE leg (5.1 and 7.1) enable it.
    const tCase cases[] = {
        {1, "M - - - - -"},       {2, "L - R - - -"},        {3, "L C R - - -"},      {4, "L C R S - -"},
        {5, "L C R Sl Sr -"},     {6, "L C R Sl Sr LFE"},    {7, "L C R Sl Sr -"},    {8, "L C R Sl Sr LFE"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        f.SetStereoMode(c.Mode);
        std::string got;
        for (tPXButton32* b : f.SpeakerButtons()) {
            // A leg the mode lacks has an empty caption as well as a disabled button.
            EXPECT_EQ(b->Enabled(), !b->Caption().empty());
            // Buttons keep their places whatever the mode: stereo gives "L - R - - -", with R
            // still third. M stands in the place of L, and S in that of Sl.
            got += (got.empty() ? "" : " ") + (b->Enabled() ? b->Caption() : std::string("-"));
        }
        EXPECT_EQ(got, c.Captions);
    }
}

TEST_F(SpeakerCheckFormTest, TouchesSoloASpeakerSwitchTheChoiceAndClosingCancelsTheSolos) {
    TSpeakerCheckForm& f = Open();
    f.SetStereoMode(2);
    // The buttons must be tied to these very controllers, since the checks below read the
    // controllers to see what a tap did.
    ASSERT_EQ(f.LeftSpeakerButton->TagController, CR->SpeakerSoloControls[0]);
    ASSERT_EQ(f.SoloSpeakersButton->TagController, CR->SpeakerSoloMuteControl);
    // The choice starts at mutes: a controller value of 0 lights the mute button, 1 the solo
    // button.
    EXPECT_EQ(f.MuteSpeakersButton->Value(), 1);
    EXPECT_EQ(f.LeftSpeakerButton->ActiveColour(), SpeakerMuteColour);

    TapOn(f, *f.LeftSpeakerButton);
    EXPECT_EQ(CR->SpeakerSoloControls[0]->OutputValue, 1.0f);
    EXPECT_EQ(f.LeftSpeakerButton->Value(), 1);

    // "solos" sets the choice; "mutes" drives it back.
    TapOn(f, *f.SoloSpeakersButton);
    EXPECT_EQ(CR->SpeakerSoloMuteControl->OutputValue, 1.0f);
    EXPECT_EQ(f.MuteSpeakersButton->Value(), 0);
    // The right speaker is never tapped, so its active colour follows the choice and not its own
    // state.
    EXPECT_EQ(f.RightSpeakerButton->ActiveColour(), SpeakerSoloColour);
    TapOn(f, *f.MuteSpeakersButton);
    EXPECT_EQ(CR->SpeakerSoloMuteControl->OutputValue, 0.0f);
    EXPECT_EQ(f.SoloSpeakersButton->Value(), 0);
    EXPECT_EQ(f.RightSpeakerButton->ActiveColour(), SpeakerMuteColour);

    // The close button closes through the command.
    Passed.clear();
    TapOn(f, *f.CloseButton);
    Flush();
    EXPECT_EQ(SpeakerCheckForm(), nullptr);
    EXPECT_EQ(Passed, std::vector<std::string>{"mirror 1605/0 0 0"});
    // The left solo has been on since the first tap and through both changes of the choice; only
    // closing ends it.
    EXPECT_EQ(CR->SpeakerSoloControls[0]->OutputValue, 0.0f);
}


TEST_F(SpeakerCheckFormTest, APanelLeftOpenAcrossANewConsoleCancelsTheNewConsolesSolos) {
    TSpeakerCheckForm& f = Open();
    // A load replaces the console while the panel stays open: the old control room goes with it.
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2}}));
    // CR still points into the former console, so the module is fetched from the new one.
    auto* cr = dynamic_cast<tCRModule*>(Console()->FindChannelID(0x0800)->FindModule(mtCR, 0));
    ASSERT_NE(cr, nullptr);
    // The solo is set on the controller, not through the panel, so closing has to find it in the
    // console of that moment and not in the one present at opening.
    cr->SpeakerSoloControls[0]->SetOutputValue(true, false, 1.0f);
    ASSERT_EQ(cr->SpeakerSoloControls[0]->OutputValue, 1.0f);
    TapOn(f, *f.CloseButton);
    Flush();
    EXPECT_EQ(SpeakerCheckForm(), nullptr);
    EXPECT_EQ(cr->SpeakerSoloControls[0]->OutputValue, 0.0f);
}

TEST_F(SpeakerCheckFormTest, UnderALockThatRefusesTheButtonsShowTheControllersAgain) {
    TSpeakerCheckForm& f = Open();
    f.SetStereoMode(2);
    ControllerSettings().ConsoleLockState = 2;
    TapOn(f, *f.LeftSpeakerButton);
    EXPECT_EQ(CR->SpeakerSoloControls[0]->OutputValue, 0.0f);
    // The tap must not leave the button lit while its controller stays at 0.
    EXPECT_EQ(f.LeftSpeakerButton->Value(), 0);
    // Both halves of the choice are tapped: solos must not light, and mutes, already lit, must not
    // go out.
    for (tPXButton32* b : {f.SoloSpeakersButton, f.MuteSpeakersButton}) {
        SCOPED_TRACE(b->Name());
        TapOn(f, *b);
        EXPECT_EQ(CR->SpeakerSoloMuteControl->OutputValue, 0.0f);
        EXPECT_EQ(f.SoloSpeakersButton->Value(), 0);
        EXPECT_EQ(f.MuteSpeakersButton->Value(), 1);
        EXPECT_EQ(f.RightSpeakerButton->ActiveColour(), SpeakerMuteColour);
    }
    ControllerSettings().ConsoleLockState = 0;
}

} // namespace

} // namespace zx::test_SpeakerCheckFormTest
