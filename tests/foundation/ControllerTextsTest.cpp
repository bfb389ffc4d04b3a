// Value texts, switch texts, names, valid values and colours of controllers.
#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/upward/EffectCallsDouble.h"
#include "tests/upward/FormCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ControllerTextsTest {

namespace {

// The cast is needed because 131 does not fit a signed char, and the count constructor makes a
// string of exactly one character. Expected texts append it where a switch shows its mark, which
// for parameter 223 is the value 0, not 1.
const std::string Mark(1, static_cast<char>(131));

// Values of controllers are floats, while a route is a 32-bit integer whose bits must arrive
// unchanged, so it is reinterpreted and not converted. The upper 16 bits hold the channel ID:
// 0x010B0000 is channel 0x10B.
float RouteValue(int32_t Route) { return std::bit_cast<float>(Route); }

// Offers two kinds of subject. Free and FreeModule make controllers and modules outside any
// channel, which is enough where the text depends on IDs and values. Tests that need channels,
// titles or routes call Build first and then reach controllers through Ctl.
class ControllerTextsTest : public moduletest::ModuleFixture {
protected:
    // The base set-up goes first, then the definitions double is pointed at Defs. The lookup
    // passes 0 for the variant, so a module made with any variant gets the definition registered
    // under 0.
    void SetUp() override {
        ModuleFixture::SetUp();
        // One definition per module type, whatever the variant.
        DefinitionsDouble->OnModuleTypeDefinition = [this](uint8_t t, uint8_t) { return Defs.Find(t, 0); };
        DefineModules();
        // The starting console type for each test. GetValidValues depends on it for the EQ band
        // types, so the table of that test sets its own type for every row.
        Session().ConsoleType = 14;
    }
    // The loose controllers and modules go first, while the unit state and the definitions they
    // were made from still stand. Only then are the units reset and the base fixture taken down.
    void TearDown() override {
        Loose.clear();
        Standalone.clear();
        ResetAllUnits();
        ModuleFixture::TearDown();
    }

    // Returns a reference to the entry held in Defs, so its address can be put straight into a
    // module's list. Data types as used here: 0 for switches and counted choices, 1 for floats, 2
    // for routes, 3 for meters, 4 for texts.
    tControllerLibrary& Def(uint8_t Parameter, uint8_t Band, uint8_t DataType, const char* Name) {
        tControllerLibrary& c = Defs.Controller(Parameter, Band, DataType);
        c.Name = Name;
        return c;
    }

    // Registers only the parameters that the tests look up through a module or a channel. A test
    // that calls FindController for another one has to define it here or, as the external module
    // test does, in its own body before the module is made.
    void DefineModules() {
        Defs.Module(1, 0, {&Def(0, 0, 2, "source route"), &Def(2, 0, 0, "in/out order")});
        Defs.Module(2, 0, {&Def(8, 0, 1, "send level")}).Name = "Aux Send";
        Defs.Module(3, 0, {&Def(10, 0, 0, "group routing"), &Def(222, 0, 0, "group select")});
        Defs.Module(5, 0, {&Def(14, 0, 1, "comp thresh")}).Name = "Dyn 1";
        Defs.Module(8, 0, {&Def(2, 0, 1, "insert gain"), &Def(254, 0, 2, "return route")});
        std::vector<tControllerLibrary*> fader;
        // Parameters that share data type 0 and a dummy name, since the tests read their texts and
        // not their names. Among them, 3 and 228 are the two solo buttons, 11 the choice of solo
        // buss, and 27 and 253 show titles and status.
        for (uint8_t p : {3, 5, 11, 23, 27, 223, 228, 238, 240, 253}) fader.push_back(&Def(p, 0, 0, "switch"));
        fader.push_back(&Def(4, 0, 1, "CGs A (1-24)"));
        fader.push_back(&Def(255, 0, 4, "name"));
        Defs.Module(12, 0, fader);
        Defs.Module(14, 0, {&Def(254, 0, 2, "output route")});
        Defs.Module(
            21, 0, {&Def(128, 0, 0, "program"), &Def(3, 0, 1, "depth"), &Def(12, 0, 1, "rate"), &Def(17, 0, 1, "mix")});
        // Parameter 4 decides between AFL and PFL on the solo buttons of the channels, and
        // parameter 6 turns the buttons of input channels into SIP.
        Defs.Module(23, 0,
                    {&Def(4, 0, 0, "solo afl"), &Def(6, 0, 0, "solo in-place"), &Def(19, 0, 2, "ovra solo buss")});
        Defs.Module(31, 0, {&Def(7, 2, 1, "cargo gain 3")});
        // The band is the index of the destination, so parameter 230 in band 1 is the second
        // group. The entry for aux 8 exists although Build makes two auxes, which lets a test
        // switch on a destination without a channel.
        Defs.Module(33, 0,
                    {&Def(10, 0, 0, "talk trims"), &Def(229, 0, 0, "to matrix 1"), &Def(229, 1, 0, "to matrix 2"),
                     &Def(230, 1, 0, "to group 2"), &Def(234, 0, 0, "to aux 1"), &Def(234, 7, 0, "to aux 8")});

        // Every byte is the module type of one module that a channel of this kind receives. Inputs
        // get 1, 5, 8, 12, 14 and 3, so Ctl works on an input for these types only, and on an aux
        // output only for type 12.
        Factory.Types[ctInputs] = "\x01\x05\x08\x0c\x0e\x03";
        Factory.Types[ctAuxOutputs] = "\x0c";
        Factory.Types[ctSolo] = "\x17";
        Factory.Types[ctFX] = "\x15";
        Factory.Types[ctCargoRack] = "\x1f";
    }

