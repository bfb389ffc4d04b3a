// The console's forms around a session change, wired as the program is: panels opened by their
// own commands close when the load command replaces the running session, the standing forms
// are hidden and kept, and the console's own panels close only when all forms are asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "io/MatrixInputs.h"
#include "io/MonitorCommands.h"
#include "io/Oscillator.h"
#include "io/Relays.h"
#include "io/forms/MatrixInputsForm.h"
#include "io/forms/MonitoringForm.h"
#include "io/forms/OscillatorForm.h"
#include "io/forms/RelaysForm.h"
#include "effects/forms/GraphicEQs.h"
#include "io/forms/SoloChannelForm.h"
#include "links/NetCon.h"
#include "links/forms/ConsoleNetwork.h"
#include "platform/MainThread.h"
#include "session/ConsoleDrives.h"
#include "session/SessionFormCalls.h"
#include "session/SessionLoad.h"
#include "session/SessionNotes.h"
#include "session/Templates.h"
#include "session/forms/SessionNotesForm.h"
#include "session/forms/TemplatesForm.h"
#include "settings/AudioSync.h"
#include "settings/ChannelDefaults.h"
#include "settings/forms/AudioSyncForm.h"
#include "settings/forms/DefaultsForm.h"
#include "snapshots/RecallScope.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotGroups.h"
#include "snapshots/automation/TimecodeTransport.h"
#include "snapshots/forms/RecallScopeForm.h"
#include "snapshots/forms/SetlistsForm.h"
#include "snapshots/forms/SnapshotGroupsForm.h"
#include "snapshots/forms/TimecodeTransportForm.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/FaderBanksCustomForm.h"
#include "surfaces/forms/Help.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_SessionFormsWiredTest {

namespace {

namespace fs = std::filesystem;

class SessionFormsWired : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        ConsoleDrives().DataDirectory = Folder + "/drives";
        ConsoleDrives().InternalDrive = 'D';
        fs::create_directories(Folder + "/drives/D/Projects/Show");
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t, bool, int32_t Value) {
            Mirrored.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Value));
        };
    }
    void TearDown() override {
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    // Two sessions of console type 21 on the internal drive, the first one running.
    void Running() {
        WriteSession("drives/D/Projects/Show/next.ses", 21);
        WriteSession("drives/D/Projects/Show/running.ses", 21);
        Session().ConsoleType = 21;
        Load("running.ses");
        ASSERT_NE(Console(), nullptr);
    }
    static void Load(const std::string& Name) {
        CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\Projects\\Show\\" + Name, false);
        ASSERT_EQ(SessionLoadGlobals().LastLoadResult, 0);
        // A closed form is freed when the main thread gets to it.
        MainThreadQueue().Drain();
    }

    // A panel as its command opens it and as the program finds it open.
    struct tPanel {
        const char* Name;
        uint16_t Section, SubID;
        std::function<TForm*()> Form;
        bool Standing = false;       // hidden, never freed
        bool ConsolePanel = false;   // closed only with all forms
    };
    static std::vector<tPanel> Panels() {
        return {
            {"setlists", SetlistCommandSection, slSetlistsPanel, [] { return SetlistsForm(); }},
            {"recall scope", RecallScopeCommandSection, rsRecallScopePanel, [] { return RecallScopeForm(); }},
            {"snapshot groups", SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, [] { return SnapshotGroupsForm(); }},
            {"fader banks", FaderBanksCommandSection, fbFaderBanksPanel, [] { return FaderBanksCustomForm(); }},
            {"oscillator", OscillatorCommandSection, OscillatorPanelSubID, [] { return OscillatorForm(); }},
            {"matrix", MatrixInputsCommandSection, MatrixInputsPanelSubID, [] { return MatrixInputsForm(); }},
            {"session notes", SessionNotesCommandSection, snPanel, [] { return SessionNotesForm(); }},
            {"graphic EQs", GraphicEQsCommandSection, geqView, [] { return GraphicEQsForm(); }},
            {"audio sync", AudioSyncCommandSection, asAudioSyncPanel, [] { return AudioSyncForm(); }},
            {"global defaults", DefaultsCommandSection, dcDefaultsForm, [] { return DefaultsForm(); }},
            {"solo", SoloPanelCommandSection, ViewSolosSubID, [] { return SoloChannelForm(0); }, true},
            {"monitoring", MonitoringCommandSection, mcPanel, [] { return MonitoringForm(); }, true},
            {"templates", cmTemplatesPanel, 0, [] { return TemplatesForm(); }, false, true},
            {"console network", NetCommandSection, ncPanel, [] { return ConsoleNetworkForm(); }, false, true},
            {"timecode transport", TimecodeCommandSection, ttPanel, [] { return TimecodeTransportForm(); }, false,
             true},
            {"relays", RelaysCommandSection, RelaysPanelSubID, [] { return RelaysForm(); }, false, true},
            {"keyboard help", KeyboardHelpCommandSection, 0, [] { return HelpForm(); }, false, true},
        };
    }
    static void OpenAll() {
        for (const tPanel& p : Panels()) {
            CommandList().Execute(p.Section, p.SubID, 0, 1, false);
            ASSERT_NE(p.Form(), nullptr) << p.Name;
            ASSERT_TRUE(p.Form()->Visible()) << p.Name;
        }
    }

    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Mirrored;
};

// The load command closes what showed the old session and keeps the console's own panels; the
// standing forms stay made but hidden. Nothing is passed on: the networked consoles close their
// own forms when they load.
TEST_F(SessionFormsWired, ALoadClosesThePanelsAndHidesTheStandingForms) {
    Running();
    OpenAll();
    TForm* monitoring = MonitoringForm();
    Mirrored.clear();
    Load("next.ses");
    for (const tPanel& p : Panels()) {
        SCOPED_TRACE(p.Name);
        TForm* f = p.Form();
        if (p.ConsolePanel) {
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(f->Visible());
        } else if (p.Standing) {
            // A standing form on a channel of the old console goes with its channel.
            EXPECT_TRUE(!f || !f->Visible());
        } else {
            EXPECT_EQ(f, nullptr);
        }
    }
    EXPECT_EQ(MonitoringForm(), monitoring);
    EXPECT_TRUE(Mirrored.empty()) << Mirrored.front();
    // The hidden standing form shows again by its command.
    CommandList().Execute(MonitoringCommandSection, mcPanel, 0, 1, false);
    EXPECT_TRUE(monitoring->Visible());
}

// All forms: the console's own panels close too; the standing forms are still only hidden.
TEST_F(SessionFormsWired, AllFormsClosesTheConsolesOwnPanels) {
    Running();
    OpenAll();
    const TForm* solo = SoloChannelForm(0);
    SessionFormCalls().CloseConsoleForms(true);
    MainThreadQueue().Drain();
    for (const tPanel& p : Panels()) {
        SCOPED_TRACE(p.Name);
        if (p.Standing) {
            ASSERT_NE(p.Form(), nullptr);
            EXPECT_FALSE(p.Form()->Visible());
        } else {
            EXPECT_EQ(p.Form(), nullptr);
        }
    }
    EXPECT_EQ(SoloChannelForm(0), solo);
    // Nothing open: closing again is harmless.
    SessionFormCalls().CloseConsoleForms(true);
    MainThreadQueue().Drain();
    EXPECT_EQ(SetlistsForm(), nullptr);
}

} // namespace

} // namespace zx::test_SessionFormsWiredTest
