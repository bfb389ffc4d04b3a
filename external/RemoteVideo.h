#pragma once
// The video link's side of the remote-control library: the two maps of video ports the library
// fills (by its integer key), the address of the video module, and the start and stop of the
// library's video stream.
#include <cstdint>
#include <map>
#include <string>

#include "external/RemoteRecords.h"

namespace zx {

using tRemoteVideoMap = std::map<int32_t, tVideoDataRec>;

struct tRemoteVideoState {
    tRemoteVideoMap RemoteVideoInputMap;
    tRemoteVideoMap RemoteVideoOutputMap;
    // The console-wide video link address (at most 31 characters).
    std::string VideoLinkAddress;
};
tRemoteVideoState& RemoteVideoState();

inline tRemoteVideoMap& RemoteVideoInputMap() { return RemoteVideoState().RemoteVideoInputMap; }
inline tRemoteVideoMap& RemoteVideoOutputMap() { return RemoteVideoState().RemoteVideoOutputMap; }
inline constexpr size_t VideoLinkAddressLength = 31;
inline std::string& RemoteVideoLinkAddress() { return RemoteVideoState().VideoLinkAddress; }

// The library's video interface started with the video link address, and stopped; nothing
// while the library is not loaded.
void StartRemoteVideo();
void StopRemoteVideo();

} // namespace zx
