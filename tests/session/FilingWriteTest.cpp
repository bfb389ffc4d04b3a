// Writing console files, sessions and preset libraries: the header and directory against
// bytes written out by hand, the sections in catalogue order, loading a saved session back,
// failed saves that keep the old file, and the progress of a save.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "foundation/Banks.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"
#include "platform/Version.h"
#include "session/Filing.h"
#include "foundation/ChannelServices.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/SessionBuilder.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FilingWriteTest {

using namespace zx;
using namespace zx::sessiontest;
namespace fs = std::filesystem;

namespace {

// 2242 is 0x08C2, which appears as c2 08 in the headers checked below.
constexpr uint16_t Build = 2242;

// Keeps each step a save reports, and can raise an error in the middle of one. It must be
// unregistered before it goes out of scope.
class tRecordingSaveProgress : public tSaveProgress {
public:
    std::vector<double> Steps;
    // Raised at the given step (1-based), to fail a save half way.
    size_t FailAt = 0;
    // The code carried by the error. The failed-save test expects SaveSessionFile to return this
    // same number.
    int FailCode = 0;
    void UpdateProgress(double Percent) override {
        // Recorded before the test below, so the size is already the 1-based number of the current
        // step. With FailAt 3, two steps pass and the third raises.
        Steps.push_back(Percent);
        if (FailAt != 0 && Steps.size() == FailAt) throw EOSError("Disk went away", FailCode);
    }
};

uint32_t Dword(const std::vector<uint8_t>& b, size_t at) {
    // Low byte first: c8 01 00 00 gives 456. The top byte is cast before its shift, because a byte
    // of 0x80 or more would not fit a signed int there.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The range has to lie inside the bytes, since nothing is checked here. Callers with fixed offsets
// first make sure that the file was written.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& b, size_t from, size_t count) {
    return std::vector<uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(from),
                                b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// The names in a folder.
std::vector<std::string> FolderNames(const std::string& Folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(Folder)) out.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted to be comparable with a
    // written-out list.
    std::sort(out.begin(), out.end());
    return out;
}

class FilingWriteTest : public treetest::TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        Folder = TempFolder("write");
        // The files saved go beside the program's own (its log).
        Out = Folder + "/out";
        // With a folder for the saved files alone, FolderNames(Out) can show that a save left no
        // temporary file behind.
        fs::create_directories(Out);
        // The version written into headers comes from this value. ResetAllUnits drops it, so the
        // tests that reset between rounds set it again.
        Shared().ProgramBuild = Build;
    }
    void TearDown() override {
        ResetAllUnits();
        TreeFixture::TearDown();
        fs::remove_all(Folder);
    }

    // A small console of the destination type, with a layout entry, an HD-SDI record, banks
    // and one snapshot.
    void BuildSession(uint8_t ConsoleType) {
        // The folder is set for the model before its console is built, and the same type number
        // goes to both calls.
        SetConsoleFolder(ConsoleType, Folder);
        BuildConsole(ConsoleType, treetest::SmallRec());
        // A load repairs mode 0 to 1. Starting at 1 keeps the record equal when a saved session is
        // loaded back.
        ConsoleMapGlobals().ConsoleRec.BussingMode = 1;
        Session().FileTitle = "Show";
        Session().SessionTitle = "Evening";
        Session().ConsoleLayout.BankLayouts[1].Slots[0][0] = 257;
        tDataItem* hd = SocketMapState().HDSDIList->CreateItem(tHDSDIrec::StoredSize, 0x0102);
        hd->Data()[0] = 0x5A;
        // Exactly one bank, and below exactly one snapshot. The directory bytes, the counts after
        // loading and the numbers of progress steps in later tests rely on this.
        tChannelBanks& banks = RecreateChannelBanks();
        banks.CreateBank(nullptr);
        SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 100, false, false, false, false));
    }

    std::string Name(const std::string& N) const { return Out + "/" + N; }

    std::string Folder, Out;
};

// ---- The header ----

