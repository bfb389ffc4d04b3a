// The whole console of every destination model and extension, written as the rack table
// and "Console" sections and read back into a fresh session: the same tree, the same bytes.
#include <optional>
#include <gtest/gtest.h>

#include <sstream>

#include "foundation/Controller.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Globals_Models.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionState.h"
#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/upward/DefinitionCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleRoundTripTest {

namespace {

using namespace zx;
using namespace zx::treetest;

// Read gives this to both of its streams as the version of the file being loaded.
constexpr uint16_t kVersion = 2211;
// Write puts this ID ahead of the console and Read checks it before building from the stream, so
// both must use the same number.
constexpr uint16_t kConsoleSectionID = 201;

// Extensions of the destination buttons: 0 standard, 2 theatre, 3 broadcast, 4 model extension.
struct tModelCase {
    uint8_t Type;
    uint8_t Extension;
};
// Only the extension numbers known to ExtensionBits have an effect here. A pair added to the list
// is picked up by the round trip test without further changes.
const tModelCase kModels[] = {
    {14, 0}, {14, 2}, {14, 3}, {15, 0}, {16, 0}, {16, 2}, {16, 3}, {17, 0}, {17, 2}, {17, 3}, {18, 0},
    {18, 3}, {18, 4}, {19, 0}, {19, 3}, {20, 0}, {21, 0}, {21, 2}, {21, 3}, {22, 0}, {22, 2}, {22, 4},
    {23, 0}, {23, 2}, {23, 4}, {24, 0}, {24, 3}, {25, 0}, {25, 2}, {25, 4}, {26, 0}, {26, 2}, {27, 0},
};

// Gives a single flag, so a case never combines two extensions. Zero and unknown numbers give no
// flag at all.
uint8_t ExtensionBits(uint8_t Extension) {
    switch (Extension) {
        case 2: return extTheatre;
        case 3: return extBroadcast;
        case 4: return extModelExtension;
        default: return 0;
    }
}

// The model's console at its channel limits, with a few stereo and 5.1 channels.
tConsoleRec ModelRec(uint8_t Type, uint8_t Extension) {
    const uint8_t ext = ExtensionBits(Extension);
    const int v = ConsoleVariantFor(ext, Type);
    // The kinds are the numbers that also identify the channel groups in the expected tables, such
    // as 10 for control groups and 16 for matrix outputs.
    auto limit = [&](int kind) { return ChannelLimit(kind, Type, v); };
    tConsoleRec r;
    // Read rebuilds the three session flags from this field alone, so it must agree with what
    // ChooseModel set.
    r.ExtensionsUsed = ext;
    // The four stereo inputs come out of the limit, so the total just fills it: a limit of 255
    // gives 251 mono and 4 stereo.
    r.nInputs[0] = static_cast<uint16_t>(limit(4) - 4);
    r.nInputs[1] = 4;
    // Two stereo and one 5.1 buss are taken off the limit: 128 becomes 125 + 2 + 1. The groups
    // below are split the same way.
    r.nAuxes[0] = static_cast<uint16_t>(limit(5) - 3);
    r.nAuxes[1] = 2;
    r.nAuxes[5] = 1;
    r.nGroups[0] = static_cast<uint16_t>(limit(6) - 3);
    r.nGroups[1] = 2;
    r.nGroups[5] = 1;
    // Creating the console replaces this number: the tests by hand find 127 with 128 groups and 23
    // with 24.
    r.MasterGroupID = 255;
    r.nControlGroups = static_cast<uint8_t>(limit(10));
    r.nMatrixOutputs = static_cast<uint8_t>(limit(16));
    r.nMatrixInputs = static_cast<uint8_t>(limit(15));
    r.nGraphicEQs = static_cast<uint8_t>(limit(17));
    r.nMultiGroups = 4;
    r.nSoftChannels = static_cast<uint8_t>(limit(13));
    r.SampleFrequency = 48000;
    r.BridgeLightBrightness = 200;
    return r;
}

// Small module definitions so that every channel gets modules with controllers.
class tDefinitions {
public:
    tDefinitions() {
        Define(1, {0, 26});
        Define(11, {26});
        Define(12, {3, 5, 12});
        Define(14, {254});
        Define(17, {0, 128});
        Define(18, {0});
        Define(23, {0, 5});
    }
    // Gives null for a type without a definition. The map keeps ownership of what is returned.
    tModuleLibrary* Find(uint8_t Type) {
        auto it = FModules.find(Type);
        return it == FModules.end() ? nullptr : it->second.get();
    }

private:
    void Define(uint8_t Type, std::vector<uint8_t> Parameters) {
        auto m = std::make_unique<tModuleLibrary>();
        m->TypeID = Type;
        for (uint8_t p : Parameters) {
            auto c = std::make_unique<tControllerLibrary>();
            c->ControllerID = p;
            // The raw pointer has to be taken before the move on the next line, which leaves c
            // empty.
            m->Controllers.push_back(c.get());
            FControllers.push_back(std::move(c));
        }
        // The count is stored apart from the vector and has to match its size.
        m->nControllers = static_cast<uint16_t>(m->Controllers.size());
        FModules[Type] = std::move(m);
    }
    // Owns the controllers, since the modules keep only raw pointers to them. Being declared
    // before FModules, it is destroyed after it, so those pointers stay valid as long as the
    // modules exist.
    std::vector<std::unique_ptr<tControllerLibrary>> FControllers;
    std::map<uint8_t, std::unique_ptr<tModuleLibrary>> FModules;
};

// Where two byte blocks first differ ("" when equal), with the bytes around it.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    // Reaching the end of the shorter block isn't enough for equality. Blocks of 10 and 12 bytes
    // with the same first 10 give "sizes 10/12, first difference at 10".
    if (i == n && a.size() == b.size()) return "";
    // The window starts 16 bytes before the difference, or at 0 when there are fewer. The test
    // avoids wrapping below zero, as size_t is unsigned.
    const size_t from = i > 16 ? i - 16 : 0;
    auto around = [&](const std::vector<uint8_t>& v) {
        // The end is cut to each block's own size, because i + 16 may lie past it.
        return ToHex(std::vector<uint8_t>(v.begin() + std::min(from, v.size()), v.begin() + std::min(i + 16, v.size())));
    };
    return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i) + ":\n  " + around(a) + "\n  " + around(b);
}

