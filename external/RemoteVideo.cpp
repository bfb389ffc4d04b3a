#include "external/RemoteVideo.h"

#include "external/RemoteDescriptions_p.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

tRemoteVideoState FState;

void ResetRemoteVideoState() { FState = {}; }
[[maybe_unused]] const bool RemoteVideoResetRegistered = RegisterUnitReset("RemoteVideo", &ResetRemoteVideoState);

} // namespace

tRemoteVideoState& RemoteVideoState() { return FState; }

void StartRemoteVideo() {
    if (!RemoteLibLoaded()) return;
    RemoteText(CorvexLib().StartVideoInterface, RemoteInterfaceHandle(), FState.VideoLinkAddress.substr(0, VideoLinkAddressLength));
}

void StopRemoteVideo() {
    if (!RemoteLibLoaded()) return;
    CorvexLib().StopVideoInterface(RemoteInterfaceHandle());
}

} // namespace zx
