// The master section's snapshot lamps and LCDs, wired as the program is on a loaded show: the
// snapshots panel's routines light the keys and show the neighbouring snapshots on a surface.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/CommandManager.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotSurfaceCalls.h"
#include "snapshots/SnapshotsPanel.h"
#include "surfaces/Surfaces.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotSurfacesWiredTest {

namespace {

class WiredSnapshotSurfaces : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("lamps.ses", 14));
        ASSERT_NE(Console(), nullptr);
        tSnapshotList& l = SnapshotList();
        l.Clear();
        for (const char* name : {"Intro", "Verse", "Chorus"}) {
            auto s = tConsoleSnapshot::Create(&l, nullptr, 100 * (l.Count() + 1), false, false, false, false);
            s->Name = name;
            l.Add(std::move(s));
        }
        M = AddSurface(std::make_unique<tSurface>(0)).MasterSection();
        ASSERT_NE(M, nullptr);
    }
    void TearDown() override {
        Surfaces().clear();
        MainFormFixture::TearDown();
    }
    static int32_t Lit(const tSurfaceLed* Led) { return Led ? Led->Brightness() : -1; }
    std::string LCDLines() const {
        const tSurfaceLCD& lcd = *M->GetSnapshotLCD();
        return lcd.GetText(14) + "|" + lcd.GetText(15) + "|" + lcd.GetText(16);
    }
    tMasterSection* M = nullptr;
};

TEST_F(WiredSnapshotSurfaces, TheMasterSectionShowsTheNeighboursAndLightsItsLamps) {
    tSnapshotList& l = SnapshotList();
    l.SurfaceSnapshotIndex = l.CurrentSnapshotIndex = 1;
    l.ChangedSinceSnapshot = 2;
    SnapshotsPanel().UpdateSurfaceDisplays();
    EXPECT_EQ(LCDLines(), "Intro|Verse|Chorus");
    EXPECT_EQ(Lit(M->GetSnapshotChangedLed()), 15);
    EXPECT_EQ(Lit(M->GetSnapshotUndoLed()), 0);
    EXPECT_EQ(Lit(M->GetSnapshotUpdateGroupLed()), 0);

    // The first snapshot has nothing before it; no surface snapshot clears the LCD and the lamps.
    l.SurfaceSnapshotIndex = 0;
    SnapshotsPanel().UpdateSurfaceDisplays();
    EXPECT_EQ(LCDLines(), "|Intro|Verse");
    l.SurfaceSnapshotIndex = -1;
    SnapshotsPanel().UpdateSurfaceDisplays();
    EXPECT_EQ(M->GetSnapshotLCD()->Context, lcdContextClear);
    EXPECT_EQ(Lit(M->GetSnapshotChangedLed()), 0);

    // Previous and next light while the list holds snapshots, the pressed one dark.
    SnapshotsPanel().UpdateSurfaceLeds(static_cast<int32_t>(tSnapshotLed::Previous));
    EXPECT_EQ(Lit(M->GetSnapshotPrevSwitch()->Led()), 0);
    EXPECT_EQ(Lit(M->GetSnapshotNextSwitch()->Led()), 15);
    l.CurrentSnapshotIndex = l.SurfaceSnapshotIndex = 0;
    for (int i = 0; i < 3; ++i) CommandList().Execute(1800, 206, 0, 0, true);
    ASSERT_EQ(l.Count(), 0);
    EXPECT_EQ(Lit(M->GetSnapshotPrevSwitch()->Led()), 0);
    EXPECT_EQ(Lit(M->GetSnapshotNextSwitch()->Led()), 0);
}

} // namespace

} // namespace zx::test_SnapshotSurfacesWiredTest
