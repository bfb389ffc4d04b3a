// Loading sessions written by the test builder: the sections read into a fresh session state,
// failures that leave the running session as it was, the progress display and the repairs
// of older files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "modules/ModuleTypes.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/Filing.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/automation/Locates.h"
#include "snapshots/automation/TransportModules.h"
#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/session/StateDumpTestSupport.h"
#include "tests/upward/LoadProgressDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FilingLoadTest {

namespace {

using namespace zx;
using namespace zx::sessiontest;

using tRecordingProgress = testsupport::tLoadProgressDouble;

// Files are built from the running session or from builder fields, saved in a temporary folder and
// loaded back. Expected values have to be copied out before a load, because a load that succeeds
// puts a new session in place of the one they came from.
class FilingLoadTest : public treetest::TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        // Set after the base set-up, so a test starts as a program of type 14 whatever the base
        // leaves. A file of another type would load as an import, as the "another model" case of
        // the progress test shows.
        Session().ConsoleType = 14;
        Folder = TempFolder("load");
    }
    void TearDown() override {
        // The units are reset before the base fixture is taken down, and the folder goes last,
        // after the state that was loaded from its files.
        ResetAllUnits();
        TreeFixture::TearDown();
        std::filesystem::remove_all(Folder);
    }

    // A small ZX7 console with a layout entry and an HD-SDI record, written as a session.
    std::vector<uint8_t> WriteGoodSession(tSessionBuilder& B) {
        // The running state is filled first and written afterwards. AddRunningSession and
        // HDSDISection take what is there when they are called, so a change made after them would
        // be missing from the file.
        BuildConsole(14, treetest::SmallRec());
        ConsoleMapGlobals().ConsoleRec.BussingMode = 1;   // 0 would be repaired to 1
        Session().ConsoleLayout.LockedMasterBridgeRow = 3;
        Session().ConsoleLayout.BankLayouts[1].Slots[0][0] = 257;
        // One record with ID 0x0102 and 0x5A as its first byte. The load test finds it by that ID
        // and reads the byte back, so it checks the contents as well as the presence of the
        // record.
        tDataItem* hd = SocketMapState().HDSDIList->CreateItem(tHDSDIrec::StoredSize, 0x0102);
        hd->Data()[0] = 0x5A;
        B.AddRunningSession();
        // Added last, so that the HD-SDI list directly follows the layout in the directory. The
        // failure test asserts that order, because its overlong layout length has to reach into
        // this section.
        B.Add(207, HDSDISection());
        return B.Bytes();
    }
    // The section is its two-byte object ID followed by what the running list stores. With one
    // record it begins cf 00 01 00 00 00.
    static std::vector<uint8_t> HDSDISection() {
        tPXStream S;
        S.WriteObjectID(207);
        SocketMapState().HDSDIList->Store(S);
        return S.Bytes();
    }
    // Returns the full path, ready for the load call. The case loops save under one name again and
    // again, each round replacing the file of the round before.
    std::string Save(const std::string& Name, const std::vector<uint8_t>& Bytes) {
        const std::string name = Folder + "/" + Name;
        WriteBytes(name, Bytes);
        return name;
    }

    std::string Folder;
};

TEST_F(FilingLoadTest, LoadsTheWrittenSessionIntoAFreshState) {
    tSessionBuilder b;
    b.FileTitle = "Tour";
    b.SessionTitle = "Night 2";
    const std::string file = Save("good.ses", WriteGoodSession(b));
    // Everything to compare is copied here, after WriteGoodSession has built the state and before
    // ResetSession drops it. The tree is kept as lines of text, so it outlives the console it
    // describes.
    const std::vector<std::string> tree = Describe(*Console());
    // -1 means there were no banks. It can't pass for a real count, and the null check after the
    // load would end the test before the comparison.
    const int32_t banks = ChannelBanks() ? ChannelBanks()->Count() : -1;
    const tConsoleLayoutRec::tBytes layout = Session().ConsoleLayout.ToBytes();
    const tConsoleRec rec = ConsoleMapGlobals().ConsoleRec;

    const uint8_t type = Session().ConsoleType;
    // After the reset, the values found by the checks below have to come from the file. The model
    // number alone is carried over, since the load compares the file with it.
    ResetSession();
    Session().ConsoleType = type;   // the program's model
    tSessionState* before = &Session();
    // fkDetect leaves the kind of file to be found from its header, and false asks for no progress
    // display. The first message is printed with a failure, guarded because a load can fail
    // without any.
    ASSERT_EQ(LoadSessionFile(file, fkDetect, false), 0) << (Messages.empty() ? "" : Messages.front());
    // A different address shows that the load filled a session state of its own and then put it in
    // place, instead of writing into the running one.
    EXPECT_NE(&Session(), before);
    ASSERT_NE(Console(), nullptr);
    EXPECT_EQ(Describe(*Console()), tree);
    ASSERT_NE(ChannelBanks(), nullptr);
    EXPECT_EQ(ChannelBanks()->Count(), banks);
    EXPECT_EQ(Session().ConsoleLayout.ToBytes(), layout);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec, rec);
    ASSERT_NE(SocketMapState().HDSDIList->FindItem(0x0102), nullptr);
    EXPECT_EQ(SocketMapState().HDSDIList->FindItem(0x0102)->Data()[0], 0x5A);
    EXPECT_EQ(Session().FileTitle, "Tour");
    EXPECT_EQ(Session().SessionTitle, "Night 2");
    EXPECT_TRUE(Session().SessionFileFlag);
    // The builder is given no version here, so 2219 is the one it writes by default, and the
    // session takes it from the file's header.
    EXPECT_EQ(Session().SessionFileVersion, 2219);
    EXPECT_EQ(Session().SessionConsoleType, 14);
    // The streamed front() is evaluated only when the expectation fails, and then the list holds
    // at least one message.
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

