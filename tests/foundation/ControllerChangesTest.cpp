// Changed controls handed to everything that shows or follows them, on the main thread.
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "foundation/ControllerChanges.h"
#include "foundation/Gangs.h"
#include "foundation/NVRManager.h"
#include "foundation/SessionState.h"
#include "foundation/SurfaceCalls.h"
#include "platform/UnitState.h"
#include "tests/LogCaptureSupport.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/IOCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/SessionCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ControllerChangesTest {

namespace {

using moduletest::ModuleFixture;

// What the subscribers saw: who, the control, the value, and on which thread.
struct tSeen {
    // Also tells the kinds of report apart: "drawn", "refresh", "surface", "fader" and "form" for
    // tally objects, "network", "clients", "interface" and "editors" for the flags of a listener's
    // change.
    std::string Who;
    const tRTControl* Control = nullptr;
    float Value = 0;
    std::thread::id Thread;
};

// Collects the reports in one list, so their order across different subscribers can be checked as
// well as the order within one.
class tRecorder {
public:
    // Takes the lock and notes the calling thread, so a report made on a wrong thread is still
    // stored whole and shows up in the check. The readers below take no lock: call them when
    // nothing records any more.
    void Add(const std::string& Who, const tRTControl* C, float v) {
        std::lock_guard g(Lock);
        Seen.push_back({Who, C, v, std::this_thread::get_id()});
    }
    std::vector<tSeen> Of(const std::string& Who) const {
        std::vector<tSeen> v;
        for (const auto& s : Seen)
            if (s.Who == Who) v.push_back(s);
        return v;
    }
    // Keeps the order of arrival over all subscribers, which the tests on tally order compare
    // with.
    std::vector<std::string> Names() const {
        std::vector<std::string> v;
        for (const auto& s : Seen) v.push_back(s.Who);
        return v;
    }
    mutable std::mutex Lock;
    std::vector<tSeen> Seen;
};

// Stands for a control drawn on a form. Values and refreshes go to the recorder, while a caption
// is only kept as the last text. A refresh carries no value, so it is recorded with 0. Reference
// and RoutingForm are set by a test before the change is processed, because they decide how a text
// is shown.
class tDrawn : public tDrawnControl {
public:
    // The control is only a label for the recorded reports; being told of changes needs a separate
    // AddObject on that control's Tallys.
    tDrawn(tRecorder& R, const tRTControl* C) : Rec(R), Control(C) {}
    void SetValue(float v) override { Rec.Add("drawn", Control, v); }
    void SetCaption(const std::string& s) override { Caption = s; }
    void RefreshValue() override { Rec.Add("refresh", Control, 0); }
    tController* ReferencedController() const override { return Reference; }
    bool OnRoutingForm() const override { return RoutingForm; }
    std::string OwnerName() const override { return "Owner"; }
    std::string ControlName() const override { return "Knob"; }
    tRecorder& Rec;
    const tRTControl* Control;
    std::string Caption;
    tController* Reference = nullptr;
    bool RoutingForm = false;
};

// Records nothing itself: the surface double in SetUp is called with the object and records
// "surface" or "fader", depending on what FaderTally returns.
class tSurface : public tSurfaceTallyObject {};
class tFader : public tSurfaceTallyObject {
public:
    bool FaderTally() const override { return true; }
};
// A form that is a channel view and a tally object at once. Being told of a change shows as a
// BringToFront call, which does nothing while OnFront is empty.
class tForm : public tChannelView, public tTallyObject {
public:
    void CloseForm() override {}
    void BringToFront() override {
        if (OnFront) OnFront(*this);
    }
    std::function<void(tForm&)> OnFront;
};

// The pattern of most tests here: Change puts a control into the queues, Drain works them off on
// the test's own thread, and then the recorder or the doubles' callbacks show who was told. A
// listener, a surface double and a network filter are installed for each test, and the flags below
// switch parts of them off.
class ControllerChangesTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        // With the flag set, the first time the queue runs dry would complete the start-up, which
        // clears the recovery store and calls into the surfaces and the session. One test sets it
        // again for that purpose.
        ControllerChangeState().StartUp = false;
        // Input channels with one module of many plain controllers, a route and a meter.
        std::vector<tControllerLibrary*> list;
        // Parameters 100 to 159, the range the thread test addresses as 100 + k.
        for (uint8_t p = 100; p < 100 + ControlsPerChannel; ++p) list.push_back(&Defs.Controller(p));
        // The third argument is the data type: 2 for a route, 3 for a meter and 4 for a text. The
        // type decides how a change is shown, stored and passed on.
        list.push_back(&Defs.Controller(0, 0, 2));                  // a route
        list.push_back(&Defs.Controller(32, 0, 3, 0, "", 0, 1));   // a meter
        list.push_back(&Defs.Controller(255, 0, 4));                // a text
        Defs.Module(1, 2, list);
        Defs.Module(14, 0, {&Defs.Controller(254, 0, 2)});
        Factory.Types[ctInputs] = std::string("\x01\x0E", 2);
        Session().ConsoleType = 21;
        // One input channel for each worker thread, so that no two threads write to the same
        // control.
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {Threads}}));
        Con = Session().Console.get();
        // Takes whatever building the console has queued while the listener is not yet subscribed,
        // so the recorder starts empty.
        Drain();
        Surfaces.OnProcessControllerTally = [this](tSurfaceTallyObject& o, tRTControl& c, float v) {
            Rec.Add(o.FaderTally() ? "fader" : "surface", &c, v);
        };
        // Reads the flag at each call, so a test can change NetFilter between two changes.
        Links.OnNetShouldSendChange = [this](tRTControl&) { return NetFilter; };
        // The network and the remote clients as the listeners they are.
        Listening = ControllerChangeListeners().Subscribe([this](const tControllerChange& c) {
            // One change can carry several of these flags and is then recorded once for each of
            // them. The value is read from the control at the moment of the call.
            if (c.ForNetwork) Rec.Add("network", &c.Control, c.Control.Value);
            if (c.ForRemoteClients && ClientsListen) Rec.Add("clients", &c.Control, c.Control.Value);
            if (c.ForRemoteInterface && InterfaceListens) Rec.Add("interface", &c.Control, c.Control.Value);
            // Keeps the ID and not the address, since the bridge test uses controls that live for
            // one round of its loop only.
            if (c.ForBridge) Bridge.push_back({c.Control.ID.ID32(), c.External});
            if (c.ForEditors) Rec.Add("editors", &c.Control, c.Control.Value);
        });
        // A console beside its recovery store, as a running one is.
        NVRManager().Detected = true;
        // A dry queue can move the active state to the pending one, so the two are set alike. If
        // they differed, the network could change state in the middle of a test.
        GlobalTables().ConsoleNetworkActive = true;
        ControllerChangeState().PendingConsoleNetwork = true;
    }
    void TearDown() override {
        // The listener writes into members of this fixture, so it is taken off first and hears
        // nothing of what the rest of the teardown changes.
        Listening.Reset();
        ResetAllUnits();
        ModuleFixture::TearDown();
    }

    // Processes changes until none is left; the number taken.
    int Drain() {
        // Counts the calls that took something, not the controls: a control with a surface fader
        // is taken from the fader queue and again from the tally queue. On a thread other than the
        // main one the loop ends at once with 0.
        int n = 0;
        while (ProcessControllerChanges()) ++n;
        return n;
    }
    tChannel& Input(int i) { return *Con->FindGroup(ctInputs)->Items(i); }
    // Reaches the controls of module 1 only; the routing control in module 14 is looked up
    // directly by its test.
    tController& Ctl(int Channel, uint8_t Parameter) { return *Input(Channel).FindController(1, 0, Parameter); }
    // Only sets the value and queues the control. Nobody is told until the queue is processed, so
    // a test can still add bits to Changes in between.
    void Change(tRTControl& C, float v) { C.SetOutputValue(true, false, v); }

    // Tally objects live until the controls that list them are gone (after TearDown).
    template <class T, class... A> T& Own(A&&... Args) {
        // The object sits on the heap, so the returned reference stays valid when Owned grows. A
        // control's tally list gets a plain pointer, which is why the objects are kept in the
        // fixture and not in the test body.
        auto o = std::make_unique<T>(std::forward<A>(Args)...);
        T& r = *o;
        Owned.push_back(std::move(o));
        return r;
    }

    // Also the number of input channels built in SetUp.
    static constexpr int Threads = 4;
    static constexpr int ControlsPerChannel = 60;
    tConsole* Con = nullptr;
    tRecorder Rec;
    bool NetFilter = true;
    bool ClientsListen = true, InterfaceListens = false;
    std::vector<std::pair<uint32_t, bool>> Bridge;   // control ID, external mark
    ::testsupport::tSurfaceCallsDouble Surfaces;
    ::testsupport::tFormCallsDouble Forms;
    ::testsupport::tLinkCallsDouble Links;
    ::testsupport::tIOCallsDouble IO;
    ::testsupport::tSessionCallsDouble SessionDouble;
    tSubscription Listening;
    std::vector<std::unique_ptr<tTallyObject>> Owned;
};

