// The recorder link wired as the program is: OSC messages built byte for byte, what reaches the
// command-bridge library (our stand-in) for each console command of section 4072, the markers
// of recalled snapshots, and nothing without a recorder connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "external/ProtocolLists.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "macros/MurrenIntegration.h"
#include "macros/OSCMessageBuilder.h"
#include "snapshots/SnapshotData.h"
#include "tests/TestHex.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/macros/MacroTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_MurrenIntegrationTest {

namespace {

// Copies the message, a string that may hold zero bytes, into the byte vector ToHex takes, so that
// built and expected messages are printed in one format before they are compared.
std::string HexOf(const std::string& Bytes) {
    return ToHex(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
}

// A message is the address, a tag text that starts with a comma, then the arguments. Each text
// ends in at least one zero and is filled up to a multiple of four: "/a" takes two zeros. The tag
// text is there even without arguments, as a lone comma and three zeros.
TEST(OSCMessageBuilder, PadsEachPartToFourBytesAndWritesNumbersMostSignificantFirst) {
    struct tCase {
        const char* Name;
        std::function<std::string()> Build;
        const char* Hex;
    };
    const tCase cases[] = {
        {"two-character address, no argument",
         [] { return tOSCMessageBuilder("/a").Finalise(); }, "2f 61 00 00 2c 00 00 00"},
        {"integer 1",
         [] {
             tOSCMessageBuilder b("/a");
             b.Append(1);
             return b.Finalise();
         },
         "2f 61 00 00 2c 69 00 00 00 00 00 01"},
        {"integer -1",
         [] {
             // A negative integer goes out in two's complement, so -1 is four ff bytes.
             tOSCMessageBuilder b("/a");
             b.Append(-1);
             return b.Finalise();
         },
         "2f 61 00 00 2c 69 00 00 ff ff ff ff"},
        // A text a multiple of four long still gets its terminator: four zero bytes.
        {"four-character text",
         [] {
             tOSCMessageBuilder b("/a");
             b.Append("abcd");
             return b.Finalise();
         },
         "2f 61 00 00 2c 73 00 00 61 62 63 64 00 00 00 00"},
        // Address of 4: 8 bytes; tags ",si" (3): 4 bytes; "x" 4 bytes; 2 as 4 bytes.
        {"text then integer, address a multiple of four",
         [] {
             tOSCMessageBuilder b("/abc");
             b.Append("x");
             b.Append(2);
             return b.Finalise();
         },
         "2f 61 62 63 00 00 00 00 2c 73 69 00 78 00 00 00 00 00 00 02"},
    };
    // The expected text goes through Hex and back through ToHex, so its spacing in the table has
    // no bearing on the result.
    for (const tCase& c : cases) EXPECT_EQ(HexOf(c.Build()), ToHex(Hex(c.Hex))) << c.Name;
}

class MurrenIntegration : public macrotest::MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        WireProgram();
        const tConsoleRec rec = treetest::SmallRec();
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
    }
    // Connection 0 a plain OSC device, 1 the recorder.
    static void AddRecorder() {
        // The recorder is added second on purpose: its index 1 is what Sent() expects, so a
        // message that went to the plain device at index 0 would fail the comparison.
        tConnectionList& list = OSCConnectionsList();
        AddConnection(list);
        AddConnection(list)->Flags = 1u << cfMurren;
    }
    // Reading the log also empties it, so each call returns only what was sent since the previous
    // one. A test that needs the same text twice must keep it in a variable, as the channel info
    // test does.
    std::string Calls() {
        std::string c = StandIns.Calls("CueRelay");
        StandIns.Clear("CueRelay");
        return c;
    }
    // Builds the log line expected for one message: connection index, byte count, bytes. The
    // rewind message has 8 bytes of address, 4 of tags and 4 of integer, so its line starts
    // "SendOSCToConnection 1 16".
    static std::string Sent(const char* Text) {
        const std::vector<uint8_t> bytes = ::Hex(Text);
        return "SendOSCToConnection 1 " + std::to_string(bytes.size()) + " " + ToHex(bytes) + "\n";
    }
    // Belongs to the fixture, which GoogleTest creates anew for each test.
    externaltest::tStandIns StandIns;
};

