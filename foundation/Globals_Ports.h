#pragma once
// Rack ports, socket identifiers, rack kinds and socket types: numbers and names.
#include <cstdint>
#include <string>

namespace zx {

inline constexpr uint8_t InternalInputPort = 27;
inline constexpr uint8_t LocalInputPort = 28;
inline constexpr uint8_t InternalOutputPort = 77;
inline constexpr uint8_t LocalOutputPort = 78;
inline constexpr int32_t MaxRackNumber = 48;   // racks with socket ports

inline uint8_t SocketPort(uint16_t SocketID) { return static_cast<uint8_t>(SocketID >> 8); }
inline uint8_t SocketCard(uint16_t SocketID) { return static_cast<uint8_t>((SocketID >> 3) & 0x1F); }
inline uint8_t SocketIndex(uint16_t SocketID) { return static_cast<uint8_t>(SocketID & 7); }

// Port and rack naming helpers.
uint8_t InputPortOfRack(int32_t Rack);    // rack + 28
uint8_t OutputPortOfRack(int32_t Rack);   // rack + 78
// Port - 28 below 77, else port - 78 (both local ports give rack 0).
int32_t RackOfPort(uint8_t Port);

// Rack port codes and their port class and index within the class.
uint8_t PortClass(uint8_t PortCode);
uint8_t PortClassIndex(uint8_t PortCode);
// Code 0 for a class or index out of range.
uint8_t PortTypeOfClass(uint8_t Class, uint8_t Index);
std::string PortName(uint8_t Class, uint8_t Index, bool ShowPair);

// Rack kinds of older sessions mapped to current ones.
uint8_t CanonicalRackKind(uint8_t Kind);
bool SameRackKind(uint8_t A, uint8_t B);
// "(" + code + ")" for a kind without a name.
std::string RackKindName(uint8_t Kind);

// Socket types (card types): short names and lower-case codes, rows 0..85.
inline constexpr int32_t SocketTypeCount = 86;
// Empty outside the table.
std::string SocketTypeShortName(uint8_t SocketType);
std::string SocketTypeCode(uint8_t SocketType);

} // namespace zx
