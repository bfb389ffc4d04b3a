// Copied audio: the copy-audio presets' stored form against hand-written bytes, damaged
// sections, the copy operation and the presets on the sockets of a wired console, and the
// commands of section 2012.
#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Names.h"
#include "foundation/IOCalls.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/CopyAudio.h"
#include "modules/InputModules.h"
#include "modules/InputSocketModule.h"
#include "modules/OutputSocketModule.h"
#include "modules/SoloModule.h"
#include "platform/UnitState.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_CopyAudioTest {

namespace {

// Two output sockets: the first carries local input 1 as its listen source, the second nothing.
const std::string kPresets =
    "01 00 00 00 "                              // one preset
    "e0 00 "                                    // object 224
    "04 00 4d 61 69 6e "                        // Name "Main"
    "0c 00 00 00 00 00 00 00 f8 3f 02 00 00 00 " // TimeStored 1.5, nSockets 2
    "00 4e 00 1c 01 00 00 00 "                  // output 0x4E00 carries 0x1C00, listen source
    "01 4e 00 00 00 00 00 00 "                  // output 0x4E01 carries nothing
    "04 00 00 00 00 00 ";                       // LastRecalledIndex 0

std::unique_ptr<tCopyAudioPresetsList> Read(const std::string& Bytes) {
    tPXStream S(Hex(Bytes));
    auto L = tCopyAudioPresetsList::Load(S);
    EXPECT_TRUE(S.Finished());
    return L;
}

std::string Stored(const tCopyAudioPresetsList& L) {
    tPXStream S;
    L.Store(S);
    return ToHex(S.Bytes());
}

TEST(CopyAudioPresets, TheListMatchesItsBytesBothWays) {
    auto L = Read(kPresets);
    ASSERT_EQ(L->Count(), 1);
    const tCopyAudioPreset& p = *L->Items(0);
    EXPECT_EQ(p.Name.str(), "Main");
    EXPECT_EQ(p.TimeStored, 1.5);
    ASSERT_EQ(p.nSockets(), 2);
    EXPECT_EQ(p.SocketData[0], (tCopyAudioPresetRec{0x4E00, 0x1C00, true}));
    EXPECT_EQ(p.SocketData[1], (tCopyAudioPresetRec{0x4E01, 0, false}));
    EXPECT_EQ(L->LastRecalledIndex, 0);
    EXPECT_EQ(L->Description.str(), "CopyAudioPreset");
    EXPECT_EQ(Stored(*L), ToHex(Hex(kPresets)));
}

TEST(CopyAudioPresets, ShorterRecordsLeaveTheirTailsZeroAndAreStoredWhole) {
    // A record of 8 bytes (no socket count, so no socket records) and an index of 2 bytes.
    auto L = Read("01 00 00 00 e0 00 00 00 08 00 00 00 00 00 00 00 f8 3f 02 00 05 00");
    EXPECT_EQ(L->Items(0)->nSockets(), 0);
    EXPECT_EQ(L->Items(0)->TimeStored, 1.5);
    EXPECT_EQ(L->LastRecalledIndex, 5);
    EXPECT_EQ(Stored(*L), ToHex(Hex("01 00 00 00 e0 00 00 00 0c 00 00 00 00 00 00 00 f8 3f 00 00 00 00 "
                                     "04 00 05 00 00 00")));
}

TEST(CopyAudioPresets, DamagedSectionsAreRefusedBeforeAnythingIsSized) {
    const std::string head = "01 00 00 00 e0 00 00 00 0c 00 00 00 00 00 00 00 00 00 ";
    struct tCase {
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {head + "ff ff ff 7f 04 00 00 00 00 00", "unexpected end of data"},   // 2^31 - 1 sockets
        {head + "ff ff ff ff 04 00 00 00 00 00", "unexpected end of data"},   // a negative count
        {head + "02 00 00 00 00 4e 00 1c 01 00 00 00", "unexpected end of data"},   // one record short
        {"01 00 00 00 df 00", "Invalid CopyAudioPreset object: 223 read instead of 224"},
        {"05 00 00 00 e0 00", "unexpected end of data"},
    };
    for (const tCase& c : cases) {
        tPXStream S(Hex(c.Bytes));
        try {
            tCopyAudioPresetsList::Load(S);
            ADD_FAILURE() << c.Bytes;
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

TEST(CopyAudioPresets, SocketGroupsFollowTheConsole) {
    auto L = Read(kPresets);
    tCopyAudioPreset& p = *L->Items(0);
    p.SocketData.insert(p.SocketData.begin(), tCopyAudioPresetRec{0x4F00, 0x1D01, true});
    // Removing an input group keeps its records without their input.
    L->RemoveSockets(0x1C);
    EXPECT_EQ(p.SocketData[1], (tCopyAudioPresetRec{0x4E00, 0, false}));
    EXPECT_EQ(p.SocketData[0], (tCopyAudioPresetRec{0x4F00, 0x1D01, true}));
    // Removing an output group deletes its records, the first ones too.
    L->RemoveSockets(0x4F);
    ASSERT_EQ(p.nSockets(), 2);
    EXPECT_EQ(p.SocketData[0].OutputSocketID, 0x4E00);
    L->RemoveSockets(0x4E);
    EXPECT_EQ(p.nSockets(), 0);
    L->Clear();
    EXPECT_EQ(L->LastRecalledIndex, -1);
}

// ---- On a wired console ----

class CopyAudio : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("copy.ses", 14);
        tLoadContext context;
        context.ConsoleType = 14;
        ASSERT_EQ(LoadSessionFile(file, fkDetect, false, context), 0);
        ASSERT_NE(Console(), nullptr);
    }
    static tInputSocketModule& In(uint16_t ID) {
        return *dynamic_cast<tInputSocketModule*>(Console()->FindChannelID(ID)->Items(0));
    }
    static tOutputSocketModule& Out(uint16_t ID) {
        return *dynamic_cast<tOutputSocketModule*>(Console()->FindChannelID(ID)->Items(0));
    }
    static uint16_t CopyTo(uint16_t Input) {
        return static_cast<uint16_t>(static_cast<uint32_t>(ControllerRoute(In(Input).CopyToRouteControl)) >> 16);
    }
    static uint16_t CopiedToBy(uint16_t Output) {
        return static_cast<uint16_t>(static_cast<uint32_t>(ControllerRoute(Out(Output).CopiedToByControl)) >> 16);
    }
    static constexpr uint16_t I = 0x1C00, J = 0x1C01, O = 0x4E00, P = 0x4E01, Q = 0x4E02;
};

TEST_F(CopyAudio, TheSocketsHaveTheirCopyControls) {
    ASSERT_NE(In(I).CopyToRouteControl, nullptr);
    ASSERT_NE(Out(O).CopiedToByControl, nullptr);
    EXPECT_EQ(CopyTo(I), 0);
    EXPECT_EQ(CopiedToBy(O), 0);
}

TEST_F(CopyAudio, ModeOneSetsTheInputsOwnRouteFirstThenOnlyTheOutputs) {
    CopyChannelAudio(caCopy, O, I, false);
    EXPECT_EQ(CopyTo(I), O);
    CopyChannelAudio(caCopy, P, I, false);
    EXPECT_EQ(CopyTo(I), O);
    EXPECT_EQ(CopiedToBy(P), I);
}

TEST_F(CopyAudio, ModeTwoMovesTheListenSourceAndThePreviousOutputKeepsTheCopy) {
    CopyChannelAudio(caCopy, P, I, false);
    ASSERT_EQ(CopyTo(I), P);
    CopyChannelAudio(caCopyAsListenSource, O, I, false);
    EXPECT_EQ(CopyTo(I), O);
    EXPECT_EQ(CopiedToBy(P), I);
}

TEST_F(CopyAudio, AReceivedCopyActsAsALocalOneAndIsNotPassedOnAgain) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnNetBroadcastCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                       std::to_string(Value));
    };
    // As the console-network receive side hands it over: (2010, mode, output, input).
    IOCalls().ReceiveCopyChannelAudio(caCopy, O, I);
    EXPECT_EQ(CopyTo(I), O);
    IOCalls().ReceiveCopyChannelAudio(caCopyAsListenSource, P, I);
    EXPECT_EQ(CopyTo(I), P);
    EXPECT_EQ(CopiedToBy(O), I);
    // What no console sends is dropped: an unknown mode, socket IDs beyond 16 bits (which
    // would name another socket once cut), an output of 0 or below.
    struct tCase {
        uint16_t Mode;
        int32_t Output, Input;
    } dropped[] = {
        {0, Q, J}, {3, Q, J}, {caCopy, Q + 0x10000, J}, {caCopy, Q, J + 0x10000}, {caCopy, Q, -1}, {caCopy, 0, J}, {caCopy, -Q, J},
    };
    for (const tCase& c : dropped) {
        IOCalls().ReceiveCopyChannelAudio(c.Mode, c.Output, c.Input);
        EXPECT_EQ(CopyTo(J), 0) << c.Mode << " " << c.Output << " " << c.Input;
        EXPECT_EQ(CopiedToBy(Q), 0);
    }
    // Received with an input of 0: the output's copy goes.
    IOCalls().ReceiveCopyChannelAudio(caCopy, O, 0);
    EXPECT_EQ(CopiedToBy(O), 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(CopyAudio, ARoutedOutputTakesNoCopy) {
    Out(O).SourceRouteControl->SetFromSurfaceNow(false, BitsSingle(0x01000000));
    ASSERT_NE(ControllerRoute(Out(O).SourceRouteControl), 0);
    CopyChannelAudio(caCopy, O, I, false);
    EXPECT_EQ(CopyTo(I), 0);
    EXPECT_EQ(CopiedToBy(O), 0);
}

TEST_F(CopyAudio, APresetTakesAndPutsBackTheCopies) {
    CopyChannelAudio(caCopy, O, I, false);   // I's listen source
    CopyChannelAudio(caCopy, P, I, false);   // a further copy of I
    auto p = tCopyAudioPreset::Create();
    ASSERT_GE(p->nSockets(), 3);
    EXPECT_EQ(p->SocketData[0], (tCopyAudioPresetRec{O, I, true}));
    EXPECT_EQ(p->SocketData[1], (tCopyAudioPresetRec{P, I, false}));
    EXPECT_EQ(p->SocketData[2], (tCopyAudioPresetRec{Q, 0, false}));

    // Everything cleared, then J copied onto Q: the recall puts the picture back and clears Q.
    ClearAllCopiedAudioCommand();
    EXPECT_EQ(CopiedToBy(P), 0);
    CopyChannelAudio(caCopy, Q, J, false);
    ASSERT_EQ(CopyTo(J), Q);
    p->Recall();
    EXPECT_EQ(CopyTo(I), O);
    EXPECT_EQ(CopiedToBy(P), I);
    EXPECT_EQ(CopiedToBy(Q), 0);
}

TEST_F(CopyAudio, CommandsNamingNoPresetDoNothingButUpdate) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnNetBroadcastCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, int32_t) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index));
    };
    SetSessionModified(false);
    RecallCopyAudioPresetCommand(0, true);
    DeleteCopyAudioPresetCommand(0, true);
    RenameCopyAudioPresetCommand(0, "x", true);
    EXPECT_FALSE(SessionFlags().SessionModified);
    UpdateCopyAudioPresetCommand(3, true);
    EXPECT_TRUE(SessionFlags().SessionModified);
    EXPECT_EQ(sent, std::vector<std::string>{"2012/204 3"});
}

