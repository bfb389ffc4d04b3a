// The console settings kept with the session: the live security, gang scope and console
// settings blocks against bytes written out by hand, with the rules for older files and
// files of the other console family.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "settings/ConsoleSettings.h"
#include "tests/TestHex.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleSettingsTest {

using namespace zx;

namespace {

class ConsoleSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllUnits();
        Session().ConsoleType = 14;
    }
    void TearDown() override { ResetAllUnits(); }

    // A stream over the bytes as a file of the version and console type would give them.
    static std::unique_ptr<tPXStream> In(const std::string& HexText, uint16_t Version, uint8_t FileType = 14) {
        auto S = std::make_unique<tPXStream>(Hex(HexText));
        S->Context.FileVersion = Version;
        S->Context.FileConsoleType = FileType;
        return S;
    }
    template <class F> static std::string Out(F Store) {
        tPXStream S;
        Store(S);
        return ToHex(S.Bytes());
    }
};

TEST_F(ConsoleSettingsTest, TheLiveSecurityBlockIsTheSetOfProtectedSections) {
    auto S = In("04 00 09 00 00 80", 2219);
    LoadLiveSecuritySection(*S);
    EXPECT_EQ(LiveSecurityState().Sections, (1u << 0) | (1u << 3) | (1u << 31));
    EXPECT_EQ(Out(StoreLiveSecuritySection), "04 00 09 00 00 80");
}

// The console lock refuses what the loaded block protects, and only while the session holding
// it is loaded.
TEST_F(ConsoleSettingsTest, TheConsoleLockReadsTheLoadedLiveSecurityBlock) {
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    auto S = In("04 00 08 00 00 00", 2219);
    LoadLiveSecuritySection(*S);
    EXPECT_FALSE(LiveSecurityAllows(3));
    EXPECT_TRUE(LiveSecurityAllows(4));
    ResetSession();
    EXPECT_TRUE(LiveSecurityAllows(3));
    ControllerSettings().ConsoleLockState = LockSetup;
}

TEST_F(ConsoleSettingsTest, TheGangScopeBlockHoldsOneWordPerChannelType) {
    std::string block = "30 00";
    for (int t = 1; t <= 24; ++t) block.append(" ").append(ToHex(std::vector<uint8_t>{uint8_t(t), 0x80}));
    auto S = In(block, 900);
    LoadGangScopeSection(*S);
    EXPECT_EQ(ConsoleSettingsState().GangScope[0], 0x8001);
    EXPECT_EQ(ConsoleSettingsState().GangScope[23], 0x8018);
    EXPECT_EQ(Out(StoreGangScopeSection), ToHex(Hex(block)));
}

// Older files number the channel types the old way: each word moves to its type's new place.
TEST_F(ConsoleSettingsTest, OlderGangScopeBlocksMoveToTheNewChannelTypes) {
    std::string block = "30 00";
    for (int t = 1; t <= 24; ++t) block.append(" ").append(ToHex(std::vector<uint8_t>{uint8_t(t), 0}));
    auto S = In(block, 899);
    LoadGangScopeSection(*S);
    const std::array<uint16_t, 24> expected = {1, 0, 0, 0, 3, 4, 5, 6, 7, 8, 9, 2, 11, 12, 13, 14, 15, 16, 17, 0, 0, 0, 0, 0};
    EXPECT_EQ(ConsoleSettingsState().GangScope, expected);
}

// Primary 3, backup 16, the backup active, and every option byte distinct.
const char* SettingsBlock = "03 00 10 00 01 02 01 03 a1 a2 05 06 01 a5 a4 04 01 00 a7 01 00";

TEST_F(ConsoleSettingsTest, TheConsoleSettingsBlockIsTheOptionsRecord) {
    auto S = In(std::string("15 00 ") + SettingsBlock, 2219);
    LoadConsoleSettingsSection(*S);
    const tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    EXPECT_EQ(o.PrimarySyncSource, 3);
    EXPECT_EQ(o.BackupSyncSource, 16);
    EXPECT_TRUE(o.AudioSyncToBackup);
    EXPECT_EQ(o.SoloDisplaysAuxNode, 2);
    EXPECT_EQ(o.LEDBarBrightness, 0xA1);
    EXPECT_EQ(o.KeyboardBrightness, 0xA2);
    EXPECT_EQ(o.ExternalControlMasterChannelID, 0x0605);
    EXPECT_EQ(o.MeterLEDBrightness, 0xA5);
    EXPECT_EQ(o.BankSwitchScreenBrightness, 0xA4);
    EXPECT_EQ(o.RearDownLightBrightness, 0xA7);
    EXPECT_TRUE(o.MurrenSendSnapshotMarkers);
    EXPECT_FALSE(o.ZurozuIntegrationEnabled);
    EXPECT_EQ(Out(StoreConsoleSettingsSection), ToHex(Hex(std::string("15 00 ") + SettingsBlock)));
}

