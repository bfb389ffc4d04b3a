// The converter's snapshot update and transform.engine data: what the destination model's
// processing asks of the snapshots taken on the source model.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/Controller.h"
#include "snapshots/SnapshotData.h"
#include "tests/session/ConvertTestSupport.h"
#include "tests/upward/ExternalCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MainUnitUpdateSnapshotsTest {

using namespace zx;
using namespace zx::converttest;

namespace {

class ConvertSnapshots : public ConvertFixture {
protected:
    tConsoleSnapshot& TakeSnapshot() {
        SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 100, false, false, false, false));
        return *SnapshotList().Last();
    }
    tChannelSnapshot& ChannelSnapshot(tConsoleSnapshot& S, uint16_t ChannelID) {
        const int i = S.FindChannelIndex(ChannelID);
        EXPECT_GE(i, 0) << ChannelID;
        return *S.Items(i);
    }
};

TEST_F(ConvertSnapshots, TransformEngineDataIsClearedForADestinationWithoutVantleProcessing) {
    testsupport::tExternalCallsDouble external;
    int cleared = 0;
    external.OnClearTransformEngineData = [&] { ++cleared; };
    const struct {
        uint8_t Dest;
        int Cleared;
    } cases[] = {{14, 1}, {19, 1}, {22, 1}, {21, 0}, {23, 0}, {27, 0}};
    for (const auto& c : cases) {
        // The double lives through the whole loop, so the count starts again for each destination.
        cleared = 0;
        Destination(c.Dest);
        Form->UpdateFourierData();
        EXPECT_EQ(cleared, c.Cleared) << int(c.Dest);
    }
}

TEST_F(ConvertSnapshots, DeletedNodalProcessorsLeaveTheSnapshotsAllocations) {
    BuildModelConsole(21, false);
    Destination(21);
    tConsoleSnapshot& s = TakeSnapshot();
    // Entry i belongs to id 5120 + i: marking 5121 and 5123 takes out entries 1 and 3, which hold
    // 11 and 13, and the rest close up in order.
    s.NodalProcessorAllocation = {10, 11, 12, 13, 14};
    Mark({5121, 5123});
    Form->UpdateSnapshots(true);
    EXPECT_EQ(s.NodalProcessorAllocation, (std::vector<int32_t>{10, 12, 14}));
}

TEST_F(ConvertSnapshots, AVantleDestinationGetsTamblorModuleSnapshotsUnlessTheSourceHadThem) {
    const struct {
        bool WasVantle;
        bool Added;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.WasVantle);
        BuildModelConsole(14, false);
        Destination(23);
        tConsoleSnapshot& s = TakeSnapshot();
        // The snapshot predates AddTamblorModules, so a module found in it later can have come
        // from UpdateSnapshots alone.
        ASSERT_LT(ChannelSnapshot(s, 256).FindModuleIndex(mtTamblorPreAmp), 0);
        Form->AddTamblorModules();
        Form->UpdateSnapshots(c.WasVantle);
        for (uint16_t id : {256, 1280, 1536, 4096})
            for (uint8_t m = mtTamblorPreAmp; m <= mtTamblorDyn2; ++m)
                EXPECT_EQ(ChannelSnapshot(s, id).FindModuleIndex(m) >= 0, c.Added) << id << " " << int(m);
        ReplaceSnapshotList(nullptr);
        FreeConsole();
    }
}

TEST_F(ConvertSnapshots, TamblorSwitchedOffForASmallerAllowanceIsOffInTheSnapshotsToo) {
    BuildModelConsole(21, false);
    Grid();
    for (uint16_t id : {256, 257}) Ch(id)->FindController(mtTamblorPreAmp, 0, 2)->SetOutputValue(true, true, 1.0f);
    // Taken while both controls are on, so it holds 1.0 for each; switching them off in the model
    // below leaves that value standing.
    tConsoleSnapshot& s = TakeSnapshot();
    // The grid switched both off; only the first was remembered as on.
    for (uint16_t id : {256, 257}) Ch(id)->FindController(mtTamblorPreAmp, 0, 2)->SetOutputValue(true, true, 0.0f);
    ChannelGridMarks().TamblorState[0] = 0x04;
    // Channel id 256 is type 1, index 0 (1 * 256 + 0), and 257 is index 1, hence the second
    // argument here and in the id for the second channel.
    const tControlID on = MakeControlID(1, 0, 0, mtTamblorPreAmp, 2);
    const struct {
        uint8_t Dest;
        float First;
    } cases[] = {{21, 1.0f}, {25, 0.0f}};   // 21 allows as many paths as 21, 25 fewer
    // Both cases work on the same snapshot, so the one that must leave it alone comes first; after
    // 25 the first value is already 0.
    for (const auto& c : cases) {
        Destination(c.Dest);
        Form->UpdateSnapshots(true);
        const tChannelSnapshot& first = ChannelSnapshot(s, 256);
        EXPECT_EQ(first.GetControllerValue(on), c.First) << int(c.Dest);
        const tControlID second = MakeControlID(1, 1, 0, mtTamblorPreAmp, 2);
        EXPECT_EQ(ChannelSnapshot(s, 257).GetControllerValue(second), 1.0f) << int(c.Dest);
    }
}

} // namespace

}  // namespace zx::test_MainUnitUpdateSnapshotsTest
