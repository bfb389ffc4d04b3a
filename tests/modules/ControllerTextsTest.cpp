// Value texts of controllers made from the static module definitions: levels, frequencies,
// times, pans and switches at both ends of their ranges and in the middle.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "foundation/ControllerTexts.h"
#include "modules/ModuleDefinitions.h"
#include "platform/UnitState.h"
#include "tests/foundation/ModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ControllerTextsTest {

namespace {

class ControllerValueTextTable : public moduletest::ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        DefinitionsDouble->OnModuleTypeDefinition = StaticModuleDefinition;
    }
    void TearDown() override {
        Modules.clear();
        ResetAllUnits();
        ModuleFixture::TearDown();
    }

    // The controller of a module made outside any channel from its static definition.
    tController* Find(uint8_t ChannelType, uint8_t Module, uint8_t ModuleBand, uint8_t Band, uint8_t Parameter) {
        Modules.push_back(std::make_unique<tModule>(nullptr, MakeControlID(ChannelType, 0, ModuleBand, Module, 0)));
        return Modules.back()->FindController(Band, Parameter);
    }

    std::vector<std::unique_ptr<tModule>> Modules;
};

TEST_F(ControllerValueTextTable, RangeEndsAndMiddleOfEachKind) {
    enum tPlace { Lo, Mid, Hi };  // first and last point of the definition's curve, or inside
    struct Case {
        const char* Kind;
        uint8_t ChannelType, Module, ModuleBand, Band, Parameter;
        tPlace Place;
        float Value;
        const char* Expected;
    };
    const Case cases[] = {
        // Levels: fader and trim by the generic text, insert-rack gain with its unit.
        {"fader", 5, 12, 0, 0, 33, Lo, -150.0f, "OFF"},
        {"fader", 5, 12, 0, 0, 33, Mid, -10.0f, "-10.0"},
        {"fader", 5, 12, 0, 0, 33, Hi, 10.0f, "10.0"},
        {"trim", 1, 1, 0, 0, 1, Lo, -40.0f, "-40.0"},
        {"trim", 1, 1, 0, 0, 1, Mid, 0.0f, "0.0"},
        {"trim", 1, 1, 0, 0, 1, Hi, 60.0f, "60.0"},
        {"rack gain", 24, 31, 0, 0, 7, Lo, -18.0f, "-18.0 dB"},
        {"rack gain", 24, 31, 0, 0, 7, Mid, 0.0f, "0.00 dB"},
        {"rack gain", 24, 31, 0, 0, 7, Hi, 18.0f, "18.0 dB"},
        // Frequencies.
        {"eq freq", 1, 4, 0, 0, 5, Lo, 20.0f, "20.0"},
        {"eq freq", 1, 4, 0, 0, 5, Mid, 632.0f, "632"},
        {"eq freq", 1, 4, 0, 0, 5, Hi, 20000.0f, "20000"},
        {"rack freq", 24, 31, 0, 4, 5, Lo, 20.0f, "20.0 Hz"},
        {"rack freq", 24, 31, 0, 4, 5, Mid, 632.0f, "632 Hz"},
        {"rack freq", 24, 31, 0, 4, 5, Hi, 20000.0f, "20.0 kHz"},
        // Times.
        {"delay", 1, 9, 0, 0, 8, Lo, 0.0f, "0.00000"},
        {"delay", 1, 9, 0, 0, 8, Mid, 0.65f, "0.65000"},
        {"delay", 1, 9, 0, 0, 8, Hi, 1.3f, "1.30000"},
        {"comp attack", 1, 5, 0, 0, 17, Lo, 0.0005f, "0.00050"},
        {"comp attack", 1, 5, 0, 0, 17, Mid, 0.007f, "0.00700"},
        {"comp attack", 1, 5, 0, 0, 17, Hi, 0.1f, "0.10000"},
        {"rack attack", 24, 31, 0, 0, 17, Lo, 0.0005f, "500 uS"},
        {"rack attack", 24, 31, 0, 0, 17, Mid, 0.0158f, "15.8 mS"},
        {"rack attack", 24, 31, 0, 0, 17, Hi, 0.5f, "500 mS"},
        {"rack release", 24, 31, 0, 0, 18, Hi, 5.0f, "5.00 S"},
        // Pans.
        {"pan", 1, 13, 0, 0, 35, Lo, -1.0f, "-100"},
        {"pan", 1, 13, 0, 0, 35, Mid, 0.0f, "0  "},
        {"pan", 1, 13, 0, 0, 35, Hi, 1.0f, "100"},
        {"send pan", 1, 2, 0, 0, 3, Lo, -1.0f, "-100"},
        {"send pan", 1, 2, 0, 0, 3, Mid, 0.5f, "50 "},
        // Switches: plain, and those with words for their values.
        {"delay on", 1, 9, 0, 0, 7, Mid, -1.0f, "toggle"},
        {"delay on", 1, 9, 0, 0, 7, Mid, 0.0f, "off"},
        {"delay on", 1, 9, 0, 0, 7, Mid, 1.0f, "on"},
        {"dynamics mode", 1, 5, 1, 3, 11, Mid, 0.0f, "gate"},
        {"dynamics mode", 1, 5, 1, 3, 11, Mid, 2.0f, "comp"},
        {"dynamics mode", 1, 5, 1, 3, 11, Mid, 3.0f, "mse"},
        {"comp knee", 1, 5, 0, 0, 15, Mid, 0.0f, "hard"},
        {"comp knee", 1, 5, 0, 0, 15, Mid, 1.0f, "med"},
        {"comp knee", 1, 5, 0, 0, 15, Mid, 2.0f, "soft"},
        {"solo choice", 5, 12, 0, 0, 11, Mid, 0.0f, "1"},
        {"solo choice", 5, 12, 0, 0, 11, Mid, 1.0f, "2"},
        {"solo choice", 5, 12, 0, 0, 11, Mid, 2.0f, "1+2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.Kind) + " " + std::to_string(k.Value));
        tController* c = Find(k.ChannelType, k.Module, k.ModuleBand, k.Band, k.Parameter);
        ASSERT_NE(c, nullptr);
        if (k.Place != Mid) {
            const tResponseSeed* seed = c->Lib->ResponseSeed;
            ASSERT_NE(seed, nullptr);
            const size_t i = k.Place == Lo ? 0 : seed->nPoints - 1u;
            EXPECT_FLOAT_EQ(seed->ResponsePoints[i].Value, k.Value);
        }
        EXPECT_EQ(GetStringValue(*c, true, k.Value).str(), k.Expected);
    }
}

}  // namespace

}  // namespace zx::test_ControllerTextsTest