TEST_F(FilingLoadTest, FailedLoadsLeaveTheRunningSessionAsItWas) {
    tSessionBuilder b;
    // The running session is marked with 2100 and the damaged copies with 2000. The version check
    // at the end of each round therefore shows whether anything of a failed file's header was
    // kept.
    b.Version = 2100;
    const std::vector<uint8_t> good = WriteGoodSession(b);
    const tFileHeader header = b.Header();
    ASSERT_EQ(LoadSessionFile(Save("running.ses", good), fkDetect, false), 0);
    // FindSection gives a place in the directory, not a file offset. Place 0 belongs to the name
    // strings, so the assertion below can take 0 as "not found".
    const int32_t console = FindSection(201, header), banks = FindSection(243, header),
                  layout = FindSection(212, header), racks = FindSection(246, header);
    ASSERT_TRUE(console && banks && layout && racks);
    // Turns a directory place into a byte offset. It reads the builder's header and not the bytes
    // being damaged, so the offsets stay those of the good file while a case changes its copy.
    auto at = [&](int32_t i) { return static_cast<size_t>(header.ObjectAddresses[static_cast<size_t>(i)]); };
    ASSERT_EQ(layout + 1, FindSection(207, header));   // the layout is followed by the HD-SDI list

    // Addresses are kept along with contents: equal contents in another object would still mean
    // that the session had been replaced.
    tSessionState* running = &Session();
    tConsole* runningConsole = Console();
    const std::vector<std::string> tree = Describe(*runningConsole);
    const tConsoleLayoutRec::tBytes runningLayout = Session().ConsoleLayout.ToBytes();
    tIODeviceList* devices = Session().IODevices.get();
    // Set after the load and before the dump, so that a title taken over from a failed file would
    // show, and so that the dump already holds this value.
    Session().FileTitle = "running";
    const std::string state = statedump::ProgramStateDump();

    struct tCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        int32_t Result;   // -1: any error code of a failed load
    };
    std::vector<tCase> cases;
    auto changed = [&](const char* Name, int32_t Result, auto Change) {
        std::vector<uint8_t> v = good;
        v[hoSoftwareVersion] = 0xD0;   // version 2000: a leak of it would show
        v[hoSoftwareVersion + 1] = 0x07;
        // The change runs after the version bytes are set, because the "empty file" case clears
        // the vector and writing at an offset would then go past its end.
        Change(v);
        cases.push_back({Name, v, Result});
    };
    // Byte 2 is part of the signature text at the head of the file. This case and the four after
    // it expect 13, the result of a file turned away before any section is read.
    changed("another maker", 13, [](std::vector<uint8_t>& v) { v[2] = 'x'; });
    changed("empty file", 13, [](std::vector<uint8_t>& v) { v.clear(); });
    changed("truncated file", 13, [](std::vector<uint8_t>& v) { v.resize(v.size() / 2); });
    // All sections are gone but the directory still gives their addresses, which now lie at or
    // beyond the end of the data.
    changed("header only", 13, [](std::vector<uint8_t>& v) { v.resize(FileHeaderSize); });
    changed("directory past the end", 13, [&](std::vector<uint8_t>& v) {
        const size_t a = hoObjectAddresses + 4 * static_cast<size_t>(banks);
        // Addresses are stored low byte first, so 0x7F in the third byte makes the address at
        // least 0x7F0000, or 8323072.
        v[a + 2] = 0x7F;   // the banks section far beyond the end marker
    });
    // The section starts with its object ID, c9 00 for 201. Changing the low byte gives 202, which
    // the message checked below reports together with the 201 it wanted.
    changed("wrong console object ID", 1201, [&](std::vector<uint8_t>& v) { v[at(console)] = 202; });
    changed("rack table longer than the file", -1, [&](std::vector<uint8_t>& v) {
        // The object ID takes bytes 0 and 1 of the section and the stored length bytes 2 and 3.
        v[at(racks) + 2] = 0xFF;   // stored length 65535
        v[at(racks) + 3] = 0xFF;
    });
    // After the two-byte ID comes a four-byte count, so byte 5 is its highest. With 0x40 there the
    // count is at least 0x40000000, more than a billion banks.
    changed("bank count beyond the data", -1, [&](std::vector<uint8_t>& v) { v[at(banks) + 5] = 0x40; });
    changed("layout length running into the next section", -1, [&](std::vector<uint8_t>& v) {
        // The layout section has no object ID and starts with its length. 807 + 4 is 811, or
        // 0x032B, stored as 2b 03, so the record claims the first four bytes of the HD-SDI section
        // too.
        v[at(layout)] = static_cast<uint8_t>((807 + 4) & 0xFF);
        v[at(layout) + 1] = static_cast<uint8_t>((807 + 4) >> 8);
    });
    changed("layout on a layer no layout holds", -1, [&](std::vector<uint8_t>& v) {
        // The offset is 2 for the length, two strides of 99 bytes, and 91 more: 2 + 198 + 91 = 291
        // from the start of the section.
        v[at(layout) + 2 + 2 * 99 + 91] = 9;   // surface 1's current layer
    });
    changed("more auxes than any model has", -1, [](std::vector<uint8_t>& v) {
        // The console description's stereo-mode-5 aux count: 65535 (each input would get a
        // send to every one of them).
        v[hoConsoleRec + 18 + 8] = 0xFF;
        v[hoConsoleRec + 18 + 9] = 0xFF;
    });
    changed("inputs one beyond the largest model", -1, [](std::vector<uint8_t>& v) {
        v[hoConsoleRec + 2] = 0x00;   // 512 mono inputs
        v[hoConsoleRec + 3] = 0x02;
    });
    changed("console section cut short", -1, [&](std::vector<uint8_t>& v) {
        // Half the console section goes; the directory is moved to fit.
        const size_t keep = (at(console + 1) - at(console)) / 2;
        // What is left after keep, so the two always add up to the whole section. A section of 101
        // bytes would keep 50 and lose 51.
        const size_t cut = at(console + 1) - at(console) - keep;
        // The second half goes, from the kept part up to the start of the next section. Both ends
        // come from the good file's header and are still right, because nothing before them has
        // moved.
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(at(console) + keep),
                v.begin() + static_cast<std::ptrdiff_t>(at(console + 1)));
        // Sections behind the cut have moved down, so their addresses and the end marker's, which
        // is the file size, drop by the same amount. The directory then fits the shorter file, and
        // the load gets as far as reading the console instead of stopping with 13.
        for (int32_t i = console + 1; i < DirectoryEntries; ++i) {
            const size_t a = hoObjectAddresses + 4 * static_cast<size_t>(i);
            uint32_t x = v[a] | (v[a + 1] << 8) | (v[a + 2] << 16) | (static_cast<uint32_t>(v[a + 3]) << 24);
            // The first zero address lies behind the end marker. Subtracting from it would wrap
            // round to a huge address.
            if (x == 0) break;
            x -= static_cast<uint32_t>(cut);
            for (size_t k = 0; k < 4; ++k) v[a + k] = static_cast<uint8_t>(x >> (8 * k));
        }
    });

    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared for each case, so that front() below is a message of this load and not one left
        // from an earlier case.
        Messages.clear();
        const int32_t r = LoadSessionFile(Save("bad.ses", c.Bytes), fkDetect, false);
        if (c.Result >= 0) {
            EXPECT_EQ(r, c.Result);
        } else {
            // Results 13 and 14 are excluded, because these cases have to get past the header
            // check and fail while a section or the console description is being read.
            EXPECT_TRUE(r != 0 && r != 13 && r != 14) << r;
        }
        if (r != 13 && r != 14) {
            ASSERT_FALSE(Messages.empty());
            // The cases with a known message are picked out by words in their names. Renaming a
            // case can therefore drop its message check without any test failing.
            if (std::string(c.Name).find("than any model") != std::string::npos ||
                std::string(c.Name).find("largest model") != std::string::npos) {
                EXPECT_EQ(Messages.front(), DamagedChannelCountsMessage);
            }
            if (std::string(c.Name).find("no layout holds") != std::string::npos) {
                // rfind with position 0 tests for a prefix. The position that ends the message is
                // left open, so the check doesn't depend on where the section lies.
                EXPECT_EQ(Messages.front().rfind("Damaged file: console layout record at position ", 0), 0u)
                    << Messages.front();
            }
            if (r == 1201) {
                EXPECT_EQ(Messages.front().rfind("Invalid Console object: 202 read instead of 201 at position ", 0), 0u);
            }
        }
        EXPECT_EQ(&Session(), running);
        EXPECT_EQ(Console(), runningConsole);
        EXPECT_EQ(Describe(*Console()), tree);
        EXPECT_EQ(Session().ConsoleLayout.ToBytes(), runningLayout);
        EXPECT_EQ(Session().SessionFileVersion, 2100);
        EXPECT_EQ(Session().IODevices.get(), devices);
        EXPECT_EQ(Session().FileTitle, "running");
        // Nothing anywhere in the program changed.
        EXPECT_TRUE(statedump::SameState(state, statedump::ProgramStateDump()));
    }

    // A file that cannot be opened raises to the caller.
    EXPECT_THROW(LoadSessionFile(Folder + "/missing.ses", fkDetect, false), EInOutError);
    EXPECT_EQ(Console(), runningConsole);
    EXPECT_TRUE(statedump::SameState(state, statedump::ProgramStateDump()));
    // And the good file still loads.
    EXPECT_EQ(LoadSessionFile(Folder + "/running.ses", fkDetect, false), 0);
    // The session that survived all the failures can still be replaced: a good load brings a
    // console object of its own.
    EXPECT_NE(Console(), runningConsole);
}

