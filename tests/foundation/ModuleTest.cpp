// The module base: definition variants, controller creation, engine output, gangs, touch
// automation, defaults and live security.
#include <algorithm>
#include <bit>
#include <span>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/ChannelRelease.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/TestHex.h"
#include "tests/upward/SessionCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ModuleTest {

namespace {

using moduletest::ModuleFixture;

// Builds modules from small definitions, drives their controllers and checks what comes out: the
// controllers' own fields, the messages at the recording engine, the queues and the other members
// of a gang. Controllers are created in the module's constructor, so definitions, options and
// console flags have to be in place before a module is made. A surface input only waits on a queue
// until ProcessInputQueue applies it, while SetOutputValue and a direct ProcessOutput act at once.
// Session, console map, options and gang lists are shared by all modules, so tests that link local
// objects into them unlink these again.
class ModuleTest : public ModuleFixture {};

// ---- Variants ----

TEST_F(ModuleTest, VariantTable) {
    // The session's theatre and broadcast flags choose no variant: the channel type, the band,
    // the console variant switches 2 and 3 and, for sockets, the automatic mic mixer's rack
    // kind (53) do; of its outputs only sockets 0 and 1 are masters.
    Rack(RackOfPort(30)).Kind = 53;
    // Ports 30 and 80 come back below as channel types of the socket modules. Module 17 gets
    // variant 1 on type 30 and 0 on types 29 and 27, whose racks were not given the kind. Module
    // 18 on type 80 also looks at the channel: 1 gives variant 1, 2 gives variant 0.
    Rack(RackOfPort(80)).Kind = 53;
    ConsoleMapGlobals().TheatreFlag = true;
    ConsoleMapGlobals().BroadcastFlag = true;
    // The band counts for some modules only: module 21 with band 3 gives variant 3, but module 3
    // on type 1 with band 5 gives 0. Module 12 reaches variant 1 in two ways, by switch 2 on type
    // 1 or by band 1 without the switch; on types 2 and 5 the switch changes nothing.
    const struct {
        uint8_t Module, ChannelType, Channel, Band;
        bool Variant2, Variant3;
        uint8_t Variant;
    } cases[] = {
        {1, 1, 0, 0, false, false, 2},   {1, 3, 0, 0, false, false, 1},  {1, 12, 0, 0, false, false, 2},
        {1, 5, 0, 0, false, false, 1},   {1, 15, 0, 0, false, false, 1}, {3, 12, 0, 0, false, false, 1},
        {3, 1, 0, 5, false, false, 0},   {4, 11, 0, 0, false, false, 0}, {4, 16, 0, 0, false, false, 1},
        {4, 7, 0, 0, false, false, 1},   {4, 1, 0, 0, false, false, 0},  {4, 20, 0, 2, false, false, 2},
        {12, 1, 0, 0, true, false, 1},   {12, 2, 0, 0, true, false, 0},  {12, 5, 0, 0, true, false, 0},
        {12, 1, 0, 0, false, false, 0},  {12, 1, 0, 1, false, false, 1}, {13, 1, 0, 0, false, true, 1},
        {13, 1, 0, 0, false, false, 0},  {14, 5, 0, 0, false, true, 1},  {14, 5, 0, 0, false, false, 0},
        {16, 18, 0, 0, false, false, 1}, {16, 10, 0, 0, false, false, 0}, {17, 30, 4, 9, false, false, 1},
        {17, 29, 4, 0, false, false, 0}, {17, 27, 4, 0, false, false, 0}, {18, 80, 1, 0, false, false, 1},
        {18, 80, 2, 0, false, false, 0}, {18, 79, 1, 0, false, false, 0}, {5, 1, 0, 1, false, false, 1},
        {21, 14, 0, 3, false, false, 3}, {31, 24, 0, 1, false, false, 1},
    };
    for (const auto& c : cases) {
        // Switch 2 is element 0 and switch 3 is element 1, which is how later tests turn on a
        // single one. Passing no channel shows that the ID and the shared state are enough to
        // choose a variant here.
        Session().ConsoleVariantFlags = {c.Variant2, c.Variant3, false};
        EXPECT_EQ(ModuleVariant(nullptr, MakeControlID(c.ChannelType, c.Channel, c.Band, c.Module, 0)), c.Variant)
            << "module " << int(c.Module) << " on type " << int(c.ChannelType);
    }
}

TEST_F(ModuleTest, InsertRackVariantIsTheBandNotTheRackType) {
    Factory.Types[ctCargoRack] = "";
    auto ch = MakeChannel(ctCargoRack * 256 + 3);
    // The subtype is 0x85 while the ID asks for band 0, so a result of 0 can only have come from
    // the band. The channel is passed in this time, to give the subtype a chance to be read.
    ch->DataRec.ModuleSubType = 0x80 | 5;
    EXPECT_EQ(ModuleVariant(ch.get(), MakeControlID(ctCargoRack, 3, 0, 31, 0)), 0);
}

// ---- Creation ----

TEST_F(ModuleTest, ModuleWithoutDefinitionHasNoControllers) {
    // A null Lib is a legal state, here for module type 40 with no channel either. The constructor
    // still leaves usable values behind, so code that reads the definition has to allow for its
    // absence, while loops over the controllers simply run zero times.
    tModule m(nullptr, MakeControlID(1, 0, 0, 40, 0));
    EXPECT_EQ(m.Lib, nullptr);
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.Description.str(), "Module");
    EXPECT_EQ(m.GangFlag, 3);
    EXPECT_EQ(m.nSignals, 1);
}

TEST_F(ModuleTest, BandIsForcedToZeroOnFXAndInsertRackChannels) {
    // The constructor changes the band in its own ID, so a module made with band 3 on one of these
    // channels has to be looked up with band 0. The last line shows that an ordinary channel keeps
    // the band it was given.
    EXPECT_EQ(tModule(nullptr, MakeControlID(ctFX, 0, 3, 21, 0)).ID.Band, 0);
    EXPECT_EQ(tModule(nullptr, MakeControlID(ctCargoRack, 0, 3, 31, 0)).ID.Band, 0);
    EXPECT_EQ(tModule(nullptr, MakeControlID(1, 0, 3, 2, 0)).ID.Band, 3);
}

