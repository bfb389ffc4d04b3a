// Channel widths, the processing path word, route clearing and the post-fade resend.
#include <algorithm>
#include <tuple>

#include "foundation/ChannelWidth.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Gangs.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/SnapshotCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ChannelWidthTest {

namespace {

using moduletest::ModuleFixture;

// Packs a route into one integer: channel ID in bits 16 to 31, leg in bits 8 to 15, Low in the
// last byte. Route(0x4E00) is 0x4E000000 and Route(0x4E00, 1) is 0x4E000100. IDs below 0x8000 keep
// the result positive, which matters because the module double below reads a negative value as a
// request to remove that route.
int32_t Route(uint16_t ChannelID, uint8_t Leg = 0, uint8_t Low = 0) {
    return static_cast<int32_t>((uint32_t(ChannelID) << 16) | (uint32_t(Leg) << 8) | Low);
}

// Path messages as (header, word), besides what the recording engine keeps.
class tPathEngine : public moduletest::tRecordingEngine {
public:
    struct tPath {
        tEngineHeader Header;
        uint64_t Word = 0;
    };
    std::vector<tPath> Paths;
    // Joins the eight bytes with D[0] as the lowest, so a test can compare one 64-bit word with
    // the constants of the path table. Bytes 0x18, 0x32 at the front become the last digits 3218
    // of the word.
    void SendMessage8(const tEngineHeader& H, const std::array<uint8_t, 8>& D) override {
        uint64_t w = 0;
        for (int k = 0; k < 8; ++k) w |= uint64_t(D[k]) << (8 * k);
        Paths.push_back({H, w});
    }
};

// The calls the modules got, in order: (channel, module, band, parameter, route value).
using tCall = std::tuple<uint16_t, int, int, int, int32_t>;
// One log for the whole process, shared by the modules of all channels. It outlives a single test,
// so SetUp empties it, and a test empties it again just before the step whose calls it wants to
// count.
std::vector<tCall>& Calls() {
    static std::vector<tCall> calls;
    return calls;
}

// Keeps routes as the processing modules do: a source route (parameter 0 of an input,
// output socket or insert rack module) is the channel's input route; a destination route
// (insert parameter 254, output routing 254) feeds the destination sockets of every leg, and
// the output module keeps its routes in the channel's list (a negated route removes one).
class tRouteModule : public moduletest::tRecordingModule {
public:
    using tRecordingModule::tRecordingModule;

    // Applies a controller's new value to the channel data. It handles source routes, insert
    // destinations and output routes in separate branches; other controllers are only logged. An
    // insert source (module 8, parameter 0) is not copied into the channel record, which is why
    // RoutesOf reads it from the controller.
    void ProcessOutput(tController& C) override {
        tChannel* ch = Channel();
        if (!ch) return;
        // Routes travel through the float controller values as bits, so both values are turned
        // back into integers before their sign is tested. The previous value is needed to release
        // an insert destination that is being replaced.
        const int32_t r = SingleBits(C.OutputValue), prev = SingleBits(C.PrevOutputValue);
        const uint8_t m = ID.Module, p = C.ID.Parameter;
        // Logged before the route takes effect, so the calls that Feed causes on a destination
        // channel follow the call that caused them.
        Calls().emplace_back(ch->DataRec.ID, m, C.ID.Band, p, r);
        if (p == 0 && (m == 1 || m == 18 || m == 31)) {
            // A negated route is stored as 0, so the record holds either a real source or none.
            if (C.ID.Band == 0) ch->DataRec.InputRoute = std::max(r, 0);
            else ch->DataRec.AltInputRoute = std::max(r, 0);
        } else if (p == 254 && m == 8) {
            // The old destination is released before the new one is fed. Moving from 0x4E04 to
            // 0x4E08 without this step would leave socket 0x4E04 with this channel as its source.
            if (prev > 0) Feed(*ch, prev, false);
            if (r > 0) Feed(*ch, r, true);
            else if (r < 0) C.SetOutputValue(true, true, 0.0f);
        } else if (p == 254 && m == 14 && ch->OutputSockets) {
            // A route already in the list is neither added nor fed a second time, so the list
            // holds no duplicates through this path.
            if (r > 0 && ch->OutputSockets->IndexOf(r) < 0) {
                ch->OutputSockets->Add(r);
                Feed(*ch, r, true);
            } else if (r < 0) {
                // The list holds positive routes, so the sign is turned back for the search.
                // Removing a route that is not in the list changes nothing.
                const int i = ch->OutputSockets->IndexOf(-r);
                if (i >= 0) {
                    ch->OutputSockets->Delete(i);
                    Feed(*ch, -r, false);
                }
            }
        }
    }
    // Logs a resend with parameter -1. Real parameters are unsigned bytes, so this marker cannot
    // be confused with a controller's own entry.
    void ResendControllers() override {
        tModule::ResendControllers();
        if (tChannel* ch = Channel()) Calls().emplace_back(ch->DataRec.ID, ID.Module, ID.Band, -1, 0);
    }