// ---- Threads ----

TEST_F(ControllerChangesTest, ChangesFromSeveralThreadsReachEverySubscriberOnceInOrderOnTheMainThread) {
    // Each thread changes the controls of its own channel once each, in parameter order.
    std::map<const tRTControl*, std::pair<int, int>> owner;   // thread, position
    for (int t = 0; t < Threads; ++t)
        for (int k = 0; k < ControlsPerChannel; ++k) {
            // Each worker owns the channel with its own number, and the map remembers for every
            // control which thread changes it and as which item.
            tController& c = Ctl(t, static_cast<uint8_t>(100 + k));
            c.Tallys->AddObject(&Own<tDrawn>(Rec, &c));
            c.Tallys->AddObject(&Own<tSurface>());
            owner[&c] = {t, k};
        }
    const std::thread::id mainThread = std::this_thread::get_id();
    // Counts the workers that have queued everything. The main thread keeps processing until the
    // count reaches 4.
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < ControlsPerChannel; ++k) {
                // The value names its origin: thread 2 at position 5 sends 2006. The added 1 keeps
                // the very first value, thread 0 at position 0, different from 0.
                tController& c = Ctl(t, static_cast<uint8_t>(100 + k));
                while (!QueueSurfaceInput(c, 0, float(t * 1000 + k + 1))) std::this_thread::yield();
            }
            ++finished;
        });
    // The main thread works the queues while the threads fill them.
    while (finished < Threads) {
        // The input queue goes first: it turns the workers' entries into control changes, which
        // the following Drain then hands out.
        ProcessInputQueue();
        Drain();
    }
    for (auto& th : threads) th.join();
    // A worker may queue its last inputs after the loop's final pass over the queue and before it
    // is counted as finished. This round, after the join, takes what is left.
    ProcessInputQueue();
    Drain();

    for (const char* who : {"drawn", "surface", "network", "clients"}) {
        const std::vector<tSeen> seen = Rec.Of(who);
        // 4 threads with 60 controls make 240 reports for each subscriber. An assert, because the
        // checks below make little sense on an incomplete list.
        ASSERT_EQ(seen.size(), size_t(Threads * ControlsPerChannel)) << who;
        std::set<const tRTControl*> once;
        // The next position expected from each thread. Reports of different threads may mix
        // freely, but within one thread k has to run 0, 1, 2 and so on without a gap.
        std::vector<int> next(Threads, 0);
        for (const tSeen& s : seen) {
            EXPECT_EQ(s.Thread, mainThread) << who;
            EXPECT_TRUE(once.insert(s.Control).second) << who << ": a control reached it twice";
            // Throws for a control that is not in the map, so a report about a foreign control
            // fails the test too.
            const auto [t, k] = owner.at(s.Control);
            EXPECT_EQ(s.Value, float(t * 1000 + k + 1)) << who;
            // Within one thread the changes arrive in the order they were made.
            EXPECT_EQ(k, next[t]) << who << " thread " << t;
            next[t] = k + 1;
        }
    }
    // The recovery store holds every control once, with the last value it was given.
    const tNVRManager& store = NVRManager();
    // The count of records in use, since addresses are handed out from 1 and the store was empty
    // before. 240 controls changed once each give 240.
    ASSERT_EQ(store.NextNVRAddress, uint32_t(Threads * ControlsPerChannel));
    for (int t = 0; t < Threads; ++t)
        for (int k = 0; k < ControlsPerChannel; ++k) {
            const tController& c = Ctl(t, static_cast<uint8_t>(100 + k));
            // Address 0 means that the control has no record. The first record has address 1 and
            // lies at index 0, hence the subtraction below.
            ASSERT_GT(c.NVRaddress, 0u);
            const tNVRControllerRec& r = store.ControllersChanged[c.NVRaddress - 1];
            EXPECT_EQ(r.ControlID.ID32(), c.ID.ID32());
            EXPECT_EQ(r.Value, c.OutputValue);
        }
}

