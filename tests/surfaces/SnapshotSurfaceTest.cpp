// The snapshot lamps of the master section and the screens' option states, wired as the program
// is: what the snapshots panel and the presets form ask of the surfaces reaches them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "modules/ModuleSurfaceCalls.h"
#include "snapshots/SnapshotSurfaceCalls.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/ui/TouchTestSupport.h"

namespace zx::test_SnapshotSurfaceTest {

namespace {

// Builds a wired program with one connected unit, one surface and three forms, then drives it from
// the calling side. One test switches lamps through SnapshotSurfaceCalls() and reads the
// brightness back from the master section. The other runs command 904 and asks
// ModuleSurfaceCalls() for the resulting option states. WireProgram() comes first in the set-up,
// and teardown drops the forms before the surfaces and the unit.
class SnapshotSurface : public ::zx::testing::TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        ASSERT_TRUE(Unit.Connect(1));
        S = &AddSurface(std::make_unique<tSurface>(1, true));
        S->AYTTimerCount = 100000;
        for (int32_t n : {0, 1, 3}) Forms.push_back(MakeOwned<TSurfaceForm>(nullptr, n));
    }
    void TearDown() override {
        Forms.clear();
        Surfaces().clear();
        Unit.Disconnect();
        TouchFixture::TearDown();
    }
    tMasterSection& M() { return *S->MasterSection(); }

    testsupport::tSurfaceEmulator Unit;
    // Borrowed from the surface list, so it must not be used once TearDown has cleared that list.
    tSurface* S = nullptr;
    std::vector<TOwned<TSurfaceForm>> Forms;
};

// A missing switch or lamp gives -1, which matches neither 15 nor 0, so an absent lamp fails both
// checks instead of passing as dark.
int32_t SwitchLed(const tSurfaceSwitch* Switch) {
    return Switch && Switch->Led() ? Switch->Led()->Brightness() : -1;
}
int32_t Led(const tSurfaceLed* Led) { return Led ? Led->Brightness() : -1; }

TEST_F(SnapshotSurface, EachSnapshotLampLightsItsOwnLedsOfTheMasterSection) {
    struct tCase {
        tSnapshotLed Lamp;
        // Held as functions so that the brightness is read afresh after each change, not once when
        // the table is built.
        std::vector<std::function<int32_t()>> Lit;
    };
    const tCase cases[] = {
        {tSnapshotLed::Previous, {[&] { return SwitchLed(M().GetSnapshotPrevSwitch()); }}},
        {tSnapshotLed::Next, {[&] { return SwitchLed(M().GetSnapshotNextSwitch()); }}},
        // This layout's undo key has no lamp of its own; its recall key none at all.
        {tSnapshotLed::Undo, {[&] { return Led(M().GetSnapshotUndoLed()); }}},
        {tSnapshotLed::Changed, {[&] { return Led(M().GetSnapshotChangedLed()); }}},
        {tSnapshotLed::UpdateGroup, {[&] { return Led(M().GetSnapshotUpdateGroupLed()); }}},
        {tSnapshotLed::UpdateGroupSwitch, {[&] { return SwitchLed(M().GetSnapshotUpdateGroupSwitch()); }}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Lamp));
        SnapshotSurfaceCalls().SetSnapshotLed(c.Lamp, true);
        for (const auto& lit : c.Lit) EXPECT_EQ(lit(), 15);
        SnapshotSurfaceCalls().SetSnapshotLed(c.Lamp, false);
        for (const auto& lit : c.Lit) EXPECT_EQ(lit(), 0);
    }
    // The loop left its lamps dark, so a lit group lamp here could only come from Changed reaching
    // beyond its own LED.
    SnapshotSurfaceCalls().SetSnapshotLed(tSnapshotLed::Changed, true);
    EXPECT_EQ(Led(M().GetSnapshotUpdateGroupLed()), 0);
    EXPECT_EQ(SwitchLed(M().GetSnapshotUpdateGroupSwitch()), 0);
}

TEST_F(SnapshotSurface, AScreensOptionIsItsSurfacesOptionAllKey) {
    EXPECT_FALSE(ModuleSurfaceCalls().ScreenOptionOn(1));
    EXPECT_FALSE(ModuleSurfaceCalls().ScreenUpdateOptionOn());
    // Index 1 with value 1 turns the option on for screen 1 alone; screen 0 must stay off.
    CommandList().Execute(904, 0, 1, 1, false);
    EXPECT_TRUE(ModuleSurfaceCalls().ScreenOptionOn(1));
    EXPECT_FALSE(ModuleSurfaceCalls().ScreenOptionOn(0));
    EXPECT_TRUE(ModuleSurfaceCalls().ScreenUpdateOptionOn());
    // Asked while the option is on, so a number wrongly mapped onto screen 1 would show as true.
    for (int32_t outside : {-1, 16, 70000}) EXPECT_FALSE(ModuleSurfaceCalls().ScreenOptionOn(outside)) << outside;
    CommandList().Execute(904, 0, 1, 0, false);
    EXPECT_FALSE(ModuleSurfaceCalls().ScreenOptionOn(1));
    EXPECT_FALSE(ModuleSurfaceCalls().ScreenUpdateOptionOn());
}

} // namespace

} // namespace zx::test_SnapshotSurfaceTest
