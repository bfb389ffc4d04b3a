#include "app/RestructureIOCalls.h"

#include <memory>

#include "external/TransformData.h"
#include "foundation/MonitorMatrix.h"
#include "foundation/MonitorSources.h"
#include "io/MonitorCommands.h"
#include "session/RestructureIO.h"

namespace zx {

namespace {

class tProgramRestructureIOCalls : public tRestructureIOCalls {
public:
    void ClearMonitorSources() override {
        if (tMonitorMatrix* matrix = MonitorMatrix()) matrix->ClearMatrix();
        MonitorSources().Clear();
        // An open sources panel lets go of the source it shows.
        MonitorSourcesChanged().Announce(scDeleteSource);
    }
    void ClearTransformEngineCues() override {
        // Emptied in place: the engine link may hold the list.
        std::unique_ptr<tFourierSnapshotList>& cues = TransformData().SnapshotCues;
        if (cues) cues->ClearList();
        else cues = std::make_unique<tFourierSnapshotList>();
    }
    void ClearTransformRacks() override { TransformData().Racks.Clear(); }
};

} // namespace

void RegisterRestructureIOCalls() {
    static tProgramRestructureIOCalls calls;
    tUpward<tRestructureIOCalls>::Register(&calls);
}

} // namespace zx
