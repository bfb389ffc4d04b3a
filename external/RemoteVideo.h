#pragma once
// The video link's side of the remote-control library: the address of the video module and the
// start of the library's video stream with it. The two maps of video ports the library fills
// are the hub's (external/RemoteDLLHub.h).
#include <cstdint>
#include <map>
#include <string>

#include "external/RemoteDLLHub.h"
#include "external/RemoteRecords.h"

namespace zx {

using tRemoteVideoMap = std::map<int32_t, tVideoDataRec>;

struct tRemoteVideoState {
    // The console-wide video link address (at most 31 characters).
    std::string VideoLinkAddress;
};
tRemoteVideoState& RemoteVideoState();

inline constexpr size_t VideoLinkAddressLength = 31;
inline std::string& RemoteVideoLinkAddress() { return RemoteVideoState().VideoLinkAddress; }

// The library's video interface started with the video link address; nothing while the library
// is not loaded. StopRemoteVideo is the hub's.
void StartRemoteVideo();

} // namespace zx
