// Control identifiers, channel IDs, engine message headers and controller scopes.
#include "foundation/Globals_ControlIDs.h"

#include <cstring>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Names.h"

namespace zx {

namespace {

uint32_t Get32(const uint8_t* b) {
    // The stored order is low byte first whatever the host's own order; the top byte is widened to
    // unsigned before the shift, since shifting it as an int could reach the sign bit.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

void Put32(uint8_t* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool IsInputType(uint8_t t) { return t >= 1 && t <= 4; }
bool GlobalsControlIDsIsNodalType(uint8_t t) { return t >= 20 && t <= 23; }

} // namespace

// ---- tControlID ----

uint32_t tControlID::ID32() const {
    // ChannelType is the one byte left out, so IDs that differ only there give the same value:
    // Channel 2, Band 1, Module 4, Parameter 3 is 0x02010403 for any type.
    return Parameter | (Module << 8) | (Band << 16) | (static_cast<uint32_t>(Channel) << 24);
}

void tControlID::SetID32(uint32_t v) {
    Parameter = static_cast<uint8_t>(v);
    Module = static_cast<uint8_t>(v >> 8);
    Band = static_cast<uint8_t>(v >> 16);
    Channel = static_cast<uint8_t>(v >> 24);
}

void tControlID::SetIDlo(uint16_t v) {
    Parameter = static_cast<uint8_t>(v);
    Module = static_cast<uint8_t>(v >> 8);
}

void tControlID::SetIDhi(uint16_t v) {
    Channel = static_cast<uint8_t>(v);
    ChannelType = static_cast<uint8_t>(v >> 8);
}

// Takes bytes 1 to 4, with Module lowest, so Parameter is neither read here nor changed by
// SetSignalLong.
int32_t tControlID::SignalLong() const {
    const uint8_t b[4] = {Module, Band, Channel, ChannelType};
    return static_cast<int32_t>(Get32(b));
}

void tControlID::SetSignalLong(int32_t v) {
    uint8_t b[4];
    Put32(b, static_cast<uint32_t>(v));
    Module = b[0];
    Band = b[1];
    Channel = b[2];
    ChannelType = b[3];
}

float tControlID::SignalFloat() const {
    // The bits are reinterpreted, not converted: 1.0 is 0x3F800000 and so lies in Module 0x00,
    // Band 0x00, Channel 0x80, ChannelType 0x3F.
    uint32_t u = static_cast<uint32_t>(SignalLong());
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void tControlID::SetSignalFloat(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    SetSignalLong(static_cast<int32_t>(u));
}

std::array<uint8_t, tControlID::StoredSize> tControlID::ToBytes() const {
    return {Parameter, Module, Band, Channel, ChannelType};
}

tControlID tControlID::FromBytes(const uint8_t* b) {
    // MakeControlID takes the most significant part first, the reverse of the stored order, hence
    // the descending indexes.
    return MakeControlID(b[4], b[3], b[2], b[1], b[0]);
}

// ---- tEngineHeader ----

uint64_t tEngineHeader::IDfull() const {
    // Goes through the byte form, so the number is the same on any host: Sequence in bits 0 to 15,
    // Parameter 16 to 23, Module 24 to 31, Band 32 to 47 and Channel from 48 up.
    const auto b = IDbytes();
    return Get32(b.data()) | (static_cast<uint64_t>(Get32(b.data() + 4)) << 32);
}

void tEngineHeader::SetIDfull(uint64_t v) {
    std::array<uint8_t, StoredSize> b;
    Put32(b.data(), static_cast<uint32_t>(v));
    Put32(b.data() + 4, static_cast<uint32_t>(v >> 32));
    *this = FromBytes(b.data());
}

std::array<uint8_t, tEngineHeader::StoredSize> tEngineHeader::IDbytes() const {
    return {static_cast<uint8_t>(Sequence), static_cast<uint8_t>(Sequence >> 8), Parameter, Module,
            static_cast<uint8_t>(Band), static_cast<uint8_t>(Band >> 8),
            static_cast<uint8_t>(Channel), static_cast<uint8_t>(Channel >> 8)};
}

tEngineHeader tEngineHeader::FromBytes(const uint8_t* b) {
    tEngineHeader h;
    h.Sequence = static_cast<uint16_t>(b[0] | (b[1] << 8));
    h.Parameter = b[2];
    h.Module = b[3];
    h.Band = static_cast<uint16_t>(b[4] | (b[5] << 8));
    h.Channel = static_cast<uint16_t>(b[6] | (b[7] << 8));
    return h;
}

void tEngineHeader::SetIDlo(uint16_t v) {
    Parameter = static_cast<uint8_t>(v);
    Module = static_cast<uint8_t>(v >> 8);
}

void tEngineHeader::SetIDhi(uint32_t v) {
    Band = static_cast<uint16_t>(v);
    Channel = static_cast<uint16_t>(v >> 16);
}

// Here the low half is Sequence and the high half the message type, unlike tControlID::SetID32;
// Band and Channel are kept.
void tEngineHeader::SetID32(uint32_t v) {
    Sequence = static_cast<uint16_t>(v);
    SetIDlo(static_cast<uint16_t>(v >> 16));
}

// ---- tControllerScope ----

uint32_t tControllerScope::Get(uint8_t ChannelType) const {
    // Type 0 would index before the table and types above 24 past it, so they read as an empty
    // set, and Set ignores them.
    if (ChannelType < 1 || ChannelType > ChannelTypeCount) return 0;
    return Sets[ChannelType - 1];
}

void tControllerScope::Set(uint8_t ChannelType, uint32_t Modules) {
    if (ChannelType < 1 || ChannelType > ChannelTypeCount) return;
    Sets[ChannelType - 1] = Modules;
}

std::array<uint8_t, tControllerScope::StoredSize> tControllerScope::ToBytes() const {
    std::array<uint8_t, StoredSize> b{};
    for (size_t i = 0; i < Sets.size(); ++i) Put32(b.data() + 4 * i, Sets[i]);
    return b;
}

tControllerScope tControllerScope::FromBytes(const uint8_t* b) {
    tControllerScope s;
    for (size_t i = 0; i < s.Sets.size(); ++i) s.Sets[i] = Get32(b + 4 * i);
    return s;
}

// ---- Identifier arithmetic ----

tControlID MakeControlID(uint8_t ChannelType, uint8_t Channel, uint8_t Band, uint8_t Module, uint8_t Parameter) {
    tControlID id;
    id.ChannelType = ChannelType;
    id.Channel = Channel;
    id.Band = Band;
    id.Module = Module;
    id.Parameter = Parameter;
    return id;
}

uint8_t MainChannelType(uint16_t ChannelID) {
    const uint8_t t = static_cast<uint8_t>(ChannelID >> 8);
    if (IsInputType(t)) return ctInputs;
    if (GlobalsControlIDsIsNodalType(t)) return ctNodal;
    return t;
}

int32_t ChannelIndexOfID(const tControlID& ID) {
    // Each bank adds 256: type 3, channel 5 gives 2 * 256 + 5 = 517, and ChannelIDOfIndex turns
    // 517 back into type 3, channel 5.
    if (IsInputType(ID.ChannelType)) return (ID.ChannelType - 1) * 256 + ID.Channel;
    if (GlobalsControlIDsIsNodalType(ID.ChannelType)) return (ID.ChannelType - 20) * 256 + ID.Channel;
    return ID.Channel;
}

uint16_t ChannelIDOfIndex(uint8_t ChannelType, int32_t Index) {
    int32_t type = ChannelType;
    // The type passed in only tells that these are inputs; the bank comes from the index, so any
    // of 1 to 4 may be given.
    if (IsInputType(ChannelType)) type = Index / 256 + 1;
    else if (GlobalsControlIDsIsNodalType(ChannelType)) type = Index / 256 + 20;
    return static_cast<uint16_t>(type * 256 + Index % 256);
}

uint8_t MasterChannelTypeOf(uint8_t ChannelType) {
    switch (ChannelType) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 11: case 16: return ctTalkbackInput;
        case 10: case 18: return ctMatrixOutputs;
        case 13: return ctNodal;
        default: return 0;
    }
}

uint8_t UpgradeChannelType(uint8_t ChannelType) {
    const uint8_t t = ChannelType;
    // Old types 0, 10, 18 to 39 and 127 up have no successor and give 0. The socket ranges close
    // up: 40 becomes 27, 79 becomes 66, 80 becomes 77 and 126 becomes 123.
    if (t == 1) return 1;
    if (t == 2) return 12;
    if ((t >= 3 && t <= 9) || (t >= 11 && t <= 17)) return t + 2;
    if (t >= 40 && t <= 79) return t - 13;
    if (t >= 80 && t <= 126) return t - 3;
    return 0;
}

uint16_t UpgradeChannelID(uint16_t ChannelID) {
    // The channel byte passes through unchanged, so an ID whose type has no successor ends with a
    // zero high byte, not necessarily as 0.
    return static_cast<uint16_t>(UpgradeChannelType(static_cast<uint8_t>(ChannelID >> 8)) * 256 + (ChannelID & 0xFF));
}

bool ControllerInScope(const tControlID& ID, const tControllerScope& Scope) {
    // Types without a set of their own are never in scope (the table has types 1..24 only).
    const uint32_t s = Scope.Get(ID.ChannelType);
    // Parameter 34 of modules 12 and 16 follows bit 0 of the set, not the bit of its own module,
    // so this test has to come before the general one.
    if ((ID.Module == 12 || ID.Module == 16) && ID.Parameter == 34) return (s & 1) != 0;
    // The bound also keeps the shift below the 32 bits of the set, where a larger one would be
    // undefined.
    if (ID.Module <= 31) return ((s >> ID.Module) & 1) != 0;
    return false;
}

tSet48 MakeSet48(uint32_t A, uint32_t B) {
    const uint32_t hi = (B >> 8) & 0xFFFF;
    return {static_cast<uint8_t>(A), static_cast<uint8_t>(A >> 8), static_cast<uint8_t>(A >> 16),
            static_cast<uint8_t>(A >> 24), static_cast<uint8_t>(hi), static_cast<uint8_t>(hi >> 8)};
}

tSet48Values SplitSet48(const tSet48& Set) {
    tSet48Values v;
    v.First = Set[0] | (Set[1] << 8) | (Set[2] << 16);
    v.Second = Set[3] | (Set[4] << 8) | (Set[5] << 16);
    return v;
}

int32_t ConsoleRecCount(const tConsoleRec& Rec, uint8_t ChannelType) {
    auto sum = [](const tModeCounts& counts) {
        int32_t n = 0;
        for (auto c : counts) n += c;
        return n;
    };
    switch (ChannelType) {
        // Only bank type 1 stands for the inputs; types 2 to 4 fall to the default and give 0, so
        // a banked type has to be folded with MainChannelType first.
        case ctInputs: return sum(Rec.nInputs);
        case ctAuxOutputs: return sum(Rec.nAuxes);
        case ctGroupOutputs: return sum(Rec.nGroups);
        case ctControlGroups: return Rec.nControlGroups;
        case ctSoftChannels: return Rec.nSoftChannels;
        case ctMatrixInputs: return Rec.nMatrixInputs;
        case ctMatrixOutputs: return Rec.nMatrixOutputs;
        case ctGraphicEQs: return Rec.nGraphicEQs;
        case ctMultis: return Rec.nMultiGroups;
        default: return 0;
    }
}

int32_t Identity(int32_t Value) { return Value; }

uint8_t PortTypeCode(uint8_t Value) { return Value == 1 ? 11 : Value; }

} // namespace zx
