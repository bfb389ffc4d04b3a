#pragma once
// The groups of device kinds and card types that the audio I/O rules test, and the socket ID
// arithmetic of rack cards. The kind and type names themselves are in Globals_Ports.h.
#include <array>
#include <cstdint>
#include <initializer_list>

namespace zx {

// A set of one-byte codes, written as inclusive ranges.
class tCodeSet {
public:
    struct tRange {
        uint8_t First, Last;
        constexpr tRange(uint8_t Code) : First(Code), Last(Code) {}
        constexpr tRange(uint8_t aFirst, uint8_t aLast) : First(aFirst), Last(aLast) {}
    };
    constexpr tCodeSet(std::initializer_list<tRange> Ranges) {
        for (const tRange& r : Ranges)
            for (int32_t c = r.First; c <= r.Last; ++c) FBits[c >> 6] |= uint64_t{1} << (c & 63);
    }
    constexpr bool Has(int32_t Code) const {
        return Code >= 0 && Code < 256 && (FBits[Code >> 6] >> (Code & 63) & 1) != 0;
    }

private:
    std::array<uint64_t, 4> FBits{};
};

// Stage racks; two-part boxes (two ports, one record each); devices on an Optocore loop; cards
// in a KPX port of the engine (51 and 79 the two Dante64 variants).
inline constexpr tCodeSet StageRackKinds{{1, 7}, 11};
inline constexpr tCodeSet TwoPartBoxKinds{8, 9, 31, 32, 37, 38};
inline constexpr tCodeSet OptocoreLoopKinds{23, 24, 31, 32, {35, 38}};
inline constexpr tCodeSet KPXCardKinds{{40, 57}, 79};
// Shown with 16 card slots on the panel.
inline constexpr tCodeSet RackPanelKinds{1, 2, 7, 8, 9, 13, 20, 23, 24, 30, 31, 32, 35, 36, 37, 38};
// Kinds whose card or slot type may be chosen.
inline constexpr tCodeSet CardSelectableKinds{{1, 10}, 13, 20, 23, 24, 29, 30, 35, 36, 51, 79};
// Input card types that carry outputs of their own: a split needs no separate output card,
// and the paired output slot shares the card's parameters.
inline constexpr tCodeSet SplitCardTypes{5, 6, 7, 9, 11, 12, 14, 25, 26, 27, 28, 33};

// Socket IDs from this one up are outputs; from RackOutputSocketBase up outputs of a rack port
// (the local outputs' port 78 included).
inline constexpr uint16_t OutputSocketBase = 77 * 256;
inline constexpr uint16_t RackOutputSocketBase = 78 * 256;
// The paired input and output sockets of a card lie 50 ports apart.
inline constexpr uint16_t PairedSocketDistance = 50 * 256;

// Socket 0..7 of input card 1..8 or output card 9..16 of rack 0..49.
uint16_t RackCardSocketID(int32_t nRack, int32_t nCard, int32_t Socket);
inline bool IsOutputSocketID(uint16_t ID) { return ID >= OutputSocketBase; }
// The card slot (1..16) of a socket ID.
inline int32_t CardSlotOfSocketID(uint16_t ID) {
    return ((ID >> 3) & 31) + (ID >= RackOutputSocketBase ? 9 : 1);
}

} // namespace zx