// Every group, channel, module and controller as text lines.
std::vector<std::string> Describe(const tConsole& C) {
    // Two trees are equal for the tests when these lines are equal, so a property that isn't
    // printed here can differ without the comparison noticing.
    std::vector<std::string> out;
    for (const tGroup* g : C) {
        std::ostringstream s;
        // The switch to hex comes after the ID and the count, so those are decimal while both
        // scopes and the delay units are hex. Each group has a new stream and so starts in decimal
        // again.
        s << "group " << int(g->ID) << " '" << g->Name.str() << "' " << g->Count() << " " << std::hex
          << g->GlobalModuleRecallScope << " " << g->GlobalModuleUpdateScope << " " << int(g->DelayUnits);
        out.push_back(s.str());
        for (const tChannel* ch : *g) {
            std::ostringstream c;
            c << "  channel " << ch->DataRec.ID << " '" << ch->DataRec.Title.str() << "' n" << ch->DataRec.nLogicalChannel
              << " m" << int(ch->DataRec.StereoMode) << " b" << ch->DataRec.BussID << " a" << ch->nAudioChannel;
            for (const tModule* m : *ch) {
                c << " [" << int(m->ID.Module) << "." << int(m->ID.Band) << ":";
                // Prints which controllers exist, not their values; a changed value can only show
                // up in the byte comparison. Returning to decimal keeps the next module's numbers
                // readable.
                for (const tController* k : *m) c << " " << std::hex << k->ID.ID32() << std::dec;
                c << "]";
            }
            out.push_back(c.str());
        }
    }
    return out;
}