TEST_F(FilingWriteTest, HeaderBytesByHandForThreeDestinations) {
    struct tCase {
        uint8_t Type;
        bool Theatre, Broadcast, Model;
        float SampleFrequency;
        uint8_t BussingMode;
        uint8_t Archive;
        const char* Signature;   // bytes 0..31
        const char* Fields;      // bytes 37 (extensions), 119..122 (sample rate), 135 (bus mode), 137 (archive)
    };
    // The extension byte is the sum of its flags: theatre gives 04, model 10, and theatre with
    // broadcast 0c. 48000 as a float is 0x473B8000, stored as 00 80 3b 47. An archive value of 2
    // is written as 0.
    const tCase cases[] = {
        {14, true, false, false, 48000.0f, 1, 2,
         "43 6f 72 76 65 78 20 20 20 20 20 5a 58 37 20 2e 53 45 53 20 76 4f 20 20 20 0d 00 00 00 00 00 00",
         "04 | 00 80 3b 47 | 01 | 00"},
        {22, false, false, true, 96000.0f, 4, 1,
         "43 6f 72 76 65 78 20 20 20 20 20 5a 58 43 20 2e 53 45 53 20 76 4f 20 20 20 0d 00 00 00 00 00 00",
         "10 | 00 80 bb 47 | 04 | 01"},
        {23, true, true, false, 96000.0f, 8, 0,
         "43 6f 72 76 65 78 20 20 20 20 20 53 76 33 20 2e 53 45 53 20 76 4f 20 20 20 0d 00 00 00 00 00 00",
         "0c | 00 80 bb 47 | 08 | 00"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(int(c.Type));
        BuildSession(c.Type);
        tConsoleMapGlobals& cg = ConsoleMapGlobals();
        cg.TheatreFlag = c.Theatre;
        cg.BroadcastFlag = c.Broadcast;
        cg.ModelExtensionFlag = c.Model;
        cg.ConsoleRec.ExtensionsUsed = 0xFF;   // rebuilt from the flags
        cg.ConsoleRec.SampleFrequency = c.SampleFrequency;
        cg.ConsoleRec.BussingMode = c.BussingMode;
        cg.ConsoleRec.Archive = c.Archive;
        const std::string file = Name("dest.ses");
        ASSERT_EQ(SaveSessionFile(file, fkSession), 0) << (Messages.empty() ? "" : Messages.front());
        const std::vector<uint8_t> b = ReadBytes(file);
        ASSERT_GT(b.size(), FileHeaderSize);

        // The signatures differ in bytes 11 to 13, which name the model. The kind of file follows
        // in bytes 15 to 18.
        EXPECT_EQ(ToHex(Slice(b, 0, 32)), ToHex(Hex(c.Signature)));
        EXPECT_EQ(ToHex(Slice(b, 32, 4)), "c8 01 c2 08");   // header size 456, version 2242
        // The offsets are those listed at the Fields member, gathered into one row to compare with
        // the text.
        const std::vector<uint8_t> fields = {b[37], b[119], b[120], b[121], b[122], b[135], b[137]};
        EXPECT_EQ(ToHex(fields), ToHex(Hex(c.Fields)));
        // The rest of the console description block is zero.
        EXPECT_EQ(Slice(b, 159, 97), std::vector<uint8_t>(97, 0));
        // Entry 0: the name strings right after the header.
        EXPECT_EQ(Dword(b, hoObjectAddresses), 456u);
        EXPECT_EQ(b[hoObjectIDs], 0);
        // Each name is a two-byte length and its characters: 2 + 4 for "Show" and 2 + 7 for
        // "Evening", 15 bytes in all, so the first section starts at 471.
        EXPECT_EQ(ToHex(Slice(b, 456, 15)), ToHex(Hex("04 00 53 68 6f 77  07 00 45 76 65 6e 69 6e 67")));
        // The first section follows the names.
        EXPECT_EQ(Dword(b, hoObjectAddresses + 4), 456u + 15u);
        // The console keeps what the header says of it.
        EXPECT_EQ(cg.ConsoleRec.Archive, c.Archive == 2 ? 0 : c.Archive);
        // The save writes the rebuilt flags back into the running record, where 0xFF was put
        // before, so memory and file agree.
        EXPECT_EQ(cg.ConsoleRec.ExtensionsUsed, b[37]);
        EXPECT_TRUE(Session().SessionFileFlag);
        // The next case builds another model from nothing. The reset also clears the program's
        // build, without which the version bytes of the next header would be wrong.
        ResetAllUnits();
        Shared().ProgramBuild = Build;
    }
}

TEST_F(FilingWriteTest, WrittenVersionIsTheProgramsBuild) {
    // The build the program reports at start-up is the one the project gives it.
    EXPECT_EQ(ProgramVersion().Build, Build);
    BuildSession(14);
    // The value comes from the program itself here and not from the constant, so the bytes checked
    // below follow the whole way from the project's version to the file.
    Shared().ProgramBuild = ProgramVersion().Build;
    const std::string file = Name("version.ses");
    ASSERT_EQ(SaveSessionFile(file, fkSession), 0);
    EXPECT_EQ(ToHex(Slice(ReadBytes(file), hoSoftwareVersion, 2)), "c2 08");
}

TEST_F(FilingWriteTest, ConsoleFileHasOneNameAndItsOwnKindText) {
    BuildSession(19);
    const std::string file = Name("desk.con");
    ASSERT_EQ(SaveSessionFile(file, fkConsole), 0);
    const std::vector<uint8_t> b = ReadBytes(file);
    EXPECT_EQ(ToHex(Slice(b, 0, 32)),
              ToHex(Hex("43 6f 72 76 65 78 20 20 20 20 20 5a 58 35 20 2e 43 4f 4e 20 76 4f 20 20 20 0d 00 00 00 00 00 00")));
    // Only the file title, then the first section (the rack table: object ID 246, length 10500).
    EXPECT_EQ(ToHex(Slice(b, 456, 10)), ToHex(Hex("04 00 53 68 6f 77  f6 00 04 29")));
    // A console file has the file title alone before its sections: 456 + 2 + 4 = 462.
    EXPECT_EQ(Dword(b, hoObjectAddresses + 4), 462u);
    // Saving as a console clears the flag that a session save sets.
    EXPECT_FALSE(Session().SessionFileFlag);
    // Other kinds are not written by this call.
    EXPECT_EQ(SaveSessionFile(Name("x.lib"), fkLibrary), frNotWritten);
    EXPECT_FALSE(FileExists(Name("x.lib")));
}

// ---- The directory ----

TEST_F(FilingWriteTest, DirectoryListsTheSectionsInCatalogueOrder) {
    BuildSession(14);
    const std::string file = Name("dir.ses");
    ASSERT_EQ(SaveSessionFile(file, fkSession), 0);
    const std::vector<uint8_t> b = ReadBytes(file);

    // The stored forms, as the owners give them.
    auto stored = [](auto Store) {
        // Stores one section by itself, with the version a save would use, because stored forms
        // can depend on it. The object ID isn't added here, so the callers write it where the
        // section has one.
        tPXStream S;
        S.Context.FileVersion = Build;
        Store(S);
        return S.Bytes();
    };
    // A copy, because the bank types are filled in before a layout is stored and the running
    // layout should not be changed by the comparison.
    tConsoleLayoutRec layout = Session().ConsoleLayout;
    SetLayoutBankTypes(layout);
    // One expected section. Length moves the running offset on even where the contents are not
    // compared, so a wrong length shows as a wrong address in the next row.
    struct tRow {
        uint8_t ID;
        const char* Start;            // the section's first bytes, by hand
        std::vector<uint8_t> Stored;  // empty: only the length is known beforehand
        size_t Length;
    };
    const std::vector<uint8_t> console = stored([](tPXStream& S) {
        S.WriteObjectID(201);
        Console()->Store(S);
    });
    // The section marker, then the list's own ID; its blocks are sized by the version of the
    // session read last (none here).
    const std::vector<uint8_t> snapshots = [] {
        tPXStream S;
        // The save leaves this version in place for the snapshot list, so the expected bytes have
        // to be made with it and not with Build.
        S.Context.FileVersion = Session().SessionFileVersion;
        S.WriteObjectID(210);
        SnapshotList().Store(S);
        return S.Bytes();
    }();
    const std::vector<uint8_t> banks = stored([](tPXStream& S) { StoreChannelBanksSection(S, *ChannelBanks()); });
    const std::vector<uint8_t> hd = stored([](tPXStream& S) {
        S.WriteObjectID(207);
        SocketMapState().HDSDIList->Store(S);
    });
    // Built for its length alone. The snapshot taken by the save is stamped with the time, so its
    // bytes can't be compared with one made here.
    const std::vector<uint8_t> sessionSnapshot = stored([](tPXStream& S) {
        S.WriteObjectID(211);
        tConsoleSnapshot::Create(&SnapshotList(), nullptr, 0, false, true, true, false)->Store(S);
    });
    // Most sections start with their ID as two bytes. The layout starts with its length instead,
    // 27 03 for 807, and the snapshot list has its ID twice, once as the section marker and once
    // from the list itself.
    const std::vector<tRow> rows = {
        {246, "f6 00 04 29", {}, 2 + 2 + 10500},
        {201, "c9 00", console, console.size()},
        {210, "d2 00 d2 00", snapshots, snapshots.size()},
        {211, "d3 00", {}, sessionSnapshot.size()},
        {243, "f3 00 01 00 00 00", banks, banks.size()},
        {212, "27 03", stored([&](tPXStream& S) { StoreConsoleLayoutRec(S, layout); }), 2 + 807},
        {207, "cf 00 01 00 00 00", hd, hd.size()},
    };
    // Starts behind the header and the names at 471. The rack table takes 10504 bytes, so the
    // console is expected at 10975, and so on through the rows.
    size_t at = 456 + 15;
    for (size_t i = 0; i < rows.size(); ++i) {
        const tRow& r = rows[i];
        SCOPED_TRACE(int(r.ID));
        EXPECT_EQ(b[hoObjectIDs + 1 + i], r.ID);
        // Asserted, since the slices below are cut at this offset and would compare unrelated
        // bytes if it were wrong.
        ASSERT_EQ(Dword(b, hoObjectAddresses + 4 * (1 + i)), at);
        const std::vector<uint8_t> start = Hex(r.Start);
        EXPECT_EQ(ToHex(Slice(b, at, start.size())), ToHex(start));
        if (!r.Stored.empty()) {
            EXPECT_EQ(Slice(b, at, r.Stored.size()), r.Stored);
        }
        at += r.Length;
    }
    // The end marker holds the file size; the entries after it are zero.
    EXPECT_EQ(b[hoObjectIDs + 1 + rows.size()], 0);
    // The marker has ID 0 like an unused entry. Its address tells them apart: the file size here,
    // 0 in the entries behind it.
    EXPECT_EQ(Dword(b, hoObjectAddresses + 4 * (1 + rows.size())), b.size());
    EXPECT_EQ(at, b.size());
    // Entry 0 is the names, seven sections follow at 1 to 7, and the marker is at 8. The unused
    // entries therefore run from 9 to 39.
    for (size_t i = rows.size() + 2; i < DirectoryEntries; ++i) {
        EXPECT_EQ(b[hoObjectIDs + i], 0) << i;
        EXPECT_EQ(Dword(b, hoObjectAddresses + 4 * i), 0u) << i;
    }
    // The header check takes it, and every section's length is as its stored form gives.
    uint8_t kind = fkDetect, type = 0;
    tFileHeader h;
    tPXStream S(file, fmOpenRead);
    // The kind is handed in as fkDetect and comes back as the one found in the header.
    ASSERT_EQ(CheckSessionHeader(S, kind, type, h), 0);
    EXPECT_EQ(kind, fkSession);
    // A length is the distance to the next address, so the last section depends on the end marker.
    for (const tRow& r : rows) EXPECT_EQ(SectionLength(r.ID, h), static_cast<int32_t>(r.Length)) << int(r.ID);
}

TEST_F(FilingWriteTest, OneListOfSectionsWithoutOwnerForReaderAndWriter) {
    const std::span<const uint8_t> without = SectionsWithoutOwner();
    // The data pointers are compared, not just the contents: reader and writer must use the same
    // list, so that they can't drift apart.
    EXPECT_EQ(PendingSectionIDs().data(), without.data());
    EXPECT_EQ(PendingSectionIDs().size(), without.size());
    // In catalogue order, each a catalogue section.
    uint8_t last = 0;
    for (uint8_t id : without) {
        const tSectionInfo* s = FindSectionInfo(id);
        ASSERT_NE(s, nullptr) << int(id);
        // Strictly greater, which rules out duplicates as well as a wrong order.
        EXPECT_GT(s->Order, last) << int(id);
        last = s->Order;
        EXPECT_FALSE(SectionHasOwner(id)) << int(id);
    }
    for (uint8_t id : {246, 201, 210, 211, 243, 212, 207}) EXPECT_TRUE(SectionHasOwner(id)) << int(id);
    EXPECT_FALSE(SectionHasOwner(202));   // not a section

    // Automation allowed or not, a save holds exactly the sections with owners.
    for (bool noAutomation : {true, false}) {
        BuildSession(14);
        Shared().NoAutomation = noAutomation;
        const std::string file = Name("owners.ses");
        ASSERT_EQ(SaveSessionFile(file, fkSession), 0);
        const std::vector<uint8_t> b = ReadBytes(file);
        // Entry 0, the seven sections with owners, and the end marker. The order is the
        // catalogue's, not that of the numbers: f6 is 246, c9 is 201 and cf is 207.
        EXPECT_EQ(ToHex(Slice(b, hoObjectIDs, 9)), "00 f6 c9 d2 d3 f3 d4 cf 00");
        ResetAllUnits();
        Shared().ProgramBuild = Build;
    }
}

TEST_F(FilingWriteTest, RegisteredOwnersReadAndWriteTheirSectionsInCatalogueOrder) {
    // 201 already has an owner of its own and 202 is no section. Both are refused with a logic
    // error, since they are mistakes in the program and not in a file.
    EXPECT_THROW(RegisterSectionOwner(201, {[](tPXStream&) {}, [](tPXStream&) {}, {}}), std::logic_error);
    EXPECT_THROW(RegisterSectionOwner(202, {[](tPXStream&) {}, [](tPXStream&) {}, {}}), std::logic_error);

    // Notes (247, after the banks) and gang scope (208, near the end, written only when its
    // owner says so).
    std::vector<std::string> loaded;
    bool gangWritten = true;
    // An owner is three functions: one reads the section, one stores it, and one says whether a
    // save should include it. The reader checks the object ID itself and must take exactly what
    // the store wrote.
    RegisterSectionOwner(247, {[&](tPXStream& S) {
                                   S.CheckObjectID(247, "Notes");
                                   loaded.push_back("notes " + std::to_string(S.ReadValue<uint8_t>()));
                               },
                               [](tPXStream& S) {
                                   S.WriteObjectID(247);
                                   S.WriteValue<uint8_t>(0x5A);
                               },
                               [] { return true; }});
    RegisterSectionOwner(208, {[&](tPXStream& S) {
                                   S.CheckObjectID(208, "Gang");
                                   loaded.push_back("gang " + std::to_string(S.ReadValue<uint8_t>()));
                               },
                               [](tPXStream& S) {
                                   S.WriteObjectID(208);
                                   S.WriteValue<uint8_t>(0x07);
                               },
                               [&] { return gangWritten; }});
    const std::span<const uint8_t> without = SectionsWithoutOwner();
    // A section with an owner has to leave the list of those without, or the load would go on
    // skipping it.
    EXPECT_EQ(std::count(without.begin(), without.end(), 247), 0);
    EXPECT_EQ(std::count(without.begin(), without.end(), 208), 0);
    EXPECT_TRUE(SectionHasOwner(247));

    BuildSession(14);
    Shared().NoAutomation = true;
    const std::string file = Name("owned.ses");
    ASSERT_EQ(SaveSessionFile(file, fkSession), 0);
    std::vector<uint8_t> b = ReadBytes(file);
    // f7 is 247 and d0 is 208. They come out in catalogue order behind the built-in sections,
    // whatever the order of registration.
    EXPECT_EQ(ToHex(Slice(b, hoObjectIDs, 11)), "00 f6 c9 d2 d3 f3 d4 cf f7 d0 00");
    ASSERT_EQ(LoadSessionFile(file, fkSession, false), 0);
    // 0x5A is 90 and 0x07 is 7. The order of the entries shows that the load calls the readers in
    // the order of the file.
    EXPECT_EQ(loaded, (std::vector<std::string>{"notes 90", "gang 7"}));

    gangWritten = false;
    ASSERT_EQ(SaveSessionFile(file, fkSession), 0);
    b = ReadBytes(file);
    EXPECT_EQ(ToHex(Slice(b, hoObjectIDs, 10)), "00 f6 c9 d2 d3 f3 d4 cf f7 00");

    // Without its owner a section is skipped on load and left out of a save.
    RegisterSectionOwner(247, {});
    // Registering an empty owner takes the earlier one away, and the section goes back to the list
    // of those without. The list is asked for again, since its contents have changed.
    EXPECT_EQ(std::count(SectionsWithoutOwner().begin(), SectionsWithoutOwner().end(), 247), 1);
    ASSERT_EQ(SaveSessionFile(file, fkSession), 0);
    EXPECT_EQ(ToHex(Slice(ReadBytes(file), hoObjectIDs, 9)), "00 f6 c9 d2 d3 f3 d4 cf 00");
}

TEST_F(FilingWriteTest, DirectoryKeepsRoomForTheEndMarker) {
    tPXStream S;
    tFileHeader h;
    // While this object lives, RegisterSection adds to its header at the stream's current
    // position. Entry 0 is filled at once with 456, the place of the names, so the count starts at
    // 1.
    tSectionDirectory d(S, h);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(h.ObjectAddresses[0], 456);
    for (int i = 1; i <= 38; ++i) {
        RegisterSection(static_cast<uint8_t>(100 + i));
        // One byte for each section, so that each gets an address of its own: the first is
        // registered at 0 and the 38th at 37.
        S.WriteValue<uint8_t>(static_cast<uint8_t>(i));
    }
    EXPECT_EQ(h.ObjectIDs[38], 138);
    EXPECT_EQ(h.ObjectAddresses[38], 37);   // before its byte
    // A 39th section would leave the end marker no place.
    EXPECT_THROW(RegisterSection(200), EInOutError);
    // ID 0 writes the end marker. It takes entry 39, the last of the 40, with address 38, the
    // number of bytes written.
    RegisterSection(0);
    EXPECT_EQ(h.ObjectAddresses[39], 38);
    EXPECT_EQ(d.Count(), 40);
    // With all 40 entries in use even the marker is refused, so nothing is written past the end of
    // the table.
    EXPECT_THROW(RegisterSection(0), EInOutError);
}

TEST_F(FilingWriteTest, RegisterSectionOutsideASaveRaises) {
    // No directory is open here, so there is nothing to add the section to. That is a mistake in
    // the calling code, hence a logic error and not a file error.
    EXPECT_THROW(RegisterSection(201), std::logic_error);
}

// ---- Loading back ----

TEST_F(FilingWriteTest, SavedSessionLoadsBackWithTheSameTree) {
    BuildSession(14);
    // The expected values are copied before the first save and not renewed between the rounds, so
    // a small change in each round trip would add up and show.
    const std::vector<std::string> tree = Describe(*Console());
    const tConsoleRec rec = ConsoleMapGlobals().ConsoleRec;
    const tConsoleLayoutRec::tBytes layout = Session().ConsoleLayout.ToBytes();
    const std::string file = Name("back.ses");
    ASSERT_EQ(SaveSessionFile(file, fkSession), 0);

    // Loaded back, and saved again over the file it came from.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The session is emptied before each load. The type is set again because the load needs
        // the running model to compare the file with.
        ResetSession();
        Session().ConsoleType = 14;
        ASSERT_EQ(LoadSessionFile(file, fkDetect, false), 0) << (Messages.empty() ? "" : Messages.front());
        ASSERT_NE(Console(), nullptr);
        EXPECT_EQ(Describe(*Console()), tree);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec, rec);
        EXPECT_EQ(Session().ConsoleLayout.ToBytes(), layout);
        ASSERT_NE(ChannelBanks(), nullptr);
        EXPECT_EQ(ChannelBanks()->Count(), 1);
        EXPECT_EQ(SnapshotList().Count(), 1);
        ASSERT_NE(SocketMapState().HDSDIList->FindItem(0x0102), nullptr);
        EXPECT_EQ(SocketMapState().HDSDIList->FindItem(0x0102)->Data()[0], 0x5A);
        EXPECT_EQ(Session().FileTitle, "Show");
        EXPECT_EQ(Session().SessionTitle, "Evening");
        EXPECT_EQ(Session().SessionFileVersion, Build);
        // The save at the end of round 0 is the file that round 1 loads, which shows that a loaded
        // session can be written again without loss.
        ASSERT_EQ(SaveSessionFile(file, fkSession), 0);
    }
    EXPECT_EQ(FolderNames(Out), std::vector<std::string>{"back.ses"});
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// ---- Failed saves ----