TEST_F(CopyAudio, TheCommandsKeepTheLastRecalledIndex) {
    RegisterCopyAudioPresetCommands();
    tCommandList& L = CommandList();
    for (int n = 0; n < 3; ++n) L.Execute(2012, 201, 0, 0, false);
    tCopyAudioPresetsList& presets = CopyAudioPresetsList();
    ASSERT_EQ(presets.Count(), 3);
    EXPECT_EQ(presets.LastRecalledIndex, 2);
    L.Execute(2012, 200, 1, 0, false);
    EXPECT_EQ(presets.LastRecalledIndex, 1);
    L.Execute(2012, 209, 0, 0, false);   // before the last recalled
    EXPECT_EQ(presets.LastRecalledIndex, 0);
    L.Execute(2012, 209, 0, 0, false);   // the last recalled itself
    EXPECT_EQ(presets.LastRecalledIndex, -1);
    EXPECT_EQ(presets.Count(), 1);
    RenameCopyAudioPresetCommand(0, std::string(40, 'n'), false);
    EXPECT_EQ(presets.Items(0)->Name.str(), std::string(31, 'n'));
}

// The rename command needs no console: a fresh program state is enough.
class CopyAudioRename : public ::testing::Test {
protected:
    void SetUp() override { ResetAllUnits(); }
    void TearDown() override { ResetAllUnits(); }
};