TEST_F(FilingLoadTest, TheTransportTakesTheLoadedLocateTimesOnlyWhenTheLoadSucceeds) {
    WireProgram();   // the locate points' owner
    tSessionBuilder b;
    BuildConsole(14, treetest::SmallRec());
    // A point at time 777 with number 12. LocateTime(12) gives this time once a load has handed
    // its points to the transport.
    LocatesList().CreateLocatePoint(777, 12);
    b.AddRunningSession();
    b.Add(221, [] {
        tPXStream S;
        StoreLocatesSection(S);
        return S.Bytes();
    }());
    const std::vector<uint8_t> hd = HDSDISection();
    // The good bytes are taken before the cut list is added, so the two files differ by that last
    // section and what the directory says of it. The bad file fails after its locate points have
    // been read.
    std::vector<uint8_t> good = b.Bytes();
    b.Add(207, std::vector<uint8_t>(hd.begin(), hd.begin() + 4));   // the HD-SDI list cut short
    const std::vector<uint8_t> bad = b.Bytes();

    // Any value but 777 would do. It has to survive the failed load and give way to 777 after the
    // good one, so the bad file must be loaded first.
    TransportModule().LocateTime(12) = 5;
    EXPECT_NE(LoadSessionFile(Save("bad.ses", bad), fkDetect, false), 0);
    EXPECT_EQ(TransportModule().LocateTime(12), 5);   // the failed load read the points, then went
    ASSERT_EQ(LoadSessionFile(Save("good.ses", good), fkDetect, false), 0) << (Messages.empty() ? "" : Messages.front());
    EXPECT_EQ(TransportModule().LocateTime(12), 777);
}

