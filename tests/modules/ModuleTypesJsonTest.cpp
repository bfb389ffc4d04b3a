// The JSON export of module definitions and channel types.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Globals_Models.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "modules/ModuleDefinitions.h"
#include "modules/ModuleTypes.h"
#include "modules/ResponseSeeds.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ModuleTypesJsonTest {

namespace {

using namespace zx;
using json = nlohmann::ordered_json;

// Runs each test in a fresh temporary folder as the current folder.
class ModuleTypesJsonTest : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so that test runs side by side do
    // not meet in one folder. A leftover of the same name is removed first, because the export
    // test compares the complete file list. The old current folder must be read before the change,
    // or TearDown would have nothing to go back to.
    void SetUp() override {
        Folder = std::filesystem::temp_directory_path() /
                 ("zx_module_json_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        OldFolder = std::filesystem::current_path();
        std::filesystem::current_path(Folder);
        // The lambda holds a pointer to the fixture, so the procedure may only be called while
        // this test object lives.
        SetMessageProc([this](const std::string& s) { Messages.push_back(s); });
    }
    void TearDown() override {
        // The process must leave the folder before it is removed, since the current folder is
        // shared by the whole process and some systems refuse to delete it.
        std::filesystem::current_path(OldFolder);
        std::filesystem::remove_all(Folder);
        ResetAllUnits();
    }

    // Binary mode keeps line ends as they were written, which the whole-text comparisons need. A
    // file that cannot be opened gives an empty string here, and Parse then throws, because empty
    // text is not valid JSON.
    std::string Read(const std::string& Name) const {
        std::ifstream f(Folder / Name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    json Parse(const std::string& Name) const { return json::parse(Read(Name)); }

    std::filesystem::path Folder, OldFolder;
    std::vector<std::string> Messages;
};

// Keeps array order and repeated names, both of which the tests compare. Each element must have a
// "name" key: reading a missing key of a const JSON object is undefined. An empty array gives an
// empty list.
std::vector<std::string> NamesOf(const json& Array) {
    std::vector<std::string> names;
    for (const json& m : Array) names.push_back(m["name"]);
    return names;
}

// The whole text of a small definition, written out from its table rows.
TEST_F(ModuleTypesJsonTest, InputFiltersAsCompactText) {
    // The doubled backslashes put the six-character JSON escape itself into the string, not a zero
    // character. Written out it stands for 21 characters, 16 zeros and the letters of "kHz" and
    // "Hz", so the export must carry zero characters through instead of ending the text at the
    // first one.
    const std::string hz = "\\u0000\\u0000\\u0000\\u0000\\u0000kHz\\u0000Hz\\u0000\\u0000"
                           "\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000";
    // Comparing text instead of parsed JSON also fixes the key order, the absence of spaces and
    // the ".0" of whole float values, none of which a parsed number or object would show.
    // Controllers without a response seed leave the key out and do not write null.
    const std::string expected =
        R"({"name":"Input Filters","id":7,"length":4,"controllers":[)"
        R"({"id":3,"name":"hi filter in","band":0,"type":"int","defaultValue":0.0,"units":"-","visible":true},)"
        R"({"id":5,"name":"hi filter freq","band":0,"type":"float","defaultValue":25000.0,"units":"Hz","visible":true,)"
        R"("responseSeed":{"curveID":6,"curveType":"cv_Log2","units":")" + hz +
        R"(","responsePoints":[{"pos":0,"val":25.0},{"pos":255,"val":25000.0}]}},)"
        R"({"id":3,"name":"lo filter in","band":1,"type":"int","defaultValue":0.0,"units":"-","visible":true},)"
        R"({"id":5,"name":"lo filter freq","band":1,"type":"float","defaultValue":16.0,"units":"Hz","visible":true,)"
        R"("responseSeed":{"curveID":6,"curveType":"cv_Log2","units":")" + hz +
        R"(","responsePoints":[{"pos":0,"val":16.0},{"pos":255,"val":16000.0}]}}]})";
    EXPECT_EQ(ModuleDefinitionToJSON(*StaticModuleDefinition(7, 0)), expected);
}

