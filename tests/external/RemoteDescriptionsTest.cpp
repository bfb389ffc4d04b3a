// What the console describes to the remote library, as the stand-in records the calls with
// their records as bytes: channel lists of each kind, member lookups, bank strips, socket
// details, surfaces with their layers, banks and meter bridge, the consoles and their status,
// presets, adapters, a wireless receiver and the video routing.
#include <gtest/gtest.h>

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
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "links/NetMessages.h"
#include "modules/VideoLinkModule.h"
#include "snapshots/Presets.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/ScreenSwitching.h"
#include "tests/external/RemoteStandInSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_RemoteDescriptionsTest {

using namespace zx::mainunittest;

namespace {

// The library's handles (from 100) as h1, h2, ... in the order they were made.
std::string Handles(const std::string& Calls) {
    std::map<std::string, std::string> names;
    const std::regex made("-> ([0-9]+)");
    for (auto it = std::sregex_iterator(Calls.begin(), Calls.end(), made); it != std::sregex_iterator(); ++it)
        names.emplace((*it)[1].str(), "h" + std::to_string(names.size() + 1));
    std::string out = Calls;
    for (const auto& [number, name] : names)
        out = std::regex_replace(out, std::regex("\\b" + number + "\\b"), name);
    return out;
}

// Only the lines that start with one of the names.
std::string Lines(const std::string& Calls, const std::vector<std::string>& Names) {
    std::string out, line;
    for (char c : Calls) {
        if (c != '\n') {
            line += c;
            continue;
        }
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
    std::array<tChannel*, 13> Strips{};
    tRemoteAuxSendsView Aux;
    std::array<uint8_t, RemoteStatusRows> Items{};
    std::map<std::pair<int32_t, int32_t>, uint8_t> Values;

    tRemoteAuxSendsView AuxSendsView(int32_t) override { return Aux; }
    bool UnfoldShown(int32_t) override { return Unfold; }
    tChannel* SurfaceStripChannel(int32_t, int32_t Strip) override {
        return Strip >= 1 && Strip <= 12 ? Strips[static_cast<size_t>(Strip)] : nullptr;
    }
    int32_t ActiveStrip(int32_t) override { return Active; }
    bool TouchSurfacesDisabled() override { return TouchDisabled; }
    std::array<uint8_t, RemoteStatusRows> StatusItems() override { return Items; }
    uint8_t StatusValue(int32_t Item, int32_t Console) override {
        const auto it = Values.find({Item, Console});
        return it == Values.end() ? 0 : it->second;
    }
};

class RemoteDescriptions : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        tConsoleRec r = treetest::SmallRec({12, 4});
        r.nMultiGroups = 2;
        MakeForm().LoadSession(WriteSession("remote.ses", 14, r));
        ASSERT_NE(Console(), nullptr);
        Multi = Console()->FindChannelID(0x1200);
        ASSERT_NE(Multi, nullptr);
        JoinMultiChannel(*Channel(ctInputs, 1), 0x1200, 0);
        JoinMultiChannel(*Channel(ctInputs, 2), 0x1200, 1);
        Multi->DataRec.OnTopIndex = 1;
        StandIn = std::make_unique<externaltest::tRemoteStandIn>();
        ASSERT_TRUE(StandIn->Load());
        StandIn->Clear();
    }
    void TearDown() override {
        StandIn.reset();
        MainFormFixture::TearDown();
    }
    static tChannel* Channel(uint8_t Type, uint16_t Number) {
        tChannel* ch = Console()->FindChannel(Type, Number);
        EXPECT_NE(ch, nullptr) << int(Type) << "/" << Number;
        return ch;
    }
    std::string Calls() { return Handles(StandIn->Calls()); }

    tChannel* Multi = nullptr;
    std::unique_ptr<externaltest::tRemoteStandIn> StandIn;
};

