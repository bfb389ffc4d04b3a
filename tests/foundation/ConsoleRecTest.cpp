/*
 * Pins the stored byte layout of the console record and the console options record, and the reset
 * of the globals that hold them. A hand-written hex image and a record filled field by field
 * describe the same data, and writing and reading are each checked against that pair, so an error
 * made alike in both directions can't cancel itself out. A new or moved field has to be changed in
 * both places.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "platform/Exceptions.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleRecTest {

namespace {

using namespace zx;

// One field after the other, at the offsets of the record.
const std::string ConsoleRecHex =
    "02 14"                                   // 0 StereoMode, 1 ExtensionsUsed
    "0100 0200 0300 0400 0500 0600 0700 0801" // 2 nInputs
    "1000 1100 1200 1300 1400 1500 1600 1700" // 18 nAuxes
    "2000 2100 2200 2300 2400 2500 2600 2700" // 34 nGroups
    "31 32 3304 35 36 05 01"                  // 50 MeterStandard .. 57 Capitals
    "05 02 3C 3D 3E"                          // 58 TimecodeSource .. 62 TransportSend
    "3412"                                    // 63 AutoNullPeriod
    "0000003F"                                // 65 OscSurroundIDLevel 0.5
    "45 4647 48"                              // 69 InputAssignment, 70 ExternalOptions, 72 ExtraOptions
    "F0 4A 4B 4C"                             // 73..76 brightness values
    "4D 4E 4F 50 81 52"                       // 77 PrerollFrames .. 82 AutomationViewFollow
    "00803B47"                                // 83 SampleFrequency 48000
    "0000C841"                                // 87 VideoFrameRate 25
    "00007A44"                                // 91 OscFrequency 1000
    "000090C1"                                // 95 OscLevel -18
    "08 64 65"                                // 99 BussingMode, RTZRewindTime, Archive
    "6667 6869 6A6B 6C6D"                     // 102 AutomationOptions .. 108 MeterPeakHold
    "6E 6F 70 71 72 73"                       // 110 nSoftChannels .. 115 nGraphicEQs
    "71840200"                                // 116 FaderDetents
    "0302"                                    // 120 DisableOptions
    "7B";                                     // 122 CargoRackDisplayOptions

tConsoleRec SampleConsoleRec() {
    tConsoleRec r;
    r.StereoMode = 2;
    r.ExtensionsUsed = 0x14;
    // Words are stored low byte first: the last entry, 0x0108, appears as 08 01 in the image.
    r.nInputs = {1, 2, 3, 4, 5, 6, 7, 0x0108};
    r.nAuxes = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    r.nGroups = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27};
    r.MeterStandard = 0x31;
    r.LCDoptions = 0x32;
    // Stored as 33 04 at offsets 52 and 53, which puts MoreMiscOptions at 54.
    r.MiscOptions = 0x0433;
    r.MoreMiscOptions = 0x35;
    r.OscStereoID = 0x36;
    r.MasterGroupID = 5;
    r.Capitals = 1;
    // Has to be stored as the 05 at offset 58.
    r.TimecodeSource = tcs_9pinEavesdrop;
    r.FrameRateIndex = 2;
    r.OffLineFilters = 0x3C;
    r.TimecodeSend = 0x3D;
    r.TransportSend = 0x3E;
    r.AutoNullPeriod = 0x1234;
    // As an IEEE single this is 0x3F000000, stored as 00 00 00 3F.
    r.OscSurroundIDLevel = 0.5f;
    r.InputAssignment = 0x45;
    r.ExternalOptions = 0x4746;
    r.ExtraOptions = 0x48;
    r.BridgeLightBrightness = 0xF0;
    r.BridgeScreenBrightness = 0x4A;
    r.TouchScreenBrightness = 0x4B;
    r.SurfaceLEDBrightness = 0x4C;
    r.PrerollFrames = 0x4D;
    r.TouchKeyboard = 0x4E;
    r.MeterOversHold = 0x4F;
    r.SocketListenSoloChoice = 0x50;
    r.Selected4AuxAssignment = 0x81;
    r.AutomationViewFollow = 0x52;
    r.SampleFrequency = 48000.0f;
    r.VideoFrameRate = 25.0f;
    r.OscFrequency = 1000.0f;
    // A negative value covers the sign bit, which lands in the last byte: 0xC1900000 is stored as
    // 00 00 90 C1.
    r.OscLevel = -18.0f;
    r.BussingMode = 8;
    r.RTZRewindTime = 0x64;
    r.Archive = 0x65;
    r.AutomationOptions = 0x6766;
    r.MeterAttack = 0x6968;
    r.MeterRelease = 0x6B6A;
    r.MeterPeakHold = 0x6D6C;
    r.nSoftChannels = 0x6E;
    r.nMatrixOutputs = 0x6F;
    r.nControlGroups = 0x70;
    r.nMultiGroups = 0x71;
    r.nMatrixInputs = 0x72;
    r.nGraphicEQs = 0x73;
    // A four-byte value: 71 84 02 00 from offset 116.
    r.FaderDetents = 0x00028471;
    r.DisableOptions = 0x0203;
    r.CargoRackDisplayOptions = 0x7B;
    return r;
}

TEST(ConsoleRec, WritesTheStoredLayout) {
    const std::vector<uint8_t> expected = Hex(ConsoleRecHex);
    // Checked first and fatally, so a slip in the hex text shows as a wrong length and not as a
    // wrong field. The last offset is 122, hence 123 bytes.
    ASSERT_EQ(expected.size(), 123u);
    const auto bytes = SampleConsoleRec().ToBytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

TEST(ConsoleRec, ReadsTheStoredLayout) {
    const tConsoleRec r = tConsoleRec::FromBytes(Hex(ConsoleRecHex));
    EXPECT_EQ(r, SampleConsoleRec());
    // A few fields by themselves, so a fault names its field.
    EXPECT_EQ(r.nInputs[7], 0x0108);
    EXPECT_EQ(r.MasterGroupID, 5);
    EXPECT_EQ(r.TimecodeSource, tcs_9pinEavesdrop);
    EXPECT_EQ(r.AutoNullPeriod, 0x1234);
    EXPECT_FLOAT_EQ(r.SampleFrequency, 48000.0f);
    EXPECT_FLOAT_EQ(r.OscLevel, -18.0f);
    EXPECT_EQ(r.FaderDetents, 0x00028471u);
    EXPECT_EQ(r.CargoRackDisplayOptions, 0x7B);
}

TEST(ConsoleRec, ShortDataIsADamagedFile) {
    std::vector<uint8_t> data = Hex(ConsoleRecHex);
    // Takes away only the last one-byte field, leaving 122 bytes: even a single missing byte must
    // be refused.
    data.pop_back();
    EXPECT_THROW(tConsoleRec::FromBytes(data), EInOutError);
    // Bytes beyond the record are not part of it.
    data = Hex(ConsoleRecHex);
    data.push_back(0xEE);
    EXPECT_EQ(tConsoleRec::FromBytes(data), SampleConsoleRec());
}

TEST(ConsoleOptionsRec, StoredLayout) {
    tConsoleOptionsRec o;
    o.SoloDisplaysAuxNode = 2;
    o.AutoExpandExcludesOff = true;
    o.LEDBarBrightness = 0xA1;
    o.KeyboardBrightness = 0xA2;
    o.BridgeColour = 3;
    // Assignment order isn't storage order: this A4 is at offset 14, behind the A5 of
    // MeterLEDBrightness at 13.
    o.BankSwitchScreenBrightness = 0xA4;
    o.MeterLEDBrightness = 0xA5;
    o.HoldBankScreenAffectsCentreScreen = true;
    o.RearDownLightBrightness = 0xA7;
    // Assigned late but stored first, as 20 01.
    o.PrimarySyncSource = 0x0120;
    o.BackupSyncSource = 0x0021;
    o.AudioSyncToBackup = true;
    o.ExternalControlMasterChannelID = 0x0605;
    o.AFMLayerID = 4;
    o.AFMXYDAValue = 1;
    o.MurrenSendSnapshotMarkers = true;
    o.ZurozuIntegrationEnabled = true;
    const std::vector<uint8_t> expected =
        Hex("2001 2100 01 02 01 03 A1 A2 0506 01 A5 A4 04 01 00 A7 01 01");
    ASSERT_EQ(expected.size(), 21u);
    const auto bytes = o.ToBytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
    EXPECT_EQ(tConsoleOptionsRec::FromBytes(expected), o);

    // The recorder switch is byte 19 and the Zurozu switch the last byte.
    tConsoleOptionsRec z;
    // Both switches are 1 in the block above, so swapping them would go unnoticed there. Setting
    // one at a time on a default record tells them apart.
    z.ZurozuIntegrationEnabled = true;
    EXPECT_EQ(z.ToBytes()[20], 1);
    z = tConsoleOptionsRec{};
    z.MurrenSendSnapshotMarkers = true;
    EXPECT_EQ(z.ToBytes()[19], 1);
}

TEST(ConsoleOptionsRec, GlobalsStartWithTheStartupOptions) {
    // Both globals are moved off their defaults first, so the reset has something to undo.
    ConsoleMapGlobals().ConsoleOptions.LEDBarBrightness = 3;
    ConsoleMapGlobals().ConsoleRec.MasterGroupID = 9;
    ResetConsoleMapGlobals();
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions, StartupConsoleOptions());
    // The literal pins the startup value itself; the comparison above would follow any change made
    // in StartupConsoleOptions.
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.LEDBarBrightness, 255);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec, tConsoleRec{});
}

}  // namespace

}  // namespace zx::test_ConsoleRecTest