TEST_F(ModuleTypesJsonTest, EveryStaticDefinitionMatchesItsRecords) {
    // Indexed by the numeric CurveType, so the order of the names must follow the enum values. For
    // example curve 6 reads "cv_Log2", the pair that the input filters' text shows too.
    const char* curves[] = {"cv_Int", "cv_Lin", "cv_Log10", "cv_RevLog10", "cv_Sqr", "cv_RevSqr", "cv_Log2", "cv_Custom", "cv_Sine"};
    for (const tModuleLibrary* d : StaticModuleDefinitions()) {
        // One loop covers all definitions, so the trace is what tells which of them a failure
        // belongs to.
        SCOPED_TRACE(d->Name.str());
        const json j = json::parse(ModuleDefinitionToJSON(*d));
        EXPECT_EQ(j["name"], d->Name.str());
        EXPECT_EQ(j["id"], d->TypeID);
        EXPECT_EQ(j["length"], d->nControllers);
        // The sizes are asserted because the loop below indexes the JSON array by the definition's
        // count. A failed assert ends the whole test, so later definitions are then not compared.
        ASSERT_EQ(j["controllers"].size(), d->nControllers);
        for (size_t i = 0; i < d->nControllers; ++i) {
            const tControllerLibrary& c = *d->Controllers[i];
            const json& o = j["controllers"][i];
            EXPECT_EQ(o["id"], c.ControllerID);
            EXPECT_EQ(o["name"], c.Name.str());
            EXPECT_EQ(o["band"], c.BandID);
            EXPECT_EQ(o["type"], DataTypeName(c.DataType));
            // The value has gone through decimal text, so it is compared as a float with a few
            // units of rounding allowed.
            EXPECT_FLOAT_EQ(o["defaultValue"].get<float>(), c.DefaultValue);
            // Empty units mean that the key is absent, not that it holds an empty string. The
            // value is read only after that check, as a missing key must not be indexed.
            EXPECT_EQ(o.contains("units"), !c.Units.empty());
            if (!c.Units.empty()) {
                EXPECT_EQ(o["units"], c.Units.str());
            }
            EXPECT_EQ(o["visible"], c.MacroFlag != 0);
            // Presence must agree in both directions before either side is used: the JSON key is
            // read and the seed pointer dereferenced right below.
            ASSERT_EQ(o.contains("responseSeed"), c.ResponseSeed != nullptr);
            if (!c.ResponseSeed) continue;
            const json& s = o["responseSeed"];
            EXPECT_EQ(s["curveID"], static_cast<int>(c.ResponseSeed->CurveType));
            EXPECT_EQ(s["curveType"], curves[c.ResponseSeed->CurveType]);
            EXPECT_EQ(s["units"].get<std::string>(), c.ResponseSeed->UnitDesc.str());
            ASSERT_EQ(s["responsePoints"].size(), c.ResponseSeed->nPoints);
            for (size_t p = 0; p < c.ResponseSeed->nPoints; ++p) {
                EXPECT_EQ(s["responsePoints"][p]["pos"], c.ResponseSeed->ResponsePoints[p].Posn);
                EXPECT_FLOAT_EQ(s["responsePoints"][p]["val"].get<float>(), c.ResponseSeed->ResponsePoints[p].Value);
            }
        }
    }
}

// Guards against floats being widened to double before printing: 0.005 as a float would then come
// out as 0.004999999888241291.
TEST_F(ModuleTypesJsonTest, DecimalValuesKeepTheirShortForm) {
    // The aux send's law has a point of 0.005 at position 195.
    const std::string text = ModuleDefinitionToJSON(*StaticModuleDefinition(2, 0));
    EXPECT_NE(text.find(R"({"pos":195,"val":0.005})"), std::string::npos);
    EXPECT_NE(text.find(R"("defaultValue":-150.0)"), std::string::npos);
}