TEST_F(FilingLoadTest, ProgressMessages) {
    tRecordingProgress progress;
    tLoadProgress* const before = tUpward<tLoadProgress>::Register(&progress);
    tSessionBuilder b;
    BuildConsole(14, treetest::SmallRec());
    b.AddRackTable().AddConsole();
    const std::vector<uint8_t> titled = b.Bytes();
    // Entry 0 is the name strings, 1 the rack table and 2 the console. The address is taken while
    // the title is still set, because a shorter title moves every section behind it.
    const size_t consoleAt = static_cast<size_t>(b.Header().ObjectAddresses[2]);
    b.SessionTitle = "";
    const std::vector<uint8_t> untitled = b.Bytes();
    b.Kind = fkConsole;
    const std::vector<uint8_t> console = b.Bytes();

    Globals().ProgramFolder = Folder;
    Globals().StartupSessionFile = Folder + "/startup.ses";
    Globals().SessionFile = Folder + "/_session.ses";
    struct tCase {
        const char* Name;
        // Refers to the vectors built above, which stay unchanged while the cases run.
        const std::vector<uint8_t>& Bytes;
        std::string File;
        uint8_t Running;
        bool Recovering;
        bool Show;
        std::string Expected;   // empty: no progress display
    };
    const std::string other = Folder + "/other.ses";
    // The start-up file has a title yet shows "Restoring last session", so its path comes before
    // its title. Running type 21 against a file of type 14 gives the import text, and a console
    // file shows nothing even when progress is asked for.
    const tCase cases[] = {
        {"titled", titled, other, 14, false, true, "Loading Session: Evening"},
        {"untitled", untitled, other, 14, false, true, "Loading Session from file " + other},
        {"auto-save file", untitled, Globals().SessionFile, 14, false, true, "Loading Session"},
        {"start-up file", titled, Globals().StartupSessionFile, 14, false, true, "Restoring last session"},
        {"recovering", untitled, other, 14, true, true, "Recovering Session"},
        {"another model", titled, other, 21, false, true, "Importing  ZX7 Session: Evening"},
        {"without progress", titled, other, 14, false, false, ""},
        {"console file", console, other, 14, false, true, ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Assigned in place, which empties the record but keeps the address that was registered as
        // the display.
        progress = tRecordingProgress();
        Session().ConsoleType = c.Running;
        WriteBytes(c.File, c.Bytes);
        tLoadContext context;
        context.Recovering = c.Recovering;
        const int32_t r = LoadSessionFile(c.File, fkDetect, c.Show, context);
        EXPECT_EQ(r, 0) << (Messages.empty() ? "" : Messages.back());
        if (c.Expected.empty()) {
            EXPECT_TRUE(progress.Shown.empty());
            EXPECT_EQ(progress.Closed, 0);
            continue;
        }
        ASSERT_EQ(progress.Shown.size(), 1u);
        EXPECT_EQ(progress.Shown[0], c.Expected);
        EXPECT_EQ(progress.Ranges[0], static_cast<int64_t>(c.Bytes.size()));
        EXPECT_EQ(progress.Closed, 1);
        ASSERT_FALSE(progress.Positions.empty());
        // Positions may repeat but must not go back, and the last one is the file size given as
        // the range, so a finished load shows a full bar.
        EXPECT_TRUE(std::is_sorted(progress.Positions.begin(), progress.Positions.end()));
        EXPECT_EQ(progress.Positions.back(), static_cast<int64_t>(c.Bytes.size()));
    }

    // A failed load closes its display too.
    progress = tRecordingProgress();
    Session().ConsoleType = 14;
    std::vector<uint8_t> bad = titled;
    // The console section now starts with ID 7 instead of 201. The display is already open when
    // this is found, which makes the close on the way out worth checking.
    bad[consoleAt] = 7;   // the console's object ID
    EXPECT_EQ(LoadSessionFile(Save("bad.ses", bad), fkDetect, true), 1201);
    EXPECT_EQ(progress.Shown.size(), 1u);
    EXPECT_EQ(progress.Closed, 1);
    // The earlier display is put back because the one registered here is a local of this test.
    tUpward<tLoadProgress>::Register(before);
}

TEST_F(FilingLoadTest, TheSectionLoopStartsAtTheThirdEntry) {
    BuildConsole(14, treetest::SmallRec());
    // The snapshot must be in the list before the builders below store it, since both files should
    // hold one snapshot and differ in its place alone.
    SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 100, false, false, false, false));
    ASSERT_EQ(SnapshotList().Count(), 1);

    tSessionBuilder second;   // console at 1, snapshots at 2
    second.AddConsole().AddSnapshotList();
    tSessionBuilder third;    // racks at 1, console at 2, snapshots at 3
    third.AddRackTable().AddConsole().AddSnapshotList();
    // Both files are written before the first load, which replaces the running session they are
    // made from.
    const std::string a = Save("second.ses", second.Bytes());
    const std::string c = Save("third.ses", third.Bytes());

    ASSERT_EQ(LoadSessionFile(a, fkDetect, false), 0);
    // The list stands at place 2 of this file, before the loop starts, so it isn't read and the
    // new session's list stays empty. At place 3 of the other file it is read.
    EXPECT_EQ(SnapshotList().Count(), 0);
    ASSERT_EQ(LoadSessionFile(c, fkDetect, false), 0);
    EXPECT_EQ(SnapshotList().Count(), 1);
}

