#pragma once
// Control and channel identifiers: the channel types, the packed control identifier, the
// engine message header, recall and update scopes and the channel numbering helpers.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zx {

// ---- Channel types (the high byte of a channel ID) ----

constexpr uint8_t ctInputs = 1;            // 1..4: the four 256-channel input banks
constexpr uint8_t ctAuxOutputs = 5;
constexpr uint8_t ctGroupOutputs = 6;
constexpr uint8_t ctBusses = 7;
constexpr uint8_t ctMonitoring = 8;
constexpr uint8_t ctTalkbackOutputs = 9;
constexpr uint8_t ctControlGroups = 10;
constexpr uint8_t ctSolo = 11;
constexpr uint8_t ctTalkbackInput = 12;
constexpr uint8_t ctSoftChannels = 13;
constexpr uint8_t ctFX = 14;
constexpr uint8_t ctMatrixInputs = 15;
constexpr uint8_t ctMatrixOutputs = 16;
constexpr uint8_t ctGraphicEQs = 17;
constexpr uint8_t ctMultis = 18;
constexpr uint8_t ctVideoLink = 19;
constexpr uint8_t ctNodal = 20;            // 20..23: the four nodal processing banks
constexpr uint8_t ctCargoRack = 24;
constexpr uint8_t ctInternalSocketInputs = 27;
constexpr uint8_t ctLocalSocketInputs = 28;   // 29..76: socket inputs of racks 1..48
constexpr uint8_t ctInternalSocketOutputs = 77;
constexpr uint8_t ctLocalSocketOutputs = 78;  // 79..126: socket outputs of racks 1..48
constexpr uint8_t ChannelTypeCount = 24;      // types with constants of their own

// ---- Module types (the Module byte of a control ID), named as their definitions ----

constexpr uint8_t mtInput = 1;
constexpr uint8_t mtAuxSend = 2;
constexpr uint8_t mtGroupSend = 3;
constexpr uint8_t mtEQ = 4;
constexpr uint8_t mtDynamics = 5;          // band 0 "Dyn 1" (compressor), band 1 "Dyn 2" (gate)
constexpr uint8_t mtMatrixSend = 6;
constexpr uint8_t mtInputFilters = 7;
constexpr uint8_t mtInsert = 8;
constexpr uint8_t mtDelay = 9;
constexpr uint8_t mtAutomation = 10;
constexpr uint8_t mtBussTrim = 11;
constexpr uint8_t mtFader = 12;
constexpr uint8_t mtPanner = 13;
constexpr uint8_t mtOutputRouting = 14;
constexpr uint8_t mtGraphicEQ = 15;
constexpr uint8_t mtControlGroup = 16;     // variant 0 "CG", 1 "MG"
constexpr uint8_t mtInputSocket = 17;
constexpr uint8_t mtOutputSocket = 18;
constexpr uint8_t mtExternal = 19;
constexpr uint8_t mtSoft = 20;
constexpr uint8_t mtEffect = 21;           // the effect's own definition by program number
constexpr uint8_t mtTheatreFader = 22;
constexpr uint8_t mtSolo = 23;
constexpr uint8_t mtCR = 24;
constexpr uint8_t mtVideoLink = 25;
constexpr uint8_t mtTamblorPreAmp = 26;
constexpr uint8_t mtTamblorFilters = 27;
constexpr uint8_t mtTamblorEQ = 28;
constexpr uint8_t mtTamblorDyn1 = 29;
constexpr uint8_t mtTamblorDyn2 = 30;
constexpr uint8_t mtCargoRack = 31;
constexpr uint8_t mtTBTrim = 33;
constexpr uint8_t mtTransport = 253;

// ---- Control identifier: five packed bytes inside stored records ----

struct tControlID {
    uint8_t Parameter = 0;    // controller number within its module
    uint8_t Module = 0;       // module type holding the controller
    uint8_t Band = 0;         // band or instance within the module
    uint8_t Channel = 0;      // channel within its 256-channel bank
    uint8_t ChannelType = 0;

    static constexpr size_t StoredSize = 5;

