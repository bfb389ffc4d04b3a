// The automatic mic mixer panel in a session loaded by the wired program, driven by touches:
// command 2030/0 finding its card, the KPX port buttons, weight knobs assigned to the
// touch-turn encoder ("single" or not) and moved together, typed weights, the encoder's group
// cycle and safes chosen by touch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SocketMap.h"
#include "foundation/ViewsChanged.h"
#include "io/AMMControl.h"
#include "io/MatrixInputs.h"
#include "io/Oscillator.h"
#include "io/Relays.h"
#include "io/Talkback.h"
#include "io/forms/AMMControlForm.h"
#include "io/forms/AVBControlForm.h"
#include "io/forms/KlangControlForm.h"
#include "io/forms/LocalDanteInformationForm.h"
#include "io/forms/MonitoringForm.h"
#include "io/forms/MonitoringLabelsForm.h"
#include "io/forms/OvraSoloForm.h"
#include "io/forms/SoloChannelForm.h"
#include "io/forms/SpeakerCheckForm.h"
#include "platform/widgets/Input.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ConfirmForms.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AMMControlFormTest {

namespace {

using paneltest::Settle;
using paneltest::Tap;

class AMMControlFormTest : public mainunittest::MainFormFixture {
protected:
    static constexpr int32_t AMMRack = 5;

    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("amm.ses", 14);
        MakeForm().LoadSession(file);
        ASSERT_NE(Console(), nullptr);
    }
    void AddCard(int32_t nRack, uint8_t Port) {
        tRackRec& r = Rack(nRack);
        r.Kind = 53;
        r.PortCode = Port;
        r.StreamCode = 16;
        r.ConnectMode = 2;
        r.State = rsPresent;
        AddSocketPort(*Console(), nRack);
    }
    TAMMControlForm& Open(int32_t nRack = 0) {
        CommandList().Execute(AMMCommandSection, AMMControlSubID, nRack, 1, false);
        EXPECT_NE(AMMControlForm(), nullptr);
        TAMMControlForm& f = *AMMControlForm();
        // The panel stands at the bottom of the touch screens, below this test's main form.
        f.SetBounds(0, 0, f.Width(), f.Height());
        return f;
    }
    tController& Weight(int32_t Index) { return *AMMControl(AMMChannel(AMMRack, Index), ammWeight); }
    tController& Group(int32_t Index) { return *AMMControl(AMMChannel(AMMRack, Index), ammGroup); }
    // Touches a strip's weight knob.
    void TouchKnob(TAMMControlForm& F, int32_t Index) {
        TAMMSocketForm& s = *F.Channels[static_cast<size_t>(Index)];
        Tap(s, *s.AMMWeightKnob);
    }

    testsupport::tLinkCallsDouble Links;
};

TEST_F(AMMControlFormTest, WithoutACardTheCommandWarnsAndOpensNothing) {
    paneltest::TakePopups();
    CommandList().Execute(AMMCommandSection, AMMControlSubID, 0, 1, false);
    EXPECT_EQ(AMMControlForm(), nullptr);
    EXPECT_EQ(paneltest::TakePopups(), std::vector<std::string>{"Cannot find a KPX AMM card"});
}

