// What the console describes to the remote library, as the stand-in records the calls with
// their records as bytes: channel lists of each kind, member lookups, bank strips, socket
// details, surfaces with their layers, banks and meter bridge, the consoles and their status,
// presets, adapters, a wireless receiver and the video routing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "external/CorvexRemoteLib.h"
#include "external/NetAdapters.h"
#include "external/RemoteDescriptionCalls.h"
#include "external/RemoteDescriptions.h"
#include "external/RemoteVideo.h"
#include "external/ZurozuReceivers.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "external/RemoteDLLHub.h"
#include "foundation/Listeners.h"
#include "foundation/Upward.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "links/NetMessages.h"
#include "modules/VideoLinkModule.h"
#include "snapshots/Presets.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/ScreenSwitching.h"
#include "tests/TestHex.h"
#include "tests/external/RemoteStandInSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_RemoteDescriptionsTest {

using namespace zx::mainunittest;

namespace {

// The library's handles (from 100) as h1, h2, ... in the order they were made.
std::string Handles(const std::string& Calls) {
    // Keyed by the number's text. emplace leaves an existing key alone, so a number that turns up
    // twice after "->" keeps its first name and the next new one still gets the following index:
    // 104, 107, 104 gives h1 for 104 and h2 for 107.
    std::map<std::string, std::string> names;
    const std::regex made("-> ([0-9]+)");
    for (auto it = std::sregex_iterator(Calls.begin(), Calls.end(), made); it != std::sregex_iterator(); ++it)
        names.emplace((*it)[1].str(), std::string("h").append(std::to_string(names.size() + 1)));
    std::string out = Calls;
    // The \b on both sides limits the replacement to whole numbers, so handle 100 leaves the 1000
    // of a master bank alone. A name already put in is not hit again, because the digit in "h1"
    // follows a letter and has no word boundary before it. Numbers that a test passes in itself,
    // such as 500 or 900, never follow "->" and so stay readable in the expected text.
    for (const auto& [number, name] : names)
        out = std::regex_replace(out, std::regex("\\b" + number + "\\b"), name);
    return out;
}

// Only the lines that start with one of the names.
std::string Lines(const std::string& Calls, const std::vector<std::string>& Names) {
    std::string out, line;
    // Lines are cut by hand at '\n'. Text after the last newline would be dropped, so a record has
    // to end with one for its last call to be seen.
    for (char c : Calls) {
        if (c != '\n') {
            line += c;
            continue;
        }
        // The comparison includes the space after the name, so "AddIODevice" does not also pick up
        // "AddIODeviceCard". The second test takes a call without arguments. The break keeps a
        // line from being copied twice when two of the names fit it, and the result stays in call
        // order, whatever the order of Names.
        for (const std::string& n : Names)
            if (line.compare(0, n.size() + 1, n + " ") == 0 || line == n) {
                out += line + "\n";
                break;
            }
        line.clear();
    }
    return out;
}

// The windows' answers as a test sets them.
class tDescriptionWindows : public tRemoteDescriptionCalls {
public:
    bool Unfold = false;
    bool TouchDisabled = false;
    int32_t Active = -1;
    // Strips are numbered from 1 to 12, hence 13 places with index 0 unused. A strip left null
    // stands for one without a channel.
    std::array<tChannel*, 13> Strips{};
    tRemoteAuxSendsView Aux;
    std::array<uint8_t, RemoteStatusRows> Items{};
    // Keyed by item and console, where console 0 is the local one and the peers follow from 1.
    std::map<std::pair<int32_t, int32_t>, uint8_t> Values;

    tRemoteAuxSendsView AuxSendsView(int32_t) override { return Aux; }
    bool UnfoldShown(int32_t) override { return Unfold; }
    // The surface number is ignored, so the same strips are answered for whichever surface is
    // being built. The range check comes before the index, so a strip outside 1 to 12 gives null
    // instead of reading past the array.
    tChannel* SurfaceStripChannel(int32_t, int32_t Strip) override {
        return Strip >= 1 && Strip <= 12 ? Strips[static_cast<size_t>(Strip)] : nullptr;
    }
    int32_t ActiveStrip(int32_t) override { return Active; }
    bool TouchSurfacesDisabled() override { return TouchDisabled; }
    std::array<uint8_t, RemoteStatusRows> StatusItems() override { return Items; }
    // A pair that was not set reads as 0. The console test relies on this for item 9 of its second
    // peer.
    uint8_t StatusValue(int32_t Item, int32_t Console) override {
        const auto it = Values.find({Item, Console});
        return it == Values.end() ? 0 : it->second;
    }
};

// Base fixture: a loaded session with a two-member multi, and a StandIn that records the library
// calls. Tests compare the recorded text, so they call Clear before each step whose calls they
// want to see alone.
class RemoteDescriptions : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        tConsoleRec r = treetest::SmallRec({12, 4});
        // The session needs multi groups for ID 0x1200 to exist; the ASSERT on Multi below stops
        // the set-up if it does not.
        r.nMultiGroups = 2;
        MakeForm().LoadSession(WriteSession("remote.ses", 14, r));
        ASSERT_NE(Console(), nullptr);
        Multi = Console()->FindChannelID(0x1200);
        ASSERT_NE(Multi, nullptr);
        // Inputs 1 and 2 become members at positions 0 and 1. With OnTopIndex 1, which counts from
        // 0, the member on top is input 2, and that is the number RemoteMultiTopMember is expected
        // to return.
        JoinMultiChannel(*Channel(ctInputs, 1), 0x1200, 0);
        JoinMultiChannel(*Channel(ctInputs, 2), 0x1200, 1);
        Multi->DataRec.OnTopIndex = 1;
        // Loaded after the session, then cleared, so that a test starts with an empty record and
        // the first handle it makes becomes h1.
        StandIn = std::make_unique<externaltest::tRemoteStandIn>();
        ASSERT_TRUE(StandIn->Load());
        StandIn->Clear();
    }
    void TearDown() override {
        // Let go before the form and its session are torn down, the reverse of the order in SetUp.
        StandIn.reset();
        MainFormFixture::TearDown();
    }
    static tChannel* Channel(uint8_t Type, uint16_t Number) {
        tChannel* ch = Console()->FindChannel(Type, Number);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one. The type is cast to int because a uint8_t would
        // be printed as a character.
        EXPECT_NE(ch, nullptr) << int(Type) << "/" << Number;
        return ch;
    }
    // Gives the record with its handles renamed. Tests that pass a fixed number as the handle read
    // StandIn->Calls() directly instead.
    std::string Calls() { return Handles(StandIn->Calls()); }

    tChannel* Multi = nullptr;
    std::unique_ptr<externaltest::tRemoteStandIn> StandIn;
};