class ConsoleRoundTripTest : public TreeFixture {
protected:
    // The module definitions this fixture builds from.
    std::optional<testsupport::tDefinitionCallsDouble> DefinitionsDouble;
    void SetUp() override {
        TreeFixture::SetUp();
        Factory.Types[1] = std::string("\x01\x0c\x0e", 3);
        Factory.Types[5] = Factory.Types[6] = Factory.Types[16] = std::string("\x0b\x0c\x0e", 3);
        Factory.Types[11] = std::string("\x17", 1);
        for (uint8_t t : {8, 9, 10, 12, 13, 14, 15, 17, 18, 19, 20, 24}) Factory.Types[t] = std::string("\x0c", 1);
        tUpward<tModuleFactory>::Register(&Factory);
        DefinitionsDouble.emplace();
        // The second argument is ignored, so every version of a type gets the same definition.
        DefinitionsDouble->OnModuleTypeDefinition = [this](uint8_t t, uint8_t) { return Definitions.Find(t); };
        // The default stage racks are marked as shared: only the audio master keeps them
        // online when the console is read back.
        IOServices().AudioMaster = true;
    }
    void TearDown() override {
        // The console goes first, then the session state Read put aside, and the base fixture's
        // own teardown last.
        Session().Console.reset();
        Previous.reset();
        TreeFixture::TearDown();
    }

    // The model as the converter takes it over: type, variant and session flags.
    void ChooseModel(uint8_t Type, uint8_t Extension) {
        const uint8_t ext = ExtensionBits(Extension);
        Session().ConsoleType = Type;
        // ModelRec computes the variant from the same two arguments, so the session and the record
        // agree. Type 18 with extension 4 gives variant 1.
        Session().ConsoleVariant = ConsoleVariantFor(ext, Type);
        ConsoleMapGlobals().TheatreFlag = ext & extTheatre;
        ConsoleMapGlobals().BroadcastFlag = ext & extBroadcast;
        ConsoleMapGlobals().ModelExtensionFlag = ext & extModelExtension;
    }

    struct tSections {
        tConsoleRec::tBytes Header;
        std::vector<uint8_t> RackTable;
        std::vector<uint8_t> Console;
    };
    // The header's console record, section 246 and section 201 as the session writer puts them.
    static tSections Write() {
        // Works on the current session and console, so the same function serves for the created
        // console and for the one read back.
        tSections s;
        s.Header = ConsoleMapGlobals().ConsoleRec.ToBytes();
        tPXStream racks;
        RackTableStore(racks);
        s.RackTable = racks.Bytes();
        tPXStream console;
        // The ID must precede the console data, because Read consumes it before it hands the
        // stream to tConsole.
        console.WriteObjectID(kConsoleSectionID);
        Console()->Store(console);
        s.Console = console.Bytes();
        return s;
    }
    // Read back as the session reader does, into a fresh session state.
    tConsole& Read(const tSections& s, uint8_t Type) {
        // Destroys the current console, so any reference or pointer into it is dead after this
        // call. The result refers to the new console.
        Session().Console.reset();
        // The old session state is kept, not dropped, because its type and variant are copied from
        // it just below.
        Previous = SwapSession(nullptr);
        // The fresh session runs as the same model.
        Session().ConsoleType = Previous->ConsoleType;
        Session().ConsoleVariant = Previous->ConsoleVariant;
        tConsoleMapGlobals& cg = ConsoleMapGlobals();
        // The record comes first, since the three flags are derived from its ExtensionsUsed, and
        // all of it is in place before the rack table and console are read.
        cg.ConsoleRec = tConsoleRec::FromBytes(s.Header);
        cg.TheatreFlag = cg.ConsoleRec.ExtensionsUsed & extTheatre;
        cg.BroadcastFlag = cg.ConsoleRec.ExtensionsUsed & extBroadcast;
        cg.ModelExtensionFlag = cg.ConsoleRec.ExtensionsUsed & extModelExtension;
        tPXStream racks(s.RackTable);
        racks.Context.FileVersion = kVersion;
        racks.Context.FileConsoleType = Type;
        RackTableLoad(racks, true);
        // Bytes left over would mean that reader and writer disagree about the layout, even if the
        // values read look right.
        EXPECT_TRUE(racks.Finished());
        tPXStream in(s.Console);
        in.Context.FileVersion = kVersion;
        in.Context.FileConsoleType = Type;
        in.CheckObjectID(kConsoleSectionID, "Console");
        Session().Console = std::make_unique<tConsole>(in);
        EXPECT_TRUE(in.Finished());
        // Modules are made in a step of their own once the console is in the session. Describe
        // lists them, so the tree comparison depends on it.
        Console()->CreateModules();
        return *Console();
    }