TEST_F(CopyAudioRename, TheRenameCommandTakesItsText) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnNetBroadcastCommandText = [&](uint16_t Section, uint16_t SubID, int32_t Index, const std::string& Text) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " + Text);
    };
    RegisterCopyAudioPresetCommands();
    tCommandList& L = CommandList();
    const pCommandRec c = L.Find(2012, 206);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->MacroHidden);
    EXPECT_EQ(c->DataType, 4);
    EXPECT_EQ(c->MacroGroup, 208);
    EXPECT_EQ(c->MaxValue, 999);
    CopyAudioPresetsList().CreatePreset();
    SetSessionModified(false);
    L.ExecuteText(2012, 206, 1, "nobody", true);   // no such preset: nothing at all
    EXPECT_FALSE(SessionFlags().SessionModified);
    const std::string forty = "Stage left monitors after the interval 4";
    ASSERT_EQ(forty.size(), 40u);
    L.ExecuteText(2012, 206, 0, forty, true);
    EXPECT_EQ(CopyAudioPresetsList().Items(0)->Name.str(), forty.substr(0, 31));
    EXPECT_TRUE(SessionFlags().SessionModified);
    L.ExecuteText(2012, 206, 0, "Encore", false);
    EXPECT_EQ(CopyAudioPresetsList().Items(0)->Name.str(), "Encore");
    // The whole text is passed on; each peer cuts it itself.
    EXPECT_EQ(sent, std::vector<std::string>{"2012/206 0 " + forty});
}