// A reference is four bytes, the type and then the number, each 16 bits with the low byte first:
// ref[10 00 02 00] is type 16, number 2. The create call carries the count in advance, and the
// expected texts check that as many references follow it.
TEST_F(RemoteDescriptions, ChannelListsOfEachKindGoAsPlainReferences) {
    // Auxes 5 and 6 and groups 5 and 6 are stereo; the busses of aux 5 and 6 are 1 and 2, of
    // group 5 and 6 are 3 and 4.
    ASSERT_EQ(Channel(ctGroupOutputs, 5)->DataRec.StereoMode, 2);
    // Build is a function rather than a ready result, so that the calls are made inside the loop,
    // after the record has been cleared.
    struct tCase {
        const char* Kind;
        std::function<int32_t()> Build;
        const char* Expected;
    };
    const std::string add = "AddRemoteChannelToChannelVector h1 ref[";
    const tCase cases[] = {
        {"the auxes", [] { return BuildRemoteChannelVector(2); },
         "CreateRemoteChannelVector 6 -> h1\n"
         "AddRemoteChannelToChannelVector h1 ref[05 00 01 00]\nAddRemoteChannelToChannelVector h1 ref[05 00 02 00]\n"
         "AddRemoteChannelToChannelVector h1 ref[05 00 03 00]\nAddRemoteChannelToChannelVector h1 ref[05 00 04 00]\n"
         "AddRemoteChannelToChannelVector h1 ref[05 00 05 00]\nAddRemoteChannelToChannelVector h1 ref[05 00 06 00]\n"},
        {"the matrixes", [] { return BuildRemoteChannelVector(7); },
         "CreateRemoteChannelVector 4 -> h1\n"
         "AddRemoteChannelToChannelVector h1 ref[10 00 01 00]\nAddRemoteChannelToChannelVector h1 ref[10 00 02 00]\n"
         "AddRemoteChannelToChannelVector h1 ref[10 00 03 00]\nAddRemoteChannelToChannelVector h1 ref[10 00 04 00]\n"},
        {"kind 11 names none", [] { return BuildRemoteChannelVector(11); }, "CreateRemoteChannelVector 0 -> h1\n"},
        {"the multi's members", [] { return BuildRemoteMultiMembers(1); },
         "CreateRemoteChannelVector 2 -> h1\n"
         "AddRemoteChannelToChannelVector h1 ref[01 00 01 00]\nAddRemoteChannelToChannelVector h1 ref[01 00 02 00]\n"},
        {"a missing multi", [] { return BuildRemoteMultiMembers(9); }, "CreateRemoteChannelVector 0 -> h1\n"},
        {"a stereo group: itself and its buss", [] { return BuildRemoteGroupMembers(5); },
         "CreateRemoteChannelVector 2 -> h1\n"
         "AddRemoteChannelToChannelVector h1 ref[06 00 05 00]\nAddRemoteChannelToChannelVector h1 ref[07 00 03 00]\n"},
        {"a mono group", [] { return BuildRemoteGroupMembers(2); },
         "CreateRemoteChannelVector 1 -> h1\nAddRemoteChannelToChannelVector h1 ref[06 00 02 00]\n"},
        {"a missing group", [] { return BuildRemoteGroupMembers(40); }, "CreateRemoteChannelVector 0 -> h1\n"},
        {"a missing control group", [] { return BuildRemoteControlGroupMembers(30); },
         "CreateRemoteChannelVector 0 -> h1\n"},
        {"nothing soloed", [] { return BuildRemoteSoloList(1); }, "CreateRemoteChannelVector 0 -> h1\n"},
        {"no third solo list", [] { return BuildRemoteSoloList(3); }, "CreateRemoteChannelVector 0 -> h1\n"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        StandIn->Clear();
        const int32_t h = c.Build();
        // An empty list is still a list: a missing multi, a missing group or an unknown kind gives
        // a valid handle created with count 0. Zero is what the builders return while the library
        // is not loaded.
        EXPECT_NE(h, 0);
        EXPECT_EQ(Calls(), c.Expected);
    }
    (void)add;
}

// Checks the announced count against two things: the count function, and the number of references
// really added, summed kind by kind.
TEST_F(RemoteDescriptions, TheAllKindListCountsAndWalksEveryKindButTheSecondGroupKind) {
    BuildRemoteChannelVector(0);
    const std::string calls = Calls();
    const int32_t count = RemoteKindChannelCount(0);
    EXPECT_EQ(calls.substr(0, calls.find('\n')), "CreateRemoteChannelVector " + std::to_string(count) + " -> h1");
    // Groups are walked once (kind 3, not again as kind 4); busses (type 7) are no kind of their own.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n') - 1,
              Console()->ChannelCount(1) + Console()->ChannelCount(2) + Console()->ChannelCount(3) +
                  Console()->ChannelCount(4) + 6 + 6 + Console()->ChannelCount(ctControlGroups) +
                  Console()->ChannelCount(ctSolo) + 4 + 2 + Console()->ChannelCount(ctTalkbackOutputs) +
                  Console()->ChannelCount(20) + Console()->ChannelCount(21) + Console()->ChannelCount(22) +
                  Console()->ChannelCount(23));
    // First and last position being equal means that group 1 is not listed a second time. The next
    // check looks for the start of a type 7 reference, whatever its number.
    EXPECT_EQ(calls.find("ref[06 00 01 00]"), calls.rfind("ref[06 00 01 00]"));
    EXPECT_EQ(calls.find("ref[07 00"), std::string::npos);
}

// A group number may come with 20000 added, and 20005 answers like 5. Group 5 has buss 3 as its
// second member, so position 1 gives 3 and position 2 lies past the end and gives -1. Group 3 is
// mono and has nothing at position 1, hence -1. For positions other than 1 and 2 the group's own
// number comes back without the 20000, so 20003 at position 3 gives 3.
TEST_F(RemoteDescriptions, MemberLookupsByPosition) {
    EXPECT_EQ(RemoteMultiTopMember(1), 2);
    EXPECT_EQ(RemoteMultiTopMember(9), -1);
    struct tCase {
        int32_t Number, Position, Member;
    };
    // Two members (a stereo group and its buss): positions 1 and 2 name members 1 and 2.
    for (const tCase& c : {tCase{5, 1, 3}, {20005, 1, 3}, {5, 2, -1}, {5, 3, 5}, {5, 0, 5}, {20003, 1, -1},
                           {20003, 3, 3}, {40, 1, -1}}) {
        SCOPED_TRACE(std::to_string(c.Number) + "/" + std::to_string(c.Position));
        EXPECT_EQ(RemoteGroupMember(c.Number, c.Position), c.Member);
    }
    // Nothing goes to the library for a lookup.
    EXPECT_EQ(StandIn->Calls(), "");
}

