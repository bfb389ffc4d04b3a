// Sessions read and written again by the converter: the snapshot list section with its two
// object IDs, block sizes that follow the session read last, a load and save that reach a
// fixed point for every model, and the Cargo Rack socket group of a branded destination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "platform/SysTime.h"
#include "session/Filing.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"
#include "tests/ModelSliceSupport.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/SessionBuilder.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SessionRoundTripTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

std::string Zeros(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += " 00";
    return s;
}

// Section 210 of a session without snapshots, by hand: the section marker and the list's own
// ID (one of them in the files of earlier builds), four empty lists (pool, aliases, groups,
// snapshots), the settings block with ScrollIndex 7, LargeRows and, in the 237-byte form,
// FourierSafe, then the section scopes (288) and the section auto-update exclusions (264).
std::vector<uint8_t> SnapshotListSection(bool TwoMarkers, size_t SettingsSize) {
    std::string h = TwoMarkers ? "d2 00 d2 00" : "d2 00";
    h += " 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00";
    h += SettingsSize == 237 ? " ed 00" : " ec 00";
    h += " ff ff ff ff  00 00 00 00  ff ff ff ff  07 00 00 00" + Zeros(229 - 16) + " 01" + Zeros(6);
    if (SettingsSize == 237) h += " 01";
    h += " 20 01" + Zeros(288) + " 08 01" + Zeros(264);
    return Hex(h);
}

// The section's bytes in a written file.
std::vector<uint8_t> SectionOf(const std::vector<uint8_t>& File, uint8_t ID) {
    tFileHeader::tBytes hb{};
    std::copy(File.begin(), File.begin() + FileHeaderSize, hb.begin());
    const tFileHeader h = tFileHeader::FromBytes(hb);
    const int32_t i = FindSection(ID, h);
    if (i == 0) return {};
    const auto from = File.begin() + h.ObjectAddresses[size_t(i)];
    return std::vector<uint8_t>(from, from + SectionLength(ID, h));
}

uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// The counts of the console record that the tree's groups hold.
void ExpectRecordAgreesWithTree(const char* When) {
    SCOPED_TRACE(When);
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    for (uint8_t t : {ctGraphicEQs, ctMatrixOutputs, ctMatrixInputs, ctControlGroups}) {
        const tGroup* g = Console()->FindGroup(t);
        EXPECT_EQ(g ? g->Count() : 0, ConsoleRecCount(rec, t)) << "channel type " << int(t);
    }
}

class SessionRoundTrip : public MainFormFixture {
protected:
    // A ZX7 session of the test builder whose section 210 is given.
    std::string WriteWithSnapshotList(const std::string& Name, uint16_t Version, const std::vector<uint8_t>& Section) {
        const tConsoleRec rec = RecFor(14, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        sessiontest::tSessionBuilder b;
        b.Version = Version;
        b.ConsoleRec = rec;
        b.AddRackTable().AddConsole().Add(210, Section);
        const std::string file = b.Write(Folder + "/" + Name);
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }

    // Loads the file as the converter does and writes it again as it is, without a conversion.
    std::vector<uint8_t> ReadAndWrite(const std::string& File, const std::string& Written, const char* Load) {
        (Form ? *Form : MakeForm()).LoadSession(File);
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        if (Load) ExpectRecordAgreesWithTree(Load);
        EXPECT_EQ(SaveSessionFile(Folder + "/" + Written, fkSession), 0);
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        return sessiontest::ReadBytes(Folder + "/" + Written);
    }

    // Loads the file and saves it for its own model under another name.
    std::vector<uint8_t> LoadAndSave(const std::string& File, const std::string& Saved, const char* Load = nullptr) {
        TMainForm& f = Form ? *Form : MakeForm();
        f.LoadSession(File);
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        if (Load) ExpectRecordAgreesWithTree(Load);
        const uint8_t type = Session().ConsoleType;
        if (tPXButton32* b = f.ConsoleButton(type, 0)) Click(*b);
        f.SaveSession(Folder + "/" + Saved);
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        return sessiontest::ReadBytes(Folder + "/" + Saved);
    }
};

// ---- Section 210 ----

TEST_F(SessionRoundTrip, TheSnapshotListSectionLoadsWithBothObjectIDsAndWithTheOneOfEarlierFiles) {
    for (const bool two : {true, false}) {
        SCOPED_TRACE(two ? "two" : "one");
        const std::string file = WriteWithSnapshotList("list.ses", 2219, SnapshotListSection(two, 237));
        TMainForm& f = Form ? *Form : MakeForm();
        f.LoadSession(file);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        const tSnapshotList& list = SnapshotList();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.ScrollIndex, 7);
        EXPECT_TRUE(list.LargeRows);
        EXPECT_TRUE(list.FourierSafe);
    }
}

