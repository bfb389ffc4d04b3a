#include "foundation/Globals_Ports.h"
#pragma once
// What the socket map and the console's rack operations use of the I/O screens and of the
// rack, I/O device and Optocore links: the link state they read, the I/O device list, the
// rack voltages store. The calls into those subsystems go through their interfaces
// (UpwardCalls.h): the converter runs without racks, so they are unregistered there.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/PXLists.h"

namespace zx {

struct tRackRec;

// ---- I/O devices: the devices on the engine's ports that carry the sockets of some racks ----

// The socket count of a device added by port alone (Add(PortType, PortNumber)).
inline constexpr int32_t IODeviceSocketCount = 64;

// One control value for a device (8 bytes; also the data of a device control message).
struct tIODeviceControlRec {
    static constexpr size_t Size = 8;
    uint8_t MessageType = 0;     // message: 0 from the console, 1 acknowledgement; queue: 128 pending
    uint8_t ParameterID = 0;
    uint16_t SocketNumber = 0;
    int32_t IntValue = 0;        // or the same four bytes as a single
    float FloatValue() const;
    void SetFloatValue(float Value);
    std::array<uint8_t, Size> ToBytes() const;
    static tIODeviceControlRec FromBytes(std::span<const uint8_t, Size> b);
    friend bool operator==(const tIODeviceControlRec&, const tIODeviceControlRec&) = default;
};

// The latest value of each (socket, parameter) still to be sent to a device, taken one at a
// time in round-robin order. Kept in the order socket, then parameter.
class tIODeviceControlQueue {
public:
    int32_t ServiceIndex = 0;

    // Replaces the value of the pair's entry (or adds one) and marks it pending.
    void QueueControlMessage(const tIODeviceControlRec& aControlMessage);
    // The next pending entry, marked taken; null when none lies at or after ServiceIndex.
    tIODeviceControlRec* GetNextQueuedMessage();
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    const tIODeviceControlRec& Items(int32_t Index) const { return *FItems.at(static_cast<size_t>(Index)); }
    void Delete(int32_t Index);

private:
    std::vector<std::unique_ptr<tIODeviceControlRec>> FItems;
};

// The stored part of a device (12 bytes).
struct tIODeviceDataRec {
    static constexpr size_t Size = 12;
    int32_t InputCount = 0;
    int32_t OutputCount = 0;
    uint8_t DeviceType = 0;
    uint8_t filler = 0;          // 0 in devices made here; a loaded value is kept
    uint8_t PortNumber = 0;
    uint8_t PortType = 0;
    // PortType * 256 + PortNumber: the list's sort key.
    uint16_t PortKey() const { return static_cast<uint16_t>(PortType * 256 + PortNumber); }
    std::array<uint8_t, Size> ToBytes() const;
    static tIODeviceDataRec FromBytes(std::span<const uint8_t, Size> b);
};

class tPXStream;

class tIODevice {
public:
    // A device with no sockets on port 0/0, off line; device types 10 and 51 get a control queue.
    explicit tIODevice(uint8_t aDeviceType);
    // A device of IODeviceSocketCount inputs and outputs on the port.
    tIODevice(uint8_t aPortType, uint8_t aPortNumber);
    // One stored device (after its object ID); no queue, AYTCounter 0. Counts that the data
    // left in the stream cannot hold raise the damaged-file error.
    explicit tIODevice(tPXStream& S);
    void Store(tPXStream& S) const;

    tIODeviceDataRec fData;
    int32_t DeviceVersion = 0;   // 0 = unknown
    bool OnLine = false;
    int32_t AYTCounter = 0;
    // Socket type of each input and output socket; 0 = no socket.
    std::vector<uint8_t> InputTypes;
    std::vector<uint8_t> OutputTypes;
    std::unique_ptr<tIODeviceControlQueue> OutputQueue;

    uint8_t DeviceType() const { return fData.DeviceType; }
    uint8_t PortType() const { return fData.PortType; }
    uint8_t PortNumber() const { return fData.PortNumber; }
    void SetPort(uint8_t aPortType, uint8_t aPortNumber) {
        fData.PortType = aPortType;
        fData.PortNumber = aPortNumber;
    }
    int32_t InputCount() const { return fData.InputCount; }
    int32_t OutputCount() const { return fData.OutputCount; }
    // New sockets get type 0. Negative counts count as 0.
    void SetInputCount(int32_t Count);
    void SetOutputCount(int32_t Count);