// The same channel can go differently to a bank strip and to a bridge strip, so each case holds
// both texts. Strips come in from 1 and go out from 0: strip 4 is sent as 3. The -1 passed as the
// fourth argument is sent on as it is.
TEST_F(RemoteDescriptions, BankStripsOfEachKind) {
    tChannel* stereoAux = Channel(ctAuxOutputs, 5);
    tChannel* monoAux = Channel(ctAuxOutputs, 1);
    tChannel* input = Channel(ctInputs, 3);
    tChannel* group = Channel(ctGroupOutputs, 5);
    // Items counts from 0, so index 2 is the third buss. The ASSERT pins its number to 3, on which
    // the expected references rest.
    tChannel* buss = Console()->FindGroup(ctBusses)->Items(2);
    ASSERT_EQ(buss->DataRec.nLogicalChannel, 3);
    struct tCase {
        const char* Kind;
        tChannel* Channel;
        // The channel on the strip to the right, used for the bridge only. A stereo aux keeps its
        // plain reference if the neighbour is the same aux or null. Beside another channel its
        // number goes with 30000 added: aux 5 becomes 30005, which is 0x7535 and reads as 35 75 in
        // the record.
        tChannel* Next;
        int32_t Strip;
        const char* Strip2;    // AddRemoteStrip
        const char* Bridge;    // AddRemoteBridgeStrip
    };
    // On the bridge a mono aux also gets 30000 added, so aux 1 goes as 0x7531. Buss 3 goes to a
    // bank strip as type 7, number 3, but to the bridge as type 6, number 20003, which is 0x4e23.
    // A missing channel makes no call at all, so its strip is simply left out.
    const tCase cases[] = {
        {"stereo aux, its neighbour another", stereoAux, monoAux, 4, "AddRemoteBankChannel 500 3 -1 2 ref[05 00 05 00]\n",
         "AddRemoteBankChannel 500 3 -1 0 ref[05 00 35 75]\n"},
        {"stereo aux on both strips", stereoAux, stereoAux, 4, "AddRemoteBankChannel 500 3 -1 2 ref[05 00 05 00]\n",
         "AddRemoteBankChannel 500 3 -1 1 ref[05 00 05 00]\n"},
        {"stereo aux on strip 11", stereoAux, nullptr, 11, "AddRemoteBankChannel 500 10 -1 2 ref[05 00 05 00]\n",
         "AddRemoteBankChannel 500 10 -1 1 ref[05 00 05 00]\n"},
        {"mono aux", monoAux, nullptr, 1, "AddRemoteBankChannel 500 0 -1 0 ref[05 00 01 00]\n",
         "AddRemoteBankChannel 500 0 -1 0 ref[05 00 31 75]\n"},
        {"stereo input", Channel(ctInputs, 13), nullptr, 2, "AddRemoteBankChannel 500 1 -1 0 ref[01 00 0d 00]\n",
         "AddRemoteBankChannel 500 1 -1 0 ref[01 00 0d 00]\n"},
        {"input", input, nullptr, 2, "AddRemoteBankChannel 500 1 -1 0 ref[01 00 03 00]\n",
         "AddRemoteBankChannel 500 1 -1 0 ref[01 00 03 00]\n"},
        {"group", group, nullptr, 12, "AddRemoteBankChannel 500 11 -1 2 ref[06 00 05 00]\n",
         "AddRemoteBankChannel 500 11 -1 1 ref[06 00 05 00]\n"},
        {"buss of a group", buss, nullptr, 5, "AddRemoteBankChannel 500 4 -1 0 ref[07 00 03 00]\n",
         "AddRemoteBankChannel 500 4 -1 0 ref[06 00 23 4e]\n"},
        {"multi", Multi, nullptr, 6, "AddRemoteBankChannel 500 5 -1 2 ref[12 00 01 00]\n",
         "AddRemoteBankChannel 500 5 -1 0 ref[12 00 01 00]\n"},
        {"missing channel", nullptr, nullptr, 3, "", ""},
    };
    // Input 13 has to be stereo, or the case would only repeat the mono input. The pair shows that
    // a stereo input goes with the same 0 as a mono one, unlike a stereo aux or group.
    ASSERT_EQ(Channel(ctInputs, 13)->DataRec.StereoMode, 2);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        StandIn->Clear();
        AddRemoteStrip(500, c.Strip, c.Channel, -1);
        EXPECT_EQ(StandIn->Calls(), c.Strip2);
        StandIn->Clear();
        AddRemoteBridgeStrip(500, c.Strip, c.Channel, -1, c.Next);
        EXPECT_EQ(StandIn->Calls(), c.Bridge);
    }
}

// A request is four single bytes followed by the channel's number and its type. For a missing
// channel only the direction can be given, read from the request itself, and the return value
// still differs by module: true for the input module and output routing, false for insert and
// dynamics.
TEST_F(RemoteDescriptions, SocketDetailsOfPresentAndMissingChannels) {
    struct tCase {
        const char* Kind;
        tRemoteSocketRecord Request;
        bool Answer;
        const char* Expected;
    };
    tChannel* input = Channel(ctInputs, 3);
    input->DataRec.Title = "Vox";
    tChannel* mic = Console()->FindGroup(ctLocalSocketInputs)->Items(0);
    // FindSocketName takes the channel ID in the upper 16 bits. The shift is done on a uint32_t
    // because a high ID shifted as a signed int could overflow. Name and type are read from the
    // session, so the expected text follows whatever the fixture names its sockets.
    const std::string micName = Console()->FindSocketName(int32_t(uint32_t{mic->DataRec.ID} << 16));
    const int32_t micType = RemoteSocketTypeCode(SocketType(mic->DataRec.ID));
    const std::string micLines = "SetSocketDirection 900 0\nSetSocketName 900 " + std::to_string(micName.size()) +
                                 " \"" + micName + "\"\nSetSocketNumber 900 1\nSetSocketType 900 " +
                                 std::to_string(micType) + "\n";
    // An insert at 254 goes with direction 1 for the missing channel but with 0 for input 3, so
    // the answer for a missing channel is no default for a present one. The pointers taken with
    // c_str() stay valid because micLines outlives the table.
    const tCase cases[] = {
        {"missing, input module", {0, 1, 0, 0, 99, 1}, true, "SetSocketDirection 900 1\n"},
        {"missing, insert", {0, 8, 254, 0, 99, 1}, false, "SetSocketDirection 900 1\n"},
        {"missing, output routing", {0, 14, 254, 0, 99, 1}, true, "SetSocketDirection 900 0\n"},
        {"missing, dynamics", {0, 5, 22, 0, 99, 1}, false, ""},
        {"an input's own socket", {0, 1, 0, 0, 3, 1}, true,
         "SetSocketDirection 900 1\nSetSocketName 900 3 \"Vox\"\nSetSocketNumber 900 3\nSetSocketType 900 1\n"},
        {"an input's insert return", {0, 8, 254, 0, 3, 1}, true,
         "SetSocketDirection 900 0\nSetSocketName 900 3 \"Vox\"\nSetSocketNumber 900 3\nSetSocketType 900 1\n"},
        {"a local input socket", {0, 1, 0, 0, 1, ctLocalSocketInputs}, true, micLines.c_str()},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        StandIn->Clear();
        EXPECT_EQ(DescribeRemoteSocket(c.Request, 900), c.Answer);
        EXPECT_EQ(StandIn->Calls(), c.Expected);
    }
    // The other socket questions of a missing channel read nothing of it.
    const tRemoteSocketRecord missing{0, 1, 0, 0, 99, 1};
    // With the record cleared, the empty check below covers these four questions together: each
    // gives 0 or false and makes no library call.
    StandIn->Clear();
    EXPECT_EQ(RemoteSocketNumber(missing), 0);
    EXPECT_FALSE(AppendRemoteSocketName(missing, 900));
    EXPECT_FALSE(RemoteSocketQuery(missing, 0));
    EXPECT_EQ(RemoteSocketGainRange(missing), 0.0f);
    EXPECT_EQ(StandIn->Calls(), "");
    EXPECT_EQ(RemoteSocketNumber({0, 1, 0, 0, 3, 1}), 3);
    // Unlike SetSocketName, which has the length before the text, AppendRemoteString takes the
    // text first and the length after it.
    EXPECT_TRUE(AppendRemoteSocketName({0, 1, 0, 0, 1, ctLocalSocketInputs}, 900));
    EXPECT_EQ(StandIn->Calls(),
              "AppendRemoteString 900 \"" + micName + "\" " + std::to_string(micName.size()) + "\n");
}

