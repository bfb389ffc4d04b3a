/*
 * Holds the video link address in one state that a unit reset empties, and starts the library's
 * video with its first 31 characters.
 */
#include "external/RemoteVideo.h"

#include "platform/UnitState.h"

namespace zx {

namespace {

tRemoteVideoState FState;

void ResetRemoteVideoState() { FState = {}; }
[[maybe_unused]] const bool RemoteVideoResetRegistered = RegisterUnitReset("RemoteVideo", &ResetRemoteVideoState);

} // namespace

tRemoteVideoState& RemoteVideoState() { return FState; }

void StartRemoteVideo() { StartRemoteVideo(FState.VideoLinkAddress.substr(0, VideoLinkAddressLength)); }

} // namespace zx