    tPlainFactory Factory;
    tDefinitions Definitions;
    // Holds the session state that Read swapped out, until the next model or the teardown releases
    // it.
    std::unique_ptr<tSessionState> Previous;
};

TEST_F(ConsoleRoundTripTest, EveryModelAndExtensionRoundTripsByteForByte) {
    for (const tModelCase& m : kModels) {
        SCOPED_TRACE(::testing::Message() << "console type " << int(m.Type) << " extension " << int(m.Extension));
        // What the previous model left is released before the session is reset, so each model
        // starts from a clean state.
        Session().Console.reset();
        Previous.reset();
        ResetSession();
        ChooseModel(m.Type, m.Extension);
        tConsole& created = Create(m.Type, ModelRec(m.Type, m.Extension));
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        // Taken as text now, because Read destroys the console that created refers to.
        const std::vector<std::string> tree = Describe(created);
        const tSections first = Write();

        tConsole& loaded = Read(first, m.Type);
        EXPECT_EQ(Describe(loaded), tree);
        // Writing the loaded console again catches what the tree text leaves out, such as values
        // lost or altered on loading.
        const tSections second = Write();
        EXPECT_EQ(FirstDifference(first.RackTable, second.RackTable), "");
        EXPECT_EQ(FirstDifference(first.Console, second.Console), "");
        // Loading must leave the console record as it was, including the master group chosen at
        // creation.
        EXPECT_EQ(second.Header, first.Header);
    }
}

// ---- three models against the tables by hand ----

struct tExpectedGroup {
    int Type;
    // A negative count means that the group must exist at this position but its size isn't
    // checked.
    int Count;
};

void ExpectGroups(const tConsole& C, const std::vector<tExpectedGroup>& Expected) {
    // Fatal, because the loop indexes the console by the expected list. It ends only this helper;
    // the calling test goes on.
    ASSERT_EQ(C.Count(), static_cast<int>(Expected.size()));
    for (size_t i = 0; i < Expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(C.Items(static_cast<int>(i))->ID, Expected[i].Type);
        if (Expected[i].Count >= 0) {
            EXPECT_EQ(C.Items(static_cast<int>(i))->Count(), Expected[i].Count);
        }
    }
}

std::string TitleOf(const tConsole& C, uint16_t ID) {
    const tChannel* ch = C.FindChannelID(ID);
    // The marker keeps a missing channel apart from one with an empty title, which the test for
    // type 14 expects at 2304.
    return ch ? ch->DataRec.Title.str() : "<none>";
}

