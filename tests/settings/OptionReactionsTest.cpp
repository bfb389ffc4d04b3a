// What the options do beyond storing themselves, on a loaded session wired as the program is:
// the strips' meter scales and fader curves, the solo busses under Dual AFL/PFL, the surfaces'
// fader functions, the master group's mute keys and the fader entry of the exclusions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SessionState.h"
#include "platform/MainThread.h"
#include "foundation/SurfaceCalls.h"
#include "session/ConsoleSession.h"
#include "modules/FaderModule.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/SnapshotGroups.h"
#include "snapshots/forms/CueModesForm.h"
#include "snapshots/forms/SnapshotGroupsForm.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "settings/Options.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/FaderFunctions.h"
#include "channel_forms/forms/StripForms.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "foundation/Globals_Layout.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/SurfaceFormCallsDouble.h"
#include "ui/FaderFrame.h"
#include "ui/KeyPad.h"
#include "ui/MeterScales.h"
#include "ui/Sliders32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OptionReactionsTest {

using namespace zx::mainunittest;

namespace {

tConsoleRec& Rec() { return ConsoleMapGlobals().ConsoleRec; }

void Option(uint16_t SubID, int32_t Value, int32_t Index = 0) {
    CommandList().Execute(OptionsSection, SubID, Index, Value, false);
}

// A strip with the fader frame and one meter scale.
class TScaledStripForm : public TChannelForm {
public:
    explicit TScaledStripForm(TComponent* AOwner) : TChannelForm(AOwner) {
        MainFaderFrame = Make<TFaderMuteFrame>(this);
        MainFaderFrame->SetParent(this);
        MainFaderFrame->SetBounds(0, 100, 140, 338);
        MainFaderFrame->Fader->OnChange = [this](TObject* S) { ControllerChange(S); };
        Scale = Make<tMeterScale>(this);
        Scale->SetParent(this);
        Scale->SetBounds(0, 0, 20, 90);
    }
    tMeterScale* Scale = nullptr;
};

class OptionReactions : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
    }
    void TearDown() override {
        for (TScaledStripForm* s : Strips) s->Free();
        MainFormFixture::TearDown();
    }
    static void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }
    // A shown strip of the channel.
    TScaledStripForm& StripOf(uint16_t ChannelID) {
        tChannel* ch = Console()->FindChannelID(ChannelID);
        EXPECT_NE(ch, nullptr);
        TScaledStripForm* s = CreateForm<TScaledStripForm>(Form);
        s->SetBounds(0, 0, 140, 600);
        s->Show();
        s->SetChannel(ch);
        Strips.push_back(s);
        return *s;
    }
    // Surface 1 with its form shows one bank holding Channels on its strips from 1; the form
    // goes with the test.
    tSurface& ShowBank(const std::vector<uint16_t>& Channels) {
        tSurface& s = AddSurface(std::make_unique<tSurface>(1, true));
        SurfaceForm = MakeOwned<TSurfaceForm>(nullptr, 1);
        SurfaceForm->Show();
        RecreateChannelBanks();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
        }
        HighestLayer() = 5;
        tChannelBankRec* bank = ChannelBanks()->CreateBank(nullptr);
        for (size_t i = 0; i < Channels.size(); ++i) bank->ChannelIDs[i] = Channels[i];
        *tFaderBanks::Slot(1, 0, 1) = static_cast<int16_t>(bank->Key);
        CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, 1), 0, false);
        return s;
    }
    void DropSurface() {
        SurfaceForm.reset();
        Surfaces().clear();
    }
    std::vector<TScaledStripForm*> Strips;
    TOwned<TSurfaceForm> SurfaceForm;
};

// The standard switches every channel form's scales; the operating level moves them only under a
// standard other than the default one, whose scale it does not shift.
TEST_F(OptionReactions, MeterScalesFollowTheStandardAndTheOperatingLevel) {
    TScaledStripForm& input = StripOf(0x0100);
    TScaledStripForm& aux = StripOf(0x0500);
    Option(38, 2);
    EXPECT_EQ(input.Scale->MeterStandard, 2);
    EXPECT_EQ(aux.Scale->MeterStandard, 2);
    EXPECT_EQ(MeterScalesGlobals().CurrentMeterStandard, 2);
    Option(39, 24);
    EXPECT_EQ(MeterScalesGlobals().MeterOperatingLevel, 24);
    Option(38, 0);
    EXPECT_EQ(input.Scale->MeterStandard, 0);
    Option(39, 15);
    EXPECT_EQ(MeterScalesGlobals().MeterOperatingLevel, 24);
    // A strip made afterwards shows the standard in force.
    Option(38, 5);
    EXPECT_EQ(StripOf(0x0101).Scale->MeterStandard, 5);
}

