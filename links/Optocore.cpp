/*
 * Builds, checks and routes the frames exchanged with the devices of the two fibre loops. Outgoing
 * commands go through one send routine, which sets the loop byte and the checksum. Incoming frames
 * pass the length, checksum, type and loop checks in that order before a copy goes to the handler
 * for its type. The remaining functions turn loop and index into engine IDs, device records and
 * racks, and answer presence questions from the device table in the I/O services.
 */
#include "links/Optocore.h"

#include <algorithm>

#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Models.h"
#include "foundation/LogFile.h"
#include "foundation/RTControls.h"
#include "foundation/SocketMap.h"
#include "links/EngineMessages.h"
#include "links/KPXCards.h"
#include "links/OptocoreLoop.h"
#include "links/OptocoreMaps.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Both lengths are values of L, the index of the checksum byte, so a row with 4 stands for a frame
// of 5 bytes. OptocoreReplyLength returns -1 for a type of any length and also for a type with no
// row.
struct tTypeRow {
    uint8_t Type;
    const char* Name;
    int16_t Sent;
    int16_t Received;   // -1: any length (or none)
};

// Types 32 and 33 share a name; 240 is received with L = 13 or 15.
constexpr tTypeRow TypeRows[] = {
    {0, "Dev ID ", 8, 4},     {1, "Clk Src", 5, 4},    {2, "DevMode", 5, 4},    {3, "Act/SBy", 5, 4},
    {16, "Ana Set", 7, -1},   {17, "AnaGain", 7, 7},   {18, "AnaPhan", 7, 7},   {32, "AOutMap", 8, 7},
    {33, "AOutMap", 8, 7},    {36, "AInDist", 6, 4},   {96, "Sys Set", 20, 4},  {100, "AInpMap", 28, 4},
    {128, "Dev ID ", 4, 5},   {129, "Clk Src", 4, 5},  {130, "DevMode", 4, 5},  {133, "PortSet", 4, 20},
    {144, "Ana Set", 7, -1},  {160, "AOutMap", 7, -1}, {161, "AOutMap", 7, 8},  {164, "AInDist", 4, 6},
    {224, "Sys Set", 4, 20},  {228, "AInpMap", 4, 28}, {240, "Dev Sig", 4, 13}, {241, "Status ", 4, 10},
    {242, "Status ", 4, 8},
};

const tTypeRow* TypeRow(uint8_t Type) {
    for (const auto& r : TypeRows)
        if (r.Type == Type) return &r;
    return nullptr;
}

// Types accepted at any length.
bool AnyLength(uint8_t Type) { return Type == 16 || Type == 144 || Type == 160 || Type == 192; }

tIOServices& IO() { return IOServices(); }

std::string FlagText(bool ViaChat) { return ViaChat ? "1" : "0"; }

bool ErrorsLogged() { return OptocoreState().LogOptocore || EngineMessageState().LogEngineErrors; }

// The variant rule of the AES card positions: 0 input, 5 output.
uint8_t AESSocket(uint8_t Variant) { return Variant == 0 ? 4 : Variant == 5 ? 3 : 0; }

void Dispatch(std::span<uint8_t> m, bool ViaChat) {
    switch (m[1]) {
    case 16: {
        // Another console's analogue settings; the console that holds the polling timeslice
        // passes them on to the device.
        if (!ViaChat || !OptocoreHandleAnalogSettings(m)) return;
        const tOptocoreDeviceRec* dev = OptocoreDevice(m[2], m[3]);
        // Without flag bit 0 on the device nothing is forwarded. Sending writes the checksum anew,
        // which is needed because the loop byte of a relayed frame was replaced after its checksum
        // was verified.
        if (OptocoreLoopState().OptocorePollState == 1 && dev && (dev->Flags & 1)) Optocore_SendMessage(m);
        return;
    }
    case 130: OptocoreHandleDevMode(m); return;
    case 133: OptocoreHandlePortSettings(m); return;
    case 144: OptocoreHandleAnalogSettings(m); return;
    case 160:
    case 161: CheckFibreChannels(m); return;
    case 224: OptocoreHandleSystemSetup(m); return;
    case 228: OptocoreCheckInputMap(m); return;
    case 240:
        OptocoreHandleSignature(m);
        // Relaying just the frames that came straight from the engine keeps two consoles from
        // passing the same signature back and forth. A signature with index 255, the own device,
        // stays here.
        if (!ViaChat && m[3] != OptocoreOwnIndex) OptocoreRelayMessage(m);
        return;
    case 241: OptocoreHandleStatus(m); return;
    case 242: OptocoreHandleOldStatus(m); return;
    default: return;   // acknowledgements of commands, 192
    }
}

} // namespace