// One entry per surface, holding the surface, its current layer, its current bank counted from 0,
// and the bank's assigned strip counted from 0.
TEST_F(RemoteDescriptions, TheBankIDVectorHoldsEverySurfacesCurrentBank) {
    ASSERT_EQ(Globals().SurfaceCount, 3);
    tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(2);
    ASSERT_NE(layout, nullptr);
    layout->CurrentLayer = 1;
    // CurrentBank is kept per layer and counts from 1, so bank 3 of layer 1 is expected as "2 1
    // 2": surface 2, layer 1, bank 2.
    layout->CurrentBank[1] = 3;
    BuildRemoteBankIDVector();
    const std::string calls = Calls();
    EXPECT_EQ(calls.substr(0, calls.find('\n') + 1), "CreateRemoteBankIDVector 3 -> h1\n");
    const tChannelBankRec* bank = ChannelBanks()->CurrentBank(2);
    // Assigned strips count from 1 with 0 for none, so taking 1 off gives -1 both for a bank
    // without an assigned strip and for an empty slot.
    const std::string strip = std::to_string((bank ? bank->AssignedStrip : 0) - 1);
    EXPECT_NE(calls.find("AddRemoteBankIDToVector h1 2 1 2 " + strip + "\n"), std::string::npos) << calls;
    // If the picked lines are as long as everything after the first line, the record holds nothing
    // but bank entries after the create call.
    EXPECT_EQ(Lines(calls, {"AddRemoteBankIDToVector"}).size(), calls.size() - calls.find('\n') - 1);
}

// A surface with one used bank on layer 0 and every other slot empty; two banks a layer.
class RemoteSurfaces : public RemoteDescriptions {
protected:
    void SetUp() override {
        RemoteDescriptions::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the code below would go on with channels or a StandIn that may not exist.
        if (HasFatalFailure()) return;
        // While this object lives, the questions the builders ask of the windows are answered by
        // Windows, so a test steers them by setting its fields.
        Override = std::make_unique<tUpwardOverride<tRemoteDescriptionCalls>>(&Windows);
        HighestLayer() = 2;
        BanksPerLayer() = 2;
        // A slot holds an index into the bank list and -1 means empty. Layers count from 0 but
        // bank positions from 1, hence the different loop bounds. Whatever the loaded session had
        // placed on these surfaces is cleared, so that the expected texts hold just the bank made
        // below.
        for (int32_t s : {0, 1, 3})
            for (int32_t l = 0; l < BankLayoutRows; ++l)
                for (int32_t b = 1; b <= BankLayoutPositions; ++b) *tFaderBanks::Slot(s, l, b) = -1;
        tChannelBankRec* bank = ChannelBanks()->CreateBank(nullptr);
        bank->Name = "Drums";
        bank->SubName = "kit";
        bank->LCDColour = 0x00112233;
        // Counted from 1, so it is expected as 1 in the bank's call.
        bank->AssignedStrip = 2;
        bank->ChannelIDs = {};
        bank->ChannelIDs[0] = Channel(ctInputs, 3)->DataRec.ID;
        bank->ChannelIDs[1] = Channel(ctAuxOutputs, 5)->DataRec.ID;
        bank->ChannelViewOptions = {};
        // Set for the second strip only. This strip goes with -1 where the first goes with 0,
        // which shows that the flag is read per strip.
        bank->ChannelViewOptions[1] = cvoProcessingView;
        // Slots need the bank's index, while CreateBank returns a pointer, so the list is searched
        // for it.
        for (int32_t i = 0; i < ChannelBanks()->Count(); ++i)
            if (ChannelBanks()->Bank(i) == bank) BankIndex = i;
        ASSERT_GE(BankIndex, 0);
        // Surfaces 1 and 3 get the bank at layer 0, position 1; surface 0 stays empty. Layer 0 and
        // bank 1 are made current, so the bridge has the Drums bank to show unless a test locks it
        // or shows other strips.
        for (int32_t s : {1, 3}) {
            *tFaderBanks::Slot(s, 0, 1) = static_cast<int16_t>(BankIndex);
            tBankLayoutRec& layout = *tFaderBanks::SurfaceLayout(s);
            layout.CurrentLayer = 0;
            layout.CurrentBank.fill(1);
            for (int32_t l = 0; l < 3; ++l) tFaderBanks::SetLayerName(s, l, std::vector<std::string>{"Band", "FX", "Keys"}[l]);
        }
        FaderBanksState().OmittedLayers = {};
        Channel(ctInputs, 1)->DataRec.BridgeMeterID = 304;
        Channel(ctGroupOutputs, 1)->DataRec.BridgeMeterID = 3648;
        Logged = RemoteLogLines().Subscribe([this](const tRemoteLogLine& L) {
            // rfind with position 0 is a plain "starts with" test. Other log lines are left out,
            // so a test can compare the whole list.
            if (L.Text.rfind("Current Active Bank", 0) == 0) Log.push_back(L.Text);
        });
        // Drops whatever the set-up itself may have caused to be recorded.
        StandIn->Clear();
    }
    void TearDown() override {
        // The override points at Windows and at the form's world around it, so it goes before the
        // base fixture takes the session down.
        Override.reset();
        RemoteDescriptions::TearDown();
    }
    tDescriptionWindows Windows;
    // Declared after Windows, so that even without TearDown it would be destroyed before the
    // object it points to.
    std::unique_ptr<tUpwardOverride<tRemoteDescriptionCalls>> Override;
    int32_t BankIndex = -1;
    std::vector<std::string> Log;
    // Declared after Log for the same reason: members are destroyed in reverse order, and the
    // handler writes to Log.
    tSubscription Logged;
};

// Pins the complete call sequence, since the order matters as much as the values: each layer is
// followed by its type, exclusion, name and banks, the bridge comes after the layers, and the
// finalize call is last. A yes goes as -1, as in the current layer and the current bank. An empty
// slot is still sent, in grey and with strip -1, so that each key has a bank. The spill layer
// takes the number after the highest layer, here 3.
TEST_F(RemoteSurfaces, ASurfaceGoesLayerByLayerWithItsBanksAndItsBridgeBank) {
    const int32_t h = BuildRemoteSurface(1);
    EXPECT_NE(h, 0);
    EXPECT_EQ(Calls(),
              "CreateRemoteSurface 1 2 -> h1\n"
              "SetRemoteMeterMonitoringMode h1 1 3\n"
              "SetRemoteSurfaceBankSwitcherOptions h1 0\n"
              // layer 0: the used bank with its two strips, then an empty one
              "AddRemoteSurfaceLayer h1 0 2 -1 0\nSetRemoteLayerType h1 0\nSetRemoteLayerExcluded h1 0\n"
              "SetRemoteLayerName h1 4 \"Band\"\n"
              "AddRemoteLayerBank h1 1 0x00112233 -1 1\nSetRemoteBankName h1 5 \"Drums\"\nSetRemoteBankSubName h1 3 \"kit\"\n"
              "AddRemoteBankChannel h1 0 0 0 ref[01 00 03 00]\nAddRemoteBankChannel h1 1 -1 2 ref[05 00 05 00]\n"
              "AddRemoteLayerBank h1 2 0xFF5A5A5A 0 -1\n"
              // layers 1 and 2: grey banks only
              "AddRemoteSurfaceLayer h1 1 2 0 0\nSetRemoteLayerType h1 0\nSetRemoteLayerExcluded h1 0\n"
              "SetRemoteLayerName h1 2 \"FX\"\n"
              "AddRemoteLayerBank h1 1 0xFF5A5A5A -1 -1\nAddRemoteLayerBank h1 2 0xFF5A5A5A 0 -1\n"
              "AddRemoteSurfaceLayer h1 2 2 0 0\nSetRemoteLayerType h1 0\nSetRemoteLayerExcluded h1 0\n"
              "SetRemoteLayerName h1 4 \"Keys\"\n"
              "AddRemoteLayerBank h1 1 0xFF5A5A5A -1 -1\nAddRemoteLayerBank h1 2 0xFF5A5A5A 0 -1\n"
              // the spill layer
              "AddRemoteSurfaceLayer h1 3 2 0 0\nSetRemoteLayerType h1 2\nSetRemoteLayerExcluded h1 -1\n"
              "SetRemoteLayerName h1 5 \"spill\"\n"
              "AddRemoteLayerBank h1 1 0xFF5A5A5A -1 -1\nAddRemoteLayerBank h1 2 0xFF5A5A5A 0 -1\n"
              // the bridge: the aux's strip is followed by another, so it goes as the library's reference
              "StartMeterBridgeBank h1 1 0 1\n"
              "AddRemoteBankChannel h1 0 0 0 ref[01 00 03 00]\nAddRemoteBankChannel h1 1 -1 0 ref[05 00 35 75]\n"
              "EndMeterBridgeBank h1\n"
              "SetMeterBridgeRemoteUrl h1 0 \"\"\n"
              "FinalizeRemoteSurface h1\n");
    // One line per layer, the spill layer included. An empty bank leaves its name blank, which
    // explains the two spaces before "with".
    EXPECT_EQ(Log, (std::vector<std::string>{"Current Active Bank for surface 1: Drums with ID S1 L0 B1",
                                             "Current Active Bank for surface 1:  with ID S1 L1 B1",
                                             "Current Active Bank for surface 1:  with ID S1 L2 B1",
                                             "Current Active Bank for surface 1:  with ID S1 L3 B1"}));
}