TEST_F(FilingWriteTest, FailedSavesKeepTheOldFileAndLeaveNothingBeside) {
    BuildSession(14);
    const std::string file = Name("keep.ses");
    const std::vector<uint8_t> old = Hex("6f 6c 64 20 66 69 6c 65");
    struct tCase {
        const char* What;
        // The first two cases fail while the sections are being made, the last when the finished
        // bytes go to disk. The old file must survive both.
        size_t FailAt;      // progress step that raises (0: none)
        int FailCode;
        bool FileLimit;     // the commit runs out of room
        int32_t Result;
        bool Message;
    };
    // The result is the error's own code. Code 6 ends the save without a message, while the other
    // two cases show exactly one.
    const tCase cases[] = {
        {"disk gone while writing", 3, 28, false, 28, true},
        {"invalid handle while writing", 2, 6, false, 6, false},
        {"commit out of room", 0, 0, true, EFBIG, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The old contents are put back for each case, so one that damaged the file could not hide
        // behind the next.
        WriteBytes(file, old);
        Messages.clear();
        tRecordingSaveProgress progress;
        progress.FailAt = c.FailAt;
        progress.FailCode = c.FailCode;
        tSaveProgress* before = tUpward<tSaveProgress>::Register(&progress);
        struct rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Writing past the file size limit raises SIGXFSZ, which would end the test program. With
        // the signal ignored the write fails with EFBIG instead.
        auto prev = ::signal(SIGXFSZ, SIG_IGN);
        if (c.FileLimit) {
            struct rlimit small = limit;
            // 1000 bytes is far less than the rack table alone takes. Only the soft limit is
            // lowered, so the process may raise it again afterwards.
            small.rlim_cur = 1000;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        const int32_t result = SaveSessionFile(file, fkSession);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, prev);
        // The limit, the signal and the listener are all put back before anything is checked,
        // since a failed assertion leaves the test at once.
        tUpward<tSaveProgress>::Register(before);

        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(ReadBytes(file), old);
        EXPECT_EQ(FolderNames(Out), std::vector<std::string>{"keep.ses"});
        // Asserted, because the message check after the loop reads front() and needs the last case
        // to have left one.
        ASSERT_EQ(Messages.size(), c.Message ? 1u : 0u);
    }
    // The system's reason comes with the file's name.
    EXPECT_EQ(Messages.front(), "Error writing file (" + std::string(std::strerror(EFBIG)) + ") " + file);
}

TEST_F(FilingWriteTest, SaveIntoAReadOnlyFolderReturnsTheError) {
    BuildSession(14);
    const std::string locked = Name("locked");
    fs::create_directories(locked);
    const std::string file = locked + "/show.ses";
    const std::vector<uint8_t> old = Hex("6f 6c 64");
    // Written while the folder still accepts files. Afterwards the write permission is taken from
    // everyone.
    WriteBytes(file, old);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The save runs in a child without the rights of root, which no folder stops.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(99);
            SetMessageProc([](const std::string& s) { std::cerr << "message: " << s << std::endl; });
            std::_Exit(SaveSessionFile(file, fkSession));
        },
        ::testing::ExitedWithCode(EACCES), "message: Cannot create file .*locked/show.ses");
    // The child has ended, and the parent looks at the same folder: the old bytes are there and no
    // temporary file was added.
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(FolderNames(locked), std::vector<std::string>{"show.ses"});
    // Given back so that TearDown can delete what is in the folder.
    fs::permissions(locked, fs::perms::owner_all);
}