// What a load makes of the stored block, by file version and by the file's console family.
TEST_F(ConsoleSettingsTest, OlderFilesAndTheOtherFamilyGetTheirBlockFixed) {
    const struct {
        const char* Name;
        uint16_t Version;
        uint8_t FileType, RunningType;
        const char* Stored;
        const char* Expected;
    } cases[] = {
        {"version 2218: 20 bytes, the last one set", 2218, 14, 14,
         "14 00 03 00 10 00 01 02 01 03 a1 a2 05 06 01 a5 a4 04 01 00 a7 01",
         "03 00 10 00 01 02 01 03 a1 a2 05 06 01 a5 a4 04 01 00 a7 01 01"},
        {"version 1210: the brightness bytes at 255", 1210, 14, 14,
         "14 00 03 00 10 00 01 02 01 03 a1 a2 05 06 01 a5 a4 04 01 00 a7 01",
         "03 00 10 00 01 02 01 03 ff ff 05 06 01 ff ff 04 01 00 ff 01 01"},
        {"version 1211 keeps them", 1211, 21, 21, "14 00 03 00 10 00 00 00 00 00 a1 a2 00 00 00 a5 a4 00 00 00 a7 00",
         "03 00 10 00 00 00 00 00 a1 a2 00 00 00 a5 a4 00 00 00 a7 00 01"},
        {"a ZX file on a Vantle console", 2219, 14, 21, "15 00 03 00 10 00 01 02 01 03 a1 a2 05 06 01 a5 a4 04 01 00 a7 01 00",
         "0d 00 20 00 01 02 01 03 ff ff 05 06 01 ff ff 04 01 00 ff 01 00"},
        {"a Vantle file on a ZX console", 2219, 23, 16,
         "15 00 0c 00 21 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "01 00 11 00 00 00 00 00 ff ff 00 00 00 ff ff 00 00 00 ff 00 00"},
        {"two Vantle models", 2219, 23, 26, "15 00 0d 00 20 00 00 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00 00",
         "0d 00 20 00 00 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"codes from 256 kept", 2219, 14, 21, "15 00 00 01 ff 08 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "00 01 ff 08 00 00 00 00 ff ff 00 00 00 ff ff 00 00 00 ff 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetAllUnits();
        Session().ConsoleType = c.RunningType;
        auto S = In(c.Stored, c.Version, c.FileType);
        LoadConsoleSettingsSection(*S);
        EXPECT_EQ(ToHex(ConsoleMapGlobals().ConsoleOptions.ToBytes()), ToHex(Hex(c.Expected)));
        EXPECT_TRUE(S->Finished());
    }
}

TEST_F(ConsoleSettingsTest, SyncSourcesTheConsoleCannotUseBecomeZero) {
    const struct {
        uint16_t Code;
        bool Optocore;
        uint16_t Expected;
    } cases[] = {
        {14, false, 0}, {14, true, 14}, {2303, false, 2303}, {2304, false, 0}, {0xFFFF, true, 0}, {13, false, 13},
    };
    for (const auto& c : cases) {
        ResetAllUnits();
        Session().ConsoleType = 14;
        IOServices().OptocoreLoop = c.Optocore;
        std::vector<uint8_t> b(2 + tConsoleOptionsRec::Size, 0);
        b[0] = tConsoleOptionsRec::Size;
        b[2] = b[4] = static_cast<uint8_t>(c.Code);
        b[3] = b[5] = static_cast<uint8_t>(c.Code >> 8);
        tPXStream S(b);
        S.Context.FileVersion = 2219;
        S.Context.FileConsoleType = 14;
        LoadConsoleSettingsSection(S);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource, c.Expected) << c.Code << c.Optocore;
        EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.BackupSyncSource, c.Expected) << c.Code << c.Optocore;
    }
}

} // namespace

}  // namespace zx::test_ConsoleSettingsTest
