/*
 * Checks the lookup tables for console models and the global state derived from them. The first
 * tests call plain lookups by kind, type and variant and need no set-up. The fixture tests mostly
 * go through SetConsoleFolder, which turns a model type and a folder into file names, display
 * names and header templates in Globals() and a type in Session(). That state is shared between
 * tests, so the fixture sets the program folder and message handler before each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/MessageProc.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_GlobalsModelsTest {

namespace {

using namespace zx;

std::vector<uint8_t> Bytes(const tHeaderTemplate& h) { return {h.begin(), h.end()}; }

class GlobalsModels : public ::testing::Test {
protected:
    void SetUp() override {
        // StartupDefaults reads the globals straight after this set-up, so this call has to leave
        // start-up values behind even when earlier tests have picked a model.
        SetProgramFolder("");
        // The handler captures this fixture object, which gtest makes anew for each test, so it
        // has to be installed again each time.
        SetMessageProc([this](const std::string& text) { Messages.push_back(text); });
    }
    std::vector<std::string> Messages;
};

// ---- channel limits ----

TEST(GlobalsChannelLimits, EntriesAsPrinted) {
    // Kind picks the table row, Type the model column and Variant one of its two values: for kind
    // 4 and type 18, variant 0 gives 48 and variant 1 gives 80.
    struct Case { int32_t Kind, Type, Variant; uint16_t Limit; };
    const Case cases[] = {
        {3, 14, 0, 0},     {3, 21, 0, 80},    {3, 21, 1, 128},   {3, 23, 1, 48},   {3, 24, 1, 64},
        {3, 25, 0, 24},    {3, 26, 1, 128},   {3, 27, 1, 36},
        {4, 14, 0, 255},   {4, 15, 1, 120},   {4, 18, 0, 48},    {4, 18, 1, 80},   {4, 21, 1, 511},
        {4, 23, 1, 156},   {4, 26, 0, 384},   {4, 27, 1, 256},
        {5, 16, 0, 48},    {5, 26, 1, 511},   {5, 27, 0, 24},
        {6, 20, 1, 56},    {6, 26, 1, 256},   {6, 22, 1, 48},
        {7, 21, 1, 0},     {8, 19, 0, 1},     {8, 26, 1, 1},
        {9, 14, 0, 3},     {9, 16, 1, 1},     {9, 25, 0, 2},
        {10, 18, 0, 8},    {10, 27, 0, 12},   {10, 27, 1, 24},
        {11, 17, 1, 2},    {12, 22, 0, 1},    {13, 24, 1, 0},
        {14, 18, 0, 6},    {14, 18, 1, 8},    {14, 19, 0, 32},   {14, 24, 1, 48},  {14, 26, 0, 64},
        {15, 18, 1, 12},   {15, 21, 1, 64},   {15, 25, 0, 12},
        {16, 16, 0, 8},    {16, 22, 1, 8},    {16, 27, 1, 24},
        {17, 15, 0, 24},   {17, 20, 1, 32},   {17, 21, 1, 60},   {17, 24, 0, 32},  {17, 26, 1, 60},
        {18, 14, 0, 255},  {18, 27, 1, 255},
        {19, 14, 1, 1},    {19, 15, 0, 0},    {19, 21, 0, 1},    {19, 26, 1, 1},   {19, 27, 0, 0},
        {20, 21, 1, 512},  {20, 23, 0, 64},   {21, 24, 1, 256},  {22, 25, 1, 48},  {23, 26, 0, 384},
        {23, 27, 1, 64},   {23, 14, 0, 0},
        {24, 21, 0, 16},   {24, 21, 1, 64},   {24, 23, 1, 8},    {24, 24, 0, 12},  {24, 25, 1, 6},
        {24, 26, 0, 32},   {24, 27, 1, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChannelLimit(c.Kind, c.Type, c.Variant), c.Limit)
            << "kind " << c.Kind << " type " << c.Type << " variant " << c.Variant;
}

TEST(GlobalsChannelLimits, MonitoringIsOneEverywhere) {
    for (int32_t type = 14; type <= 27; ++type)
        for (int32_t variant = 0; variant <= 1; ++variant) EXPECT_EQ(ChannelLimit(8, type, variant), 1);
}

TEST(GlobalsChannelLimits, OutsideTheTableIsZero) {
    // Kinds 2 and 25 lie just outside rows 3 to 24, types 13 and 28 just outside the columns.
    EXPECT_EQ(ChannelLimit(2, 21, 0), 0);
    EXPECT_EQ(ChannelLimit(25, 21, 0), 0);
    EXPECT_EQ(ChannelLimit(-1, 21, 0), 0);
    EXPECT_EQ(ChannelLimit(4, 13, 0), 0);
    EXPECT_EQ(ChannelLimit(4, 28, 0), 0);
    EXPECT_EQ(ChannelLimit(4, 0, 0), 0);
    // The variant needs a range check of its own: in the flat row, variant 2 of type 21 would land
    // on variant 0 of type 22, and variant -1 on variant 1 of type 20.
    EXPECT_EQ(ChannelLimit(4, 21, 2), 0);
    EXPECT_EQ(ChannelLimit(4, 21, -1), 0);
    EXPECT_EQ(ChannelLimitRow(2), nullptr);
    EXPECT_EQ(ChannelLimitRow(25), nullptr);
}

TEST(GlobalsChannelLimits, RowIsContiguousTypeThenVariant) {
    const tChannelLimitRow* row = ChannelLimitRow(4);
    ASSERT_NE(row, nullptr);
    // The flat index is 2 * (type - 14) + variant, so type 21 starts at 14 and type 27, variant 1,
    // is at 27. Padding or another field in the column struct would break this walk.
    const uint16_t* flat = &(*row)[0].Variant[0];
    // Type 21 is the eighth column; its variant-1 value follows its variant-0 value.
    EXPECT_EQ(flat[2 * 7], 256);
    EXPECT_EQ(flat[2 * 7 + 1], 511);
    EXPECT_EQ(flat[2 * 13 + 1], 256);   // type 27, variant 1
}

// ---- model table ----

TEST(GlobalsModelTable, Rows) {
    EXPECT_STREQ(ConsoleModel(2).DisplayName, "WPC-II");
    EXPECT_STREQ(ConsoleModel(2).LongName, "Broadline Console");
    EXPECT_STREQ(ConsoleModel(9).DisplayName, "WS-00B");
    EXPECT_STREQ(ConsoleModel(9).SettingsFileName, "WS00.INI");
    EXPECT_STREQ(ConsoleModel(20).SettingsFileName, "ZX5-CS.INI");
    EXPECT_STREQ(ConsoleModel(23).SettingsFileName, "Solvane3.ini");
    EXPECT_STREQ(ConsoleModel(27).ShortName, "Solvane1");
    // Code holds three characters without a terminator, hence the explicit length; the short code
    // W4 is filled up with a blank.
    EXPECT_EQ(std::string(ConsoleModel(4).Code.data(), 3), "W4 ");
    EXPECT_EQ(std::string(ConsoleModel(22).Code.data(), 3), "ZXC");
    // EXPECT_STREQ does not accept null as equal to "", so a type without a model must still yield
    // a row with real empty strings.
    for (int32_t type : {13, 0, 1, 28, 255}) {
        EXPECT_STREQ(ConsoleModel(type).DisplayName, "") << type;
        EXPECT_STREQ(ConsoleModel(type).SettingsFileName, "") << type;
        EXPECT_EQ(ConsoleModel(type).Code, (std::array<char, 3>{0, 0, 0})) << type;
    }
}

TEST(GlobalsModelTable, VariantAndConverterTables) {
    EXPECT_EQ(ConsoleVariantFor(0x10, 14), 1);
    EXPECT_EQ(ConsoleVariantFor(0x1C, 27), 1);
    EXPECT_EQ(ConsoleVariantFor(0x10, 21), 0);
    EXPECT_EQ(ConsoleVariantFor(0x0C, 14), 0);

    // Mode 3 maps to 3 for type 14, to 4 for type 15 and to 8 for type 20, so the mapping has to
    // be chosen by model type.
    EXPECT_EQ(SavedBussingMode(14, 3), 3);
    EXPECT_EQ(SavedBussingMode(19, 2), 2);
    EXPECT_EQ(SavedBussingMode(15, 3), 4);
    EXPECT_EQ(SavedBussingMode(20, 3), 8);
    EXPECT_EQ(SavedBussingMode(22, 8), 4);

    EXPECT_EQ(ChannelSetsKept(14, 0), 24);
    EXPECT_EQ(ChannelSetsKept(14, 2), 32);
    EXPECT_EQ(ChannelSetsKept(23, 1), 12);
    EXPECT_EQ(ChannelSetsKept(23, 2), 24);
    EXPECT_EQ(ChannelSetsKept(26, 2), 32);
    EXPECT_EQ(ChannelSetsKept(18, 2), 8);
}

// ---- header templates ----

TEST_F(GlobalsModels, HeaderTemplatesAtStart) {
    // "Corvex" + 9 blanks, ".SES", " vO   ", CR, 0.
    EXPECT_EQ(Bytes(Globals().HeaderTemplates[hkSession]),
              Hex("436F72766578 202020202020202020 2E534553 20764F202020 0D 00"));
    // The template is 27 bytes: a 15-byte name field, 4 for the extension, 6 for " vO   ", then CR
    // and a zero. Between these two kinds the extension alone differs.
    EXPECT_EQ(Bytes(Globals().HeaderTemplates[hkConsole]),
              Hex("436F72766578 202020202020202020 2E434F4E 20764F202020 0D 00"));
}

TEST_F(GlobalsModels, HeaderTemplatesTakeTheModelCode) {
    // The model code overwrites bytes 11 to 13 of the name field and leaves the blank at 14, so
    // the length and all later offsets stay the same.
    SetConsoleFolder(14, "/tmp/zx-models/console");
    // ZX7: "Corvex", five blanks, "ZX7", one blank.
    EXPECT_EQ(Bytes(Globals().HeaderTemplates[hkConsole]),
              Hex("436F72766578 2020202020 5A5837 20 2E434F4E 20764F202020 0D 00"));
    EXPECT_EQ(Bytes(Globals().HeaderTemplates[hkSession]),
              Hex("436F72766578 2020202020 5A5837 20 2E534553 20764F202020 0D 00"));
    EXPECT_EQ(Bytes(Globals().HeaderTemplates[hkMix]),
              Hex("436F72766578 2020202020 5A5837 20 2E4D4958 20764F202020 0D 00"));
    EXPECT_EQ(Bytes(Globals().HeaderTemplates[hkLibrary]),
              Hex("436F72766578 2020202020 5A5837 20 2E4C4942 20764F202020 0D 00"));

    // Types 17 and 15 share "ZX8".
    SetConsoleFolder(17, "/tmp/zx-models/console");
    // Bytes returns a copy, so this value survives the next SetConsoleFolder call, which rewrites
    // the template.
    const auto zx10 = Bytes(Globals().HeaderTemplates[hkSession]);
    EXPECT_EQ(zx10, Hex("436F72766578 2020202020 5A5838 20 2E534553 20764F202020 0D 00"));
    SetConsoleFolder(15, "/tmp/zx-models/console");
    EXPECT_EQ(Bytes(Globals().HeaderTemplates[hkSession]), zx10);

    // Solvane3: "Sv3".
    SetConsoleFolder(23, "/tmp/zx-models/console");
    EXPECT_EQ(Bytes(Globals().HeaderTemplates[hkMix]),
              Hex("436F72766578 2020202020 537633 20 2E4D4958 20764F202020 0D 00"));
}

// ---- program files ----

TEST_F(GlobalsModels, SetConsoleFolderNamesTheModelFiles) {
    // The closing slash is dropped before file names are joined on, while the upper-case letter in
    // the folder is kept.
    SetConsoleFolder(14, "/tmp/zx-models/Console/");
    // This reference is read again after the later calls, so SetConsoleFolder has to update the
    // same object in place.
    const tGlobals& g = Globals();
    EXPECT_EQ(g.ProgramFolder, "/tmp/zx-models/Console");
    EXPECT_EQ(g.StartupSessionFile, "/tmp/zx-models/Console/startup.ses");
    EXPECT_EQ(g.SessionFile, "/tmp/zx-models/Console/_session.ses");
    EXPECT_EQ(g.SessionDrive, MountPointOf("/tmp/zx-models/Console/_session.ses"));
    EXPECT_EQ(g.SettingsFile, "/tmp/zx-models/Console/ZX7.INI");
    EXPECT_EQ(g.PresetsFile, "/tmp/zx-models/Console/ZX7.pre");
    EXPECT_EQ(Session().ConsoleType, 14);
    EXPECT_EQ(g.ConsoleDisplayName, "ZX7");
    EXPECT_EQ(g.ConsoleLongName, "ZX7");
    EXPECT_EQ(g.ConsoleShortName, "ZX7");
    EXPECT_TRUE(Messages.empty());

    SetConsoleFolder(2, "/tmp/zx-models/Console");
    EXPECT_EQ(g.ProgramFolder, "/tmp/zx-models/Console");
    EXPECT_EQ(g.ConsoleDisplayName, "WPC-II");
    EXPECT_EQ(g.ConsoleLongName, "Broadline Console");
    // The presets name does not follow the display name: type 2 shows WPC-II but uses WPC.pre.
    EXPECT_EQ(g.PresetsFile, "/tmp/zx-models/Console/WPC.pre");

    SetConsoleFolder(24, "/tmp/zx-models/Console");
    EXPECT_EQ(g.SettingsFile, "/tmp/zx-models/Console/Solvane5.ini");
    EXPECT_EQ(g.PresetsFile, "/tmp/zx-models/Console/Solvane5.pre");
}

TEST_F(GlobalsModels, EmptyFolderIsTheProgramFolderWithItsCase) {
    SetProgramFolder("/tmp/zx-models/Apps/Conv");
    // An empty folder stands for the one given to SetProgramFolder, so that call has to come
    // first.
    SetConsoleFolder(19, "");
    EXPECT_EQ(Globals().ProgramFolder, "/tmp/zx-models/Apps/Conv");
    EXPECT_EQ(Globals().SettingsFile, "/tmp/zx-models/Apps/Conv/ZX5.INI");
}

TEST_F(GlobalsModels, DriveRootKeepsItsSeparator) {
    // A root's slash is the path itself and cannot be stripped, and joining must not add a second
    // one: /startup.ses, not //startup.ses.
    SetConsoleFolder(14, "/");
    EXPECT_EQ(Globals().ProgramFolder, "/");
    EXPECT_EQ(Globals().StartupSessionFile, "/startup.ses");
    EXPECT_EQ(Globals().SettingsFile, "/ZX7.INI");
    EXPECT_EQ(Globals().SessionDrive, "/");

    // The mount point depends on the machine; the plain concatenation below relies on it ending in
    // a separator.
    const std::string mount = MountPointOf("/tmp/zx-models");
    SetConsoleFolder(14, mount);
    EXPECT_EQ(Globals().ProgramFolder, mount);
    EXPECT_EQ(Globals().StartupSessionFile, mount + "startup.ses");
}

TEST_F(GlobalsModels, TypeZeroSetsOnlyTheFolderAndSessionFiles) {
    // This call gives the model fields known values, so that the next one, with type 0, can be
    // seen to leave them alone: the settings file stays under a while the folder moves to b.
    SetConsoleFolder(14, "/tmp/zx-models/a");
    SetConsoleFolder(0, "/tmp/zx-models/b/");
    const tGlobals& g = Globals();
    EXPECT_EQ(g.ProgramFolder, "/tmp/zx-models/b");
    EXPECT_EQ(g.StartupSessionFile, "/tmp/zx-models/b/startup.ses");
    EXPECT_EQ(g.SessionFile, "/tmp/zx-models/b/_session.ses");
    EXPECT_EQ(Session().ConsoleType, 14);
    EXPECT_EQ(g.SettingsFile, "/tmp/zx-models/a/ZX7.INI");
    EXPECT_EQ(g.ConsoleLongName, "ZX7");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0],
              "Cannot find Corvex console software.\r\n\r\nPlease ensure this program is run from\r\n"
              "the console's program folder.");
}

TEST_F(GlobalsModels, ModelWithoutSettingsFileNamesNone) {
    SetConsoleFolder(14, "/tmp/zx-models/a");
    // Unlike type 0, type 13 is stored, and its empty table row replaces what type 14 left. The
    // settings file becomes empty rather than a bare folder path.
    SetConsoleFolder(13, "/tmp/zx-models/a");
    EXPECT_EQ(Session().ConsoleType, 13);
    EXPECT_EQ(Globals().SettingsFile, "");
    EXPECT_EQ(Globals().PresetsFile, "");
    EXPECT_EQ(Globals().ConsoleDisplayName, "");
    // Three zero bytes in the code field.
    EXPECT_EQ(Bytes(Globals().HeaderTemplates[hkSession]),
              Hex("436F72766578 2020202020 000000 20 2E534553 20764F202020 0D 00"));
}

// ---- start-up defaults and the auto-save countdown ----

TEST_F(GlobalsModels, StartupDefaults) {
    const tGlobals& g = Globals();
    // Decibels times this factor, put through exp, give an amplitude ratio: 20 dB becomes ln 10, a
    // ratio of 10.
    EXPECT_DOUBLE_EQ(g.DBFactor, std::log(10.0) / 20.0);
    EXPECT_EQ(g.MessagePopupTime, 2);
    EXPECT_EQ(g.ModulePopupTime, 2);
    EXPECT_EQ(g.AutoCancelTime, 10);
    EXPECT_EQ(g.AutoRevertLCDTime, 5);
    EXPECT_EQ(g.FaderOffLCDColour, 255);
    EXPECT_TRUE(g.SaveOnExit);
    EXPECT_TRUE(g.LoadStartup);
    EXPECT_EQ(g.OptocoreVersion, 221);
    EXPECT_EQ(g.SnapshotWord, "Snapshot");
    EXPECT_TRUE(g.StartingUp);
    // The model's own values come with every fresh session.
    const tSessionState& s = Session();
    EXPECT_EQ(s.ConsoleType, 0);
    EXPECT_EQ(s.FramesPerSecond, 25);
    // 25 frames are 100 quarter frames a second, times 86400 seconds a day; a change to the frame
    // rate has to change this value too.
    EXPECT_EQ(s.QuarterFramesPerDay, 8640000);
    EXPECT_EQ(s.HighestFixedBankRow, 5);
    EXPECT_EQ(s.BankRowCount, 6);
    EXPECT_EQ(s.SurfaceSectionCount, 3);

    const tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    EXPECT_EQ(o.LEDBarBrightness, 255);
    EXPECT_EQ(o.KeyboardBrightness, 255);
    EXPECT_EQ(o.MeterLEDBrightness, 255);
    EXPECT_EQ(o.BankSwitchScreenBrightness, 255);
    EXPECT_EQ(o.RearDownLightBrightness, 255);
    EXPECT_TRUE(o.AutoExpandExcludesOff);
    EXPECT_EQ(o.BridgeColour, 0);
}

TEST_F(GlobalsModels, AutoSaveCountdownInTenths) {
    tGlobals& g = Globals();
    SetAutoSaveCountdown(false);
    EXPECT_EQ(g.AutoSaveCountdown, 0u);
    g.AutoSaveTime = 5;
    SetAutoSaveCountdown(false);
    EXPECT_EQ(g.AutoSaveCountdown, 0u);   // option off
    g.AutoSave = true;
    SetAutoSaveCountdown(false);
    // Each unit of AutoSaveTime counts 600 tenths of a second, one minute, so 5 becomes 3000.
    EXPECT_EQ(g.AutoSaveCountdown, 3000u);
    SetAutoSaveCountdown(true);
    // With true the countdown is three seconds instead of the full interval.
    EXPECT_EQ(g.AutoSaveCountdown, 30u);
}

}  // namespace

}  // namespace zx::test_GlobalsModelsTest