// ---- Preset libraries ----

TEST_F(FilingWriteTest, LibraryLayoutByHand) {
    SetConsoleFolder(14, Folder);
    // What the presets list stores, by hand: two bytes of a list.
    RegisterSectionOwner(219, {[](tPXStream&) {}, [](tPXStream& S) {
                                   S.WriteObjectID(219);
                                   // Five bytes behind the two-byte ID make a section of seven,
                                   // which moves the end marker from 456 to 463.
                                   S.WriteBytes("\x01\x00\x00\x00\xAB", 5);
                               }});
    const std::string file = Name("presets.lib");
    ASSERT_EQ(SavePresetsFile(file), 0);
    // Taken away before the comparison, so the owner doesn't outlast the test.
    RegisterSectionOwner(219, {});

    std::vector<uint8_t> expected = Hex(
        "43 6f 72 76 65 78 20 20 20 20 20 5a 58 37 20 2e 4c 49 42 20 76 4f 20 20 20 0d 00 00 00 00 00 00"
        "c8 01 c2 08");
    // The header stays zero from byte 36 to 256, where the addresses begin.
    expected.resize(256, 0);   // no console description
    // Entries 0 and 1 have the same address because a library has no name strings, so its presets
    // start right behind the header. The third entry is the end marker.
    const std::vector<uint8_t> addresses = Hex("c8 01 00 00  c8 01 00 00  cf 01 00 00");   // 456, 456, 463
    expected.insert(expected.end(), addresses.begin(), addresses.end());
    // 40 addresses of four bytes fill 256 to 416, and the 40 one-byte IDs that follow fill 416 to
    // 456, the end of the header.
    expected.resize(416, 0);
    const std::vector<uint8_t> ids = Hex("00 db 00");
    expected.insert(expected.end(), ids.begin(), ids.end());
    expected.resize(456, 0);
    const std::vector<uint8_t> section = Hex("db 00 01 00 00 00 ab");
    expected.insert(expected.end(), section.begin(), section.end());
    EXPECT_EQ(ToHex(ReadBytes(file)), ToHex(expected));

    // The kind is given as fkLibrary here and not left to be detected.
    uint8_t kind = fkLibrary, type = 0;
    tFileHeader h;
    tPXStream S(file, fmOpenRead);
    EXPECT_EQ(CheckSessionHeader(S, kind, type, h), 0);
}

