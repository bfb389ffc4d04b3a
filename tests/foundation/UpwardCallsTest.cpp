// Calls into higher subsystems: unregistered they do nothing, answer neutrally and log once.
#include <gtest/gtest.h>

#include "foundation/UpwardCalls.h"
#include "tests/LogCaptureSupport.h"
#include "tests/UpwardDoubles.h"

namespace zx {
namespace {

TEST(UpwardCallsTest, AnUnregisteredCallAnswersNeutrallyAndIsLoggedOnceByName) {
    ::testsupport::tLogCapture log;
    tUpwardOverride<tSurfaceCalls> none(nullptr);
    EXPECT_FALSE(tUpward<tSurfaceCalls>::IsRegistered());
    EXPECT_EQ(SurfaceCalls().SelectedStripChannel(0), nullptr);
    EXPECT_EQ(SurfaceCalls().SelectedStripChannel(1), nullptr);
    EXPECT_EQ(SurfaceCalls().CGSpilled(), -1);
    EXPECT_EQ(log.UnregisteredNotes("Surfaces.SelectedStripChannel"), 1u);
    EXPECT_EQ(log.UnregisteredNotes("Surfaces.CGSpilled"), 1u);
}

TEST(UpwardCallsTest, ARegisteredImplementationIsCalledUntilItsOverrideEnds) {
    ::testsupport::tLogCapture log;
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
            LinkCalls().RackNotify(100);
        }
        LinkCalls().RackNotify(4);
    }
    EXPECT_EQ(told, 7);
    EXPECT_FALSE(tUpward<tLinkCalls>::IsRegistered());
    LinkCalls().RackNotify(5);
    EXPECT_EQ(told, 7);
    EXPECT_EQ(log.UnregisteredNotes("Links.RackNotify"), 1u);
}

} // namespace
} // namespace zx
