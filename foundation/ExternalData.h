#pragma once
// What incoming Spacemap commands tell of a channel's object, kept with the session so that the
// strips' object panners below the external control subsystem can show it.
#include <cstdint>
#include <string>

#include "platform/ShortString.h"

namespace zx {

struct tMeyerExternalControlRec {
    tShortString<31> Name, SpaceMapAName, SpaceMapBName, TrajectoryStatus, TrajectoryName;
    int32_t TouchXY = 0, TouchCrossFade = 0, TouchSpread = 0, TouchRate = 0;
};
// The record of the channel (by its ID); made on first use; kept only while the session is open.
tMeyerExternalControlRec& MeyerExternalControlRec(uint16_t ChannelID);
// What the channel's trajectory does ("Play", "Pause", "Stop"), as its window's transport sets it.
void SetMeyerTrajectoryStatus(uint16_t ChannelID, const std::string& Status);
// Forgets the object's names (its own, its spacemaps', its trajectory's) until Spacemap tells
// them again.
void ClearMeyerObjectNames(uint16_t ChannelID);

} // namespace zx