tOptocoreState& OptocoreState() {
    static tOptocoreState s;
    return s;
}

void ResetOptocore() { OptocoreState() = tOptocoreState{}; }

uint16_t OptocoreProtocol() { return Globals().OptocoreVersion; }

// ---- Frames ----

uint8_t OptocoreChecksum(std::span<const uint8_t> Message) {
    if (Message.empty()) return 0;
    // Sums L bytes but at least four, and no more than were received. The request {4, 1, 0, 255}
    // adds up to 260, so its checksum is 4.
    const size_t n = std::min<size_t>(std::max<size_t>(Message[0], 4), Message.size());
    uint8_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + Message[i]);
    return sum;
}

std::string OptocoreTypeName(uint8_t Type) {
    const tTypeRow* r = TypeRow(Type);
    return r ? r->Name : "";
}

int32_t OptocoreRequestLength(uint8_t Type) {
    const tTypeRow* r = TypeRow(Type);
    return r ? r->Sent : -1;
}

int32_t OptocoreReplyLength(uint8_t Type) {
    const tTypeRow* r = TypeRow(Type);
    return r ? r->Received : -1;
}

// Changes the caller's buffer: the loop byte may be remapped and the checksum is written at index
// L. The size test asks for L + 1 bytes, so that write stays inside the buffer.
void Optocore_SendMessage(std::span<uint8_t> Message) {
    if (Message.size() < 5 || Message[0] < 4 || Message.size() < static_cast<size_t>(Message[0]) + 1u) {
        WriteLogLine("*** Optocore_SendMessage: message shorter than its length byte");
        return;
    }
    const uint8_t l = Message[0];
    // Under the remap the second loop is addressed as loop 0 on the wire, and
    // OptocoreReceiveMessage turns it back. This has to come before the checksum, which covers
    // byte 2.
    if (EngineMessageState().OptocoreIDRemap && Message[2] == 1) Message[2] = 0;
    if (l > OptocoreMaxLength) WriteLogLine("*** Length Error: Optocore_SendMessage " + std::to_string(l));
    Message[l] = OptocoreChecksum(Message);
    tEngineHeader h;
    InitEngineHeaderAddress(2816, 14, 0, h, 0);
    SendEngineData(h, Message.first(static_cast<size_t>(l) + 1), false);
    const auto& s = OptocoreState();
    if (s.LogOptocore && s.LogOptocoreMessages) OptocoreLogMessage("out", Message);
}

void OptocoreRequest(uint8_t Type, uint8_t Loop, uint8_t Index) {
    uint8_t m[5] = {4, Type, Loop, Index, 0};
    Optocore_SendMessage(m);
}

void OptocoreSendDevMode(uint8_t Loop, uint8_t Index, uint8_t Mode) {
    uint8_t m[6] = {5, 2, Loop, Index, Mode, 0};
    Optocore_SendMessage(m);
}

// The new index travels with its complement, so index 4 goes out as 4 and 251. The last array
// element is room for the checksum at index 8.
void OptocoreSetOwnID(uint8_t Index) {
    for (uint8_t loop : {0, 1}) {
        // 0x55 and 0xAA are the device's own check bytes of the command.
        uint8_t m[9] = {8, 0, loop, OptocoreOwnIndex, Index, static_cast<uint8_t>(Index ^ 255), 0x55, 0xAA, 0};
        Optocore_SendMessage(m);
    }
}

std::string OptocoreMessageLogLine(const std::string& Direction, std::span<const uint8_t> Message) {
    std::string line = "Opt " + Direction.substr(0, 31) + " ";
    if (Message.empty() || Message[0] == 0) return line + "NAK";
    auto b = [&](size_t i) -> unsigned { return i < Message.size() ? Message[i] : 0u; };
    const uint8_t l = Message[0];
    line += FormatText("%.2x  %.2x=%s  ID=%.2x/%.2x  %.2x", b(0), b(1), OptocoreTypeName(static_cast<uint8_t>(b(1))).c_str(),
                       b(2), b(3), b(4));
    for (size_t i = 5; i <= l && i < Message.size(); ++i) line += FormatText(" %.2x", b(i));
    return line;
}