    // The engine port ID of the device's port; 0 when it has none.
    uint8_t EnginePortID() const;
    bool SameAs(const tIODevice& anIODevice) const;
    // True when no socket From..To (clipped to the sockets) has a type; true when From > To.
    bool InputsEmpty(int32_t FromSocket, int32_t ToSocket) const;
    bool OutputsEmpty(int32_t FromSocket, int32_t ToSocket) const;
    // Highest socket above 0 with a type; 0 when none; -1 without sockets.
    int32_t MaxInputSocketUsed() const;
    int32_t MaxOutputSocketUsed() const;
    // 0 outside the sockets.
    uint8_t GetInputSocketType(int32_t SocketNumber) const;
    uint8_t GetOutputSocketType(int32_t SocketNumber) const;
    // Ignored outside the sockets. On an input the generic analogue type 2 keeps the line
    // (21) / microphone (22) choice: 21 stays 21, anything else becomes 22.
    void SetInputSocketType(int32_t SocketNumber, uint8_t SocketType);
    void SetOutputSocketType(int32_t SocketNumber, uint8_t SocketType);
    void SetInputSocketTypes(int32_t SocketNumber, int32_t SocketCount, uint8_t SocketType);
    void SetOutputSocketTypes(int32_t SocketNumber, int32_t SocketCount, uint8_t SocketType);
    void CreateAllSockets(int32_t SocketCount, uint8_t SocketType);
    // Keep-alive: an answer gives five more polls, a device starts with ten.
    void ServiceAYT(bool IsOK);
    // "<port>  <kind>  n inputs, m outputs[. version v]"
    std::string AsString() const;
    std::string DeviceVersionString() const;
    // Eight socket type short names ("%-8s") per line.
    void GetInputTypesAsStrings(std::vector<std::string>& aStringList) const;
    void GetOutputTypesAsStrings(std::vector<std::string>& aStringList) const;
};

// The devices sorted by port (PortKey); owns them. Object ID 252 / items 251.
class tIODeviceList : public tSortedList<tIODevice, uint16_t> {
public:
    tIODeviceList();
    // Reads the count and the devices in stored order (each after its object ID 251).
    explicit tIODeviceList(tPXStream& S);

    using tSortedList<tIODevice, uint16_t>::Add;
    // Adds a device of IODeviceSocketCount inputs and outputs on the port (in key order).
    tIODevice* Add(uint8_t aPortType, uint8_t aPortNumber);

    uint16_t KeyOf(const tIODevice& anItem) const override { return anItem.fData.PortKey(); }
    std::unique_ptr<tIODevice> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tIODevice& Item) const override;
    std::string ClassName() const override { return "tIODeviceList"; }

    // Null outside 0..Count() - 1.
    tIODevice* IODevice(int32_t Index) const;
    // Null when no device is on that port.
    tIODevice* IODeviceOnPort(uint8_t aPortType, uint8_t aPortNumber) const;
    tIODevice* IODeviceOnEnginePort(uint8_t EnginePortID) const;
    // Moves the device on the first port (when any) to the second, in key order.
    void ChangeEnginePort(uint8_t FromEnginePortID, uint8_t ToEnginePortID);
    // Same devices, in the same order (by tIODevice::SameAs).
    bool SameAs(const tIODeviceList& aList) const;
};

inline constexpr uint16_t IODeviceListObjectID = 252;
inline constexpr uint16_t IODeviceObjectID = 251;

// The supply voltages racks and cards report, per device port: two supplies, each at its
// +5, +7, +15 and -15 V rails, in tenths of a volt.
using tRackVoltageArray = std::array<uint8_t, 8>;

struct tRackVoltageRec {
    uint8_t PortType = 0;
    uint8_t PortNumber = 0;
    tRackVoltageArray Voltages{};   // 5 V supply 1, 5 V supply 2, 7 V ..., 15 V ..., -15 V ...
    static constexpr size_t StoredSize = 10;
};