TEST_F(ModuleTest, ControllersFollowTheDefinitionAndTakeItsBandAndParameter) {
    auto& a = Defs.Controller(33);
    auto& b = Defs.Controller(12, 2);
    auto& c = Defs.Controller(7, 0);
    // A module with type 5 and band 1 takes variant 1, and type 4 on an input takes variant 0, as
    // in the variant table. The same three controller definitions therefore go in under both keys.
    Defs.Module(5, 1, {&a, &b, &c});
    Defs.Module(4, 0, {&a, &b, &c});
    Factory.Types[1] = "";
    // A channel number holds the type in its high byte and the index in its low one: 256 + 9 is
    // channel 9 of type 1, matching the first two arguments of the IDs below. The second argument
    // is the number of signals, which the module takes over.
    auto ch = MakeChannel(256 + 9, 2);
    tModule dyn(ch.get(), MakeControlID(1, 9, 1, 5, 0));   // dynamics: the definition's band always
    ASSERT_EQ(dyn.Count(), 3);
    EXPECT_EQ(dyn.Items(0)->ID, MakeControlID(1, 9, 0, 5, 33));
    EXPECT_EQ(dyn.Items(1)->ID, MakeControlID(1, 9, 2, 5, 12));
    EXPECT_EQ(dyn.Items(2)->ID, MakeControlID(1, 9, 0, 5, 7));
    EXPECT_EQ(dyn.Items(0)->Parent, &dyn);
    EXPECT_EQ(dyn.nSignals, 2);
    tModule eq(ch.get(), MakeControlID(1, 9, 0, 4, 0));   // others keep their own band for BandID 0
    EXPECT_EQ(eq.Items(1)->ID.Band, 2);
    // The search goes by the band of the controller, not of its module. The module was made with
    // band 1, yet band 1 finds nothing for parameter 12, because its definition says band 2.
    EXPECT_EQ(dyn.FindController(2, 12), dyn.Items(1));
    EXPECT_EQ(dyn.FindController(1, 12), nullptr);
}

TEST_F(ModuleTest, EveryControllerStartsAsItsDefinitionAndTheAutomationOptionsSay) {
    // Automation flags of the definition: permanent, relative trim, auto-null.
    struct tCase {
        uint8_t Flags;
        float Default;
        uint8_t AutoMode;
        uint8_t States;
        // The null point expected right after creation. Relative trim starts it at -10 whatever
        // the default is; without that flag it equals the default.
        float NullPoint;
    };
    // The last row has all three flags at once: 0x61 is 0x01 | 0x20 | 0x40. Every default differs
    // from zero, so a value field that the constructor failed to fill would show in the
    // comparison.
    const tCase cases[] = {
        {0x00, 0.5f, amOff, 0, 0.5f},
        {0x01, -3.0f, amPermanent, 0, -3.0f},
        {0x20, 2.0f, amOff, rsRelTrim, -10.0f},
        {0x40, 4.0f, amOff, rsAutoNull, 4.0f},
        {0x61, 6.0f, amPermanent, rsRelTrim | rsAutoNull, -10.0f},
    };
    std::vector<tControllerLibrary*> list;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Parameters run from 40 upwards in the order of the cases, and the module keeps the order
        // of the definition list. This is what lets the checks use the same index for the case and
        // for the controller.
        tControllerLibrary& d = Defs.Controller(static_cast<uint8_t>(40 + i), 0, 1, cases[i].Default);
        d.AutoFlags = cases[i].Flags;
        list.push_back(&d);
    }
    Defs.Module(7, 0, list);
    Factory.Types[1] = "";
    auto ch = MakeChannel(256 + 3, 1);
    // Options whose end of nulling is not the reset one (ready instead of play), set both
    // before one module is made and between two.
    for (const uint16_t options : {uint16_t(aoRelativeTrim), uint16_t(0)}) {
        SCOPED_TRACE(options);
        ApplyAutomationOptions(0, options);
        const uint8_t endNulling = options ? amReady : amPlay;
        // Checked first, so that a wrong option mapping stops the test here and is not reported
        // again for each controller.
        ASSERT_EQ(DefaultEndNullingMode(), endNulling);
        // Made anew in each round, after the options are applied, because the constructor gives
        // each controller the end of nulling in force at that moment.
        tModule m(ch.get(), MakeControlID(1, 3, 0, 7, 0));
        ASSERT_EQ(m.Count(), static_cast<int32_t>(std::size(cases)));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(i);
            const tCase& tc = cases[i];
            const tController& c = *m.Items(static_cast<int32_t>(i));
            EXPECT_EQ(c.ID, MakeControlID(1, 3, 0, 7, static_cast<uint8_t>(40 + i)));
            EXPECT_EQ(c.EndNullingMode, endNulling);
            EXPECT_EQ(c.AutoMode, tc.AutoMode);
            EXPECT_EQ(c.NextAutoMode, tc.AutoMode);
            EXPECT_EQ(c.TouchedAutoMode, amOff);
            EXPECT_EQ(c.States, tc.States);
            EXPECT_EQ(c.NullPoint, tc.NullPoint);
            // All eight start equal, so a new controller has no pending change and no difference
            // between its value, its output and its console value.
            for (float v : {c.Value, c.NextValue, c.DBValue, c.NextDBValue, c.PrevOutputValue, c.OutputValue,
                            c.RestoreValue, c.DefaultValue})
                EXPECT_EQ(v, tc.Default);
        }
    }
}

TEST_F(ModuleTest, AuxAndGroupOutputsServeOneSignal) {
    Factory.Types[ctAuxOutputs] = "";
    auto aux = MakeChannel(ctAuxOutputs * 256, 1);
    // The channel itself is set up as a multichannel mode before the module is made, and still one
    // signal is expected.
    aux->DataRec.StereoMode = 6;
    tModule m(aux.get(), MakeControlID(ctAuxOutputs, 0, 0, 11, 0));
    EXPECT_EQ(m.nSignals, 1);
}

TEST_F(ModuleTest, InputsStartRoutedToTheMasterGroup) {
    // Read while the module is being constructed, so it has to be set first. The group is matched
    // with the band of the controller: parameter 9 in band 4 starts at 1, and the same parameter
    // in band 5 stays at 0.
    ConsoleMapGlobals().ConsoleRec.MasterGroupID = 4;
    auto& g4 = Defs.Controller(9, 4, 0);
    auto& g5 = Defs.Controller(9, 5, 0);
    Defs.Module(3, 0, {&g4, &g5});
    Factory.Types[1] = "";
    Factory.Types[ctTalkbackInput] = "";
    auto input = MakeChannel(256);
    tModule send(input.get(), MakeControlID(1, 0, 0, 3, 0));
    EXPECT_EQ(send.FindController(4, 9)->Value, 1.0f);
    EXPECT_EQ(send.FindController(5, 9)->Value, 0.0f);
    // The definition is shared by every module made from it. The starting value must go into the
    // controller alone, or talkback sends made later would start routed as well.
    EXPECT_EQ(g4.DefaultValue, 0.0f);
    // The channel keeps its routes as bits beside the send controllers, and the two have to agree
    // from the start.
    EXPECT_TRUE(input->DataRec.BussRoutes.test(4));

    // A send on a talkback input takes variant 1, so the same controllers are filed there too.
    // Without this the module would have none, and FindController would return null.
    Defs.Module(3, 1, {&g4, &g5});
    auto talkback = MakeChannel(ctTalkbackInput * 256);
    tModule tbSend(talkback.get(), MakeControlID(ctTalkbackInput, 0, 0, 3, 0));
    EXPECT_EQ(tbSend.FindController(4, 9)->Value, 0.0f);
    EXPECT_FALSE(talkback->DataRec.BussRoutes.test(4));
}