// ToHex of the stand-in's unspaced bytes.
std::string Compact(std::string Text) {
    // Removes the spaces between the fields as well, so both sides of a comparison must pass
    // through here. Line ends stay, which keeps one logged call apart from the next.
    std::erase(Text, ' ');
    return Text;
}

// The whole log is compared after each command, so an extra message fails a case just as a missing
// one does. The longest address, "/rec_enable_toggle", has 18 characters and is filled up to 20.
TEST_F(MurrenIntegration, TransportAndMarkerCommandsReachTheRecordersConnectionAsBytes) {
    AddRecorder();
    struct tCase {
        const char* Name;
        uint16_t SubID;
        const char* Text;   // a text command when set
        const char* Hex;    // the message; empty: nothing sent
    };
    const tCase cases[] = {
        // "/transport_play" and its zero (16), ",i" and two zeros, then 1.
        {"play", 1, nullptr,
         "2f 74 72 61 6e 73 70 6f 72 74 5f 70 6c 61 79 00 2c 69 00 00 00 00 00 01"},
        {"stop", 2, nullptr,
         "2f 74 72 61 6e 73 70 6f 72 74 5f 73 74 6f 70 00 2c 69 00 00 00 00 00 01"},
        {"rewind", 3, nullptr, "2f 72 65 77 69 6e 64 00 2c 69 00 00 00 00 00 01"},
        {"forward", 4, nullptr, "2f 66 66 77 64 00 00 00 2c 69 00 00 00 00 00 01"},
        {"return to start", 5, nullptr, "2f 67 6f 74 6f 5f 73 74 61 72 74 00 2c 69 00 00 00 00 00 01"},
        {"record arm", 6, nullptr,
         "2f 72 65 63 5f 65 6e 61 62 6c 65 5f 74 6f 67 67 6c 65 00 00 2c 69 00 00 00 00 00 01"},
        {"add marker", 7, nullptr, "2f 61 64 64 5f 6d 61 72 6b 65 72 00 2c 69 00 00 00 00 00 01"},
        {"locate marker", mrcLocateMarker, "Verse",
         "2f 6d 61 72 6b 65 72 00 2c 73 00 00 56 65 72 73 65 00 00 00"},
        {"locate an empty marker", mrcLocateMarker, "", ""},
    };
    for (const tCase& c : cases) {
        // A null Text selects the plain command, while an empty one still goes through
        // ExecuteText, which the last case depends on. The plain commands are given -1, yet their
        // messages carry the integer 1.
        if (c.Text) CommandList().ExecuteText(MurrenCommandSection, c.SubID, 0, c.Text, false);
        else CommandList().Execute(MurrenCommandSection, c.SubID, 0, -1, false);
        // An empty Hex has to become an empty log here, because Sent("") would expect a call with
        // zero bytes.
        EXPECT_EQ(Compact(Calls()), Compact(*c.Hex ? Sent(c.Hex) : "")) << c.Name;
    }
}

// The last argument is true here, unlike in the other tests, and that is what makes a command
// local. Four commands are given and two echoes expected: the empty marker and the channel info
// leave none.
TEST_F(MurrenIntegration, LocalCommandsAreEchoedToTheNetworkAndAnEmptyMarkerIsNot) {
    AddRecorder();
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> echoes;
    // Both handlers write to one list, so the final comparison also checks the order of plain and
    // text commands.
    links.OnNetBroadcastCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) {
        echoes.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                         std::to_string(Value));
    };
    links.OnNetBroadcastCommandText = [&](uint16_t Section, uint16_t SubID, int32_t Index, const std::string& Text) {
        echoes.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                         Text);
    };
    CommandList().Execute(MurrenCommandSection, 1, 0, -1, true);
    CommandList().ExecuteText(MurrenCommandSection, mrcLocateMarker, 0, "", true);
    CommandList().ExecuteText(MurrenCommandSection, mrcLocateMarker, 0, "Bridge", true);
    // The channel info answers the recorder only.
    CommandList().Execute(MurrenCommandSection, mrcChannelInfo, 0, 1, true);
    EXPECT_EQ(echoes, (std::vector<std::string>{"4072/1 0 -1", "4072/8 0 Bridge"}));
}

