/*
 * Keeps one record per channel ID in a part of the session. The setters use the same lookup, so
 * even clearing an unknown channel creates its record; std::map keeps references valid while other
 * channels are added.
 */
#include "foundation/ExternalData.h"

#include <map>

#include "foundation/SessionState.h"

namespace zx {

namespace {

struct tMeyerRecords : tSessionPart {
    std::map<uint16_t, tMeyerExternalControlRec> Records;
};

} // namespace

tMeyerExternalControlRec& MeyerExternalControlRec(uint16_t ChannelID) {
    return Session().Part<tMeyerRecords>().Records[ChannelID];
}

void SetMeyerTrajectoryStatus(uint16_t ChannelID, const std::string& Status) {
    MeyerExternalControlRec(ChannelID).TrajectoryStatus = Status;
}

void ClearMeyerObjectNames(uint16_t ChannelID) {
    tMeyerExternalControlRec& r = MeyerExternalControlRec(ChannelID);
    r.Name = "";
    r.SpaceMapAName = "";
    r.SpaceMapBName = "";
    r.TrajectoryName = "";
}

} // namespace zx