TEST_F(ModuleTest, BroadcastControlRoomAndTheatreControlGroupDefaults) {
    auto& hp = Defs.Controller(111, 0, 2);
    Defs.Module(24, 0, {&hp});
    auto& cg = Defs.Controller(22, 0, 0);
    Defs.Module(16, 0, {&cg});
    ConsoleMapGlobals().BroadcastFlag = true;
    ConsoleMapGlobals().TheatreFlag = true;
    tModule cr(nullptr, MakeControlID(ctMonitoring, 0, 0, 24, 0));
    // The float field holds the bit pattern of an integer, here bit 27. Comparing it as a number
    // would be meaningless, hence SingleBits on both checks.
    EXPECT_EQ(SingleBits(cr.Items(0)->Value), 0x08000000);
    EXPECT_EQ(SingleBits(cr.Items(0)->DefaultValue), 0x08000000);
    tModule group(nullptr, MakeControlID(ctControlGroups, 0, 0, 16, 0));
    EXPECT_EQ(group.Items(0)->Value, 1.0f);
    // The defaults belong to these controllers; the shared definitions keep theirs, so a
    // console without the flags starts from the definitions again.
    EXPECT_EQ(hp.DefaultValue, 0.0f);
    EXPECT_EQ(cg.DefaultValue, 0.0f);
    // The value is first moved away from 1, so that the restore has something to do. It has to
    // come back as 1, taken from the controller's own default, and not as the 0 of the definition.
    group.Items(0)->SetOutputValue(true, false, 0.0f);
    group.Items(0)->RestoreDefault(true, true);
    EXPECT_EQ(group.Items(0)->NextValue, 1.0f);
    ConsoleMapGlobals().BroadcastFlag = false;
    ConsoleMapGlobals().TheatreFlag = false;
    tModule plainCr(nullptr, MakeControlID(ctMonitoring, 0, 0, 24, 0));
    tModule plainGroup(nullptr, MakeControlID(ctControlGroups, 0, 0, 16, 0));
    EXPECT_EQ(plainCr.Items(0)->Value, 0.0f);
    EXPECT_EQ(plainGroup.Items(0)->Value, 0.0f);
    EXPECT_EQ(plainGroup.Items(0)->DefaultValue, 0.0f);
}

TEST_F(ModuleTest, ControlRoomModuleClearsTheConsoleReferencesWhenFreed) {
    auto m = std::make_unique<tModule>(nullptr, MakeControlID(ctMonitoring, 0, 0, 24, 0));
    // A plain pointer that owns nothing. The destructor of the module has to clear it, or a later
    // mode change, which reads the automation switch through this reference, would follow a
    // pointer to a freed module.
    ModuleRefs().ControlRoomModule = m.get();
    m.reset();
    EXPECT_EQ(ModuleRefs().ControlRoomModule, nullptr);
}

TEST_F(ModuleTest, AFreedModulesControllersGoOneByOneWithOnlyLiveOnesLeftInItsList) {
    auto& a = Defs.Controller(33);
    auto& b = Defs.Controller(12, 2);
    auto& c = Defs.Controller(7, 0);
    auto& d = Defs.Controller(8, 0);
    Defs.Module(4, 0, {&a, &b, &c, &d});
    Factory.Types[1] = "";
    auto ch = MakeChannel(256 + 9, 2);
    auto m = std::make_unique<tModule>(ch.get(), MakeControlID(1, 9, 0, 4, 0));
    ASSERT_EQ(m->Count(), 4);
    const tModule* module = m.get();   // the holder lets go of it before it is freed
    // Copies of the addresses, taken before anything is freed. Each one is erased when its
    // controller is announced, so the rest is what the module's own list should still hold.
    std::vector<const tController*> live(m->begin(), m->end());
    std::vector<int> left;
    tSubscription going = ControllersGoing().Subscribe([&](tController& C) {
        // Inside the lambda a failed ASSERT leaves only this call, not the test. It compiles
        // because the lambda returns nothing.
        ASSERT_EQ(C.Parent, module);
        std::erase(live, &C);
        left.push_back(module->Count());
        // The list holds exactly the controllers still to go: no gap, not the one going.
        EXPECT_EQ(static_cast<size_t>(module->Count()), live.size());
        for (tController* other : *module) {
            EXPECT_NE(other, nullptr);
            EXPECT_NE(other, &C);
            EXPECT_NE(std::find(live.begin(), live.end(), other), live.end());
        }
    });
    m.reset();
    // The count is read when the controller has already left the list, so four controllers give 3
    // at the first announcement and 0 at the last.
    EXPECT_EQ(left, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(live.empty());
}

// A controller goes on the list of the session that frees it: a receiver of the replaced
// session does not hear the running one's, one that follows the running session does not
// hear the replaced one freed after a load, and one of every session hears both.
TEST_F(ModuleTest, ControllersGoOnTheListOfTheSessionThatFreesThem) {
    Defs.Module(4, 0, {&Defs.Controller(33), &Defs.Controller(12, 2)});
    Factory.Types[1] = "";
    // A session part is created on first use and owned by its session, so the module inside is
    // freed when the replaced session is, not at the end of the test.
    struct tHeldModule : tSessionPart {
        // Has to stay the first member: members are destroyed in reverse order, and the module was
        // made with a bare pointer to this channel.
        std::unique_ptr<tChannel> Channel;
        std::unique_ptr<tModule> Module;   // goes first, with its session
    };
    // Controllers leave a module from the end of its list, so the expected order is the list
    // reversed. It has to be captured while the module still exists.
    auto lastFirst = [](const tModule& M) {
        std::vector<const tController*> v(M.begin(), M.end());
        std::reverse(v.begin(), v.end());
        return v;
    };
    tHeldModule& inA = Session().Part<tHeldModule>();
    inA.Channel = MakeChannel(256 + 9, 2);
    inA.Module = std::make_unique<tModule>(inA.Channel.get(), MakeControlID(1, 9, 0, 4, 0));
    const std::vector<const tController*> ofA = lastFirst(*inA.Module);
    std::vector<const tController*> onA, following, every;
    // The plain subscription binds to the list of the session running now. The two helpers below
    // take the function that finds the list, so they can move on to, or also cover, the session
    // that replaces it. This token is still held after its list is gone, which subscriptions
    // allow.
    const tSubscription a = ControllersGoing().Subscribe([&](tController& C) { onA.push_back(&C); });
    const tSubscription f = SubscribeSession(ControllersGoing, [&](tController& C) { following.push_back(&C); });
    const tSubscription e = SubscribeEverySession(ControllersGoing, [&](tController& C) { every.push_back(&C); });

    // A load: B runs; a module of B goes.
    std::unique_ptr<tSessionState> replaced = SwapSession(std::make_unique<tSessionState>());
    auto ch = MakeChannel(256 + 10, 2);
    auto m = std::make_unique<tModule>(ch.get(), MakeControlID(1, 10, 0, 4, 0));
    const std::vector<const tController*> ofB = lastFirst(*m);
    // Makes sure that the comparisons below do not succeed on empty lists.
    ASSERT_EQ(ofB.size(), 2u);
    m.reset();
    EXPECT_TRUE(onA.empty());
    EXPECT_EQ(following, ofB);
    EXPECT_EQ(every, ofB);

    // A is freed after the load, its controllers with it.
    replaced.reset();
    // The receiver of the first session hears its controllers only now, although another session
    // is running. The one that follows the running session keeps just the two it had. Addresses
    // are compared and never followed, since the controllers are gone.
    EXPECT_EQ(onA, ofA);
    EXPECT_EQ(following, ofB);
    std::vector<const tController*> both = ofB;
    both.insert(both.end(), ofA.begin(), ofA.end());
    EXPECT_EQ(every, both);
}

// A module's controllers go in batches, whatever their number: last first, each off the list
// before it goes, and none left on a queue, whether the module was let go of with others (its
// controls' marks cleared a batch at a time) or alone; one queued after the release, in the
// first batch or a later one, goes off the queue too, and a control of another module stays.
TEST_F(ModuleTest, AModuleOfManyControllersFreesThemAllLastFirstOffEveryQueue) {
    // The counts lie just below, at and just above 64, and 150 is past twice that, so full, partly
    // filled and repeated batches are covered as well as a single controller.
    for (int n : {1, 63, 64, 65, 150}) {
        for (bool released : {false, true}) {
            SCOPED_TRACE(::testing::Message() << n << " controllers, released " << released);
            std::vector<tControllerLibrary*> defs;
            for (int p = 0; p < n; ++p) defs.push_back(&Defs.Controller(static_cast<uint8_t>(p)));
            Defs.Module(4, 0, defs);
            Factory.Types[1] = "";
            auto ch = MakeChannel(256 + 9, 1);
            auto m = std::make_unique<tModule>(ch.get(), MakeControlID(1, 9, 0, 4, 0));
            // Has the same ID as the module under test. Taking controls off the queue therefore
            // has to go by object; matching by ID would remove this module's control as well.
            auto other = std::make_unique<tModule>(ch.get(), MakeControlID(1, 9, 0, 4, 0));
            ASSERT_EQ(m->Count(), n);
            const tModule* module = m.get();
            std::vector<tController*> all(m->begin(), m->end());
            // The input lies 0.25 away from the pending value, so it is a real change and the
            // control goes on the input queue.
            auto queue = [](tController& C) { C.SurfaceInput(0, C.NextValue + 0.25f); };
            queue(*all.front());
            queue(*other->Items(0));
            if (released) {
                tModule* going = m.get();
                ReleaseModulesTogether(std::span<tModule* const>(&going, 1));
            }
            // Queued after the release: one in the last batch to go, one in the first.
            queue(*all.back());
            // With a single controller, index n / 2 is 0 and names the control queued just above,
            // so it is left out.
            if (n > 1) queue(*all[size_t(n / 2)]);
            ASSERT_TRUE(all.back()->MaybeQueued());
            std::vector<const tController*> order;
            std::vector<int> left;
            tSubscription going = ControllersGoing().Subscribe([&](tController& C) {
                order.push_back(&C);
                left.push_back(module->Count());
                // The announcement comes after the controller has left the list, so a receiver can
                // neither find it there nor reach it by walking the module.
                EXPECT_EQ(module->IndexOf(&C), -1);
            });
            m.reset();
            const std::vector<const tController*> lastFirst(all.rbegin(), all.rend());
            EXPECT_EQ(order, lastFirst);
            std::vector<int> counts;
            // For n = 3 this gives 2, 1, 0: one entry for each controller, read after its removal.
            for (int k = n - 1; k >= 0; --k) counts.push_back(k);
            EXPECT_EQ(left, counts);
            std::vector<tRTControl*> queued;
            tRTControl* c = nullptr;
            while (RTControls().InputQueue.Retrieve(c)) queued.push_back(c);
            // The queue is drained to its end. A control of the freed module left here would be a
            // pointer to freed memory, and the single entry shows that the other module's input
            // was not lost.
            EXPECT_EQ(queued, std::vector<tRTControl*>{other->Items(0)});
            // The receiver reads the freed module, so it has to be off the list before the other
            // module goes and announces its own controllers.
            going = {};
        }
    }
}

// ---- Engine output ----

class ModuleOutputTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        Seed.UnitDesc = "dB";
        Seed.CurveType = cv_Lin;
        Seed.nPoints = 2;
        Seed.ResponsePoints = Points;
        Factory.Types[1] = "";
    }
    // A straight line from -150 at position 0 to 10 at position 255, so 10 is the top value of the
    // table made from it. Seed only points at this array, which therefore has to live as long as
    // the seed is used.
    tResponsePoint Points[2] = {{0, -150.0f}, {255, 10.0f}};
    tResponseSeed Seed;
};

