// Every controller of every Tamblor module type and the engine messages it sends (the chain of
// a mono input on Tamblor channel 0, addressed as engine channel 256), the meters' engine
// addresses, and the Tamblor modules of a console of every model firing their defaults.
#include <gtest/gtest.h>

#include "tests/ModelSliceSupport.h"
#include "tests/modules/VantleModulesTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_VantleModulesTest_Controllers {

namespace {

using namespace zx;
using namespace zx::vantletest;

// One step of a table-driven test: the controller at Band/Parameter is given Value, and Expected
// is the complete, ordered list of chain messages that must result. An empty list asserts that the
// change sends nothing. Band and Parameter are the module's own numbers; the engine's numbers
// inside the message can differ.
struct tRow {
    uint8_t Band, Parameter;
    float Value;
    Msgs Expected;
};

// Runs tables of controller changes against one console. The rows of a table share that console,
// so a row starts from the state its predecessors left, and reordering rows can change what is
// sent.
class VantleControllersTest : public VantleFixture {
protected:
    void SetUp() override {
        VantleFixture::SetUp();
        // Two modules keep the chain while either one's switch is tried.
        Set(PreAmp(Input0).OnControl, 1);
        Set(Gate(Input0).OnControl, 1);
        // The expected strings are fixed text that ends its header in 00 01, engine channel 256 in
        // little-endian order. Had the chain landed on another Tamblor channel, nearly all rows
        // would fail for that one reason, so the set-up stops here instead.
        ASSERT_EQ(PreAmp(Input0).VantleChannel, 0);
        // Throws away the messages that switching the two modules on has caused; otherwise the
        // first row would find them in its ChainSent.
        Sent();
    }
    // Takes the rows in order and collects the messages after each change, so a row is compared
    // with its own messages only. The comparison is an EXPECT: a failing row is reported and the
    // remaining rows still run.
    void Run(tModule& M, const std::vector<tRow>& Rows) {
        for (const tRow& r : Rows) {
            // The casts to int matter, because a uint8_t would be streamed as a character and not
            // as a number.
            SCOPED_TRACE(::testing::Message() << int(M.ID.Module) << ": " << int(r.Band) << "/" << int(r.Parameter)
                                              << " = " << r.Value);
            Set(C(M, r.Band, r.Parameter), r.Value);
            EXPECT_EQ(ChainSent(), r.Expected);
        }
    }
    // Puts a module in a mode before its table runs. A mode change also sends the mode and the
    // settings it resets, so those messages are let through and dropped here, leaving the rows to
    // see only their own.
    void SetMode(tController* Mode, float Value) {
        Set(Mode, Value);
        Settle();
        Sent();
    }
};

// Renders a header's ID bytes in the same spaced hex as the message strings, so that an address
// can be compared with the first eight bytes of a message.
std::string HeaderHex(const tEngineHeader& H) {
    const auto b = H.IDbytes();
    return ToHex(std::vector<uint8_t>(b.begin(), b.end()));
}

// The third byte of a message is the engine's parameter and the fourth its module. Controller 27
// set to 0.25 gives 1b, then the little-endian float 00 00 80 3e; controller 26 set to 22 gives
// 1a, then the integer 16 00 00 00. Whether a value travels as float or integer depends on the
// controller, so a new row must follow its parameter's form.
TEST_F(VantleControllersTest, PreAmp) {
    // The type change comes first because it resets the settings the later rows try: it is
    // expected to send the type and nine defaults, such as 0.5 for parameter 27 and -6 for
    // parameter 60. The position rows stand last, since they send routing messages in place of a
    // parameter.
    Run(PreAmp(Input0),
        {
            // A new type: the settings go back to their defaults, each one sent.
            {0, 59, 2,
             {"00 00 3b 16 00 00 00 01 02 00 00 00", "00 00 45 16 00 00 00 01 00 00 00 00",
              "00 00 1b 16 00 00 00 01 00 00 00 3f", "00 00 38 16 00 00 00 01 00 00 00 00",
              "00 00 37 16 00 00 00 01 00 00 00 00", "00 00 1a 16 00 00 00 01 0b 00 00 00",
              "00 00 39 16 00 00 00 01 00 00 00 00", "00 00 44 16 00 00 00 01 00 00 00 00",
              "00 00 05 16 00 00 00 01 00 00 00 00", "00 00 3c 16 00 00 00 01 00 00 c0 c0"}},
            // The in switch is the engine's parameter 28, inverted.
            {0, 2, 0, {"00 00 1c 16 00 00 00 01 01 00 00 00"}},
            {0, 2, 1, {"00 00 1c 16 00 00 00 01 00 00 00 00"}},
            {0, 69, 1, {"00 00 45 16 00 00 00 01 01 00 00 00"}},
            {0, 27, 0.25f, {"00 00 1b 16 00 00 00 01 00 00 80 3e"}},
            {0, 56, -9, {"00 00 38 16 00 00 00 01 00 00 10 c1"}},
            {0, 55, 1, {"00 00 37 16 00 00 00 01 01 00 00 00"}},
            {0, 26, 22, {"00 00 1a 16 00 00 00 01 16 00 00 00"}},
            {0, 57, 1, {"00 00 39 16 00 00 00 01 01 00 00 00"}},
            // Saturation is the engine's parameter 68.
            {0, 58, 1, {"00 00 44 16 00 00 00 01 01 00 00 00"}},
            {0, 5, 6, {"00 00 05 16 00 00 00 01 00 00 c0 40"}},
            {0, 60, 18, {"00 00 3c 16 00 00 00 01 00 00 90 41"}},
            {0, 60, -24, {"00 00 3c 16 00 00 00 01 00 00 c0 c1"}},
            {0, 241, 1, {"00 00 f1 16 00 00 00 01 01 00 00 00"}},
            {0, 241, 0, {"00 00 f1 16 00 00 00 01 00 00 00 00"}},
            // The position is not sent: it routes the chain (2 is the inserts' position).
            {0, 225, 2, {}},
            {0, 225, 0,
             {"00 00 00 0a 03 00 00 01 00 00 ce 0a 03 00 00 00", "00 00 00 0a 03 00 00 00 00 00 cb 0a 03 00 00 01"}},
            {0, 225, 3,
             {"00 00 00 0a 03 00 00 01 00 00 cb 0a 03 00 00 00", "00 00 00 0a 03 00 00 00 00 00 cb 0a 03 00 00 01"}},
        });
}

// The band byte is swapped and the switch is inverted. Band 0 switched to 1 is sent to engine band
// 01 with the value 0, and band 1 set to 100 goes to engine band 00 as 00 00 c8 42.
TEST_F(VantleControllersTest, Filters) {
    // The engine's filter addresses are the other way round.
    Run(Filters(Input0), {
                             {0, 3, 1, {"00 00 03 17 01 00 00 01 00 00 00 00"}},
                             {0, 5, 1000, {"00 00 05 17 01 00 00 01 00 00 7a 44"}},
                             {1, 3, 1, {"00 00 03 17 00 00 00 01 00 00 00 00"}},
                             {1, 5, 100, {"00 00 05 17 00 00 00 01 00 00 c8 42"}},
                             {0, 3, 0, {"00 00 03 17 01 00 00 01 01 00 00 00"}},
                             {1, 3, 0, {"00 00 03 17 00 00 00 01 01 00 00 00"}},
                         });
}

// Out-of-range gains are brought to the nearest limit and still sent: 20 on band 2 goes out as 18
// (00 00 90 41) and -30 on band 3 as -18 (00 00 90 c1).
TEST_F(VantleControllersTest, EQ) {
    // The curves are set back to 1 before the quality factors are tried. With band 0 still on
    // curve 4, its factor of 2 would be held at 0.85 and the row would fail. The middle bands take
    // curve 9 before any row has moved their gain, so the curve message is expected alone; after a
    // gain of 6 the same change sends a zero gain first.
    Run(EQ(Input0), {
                        {0, 2, 1, {"00 00 02 18 00 00 00 01 00 00 00 00"}},
                        {0, 2, 0, {"00 00 02 18 00 00 00 01 01 00 00 00"}},
                        {0, 244, 1, {"00 00 f4 18 00 00 00 01 01 00 00 00"}},
                        {0, 244, 0, {"00 00 f4 18 00 00 00 01 00 00 00 00"}},
                        {0, 4, 4, {"00 00 04 18 00 00 00 01 04 00 00 00"}},
                        {1, 4, 9, {"00 00 04 18 01 00 00 01 09 00 00 00"}},
                        {2, 4, 9, {"00 00 04 18 02 00 00 01 09 00 00 00"}},
                        {3, 4, 3, {"00 00 04 18 03 00 00 01 03 00 00 00"}},
                        {0, 4, 1, {"00 00 04 18 00 00 00 01 01 00 00 00"}},
                        {1, 4, 1, {"00 00 04 18 01 00 00 01 01 00 00 00"}},
                        {2, 4, 1, {"00 00 04 18 02 00 00 01 01 00 00 00"}},
                        {3, 4, 1, {"00 00 04 18 03 00 00 01 01 00 00 00"}},
                        {0, 5, 1000, {"00 00 05 18 00 00 00 01 00 00 7a 44"}},
                        {1, 5, 100, {"00 00 05 18 01 00 00 01 00 00 c8 42"}},
                        {2, 5, 400, {"00 00 05 18 02 00 00 01 00 00 c8 43"}},
                        {3, 5, 30, {"00 00 05 18 03 00 00 01 00 00 f0 41"}},
                        {0, 6, 2, {"00 00 06 18 00 00 00 01 00 00 00 40"}},
                        {1, 6, 0.5f, {"00 00 06 18 01 00 00 01 00 00 00 3f"}},
                        {2, 6, 4, {"00 00 06 18 02 00 00 01 00 00 80 40"}},
                        {3, 6, 1.5f, {"00 00 06 18 03 00 00 01 00 00 c0 3f"}},
                        // The gain in dB, within -18..+18.
                        {0, 7, 6, {"00 00 07 18 00 00 00 01 00 00 c0 40"}},
                        {1, 7, -18, {"00 00 07 18 01 00 00 01 00 00 90 c1"}},
                        {2, 7, 20, {"00 00 07 18 02 00 00 01 00 00 90 41"}},
                        {3, 7, -30, {"00 00 07 18 03 00 00 01 00 00 90 c1"}},
                    });
}

// No mode is set, so the rows meet the mode the module starts in. The empty rows are parameters
// that only other modes take: 72, 73 and 76 belong to the opto mode, 65, 74 and 77 to the limiter
// mode, 80 to 82 to the LA mode. Parameter 83 is sent in none of the modes tested here.
TEST_F(VantleControllersTest, CompressorInItsFirstMode) {
    // RMS and the mode share the engine's parameter 11: the row for controller 70 sends 0b with
    // the value 1, and a change to mode 3 sends 0b with the value 3. Controller 75 is inverted
    // like the in switch, so 1 is sent as 0.
    Run(Comp(Input0),
        {
            // The in switch is the engine's band state (24), inverted.
            {0, 2, 1, {"00 00 18 19 00 00 00 01 00 00 00 00"}},
            {0, 2, 0, {"00 00 18 19 00 00 00 01 01 00 00 00"}},
            {0, 71, 0.5f, {"00 00 47 19 00 00 00 01 00 00 00 3f"}},
            // A mono input does not link: the link goes back off, sent to both dynamics.
            {0, 63, 1, {"00 00 3f 19 00 00 00 01 00 00 00 00", "00 00 3f 1a 00 00 00 01 00 00 00 00"}},
            {0, 75, 1, {"00 00 4b 19 00 00 00 01 00 00 00 00"}},
            {0, 14, -40, {"00 00 0e 19 00 00 00 01 00 00 20 c2"}},
            {0, 15, 0, {"00 00 0f 19 00 00 00 01 00 00 00 00"}},
            {0, 17, 0.05f, {"00 00 11 19 00 00 00 01 cd cc 4c 3d"}},
            {0, 18, 2, {"00 00 12 19 00 00 00 01 00 00 00 40"}},
            {0, 16, 10, {"00 00 10 19 00 00 00 01 00 00 20 41"}},
            {0, 9, 6, {"00 00 09 19 00 00 00 01 00 00 c0 40"}},
            // RMS is the engine's parameter 11.
            {0, 70, 1, {"00 00 0b 19 00 00 00 01 01 00 00 00"}},
            {0, 23, 1, {"00 00 17 19 00 00 00 01 01 00 00 00"}},
            {0, 72, 1, {}},
            {0, 73, 1, {}},
            {0, 76, 2, {}},
            // The filter frequencies' addresses are the other way round.
            {1, 5, 1000, {"00 00 05 19 00 00 00 01 00 00 7a 44"}},
            {0, 5, 1000, {"00 00 05 19 01 00 00 01 00 00 7a 44"}},
            // The filter-in switch, inverted, to both filters.
            {0, 3, 1, {"00 00 03 19 00 00 00 01 00 00 00 00", "00 00 03 19 01 00 00 01 00 00 00 00"}},
            {0, 3, 0, {"00 00 03 19 00 00 00 01 01 00 00 00", "00 00 03 19 01 00 00 01 01 00 00 00"}},
            {0, 245, 1, {"00 00 f5 19 00 00 00 01 01 00 00 00"}},
            {0, 65, -10, {}},
            {0, 74, 2, {}},
            // The side-chain switch is the engine's parameter 22.
            {0, 55, 1, {"00 00 16 19 00 00 00 01 01 00 00 00"}},
            {0, 77, 6, {}},
            {0, 80, 1, {}},
            {0, 81, 50, {}},
            {0, 82, 50, {}},
            {0, 83, 10, {}},
        });
}

TEST_F(VantleControllersTest, CompressorInTheOptoMode) {
    tVantleCompressorModule& c = Comp(Input0);
    // The mode must be in place before the rows run, because it decides both which parameters are
    // sent and the range their values are held to.
    SetMode(c.ModeControl, 5);
    // Two controllers end in the engine's parameter 16. The ratio itself is clamped, so 50 is sent
    // as 10 and 1 as 1.2; the ratio switch sends no parameter 76 here, but the ratio its position
    // selects, so position 2 gives 2, position 9 gives 10 and position 0 gives 1.2.
    Run(c, {
               // The ratio within the opto range 1.2 .. 10.
               {0, 16, 50, {"00 00 10 19 00 00 00 01 00 00 20 41"}},
               {0, 16, 1, {"00 00 10 19 00 00 00 01 9a 99 99 3f"}},
               // The ratio switch sets the ratio from its table.
               {0, 76, 2, {"00 00 10 19 00 00 00 01 00 00 00 40"}},
               {0, 76, 9, {"00 00 10 19 00 00 00 01 00 00 20 41"}},
               {0, 76, 0, {"00 00 10 19 00 00 00 01 9a 99 99 3f"}},
               {0, 72, 1, {"00 00 48 19 00 00 00 01 01 00 00 00"}},
               {0, 73, 1, {"00 00 49 19 00 00 00 01 01 00 00 00"}},
               {0, 70, 1, {}},
               {0, 55, 1, {"00 00 16 19 00 00 00 01 01 00 00 00"}},
           });
}

// The limiter gain, controller 77, takes over the address that controller 9 uses in other modes.
// Controller 9 therefore has to stay silent here, or the two would overwrite each other in the
// engine.
TEST_F(VantleControllersTest, CompressorInTheLimiterMode) {
    tVantleCompressorModule& c = Comp(Input0);
    SetMode(c.ModeControl, 4);
    // The last row's 0.001 lies inside this mode's own attack range of 0.00035 to 0.005, so it is
    // sent unaltered.
    Run(c, {
               {0, 65, -10, {"00 00 41 19 00 00 00 01 00 00 20 c1"}},
               {0, 74, 2, {"00 00 4a 19 00 00 00 01 02 00 00 00"}},
               // The limiter gain is the engine's parameter 9.
               {0, 77, 6, {"00 00 09 19 00 00 00 01 00 00 c0 40"}},
               {0, 9, 6, {}},
               {0, 55, 0, {}},
               {0, 17, 0.001f, {"00 00 11 19 00 00 00 01 6f 12 83 3a"}},
           });
}

// This mode has three controllers of its own, 80 to 82, and 14, 16, 17 and 9 send nothing. The
// values of 81 and 82 travel as integers, so 50 is 32 00 00 00 and not a float.
TEST_F(VantleControllersTest, CompressorInTheLAMode) {
    tVantleCompressorModule& c = Comp(Input0);
    SetMode(c.ModeControl, 8);
    Run(c, {
               {0, 80, 1, {"00 00 50 19 00 00 00 01 01 00 00 00"}},
               {0, 81, 50, {"00 00 51 19 00 00 00 01 32 00 00 00"}},
               {0, 82, 60, {"00 00 52 19 00 00 00 01 3c 00 00 00"}},
               {0, 14, -30, {}},
               {0, 16, 4, {}},
               {0, 17, 0.05f, {}},
               {0, 9, 6, {}},
               {0, 83, 10, {}},
               {0, 55, 1, {"00 00 16 19 00 00 00 01 01 00 00 00"}},
           });
}

// Two different things carry the number 22. Controller 22 is the key's source and goes out as the
// engine's parameter 0, followed by an eight-byte source address in place of a four-byte value;
// the engine's parameter 22 (16 in hex) is the key switch, controller 55. Clearing the key sends
// an address of zeros.
TEST_F(VantleControllersTest, GateInTheGateMode) {
    Run(Gate(Input0),
        {
            {0, 2, 0, {"00 00 18 1a 00 00 00 01 01 00 00 00"}},
            {0, 2, 1, {"00 00 18 1a 00 00 00 01 00 00 00 00"}},
            {0, 14, -40, {"00 00 0e 1a 00 00 00 01 00 00 20 c2"}},
            {0, 17, 0.05f, {"00 00 11 1a 00 00 00 01 cd cc 4c 3d"}},
            {0, 18, 2, {"00 00 12 1a 00 00 00 01 00 00 00 40"}},
            {0, 19, 1, {"00 00 13 1a 00 00 00 01 00 00 80 3f"}},
            {0, 10, 60, {"00 00 0a 1a 00 00 00 01 00 00 70 42"}},
            {1, 5, 1000, {"00 00 05 1a 00 00 00 01 00 00 7a 44"}},
            {0, 5, 1000, {"00 00 05 1a 01 00 00 01 00 00 7a 44"}},
            {0, 3, 1, {"00 00 03 1a 00 00 00 01 00 00 00 00", "00 00 03 1a 01 00 00 01 00 00 00 00"}},
            {0, 76, 2, {}},
            // The key of another input comes from that input's Tamblor insertion point.
            {0, 22, RouteValue(Input1), {"00 00 00 1a 00 00 00 01 00 00 cb 0a 03 00 01 00"}},
            {0, 22, 0, {"00 00 00 1a 00 00 00 01 00 00 00 00 00 00 00 00"}},
            // The key switch is the engine's parameter 22.
            {0, 55, 1, {"00 00 16 1a 00 00 00 01 01 00 00 00"}},
            {0, 23, 1, {"00 00 17 1a 00 00 00 01 01 00 00 00"}},
        });
}

// Controller 76 is silent in the gate mode and sent here, as an integer, while 17, 18 and 19 are
// the reverse. The range row uses 30 because this mode's range ends at 40, below the 60 that the
// gate mode's table sends.
TEST_F(VantleControllersTest, GateInTheMSEMode) {
    tVantleGateModule& g = Gate(Input0);
    SetMode(g.GateModeControl, 2);
    Run(g, {
               // No times in the MSE mode, its release instead.
               {0, 17, 0.05f, {}},
               {0, 18, 2, {}},
               {0, 19, 1, {}},
               {0, 76, 3, {"00 00 4c 1a 00 00 00 01 03 00 00 00"}},
               {0, 10, 30, {"00 00 0a 1a 00 00 00 01 00 00 f0 41"}},
           });
}

// Meters are checked by reading the address stored in the controller, since no message shows it.
// Module types and engine modules are numbered four apart: type 26 has 16 in hex, which is 22, and
// type 30 has 1a, which is 26. The engine's 26 is thus not the module type 26.
TEST_F(VantleControllersTest, MetersTakeTheirAddressesAtTheTamblorChannel) {
    struct tMeter {
        uint8_t Type, Parameter;
        const char* AudioID;
    };
    const tMeter meters[] = {
        {26, 48, "00 00 c8 16 00 00 00 01"}, {26, 52, "00 00 00 00 00 00 00 00"},
        {26, 64, "00 00 ce 16 00 00 00 01"}, {26, 68, "00 00 00 00 00 00 00 00"},
        {29, 48, "00 00 c8 19 00 00 00 01"}, {29, 52, "00 00 00 00 00 00 00 00"},
        {29, 12, "00 00 d0 19 00 00 00 01"}, {30, 13, "00 00 d1 1a 00 00 00 01"},
        {30, 48, "00 00 c8 1a 00 00 00 01"}, {30, 52, "00 00 00 00 00 00 00 00"},
    };
    int32_t count = 0;
    // Counts the controllers of data type 3 over the five Tamblor module types of the input,
    // including those that have no entry in the table.
    for (uint8_t type = 26; type <= 30; ++type)
        for (tController* c : Module(Input0, type)) count += c->Lib->DataType == 3;
    // Ties the table to the modules: a meter added without an entry here makes the counts differ,
    // where the loop below would pass over it unnoticed.
    EXPECT_EQ(count, static_cast<int32_t>(std::size(meters)));
    for (const tMeter& m : meters)
        EXPECT_EQ(HeaderHex(C(Module(Input0, m.Type), 0, m.Parameter)->AudioID), m.AudioID)
            << int(m.Type) << "/" << int(m.Parameter);
}

// ==== Every console model ====

class VantleEveryModel : public VantleFixture, public ::testing::WithParamInterface<uint8_t> {};

// Works in two passes over a console of the given model. The first fires the controllers at their
// defaults, the second switches the chains on and off, and the closing checks ask that nothing was
// warned about or shown and that no Tamblor channel stayed taken.
TEST_P(VantleEveryModel, EveryControllerFiresItsDefault) {
    // The fixture's own console goes first, so that the model's console is built in its place.
    FreeConsole();
    tConsole& console = BuildModelConsole(GetParam(), false);
    SetVantleChannelsAvailable(VantleChannelLimit(GetParam()));
    // Forgets what building the console may have shown, so the check at the end covers only the
    // two passes.
    Shown.clear();
    int32_t modules = 0;
    for (tGroup* g : console)
        for (tChannel* ch : *g)
            for (tModule* m : *ch) {
                // Selects by a range of module numbers, which relies on the Tamblor types lying
                // next to each other from the pre-amp to the second dynamics.
                if (m->ID.Module < mtTamblorPreAmp || m->ID.Module > mtTamblorDyn2) continue;
                SCOPED_TRACE(::testing::Message() << "channel " << ch->DataRec.ID << " module " << int(m->ID.Module));
                // A module with a Tamblor number but another class would be skipped silently by
                // the dynamic_cast of the second pass, so it ends the test here.
                ASSERT_NE(dynamic_cast<tVantleModule*>(m), nullptr);
                ++modules;
                m->ResendControllers();
                for (tController* c : *m) {
                    // The default is stored directly and the module's output handling is then
                    // called by hand, so the handler runs for the controller without going through
                    // Set.
                    c->SetOutputValue(true, true, c->DefaultValue);
                    m->ProcessOutput(*c);
                }
            }
    Settle();
    // Every chain switched on and off again gives its run back.
    for (tGroup* g : console)
        for (tChannel* ch : *g)
            if (auto* p = dynamic_cast<tVantleModule*>(ch->FindModule(mtTamblorPreAmp, 0))) {
                SCOPED_TRACE(::testing::Message() << "channel " << ch->DataRec.ID);
                Set(p->OnControl, 1);
                EXPECT_GE(p->VantleChannel, 0);
                // Switching the pre-amp off frees the run only if no other module of the chain is
                // still on, so the -1 expected next also shows that the defaults left the others
                // off. The run is given back before the next chain asks for one.
                Set(p->OnControl, 0);
                EXPECT_EQ(p->VantleChannel, -1);
            }
    Settle();
    // Requires modules exactly where the processing is enabled. Without this, a console built
    // without Tamblor modules would pass having tested nothing.
    EXPECT_EQ(modules > 0, VantleProcessingEnabled());
    EXPECT_EQ(VantleChannelAllocator().ChannelsAvailable, VantleChannelLimit(GetParam()));
    EXPECT_TRUE(Warnings.empty());
    EXPECT_TRUE(Shown.empty());
}

// Makes a separate test for each model type in the list; GetParam returns that type.
INSTANTIATE_TEST_SUITE_P(Vantle, VantleEveryModel, ::testing::ValuesIn(testsupport::ModelTypesUnderTest()));

}  // namespace

}  // namespace zx::test_VantleModulesTest_Controllers