TEST_F(ControllerChangesTest, NothingIsTakenOffTheMainThread) {
    tController& c = Ctl(0, 100);
    Change(c, 1);
    // Starts as true, so the check below passes only if the call on the other thread really
    // returned false.
    bool taken = true;
    std::thread([&] { taken = ProcessControllerChanges(); }).join();
    EXPECT_FALSE(taken);
    // The refused call left the change in the queue, and the main thread still finds exactly one.
    EXPECT_EQ(Drain(), 1);
    EXPECT_EQ(Rec.Of("network").size(), 1u);
}

// ---- What a change reaches ----

TEST_F(ControllerChangesTest, AControlWithoutValueChangeIsDroppedWithoutEffect) {
    tController& c = Ctl(0, 100);
    tDrawn& d = Own<tDrawn>(Rec, &c);
    c.Tallys->AddObject(&d);
    // A cleared Changes word says that nothing happened to the value. The control is put into the
    // tally queue by hand, as SetOutputValue would set the word again.
    c.Changes = 0;
    RTControls().TallyQueue.Store(&c);
    // True means that an entry was taken from the queue, even though nobody was told of it.
    EXPECT_TRUE(ProcessControllerChanges());
    EXPECT_FALSE(ProcessControllerChanges());
    EXPECT_TRUE(Rec.Seen.empty());
}

TEST_F(ControllerChangesTest, ConsoleNetworkGetsLocalChangesOnly) {
    struct tCase {
        const char* Name;
        uint16_t Bits;
        bool NetworkOn, Filter;
        size_t Sent;
    };
    // Each row departs from the first one in a single point, so a failing row names the condition
    // that is broken.
    const tCase cases[] = {
        {"a local change", 0, true, true, 1},
        {"from a peer", 0x0100, true, true, 0},
        {"edited", 0x0010, true, true, 0},
        {"from a recall", 0x0200, true, true, 0},
        {"local only", 0x0800, true, true, 0},
        {"network off", 0, false, true, 0},
        {"filtered out", 0, true, false, 0},
    };
    tController& c = Ctl(1, 100);
    float v = 0;
    for (const auto& k : cases) {
        // Both flags change together; otherwise the dry queue at the end of Drain could move the
        // active one back.
        GlobalTables().ConsoleNetworkActive = k.NetworkOn;
        ControllerChangeState().PendingConsoleNetwork = k.NetworkOn;
        NetFilter = k.Filter;
        Rec.Seen.clear();
        // Counts up from 1, so every row is a real change of value and none is dropped for lack of
        // one.
        Change(c, ++v);
        // Added after Change and before Drain, because the mark is read when the queue is
        // processed.
        c.Changes |= k.Bits;
        c.NextValue = -1;   // keeps the Changes word for the check below
        Drain();
        EXPECT_EQ(Rec.Of("network").size(), k.Sent) << k.Name;
        EXPECT_FALSE(c.Changes & 0x0100) << k.Name << ": the peer mark is cleared";
        EXPECT_TRUE(c.Changes & 0x0001) << k.Name;
        // The bits of one row must not reach the next, and NextValue has to agree with Value again
        // after the -1 above.
        c.Changes = 0;
        c.NextValue = c.Value;
    }
}

TEST_F(ControllerChangesTest, AFlashingControlShowsZeroInTheOffPhase) {
    tController& c = Ctl(0, 101);
    tDrawn& d = Own<tDrawn>(Rec, &c);
    tSurface& s = Own<tSurface>();
    c.Tallys->AddObject(&d);
    c.Tallys->AddObject(&s);
    c.SetFlashLevel(3);
    // The phase is set by hand, so the result does not depend on any timing.
    ControllerChangeState().FlashPhase = false;
    Change(c, 5);
    Drain();
    ASSERT_EQ(Rec.Of("drawn").size(), 1u);
    EXPECT_EQ(Rec.Of("drawn")[0].Value, 0);
    EXPECT_EQ(Rec.Of("surface")[0].Value, 0);
    // The zero is only what is shown. The control keeps 5, so nothing is lost when the other phase
    // comes.
    EXPECT_EQ(c.Value, 5);
    ControllerChangeState().FlashPhase = true;
    Change(c, 6);
    Drain();
    EXPECT_EQ(Rec.Of("drawn")[1].Value, 6);
    c.SetFlashLevel(0);
}

TEST_F(ControllerChangesTest, SurfaceFadersAreServedFromTheFaderQueueFirst) {
    tController& c = Ctl(0, 102);
    // One object on the surface, but two reports: a quick one from the fader queue and later the
    // one that every tally gets.
    tFader& f = Own<tFader>();
    tDrawn& d = Own<tDrawn>(Rec, &c);
    c.Tallys->AddObject(&d);
    c.Tallys->AddObject(&f);
    Change(c, 2);
    // The first call takes the fader queue only.
    EXPECT_TRUE(ProcessControllerChanges());
    EXPECT_EQ(Rec.Names(), (std::vector<std::string>{"fader"}));
    // The tally queue then tells every tally, the fader as a surface object again.
    Drain();
    EXPECT_EQ(Rec.Of("drawn").size(), 1u);
    // One report from the first call and one from the tally queue.
    EXPECT_EQ(Rec.Of("fader").size(), 2u);
}