// The default socket groups before the rack entries.
void ExpectDefaultSocketGroups() {
    // Each number is a group type times 256 plus the first socket: "Local 9-16" is 28 * 256 + 8 =
    // 7176. The comparison masks to the low 16 bits, so the upper half of the stored object isn't
    // checked.
    const std::vector<std::pair<std::string, uint32_t>> in = {
        {"Misc", 6912},    {"Graphic EQs", 4352}, {"Effects", 3584},   {"Cargo Rack", 6144},
        {"Channels", 256}, {"Groups", 1536},      {"Auxes", 1280},     {"Matrix", 4096},
        {"Solos", 2816},   {"Local 1-8", 7168},   {"Local 9-16", 7176}, {"Local 17-24", 7184}};
    const std::vector<std::pair<std::string, uint32_t>> out = {
        {"Misc", 19712},       {"Graphic EQs", 4352}, {"Effects", 3584},     {"Cargo Rack", 6144},
        {"Local 1-8", 19968}, {"Local 9-16", 19976}, {"Local 17-24", 19984}};
    // The 64 are eight racks of eight entries each. Both counts are fatal, as the loops below
    // index up to them.
    ASSERT_EQ(InputSocketGroups().Count(), 12 + 64);
    ASSERT_EQ(OutputSocketGroups().Count(), 7 + 64);
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(InputSocketGroups().Strings(static_cast<int>(i)), in[i].first);
        EXPECT_EQ(InputSocketGroups().Objects(static_cast<int>(i)) & 0xFFFF, in[i].second);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(OutputSocketGroups().Strings(static_cast<int>(i)), out[i].first);
        EXPECT_EQ(OutputSocketGroups().Objects(static_cast<int>(i)) & 0xFFFF, out[i].second);
    }
    // Racks 1..8, eight entries of eight sockets each.
    for (int r = 1; r <= 8; ++r)
        for (int j = 1; j <= 8; ++j) {
            // Rack 2, entry 3 is at index 12 + 8 + 2 = 22 and starts at socket 30 * 256 + 16 =
            // 7696.
            const int k = 12 + (r - 1) * 8 + (j - 1);
            EXPECT_EQ(InputSocketGroups().Objects(k) & 0xFFFF, static_cast<uint32_t>((r + 28) * 256 + 8 * j - 8));
            // The outputs have 7 leading entries where the inputs have 12, hence the 5 less. The
            // same rack 2, entry 3 is at 17 and starts at 80 * 256 + 16 = 20496.
            EXPECT_EQ(OutputSocketGroups().Objects(k - 5) & 0xFFFF, static_cast<uint32_t>((r + 78) * 256 + 8 * j - 8));
        }
}

TEST_F(ConsoleRoundTripTest, ZX7StandardByTheTables) {
    ChooseModel(14, 0);
    // 251 mono and 4 stereo inputs, 125 + 2 + 1 auxes and groups, 36 control groups,
    // 32 matrix outputs and inputs, 32 graphic EQs, 4 multis, no soft channels.
    tConsole& c = Create(14, ModelRec(14, 0));
    // Groups 29 and 79 are compared with the size the program computes, not with a fixed number.
    const int rack = RackSocketGroupSize(1);
    // The sum for group 7 fits one further channel for each of two stereo busses and five for a
    // 5.1 buss, counted for auxes and again for groups.
    ExpectGroups(c, {{27, 8},     {77, 4},   {28, 24},  {78, 24},  {29, rack}, {79, rack}, {30, -1},
                     {80, -1},    {31, -1},  {81, -1},  {32, -1},  {82, -1},   {17, 32},   {14, 0},
                     {11, 2},     {8, 1},    {10, 36},  {16, 32},  {15, 32},   {7, 2 + 5 + 2 + 5},
                     {5, 128},    {6, 128},  {1, 255},  {12, 1},   {9, 4},     {19, 12},   {18, 4}});
    // IDs and default names.
    EXPECT_EQ(TitleOf(c, 256), "Ch 1");
    // An ID is the group type times 256 plus a zero-based index, so the last of 255 inputs is 256
    // + 254.
    EXPECT_EQ(TitleOf(c, 256 + 254), "Ch 255");
    // Index 251 is the first stereo input, right behind the 251 mono ones at 0 to 250.
    EXPECT_EQ(c.FindChannelID(256 + 251)->DataRec.StereoMode, 2);
    EXPECT_EQ(TitleOf(c, 1280), "Aux 1");
    EXPECT_EQ(TitleOf(c, 1280 + 127), "Aux 128");
    EXPECT_EQ(TitleOf(c, 1536), "Grp 1");
    EXPECT_EQ(TitleOf(c, 2560), "CG 1");
    EXPECT_EQ(TitleOf(c, 4096), "Matrix 1");
    EXPECT_EQ(TitleOf(c, 3840), "mtx In 1");
    EXPECT_EQ(TitleOf(c, 4352), "Graphic 1");
    EXPECT_EQ(TitleOf(c, 3072), "TB In");
    EXPECT_EQ(TitleOf(c, 2304), "");
    EXPECT_EQ(TitleOf(c, 2048), "Monitoring");
    EXPECT_EQ(TitleOf(c, 2816), "Solo 1");
    EXPECT_EQ(TitleOf(c, 4864), "cam");
    EXPECT_EQ(TitleOf(c, 4866), "ext 2");
    EXPECT_EQ(TitleOf(c, 4608), "Multi 1");
    // The 5.1 group buss (the last run of equal modes) is the master.
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.MasterGroupID, 127);
    EXPECT_EQ(TitleOf(c, 1536 + 127), "Master");
    // The LFE leg is a channel of its own, found by an offset from the master's BussID and not
    // from its ID.
    EXPECT_EQ(TitleOf(c, c.FindChannelID(1536 + 127)->DataRec.BussID + 4), "Master LFE");
    EXPECT_EQ(c.FindGroup(ctSolo)->Items(0)->DataRec.StereoMode, 2);
    EXPECT_EQ(c.FindGroup(ctSolo)->Items(1)->DataRec.StereoMode, 2);
    EXPECT_EQ(c.FindGroup(ctMonitoring)->Items(0)->DataRec.StereoMode, 2);
    ExpectDefaultSocketGroups();
}

