// The crash-recovery store: its two files taken in turn, the check record that says which one
// holds the latest write, and the replay of the stored values.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/NVRManager.h"
#include "platform/Files.h"
#include "platform/SysTime.h"
#include "tests/TestHex.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_NVRManagerTest {

namespace {

using moduletest::ModuleFixture;

constexpr TLocalTime Noon{2026, 12, 15, 12, 0, 0, 0};

// Runs with its own temporary folder, a clock the test can set and two input channels. The manager
// is reached through NVRManager() and outlives a single test, so SetUp resets it.
class NVRManagerTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        char name[] = "/tmp/zx_nvr_XXXXXX";
        Folder = ::mkdtemp(name);
        Globals().ProgramFolder = Folder;
        // The lambda reads the Clock member at each call, so a test moves the time by assigning
        // Clock. It holds this fixture's address, which is why TearDown has to put the old
        // procedure back.
        OldClock = SetLocalTimeNowProc([this] { return Clock; });
        ResetNVRManager();
        Defs.Module(1, 2, {&Defs.Controller(100), &Defs.Controller(101), &Defs.Controller(102)});
        Factory.Types[ctInputs] = std::string("\x01", 1);
        Session().ConsoleType = 21;
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}}));
    }
    void TearDown() override {
        SetLocalTimeNowProc(OldClock);
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
        ModuleFixture::TearDown();
    }
    // For the controllers SetUp made: the lookups are dereferenced without a null check, so
    // Channel must be 0 or 1 and Parameter 100 to 102.
    tController& Ctl(int Channel, uint8_t Parameter) {
        return *Console()->FindGroup(ctInputs)->Items(Channel)->FindController(1, 0, Parameter);
    }
    std::string File(const char* Name) const { return Folder + "/" + Name; }
    void Write(const char* Name, const std::vector<uint8_t>& Bytes) {
        std::ofstream(File(Name), std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                          static_cast<std::streamsize>(Bytes.size()));
    }
    // A check record stamped at T with the sequence number.
    static std::vector<uint8_t> Head(const TLocalTime& T, uint16_t Sequence, uint16_t Snapshot = 0) {
        tNVRCheckRec r;
        // The 7 counts the characters that follow, the trailing space included. These 8 bytes and
        // eight 16-bit fields make 24, the offset at which the controller records start.
        r.Signature = {7, 'C', 'o', 'r', 'v', 'e', 'x', ' '};
        r.Year = static_cast<uint16_t>(T.Year);
        r.Month = static_cast<uint16_t>(T.Month);
        r.Day = static_cast<uint16_t>(T.Day);
        r.Hour = static_cast<uint16_t>(T.Hour);
        r.Min = static_cast<uint16_t>(T.Minute);
        r.Sec = static_cast<uint16_t>(T.Second);
        r.SequenceID = Sequence;
        r.CurrentSnapshotIndex = Snapshot;
        const auto b = r.ToBytes();
        return {b.begin(), b.end()};
    }

    std::string Folder;
    TLocalTime Clock = Noon;
    TLocalTimeNowProc OldClock;
};

// The fresh record and a controller record, byte by byte.
TEST_F(NVRManagerTest, RecordsHaveTheirStoredLayout) {
    // A new manager stamps its record from the clock with sequence number 1. The year 2026 is
    // 0x07EA, stored low byte first; the 999 milliseconds have no field and are dropped.
    Clock = {2026, 12, 15, 10, 20, 30, 999};
    EXPECT_EQ(ToHex(tNVRManager{}.CheckRecord.ToBytes()),
              "07 43 6f 72 76 65 78 20 ea 07 0c 00 0f 00 0a 00 14 00 1e 00 01 00 00 00");
    tNVRControllerRec c;
    // The ID's parts are stored in the reverse of the argument order, from parameter 100 as 64 to
    // the group, then three zero bytes. With the 4-byte float a record takes 12 bytes.
    c.ControlID = MakeControlID(ctInputs, 3, 2, 1, 100);
    c.Value = 1.0f;
    EXPECT_EQ(ToHex(c.ToBytes()), "64 01 02 03 01 00 00 00 00 00 80 3f");
    const auto back = tNVRControllerRec::FromBytes(c.ToBytes().data());
    EXPECT_EQ(back.ControlID, c.ControlID);
}

