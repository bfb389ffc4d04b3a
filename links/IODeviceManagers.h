#pragma once
// The I/O device manager: devices made with the default sockets of their kind for the
// session and discovered lists, the discovery and control messages exchanged with devices
// through the engine's ports, and the on-line bits of the rack table.
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "links/IODevices.h"
#include "links/KPXCards.h"

namespace zx {

inline constexpr uint8_t DiscoveryMessage = 13;
inline constexpr uint8_t ControlMessage = 14;

struct tIODeviceManager {
    // Every port message sent or received goes to the message procedure.
    bool LogMessages = false;
    // The socket count of the plug-in rack devices (kinds 14 and 28).
    int32_t WavesChannelCount = 64;
};
tIODeviceManager& IODeviceManager();

// A device of the kind on the port, in key order, with the kind's default sockets.
tIODevice* CreateIODevice(tIODeviceList& List, uint8_t DeviceType, uint8_t PortNumber, uint8_t PortType);
// The session device of rack 1..49 (its kind and port bytes); null for another index.
tIODevice* RackIODevice(int32_t RackIndex);
void RemoveIODevice(tIODeviceList& List, uint8_t PortType, uint8_t PortNumber);
// The discovered device on the port, made anew when missing or of another kind.
tIODevice* DiscoveredIODevice(uint8_t EnginePortID, uint8_t DeviceType);
// The rack on the device's port follows its on-line state.
void SetRackDeviceOnline(const tIODevice& Device, bool OnLine);
void UpdateIODeviceOnline(uint8_t PortType, uint8_t PortNumber);
bool IODeviceMatchesSession(uint8_t PortType, uint8_t PortNumber);

// At most 255 bytes.
void SendPortMessage(uint8_t EnginePortID, uint8_t MessageType, std::span<const uint8_t> Data);
void ReceivePortMessage(uint8_t EnginePortID, uint8_t MessageType, std::span<const uint8_t> Data);
void SendDiscoveryReply(uint8_t EnginePortID, uint8_t Answer);
// A control value for a socket of the discovered device on the port (queued when the device
// has a queue); nothing unless the device is on line. Parameter 134 goes as the single's
// bits, 144 as 1 - round(Value), others as round(Value).
void SendDeviceControl(uint8_t PortType, uint8_t PortNumber, float Value, uint16_t SocketNumber, uint8_t ParameterID);
// The KPX card slots (port type 5) by their Dante socket table, every other port as above.
void SendIODeviceControl(uint8_t PortType, uint8_t PortNumber, float Value, uint16_t SocketNumber, uint8_t ParameterID);

// One service tick of the control queues, called by the engine link's service: each on-line
// discovered device with a queue sends its next pending record (the KPX slots through their
// Dante socket table, other ports as a control message).
void ServiceIODeviceQueues();

// ---- Dante cards in the KPX slots (port type 5, numbers 0 and 1) ----
// Parameters 131, 134 and 137 go into the socket's record of the card in the slot, then the
// socket's record goes to the card (queued when the slot's discovered device has a queue);
// only when both device lists hold a device on the slot and the discovered one is of kind 51
// or 79.
void SendKPXDeviceControl(uint8_t PortNumber, uint8_t ParameterID, float Value, uint16_t SocketNumber);
// A parameter-140 record sends its socket's record to a Dante card (card types 31 and 38).
void SendKPXSlotControl(uint8_t PortNumber, const tIODeviceControlRec& Record);
// A socket's type and values, reported by the card (FromDevice) or chosen on the console,
// against the slot's record: the console's socket controllers take the values where the
// session's device agrees on the socket type.
void SetIODeviceSocketType(uint8_t PortNumber, uint16_t SocketNumber, const KPXSlotRec& Record, bool NewType,
                           bool FromDevice);
// The record's gain and switches reported to the socket controllers as though the engine had
// reported them (parameters 134, 137, 131).
void ReportKPXSlotControls(const KPXSlotRec& Slot, uint8_t PortNumber, uint16_t SocketNumber);
void SendKPXSocketTallies(uint8_t PortNumber, uint16_t SocketNumber);
// Gain and switches; not the socket type nor the changed mark.
void CopySlotValues(KPXSlotRec& Destination, const KPXSlotRec& Source);
void SetDiscoveredKPXSocketType(uint8_t PortNumber, uint16_t SocketNumber, uint8_t SocketType);

} // namespace zx