TEST_F(ControllerChangesTest, DrawnControlsByDataType) {
    std::vector<std::string> labels;
    // Notes the parameter of each control whose socket label is to change, to be compared with the
    // text control's 255.
    Forms.OnChangeSocketLabel = [&](tDrawnControl&, tController& c) { labels.push_back(std::to_string(c.ID.Parameter)); };
    Forms.OnShowsChannelSelection = [] { return true; };

    // Values: as they are; a negative route shows 0 and asks the selection to redraw.
    tController& level = Ctl(0, 103);
    tDrawn& dl = Own<tDrawn>(Rec, &level);
    level.Tallys->AddObject(&dl);
    Change(level, -4);
    tController& route = Ctl(0, 0);
    tDrawn& dr = Own<tDrawn>(Rec, &route);
    route.Tallys->AddObject(&dr);
    // A route is a 32-bit ID carried in a float by its bit pattern, not by its numeric value.
    // BitsSingle packs it and SingleBits unpacks it, so the checks compare integers.
    Change(route, BitsSingle(0x1C000000));
    Drain();
    ASSERT_EQ(Rec.Of("drawn").size(), 2u);
    EXPECT_EQ(Rec.Of("drawn")[0].Value, -4);
    EXPECT_EQ(SingleBits(Rec.Of("drawn")[1].Value), 0x1C000000);
    // The flag is up after these two changes already, before the negative route is sent. It
    // depends on the channel selection being shown, which the callback above reports as true.
    EXPECT_TRUE(SurfaceSelectionState().ChannelSelectionRedraw);
    // A negative route is a removal request: shown as 0, then set back to none (and shown
    // again).
    Change(route, BitsSingle(-0x1C000000));
    Drain();
    // Two more reports: one for the removal request itself and one for the change to none that it
    // causes, which Drain picks up in the same run.
    ASSERT_EQ(Rec.Of("drawn").size(), 4u);
    EXPECT_EQ(Rec.Of("drawn")[2].Value, 0);
    EXPECT_EQ(Rec.Of("drawn")[3].Value, 0);
    EXPECT_EQ(SingleBits(route.OutputValue), 0);

    // Texts: the caption is the value text of the controller the control names, else of the
    // control's own (a label controller shows its channel's title).
    Input(0).DataRec.Title = "Vox";
    Input(1).DataRec.Title = "Gtr";
    tController& text = Ctl(0, 255);
    tDrawn& own = Own<tDrawn>(Rec, &text);
    tDrawn& named = Own<tDrawn>(Rec, &text);
    tDrawn& socket = Own<tDrawn>(Rec, &text);
    // Points to the text of channel 1, so this object must show "Gtr" although the change is made
    // on channel 0.
    named.Reference = &Ctl(1, 255);
    // On a routing form the text goes to the socket label callback instead: the caption stays
    // empty and no refresh is counted for it.
    socket.RoutingForm = true;
    for (tDrawn* d : {&own, &named, &socket}) text.Tallys->AddObject(d);
    Change(text, 1);
    Drain();
    EXPECT_EQ(own.Caption, "Vox");
    EXPECT_EQ(named.Caption, "Gtr");
    EXPECT_EQ(socket.Caption, "");
    EXPECT_EQ(labels, (std::vector<std::string>{"255"}));
    // From own and named; the socket object does not refresh.
    EXPECT_EQ(Rec.Of("refresh").size(), 2u);
}

TEST_F(ControllerChangesTest, TalliesAreToldFromTheLastItemAndChannelFormsComeToTheFront) {
    tController& c = Ctl(0, 105);
    tForm& form = Own<tForm>();
    tSurface& s = Own<tSurface>();
    tDrawn& d = Own<tDrawn>(Rec, &c);
    std::vector<tChannelView*> fronted;
    form.OnFront = [&](tForm& f) {
        fronted.push_back(&f);
        Rec.Add("form", &c, 0);
    };
    c.Tallys->AddObject(&form);
    c.Tallys->AddObject(&s);
    c.Tallys->AddObject(&d);
    // Sits at the end of the list and leaves no entry in the recorder, so the three objects are
    // the first names seen.
    c.Tallys->AddHardware(1, 2, 3);
    Change(c, 1);
    Drain();
    std::vector<std::string> names = Rec.Names();
    // The listener's reports follow those of the tallies and are cut off here. A list that is too
    // short would be filled with empty names and fail the comparison.
    names.resize(3);
    // The reverse of the order in which they were added.
    EXPECT_EQ(names, (std::vector<std::string>{"drawn", "surface", "form"}));
    EXPECT_EQ(fronted, (std::vector<tChannelView*>{&form}));
}

TEST_F(ControllerChangesTest, DebugLinesNameEachTally) {
    tController& c = Ctl(0, 106);
    tDrawn& d = Own<tDrawn>(Rec, &c);
    c.Tallys->AddHardware(1, 2, 3);
    c.Tallys->AddObject(&d);
    std::vector<std::string> lines;
    // The handler gets the address of a short string in its last parameter and copies the text at
    // once. The previous handler is kept, because this one refers to a local vector and must be
    // replaced before the test ends.
    const TRTSendMessage before = SetRTSendMessage([&](uint32_t msg, uintptr_t, intptr_t l) {
        if (msg == umDebugText) lines.push_back(reinterpret_cast<const tShortString<255>*>(l)->str());
    });
    Change(c, 1.5f);
    // On only while the queue is processed, so other steps of the test add no lines.
    RTControls().DebugFlag = true;
    Drain();
    RTControls().DebugFlag = false;
    SetRTSendMessage(before);
    ASSERT_EQ(lines.size(), 2u);
    const std::string head =
        FormatText("tally: ID=1 %.8x  \"\"  Value=3fc00000 (1.5000)   Touch=0 Changes=", c.ID.ID32());
    EXPECT_EQ(lines[0].substr(0, head.size()), head);
    EXPECT_TRUE(lines[0].ends_with("  to Owner.Knob"));
    EXPECT_TRUE(lines[1].ends_with("  to: 1 2 3"));
    // The Changes word is printed as 16 binary digits. Here only the lowest bit is set, the one
    // for a changed value.
    EXPECT_NE(lines[1].find("Changes=0000000000000001"), std::string::npos);
}