// With the highest layer at 2 the spill layer is sent even while layer 0 is current. At 5 it is
// left out until it becomes the current one, and then goes as layer 6.
TEST_F(RemoteSurfaces, LayersExcludedAndTheSpillLayerOnlyWhileCurrent) {
    HighestLayer() = 5;
    // The value is a bit mask by layer: 0x02 has bit 1 set and so omits layer 1. That layer is
    // still sent, with -1 as its last value and in SetRemoteLayerExcluded.
    FaderBanksState().OmittedLayers[2] = 0x02;   // surface 1, layer 1
    const std::vector<std::string> layers{"AddRemoteSurfaceLayer", "SetRemoteLayerExcluded", "SetRemoteLayerType"};
    BuildRemoteSurface(1);
    // Comparing the whole list of layer calls, not just searching it, proves that no layer 6 was
    // sent.
    const std::string normal = Lines(Calls(), {"AddRemoteSurfaceLayer"});
    EXPECT_EQ(normal, "AddRemoteSurfaceLayer h1 0 2 -1 0\nAddRemoteSurfaceLayer h1 1 2 0 -1\n"
                      "AddRemoteSurfaceLayer h1 2 2 0 0\nAddRemoteSurfaceLayer h1 3 2 0 0\n"
                      "AddRemoteSurfaceLayer h1 4 2 0 0\nAddRemoteSurfaceLayer h1 5 2 0 0\n");
    StandIn->Clear();
    // Only the current layer is changed; the omitted layer has to stay marked, which the second
    // search checks.
    tFaderBanks::SurfaceLayout(1)->CurrentLayer = SpillLayer;
    BuildRemoteSurface(1);
    const std::string spill = Lines(Calls(), layers);
    EXPECT_NE(spill.find("AddRemoteSurfaceLayer h1 6 2 -1 0\nSetRemoteLayerType h1 2\nSetRemoteLayerExcluded h1 -1\n"),
              std::string::npos)
        << spill;
    EXPECT_NE(spill.find("AddRemoteSurfaceLayer h1 1 2 0 -1\nSetRemoteLayerType h1 0\nSetRemoteLayerExcluded h1 -1\n"),
              std::string::npos)
        << spill;
}

// The four master IDs fall into a left and a right pair. An ID of 0 adds no strip, so each master
// bank holds one channel, at position 0.
TEST_F(RemoteSurfaces, SurfaceThreeHasTheMasterBanksAndItsLockedBridge) {
    Session().ConsoleLayout.MasterFaderChannelIDs = {Channel(ctAuxOutputs, 1)->DataRec.ID, 0,
                                                     Channel(ctGroupOutputs, 2)->DataRec.ID, 0};
    // Lock code 11 of surface 3: layer (11 - 5) div 6 = 1, bank (11 - 5) mod 6 + 1 = 1.
    Session().ConsoleLayout.LockedMasterBridgeRow = 11;
    Windows.TouchDisabled = true;
    *tFaderBanks::Slot(3, 1, 1) = static_cast<int16_t>(BankIndex);
    // The locked bank wins over the current one: surface 3 is on layer 0, yet its bridge starts
    // with layer 1, bank 1.
    BuildRemoteSurface(3);
    const std::string calls = Calls();
    EXPECT_EQ(Lines(calls, {"CreateRemoteSurface", "AddLeftMasterBank", "AddRightMasterBank", "EndAddLeftRightMasterBank",
                            "SetRemoteSurfaceBankSwitcherOptions", "StartMeterBridgeBank", "EndMeterBridgeBank"}),
              "CreateRemoteSurface 3 2 -> h1\nAddLeftMasterBank h1 1000\nAddRightMasterBank h1 2000\n"
              "EndAddLeftRightMasterBank h1\nSetRemoteSurfaceBankSwitcherOptions h1 3\n"
              "StartMeterBridgeBank h1 3 1 1\nEndMeterBridgeBank h1\n");
    // The slice from the left bank to the end call shows which strips belong to which side; Lines
    // would have dropped them, as they share their name with the strips of other banks.
    const size_t left = calls.find("AddLeftMasterBank"), right = calls.find("AddRightMasterBank");
    EXPECT_EQ(calls.substr(left, calls.find("EndAdd") - left),
              "AddLeftMasterBank h1 1000\nAddRemoteBankChannel h1 0 0 0 ref[05 00 01 00]\n"
              "AddRightMasterBank h1 2000\nAddRemoteBankChannel h1 0 0 0 ref[06 00 02 00]\n");
    EXPECT_LT(left, right);
    // Surface 0 has no bank switcher, and a lock code 3 of surface 0 names layer 0, bank 3.
    Session().ConsoleLayout.LockedMasterBridgeRow = 3 << 8;
    StandIn->Clear();
    BuildRemoteSurface(0);
    EXPECT_EQ(Lines(Calls(), {"SetRemoteSurfaceBankSwitcherOptions", "StartMeterBridgeBank"}),
              "StartMeterBridgeBank h1 0 0 3\n");
}

