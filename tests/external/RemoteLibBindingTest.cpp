// The remote library bound late from the program folder: every entry of the stand-in bound, the
// interface created with the four callback tables, the calls recorded with their records as
// bytes, the callbacks called back (also from the library's own thread), and the hub's log.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "external/CorvexRemoteLib.h"
#include "external/RemoteDLLHub.h"
#include "tests/MessageLines.h"
#include "tests/external/RemoteStandInSupport.h"

namespace zx::test_RemoteLibBindingTest {

namespace {

using externaltest::tRemoteStandIn;

// Expands the library's entry list with a macro that uses just the name and swallows the rest of
// each item. The vector therefore follows the list's order, and the index printed by a failing
// check is the entry's position in that list.
std::vector<void*> Entries(const tCorvexRemoteLib& t) {
    std::vector<void*> e;
#define ZX_TEST_ENTRY(Name, ...) e.push_back(reinterpret_cast<void*>(t.Name));
    ZX_CORVEX_REMOTE_ENTRIES(ZX_TEST_ENTRY)
#undef ZX_TEST_ENTRY
    return e;
}

TEST(RemoteLibBinding, TheStandInIsBoundEntryByEntryAndGivenTheTables) {
    tRemoteStandIn standIn;
    ASSERT_TRUE(standIn.Load());
    const tCorvexRemoteLib& t = CorvexRemoteLib();
    const std::vector<void*> entries = Entries(t);
    // Stops the test if the count constant and the list disagree, so an entry added to one without
    // the other shows here.
    ASSERT_EQ(entries.size(), static_cast<size_t>(CorvexRemoteEntryCount));
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_NE(entries[i], nullptr) << i;
    EXPECT_EQ(t.Interface, 7001);
    EXPECT_TRUE(RemoteLibState().RemoteLibBound);
    EXPECT_TRUE(RemoteInterfaceUsable());
    ASSERT_NE(RemoteCallbackTables(), nullptr);
    // The whole record is compared, so an extra call fails as well as a missing one. The version
    // is asked before the interface is created.
    EXPECT_EQ(standIn.Calls(), "GetBindingVersion\nCreateRemoteInterface tables\n");
}

TEST(RemoteLibBinding, NothingIsBoundWithoutTheLibraryBesideTheProgram) {
    tRemoteStandIn none(false);
    EXPECT_FALSE(CorvexRemoteLibPresent());
    // -1 means that no library answered. A negative version from a library that is there is passed
    // on as it is, so callers compare with the expected number rather than test the sign.
    EXPECT_EQ(GetRemoteBindingVersion(), -1);
    EXPECT_FALSE(none.Load());
    // After a failed load the table must hold null throughout, since a half-filled table would let
    // a caller reach some entries and crash on others.
    for (void* e : Entries(CorvexRemoteLib())) EXPECT_EQ(e, nullptr);
    EXPECT_FALSE(RemoteInterfaceUsable());
}

TEST(RemoteLibBinding, CallsAreRecordedWithTheirRecordsAsBytes) {
    tRemoteStandIn standIn;
    ASSERT_TRUE(standIn.Load());
    // Drops the calls made by Load, so the record compared below starts with SendControllerFloat.
    standIn.Clear();
    tCorvexRemoteLib& t = CorvexRemoteLib();
    // Type and number are 16 bits each, low byte first: 5 gives 05 00, and 30003 is 0x7533, which
    // gives 33 75.
    const tRemoteChannelRef aux{5, 30003};
    // The bytes run from the last argument to the first: 16, 4, 2, 0, 0 is recorded as 10 04 02 00
    // 00.
    const tRemoteControlID ctl = MakeControlID(0, 0, 2, 4, 16);
    // Two 32-bit words, low byte first: 17 * 256 is 0x1100 and gives 00 11 00 00, while 28 * 65536
    // + 5 is 0x001C0005 and gives 05 00 1c 00.
    const tRemoteSocketRoute route{17 * 256, 28 * 65536 + 5};
    const uint8_t strip[3] = {1, 2, 3};
    // Recorded as whole words, so the hex digits read as in the source and not in memory order.
    const uint32_t block[2] = {0x01020304, 0xA0B0C0D0};
    t.SendControllerFloat(t.Interface, &aux, &ctl, 0.5f, -1);
    t.AddMeterMapping(t.Interface, &aux, &ctl, &route, 5, 12);
    t.StripSelectionChange(t.Interface, strip, 4);
    // The 4 is the text's length. The text passed is longer, so the recorded "Vox!" proves that
    // reading stops at the count and not at the terminating zero.
    t.SendStringCommand(t.Interface, 438, 3, 1, 4, "Vox!ignored");
    t.ReceiveMeterDataBlock(t.Interface, block, 2);
    // The surface gets a handle of its own, 100 here, and the two calls after it take that handle
    // in place of the interface's 7001.
    const tRemoteHandle surface = t.CreateRemoteSurface(3, 5);
    t.AddRemoteLayerBank(surface, 1, 0xFF5A5A5A, 0, -1);
    t.AddRemoteBankIDToVector(surface, 1, 2, 3, 4);
    EXPECT_EQ(standIn.Calls(),
              "SendControllerFloat 7001 ref[05 00 33 75] ctl[10 04 02 00 00] 0.5 -1\n"
              "AddMeterMapping 7001 ref[05 00 33 75] ctl[10 04 02 00 00] route[00 11 00 00 05 00 1c 00] 5 12\n"
              "StripSelectionChange 7001 strip[01 02 03] 4\n"
              "SendStringCommand 7001 438 3 1 4 \"Vox!\"\n"
              "ReceiveMeterDataBlock 7001 2 [01020304 a0b0c0d0]\n"
              "CreateRemoteSurface 3 5 -> 100\n"
              "AddRemoteLayerBank 100 1 0xFF5A5A5A 0 -1\n"
              "AddRemoteBankIDToVector 100 1 2 3 4\n");
}

// Tables of the test's own, so that the stand-in's calling is seen apart from the console's answers.
struct tHeard {
    std::vector<std::string> Lines;
    std::thread::id Thread;
};
// The callbacks below capture nothing, so they find their record through this one static object.
tHeard& Heard() {
    static tHeard h;
    return h;
}

TEST(RemoteLibBinding, TheStandInCallsTheTablesItWasGiven) {
    tRemoteStandIn standIn;
    ASSERT_TRUE(standIn.Load());
    // The record is static and outlives a test run, so lines left by a repeated run would spoil
    // the comparison at the end.
    Heard() = tHeard{};
    // The library is given pointers into these tables, so they are static and stay valid after the
    // test body ends.
    static tRemoteCallbackTables tables;
    // A static initialiser runs once per process, so the tables are emptied by assignment. Entries
    // not filled below stay empty, which the "absent" answer further down relies on.
    tables = tRemoteCallbackTables{};
    tables.Commands.ExecuteCommand = [](int32_t ID, int32_t Sub, int32_t Index, int32_t Value) {
        Heard().Lines.push_back("exec " + std::to_string(ID) + ":" + std::to_string(Sub) + " " +
                                std::to_string(Index) + " " + std::to_string(Value));
        Heard().Thread = std::this_thread::get_id();
    };
    // The answer goes out through the pointer, and the return value is separate. With 5:30003 and
    // 1:4 the type is 5 and the number 4 + 1 = 5, hence 05 00 05 00.
    tables.Commands.AuxSendTarget = [](tRemoteRef First, tRemoteRef Second, tRemoteChannelRef* Out) -> int32_t {
        *Out = {First->Type, static_cast<uint16_t>(Second->Number + 1)};
        return -1;
    };
    // The two answers show that the control reaches the callback intact, and that minus infinity
    // survives the way back as "-inf".
    tables.Commands.GetControllerValue = [](tRemoteRef, tRemoteCtl Ctl) -> float {
        return Ctl->Module == 12 ? 0.25f : -std::numeric_limits<float>::infinity();
    };
    // Changes the caller's record in place. Module 14 becomes 1 and number 3 becomes 7, while
    // parameter 254 (fe) and type 28 (1c) come back untouched.
    tables.Sockets.RouteVector = [](tRemoteSocketRecord* Request) -> tRemoteHandle {
        Request->Module = 1;
        Request->Number = 7;
        return 55;
    };
    tables.Surfaces.BankSwitch = [](int32_t S, int32_t L, int32_t B) {
        Heard().Lines.push_back("bank " + std::to_string(S) + " " + std::to_string(L) + " " + std::to_string(B));
    };
    tCorvexRemoteLib& t = CorvexRemoteLib();
    // Creates the interface a second time, directly through the bound entry, so that these tables
    // take the place of the ones Load handed over.
    t.CreateRemoteInterface(&tables.Commands, &tables.Surfaces, &tables.Sockets, &tables.Video);

    EXPECT_EQ(standIn.Callback(0, 3, "1700|17|65536|2"), "done");
    EXPECT_EQ(Heard().Thread, std::this_thread::get_id());
    EXPECT_EQ(standIn.Callback(0, 16, "5:30003|1:4"), "-1 out[05 00 05 00]");
    EXPECT_EQ(standIn.Callback(0, 0, "1:1|33:12:0:0:0"), "0.25");
    EXPECT_EQ(standIn.Callback(0, 0, "1:1|33:1:0:0:0"), "-inf");
    EXPECT_EQ(standIn.Callback(2, 0, "0:14:254:3:28"), "55 sock[00 01 fe 00 07 00 1c 00]");
    EXPECT_EQ(standIn.Callback(1, 2, "0|1|2"), "done");
    EXPECT_EQ(standIn.Callback(0, 9, "1"), "absent");
    // Tables are numbered 0 to 3, so 4 is the first number out of range.
    EXPECT_EQ(standIn.Callback(4, 0), "no such table");

    // JoinCallback has to return before Heard is read again, because until then the other thread
    // may still be writing to it.
    standIn.CallbackOnThread(0, 3, "2800|5|1|-1");
    EXPECT_EQ(standIn.JoinCallback(), "done");
    EXPECT_NE(Heard().Thread, std::this_thread::get_id());
    // Just the command and bank callbacks add lines. The one from the other thread comes last, as
    // it was started after the rest had returned.
    EXPECT_EQ(Heard().Lines, (std::vector<std::string>{"exec 1700:17 65536 2", "bank 0 1 2", "exec 2800:5 1 -1"}));
}

// ---- The hub's log ----

class tView : public tRemoteHubView {
public:
    bool Visible = true;
    std::vector<std::string> Shown;
    bool HubVisible() const override { return Visible; }
    void AddLogLine(const tRemoteLogLine& L) override { Shown.push_back(L.Source + " " + RemoteLogLevelName(L.Level) + " " + L.Text); }
    void HubStateChanged() override {}
};

TEST(RemoteHubLog, WithoutAWindowLinesGoToTheMessageProcedure) {
    testsupport::tMessageLines messages;
    std::vector<std::string> heard;
    tSubscription s = RemoteLogLines().Subscribe([&](const tRemoteLogLine& L) { heard.push_back(L.Text); });
    // Relies on no hub view being set at this point, which is why the next test takes its own view
    // away again at its end.
    RemoteHubLog(RemoteLogError, "Remote DLL not found in application directory, stopping...");
    // The message procedure gets the text with "RDLL: " in front, while subscribers get it bare.
    EXPECT_EQ(messages.Lines, (std::vector<std::string>{"RDLL: Remote DLL not found in application directory, stopping..."}));
    EXPECT_EQ(heard, (std::vector<std::string>{"Remote DLL not found in application directory, stopping..."}));
}

TEST(RemoteHubLog, TheHubsFiltersDecideWhatIsShown) {
    tView view;
    SetRemoteHubView(&view);
    tRemoteHubState& s = RemoteHubState();
    struct tCase {
        const char* What;
        void (*Set)(tRemoteHubState&, tView&);
        // The lowest level is inclusive: with LogLevel 2 a line of level 1 is dropped and one of
        // level 2 is shown.
        int32_t Level;
        // Update lines are known by their wording, not their level. "Remote library loaded" is
        // shown at level 1, yet "Received controller 1" at the same level needs LogUpdates.
        const char* Text;
        bool Shown;
    } cases[] = {
        {"plain", [](tRemoteHubState&, tView&) {}, 1, "Remote library loaded", true},
        {"below the lowest level", [](tRemoteHubState& h, tView&) { h.LogLevel = 2; }, 1, "Debug line", false},
        {"at the lowest level", [](tRemoteHubState& h, tView&) { h.LogLevel = 2; }, 2, "Info line", true},
        {"remote logging off", [](tRemoteHubState& h, tView&) { h.RemoteLogging = false; }, 4, "Error line", false},
        {"hub hidden", [](tRemoteHubState&, tView& v) { v.Visible = false; }, 4, "Error line", false},
        {"suspended", [](tRemoteHubState& h, tView&) { h.LoggingSuspended = true; }, 4, "During build", false},
        {"suspended, overridden",
         [](tRemoteHubState& h, tView&) {
             // Both flags are set because the override has to win while the suspension still
             // stands.
             h.LoggingSuspended = true;
             h.LogOverride = true;
         },
         4, "During build", true},
        {"update line without Log updates", [](tRemoteHubState&, tView&) {}, 1, "Received controller 1", false},
        {"update line inside", [](tRemoteHubState&, tView&) {}, 1, "12 controller changes in 3ms", false},
        {"update line with Log updates", [](tRemoteHubState& h, tView&) { h.LogUpdates = true; }, 1,
         "Received controller 1", true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        // s refers to the live hub state, so assigning a fresh one undoes what the previous case
        // changed.
        s = tRemoteHubState{};
        view.Visible = true;
        view.Shown.clear();
        c.Set(s, view);
        testsupport::tMessageLines messages;
        RemoteLog(c.Text, c.Level, "App");
        EXPECT_EQ(view.Shown.size(), c.Shown ? 1u : 0u);
        // Once a view is set, a line it does not show must not turn up in the message procedure
        // instead, not even with the hub hidden.
        EXPECT_TRUE(messages.Lines.empty());
    }
    s = tRemoteHubState{};
    view.Shown.clear();
    RemoteLog("library says hello", 3, "DLL");
    EXPECT_EQ(view.Shown, (std::vector<std::string>{"DLL WARN library says hello"}));
    // The view is a local object, so the hub must let go of its pointer before the test returns.
    SetRemoteHubView(nullptr);
}

} // namespace

} // namespace zx::test_RemoteLibBindingTest
