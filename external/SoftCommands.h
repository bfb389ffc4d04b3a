#pragma once
// Soft commands: the user's programming of one console control for outside devices (the OSC
// address, MIDI message, Ross or HUI text it sends and receives, with its value type and
// range and a name). One sorted list per session (section 225); every command is registered
// with the command bridge, and a change is passed to the networked consoles as command 560/1.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "external/ProtocolLists.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "platform/ShortString.h"

namespace zx {

inline constexpr uint8_t SoftCommandsObjectID = 225;
inline constexpr uint16_t SoftCommandSection = 560;
inline constexpr uint16_t SoftChannelProgramCommand = 1;
// Marks a stored command that is followed by its protocol list.
inline constexpr uint16_t SoftCommandProtocolMarker = 50;
// From this file version on a stored command carries its default value (44 bytes with a
// length word); before it, 40 bytes without one.
inline constexpr uint16_t SoftCommandDefaultVersion = 968;
inline constexpr uint16_t SoftCommandChannelTypesVersion = 900;

struct tSoftCommandRec {
    tControlID ControlID;
    bool UseDefaultOSC = false;
    uint16_t filler = 0;
    tShortString<31> Name;
    float DefaultValue = 0;
    // The binding is record 0; null only for a command stored without one.
    std::unique_ptr<tProtocolList> Protocols;

    static constexpr size_t StoredSize = 44;    // ControlID .. DefaultValue
    static constexpr size_t MemorySize = 48;    // with the protocol list's word
    std::array<uint8_t, StoredSize> ToBytes() const;
    void SetFromBytes(const uint8_t* b);
    // The binding, or null.
    tProtocolRec* Binding() const { return Protocols ? Protocols->Protocol(0) : nullptr; }
};
using pSoftCommandRec = tSoftCommandRec*;

class tSoftCommandList : public tSortedList<tSoftCommandRec, tControlID> {
public:
    tSoftCommandList();
    // Reads the list (after its object ID) and registers every command with the bridge.
    explicit tSoftCommandList(tPXStream& S);

    tControlID KeyOf(const tSoftCommandRec& Item) const override { return Item.ControlID; }
    std::string ClassName() const override { return "tSoftCommandList"; }

    // By the control's main channel type; a channel without a command of its own finds the
    // one of channel 0 of its type.
    pSoftCommandRec FindCommand(const tControlID& ControlID) const;
    // The readout of a control at position Value (0..1), cut to 31 characters.
    std::string GetStringValue(const tControlID& ControlID, float Value) const;
    pSoftCommandRec UpdateCommand(const tControlID& ControlID, const std::string& Name, uint8_t ProtocolType,
                                  uint8_t DataType, const std::string& SendCommand, std::string ReceiveCommand,
                                  float MinValue, float MaxValue, float DefaultValue, bool UseDefaultOSC,
                                  bool ToNetwork);
    static void UpdateCueRelay(const tSoftCommandRec* Command);
    static void UpdateNetwork(const tSoftCommandRec& Command);

    std::unique_ptr<tSoftCommandRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tSoftCommandRec& Item) const override;
};

// Group unsigned, then the first four bytes as a signed 32-bit number.
int CompareSoftCommandKeys(const tControlID& a, const tControlID& b);

// The session's list.
struct tSoftCommandsPart : tSessionPart {
    std::unique_ptr<tSoftCommandList> List = std::make_unique<tSoftCommandList>();
};
tSoftCommandList& SoftCommandList();

// Section 225: object ID, then the list.
void LoadSoftCommandsSection(tPXStream& S);
void StoreSoftCommandsSection(tPXStream& S);

// The block of command 560/1: the command and its binding as in memory, the two text
// lengths, the texts.
std::vector<uint8_t> SoftCommandBlock(const tSoftCommandRec& Command);
// A block received from another console; false when it is damaged or names a soft channel
// this console does not have (nothing changes then).
bool ReceiveSoftCommandBlock(std::span<const uint8_t> Block);
// Registers command 560/1 "Soft Channel program" once.
void RegisterSoftCommandCommands();

// The soft-command targets a send text may name instead of an address.
int SoftCommandTargetIndex(const std::string& Name);
bool IsSoftCommandTarget(const std::string& Name);

// ---- The texts of the soft command editor ----

// Protocol type names for -1 (none) to 3.
std::string SoftProtocolName(int32_t ProtocolType);
// A send or receive text for the type (-1 none): empty with a type; else OSC a "/" and no blank,
// MIDI and HUI valid MIDI messages, Ross a target name.
bool SoftCommandValid(const std::string& Text, int32_t ProtocolType);
// The text's bytes (through the bridge, or read as hex without it) split into messages, each a
// valid MIDI message; no bytes is valid.
bool HexMIDIValid(const std::string& Text);
// The range of the value type (-1 neither, 0 int, 1 float): max above min, both numbers.
bool SoftCommandRangeValid(int32_t DataKind, const std::string& Min, const std::string& Max);
// A new command's send and receive texts for the type and the control's parameter.
struct tSoftCommandTexts {
    std::string Send, Receive;
};
tSoftCommandTexts DefaultSoftCommandTexts(int32_t ProtocolType, uint8_t Parameter);
// The text made for soft channel Channel: OSC and Ross with their first "*" as the number,
// MIDI and HUI through the bridge's bytes with the value markers put back.
std::string SoftCommandTextForChannel(const std::string& Template, int32_t ProtocolType, int32_t Channel);

} // namespace zx