TEST_F(CopyAudio, AddedAndRemovedPortsReachEveryPreset) {
    tCopyAudioPresetsList& presets = CopyAudioPresetsList();
    presets.CreatePreset();
    const int32_t before = presets.Items(0)->nSockets();
    tConsole& c = *Console();
    // The first rack without sockets.
    int32_t rack = 1;
    while (rack < 48 && c.FindGroup(static_cast<uint8_t>(ctLocalSocketOutputs + rack))) ++rack;
    const auto outputs = static_cast<uint8_t>(ctLocalSocketOutputs + rack);
    ASSERT_EQ(c.FindGroup(outputs), nullptr);
    Rack(rack).Kind = 8;   // 64 sockets each way
    AddSocketPort(c, rack);
    ASSERT_NE(c.FindGroup(outputs), nullptr);
    const int32_t added = c.FindGroup(outputs)->Count();
    ASSERT_GT(added, 0);
    ASSERT_EQ(presets.Items(0)->nSockets(), before + added);
    EXPECT_EQ(presets.Items(0)->SocketData.back().OutputSocketID >> 8, outputs);
    RemoveSocketPort(c, rack);
    EXPECT_EQ(presets.Items(0)->nSockets(), before);
}

// ---- The audio I/O commands of copied audio ----

class CopyAudioToPort : public CopyAudio {
protected:
    static void Run(uint16_t SubID, int32_t Index, int32_t Value) {
        CommandList().Execute(AudioIOCommandSection, SubID, Index, Value, false);
    }
    static int32_t Listening(uint16_t Input) { return In(Input).ListenToCopyControl->NextValue != 0 ? 1 : 0; }
};

TEST_F(CopyAudioToPort, EachInputOfTheRackCopiesToTheSameOutputOfTheOther) {
    const tGroup* in = Console()->FindGroup(28);
    const tGroup* out = Console()->FindGroup(79);
    ASSERT_TRUE(in && out);
    const int32_t count = std::min(in->Count(), out->Count());
    ASSERT_GE(count, 3);
    // The second output is routed: it takes no copy.
    Out(0x4F01).SourceRouteControl->SetFromSurfaceNow(false, BitsSingle(0x01000000));
    Run(aioCopyAudioToPort, 0, 1);
    EXPECT_EQ(Rack(0).ToBytes()[7], 1);
    for (int32_t k = 0; k < count; ++k)
        EXPECT_EQ(CopyTo(static_cast<uint16_t>(I + k)), k == 1 ? 0 : 0x4F00 + k) << k;

    // Listening to the copies switches every copying input, and toggles back.
    Run(aioListenToCopiedAudio, 0, -1);
    EXPECT_TRUE(IOServices().CopyAudioListen);
    EXPECT_EQ(Listening(I), 1);
    EXPECT_EQ(Listening(J), 0);
    Run(aioListenToCopiedAudio, 0, -1);
    EXPECT_FALSE(IOServices().CopyAudioListen);
    EXPECT_EQ(Listening(I), 0);

    Run(aioCopyAudioToPort, 0, 0);
    EXPECT_EQ(Rack(0).ToBytes()[7], 0);
    for (int32_t k = 0; k < count; ++k) EXPECT_EQ(CopyTo(static_cast<uint16_t>(I + k)), 0) << k;

    // A SkeaRack copies its first 16 inputs only.
    ASSERT_GT(count, 16);
    Rack(0).Kind = 6;
    Run(aioCopyAudioToPort, 0, 1);
    EXPECT_EQ(CopyTo(I + 15), 0x4F0F);
    EXPECT_EQ(CopyTo(I + 16), 0);
}

TEST_F(CopyAudioToPort, TheSoloBussListensToTheSelectedInputSocket) {
    tSoloModule* solo = SoloModuleAt(0);
    ASSERT_NE(solo, nullptr);
    Run(aioSelectListenSocket, J, 0);
    EXPECT_EQ(solo->ListenSocket, Console()->FindChannelID(J));
    // An output socket is no listen source; 0 listens to none.
    Run(aioSelectListenSocket, O, 0);
    EXPECT_EQ(solo->ListenSocket, Console()->FindChannelID(J));
    Run(aioSelectListenSocket, 0, 0);
    EXPECT_EQ(solo->ListenSocket, nullptr);
}

} // namespace

}  // namespace zx::test_CopyAudioTest