// The unfold layer comes after the spill layer, so with layers 0 to 2 and spill at 3 it is number
// 4. It has one bank, whose strips come from the windows and not from a bank in the list.
TEST_F(RemoteSurfaces, AnUnfoldedMultiGetsItsOwnLayerAndTheBridgeShowsItUnlessLocked) {
    Windows.Unfold = true;
    Windows.Active = 0;
    // The two members of the multi. Strips 3 to 12 stay null and add no call, so the unfolded bank
    // has just two channels.
    Windows.Strips[1] = Channel(ctInputs, 1);
    Windows.Strips[2] = Channel(ctInputs, 2);
    BuildRemoteSurface(1);
    std::string calls = Calls();
    // No layer is current while the unfold is shown.
    EXPECT_EQ(Lines(calls, {"AddRemoteSurfaceLayer"}),
              "AddRemoteSurfaceLayer h1 0 2 0 0\nAddRemoteSurfaceLayer h1 1 2 0 0\n"
              "AddRemoteSurfaceLayer h1 2 2 0 0\nAddRemoteSurfaceLayer h1 3 2 0 0\n"
              "AddRemoteSurfaceLayer h1 4 1 -1 0\n");
    const size_t unfold = calls.find("AddRemoteSurfaceLayer h1 4");
    // The slice runs on into the bridge, which shows the same two inputs as the unfold layer. Its
    // start call still names layer 0, bank 1.
    EXPECT_EQ(calls.substr(unfold, calls.find("SetMeterBridgeRemoteUrl") - unfold),
              "AddRemoteSurfaceLayer h1 4 1 -1 0\nSetRemoteLayerType h1 1\nSetRemoteLayerExcluded h1 -1\n"
              "SetRemoteLayerName h1 6 \"unfold\"\n"
              "AddRemoteLayerBank h1 1 0x0000FFFF -1 0\nSetRemoteBankName h1 8 \"Unfolded\"\n"
              "SetRemoteBankSubName h1 13 \"Unfolded bank\"\n"
              "AddRemoteBankChannel h1 0 0 0 ref[01 00 01 00]\nAddRemoteBankChannel h1 1 0 0 ref[01 00 02 00]\n"
              "StartMeterBridgeBank h1 1 0 1\n"
              "AddRemoteBankChannel h1 0 0 0 ref[01 00 01 00]\nAddRemoteBankChannel h1 1 0 0 ref[01 00 02 00]\n"
              "EndMeterBridgeBank h1\n");
    // Locked, the bridge keeps its bank.
    Session().ConsoleLayout.LockedMasterBridgeRow = 5;
    StandIn->Clear();
    BuildRemoteSurface(3);
    calls = Calls();
    EXPECT_EQ(Lines(calls, {"StartMeterBridgeBank"}), "StartMeterBridgeBank h1 3 0 1\n");
    const size_t bridge = calls.find("StartMeterBridgeBank");
    EXPECT_EQ(calls.substr(bridge, calls.find("EndMeterBridgeBank") - bridge),
              "StartMeterBridgeBank h1 3 0 1\nAddRemoteBankChannel h1 0 0 0 ref[01 00 03 00]\n"
              "AddRemoteBankChannel h1 1 -1 0 ref[05 00 35 75]\n");
}

// While aux sends are on the faders, one layer takes the place of the normal layers and the spill
// layer; the slice up to the bridge would show any other.
TEST_F(RemoteSurfaces, AuxSendsOnTheFadersMakeOneLayerOfAuxBanks) {
    Channel(ctInputs, 3)->DataRec.Title = "Vox";
    Windows.Aux = {true, 0, 1, Channel(ctInputs, 3)};
    // Sent as the bank's strip in place of the assigned strip, and already counted from 0. The
    // unfold test passes 0 in the same way.
    Windows.Active = 1;
    // Clears the view flag that the fixture put on the second strip, so aux 5 goes with 0 here
    // instead of -1. The strips themselves still come from the Drums bank.
    ChannelBanks()->Bank(BankIndex)->ChannelViewOptions = {};
    tFaderBanks::SurfaceLayout(1)->CurrentBank[0] = 1;
    BuildRemoteSurface(1);
    const std::string calls = Calls();
    const size_t layer = calls.find("AddRemoteSurfaceLayer");
    EXPECT_EQ(calls.substr(layer, calls.find("StartMeterBridgeBank") - layer),
              "AddRemoteSurfaceLayer h1 0 2 -1 0\nSetRemoteLayerType h1 0\nSetRemoteLayerExcluded h1 0\n"
              "SetRemoteLayerName h1 9 \"Aux-Sends\"\n"
              // six auxes make one bank of twelve; the second key has none
              "AddRemoteLayerBank h1 1 0xFFFF5EC2 -1 1\nSetRemoteBankName h1 13 \"Aux Send 1-12\"\n"
              "SetRemoteBankSubName h1 3 \"Vox\"\n"
              "AddRemoteBankChannel h1 0 0 0 ref[01 00 03 00]\nAddRemoteBankChannel h1 1 0 2 ref[05 00 05 00]\n"
              "AddRemoteLayerBank h1 2 0xFF5A5A5A 0 -1\n");
}

// The local console goes first and the peers follow in list order, each with its own nodes. Names
// and addresses are filled with spaces to 15 characters, and an unnamed peer goes as 15 spaces.
TEST_F(RemoteSurfaces, ConsolesGoWithTheirStatusNodes) {
    // Item 30 is node 0, item 9 node 6; item 1 has no node and is not sent.
    Windows.Items = {30, 1, 9};
    // The values are not sent on as they are. Item 30 has 3, 4 and 2 on the three consoles and
    // goes as 2 each time, while item 9 with 4, 1 and the unset 0 goes as 3, 1 and 0.
    Windows.Values = {{{30, 0}, 3}, {{9, 0}, 4}, {{1, 0}, 2}, {{30, 1}, 4}, {{9, 1}, 1}, {{30, 2}, 2}};
    auto& list = NetState().PeerList;
    // The peer list is global state. It is replaced for this test and emptied again right after
    // the call, before the checks.
    list = std::make_unique<tNetPeerList>();
    for (auto [name, address] : {std::pair<const char*, uint32_t>{"Solvane 7 FOH", 7}, {"", 12}}) {
        auto p = std::make_unique<tNetPeer>();
        p->Name = name;
        p->Address = address;
        list->Peers.push_back(std::move(p));
    }
    DescribeRemoteConsoles(900);
    list.reset();
    EXPECT_EQ(Calls(),
              "AddHostConsoleInfo 900 \"local          \" \"0.0.0.0        \" -> h1\n"
              "AddDiagnosticsNode h1 0 2\nAddDiagnosticsNode h1 6 3\n"
              "AddDiscoveredConsoleInfo 900 \"Sv7FO          \" \"7              \" 3 -> h2\n"
              "AddDiagnosticsNode h2 0 2\nAddDiagnosticsNode h2 6 1\n"
              "AddDiscoveredConsoleInfo 900 \"               \" \"12             \" 3 -> h3\n"
              "AddDiagnosticsNode h3 0 2\nAddDiagnosticsNode h3 6 0\n");
}