// Each write goes to the other file with the next sequence number, which the engine host hears.
TEST_F(NVRManagerTest, WritesAlternateAndTellTheEngineHost) {
    tNVRManager& m = NVRManager();
    Ctl(0, 100).OutputValue = 0.5f;
    m.UpdateController(Ctl(0, 100));
    // The fresh record has number 1 and stamping raises it, so the first write carries 2.
    m.StoreControllers();
    EXPECT_EQ(ExtractFileName(m.RecoveryFilename), "_recoveryA.dat");
    const auto c = tNVRControllerRec{Ctl(0, 100).ID, 0.5f}.ToBytes();
    std::vector<uint8_t> expected = Head(Noon, 2);
    expected.insert(expected.end(), c.begin(), c.end());
    EXPECT_EQ(ToHex(ReadFileBytes(File("_recoveryA.dat"))), ToHex(expected));
    EXPECT_EQ(ToHex(expected).substr(0, 71), "07 43 6f 72 76 65 78 20 ea 07 0c 00 0f 00 0c 00 00 00 00 00 02 00 00 00");

    m.StoreControllers();   // nothing changed: no write
    EXPECT_FALSE(FileExists(File("_recoveryB.dat")));
    Ctl(1, 101).OutputValue = 0.25f;
    m.UpdateController(Ctl(1, 101));
    Ctl(0, 100).OutputValue = 0.75f;
    m.UpdateController(Ctl(0, 100));   // its record is updated, not added again
    m.StoreControllers();
    EXPECT_EQ(ExtractFileName(m.RecoveryFilename), "_recoveryB.dat");
    const std::vector<uint8_t> b = ReadFileBytes(File("_recoveryB.dat"));
    // Two records follow the header although UpdateController ran three times: channel 0 was
    // already stored and keeps its place at offset 24, with channel 1 behind it at 36.
    ASSERT_EQ(b.size(), 24u + 24u);
    EXPECT_EQ(tNVRCheckRec::FromBytes(b.data()).SequenceID, 3);
    EXPECT_EQ(tNVRControllerRec::FromBytes(&b[24]).Value, 0.75f);
    EXPECT_EQ(tNVRControllerRec::FromBytes(&b[36]).ControlID, Ctl(1, 101).ID);
    ASSERT_EQ(Engine.Messages.size(), 2u);
    EXPECT_EQ(Engine.Messages[0].Header.IDlo(), 255);
    EXPECT_EQ(Engine.Messages[0].Value, 2u);
    EXPECT_EQ(Engine.Messages[1].Value, 3u);
    // A session save forgets the records; the files stay.
    m.ClearRecovery();
    // Address 0 means that a controller has no record; the addresses of stored controllers count
    // from 1.
    EXPECT_EQ(m.NextNVRAddress, 0u);
    EXPECT_EQ(Ctl(0, 100).NVRaddress, 0u);
    EXPECT_TRUE(FileExists(File("_recoveryA.dat")));
    m.Stop();
    EXPECT_FALSE(FileExists(File("_recoveryA.dat")));
    EXPECT_FALSE(FileExists(File("_recoveryB.dat")));
}

TEST_F(NVRManagerTest, SequenceWrapsAndTheArrayGrowsByWholeBlocks) {
    tNVRManager& m = NVRManager();
    // 32767 is the highest number. The next is 1 and not 0, because Detect does not accept a
    // record with sequence 0.
    m.CheckRecord.SequenceID = 32767;
    m.Stamp(m.CheckRecord);
    EXPECT_EQ(m.CheckRecord.SequenceID, 1);
    // Acts as if 65536 records were stored already. The next one has index 65536, which needs a
    // second block of entries, and its address is the index plus one.
    m.NextNVRAddress = 65536;
    m.AddController(Ctl(0, 100));
    EXPECT_EQ(m.ControllersChanged.size(), 2u * 65536u);
    EXPECT_EQ(Ctl(0, 100).NVRaddress, 65537u);
}