TEST_F(FilingLoadTest, SkippedSectionsAndUnknownIDs) {
    BuildConsole(14, treetest::SmallRec());
    Session().ConsoleLayout.LockedMasterBridgeRow = 2;
    // 15 00 is a length of 21, followed by 21 filler bytes.
    std::vector<uint8_t> settings = Hex("15 00");
    settings.resize(2 + 21, 0xEE);
    tSessionBuilder b;
    b.AddRackTable().AddConsole();
    b.Add(227, settings);           // its owner is not built: skipped
    b.Add(99, Hex("01 02 03"));     // unknown
    b.AddLayout();
    // The layout is cleared after the builder has stored it. Finding row 2 again shows that the
    // load stepped over both foreign sections by their directory addresses and reached the one
    // behind them.
    Session().ConsoleLayout = tConsoleLayoutRec{};
    ASSERT_EQ(LoadSessionFile(Save("skip.ses", b.Bytes()), fkDetect, false), 0)
        << (Messages.empty() ? "" : Messages.front());
    EXPECT_EQ(Session().ConsoleLayout.LockedMasterBridgeRow, 2);
}

// ---- Repairs of older files ----

std::string Zeros(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "00 ";
    return s;
}

std::string HexByte(uint8_t b) {
    // Two digits, a space and the terminating zero fill the four bytes exactly.
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x ", b);
    return buf;
}

