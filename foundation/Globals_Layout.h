#pragma once
// The console layout record: the bank layouts of the control surfaces.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zx {

class tPXStream;

// --- Console layout record: bank layouts of the control surfaces ---

inline constexpr size_t BankLayoutSize = 99;
inline constexpr size_t ConsoleLayoutRecSize = 807;
inline constexpr int32_t BankLayoutRows = 7;         // rows 0..6; row 6 is the special row
inline constexpr int32_t BankLayoutPositions = 6;    // positions 1..6
inline constexpr int32_t BankLayoutCount = 8;        // addressed as L = -1..6
inline constexpr int32_t SpecialLayoutRow = 6;

// One surface's bank layout (99 bytes).
struct tBankLayoutRec {
    // Bank index per layer 0..6 and bank 1..6, -1 for no bank: Slots[layer][bank - 1].
    std::array<std::array<int16_t, 6>, 7> Slots{};
    std::array<uint8_t, 7> CurrentBank{};            // 1..6 per layer
    uint8_t CurrentLayer = 0;                        // 0..6; 6 = the spill layer
    // Per layer: 1 = the meter bridge shows every bank of the layer.
    std::array<uint8_t, 7> BridgeLayerMode{};
};

struct tConsoleLayoutRec {
    std::array<tBankLayoutRec, 8> BankLayouts{};     // surface L (-1..6) at index L + 1
    std::array<uint16_t, 4> MasterFaderChannelIDs{};
    bool MasterFlipped = false;
    uint16_t LockedMasterBridgeRow = 0;
    uint32_t MasterFaderForceMono = 0;

    using tBytes = std::array<uint8_t, ConsoleLayoutRecSize>;
    // The stored 807-byte block, field by field.
    tBytes ToBytes() const;
    static tConsoleLayoutRec FromBytes(const tBytes& b);

    // Layout L (-1..6); raises EListError outside.
    tBankLayoutRec& Layout(int32_t L);
    const tBankLayoutRec& Layout(int32_t L) const;
};

// Readers of the global layout record. Out-of-range arguments or a stored current row
// outside 0..6 give -1 (no channel) or position 0.
int16_t BankLayoutChannel(int32_t L, int32_t p);
int16_t BankLayoutCurrentChannel(int32_t L);
uint8_t BankLayoutCurrentPosition(int32_t L);
// Searches layouts -1..6, rows 0..5 and positions 1..6 of the global record (position
// fastest); the first match sets L, Row and Position.
bool FindInBankLayouts(int16_t ChannelID, int32_t& L, int32_t& Row, int32_t& Position);

// Third master fader := the master group output (1536 + MasterGroupID) or 0; fourth := 0.
void SetMasterBussID(tConsoleLayoutRec& Rec);
// A current row of 6 becomes that layout's default row.
void SetLayoutBankTypes(tConsoleLayoutRec& Rec);
// Clears row-6 entries below 256 that already appear in rows 0..5 or earlier in a row 6.
void CheckLayoutDuplicates(tConsoleLayoutRec& Rec);
// Conversions of records stored with 43-byte (V1) and 57-byte (V2) banks.
void UpgradeLayoutRecV1(tConsoleLayoutRec& Rec);
void UpgradeLayoutRecV2(tConsoleLayoutRec& Rec);
// Reads the stored block as a length-prefixed record, converts it by SessionVersion
// (V1 below 500, V2 for 500..899) and removes duplicates. A record with a current layer,
// current bank or slot that no layout holds raises EInOutError and leaves Rec as it was.
void LoadConsoleLayoutRec(tPXStream& S, tConsoleLayoutRec& Rec, uint16_t SessionVersion);
void StoreConsoleLayoutRec(tPXStream& S, const tConsoleLayoutRec& Rec);

} // namespace zx