TEST_F(ModuleOutputTest, FloatGainsGoAsLinearGainOncePerSignal) {
    auto& gain = Defs.Controller(33, 0, 1, 0.0f, "dB");
    gain.ResponseSeed = &Seed;
    Defs.Module(12, 0, {&gain});
    auto ch = MakeChannel(256 + 2, 2);
    // First engine channel of the two signals: 40 is 28 in the headers below, and the second
    // signal adds one to give 29. Parameter 33 is 21 there, and engine kind 16 is 10.
    ch->nAudioChannel = 40;
    tModule fader(ch.get(), MakeControlID(1, 2, 0, 12, 0));
    tController& c = *fader.Items(0);
    // Set directly, without the input queue, because the test is only about turning an output
    // value into messages.
    c.OutputValue = 6.0f;
    fader.ProcessOutput(c);
    ASSERT_EQ(Engine.Messages.size(), 2u);
    // Parameter 33, engine kind 16, address 0 with selector 0 (class 0), channels 40 and 41.
    EXPECT_EQ(HexDigits(Engine.Messages[0].Header.IDbytes()), "0000211000002800");
    EXPECT_EQ(HexDigits(Engine.Messages[1].Header.IDbytes()), "0000211000002900");
    EXPECT_FLOAT_EQ(Engine.FloatAt(0), DBToLinear(6.0f));
    EXPECT_FLOAT_EQ(Engine.FloatAt(1), DBToLinear(6.0f));
}

TEST_F(ModuleOutputTest, DBOnlyOnOneSideSendsTheValueItself) {
    auto& seedOnly = Defs.Controller(1, 0, 1, 0.0f, "");
    seedOnly.ResponseSeed = &Seed;
    auto& unitsOnly = Defs.Controller(2, 0, 1, 0.0f, "dB");
    // One definition has a response in dB but no unit of its own, the other has the unit but no
    // response. Conversion needs both, so -6 has to arrive as -6 and not as a gain of about 0.5.
    Defs.Module(12, 0, {&seedOnly, &unitsOnly});
    auto ch = MakeChannel(256);
    ch->nAudioChannel = 3;
    tModule fader(ch.get(), MakeControlID(1, 0, 0, 12, 0));
    for (tController* c : fader) {
        c->OutputValue = -6.0f;
        fader.ProcessOutput(*c);
    }
    ASSERT_EQ(Engine.Messages.size(), 2u);
    EXPECT_EQ(Engine.FloatAt(0), -6.0f);
    EXPECT_EQ(Engine.FloatAt(1), -6.0f);
}