void OptocoreLogMessage(const std::string& Direction, std::span<const uint8_t> Message) {
    SendDebugText(OptocoreMessageLogLine(Direction, Message));
}

// Drops a bad frame at the first check it fails. The order matters: the size test makes it legal
// to read the header and index L, the checksum then confirms the type byte, and the type decides
// which lengths are allowed.
void OptocoreReceiveMessage(uint16_t Source, std::span<const uint8_t> Message, bool ViaChat) {
    const auto& s = OptocoreState();
    // Nothing is read beyond what arrived: the frame must hold its L + 1 bytes, and at least
    // the four header bytes that the checksum of a short frame covers.
    if (Message.empty() || (Message[0] != 0 && Message.size() < std::max<size_t>(Message[0] + 1u, 5))) {
        std::string line = "Optocore message cut (" + FlagText(ViaChat) + "):";
        for (uint8_t b : Message) line += FormatText(" %.2X", b);
        if (ErrorsLogged()) SendDebugText(line);
        WriteLogLine(line);
        return;
    }
    const uint8_t l = Message[0];
    if (s.LogOptocore && s.LogOptocoreMessages) OptocoreLogMessage("in ", Message);
    if (l == 0) {
        SendDebugText("Optocore NAK received (" + FlagText(ViaChat) + ")");
        return;
    }
    if (OptocoreChecksum(Message) != Message[l]) {
        if (ErrorsLogged()) SendDebugText("Optocore checksum error received (" + FlagText(ViaChat) + ")");
        return;
    }
    const uint8_t type = Message[1];
    // Every frame holds its four header bytes, whatever its type.
    const bool valid =
        l >= 4 && (AnyLength(type) || (type == 240 ? (l == 13 || l == 15) : OptocoreReplyLength(type) == l));
    if (!valid) {
        if (ErrorsLogged()) {
            std::string line = "Optocore invalid message received";
            if (ViaChat) line += " via Chat";
            for (size_t i = 0; i <= l; ++i) line += FormatText(" %.2X", Message[i]);
            SendDebugText(line);
        }
        return;
    }
    // A relayed frame skips this test because its loop byte is replaced below with the sender's
    // loop.
    if (Message[2] > 1 && !ViaChat) {
        // Replies come from loop 0 or 1; any other loop byte names no device.
        const std::string line = FormatText("Optocore message for loop %u refused", Message[2]);
        if (ErrorsLogged()) SendDebugText(line);
        WriteLogLine(line);
        return;
    }
    std::vector<uint8_t> m(Message.begin(), Message.begin() + l + 1);
    if (ViaChat) m[2] = static_cast<uint8_t>(OptocoreIDLoop(Source));
    if (EngineMessageState().OptocoreIDRemap && m[2] == 0) {
        // Raising byte 2 by one raises the sum by one as well; 255 wraps to 0, just as the modulo
        // 256 sum does.
        m[2] = 1;
        m[l] = static_cast<uint8_t>(m[l] + 1);
    }
    Dispatch(m, ViaChat);
}

// ---- IDs, devices and racks ----

uint16_t OptocoreDeviceID(uint8_t Loop, uint8_t Index) {
    // Loop 1, index 5 gives 128 + 64 + 5 = 197.
    if (OptocoreProtocol() > OptocoreFirstProtocol) return static_cast<uint16_t>(128 + 64 * Loop + Index);
    // The older numbering leaves a gap after index 3: on loop 0, index 3 is 131 and index 4 is
    // 144. On loop 1 the results start at 256, which no longer fits a port byte.
    return static_cast<uint16_t>(128 * Loop + (Index <= 3 ? 128 : 140) + Index);
}

// Resolves the special values first and bounds the index last, just before the table is read.
// Index 49 becomes 5, and index 30 becomes the own index of the chosen loop. The pointer leads
// into the shared table, so a write through it changes the live record.
tOptocoreDeviceRec* OptocoreDevice(uint8_t Loop, uint8_t Index) {
    auto& io = IO();
    if (Loop == 255) {
        Loop = 0;
        Index = io.OptocoreOwnID[0];
    }
    if (Loop > 1) Loop = 0;
    if (Index >= 48 && Index <= 51) Index = static_cast<uint8_t>(Index - 44);
    else if (Index > 23) Index = io.OptocoreOwnID[Loop];
    if (Index >= OptocoreLoopDevices) return nullptr;   // 255: no own index
    return &io.OptocoreDevices[Loop][Index];
}

