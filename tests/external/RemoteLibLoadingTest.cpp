// The remote library loaded at the end of start-up with the stand-in beside the program: its
// load, its refusals (no file, a wrong binding version, a missing name) each with its pop-up,
// hub lines and log lines, and nothing called when the interface is not wanted or absent.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "external/CorvexRemoteLib.h"
#include "external/RemoteDLLHub.h"
#include "foundation/SharedState.h"
#include "tests/external/RemoteStandInSupport.h"
#include "tests/upward/FormCallsDouble.h"

namespace zx::test_RemoteLibLoadingTest {

namespace {

using externaltest::tRemoteStandIn;
using Lines = std::vector<std::string>;

// Collects what a load tells the user: hub lines through a subscription and pop-ups through the
// forms double. It has to exist before LoadRemoteDLLWrapper is called or the first lines are
// missed. Both callbacks hold its address, so an object must stay where it was built and not be
// copied or moved.
struct tHeard {
    Lines Hub;
    Lines PopUps;
    // Declared after the two lists, so it is destroyed before them.
    tSubscription Listening;
    testsupport::tFormCallsDouble Forms;
    tHeard() {
        // An entry is level, source and text, as in "4 App Failed to load remote library!".
        Listening = RemoteLogLines().Subscribe(
            [this](const tRemoteLogLine& L) { Hub.push_back(std::to_string(L.Level) + " " + L.Source + " " + L.Text); });
        // The screen number goes in front of the message, so the expected pop-ups in this file
        // start with "0: ".
        Forms.OnShowInformation = [this](const std::string& Message, int32_t Screen) {
            PopUps.push_back(std::to_string(Screen) + ": " + Message);
        };
    }
};

// The log's lines (their texts, after the time stamp) that contain Part.
Lines LogLinesWith(const std::string& Folder, const std::string& Part) {
    // Stays empty if the log file cannot be opened, because the reading loop then ends at once. A
    // count of 0 therefore does not tell a missing file from a missing line.
    Lines found;
    std::ifstream in(Folder + "Log.txt");
    for (std::string l; std::getline(in, l);)
        if (l.find(Part) != std::string::npos) found.push_back(l);
    return found;
}

// Includes the "0: " that tHeard puts in front, so it can be compared with a whole PopUps entry.
const std::string VersionPopUp =
    "0: Incorrect Remote DLL version\r\nThe CorvexRemoteLib DLL does not work with this version of the console "
    "software and has been disabled!\r\nPlease update the CorvexRemoteLib DLL to the latest supported version.";
const std::string Reinstall =
    "Failed to load CorvexRemoteLib.dll - please reinstall the application or else contact support";

TEST(RemoteLibLoading, WithoutTheFileTheInterfaceIsDisabledWithItsMessages) {
    tRemoteStandIn none(false);
    tHeard heard;
    Shared().DetailedLog = true;   // the unit and routine in the line
    // This flag is the request to load. Without it LoadRemoteDLLWrapper does nothing, as the
    // second call at the end of this test shows.
    RemoteLibState().RemoteLibEnabled = true;
    LoadRemoteDLLWrapper();
    const std::string folder = none.StandIns.Folder;
    EXPECT_EQ(heard.PopUps, Lines{"0: Remote Lib is not enabled\r\nThe CorvexRemoteLib DLL is not in the " + folder + " folder"});
    EXPECT_EQ(heard.Hub, Lines{"4 App Remote DLL not found in application directory, stopping..."});
    const Lines log = LogLinesWith(folder, "Failed to load CorvexRemoteLib.dll");
    // Must stop the test on failure, since log[0] is read next.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Failed to load CorvexRemoteLib.dll (file missing), check that it exists in the " + folder + " folder."),
              std::string::npos);
    EXPECT_NE(log[0].find("[Remote DLL] [RemoteDLLHub.LoadRemoteDLLWrapper] "), std::string::npos);
    // A missing file withdraws the request itself, so later calls do not repeat the pop-up.
    EXPECT_FALSE(RemoteLibState().RemoteLibEnabled);
    EXPECT_FALSE(RemoteLibState().RemoteLibLoaded);
    // Not wanted any more: a second call does nothing.
    LoadRemoteDLLWrapper();
    EXPECT_EQ(heard.PopUps.size(), 1u);
}

TEST(RemoteLibLoading, RefusalsTakeTheirPathsAndNothingIsCreated) {
    struct tCase {
        const char* What;
        int32_t Version;
        bool Short;
        // The two kinds of refusal share the last hub line and differ in the first, which gives
        // the reason and its level: 2 for a wrong version, 4 for a missing name.
        Lines Hub;
        bool PopUp;
        // A wrong version clears the request and shows a pop-up. A missing name does neither, and
        // leaves just its hub and log lines.
        bool StaysEnabled;
    } cases[] = {
        {"version 204", 204, false,
         {"2 App Wrapper binding version returned 204, expected 205", "4 App Failed to load remote library!"}, true, false},
        {"version 206", 206, false,
         {"2 App Wrapper binding version returned 206, expected 205", "4 App Failed to load remote library!"}, true, false},
        {"the last name missing", 205, true,
         {"4 App Failed to bind DeleteRemoteSurface", "4 App Failed to load remote library!"}, false, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Several loads run inside one test, so the global state is put back before each case.
        // Otherwise a case would start with the flags its predecessor left.
        ResetAllUnits();
        tRemoteStandIn standIn(true, c.Short);
        // Set before the load, because the version is the first thing the library is asked.
        standIn.SetBindingVersion(c.Version);
        tHeard heard;
        RemoteLibState().RemoteLibEnabled = true;
        LoadRemoteDLLWrapper();
        EXPECT_EQ(heard.Hub, c.Hub);
        EXPECT_EQ(heard.PopUps, c.PopUp ? Lines{VersionPopUp} : Lines{});
        // Both kinds of refusal end in this same log line, written once.
        EXPECT_EQ(LogLinesWith(standIn.StandIns.Folder, Reinstall).size(), 1u);
        // The library was asked its version, then (with the right one) loaded and bound, never more.
        EXPECT_EQ(standIn.Calls(), "GetBindingVersion\n");
        // The handle is logged after the version has been accepted and before the names are bound.
        // The short build reports 205 and gets that far, while 204 and 206 stop earlier.
        EXPECT_EQ(LogLinesWith(standIn.StandIns.Folder, "Loaded Remote DLL Handle at ").size(), c.Short ? 1u : 0u);
        EXPECT_EQ(RemoteLibState().RemoteLibEnabled, c.StaysEnabled);
        EXPECT_FALSE(RemoteLibState().RemoteLibLoaded);
        // In the short build the names before DeleteRemoteSurface are there, yet one missing name
        // is enough to leave the library unbound and the interface at 0.
        EXPECT_FALSE(RemoteLibState().RemoteLibBound);
        EXPECT_FALSE(RemoteInterfaceUsable());
        EXPECT_EQ(CorvexRemoteLib().Interface, 0);
    }
}

TEST(RemoteLibLoading, TheStandInIsLoadedOnceWithTheInterfaceAndItsVersion) {
    tRemoteStandIn standIn;
    standIn.SetVersionInfo(5, 2, 0, 117);
    tHeard heard;
    Shared().DetailedLog = true;
    // Set before the load so that it can be seen handed to the library as "SetLogLevel 7001 2".
    // The level 1 lines expected below still arrive, because subscribers to RemoteLogLines hear
    // lines that this level would keep out of the hub's window.
    RemoteHubState().LogLevel = 2;
    RemoteLibState().RemoteLibEnabled = true;
    LoadRemoteDLLWrapper();
    EXPECT_EQ(heard.PopUps, Lines{});
    EXPECT_EQ(heard.Hub, (Lines{"1 App Loading Remote DLL, version 5.2.0.117",
                                "1 App Registered remote interface, created callbacks",
                                "1 App Sending AB change, store = 0, cached = 0, primary = false, source = "
                                "TRemoteDLLHubForm.CheckABStatus",
                                "1 App Remote library loaded"}));
    // The order matters: version check, version details, interface, and then the state the library
    // needs to start with. The last two calls carry the handle 7001, so they cannot come before
    // the creation.
    EXPECT_EQ(standIn.Calls(), "GetBindingVersion\nFillVersionInfo\nCreateRemoteInterface tables\n"
                               "ConsolePrimaryModeChanged 7001 0\nSetLogLevel 7001 2\n");
    const std::string folder = standIn.StandIns.Folder;
    // The handle is logged as eight hex digits: 7001 is 0x1B59.
    EXPECT_EQ(LogLinesWith(folder, "[Remote DLL] [RemoteDLLHubForm.CallCreateRemoteInterface] Loaded Remote DLL interface at 00001B59").size(), 1u);
    EXPECT_EQ(LogLinesWith(folder, "Loaded Remote DLL Handle at ").size(), 1u);
    const tRemoteLibState& s = RemoteLibState();
    EXPECT_TRUE(s.RemoteLibLoaded);
    EXPECT_TRUE(s.RemoteLibBound);
    EXPECT_TRUE(s.RemoteMetersEnabled);
    EXPECT_EQ(s.RemoteLibVersionText, "5.2.0.117");
    EXPECT_TRUE(RemoteVideoMapsExist());
    // The AB state was sent during the load, so no check is left waiting.
    EXPECT_FALSE(RemoteHubState().ABCheckPending);

    // Cleared so that an empty record proves the second call reached the library with nothing.
    standIn.Clear();
    LoadRemoteDLLWrapper();
    EXPECT_EQ(standIn.Calls(), "");
    EXPECT_EQ(heard.Hub.size(), 4u);
}

TEST(RemoteLibLoading, VersionTextsAndProbes) {
    tRemoteStandIn standIn;
    EXPECT_EQ(GetRemoteLibVersionText(), "");   // not bound
    // The binding version can be asked before anything is bound, unlike the version text above,
    // which is empty until then.
    EXPECT_EQ(GetRemoteBindingVersion(), 205);
    // A negative number is passed through unchanged and so stays distinct from the -1 given when
    // there is no file.
    standIn.SetBindingVersion(-7);
    EXPECT_EQ(GetRemoteBindingVersion(), -7);
    // The expected version is restored before the library is bound.
    standIn.SetBindingVersion(205);
    ASSERT_TRUE(LoadDLL());
    standIn.SetVersionInfo(5, 2, 0, 117);
    EXPECT_EQ(GetRemoteLibVersionText(), "5.2.0.117");
    // The last argument is the result the library reports: 0, the default, for success and here 1
    // for failure. The numbers are the same as before, so the empty text comes from the result
    // alone.
    standIn.SetVersionInfo(5, 2, 0, 117, 1);   // the library says it failed
    EXPECT_EQ(GetRemoteLibVersionText(), "");
    // Bound once: a second bind asks nothing.
    standIn.Clear();
    EXPECT_TRUE(LoadDLL());
    EXPECT_EQ(standIn.Calls(), "");
}

// A build begun before the interface existed suspends the hub's logging once it is created.
TEST(RemoteLibLoading, ABuildBegunBeforeTheInterfaceSuspendsLoggingAtItsCreation) {
    tRemoteStandIn standIn;
    RemoteSessionLoadStarts();
    // Without an interface the suspension is just noted. Logging goes on, so the lines of the load
    // itself are not lost.
    EXPECT_TRUE(RemoteHubState().SuspendPending);
    EXPECT_FALSE(RemoteHubState().LoggingSuspended);
    RemoteLibState().RemoteLibEnabled = true;
    LoadRemoteDLLWrapper();
    // Creating the interface turns the note into a real suspension and clears it, so it cannot
    // take effect twice.
    EXPECT_TRUE(RemoteHubState().LoggingSuspended);
    EXPECT_FALSE(RemoteHubState().SuspendPending);
    // Sending the waiting session event ends the suspension.
    SendPendingRemoteSessionEvent();
    EXPECT_FALSE(RemoteHubState().LoggingSuspended);
}

} // namespace

} // namespace zx::test_RemoteLibLoadingTest