    // Connects or frees one socket per leg, starting at To and stepping to the next socket route
    // until the legs are done or there is no next one. A stereo channel sent to 0x4E00 gives
    // socket 0x4E00 its leg 0 and 0x4E01 its leg 1. The number of legs is the channel's width at
    // the time of the call, so a stereo route has to be taken off while the width is still 2; at
    // width 1 the second socket would stay fed.
    static void Feed(tChannel& From, int32_t To, bool On) {
        for (int32_t leg = 0; leg < From.DataRec.StereoMode && To != 0; ++leg) {
            tChannel* dest = Console()->FindChannelID(static_cast<uint16_t>(uint32_t(To) >> 16));
            if (dest && dest->Count() > 0)
                if (tController* c = dest->Items(0)->FindController(0, 0)) {
                    // The destination gets the feeding channel's ID and leg as its source, and 0
                    // when the feed is taken away. Tests read this controller to see whether a
                    // socket is free.
                    const int32_t source = On ? Route(From.DataRec.ID, static_cast<uint8_t>(leg)) : 0;
                    c->SetOutputValue(true, true, BitsSingle(source));
                    dest->DataRec.InputRoute = source;
                }
            To = Console()->FindNextSocketRoute(To);
        }
    }
};

class tRouteFactory : public moduletest::tPlainFactory {
public:
    // Each module made here writes to the factory's one Journal, so the order of calls across
    // different modules of a channel can be compared.
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
        return moduletest::MakeRecording<tRouteModule>(Journal, Channel, ID);
    }
};

// Builds a small console whose modules keep routes through tRouteModule and whose engine records
// path words. The engine, the factory, the controller definitions and the module types per channel
// type are all set up before the console, because its channels get their modules while they are
// being built.
class ChannelWidthTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        tUpward<tEngineServices>::Register(&PathEngine);
        tUpward<tModuleFactory>::Register(&RouteFactory);
        Calls().clear();
        // The three helpers differ in the third argument: 2 for a route, 1 for a plain value, 3
        // for a meter. The definitions below list just the controllers that these tests touch.
        auto route = [this](uint8_t p, uint8_t band = 0) { return &Defs.Controller(p, band, 2); };
        auto value = [this](uint8_t p, uint8_t band = 0) { return &Defs.Controller(p, band, 1); };
        auto meter = [this](uint8_t p, uint8_t band = 0) { return &Defs.Controller(p, band, 3, 0, "", 0, 0); };
        for (uint8_t v : {1, 2}) Defs.Module(1, v, {route(0), route(0, 1), value(26), meter(32), meter(88)});
        for (uint8_t v : {0, 1}) Defs.Module(2, v, {value(4)});
        Defs.Module(3, 0, {value(9)});
        Defs.Module(4, 0, {});
        Defs.Module(5, 0, {value(20), meter(48), meter(12, 3)});
        // Two variants of the insert module: band 0 is insert A and band 1 is insert B. Parameter
        // 0 is the source, 254 the destination, 2 the in switch and 225 the position.
        for (uint8_t v : {0, 1}) Defs.Module(8, v, {route(0), route(254), value(2), value(225)});
        Defs.Module(12, 0, {value(2), value(3), meter(48)});
        Defs.Module(14, 0, {route(254), value(62), value(63), meter(64)});
        Defs.Module(18, 0, {route(0)});
        Defs.Module(26, 0, {value(225)});
        Defs.Module(31, 0, {route(0)});
        Defs.Module(40, 0, {value(4)});   // a solo module's AFL switch
        RouteFactory.Types[ctInputs] = std::string("\x01\x04\x05\x08\x08\x02\x03\x0C\x0E", 9);
        RouteFactory.Types[ctLocalSocketOutputs] = "\x12";
        RouteFactory.Types[ctCargoRack] = "\x1F";
        RouteFactory.Types[ctFX] = "";
        RouteFactory.Types[ctSolo] = std::string("\x08\x0C", 2);

        Session().ConsoleType = 21;
        Session().Console =
            ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {4, 2}, .Auxes = {2}, .Groups = {1}}));
        // A plain pointer for the tests; Session().Console stays the owner.
        Con = Session().Console.get();
        // Sorts the inputs by the width they were built with, which gives tests four mono and two
        // stereo channels to pick from. The vectors are not updated when a test switches a width,
        // so Mono[0] may later be stereo.
        for (tChannel* ch : *Con->FindGroup(ctInputs)) (ch->DataRec.StereoMode == 1 ? Mono : Stereo).push_back(ch);
        ASSERT_EQ(Mono.size(), 4u);
        ASSERT_EQ(Stereo.size(), 2u);
        ASSERT_NE(Con->FindChannelID(0x4E01), nullptr);
        Forms.OnShowInformation = [this](const std::string& s, int32_t screen) {
            Info.push_back(s);
            InfoScreens.push_back(screen);
        };
        // Drops whatever was recorded while the console was being built, so a test starts with
        // empty logs.
        Calls().clear();
        PathEngine.Paths.clear();
    }
    void TearDown() override {
        // Runs before the base teardown and while PathEngine and RouteFactory still exist, since
        // SetUp registered their addresses.
        ResetAllUnits();
        ModuleFixture::TearDown();
    }

    // Returns a reference, so it reports a missing controller with EXPECT_NE; the ASSERT macros
    // only work in functions that return void. The message gives module, band and parameter.
    tController& Ctl(tChannel& Ch, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        tController* c = Ch.FindController(Module, Band, Parameter);
        EXPECT_NE(c, nullptr) << int(Module) << " " << int(Band) << " " << int(Parameter);
        return *c;
    }
    // Enters the value the way the surface does. Some tests call SetOutputValue on the controller
    // instead, to put a value in place directly.
    void Set(tChannel& Ch, uint8_t Module, uint8_t Band, uint8_t Parameter, float v) {
        Ctl(Ch, Module, Band, Parameter).SetFromSurfaceNow(false, v);
    }
    // Carries the route as bits inside the float. Passing a negated route asks for its removal,
    // and for output routes (module 14) a positive one adds to the list rather than replacing the
    // last.
    void SetRoute(tChannel& Ch, uint8_t Module, uint8_t Band, uint8_t Parameter, int32_t r) {
        Set(Ch, Module, Band, Parameter, BitsSingle(r));
    }
    int32_t RouteAt(tChannel& Ch, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        return SingleBits(Ctl(Ch, Module, Band, Parameter).OutputValue);
    }
    std::vector<int32_t> Outputs(const tChannel& Ch) {
        std::vector<int32_t> v;
        for (int i = 0; i < Ch.OutputSockets->Count(); ++i) v.push_back(Ch.OutputSockets->Items(i));
        return v;
    }
    // Every route the channel holds: input, alternative input, insert sources and
    // destinations, output routes.
    std::vector<int32_t> RoutesOf(tChannel& Ch) {
        // The order is fixed: input, alternative input, insert A source and destination, insert B
        // source and destination, then the outputs. A channel without routes therefore gives
        // exactly six zeros, and each output route adds one entry.
        std::vector<int32_t> v = {Ch.DataRec.InputRoute, Ch.DataRec.AltInputRoute, RouteAt(Ch, 8, 0, 0),
                                  RouteAt(Ch, 8, 0, 254), RouteAt(Ch, 8, 1, 0), RouteAt(Ch, 8, 1, 254)};
        for (int32_t r : Outputs(Ch)) v.push_back(r);
        return v;
    }

    tPathEngine PathEngine;
    tRouteFactory RouteFactory;
    ::testsupport::tFormCallsDouble Forms;
    // Reaches the double behind a module, so that a test can set the answers it gives, such as
    // DynEQOrderAnswer or NodalProcessorIDAnswer.
    static moduletest::tRecordingModule& Recording(tModule* m) {
        auto* r = dynamic_cast<moduletest::tRecordingModule*>(m);
        EXPECT_NE(r, nullptr);
        return *r;
    }
    tConsole* Con = nullptr;
    std::vector<tChannel*> Mono, Stereo;
    // Texts and screens of the messages shown, filled in step by the handler set in SetUp:
    // InfoScreens[i] belongs to Info[i].
    std::vector<std::string> Info;
    std::vector<int32_t> InfoScreens;
};