    // 12 mono inputs, 2 auxes, 2 groups, 3 control groups, 2 matrix outputs; titles cleared.
    tConsole& Build() {
        // The counts here must agree with the strings given to the console below: 12 bytes for the
        // inputs and two bytes each for auxes and groups.
        const tConsoleRec r = ::testsupport::ConsoleRecOf(
            {.Inputs = {12}, .Auxes = {2}, .Groups = {2}, .ControlGroups = 3, .MatrixOutputs = 2});
        // The global record is set before the console is constructed, so that both describe the
        // same layout.
        ConsoleMapGlobals().ConsoleRec = r;
        Session().Console =
            std::make_unique<tConsole>(r, std::vector<uint16_t>{}, std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                       std::vector<uint16_t>{}, std::string(12, '\x01'), "\x01\x01", "\x01\x01", "");
        // A borrowed pointer: the session owns the console. It is null until Build has run, so Ch,
        // Ctl and Title must not be used before that.
        Con = Session().Console.get();
        // Without a title a channel shows its prefix and number, such as Ch12. Clearing the titles
        // makes the expected texts depend only on what a test sets itself.
        for (uint8_t t : {ctInputs, ctAuxOutputs, ctGroupOutputs, ctControlGroups, ctMatrixOutputs})
            if (tGroup* g = Con->FindGroup(t))
                for (tChannel* ch : *g) ch->DataRec.Title = "";
        return *Con;
    }
    // The high byte of an ID is the channel type and the low byte a zero-based index, so 0x10B is
    // the twelfth input. A missing channel throws, which fails the test with the ID in the message
    // instead of dereferencing null.
    tChannel& Ch(uint16_t ID) {
        tChannel* c = Con->FindChannelID(ID);
        if (!c) throw std::runtime_error("missing channel " + std::to_string(ID));
        return *c;
    }
    // Mind the argument order: module, band, parameter. Free takes module, parameter, band, and
    // FindController of a module takes band, parameter. All are small integers, so the compiler
    // does not notice a swap.
    tController& Ctl(uint16_t ChannelID, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        tController* c = Ch(ChannelID).FindController(Module, Band, Parameter);
        if (!c) throw std::runtime_error("missing controller");
        return *c;
    }
    void Title(uint16_t ChannelID, const std::string& Text) { Ch(ChannelID).DataRec.Title = Text; }

    // A controller of module type M outside any module, from a definition of its own.
    tController& Free(uint8_t M, uint8_t P, uint8_t B = 0, uint8_t DataType = 0, const char* Name = "") {
        // The controller is built without a module, so nothing fills in its ID and the three
        // fields are written by hand. The vector holds pointers, so references returned earlier
        // stay valid when it grows.
        tControllerLibrary& lib = Def(P, B, DataType, Name);
        Loose.push_back(std::make_unique<tController>(nullptr, &lib));
        tController& c = *Loose.back();
        c.ID.Module = M;
        c.ID.Band = B;
        c.ID.Parameter = P;
        return c;
    }
    // A module of the type outside any channel, made from the registered definition.
    tModule& FreeModule(uint8_t M, uint8_t Band = 0) {
        // Passes no channel, but the controllers found in this module do have a module behind
        // them, unlike those from Free. Texts that ask the module or its neighbouring controllers
        // need this form.
        Standalone.push_back(std::make_unique<tModule>(nullptr, MakeControlID(0, 0, Band, M, 0)));
        return *Standalone.back();
    }

    // The value to show is passed in and need not equal the controller's OutputValue. Texts built
    // from channel data, such as title lists, are therefore requested with 0.
    static std::string Text(const tController& C, float Value, bool WithUnits = false) {
        return GetStringValue(C, WithUnits, Value).str();
    }

