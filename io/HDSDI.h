#pragma once
// HD-SDI cards: one settings record per card slot, sent to the card as card parameters, kept in
// step with the card's reports, and changed by the console commands of section 2020.
#include <cstdint>
#include <optional>

#include "foundation/SocketMap.h"

namespace zx {

inline constexpr uint16_t HDSDICommandSection = 2020;
// The card type of an HD-SDI card.
inline constexpr uint8_t HDSDICardType = 11;
enum : uint16_t {
    hdPanel = 0,
    hdVideoDelay = 1,
    hdVideoDelayOn = 2,
    hdAudioDelayOn = 3,
    hdAudioDelayMS = 4,
    hdAudioDelaySamples = 5,
    hdEmbedderEnable = 10,
    hdDeEmbedRoute = 11,
    hdEmbedRoute = 12,
};

// The card commands of message 2955.
inline constexpr uint8_t HDSDISetParameter = 65;
inline constexpr uint8_t HDSDIAskParameter = 64;

// Rack 0..49 and card index Slot (slot number - 1) throughout.
std::optional<tHDSDIrec> FindHDSDIRecord(int32_t nRack, int32_t Slot);
// Replaces the stored record of the record's RackSlot; false when there is none.
bool StoreHDSDIRecord(const tHDSDIrec& Rec);
// A fresh record for a card just set: de-embedded and embedded channels 1-8 on sockets 1-8.
tHDSDIrec NewHDSDIRecord(int32_t nRack, int32_t Slot);
void DeleteHDSDIRecord(int32_t nRack, int32_t Slot);

// The whole record to the card.
void SendHDSDICardSettings(int32_t nRack, int32_t Slot);
// Asks the card for every parameter.
void RequestHDSDICardSettings(int32_t nRack, int32_t Slot);
// A parameter the card reported: the record follows it, and every field that changed is passed
// on to the networked consoles as the command that sets it.
void DecodeHDSDIStatus(int32_t nRack, int32_t Slot, uint8_t Parameter, uint8_t Value);

void RegisterHDSDICommands();

} // namespace zx
