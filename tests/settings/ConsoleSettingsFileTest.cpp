// The console settings file against text written out by hand: the keys in their order, the
// keys written only on some consoles, the keys kept from an earlier save, a folder that cannot
// be written, and a restart that reads the same values back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "external/WavesLink.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals.h"
#include "foundation/SessionState.h"
#include "links/NetMessages.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "platform/Version.h"
#include "settings/ConsoleSettingsFile.h"
#include "settings/SystemCommands.h"
#include "settings/Options.h"
#include "surfaces/ScreenSwitching.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/Spiller.h"
#include "surfaces/SurfaceCommands.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleSettingsFileTest {

namespace fs = std::filesystem;

namespace {

class ConsoleSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllUnits();
        Folder = (fs::path(::testing::TempDir()) / ("zx-settings-" + std::to_string(::getpid()))).string();
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override {
        fs::permissions(Folder, fs::perms::owner_all);
        fs::remove_all(Folder);
        ResetAllUnits();
    }
    // The console of the type and variant flags, its files in the test's folder.
    void Console(uint8_t Type, bool Theatre = false, bool Broadcast = false) {
        SetConsoleFolder(Type, Folder);
        ConsoleMapGlobals().TheatreFlag = Theatre;
        ConsoleMapGlobals().BroadcastFlag = Broadcast;
    }
    std::string Text() const {
        std::ifstream in(Globals().SettingsFile, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& Text) const {
        std::ofstream(Globals().SettingsFile, std::ios::binary) << Text;
    }
    // The file as lines, the section line first.
    static std::string File(const std::string& Section, const std::vector<std::string>& Lines) {
        std::string t = "[" + Section + "]\r\n";
        for (const auto& l : Lines) t += l + "\r\n";
        return t + "\r\n";
    }
    // The keys every console writes with the values a console starts with, in their order;
    // Extra lines go in after the line that starts with their key, or in place of it.
    std::vector<std::string> Defaults(const std::string& Model) const {
        return {"PresetsFileName=" + Folder + "/" + Model + ".pre",
                "SessionModified=0",
                "PreviousShutdown=0",
                "SoftwareVersion=" + std::to_string(ProgramVersion().Build),
                "OptocoreVersion=221",
                "LumoraEnabled=1",
                "SaveOnExit=1",
                "LoadStartup=1",
                "AutoSaveTime=0",
                "AutoSave=0",
                "LoadClearsPresets=0",
                "DefaultPositions=0",
                "Network=0",
                "NetworkAdapterName=",
                "SingleEngineOnly=0",
                "OperatingLevel=18",
                "BussingMode=0",
                "StatusIndicators=1",
                "MeterBridgeStatusIndicator=0",
                "StatusAlerts=1",
                "OversAlerts=1",
                "MessagePopupTime=2",
                "ModulePopupTime=2",
                "AutoCancelTime=10",
                "AutoRevertLCDTime=5",
                "FaderTouchGate=0",
                "BanksVertical=0",
                "SpillDirection=0",
                "MirroringMode=0",
                "WavesEnabled=0",
                "WavesProtocol=0",
                "WavesLoopbackDisabled=0",
                "WavesNetworkName=",
                "InternalCardType=0",
                "TransportFormDivider=368",
                "ExternalControlEnabled=0",
                "HUIActiveSensing=0",
                "DontAssignMasterFader=0",
                "AuxToFadersIncludesSolo=0",
                "AuxToFadersClearOnClose=0",
                "JoinGroupsCancelOnClose=0",
                "MeyerSoundSpaceMapEnabled=0",
                "LayersOmitted1=0",
                "LayersOmitted2=0",
                "LayersOmitted3=0",
                "IgnoreGPIoff=0",
                "MatrixInputsScreen=0",
                "ChannelMacroEditorScreen=0",
                "FourierEnabled=0",
                "FourierSessionSnapshotsEnabled=0",
                "SwitchSoloChoiceOnSolo=0"};
    }
    // Lines replaced (same key) or inserted after the line of the key named After.
    static void Replace(std::vector<std::string>& L, const std::string& Line) {
        const std::string key = Line.substr(0, Line.find('=') + 1);
        for (auto& l : L)
            if (l.rfind(key, 0) == 0) l = Line;
    }
    static void InsertAfter(std::vector<std::string>& L, const std::string& AfterKey, const std::string& Line) {
        for (size_t i = 0; i < L.size(); ++i)
            if (L[i].rfind(AfterKey + "=", 0) == 0) {
                L.insert(L.begin() + static_cast<long>(i) + 1, Line);
                return;
            }
        ADD_FAILURE() << "no key " << AfterKey;
    }

    std::string Folder;
};

// The whole text for a table of console types and option states.
TEST_F(ConsoleSettingsFile, TheFileHoldsEveryKeyInItsOrder) {
    struct tCase {
        const char* Name;
        uint8_t Type;
        bool Theatre, Broadcast;
        std::function<void()> Set;
        std::function<void(std::vector<std::string>&)> Expect;
    };
    const std::vector<tCase> cases = {
        {"a plain ZX7 as it starts", 14, false, false, [] {}, [](std::vector<std::string>&) {}},
        {"options changed on a ZX9", 16, false, false,
         [] {
             auto& v = OptionValues();
             v.NetworkID = 2;
             v.OptocoreID = 0;
             v.NetworkAdapterName = "external";
             v.OperatingLevel = 24;
             v.FanOverride = 1;
             v.FourierEnabled = true;
             v.FourierIPAddress = "10.0.0.7";
             v.FourierNetworkAdapter = "eth1";
             ScreenSwitchState().SingleScreenMode = true;
             // The way the program is leaving now is what the next start reads.
             SystemCommandState().ShutdownRequest = srRestart;
             Globals().AutoSave = true;
             Globals().AutoSaveTime = 15;
             NetState().MirroringMode = 2;
             WavesLink().LoopbackDisabled = true;
             SpillSettings().SpillDirection = 2;
             FaderBanksState().OmittedLayers[3] = 0xF0;   // surface 2
             ConsoleMapGlobals().ConsoleRec.BussingMode = 1;
         },
         [](std::vector<std::string>& L) {
             for (auto* l : {"PreviousShutdown=110", "AutoSaveTime=15", "AutoSave=1", "NetworkAdapterName=external",
                             "OperatingLevel=24", "BussingMode=1", "SpillDirection=2", "MirroringMode=2",
                             "WavesLoopbackDisabled=1", "LayersOmitted2=240", "FourierEnabled=1"})
                 Replace(L, l);
             InsertAfter(L, "Network", "NetworkID=2");
             InsertAfter(L, "NetworkID", "OptocoreID=0");
             InsertAfter(L, "IgnoreGPIoff", "MouseWheelTouchTurn=0");
             InsertAfter(L, "FourierSessionSnapshotsEnabled", "FourierIPAddress=10.0.0.7");
             InsertAfter(L, "FourierIPAddress", "FourierNetworkAdapter=eth1");
             L.push_back("FanOverride=1");
         }},
        {"a theatre ZX9", 16, true, false,
         [] {
             Globals().FaderOffLCDColour = 7;
             Globals().HideCGJoinLeave = true;
             OptionValues().DisplayCueModes = true;
         },
         [](std::vector<std::string>& L) {
             InsertAfter(L, "SpillDirection", "FaderOffLCDColour=7");
             InsertAfter(L, "IgnoreGPIoff", "HideCGJoinLeave=1");
             InsertAfter(L, "ChannelMacroEditorScreen", "DisplayCueModes=1");
         }},
        {"a broadcast ZX10", 17, false, true,
         [] {
             OptionValues().BriefMuteDimsSpeakers = true;
             OptionValues().Backstop = 12;
             OptionValues().BackstopTrigger = 3;
         },
         [](std::vector<std::string>& L) {
             InsertAfter(L, "DontAssignMasterFader", "BriefMuteDimsSpeakers=1");
             InsertAfter(L, "BriefMuteDimsSpeakers", "Backstop=12");
             InsertAfter(L, "Backstop", "BackstopTrigger=3");
         }},
        {"a broadcast ZX9 dims no speakers", 16, false, true, [] {},
         [](std::vector<std::string>& L) {
             InsertAfter(L, "DontAssignMasterFader", "Backstop=6");
             InsertAfter(L, "Backstop", "BackstopTrigger=3");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetAllUnits();
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        Console(c.Type, c.Theatre, c.Broadcast);
        c.Set();
        SaveConsoleSettings();
        const std::string model = Globals().ConsoleLongName;
        auto lines = Defaults(model);
        c.Expect(lines);
        EXPECT_EQ(Text(), File(model, lines));
    }
}

// What an earlier save left stays where the console has nothing to write; an automatic fan
// leaves no key behind.
TEST_F(ConsoleSettingsFile, KeysNotWrittenKeepTheirEarlierValues) {
    Console(14);
    Write("[Windows]\r\nMainForm=1,2\r\n\r\n[ZX7]\r\nSessionFileName=/elsewhere/show.ses\r\nNetworkID=4\r\n"
          "OptocoreID=9\r\nFanOverride=1\r\nHideCGJoinLeave=1\r\n\r\n");
    struct tCase {
        const char* Name;
        std::string SessionFile;
        bool Written;
    };
    const std::vector<tCase> cases = {
        {"the console's working session", Folder + "/_Session.ses", false},
        {"a session on another drive", "/proc/show.ses", false},
        {"a session on the console's drive", Folder + "/show.ses", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Session().SessionFileName = c.SessionFile;
        SaveConsoleSettings();
        const std::string t = Text();
        EXPECT_EQ(t.find("SessionFileName=" + c.SessionFile + "\r\n") != std::string::npos, c.Written);
        EXPECT_EQ(t.find("SessionFileName=/elsewhere/show.ses\r\n") != std::string::npos, !c.Written);
        EXPECT_EQ(t.rfind("[Windows]\r\nMainForm=1,2\r\n\r\n[ZX7]\r\nSessionFileName=", 0), 0u);
        // IDs at 255 keep what the file holds; HideCGJoinLeave belongs to another variant.
        EXPECT_NE(t.find("\r\nNetworkID=4\r\nOptocoreID=9\r\n"), std::string::npos);
        EXPECT_NE(t.find("\r\nHideCGJoinLeave=1\r\n"), std::string::npos);
        EXPECT_EQ(t.find("FanOverride"), std::string::npos);
    }
}

// A file that cannot be written raises the file error to the session save and stays as it was.
TEST_F(ConsoleSettingsFile, AFileThatCannotBeWrittenRaisesAndStaysAsItWas) {
    Console(14);
    const std::string before = "[ZX7]\r\nAutoSave=1\r\n\r\n";
    Write(before);
    if (::geteuid() != 0) {
        fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(SaveConsoleSettings(), EInOutError);
        fs::permissions(Folder, fs::perms::owner_all);
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator{}), 1);
    }
    // Root writes into any folder: a settings file whose place a folder holds fails for it too.
    Globals().SettingsFile = Folder + "/taken";
    fs::create_directories(Globals().SettingsFile);
    try {
        SaveConsoleSettings();
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + Globals().SettingsFile);
    }
    EXPECT_TRUE(fs::is_directory(Globals().SettingsFile));
}

// The converter's empty settings path writes and reads nothing.
TEST_F(ConsoleSettingsFile, AnEmptySettingsPathWritesNothing) {
    Console(14);
    Globals().SettingsFile.clear();
    SaveConsoleSettings();
    LoadConsoleSettings();
    EXPECT_TRUE(fs::is_empty(Folder));
}

// A restart reads the values back; a missing key or a value outside its form keeps the
// built-in default.
TEST_F(ConsoleSettingsFile, ARestartReadsTheSameValuesBack) {
    Console(17, false, true);
    auto& v = OptionValues();
    v.NetworkID = 1;
    v.LumoraEnabled = 3;
    v.OperatingLevel = 22;
    v.NetworkAdapterName = "external";
    v.Backstop = 8;
    v.BackstopTrigger = 6;
    v.FanOverride = 1;
    Globals().AutoCancelTime = 4;
    Globals().LoadStartup = false;
    NetState().MirroringMode = 3;
    SpillSettings().SpillDirection = 1;
    FaderBanksState().OmittedLayers[2] = 0x81;
    // The external control switch as 550/6 leaves it.
    ControllerChangeState().ExternalControlOn = true;
    SaveConsoleSettings();
    const std::string saved = Text();
    EXPECT_NE(saved.find("ExternalControlEnabled=1"), std::string::npos);

    ResetAllUnits();
    Console(17, false, true);
    LoadConsoleSettings();
    EXPECT_EQ(v.NetworkID, 1);
    EXPECT_EQ(v.LumoraEnabled, 3);
    EXPECT_EQ(v.OperatingLevel, 22);
    EXPECT_EQ(v.NetworkAdapterName, "external");
    EXPECT_EQ(v.Backstop, 8);
    EXPECT_EQ(v.BackstopTrigger, 6);
    EXPECT_EQ(v.FanOverride, 1);
    EXPECT_EQ(Globals().AutoCancelTime, 4);
    EXPECT_FALSE(Globals().LoadStartup);
    EXPECT_EQ(NetState().MirroringMode, 3);
    EXPECT_EQ(WavesLink().MirroringMode, 3);
    EXPECT_EQ(SpillSettings().SpillDirection, 1);
    EXPECT_EQ(FaderBanksState().OmittedLayers[2], 0x81);
    EXPECT_TRUE(ControllerChangeState().ExternalControlOn);
    SaveConsoleSettings();
    EXPECT_EQ(Text(), saved);

    // Bad values: each keeps the default the console started with.
    ResetAllUnits();
    Console(17, false, true);
    Write("[ZX10]\r\nLumoraEnabled=4\r\nOperatingLevel=19\r\nAutoCancelTime=x\r\nMirroringMode=-1\r\n"
          "SpillDirection=1.5\r\nFaderTouchGate=2\r\nBackstop=16\r\nLoadStartup=\r\nNetworkID=256\r\n\r\n");
    LoadConsoleSettings();
    EXPECT_EQ(v.LumoraEnabled, 1);
    EXPECT_EQ(v.OperatingLevel, 18);
    EXPECT_EQ(Globals().AutoCancelTime, 10);
    EXPECT_EQ(NetState().MirroringMode, 0);
    EXPECT_EQ(SpillSettings().SpillDirection, 0);
    EXPECT_FALSE(SurfaceCommandState().FaderTouchGate);
    EXPECT_EQ(v.Backstop, 6);
    EXPECT_TRUE(Globals().LoadStartup);
    EXPECT_EQ(v.NetworkID, 255);
}

} // namespace

} // namespace zx::test_ConsoleSettingsFileTest