// ---- The path table ----

TEST(ChannelPathTable, OrdersTablesAndWords) {
    // One set of inputs with the three results expected from it. Word is Table packed with four
    // bits per entry, entry 0 lowest: a table that starts 8, 1, 2, 3 ends the word in 3218, and
    // the last entry is the leading digit.
    struct tCase {
        const char* Name;
        tChannelPathInputs In;
        std::vector<uint8_t> Order;
        std::array<uint8_t, 16> Table;
        uint64_t Word;
    };
    // Each case is best read against the first. Putting insert A in at position 5 moves it to the
    // front of the order and changes three table entries: 4 goes from 4 to 0, and 7 and 13 go from
    // 0 to 5. The solo header changes only entries 5 and 6, which become 15.
    const tCase cases[] = {
        {"all slots at 0, switched out",
         {},
         {8, 1, 2, 3, 4, 5, 6, 7, 9},
         {8, 1, 2, 3, 4, 4, 4, 0, 4, 15, 4, 4, 15, 0, 1, 3},
         0x310F44F404443218ull},
        {"insert A in at position 5",
         {{true, false, false}, {5, 0, 0}},
         {5, 8, 1, 2, 3, 4, 6, 7, 9},
         {8, 1, 2, 3, 0, 4, 4, 5, 4, 15, 4, 4, 15, 5, 1, 3},
         0x315F44F454403218ull},
        {"dynamics before EQ",
         {{}, {}, true},
         {8, 1, 4, 2, 3, 5, 6, 7, 9},
         {8, 4, 2, 1, 3, 3, 3, 0, 3, 15, 3, 3, 15, 0, 1, 4},
         0x410F33F303331248ull},
        // A at 4 switched out is bridged by its own source; B in at 0 feeds the pre/post tap.
        {"insert B post-fader, output tap pre",
         {{false, true, false}, {4, 0, 2}, false, true},
         {8, 1, 5, 2, 3, 4, 7, 6, 9},
         {8, 1, 2, 3, 1, 4, 4, 0, 4, 15, 6, 4, 15, 0, 1, 3},
         0x310F46F404413218ull},
        {"solo insert header",
         {{}, {}, false, false, true},
         {8, 1, 2, 3, 4, 5, 6, 7, 9},
         {8, 1, 2, 3, 4, 15, 15, 0, 4, 15, 4, 4, 15, 0, 1, 3},
         0x310F44F40FF43218ull},
    };
    for (const auto& c : cases) {
        // Order, table and word are compared separately, so a failure shows whether the sequence,
        // the links or only the packing went wrong.
        const tChannelPath p = BuildChannelPath(c.In);
        EXPECT_EQ(p.Order, c.Order) << c.Name;
        EXPECT_EQ(p.Table, c.Table) << c.Name;
        EXPECT_EQ(p.Word, c.Word) << c.Name;
    }
}

// ---- The path sent ----