TEST_F(RemoteDescriptions, ChannelListsOfEachKindGoAsPlainReferences) {
    // Auxes 5 and 6 and groups 5 and 6 are stereo; the busses of aux 5 and 6 are 1 and 2, of
    // group 5 and 6 are 3 and 4.
    ASSERT_EQ(Channel(ctGroupOutputs, 5)->DataRec.StereoMode, 2);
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
        EXPECT_NE(h, 0);
        EXPECT_EQ(Calls(), c.Expected);
    }
    (void)add;
}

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
    EXPECT_EQ(calls.find("ref[06 00 01 00]"), calls.rfind("ref[06 00 01 00]"));
    EXPECT_EQ(calls.find("ref[07 00"), std::string::npos);
}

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

TEST_F(RemoteDescriptions, BankStripsOfEachKind) {
    tChannel* stereoAux = Channel(ctAuxOutputs, 5);
    tChannel* monoAux = Channel(ctAuxOutputs, 1);
    tChannel* input = Channel(ctInputs, 3);
    tChannel* group = Channel(ctGroupOutputs, 5);
    tChannel* buss = Console()->FindGroup(ctBusses)->Items(2);
    ASSERT_EQ(buss->DataRec.nLogicalChannel, 3);
    struct tCase {
        const char* Kind;
        tChannel* Channel;
        tChannel* Next;
        int32_t Strip;
        const char* Strip2;    // AddRemoteStrip
        const char* Bridge;    // AddRemoteBridgeStrip
    };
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
    const std::string micName = Console()->FindSocketName(int32_t(uint32_t{mic->DataRec.ID} << 16));
    const int32_t micType = RemoteSocketTypeCode(SocketType(mic->DataRec.ID));
    const std::string micLines = "SetSocketDirection 900 0\nSetSocketName 900 " + std::to_string(micName.size()) +
                                 " \"" + micName + "\"\nSetSocketNumber 900 1\nSetSocketType 900 " +
                                 std::to_string(micType) + "\n";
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
    StandIn->Clear();
    EXPECT_EQ(RemoteSocketNumber(missing), 0);
    EXPECT_FALSE(AppendRemoteSocketName(missing, 900));
    EXPECT_FALSE(RemoteSocketQuery(missing, 0));
    EXPECT_EQ(RemoteSocketGainRange(missing), 0.0f);
    EXPECT_EQ(StandIn->Calls(), "");
    EXPECT_EQ(RemoteSocketNumber({0, 1, 0, 0, 3, 1}), 3);
    EXPECT_TRUE(AppendRemoteSocketName({0, 1, 0, 0, 1, ctLocalSocketInputs}, 900));
    EXPECT_EQ(StandIn->Calls(),
              "AppendRemoteString 900 \"" + micName + "\" " + std::to_string(micName.size()) + "\n");
}

TEST_F(RemoteDescriptions, TheBankIDVectorHoldsEverySurfacesCurrentBank) {
    ASSERT_EQ(Globals().SurfaceCount, 3);
    tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(2);
    ASSERT_NE(layout, nullptr);
    layout->CurrentLayer = 1;
    layout->CurrentBank[1] = 3;
    BuildRemoteBankIDVector();
    const std::string calls = Calls();
    EXPECT_EQ(calls.substr(0, calls.find('\n') + 1), "CreateRemoteBankIDVector 3 -> h1\n");
    const tChannelBankRec* bank = ChannelBanks()->CurrentBank(2);
    const std::string strip = std::to_string((bank ? bank->AssignedStrip : 0) - 1);
    EXPECT_NE(calls.find("AddRemoteBankIDToVector h1 2 1 2 " + strip + "\n"), std::string::npos) << calls;
    EXPECT_EQ(Lines(calls, {"AddRemoteBankIDToVector"}).size(), calls.size() - calls.find('\n') - 1);
}

TEST_F(RemoteDescriptions, NothingIsDescribedWhileTheLibraryIsNotLoaded) {
    StandIn.reset();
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