TEST_F(ModuleOutputTest, SwitchesAndIntegers) {
    auto& inverted = Defs.Controller(5, 0, 0, 0.0f, "-");
    auto& plain = Defs.Controller(6, 0, 0);
    Defs.Module(2, 0, {&inverted, &plain});
    auto ch = MakeChannel(256);
    ch->nAudioChannel = 3;
    tModule send(ch.get(), MakeControlID(1, 0, 0, 2, 0));
    // The unit "-" inverts a switch, and any value other than zero counts as on: 0.5 sends 0,
    // where rounding first would have made it off and sent 1. Plain integers round halves to even,
    // 2.5 to 2 and 3.5 to 4, and -1 goes out as its 32-bit two's complement pattern.
    const struct {
        int Index;
        float Output;
        uint32_t Sent;
    } cases[] = {{0, 0.0f, 1}, {0, 1.0f, 0}, {0, 0.5f, 0}, {1, 2.5f, 2}, {1, 3.5f, 4}, {1, -1.0f, 0xFFFFFFFF}};
    for (const auto& k : cases) {
        Engine.Messages.clear();
        tController& c = *send.Items(k.Index);
        c.OutputValue = k.Output;
        send.ProcessOutput(c);
        ASSERT_EQ(Engine.Messages.size(), 1u);
        EXPECT_EQ(Engine.Messages[0].Value, k.Sent) << k.Output;
    }
}

TEST_F(ModuleOutputTest, NothingIsSentWithoutEngineChannel) {
    auto& gain = Defs.Controller(33, 0, 1);
    Defs.Module(12, 0, {&gain});
    auto ch = MakeChannel(256, 2);
    // The negative number has to be tested before the signal is added. This channel has two
    // signals, and for the second one -1 + 1 would give 0, which looks like a proper engine
    // channel.
    ch->nAudioChannel = -1;
    tModule fader(ch.get(), MakeControlID(1, 0, 0, 12, 0));
    fader.ProcessOutput(*fader.Items(0));
    EXPECT_TRUE(Engine.Messages.empty());
    EXPECT_TRUE(EngineHeaderEmpty(fader.GetEngineHeader(fader.Items(0)->ID, 0)));
    EXPECT_TRUE(EngineHeaderEmpty(fader.ResultSignalID()));
}

TEST_F(ModuleOutputTest, DynamicsValuesAreHeldWithinTheirTable) {
    // Without the dB unit no conversion to gain takes place, so the values sent can be compared
    // directly with the table.
    Seed.UnitDesc = "";
    auto& threshold = Defs.Controller(14, 0, 1);
    threshold.ResponseSeed = &Seed;
    Defs.Module(5, 0, {&threshold});
    // The same definition serves a module of another type, to show that the limit belongs to
    // dynamics: both get 30, the dynamics module sends the table's last entry, 10, and the other
    // sends 30 unchanged.
    Defs.Module(4, 0, {&threshold});
    auto ch = MakeChannel(256);
    ch->nAudioChannel = 3;
    tModule dyn(ch.get(), MakeControlID(1, 0, 0, 5, 0));
    tModule eq(ch.get(), MakeControlID(1, 0, 0, 4, 0));
    dyn.Items(0)->OutputValue = 30.0f;
    eq.Items(0)->OutputValue = 30.0f;
    dyn.ProcessOutput(*dyn.Items(0));
    eq.ProcessOutput(*eq.Items(0));
    ASSERT_EQ(Engine.Messages.size(), 2u);
    // The next line follows this pointer, so the test has to stop here if the controller got no
    // table.
    ASSERT_NE(dyn.Items(0)->CurrentResponseLUT, nullptr);
    EXPECT_EQ(Engine.FloatAt(0), (*dyn.Items(0)->CurrentResponseLUT)[255]);
    EXPECT_NEAR(Engine.FloatAt(0), 10.0f, 1e-3);
    EXPECT_EQ(Engine.FloatAt(1), 30.0f);
}

TEST_F(ModuleOutputTest, SoloFaderAddressesTheSoloBussesAndResultSignal) {
    auto& gain = Defs.Controller(33, 0, 1);
    Defs.Module(12, 0, {&gain});
    Factory.Types[ctSolo] = "";
    // The first solo buss. Engine channels of the solo module are counted from here, so 22 becomes
    // 2 in the first header.
    ConsoleMapGlobals().SoloEngineBuss = 20;
    auto solo = MakeChannel(ctSolo * 256, 1);
    solo->nAudioChannel = 22;
    tModule fader(solo.get(), MakeControlID(ctSolo, 0, 0, 12, 0));
    // Channel 22 - 20 = 2, selector 3; class 1 (busses) would have been the selector.
    EXPECT_EQ(HexDigits(fader.GetEngineHeader(fader.Items(0)->ID, 0).IDbytes()), "0000211000300200");
    ConsoleMapGlobals().BroadcastFlag = true;
    // With the broadcast flag the solo is addressed like any other buss: the selector is back to
    // 1, and the channel is not counted from 20. For signal 1 that is 22 + 1 = 23, or 17 in the
    // header.
    EXPECT_EQ(HexDigits(fader.GetEngineHeader(fader.Items(0)->ID, 1).IDbytes()), "0000211000101700");

    // The result signal: address cleared, selector kept, type byte 206.
    tModule eq(solo.get(), MakeControlID(ctSolo, 0, 2, 4, 0));
    // CE is 206 and 16 is channel 22. The flag is still set from above, hence selector 1 again.
    EXPECT_EQ(HexDigits(eq.ResultSignalID().IDbytes()), "0000CE0200101600");
}

// ---- Gangs ----

class ModuleGangTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        // The last argument is the gang flag of the definition: 3 follows by difference, 2 copies
        // the value, 1 is never ganged. The three controllers of module 12 cover one of each.
        Fader = &Defs.Controller(33, 0, 1, 0.0f, "", 1, 3);
        Mute = &Defs.Controller(34, 0, 0, 0.0f, "", 1, 2);
        Label = &Defs.Controller(255, 0, 4, 0.0f, "", 0, 1);
        Defs.Module(12, 0, {Fader, Mute, Label});
        auto& pan = Defs.Controller(6, 0, 0, 0.0f, "", 1, 0);
        Defs.Module(13, 0, {&pan});
        auto& out = Defs.Controller(1, 0, 1, 0.0f, "", 1, 3);
        Defs.Module(14, 0, {&out});
        // The bytes are the module types 12, 13 and 14 defined above, so each channel made for the
        // group gets one module of each. Definitions and list therefore come before MakeGroup.
        Factory.Types[1] = std::string("\x0c\x0d\x0e", 3);
        Group = MakeGroup(1, 4);
    }
    tController* FaderOf(int i) { return Group->Items(i)->FindController(12, 0, 33); }
    void Process() { ProcessInputQueue(); }

    tControllerLibrary *Fader = nullptr, *Mute = nullptr, *Label = nullptr;
    std::unique_ptr<tGroup> Group;
};

