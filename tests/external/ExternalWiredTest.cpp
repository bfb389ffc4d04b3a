// External control wired as the program is: its section owners and command registered, and a
// session holding every one of its sections loaded, converted and saved with nothing dropped.
#include <gtest/gtest.h>

#include <map>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalModules.h"
#include "external/ProtocolLists.h"
#include "external/SoftCommands.h"
#include "external/TransformData.h"
#include "external/WavesLink.h"
#include "foundation/CommandManager.h"
#include "foundation/ExternalCalls.h"
#include "platform/HostAddress.h"
#include "surfaces/FaderBanks.h"
#include "tests/TestHex.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ExternalWiredTest {

namespace {

std::string Zeros(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += " 00";
    return s;
}

const std::map<uint8_t, std::string> Sections = {
    {225, "e1 00 01 00 00 00  2c 00 0a 13 00 00 01 01 00 00 03 50 61 6e" + Zeros(28) +
              " 00 00 00 3f 32 00 01 00 00 00 10 00 00 01 03 00 01 00 00 00 00 00 00 00 00 00 80 3f"
              " 04 00 2f 70 61 6e 00 00"},
    {238, "04 17 40 00 00 00" + Zeros(WavesRackTableSize - 5) + " 5a"},
    {112, "70 00 04 00 01 00 00 00 02 00 07 00 10 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10"},
    {111, "6f 00 01 00 00 00 10 00 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f 20"},
    {114, "10 00 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d 2e 2f 30"},
    {113, "71 00 04 00 01 00 00 00 04 00 03 0e 00 00"},
};

class ExternalWired : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        WavesLink().WavesEnabled = true;
    }

    // A session of the type with the external sections after the running session's.
    std::string WriteWithExternalSections(const std::string& Name, uint8_t Type) {
        const tConsoleRec rec = RecFor(Type, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(Type, rec);
        sessiontest::tSessionBuilder b;
        b.ConsoleType = Type;
        b.ConsoleRec = rec;
        b.AddRunningSession();
        for (uint8_t id : {225, 238, 112, 111, 114, 113}) b.Add(id, Hex(Sections.at(id)));
        const std::string file = b.Write(Folder + "/" + Name);
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }

    // Each section of a saved file by its ID.
    static std::map<uint8_t, std::vector<uint8_t>> SavedSections(const std::string& File) {
        const std::vector<uint8_t> b = sessiontest::ReadBytes(File);
        tFileHeader::tBytes head{};
        std::copy(b.begin(), b.begin() + FileHeaderSize, head.begin());
        const tFileHeader h = tFileHeader::FromBytes(head);
        std::map<uint8_t, std::vector<uint8_t>> out;
        for (size_t i = 1; i + 1 < DirectoryEntries && h.ObjectIDs[i] != 0; ++i)
            out[h.ObjectIDs[i]] = std::vector<uint8_t>(b.begin() + h.ObjectAddresses[i], b.begin() + h.ObjectAddresses[i + 1]);
        return out;
    }

    static int32_t Load(const std::string& File) {
        tLoadContext context;
        context.ConsoleType = 21;
        return LoadSessionFile(File, fkSession, false, context);
    }

    TMainForm& LoadFor(const std::string& File, uint8_t DestType, uint8_t DestExtension) {
        TMainForm& f = MakeForm();
        f.LoadSession(File);
        EXPECT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
        if (tPXButton32* b = f.ConsoleButton(DestType, DestExtension)) Click(*b);
        else ADD_FAILURE() << "no button for " << int(DestType);
        return f;
    }
};

// The console's reports to the object-control peers and the layout notification reach the
// command-bridge library as the program is wired: object selection under 1070/5 and 1070/6
// (group 206, the channel's index), the space-map resend-all under 1080/20 (index 20, with the
// console's address and the receive port of the last generic OSC device; nothing without
// one), the layout notification under 1040/3 (group 202, index and value) while the bridge is
// enabled.
TEST(ExternalBridgeWired, ReportsReachTheCommandBridge) {
    WireProgram();
    externaltest::tStandIns standins;
    standins.Put("CueRelay", "1.0.0.2232");
    CheckCueRelayPresent();
    ExternalCalls().SendLISASelection(5, 3);
    ExternalCalls().SendLISASelection(6, 0);
    ExternalCalls().SendResendAllOSC();
    tConnectionRec* generic = AddConnection(OSCConnectionsList());
    generic->Flags = 1u << cfOtherOSC;
    generic->ReceivePort = 8000;
    ExternalCalls().SendResendAllOSC();
    std::string address, mask;
    HostNetworkAddress(address, mask);
    CommandList().Execute(LayoutBanksCommandSection, lbLayoutBanksNotify, 5, 6, false);   // bridge not enabled
    SetCueRelayBridgeEnabled(true);
    CommandList().Execute(LayoutBanksCommandSection, lbLayoutBanksNotify, 5, 6, false);
    EXPECT_EQ(standins.Calls("CueRelay"),
              "WriteCommandFromConsole 05 00 00 2e 04 206 3 00000000 \"\" 0\n"
              "WriteCommandFromConsole 06 00 00 2e 04 206 0 00000000 \"\" 0\n"
              "WriteCommandFromConsole 14 00 00 38 04 206 20 00000000 \"osc /vmixerd/resendallosc (string)" +
                  address + ",(int32)8000\" 0\n"
              "WriteCommandFromConsole 03 00 00 10 04 202 5 06000000 \"\" 0\n");
}