TEST_F(ModuleTypesJsonTest, ExportWritesEighteenFiles) {
    // Both run-time definitions must exist before the export, otherwise their modules would be
    // missing from the lists and lengths below. Two groups and one aux are the numbers behind the
    // lengths 4 and 6.
    BuildGroupSendDefinition({0x600, 0x601});
    BuildTalkbackTrimDefinition({0x500}, {}, {});
    EXPECT_EQ(ExportChannelTypeDefinitions(), 18);
    // One message for the whole export, with the same count as the return value, and none per
    // file.
    EXPECT_EQ(Messages, (std::vector<std::string>{"Exported 18 channel type definitions"}));

    std::vector<std::string> files;
    // Directory iteration has no defined order, so both lists are sorted before they are compared.
    for (const auto& e : std::filesystem::directory_iterator(Folder)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected = {
        "Aux Outputs.json",       "Busses.json",          "Control Groups.json",   "FX.json",
        "Graphic EQ.json",        "Group Outputs.json",   "Input Channels.json",   "Matrix Inputs.json",
        "Matrix Outputs.json",    "Mono Input Channels.json", "Monitoring.json",   "Multis.json",
        "Nodal Processing.json",  "Soft Channels.json",   "Solo.json",             "Talkback Input.json",
        "Talkback Outputs.json",  "Video Link.json"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);

    // Each module as a channel of the type gets it.
    const std::map<std::string, std::vector<std::string>> modules = {
        {"Mono Input Channels.json", {"Mono Input", "Delay", "Input Filters", "Insert", "EQ", "Dyn 1", "Dyn 2", "Insert",
                                      "Fader", "Aux Send", "Panner", "Group Send", "Output Routing", "External", "Automation"}},
        {"Input Channels.json", {"Input", "Delay", "Input Filters", "Insert", "EQ", "Dyn 1", "Dyn 2", "Insert",
                                 "Fader", "Aux Send", "Panner", "Group Send", "Output Routing", "External", "Automation"}},
        {"Aux Outputs.json", {"BussTrim", "Delay", "Input Filters", "Insert", "EQ", "Dyn 1", "Dyn 2", "Insert", "Fader",
                              "Output Routing", "Automation"}},
        {"Solo.json", {"BussTrim", "Delay", "EQ", "Dyn 1", "Dyn 2", "Solo", "Insert", "Fader", "Output Routing"}},
        {"Talkback Outputs.json", {"TB Trim", "Output Routing"}},
        {"Control Groups.json", {"CG", "Automation"}},
        {"Multis.json", {"MG"}},
        {"Matrix Inputs.json", {"Mono Input", "Matrix Send"}},
        {"Nodal Processing.json", {"EQ", "Dyn 1", "Dyn 2"}},
        {"Monitoring.json", {"CR"}},
        {"FX.json", {}},
    };
    // Order and repeats count. A module type listed twice appears twice: type 8 as "Insert" both
    // times, type 5 as "Dyn 1" and then "Dyn 2". The FX file gives an empty list. The map covers
    // 11 of the 18 files.
    for (const auto& [file, names] : modules) EXPECT_EQ(NamesOf(Parse(file)), names) << file;

    // Output EQs have 8 bands, input and solo EQs 4; the talkback input has the full group send.
    EXPECT_EQ(Parse("Aux Outputs.json")[4]["length"], 80);
    // Index 4 is the EQ, because trim, delay, filters and insert come before it. In the solo file
    // only two modules come first, hence index 2 there.
    EXPECT_EQ(Parse("Matrix Outputs.json")[4]["length"], 80);
    EXPECT_EQ(Parse("Mono Input Channels.json")[4]["length"], 55);
    EXPECT_EQ(Parse("Solo.json")[2]["length"], 55);
    // The first module is the short input with 28 controllers for mono inputs, and the full one
    // with 42 for the other input channels and the talkback input.
    EXPECT_EQ(Parse("Mono Input Channels.json")[0]["length"], 28);
    EXPECT_EQ(Parse("Input Channels.json")[0]["length"], 42);
    // With two groups the short group send has 2 fixed controllers and 2 switches, so 4. The full
    // one adds 2 send levels, so 6. The talkback input has no panner, which puts its group send at
    // index 10 instead of 11.
    EXPECT_EQ(Parse("Input Channels.json")[11]["length"], 4);
    EXPECT_EQ(Parse("Talkback Input.json")[10]["length"], 6);
    EXPECT_EQ(Parse("Talkback Input.json")[0]["length"], 42);
    // Five fixed controllers and one switch for the single aux built above.
    EXPECT_EQ(Parse("Talkback Outputs.json")[0]["length"], 6);

    // An indented array of compact definitions; the FX file is an empty array.
    EXPECT_EQ(Read("FX.json"), "[]");
    // The text ends at the closing bracket, without a line end after it.
    EXPECT_EQ(Read("Monitoring.json"), "[\n  " + ModuleDefinitionToJSON(*StaticModuleDefinition(24, 0)) + "\n]");
    const std::string multis = Read("Nodal Processing.json");
    // The second dynamics entry must be variant 1; writing variant 0 twice would still give three
    // modules.
    EXPECT_EQ(multis, "[\n  " + ModuleDefinitionToJSON(*StaticModuleDefinition(4, 0)) + ",\n  " +
                          ModuleDefinitionToJSON(*StaticModuleDefinition(5, 0)) + ",\n  " +
                          ModuleDefinitionToJSON(*StaticModuleDefinition(5, 1)) + "\n]");
}

TEST_F(ModuleTypesJsonTest, ModulesWithoutDefinitionAreSkipped) {
    // No run-time definitions built yet: group send and talkback trim are left out.
    ExportChannelTypeDefinition(9);
    // Channel type 9 lists modules 33 and 14, and 33 has no definition yet. The file is still
    // written, with the remaining module.
    EXPECT_EQ(NamesOf(Parse("Talkback Outputs.json")), (std::vector<std::string>{"Output Routing"}));
    ExportChannelTypeDefinition(6);
    const std::vector<std::string> names = NamesOf(Parse("Group Outputs.json"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Group Send"), 0);
    // Channel type 6 lists 14 modules, one of them the group send, so 13 are left.
    EXPECT_EQ(names.size(), 13u);
}

TEST_F(ModuleTypesJsonTest, BrandedModulesAndSwitchesShowInTheExport) {
    // Both settings must be in place before the export, which reads them from the session. The
    // console type adds five modules to the 11 of an aux output, so 16.
    Session().ConsoleType = 26;
    Session().ConsoleVariantFlags = {false, true, false};
    ExportChannelTypeDefinition(5);
    const json j = Parse("Aux Outputs.json");
    const std::vector<std::string> names = NamesOf(j);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names.back(), "Tamblor Dyn 2");
    // Index 9 is the output routing, expected in variant 1 here. Parsing both sides removes
    // differences in spacing, while the ordered JSON type keeps the key order in the comparison.
    EXPECT_EQ(j[9]["controllers"].dump(), json::parse(ModuleDefinitionToJSON(*StaticModuleDefinition(14, 1)))["controllers"].dump());
}

TEST_F(ModuleTypesJsonTest, FailingFileStopsTheExportAndKeepsEarlierFiles) {
    // A folder in the place of the third file.
    std::filesystem::create_directory(Folder / "Aux Outputs.json");
    EXPECT_THROW(ExportChannelTypeDefinitions(), EInOutError);
    EXPECT_TRUE(std::filesystem::is_regular_file(Folder / "Mono Input Channels.json"));
    EXPECT_TRUE(std::filesystem::is_regular_file(Folder / "Input Channels.json"));
    // Group outputs come right after the aux outputs, so a missing file shows that the export did
    // not go on past the failure.
    EXPECT_FALSE(std::filesystem::exists(Folder / "Group Outputs.json"));
    // The success message is sent only when the export has run to its end.
    EXPECT_TRUE(Messages.empty());
}

}  // namespace

}  // namespace zx::test_ModuleTypesJsonTest