// ---- Controls that other parts follow ----

TEST_F(ControllerChangesTest, NegativeRouteGoesBackToTheFirstOutputRoute) {
    tChannel& ch = Input(2);
    // The order of these two matters: the first socket in the list is the one the control falls
    // back to.
    ch.OutputSockets->Add(0x4E020000);
    ch.OutputSockets->Add(0x4E030000);
    tController& routing = *ch.FindController(14, 0, 254);
    // The bits hold the negated ID of the second socket. The control is expected to return to the
    // first, 0x4E020000, and with an empty list to 0.
    Change(routing, BitsSingle(-0x4E030000));
    Drain();
    EXPECT_EQ(SingleBits(routing.OutputValue), 0x4E020000);
    // NextValue has to follow as well, not only the value handed out.
    EXPECT_EQ(SingleBits(routing.NextValue), 0x4E020000);
    ch.OutputSockets->Clear();
    Change(routing, BitsSingle(-0x4E030000));
    Drain();
    EXPECT_EQ(SingleBits(routing.OutputValue), 0);
}

TEST_F(ControllerChangesTest, RecoveryStoreTakesValueControlsOutsideRecovery) {
    Change(Ctl(0, 100), 1);
    Change(Ctl(0, 32), 1);   // a meter
    Drain();
    tNVRManager& store = NVRManager();
    // Two controls changed but one record: the meter is left out.
    ASSERT_EQ(store.NextNVRAddress, 1u);
    const float stored = store.ControllersChanged[0].Value;
    EXPECT_EQ(stored, Ctl(0, 100).OutputValue);
    // During a recovery the store is not written to. Neither is a record added nor is the existing
    // one overwritten with the new value 2.
    store.Recovery = true;
    Change(Ctl(0, 100), 2);
    Drain();
    EXPECT_EQ(store.NextNVRAddress, 1u);
    EXPECT_EQ(store.ControllersChanged[0].Value, stored);
    store.Recovery = false;
    // No detected store (the converter): nothing is recorded.
    store.Detected = false;
    // Uses a control that has no record yet, so a wrongly made entry would raise the address to 2.
    Change(Ctl(0, 101), 3);
    Drain();
    EXPECT_EQ(store.NextNVRAddress, 1u);
}

TEST_F(ControllerChangesTest, KPXOutputSocketsSendTheirChannelName) {
    Rack(2).OutputCards[0].CardType = 34;
    Defs.Module(18, 0, {&Defs.Controller(0, 0, 2), &Defs.Controller(255, 0, 4), &Defs.Controller(7)});
    Factory.Types[80] = "\x12";
    // The high byte of the channel ID is its type: 0x50 is 80, the entry set in the factory line
    // above.
    auto socket = MakeChannel(0x5000);
    std::vector<tChannel*> named;
    IO.OnKPXSendChannelName = [&](tChannel& c) { named.push_back(&c); };
    Change(*socket->FindController(18, 0, 255), 1);
    Change(*socket->FindController(18, 0, 0), 2);
    // Neither the text nor the route, so it is expected to send nothing.
    Change(*socket->FindController(18, 0, 7), 3);
    Drain();
    tController& recalled = *socket->FindController(18, 0, 255);
    Change(recalled, 4);
    // The recall mark keeps the name from being sent. That leaves two calls, for the text and for
    // the route.
    recalled.Changes |= 0x0200;
    Drain();
    EXPECT_EQ(named, (std::vector<tChannel*>{socket.get(), socket.get()}));
}

TEST_F(ControllerChangesTest, FollowersOfParticularControls) {
    std::vector<std::string> called;
    // Builds a callback that appends one fixed name, so the order and number of calls can be
    // compared as a list.
    auto note = [&](const char* n) { return [&called, n] { called.push_back(n); }; };
    tControlFollowers& followers = ControlFollowers();
    // The subscriptions are kept in local variables for the length of the test; Drain calls them
    // through the lists they are entered in.
    const tSubscription routing = followers.RoutingsChanged.Subscribe(note("routing"));
    const tSubscription structure = followers.InputResourcesChanged.Subscribe(note("structure"));
    IO.OnCopyAudioControllerTally = [&](tRTControl&) { called.push_back("copy audio"); };
    const tSubscription sets = followers.ChannelSetMembersChanged.Subscribe(note("channel sets"));
    const tSubscription oscillator = followers.OscillatorGroupsChanged.Subscribe(note("oscillator"));
    Surfaces.OnSpillControlGroup = [&](int32_t g) { called.push_back("spill " + std::to_string(g)); };
    // 0x0A02 is 10 * 256 + 2 = 2562, channel 2 of type 10. So the row with channel 2 spills that
    // group, while the row with channel 3 does nothing.
    Surfaces.OnCGSpilled = [] { return 0x0A02; };
    // One flag answers for all three kinds of form. Each row sets it, which shows which redraws
    // depend on an open form.
    bool formsOpen = true;
    Forms.OnShowsSpillSets = [&] { return formsOpen; };
    Forms.OnShowsGroupJoins = [&] { return formsOpen; };
    Forms.OnShowsChannelSelection = [&] { return formsOpen; };
    ControllerChangeState().PluginRackIntegration = true;
    Rack(3).OutputCards[1].CardType = 28;

    // The first five fields are the input of a row, the last three what it must cause. Called
    // compares the complete list, so an additional call fails as well.
    struct tCase {
        uint8_t ChannelType, Channel, Module, Parameter;
        bool FormsOpen;
        std::vector<std::string> Called;
        bool Redraw, PlugIn;
    };
    // Rows with the same control and a different FormsOpen belong together: 12/239 tells its
    // subscriber either way but asks for a redraw only with the form open. 11/128 asks for it even
    // with the forms closed.
    const tCase cases[] = {
        {1, 0, 8, 0, true, {"routing"}, false, false},
        {1, 0, 14, 254, true, {"routing"}, false, false},
        {1, 0, 11, 2, true, {"routing"}, false, false},
        {1, 0, 12, 225, true, {"structure"}, false, false},
        {30, 1, 17, 5, true, {"copy audio"}, false, false},
        {1, 0, 1, 255, true, {"copy audio"}, false, false},
        {1, 0, 12, 239, true, {"channel sets"}, true, false},
        {1, 0, 12, 239, false, {"channel sets"}, false, false},
        {1, 0, 3, 9, true, {}, true, false},
        {1, 0, 3, 9, false, {}, false, false},
        {1, 0, 11, 128, false, {}, true, false},
        {18, 0, 16, 240, true, {}, true, false},
        {21, 0, 5, 244, true, {}, true, false},
        {21, 0, 5, 244, false, {}, false, false},
        {1, 0, 11, 56, true, {"oscillator"}, false, false},
        {10, 2, 16, 31, true, {"spill 2562", "spill 2562"}, false, false},
        {10, 3, 16, 31, true, {}, false, false},
        {81, 8, 18, 7, true, {"copy audio"}, false, true},
        {81, 0, 18, 7, true, {"copy audio"}, false, false},
    };
    // One definition serves all rows, although its parameter is 0. What follows a control is
    // chosen by the control's ID, which each row builds anew.
    tControllerLibrary& def = Defs.Controller(0);
    for (const auto& c : cases) {
        // Lives for one round only. The queues hold its address, so Drain must have emptied them
        // before the round ends.
        tRTControl control(&def);
        control.ID = MakeControlID(c.ChannelType, c.Channel, 0, c.Module, c.Parameter);
        formsOpen = c.FormsOpen;
        // Results of the row before are removed here, together with the two flags below, as a flag
        // that is up stays up.
        called.clear();
        SurfaceSelectionState().ChannelSelectionRedraw = false;
        ControllerChangeState().PluginRackChanged = false;
        Change(control, 1);
        Drain();
        const std::string name = std::to_string(c.ChannelType) + "/" + std::to_string(c.Module) + "/" +
                                 std::to_string(c.Parameter);
        EXPECT_EQ(called, c.Called) << name;
        EXPECT_EQ(SurfaceSelectionState().ChannelSelectionRedraw, c.Redraw) << name;
        EXPECT_EQ(ControllerChangeState().PluginRackChanged, c.PlugIn) << name;
    }
}