TEST_F(FilingWriteTest, LibraryWithoutAPresetsListIsNotWritten) {
    SetConsoleFolder(14, Folder);
    const std::string file = Name("old.lib");
    const std::vector<uint8_t> old = Hex("01 02 03");
    WriteBytes(file, old);
    // No owner is registered for the presets, so there is nothing to write. The old library is
    // kept as it is, and the user gets one message.
    EXPECT_EQ(SavePresetsFile(file), frNotWritten);
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(FolderNames(Out), std::vector<std::string>{"old.lib"});
    ASSERT_EQ(Messages.size(), 1u);
}

// ---- The room's pages made beside ----

// Waits at the first step of a save, for a thread beside to get on with its work.
class tPausingSaveProgress : public tSaveProgress {
public:
    void UpdateProgress(double) override {
        // Only the first step waits. Pausing at each one would slow the save without giving the
        // thread beside anything more to show.
        if (FPaused) return;
        FPaused = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

private:
    bool FPaused = false;
};

TEST_F(FilingWriteTest, PagesMadeBesideTheWriterLeaveTheBytesAsTheWriterAloneMakesThem) {
    BuildSession(14);
    for (int n = 0; n < 40; ++n)
        SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 200 + n, false, false, false, false));
    // The session snapshot a save takes is stamped with the time: the same one for every save.
    struct tFixedClock {
        // The destructor puts the earlier clock back, also when an assertion leaves the test
        // early.
        TLocalTimeNowProc Before = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 20, 7, 30, 0, 0}; });
        ~tFixedClock() { SetLocalTimeNowProc(Before); }
    } clock;
    // Makes one save in memory. Guess stands for the size the session was read at, from which the
    // room is reserved, and From is the room size at which the thread beside starts. SIZE_MAX
    // keeps the thread off.
    const auto bytesWith = [](size_t Guess, size_t From) {
        Session().Part<tSessionFileSize>().Bytes = static_cast<int64_t>(Guess);
        SetSavePagesAheadFrom(From);
        tPausingSaveProgress pause;
        tSaveProgress* before = tUpward<tSaveProgress>::Register(&pause);
        std::vector<uint8_t> b = SessionFileBytes(fkSession);
        // The listener is a local of this lambda, so the earlier one is registered again before it
        // goes, and the starting size returns to its default.
        tUpward<tSaveProgress>::Register(before);
        SetSavePagesAheadFrom(SavePagesAheadFromDefault);
        return b;
    };
    // The writer alone, with no room reserved.
    const std::vector<uint8_t> alone = bytesWith(0, SIZE_MAX);
    // The reference bytes must come from the writer alone, or the cases below would compare the
    // thread's work with itself.
    ASSERT_FALSE(LastSavePagesAhead().Ran);
    ASSERT_GT(alone.size(), size_t(64) << 10);
    // Two saves with the same settings have to agree first. Otherwise a difference in the cases
    // could come from the clock or some other changing value.
    ASSERT_EQ(bytesWith(0, SIZE_MAX), alone);
    const size_t page = MemoryPageSize();

    struct tCase {
        const char* Name;
        size_t Guess;
        size_t From;
        bool Ran;
        bool Grew;
    } cases[] = {
        {"room for all, the thread off", alone.size() * 2, SIZE_MAX, false, false},
        {"room for all, less than the size the thread starts at", alone.size() * 2, alone.size() * 3, false, false},
        {"room for all", alone.size() * 2, 0, true, false},
        {"a guess too small: the room is outgrown", alone.size() / 4, 0, true, true},
    };
    // A guess of twice the size gives room for everything. A quarter of the size has to be
    // outgrown while the thread is at work, and it must then stop without changing a byte.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(bytesWith(c.Guess, c.From) == alone);
        const tSavePagesAhead a = LastSavePagesAhead();
        EXPECT_EQ(a.Ran, c.Ran);
        // The figures below describe a run of the thread, so they are not checked where it did not
        // start.
        if (!c.Ran) continue;
        EXPECT_EQ(a.StoppedForGrowth, c.Grew);
        EXPECT_GE(a.Room, c.Guess);
        // Whole pages of the room only, and some of them made while the writer waited.
        EXPECT_LE(a.Made, a.Room);
        EXPECT_EQ(a.Made % page, 0u);
        // Above zero because the writer waited 100 ms at its first step, which leaves the thread
        // time to make at least one page.
        EXPECT_GT(a.Made, 0u);
    }
}