TEST_F(AMMControlFormTest, ThePanelShowsTheCardsChannelsAndItsKPXPort) {
    AddCard(AMMRack, 33);   // KPX port 2, none on port 1
    TAMMControlForm& f = Open();
    EXPECT_EQ(f.nRack, AMMRack);
    for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(f.Channels[static_cast<size_t>(i)] != nullptr, i < 16) << i;
    EXPECT_EQ(f.Channels[3]->Channel->DataRec.ID, 0x2103);
    EXPECT_EQ(f.MasterChannels[1]->FloorLabel->Caption(), "B floor");
    EXPECT_EQ(f.TitleLabel1->Caption().rfind("Automatic Mic Mixer - ", 0), 0u);
    EXPECT_EQ(f.KPX2Button->Value(), 1);
    EXPECT_FALSE(f.KPX1Button->Enabled());
    // Offline: the title says so.
    f.ShowConnected(false);
    EXPECT_NE(f.TitleLabel1->Caption().find(" - not connected"), std::string::npos);
    // A value out of range changes nothing; 2030/0 value -1 closes the open panel.
    CommandList().Execute(AMMCommandSection, AMMControlSubID, 0, 3, false);
    EXPECT_EQ(AMMControlForm(), &f);
    CommandList().Execute(AMMCommandSection, AMMControlSubID, 0, -1, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(AMMControlForm(), nullptr);
}

TEST_F(AMMControlFormTest, TouchedWeightKnobsAreAssignedAndTurnTogether) {
    AddCard(AMMRack, 32);
    TAMMControlForm& f = Open();
    Settle();
    const tResponseLUT& t = *Weight(0).CurrentResponseLUT;
    Weight(0).SetFromSurfaceNow(false, t[100]);
    Weight(2).SetFromSurfaceNow(false, t[60]);
    Settle();
    EXPECT_FALSE(f.AssignClearButton->Enabled());
    EXPECT_TRUE(f.SafeSelectButton->Visible());
    TouchKnob(f, 0);
    TouchKnob(f, 2);
    EXPECT_TRUE(AMMGlobals().WeightAssignments.test(0));
    EXPECT_TRUE(AMMGlobals().WeightAssignments.test(2));
    EXPECT_TRUE(f.AssignClearButton->Enabled());
    EXPECT_TRUE(f.NumKeyboardButton->Visible());
    EXPECT_FALSE(f.SafeSelectButton->Visible());
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.TouchTurnRotary);
    // One encoder step moves both one table place.
    f.TouchTurnRotary->SetValue(f.TouchTurnRotary->Value() + 1);
    f.TouchTurnRotary->OnChange(f.TouchTurnRotary);
    Settle();
    EXPECT_EQ(Weight(0).OutputValue, t[101]);
    EXPECT_EQ(Weight(2).OutputValue, t[61]);
    EXPECT_EQ(Weight(1).OutputValue, Weight(1).DefaultValue);
    // Typed: +30 is held at +20.
    EXPECT_TRUE(f.EnterWeight("30"));
    EXPECT_FALSE(f.EnterWeight("abc"));
    Settle();
    EXPECT_EQ(Weight(0).OutputValue, 20);
    EXPECT_EQ(Weight(2).OutputValue, 20);
    // The encoder's switch: none, A, B, none.
    for (float g : {1.0f, 2.0f, 0.0f}) {
        f.TouchTurnSwitch->OnTouch(f.TouchTurnSwitch);
        Settle();
        EXPECT_EQ(Group(0).OutputValue, g);
        EXPECT_EQ(Group(2).OutputValue, g);
    }
    // "single": a touch moves the assignment to that knob alone.
    Tap(f, *f.AssignSingleButton);
    TouchKnob(f, 3);
    EXPECT_EQ(AMMGlobals().WeightAssignments.count(), 1u);
    EXPECT_TRUE(AMMGlobals().WeightAssignments.test(3));
    // "clear" empties the set and brings the safe controls back.
    Tap(f, *f.AssignClearButton);
    EXPECT_TRUE(AMMGlobals().WeightAssignments.none());
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    EXPECT_FALSE(f.AssignClearButton->Enabled());
    EXPECT_TRUE(f.SafeSelectButton->Visible());
}

TEST_F(AMMControlFormTest, WithSelectOnTouchesSafeChannelsAndAllSafesThemAll) {
    AddCard(AMMRack, 32);
    TAMMControlForm& f = Open();
    Settle();
    Tap(f, *f.SafeSelectButton);
    EXPECT_EQ(f.SafeSelectButton->Value(), 1);
    TouchKnob(f, 1);
    Settle();
    EXPECT_EQ(AMMControl(AMMChannel(AMMRack, 1), ammSafe)->OutputValue, 1);
    EXPECT_TRUE(AMMGlobals().WeightAssignments.none());
    Tap(f, *f.SafeAllButton);
    Settle();
    EXPECT_TRUE(AMMAllSafe(AMMRack));
}

TEST_F(AMMControlFormTest, ResetWeightsOnMasterBAsksThenZeroesGroupBOnly) {
    AddCard(AMMRack, 32);
    TAMMControlForm& f = Open();
    Settle();
    for (int32_t i : {0, 1, 2}) Weight(i).SetFromSurfaceNow(false, -30);
    Group(0).SetFromSurfaceNow(false, 2);
    Group(1).SetFromSurfaceNow(false, 1);
    Settle();
    TAMMMasterForm& b = *f.MasterChannels[1];
    // The masters stand at the panel's right end, past this test's main form: shift it left.
    f.SetBounds(760 - f.Width(), 0, f.Width(), f.Height());
    Tap(b, *b.ResetWeightsButton);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    EXPECT_NE(ask->MessageMemo->Text().find("All channels in Group B will have Weight set to 0dB.  Continue?"), std::string::npos);
    ask->ButtonChange(ask->YesButton);
    MainThreadQueue().Drain();
    Settle();
    EXPECT_EQ(Weight(0).OutputValue, 0);
    EXPECT_EQ(Weight(1).OutputValue, -30);
    EXPECT_EQ(Weight(2).OutputValue, -30);
    EXPECT_EQ(b.ResetWeightsButton->Value(), 0);
}