TEST_F(ControllerChangesTest, ExternalControlBridge) {
    std::vector<std::pair<uint32_t, bool>>& sent = Bridge;
    auto& S = ControllerChangeState();
    auto& options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    // Options are bits of the console's external options, Bits are added to the control's Changes
    // word. The value 0x0008 occurs in both and has nothing to do with each other.
    struct tCase {
        const char* Name;
        uint8_t ChannelType, Module, Parameter, DataType;
        uint16_t Options, Bits;
        bool StartUp, On, Output;
        int Sent;   // -1 none, 0 sent, 1 sent with the external flag
    };
    // An option number in a row's name is a bit position: option 3 is 0x0008, and 0x2008 is
    // options 13 and 3 together. The aux sends need both during start-up but only option 3 later.
    const tCase cases[] = {
        {"plain", 1, 12, 33, 1, 0, 0, false, true, true, 0},
        {"external control off", 1, 12, 33, 1, 0, 0, false, false, true, -1},
        {"output disabled", 1, 12, 33, 1, 0, 0, false, true, false, -1},
        {"beyond the channel types", 27, 17, 5, 1, 0, 0, false, true, true, -1},
        {"a meter", 1, 12, 48, 3, 0, 0, false, true, true, -1},
        {"soft channel from outside", 13, 12, 33, 1, 0, 0x0008, false, true, true, -1},
        {"soft channel", 13, 12, 33, 1, 0, 0, false, true, true, 0},
        {"external mark", 1, 12, 33, 1, 0x4000, 0x0008, false, true, true, 1},
        {"aux sends need option 3", 1, 2, 12, 1, 0, 0, false, true, true, -1},
        {"aux sends with option 3", 1, 2, 12, 1, 0x0008, 0, false, true, true, 0},
        {"aux sends at start-up need 13", 1, 2, 12, 1, 0x0008, 0, true, true, true, -1},
        {"aux sends at start-up", 1, 2, 12, 1, 0x2008, 0, true, true, true, 0},
        {"external module at start-up", 1, 19, 1, 1, 0, 0, true, true, true, -1},
        {"external module at start-up with 15", 1, 19, 1, 1, 0x8000, 0, true, true, true, 0},
        {"external module later", 1, 19, 1, 1, 0, 0, false, true, true, 0},
    };
    for (const auto& c : cases) {
        // The data type comes from the row, because a meter is held back by its type and not by
        // its ID.
        tControllerLibrary& def = Defs.Controller(c.Parameter, 0, c.DataType);
        tRTControl control(&def);
        control.ID = MakeControlID(c.ChannelType, 0, 0, c.Module, c.Parameter);
        options = c.Options;
        S.ExternalControlOn = c.On;
        S.ExternalOutputEnabled = c.Output;
        sent.clear();
        Change(control, 1);
        control.Changes |= c.Bits;
        // Set only after the change is queued and taken back after the dispatch. The control is
        // dispatched directly, since ProcessControllerChanges would find the queue dry, complete
        // the start-up and clear the flag.
        S.StartUp = c.StartUp;
        // Only the one control; the start-up completion is not the point here.
        while (RTControls().TallyQueue.Count() > 0) {
            tRTControl* p = nullptr;
            RTControls().TallyQueue.Retrieve(p);
            DispatchTallies(*p);
        }
        S.StartUp = false;
        if (c.Sent < 0) {
            EXPECT_TRUE(sent.empty()) << c.Name;
        } else {
            // Exactly one report, whose mark tells whether the change counts as coming from
            // outside.
            ASSERT_EQ(sent.size(), 1u) << c.Name;
            EXPECT_EQ(sent[0].second, c.Sent == 1) << c.Name;
        }
    }
}

// ---- Aux node views ----

