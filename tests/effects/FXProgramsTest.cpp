// The program table, the type definitions and the engine effect types against the tables
// the programs are defined by.
#include <gtest/gtest.h>

#include <string>

#include "effects/FXPrograms.h"
#include "foundation/ResponseCurves.h"
#include "tests/effects/EffectsTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FXProgramsTest {

using namespace zx;

namespace {

// Pins the effect programs' static data as literal rows, so a change to a table entry shows up as
// a failed row. Three lookups are checked: the program table by position and by ID, the engine
// effect type from an ID and a stereo mode, and the controller definition from a byte-sized
// number. The numbers line up: ID 20255 in the table is definition 255. The last tests use a
// fixture to check that the general module lookup and a constructed effect module agree with those
// definitions.
TEST(FXProgramTableTest, EntriesAtManyPlaces) {
    struct tRow {
        int32_t Index;
        const char* Name;
        uint16_t ID;
        uint8_t Width, Fixed;
    };
    const tRow rows[] = {
        {0, "Simple delay", 20255, 1, 0},       {1, "Studio delay", 20254, 2, 0},
        {2, "TenTap delay", 20253, 4, 2},       {3, "Audio Enhancer", 20229, 2, 0},
        {6, "Percussion chorus", 20248, 2, 2},  {7, "Wide String chorus", 20246, 2, 2},
        {12, "Woodwind Thicken", 20235, 2, 2},  {13, "Octave Down", 20234, 2, 2},
        {14, "Large hall", 20155, 2, 2},        {17, "Ambient hall", 20152, 2, 2},
        {23, "Live room", 20159, 2, 2},         {27, "Percussion Plate", 20166, 2, 2},
        {31, "Non-Linear Ambience", 20173, 2, 2}, {33, "Kick Ambience", 20175, 2, 2},
    };
    // Fatal on purpose: the loop indexes up to 33 without a bounds check, so a shorter table has
    // to end the test here.
    ASSERT_EQ(FXProgramTable().size(), 34u);
    for (const tRow& r : rows) {
        const tFXProgramRec& p = FXProgramTable()[static_cast<size_t>(r.Index)];
        EXPECT_EQ(p.Name.str(), r.Name) << r.Index;
        EXPECT_EQ(p.ID, r.ID) << r.Index;
        EXPECT_EQ(p.Width, r.Width) << r.Index;
        EXPECT_EQ(p.WidthFixed, r.Fixed) << r.Index;
        // The way back from ID to position. Positions don't follow the IDs in one direction: 20255
        // is at 0, 20234 at 13, 20155 at 14 and 20159 at 23, so no single offset converts one into
        // the other.
        EXPECT_EQ(FXProgramIndex(r.ID), r.Index);
    }
}

TEST(FXProgramTableTest, IndexOfIDsOutsideTheTable) {
    EXPECT_EQ(FXProgramIndex(20255), 0);
    EXPECT_EQ(FXProgramIndex(20175), 33);
    // A gap next to a used ID (20155 is at 14): the lookup has to match exactly, not by range or
    // nearest entry. A miss is -1 because 0 is a valid position.
    EXPECT_EQ(FXProgramIndex(20154), -1);
    EXPECT_EQ(FXProgramIndex(0), -1);
    // Not in the table, although the engine effect type test below expects type 4 for the same ID.
    EXPECT_EQ(FXProgramIndex(20001), -1);
}

// The stereo mode changes the type for some programs only: 20255 is 7 in mode 1 and 8 in mode 2,
// while 20001 and 20022 are both 4 in different modes. IDs just outside a group, such as 20023,
// 20150 and 20228, give 0, meaning no type. A definition isn't required: 20170 is type 66, yet
// number 170 has none.
TEST(FXProgramTableTest, EngineEffectTypes) {
    struct tCase {
        uint16_t ID, Stereo, Type;
    };
    const tCase cases[] = {
        {20255, 1, 7}, {20255, 2, 8},  {20254, 0, 9},  {20254, 2, 10}, {20253, 1, 11}, {20229, 2, 3},
        {20234, 1, 13}, {20239, 2, 13}, {20246, 2, 12}, {20249, 1, 12}, {20151, 1, 66}, {20170, 2, 66},
        {20175, 2, 66}, {20001, 1, 4}, {20022, 2, 4},  {20023, 2, 0},  {20051, 1, 5},  {20072, 1, 5},
        {20101, 1, 6}, {20122, 2, 6},  {20240, 2, 0},  {20150, 2, 0},  {0, 1, 0},      {20228, 1, 0},
    };
    for (const tCase& c : cases) EXPECT_EQ(FXEffectType(c.ID, c.Stereo), c.Type) << c.ID << "/" << c.Stereo;
}

// There are 34 rows, as many as the program table has entries. The names are not the table's own:
// they run to 15 characters at most, so "Reverse Ambienc" is the expected text as it stands.
TEST(FXTypeDefinitionTest, NamesAndControllerCountsOfEveryProgram) {
    const struct {
        uint8_t No;
        const char* Name;
        // Includes the nine common entries: Simple Delay has 9 + 7 = 16.
        uint16_t Count;
    } rows[] = {
        {255, "Simple Delay", 16}, {254, "Studio Delay", 23},   {253, "TenTap Delay", 19},
        {229, "Audio Enhancer", 21}, {249, "Guitar Chorus", 24}, {247, "Piano Chorus", 24},
        {248, "Perc Chorus", 24},  {246, "Wide Str Chorus", 24}, {239, "Vocal Thicken", 18},
        {238, "Vocal Unison", 18}, {237, "Guitar Thicken", 18}, {236, "Piano Thicken", 18},
        {235, "Woodwind Thick", 18}, {234, "Octave Down", 18},  {155, "Large Hall", 16},
        {153, "Warm Hall", 16},    {151, "Stage Hall", 16},     {152, "Ambient Hall", 16},
        {157, "Cathedral", 16},    {158, "Wood Room", 16},      {160, "Clear Room", 16},
        {161, "Percussion Room", 16}, {162, "Practice Room", 16}, {159, "Live Room", 16},
        {163, "Short Plate", 16},  {164, "Medium Plate", 16},   {165, "Drum Plate", 16},
        {166, "Perc Plate", 16},   {167, "Vocal Plate", 16},    {171, "NonLin", 14},
        {172, "NonLin Thick", 14}, {173, "NonLin Ambience", 13}, {174, "Reverse Ambienc", 15},
        {175, "Kick Ambience", 12},
    };
    for (const auto& r : rows) {
        const tModuleLibrary* d = FXTypeDefinition(r.No);
        // The cast makes a failure print the number; a uint8_t would be streamed as a character.
        ASSERT_NE(d, nullptr) << int(r.No);
        EXPECT_EQ(d->TypeID, 21);
        EXPECT_EQ(d->Name.str(), r.Name);
        EXPECT_EQ(d->nControllers, r.Count) << r.Name;
        // The stored count and the real list length have to agree. Fatal, since entries 0 and 8
        // are read next.
        ASSERT_EQ(d->Controllers.size(), r.Count) << r.Name;
        // The common entries open every definition and are shared by all of them.
        EXPECT_EQ(d->Controllers[0], FXTypeDefinition(255)->Controllers[0]);
        // Index 8 is the last common entry, so a program's own controllers start at index 9, where
        // the tests below pick them up.
        EXPECT_EQ(d->Controllers[8]->Name.str(), "full safe");
    }
    // Numbers in gaps (154, 156, 168, 170) and just past the ends of runs (176, 228, 240, 250)
    // must give null, not a neighbour's definition.
    for (uint8_t none : {uint8_t(154), uint8_t(156), uint8_t(168), uint8_t(170), uint8_t(1), uint8_t(0),
                         uint8_t(176), uint8_t(228), uint8_t(240), uint8_t(250)})
        EXPECT_EQ(FXTypeDefinition(none), nullptr) << int(none);
    // The same record every time.
    EXPECT_EQ(FXTypeDefinition(157), FXTypeDefinition(157));
}

TEST(FXTypeDefinitionTest, CommonControllers) {
    const tModuleLibrary& d = *FXTypeDefinition(157);
    // Neither name nor ID identifies an entry alone: the two sources share ID 0 and differ in
    // band, and the two meters share name and band but differ in ID. The double space in "fx
    // trim" is part of the expected name.
    const struct {
        const char* Name;
        uint8_t ID, Band, DataType, Auto, Snap, Gang, Macro, DataFlags;
    } rows[] = {
        {"fx resource", 128, 0, 0, 1, 1, 0, 0, 0}, {"fx  trim", 60, 0, 1, 64, 1, 3, 0, 0},
        {"fx source", 0, 0, 2, 1, 1, 3, 0, 0},     {"fx source right", 0, 1, 2, 1, 1, 3, 0, 0},
        {"fx in meter", 48, 0, 3, 1, 0, 0, 0, 0},  {"fx in meter", 52, 0, 3, 1, 0, 0, 0, 0},
        {"name", 255, 0, 4, 1, 1, 0, 0, 2},        {"gang", 5, 0, 0, 1, 1, 0, 0, 0},
        {"full safe", 240, 0, 0, 1, 2, 2, 1, 4},
    };
    for (size_t i = 0; i < 9; ++i) {
        const tControllerLibrary& c = *d.Controllers[i];
        EXPECT_EQ(c.Name.str(), rows[i].Name) << i;
        EXPECT_EQ(c.ControllerID, rows[i].ID) << i;
        EXPECT_EQ(c.BandID, rows[i].Band) << i;
        EXPECT_EQ(c.DataType, rows[i].DataType) << i;
        EXPECT_EQ(c.AutoFlags, rows[i].Auto) << i;
        EXPECT_EQ(c.SnapshotType, rows[i].Snap) << i;
        EXPECT_EQ(c.GangFlag, rows[i].Gang) << i;
        EXPECT_EQ(c.MacroFlag, rows[i].Macro) << i;
        EXPECT_EQ(c.DataFlags, rows[i].DataFlags) << i;
        EXPECT_EQ(c.Colour, 0u) << i;
    }
    const tResponseSeed& trim = *d.Controllers[1]->ResponseSeed;
    EXPECT_EQ(trim.CurveType, cv_Lin);
    EXPECT_EQ(trim.UnitDesc.str(), "dB");
    // Guards the read of point 3, the last of four, which must sit at position 255.
    ASSERT_EQ(trim.nPoints, 4);
    EXPECT_EQ(trim.ResponsePoints[0].Value, -18.0f);
    EXPECT_EQ(trim.ResponsePoints[3].Posn, 255);
    EXPECT_EQ(trim.ResponsePoints[3].Value, 18.0f);
}

// Controller (name, parameter, band, default, range at positions 0 and 255, colour) of one
// definition entry.
struct tEntry {
    uint8_t Program;
    // Position in the whole controller list, common entries included, so the rows start at 9.
    size_t Index;
    const char* Name;
    uint8_t ID, Band;
    // Low and High both 0 mean that the entry must have no response curve.
    float Default, Low, High;
    uint32_t Colour;
};

// A parameter number has meaning only within its program: "lo pass" is 20 in the reverbs, 9 in
// program 253 and 6 in 254 and 255, while 16 is "tank size" in 172 and "tap level" in 254.
TEST(FXTypeDefinitionTest, FamilyEntriesAtManyPlaces) {
    const tEntry rows[] = {
        {151, 9, "er level", 46, 0, -1.2f, -150, 0, 0x00FF0013},
        {151, 10, "pre-delay", 15, 0, 0, 0, 0.15f, 0x00FF8000},
        {152, 11, "hi pass", 20, 1, 48.5f, 32, 2000, 0x00115EFD},
        {155, 12, "lo pass", 20, 0, 17785, 2000, 20000, 0x00E702FC},
        {157, 13, "hi damp", 55, 0, 20000, 2000, 20000, 0x00FF0026},
        {163, 14, "decay", 18, 0, 0.692f, 0.1f, 3, 0x00C4FF37},
        {167, 15, "mix", 1, 0, 100, 0, 100, 0x00FFFFD7},
        {171, 12, "input diff size", 27, 0, 0.767f, 0.5f, 1.5f, 0x000080FF},
        {171, 10, "hi pass", 20, 1, 50.94f, 32, 400, 0x00115EFD},
        {172, 12, "tank size", 16, 0, 1, 0.1f, 1, 0x000080FF},
        {173, 9, "er level", 46, 0, -3, -150, 0, 0x00FF0013},
        {174, 12, "swirl", 38, 0, 25, 0, 100, 0x0037FFA0},
        {174, 13, "decay", 18, 0, 0.23f, 0.1f, 10, 0x00C4FF37},
        {175, 10, "er size", 12, 0, 1, 0.6f, 1.5f, 0x000080FF},
        {229, 9, "low drive", 99, 0, 5, 0, 10, 0},
        {229, 13, "cross freq", 13, 0, 2993.4f, 800, 6000, 0},
        {229, 20, "mix", 1, 0, 100, 0, 100, 0},
        {234, 9, "left ratio", 2, 0, 0.5f, 0.47f, 0.53f, 0x00BBFF09},
        {238, 10, "right ratio", 2, 1, 1.024f, 0.95f, 1.05f, 0x00BBFF09},
        {235, 16, "splice rate", 10, 0, 38.47f, 1, 50, 0},
        {239, 17, "mix", 1, 0, 50, 0, 100, 0x00FFFFD7},
        {246, 10, "mod depth", 3, 0, 0.0052f, 0.001f, 0.007f, 0x0037FFA0},
        {249, 17, "width", 12, 0, 0.156f, -0.3f, 0.3f, 0x00FF0013},
        {247, 20, "filter type", 16, 0, 2, 0, 0, 0},
        {248, 21, "delay", 17, 0, 0.012f, 0.002f, 0.012f, 0x00FFFF09},
        {249, 23, "mix", 1, 0, 100, 0, 100, 0},
        {253, 9, "delay", 2, 0, 0.3f, 0.01f, 1, 0x00FFFF09},
        {253, 13, "echoes", 90, 0, 3, 1, 10, 0x0000BFFF},
        {253, 16, "lo pass", 9, 0, 3000, 20, 20000, 0x00E702FC},
        {253, 17, "spread", 92, 0, 18, 0, 150, 0x00FF8000},
        {254, 10, "tap level", 16, 0, 1, 0, 1, 0},
        {254, 15, "cross fb", 4, 0, 0, 0, 0, 0},
        {254, 17, "lo pass", 6, 16, 5000, 20, 20000, 0x00E702FC},
        {254, 20, "mod 1 meter", 80, 0, 9, 0, 0, 0},
        {255, 9, "delay", 2, 0, 0.3f, 0.01f, 5, 0x00FFFF09},
        {255, 13, "feedback", 3, 0, 0, -100, 100, 0x0000BFFF},
        {255, 14, "lo pass", 6, 0, 5000, 20, 20000, 0x00E702FC},
    };
    for (const tEntry& r : rows) {
        // at() throws on an index past the end, so a shortened definition fails the test instead
        // of reading stray memory.
        const tControllerLibrary& c = *FXTypeDefinition(r.Program)->Controllers.at(r.Index);
        const std::string where = std::to_string(r.Program) + "#" + std::to_string(r.Index);
        EXPECT_EQ(c.Name.str(), r.Name) << where;
        EXPECT_EQ(c.ControllerID, r.ID) << where;
        EXPECT_EQ(c.BandID, r.Band) << where;
        EXPECT_FLOAT_EQ(c.DefaultValue, r.Default) << where;
        EXPECT_EQ(c.Colour, r.Colour) << where;
        // Both ends have to be 0: "cross fb" takes this branch, but "pre-delay" (0 to 0.15) and
        // "er level" (-150 to 0) still need a curve.
        if (r.Low == 0 && r.High == 0) {
            EXPECT_EQ(c.ResponseSeed, nullptr) << where;
            continue;
        }
        ASSERT_NE(c.ResponseSeed, nullptr) << where;
        const tResponseSeed& s = *c.ResponseSeed;
        EXPECT_EQ(s.ResponsePoints[0].Posn, 0) << where;
        EXPECT_FLOAT_EQ(s.ResponsePoints[0].Value, r.Low) << where;
        // The last point is found through nPoints, so curves may differ in length as long as they
        // end at 255.
        EXPECT_EQ(s.ResponsePoints[s.nPoints - 1].Posn, 255) << where;
        EXPECT_FLOAT_EQ(s.ResponsePoints[s.nPoints - 1].Value, r.High) << where;
    }
}

TEST(FXTypeDefinitionTest, EntryOrderOfTheDelays) {
    auto params = [](uint8_t Program) {
        std::string s;
        const tModuleLibrary& d = *FXTypeDefinition(Program);
        // Skips the nine common entries and leaves a space after each number, hence the trailing
        // space in the expected strings.
        for (size_t i = 9; i < d.Controllers.size(); ++i) s += std::to_string(d.Controllers[i]->ControllerID) + " ";
        return s;
    };
    EXPECT_EQ(params(253), "2 84 85 86 90 91 6 9 92 1 ");
    // The two 6s are separate controllers told apart by band, which this list doesn't show; the
    // second, at index 17, is the "lo pass" with band 16.
    EXPECT_EQ(params(254), "2 16 84 85 86 3 4 6 6 12 13 80 15 1 ");
    EXPECT_EQ(params(255), "2 84 85 86 3 6 1 ");
}

using FXDefinitionLookupTest = effectstest::EffectsFixture;

TEST_F(FXDefinitionLookupTest, ModuleDefinitionOfTypeTwentyOneIsTheProgramsOwn) {
    // Compares addresses: the general lookup must return the very same record, not an equal copy.
    EXPECT_EQ(ModuleTypeDefinition(21, 157), FXTypeDefinition(157));
    EXPECT_EQ(ModuleTypeDefinition(21, 154), nullptr);
}

// A missing definition leaves the module without controllers but doesn't stop it from getting its
// engine type: program 1 still has type 4, as ID 20001 does above.
TEST_F(FXDefinitionLookupTest, ModuleOfAProgramWithoutDefinitionHasNoControllers) {
    tFXModule& m = MakeFX<tFXReverbModule>(1);
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.EngineFXtype, 4);
    // For contrast, a defined program gets as many controllers as its definition lists, 9 common
    // and 7 of its own.
    EXPECT_EQ(MakeFX(157).Count(), 16);
    EXPECT_EQ(MakeFX(157).ID.Band, 0);
}

} // namespace

}  // namespace zx::test_FXProgramsTest