TEST_F(ExternalWired, OwnsItsSectionsAndCommand) {
    for (uint8_t id : {225, 238, 112, 111, 114, 113}) {
        EXPECT_TRUE(SectionHasOwner(id)) << int(id);
        EXPECT_EQ(std::count(SectionsWithoutOwner().begin(), SectionsWithoutOwner().end(), id), 0) << int(id);
    }
    const tCommandRec* c = CommandList().Find(560, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Description.str(), "Soft Channel program");
}

TEST_F(ExternalWired, ChannelsCarryTheExternalModule) {
    const std::string file = WriteWithExternalSections("modules.ses", 21);
    ASSERT_EQ(Load(file), 0) << (Messages.empty() ? "" : Messages.back());
    tChannel* input = Console()->FindChannelID(0x0100);
    ASSERT_NE(input, nullptr);
    auto* ext = dynamic_cast<tExternalModule*>(input->FindFirstModule(19));
    ASSERT_NE(ext, nullptr);
    ASSERT_NE(ext->ChannelNumberControl, nullptr);
    ext->ChannelNumberControl->SetFromSurfaceNow(false, 11);
    EXPECT_EQ(ExternalChannels().ReturnChannelOfExtChannel(11), input);
    // A load starts the map afresh for its own console.
    ASSERT_EQ(Load(file), 0);
    EXPECT_EQ(ExternalChannels().Count(), 0);
}

TEST_F(ExternalWired, ASessionLoadsAndSavesItsSectionsByteForByte) {
    const std::string file = WriteWithExternalSections("external.ses", 21);
    ASSERT_EQ(Load(file), 0) << (Messages.empty() ? "" : Messages.back());
    EXPECT_EQ(SoftCommandList().Count(), 1);
    EXPECT_TRUE(TransformData().FourierShowUuid.IsSet());
    const std::string saved = Folder + "/external-saved.ses";
    ASSERT_EQ(SaveSessionFile(saved, fkSession), 0);
    const auto sections = SavedSections(saved);
    for (const auto& [id, bytes] : Sections) {
        ASSERT_TRUE(sections.count(id)) << int(id);
        EXPECT_EQ(ToHex(sections.at(id)), ToHex(Hex(bytes))) << int(id);
    }
}

TEST_F(ExternalWired, WrittenWhenTheirConditionsHold) {
    const std::string file = WriteWithExternalSections("conditions.ses", 21);
    ASSERT_EQ(Load(file), 0);
    WavesLink().WavesEnabled = false;
    TransformData().FourierShowUuid.lo = 0;
    const std::string saved = Folder + "/conditions-saved.ses";
    ASSERT_EQ(SaveSessionFile(saved, fkSession), 0);
    const auto sections = SavedSections(saved);
    EXPECT_EQ(sections.count(238), 0u);
    EXPECT_EQ(sections.count(114), 0u);
    for (uint8_t id : {225, 112, 111, 113}) EXPECT_EQ(sections.count(id), 1u) << int(id);

    // The engine's lists are left out while empty: the directory has room for 38 sections.
    ClearTransformEngineData();
    const std::string empty = Folder + "/conditions-empty.ses";
    ASSERT_EQ(SaveSessionFile(empty, fkSession), 0);
    const auto left = SavedSections(empty);
    for (uint8_t id : {112, 111, 113, 114}) EXPECT_EQ(left.count(id), 0u) << int(id);
    EXPECT_EQ(left.count(225), 1u);
}

TEST_F(ExternalWired, ConversionKeepsTheEngineDataOnlyForModelsThatHaveIt) {
    const struct {
        uint8_t Dest, Extension;
        bool Kept;
    } cases[] = {{25, 4, true}, {16, 0, false}};
    for (const auto& c : cases) {
        const std::string file = WriteWithExternalSections("convert.ses", 21);
        TMainForm& f = LoadFor(file, c.Dest, c.Extension);
        const std::string saved = Folder + "/convert-" + std::to_string(c.Dest) + ".ses";
        f.SaveSession(saved);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        const auto sections = SavedSections(saved);
        EXPECT_EQ(ToHex(sections.at(225)), ToHex(Hex(Sections.at(225)))) << int(c.Dest);
        EXPECT_EQ(ToHex(sections.at(238)), ToHex(Hex(Sections.at(238)))) << int(c.Dest);
        if (c.Kept) {
            for (uint8_t id : {112, 111, 114, 113})
                EXPECT_EQ(ToHex(sections.at(id)), ToHex(Hex(Sections.at(id)))) << int(c.Dest) << " " << int(id);
        } else {
            // Emptied by the conversion, so left out.
            for (uint8_t id : {112, 111, 114, 113}) EXPECT_EQ(sections.count(id), 0u) << int(id);
        }
        Form->Free();
        Form = nullptr;
    }
}

} // namespace

}  // namespace zx::test_ExternalWiredTest
