#pragma once
// A link that speaks the surface protocol, as the links use one: the local I/O board and the
// switchers talk to their units through it. The surfaces' messenger implements it; whoever
// connects a board or a switcher hands it one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zx {

// One surface message: the code, then its data; 1 to 254 bytes.
using tSurfaceMessage = std::vector<uint8_t>;
inline constexpr size_t MaxSurfaceMessageLength = 254;

// How long one drain call acts on messages before the rest goes on in a drain posted behind
// whatever else the main thread has to do.
inline constexpr int32_t SurfaceDrainCount = 64;
inline constexpr uint32_t SurfaceDrainMs = 10;

class tSurfaceLink {
public:
    tSurfaceLink() = default;
    virtual ~tSurfaceLink() { DrainState->Alive = false; }
    tSurfaceLink(const tSurfaceLink&) = delete;
    tSurfaceLink& operator=(const tSurfaceLink&) = delete;

    // What a posted drain finds out when it runs: whether the link still exists, and that
    // one is posted already (a flood posts one, not one per service tick).
    struct tDrainState {
        bool Alive = true;
        bool Posted = false;
    };
    const std::shared_ptr<tDrainState> DrainState = std::make_shared<tDrainState>();

    // Frames and sends one message.
    virtual void SendMessage(const tSurfaceMessage& aMessage) = 0;
    // The next complete, valid message; empty when there is none.
    virtual void ReceiveMessage(tSurfaceMessage& aMessage) = 0;
    // One keep-alive tick.
    virtual void ServiceAYT() = 0;
    // The unit has reported lately and is not an unknown one.
    virtual bool PortOK() const = 0;
    // The unit reports its dual port AB (0 A, 1 B) connected.
    virtual bool DualConnected(uint16_t AB) const = 0;
    // Asks the unit to make its port AB the active one.
    virtual void SwitchDualActive(uint16_t AB) = 0;
    // One line of the link's connection log.
    virtual void LogMessage(const std::string& aString) = 0;
};

// False for no link.
inline bool PortOK(const tSurfaceLink* Link) { return Link && Link->PortOK(); }

// Hands the messages waiting on the link to Handle, in order, for at most SurfaceDrainCount
// messages or SurfaceDrainMs; then posts a drain to the main-thread queue for the rest (once,
// and only while the link exists: Handle must stay usable as long as the link does, as its
// owner's handler does). Handle may free the link; the draining stops with it.
void DrainSurfaceLink(tSurfaceLink& Link, const std::function<void(const tSurfaceMessage&)>& Handle);
// Logs on the link that a report from Unit does not fit its layout (and so changed nothing).
void RefuseSurfaceReport(tSurfaceLink& Link, const std::string& Unit, const tSurfaceMessage& aMessage,
                         const std::string& Why);

} // namespace zx