// ---- The file written behind the writer ----

// Waits at the first step after the snapshot list, for the file's bytes to go ahead.
class tPausingAfterTheList : public tSaveProgress {
public:
    void UpdateProgress(double Percent) override {
        // The steps of the snapshot list are 50 divided by the number of snapshots, and the step
        // after it is 5. With ten snapshots the two would be equal and the pause would come too
        // early. The 401 used here give about 0.12.
        if (FPaused || Percent != 5) return;
        FPaused = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

private:
    bool FPaused = false;
};

TEST_F(FilingWriteTest, AFileWrittenBehindTheWriterHoldsExactlyTheBytesTheWriterMakes) {
    BuildSession(14);
    // Enough snapshots to pass 3 MiB, so that whole steps of 1 MiB are ready before the list ends.
    for (int n = 0; n < 400; ++n)
        SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 200 + n, false, n % 3 == 0, false, false));
    struct tFixedClock {
        TLocalTimeNowProc Before = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 20, 7, 30, 0, 0}; });
        ~tFixedClock() { SetLocalTimeNowProc(Before); }
    } clock;
    const std::vector<uint8_t> alone = SessionFileBytes(fkSession);
    // Steps of 1 MiB go ahead: a few of them before the list ends.
    ASSERT_GT(alone.size(), size_t(3) << 20) << alone.size();
    const std::string probe = Out + "/probe";
    // Some file systems refuse O_DIRECT and the open fails. The results of the save are checked
    // there all the same, but not how many bytes went ahead.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_DIRECT | O_CLOEXEC, 0600);
    const bool takesDirect = fd >= 0;
    if (takesDirect) ::close(fd);
    // Removed at once, because the loop expects to find a single file in the folder.
    fs::remove(probe);

    struct tCase {
        const char* Name;
        // A guess of 256 KiB is smaller than one step of 1 MiB, so the room is outgrown before
        // anything can go ahead. A starting size of three times the file is more than the room, so
        // writing ahead doesn't begin.
        size_t Guess;     // the size the session was read at
        size_t From;      // the size a file is written ahead from
        bool FailAfter;   // a section after the list fails
        bool Ahead;       // bytes went ahead
    } cases[] = {
        {"room for all", alone.size() * 2, 0, false, true},
        {"room for all, below the size the writing ahead starts at", alone.size() * 2, alone.size() * 3, false, false},
        {"a guess too small: the room is outgrown before a step goes", size_t(256) << 10, 0, false, false},
        {"a section after the list fails", alone.size() * 2, 0, true, false},
    };
    const std::string file = Name("behind.ses");
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            // Each case starts from a short old file with mode 0640. A save puts a new file in its
            // place, which has to come out with the old one's mode.
            const std::vector<uint8_t> old{'o', 'l', 'd'};
            WriteFileAtomic(file, old.data(), old.size());
        }
        ::chmod(file.c_str(), 0640);
        Session().Part<tSessionFileSize>().Bytes = static_cast<int64_t>(c.Guess);
        SetSaveWrittenAheadFrom(c.From);
        if (c.FailAfter)
            RegisterSectionOwner(115, {[](tPXStream&) {}, [](tPXStream&) { throw EInOutError("Setlist damaged"); }});
        tPausingAfterTheList pause;
        tSaveProgress* before = tUpward<tSaveProgress>::Register(&pause);
        std::vector<std::string> shown;
        TMessageProcedure previous = SetMessageProc([&shown](const std::string& Text) { shown.push_back(Text); });
        std::vector<uint8_t> kept;
        // The last argument receives the bytes of the save, so they can be compared with both the
        // reference and the file.
        const int32_t result = SaveSessionFile(file, fkSession, nullptr, &kept);
        SetMessageProc(std::move(previous));
        tUpward<tSaveProgress>::Register(before);
        SetSaveWrittenAheadFrom(SaveWrittenAheadFromDefault);
        // Owner, listener, message procedure and starting size are all put back before the checks,
        // because an assertion that fails would leave them set, two of them pointing at locals of
        // this round.
        RegisterSectionOwner(115, {});

        // Nothing but the file: no temporary left, whatever became of the save.
        EXPECT_EQ(FolderNames(Out), std::vector<std::string>{"behind.ses"});
        struct stat st;
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // The mask keeps the permission bits and drops the file type, which stat returns in the
        // same number.
        EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
        if (c.FailAfter) {
            EXPECT_NE(result, 0);
            EXPECT_EQ(shown, std::vector<std::string>{"Setlist damaged"});
            EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{'o', 'l', 'd'}));
            // The checks below belong to a finished save.
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(kept == alone);
        EXPECT_TRUE(ReadBytes(file) == alone);
        if (!takesDirect) continue;
        if (c.Ahead) {
            EXPECT_GE(LastSaveWrittenAhead(), size_t(1) << 20);
            // Bytes go ahead in whole steps of 1 MiB, and the rest of the file is written at the
            // end.
            EXPECT_EQ(LastSaveWrittenAhead() % (size_t(1) << 20), 0u);
        } else {
            EXPECT_EQ(LastSaveWrittenAhead(), 0u);
        }
    }
}