    tConsole* Con = nullptr;
    // Owns the controllers made by Free until TearDown, so a test can keep plain references to
    // them.
    std::vector<std::unique_ptr<tController>> Loose;
    std::vector<std::unique_ptr<tModule>> Standalone;
};

// ---- Value texts ----

TEST_F(ControllerTextsTest, SpecialValueTextsByModuleAndParameter) {
    // The value is a float even for named choices because that is what a controller carries. Rows
    // may therefore use fractions to pin the rounding: 1.4 selects entry 1, "out".
    struct Case {
        uint8_t M, P, B;
        float Value;
        const char* Expected;
    };
    // Besides the names, the rows pin the edges. Whole-number texts round halves to even, so 2.5
    // gives "2" and 7.6 gives "8". A gap inside a table gives an empty text, as for EQ type 7,
    // while 12 and -2 lie outside it and appear as numbers. Where -1 means "toggle", it has its
    // own row. Membership value 0x800005 has bits 0, 2 and 23 set and reads "1,3,24"; band 1 adds
    // 24, so bits 0 and 1 read "25,26".
    const Case cases[] = {
        {0x01, 0x02, 0, 0, "in"},
        {0x01, 0x02, 0, 3, "out/in"},
        {0x01, 0x02, 0, 1.4f, "out"},
        {0x01, 0x02, 0, 4, ""},
        {0x0B, 0x02, 0, 2, "in/out"},
        {0x01, 0x11, 0, 7.6f, "8"},
        {0x0B, 0x11, 0, 2.5f, "2"},
        {0x01, 0x11, 0, -3, "-3"},
        {0x01, 0x86, 0, 3.14159f, "3.1"},
        {0x08, 0x86, 0, -12.26f, "-12.3"},
        {0x11, 0x86, 0, 0.04f, "0.0"},
        {0x02, 0x04, 0, 5, "pre-proc"},
        {0x08, 0xE1, 0, 3, "mid-EQ/Dyn"},
        {0x0E, 0x3E, 0, 1, "pre-F"},
        {0x1A, 0xE1, 0, 4, "pre-EQ/Dyn"},
        {0x02, 0x04, 0, 2, "pre-M"},
        {0x02, 0x04, 0, 6, ""},
        {0x04, 0x04, 0, 0, "lopass"},
        {0x04, 0x04, 1, 4, "hishelf"},
        {0x04, 0x04, 0, 7, ""},
        {0x04, 0x04, 0, 9, "allpass"},
        {0x04, 0x04, 0, -1, "toggle"},
        {0x04, 0x04, 0, 12, "12"},
        {0x04, 0x04, 0, -2, "-2"},
        {0x05, 0x0B, 3, 3, "mse"},
        {0x05, 0x0B, 3, -1, "toggle"},
        {0x05, 0x0B, 3, 4, ""},
        {0x05, 0x0F, 0, 1, "med"},
        {0x05, 0x3A, 0, 2, "desser"},
        {0x0B, 0x38, 0, 2, "noise"},
        {0x0C, 0x0B, 0, 2, "1+2"},
        {0x0C, 0x11, 0, 0, "off"},
        {0x0C, 0x11, 0, 3, "1+2"},
        {0x0C, 0x10, 0, -1, "toggle"},
        {0x0C, 0x10, 0, 3, "on"},
        {0x0C, 0x10, 0, 2, "off"},
        {0x0C, 0x10, 0, -3, "on"},
        {0x10, 0x19, 0, 1, "vca"},
        {0x10, 0x19, 0, 2, "mute only"},
        {0x15, 0x56, 0, 1, "x 0.25"},
        {0x15, 0x56, 0, 6, "x 4"},
        {0x15, 0x56, 0, 7, ""},
        {0x17, 0x02, 0, 5, ""},
        {0x17, 0x02, 0, 6, "5.1"},
        {0x1A, 0x37, 0, -1, "toggle"},
        {0x1A, 0x39, 0, 2, "odd"},
        {0x1A, 0x3B, 0, 0, "amp model"},
        {0x1A, 0x45, 0, 5, "hi distortion"},
        {0x1D, 0x0B, 0, 8, "LA"},
        {0x1D, 0x0B, 0, 2, ""},
        {0x1D, 0x0F, 0, 1, "hard"},
        {0x1D, 0x46, 0, 0, "rms"},
        {0x1D, 0x48, 0, 1, "medium"},
        {0x1D, 0x49, 0, 0, "slow"},
        {0x1E, 0x4C, 0, 2, "fast"},
        {0x1D, 0x4A, 0, 3, "12"},
        {0x1D, 0x4C, 0, 0, "1.2"},
        {0x1D, 0x4C, 0, 2, "2.0"},
        {0x1D, 0x4C, 0, 6, "10.0"},
        {0x1D, 0x4C, 0, 7, ""},
        {0x1D, 0x50, 0, 1, "limit"},
        {0x1E, 0x0B, 0, 2, "mse"},
        // Control-group membership bits: numbers of the band's 24 groups.
        {0x0C, 0x04, 0, BitsSingle(0x800005), "1,3,24"},
        {0x0C, 0x04, 1, BitsSingle(0x3), "25,26"},
        {0x0C, 0x04, 0, 0, ""},
    };
    // Every row gets a fresh controller, so no state passes from one to the next. Text returns a
    // std::string, so the comparison with the char pointer is by content.
    for (const Case& k : cases) {
        tController& c = Free(k.M, k.P, k.B);
        EXPECT_EQ(Text(c, k.Value), k.Expected) << std::hex << (k.M * 256 + k.P) << " value " << k.Value;
    }
}

// The fallback depends on the data type. A switch value is rounded first, so 0.4 becomes 0 and
// reads "off", and a value beyond 1 appears as its number. A float is left-aligned in three
// places, which explains the trailing space in "12 ".
TEST_F(ControllerTextsTest, ControllersWithoutSpecialTextTakeTheGenericText) {
    EXPECT_EQ(Text(Free(0x0C, 5, 0, 0), 1), "on");
    EXPECT_EQ(Text(Free(0x0C, 5, 0, 0), 0.4f), "off");
    // A float without seed: "%-3.0f".
    EXPECT_EQ(Text(Free(0x09, 1, 0, 1), 12.345f), "12 ");
    // The named-value tables are not consulted for a neighbouring parameter.
    EXPECT_EQ(Text(Free(0x01, 0x03, 0, 0), 2), "2");
    // Meters and texts have none.
    EXPECT_EQ(Text(Free(0x0C, 48, 0, 3), 1), "");
}

// Two conditions must hold together: the theatre flag and bit 0x20 of LCDoptions. The first two
// settings in the loop each lack one of them and must still show seconds with five decimals.
TEST_F(ControllerTextsTest, DelayInMillisecondsOnlyWithTheatreFlagAndLCDOption) {
    for (uint8_t m : {0x06, 0x09, 0x17})
        for (uint8_t p : {0x08, 0x18}) {
            // Parameter 0x18 is tested for module 9 alone, which leaves four combinations: 6/8,
            // 9/8, 9/24 and 23/8.
            if (p == 0x18 && m != 0x09) continue;
            tController& c = Free(m, p, 0, 1);
            // Module times 256 plus parameter, in decimal, identifies the failing combination:
            // module 9 with parameter 8 prints 2312.
            const std::string w = std::to_string(m * 256 + p);
            ConsoleMapGlobals().TheatreFlag = false;
            ConsoleMapGlobals().ConsoleRec.LCDoptions = 0x20;
            EXPECT_EQ(Text(c, 0.0125f), "0.01250") << w;
            ConsoleMapGlobals().TheatreFlag = true;
            ConsoleMapGlobals().ConsoleRec.LCDoptions = 0x04;
            EXPECT_EQ(Text(c, 0.0125f), "0.01250") << w;
            // 0x24 keeps the bit 0x04 of the previous setting and adds 0x20, so the change to
            // milliseconds comes from 0x20. Then 1.3 seconds become 1300.
            ConsoleMapGlobals().ConsoleRec.LCDoptions = 0x24;
            // 12.5 milliseconds round to the even neighbour.
            EXPECT_EQ(Text(c, 0.0125f), "12") << w;
            EXPECT_EQ(Text(c, 1.3f), "1300") << w;
            EXPECT_EQ(Text(c, 0), "0") << w;
        }
    // LCDoptions still holds 0x24 here, so clearing the flag alone must bring back the seconds.
    ConsoleMapGlobals().TheatreFlag = false;
    EXPECT_EQ(Text(Free(0x09, 0x08, 0, 1), 1.3f), "1.30000");
}

TEST_F(ControllerTextsTest, ModuleTypeFormatsAndUnits) {
    // Dynamics and branded dynamics times: "%7.5f", never with a unit.
    EXPECT_EQ(Text(Free(5, 17, 3, 1), 0.002f, true), "0.00200");
    EXPECT_EQ(Text(Free(4, 19, 0, 1), 1.5f), "1.50000");
    EXPECT_EQ(Text(Free(29, 18, 0, 1), 12.3456789f), "12.34568");
    EXPECT_EQ(Text(Free(30, 17, 0, 1), -0.5f), "-0.50000");
    // Parameter 21 of the same module is not one of the times, so 0.002 falls to the generic text:
    // rounded to 0 and padded to three places.
    EXPECT_EQ(Text(Free(5, 21, 0, 1), 0.002f), "0  ");

    // Insert rack: time, frequency and level texts, the unit only when asked for.
    struct Case {
        // The parameter selects the kind of text. 17 and 18 are times, 5 is a frequency, and 14,
        // 7, 10 and 60 are levels with one or two decimals.
        uint8_t P;
        float Value;
        const char* Plain;
        const char* WithUnits;
    };
    // Times and frequencies choose their unit by size and show three significant digits: 0.0005
    // becomes 500 uS, 0.0158 becomes 15.8 mS and 1500 becomes 1.50 kHz. The number is scaled the
    // same way when the unit is left out.
    for (const Case& k :
         {Case{17, 0.0005f, "500", "500 uS"}, Case{18, 2.0f, "2.00", "2.00 S"}, Case{17, 0.0158f, "15.8", "15.8 mS"},
          Case{5, 1500.0f, "1.50", "1.50 kHz"}, Case{5, 63.0f, "63.0", "63.0 Hz"},
          Case{14, -20.0f, "-20.0", "-20.0 dB"}, Case{7, 3.5f, "3.50", "3.50 dB"},
          Case{10, -10.0f, "-10.00", "-10.00 dB"}, Case{60, 12.0f, "12.0", "12.0 dB"}}) {
        tController& c = Free(31, k.P, 0, 1);
        EXPECT_EQ(Text(c, k.Value), k.Plain) << int(k.P);
        EXPECT_EQ(Text(c, k.Value, true), k.WithUnits) << int(k.P);
    }
    // Other insert-rack parameters keep the generic text.
    EXPECT_EQ(Text(Free(31, 6, 0, 1), 1.5f, true), "2  ");

    // Filter frequencies are scaled by band before the generic text.
    EXPECT_EQ(Text(Free(7, 5, 0, 1), 1000), "800");
    // Band 0 multiplies by 0.8 and band 1 by 1.25, so 1000 reads 800 and 1250. Band 2 and the
    // neighbouring parameter 6 are left as they are.
    EXPECT_EQ(Text(Free(7, 5, 1, 1), 1000), "1250");
    EXPECT_EQ(Text(Free(27, 5, 1, 1), 1000), "1250");
    EXPECT_EQ(Text(Free(7, 5, 2, 1), 1000), "1000");
    EXPECT_EQ(Text(Free(7, 6, 0, 1), 1000), "1000");
}

TEST_F(ControllerTextsTest, ChorusEffectFormatsFollowTheChannelsProgram) {
    // The high byte of the ID is the channel type, so this is the first effects channel.
    // Factory.Types gives it module 21, and the local variable must outlive the references taken
    // below.
    auto fx = MakeChannel(ctFX * 256);
    tModule* m = fx->FindFirstModule(21);
    ASSERT_NE(m, nullptr);
    tController& program = *m->FindController(0, 128);
    tController& depth = *m->FindController(0, 3);
    tController& rate = *m->FindController(0, 12);
    tController& mix = *m->FindController(0, 17);
    // 246 and 249 are the outer ends of the range with special formats; 245 and 250 below lie just
    // outside. The text of one controller thus depends on the OutputValue of another one,
    // parameter 128.
    for (float p : {246.0f, 249.0f}) {
        program.OutputValue = p;
        EXPECT_EQ(Text(depth, 0.123456f), "0.12346");
        EXPECT_EQ(Text(mix, 2.5f), "2.50000");
        // Rate has three decimals where depth and mix have five.
        EXPECT_EQ(Text(rate, 0.5f), "0.500");
    }
    // Outside the range, depth falls back to the generic text, where 0.123456 rounds to 0 and is
    // padded to three places.
    for (float p : {245.0f, 250.0f}) {
        program.OutputValue = p;
        EXPECT_EQ(Text(depth, 0.123456f), "0  ") << p;
    }
}

TEST_F(ControllerTextsTest, RouteAndChannelTexts) {
    Build();
    Title(0x100, "Kick");
    Title(0x101, "Snare");
    // An output socket names the channel it takes, or its prefix and number without title.
    tController& socket = Free(18, 0, 0, 2);
    EXPECT_EQ(Text(socket, RouteValue(0x01000000)), "Kick");
    // The index 0x0B counts from zero and the logical number from one. The assertion comes first
    // because the expected "Ch12" rests on this number.
    ASSERT_EQ(Ch(0x10B).DataRec.nLogicalChannel, 12);
    EXPECT_EQ(Text(socket, RouteValue(0x010B0000)), "Ch12");
    EXPECT_EQ(Text(Free(18, 0, 0, 2), RouteValue(0x0F770000)), "");
    // Any other source route shows the socket name of its route.
    EXPECT_EQ(Text(Ctl(0x100, 1, 0, 0), RouteValue(0x01010000)), "Snare");
    EXPECT_EQ(Text(Ctl(0x100, 8, 0, 254), RouteValue(0x01000000)), "Kick");

    // Status and name of the channel.
    EXPECT_EQ(Text(Ctl(0x100, 12, 0, 253), 0), GetStatus(Ch(0x100)));
    EXPECT_EQ(Text(Ctl(0x100, 12, 0, 255), 0), "Kick");

    // Output routing: the first output route, with dots for more.
    tController& out = Ctl(0x100, 14, 0, 254);
    // The value passed in names a valid channel, yet the text is empty: this controller reads the
    // channel's OutputSockets and ignores the value.
    EXPECT_EQ(Text(out, RouteValue(0x01010000)), "");
    Ch(0x100).OutputSockets->Add(0x01010000);
    EXPECT_EQ(Text(out, 0), "Snare");
    // The second route has the lower channel ID, but the text still starts with Snare, which was
    // added first. Further routes appear only as the dots.
    Ch(0x100).OutputSockets->Add(0x01000000);
    EXPECT_EQ(Text(out, 0), "Snare...");

    // Key routes and the solo source.
    for (uint8_t m : {0x05, 0x1D, 0x1E}) {
        // The key route has parameter 0x14 in module 5 but 0x16 in modules 0x1D and 0x1E.
        const uint8_t p = m == 0x05 ? 0x14 : 0x16;
        EXPECT_EQ(Text(Free(m, p, 0, 2), 0), "self");
        // A negative route counts as the channel's own key, just like 0.
        EXPECT_EQ(Text(Free(m, p, 0, 2), RouteValue(-0x01000000)), "self");
        EXPECT_EQ(Text(Free(m, p, 0, 2), RouteValue(0x01000000)), "Kick");
    }
    EXPECT_EQ(Text(Free(0x05, 0x16, 1, 2), RouteValue(0x01010000)), "Snare");
    // Module 0x1F uses the same parameter but words an empty route as "none".
    EXPECT_EQ(Text(Free(0x1F, 0x16, 0, 2), 0), "none");
    EXPECT_EQ(Text(Free(0x1F, 0x16, 0, 2), RouteValue(0x01010000)), "Snare");
    EXPECT_EQ(Text(Free(0x17, 0x13, 0, 2), RouteValue(0x01010000)), "Snare");
    // 0x0177 has a valid channel type but an index far beyond the 12 inputs, so no channel is
    // found and the text stays empty.
    EXPECT_EQ(Text(Free(0x17, 0x13, 0, 2), RouteValue(0x01770000)), "");
}

TEST_F(ControllerTextsTest, TitleListsOfGroupsControlGroupsAndTalkback) {
    Build();
    Title(0x600, "Drums");
    Title(0x601, "Vox");
    Title(0x500, "FX Aux");
    Title(0x1000, "Mx1");
    Title(0xA00, "CG A");
    Title(0xA02, "CG C");
    tChannel& in = Ch(0x100);

    // Bit n stands for the group output 0x600 + n. The bits are set in reverse to show that the
    // list follows the index, and bit 5 adds nothing because only two groups exist.
    in.DataRec.BussRoutes.set(1);
    in.DataRec.BussRoutes.set(0);
    in.DataRec.BussRoutes.set(5);  // no such group output
    EXPECT_EQ(Text(Ctl(0x100, 3, 0, 10), 0), "Drums, Vox");

    in.DataRec.ControlGroups.set(0);
    in.DataRec.ControlGroups.set(2);
    EXPECT_EQ(Text(Ctl(0x100, 12, 0, 27), 0), "CG A, CG C");

    // The band of each switch is the index of its destination. The list runs through matrix
    // outputs, groups and then auxes, whatever order the switches were set in, and band 7 of
    // parameter 234 finds no aux.
    tModule& talk = FreeModule(33);
    talk.FindController(0, 229)->OutputValue = 1;
    talk.FindController(1, 230)->OutputValue = 1;
    talk.FindController(0, 234)->OutputValue = 1;
    talk.FindController(7, 234)->OutputValue = 1;  // no such aux
    EXPECT_EQ(Text(*talk.FindController(0, 10), 0), "Mx1, Vox, FX Aux");

    // Long lists are cut to 31 characters.
    Title(0x600, std::string(20, 'd'));
    // The first title takes 20 characters and the separator 2, so 9 of the second title's 20 fit
    // into 31.
    Title(0x601, std::string(20, 'v'));
    EXPECT_EQ(Text(Ctl(0x100, 3, 0, 10), 0), std::string(20, 'd').append(", ").append(9, 'v'));
}

TEST_F(ControllerTextsTest, ExternalControlsAskTheExternalModule) {
    // Registered before the modules are made, since FreeModule and the recording module take their
    // controllers from this definition. 10 and 30 are external controls; 11 and 32 fail by being
    // odd and by being too high.
    Defs.Module(19, 0, {&Def(10, 0, 0, "x"), &Def(11, 0, 0, "x"), &Def(30, 0, 1, "x"), &Def(32, 0, 0, "x")});
    EXPECT_EQ(Text(*FreeModule(19).FindController(0, 10), 1), "");  // a module that is no external module
    // Standalone owns the module through its base type. The static cast below is valid because the
    // last element was created as a tRecordingModule on this line.
    Standalone.push_back(std::make_unique<moduletest::tRecordingModule>(nullptr, MakeControlID(0, 0, 0, 19, 0)));
    auto& ext = static_cast<moduletest::tRecordingModule&>(*Standalone.back());
    int asked = 0;
    // The answer contains both arguments, so the expected text "ext 10 3" proves that the right
    // controller and value were handed over.
    ext.ExternalControllerStringAnswer = [&](const tController& c, float v) {
        ++asked;
        return "ext " + std::to_string(c.ID.Parameter) + " " + std::to_string(RoundValue(v));
    };
    EXPECT_EQ(Text(*ext.FindController(0, 10), 3), "ext 10 3");
    EXPECT_EQ(Text(*ext.FindController(0, 30), 2), "ext 30 2");
    EXPECT_EQ(asked, 2);
    // Odd parameters and those beyond 30 are not external controls.
    EXPECT_EQ(Text(*ext.FindController(0, 11), 1), "on");
    EXPECT_EQ(Text(*ext.FindController(0, 32), 1), "on");
    // Without a module there is nothing to ask.
    EXPECT_EQ(Text(Free(19, 12), 1), "");
    // Still 2: the calls for parameters 11, 32 and the controller without a module did not reach
    // the external module.
    EXPECT_EQ(asked, 2);
}

// ---- Switch texts ----

TEST_F(ControllerTextsTest, SwitchTextsByModuleAndParameter) {
    // Expected is a std::string here because some rows append Mark at run time. The spaces inside
    // and at the end of the texts belong to the expected result.
    struct Case {
        uint8_t M, P;
        float Output;
        std::string Expected;
    };
    const Case cases[] = {
        {10, 1, 0, "AUTO OFF"},
        {10, 7, 1, "AUTO OFF"},
        {10, 1, 2, "PLAY"},
        {10, 1, 3, "READY"},
        {10, 1, 4, "RECORD"},
        {10, 1, 5, "RECORD"},
        {10, 1, 6, "NULLING"},
        {10, 1, 7, ""},
        {12, 5, 0, "GANG"},
        {12, 5, 1, "GANG  " + Mark},
        {12, 11, 0, "SOLO 1"},
        {12, 11, 1, "SOLO 2"},
        {12, 11, 2, "SOLO 1 + 2"},
        {12, 11, 3, ""},
        {12, 223, 0, "INCLUDE " + Mark},
        {12, 223, 1, "EXCLUDE   "},
        {16, 223, 0, "INCLUDE " + Mark},
        {16, 223, 1, "EXCLUDE   "},
        {12, 240, 0, "SAFE"},
        {12, 240, 1, "SAFE  " + Mark},
        {16, 3, 0, "SOLO"},
        {16, 3, 1, "SOLO  " + Mark},
        {16, 23, 1, "JOIN  " + Mark},
        {23, 2, 1, "MONO"},
        {23, 2, 2, "STEREO"},
        {23, 2, 3, "LCR"},
        {23, 2, 4, "LCRS"},
        {23, 2, 5, ""},
        {23, 2, 6, "5.1"},
        {23, 3, 0, "CLEAR"},
        {12, 33, 1, ""},
        {5, 11, 1, ""},
        {16, 5, 1, ""},
        {3, 10, 1, ""},
    };
    for (const Case& k : cases) {
        tController& c = Free(k.M, k.P);
        // SwitchValueString takes no value argument, so the state has to be written into the
        // controller first.
        c.OutputValue = k.Output;
        EXPECT_EQ(SwitchValueString(c).str(), k.Expected) << int(k.M) << "/" << int(k.P) << " = " << k.Output;
    }
    tController& mode = Free(10, 1);
    mode.OutputValue = 5;
    // Set only after the table has run, because the row for value 5 expects "RECORD" and this
    // option turns the same value into "TRIM".
    RTControls().Options.RelativeTrim = true;
    EXPECT_EQ(SwitchValueString(mode).str(), "TRIM");
}

TEST_F(ControllerTextsTest, SwitchTextsOfSelectionsAndForms) {
    tController& join = Free(12, 23);
    // No control group has been selected yet, so there is nothing to name. The selection counts
    // from zero and the text from one: 4 reads "to CG 5".
    EXPECT_EQ(SwitchValueString(join).str(), "");
    ControllerTextSettings().SelectedControlGroup = 4;
    EXPECT_EQ(SwitchValueString(join).str(), "to CG 5");
    join.OutputValue = 1;
    EXPECT_EQ(SwitchValueString(join).str(), "to CG 5 " + Mark);

    tController& copy = Free(12, 238);
    EXPECT_EQ(SwitchValueString(copy).str(), "COPY");
    bool open = false;
    ::testsupport::tFormCallsDouble forms;
    // The lambda reads the local variable by reference, so setting open to true later changes the
    // answer. COPY is expected both without the double and with a double that reports a closed
    // form.
    forms.OnShowsMultiSetup = [&] { return open; };
    EXPECT_EQ(SwitchValueString(copy).str(), "COPY");
    open = true;
    EXPECT_EQ(SwitchValueString(copy).str(), "JOIN   ");
    copy.OutputValue = 1;
    EXPECT_EQ(SwitchValueString(copy).str(), "JOIN " + Mark);

    tController& select = Free(3, 222);
    ControllerTextSettings().GroupSendSelectionName = "Drums";
    // The name alone gives no text. At least one bit must also be set in GroupSendSelection, which
    // the next step adds.
    EXPECT_EQ(SwitchValueString(select).str(), "");
    ControllerTextSettings().GroupSendSelection.set(2);
    EXPECT_EQ(SwitchValueString(select).str(), "to Drums    ");
    select.OutputValue = 1;
    EXPECT_EQ(SwitchValueString(select).str(), "to Drums  " + Mark);
}

// Adds a built console and the two solo modules, because the solo button texts combine the
// channel's own choice with the switches of both solo busses.
class SoloButtonTextsTest : public ControllerTextsTest {
protected:
    void SetUp() override {
        ControllerTextsTest::SetUp();
        Build();
        for (int i = 0; i < 2; ++i)
            ModuleRefs().SoloModules[i] = Ch(static_cast<uint16_t>(0xB00 + i)).FindFirstModule(23);
        // A fatal failure in SetUp keeps the test body from running, so Solo does not dereference
        // a null second module. The pointers are borrowed from the console's channels.
        ASSERT_NE(ModuleRefs().SoloModules[1], nullptr);
    }
    void Solo(int i, uint8_t Parameter, float v) {
        ModuleRefs().SoloModules[i]->FindController(0, Parameter)->OutputValue = v;
    }
    // The choice stays on the channel after the call: 0 selects the first solo, 1 the second, 2
    // both, and 3 has no text. Parameter 3 is the main button and 228 the alternate one.
    std::string Button(uint16_t ChannelID, uint8_t Parameter, float Choice) {
        Ctl(ChannelID, 12, 0, 11).OutputValue = Choice;
        return SwitchValueString(Ctl(ChannelID, 12, 0, Parameter)).str();
    }
};

TEST_F(SoloButtonTextsTest, InputChannelsFollowTheAFLSwitchesOfBothSolos) {
    struct Case {
        float Choice, AFL1, AFL2;
        const char* Solo;       // parameter 3
        const char* Alternate;  // parameter 228
    };
    // The alternate button shows the opposite of the main one. With choice 2, equal switches merge
    // into "PFL1 & 2", while different ones are listed singly: AFL1 = 0 and AFL2 = 1 give "PFL1
    // AFL2" and, for the alternate, "AFL1 PFL2". A switch of a buss that is not chosen has no
    // effect.
    const Case cases[] = {
        {0, 0, 0, "PFL1", "AFL1"},           {0, 1, 0, "AFL1", "PFL1"},           {1, 0, 0, "PFL2", "AFL2"},
        {1, 0, 1, "AFL2", "PFL2"},           {2, 0, 0, "PFL1 & 2", "AFL1 & 2"},   {2, 1, 1, "AFL1 & 2", "PFL1 & 2"},
        {2, 0, 1, "PFL1 AFL2", "AFL1 PFL2"}, {2, 1, 0, "AFL1 PFL2", "PFL1 AFL2"}, {3, 0, 0, "", ""},
    };
    for (const Case& k : cases) {
        Solo(0, 4, k.AFL1);
        Solo(1, 4, k.AFL2);
        EXPECT_EQ(Button(0x100, 3, k.Choice), k.Solo) << k.Choice << " " << k.AFL1 << " " << k.AFL2;
        EXPECT_EQ(Button(0x100, 228, k.Choice), k.Alternate) << k.Choice << " " << k.AFL1 << " " << k.AFL2;
    }
    // The bit that fixes other channels to AFL does not apply to inputs.
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 0x40;
    Solo(0, 4, 0);
    EXPECT_EQ(Button(0x100, 3, 0), "PFL1");
}

TEST_F(SoloButtonTextsTest, NodalSoloAndSoloInPlace) {
    Ch(0x100).NodalSoloActive = true;
    // The two switches are set differently on purpose. Without the nodal solo, choice 2 would give
    // the split text "PFL1 AFL2".
    Solo(0, 4, 0);
    Solo(1, 4, 1);
    EXPECT_EQ(Button(0x100, 3, 0), "Nodal 1");
    EXPECT_EQ(Button(0x100, 228, 0), "Nodal  1");
    // A nodal solo joins both busses whatever their switches.
    EXPECT_EQ(Button(0x100, 3, 2), "Nodal 1 & 2");

    // Solo in place outranks the nodal solo, which is still active here, and gives the same text
    // for either button and choice.
    Solo(0, 6, 1);
    EXPECT_EQ(Button(0x100, 3, 0), "SIP");
    EXPECT_EQ(Button(0x100, 228, 2), "SIP");
    // Solo in place is for inputs only.
    EXPECT_EQ(Button(0x500, 3, 0), "PFL1");
}

// Bit 0x40 of ExtraOptions replaces the AFL switches for channels other than inputs. Both switches
// stay at 0, so the change from PFL to AFL comes from that bit alone.
TEST_F(SoloButtonTextsTest, OtherChannelsAreAFLWhenTheChoiceIsForInputsOnly) {
    Solo(0, 4, 0);
    Solo(1, 4, 0);
    EXPECT_EQ(Button(0x500, 3, 2), "PFL1 & 2");
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 0x40;
    EXPECT_EQ(Button(0x500, 3, 0), "AFL1");
    EXPECT_EQ(Button(0x500, 3, 1), "AFL2");
    EXPECT_EQ(Button(0x500, 3, 2), "AFL1 & 2");
    EXPECT_EQ(Button(0x500, 3, 3), "");
    Ch(0x500).NodalSoloActive = true;
    // The doubled space is part of the text, as in the alternate button of an input with nodal
    // solo.
    EXPECT_EQ(Button(0x500, 3, 2), "Nodal  1 & 2");
}

TEST_F(SoloButtonTextsTest, MissingSoloModulesCountAsPFL) {
    // Both references become null, and the texts must cope with that: the main button reads PFL
    // and the alternate one AFL.
    ModuleRefs().SoloModules = {};
    EXPECT_EQ(Button(0x100, 3, 2), "PFL1 & 2");
    EXPECT_EQ(Button(0x100, 228, 1), "AFL2");
}

// ---- Names ----

TEST_F(ControllerTextsTest, NamesByModuleType) {
    EXPECT_EQ(GetName(Free(1, 0, 0, 2, "source route"), false, false).str(), "source route *");
    EXPECT_EQ(GetName(Free(12, 4, 0, 1, "CGs A (1-24)"), false, false).str(), "CGs A (1-24) *");
    // A name with no special rule comes back unchanged, even with both flags set.
    EXPECT_EQ(GetName(Free(12, 5, 0, 0, "gang"), true, true).str(), "gang");

    // Dynamics: the section word goes, the module name comes in.
    tModule& dyn = FreeModule(5);
    tController& thresh = *dyn.FindController(0, 14);
    EXPECT_EQ(GetName(thresh, false, false).str(), "ZX Dyn 1 thresh");
    // With the last flag set, a module 5 name keeps its section word and goes without the module
    // name.
    EXPECT_EQ(GetName(thresh, false, true).str(), "comp thresh");
    thresh.Lib->Name = "gate hold";
    EXPECT_EQ(GetName(thresh, false, false).str(), "ZX Dyn 1 hold");
    // The section word is dropped only as a whole word, so "compressor" keeps its beginning. The
    // name is written through Lib because the controller has no name of its own.
    thresh.Lib->Name = "compressor";
    EXPECT_EQ(GetName(thresh, false, false).str(), "ZX Dyn 1 compressor");

    Defs.Module(29, 0, {&Def(3, 0, 1, "comp ratio")}).Name = "Vdyn";
    tController& ratio = *FreeModule(29).FindController(0, 3);
    // Without the last flag, "comp" is replaced by the module's name; with it, the full name
    // follows the brand word instead.
    EXPECT_EQ(GetName(ratio, false, false).str(), "Vdyn ratio");
    EXPECT_EQ(GetName(ratio, false, true).str(), "Tamblor comp ratio");
    EXPECT_EQ(GetName(Free(27, 5, 0, 1, "drive"), false, false).str(), "Tamblor drive");
    EXPECT_EQ(GetName(Free(28, 5, 0, 1, "tubes"), false, true).str(), "Tamblor tubes");

    // Band 0 is insert A and band 1 insert B. The star for routes comes on top of this prefix.
    EXPECT_EQ(GetName(Free(8, 2, 0, 1, "insert gain"), false, false).str(), "insert A insert gain");
    EXPECT_EQ(GetName(Free(8, 2, 1, 1, "insert gain"), false, false).str(), "insert B insert gain");
    EXPECT_EQ(GetName(Free(8, 254, 1, 2, "return route"), false, false).str(), "insert B return route *");

    auto fx = MakeChannel(ctFX * 256);
    tController& depth = *fx->FindFirstModule(21)->FindController(0, 3);
    // The number has at least two digits, padded with a zero, and grows when it needs more: 7
    // reads "fx07" and 123 reads "fx123".
    fx->DataRec.nLogicalChannel = 7;
    EXPECT_EQ(GetName(depth, false, false).str(), "fx07 depth");
    fx->DataRec.nLogicalChannel = 123;
    EXPECT_EQ(GetName(depth, false, false).str(), "fx123 depth");
}

// The first flag asks for the buss title. Module 2 takes it from the auxes, 3 from the groups and
// 6 from the matrix outputs, with the band as index. A band without a channel leaves the name
// alone. For module 3 the title replaces the name, as in "to Vox".
TEST_F(ControllerTextsTest, NamesWithTheBussesTheySendTo) {
    Build();
    Title(0x501, "Mon 2");
    Title(0x601, "Vox");
    Title(0x1000, "Mx1");
    EXPECT_EQ(GetName(Free(2, 8, 1, 1, "send level"), true, false).str(), "Mon 2 send level");
    EXPECT_EQ(GetName(Free(2, 8, 1, 1, "send level"), false, false).str(), "send level");
    EXPECT_EQ(GetName(Free(2, 8, 7, 1, "send level"), true, false).str(), "send level");
    EXPECT_EQ(GetName(Free(3, 10, 1, 0, "group route"), true, false).str(), "to Vox");
    EXPECT_EQ(GetName(Free(3, 10, 1, 0, "group route"), false, false).str(), "group route");
    EXPECT_EQ(GetName(Free(3, 10, 9, 0, "group route"), true, false).str(), "group route");
    EXPECT_EQ(GetName(Free(6, 8, 0, 1, "matrix send"), true, false).str(), "Mx1 matrix send");
    EXPECT_EQ(GetName(Free(6, 8, 5, 1, "matrix send"), true, false).str(), "matrix send");
    // Cut to 31 characters.
    EXPECT_EQ(GetName(Free(2, 8, 1, 1, "a very long send level name"), true, false).str(),
              "Mon 2 a very long send level na");
}

// ---- Valid values and colours ----

TEST_F(ControllerTextsTest, ValidValuesByControllerBandAndConsoleType) {
    struct Case {
        uint8_t M, P, B, ConsoleType;
        std::vector<int> Values;
    };
    // Bit n of the result says whether value n may be chosen, so gaps matter: {0, 2, 3, 4, 5}
    // leaves out 1. The EQ rows repeat a band with different console types to show where choices
    // drop out, as in band 4, which allows 0 and 1 on type 14 but only 1 on type 15. The last row
    // has no rule of its own and falls back to the two switch states.
    const Case cases[] = {
        {0x01, 0x02, 0, 14, {0, 1, 2, 3}},
        {0x0B, 0x02, 0, 14, {0, 1, 2, 3}},
        {0x0C, 0x11, 0, 14, {0, 1, 2, 3}},
        {0x01, 0x1A, 0, 14, {1, 2}},
        {0x01, 0xE0, 0, 14, {0, 1, 2}},
        {0x05, 0x0B, 3, 14, {0, 1, 2}},
        {0x1E, 0x4C, 0, 14, {0, 1, 2}},
        {0x10, 0x19, 0, 14, {0, 1, 2}},
        {0x1A, 0x39, 0, 14, {0, 1, 2}},
        {0x02, 0x04, 0, 14, {0, 1, 2, 3, 4, 5}},
        {0x1A, 0x45, 0, 14, {0, 1, 2, 3, 4, 5}},
        {0x02, 0x0B, 0, 14, {0, 1, 2, 3, 4}},
        {0x1D, 0x4A, 0, 14, {0, 1, 2, 3, 4}},
        {0x08, 0xE1, 0, 14, {0, 2, 3, 4, 5}},
        {0x1A, 0xE1, 0, 14, {0, 2, 3, 4, 5}},
        {0x0B, 0x1A, 0, 14, {1, 2, 3, 4, 6}},
        {0x17, 0x02, 0, 14, {1, 2, 3, 4, 6}},
        {0x18, 0x02, 0, 14, {1, 2, 3, 4, 6}},
        {0x15, 0x56, 0, 14, {0, 1, 2, 3, 4, 5, 6}},
        {0x1D, 0x0B, 0, 14, {0, 3, 4, 5, 8}},
        // EQ band types by band and console type.
        {0x04, 0x04, 0, 15, {1, 4}},
        {0x04, 0x04, 1, 14, {1, 4}},
        {0x04, 0x04, 1, 15, {1}},
        {0x04, 0x04, 1, 27, {1}},
        {0x04, 0x04, 2, 14, {1, 3}},
        {0x04, 0x04, 2, 22, {1}},
        {0x04, 0x04, 3, 23, {1, 3}},
        {0x04, 0x04, 4, 14, {0, 1}},
        {0x04, 0x04, 5, 24, {0, 1}},
        {0x04, 0x04, 6, 17, {1, 2}},
        {0x04, 0x04, 7, 21, {1, 2}},
        {0x04, 0x04, 4, 15, {1}},
        {0x04, 0x04, 7, 22, {1}},
        {0x1C, 0x04, 0, 14, {1, 4}},
        {0x1C, 0x04, 1, 14, {1, 9}},
        {0x1C, 0x04, 2, 14, {1, 9}},
        {0x1C, 0x04, 3, 14, {1, 3}},
        {0x0C, 0x05, 0, 14, {0, 1}},
        {0x00, 0x00, 0, 14, {0, 1}},
    };
    for (const Case& k : cases) {
        Session().ConsoleType = k.ConsoleType;
        std::bitset<256> expected;
        for (int v : k.Values) expected.set(static_cast<size_t>(v));
        EXPECT_EQ(GetValidValues(Free(k.M, k.P, k.B)), expected)
            << std::hex << (k.M * 256 + k.P) << " band " << int(k.B) << std::dec << " type " << int(k.ConsoleType);
    }
    // The same module and parameter as the first row, but as a float it has no list of choices.
    // Routes have none either.
    EXPECT_TRUE(GetValidValues(Free(0x01, 0x02, 0, 1)).none());
    EXPECT_TRUE(GetValidValues(Free(0x01, 0x00, 0, 2)).none());
    // A controller without a definition has no data type to judge by, and the result is an empty
    // set.
    tController bare(nullptr, nullptr);
    EXPECT_TRUE(GetValidValues(bare).none());
}

TEST_F(ControllerTextsTest, LEDColours) {
    tController& plain = Free(12, 33, 0, 1);
    plain.Lib->Colour = 0x123456;
    EXPECT_EQ(GetLEDColour(plain), 0x123456u);
    tController bare(nullptr, nullptr);
    EXPECT_EQ(GetLEDColour(bare), 0u);

    struct Case {
        uint8_t P;
        TColor Colour;
    };
    for (const Case& k :
         {Case{16, 0x9E43DC}, Case{26, 0x9E43DC}, Case{18, 0xF0FAFF}, Case{28, 0xF0FAFF}, Case{10, 0xF29F15}}) {
        tController& c = Free(19, k.P);
        // A colour found nowhere else in the table, so the check below can tell the definition's
        // colour from the special one.
        c.Lib->Colour = 0x010101;
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0x04;
        EXPECT_EQ(GetLEDColour(c), k.Colour) << int(k.P);
        // 0xFB is every bit except 0x04, so this proves that no other option bit switches on the
        // special colours.
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0xFB;
        EXPECT_EQ(GetLEDColour(c), 0x010101u) << int(k.P);
    }

    auto rack = MakeChannel(ctCargoRack * 256);
    tController& gain = *rack->FindFirstModule(31)->FindController(2, 7);
    gain.Lib->Colour = 0x01FF67;
    // The high bit makes the rack ask for a band colour, and the remaining bits are the type: 0x81
    // asks for type 1. With no effects double in place yet, the definition's colour is used.
    rack->DataRec.ModuleSubType = 0x81;
    EXPECT_EQ(GetLEDColour(gain), 0x01FF67u);  // no effects registered
    std::vector<std::pair<uint8_t, uint8_t>> asked;
    ::testsupport::tEffectCallsDouble effects;
    effects.OnCargoRackBandColour = [&](uint8_t type, uint8_t band) -> std::optional<TColor> {
        asked.push_back({type, band});
        return TColor(0xABCDEF);
    };
    EXPECT_EQ(GetLEDColour(gain), 0xABCDEFu);
    // With the high bit clear, the effects are not asked although the double is registered.
    rack->DataRec.ModuleSubType = 2;
    EXPECT_EQ(GetLEDColour(gain), 0x01FF67u);
    // Exactly one request, with type 1 and band 2, the band of the gain controller. The lookups
    // before registration and with subtype 2 left no entry.
    EXPECT_EQ(asked, (std::vector<std::pair<uint8_t, uint8_t>>{{1, 2}}));
}

}  // namespace

}  // namespace zx::test_ControllerTextsTest
