#pragma once
// A link that speaks the surface protocol, as the links use one: the local I/O board and the
// switchers talk to their units through it. The surfaces' messenger implements it; whoever
// connects a board or a switcher hands it one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zx {

// One surface message: the code, then its data; 1 to 254 bytes.
using tSurfaceMessage = std::vector<uint8_t>;
inline constexpr size_t MaxSurfaceMessageLength = 254;

class tSurfaceLink {
public:
    virtual ~tSurfaceLink() = default;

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

// Hands every message waiting on the link to Handle, in order.
void DrainSurfaceLink(tSurfaceLink& Link, const std::function<void(const tSurfaceMessage&)>& Handle);
// Logs on the link that a report from Unit does not fit its layout (and so changed nothing).
void RefuseSurfaceReport(tSurfaceLink& Link, const std::string& Unit, const tSurfaceMessage& aMessage,
                         const std::string& Why);

} // namespace zx