// ---- The snapshot list stored beside ----

// A list service with the presets and players a test's snapshots name.
class tNamedLists : public tListServices {
public:
    // Owns every item made, those in no list included. The items are allocated one by one, so
    // pointers to them hold while this vector grows.
    std::vector<std::unique_ptr<tListItem>> Items;
    std::vector<tListItem*> Presets, Players;
    tListItem* Make() { return Items.emplace_back(std::make_unique<tListItem>()).get(); }
    bool Exists(tRefList List) override { return List == tRefList::Presets || List == tRefList::Players; }
    int32_t Count(tRefList List) override { return static_cast<int32_t>(Of(List).size()); }
    tListItem* Item(tRefList List, int32_t Index) override {
        // An index outside the list gives null, negative ones included. The test comes before the
        // cast, which would turn -1 into a huge index.
        return Index >= 0 && Index < Count(List) ? Of(List)[static_cast<size_t>(Index)] : nullptr;
    }
    int32_t IndexOf(tRefList List, const tListItem* Item) override {
        const std::vector<tListItem*>& l = Of(List);
        // Finds the first match, so an item listed twice gets its first place. An item in no list
        // gets -1.
        const auto it = std::find(l.begin(), l.end(), Item);
        return it == l.end() ? -1 : static_cast<int32_t>(it - l.begin());
    }

private:
    // Anything other than Presets leads to Players, and Exists answers true for these two lists
    // alone.
    std::vector<tListItem*>& Of(tRefList List) { return List == tRefList::Presets ? Presets : Players; }
};

