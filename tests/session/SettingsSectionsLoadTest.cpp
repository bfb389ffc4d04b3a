// The I/O device list, surface bank settings, spill sets, live security, gang scope and
// console settings sections through a real session load and save, wired as the program is:
// the bytes written out by hand come back byte for byte, and a damaged section leaves the
// running session loaded.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "links/IODevices.h"
#include "settings/ConsoleSettings.h"
#include "surfaces/SpillSets.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/TouchServices.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SettingsSectionsLoadTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

// Section 252: one device of kind 10 on MADI port 0 with two inputs and one output.
const char* DevicesHex = "fc 00 01 00 00 00 fb 00 0c 00 02 00 00 00 01 00 00 00 0a 00 00 02 15 16 21";

std::string Zeros(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += " 00";
    return s;
}

// Section 249: set 1 "Drums" in red, the other 31 sets empty.
std::string SpillSetsHex() { return "80 02  05 44 72 75 6d 73" + Zeros(10) + " ff 00 00 00" + Zeros(31 * 20); }
// Section 228: the 384 bytes of the surface layer block, its first and last byte set.
std::string LayerBlockHex() { return "80 01 11" + Zeros(382) + " 22"; }
const char* LiveSecurityHex = "04 00 02 00 00 40";
std::string GangScopeHex() { return "30 00 01 80" + Zeros(44) + " 18 00"; }
const char* ConsoleSettingsHex = "15 00 03 00 10 00 00 02 01 03 a1 a2 05 06 01 a5 a4 04 01 00 a7 01 01";

class SettingsSectionsLoad : public MainFormFixture {
protected:
    // A session of a ZX7 holding the sections (252 replaced when given).
    // A Damaged block (one of 228, 249, 226, 208, 227) comes last, its length running past the
    // end of the file.
    std::string WriteWith(const std::string& Name, const std::string& Devices = DevicesHex, uint8_t Damaged = 0) {
        const tConsoleRec rec = RecFor(14, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        sessiontest::tSessionBuilder b;
        b.ConsoleType = 14;
        b.ConsoleRec = rec;
        b.AddRackTable();
        b.Add(252, Hex(Devices));
        b.AddConsole();
        b.AddSnapshotList();
        b.AddSessionSnapshot();
        b.AddBanks();
        b.AddLayout();
        const std::pair<uint8_t, std::string> blocks[] = {{228, LayerBlockHex()},
                                                          {249, SpillSetsHex()},
                                                          {226, LiveSecurityHex},
                                                          {208, GangScopeHex()},
                                                          {227, ConsoleSettingsHex}};
        for (const auto& [id, bytes] : blocks)
            if (id != Damaged) b.Add(id, Hex(bytes));
        if (Damaged) b.Add(Damaged, Hex("ff ff 01 02 03"));
        const std::string file = b.Write(Folder + "/" + Name);
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }
    // Loads the file as a ZX7 session.
    int32_t Load(const std::string& File) {
        tLoadContext context;
        context.ConsoleType = 14;
        return LoadSessionFile(File, fkDetect, false, context);
    }
    // The bytes of a section of a saved file.
    static std::string SectionOf(const std::vector<uint8_t>& File, uint8_t ID) {
        tFileHeader::tBytes h{};
        std::copy(File.begin(), File.begin() + FileHeaderSize, h.begin());
        const tFileHeader header = tFileHeader::FromBytes(h);
        const int32_t i = FindSection(ID, header);
        if (i == 0) return "missing";
        const size_t at = static_cast<size_t>(header.ObjectAddresses[size_t(i)]);
        const size_t n = static_cast<size_t>(SectionLength(ID, header));
        return ToHex(std::vector<uint8_t>(File.begin() + std::ptrdiff_t(at), File.begin() + std::ptrdiff_t(at + n)));
    }
};

TEST_F(SettingsSectionsLoad, TheSectionsLoadAndSaveByteForByte) {
    const std::string file = WriteWith("settings.ses");
    ASSERT_EQ(Load(file), 0) << (Messages.empty() ? "" : Messages.back());

    ASSERT_NE(Session().IODevices, nullptr);
    ASSERT_EQ(Session().IODevices->Count(), 1);
    EXPECT_EQ(Session().IODevices->IODeviceOnPort(2, 0)->InputTypes, (std::vector<uint8_t>{0x15, 0x16}));
    EXPECT_EQ(Session().SurfaceLayerBlock[0], 0x11);
    EXPECT_EQ(Session().SurfaceLayerBlock[383], 0x22);
    EXPECT_EQ(ChannelSetTable().Sets[0].Name.str(), "Drums");
    EXPECT_EQ(ChannelSetTable().Sets[0].Colour, 0x0000FFu);
    EXPECT_EQ(LiveSecurityState().Sections, 0x40000002u);
    EXPECT_EQ(ConsoleSettingsState().GangScope[0], 0x8001);
    EXPECT_EQ(ConsoleSettingsState().GangScope[23], 0x0018);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource, 3);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.BackupSyncSource, 16);

    const std::string saved = Folder + "/saved.ses";
    ASSERT_EQ(SaveSessionFile(saved, fkSession), 0) << (Messages.empty() ? "" : Messages.back());
    const std::vector<uint8_t> b = sessiontest::ReadBytes(saved);
    EXPECT_EQ(SectionOf(b, 252), ToHex(Hex(DevicesHex)));
    EXPECT_EQ(SectionOf(b, 228), ToHex(Hex(LayerBlockHex())));
    EXPECT_EQ(SectionOf(b, 249), ToHex(Hex(SpillSetsHex())));
    EXPECT_EQ(SectionOf(b, 226), ToHex(Hex(LiveSecurityHex)));
    EXPECT_EQ(SectionOf(b, 208), ToHex(Hex(GangScopeHex())));
    EXPECT_EQ(SectionOf(b, 227), ToHex(Hex(ConsoleSettingsHex)));
    for (uint8_t id : {252, 228, 249, 226, 208, 227}) EXPECT_TRUE(SectionHasOwner(id)) << int(id);
}