TEST_F(SessionRoundTrip, AnEarlierFileWhosePoolCountReadsLikeTheSecondObjectIDLoads) {
    // 210 pool members: the count's low word is $00D2, as the list's own ID would be.
    std::string h = "d2 00  d2 00 00 00";
    for (int i = 0; i < 210; ++i)
        h += " da 00 3a 00  0c 00 00 00" + Zeros(32 + 8 + 4 + 1 + 4 + 1) + " 00 00 00 00  ff ff ff ff  ff ff ff ff  00 00 00 00";
    h += " 00 00 00 00  00 00 00 00  00 00 00 00  ed 00" + Zeros(237) + " 20 01" + Zeros(288) + " 08 01" + Zeros(264);
    MakeForm().LoadSession(WriteWithSnapshotList("pool.ses", 2219, Hex(h)));
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_TRUE(SnapshotList().Pool);
    EXPECT_EQ(SnapshotList().Pool->Count(), 210);
}

TEST_F(SessionRoundTrip, TheWrittenSnapshotListSectionHoldsBothObjectIDs) {
    const std::vector<uint8_t> saved =
        LoadAndSave(WriteWithSnapshotList("in.ses", 2219, SnapshotListSection(false, 237)), "out.ses");
    const std::vector<uint8_t> section = SectionOf(saved, 210);
    ASSERT_GE(section.size(), 22u);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(section.begin(), section.begin() + 22)),
              ToHex(Hex("d2 00 d2 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  ed 00")));
}

// ---- Block sizes ----

TEST_F(SessionRoundTrip, TheSettingsBlockKeepsTheSizeOfTheVersionReadLast) {
    const struct {
        uint16_t Version;
        size_t Size;
    } cases[] = {{2009, 236}, {2010, 237}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        const std::vector<uint8_t> saved =
            LoadAndSave(WriteWithSnapshotList("v.ses", c.Version, SnapshotListSection(true, c.Size)), "w.ses");
        // The header still gives the writing build.
        EXPECT_EQ(Word(saved, hoSoftwareVersion), Shared().ProgramBuild);
        const std::vector<uint8_t> section = SectionOf(saved, 210);
        ASSERT_GE(section.size(), 22u);
        EXPECT_EQ(Word(section, 20), c.Size);
    }
}

TEST_F(SessionRoundTrip, ASaveBeforeAnySessionWasReadWritesThe236ByteBlock) {
    const tConsoleRec rec = RecFor(14, 0, 1);
    ConsoleMapGlobals().ConsoleRec = rec;
    sessiontest::BuildConsole(14, rec);
    ASSERT_EQ(Session().SessionFileVersion, 0);
    const std::string file = Folder + "/new.ses";
    ASSERT_EQ(SaveSessionFile(file, fkSession), 0);
    const std::vector<uint8_t> section = SectionOf(sessiontest::ReadBytes(file), 210);
    ASSERT_GE(section.size(), 22u);
    EXPECT_EQ(Word(section, 20), 236);
}

// ---- A fixed point ----

TEST_F(SessionRoundTrip, LoadAndSaveReachAFixedPointForEveryModel) {
    // The times stored with the snapshots and presets taken at each save or load stand still.
    const TLocalTimeNowProc clock = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 15, 5, 0, 0, 0}; });
    for (uint8_t type : testsupport::ModelTypesUnderTest()) {
        // A ZX5CS session carries the ZX5's code and is read as a ZX5.
        if (type == 20) continue;
        SCOPED_TRACE(int(type));
        const std::vector<uint8_t> first = ReadAndWrite(WriteSession("m.ses", type), "first.ses", "first load");
        ASSERT_EQ(Session().ConsoleType, type);
        const std::vector<uint8_t> second = ReadAndWrite(Folder + "/first.ses", "second.ses", "second load");
        // Section by section, so that a failure names the section that moved.
        for (const tSectionInfo& info : SectionCatalogue())
            EXPECT_EQ(SectionOf(first, info.ID), SectionOf(second, info.ID)) << "section " << int(info.ID);
        EXPECT_EQ(first, second);
    }
    SetLocalTimeNowProc(clock);
}