TEST_F(ControllerChangesTest, AuxNodeViewsFollowTheAuxSolo) {
    auto& H = Surfaces;
    auto& SS = SurfaceSelectionState();
    std::vector<std::string> calls;
    auto aux = MakeChannel(ctAuxOutputs * 256 + 1);
    // Screens 0 and 3 have an input channel selected, screen 2 an aux and screen 1 nothing. So
    // node views are expected on 0 and 3 only.
    H.OnSelectedStripChannel = [&](int32_t screen) -> tChannel* {
        if (screen == 0 || screen == 3) return &Input(0);
        if (screen == 2) return aux.get();   // an aux strip shows no node
        return nullptr;
    };
    // The answer true says that the view is displayed. On screen 0 the channel switches are then
    // assigned; the KLANG callback below answers false and no such call follows.
    H.OnDisplayNodalProcessing = [&](int32_t screen, uint16_t id) {
        calls.push_back("node " + std::to_string(screen) + " " + std::to_string(id));
        return true;
    };
    H.OnDisplayKlangProcessing = [&](int32_t screen, uint16_t) {
        calls.push_back("klang " + std::to_string(screen));
        return false;
    };
    H.OnAssignSurfaceChannelSwitches = [&](int32_t screen) { calls.push_back("switches " + std::to_string(screen)); };
    H.OnCloseNodeViews = [&](int32_t screen) { calls.push_back("close " + std::to_string(screen)); };
    Links.OnSendRemoteCommand = [&](int32_t cmd, int32_t sub, int32_t value, int32_t) {
        calls.push_back("remote " + std::to_string(cmd) + " " + std::to_string(sub) + " " + std::to_string(value));
    };
    // Screen 3 gets its node view, but no call for the channel switches, as the expected list
    // shows.
    SS.AuxRowsScreen = 3;
    // 1 asks for the node view and 2 for the KLANG view.
    ConsoleMapGlobals().ConsoleOptions.SoloDisplaysAuxNode = 1;

    tControllerLibrary& def = Defs.Controller(0);
    tRTControl solo(&def), faderA(&def), faderB(&def), source(&def);
    solo.ID = MakeControlID(ctAuxOutputs, 1, 0, 12, 3);
    // Parameters 13 and 16 are sorted into two separate lists, checked below as AuxFaderLists 0
    // and 1.
    faderA.ID = MakeControlID(ctAuxOutputs, 1, 0, 12, 13);
    faderB.ID = MakeControlID(ctAuxOutputs, 1, 0, 12, 16);
    source.ID = MakeControlID(ctSolo, 0, 0, 23, 3);
    Change(faderA, 1);
    Change(faderB, 1);
    Change(solo, 1);
    Drain();
    EXPECT_EQ(SS.AuxFaderLists[0], (std::vector<tControlID>{faderA.ID}));
    EXPECT_EQ(SS.AuxFaderLists[1], (std::vector<tControlID>{faderB.ID}));
    // 1281 is 0x501, type 5 and channel 1: the aux whose solo was switched on. The remote command
    // goes out before the views are displayed.
    EXPECT_EQ(calls, (std::vector<std::string>{"remote 2800 3 1281", "node 0 1281", "switches 0", "node 3 1281"}));
    EXPECT_EQ(SS.CurrentAuxNode, 0x501);

    // The solo source falling back to 0 closes the views.
    source.DirectInput(0, 1);
    Drain();
    // The rise to 1 only prepares the fall. Its calls are dropped, so the list below shows the
    // fall alone.
    calls.clear();
    source.DirectInput(0, 0);
    Drain();
    // All four screens are closed, including 1 and 2, which had no view.
    EXPECT_EQ(calls, (std::vector<std::string>{"remote 2800 3 0", "close 0", "close 1", "close 2", "close 3"}));
    EXPECT_EQ(SS.CurrentAuxNode, 0);

    // KLANG views only while the console has KLANG.
    ConsoleMapGlobals().ConsoleOptions.SoloDisplaysAuxNode = 2;
    calls.clear();
    // Called directly, so neither the solo nor the queue plays a part. The external options have
    // no bit set here, and only the remote command is sent.
    ShowAuxNodeProcessing(0x501);
    EXPECT_EQ(calls, (std::vector<std::string>{"remote 2800 3 1281"}));
    // Bit 3 of the external options, the same one that the bridge test needs for the aux sends.
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0x0008;
    calls.clear();
    ShowAuxNodeProcessing(0x501);
    EXPECT_EQ(calls, (std::vector<std::string>{"remote 2800 3 1281", "klang 0", "klang 3"}));
}

// ---- When the queue runs dry ----

