#include "foundation/IOServices.h"

#include <algorithm>

#include "foundation/ConsoleMap.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

bool RangeEmpty(const std::array<uint8_t, IODeviceSocketCount>& Types, int32_t First, int32_t Last) {
    First = std::max(First, 0);
    Last = std::min(Last, IODeviceSocketCount - 1);
    for (int32_t i = First; i <= Last; ++i)
        if (Types[static_cast<size_t>(i)] != 0) return false;
    return true;
}

uint8_t TypeAt(const std::array<uint8_t, IODeviceSocketCount>& Types, int32_t n) {
    return n >= 0 && n < IODeviceSocketCount ? Types[static_cast<size_t>(n)] : 0;
}

} // namespace

// ---- I/O devices ----

uint8_t tIODevice::GetInputSocketType(int32_t n) const { return TypeAt(InputTypes, n); }
uint8_t tIODevice::GetOutputSocketType(int32_t n) const { return TypeAt(OutputTypes, n); }
bool tIODevice::InputsEmpty(int32_t First, int32_t Last) const { return RangeEmpty(InputTypes, First, Last); }
bool tIODevice::OutputsEmpty(int32_t First, int32_t Last) const { return RangeEmpty(OutputTypes, First, Last); }

tIODevice* tIODeviceList::Add(uint8_t PortClass, uint8_t PortIndex) {
    FItems.push_back(std::make_unique<tIODevice>(PortClass, PortIndex));
    return FItems.back().get();
}

tIODevice* tIODeviceList::IODeviceOnPort(uint8_t PortClass, uint8_t PortIndex) const {
    for (const auto& d : FItems)
        if (d->PortClass == PortClass && d->PortIndex == PortIndex) return d.get();
    return nullptr;
}

void tRackVoltages::UpdateVoltages(uint8_t PortClass, uint8_t PortIndex, std::span<const uint8_t> Voltages) {
    FPorts[static_cast<uint16_t>(PortClass * 256 + PortIndex)].assign(Voltages.begin(), Voltages.end());
}

std::vector<uint8_t> tRackVoltages::Voltages(uint8_t PortClass, uint8_t PortIndex) const {
    auto it = FPorts.find(static_cast<uint16_t>(PortClass * 256 + PortIndex));
    return it == FPorts.end() ? std::vector<uint8_t>{} : it->second;
}

// ---- State ----

tIOServices& IOServices() {
    static tIOServices s;
    return s;
}

void ResetIOServices() {
    IOServices() = tIOServices{};
}

void SetAudioMaster(bool Value) {
    tIOServices& s = IOServices();
    if (s.AudioMaster != Value) s.OverHoldOff = 50;
    s.AudioMaster = Value;
}

tIODevice* IODeviceOnPort(uint8_t PortClass, uint8_t PortIndex) {
    const auto& list = Session().IODevices;
    return list ? list->IODeviceOnPort(PortClass, PortIndex) : nullptr;
}

void ClearIODeviceList() {
    auto& list = Session().IODevices;
    if (list) list->Clear();
    else list = std::make_unique<tIODeviceList>();
}

uint8_t PortLinkValue(int32_t PortCode) {
    return PortCode >= 0 && PortCode < 256 ? IOServices().PortLinkValues[static_cast<size_t>(PortCode)] : 0;
}

uint8_t OptocoreDeviceFlags(int32_t PortCode) {
    if (PortCode < 128 || PortCode > 255) return 0;
    const int32_t loop = OptocoreIDLoop(PortCode);
    const int32_t index = OptocoreIDIndex(PortCode);
    if (index < 0 || index >= OptocoreLoopDevices) return 0;
    return IOServices().OptocoreDeviceFlags[static_cast<size_t>(loop)][static_cast<size_t>(index)];
}

uint8_t OptocoreEngineBaseID(int32_t Loop) {
    if (Loop < 0 || Loop > 1) return 0;
    const tIOServices& s = IOServices();
    uint8_t id = s.OptocoreOwnID[static_cast<size_t>(Loop)];
    const uint32_t partner = id ^ 1u;
    if (partner < 32 && (s.OptocorePairSet[static_cast<size_t>(Loop)] >> partner) & 1u) id &= 0xFE;
    return id;
}

bool RackCardAccepts(int32_t Slot, uint8_t Kind) {
    if (Slot != 0 && Slot != 1) return false;
    const uint8_t c = IOServices().KPXCardCode[static_cast<size_t>(Slot)];
    if (c == 0) return false;
    if (Kind == c + 20) return true;
    if ((c == 20 || c == 24) &&
        ((Kind >= 1 && Kind <= 9) || Kind == 11 || Kind == 20 || Kind == 25 || Kind == 26 || Kind == 33))
        return true;
    if (c == 31 && (Kind == 51 || Kind == 79)) return true;
    if (c == 38 && Kind == 15) return true;
    return false;
}

bool SocketTypeAllowed(int32_t Slot, uint8_t Code) {
    if (Slot == 8 || Slot == 16) {
        switch (Code) {
        case 20: case 24: case 25: case 27: case 28: case 31: case 33: case 36: case 37: break;
        default: return false;
        }
    }
    auto in = [Slot](int32_t a, int32_t b) { return Slot >= a && Slot <= b; };
    switch (Code) {
    case 21: return Slot <= 2;
    case 22:
    case 26: return in(9, 10);
    case 23: return in(1, 2) || in(9, 10);
    case 25: return true;
    case 27:
        if (ConsoleMapGlobals().ConsoleRec.SampleFrequency < 96000) return true;
        return in(1, 4) || in(9, 12);
    case 30: return Slot == 1;
    case 32: return in(1, 4) || in(9, 12);
    case 34: return in(9, 13);
    case 36: return in(1, 5) || in(9, 16);
    default: return true;
    }
}

bool RackSocketAvailable(const tRackRec& Rack, int32_t Slot, uint8_t Code) {
    if (!SocketTypeAllowed(Slot, Code) && Rack.Kind != 51) return false;
    if (Rack.PortCode < 128 || Rack.PortCode > 241) return true;
    int32_t count;
    int32_t n = Slot;
    const bool outputs = Slot > 8;
    if (outputs) n -= 8;
    if (Rack.Kind == 9 && (Code == 20 || Code == 24)) count = Rack.StatusWord(outputs ? 120 : 118);
    else count = Rack.StatusWord(outputs ? 116 : 114);
    if (Rack.Kind == 9 && count > 64) count -= 64;
    return count / 8 >= n;
}

uint8_t RackTypeToSocketType(uint8_t Code) {
    switch (Code) {
    case 20: case 24: case 28: return 33;
    case 21: return 21;
    case 22: return 1;
    case 23: return 7;
    case 25: return 28;
    case 26: return 8;
    case 27: return 12;
    case 29: return 34;
    case 30: return 22;
    case 31: return 51;
    default: return Code >= 32 && Code <= 37 ? static_cast<uint8_t>(Code + 20) : 0;
    }
}

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("IOServices", &ResetIOServices);

} // namespace zx