// A layout block of the oldest form written out by hand: 8 banks of 43 bytes, then the master
// bytes with the locked master bridge row at 353.
std::vector<uint8_t> OldLayoutSection(uint16_t Row) {
    // 67 01 is the length, 359: 353 bytes before the row, two for the row and four after it. Row 2
    // becomes 02 00, low byte first.
    return Hex("67 01 " + Zeros(353) + HexByte(static_cast<uint8_t>(Row)) + HexByte(static_cast<uint8_t>(Row >> 8)) +
               Zeros(4));
}

// Prepare changes the record that goes into the file and Expect checks the one the load leaves.
// Both are plain function pointers, so the lambdas in the table can't capture anything.
struct tRepairCase {
    uint16_t Version;
    uint8_t Running;
    void (*Prepare)(tConsoleRec& Rec);
    void (*Expect)(const tConsoleRec& Rec);
};

TEST_F(FilingLoadTest, TinyConsoleSectionByHand) {
    tSessionBuilder b;
    b.ConsoleRec = treetest::SmallRec();
    b.Add(201, TinyConsoleSection(2219));
    ASSERT_EQ(LoadSessionFile(Save("tiny.ses", b.Bytes()), fkDetect, false), 0)
        << (Messages.empty() ? "" : Messages.front());
    EXPECT_EQ(treetest::GroupTypes(*Console()), (std::vector<int>{14, 27}));
    b.Version = 600;
    // The section is rewritten together with the version in the header, because the console's
    // stored form is made for a given version.
    b.Sections[0].Bytes = TinyConsoleSection(600);
    ASSERT_EQ(LoadSessionFile(Save("tiny.ses", b.Bytes()), fkDetect, false), 0)
        << (Messages.empty() ? "" : Messages.front());
    EXPECT_EQ(treetest::GroupTypes(*Console()), (std::vector<int>{14, 27}));
}