TEST_F(ControllerChangesTest, StartUpCompletesOnceWhenTheQueueFirstRunsDry) {
    std::vector<std::string> calls;
    // The recovery store is cleared between the master controls and the settings.
    auto recoveryCleared = [] { return NVRManager().NextNVRAddress == 0 ? " (recovery cleared)" : ""; };
    // The store is looked at when the callback runs, so the note behind each name shows on which
    // side of the clearing the call came. The change made below gives the store a record, without
    // which the first note would appear too.
    Surfaces.OnAssignMasterSurfaceControls = [&] { calls.push_back(std::string("masters") + recoveryCleared()); };
    SessionDouble.OnEndInitialising = [&] { calls.push_back(std::string("settings") + recoveryCleared()); };
    Links.OnRackNotify = [&](int32_t n) { calls.push_back("rack " + std::to_string(n)); };
    SessionDouble.OnSetSecurityModeStart = [&] { calls.push_back("lock"); };
    ConsoleMapGlobals().ConsoleRec.MiscOptions = 0x0200;
    // The additional bit 0x20 shows that only the two link flags are removed and the rest of the
    // state survives.
    for (int32_t n : {1, 2, 3, 4}) Rack(n).State = rsLinked | rsPresent | 0x20;
    // Port code 20 spares rack 2 both the reset and the notice. Racks 3 and 4, with 32 and 33, get
    // both, while rack 1 is reset without a notice.
    Rack(2).PortCode = 20;
    Rack(3).PortCode = 32;
    Rack(4).PortCode = 33;

    auto& S = ControllerChangeState();
    S.StartUp = true;
    // Holds the completion back even when the queue is dry. The two calls below run it dry without
    // any effect.
    S.SessionStartHold = true;
    Change(Ctl(0, 100), 1);
    EXPECT_TRUE(ProcessControllerChanges());
    EXPECT_FALSE(ProcessControllerChanges());
    EXPECT_TRUE(calls.empty());   // the session start still builds
    S.SessionStartHold = false;
    // A change still queued: nothing until the queue is dry.
    Change(Ctl(0, 100), 2);
    // Two different controls make two entries, so one call is not enough to empty the queue.
    Change(Ctl(0, 101), 2);
    EXPECT_TRUE(ProcessControllerChanges());
    EXPECT_TRUE(calls.empty());
    // The completion belongs to the call that takes the last entry, which therefore still returns
    // true. No further empty call is needed.
    EXPECT_TRUE(ProcessControllerChanges());
    EXPECT_EQ(calls, (std::vector<std::string>{"masters", "settings (recovery cleared)", "rack 3", "rack 4", "lock"}));
    // The recovery store starts afresh: no controller keeps its old record.
    EXPECT_EQ(NVRManager().NextNVRAddress, 0u);
    // Would otherwise point to a record in a store that has been emptied.
    EXPECT_EQ(Ctl(0, 100).NVRaddress, 0u);
    EXPECT_FALSE(S.StartUp);
    EXPECT_EQ(Rack(1).State, 0x20);
    EXPECT_EQ(Rack(2).State, rsLinked | rsPresent | 0x20);   // port code 20 keeps its state
    EXPECT_EQ(Rack(3).State, 0x20);
    // Once only.
    Change(Ctl(0, 100), 3);
    // The queue runs dry again, but StartUp is down by now, so the list stays at its five calls.
    Drain();
    EXPECT_FALSE(ProcessControllerChanges());
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(ControllerChangesTest, SnapshotAndNetworkStatesMoveOnWhenTheQueueIsDry) {
    auto& S = ControllerChangeState();
    S.SnapshotChangesPending = true;
    // Differs from the active state on purpose. The switch is made by a dry queue, but only once
    // it is allowed.
    S.PendingConsoleNetwork = false;   // the network goes off
    S.ConsoleNetworkSwitchAllowed = false;
    S.ConsoleNetworkFollowUpAsked = true;
    Change(Ctl(0, 100), 1);
    EXPECT_TRUE(ProcessControllerChanges());
    // Moved on by the same call that took the last change.
    EXPECT_TRUE(S.SnapshotsChanged);
    EXPECT_FALSE(S.SnapshotChangesPending);
    EXPECT_TRUE(GlobalTables().ConsoleNetworkActive);   // not allowed yet
    S.ConsoleNetworkSwitchAllowed = true;
    // Returns false because nothing was queued, yet it still carries out the switch that was
    // waiting.
    EXPECT_FALSE(ProcessControllerChanges());
    EXPECT_FALSE(GlobalTables().ConsoleNetworkActive);
    EXPECT_TRUE(S.ConsoleNetworkFollowUp);
}

TEST_F(ControllerChangesTest, RemoteInterfaceAndClients) {
    tController& c = Ctl(0, 100);
    InterfaceListens = true;
    Change(c, 1);
    Drain();
    EXPECT_EQ(Rec.Of("clients").size(), 1u);
    EXPECT_EQ(Rec.Of("interface").size(), 1u);
    Change(c, 2);
    c.Changes |= 0x0010;   // edited: the clients do not get it, the interface does
    Drain();
    EXPECT_EQ(Rec.Of("interface").size(), 2u);
    EXPECT_EQ(Rec.Of("clients").size(), 1u);
    // Applies to both although neither is the network itself; the counts stay as they were.
    NetFilter = false;   // the network's filter holds both back
    Change(c, 3);
    Drain();
    EXPECT_EQ(Rec.Of("interface").size(), 2u);
    EXPECT_EQ(Rec.Of("clients").size(), 1u);
}

TEST_F(ControllerChangesTest, MacroControlsReachTheEditorsUnlessLocalOrFlashing) {
    tControllerLibrary& def = Defs.Controller(0);
    // The mark belongs to the definition, so every control made from it counts as a macro control
    // until it is taken back at the end.
    def.MacroFlag = 1;
    struct tCase {
        const char* Name;
        uint16_t Bits;
        uint8_t Flash;
        size_t Told;
    };
    const tCase cases[] = {{"a macro control", 0, 0, 1}, {"local only", 0x0800, 0, 0}, {"flashing", 0, 3, 0}};
    for (const auto& k : cases) {
        tRTControl control(&def);
        control.ID = MakeControlID(1, 0, 0, 12, 33);
        // Set before the change, so the control is already flashing when the queue is processed.
        control.SetFlashLevel(k.Flash);
        Rec.Seen.clear();
        Change(control, 1);
        control.Changes |= k.Bits;
        Drain();
        EXPECT_EQ(Rec.Of("editors").size(), k.Told) << k.Name;
        control.SetFlashLevel(0);
    }
    def.MacroFlag = 0;
}

TEST_F(ControllerChangesTest, WithoutListenersOrSubsystemsAChangeIsLoggedOnceByName) {
    ::testsupport::tLogCapture log;
    // Takes away the only listener this fixture has subscribed, and the next line hides the
    // surface double for the rest of the test.
    Listening.Reset();
    tUpwardOverride<tSurfaceCalls> noSurfaces(nullptr);
    tController& c = Ctl(0, 107);
    // Gives the change a surface object to tell, so the call to the surfaces is really attempted.
    c.Tallys->AddObject(&Own<tSurface>());
    Change(c, 1);
    Drain();
    Change(c, 2);
    Drain();
    // Two changes, but one note for each name: a repeated miss stays silent.
    EXPECT_EQ(log.UnregisteredNotes("Controller changes"), 1u);
    EXPECT_EQ(log.UnregisteredNotes("Surfaces.ProcessControllerTally"), 1u);
}

} // namespace

}  // namespace zx::test_ControllerChangesTest