tOptocoreDeviceRec* RackOptocoreDevice(int32_t nRack) {
    if (nRack < 0 || nRack >= RackCount) return nullptr;
    const uint8_t port = Rack(nRack).PortCode;
    if (port >= 128 && port <= 151) return &IO().OptocoreDevices[0][port - 128];
    if (port >= 192 && port <= 215) return &IO().OptocoreDevices[1][port - 192];
    return nullptr;
}

// An ID above 255 cannot be the port of a rack, so it is answered with -1 before the cast could
// cut it down to a different port.
int32_t OptocoreDeviceRack(uint8_t Loop, uint8_t Index) {
    const uint16_t id = OptocoreDeviceID(Loop, Index);
    return id <= 255 ? FindRackOfPort(static_cast<uint8_t>(id)) : -1;
}

void MarkRackOptocoreChanged(int32_t nRack) {
    if (OptocoreProtocol() <= OptocoreFirstProtocol || nRack < 0 || nRack >= RackCount) return;
    const uint8_t port = Rack(nRack).PortCode;
    if (port < 128 || port > 241) return;
    const int32_t index = OptocoreIDIndex(port);
    // An index of 32 or more is skipped, as shifting a 32-bit value that far is undefined.
    if (index < 32) IO().OptocoreChangedDevices[static_cast<size_t>(OptocoreIDLoop(port))] |= 1u << index;
}

// The low byte selects the card, bits 8 to 11 the variant of the first socket group and bits 12 to
// 15 that of the second. Word 0x5000 is card 0 with variants 0 and 5, which gives types 4 and 3
// and returns 0x0304. An unlisted card gives 0.
uint16_t OptocoreSlotWordSocketTypes(uint16_t SlotWord, uint8_t DeviceCode) {
    const uint8_t card = SlotWord & 0xFF;
    const uint8_t v1 = (SlotWord >> 8) & 0x0F, v2 = SlotWord >> 12;
    auto pair = [](uint8_t Low, uint8_t High) { return static_cast<uint16_t>(Low | (High << 8)); };
    switch (card) {
    case 0:
    case 3: return pair(AESSocket(v1), AESSocket(v2));
    case 1: {
        const bool family = DeviceCode == 33 || DeviceCode == 35 || DeviceCode == 37 || DeviceCode == 146 ||
                            DeviceCode == 149;
        auto rule = [&](uint8_t v) -> uint8_t { return v == 0 ? (family ? 35 : 24) : v == 5 ? 1 : 0; };
        return pair(rule(v1), rule(v2));
    }
    case 2: {
        auto rule = [](uint8_t v) -> uint8_t { return v == 0 ? 22 : v == 5 ? 1 : 0; };
        return pair(rule(v1), rule(v2));
    }
    case 4: return pair(AESSocket(v1), 22);
    case 5: return pair(AESSocket(v1), 21);
    case 6: return pair(AESSocket(v1), 1);
    case 7:
    case 8: return pair(22, 22);
    case 9: return pair(22, 21);
    case 10: return pair(22, 1);
    case 11: return pair(21, 21);
    case 12: return pair(21, 1);
    case 13: return pair(1, 1);
    case 15: return pair(22, 0);
    case 16: return pair(21, 0);
    case 17: return pair(1, 0);
    default: return 0;
    }
}

uint16_t OptocoreSlotSocketTypes(int32_t nRack, int32_t Slot) {
    const tOptocoreDeviceRec* r = RackOptocoreDevice(nRack);
    if (!r || Slot < 0 || Slot > 7) return 0;
    return OptocoreSlotWordSocketTypes(r->SlotWords[static_cast<size_t>(Slot)], r->DeviceCode);
}

bool OptocoreSameDeviceOnBothLoops(uint8_t Index) {
    if (!OptocoreState().OptocoreDualLoop || Index >= OptocoreLoopDevices) return false;
    const auto& a = IO().OptocoreDevices[0][Index].IdentityBytes;
    const auto& b = IO().OptocoreDevices[1][Index].IdentityBytes;
    return std::equal(a.begin() + 4, a.end(), b.begin() + 4);
}

// Flipping bit 0 pairs neighbouring indices: own index 2 looks for 3, and own index 3 looks for 2.
bool OptocoreMirrorPresent(uint8_t Loop, uint8_t Index) {
    return Loop <= 1 && OptocoreDevicePresent(Loop, Index) && Index == (IO().OptocoreOwnID[Loop] ^ 1);
}