TEST_F(MurrenIntegration, ChannelInfoNamesEveryInputWithItsWidthInGroupOrder) {
    AddRecorder();
    tChannel* first = Console()->FindChannel(ctInputs, 1);
    tChannel* second = Console()->FindChannel(ctInputs, 2);
    ASSERT_TRUE(first && second);
    first->DataRec.Title = "Kick";
    const int32_t inputs = Console()->FindGroup(ctInputs)->Count();
    CommandList().Execute(MurrenCommandSection, mrcChannelInfo, 0, 1, false);
    const std::string calls = Calls();
    // Each logged call ends in a line end and its bytes are printed as hex, so counting line ends
    // counts messages: one for each input of the group.
    EXPECT_EQ(static_cast<int32_t>(std::count(calls.begin(), calls.end(), '\n')), inputs);
    // "/strip/name/1" (16 with its zeros), ",si" (4), "Kick" (8), the width.
    const std::string kick = Compact(Sent("2f 73 74 72 69 70 2f 6e 61 6d 65 2f 31 00 00 00 2c 73 69 00"
                                          "4b 69 63 6b 00 00 00 00 00 00 00 01"));
    // The expected text includes its line end, so the first message must match in full and not
    // just begin alike.
    EXPECT_EQ(Compact(calls).substr(0, kick.size()), kick);
    // The 32 is the character "2", and the 00 after it ends the address, so "/strip/name/20" would
    // not match. The log has its bytes unspaced already and needs no Compact.
    EXPECT_NE(calls.find("2f73747269702f6e616d652f3200"), std::string::npos) << calls;
}

TEST_F(MurrenIntegration, WithoutARecorderNothingIsSentButTheMarkerOptionStillChanges) {
    // A plain OSC device only.
    AddConnection(OSCConnectionsList());
    int heard = 0;
    // The subscription is kept in a variable so that it lasts until the end of the test.
    const tSubscription s = MurrenMarkersChanged().Subscribe([&] { ++heard; });
    CommandList().Execute(MurrenCommandSection, 1, 0, -1, false);
    CommandList().Execute(MurrenCommandSection, mrcChannelInfo, 0, 1, false);
    EXPECT_EQ(Calls(), "");
    // The steps below depend on the option being off at the start, since two of them toggle it.
    ASSERT_FALSE(MurrenSendSnapshotMarkers());
    struct tStep {
        int32_t Value;
        bool On;
    };
    // -1 toggles, 1 switches on, anything else off.
    for (const tStep& step : {tStep{1, true}, tStep{0, false}, tStep{-1, true}, tStep{-1, false}, tStep{1, true},
                              tStep{7, false}}) {
        MurrenSnapshotMarkersCommand(0, step.Value, false);
        EXPECT_EQ(MurrenSendSnapshotMarkers(), step.On) << step.Value;
    }
    // The option goes on, off, on, off, on, off, so each of the six steps is a real change and is
    // heard once. Setting the value it already has is not covered here.
    EXPECT_EQ(heard, 6);
    EXPECT_EQ(Calls(), "");
}