// Backstop PFL and its position move the low end of the strips' fader curve: a fader at -60 dB
// stands at position 7 without a backstop and three steps above the backstop with one; a control
// group strip keeps its curve.
TEST_F(OptionReactions, TheStripsFaderCurveFollowsTheBackstop) {
    tController* level = Console()->FindChannelID(0x0100)->FindController(12, 0, 33);
    ASSERT_NE(level, nullptr);
    level->SetFromSnapshot(true, -60.0f);
    Settle();
    tVSlider32& fader = *StripOf(0x0100).MainFaderFrame->Fader;
    ASSERT_EQ(fader.Value(), 7);
    struct tStep {
        const char* What;
        uint16_t SubID;
        int32_t Value;
        int32_t Position;
    };
    const tStep steps[] = {
        {"backstop PFL on at position 6", 45, 1, 9},
        {"position 8", 110, 8, 11},
        {"backstop PFL off", 45, 0, 7},
        {"position 15 while off", 110, 15, 7},
        {"on again at 15", 45, 1, 18},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.What);
        // The panel passes the position to the handler directly: 110 has no command entry.
        if (s.SubID == 110) ExecuteOptionCommand(nullptr, s.SubID, 0, s.Value, false);
        else Option(s.SubID, s.Value);
        EXPECT_EQ(fader.Value(), s.Position);
        EXPECT_FLOAT_EQ(level->Value, -60.0f);
    }
    // Under the backstop everything up to one step above it is off.
    EXPECT_EQ(fader.FindCurveValue(16), -150.0f);
    EXPECT_EQ(fader.FindCurveValue(17), -90.0f);
}

// Dual AFL/PFL puts solo 1 after the fader and solo 2 before it with the LCD keys; switched off,
// and when aux to masters takes its row of buttons, the solo-clear controllers let go.
TEST_F(OptionReactions, DualSoloSetsTheSoloBussesAndReleasesTheirClear) {
    tModule* solo1 = ModuleRefs().SoloModules[0];
    tModule* solo2 = ModuleRefs().SoloModules[1];
    ASSERT_TRUE(solo1 && solo2);
    auto control = [](tModule* m, uint8_t p) { return m->FindController(0, p); };
    ASSERT_TRUE(control(solo1, 4) && control(solo2, 4) && control(solo2, 17) && control(solo1, 3));
    control(solo2, 4)->DirectInput(0, 1.0f);
    Option(100, 1);
    EXPECT_FLOAT_EQ(control(solo1, 4)->OutputValue, 1.0f);
    EXPECT_FLOAT_EQ(control(solo2, 4)->OutputValue, 0.0f);
    EXPECT_FLOAT_EQ(control(solo2, 17)->OutputValue, 1.0f);
    EXPECT_EQ(Rec().ExtraOptions & 0x08, 0x08);

    for (const auto& [what, subID] : {std::pair{"dual solo off", uint16_t(100)}, std::pair{"aux to masters on", uint16_t(13)}}) {
        SCOPED_TRACE(what);
        Option(100, 1);
        // A solo is active.
        control(solo1, 3)->OutputValue = 1.0f;
        Option(subID, subID == 100 ? 0 : 1);
        EXPECT_FLOAT_EQ(control(solo1, 3)->OutputValue, 0.0f);
        EXPECT_EQ(Rec().ExtraOptions & 0x08, 0);
    }
}

