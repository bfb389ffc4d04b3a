#pragma once
// The port settings of the Audio I/O panel besides kind, cards, connection and sharing:
// which engine owns each card of an Optocore rack, card splits and their gain tracking,
// and the TDIF card parameters. Every change is an audio I/O command; the panel asks the
// console lock first and shows the confirmations these operations name.
#include <cstdint>
#include <string>

namespace zx {

// This console's engine ID on the loops: its device ID on loop 1, bit 0 cleared while its
// pair partner is present.
uint8_t OwnOptocoreEngineID();

// A slot enable button (Tag 0..15) of the rack: down gives an input card to the loop (0)
// and an output card to this engine; up gives the card to none (255).
void SetSlotEnabled(int32_t nRack, int32_t Tag, bool Down);
// Every input card, or every output card this engine may take, at once; only the last
// command completes the update.
void EnableAllInputs(int32_t nRack, bool Down);
void EnableAllOutputs(int32_t nRack, bool Down);

// The confirmation of a card split switched on or off, and of all splits at once.
std::string SlotSplitConfirmText(int32_t nRack, bool On);
std::string AllSlotsSplitConfirmText(int32_t nRack, bool On);
void SetSlotSplit(uint16_t SocketID, bool On);
// Every input card with an output card beside it that may be split (or unsplit).
void AllSlotsSplit(int32_t nRack, bool Split);
void AllSlotsGainTrack(int32_t nRack, bool GainTracking);
// The split gain offsets cleared on every input card whose split tracks gain.
void AllSlotsGainTrackReset(int32_t nRack);
inline constexpr const char* SlotGainTrackResetConfirmText =
    "This clears all gain offsets on the Split output\r\nfor this card, and may affect audio levels. Continue?";
inline constexpr const char* AllSlotsGainTrackResetConfirmText =
    "This clears the gain offsets on all the card split outputs\r\nand may affect audio levels. Continue?";

// The TDIF parameter word with a word length (0..2) or a clock skew (0..3) chosen.
uint8_t TDIFWordParameter(uint8_t Word, int32_t Number);
uint8_t TDIFSkewParameter(uint8_t Word, int32_t Number);
void SetTDIFWordLength(uint16_t SocketID, int32_t Number);
void SetTDIFSkew(uint16_t SocketID, int32_t Number);

inline constexpr const char* ClearAllCopiesConfirmText =
    "This clears all audio copied to this device from another.\r\nContinue?";
inline constexpr const char* UnrouteAllOutputsConfirmText =
    "This clears all audio outputs routed to this device\r\n"
    "(It does not clear audio copied from another device)\r\nContinue?";
// Whether an output socket of the rack, on a slot with a card, has audio copied into it or
// routed to it (the buttons ask only then).
bool RackOutputsCopied(int32_t nRack);
bool RackOutputsRouted(int32_t nRack);
// The copies into every output socket of the rack cleared (and passed on), then every rack
// copying to this one stops, here only.
void ClearAllCopies(int32_t nRack);
// Every route to an output socket of the rack removed.
void UnrouteAllOutputs(int32_t nRack);

} // namespace zx