TEST_F(AMMControlFormTest, TheSoloDisplayOpensThePanelAndClosesOnlyWhatItOpened) {
    AddCard(AMMRack, 32);
    const int32_t soloed = 0x0103;
    CommandList().Execute(AMMCommandSection, AMMDisplaySubID, AMMRack + soloed * 65536, 1, false);
    ASSERT_NE(AMMControlForm(), nullptr);
    EXPECT_EQ(AMMControlForm()->SoloedChannelOpened, soloed);
    // Another channel's display ending leaves it open; its own closes it.
    CommandList().Execute(AMMCommandSection, AMMDisplaySubID, AMMRack + 0x0104 * 65536, 0, false);
    EXPECT_NE(AMMControlForm(), nullptr);
    CommandList().Execute(AMMCommandSection, AMMDisplaySubID, AMMRack + soloed * 65536, 0, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(AMMControlForm(), nullptr);
}

// Every panel command of the audio side raises the views-changed flag once it has run, also when
// the panel already is as asked; only those that say nothing happens then leave it alone.
TEST_F(AMMControlFormTest, PanelCommandsRaiseTheViewsChangedFlag) {
    AddCard(AMMRack, 32);
    const auto exec = [](uint16_t Section, uint16_t SubID) {
        return std::function<void(int32_t)>([=](int32_t Value) {
            ASSERT_NE(CommandList().Find(Section, SubID), nullptr) << Section;
            CommandList().Execute(Section, SubID, 0, Value, false);
        });
    };
    // The monitoring sections are not in the command list: their handlers are called directly.
    const std::function<void(int32_t)> monitoring = [](int32_t Value) { MonitoringPanelCommand(0, Value, false); };
    const std::function<void(int32_t)> labels = [](int32_t Value) { MonitoringLabelsPanelCommand(0, Value, false); };
    const struct {
        const char* Name;
        std::function<void(int32_t)> Run;
        int32_t Value;
        bool Raises;
    } cases[] = {
        {"GPIO relays open", exec(RelaysCommandSection, RelaysPanelSubID), 1, true},
        {"GPIO relays to front", exec(RelaysCommandSection, RelaysPanelSubID), 1, true},
        {"GPIO relays close", exec(RelaysCommandSection, RelaysPanelSubID), 0, true},
        {"GPIO relays closed already", exec(RelaysCommandSection, RelaysPanelSubID), 0, true},
        {"oscillator toggle", exec(OscillatorCommandSection, OscillatorPanelSubID), -1, true},
        {"oscillator to front", exec(OscillatorCommandSection, OscillatorPanelSubID), 1, true},
        {"oscillator close", exec(OscillatorCommandSection, OscillatorPanelSubID), 0, true},
        {"matrix inputs open", exec(MatrixInputsCommandSection, MatrixInputsPanelSubID), 1, true},
        {"matrix inputs close", exec(MatrixInputsCommandSection, MatrixInputsPanelSubID), 0, true},
        {"monitoring show", monitoring, 1, true},
        {"monitoring shown already", monitoring, 1, true},
        {"monitoring hide", monitoring, 0, true},
        {"speaker check open", exec(SpeakerCheckCommandSection, SpeakerCheckPanelSubID), 1, true},
        {"speaker check open already", exec(SpeakerCheckCommandSection, SpeakerCheckPanelSubID), 1, false},
        {"speaker check close", exec(SpeakerCheckCommandSection, SpeakerCheckPanelSubID), 0, true},
        {"talkback show", exec(TalkbackCommandSection, TalkbackPanelSubID), 1, true},
        {"talkback shown already", exec(TalkbackCommandSection, TalkbackPanelSubID), 1, false},
        {"talkback hide", exec(TalkbackCommandSection, TalkbackPanelSubID), 0, true},
        {"solos show", exec(SoloPanelCommandSection, ViewSolosSubID), 1, true},
        {"solos shown already", exec(SoloPanelCommandSection, ViewSolosSubID), 1, false},
        {"solos hide", exec(SoloPanelCommandSection, ViewSolosSubID), 0, true},
        {"ovra solo open", exec(OvraSoloCommandSection, OvraSoloSubID), 1, true},
        {"ovra solo close", exec(OvraSoloCommandSection, OvraSoloSubID), 0, true},
        {"monitoring labels open", labels, 1, true},
        {"monitoring labels open already", labels, 1, false},
        {"monitoring labels close", labels, 0, true},
        // Without the Audio I/O panel these open nothing, and still count as run.
        {"KLANG control", exec(KlangControlCommandSection, KlangControlPanelSubID), 1, true},
        {"AVB control", exec(AVBControlCommandSection, AVBControlPanelSubID), 1, true},
        {"local Dante information", exec(LocalDanteCommandSection, LocalDantePanelSubID), 1, true},
        {"AMM control open", exec(AMMCommandSection, AMMControlSubID), 1, true},
        {"AMM control close", exec(AMMCommandSection, AMMControlSubID), 0, true},
        {"AMM control closed already", exec(AMMCommandSection, AMMControlSubID), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ViewsChanged() = false;
        c.Run(c.Value);
        EXPECT_EQ(ViewsChanged(), c.Raises);
    }
    EXPECT_TRUE(paneltest::TakePopups().empty());
}

} // namespace

} // namespace zx::test_AMMControlFormTest