// Presets are sent by their position in the full list, so one that is left out leaves a gap in the
// numbers and does not move those after it.
TEST_F(RemoteDescriptions, PresetsGoWithTheirGroupsAndEffectPresetsStayOut) {
    // The session holds the factory effect presets only: no group and no preset goes.
    tPresetsList& presets = PresetsList();
    // Without this check the empty result below would prove nothing: it has to come from presets
    // being held back, not from an empty list.
    ASSERT_GT(presets.Count(), 0);
    DescribeRemotePresets();
    EXPECT_EQ(Calls(), "CreatePresetsList -> h1\nSendPreset 7001 h1\nEndPreset h1\n");
    StandIn->Clear();
    // The new presets land at first, first + 1 and first + 2. The middle one has an effect
    // resource and stays out, so Kick is expected at first + 2.
    const int32_t first = presets.Count();
    const auto add = [&](const char* Name, const char* Group, const char* Notes, double Time, uint16_t Count,
                         uint8_t Lock, uint16_t FX) {
        auto p = std::make_unique<tPreset>();
        p->Name = Name;
        p->GroupName = Group;
        p->Notes = Notes;
        // Days with the time of day as the fraction. Only the fraction is sent: 45000.75 gives
        // 0.75 * 24 = 18 hours, so "18:00:00.000". For Kick the fraction is built from 6 h 30 min
        // 15.25 s over 86400 seconds and comes back with its milliseconds.
        p->TimeStored = Time;
        p->ChannelCount = Count;
        p->LockFlag = Lock;
        p->FXResource = FX;
        presets.Add(std::move(p));
    };
    // Groups are numbered from 0 as they first appear, Vocals and then Drums. Each text in the
    // preset call is followed by its length, and the channel count and the lock flag come last.
    add("Lead", "Vocals", "warm", 45000.75, 2, 1, 0);
    add("Hall", "Vocals", "", 45001.0, 0, 0, 3);   // an effect preset
    add("Kick", "Drums", "", 45002.0 + (6 * 3600 + 30 * 60 + 15.25) / 86400.0, 0, 0, 0);
    DescribeRemotePresets();
    EXPECT_EQ(Calls(), "CreatePresetsList -> h1\n"
                       "AddPresetGroups h1 0 \"Vocals\" 6\nAddPresetGroups h1 1 \"Drums\" 5\n"
                       "AddPresets h1 0 " + std::to_string(first) + " \"Lead\" 4 \"warm\" 4 \"18:00:00.000\" 12 2 1\n"
                       "AddPresets h1 1 " + std::to_string(first + 2) + " \"Kick\" 4 \"\" 0 \"06:30:15.250\" 12 0 0\n"
                       "SendPreset 7001 h1\nEndPreset h1\n");
}