// Hiding the control-group join and leave puts every surface back on soloing; Dual AFL/PFL does
// so only where the solo keys picked functions or solo choices.
TEST_F(OptionReactions, SomeOptionsPutTheSurfacesBackOnSoloing) {
    testsupport::tSurfaceFormCallsDouble forms;
    std::vector<std::pair<int32_t, int32_t>> put;
    forms.OnSetSurfaceFaderFunction = [&](int32_t S, uint8_t Code) { put.emplace_back(S, Code); };
    using tPut = std::vector<std::pair<int32_t, int32_t>>;
    struct tCase {
        const char* What;
        uint16_t SubID;
        int32_t Value;
        uint8_t Function;
        tPut Expected;
    };
    const tCase cases[] = {
        {"hide join/leave on", 108, 1, ffGang, {{0, ffSolo}}},
        {"hide join/leave off", 108, 0, ffGang, {}},
        {"dual solo from the solo choice", 100, 1, ffSoloChoice, {{0, ffSolo}}},
        {"dual solo off from the LCD menu", 100, 0, ffLCDMenu, {{0, ffSolo}}},
        {"dual solo while ganging", 100, 1, ffGang, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        put.clear();
        FaderFunctionState().FaderFunction[0] = c.Function;
        Option(c.SubID, c.Value);
        EXPECT_EQ(put, c.Expected);
    }
}

// The fader and mute exclusion of the faders' module reaches the control-group fader's entry, as
// the section tables' does; other kinds carry their branded twins only.
TEST_F(OptionReactions, TheFaderExclusionReachesTheControlGroupEntry) {
    struct tCase {
        int32_t Kind, Mask;
        std::vector<std::pair<size_t, uint16_t>> Entries;
    };
    const tCase cases[] = {
        {12, 8737, {{12, 8737}, {16, 8737}, {4, 0}}},
        {12, 0, {{12, 0}, {16, 0}}},
        {4, 65535, {{4, 65535}, {28, 65535}, {16, 0}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Kind * 100000 + c.Mask);
        SnapshotList().AutoUpdateExclusions = {};
        // The panel's exclusion buttons call the handler directly: 56 has no command entry.
        AutoUpdateExcludeCommand(nullptr, 56, c.Kind, c.Mask, false);
        for (const auto& [entry, value] : c.Entries) EXPECT_EQ(SnapshotList().AutoUpdateExclusions[entry], value) << entry;
    }
}

// Without the touch keyboard no on-screen keypad opens; with it any keypad does.
TEST_F(OptionReactions, TheTouchKeyboardOptionSetsTheKeypadMode) {
    for (const auto& [value, mode] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{-1, 0}, std::pair{-1, 1}}) {
        Option(10, value);
        EXPECT_EQ(KeyPadGlobals().KeyPadMode, mode) << value;
        EXPECT_EQ(Rec().TouchKeyboard, mode);
    }
}

// Disabling the master mute lets the master group's strip keys go, a lit lamp staying lit; enabling
// it gives them back their strip's mute button.
TEST_F(OptionReactions, DisablingTheMasterMuteLetsItsKeysGoAndBack) {
    Rec().MasterGroupID = 0;
    tChannel* master = Console()->FindChannelID(0x0600);
    ASSERT_NE(master, nullptr);
    // Strip 2 the master, strip 3 an input.
    tSurface& s = ShowBank({0, master->DataRec.ID, 0x0100});
    TChannelForm* strip = StripFormOn(1, 2);
    ASSERT_TRUE(strip && strip->Channel == master && strip->MainFaderFrame);
    tSurfaceSwitch* key = GetMuteSwitch(s.GetFaderSection(1), 1);
    tSurfaceSwitch* other = GetMuteSwitch(s.GetFaderSection(1), 2);
    ASSERT_TRUE(key && key->Led() && other);
    ASSERT_EQ(key->Indicator(), strip->MainFaderFrame->MuteButton1);
    TComponent* otherButton = other->Indicator();
    ASSERT_NE(otherButton, nullptr);
    key->Led()->SetOn(true);

    Option(60, 1, 9);
    EXPECT_EQ(key->Indicator(), nullptr);
    EXPECT_EQ(key->Led()->Brightness(), 15);
    EXPECT_EQ(other->Indicator(), otherButton);
    Option(60, 0, 9);
    EXPECT_EQ(key->Indicator(), strip->MainFaderFrame->MuteButton1);
    DropSurface();
}

// Snapshot group relative changes switched: the open snapshot groups and cue modes panels show it
// at once.
TEST_F(OptionReactions, RelativeChangesReachTheOpenSnapshotPanels) {
    SnapshotList().GroupOptions = 0;
    CommandList().Execute(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, 0, 1, false);
    ShowCueModesForm(true);
    MainThreadQueue().Drain();
    TSnapshotGroupsForm* groups = SnapshotGroupsForm();
    TCueModesForm* cues = CueModesForm();
    ASSERT_TRUE(groups && cues);
    for (const int32_t on : {1, 0, 1}) {
        SCOPED_TRACE(on);
        Option(57, on);
        EXPECT_EQ(groups->MaintainRelativeChangesButton->Value(), on);
        EXPECT_EQ(cues->RelativeChangesLabel->Value(), on);
    }
    ShowCueModesForm(false);
    CommandList().Execute(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, 0, 0, false);
    MainThreadQueue().Drain();
}

// The snapshot keys and buttons a disabled control takes away follow their bits: from a loaded
// session before the snapshots panel takes them up, and switched by the option.
class DisabledSnapshotControls : public MainFormFixture {};

TEST_F(DisabledSnapshotControls, LeaveTheKeysAndButtons) {
    // Bits 0, 1, 7 and 8 of a Theatre session. Written first: writing a session leaves no
    // running session; the console's own load then starts it.
    tConsoleRec rec = RecFor(14, extTheatre, 1);
    rec.DisableOptions = 0x0183;
    const std::string file = WriteSession("disabled.ses", 14, rec);
    MakeForm().LoadSession(file);
    tMasterSection* M = AddSurface(std::make_unique<tSurface>(0)).MasterSection();
    ASSERT_NE(M, nullptr);
    ASSERT_EQ(LoadConsoleSession(file), 0);
    ASSERT_TRUE(ConsoleMapGlobals().TheatreFlag);
    TSnapshotsForm* f = SnapshotsForm();
    ASSERT_NE(f, nullptr);
    const tSnapshotSettings& settings = SnapshotSettings();
    const tSnapshotsPanel::tButtons& buttons = SnapshotsPanel().Buttons;
    struct tCase {
        int32_t Bit;
        std::function<bool()> Taken;
    };
    const tCase cases[] = {
        {0, [&] {
             return settings.DisablePrevNextButton && M->GetSnapshotPrevSwitch()->Indicator() == nullptr &&
                    M->GetSnapshotNextSwitch()->Indicator() == nullptr;
         }},
        {1, [&] { return settings.DisableAutoUpdateButton && M->GetSnapshotAutoUpdateSwitch()->Indicator() == nullptr; }},
        {7, [&] { return settings.DisableInsertUpdateButton && !buttons.Insert && !buttons.Duplicate; }},
        {8, [&] { return settings.DisableUpdateGroupButton && !buttons.Update; }},
    };
    for (const tCase& c : cases) EXPECT_TRUE(c.Taken()) << c.Bit;
    EXPECT_EQ(M->GetSnapshotInsertSwitch()->Indicator(), f->AssInsertButton);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Bit);
        Option(60, 0, c.Bit);
        EXPECT_FALSE(c.Taken());
        Option(60, 1, c.Bit);
        EXPECT_TRUE(c.Taken());
        Option(60, 0, c.Bit);
    }
    EXPECT_EQ(M->GetSnapshotPrevSwitch()->Indicator(), f->PrevButton);
    EXPECT_EQ(M->GetSnapshotNextSwitch()->Indicator(), f->NextButton);
    EXPECT_EQ(M->GetSnapshotAutoUpdateSwitch()->Indicator(), f->AutoUpdateButton);
    EXPECT_TRUE(buttons.Insert && buttons.Duplicate && buttons.Update);
    Surfaces().clear();
}

