#pragma once
// The cards in the console's two KPX card slots (engine ports 32 and 33) as the device
// managers use them: the card's type, its messenger, and the Dante cards' table of 64 socket
// records with the card message that sends one of them.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/Globals_ControlIDs.h"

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
    // Drops whatever waits in the transmit and receive queues.
    virtual void ClearQueues() {}
    // Shows or hides the link's message window.
    virtual void ShowWindow(bool /*Show*/) {}
};

struct tKPXSlotTable {
    std::array<KPXSlotRec, KPXSlotSockets> Slots{};
    std::string CardName;
};

inline constexpr size_t KPXCardNameLength = 10;
inline constexpr size_t KPXReadingsSize = 40;
inline constexpr size_t KPXBlockSize = 126;

// What a KLANG processor behind the card has reported about itself.
struct tKlangInfo {
    std::string DeviceName;
    std::string SerialNumber;
    std::array<uint8_t, 3> Version{};   // major, minor, build
    uint16_t SendPort = 0;
    uint16_t ReceivePort = 0;
    // Leading byte, fixed address, mask and gateway (network byte order), DHCP usage.
    std::array<uint8_t, 14> Network{};
    std::array<uint8_t, 4> DynamicAddress{};
    std::array<uint8_t, 4> DynamicMask{};
    std::array<uint8_t, 4> DynamicGateway{};
};

// KLANG information items.
enum : uint8_t {
    kiEverything = 0,
    kiDHCPUsage = 96,
    kiSerialNumber = 97,
    kiDeviceName = 98,
    kiVersion = 99,
    kiWriteLog = 100,
    kiControlPorts = 101,
};

