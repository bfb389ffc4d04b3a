#pragma once
// A recording double of the session load's network calls (see tests/UpwardDoubles.h): each call
// goes into the journal the test gives, in the order it came.
#include <cstdint>
#include <string>
#include <vector>

#include "session/SessionNetCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tSessionNetCallsDouble : zx::tSessionNetCalls {
    tUpwardOverride<zx::tSessionNetCalls> Registered{this};
    std::vector<std::string>& J;
    bool Connected = false, Mirrored = false, Partner = false;
    explicit tSessionNetCallsDouble(std::vector<std::string>& Journal) : J(Journal) {}
    bool PeersConnected() override { return Connected; }
    bool MirroredConsoleConnected() override { return Mirrored; }
    void CancelMirroring() override {
        J.push_back("cancel mirroring");
        Mirrored = false;
    }
    void RecountPeerStates() override { J.push_back("recount peers"); }
    void SendSessionVerification(uint8_t Peer, bool Direction) override {
        J.push_back("verify " + std::to_string(Peer) + " " + std::to_string(Direction));
    }
    void SendFileStatus() override { J.push_back("file status"); }
    bool PartnerMirrored() override { return Partner; }
    void SwitchAudioToOtherEngine(const std::string& Reason) override { J.push_back("switch audio: " + Reason); }
};

} // namespace testsupport