TEST_F(ModuleGangTest, RelativeGangMovesEveryMemberByTheSameDifference) {
    for (int i : {0, 1}) SetGangMember(*Group->Items(i), 1);
    // SetOutputValue does not pass through the gang, so the two faders can be given different
    // starting values although they are already members.
    FaderOf(0)->SetOutputValue(true, false, 2.0f);
    FaderOf(1)->SetOutputValue(true, false, 5.0f);
    // The input moves the first fader from 2 to 3.5, a difference of 1.5, and the second goes from
    // 5 to 6.5. Nothing happens before Process, since a surface input is only queued.
    FaderOf(0)->SetFromSurface(false, 3.5f);
    Process();
    EXPECT_EQ(FaderOf(0)->OutputValue, 3.5f);
    EXPECT_EQ(FaderOf(1)->OutputValue, 6.5f);
    EXPECT_EQ(FaderOf(2)->OutputValue, 0.0f);   // not in the gang
}

TEST_F(ModuleGangTest, GangFlagsOfModuleAndDefinition) {
    for (int i : {0, 1}) SetGangMember(*Group->Items(i), 1);
    tModule& fader0 = *Group->Items(0)->FindModule(12, 0);
    // Absolute: every member takes the value itself.
    fader0.GangFlag = 2;
    // Starting from 5 tells the two ways of following apart: an absolute gang gives 3.5, while a
    // relative one would add the difference 3.5 and give 8.5.
    FaderOf(1)->SetOutputValue(true, false, 5.0f);
    FaderOf(0)->SetFromSurface(false, 3.5f);
    Process();
    EXPECT_EQ(FaderOf(1)->OutputValue, 3.5f);

    // A definition gang flag of 1 is never ganged, whatever the module says.
    tController* label0 = Group->Items(0)->FindController(12, 0, 255);
    EXPECT_EQ(fader0.GetGangFlag(*label0), 1);
    fader0.GangFlag = 3;
    EXPECT_EQ(fader0.GetGangFlag(*FaderOf(0)), 3);
    // A change marked not to gang.
    FaderOf(0)->Changes |= chgNoGang;
    EXPECT_EQ(fader0.GetGangFlag(*FaderOf(0)), 1);
    // The mark stays until it is cleared, so it is removed before the flag of another controller
    // is checked.
    FaderOf(0)->Changes = 0;
    // The mute (parameter 34) counts as module type 0, which gangs on inputs.
    EXPECT_EQ(fader0.GetGangFlag(*Group->Items(0)->FindController(12, 0, 34)), 2);
    // Output routing (14) is not in the inputs' set.
    tModule& out0 = *Group->Items(0)->FindModule(14, 0);
    EXPECT_EQ(out0.GetGangFlag(*out0.Items(0)), 1);
    // Not ganged at all.
    tModule& fader3 = *Group->Items(3)->FindModule(12, 0);
    EXPECT_EQ(fader3.GetGangFlag(*FaderOf(3)), 1);
}

TEST_F(ModuleGangTest, GangMembersAreMarkedAndTheGangDisappearsWithItsLastMember) {
    // The number 255 leaves the choice of gang to the call, and with no gang in use it gives 1.
    SetGangMember(*Group->Items(1), 255);
    EXPECT_EQ(Group->Items(1)->DataRec.GangMember, 1);
    EXPECT_EQ(Group->Items(1)->GangEndFlag, 2);   // alone
    SetGangMember(*Group->Items(3), 1);
    SetGangMember(*Group->Items(0), 1);
    // The marks follow the group's order, not the order of joining, which was 1, 3, 0: the first
    // member has 1, the last 3, and those between them 2, the same mark as a member on its own.
    // Channel 2 lies between members but stays at 0.
    EXPECT_EQ(Group->Items(0)->GangEndFlag, 1);
    EXPECT_EQ(Group->Items(1)->GangEndFlag, 2);
    EXPECT_EQ(Group->Items(3)->GangEndFlag, 3);
    EXPECT_EQ(Group->Items(2)->GangEndFlag, 0);
    // Joining the gang it is in does not file its modules twice.
    SetGangMember(*Group->Items(0), 1);
    // Filing a module twice would apply each ganged change to it twice. Three members, three
    // entries.
    EXPECT_EQ(ModuleGangs().GangList(12, 1)->Count(), 3);

    SetGangMember(*Group->Items(3), 0);
    EXPECT_EQ(Group->Items(3)->GangEndFlag, 0);
    EXPECT_EQ(Group->Items(3)->FindModule(12, 0)->GangedModules, nullptr);
    EXPECT_EQ(Group->Items(0)->GangEndFlag, 1);
    // With channel 3 gone, channel 1 is the last member, so its mark changes although nothing was
    // done to it directly.
    EXPECT_EQ(Group->Items(1)->GangEndFlag, 3);
    SetGangMember(*Group->Items(0), 0);
    SetGangMember(*Group->Items(1), 0);
    EXPECT_FALSE(ModuleGangs().GangExists(1));
}

TEST_F(ModuleGangTest, EveryChangeQueuesTheStatusOfTheWholeGangInGroupOrder) {
    // The mutes stand in for the status controls that show the gang marks.
    std::vector<tRTControl*> status;
    for (int i = 0; i < 4; ++i) {
        Group->Items(i)->StatusControl = Group->Items(i)->FindController(12, 0, 34);
        status.push_back(Group->Items(i)->StatusControl);
    }
    const auto queuedStatus = [&] {
        std::vector<int> out;
        tRTControl* c = nullptr;
        // Reads the queue until it is empty, so each step starts afresh. Controls other than the
        // four status ones are skipped, and the rest give the channel numbers in the order in
        // which they were queued.
        while (RTControls().TallyQueue.Retrieve(c))
            if (auto at = std::find(status.begin(), status.end(), c); at != status.end())
                out.push_back(static_cast<int>(at - status.begin()));
        return out;
    };
    // Drops whatever making the group may have put on the queue, so the first step sees only its
    // own entries.
    RTControls().TallyQueue.Clear();
    struct tStep {
        const char* Name;
        int Channel;
        uint8_t Gang;
        std::vector<int> Queued;   // channels whose status is queued, in order
    } steps[] = {
        {"the first member", 2, 1, {2}},
        {"a member before it", 0, 1, {0, 2}},
        {"a member after them", 3, 1, {0, 2, 3}},
        {"joining the gang it is in", 0, 1, {0, 2, 3}},
        {"leaving: the members left behind", 2, 0, {0, 3}},
        {"another gang: the one left, then the new one", 3, 2, {0, 3}},
    };
    // The steps build on one another. After the third, gang 1 holds 0, 2 and 3; when channel 2
    // leaves, only 0 and 3 are queued. When channel 3 then moves to gang 2, channel 0 is queued
    // for the gang left behind, and channel 3 for the new one.
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Name);
        SetGangMember(*Group->Items(s.Channel), s.Gang);
        EXPECT_EQ(queuedStatus(), s.Queued);
    }
    EXPECT_EQ(Group->Items(0)->GangEndFlag, 2);   // alone in gang 1
    EXPECT_EQ(Group->Items(3)->GangEndFlag, 2);   // alone in gang 2
    for (int i : {0, 3}) SetGangMember(*Group->Items(i), 0);
    // These pointers were lent to the channels for this test, so they are taken back before the
    // group and its controllers are freed.
    for (int i = 0; i < 4; ++i) Group->Items(i)->StatusControl = nullptr;
}

