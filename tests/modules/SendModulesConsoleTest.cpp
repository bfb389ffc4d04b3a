// Consoles of every model with the send and panner modules: every module resends, and every
// controller of them goes through its processing once with its default value.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/ChannelRelease.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleRelease.h"
#include "modules/PannerModule.h"
#include "modules/SendModules.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SendModulesConsoleTest {

namespace {

using namespace zx;
using namespace zx::factorytest;

class SendModulesEveryModel : public EveryModelVariantFixture {};

bool IsSendOrPanner(const tModule& m) {
    switch (m.ID.Module) {
        case mtAuxSend: return dynamic_cast<const tAuxSendModule*>(&m) != nullptr;
        case mtGroupSend: return dynamic_cast<const tGroupSendModule*>(&m) != nullptr;
        case mtMatrixSend: return dynamic_cast<const tMatrixSendModule*>(&m) != nullptr;
        case mtPanner: return dynamic_cast<const tPannerModule*>(&m) != nullptr;
        default: return false;
    }
}

TEST_P(SendModulesEveryModel, EveryControllerFiresItsDefault) {
    const tModelCase& c = GetParam();
    Session().ConsoleVariantFlags = {c.Theatre, c.Broadcast, false};
    ConsoleMapGlobals().TheatreFlag = c.Theatre;
    ConsoleMapGlobals().BroadcastFlag = c.Broadcast;
    tConsole& console = BuildModelConsole(c.Type, false);
    int64_t modules = 0, controllers = 0;
    for (tGroup* g : console)
        for (tChannel* ch : *g)
            for (tModule* m : *ch) {
                if (m->ID.Module != mtAuxSend && m->ID.Module != mtGroupSend && m->ID.Module != mtMatrixSend &&
                    m->ID.Module != mtPanner)
                    continue;
                SCOPED_TRACE(::testing::Message() << "channel " << ch->DataRec.ID << " module " << int(m->ID.Module)
                                                  << " band " << int(m->ID.Band));
                ASSERT_TRUE(IsSendOrPanner(*m));
                m->ResendControllers();
                for (tController* k : *m) {
                    const float d = k->DefaultValue;
                    k->OutputValue = k->PrevOutputValue = k->Value = k->NextValue = d;
                    m->ProcessOutput(*k);
                    ++controllers;
                }
                ++modules;
            }
    ProcessInputQueue();
    EXPECT_GT(modules, 0);
    EXPECT_GT(controllers, modules);
    EXPECT_FALSE(Engine.Messages.empty());
    EXPECT_TRUE(Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(SendModules, SendModulesEveryModel, ::testing::ValuesIn(ModelVariantCases()),
                         ModelCaseName);

// ==== A channel with many sends leaving its gang ====

class SendsLeavingAGang : public ProcessingModulesFixture {
protected:
    static constexpr int kInputs = 8;
    // Every module of the running console.
    std::set<const tModule*> ConsoleModules() {
        std::set<const tModule*> all;
        for (tGroup* g : *Session().Console)
            for (tChannel* ch : *g)
                for (const tModule* m : *ch) all.insert(m);
        return all;
    }
    // Every gang list holds live modules that name it, once each, led by none outside it; every
    // module that names a list is in it. Returns the lists with their member counts.
    std::map<const tGangList*, int> CheckGangs() {
        const std::set<const tModule*> all = ConsoleModules();
        std::map<const tGangList*, int> lists;
        for (const auto& typeList : ModuleGangs().TypeLists) {
            if (!typeList) continue;
            for (const tGangList* list : *typeList) {
                std::set<const tModule*> members;
                for (const tModule* m : *list) {
                    EXPECT_TRUE(all.count(m)) << "a freed module in a gang list";
                    if (!all.count(m)) continue;
                    EXPECT_TRUE(members.insert(m).second) << "a module twice in its gang list";
                    EXPECT_EQ(m->GangedModules, list);
                    if (const tController* leader = m->GangController) {
                        EXPECT_GE(list->IndexOf(dynamic_cast<tModule*>(leader->Parent)), 0);
                    }
                }
                if (!members.empty()) lists[list] = list->Count();
            }
        }
        for (const tModule* m : all)
            if (m->GangedModules) { EXPECT_GE(m->GangedModules->IndexOf(const_cast<tModule*>(m)), 0); }
        return lists;
    }
    // Inputs of one kind, each sending to 12 auxes.
    void BuildSendConsole() {
        BuildModelConsole(14, false, [](tConsoleRec& r) {
            r.nInputs[0] = kInputs;
            r.nInputs[1] = 0;
            r.nAuxes[0] = 12;
        });
    }
    // What the queue held, in its order; it is empty after.
    static std::vector<tRTControl*> TakeAll(tControlFiFo& Q) {
        std::vector<tRTControl*> v;
        tRTControl* p = nullptr;
        while (Q.Retrieve(p)) v.push_back(p);
        return v;
    }
    static tModule* SendOf(tChannel& Ch, int Band) {
        for (tModule* m : Ch)
            if (m->ID.Module == mtAuxSend && m->ID.Band == Band) return m;
        return nullptr;
    }
};

// The inputs of one gang keep a send per aux in one list; one input goes (freed, out of the gang,
// or over to another gang). Every gang stays whole, the kept members it led are let go, and each
// list the channel was in is walked once, not once per send.
TEST_F(SendsLeavingAGang, EveryGangStaysWholeAndEachListIsWalkedOnce) {
    enum class tWay { Freed, Ungang, OtherGang };
    const struct {
        const char* Name;
        tWay Way;
    } cases[] = {{"freed", tWay::Freed}, {"leaves its gang", tWay::Ungang}, {"joins another gang", tWay::OtherGang}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        BuildSendConsole();
        tGroup& inputs = *Session().Console->FindGroup(ctInputs);
        ASSERT_EQ(inputs.Count(), kInputs);
        for (tChannel* ch : inputs) SetGangMember(*ch, 1);
        tChannel& going = *inputs.Items(3);
        int sends = 0, ganged = 0;
        std::set<const tGangList*> listsOfGoing;
        for (const tModule* m : going) {
            sends += m->ID.Module == mtAuxSend;
            if (m->GangedModules) {
                ++ganged;
                listsOfGoing.insert(m->GangedModules);
            }
        }
        ASSERT_GE(sends, 12);
        tModule* keptSend = SendOf(*inputs.Items(0), 2);
        ASSERT_NE(keptSend, nullptr);
        const tGangList* sendList = keptSend->GangedModules;
        ASSERT_NE(sendList, nullptr);
        ASSERT_EQ(sendList->Count(), kInputs * sends);
        // Kept members led by controllers of the channel that goes: a send by a send of another
        // aux, a fader by its fader; one led by a kept member stays led.
        keptSend->GangController = SendOf(going, 5)->Items(0);
        tModule* keptFader = inputs.Items(6)->FindFirstModule(mtFader);
        keptFader->GangController = going.FindFirstModule(mtFader)->Items(0);
        tModule* ledByKept = SendOf(*inputs.Items(1), 7);
        ledByKept->GangController = SendOf(*inputs.Items(2), 7)->Items(0);
        CheckGangs();

        const uint64_t walks = GangListWalks();
        switch (c.Way) {
            case tWay::Freed: inputs.Delete(3); break;
            case tWay::Ungang: SetGangMember(going, 0); break;
            case tWay::OtherGang: SetGangMember(going, 2); break;
        }
        EXPECT_EQ(GangListWalks() - walks, listsOfGoing.size());
        EXPECT_LT(listsOfGoing.size(), size_t(ganged));

        const std::map<const tGangList*, int> lists = CheckGangs();
        EXPECT_EQ(sendList->Count(), (kInputs - 1) * sends);
        EXPECT_EQ(keptSend->GangController, nullptr);
        EXPECT_EQ(keptFader->GangController, nullptr);
        EXPECT_EQ(ledByKept->GangController, SendOf(*inputs.Items(2), 7)->Items(0));
        EXPECT_TRUE(ModuleGangs().GangExists(1));
        if (c.Way == tWay::OtherGang) {
            // The channel's modules stand alone in gang 2's lists.
            EXPECT_EQ(going.DataRec.GangMember, 2);
            EXPECT_EQ(SendOf(going, 5)->GangedModules, ModuleGangs().GangList(mtAuxSend, 2));
            EXPECT_EQ(ModuleGangs().GangList(mtAuxSend, 2)->Count(), sends);
        } else if (c.Way == tWay::Ungang) {
            EXPECT_EQ(going.DataRec.GangMember, 0);
            for (const tModule* m : going) EXPECT_EQ(m->GangedModules, nullptr);
        }
        FreeConsole();
    }
}

// Sends of two auxes let go of together on every input: the released mark answers for exactly
// the modules given (as a set of them would), the gang lists and the machinery's lists keep
// exactly the others, and the freed sends leave nothing behind.
TEST_F(SendsLeavingAGang, SendsReleasedTogetherAreMarkedAndOnlyTheOthersStayListed) {
    BuildSendConsole();
    RegisterModuleRelease();
    tGroup& inputs = *Session().Console->FindGroup(ctInputs);
    for (tChannel* ch : inputs) SetGangMember(*ch, 1);
    std::vector<tModule*> going;
    for (tChannel* ch : inputs)
        for (int band : {2, 5}) going.push_back(SendOf(*ch, band));
    ASSERT_EQ(going.size(), size_t(2 * kInputs));
    for (const tModule* m : going) ASSERT_NE(m, nullptr);
    const std::set<const tModule*> goingSet(going.begin(), going.end());
    tModule* keptSend = SendOf(*inputs.Items(0), 3);
    keptSend->GangController = SendOf(*inputs.Items(4), 5)->Items(0);
    // The machinery lists a released send and a kept one.
    tModuleMachinery& M = ModuleMachinery();
    M.TimedBackStopFaders.Add(going[3]);
    M.TimedBackStopFaders.Add(keptSend);
    M.GateModesChanged.Add(keptSend);
    M.GateModesChanged.Add(going[7]);
    const tGangList* sendList = keptSend->GangedModules;
    ASSERT_NE(sendList, nullptr);
    const int listed = sendList->Count();

    ReleaseModulesTogether(going);
    for (const tModule* m : ConsoleModules()) EXPECT_EQ(ModuleReleased(*m), goingSet.count(m) != 0);
    for (const tModule* m : going) EXPECT_EQ(m->GangedModules, nullptr);
    EXPECT_EQ(sendList->Count(), listed - int(going.size()));
    for (const tModule* m : *sendList) EXPECT_FALSE(goingSet.count(m));
    EXPECT_EQ(keptSend->GangController, nullptr);
    ASSERT_EQ(M.TimedBackStopFaders.Count(), 1);
    EXPECT_EQ(M.TimedBackStopFaders.Items(0), keptSend);
    ASSERT_EQ(M.GateModesChanged.Count(), 1);
    EXPECT_EQ(M.GateModesChanged.Items(0), keptSend);

    for (tChannel* ch : inputs)
        for (int i = ch->Count() - 1; i >= 0; --i)
            if (goingSet.count(ch->Items(i))) ch->Delete(i);
    CheckGangs();
    for (const tModule* m : ConsoleModules()) EXPECT_FALSE(ModuleReleased(*m));
    M.TimedBackStopFaders.Clear();
    M.GateModesChanged.Clear();
    FreeConsole();
}

// Channels let go of together leave the queues at once, found on the queues: a control of
// theirs queued before the release is off them, one on no queue is not read (its mark stays
// until its module frees it). A control queued between the release and the freeing, and every
// other one of theirs, leaves the queues as its module goes; the kept controls stay queued.
TEST_F(SendsLeavingAGang, ControlsOfReleasedChannelsLeaveTheQueuesWhetherQueuedBeforeOrAfter) {
    BuildSendConsole();
    auto& g = RTControls();
    tGroup& inputs = *Session().Console->FindGroup(ctInputs);
    tChannel& going = *inputs.Items(3);
    tController* stale = SendOf(going, 2)->Items(0);
    tController* before = SendOf(going, 4)->Items(0);
    tController* again = SendOf(going, 7)->Items(1);
    tController* kept = SendOf(*inputs.Items(0), 2)->Items(0);
    stale->SurfaceInput(0, stale->NextValue + 0.25f);
    TakeAll(g.InputQueue);
    before->SurfaceInput(0, before->NextValue + 0.25f);
    kept->SurfaceInput(0, kept->NextValue + 0.25f);

    ReleaseChannelsTogether(std::vector<tChannel*>{&going});
    EXPECT_EQ(TakeAll(g.InputQueue), std::vector<tRTControl*>{kept});
    EXPECT_FALSE(before->MaybeQueued());
    EXPECT_TRUE(stale->MaybeQueued());
    again->SurfaceInput(0, again->NextValue + 0.25f);
    again->SetOutputValue(false, false, again->OutputValue + 0.25f);
    kept->SurfaceInput(0, kept->NextValue + 0.25f);
    inputs.Delete(3);

    EXPECT_EQ(TakeAll(g.InputQueue), std::vector<tRTControl*>{kept});
    for (tRTControl* c : TakeAll(g.TallyQueue)) EXPECT_NE(c, again);
    CheckGangs();
    FreeConsole();
}

// Channels let go of together while a tControllersFreedApart lives: their controllers go beside
// the main thread, and what they shared is let go of as in place. A control queued, or given an
// auto-null record, between the release and the freeing leaves the queues and its record as its
// module goes; the channel keeps no reference to a send's controller that went without it; one
// shown by an object waits for Finish, which tells the object on this thread; after Finish the
// store holds exactly what freeing in place leaves. Without a worker (one core) or with an
// engine link (its meter list) every module frees its own at once.
struct tApartCase {
    unsigned Cores;
    bool Engine;
    bool Apart() const { return Cores >= 2 && !Engine; }
};

class ControllersFreedApart : public SendsLeavingAGang, public ::testing::WithParamInterface<tApartCase> {
protected:
    void SetUp() override {
        SendsLeavingAGang::SetUp();
        if (!GetParam().Engine) FNoEngine.emplace(nullptr);
    }
    void TearDown() override {
        FNoEngine.reset();
        SendsLeavingAGang::TearDown();
    }

private:
    std::optional<tUpwardOverride<tEngineServices>> FNoEngine;
};

struct tShowingObject : tTallyObject {
    std::vector<std::pair<const tRTControl*, std::thread::id>> Destroyed;
    void ControlDestroyed(tRTControl& Control) override { Destroyed.emplace_back(&Control, std::this_thread::get_id()); }
};

TEST_P(ControllersFreedApart, LeaveWhatTheyShareAndTheStoreAsFreeingInPlaceDoes) {
    BuildSendConsole();
    auto& g = RTControls();
    tGroup& inputs = *Session().Console->FindGroup(ctInputs);
    tChannel& going = *inputs.Items(3);
    tChannel& sending = *inputs.Items(1);
    tController* again = SendOf(going, 7)->Items(1);
    tController* nulled = SendOf(going, 5)->Items(0);
    tController* shown = SendOf(going, 9)->Items(1);
    tShowingObject object;
    tController* kept = SendOf(*inputs.Items(0), 2)->Items(0);
    tModule* send = SendOf(sending, 6);
    sending.LabelControl = send->Items(0);
    tController* const label = inputs.Items(2)->Items(0)->Items(0);
    sending.StatusControl = label;
    // What the channel and the send take from the store.
    size_t held = 1;
    for (const tModule* m : going) held += 1 + size_t(m->Count());
    const size_t sendHeld = 1 + size_t(send->Count());
    const size_t before = Session().Store.Figures().Slots;

    ReleaseChannelsTogether(std::vector<tChannel*>{&going});
    ReleaseModulesTogether(std::vector<tModule*>{send});
    g.AutoNulls.Generated(nulled, 0, 8, 100);
    ASSERT_NE(nulled->AutoNullRec, nullptr);
    ASSERT_EQ(g.AutoNulls.Count(), 1);
    shown->Tallys->AddObject(&object);
    again->SurfaceInput(0, again->NextValue + 0.25f);
    again->SetOutputValue(false, false, again->OutputValue + 0.25f);
    kept->SurfaceInput(0, kept->NextValue + 0.25f);
    {
        tControllersFreedApart apart(GetParam().Cores);
        inputs.Delete(3);
        sending.RemoveIf([send](const tModule* m) { return m == send; });
        EXPECT_EQ(TakeAll(g.InputQueue), std::vector<tRTControl*>{kept});
        for (tRTControl* c : TakeAll(g.TallyQueue)) EXPECT_NE(c, again);
        EXPECT_EQ(sending.LabelControl, nullptr);
        EXPECT_EQ(sending.StatusControl, label);
        EXPECT_EQ(g.AutoNulls.Count(), 0);
        ASSERT_EQ(object.Destroyed.size(), GetParam().Apart() ? 0u : 1u);
        apart.Finish();
        ASSERT_EQ(object.Destroyed.size(), 1u);
        EXPECT_EQ(object.Destroyed[0].first, shown);
        EXPECT_EQ(object.Destroyed[0].second, std::this_thread::get_id());
        EXPECT_EQ(Session().Store.Figures().Slots, before - held - sendHeld);
    }
    CheckGangs();
    FreeConsole();
}

// Each of the channel's four references to a send's controller is cleared as the send goes, in
// place or beside; one to another channel's controller stays.
TEST_P(ControllersFreedApart, EachChannelReferenceToAGoingSendIsCleared) {
    using tRef = tController* tChannel::*;
    const std::vector<std::pair<const char*, tRef>> refs = {{"Undo", &tChannel::UndoControl},
                                                            {"LabelColour", &tChannel::LabelColourControl},
                                                            {"Status", &tChannel::StatusControl},
                                                            {"Label", &tChannel::LabelControl}};
    BuildSendConsole();
    tGroup& inputs = *Session().Console->FindGroup(ctInputs);
    tChannel& sending = *inputs.Items(1);
    tController* const elsewhere = inputs.Items(2)->Items(0)->Items(0);
    int sendNumber = 2;
    for (const auto& [name, going] : refs) {
        SCOPED_TRACE(name);
        tModule* send = SendOf(sending, sendNumber++);
        ASSERT_NE(send, nullptr);
        for (const auto& [other, ref] : refs) sending.*ref = elsewhere;
        sending.*going = send->Items(0);
        ReleaseModulesTogether(std::vector<tModule*>{send});
        {
            tControllersFreedApart apart(GetParam().Cores);
            sending.RemoveIf([send](const tModule* m) { return m == send; });
            apart.Finish();
        }
        for (const auto& [other, ref] : refs) EXPECT_EQ(sending.*ref, ref == going ? nullptr : elsewhere) << other;
    }
    for (const auto& [other, ref] : refs) sending.*ref = nullptr;
    CheckGangs();
    FreeConsole();
}

INSTANTIATE_TEST_SUITE_P(Cases, ControllersFreedApart,
                         ::testing::Values(tApartCase{1, false}, tApartCase{2, false}, tApartCase{2, true}));

// A listener to going controllers hears each of them, on the main thread, with its module: with
// one, the modules free their own.
TEST_F(SendsLeavingAGang, ControllersFreedApartAreEachAnnouncedWhileSomeoneListens) {
    BuildSendConsole();
    tGroup& inputs = *Session().Console->FindGroup(ctInputs);
    tChannel& going = *inputs.Items(3);
    std::set<const tController*> expected;
    for (const tModule* m : going)
        for (const tController* c : *m) expected.insert(c);
    // Without an engine link, only the listener keeps the controllers with their modules.
    const tUpwardOverride<tEngineServices> noEngine(nullptr);
    std::set<const tController*> heard;
    int withoutModule = 0;
    const auto listening = ControllersGoing().Subscribe([&](tController& C) {
        heard.insert(&C);
        if (!C.Parent) ++withoutModule;
    });
    ReleaseChannelsTogether(std::vector<tChannel*>{&going});
    tControllersFreedApart apart(2);
    inputs.Delete(3);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(withoutModule, 0);
    apart.Finish();
    FreeConsole();
}

// A channel making its aux sends looks its auxes up once for all of them: the sends must find
// what the console's searches find, the k-th send the aux of logical number k (its channel number
// as the band) and each send the first aux output of its channel ID, also when the aux group's
// order, numbers and IDs do not follow each other.
class AuxSendsOfANewChannel : public ProcessingModulesFixture {};

TEST_F(AuxSendsOfANewChannel, FindTheAuxesTheConsoleFinds) {
    tConsole& console = BuildModelConsole(14, false);
    tGroup* auxes = console.FindGroup(ctAuxOutputs);
    ASSERT_NE(auxes, nullptr);
    ASSERT_GE(auxes->Count(), 4);
    const int32_t n = auxes->Count();
    // The last aux first, logical numbers backwards with one twice, the IDs of two auxes the
    // same and every engine channel its own.
    auxes->Move(n - 1, 0);
    for (int32_t i = 0; i < n; ++i) {
        tChannel* aux = auxes->Items(i);
        aux->DataRec.nLogicalChannel = static_cast<uint16_t>(n - i);
        aux->nAudioChannel = 400 + i;
        aux->DataRec.StereoMode = static_cast<uint8_t>(1 + i % 2);
    }
    auxes->Items(1)->DataRec.nLogicalChannel = auxes->Items(2)->DataRec.nLogicalChannel;
    auxes->Items(3)->DataRec.ID = auxes->Items(1)->DataRec.ID;

    tChannel* input = console.FindGroup(ctInputs)->First();
    input->Clear();
    input->CreateModules();
    EXPECT_EQ(AuxOutputsBeingSent(), nullptr);
    const int32_t sends = ConsoleRecCount(ConsoleMapGlobals().ConsoleRec, ctAuxOutputs);
    int32_t k = 0;
    for (tModule* m : *input) {
        if (m->ID.Module != mtAuxSend) continue;
        SCOPED_TRACE("send " + std::to_string(k));
        const tChannel* numbered = console.FindChannel(ctAuxOutputs, static_cast<uint16_t>(k + 1));
        EXPECT_EQ(m->ID.Band, numbered ? numbered->ChannelNumber() : k);
        auto* send = dynamic_cast<tAuxSendModule*>(m);
        ASSERT_NE(send, nullptr);
        const tChannel* aux = console.FindChannelID(static_cast<uint16_t>(ctAuxOutputs * 256 + m->ID.Band));
        EXPECT_EQ(send->AuxBussID, aux ? aux->nAudioChannel : -1);
        EXPECT_EQ(send->AuxStereoMode, aux ? aux->DataRec.StereoMode : 1);
        ++k;
    }
    EXPECT_EQ(k, sends);
}

}  // namespace

}  // namespace zx::test_SendModulesConsoleTest