TEST_F(ConsoleRoundTripTest, Solvane7BroadcastByTheTables) {
    ChooseModel(21, 3);
    tConsole& c = Create(21, ModelRec(21, 3));
    // Compared with the type 14 table there are two more groups: 24 with 32 channels, and 20,
    // which must be present but empty.
    ExpectGroups(c, {{27, 8},   {77, 4},  {28, 24}, {78, 24}, {29, -1},  {79, -1}, {30, -1},
                     {80, -1},  {31, -1}, {81, -1}, {32, -1}, {82, -1},  {17, 48}, {14, 0},
                     {24, 32},  {11, 2},  {8, 1},   {10, 36}, {16, 48},  {15, 48}, {7, -1},
                     {5, 128},  {6, 128}, {20, 0},  {1, 256}, {12, 1},   {9, 4},   {19, 12},
                     {18, 4}});
    // Broadcast: a stereo and a mono solo buss; group outputs carry their matrix source.
    EXPECT_EQ(c.FindGroup(ctSolo)->Items(0)->DataRec.StereoMode, 2);
    EXPECT_EQ(c.FindGroup(ctSolo)->Items(1)->DataRec.StereoMode, 1);
    EXPECT_NE(c.FindGroup(ctGroupOutputs)->Items(0)->BussToBussMatrix, nullptr);
    EXPECT_EQ(c.FindGroup(ctNodal)->Name.str(), "Nodal Processing");
    EXPECT_EQ(c.FindGroup(ctCargoRack)->Name.str(), "Cargo Rack");
    // The last of the 32 channels, so the IDs run on without a gap from 24 * 256.
    EXPECT_EQ(c.FindGroup(ctCargoRack)->Items(31)->DataRec.ID, 24 * 256 + 31);
    EXPECT_EQ(TitleOf(c, 256 + 255), "Ch 256");
    ExpectDefaultSocketGroups();
}

TEST_F(ConsoleRoundTripTest, ZX11iByTheTables) {
    ChooseModel(18, 4);
    // Checked before anything is built, because the channel limits depend on the variant and a
    // wrong one would make the whole table below fail.
    ASSERT_EQ(Session().ConsoleVariant, 1);
    tConsole& c = Create(18, ModelRec(18, 4));
    ExpectGroups(c, {{27, 8},  {77, 4},  {28, 24}, {78, 24}, {29, -1}, {79, -1}, {30, -1}, {80, -1},
                     {31, -1}, {81, -1}, {32, -1}, {82, -1}, {17, 12}, {14, 0},  {11, 2},  {8, 1},
                     {10, 8},  {16, 8},  {15, 12}, {7, -1},  {5, 24},  {6, 24},  {1, 80},  {12, 1},
                     {9, 4},   {19, 12}, {18, 4}});
    EXPECT_EQ(TitleOf(c, 256 + 79), "Ch 80");
    EXPECT_EQ(TitleOf(c, 1280 + 23), "Aux 24");
    // The 24 groups are 21 mono, 2 stereo and one 5.1, so the 5.1 buss has index 23.
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.MasterGroupID, 23);
    EXPECT_EQ(TitleOf(c, 1536 + 23), "Master");
    ExpectDefaultSocketGroups();
}

}  // namespace

}  // namespace zx::test_ConsoleRoundTripTest