TEST_F(ModuleGangTest, PanGangFollowsTheFirstPanner) {
    // The test's module keeps the pan switch itself. The gang code sees it only through these two
    // virtual methods, reading it from one member and setting it on others.
    class tPanner : public tModule {
    public:
        using tModule::tModule;
        bool Pans = false;
        bool GangPans() const override { return Pans; }
        void SetGangPans(bool On) override { Pans = On; }
    };
    class tPanFactory : public moduletest::tPlainFactory {
    public:
        std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override {
            if (ID.Module == 13) return std::make_unique<tPanner>(&Channel, ID);
            return moduletest::tPlainFactory::CreateModule(Channel, ID);
        }
    } factory;
    factory.Types = Factory.Types;
    // Registered before the group is made, since the channels get their modules from the factory
    // in force at that time.
    tUpward<tModuleFactory>::Register(&factory);
    auto group = MakeGroup(1, 3);
    // The cast holds only for this local group, where the factory makes a tPanner for type 13. The
    // fixture's own group was made earlier with plain modules.
    auto panner = [&](int i) { return static_cast<tPanner*>(group->Items(i)->FindModule(13, 0)); };
    SetGangMember(*group->Items(0), 2);
    SetGangMember(*group->Items(1), 2);
    SwitchPanGanging(*group->Items(0), true);
    EXPECT_TRUE(panner(0)->Pans && panner(1)->Pans);
    EXPECT_EQ(panner(1)->Items(0)->OutputValue, 1.0f);
    // A channel that joins later takes over the state of the gang, both the switch in the module
    // and the output of its controller. Leaving turns both off again, as the checks below show.
    SetGangMember(*group->Items(2), 2);
    EXPECT_TRUE(panner(2)->Pans);
    EXPECT_EQ(panner(2)->Items(0)->OutputValue, 1.0f);
    SetGangMember(*group->Items(2), 0);
    EXPECT_FALSE(panner(2)->Pans);
    EXPECT_EQ(panner(2)->Items(0)->OutputValue, 0.0f);
    SetGangMember(*group->Items(0), 0);
    SetGangMember(*group->Items(1), 0);
    // The local factory ends with this test, so the fixture's one goes back in its place first.
    tUpward<tModuleFactory>::Register(&Factory);
}

TEST_F(ModuleGangTest, TouchLeadsTheGangUntilReleased) {
    for (int i : {0, 1, 2}) SetGangMember(*Group->Items(i), 1);
    tModule& f0 = *Group->Items(0)->FindModule(12, 0);
    tModule& f1 = *Group->Items(1)->FindModule(12, 0);
    f0.GangedTouch(*FaderOf(0), true);
    EXPECT_EQ(f1.GangController, FaderOf(0));
    // Another member's input of the same parameter is dropped while the first leads.
    FaderOf(1)->SetFromSurface(false, 4.0f);
    Process();
    EXPECT_EQ(FaderOf(1)->OutputValue, 0.0f);
    // A member held by hand takes the lead on release.
    f1.HardTouch = true;
    f0.GangedTouch(*FaderOf(0), false);
    EXPECT_EQ(f0.GangController, FaderOf(1));
    EXPECT_EQ(Group->Items(2)->FindModule(12, 0)->GangController, FaderOf(1));
    // Freeing the leading module leaves no member pointing at its controllers.
    Group->Delete(1);
    EXPECT_EQ(f0.GangController, nullptr);
    EXPECT_EQ(ModuleGangs().GangList(12, 1)->Count(), 2);
}

// ---- Touch automation ----

TEST_F(ModuleGangTest, TouchInReadyRecordsAndReleaseReturns) {
    tModule& f0 = *Group->Items(0)->FindModule(12, 0);
    tController& c = *FaderOf(0);
    GlobalTables().ConsoleNetworkActive = true;
    // Mode 3 is ready and 5 is record. The touch sets the next mode and tells the engine at once,
    // while AutoMode itself follows only when the queue is processed.
    c.AutoMode = 3;
    f0.ControllerTouch(c, true);
    EXPECT_EQ(c.TouchedAutoMode, 5);
    EXPECT_EQ(c.NextAutoMode, 5);
    ASSERT_EQ(Engine.Modes.size(), 1u);
    EXPECT_EQ(Engine.Modes[0].second, 5);
    Process();
    EXPECT_EQ(c.AutoMode, 5);
    // Release in record goes back to the touched mode only when it differs.
    f0.ControllerTouch(c, false);
    EXPECT_EQ(c.AutoMode, 5);
    // The touched mode is 5 and the control is already in 5, so release has nothing to change and
    // sends no second message.
    EXPECT_EQ(Engine.Modes.size(), 1u);

    // With the auto-null option and the control's auto-null bit, release nulls.
    c.AutoMode = 3;
    // Both are needed for nulling on release: this bit on the control and the option on the
    // console. With them the touch notes mode 6, and not 5, as the mode to go to afterwards.
    c.States |= 0x08;
    RTControls().Options.AutoNullOnRelease = true;
    f0.ControllerTouch(c, true);
    EXPECT_EQ(c.TouchedAutoMode, 6);
    c.NullPoint = -4.0f;
    // Set by hand so that the current mode differs from the touched mode 6. Release then goes to
    // 6, and the pending value jumps to the null point, -4, with a change mark that tells this
    // apart from an operator's move.
    c.AutoMode = 3;
    f0.ControllerTouch(c, false);
    EXPECT_EQ(c.NextValue, -4.0f);
    EXPECT_TRUE(c.Changes & chgNullPointRestored);
    EXPECT_EQ(c.NextAutoMode, 6);
}

TEST_F(ModuleGangTest, TouchInPlayGoesOffUnlessTouchRecordingIsPermitted) {
    tModule& f0 = *Group->Items(0)->FindModule(12, 0);
    tController& c = *FaderOf(0);
    c.AutoMode = 2;
    c.NextValue = 7.0f;
    f0.ControllerTouch(c, true);
    EXPECT_EQ(c.NextAutoMode, 1);
    // The mode before the touch, 2 for play, is remembered here, because the control itself goes
    // to 1, off. Release puts it back from this field.
    EXPECT_EQ(c.TouchedAutoMode, 2);
    Process();
    f0.ControllerTouch(c, false);
    EXPECT_EQ(c.NextAutoMode, 2);
    // While the control was held, 7 was only the pending value. Release brings the output in line
    // with it.
    EXPECT_EQ(c.OutputValue, c.NextValue);

    // Touch recording on (option B6) with a relative trim: the value becomes the null point.
    RTControls().Options.OptionB6 = true;
    RTControls().Options.RelativeTrim = true;
    c.States |= 0x04;
    c.AutoMode = 2;
    // With relative trim, the value at the moment of touching becomes the null point, so later
    // moves count from 2.5. The engine is told as well, which is why the network is switched on
    // below.
    c.Value = 2.5f;
    GlobalTables().ConsoleNetworkActive = true;
    f0.ControllerTouch(c, true);
    EXPECT_EQ(c.NullPoint, 2.5f);
    EXPECT_EQ(Engine.NullPoints.size(), 1u);
    EXPECT_EQ(c.NextAutoMode, 5);
    // A fader excluded from touch recording stays out of it.
    ControllerSettings().TouchRecordExclusion = true;
    EXPECT_FALSE(c.TouchRecordPermitted());
}

