// "copy settings from" of the matrix output setup: its list and the sends it sets on every
// matrix input, as surface inputs the console lock allows.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "platform/widgets/Input.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "io/MatrixOutSetup.h"
#include "tests/foundation/ConsoleRacksTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MatrixOutSetupTest {

namespace {

// Matrix outputs 1..3 and inputs 1..2.
constexpr uint16_t kOut1 = ctMatrixOutputs * 256, kOut2 = kOut1 + 1, kOut3 = kOut1 + 2;
constexpr uint16_t kIn1 = ctMatrixInputs * 256, kIn2 = kIn1 + 1;

class MatrixOutSetup : public rackstest::RacksFixture {
protected:
    void SetUp() override {
        WireProgram();
        RacksFixture::SetUp();
        // One matrix send per matrix output, each its own definition.
        for (uint8_t v = 0; v < 3; ++v)
            Defs.Module(6, v, {&Defs.Controller(36, 0, 1, -150), &Defs.Controller(37), &Defs.Controller(7),
                               &Defs.Controller(8)});
        Factory.Types[ctMatrixInputs] = std::string("\x06", 1);
        Session().Console = ::testsupport::NewConsole(
            ::testsupport::ConsoleRecOf({.MatrixOutputs = 3, .MatrixInputs = 2}));
        Ch(kOut2).DataRec.Title = "Delays";
        Ch(kOut3).DataRec.Title = "Fills";
    }
    float Send(uint16_t Input, uint16_t Output, uint8_t Parameter) {
        tController* c = Ch(Input).FindController(6, static_cast<uint8_t>(Output & 0xFF), Parameter);
        EXPECT_NE(c, nullptr);
        return c ? c->OutputValue : -999;
    }
    void Set(uint16_t Input, uint16_t Output, uint8_t Parameter, float Value) {
        Ch(Input).FindController(6, static_cast<uint8_t>(Output & 0xFF), Parameter)->SetOutputValue(true, true, Value);
    }
};

TEST_F(MatrixOutSetup, TheListOffersOffZeroAndTheOtherOutputs) {
    EXPECT_EQ(MatrixOutCopyChoices(kOut1),
              (std::vector<tIOChoice>{{256, "off"}, {257, "0dB"}, {kOut2, "2.Delays"}, {kOut3, "3.Fills"}}));
    EXPECT_TRUE(MatrixOutCopyChoices(kOut1 + 7).empty());
}

TEST_F(MatrixOutSetup, CopiesTheSendsOfAnotherOutputOrSetsThemOffOrToZero) {
    Set(kIn1, kOut2, 36, -6);
    Set(kIn1, kOut2, 37, 1);
    Set(kIn1, kOut2, 7, 12);
    Set(kIn2, kOut2, 36, -20);
    SetSendLevels(kOut1, kOut2, 0);
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
    EXPECT_EQ(Send(kIn1, kOut1, 36), -6);
    EXPECT_EQ(Send(kIn1, kOut1, 37), 1);
    EXPECT_EQ(Send(kIn1, kOut1, 7), 12);
    EXPECT_EQ(Send(kIn2, kOut1, 36), -20);

    SetSendLevels(kOut1, CopySends0dB, 0);
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
    EXPECT_EQ(Send(kIn1, kOut1, 36), 0);
    EXPECT_EQ(Send(kIn2, kOut1, 37), 1);
    EXPECT_EQ(Send(kIn1, kOut1, 7), 0);

    SetSendLevels(kOut1, CopySendsOff, 0);
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
    EXPECT_EQ(Send(kIn2, kOut1, 36), -150);
    EXPECT_EQ(Send(kIn2, kOut1, 37), 0);
}

} // namespace

} // namespace zx::test_MatrixOutSetupTest