TEST_F(ChannelWidthTest, PathIsSentOncePerSignalOfTheFirstInsert) {
    tChannel& ch = *Stereo[0];
    // Without an engine channel no path would be sent, and the counts below would fail for the
    // wrong reason.
    ASSERT_GE(ch.nAudioChannel, 0);
    Set(ch, 8, 0, 2, 1);     // insert A in
    Set(ch, 8, 0, 225, 5);   // at position 5
    // Cleared after the switches are set, so only messages of the explicit call below are counted.
    PathEngine.Paths.clear();
    SetChannelPath(ch, 8);
    ASSERT_EQ(PathEngine.Paths.size(), 2u);
    // A stereo channel has two signals, and each gets the same word on its own engine channel:
    // nAudioChannel and the one after it.
    for (int s = 0; s < 2; ++s) {
        const auto& h = PathEngine.Paths[s].Header;
        EXPECT_EQ(h.Parameter, 10);
        EXPECT_EQ(h.Module, 10);
        EXPECT_EQ(h.Band, 0);
        EXPECT_EQ(h.Channel, ch.nAudioChannel + s);
        EXPECT_EQ(PathEngine.Paths[s].Word, 0x315F44F454403218ull);
    }

    // A hard mute bypasses everything.
    Set(ch, 12, 0, 2, 1);
    // Insert A is still in at position 5 here, so the bypass word shows that the mute wins over
    // the insert settings.
    PathEngine.Paths.clear();
    SetChannelPath(ch, 12);
    ASSERT_EQ(PathEngine.Paths.size(), 2u);
    EXPECT_EQ(PathEngine.Paths[0].Word, BypassedPathWord);

    // The EQ module's order switch comes from the EQ module.
    Set(ch, 12, 0, 2, 0);
    // Takes insert A out and returns its position to 0, so that the order switch is the only
    // difference from the default path. The expected word is then the one from the dynamics before
    // EQ case of the table.
    Set(ch, 8, 0, 2, 0);
    Set(ch, 8, 0, 225, 0);
    Recording(ch.FindFirstModule(4)).DynEQOrderAnswer = true;
    PathEngine.Paths.clear();
    SetChannelPath(ch, 4);
    ASSERT_EQ(PathEngine.Paths.size(), 2u);
    EXPECT_EQ(PathEngine.Paths[0].Word, 0x410F33F303331248ull);
}

TEST_F(ChannelWidthTest, PathNeedsAnEngineChannelAndAChannelTypeWithAPath) {
    tChannel& ch = *Mono[0];
    // Without an engine channel the insert's header is empty: there is nowhere to send to,
    // and the path must not land on engine channel 0.
    ResourcePools().ReleaseResourceRange(0, ch.nAudioChannel, 1);
    // The slot is released first, while the channel still knows its number; after this line the
    // number is gone.
    ch.nAudioChannel = -1;
    SetChannelPath(ch, 8);
    EXPECT_TRUE(PathEngine.Paths.empty());

    // An FX channel has no path.
    auto fx = MakeChannel(ctFX * 256);
    SetChannelPath(*fx, 8);
    EXPECT_TRUE(PathEngine.Paths.empty());
}

TEST_F(ChannelWidthTest, AnOffLineLoadSendsNoPath) {
    // The path word only goes to the engine, which an off-line load does not have.
    tChannel& ch = *Stereo[0];
    Set(ch, 8, 0, 2, 1);
    PathEngine.Paths.clear();
    // The flag is global, so it is put back right after the call. The same call then sends two
    // words, which shows that the flag held them back and not the state of the channel.
    ControllerSettings().OffLineLoad = true;
    SetChannelPath(ch, 8);
    ControllerSettings().OffLineLoad = false;
    EXPECT_TRUE(PathEngine.Paths.empty());
    SetChannelPath(ch, 8);
    EXPECT_EQ(PathEngine.Paths.size(), 2u);
}

TEST_F(ChannelWidthTest, SoloChannelPathForTheEQMovesToTheSoloInserts) {
    tChannel* solo = Con->FindGroup(ctSolo) ? Con->FindGroup(ctSolo)->First() : nullptr;
    ASSERT_NE(solo, nullptr);
    ASSERT_GE(solo->nAudioChannel, 0);
    Set(*solo, 8, 0, 2, 1);
    Set(*solo, 8, 0, 225, 5);
    // An offset of 40 makes the move visible: the path asked for by the EQ must arrive 40 engine
    // channels above the solo channel's own.
    ChannelWidthSettings().SoloInsertOffset = 40;
    // The expected number of messages is taken from the first insert, as the path goes out once
    // per signal of that module.
    const size_t signals = static_cast<size_t>(solo->FindModule(8, 0)->nSignals);

    // From the insert: the header as the insert gives it.
    SetChannelPath(*solo, 8);
    ASSERT_EQ(PathEngine.Paths.size(), signals);
    EXPECT_EQ(PathEngine.Paths[0].Header.Band, 0x1000);
    EXPECT_EQ(PathEngine.Paths[0].Header.Channel, solo->nAudioChannel);
    EXPECT_EQ(PathEngine.Paths[0].Word, 0x315F44F454403218ull);

    // From the EQ: insert A counts as out, the header moves to selector 3 and the offset, and
    // the slots behind that header are cut off.
    PathEngine.Paths.clear();
    SetChannelPath(*solo, 4);
    ASSERT_EQ(PathEngine.Paths.size(), signals);
    EXPECT_EQ(PathEngine.Paths[0].Header.Band, 0x3000);
    EXPECT_EQ(PathEngine.Paths[0].Header.Channel, solo->nAudioChannel + 40);
    // Against the word sent from the insert, digits 7 and 13 (counted from the lowest, starting at
    // 0) fall from 5 back to 0 because insert A counts as out. Digits 5 and 6 become F, the
    // cut-off slots. Digit 4 stays 0.
    EXPECT_EQ(PathEngine.Paths[0].Word, 0x310F44F40FF03218ull);
}

