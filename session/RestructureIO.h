#pragma once
// The restructure's audio I/O and outside-link steps: the routes, racks, rack groups,
// monitor sources and I/O recall of a console being rebuilt, and what the plug-in rack and
// the transform.engine hear of it. Called by NewSession in its order; main thread only.
#include <bitset>
#include <cstdint>

#include "foundation/SocketMap.h"
#include "foundation/Upward.h"
#include "session/SessionStructure.h"

namespace zx {

class tConsoleSnapshot;

// What the restructure asks of the subsystems above the session model: the monitoring's
// sources (their panel follows the list) and the transform.engine data of the session.
class tRestructureIOCalls {
public:
    virtual ~tRestructureIOCalls() = default;
    // Every monitor source disconnected from the monitor matrix and the list emptied.
    virtual void ClearMonitorSources() { NoteUnregisteredCall("RestructureIO.ClearMonitorSources"); }
    // The transform.engine cue list freed and made again, empty.
    virtual void ClearTransformEngineCues() { NoteUnregisteredCall("RestructureIO.ClearTransformEngineCues"); }
    // The transform rack list emptied.
    virtual void ClearTransformRacks() { NoteUnregisteredCall("RestructureIO.ClearTransformRacks"); }
};
inline tRestructureIOCalls& RestructureIOCalls() { return tUpward<tRestructureIOCalls>::Get(); }

// From below 96 kHz to 96 kHz.
bool RateGoesTo96kHz(float From, float To);

// With the plug-in rack link on and its clear bit set, every route through its ports goes.
void UnrouteClearedPluginRack(const tSessionStructure& S);
// Going to 96 kHz: the routes of every socket of the output cards of types 6 and 8 on the
// stage racks that have a port are removed.
void UnrouteHighRateOutputCards(float FromRate, float ToRate);
// Sources cleared: the monitor matrix cleared and the sources list emptied.
void ClearRestructuredSources(const tSessionStructure& S);
// Snapshots cleared: the plug-in rack's snapshots (unless its own session starts afresh)
// and the transform.engine cues go with the console's.
void ClearExternalSnapshots(const tSessionStructure& S);
// After the old console is freed: the I/O hardware code of the default rack choice, the new
// plug-in rack session and the transform.engine notices, then the rack table cleared or
// carried across the rate change.
void PrepareNewIO(const tSessionStructure& S, float FromRate);
// The racks' ports paired for 96 kHz (audio I/O kept, the rate going up).
void PairRackPortsFor96kHz(tRackTable& Table);
// Audio I/O kept: the input and output groups of racks 5 and up that the new console lacks.
void CreateMissingRackGroups(const tSessionStructure& S);

// Around the recall of the captured snapshot: with audio I/O cleared, the I/O groups recall
// only controller 0 (their types join the clear set), and every controller again after.
void NarrowIORecall(tSessionStructure& S);
void WidenIORecall(const tSessionStructure& S);
// Whether a cleared channel type still has its captured values recalled (within its scope):
// all but the processing channels, which start afresh.
bool RecalledWithinScope(uint8_t acType);
// The buss legs of cleared auxes and groups start afresh with them (the running console still
// tells whose legs they are).
void DropClearedBussLegs(tConsoleSnapshot& Captured, const std::bitset<256>& Clear);

} // namespace zx
