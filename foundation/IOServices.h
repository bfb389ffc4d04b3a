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
#include <vector>

namespace zx {

struct tRackRec;

// ---- I/O devices: the network devices that carry the sockets of some racks ----

inline constexpr int32_t IODeviceSocketCount = 64;

class tIODevice {
public:
    tIODevice(uint8_t aPortClass, uint8_t aPortIndex) : PortClass(aPortClass), PortIndex(aPortIndex) {}

    uint8_t PortClass;
    uint8_t PortIndex;
    // Socket type of each input and output; 0 = no socket.
    std::array<uint8_t, IODeviceSocketCount> InputTypes{};
    std::array<uint8_t, IODeviceSocketCount> OutputTypes{};

    // 0 outside 0..63.
    uint8_t GetInputSocketType(int32_t n) const;
    uint8_t GetOutputSocketType(int32_t n) const;
    // True when no socket type is set in First..Last (clipped to 0..63).
    bool InputsEmpty(int32_t First, int32_t Last) const;
    bool OutputsEmpty(int32_t First, int32_t Last) const;
};

class tIODeviceList {
public:
    tIODevice* Add(uint8_t PortClass, uint8_t PortIndex);
    // Null when no device is on that port.
    tIODevice* IODeviceOnPort(uint8_t PortClass, uint8_t PortIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // The device at Index (0..Count() - 1), in the order added.
    const tIODevice* Items(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<tIODevice>> FItems;
};

// The voltage bytes of the last status of each rack port.
class tRackVoltages {
public:
    void UpdateVoltages(uint8_t PortClass, uint8_t PortIndex, std::span<const uint8_t> Voltages);
    // Empty when the port has reported none.
    std::vector<uint8_t> Voltages(uint8_t PortClass, uint8_t PortIndex) const;

private:
    std::map<uint16_t, std::vector<uint8_t>> FPorts;
};

// ---- Optocore loops ----

inline constexpr int32_t OptocoreLoopDevices = 24;

// Loop (0 or 1) and device index of an Optocore device port code.
inline int32_t OptocoreIDLoop(int32_t ID) { return ID >= 192 ? 1 : 0; }
inline int32_t OptocoreIDIndex(int32_t ID) { return ID >= 192 ? ID - 192 : ID - 128; }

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

    // The console's own Optocore device ID on loops 1 and 2.
    std::array<uint8_t, 2> OptocoreOwnID{};
    // Per loop the devices marked present in pairs (bit = device ID).
    std::array<uint32_t, 2> OptocorePairSet{};
    // Status flag byte of each loop device (bit 0 seen; 0x11 under mask 0x15 connected).
    std::array<std::array<uint8_t, OptocoreLoopDevices>, 2> OptocoreDeviceFlags{};
    // Per loop a set bit makes the device's rack count as absent.
    std::array<uint32_t, 2> OptocoreAbsentDevices{};

    // The I/O devices are the session state's.
    std::unique_ptr<tRackVoltages> RackVoltages;
};

tIOServices& IOServices();
// Back to the start-up values (used by tests).
void ResetIOServices();

// Sets AudioMaster; a change arms the over hold-off.
void SetAudioMaster(bool Value);

// The device on a port; null when there is none or no list exists.
tIODevice* IODeviceOnPort(uint8_t PortClass, uint8_t PortIndex);
// Clears the I/O device list, creating it when missing.
void ClearIODeviceList();

// Link value of a port code.
uint8_t PortLinkValue(int32_t PortCode);
// Status flags of the Optocore device a port code names (128..191 loop 1, 192.. loop 2);
// 0 for any other code or a device index outside the loop.
uint8_t OptocoreDeviceFlags(int32_t PortCode);
// The console's own device ID on a loop (0 or 1), bit 0 cleared when its partner device is
// marked present in the loop's pair set.
uint8_t OptocoreEngineBaseID(int32_t Loop);

// Whether the KPX card in slot 0 or 1 accepts a rack of that kind.
bool RackCardAccepts(int32_t Slot, uint8_t Kind);
// Whether card slot 1..16 exists on the device with that code.
bool SocketTypeAllowed(int32_t Slot, uint8_t Code);
bool RackSocketAvailable(const tRackRec& Rack, int32_t Slot, uint8_t Code);
// The socket type of the slots of a device that a TealCrate rack reports.
uint8_t RackTypeToSocketType(uint8_t Code);

} // namespace zx