// Asks for more than OptocoreMirrorPresent: the own device must be present too, and the partner
// must have device code 65 and be active rather than just there.
bool OptocorePartnerPresent(uint8_t Loop) {
    if (Loop > 1) return false;
    const uint8_t own = IO().OptocoreOwnID[Loop];
    if (!OptocoreDevicePresent(Loop, own)) return false;
    const uint8_t partner = own ^ 1;
    if (partner >= OptocoreLoopDevices) return false;
    const tOptocoreDeviceRec& p = IO().OptocoreDevices[Loop][partner];
    return p.DeviceCode == 65 && OptocoreFlagsActive(p.Flags);
}

// Decides between the two indices of a pair when both are active. The even index holds the role
// until the odd one carries flag 0x08; the odd index holds it when it has 0x08 and the even one
// does not. Of IDs 4 and 5 without that flag, 4 is the active one.
bool OptocoreIsActiveOfPair(const tOptocoreDeviceRec& Record) {
    if (!OptocoreFlagsActive(Record.Flags)) return false;
    const uint8_t partner = Record.ID ^ 1;
    if (Record.Loop > 1 || partner >= OptocoreLoopDevices) return true;
    const tOptocoreDeviceRec& p = IO().OptocoreDevices[Record.Loop][partner];
    if (!OptocoreFlagsActive(p.Flags)) return true;
    if ((Record.ID & 1) == 0) return !(p.Flags & 8);
    return (Record.Flags & 8) && !(p.Flags & 8);
}

// Looks on both loops for indices below the own one of loop 0. A device counts when flags 0x01 and
// 0x10 are both set; 0x01 alone is passed over.
bool OptocoreNoLowerComputerRunning() {
    const uint8_t own = IO().OptocoreOwnID[0];
    for (const auto& loop : IO().OptocoreDevices)
        for (size_t i = 0; i < own && i < loop.size(); ++i)
            if ((loop[i].Flags & 0x11) == 0x11) return false;
    return true;
}

// Own index 5 gives pair 4, so indices 4 and 5 are ignored, and one of the other eight with flag
// bit 0 makes the answer false. A loop above 1 answers true.
bool OptocoreOnlyComputer(uint8_t Loop) {
    if (Loop > 1) return true;
    const uint8_t pair = IO().OptocoreOwnID[Loop] & 0xFE;
    for (uint8_t i = 0; i < 10; ++i)
        if ((i & 0xFE) != pair && (IO().OptocoreDevices[Loop][i].Flags & 1)) return false;
    return true;
}

std::string OptocoreLoopSpeedText(uint8_t Loop) {
    if (Loop > 1) return "err";
    switch (OptocoreState().OptocoreLoopStatus[Loop][0]) {
    case 0: return "1Gb";
    case 1: return "2Gb";
    default: return "err";
    }
}

std::string OptocoreLoopRateText(uint8_t Loop) {
    if (Loop > 1) return "err";
    switch (OptocoreState().OptocoreLoopStatus[Loop][1]) {
    case 0: return "48kHz";
    case 1: return "96kHz";
    case 2: return "192kHz";
    case 4: return "44.1kHz";
    case 5: return "88.2k";
    case 6: return "176.4k";
    default: return "err";
    }
}

std::string RackTypeName(uint8_t DeviceCode) {
    switch (DeviceCode) {
    case 0: return "";
    case 32: return "DD32";
    case 33: return "JT-AES";
    case 34: return "DD4MADF";
    case 35: return "JT-MADIF";
    case 36: return "DD4MADC";
    case 37: return "JT-MADIC";
    case 48: return "W5 rack";
    case 49: return "ZX rack";
    case 50: return "KPX";
    case 51: return "R47";
    case 64: return "W5 eng";
    case 65:
    case 66:
    case 67: return "ZX eng";
    case 68: return "HN2";
    case 80: return "DD4";
    case 81: return "DD4 AES";
    case 82: return "DD4 Mic";
    case 84: return "X6";
    case 86: return "X6 AES";
    case 96: return "PC";
    case 97: return "PC 2";
    case 98: return "PC 3";
    case 112: return "Router";
    case 113: return "Router2";
    case 144: return "JT-X6";
    case 145: return "JT-AES2";
    case 146: return "JT-TP";
    case 148: return "JT-Mic";
    case 149: return "JT-FX";
    default: return std::to_string(DeviceCode) + "?";
    }
}

[[maybe_unused]] const bool OptocoreResetRegistered = RegisterUnitReset("Optocore", &ResetOptocore);

} // namespace zx
