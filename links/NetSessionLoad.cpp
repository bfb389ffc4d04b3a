#include "links/NetSessionLoad.h"

#include "links/NetCon.h"
#include "links/NetMessages.h"
#include "session/SessionNetCalls.h"

namespace zx {

namespace {

class tProgramSessionNet : public tSessionNetCalls {
public:
    bool PeersConnected() override { return NetState().NetConnected; }
    bool MirroredConsoleConnected() override { return NetState().NetMirrored; }
    // Every peer stops mirroring this console.
    void CancelMirroring() override { NetEnableTallies(NetBroadcast, false); }
    void RecountPeerStates() override { NetUpdatePeerFlags(); }
    void SendSessionVerification(uint8_t Peer, bool Direction) override {
        NetSendSessionVerify(Peer, Direction ? 1 : 0);
    }
    void SendFileStatus() override { NetSendFileStatus(); }
    bool PartnerMirrored() override { return NetPartnerMirrored(); }
    // This console goes to standby: the other engine's console becomes the audio master.
    void SwitchAudioToOtherEngine(const std::string& Reason) override {
        SwitchAudioMaster(0, true, true, Reason, true);
    }
};

} // namespace

void RegisterSessionNetCalls() {
    static tProgramSessionNet net;
    tUpward<tSessionNetCalls>::Register(&net);
}

} // namespace zx