TEST_F(FilingLoadTest, ConsoleRecordRepairsByVersion) {
    const tRepairCase cases[] = {
        // Transport send bit 64 becomes bit 1 below 1827.
        {1826, 14, [](tConsoleRec& r) { r.TransportSend = 64 | 2; },
         [](const tConsoleRec& r) { EXPECT_EQ(r.TransportSend, 1 | 2); }},
        {1827, 14, [](tConsoleRec& r) { r.TransportSend = 64; },
         [](const tConsoleRec& r) { EXPECT_EQ(r.TransportSend, 64); }},
        // Bussing modes.
        {2219, 14, [](tConsoleRec& r) { r.BussingMode = 0; },
         [](const tConsoleRec& r) { EXPECT_EQ(r.BussingMode, 1); }},
        {2219, 14, [](tConsoleRec& r) { r.BussingMode = 6; },
         [](const tConsoleRec& r) { EXPECT_EQ(r.BussingMode, 6); }},
        {2219, 15, [](tConsoleRec& r) { r.BussingMode = 6; },
         [](const tConsoleRec& r) { EXPECT_EQ(r.BussingMode, 4); }},
        {2219, 17, [](tConsoleRec& r) { r.BussingMode = 4; },
         [](const tConsoleRec& r) { EXPECT_EQ(r.BussingMode, 8); }},
        // Fader detents from the external options.
        {455, 14,
         [](tConsoleRec& r) {
             // With 256 and 512 both set the result is 65536, the same as for 256 alone in effect,
             // while the next case shows 231025 for 512 alone. So 256 decides when both are there.
             r.ExternalOptions = 256 | 512;
             r.ExtraOptions = 3;
         },
         [](const tConsoleRec& r) {
             EXPECT_EQ(r.FaderDetents, 65536u);
             EXPECT_EQ(r.ExtraOptions, 0);
         }},
        {455, 14, [](tConsoleRec& r) { r.ExternalOptions = 512; },
         [](const tConsoleRec& r) { EXPECT_EQ(r.FaderDetents, 231025u); }},
        {600, 14,
         [](tConsoleRec& r) {
             // At version 600 the bits are moved one by one: bit 1 stays and bit 3 becomes bit 5,
             // so 10 turns into 34. The other options byte moves to DisableOptions, and both
             // sources end as 0.
             r.ExternalOptions = (1 << 1) | (1 << 3);
             r.MoreMiscOptions = 0x5A;
         },
         [](const tConsoleRec& r) {
             EXPECT_EQ(r.FaderDetents, (1u << 1) | (1u << 5));
             EXPECT_EQ(r.DisableOptions, 0x5A);
             EXPECT_EQ(r.ExternalOptions, 0);
             EXPECT_EQ(r.MoreMiscOptions, 0);
         }},
        {900, 14, [](tConsoleRec& r) { r.ExternalOptions = 256; r.ExtraOptions = 3; },
         [](const tConsoleRec& r) {
             // The options that version 455 turns into fader detents are left alone at 900, which
             // shows that the conversion has an upper version limit.
             EXPECT_EQ(r.ExternalOptions, 256);
             EXPECT_EQ(r.ExtraOptions, 3);
             EXPECT_EQ(r.FaderDetents, 0u);
         }},
        // Old defaults for the automation values.
        {522, 14, [](tConsoleRec& r) { r.AutoNullPeriod = 7; r.AutomationOptions = 0xFFFF; },
         [](const tConsoleRec& r) {
             EXPECT_EQ(r.AutoNullPeriod, DefaultConsoleRec().AutoNullPeriod);
             EXPECT_EQ(r.AutomationOptions, DefaultConsoleRec().AutomationOptions);
         }},
        {493, 14, [](tConsoleRec& r) { r.AutoNullPeriod = 7; },
         [](const tConsoleRec& r) { EXPECT_EQ(r.AutoNullPeriod, 7); }},
        {549, 14, [](tConsoleRec& r) { r.OffLineFilters = 3; },
         [](const tConsoleRec& r) { EXPECT_EQ(r.OffLineFilters, 28); }},
        {550, 14, [](tConsoleRec& r) { r.OffLineFilters = 3; },
         [](const tConsoleRec& r) { EXPECT_EQ(r.OffLineFilters, 3); }},
    };
    for (const tRepairCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "version " << c.Version << " on type " << int(c.Running));
        // The running type and the file's type are the same, so a case shows the repair for its
        // version and model without the effects of an import.
        Session().ConsoleType = c.Running;
        tSessionBuilder b;
        b.Version = c.Version;
        b.ConsoleType = c.Running;
        tConsoleRec rec = treetest::SmallRec();
        // Set before Prepare, so that the repair of mode 0 to 1 doesn't touch cases about other
        // fields, while the bussing cases can still write their own value.
        rec.BussingMode = 1;
        c.Prepare(rec);
        b.ConsoleRec = rec;
        b.Add(201, TinyConsoleSection(c.Version));
        Messages.clear();
        ASSERT_EQ(LoadSessionFile(Save("repair.ses", b.Bytes()), fkDetect, false), 0)
            << (Messages.empty() ? "" : Messages.front());
        c.Expect(ConsoleMapGlobals().ConsoleRec);
    }
}

TEST_F(FilingLoadTest, InternalSocketInputsGainTwoChannelsBelow523) {
    // 493 is below 523 too but keeps its empty group, so the repair also has a lower limit,
    // somewhere between 494 and 522.
    for (uint16_t v : {522, 493, 523}) {
        SCOPED_TRACE(v);
        tSessionBuilder b;
        b.Version = v;
        b.ConsoleRec = treetest::SmallRec();
        b.Add(201, TinyConsoleSection(v));
        ASSERT_EQ(LoadSessionFile(Save("old.ses", b.Bytes()), fkDetect, false), 0)
            << (Messages.empty() ? "" : Messages.front());
        const tGroup* g = Console()->FindGroup(ctInternalSocketInputs);
        ASSERT_NE(g, nullptr);
        if (v == 522) {
            ASSERT_EQ(g->Count(), 2);
            EXPECT_EQ(g->Items(0)->DataRec.ID, 6918);
            EXPECT_EQ(g->Items(1)->DataRec.ID, 6919);
        } else {
            EXPECT_EQ(g->Count(), 0);
        }
    }
}