// A session of only the console sections (rack table and console), converted to its own model
// and saved: the file loads back to the session it wrote, so saving that again writes the same
// bytes. Conversions that add matrix outputs gave the talkback and matrix inputs no sends to
// them, which a load of the file then made, and a session read without a layout record kept
// spill rows that a read of the saved record clears: the second save's session snapshot and
// layout differed from the first's.
// CI runs a slice of the models, the "exhaustive" run all.
TEST_F(SessionRoundTrip, AConvertedConsoleOnlySessionLoadsBackToWhatItSaved) {
    // The times stored with the snapshots and presets taken at each save or load stand still.
    const TLocalTimeNowProc clock = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 15, 5, 0, 0, 0}; });
    for (uint8_t type = 14; type <= 27; ++type) {
        if (!testsupport::CaseInSlice(type - 14u, 5, 1)) continue;
        SCOPED_TRACE(int(type));
        const tConsoleRec rec = RecFor(type, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(type, rec);
        sessiontest::tSessionBuilder b;
        b.ConsoleType = type;
        b.ConsoleRec = rec;
        b.AddRackTable().AddConsole();
        const std::string file = b.Write(Folder + "/console.ses");
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        const std::vector<uint8_t> first = LoadAndSave(file, "save1.ses");
        const std::vector<uint8_t> second = LoadAndSave(Folder + "/save1.ses", "save2.ses");
        // Section by section, so that a failure names the section that moved.
        for (const tSectionInfo& info : SectionCatalogue())
            EXPECT_EQ(SectionOf(first, info.ID), SectionOf(second, info.ID)) << "section " << int(info.ID);
        EXPECT_EQ(first, second);
    }
    SetLocalTimeNowProc(clock);
}

// ---- Socket groups ----

TEST_F(SessionRoundTrip, ABrandedDestinationHoldsTheCargoRackSocketGroupOnce) {
    TMainForm& f = MakeForm();
    f.LoadSession(WriteSession("zx7.ses", 14));
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    Click(*f.tPXButton321);
    const std::string saved = Folder + "/sv7.ses";
    f.SaveSession(saved);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_TRUE(Console()->FindGroup(ctCargoRack));
    auto count = [](const tSocketGroupList& L) {
        int32_t n = 0;
        for (int32_t i = 0; i < L.Count(); ++i) n += L.Strings(i) == "Cargo Rack";
        return n;
    };
    EXPECT_EQ(count(InputSocketGroups()), 1);
    EXPECT_EQ(count(OutputSocketGroups()), 1);
    f.LoadSession(saved);
    EXPECT_EQ(count(InputSocketGroups()), 1);
    EXPECT_EQ(count(OutputSocketGroups()), 1);
}

// A socket's title in the console section is not kept: the load names it for the model it
// runs as. A ZX9 code with fewer than 16 graphic EQs is a ZX11, whose second card holds
// microphones; with 16 it is a ZX9, whose second card is AES. The session snapshot's recall then
// gives back the title it stored.
TEST_F(SessionRoundTrip, LocalSocketsAreNamedForTheModelTheSessionIsReadAs) {
    const struct {
        uint8_t GraphicEQs;
        bool SessionSnapshot;
        uint8_t Type;
        const char *Second, *Third;
    } cases[] = {
        {12, false, 18, "0:Mic 9", "0:AES in 1"},
        {16, false, 16, "0:AES in 1", "0:AES in 1"},
        {12, true, 18, "Stage", "Stage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        tConsoleRec rec = RecFor(18, 0, 1);
        rec.nGraphicEQs = c.GraphicEQs;
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(18, rec);
        for (tChannel* ch : *Console()->FindGroup(LocalInputPort)) ch->DataRec.Title = "Stage";
        sessiontest::tSessionBuilder b;
        b.ConsoleType = 18;
        b.ConsoleRec = rec;
        b.AddRackTable().AddConsole().AddSnapshotList();
        if (c.SessionSnapshot) b.AddSessionSnapshot();
        const std::string file = b.Write(Folder + "/zx11.ses");
        ResetSession();
        Session().ConsoleType = 0;
        (Form ? *Form : MakeForm()).LoadSession(file);
        ASSERT_EQ(Session().ConsoleType, c.Type);
        EXPECT_EQ(Console()->FindChannelID(0x1c08)->DataRec.Title.str(), c.Second);
        EXPECT_EQ(Console()->FindChannelID(0x1c10)->DataRec.Title.str(), c.Third);
    }
}

} // namespace

}  // namespace zx::test_SessionRoundTripTest