    // Overlaid views of the same five bytes.
    uint32_t ID32() const;                 // bytes 0..3, Parameter lowest
    void SetID32(uint32_t v);
    uint8_t Group() const { return ChannelType; }
    uint16_t IDlo() const { return static_cast<uint16_t>(Module * 256 + Parameter); }
    void SetIDlo(uint16_t v);
    uint8_t IDBand() const { return Band; }
    uint16_t IDhi() const { return static_cast<uint16_t>(ChannelType * 256 + Channel); }  // channel ID
    void SetIDhi(uint16_t v);
    // Records that carry a signal value instead of an address: 32 bits from byte 1.
    float SignalFloat() const;
    void SetSignalFloat(float v);
    int32_t SignalLong() const;
    void SetSignalLong(int32_t v);

    std::array<uint8_t, StoredSize> ToBytes() const;
    static tControlID FromBytes(const uint8_t* b);

    friend bool operator==(const tControlID&, const tControlID&) = default;
};
static_assert(sizeof(tControlID) == tControlID::StoredSize);

// ---- Engine message header: eight bytes in front of every engine message ----

struct tEngineHeader {
    uint16_t Sequence = 0;
    uint8_t Parameter = 0;
    uint8_t Module = 0;
    uint16_t Band = 0;
    uint16_t Channel = 0;

    static constexpr size_t StoredSize = 8;

    uint64_t IDfull() const;
    void SetIDfull(uint64_t v);
    std::array<uint8_t, StoredSize> IDbytes() const;
    static tEngineHeader FromBytes(const uint8_t* b);
    uint16_t IDSeq() const { return Sequence; }
    uint16_t IDlo() const { return static_cast<uint16_t>(Module * 256 + Parameter); }  // message type
    void SetIDlo(uint16_t v);
    uint32_t IDhi() const { return Band | (static_cast<uint32_t>(Channel) << 16); }
    void SetIDhi(uint32_t v);
    uint32_t ID32() const { return static_cast<uint32_t>(IDfull()); }
    void SetID32(uint32_t v);

    friend bool operator==(const tEngineHeader&, const tEngineHeader&) = default;
};
static_assert(sizeof(tEngineHeader) == tEngineHeader::StoredSize);

// ---- Recall and update scopes: per channel type 1..24 one bit per module type 0..31 ----

struct tControllerScope {
    std::array<uint32_t, ChannelTypeCount> Sets{};   // Sets[type - 1]

    static constexpr size_t StoredSize = 96;

    // 0 for a type outside 1..24.
    uint32_t Get(uint8_t ChannelType) const;
    void Set(uint8_t ChannelType, uint32_t Modules);

    std::array<uint8_t, StoredSize> ToBytes() const;
    static tControllerScope FromBytes(const uint8_t* b);
};

// 48 control-group membership bits carried by two controller values.
using tSet48 = std::array<uint8_t, 6>;

tControlID MakeControlID(uint8_t ChannelType, uint8_t Channel, uint8_t Band, uint8_t Module, uint8_t Parameter);
// High byte of a channel ID with the input banks folded to 1 and the nodal banks to 20.
uint8_t MainChannelType(uint16_t ChannelID);
// Zero-based index across the banks of inputs and nodal processors; the channel otherwise.
int32_t ChannelIndexOfID(const tControlID& ID);
uint16_t ChannelIDOfIndex(uint8_t ChannelType, int32_t Index);
uint8_t MasterChannelTypeOf(uint8_t ChannelType);
// Channel numbering of sessions older than version 900.
uint8_t UpgradeChannelType(uint8_t ChannelType);
uint16_t UpgradeChannelID(uint16_t ChannelID);
// False for a channel type without a scope set (0, 25 and up).
bool ControllerInScope(const tControlID& ID, const tControllerScope& Scope);
tSet48 MakeSet48(uint32_t A, uint32_t B);
struct tSet48Values {
    uint32_t First = 0, Second = 0;
};
tSet48Values SplitSet48(const tSet48& Set);
int32_t Identity(int32_t Value);
uint8_t PortTypeCode(uint8_t Value);

struct tConsoleRec;
// Number of channels of a type that the console record asks for (0 for types it does not count).
int32_t ConsoleRecCount(const tConsoleRec& Rec, uint8_t ChannelType);

} // namespace zx