TEST_F(FilingWriteTest, TheSnapshotListStoredBesideLeavesTheBytesAsTheMainThreadAloneWritesThem) {
    // The session snapshot a save takes is stamped with the time: the same one for every save.
    struct tFixedClock {
        TLocalTimeNowProc Before = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 20, 7, 30, 0, 0}; });
        ~tFixedClock() { SetLocalTimeNowProc(Before); }
    } clock;
    struct tBytes {
        std::vector<uint8_t> Bytes;
        // The text of an error raised by the save. A failing case is compared by this text, so it
        // must be the same with and without the thread.
        std::string Failure;
        bool Beside = false;
    };
    // Makes one save in memory, with the list stored beside or on the main thread, and notes what
    // was really done. The setting returns to true at the end, also after an error, because the
    // catch has already dealt with it.
    const auto save = [](bool Beside) {
        SetSnapshotListStoreBeside(Beside);
        tBytes b;
        try {
            b.Bytes = SessionFileBytes(fkSession);
        } catch (const std::exception& e) {
            b.Failure = e.what();
        }
        // Read directly after the save, since it describes the last one made.
        b.Beside = LastSnapshotListStoredBeside();
        SetSnapshotListStoreBeside(true);
        return b;
    };
    // A list owner section before the list and one after it, whose store may fail.
    const auto ownSections = [](bool FailAfter) {
        RegisterSectionOwner(219, {[](tPXStream&) {}, [](tPXStream& S) {
                                       S.WriteObjectID(219);
                                       S.WriteBytes("\x01\x00\x00\x00\xAB", 5);
                                   }});
        RegisterSectionOwner(115, {[](tPXStream&) {}, [FailAfter](tPXStream& S) {
                                       // Raises before anything of the section is written. By then
                                       // the store of the list has been started, so the error must
                                       // still come out as it does on the main thread alone.
                                       if (FailAfter) throw EInOutError("Setlist damaged");
                                       S.WriteObjectID(115);
                                       S.WriteBytes("\x00\x00\x00\x00", 4);
                                   }});
    };
    tNamedLists lists;
    struct tCase {
        const char* Name;
        // -1 empties the list, leaving no snapshots at all, and the save is then expected to do
        // without the thread.
        int Snapshots;          // more than the one the session has
        bool Named;             // channel presets and players named by place, one of each in no list
        bool Owners, FailAfter;
        bool Beside;            // what the save does
    } cases[] = {
        {"snapshots sharing and owning their module snapshots", 30, false, false, false, true},
        {"presets and players named by their places", 30, true, false, false, true},
        {"sections of other owners around the list", 12, true, true, false, true},
        {"a section after the list fails", 12, false, true, true, true},
        {"no snapshots: nothing to store beside", -1, false, false, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        BuildSession(14);
        if (c.Snapshots < 0) SnapshotList().Clear();
        for (int n = 0; n < c.Snapshots; ++n)
            SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 200 + n, false, n % 3 == 0, false, false));
        // Registered in every case. Where no names are used the lists are empty and the snapshots
        // refer to nothing in them.
        tListServices* before = tUpward<tListServices>::Register(&lists);
        if (c.Named) {
            lists.Presets = {lists.Make(), lists.Make(), lists.Make()};
            // Presets holds four entries for three items. Place 3 repeats place 1, so a snapshot
            // using it has to be stored with place 1 in both ways of saving.
            lists.Presets.push_back(lists.Presets[1]);   // listed twice: its first place
            lists.Players = {lists.Make(), lists.Make()};
            tListItem* unlisted = lists.Make();
            int k = 0;
            for (tConsoleSnapshot* s : SnapshotList())
                for (tChannelSnapshot* cs : *s) {
                    // Counts over all channel snapshots: remainders 0 to 3 take a listed preset
                    // and 4 the unlisted one. k has already moved on when the players are chosen,
                    // so the first channel snapshot gets preset 0 and player 1.
                    const int i = k++ % 5;
                    cs->ChannelPreset = i < 4 ? lists.Presets[static_cast<size_t>(i)] : unlisted;
                    for (tModuleSnapshot* m : *cs)
                        if (m) m->Player = k % 3 == 0 ? unlisted : lists.Players[static_cast<size_t>(k % 2)];
                }
        }
        if (c.Owners) ownSections(c.FailAfter);
        const tBytes alone = save(false);
        const tBytes beside = save(true);
        // A third save, made like the first, shows whether the store beside left anything changed
        // in the snapshots or lists.
        const tBytes again = save(false);
        tUpward<tListServices>::Register(before);
        // Only the lists are emptied. The items stay in Items, because snapshots of the session
        // still point to them.
        lists.Presets.clear();
        lists.Players.clear();
        RegisterSectionOwner(219, {});
        RegisterSectionOwner(115, {});

        EXPECT_FALSE(alone.Beside);
        EXPECT_EQ(beside.Beside, c.Beside);
        // Both ways must fail with the same text or both succeed, and the next line checks which
        // of the two this case wants.
        EXPECT_EQ(beside.Failure, alone.Failure);
        EXPECT_EQ(alone.Failure, c.FailAfter ? "Setlist damaged" : "");
        if (!c.FailAfter) { EXPECT_GT(alone.Bytes.size(), size_t(4096)); }
        EXPECT_TRUE(beside.Bytes == alone.Bytes) << alone.Bytes.size() << " bytes alone, " << beside.Bytes.size() << " beside";
        // Nothing of the store beside stays behind to change the next save.
        EXPECT_TRUE(again.Bytes == alone.Bytes);
    }
}

TEST_F(FilingWriteTest, TheProgressOfAListStoredBesideMovesInTheStepsOfTheMainThreadAlone) {
    BuildSession(14);
    for (int n = 0; n < 7; ++n)
        SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 200 + n, false, false, false, false));
    std::vector<std::vector<double>> steps;
    for (const bool beside : {false, true}) {
        SetSnapshotListStoreBeside(beside);
        tRecordingSaveProgress progress;
        tSaveProgress* before = tUpward<tSaveProgress>::Register(&progress);
        // Set by hand, so that the flag found false below was cleared by this save.
        SetSnapshotsModified(true);
        EXPECT_EQ(SaveSessionFile(Name("progress.ses"), fkSession), 0);
        tUpward<tSaveProgress>::Register(before);
        SetSnapshotListStoreBeside(true);
        EXPECT_EQ(LastSnapshotListStoredBeside(), beside);
        // The store tells the session its snapshots are saved, on the main thread too.
        EXPECT_FALSE(SnapshotGlobals().SnapshotsModified);
        // Kept for both rounds and compared after the loop, first with the thread off and then
        // with it on.
        steps.push_back(progress.Steps);
    }
    std::vector<double> expected{1, 9, 10};
    // Seven snapshots are added to the one in the session, so the list's share of 50 is split into
    // eight steps of 6.25.
    expected.insert(expected.end(), 8, 50.0 / 8);
    expected.insert(expected.end(), {5, 5, 10});
    EXPECT_EQ(steps[0], expected);
    EXPECT_EQ(steps[1], expected);
}

// ---- Progress ----

TEST_F(FilingWriteTest, ProgressOfASave) {
    BuildSession(14);
    // Three more make four snapshots, so the list's share of 50 comes in four steps of 12.5.
    for (int n = 0; n < 3; ++n)
        SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 200 + n, false, false, false, false));
    // Nobody listening: nothing reported, nothing fails.
    ASSERT_EQ(SaveSessionFile(Name("quiet.ses"), fkSession), 0);

    tRecordingSaveProgress progress;
    tSaveProgress* before = tUpward<tSaveProgress>::Register(&progress);
    ASSERT_EQ(SaveSessionFile(Name("loud.ses"), fkSession), 0);
    tUpward<tSaveProgress>::Register(before);
    // Header, presets, console, the snapshot list's four snapshots, session snapshot,
    // automation, the close.
    EXPECT_EQ(progress.Steps, (std::vector<double>{1, 9, 10, 12.5, 12.5, 12.5, 12.5, 5, 5, 10}));
}

} // namespace

}  // namespace zx::test_FilingWriteTest