// The number sent is the adapter's place in the full list, not among those sent, so External keeps
// 1 although it goes alone in the first case.
TEST_F(RemoteDescriptions, AdaptersAllInSingleScreenModeElseOnlyTheExternalOne) {
    // The adapter source and the screen mode are global, so the old source is kept and both are
    // put back at the end for the tests that follow.
    auto old = NetAdapterSource();
    struct tCase {
        std::vector<std::string> Names;
        bool Single;
        const char* Expected;
    };
    const tCase cases[] = {
        {{"eth0", "External", "wlan0"}, false, "AddNetworkAdapter 900 1 \"External\" 8\n"},
        {{"eth0", "wlan0"}, false, ""},
        {{"eth0", "External"}, true, "AddNetworkAdapter 900 0 \"eth0\" 4\nAddNetworkAdapter 900 1 \"External\" 8\n"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        // The lambda holds its own copy of the names, so the source does not depend on the table
        // staying alive.
        NetAdapterSource() = [n = c.Names] { return n; };
        ScreenSwitchState().SingleScreenMode = c.Single;
        StandIn->Clear();
        // True even when no adapter was sent, so the return value does not tell whether an
        // external one was found.
        EXPECT_TRUE(DescribeRemoteNetworkAdapters(900));
        EXPECT_EQ(StandIn->Calls(), c.Expected);
    }
    NetAdapterSource() = old;
    ScreenSwitchState().SingleScreenMode = false;
}

// The name is filled with spaces to 30 characters (5 + 25) and the battery text to 15 (3 + 12).
// The numbers follow in the order in which the setters are called here.
TEST_F(RemoteDescriptions, AReceiverGoesWithItsPaddedTextsAndAMissingOneIsRefused) {
    CreateZurozuReceivers();
    tZurozuDevice* d = FindOrAddReceiver(5, false)->AddDevice(2);
    ASSERT_NE(d, nullptr);
    d->SetName("Mic A");
    d->SetBatteryStr("80%");
    d->SetPower(1);
    d->SetMute(0);
    d->SetRec(1);
    d->SetNexLinkLevel(7);
    d->SetNexLinkState(2);
    d->SetBatteryState(3);
    d->SetQMeter(40);
    StandIn->Clear();
    // Two 32-bit numbers with the low byte first: receiver 5, device 2. The second request differs
    // only in the device, so the refusal is about a device missing on a known receiver.
    uint8_t found[8] = {5, 0, 0, 0, 2, 0, 0, 0};
    uint8_t missing[8] = {5, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_TRUE(DescribeRemoteReceiver(found));
    EXPECT_FALSE(DescribeRemoteReceiver(missing));
    // Freed before the comparison, which is fine because the record already holds the texts. It
    // shows one call, so the refused request sent nothing.
    FreeZurozuReceivers();
    EXPECT_EQ(StandIn->Calls(), "AddZurozuDeviceInfo rec[05 00 00 00 02 00 00 00] \"Mic A" + std::string(25, ' ') +
                                    "\" \"80%" + std::string(12, ' ') + "\" 1 0 1 7 2 3 40\n");
}

// The route runs from the selected channel through its output sockets to the ports. Cam's list
// holds 4866, the output map has that ID under port 10, and so the container of input 1 gets port
// 10.
TEST_F(RemoteDescriptions, VideoPortsAreRoutedFromTheSelectedSource) {
    tVideoLinkModule* m = VideoLinkModule(0);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->ScreenSourceRouteControl, nullptr);
    tChannel* cam = Console()->FindChannelID(4864);
    ASSERT_NE(cam, nullptr);
    // A channel without sockets may have no list yet, so one is made before adding. Entries hold
    // the socket's ID in the upper 16 bits.
    if (!cam->OutputSockets) cam->OutputSockets = std::make_unique<tIntegerList>();
    cam->OutputSockets->Add(int32_t(4866u << 16));
    RemoteVideoInputMap()[1] = {4864, "cam", 1, 1, "rtsp://cam"};
    RemoteVideoInputMap()[2] = {4865, "ext 1", 1, 0, "rtsp://ext1"};
    RemoteVideoOutputMap()[10] = {4866, "SDI out 1", 1, 0, ""};
    RemoteVideoOutputMap()[11] = {4869, "RTSP Out", 1, 0, ""};
    // The control's value is a float that carries the bits of an integer, the source's ID shifted
    // up by 16. It must be set through BitsSingle, since a numeric conversion would change those
    // bits.
    m->ScreenSourceRouteControl->OutputValue = BitsSingle(int32_t(4864u << 16));
    SendRemoteVideoRouting(500);
    EXPECT_EQ(Calls(), "CreatePortOutputsContainerInterface -> h1\nAddOutputPortMapping h1 10\n"
                       "RouteVideoPortMapping 7001 1 h1\n"
                       "CreatePortOutputsContainerInterface -> h2\nRouteVideoPortMapping 7001 2 h2\n"
                       "SetMeterBridgeRemoteUrl 500 10 \"rtsp://cam\"\n");
    // Without a source every input goes with an empty container and the bridge has no address.
    m->ScreenSourceRouteControl->OutputValue = 0;
    StandIn->Clear();
    // Cam's socket list still holds 4866, so the empty container for input 1 comes from the
    // missing selection alone.
    SendRemoteVideoRouting(500);
    EXPECT_EQ(Calls(), "CreatePortOutputsContainerInterface -> h1\nRouteVideoPortMapping 7001 1 h1\n"
                       "CreatePortOutputsContainerInterface -> h2\nRouteVideoPortMapping 7001 2 h2\n"
                       "SetMeterBridgeRemoteUrl 500 0 \"\"\n");
    // The stream starts with the video link address.
    RemoteVideoLinkAddress() = "10.0.0.7";
    StandIn->Clear();
    StartRemoteVideo();
    StopRemoteVideo();
    EXPECT_EQ(StandIn->Calls(), "StartVideoInterface 7001 8 \"10.0.0.7\"\nStopVideoInterface 7001\n");
}

// The request is passed by reference and may be rewritten. Asked about a socket, the function
// turns the request into the channel that uses it; asked about a channel's control, it leaves the
// request alone and fills the vector.
TEST_F(RemoteDescriptions, TheSocketRouteVectorOfASocketAndOfAChannelsControls) {
    tChannel* input = Channel(ctInputs, 1);
    tChannel* mic = Console()->FindGroup(ctLocalSocketInputs)->Items(1);
    // A mono input has one leg, so exactly one route record is expected below.
    ASSERT_EQ(input->DataRec.StereoMode, 1);
    tController* route = input->FindController(mtInput, 0, 0);
    ASSERT_NE(route, nullptr);
    // Routes the input to the second local socket by putting the socket's ID, shifted up by 16,
    // into the control as raw bits.
    route->OutputValue = BitsSingle(int32_t(uint32_t{mic->DataRec.ID} << 16));
    const uint16_t micNumber = mic->DataRec.nLogicalChannel;
    std::vector<std::string> log;
    tSubscription logged = RemoteLogLines().Subscribe([&](const tRemoteLogLine& L) { log.push_back(L.Text); });

    // A socket: the request becomes its user, the vector stays empty.
    tRemoteSocketRecord socket{0, 0, 0, 0, micNumber, ctLocalSocketInputs};
    BuildRemoteSocketRouteVector(socket);
    EXPECT_EQ(Calls(), "CreateRemoteSocketRouteVector -> h1\n");
    const auto user = socket.ToBytes();
    // Read as four single bytes, then number and type with the low byte first: module 1 of channel
    // 1, type 1, which is the input routed to this socket just above.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(user.begin(), user.end())), "00 01 00 00 01 00 01 00");

    // The input's input route: one record per leg naming the socket from its own side.
    struct tCase {
        const char* Kind;
        tRemoteSocketRecord Request;
        const char* Expected;
    };
    char micHex[8];
    // Writes the low byte of the socket number only; the expected text has a fixed 00 as its high
    // byte, so the number must stay below 256.
    std::snprintf(micHex, sizeof micHex, "%02x", micNumber);
    const std::string one = std::string("AddSocketRouteToVector h1 sock[00 11 00 00 ") + micHex + " 00 1c 00]\n";
    const tCase cases[] = {
        {"input route", {0, 1, 0, 0, 1, 1}, one.c_str()},
        {"a missing channel", {0, 1, 0, 0, 99, 1}, ""},
        {"a missing control", {0, 1, 77, 0, 1, 1}, ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        StandIn->Clear();
        // A copy, because the table is const and the function takes a reference it may write to.
        // The comparison with c.Request afterwards shows that it did not.
        tRemoteSocketRecord r = c.Request;
        BuildRemoteSocketRouteVector(r);
        EXPECT_EQ(Calls(), std::string("CreateRemoteSocketRouteVector -> h1\n") + c.Expected);
        EXPECT_EQ(r, c.Request);
    }
    // A control that routes nowhere, and a module without sockets, say so in the hub's log.
    route->OutputValue = 0;
    log.clear();
    tRemoteSocketRecord r{0, 1, 0, 0, 1, 1};
    BuildRemoteSocketRouteVector(r);
    tRemoteSocketRecord eq{0, 4, 1, 0, 1, 1};
    // Asked only if the input has such a control, as a missing one ends earlier without a record.
    // That is why the second log line is checked only when it is there.
    if (input->FindController(4, 0, 1)) BuildRemoteSocketRouteVector(eq);
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Invalid socket channel for ", 0), 0u) << log[0];
    EXPECT_NE(log[0].find("(P0/M1/B0), skipping"), std::string::npos) << log[0];
    if (log.size() > 1) {
        EXPECT_EQ(log[1], "Socket Vector fill not implemented yet for module request != am_input OR am_output OR "
                          "am_inser OR am_dynamics");
    }
}

// The number of sockets depends on the session's ports, so the test checks rules on each recorded
// line instead of one full text.
TEST_F(RemoteDescriptions, TheIOPortsListTheirDevicesAndEverySocketLeg) {
    EXPECT_TRUE(DescribeRemoteIO(900));
    const std::string calls = Calls();
    // Input sockets are addressed by the output routing of the channel using them, output sockets by
    // its input module; every socket record names its own type.
    const std::regex socketLine("AddIOCardSocket 900 sock\\[([0-9a-f ]+)\\]");
    int32_t inputs = 0, outputs = 0;
    for (auto it = std::sregex_iterator(calls.begin(), calls.end(), socketLine); it != std::sregex_iterator(); ++it) {
        const std::vector<uint8_t> b = ::Hex((*it)[1].str());
        ASSERT_EQ(b.size(), 8u);
        // Bytes 6 and 7 are the record's type, low byte first. The first four bytes hold the
        // module at index 1, so 0e is 14, the output routing, and 01 the input module.
        const uint16_t type = static_cast<uint16_t>(b[6] | b[7] << 8);
        // The internal ports also hold the sockets of processing channels (graphic EQs): those go
        // by the side described, not by their own type.
        if (type < ctInternalSocketInputs) continue;
        if (type < ctInternalSocketOutputs) {
            ++inputs;
            EXPECT_EQ(ToHex(std::vector<uint8_t>(b.begin(), b.begin() + 4)), "00 0e fe 00") << (*it)[1].str();
        } else {
            ++outputs;
            EXPECT_EQ(ToHex(std::vector<uint8_t>(b.begin(), b.begin() + 4)), "00 01 00 00");
        }
    }
    // Without these two checks the loop would pass on a record that has no socket of one side.
    EXPECT_GT(inputs, 0);
    EXPECT_GT(outputs, 0);
    // Every port line comes before its devices, and a device is followed by its card.
    EXPECT_EQ(calls.rfind("AddIOPort 900 ", 0), 0u) << calls.substr(0, 200);
    const std::string devices = Lines(calls, {"AddIODevice", "AddIODeviceCard"});
    std::string previous;
    size_t at = 0;
    for (size_t next; (next = devices.find('\n', at)) != std::string::npos; at = next + 1) {
        const std::string line = devices.substr(at, next - at);
        // 15 and 11 are the lengths of the two call names, so what is compared is the arguments. A
        // card line has to repeat those of the device line just before it; sockets and ports
        // between them were already filtered out.
        if (line.rfind("AddIODeviceCard", 0) == 0) { EXPECT_EQ(line.substr(15), previous.substr(11)); }
        previous = line;
    }
}

// Builders that return a handle give 0 and the socket description gives false, but the adapter and
// port descriptions still return true, so their result does not show whether the library is there.
TEST_F(RemoteDescriptions, NothingIsDescribedWhileTheLibraryIsNotLoaded) {
    StandIn.reset();
    // Both the function table and the load state are emptied, so the check does not rest on what
    // releasing the StandIn leaves behind.
    CorvexRemoteLib() = {};
    RemoteLibState() = {};
    EXPECT_EQ(BuildRemoteSurface(1), 0);
    EXPECT_EQ(BuildRemoteChannelVector(2), 0);
    EXPECT_EQ(BuildRemoteBankIDVector(), 0);
    EXPECT_FALSE(DescribeRemoteSocket({0, 1, 0, 0, 3, 1}, 900));
    EXPECT_EQ(DescribeRemotePresets(), 0);
    EXPECT_TRUE(DescribeRemoteNetworkAdapters(900));
    EXPECT_TRUE(DescribeRemoteIO(900));
}

} // namespace

} // namespace zx::test_RemoteDescriptionsTest
