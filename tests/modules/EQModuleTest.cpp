// The parametric EQ: every band, curve and switch against the engine messages written out by
// hand, the curve rules of each band and console model, paired upper bands, dynamic bands,
// the EQ/dynamics order and the nodal bypass.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ControllerChanges.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/EQModule.h"
#include "tests/modules/FaderModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EQModuleTest {

using namespace zx;
using namespace zx::fadertest;
using Msgs = std::vector<std::string>;

namespace {

// Parameters of the EQ's controllers.
constexpr uint8_t pIn = 2, pOn = 3, pCurve = 4, pFreq = 5, pQ = 6, pGain = 7, pOverUnder = 11, pThreshold = 14,
                  pRatio = 16, pAttack = 17, pRelease = 18, pPreInserts = 123, pSymmQ = 124, pDynamic = 125,
                  pOrder = 129, pSafe = 244;

class EQModuleTest : public FaderFixture {
protected:
    void SetUp() override {
        FaderFixture::SetUp();
        Session().ConsoleType = 21;
        Settle();
    }

    tEQModule& EQ(uint16_t ID) {
        auto* m = dynamic_cast<tEQModule*>(Ch(ID).FindFirstModule(mtEQ));
        EXPECT_NE(m, nullptr) << Hex4(ID);
        return *m;
    }
    tController& EQControl(uint16_t ID, uint8_t Band, uint8_t Parameter) {
        tController* c = Ch(ID).FindController(mtEQ, Band, Parameter);
        EXPECT_NE(c, nullptr) << Hex4(ID) << " band " << int(Band) << " parameter " << int(Parameter);
        return *c;
    }
    // The change processing hands out and clears the processed changes; what was sent is
    // dropped.
    void Settle() {
        while (ProcessControllerChanges()) {
        }
        Sent();
    }
    // A value the module has taken already, without engine messages.
    void Preset(tController& c, float v) {
        c.SetOutputValue(true, true, v);
        Settle();
    }
    // A recall: the value through the queue, marked as recalled.
    static void Recall(tController& c, float v) {
        ControllerSettings().BulkUpdate = true;
        c.SetFromSnapshot(false, v);
        ControllerSettings().BulkUpdate = false;
        ProcessInputQueue();
    }
};

// ---- Every kind of controller, at its ends and in its middle ----

struct tMoveCase {
    const char* Name;
    uint16_t Channel;
    uint8_t Band, Parameter;
    float From, To;
    Msgs Expected;
};

// Mono input 0 (engine channel 0), stereo input 4 (engine channels 4 and 5), mono aux 0
// (engine channel 4, selector 1). Header: sequence, parameter, module (EQ kind 2), band word,
// channel word; then the 32-bit value.
const tMoveCase kMoves[] = {
    {"in switched in", Input0, 0, pIn, 0, 1, {"00 00 02 02 00 00 00 00 00 00 00 00"}},
    {"in switched out", Input0, 0, pIn, 1, 0, {"00 00 02 02 00 00 00 00 01 00 00 00"}},
    {"band switched on", Input0, 1, pOn, 0, 1, {"00 00 03 02 01 00 00 00 00 00 00 00"}},
    {"frequency low end", Input0, 0, pFreq, 6300, 20, {"00 00 05 02 00 00 00 00 00 00 a0 41"}},
    {"frequency middle", Input0, 2, pFreq, 300, 1000, {"00 00 05 02 02 00 00 00 00 00 7a 44"}},
    {"frequency top end", Input0, 3, pFreq, 100, 20000, {"00 00 05 02 03 00 00 00 00 40 9c 46"}},
    {"frequency above the engine range", Input0, 1, pFreq, 1600, 25000, {"00 00 05 02 01 00 00 00 00 40 9c 46"}},
    {"Q low end", Input0, 0, pQ, 0.71f, 0.1f, {"00 00 06 02 00 00 00 00 cd cc cc 3d"}},
    {"Q top end", Input0, 1, pQ, 0.71f, 20, {"00 00 06 02 01 00 00 00 00 00 a0 41"}},
    {"gain top end", Input0, 0, pGain, 0, 18, {"00 00 07 02 00 00 00 00 00 00 90 41"}},
    {"gain middle", Input0, 2, pGain, 0, 7.5f, {"00 00 07 02 02 00 00 00 00 00 f0 40"}},
    {"gain below the range", Input0, 3, pGain, 0, -20, {"00 00 07 02 03 00 00 00 00 00 90 c1"}},
    {"gain on every signal", StereoInput, 1, pGain, 0, -12,
     {"00 00 07 02 01 00 04 00 00 00 40 c1", "00 00 07 02 01 00 05 00 00 00 40 c1"}},
    {"threshold low end as a gain", Input0, 0, pThreshold, -36, -60, {"00 00 0e 02 00 00 00 00 6f 12 83 3a"}},
    {"threshold top end as a gain", Input0, 3, pThreshold, -36, 0, {"00 00 0e 02 03 00 00 00 00 00 80 3f"}},
    {"ratio", Input0, 1, pRatio, 2, 3, {"00 00 10 02 01 00 00 00 00 00 40 40"}},
    {"attack", Input0, 0, pAttack, 0.01f, 0.015f, {"00 00 11 02 00 00 00 00 8f c2 75 3c"}},
    {"release", Input0, 2, pRelease, 0.4f, 0.3f, {"00 00 12 02 02 00 00 00 9a 99 99 3e"}},
    // The mode times 16, then the band's attack and release with their parameters swapped.
    {"over-under", Input0, 1, pOverUnder, 0, 1,
     {"00 00 0b 02 01 00 00 00 10 00 00 00", "00 00 12 02 01 00 00 00 8f c2 75 3c",
      "00 00 11 02 01 00 00 00 33 33 b3 3e"}},
    {"curve", Input0, 0, pCurve, 1, 4, {"00 00 04 02 00 00 00 00 04 00 00 00"}},
    // The symmetric Q rides in the curve word: 1 + 8.
    {"symmetric Q on curve 1", Input0, 3, pSymmQ, 0, 1, {"00 00 04 02 03 00 00 00 09 00 00 00"}},
    {"pre-inserts", Aux0, 0, pPreInserts, 0, 1, {}},
    // Bands 5 to 8 of an output go to the engine's second EQ (module 1) as bands 1 to 4.
    {"upper band of an output", Aux0, 6, pGain, 0, 12, {"00 00 07 01 02 10 04 00 00 00 40 41"}},
    {"lower band of an output", Aux0, 2, pGain, 0, 12, {"00 00 07 02 02 10 04 00 00 00 40 41"}},
    {"upper band frequency", Aux0, 7, pFreq, 250, 1000, {"00 00 05 01 03 10 04 00 00 00 7a 44"}},
};

TEST_F(EQModuleTest, EachControllerSendsItsEngineMessage) {
    for (const tMoveCase& c : kMoves) {
        SCOPED_TRACE(c.Name);
        tController& control = EQControl(c.Channel, c.Band, c.Parameter);
        Preset(control, c.From);
        Set(control, c.To);
        EXPECT_EQ(Sent(), c.Expected);
        Preset(control, control.Lib->DefaultValue);
    }
}

TEST_F(EQModuleTest, FactoryMakesTheEQWithEveryBandOfItsVariant) {
    tEQModule& in = EQ(Input0);
    EXPECT_EQ(in.ClassName(), "tEQModule");
    ASSERT_NE(in.OnControl, nullptr);
    EXPECT_EQ(in.OnControl->ID.Parameter, pIn);
    for (int b = 0; b < 8; ++b)
        for (int k = 0; k < tEQModule::BandControlCount; ++k)
            EXPECT_EQ(in.BandControls[b][k] != nullptr, b < 4) << b << " " << k;
    EXPECT_EQ(in.BandControls[2][tEQModule::bcSymmetricQ]->ID.Parameter, pSymmQ);
    EXPECT_EQ(in.DynamicMeters[3]->ID.Parameter, 12);
    EXPECT_EQ(in.ReleaseControls[1]->ID.Band, 1);

    tEQModule& aux = EQ(Aux0);
    for (int b = 0; b < 8; ++b) EXPECT_NE(aux.BandControls[b][tEQModule::bcFrequency], nullptr) << b;
    EXPECT_EQ(aux.BandControls[5][tEQModule::bcCurve]->ID.Band, 5);
}

TEST_F(EQModuleTest, BandSwitchedOffSnapsBackUnlessDynamicCopiedOrRecalled) {
    tController& on = EQControl(Input0, 2, pOn);
    Set(on, 0);
    EXPECT_EQ(on.OutputValue, 1.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 03 02 02 00 00 00 00 00 00 00"}));
    Settle();

    // A module copy may switch it off; the engine hears 1 for a band that is off.
    on.Changes |= 0x0040;
    Set(on, 0);
    EXPECT_EQ(on.OutputValue, 0.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 03 02 02 00 00 00 01 00 00 00"}));
    Preset(on, 1);

    Recall(on, 0);
    EXPECT_EQ(on.OutputValue, 0.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 03 02 02 00 00 00 01 00 00 00"}));
    Preset(on, 1);

    Set(EQControl(Input0, 2, pDynamic), 1);
    Settle();
    Set(on, 0);
    EXPECT_EQ(on.OutputValue, 0.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 03 02 02 00 00 00 01 00 00 00"}));
}

// ---- Curves ----

struct tCurveCase {
    uint8_t Model;
    uint16_t Channel;
    uint8_t Band;
    float Before, Chosen, Result;
};

TEST_F(EQModuleTest, CurveChoicesFollowTheBandAndTheConsoleModel) {
    const tCurveCase cases[] = {
        // Band 1 takes curves 1 and 4, band 4 curves 1 and 3.
        {21, Input0, 0, 1, 4, 4},
        {21, Input0, 0, 1, 2, 4},
        {21, Input0, 0, 4, 2, 1},
        {21, Input0, 0, 4, 1, 1},
        {21, Input0, 3, 1, 4, 3},
        {21, Input0, 3, 3, 0, 1},
        {21, Input0, 3, 1, 3, 3},
        // The middle bands: as the outer bands on the models that allow it, else curve 1.
        {21, Input0, 1, 1, 4, 4},
        {22, Input0, 1, 1, 4, 1},
        {14, Input0, 1, 1, 4, 4},
        {15, Input0, 1, 1, 4, 1},
        {19, Input0, 2, 1, 3, 3},
        {21, Input0, 2, 1, 4, 3},
        {18, Input0, 2, 1, 3, 1},
        {27, Input0, 2, 1, 3, 3},
        // The upper bands pair up where the model allows it, else stay at curve 1.
        {22, Aux0, 4, 1, 0, 1},
        {16, Aux0, 7, 1, 2, 1},
        {17, Aux0, 6, 1, 4, 2},
        {17, Aux0, 6, 2, 4, 1},
    };
    for (const tCurveCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << int(c.Model) << " band " << int(c.Band) << " " << c.Before
                                          << " -> " << c.Chosen);
        Session().ConsoleType = c.Model;
        tController& curve = EQControl(c.Channel, c.Band, pCurve);
        Preset(curve, c.Before);
        Set(curve, c.Chosen);
        EXPECT_EQ(curve.OutputValue, c.Result);
        EXPECT_EQ(curve.NextValue, c.Result);
        Msgs sent = SentOf(c.Band >= 4 ? 1 : 2, pCurve);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(Hex(sent.back())[8], c.Result);
        Settle();
        // Back to curve 1 and its partner too.
        for (uint8_t b = 0; b < 8; ++b)
            if (tController* other = Ch(c.Channel).FindController(mtEQ, b, pCurve)) Preset(*other, 1);
    }
}

TEST_F(EQModuleTest, ShelfCurvesHoldQDownAndNotchCurvesResetQAndGain) {
    tController& curve = EQControl(Input0, 0, pCurve);
    tController& q = EQControl(Input0, 0, pQ);
    Preset(q, 2);
    Set(curve, 4);
    EXPECT_FLOAT_EQ(q.OutputValue, 0.85f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 06 02 00 00 00 00 9a 99 59 3f", "00 00 04 02 00 00 00 00 04 00 00 00"}));
    Settle();
    // On curve 4 a wider Q is set back as well.
    Set(q, 5);
    EXPECT_FLOAT_EQ(q.OutputValue, 0.85f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 06 02 00 00 00 00 9a 99 59 3f"}));
    Set(q, 0.5f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 06 02 00 00 00 00 00 00 00 3f"}));
    Settle();

    // A recalled curve sets Q only as its output value: the recall brings Q itself.
    Preset(curve, 1);
    Preset(q, 3);
    Recall(curve, 4);
    EXPECT_FLOAT_EQ(q.OutputValue, 0.85f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 04 02 00 00 00 00 04 00 00 00"}));
}

TEST_F(EQModuleTest, CurveProcessesAPendingFrequencyFirst) {
    tController& curve = EQControl(Input0, 3, pCurve);
    tController& freq = EQControl(Input0, 3, pFreq);
    // A recall queues both; the curve comes first from the queue.
    ControllerSettings().BulkUpdate = true;
    curve.SetFromSnapshot(false, 3);
    freq.SetFromSnapshot(false, 200);
    ControllerSettings().BulkUpdate = false;
    ProcessInputQueue();
    EXPECT_EQ(Sent(), (Msgs{"00 00 05 02 03 00 00 00 00 00 48 43", "00 00 04 02 03 00 00 00 03 00 00 00",
                            "00 00 05 02 03 00 00 00 00 00 48 43"}));
    Settle();
    // Without a pending frequency only the curve goes out.
    Set(curve, 1);
    EXPECT_EQ(Sent(), (Msgs{"00 00 04 02 03 00 00 00 01 00 00 00"}));
}

TEST_F(EQModuleTest, SymmetricQCountsOnlyOnCurveOne) {
    tController& curve = EQControl(Input0, 3, pCurve);
    tController& symm = EQControl(Input0, 3, pSymmQ);
    Preset(curve, 3);
    Set(symm, 1);
    EXPECT_TRUE(Sent().empty());
    Set(curve, 1);
    EXPECT_EQ(Sent(), (Msgs{"00 00 04 02 03 00 00 00 09 00 00 00"}));
}

// ---- Paired upper bands (8-band EQ of an output) ----

TEST_F(EQModuleTest, PairedBandsShareCurveAndFrequency) {
    tController& curve4 = EQControl(Aux0, 4, pCurve);
    tController& curve5 = EQControl(Aux0, 5, pCurve);
    tController& freq4 = EQControl(Aux0, 4, pFreq);
    tController& freq5 = EQControl(Aux0, 5, pFreq);
    Set(curve4, 0);
    EXPECT_EQ(curve5.OutputValue, 0.0f);
    EXPECT_EQ(freq5.OutputValue, 2000.0f);
    // The partner first: its Q and curve, its frequency; then this band's Q and curve.
    EXPECT_EQ(Sent(), (Msgs{"00 00 06 01 01 10 04 00 81 04 35 3f", "00 00 04 01 01 10 04 00 00 00 00 00",
                            "00 00 05 01 01 10 04 00 00 00 fa 44", "00 00 06 01 00 10 04 00 81 04 35 3f",
                            "00 00 04 01 00 10 04 00 00 00 00 00"}));
    Settle();

    // Either band's frequency follows to the other.
    Set(freq5, 800);
    EXPECT_EQ(freq4.OutputValue, 800.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 05 01 01 10 04 00 00 00 48 44", "00 00 05 01 00 10 04 00 00 00 48 44"}));
    Settle();
    Set(freq4, 4000);
    EXPECT_EQ(freq5.OutputValue, 4000.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 05 01 00 10 04 00 00 00 7a 45", "00 00 05 01 01 10 04 00 00 00 7a 45"}));
    Settle();

    // Bands on a bell curve keep their own frequencies.
    Set(EQControl(Aux0, 6, pFreq), 600);
    EXPECT_EQ(EQControl(Aux0, 7, pFreq).OutputValue, 250.0f);
    Sent();

    // A recalled frequency reaches the partner through the queue as well.
    Recall(freq4, 3000);
    EXPECT_EQ(freq5.OutputValue, 3000.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 05 01 00 10 04 00 00 80 3b 45", "00 00 05 01 01 10 04 00 00 80 3b 45"}));
}

TEST_F(EQModuleTest, UpperBandsPairOnlyOnTheModelsThatHaveThem) {
    Session().ConsoleType = 22;
    Set(EQControl(Aux0, 6, pCurve), 2);
    EXPECT_EQ(EQControl(Aux0, 6, pCurve).OutputValue, 1.0f);
    EXPECT_EQ(EQControl(Aux0, 7, pCurve).OutputValue, 1.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 04 01 02 10 04 00 01 00 00 00"}));
}

// ---- Dynamic bands ----

TEST_F(EQModuleTest, DynamicBandSetsItsCurveBitAndMeter) {
    tEQModule& eq = EQ(Input0);
    tModule& asModule = eq;
    tController& dynamic = EQControl(Input0, 2, pDynamic);
    tController& on = EQControl(Input0, 2, pOn);
    tController* meter = eq.DynamicMeters[2];
    EXPECT_FALSE(asModule.DynamicEQ(2));
    EXPECT_FALSE(eq.DynamicEQActive());

    Set(dynamic, 1);
    EXPECT_TRUE(asModule.DynamicEQ(2));
    EXPECT_FALSE(asModule.DynamicEQ(1));
    EXPECT_TRUE(eq.DynamicEQActive());
    EXPECT_EQ(Sent(), (Msgs{"00 00 04 02 02 00 00 00 01 01 00 00"}));
    // Its gain-reduction meter: parameter 208 at the band's address.
    const auto id = meter->AudioID.IDbytes();
    EXPECT_EQ(ToHex(std::vector<uint8_t>(id.begin(), id.end())), "00 00 d0 02 02 00 00 00");
    ASSERT_FALSE(Engine.MetersAdded.empty());
    EXPECT_EQ(Engine.MetersAdded.back(), meter);
    Settle();

    // Curve 1 + symmetric Q 8 + dynamic 256.
    Set(EQControl(Input0, 2, pSymmQ), 1);
    EXPECT_EQ(Sent(), (Msgs{"00 00 04 02 02 00 00 00 09 01 00 00"}));
    Set(on, 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 03 02 02 00 00 00 01 00 00 00"}));
    Settle();

    // Off again: the band comes back on, the word loses its dynamic bit, the meter goes.
    Engine.MetersRemoved.clear();
    Set(dynamic, 0);
    EXPECT_FALSE(asModule.DynamicEQ(2));
    EXPECT_FALSE(eq.DynamicEQActive());
    EXPECT_EQ(on.OutputValue, 1.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 03 02 02 00 00 00 00 00 00 00", "00 00 04 02 02 00 00 00 09 00 00 00"}));
    EXPECT_TRUE(EngineHeaderEmpty(meter->AudioID));
    ASSERT_FALSE(Engine.MetersRemoved.empty());
    EXPECT_EQ(Engine.MetersRemoved.back(), meter);
    // Bands without dynamics never count as dynamic.
    EXPECT_FALSE(asModule.DynamicEQ(4));
    EXPECT_FALSE(asModule.DynamicEQ(255));
}

// ---- In switch, nodal bypass, safe, order ----

TEST_F(EQModuleTest, NodalBypassTakesTheEQOutWhileItIsIn) {
    tEQModule& eq = EQ(StereoInput);
    tModule& asModule = eq;
    Set(*eq.OnControl, 1);
    EXPECT_TRUE(asModule.ProcessingActive());
    Sent();
    asModule.BypassNodalProcessor(true);
    EXPECT_EQ(Sent(), (Msgs{"00 00 02 02 00 00 04 00 01 00 00 00", "00 00 02 02 00 00 05 00 01 00 00 00"}));
    EXPECT_TRUE(asModule.ProcessingActive());
    asModule.BypassNodalProcessor(false);
    EXPECT_EQ(Sent(), (Msgs{"00 00 02 02 00 00 04 00 00 00 00 00", "00 00 02 02 00 00 05 00 00 00 00 00"}));
    Set(*eq.OnControl, 0);
    EXPECT_FALSE(asModule.ProcessingActive());
}

TEST_F(EQModuleTest, SafeMarksNodalProcessorsOnly) {
    auto nodal = MakeChannel(ctNodal * 256);
    tController* safe = nodal->FindController(mtEQ, 0, pSafe);
    ASSERT_NE(safe, nullptr);
    Set(*safe, 1);
    EXPECT_TRUE(nodal->DataRec.SnapshotSafe.test(4));
    EXPECT_EQ(nodal->DataRec.SnapshotSafe.count(), 1u);
    Set(*safe, 0);
    EXPECT_TRUE(nodal->DataRec.SnapshotSafe.none());

    Set(EQControl(Input0, 0, pSafe), 1);
    EXPECT_TRUE(Ch(Input0).DataRec.SnapshotSafe.none());
}

// A gate that notes the key routes it is asked to send.
class tKeyGate : public tModule {
public:
    using tModule::tModule;
    void SendKeyRoute(int32_t aRoute) override { Sends.push_back(aRoute); }
    std::vector<int32_t> Sends;
};

class tKeyGateFactory : public tModuleFactory {
public:
    std::string ChannelModuleTypes(uint8_t ChannelType) override {
        return ProcessingModuleFactory().ChannelModuleTypes(ChannelType);
    }
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        if (ID.Module == mtDynamics && ID.Band == 1) return std::make_unique<tKeyGate>(&Channel, ID);
        return ProcessingModuleFactory().CreateModule(Channel, ID);
    }
};

// The processing path words as the engine gets them.
class tPathRecorder : public moduletest::tRecordingEngine {
public:
    Msgs Paths;
    void SendMessage8(const tEngineHeader& H, const std::array<uint8_t, 8>& D) override {
        const auto b = H.IDbytes();
        std::vector<uint8_t> bytes(b.begin(), b.end());
        bytes.insert(bytes.end(), D.begin(), D.end());
        Paths.push_back(ToHex(bytes));
    }
};

// Puts the fixture's engine link back however the test ends.
struct tEngineSwap {
    tEngineSwap(tEngineServices& Test, tEngineServices& Fixture) : Back(Fixture) { tUpward<tEngineServices>::Register(&Test); }
    ~tEngineSwap() { tUpward<tEngineServices>::Register(&Back); }
    tEngineServices& Back;
};

tController* FirstWithParameter(const tModule& m, uint8_t Parameter) {
    for (tController* c : m)
        if (c->ID.Parameter == Parameter) return c;
    return nullptr;
}

TEST_F(EQModuleTest, OrderSwitchRebuildsThePathAndResendsUnusedKeys) {
    tKeyGateFactory gates;
    tUpward<tModuleFactory>::Register(&gates);
    FreeConsole();
    BuildConsole();
    tUpward<tModuleFactory>::Register(&ProcessingModuleFactory());
    tPathRecorder paths;
    tEngineSwap swap(paths, Engine);

    tChannel& ch = Ch(Input0);
    tEQModule& eq = EQ(Input0);
    auto* gate = dynamic_cast<tKeyGate*>(ch.FindModule(mtDynamics, 1));
    ASSERT_NE(gate, nullptr);
    tModule* insertB = ch.FindModule(mtInsert, 1);
    ASSERT_NE(insertB, nullptr);
    insertB->nSignals = 9;

    tController& order = EQControl(Input0, 0, pOrder);
    Set(order, 1);
    EXPECT_TRUE(eq.DynEQOrder());
    // Dynamics first; under the first insert's header (parameter 10, module 10). Insert A
    // sits at its own start position 4.
    EXPECT_EQ(paths.Paths, (Msgs{"00 00 0a 0a 00 00 00 00 48 12 31 03 f3 33 0f 41"}));
    EXPECT_TRUE(gate->Sends.empty());
    EXPECT_EQ(insertB->nSignals, 1);

    // EQ first again: a gate without key route is told so.
    paths.Paths.clear();
    Set(order, 0);
    EXPECT_FALSE(eq.DynEQOrder());
    ASSERT_EQ(paths.Paths.size(), 1u);
    EXPECT_NE(paths.Paths[0], "00 00 0a 0a 00 00 00 00 48 12 31 03 f3 33 0f 41");
    EXPECT_EQ(gate->Sends, (std::vector<int32_t>{0}));

    // A gate keyed from a route with its key on keeps its key.
    gate->Sends.clear();
    tController* keyRoute = FirstWithParameter(*gate, 22);
    tController* keyOn = FirstWithParameter(*gate, 55);
    ASSERT_NE(keyRoute, nullptr);
    ASSERT_NE(keyOn, nullptr);
    keyRoute->SetOutputValue(true, true, BitsSingle(0x01030000));
    keyOn->SetOutputValue(true, true, 1);
    Set(order, 1);
    Set(order, 0);
    EXPECT_TRUE(gate->Sends.empty());
    keyOn->SetOutputValue(true, true, 0);
    Set(order, 1);
    Set(order, 0);
    EXPECT_EQ(gate->Sends, (std::vector<int32_t>{0}));
}

TEST_F(EQModuleTest, OrderSwitchHasNoEffectOnNodalProcessors) {
    auto nodal = MakeChannel(ctNodal * 256);
    auto* eq = dynamic_cast<tEQModule*>(nodal->FindFirstModule(mtEQ));
    ASSERT_NE(eq, nullptr);
    Set(*nodal->FindController(mtEQ, 0, pOrder), 1);
    EXPECT_FALSE(eq->DynEQOrder());
}

TEST_F(EQModuleTest, ResendGoesThroughEveryControllerInListOrder) {
    tEQModule& eq = EQ(Input0);
    Preset(*eq.OnControl, 1);
    Preset(EQControl(Input0, 3, pOverUnder), 1);
    eq.ResendControllers();
    const Msgs sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "00 00 02 02 00 00 00 00 00 00 00 00");
    // Band 4's attack in over-under mode goes out under the release parameter.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "00 00 12 02 03 00 00 00 cd cc 4c 3d"), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "00 00 11 02 03 00 00 00 cd cc 4c 3d"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "00 00 04 02 00 00 00 00 01 00 00 00"), sent.end());
}

} // namespace

}  // namespace zx::test_EQModuleTest
