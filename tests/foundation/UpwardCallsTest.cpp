// Calls into higher subsystems: unregistered they do nothing, answer neutrally and log once.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "foundation/ChannelServices.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/DefinitionCalls.h"
#include "foundation/EffectCalls.h"
#include "foundation/ExternalCalls.h"
#include "foundation/FormCalls.h"
#include "foundation/IOCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/MacroCalls.h"
#include "foundation/SessionCalls.h"
#include "foundation/SnapshotCalls.h"
#include "foundation/SurfaceCalls.h"
#include "tests/LogCaptureSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_UpwardCallsTest {

namespace {

// The notes are counted under the interface's logged name, a dot and the method's name. Two
// SelectedStripChannel calls with different arguments therefore share one note, while CGSpilled on
// the same interface gets its own.
TEST(UpwardCallsTest, AnUnregisteredCallAnswersNeutrallyAndIsLoggedOnceByName) {
    ::testsupport::tLogCapture log;
    // Registering null empties the slot for this scope, whatever was registered before the test.
    tUpwardOverride<tSurfaceCalls> none(nullptr);
    EXPECT_FALSE(tUpward<tSurfaceCalls>::IsRegistered());
    EXPECT_EQ(SurfaceCalls().SelectedStripChannel(0), nullptr);
    EXPECT_EQ(SurfaceCalls().SelectedStripChannel(1), nullptr);
    EXPECT_EQ(SurfaceCalls().CGSpilled(), -1);
    EXPECT_EQ(log.UnregisteredNotes("Surfaces.SelectedStripChannel"), 1u);
    EXPECT_EQ(log.UnregisteredNotes("Surfaces.CGSpilled"), 1u);
}

TEST(UpwardCallsTest, EveryInterfaceUnregisteredDoesNothingAndLogsOnce) {
    ::testsupport::tLogCapture log;
    // All these overrides must stand before the table is run and stay until the end of the test.
    // An interface left registered would be called for real and leave no note.
    tUpwardOverride<tDefinitionCalls> d(nullptr);
    tUpwardOverride<tSurfaceCalls> s(nullptr);
    tUpwardOverride<tFormCalls> f(nullptr);
    tUpwardOverride<tIOCalls> i(nullptr);
    tUpwardOverride<tLinkCalls> l(nullptr);
    tUpwardOverride<tEffectCalls> e(nullptr);
    tUpwardOverride<tMacroCalls> m(nullptr);
    tUpwardOverride<tExternalCalls> x(nullptr);
    tUpwardOverride<tSnapshotCalls> n(nullptr);
    tUpwardOverride<tSessionCalls> c(nullptr);
    tUpwardOverride<tConsoleLockCalls> cl(nullptr);
    // Calls with a result check the neutral answer inside their lambda; the others need only
    // return. Name must be the logged text exactly, and its prefix need not match the accessor:
    // CheckLiveSecurity is called through ConsoleLockCalls but noted under Session.
    struct tCase {
        const char* Name;
        std::function<void()> Call;
    };
    const tCase cases[] = {
        {"Definitions.BuildGroupSendModule", [] { DefinitionCalls().BuildGroupSendModule({0x600}); }},
        {"Surfaces.SetSpilled", [] { EXPECT_EQ(SurfaceCalls().SetSpilled(), -1); }},
        {"Forms.Confirm", [] { EXPECT_FALSE(FormCalls().Confirm("?")); }},
        {"IO.RelayOutputs", [] { EXPECT_EQ(IOCalls().RelayOutputs(), (std::array<uint32_t, 2>{})); }},
        {"Links.RackRateSetting", [] { EXPECT_EQ(LinkCalls().RackRateSetting(1, false), 0u); }},
        {"Effects.EffectDSP", [] { EXPECT_EQ(EffectCalls().EffectDSP(3), -1); }},
        {"Macros.SetEncoderChannel", [] { MacroCalls().SetEncoderChannel(nullptr); }},
        {"External.SendResendAllOSC", [] { ExternalCalls().SendResendAllOSC(); }},
        {"Snapshots.SnapshotGroupOptions", [] { EXPECT_EQ(SnapshotCalls().SnapshotGroupOptions(), 0u); }},
        {"Session.CheckLiveSecurity", [] { EXPECT_FALSE(ConsoleLockCalls().CheckLiveSecurity(nullptr, 0, 0)); }},
        // The control room's calls: a running program, no wait.
        {"Session.ProgramExitCode", [] { EXPECT_EQ(SessionCalls().ProgramExitCode(), 0); }},
        {"Links.WaitEngineAcknowledgeAny", [] { LinkCalls().WaitEngineAcknowledgeAny(20); }},
    };
    for (const tCase& k : cases) {
        // The second call must answer like the first but add no note, so the count stays at 1.
        k.Call();
        k.Call();
        EXPECT_EQ(log.UnregisteredNotes(k.Name), 1u) << k.Name;
    }
}

TEST(UpwardCallsTest, ARegisteredImplementationIsCalledUntilItsOverrideEnds) {
    ::testsupport::tLogCapture log;
    // The outer null override is what the slot falls back to once the double ends, so the last
    // part of the test finds it unregistered.
    tUpwardOverride<tLinkCalls> none(nullptr);
    int told = 0;
    {
        ::testsupport::tLinkCallsDouble links;
        links.OnRackNotify = [&](int32_t n) { told += n; };
        EXPECT_TRUE(tUpward<tLinkCalls>::IsRegistered());
        LinkCalls().RackNotify(3);
        {
            // A nested double replaces it for its own lifetime only.
            ::testsupport::tLinkCallsDouble inner;
            // The inner double has no OnRackNotify of its own and the outer one is not reached, so
            // 100 must not show up in the sum.
            LinkCalls().RackNotify(100);
        }
        LinkCalls().RackNotify(4);
    }
    // 3 and 4 reached the outer double, which makes 7; the 100 went to the inner one.
    EXPECT_EQ(told, 7);
    EXPECT_FALSE(tUpward<tLinkCalls>::IsRegistered());
    LinkCalls().RackNotify(5);
    EXPECT_EQ(told, 7);
    // Only the call with 5 found the slot empty. A count of 1 also shows that the three calls made
    // while a double stood left no note.
    EXPECT_EQ(log.UnregisteredNotes("Links.RackNotify"), 1u);
}

// Two slots of one interface are registered apart: a list's own services do not stand in for
// the general ones, nor the other way round.
TEST(UpwardCallsTest, SlotsOfOneInterfaceAreRegisteredApart) {
    // Exists answers true, the opposite of the neutral answer, so RefListExists shows whether this
    // object was reached. It is declared before the override that points to it and so outlives it.
    struct tServices : tListServices {
        bool Exists(tRefList) override { return true; }
        int32_t Count(tRefList) override { return 0; }
        tListItem* Item(tRefList, int32_t) override { return nullptr; }
        int32_t IndexOf(tRefList, const tListItem*) override { return -1; }
    } presets;
    tUpwardOverride<tListServices> general(nullptr);
    {
        // The second template argument names the slot; the override without one is the general
        // slot, which stays empty here.
        tUpwardOverride<tListServices, tRefList::Presets> own(&presets);
        EXPECT_FALSE(tUpward<tListServices>::IsRegistered());
        EXPECT_EQ(tListServicesOf<tRefList::Presets>::Current(), &presets);
        EXPECT_EQ(tListServicesOf<tRefList::Macros>::Current(), nullptr);
        EXPECT_TRUE(RefListExists(tRefList::Presets));
        EXPECT_FALSE(RefListExists(tRefList::Macros));
    }
    // With its override gone the Presets slot is empty again, and the answer returns to the
    // neutral false.
    EXPECT_FALSE(RefListExists(tRefList::Presets));
}

} // namespace

}  // namespace zx::test_UpwardCallsTest
