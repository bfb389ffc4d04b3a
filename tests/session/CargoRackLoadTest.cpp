// Insert racks in the wired program: a loaded session's rack channels carry the insert-rack
// module of their rack type, and its all-bypass keeps the bands it overrode.
#include <gtest/gtest.h>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "modules/CargoRackModule.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_CargoRackLoadTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

class CargoRackLoad : public MainFormFixture {};

constexpr uint16_t Rack(int n) { return static_cast<uint16_t>(ctCargoRack * 256 + n); }

TEST_F(CargoRackLoad, TheRacksOfALoadedSessionAreInsertRacksOfTheirType) {
    // A session of a model with insert racks; rack 3 of the second rack type.
    const tConsoleRec rec = RecFor(21, 0, 1);
    ConsoleMapGlobals().ConsoleRec = rec;
    tConsole& built = sessiontest::BuildConsole(21, rec);
    ASSERT_NE(built.FindChannelID(Rack(3)), nullptr);
    tChannel& rack3 = *built.FindChannelID(Rack(3));
    rack3.DataRec.ModuleSubType = 1;
    // The running snapshot holds each rack's type, and loading recalls it: it says type 1 too.
    tController* type = rack3.FindController(31, 0, 128);
    ASSERT_NE(type, nullptr);
    type->Value = type->OutputValue = type->NextValue = 1.0f;
    sessiontest::tSessionBuilder b;
    b.ConsoleType = 21;
    b.ConsoleRec = rec;
    b.AddRunningSession();
    const std::string file = b.Write(Folder + "/racks.ses");
    ResetSession();
    ResetSnapshotGlobals();
    Session().ConsoleType = 0;

    TMainForm& f = MakeForm();
    f.LoadSession(file);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_NE(Console(), nullptr);
    const tGroup* racks = Console()->FindGroup(ctCargoRack);
    ASSERT_NE(racks, nullptr);
    EXPECT_EQ(racks->Count(), 32);
    for (tChannel* ch : *racks) {
        SCOPED_TRACE(ch->DataRec.ID);
        ASSERT_EQ(ch->Count(), 1);
        auto* m = dynamic_cast<tCargoRackModule*>(ch->Items(0));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Count(), ch->DataRec.ID == Rack(3) ? 95 : 89);
    }

    tCargoRackModule& rack = dynamic_cast<tCargoRackModule&>(*Console()->FindChannelID(Rack(0))->Items(0));
    rack.BypassBandControl[1]->DirectInput(0, 1);
    rack.BypassAllControl->DirectInput(0, 1);
    for (int b = 0; b < 6; ++b) EXPECT_EQ(rack.BypassBandControl[b]->OutputValue, 1.0f) << b;
    rack.BypassAllControl->DirectInput(0, 0);
    for (int b = 0; b < 6; ++b) EXPECT_EQ(rack.BypassBandControl[b]->OutputValue, b == 1 ? 1.0f : 0.0f) << b;
}

} // namespace

}  // namespace zx::test_CargoRackLoadTest