// ---- Routes ----

TEST_F(ChannelWidthTest, ClearRoutesRemovesEveryRouteOfTheChannel) {
    tChannel& ch = *Mono[0];
    SetRoute(ch, 1, 0, 0, Route(0x1C00));
    SetRoute(ch, 1, 1, 0, Route(0x1C01));
    SetRoute(ch, 8, 0, 0, Route(0x1C02));
    SetRoute(ch, 8, 0, 254, Route(0x4E05));
    SetRoute(ch, 14, 0, 254, Route(0x4E00));
    SetRoute(ch, 14, 0, 254, Route(0x4E02));
    // Confirms that both output routes are held, in the order they were added, before the clearing
    // is tested.
    ASSERT_EQ(Outputs(ch), (std::vector<int32_t>{Route(0x4E00), Route(0x4E02)}));
    Calls().clear();

    ClearRoutes(ch);
    EXPECT_EQ(RoutesOf(ch), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
    // Output routes go from the last to the first, each as its negated route.
    std::vector<int32_t> removals;
    // Picks the output routes out of the log; clearing the other routes leaves entries there as
    // well.
    for (const auto& [id, m, band, p, r] : Calls())
        if (m == 14 && p == 254) removals.push_back(r);
    // Working from the end keeps the remaining indexes valid while entries are deleted: taking out
    // entry 1 leaves entry 0 where it was.
    EXPECT_EQ(removals, (std::vector<int32_t>{-Route(0x4E02), -Route(0x4E00)}));
    // The sockets are free again.
    EXPECT_EQ(SingleBits(Con->FindChannelID(0x4E00)->Items(0)->FindController(0, 0)->OutputValue), 0);
    EXPECT_EQ(SingleBits(Con->FindChannelID(0x4E05)->Items(0)->FindController(0, 0)->OutputValue), 0);
}

TEST_F(ChannelWidthTest, ClearRoutesReleasesAHeldBrandedChannel) {
    RouteFactory.Types[ctGroupOutputs] = "\x1A";
    // Made after the module type is set, because the group's channel gets its modules on
    // construction. The group stands outside the console and is owned by this test.
    auto group = std::make_unique<tGroup>(nullptr, "", std::vector<uint16_t>{}, 1, ctGroupOutputs);
    tChannel& ch = *group->First();
    RouteFactory.Journal.clear();
    ClearRoutes(ch);
    EXPECT_TRUE(RouteFactory.Journal.empty());
    // Any release depends on this field: the first call above made no entry in the journal, and
    // with 4 in the field the same call makes exactly one, on module 26.
    ch.DataRec.VantleChannel = 4;
    ClearRoutes(ch);
    ASSERT_EQ(RouteFactory.Journal.size(), 1u);
    EXPECT_EQ(RouteFactory.Journal[0].Call, "ReleaseVantleChannel");
    EXPECT_EQ(RouteFactory.Journal[0].Module->ID.Module, 26);
}

// ---- Width ----

TEST_F(ChannelWidthTest, StereoInputToMonoAndBackRestoresRoutesPathAndLinks) {
    tChannel& ch = *Stereo[0];
    const uint16_t id = ch.DataRec.ID;
    SetRoute(ch, 1, 0, 0, Route(0x1C00));
    SetRoute(ch, 8, 0, 0, Route(0x1C04));     // insert A's source
    SetRoute(ch, 8, 0, 254, Route(0x4E04));   // insert A's destination (two legs)
    SetRoute(ch, 14, 0, 254, Route(0x4E00));  // output to sockets 0 and 1
    Set(ch, 8, 0, 2, 1);
    Set(ch, 8, 0, 225, 5);
    Ctl(ch, 5, 0, 20).SetOutputValue(true, true, 1);   // stereo dynamics link
    // Kept for comparison after both switches, as the stored routes must be the same at either
    // width; only the sockets fed through them differ.
    const std::vector<int32_t> routes = RoutesOf(ch);
    ASSERT_EQ(routes, (std::vector<int32_t>{Route(0x1C00), 0, Route(0x1C04), Route(0x4E04), 0, 0, Route(0x4E00)}));
    // The second leg of the output lands on the next socket, with leg 1 in its source route.
    EXPECT_EQ(SingleBits(Con->FindChannelID(0x4E01)->Items(0)->FindController(0, 0)->OutputValue), Route(id, 1));
    SetChannelPath(ch, 8);
    ASSERT_EQ(PathEngine.Paths.size(), 2u);
    const uint64_t word = PathEngine.Paths[0].Word;
    const int32_t stereoInputs = ChannelAllocation().StereoInputCount;
    std::vector<int32_t> dropped;
    ::testsupport::tSnapshotCallsDouble snapshots;
    // The handler writes to dropped, which is declared before the double and so outlives it.
    snapshots.OnRemoveOutputReferences = [&](int32_t r) { dropped.push_back(r); };

    SwitchStereoMode(ch, 1);
    EXPECT_EQ(ch.DataRec.StereoMode, 1);
    ASSERT_GE(ch.nAudioChannel, 0);
    EXPECT_EQ(ChannelAllocation().StereoInputCount, stereoInputs - 1);
    // The link between two signals has no use at width 1 and reads 0 there, yet it must come back
    // as 1 when the channel is stereo again. Parameter 26 of the input module follows the width
    // itself, 1 and then 2.
    EXPECT_EQ(Ctl(ch, 5, 0, 20).OutputValue, 0);
    EXPECT_EQ(Ctl(ch, 1, 0, 26).OutputValue, 1);
    EXPECT_EQ(RoutesOf(ch), routes);
    // One leg now: the second socket is free.
    EXPECT_EQ(SingleBits(Con->FindChannelID(0x4E01)->Items(0)->FindController(0, 0)->OutputValue), 0);
    // This is Route(id, 1), the leg that no longer exists. Leg 0 is not dropped, as it is still a
    // valid source.
    EXPECT_EQ(dropped, (std::vector<int32_t>{id * 65536 + 256}));
    EXPECT_TRUE(Info.empty());

    SwitchStereoMode(ch, 2);
    EXPECT_EQ(ch.DataRec.StereoMode, 2);
    EXPECT_EQ(ChannelAllocation().StereoInputCount, stereoInputs);
    EXPECT_EQ(Ctl(ch, 5, 0, 20).OutputValue, 1);
    EXPECT_EQ(Ctl(ch, 1, 0, 26).OutputValue, 2);
    EXPECT_EQ(RoutesOf(ch), routes);
    EXPECT_EQ(SingleBits(Con->FindChannelID(0x4E01)->Items(0)->FindController(0, 0)->OutputValue), Route(id, 1));
    // The insert destination was set to 0x4E04, so its second leg must feed 0x4E05 again.
    EXPECT_EQ(SingleBits(Con->FindChannelID(0x4E05)->Items(0)->FindController(0, 0)->OutputValue), Route(id, 1));
    EXPECT_TRUE(Info.empty());
    // Widening takes no leg away, so the count stays at the one reference dropped by the switch to
    // mono.
    EXPECT_EQ(dropped.size(), 1u);

    // The modules were resent on the new engine channels and the path comes out the same,
    // for both signals of the new run.
    for (tModule* m : ch) EXPECT_EQ(m->nSignals, 2);
    PathEngine.Paths.clear();
    SetChannelPath(ch, 8);
    ASSERT_EQ(PathEngine.Paths.size(), 2u);
    EXPECT_EQ(PathEngine.Paths[0].Word, word);
    EXPECT_EQ(PathEngine.Paths[0].Header.Channel, ch.nAudioChannel);
    EXPECT_EQ(PathEngine.Paths[1].Header.Channel, ch.nAudioChannel + 1);
    // Both slots of the new run must be claimed, or another channel could be given the second one.
    EXPECT_TRUE(ResourcePools().SlotUsed(0, ch.nAudioChannel + 1));
}

TEST_F(ChannelWidthTest, MetersAndResendsFollowTheWidth) {
    tChannel& ch = *Mono[1];
    // The references are taken before the switch and used after it, so the test also relies on the
    // channel keeping its controllers when its width changes.
    tController& inputMeter = Ctl(ch, 1, 0, 32);
    tController& dynMeter = Ctl(ch, 5, 3, 12);
    PathEngine.MetersAdded.clear();
    PathEngine.MetersRemoved.clear();
    Calls().clear();
    SwitchStereoMode(ch, 2);
    for (tController* meter : {&inputMeter, &dynMeter}) {
        // Exactly one removal per meter: none would leave a meter on the old engine channel, and
        // two would mean a repeated teardown.
        EXPECT_EQ(std::count(PathEngine.MetersRemoved.begin(), PathEngine.MetersRemoved.end(), meter), 1);
    }
    EXPECT_EQ(std::count(PathEngine.MetersAdded.begin(), PathEngine.MetersAdded.end(), &inputMeter), 1);
    EXPECT_EQ(inputMeter.AudioID.Channel, ch.nAudioChannel);
    // Every module was resent once.
    int resends = 0;
    for (const auto& call : Calls())
        if (std::get<3>(call) == -1) ++resends;
    // The marker entries with parameter -1 are counted over the whole channel and must match its
    // number of modules.
    EXPECT_EQ(resends, ch.Count());
}

// Widening needs the socket after each output. For 0x4E00 that is 0x4E01, which Mono[1] feeds, so
// this route is given up as a whole; for 0x4E10 it is 0x4E11, which is free, so that route
// returns. The user gets one message.
TEST_F(ChannelWidthTest, AFedSocketOnTheNewLegKeepsTheOutputRouteRemoved) {
    tChannel& ch = *Mono[0];
    SetRoute(ch, 14, 0, 254, Route(0x4E00));
    SetRoute(ch, 14, 0, 254, Route(0x4E10));
    SetRoute(*Mono[1], 14, 0, 254, Route(0x4E01));   // another channel feeds the next socket
    SwitchStereoMode(ch, 2);
    EXPECT_EQ(ch.DataRec.StereoMode, 2);
    EXPECT_EQ(Outputs(ch), (std::vector<int32_t>{Route(0x4E10)}));
    ASSERT_EQ(Info, (std::vector<std::string>{StereoRoutingInUseText}));
    EXPECT_EQ(InfoScreens, (std::vector<int32_t>{0}));
    EXPECT_EQ(std::string(StereoRoutingInUseText),
              "Stereo Output Routing Conflict\r\nNot all output routes or insert sends were re-instated.\r\n"
              "Some outputs were in use by other channels.");
    // The other channel's route is untouched.
    EXPECT_EQ(Outputs(*Mono[1]), (std::vector<int32_t>{Route(0x4E01)}));
}

TEST_F(ChannelWidthTest, InsertDestinationsOnARackPair) {
    Con->AddCargoRack(4);
    ASSERT_NE(Con->FindChannelID(0x1801), nullptr);
    auto& copies = RouteFactory.Journal;
    struct tCase {
        const char* Name;
        uint8_t EvenType, OddType;
        bool PartnerTaken;
        int32_t RouteAfter;
        std::vector<std::string> Shown;
        size_t Copies;
    };
    // With the partner rack free, the route moves to the even rack of the pair whether or not the
    // types match; differing types only bring a message and no copying of settings. A partner fed
    // by another channel leaves the insert without a destination.
    const tCase cases[] = {
        {"same type: the even rack takes the odd one's settings", 3, 3, false, Route(0x1800), {}, 1},
        {"types differ", 3, 5, false, Route(0x1800), {StereoRoutingRackTypeText}, 0},
        {"partner fed by another channel", 3, 3, true, 0, {StereoRoutingInUseText}, 0},
    };
    for (const auto& c : cases) {
        tChannel& ch = *Mono[2];
        tChannel& even = *Con->FindChannelID(0x1800);
        tChannel& odd = *Con->FindChannelID(0x1801);
        even.DataRec.ModuleSubType = c.EvenType;
        odd.DataRec.ModuleSubType = c.OddType;
        // Adding 0x10000 raises the channel ID by one, giving rack 0x1801. Starting from the odd
        // rack shows that the stereo route begins at the even one.
        SetRoute(ch, 8, 0, 254, Route(0x1800) | 0x10000);   // bit 16: the odd rack
        ASSERT_EQ(odd.DataRec.InputRoute, Route(ch.DataRec.ID));
        // Set after this channel's own route, so the even rack is taken by Mono[3] while the odd
        // one stays with the channel under test.
        if (c.PartnerTaken) SetRoute(*Mono[3], 8, 0, 254, Route(0x1800));
        Info.clear();
        copies.clear();

        SwitchStereoMode(ch, 2);
        EXPECT_EQ(RouteAt(ch, 8, 0, 254), c.RouteAfter) << c.Name;
        EXPECT_EQ(Info, c.Shown) << c.Name;
        ASSERT_EQ(copies.size(), c.Copies) << c.Name;
        if (c.Copies) {
            // The call is made on the odd rack's module and names the even rack, 1800, as the
            // target.
            EXPECT_EQ(copies[0].Module->Channel(), &odd) << c.Name;
            EXPECT_EQ(copies[0].Call, "CargoRackCopyControllers 1800") << c.Name;
        }
        // Back to where the next case starts.
        SwitchStereoMode(ch, 1);
        // Negating the present value removes whichever route the case left behind. After the case
        // with a taken partner it is 0, and nothing is removed.
        SetRoute(ch, 8, 0, 254, -RouteAt(ch, 8, 0, 254));
        if (c.PartnerTaken) SetRoute(*Mono[3], 8, 0, 254, -Route(0x1800));
    }
}

TEST_F(ChannelWidthTest, NoFreeRunLeavesTheChannelWithoutEngineChannel) {
    tChannel& ch = *Mono[0];
    SetRoute(ch, 14, 0, 254, Route(0x4E00));
    auto& pools = ResourcePools();
    // Claims each free slot of the pool, so the one slot the channel gives back is the only one
    // free. A stereo run needs two, so the allocation has to fail.
    for (int32_t s = 0; s < 512; ++s)
        if (!pools.SlotUsed(0, s)) pools.ClaimResourceRange(0, s, 1);
    SwitchStereoMode(ch, 2);
    EXPECT_EQ(ch.nAudioChannel, -1);
    // The width stays at 1 when no run is found, and the output route that was taken off for the
    // switch is not put back.
    EXPECT_EQ(ch.DataRec.StereoMode, 1);
    EXPECT_TRUE(Outputs(ch).empty());
    EXPECT_EQ(pools.FreeCount(0), 1);   // its old engine channel went back
}

TEST_F(ChannelWidthTest, StereoInputCountFollowsAnySequenceOfWidths) {
    tChannel& ch = *Mono[0];
    const int32_t start = ChannelAllocation().StereoInputCount;
    // Each pair is a width and the expected difference from the starting count. Only width 2
    // counts as a stereo input, so 6 and 8 give 0, and the repeated 1 checks that the count is not
    // lowered twice.
    const std::pair<uint8_t, int32_t> steps[] = {{2, 1}, {6, 0}, {2, 1}, {1, 0}, {1, 0}, {8, 0}, {2, 1}};
    for (const auto& [mode, more] : steps) {
        SwitchStereoMode(ch, mode);
        ASSERT_EQ(ch.DataRec.StereoMode, mode);
        EXPECT_EQ(ChannelAllocation().StereoInputCount, start + more) << "mode " << int(mode);
    }
}

TEST_F(ChannelWidthTest, SwitchingClearsMixMinusAndSoloAndAsksForTheNodalProcessors) {
    tChannel& ch = *Mono[0];
    tChannel& node = *Mono[3];
    Set(ch, 14, 0, 63, 7);
    Set(ch, 12, 0, 3, 1);
    // Makes the second aux send name Mono[3] as its nodal processor, so the switch has another
    // channel to bring along.
    Recording(ch.FindModule(2, 1)).NodalProcessorIDAnswer = node.DataRec.ID;
    RouteFactory.Journal.clear();
    SwitchStereoMode(ch, 2);
    std::vector<tModule*> resent;
    // The journal holds other calls made during the switch too, so only the nodal resends are
    // kept.
    for (const auto& c : RouteFactory.Journal)
        if (c.Call == "SendNodalProcessor") resent.push_back(c.Module);
    EXPECT_EQ(Ctl(ch, 14, 0, 63).OutputValue, 0);
    EXPECT_EQ(Ctl(ch, 12, 0, 3).OutputValue, 0);
    // The nodal processor on the second aux send takes the channel's width, and is resent.
    EXPECT_EQ(node.DataRec.StereoMode, 2);
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0]->ID.Band, 1);

    // Back to mono the mix-minus buss stays; the solo still goes.
    Set(ch, 14, 0, 63, 7);
    Set(ch, 12, 0, 3, 1);
    SwitchStereoMode(ch, 1);
    // The mix-minus value is cleared on the way to stereo but kept on the way to mono, so 7 must
    // survive here.
    EXPECT_EQ(Ctl(ch, 14, 0, 63).OutputValue, 7);
    EXPECT_EQ(Ctl(ch, 12, 0, 3).OutputValue, 0);
    EXPECT_EQ(node.DataRec.StereoMode, 1);
}