TEST_F(FilingLoadTest, RepairsAfterTheSessionSnapshot) {
    // Below 455 a locked master bridge row moves down by 4; 0 stays 0. Only a session with a
    // session snapshot is repaired.
    struct tCase {
        uint16_t Version;
        uint16_t Row;
        bool WithSnapshot;
        uint16_t Expected;
    };
    for (const tCase c : {tCase{454, 2, true, 6}, tCase{454, 0, true, 0}, tCase{454, 2, false, 2},
                          tCase{455, 2, true, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.Version << " " << c.Row << (c.WithSnapshot ? " with" : " without"));
        tSessionBuilder b;
        b.Version = c.Version;
        b.ConsoleRec = treetest::SmallRec();
        b.Add(246, Hex("f6 00  00 00"));   // an empty rack table: the loop starts at entry 3
        b.Add(201, TinyConsoleSection(c.Version));
        // With the snapshot the layout stands at place 4, without it at place 3. The loop reaches
        // both, so the differing results come from the snapshot and not from the layout's place.
        if (c.WithSnapshot) b.AddSessionSnapshot();
        b.Add(212, OldLayoutSection(c.Row));
        Messages.clear();
        ASSERT_EQ(LoadSessionFile(Save("row.ses", b.Bytes()), fkDetect, false), 0)
            << (Messages.empty() ? "" : Messages.front());
        EXPECT_EQ(Session().ConsoleLayout.LockedMasterBridgeRow, c.Expected);
    }
}

TEST_F(FilingLoadTest, DuplicateSocketGroupsAreKeptOnce) {
    BuildConsole(14, treetest::SmallRec());
    // Described before the extra group goes in, so an equal description after the load means that
    // the duplicate was dropped and nothing else changed.
    const std::vector<std::string> tree = Describe(*Console());
    Console()->Add(std::make_unique<tGroup>(Console(), "", std::vector<uint16_t>{}, 2, 28));
    tSessionBuilder twice;
    twice.AddRackTable().AddConsole();
    ASSERT_EQ(LoadSessionFile(Save("twice.ses", twice.Bytes()), fkDetect, false), 0)
        << (Messages.empty() ? "" : Messages.front());
    EXPECT_EQ(Describe(*Console()), tree);
}

TEST_F(FilingLoadTest, GraphicEQsToppedUpOnType21) {
    Session().ConsoleType = 21;
    BuildConsole(21, treetest::SmallRec());
    const int32_t limit = ChannelLimit(ctGraphicEQs, 21, Session().ConsoleVariant);
    // The group has to start below the limit, or the count after the load would show nothing.
    ASSERT_LT(Console()->FindGroup(ctGraphicEQs)->Count(), limit);
    tSessionBuilder eqs;
    eqs.ConsoleType = 21;
    eqs.AddRackTable().AddConsole().AddSessionSnapshot();
    ASSERT_EQ(LoadSessionFile(Save("eqs.ses", eqs.Bytes()), fkDetect, false), 0)
        << (Messages.empty() ? "" : Messages.front());
    tGroup* eq = Console()->FindGroup(ctGraphicEQs);
    ASSERT_EQ(eq->Count(), limit);
    // The added channels continue the numbering from 4352. With a limit of 32, for example, the
    // one at place 31 would have ID 4383.
    EXPECT_EQ(eq->Items(limit - 1)->DataRec.ID, 4352 + limit - 1);
}

TEST_F(FilingLoadTest, TheSectionLoopStopsAtTheLastDirectoryEntry) {
    // Entries 1..39 all hold sections of an unknown ID: the loop ends with entry 39 and the
    // last section runs to the end of the data.
    tFileHeader h;
    for (size_t i = 1; i < DirectoryEntries; ++i) {
        h.ObjectIDs[i] = 99;
        // Addresses 1 to 39 make the sections one byte long, except the last, which runs from 39
        // to the end at 64. No entry is left for an end marker, so the loop must stop by its own
        // count.
        h.ObjectAddresses[i] = static_cast<int32_t>(i);
    }
    tPXStream S(std::vector<uint8_t>(64, 0));
    std::unique_ptr<tConsoleSnapshot> snapshot;
    EXPECT_NO_THROW(LoadSessionSections(S, h, snapshot));
    EXPECT_EQ(snapshot, nullptr);

    // A section address beyond the data is damage, not a seek into nowhere.
    h.ObjectAddresses[39] = 65;
    // The data is 64 bytes long, so 65 is the first address beyond its end.
    EXPECT_THROW(LoadSessionSections(S, h, snapshot), EInOutError);
}

}  // namespace

}  // namespace zx::test_FilingLoadTest
