#pragma once
// The choices the Audio I/O panel offers for a port's cards and copy target, and the card
// change that keeps input/output pairs, bidirectional cards and two-slot cards consistent.
// Every change is an audio I/O command.
#include <cstdint>
#include <string>
#include <vector>

namespace zx {

struct tIOChoice {
    int32_t ID = 0;
    std::string Caption;
    friend bool operator==(const tIOChoice&, const tIOChoice&) = default;
};

// Card types that only have outputs, or only inputs.
bool OutputOnlyCardType(uint8_t Type);
bool InputOnlyCardType(uint8_t Type);
// Card types of which one card gives inputs and outputs, on a port of the kind.
bool BidirectionalCardType(uint8_t Kind, uint8_t Type);

// The card (or socket) types offered for the socket on a port of the kind.
std::vector<tIOChoice> CardTypeChoices(uint8_t Kind, uint16_t SocketID, bool At96k);
// A card type chosen (0 when un-chosen) for the socket of the rack, -1 when none is assigned.
void ChooseCardType(int32_t nRack, int32_t SocketID, uint8_t Type);
// The card whose first socket is ChannelID becomes NewType, with its pair and its other slot.
void ChangeCardType(uint16_t ChannelID, uint8_t NewType);
// The cards of a box rack (kinds 8 and 9) for the KPX card type chosen at slot 1..16: on
// an Optocore port the slots up to it (or, for none, from it), elsewhere all 16.
void ChangeKPXType(int32_t nRack, int32_t nSlot, uint8_t KPXType);
// A socket of a remote device port (kinds 10 and 51) becomes NewType.
void ChangeSocketType(uint16_t ChannelID, uint8_t NewType);

inline constexpr const char* DeviceKindConfirmText = "This will lose all current settings for this device.\r\nContinue?";
// The device kinds offered for the rack's port; ExtendedOptocore: the option that offers the
// further Optocore device kinds.
std::vector<tIOChoice> DeviceKindChoices(int32_t nRack, bool ExtendedOptocore);
// The confirmed kind.
void ChangeDeviceKind(int32_t nRack, uint8_t Kind);
// " remove port": the rack, and at 48 kHz the other half of a KPX Dante64 card.
void RemovePort(int32_t nRack);

// The kinds a new port may have, each only while a connection is free for it; the options
// offer the further Optocore device kinds and the USB port.
std::vector<tIOChoice> AddPortChoices(bool ExtendedOptocore, bool USBOption);
// A new port of the kind (0 when un-chosen) on the connection the command chooses.
void AddPort(uint8_t Kind);

// Connection code flags: a 96 kHz MADI port pair, a redundant MADI link.
inline constexpr int32_t ConnectionPairFlag = 0x10000;
inline constexpr int32_t ConnectionRedundantFlag = 0x20000;
// The connections offered for the rack: those no other port uses and its kind can take.
std::vector<tIOChoice> ConnectionChoices(int32_t nRack);
// The chosen connection (0 when un-chosen): a stage rack leaving its MADI port for an
// Optocore device is warned (the returned text); the change goes ahead either way.
std::string ChangeConnection(int32_t nRack, int32_t Code);

// A KPX Vorna card's network ID typed as Text: true with its low byte in ID when that byte
// is not 0 (the rack keeps it); false for a text that is no number, and for 0.
bool ChangeVornaNetworkID(int32_t nRack, const std::string& Text, uint8_t& ID);

// The racks the current rack's audio may be copied to, captioned with their names.
std::vector<tIOChoice> CopyTargetChoices(int32_t nRack);

} // namespace zx