// A session without a device section leaves the list empty, not the running one's.
TEST_F(SettingsSectionsLoad, ASessionWithoutDevicesHasAnEmptyList) {
    const std::string with = WriteWith("with.ses");
    ASSERT_EQ(Load(with), 0);
    ASSERT_EQ(Session().IODevices->Count(), 1);
    const std::string without = WriteSession("without.ses", 14);
    ASSERT_EQ(Load(without), 0);
    ASSERT_NE(Session().IODevices, nullptr);
    EXPECT_EQ(Session().IODevices->Count(), 0);
}

TEST_F(SettingsSectionsLoad, DamagedDeviceSectionsLeaveTheRunningSessionLoaded) {
    ASSERT_EQ(Load(WriteWith("running.ses")), 0);
    const tSessionState* running = &Session();
    const struct {
        const char* Name;
        const char* Devices;
        const char* Message;
    } cases[] = {
        {"negative count", "fc 00 01 00 00 00 fb 00 0c 00 00 00 00 80 00 00 00 00 0a 00 00 02",
         "I/O device socket counts -2147483648 and 0"},
        {"counts beyond the file", "fc 00 01 00 00 00 fb 00 0c 00 ff ff ff 7f ff ff ff 7f 0a 00 00 02",
         "I/O device socket counts 2147483647 and 2147483647"},
        {"wrong list object ID", "fd 00 00 00 00 00", "IODeviceList"},
        // The devices after the first run into the console section.
        {"device count beyond the section", "fc 00 ff ff 00 00", "Invalid IODevice object: 201 read instead of 251"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = WriteWith("damaged.ses", c.Devices);
        ASSERT_EQ(Load(WriteWith("running.ses")), 0);
        running = &Session();
        Messages.clear();
        EXPECT_NE(Load(file), 0);
        ASSERT_FALSE(Messages.empty());
        EXPECT_NE(Messages.back().find(c.Message), std::string::npos) << Messages.back();
        EXPECT_EQ(&Session(), running);
        EXPECT_EQ(Session().IODevices->Count(), 1);
    }
}

// A block whose stored length runs past the end of the file is refused with the reader's
// message, and the running session, with its blocks, stays loaded.
TEST_F(SettingsSectionsLoad, DamagedBlocksLeaveTheRunningSessionLoaded) {
    for (uint8_t id : {228, 249, 226, 208, 227}) {
        SCOPED_TRACE(int(id));
        const std::string file = WriteWith("damaged.ses", DevicesHex, id);
        ASSERT_EQ(Load(WriteWith("running.ses")), 0);
        const tSessionState* running = &Session();
        Messages.clear();
        EXPECT_NE(Load(file), 0);
        ASSERT_FALSE(Messages.empty());
        EXPECT_NE(Messages.back().find("Damaged file: unexpected end of data"), std::string::npos) << Messages.back();
        EXPECT_EQ(&Session(), running);
        EXPECT_EQ(Session().SurfaceLayerBlock[0], 0x11);
        EXPECT_EQ(ChannelSetTable().Sets[0].Name.str(), "Drums");
        EXPECT_EQ(LiveSecurityState().Sections, 0x40000002u);
        EXPECT_EQ(ConsoleSettingsState().GangScope[0], 0x8001);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource, 3);
    }
}

} // namespace

}  // namespace zx::test_SettingsSectionsLoadTest