// ---- Post-fade modes ----

TEST_F(ChannelWidthTest, PostFadeModesAreResentInsideOneEngineBatch) {
    tChannel& ch = *Mono[0];
    auto soloA = std::make_unique<tModule>(nullptr, MakeControlID(ctSolo, 0, 0, 40, 0));
    auto soloB = std::make_unique<tModule>(nullptr, MakeControlID(ctSolo, 1, 0, 40, 0));
    soloB->FindController(0, 4)->SetOutputValue(true, true, 1);   // solo 2 on AFL
    // The list holds plain pointers to modules owned by this test, so it is emptied again at the
    // end, before they are destroyed.
    ModuleRefs().SoloModules = {soloA.get(), soloB.get()};
    tModule* aux0 = ch.FindModule(2, 0);
    tModule* aux1 = ch.FindModule(2, 1);
    ASSERT_TRUE(aux0 && aux1);
    // With its switch at 1 this send takes its signal before the fader, so a change of post-fade
    // mode does not concern it. Only aux1 may appear in the journal.
    aux0->FindController(0, 4)->SetOutputValue(true, true, 1);   // aux 1 pre-fader

    PathEngine.Messages.clear();
    Calls().clear();
    RouteFactory.Journal.clear();
    ResendPostFadeModes(ch);
    // The order is part of the check: fader coefficients for the solo on AFL (index 1), then the
    // post-fade aux send, then the outputs. Solo index 0 is not on AFL and causes no call.
    EXPECT_EQ(RouteFactory.Journal, (std::vector<moduletest::tModuleCall>{{ch.FaderModule, "SetSoloCoefficients 1 afl"},
                                                                          {aux1, "ProcessPrePost"},
                                                                          {ch.OutputModule, "ResendPostFadeOutputs"}}));
    // Two messages in all, with value 0 and then 1. A batch opened separately for each module
    // would produce more.
    ASSERT_EQ(PathEngine.Messages.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(PathEngine.Messages[i].Header.IDlo(), 25);
        EXPECT_EQ(PathEngine.Messages[i].Value, uint32_t(i));
    }
    // The group send resends its controllers.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(std::get<1>(Calls()[0]), 3);
    EXPECT_EQ(std::get<3>(Calls()[0]), -1);
    ModuleRefs().SoloModules = {};
}