TEST_F(MurrenIntegration, ARecalledSnapshotLeavesAMarkerWhileTheOptionIsOn) {
    AddRecorder();
    // The list is replaced before the reference is taken, so that the reference names the list in
    // use.
    ReplaceSnapshotList(nullptr);
    tSnapshotList& list = SnapshotList();
    // Snapshot numbers count hundredths: 100 appears in the marker as "1.00" and 250 as "2.50".
    for (const int32_t number : {100, 250}) {
        auto s = tConsoleSnapshot::Create(&list, nullptr, number, false, false, false, false);
        s->Name = number == 100 ? "Intro" : "Song";
        list.Add(std::move(s));
    }
    // A group number other than 0 is what puts the "+" before the second snapshot's marker.
    list.Snapshot(1)->GroupNumber = 3;
    // RecallSnapshot takes the position in the list, from 0, and not the snapshot's number.
    list.RecallSnapshot(0);
    EXPECT_EQ(Calls(), "") << "option off";
    MurrenSnapshotMarkersCommand(0, 1, false);
    list.RecallSnapshot(0);
    // "/snapshot" (12), ",s" (4), "1.00 Intro" (12).
    EXPECT_EQ(Compact(Calls()), Compact(Sent("2f 73 6e 61 70 73 68 6f 74 00 00 00 2c 73 00 00"
                                             "31 2e 30 30 20 49 6e 74 72 6f 00 00")));
    // A grouped one begins with "+": "+2.50 Song" (12).
    list.RecallSnapshot(1);
    EXPECT_EQ(Compact(Calls()), Compact(Sent("2f 73 6e 61 70 73 68 6f 74 00 00 00 2c 73 00 00"
                                             "2b 32 2e 35 30 20 53 6f 6e 67 00 00")));
}

TEST_F(MurrenIntegration, TheRecordersRequestForNamesIsStoredAsABridgeCommand) {
    RegisterMurrenBridgeCommands();
    // Control record: sub-ID 10 (2 bytes), 0, 4072 (2 bytes); group 212; flags 256.
    EXPECT_EQ(Calls(), "StoreBridgeCommand 0a 00 00 e8 0f 212 0 0 0 0 0 256 0 \"/request_names\" \"\"\n");
}

TEST_F(MurrenIntegration, TheCommandsAreRegisteredAsTheRecorderOffersThem) {
    struct tRow {
        uint16_t SubID;
        const char* Description;
        bool Hidden;
        uint8_t DataType;
        int32_t Min, Max;
    };
    // The range -1 to -1 of the transport commands matches the -1 the other tests pass when they
    // execute them.
    const tRow rows[] = {{1, "Play", false, 4, -1, -1},          {2, "Stop", false, 4, -1, -1},
                         {3, "Rewind", false, 4, -1, -1},        {4, "Forward", false, 4, -1, -1},
                         {5, "Return to Start", false, 4, -1, -1}, {6, "Record Arm", false, 4, -1, -1},
                         {7, "Add Marker", false, 4, -1, -1},    {8, "Locate Marker", false, 4, 0, 0},
                         {10, "Send Channel Info", true, 0, 0, 1}, {1000, "Send Snapshot Markers", false, 0, 0, 1}};
    for (const tRow& r : rows) {
        const tCommandRec* c = CommandList().Find(MurrenCommandSection, r.SubID);
        // The pointer is read right below, so a missing command has to end the test here.
        ASSERT_NE(c, nullptr) << r.SubID;
        EXPECT_EQ(c->Description.str(), r.Description);
        EXPECT_EQ(c->MacroGroup, MurrenMacroGroup);
        EXPECT_EQ(c->MacroHidden, r.Hidden) << r.SubID;
        EXPECT_EQ(c->DataType, r.DataType) << r.SubID;
        // Limits are compared for sub-IDs below 8 and for data type 0. That leaves out Locate
        // Marker, which takes a text, so the zeros in its row are not checked.
        if (r.DataType == 0 || r.SubID < 8) {
            EXPECT_EQ(c->MinValue, r.Min) << r.SubID;
            EXPECT_EQ(c->MaxValue, r.Max) << r.SubID;
        }
    }
}

} // namespace

} // namespace zx::test_MurrenIntegrationTest