// Which file a restart recovers from.
TEST_F(NVRManagerTest, DetectChoosesTheHostsFileElseTheNewerValidOne) {
    const TLocalTime earlier{2026, 12, 15, 11, 0, 0, 0}, old{2026, 12, 12, 12, 0, 0, 0};
    // This record is as new as Noon and has the higher number, so it would win if the signature
    // were not compared.
    std::vector<uint8_t> foreign = Head(Noon, 9);
    foreign[1] = 'X';
    // The stamps decide between two valid files, not the sequence numbers: at the same time B wins
    // with 6 against 7. A number known to the engine host overrides the stamps, unless it matches
    // neither file. The two files carry different snapshot indexes, so Snapshot shows whose record
    // was loaded. An empty vector means that the file does not exist.
    const struct {
        const char* Name;
        std::vector<uint8_t> A, B;
        int HostSequence;   // -1: no engine host
        const char* Chosen;
        bool Recovery;
        uint16_t Snapshot;
    } cases[] = {
        {"newer B", Head(earlier, 5, 1), Head(Noon, 6, 2), -1, "_recoveryB.dat", true, 2},
        {"newer A", Head(Noon, 7, 1), Head(earlier, 6, 2), -1, "_recoveryA.dat", true, 1},
        {"same time: B", Head(Noon, 7, 1), Head(Noon, 6, 2), -1, "_recoveryB.dat", true, 2},
        {"host knows older A", Head(earlier, 5, 1), Head(Noon, 6, 2), 5, "_recoveryA.dat", true, 1},
        {"host knows older B", Head(Noon, 7, 1), Head(earlier, 6, 2), 6, "_recoveryB.dat", true, 2},
        {"host knows neither", Head(Noon, 7, 1), Head(earlier, 6, 2), 9, "_recoveryA.dat", true, 1},
        {"B too old", Head(earlier, 5, 1), Head(old, 6, 2), -1, "_recoveryA.dat", true, 1},
        {"B foreign", Head(earlier, 5, 1), foreign, -1, "_recoveryA.dat", true, 1},
        {"A missing", {}, Head(earlier, 6, 2), -1, "_recoveryB.dat", true, 2},
        {"both missing", {}, {}, -1, "_recoveryA.dat", false, 0},
        {"sequence 0", Head(Noon, 0, 1), {}, -1, "_recoveryA.dat", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetNVRManager();
        std::filesystem::remove(File("_recoveryA.dat"));
        std::filesystem::remove(File("_recoveryB.dat"));
        if (!c.A.empty()) Write("_recoveryA.dat", c.A);
        if (!c.B.empty()) Write("_recoveryB.dat", c.B);
        testsupport::tLinkCallsDouble links;
        links.OnEngineHostSequence = [&](uint16_t& s) {
            s = static_cast<uint16_t>(c.HostSequence);
            return c.HostSequence >= 0;
        };
        NVRManager().Detect();
        EXPECT_EQ(ExtractFileName(NVRManager().RecoveryFilename), c.Chosen);
        EXPECT_EQ(NVRManager().Recovery, c.Recovery);
        EXPECT_EQ(NVRManager().CheckRecord.CurrentSnapshotIndex, c.Snapshot);
        EXPECT_TRUE(NVRManager().Detected);
    }
}

// Three whole records are applied; the short remainder, unknown controllers and unchanged
// values are not.
TEST_F(NVRManagerTest, RecoveryAppliesTheStoredValues) {
    std::vector<uint8_t> file = Head(Noon, 4);
    // Captures file by reference, so the call made after file is assigned anew appends to the new
    // contents.
    const auto add = [&](const tControlID& id, float v) {
        const auto r = tNVRControllerRec{id, v}.ToBytes();
        file.insert(file.end(), r.begin(), r.end());
    };
    add(Ctl(0, 100).ID, 0.5f);
    add(MakeControlID(ctInputs, 200, 0, 1, 100), 0.5f);   // no such channel
    add(Ctl(1, 102).ID, 0.25f);
    file.insert(file.end(), {1, 2, 3, 4, 5});
    Write("_recoveryB.dat", file);
    tNVRManager& m = NVRManager();
    m.RecoveryFilename = File("_recoveryB.dat");
    m.RecoverControllers();
    // The recovered values travel through the input queue, so it is processed before NextValue is
    // compared.
    ProcessInputQueue();
    EXPECT_FLOAT_EQ(Ctl(0, 100).NextValue, 0.5f);
    EXPECT_FLOAT_EQ(Ctl(1, 102).NextValue, 0.25f);
    EXPECT_FLOAT_EQ(Ctl(1, 101).NextValue, 0.0f);

    // A record of the day before yesterday is not applied.
    file = Head({2026, 12, 13, 11, 0, 0, 0}, 4);
    add(Ctl(1, 101).ID, 0.5f);
    Write("_recoveryA.dat", file);
    m.RecoveryFilename = File("_recoveryA.dat");
    m.RecoverControllers();
    ProcessInputQueue();
    EXPECT_FLOAT_EQ(Ctl(1, 101).NextValue, 0.0f);
}

// A write killed at any moment leaves each file as one whole earlier write, and the restart
// recovers from the latest write the engine host heard of.
TEST_F(NVRManagerTest, KilledWriteLeavesBothFilesWhole) {
    // A separate process is needed, because SIGKILL gives it no chance to finish a write. The
    // child inherits the folder and the stopped clock, and its endless loop never returns to the
    // test framework.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        tNVRManager& m = NVRManager();
        Ctl(0, 100).OutputValue = 0.5f;
        Ctl(1, 100).OutputValue = 0.5f;
        // AddController appends a record even for a controller that has one, so two controllers
        // fill 50000. The file becomes 24 + 50000 * 12 = 600024 bytes, which gives the kill time
        // to land inside a write.
        for (uint32_t i = 0; i < 50000; ++i) m.AddController(Ctl(static_cast<int>(i % 2), 100));
        for (int n = 0;; ++n) {
            // Without this StoreControllers would skip the write, as no value changes in the loop.
            m.ChangedSinceWrite = true;
            m.StoreControllers();
            // After the second write both files exist, so the parent may kill from here on.
            if (n == 1) {
                std::ofstream(File("ready")).put('1');
            }
        }
    }
    while (!FileExists(File("ready"))) SleepMs(1);
    SleepMs(7);
    ::kill(child, SIGKILL);
    // Once waitpid returns the child is gone and the files no longer change. The status shows that
    // a signal ended it.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    uint16_t latest = 0;
    for (const char* name : {"_recoveryA.dat", "_recoveryB.dat"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> b = ReadFileBytes(File(name));
        ASSERT_EQ(b.size(), 24u + 50000u * 12u);
        const tNVRCheckRec r = tNVRCheckRec::FromBytes(b.data());
        EXPECT_TRUE(NVRManager().ValidCheckRecord(r));
        latest = std::max(latest, r.SequenceID);
    }
    testsupport::tLinkCallsDouble links;
    links.OnEngineHostSequence = [&](uint16_t& s) {
        s = latest;
        return true;
    };
    // The child's clock stood still, so both files have the same stamp, and without the host's
    // number B would be taken. The double's answer is what makes A win when A holds the latest
    // write.
    NVRManager().Detect();
    EXPECT_EQ(tNVRCheckRec::FromBytes(ReadFileBytes(NVRManager().RecoveryFilename).data()).SequenceID, latest);
    // The 0.5 set in the child never reached this process's controllers, so the values found below
    // come from the file.
    NVRManager().RecoverControllers();
    ProcessInputQueue();
    EXPECT_FLOAT_EQ(Ctl(0, 100).NextValue, 0.5f);
    EXPECT_FLOAT_EQ(Ctl(1, 100).NextValue, 0.5f);
}

} // namespace

}  // namespace zx::test_NVRManagerTest
