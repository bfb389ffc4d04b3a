#pragma once
// Rack box messages: short messages between the console and the I/O boxes of its racks.
// Box racks (kinds 8 and 9) get them inside engine message 2955, one at a time, each
// acknowledged by the box, the rest waiting in a per-rack queue; racks on the KPX slot
// ports (32 and 33) get them as card messages.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/FiFo.h"
#include "platform/Timers.h"

namespace zx {

inline constexpr uint8_t BoxChannelName = 128;
inline constexpr uint8_t BoxNameRequest = 129;
inline constexpr uint8_t BoxAcknowledge = 130;
inline constexpr uint8_t BoxCardValue = 131;
inline constexpr uint8_t BoxSourceSelect = 132;
inline constexpr int32_t BoxQueueSize = 8192;
inline constexpr size_t BoxMessageMax = 224;
inline constexpr int32_t BoxSockets = 56;

inline constexpr uint32_t BoxAckTickMs = 500;

// The Audio I/O panel, when it is open, re-reads the racks' card values.
class tAudioIOPanelCalls {
public:
    virtual ~tAudioIOPanelCalls() = default;
    virtual void GetCardValues();
};

class tKPXBoxSendFiFo : public tFiFo {
public:
    explicit tKPXBoxSendFiFo(int32_t anRack);

    int32_t nRack;
    int32_t Retries = 0;
    bool ClearToSend = true;
    bool AckTimeOut = false;
    // The message sent last: length byte, code, data, checksum.
    std::vector<uint8_t> CurrentMessage;
    // Drives AcknowledgeTimer: a resend after two ticks without an acknowledgement.
    std::unique_ptr<TTimer> AckTimer;

    void Clear() override;
    // Sends at once when nothing waits for an acknowledgement, else queues the message
    // whole; false when the queue has no room for all of it (nothing is queued then).
    bool QueueMessage(const std::vector<uint8_t>& aMessage);
    std::vector<uint8_t> GetQueuedMessage();
    void SendCurrentMessage();
    void ReceiveAcknowledge();
    // One tick of the resend timer: a resend every second tick, the queue dropped after
    // the third.
    void AcknowledgeTimer();
};

// The queue of a box rack (kinds 8 and 9, racks 1..49), made on first use; null otherwise.
tKPXBoxSendFiFo* RackBoxSendFiFo(int32_t Rack);
void ClearRackBoxSendFiFo(int32_t Rack);
// Ticks every queue's resend timer.
void RackBoxAcknowledgeTimers();
int32_t BoxSlotOffset(int32_t Rack);
// Code and data (without length and checksum) to a rack: a box rack gets it framed and
// queued, a rack on a KPX slot port gets it as a card message; others drop it.
void SendRackBoxMessage(int32_t Rack, std::span<const uint8_t> Message);
// A message from a rack: length byte, code, data, checksum.
void ReceiveRackBoxMessage(int32_t Rack, std::span<const uint8_t> Message);

class tChannel;
// The socket channel's name (with "skein" replaced by the model's name and the value of its
// controller 18/0 when above 0) to its rack's box.
void KPXSendChannelName(const tChannel& Channel);
// The names of every socket channel with a socket type on the rack's outputs.
void KPXSendGroupChannelNames(int32_t Rack);
void KPXSendNameRequest(int32_t Rack);
void KPXSelectSource(int32_t Rack, uint8_t Source);
void KPXRequestCardValues(int32_t Rack);
// The card settings (gain, switches, AMM levels) are the foundation's KPXSend... operations.
void KPXSetChannelName(uint16_t ChannelID, const std::string& Name);
void SetRackCardValue(int32_t Rack, uint8_t Value);

void ResetKPXBoxQueues();

} // namespace zx
