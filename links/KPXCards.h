#pragma once
// The cards in the console's two KPX card slots (engine ports 32 and 33) as the device
// managers use them: the card's type, its messenger, and the Dante cards' table of 64 socket
// records with the card message that sends one of them.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace zx {

inline constexpr int32_t KPXSlotCount = 2;
inline constexpr uint8_t KPXFirstPortID = 32;
inline constexpr int32_t KPXSlotSockets = 64;

// One socket of a Dante card.
struct KPXSlotRec {
    static constexpr size_t Size = 12;
    uint32_t SocketType = 51;
    float Gain = 0.0f;
    uint8_t Switch1 = 0;   // socket control 137
    uint8_t Switch2 = 0;   // socket control 131
    uint8_t Spare = 0;
    uint8_t Changed = 0;   // set when a value changes, cleared once sent
};

// The link to the card's own controller; a card without one sends nothing.
class tKPXCardMessenger {
public:
    virtual ~tKPXCardMessenger() = default;
    virtual void MessengerSend(std::span<const uint8_t> Bytes) = 0;
};

struct tKPXSlotTable {
    std::array<KPXSlotRec, KPXSlotSockets> Slots{};
    std::string CardName;
};

struct tKPXCard {
    uint8_t PortIndex = 0;   // engine port 32 + PortIndex
    uint8_t CardType = 0;    // 0 = no card
    tKPXCardMessenger* Messenger = nullptr;   // not owned
    std::unique_ptr<tKPXSlotTable> SlotTable;   // made on first use
};

// Slot 0 and 1; an empty entry is no card object.
std::array<std::unique_ptr<tKPXCard>, KPXSlotCount>& KPXCards();
// The card object of slot 0 or 1; null for another slot or an empty entry.
tKPXCard* KPXCard(int32_t Slot);

// The record of socket 0..63, making the table (every socket of type 51) when missing; null
// for another socket, and then no table is made.
KPXSlotRec* RackSlotRecord(tKPXCard& Card, int32_t Socket);
// Store the value and mark the socket changed when it differs; nothing without a record.
void RackSetSlotGain(tKPXCard& Card, int32_t Socket, float Value);
void RackSetSlotSwitch1(tKPXCard& Card, int32_t Socket, uint8_t Value);
void RackSetSlotSwitch2(tKPXCard& Card, int32_t Socket, uint8_t Value);

// The card message: the length byte, the payload (code and data, at most 253 bytes) and the
// 8-bit sum of both, to the card's messenger.
void RackSendMessage(tKPXCard& Card, std::span<const uint8_t> Payload);
// The socket's type, gain and switches to a Dante card (code 65), then the socket counts as
// sent; nothing for a socket without a record.
void RackSendDanteSlot(tKPXCard& Card, int32_t Socket);

} // namespace zx