TEST_F(ChannelWidthTest, AnOffLineLoadResendsOnlyWhatMayChangeStoredRoutes) {
    // Without an engine the solo coefficients and the aux sends' points have nowhere to go;
    // the group send and the outputs still run, as they may set routes of other channels.
    tChannel& ch = *Mono[0];
    auto soloA = std::make_unique<tModule>(nullptr, MakeControlID(ctSolo, 0, 0, 40, 0));
    // With this solo on AFL and both aux sends left post-fade, the same call with an engine would
    // set coefficients and resend the sends. Their absence below is therefore due to the off-line
    // flag.
    soloA->FindController(0, 4)->SetOutputValue(true, true, 1);
    ModuleRefs().SoloModules = {soloA.get(), nullptr};
    PathEngine.Messages.clear();
    Calls().clear();
    RouteFactory.Journal.clear();
    ControllerSettings().OffLineLoad = true;
    ResendPostFadeModes(ch);
    ControllerSettings().OffLineLoad = false;
    EXPECT_EQ(RouteFactory.Journal, (std::vector<moduletest::tModuleCall>{{ch.OutputModule, "ResendPostFadeOutputs"}}));
    EXPECT_TRUE(PathEngine.Messages.empty());
    // The single entry is the group send's resend, which runs off-line as well.
    EXPECT_EQ(Calls().size(), 1u);
    ModuleRefs().SoloModules = {};
}

} // namespace

}  // namespace zx::test_ChannelWidthTest