struct tKPXCard {
    uint8_t PortIndex = 0;   // engine port 32 + PortIndex
    uint8_t CardType = 0;    // 0 = no card
    uint8_t Status = 0;
    uint8_t Status2 = 0;
    std::string CardName;    // at most 10 characters
    // Degrees, as the card reports it; nothing fills it yet.
    uint8_t Temperature = 0;
    uint32_t StatusWord = 0;
    std::array<uint32_t, 8> SampleRates{};
    uint8_t RateIndex = 0;
    bool SyncMaster = false;  // this card is the console's sync source
    // The MADI connection: stream kind and flag, two connection modes, the connected rack's kind.
    uint8_t StreamKind = 0;
    uint8_t StreamFlag = 0;
    std::array<uint8_t, 2> ConnectionMode{};
    uint8_t ConnectedKind = 0;
    uint8_t ReadingsValid = 0;
    std::array<uint8_t, KPXReadingsSize> Readings{};   // supply voltages and temperatures
    std::unique_ptr<std::array<uint8_t, KPXBlockSize>> Block;
    uint8_t AVBRateSetting = 0;
    uint8_t AVBModeSetting = 0;
    // The Dante device behind the card runs in Skylane mode (a Transform Engine owns its
    // sockets).
    bool SkylaneMode = false;
    // The card's sample rate converter: converting, in fault, switched on.
    bool SRCConverting = false;
    bool SRCFault = false;
    bool SRCOn = false;
    uint32_t DeviceSampleRate = 0;   // of the device behind the card, Hz
    tKPXCardMessenger* Messenger = nullptr;   // not owned
    uint8_t NeedsRefresh = 0;
    std::string VersionText;
    int32_t RackIndex = -1;   // the card's rack, 1..49, or -1
    uint8_t SyncType = 0;     // the last sync mode set
    std::unique_ptr<tKPXSlotTable> SlotTable;   // made on first use
    std::function<void(int32_t RackIndex)> OnStatusChanged;
    std::function<void(int32_t Value, const std::array<uint8_t, KPXReadingsSize>& Readings)> OnNotify;
    std::function<void(int32_t RackIndex, int32_t, int32_t)> OnDataCleared;
    // Null until a KLANG processor has answered.
    std::unique_ptr<tKlangInfo> Klang;
    // A KLANG item arrived for the rack (Code: the acknowledgement of a written log).
    std::function<void(int32_t RackIndex, uint8_t Item, int32_t Code)> OnKlangItem;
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

// ---- Rack control frames and card messages ----

struct tKPXState {
    // Every card message is logged.
    bool LogKPXMessages = false;
    // Card rates are not published.
    bool HoldSampleRates = false;
    // The console's sample frequency, for the MADI multiplexing of sync mode 1.
    uint32_t ConsoleSampleFrequency = 48000;
    // A Dante configuration request is preceded by the network request.
    uint8_t DanteNetworkEnabled = 0;
    // The sample rate per engine port ID, as the cards publish it.
    std::array<uint32_t, 256> PortSampleRates{};
};
tKPXState& KPXState();

inline constexpr size_t RackFrameMaxData = 240;
inline constexpr uint8_t KPXCorvexControl = 31;

// The frame ID of an engine message for a KPX card; 0 for a type that has none.
uint16_t RackMessageID(const tEngineHeader& Header);
// The 16-bit sum of the frame's first Count words.
uint16_t RackFrameChecksum(std::span<const uint16_t> Words);
// ID, count (data words + 2), the data words (an odd last byte is not carried) and the
// checksum; false (no frame) for ID 0 or more than 240 data bytes.
bool BuildRackFrame(uint16_t ID, std::span<const uint8_t> Data, std::vector<uint16_t>& Words);
// The frame of the header's message as little-endian bytes; empty when there is none.
std::vector<uint8_t> BuildRackFrameString(const tEngineHeader& Header, std::span<const uint8_t> Data);
// The 8-bit sum of the bytes.
uint8_t RackMessageChecksum(std::span<const uint8_t> Bytes);
// The name of a card message code; another code as its number and "?".
std::string RackMessageName(uint8_t Code);
// "<prefix> KPX <slot + 1>: <code name> <data bytes>" to the global message procedure.
void RackLogMessage(const tKPXCard& Card, const std::string& Prefix, std::span<const uint8_t> Payload);
// An engine message for engine port 32 or 33: a sync mode (type 2843) or a control frame
// carried as card message 31.
void RackSendEngineMessage(const tEngineHeader& Header, std::span<const uint8_t> Data);

void RackSendStatusRequest(tKPXCard& Card);
void RackSetSyncMaster(tKPXCard& Card, bool Flag);
void RackSetSyncSource(uint8_t SyncPortID);
void RackSendMADIMode(tKPXCard& Card, uint8_t Type);
void RackSendInputSRC(tKPXCard& Card, bool Flag);
void RackSendMADISMUX(tKPXCard& Card, bool Flag);
void RackSetSyncMode(tKPXCard& Card, uint8_t Type);

// The rack (1..49) in use on an engine port; -1 when none.
int32_t FindRackOfPort(uint8_t Port);
// Another rack in use on the same port as Rack; -1 when none.
int32_t FindPairedRack(int32_t Rack);

// Links the card to the rack on its port and asks it to reset to its defaults.
void RackAttach(tKPXCard& Card);
// The KLANG address, serial number, name, version and external control port requests.
void RackSendInitMessages(tKPXCard& Card);
void RackSendName(tKPXCard& Card, uint8_t Index, std::span<const uint8_t, 14> Bytes);
void RackSendText(tKPXCard& Card, const std::string& Text);
// Two 16-bit values, most significant byte first.
void RackSendWordPair(tKPXCard& Card, uint16_t A, uint16_t B);
// The AVB sample rate and network mode; each is followed by a status request.
void RackSetQ(tKPXCard& Card, uint8_t Value);
void RackSetR(tKPXCard& Card, uint8_t Value);
void RackSendDanteConfig(tKPXCard& Card);

// A message from the card (length byte, code, data, checksum) as the card messenger hands it
// on. The KLANG replies fill the card's tKlangInfo (made by the first) and tell OnKlangItem;
// a reply shorter than its item's data is dropped whole. Each reply is the item's code and its
// data in the order tKlangInfo holds them, 16-bit numbers most significant byte first as the
// console's own KLANG messages carry them: 96 the 14-byte network block and the dynamic
// address, mask and gateway (26 bytes); 97 the serial number and 98 the device name (text up
// to a zero byte or the end); 99 major, minor, build; 100 the write-log acknowledgement code;
// 101 the send and receive ports. Other codes are not read here.
void RackReceiveMessage(tKPXCard& Card, std::span<const uint8_t> Message);

void RackUpdateStatus(tKPXCard& Card, uint8_t CardType, uint8_t Status, uint32_t StatusWord,
                      const std::string& Name, uint8_t Status2);
void RackSendDefaults(tKPXCard& Card);
void RackClearReadings(tKPXCard& Card);
void RackClearBlock(tKPXCard& Card);
void RackClearDanteData(tKPXCard& Card);
void RackResetLink(tKPXCard& Card);
// Shows or hides the message window of the card's messenger; nothing without one.
void RackShowMessenger(tKPXCard& Card, bool Show);
void RackPublishSampleRate(tKPXCard& Card);
void RackNotify(tKPXCard& Card, int32_t Value);
bool RackIsAlive(const tKPXCard& Card);
// The rack kind the card's sockets stand for; a MADI card's from its connection.
uint8_t RackCardSocketType(const tKPXCard& Card);
// The card name stored after the socket records (the table is made when missing).
std::string RackSlotName(tKPXCard& Card);

} // namespace zx
