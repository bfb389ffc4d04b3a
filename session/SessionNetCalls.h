#pragma once
// A true call from the session load commands into the console network, through its one small
// interface. Every method's own body is what happens while nothing is registered (see
// foundation/Upward.h).
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

// What a load tells the networked consoles beyond the commands it passes on. Unregistered: no
// console is connected and nothing is sent.
class tSessionNetCalls {
public:
    virtual ~tSessionNetCalls() = default;

    // Any networked console is connected.
    virtual bool PeersConnected() {
        NoteUnregisteredCall("SessionNet.PeersConnected");
        return false;
    }
    // A console that mirrors this one is connected.
    virtual bool MirroredConsoleConnected() {
        NoteUnregisteredCall("SessionNet.MirroredConsoleConnected");
        return false;
    }
    virtual void CancelMirroring() { NoteUnregisteredCall("SessionNet.CancelMirroring"); }
    virtual void RecountPeerStates() { NoteUnregisteredCall("SessionNet.RecountPeerStates"); }
    // The session verification to the peer (255: all) with its direction.
    virtual void SendSessionVerification(uint8_t /*Peer*/, bool /*Direction*/) {
        NoteUnregisteredCall("SessionNet.SendSessionVerification");
    }
    virtual void SendFileStatus() { NoteUnregisteredCall("SessionNet.SendFileStatus"); }
    // The console-network partner (the other engine's console) mirrors this one.
    virtual bool PartnerMirrored() {
        NoteUnregisteredCall("SessionNet.PartnerMirrored");
        return false;
    }
    // The audio moves to the other engine; the reason goes to the log.
    virtual void SwitchAudioToOtherEngine(const std::string& /*Reason*/) {
        NoteUnregisteredCall("SessionNet.SwitchAudioToOtherEngine");
    }
};
inline tSessionNetCalls& SessionNetCalls() { return tUpward<tSessionNetCalls>::Get(); }

} // namespace zx