class tRackVoltages {
public:
    // The voltage bytes of a status report (at most eight are kept).
    void UpdateVoltages(uint8_t PortClass, uint8_t PortIndex, std::span<const uint8_t> Voltages);
    // The bytes the port last reported; empty when it has reported none.
    std::vector<uint8_t> Voltages(uint8_t PortClass, uint8_t PortIndex) const;
    // One reading: supply 0 or 1 at the 5, 7, 15 or -15 V rail; nothing for another rail.
    void UpdateVoltage(uint8_t aPortType, uint8_t aPortNumber, int32_t PSU, int8_t NominalVolts, int32_t ActualVolts);
    // The reading in volts; 0 for another supply or rail.
    float GetVoltage(uint8_t aPortType, uint8_t aPortNumber, int32_t PSU, int8_t NominalVolts);
    void ClearVoltages(uint8_t aPortType, uint8_t aPortNumber);
    // The ports in the order they were first mentioned.
    const std::vector<tRackVoltageRec>& VoltageData() const { return FData; }

private:
    // The entry of the port, appended with zero readings when missing.
    size_t Entry(uint8_t aPortType, uint8_t aPortNumber);

    std::vector<tRackVoltageRec> FData;
    // How many bytes each entry's last status report carried.
    std::vector<uint8_t> FReported;
};

// ---- Optocore loops ----

inline constexpr int32_t OptocoreLoopDevices = 24;

// Loop (0 or 1) and device index of an Optocore device port code.
inline int32_t OptocoreIDLoop(int32_t ID) { return ID >= 192 ? 1 : 0; }
inline int32_t OptocoreIDIndex(int32_t ID) { return ID >= 192 ? ID - 192 : ID - 128; }

// One device of a loop, as its signature, port settings and status replies describe it.
struct tOptocoreDeviceRec {
    uint8_t Loop = 0;
    // The index on the loop; under the older protocol the racks' IDs 48..51.
    uint8_t ID = 0;
    // The kind of device, 0 = none.
    uint8_t DeviceCode = 0;
    // Record bytes 3..10: a word, the device's protocol word, two bytes, a word; the words
    // least significant byte first.
    std::array<uint8_t, 8> IdentityBytes{};
    // One per card position: card code in the low byte, socket group variants above.
    std::array<uint16_t, 8> SlotWords{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    // Bit 0 present, 1 present but missing from the status's second map, 2 standby,
    // 3 audio-master side, 4 runs the console application, 5 runs a polling timeslice.
    uint8_t Flags = 0;

    uint16_t ProtocolWord() const { return static_cast<uint16_t>(IdentityBytes[2] | (IdentityBytes[3] << 8)); }
    friend bool operator==(const tOptocoreDeviceRec&, const tOptocoreDeviceRec&) = default;
};

using tOptocoreSetup = std::array<uint8_t, 16>;

// ---- Link state and settings read by the socket map ----

struct tIOServices {
    // Non-zero: the console runs without engine and racks (racks count as present).
    uint8_t OfflineMode = 0;
    // This console drives shared racks.
    bool AudioMaster = false;
    // Holds off signal-over reports; set to 50 when AudioMaster changes.
    uint8_t OverHoldOff = 0;
    // Rack kind of the plug-in rack and of the transform.engine interface.
    uint8_t PluginRackKind = 28;
    uint8_t TransformRackKind = 14;
    // The sync/port mode; 2 reports port code 15 as the transform.engine port.
    uint8_t SyncSourceSetting = 0;
    // The network-card setting that racks of kinds 51 and 79 report as their port flag.
    bool NetworkCardSetting = false;
    // Link value of each port code (0 = no link).
    std::array<uint8_t, 256> PortLinkValues{};
    // KPX card in internal slot 0 and 1: its card code, 0 = no card.
    std::array<uint8_t, 2> KPXCardCode{};
    // Listening to copied audio (Audio I/O command 2000/12): an input socket whose copy-to
    // route is set listens to its copy.
    bool CopyAudioListen = false;