TEST_F(ModuleGangTest, ChangeModeNeedsScopeAndAutomationOn) {
    tModule& f0 = *Group->Items(0)->FindModule(12, 0);
    auto& autoOn = Defs.Controller(23, 0, 0);
    Defs.Module(24, 0, {&autoOn});
    tModule cr(nullptr, MakeControlID(ctMonitoring, 0, 0, 24, 0));
    // ChangeMode finds the automation switch, parameter 23, through this reference. The module is
    // local, so the reference is cleared at the end.
    ModuleRefs().ControlRoomModule = &cr;
    // The scope is a set of bits for each channel type, one bit for each module type: bit 12 of
    // type 1 lets the faders of inputs change mode.
    ModuleRefs().AutomationScope.Set(1, 1u << 12);
    f0.ChangeMode(2);
    EXPECT_EQ(FaderOf(0)->NextAutoMode, 1);   // automation off
    cr.Items(0)->OutputValue = 1;
    // A safe control keeps its mode. The fader is made unsafe and the mute safe, so a single call
    // shows both: the fader goes to 2 and the mute stays at 1.
    FaderOf(0)->SwitchAutoSafe(false);
    Group->Items(0)->FindController(12, 0, 34)->SwitchAutoSafe(true);
    f0.ChangeMode(2);
    EXPECT_EQ(FaderOf(0)->NextAutoMode, 2);
    EXPECT_EQ(FaderOf(0)->TouchedAutoMode, 2);
    EXPECT_EQ(Group->Items(0)->FindController(12, 0, 34)->NextAutoMode, 1);   // safe
    ModuleRefs().AutomationScope.Set(1, 0);
    // Automation is still on and the fader is not safe, so only the emptied scope can keep it at
    // 2.
    f0.ChangeMode(4);
    EXPECT_EQ(FaderOf(0)->NextAutoMode, 2);
    ModuleRefs().ControlRoomModule = nullptr;
}

// ---- Defaults ----

TEST_F(ModuleGangTest, FireDefaultsRestoresOnlyTheParametersAskedFor) {
    auto ch = Group->Items(0);
    tModule& f0 = *ch->FindModule(12, 0);
    FaderOf(0)->DefaultValue = -10.0f;
    FaderOf(0)->SetOutputValue(true, false, 3.0f);
    ch->FindController(12, 0, 34)->SetOutputValue(true, false, 1.0f);
    f0.FireDefaults({});
    EXPECT_EQ(FaderOf(0)->OutputValue, 3.0f);
    std::bitset<256> set;
    set.set(33);
    // FireDefaults ends by setting the module's gang flag back to 3, whatever it was before, so a
    // caller that wants another flag has to set it again afterwards.
    f0.GangFlag = 2;
    f0.FireDefaults(set);
    EXPECT_EQ(FaderOf(0)->OutputValue, -10.0f);
    EXPECT_EQ(ch->FindController(12, 0, 34)->OutputValue, 1.0f);
    EXPECT_EQ(f0.GangFlag, 3);
    // Parameters 0 and 5 of the fader are never restored.
    auto& mute = Defs.Controller(5, 0, 0, 0.0f, "", 1);
    Defs.Module(12, 1, {&mute});
    ConsoleMapGlobals().TheatreFlag = true;
    Session().ConsoleVariantFlags[0] = true;   // the theatre switch: variant 1 on inputs
    // Made after the switch and the definition of variant 1, because the constructor picks the
    // variant. Its parameter 5 is in the set, so only the exception for it keeps the value at 1.
    tModule theatreFader(ch, MakeControlID(1, 0, 0, 12, 0));
    theatreFader.Items(0)->SetOutputValue(true, false, 1.0f);
    set.set(5);
    theatreFader.FireDefaults(set);
    EXPECT_EQ(theatreFader.Items(0)->OutputValue, 1.0f);
}

TEST_F(ModuleGangTest, FireDefaultsEndsWhenARouteCannotBeRemoved) {
    auto& routing = Defs.Controller(254, 0, 2, 0.0f, "", 1);
    Defs.Module(14, 1, {&routing});
    ConsoleMapGlobals().BroadcastFlag = true;
    Session().ConsoleVariantFlags[1] = true;   // variant 1 of the output routing
    auto ch = Group->Items(0);
    // FireDefaults clears the output routing by removing routes while the channel still lists a
    // socket. This one stays listed, so without an end after a failed attempt the loop would never
    // finish.
    ch->OutputSockets->Add(0x4F000000);
    tModule out(ch, MakeControlID(1, 0, 0, 14, 0));
    std::bitset<256> set;
    set.set(254);
    out.FireDefaults(set);   // the base module keeps no route list: one attempt, then stop
    // Removing a route is asked for with the negated socket ID, stored as integer bits in the
    // float. The value left here is the trace of the one attempt.
    EXPECT_EQ(SingleBits(out.Items(0)->OutputValue), -0x4F000000);
}

// ---- Live security ----

TEST_F(ModuleGangTest, LiveSecurityRefusesSecuredModules) {
    auto ch = Group->Items(0);
    tModule& f0 = *ch->FindModule(12, 0);
    ch->DataRec.SetSecureModule(12, true);
    const tControlID level = MakeControlID(1, 0, 0, 12, 33), other = MakeControlID(1, 0, 0, 12, 40),
                     mute = MakeControlID(1, 0, 0, 12, 34);
    EXPECT_TRUE(f0.SecurityCheck(level, 1));   // setup state
    ControllerSettings().ConsoleLockState = 1;
    // Lock state 1 refuses by module type, yet parameter 40 passes although type 12 is secured,
    // while the level, parameter 33, is put to the session further down.
    EXPECT_TRUE(f0.SecurityCheck(other, 1));
    EXPECT_TRUE(f0.SecurityCheck(mute, 1));    // counts as module type 0
    std::vector<int32_t> screens;
    ::testsupport::tSessionCallsDouble session;
    // The refusals below come from this answer. It also notes the screen number, to show that the
    // caller's argument is passed on unchanged.
    session.OnCheckLiveSecurity = [&](tController* c, int32_t section, int32_t screen) {
        EXPECT_EQ(c, nullptr);
        EXPECT_EQ(section, 0);
        screens.push_back(screen);
        return false;
    };
    EXPECT_FALSE(f0.SecurityCheck(level, 2));
    // The mute is refused only now, when type 0 is secured as well. Securing the fader's own type
    // was not enough to hold it.
    ch->DataRec.SetSecureModule(0, true);
    EXPECT_FALSE(f0.SecurityCheck(mute, 3));
    EXPECT_EQ(screens, (std::vector<int32_t>{2, 3}));
    // Lock state 2 is stricter: the same parameter 40 that passed under state 1 is refused.
    ControllerSettings().ConsoleLockState = 2;
    EXPECT_FALSE(f0.SecurityCheck(other, 1));
}

} // namespace

}  // namespace zx::test_ModuleTest