// Disabling the hard mute or the alternative input refreshes each surface's selected strip; the
// hard mute disabled also lets the selected channel's hard mute go back to its default.
TEST_F(OptionReactions, HardMuteAndAltInputRefreshTheSelectedStrip) {
    ShowBank({0x0100, 0x0101, 0x0102});
    tChannelBankRec* bank = ChannelBanks()->Bank(BankLayoutCurrentChannel(1));
    ASSERT_NE(bank, nullptr);
    bank->AssignedStrip = 3;
    tChannel* selected = Console()->FindChannelID(0x0102);
    ASSERT_EQ(SurfaceCalls().SelectedStripChannel(1), selected);
    auto* fm = dynamic_cast<tFaderModule*>(selected->FindModule(MasterChannelTypeOf(ctInputs), 0));
    ASSERT_TRUE(fm && fm->HardMuteControl);
    tController& hard = *fm->HardMuteControl;
    std::vector<std::pair<int32_t, int32_t>> refreshed;
    {
        testsupport::tSurfaceFormCallsDouble forms;
        forms.OnAssignStripModules = [&](int32_t S, int32_t Strip) {
            refreshed.emplace_back(S, Strip);
            return true;
        };
        struct tCase {
            int32_t Bit, Value;
            float HardBefore, HardAfter;
        };
        const tCase cases[] = {
            {3, 1, 1, 0},   // disabled: the hard mute lets go
            {3, 0, 1, 1},   // enabled again: it stays as it is
            {4, 1, 1, 1},
            {4, 0, 1, 1},
        };
        for (const tCase& c : cases) {
            SCOPED_TRACE(c.Bit * 10 + c.Value);
            refreshed.clear();
            hard.SetFromSnapshot(true, c.HardBefore);
            Settle();
            Option(60, c.Value, c.Bit);
            Settle();
            EXPECT_FLOAT_EQ(hard.OutputValue, c.HardAfter);
            EXPECT_EQ(refreshed, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));
        }
    }
    DropSurface();
}

} // namespace

} // namespace zx::test_OptionReactionsTest