    // The console has an Optocore loop (a hardware flag; the converter has none).
    bool OptocoreLoop = false;
    // The console's own Optocore device index on loops 1 and 2 (255 = none).
    std::array<uint8_t, 2> OptocoreOwnID{};
    // The system setup the console sends to each loop's devices: byte 0 loop speed, 1 rate
    // code, 2 and 3 a presence bit per device pair (byte 3 pairs 0..7, byte 2 pairs 8..15),
    // 5 the loop's first status has been handled, 8 = 63 × (speed + 1), 15 the speed.
    std::array<tOptocoreSetup, 2> OptocoreSystemSetup{};
    // The device table of both loops, by loop and index.
    std::array<std::array<tOptocoreDeviceRec, OptocoreLoopDevices>, 2> OptocoreDevices{};
    // Per loop, devices whose configuration mismatch was reported or whose rack changed: a
    // set bit makes the device's rack count as absent.
    std::array<uint32_t, 2> OptocoreChangedDevices{};
    // An input card's output engine changed: the loops' inputs need a remap.
    bool OptocoreInputsRemapRequired = false;
    // Loops 1 and 2 need a remap, as their engines report it.
    std::array<bool, 2> OptocoreLoopRemapRequired{};
    // The engines allocate the Optocore outputs: an inputs remap is a remap of the loops.
    bool OptocoreOutputAllocation = false;
    // The Optocore loops the console works on.
    bool OptocoreUsesLoop1 = true;
    bool OptocoreUsesLoop2 = false;
    // What engine port 15 integrates: 1 Waves, 2 Fourier Interface, 0 nothing.
    uint8_t IntegrationMode = 0;
    // The socket count of a Waves, Fourier Interface or local Dante port.
    uint8_t IntegrationSocketCount = 64;

    // The I/O devices are the session state's.
    std::unique_ptr<tRackVoltages> RackVoltages;
};

tIOServices& IOServices();
// Back to the start-up values (used by tests).
void ResetIOServices();

// Sets AudioMaster; a change arms the over hold-off.
void SetAudioMaster(bool Value);

// The device on a port; null when there is none or no list exists.
tIODevice* IODeviceOnPort(uint8_t aPortType, uint8_t aPortNumber);
// Clears the I/O device list, creating it when missing.
void ClearIODeviceList();

// Link value of a port code.
uint8_t PortLinkValue(int32_t PortCode);
// The device table and system setups at program start: each record knows its loop and
// index, slot words 0xFFFF; setups at 1 Gb/s with computer pairs 0..4 present.
void OptocoreInitDevices();
// Status flags of the Optocore device a port code names (128..191 loop 1, 192.. loop 2);
// 0 for any other code or a device index outside the loop.
uint8_t OptocoreDeviceFlags(int32_t PortCode);
// The pair bit of the device in the loop's system setup; false above index 31.
bool OptocoreDevicePresent(int32_t Loop, int32_t Index);
// The own index of loop 0 (the console's pair uses it on both loops), bit 0 cleared when
// its pair is present on the loop.
uint8_t OptocoreEngineBaseID(int32_t Loop);

// Whether the KPX card in slot 0 or 1 accepts a rack of that kind.
bool RackCardAccepts(int32_t Slot, uint8_t Kind);
// Whether card slot 1..16 exists on the device with that code.
bool SocketTypeAllowed(int32_t Slot, uint8_t Code);
bool RackSocketAvailable(const tRackRec& Rack, int32_t Slot, uint8_t Code);
// The socket type of the slots of a device that a TealCrate rack reports.
uint8_t RackTypeToSocketType(uint8_t Code);

// ---- KPX box messages ----
// Three bytes to the box of a KPX card on a KPX card slot (port codes 32 and 33), through
// the I/O devices' interface; nothing for a rack of another port or kind.

// Kind 50 (KPX Mic): "<", socket, Round(gain × 2 + 40) limited to 0..160.
void KPXSendInputGain(int32_t nRack, int32_t Socket, float GaindB);
// Kind 50: "=", socket, value.
void KPXSendInputSwitch(int32_t nRack, int32_t Socket, int32_t Value);
// Kind 43 (KPX AES): "-", socket div 2, value.
void KPXSendInputSocketSetting(int32_t nRack, int32_t Socket, int32_t Value);
// Kind 53 (KPX AMM): "F", socket, Round(level + 150) limited to 0..170.
void KPXSendAMMInputLevel(int32_t nRack, int32_t Socket, float LeveldB);
// Kind 53: "G", socket, value.
void KPXSendAMMInputSetting(int32_t nRack, int32_t Socket, int32_t Value);
// Kind 53: "K", socket, Round(level + 150) limited to 0..160.
void KPXSendAMMMasterLevel(int32_t nRack, int32_t Socket, float LeveldB);

} // namespace zx
