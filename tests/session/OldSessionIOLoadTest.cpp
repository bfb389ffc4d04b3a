// What older session files lack of the I/O side, filled in by the reader wired as the
// program is: the devices of the Dante racks (files before 1250) and the primary sync source
// kept in the console record (files before 706).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OldSessionIOLoadTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

std::string Zeros(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += " 00";
    return s;
}

// A rack record: its kind, then zeros up to the port type (byte 208) and number (209).
std::string RackHex(const char* Kind, const char* PortType, const char* PortNumber) {
    return std::string(" ") + Kind + Zeros(207) + " " + PortType + " " + PortNumber;
}

// Racks 0..3 of 210 bytes each (840 = 0x348): the local rack, a Dante rack on KPX slot 0, a
// Dante rack on KPX slot 1, a Dante card rack (kind 47) on MADI port 0.
std::string RackTableHex() {
    return "f6 00 48 03" + Zeros(210) + RackHex("33", "05", "00") + RackHex("33", "05", "01") + RackHex("2f", "02", "00");
}

// The device list already holds a kind-47 device without sockets on KPX slot 1.
const char* DevicesHex = "fc 00 01 00 00 00 fb 00 0c 00 00 00 00 00 00 00 00 00 2f 00 01 05";

class OldSessionIOLoad : public MainFormFixture {
protected:
    int32_t Load(const sessiontest::tSessionBuilder& B, const std::string& Name, uint8_t RunningType) {
        const std::string file = B.Write(Folder + "/" + Name);
        tLoadContext context;
        context.ConsoleType = RunningType;
        Messages.clear();
        return LoadSessionFile(file, fkDetect, false, context);
    }
};

TEST_F(OldSessionIOLoad, DanteRacksOfFilesBefore1250GetTheirDevices) {
    for (const uint16_t version : {1249, 1250}) {
        SCOPED_TRACE(version);
        sessiontest::tSessionBuilder b;
        b.Version = version;
        b.ConsoleRec = treetest::SmallRec();
        b.Add(246, Hex(RackTableHex()));
        b.Add(252, Hex(DevicesHex));
        b.Add(201, sessiontest::TinyConsoleSection(version));
        b.AddSessionSnapshot();
        ASSERT_EQ(Load(b, "racks.ses", 14), 0) << (Messages.empty() ? "" : Messages.back());

        const tIODeviceList& list = *Session().IODevices;
        const tIODevice* made = list.IODeviceOnPort(5, 0);
        if (version == 1250) {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(list.Count(), 1);
            continue;
        }
        ASSERT_EQ(list.Count(), 2);
        // Kind 51 has 64 sockets each way, all of its own socket type.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->DeviceType(), 51);
        EXPECT_EQ(made->InputTypes, std::vector<uint8_t>(64, 51));
        EXPECT_EQ(made->OutputTypes, std::vector<uint8_t>(64, 51));
        // The file's own device on slot 1 stays as it was; the kind-47 rack gets none.
        const tIODevice* kept = list.IODeviceOnPort(5, 1);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->DeviceType(), 47);
        EXPECT_EQ(kept->InputCount(), 0);
        EXPECT_EQ(list.IODeviceOnPort(2, 0), nullptr);
    }
}

// Only a file whose session snapshot was read is brought up to date.
TEST_F(OldSessionIOLoad, WithoutASessionSnapshotNoDeviceIsMade) {
    sessiontest::tSessionBuilder b;
    b.Version = 1249;
    b.ConsoleRec = treetest::SmallRec();
    b.Add(246, Hex(RackTableHex()));
    b.Add(201, sessiontest::TinyConsoleSection(1249));
    ASSERT_EQ(Load(b, "nosnap.ses", 14), 0) << (Messages.empty() ? "" : Messages.back());
    EXPECT_EQ(Session().IODevices->Count(), 0);
}

TEST_F(OldSessionIOLoad, PrimarySyncSourceComesFromTheConsoleRecordBefore706) {
    struct tCase {
        uint16_t Version;
        uint8_t FileType;
        uint8_t RunningType;
        uint16_t Word;   // console record bytes 80..81
        uint16_t Primary;
        uint16_t Backup;  // the running session's backup source is 2
        uint16_t Bytes80;
    };
    const tCase cases[] = {
        {705, 14, 14, 0x0103, 0x0103, 2, 0},
        // ZX numbering to the type 21's: 3 -> 13, 2 -> 10.
        {705, 14, 21, 3, 13, 10, 0},
        {705, 21, 21, 13, 13, 2, 0},
        // Only a type 21 on either side counts: a ZX session on a type 24 keeps its numbering.
        {705, 19, 24, 3, 3, 2, 0},
        // From 706 the running session's source stays; from 712 the record keeps its bytes.
        {706, 14, 14, 3, 7, 2, 0},
        {712, 14, 14, 3, 7, 2, 3},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Version << " file " << int(c.FileType) << " into "
                                          << int(c.RunningType));
        ResetSession();
        Session().ConsoleType = c.RunningType;
        ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource = 7;
        ConsoleMapGlobals().ConsoleOptions.BackupSyncSource = 2;
        sessiontest::tSessionBuilder b;
        b.Version = c.Version;
        b.ConsoleType = c.FileType;
        tConsoleRec rec = treetest::SmallRec();
        rec.BussingMode = 1;
        rec.SocketListenSoloChoice = static_cast<uint8_t>(c.Word);
        rec.Selected4AuxAssignment = static_cast<uint8_t>(c.Word >> 8);
        b.ConsoleRec = rec;
        b.Add(246, Hex("f6 00 00 00"));
        b.Add(201, sessiontest::TinyConsoleSection(c.Version));
        ASSERT_EQ(Load(b, "sync.ses", c.RunningType), 0) << (Messages.empty() ? "" : Messages.back());
        EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource, c.Primary);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.BackupSyncSource, c.Backup);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.SocketListenSoloChoice, c.Bytes80);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.Selected4AuxAssignment, 0);
    }
}

} // namespace

}  // namespace zx::test_OldSessionIOLoadTest
