// The automatic mic mixer model: which rack a command means, the KPX ports, weights moved
// together on their tables, the group cycle, typed weights, safes and a master's weight reset.
#include <gtest/gtest.h>

#include <optional>

#include "io/AMMControl.h"
#include "tests/io/AMMTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AMMControlTest {

namespace {

class AMMControlTest : public ammtest::AMMFixture {
protected:
    tController& Ctl(int32_t Index, uint8_t Parameter) {
        tController* c = AMMControl(AMMChannel(AMMRack, Index), Parameter);
        EXPECT_NE(c, nullptr) << Index << " " << int(Parameter);
        return *c;
    }
    void Set(int32_t Index, uint8_t Parameter, float V) {
        Ctl(Index, Parameter).SetFromSurfaceNow(false, V);
        Settle();
    }
    static void Assign(std::initializer_list<int32_t> Channels) {
        AMMGlobals().WeightAssignments.reset();
        for (int32_t c : Channels) AMMGlobals().WeightAssignments.set(static_cast<size_t>(c));
    }
};

TEST_F(AMMControlTest, CommandsFindTheirCardAndItsKPXPort) {
    EXPECT_EQ(ResolveAMMRack(0), AMMRack);
    EXPECT_EQ(ResolveAMMRack(AMMRack), AMMRack);
    EXPECT_EQ(ResolveAMMRack(3), -1);
    EXPECT_EQ(ResolveAMMRack(50), -1);
    EXPECT_EQ(AMMKPXPort(AMMRack), 0);
    EXPECT_EQ(AMMRackOnKPXPort(0), AMMRack);
    EXPECT_EQ(AMMRackOnKPXPort(1), -1);
    EXPECT_TRUE(AMMOnline(AMMRack));
    EXPECT_EQ(AMMChannelCount(AMMRack), 16);   // the card reports 16 channels
    ASSERT_NE(AMMMaster(AMMRack, 1), nullptr);
    EXPECT_EQ(AMMMaster(AMMRack, 1)->DataRec.ID, 0x5301);
    // A second card on KPX port 2, remembered as the last one used, answers rack 0.
    Rack(9).Kind = 53;
    Rack(9).PortCode = 33;
    AMMGlobals().LastRack = 9;
    EXPECT_EQ(ResolveAMMRack(0), 9);
    EXPECT_EQ(AMMRackOnKPXPort(1), 9);
    Rack(AMMRack).Kind = 0;
    Rack(9).Kind = 0;
    EXPECT_EQ(ResolveAMMRack(0), -1);
}

TEST_F(AMMControlTest, AssignedWeightsMoveTogetherOnTheirTables) {
    tController& w0 = Ctl(0, ammWeight);
    ASSERT_NE(w0.CurrentResponseLUT, nullptr);
    const tResponseLUT& t = *w0.CurrentResponseLUT;
    Set(0, ammWeight, t[100]);
    Set(2, ammWeight, t[50]);
    Set(1, ammWeight, t[70]);
    Assign({0, 2});
    AMMWeightControl(AMMRack, 1, 0);
    Settle();
    EXPECT_EQ(w0.OutputValue, t[101]);
    EXPECT_EQ(Ctl(2, ammWeight).OutputValue, t[51]);
    EXPECT_EQ(Ctl(1, ammWeight).OutputValue, t[70]);
    AMMWeightControl(AMMRack, -300, 0);
    Settle();
    EXPECT_EQ(w0.OutputValue, t[0]);
    // Typed weights: clamped, and only to the assigned channels.
    struct tCase {
        const char* Text;
        std::optional<float> Weight;
    };
    for (const tCase& c : {tCase{"30", 20.0f}, tCase{"-150", -100.0f}, tCase{"-6.5", -6.5f}, tCase{"nan", -100.0f},
                           tCase{"x", std::nullopt}, tCase{"", std::nullopt}}) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseAMMWeight(c.Text), c.Weight);
    }
    AMMSetAssignedWeights(AMMRack, 20, 0);
    Settle();
    EXPECT_EQ(w0.OutputValue, 20);
    EXPECT_EQ(Ctl(2, ammWeight).OutputValue, 20);
    EXPECT_EQ(Ctl(1, ammWeight).OutputValue, t[70]);
}

TEST_F(AMMControlTest, TheGroupCyclesForAllAssignedChannelsFromTheFirst) {
    Set(3, ammGroup, 0);
    Set(7, ammGroup, 2);
    Assign({3, 7});
    for (float expected : {1.0f, 2.0f, 0.0f}) {
        AMMGroupCycle(AMMRack, 0);
        Settle();
        EXPECT_EQ(Ctl(3, ammGroup).OutputValue, expected);
        EXPECT_EQ(Ctl(7, ammGroup).OutputValue, expected);
    }
    // A or B on an assigned strip goes to all assigned; on another strip to that one only.
    AMMSetGroup(AMMRack, 7, 2, 0);
    AMMSetGroup(AMMRack, 9, 1, 0);
    Settle();
    EXPECT_EQ(Ctl(3, ammGroup).OutputValue, 2);
    EXPECT_EQ(Ctl(9, ammGroup).OutputValue, 1);
    EXPECT_EQ(Ctl(8, ammGroup).OutputValue, 0);
}

TEST_F(AMMControlTest, ResetWeightsTakesOnlyTheMastersGroupAndSafesGoAllTogether) {
    Set(0, ammGroup, 2);
    Set(1, ammGroup, 1);
    Set(0, ammWeight, -20);
    Set(1, ammWeight, -20);
    Set(2, ammWeight, -20);
    AMMResetWeights(AMMRack, 2);
    Settle();
    EXPECT_EQ(Ctl(0, ammWeight).OutputValue, 0);
    EXPECT_EQ(Ctl(1, ammWeight).OutputValue, -20);
    EXPECT_EQ(Ctl(2, ammWeight).OutputValue, -20);
    EXPECT_FALSE(AMMAllSafe(AMMRack));
    AMMSetAllSafes(AMMRack, true);
    Settle();
    EXPECT_TRUE(AMMAllSafe(AMMRack));
    Set(5, ammSafe, 0);
    EXPECT_FALSE(AMMAllSafe(AMMRack));
}

} // namespace

} // namespace zx::test_AMMControlTest
