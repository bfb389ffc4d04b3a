/*
 * Turns the console's channels, controls and status codes into the numbers the remote-control
 * library reads, and its references back into channels. On the way out, MakeRemoteChannelRef picks
 * type and number and ToBytes lays them out; on the way in, FromBytes rebuilds the record,
 * UnoffsetRemoteChannelRef removes the offset and ResolveRemoteChannelRef looks the channel up.
 * The offsets on both paths must agree. No state is kept here: the multi lookup, resolving and
 * counting read the current console and allow for there being none.
 */
#include "external/RemoteRecords.h"

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/SocketMap.h"

namespace zx {

namespace {

// A channel ID carries its type in the high byte: 0x0205 gives type 2.
uint8_t RemoteRawType(uint16_t ChannelID) { return static_cast<uint8_t>(ChannelID >> 8); }

uint16_t RemoteWord(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

void PutRemoteWord(uint8_t* b, uint32_t v) {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}

// Working on the unsigned value splits negative numbers cleanly: -2 goes out as FE FF FF FF.
void PutRemoteLong(uint8_t* b, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    PutRemoteWord(b, u);
    PutRemoteWord(b + 2, u >> 16);
}

bool IsRemoteInputType(uint8_t Type) { return Type >= ctInputs && Type <= ctInputs + 3; }

} // namespace

std::array<uint8_t, tRemoteChannelRef::StoredSize> tRemoteChannelRef::ToBytes() const {
    std::array<uint8_t, StoredSize> b{};
    PutRemoteWord(&b[0], Type);
    PutRemoteWord(&b[2], Number);
    return b;
}

tRemoteChannelRef tRemoteChannelRef::FromBytes(const uint8_t* b) { return {RemoteWord(b), RemoteWord(b + 2)}; }

std::array<uint8_t, tRemoteSocketRecord::StoredSize> tRemoteSocketRecord::ToBytes() const {
    std::array<uint8_t, StoredSize> b{};
    b[0] = Band;
    b[1] = Module;
    b[2] = Parameter;
    b[3] = Unused;
    PutRemoteWord(&b[4], Number);
    PutRemoteWord(&b[6], Type);
    return b;
}

// Needs eight readable bytes, and its offsets must mirror ToBytes.
tRemoteSocketRecord tRemoteSocketRecord::FromBytes(const uint8_t* b) {
    tRemoteSocketRecord r;
    r.Band = b[0];
    r.Module = b[1];
    r.Parameter = b[2];
    r.Unused = b[3];
    r.Number = RemoteWord(b + 4);
    r.Type = RemoteWord(b + 6);
    return r;
}

// Channel and ChannelType keep their defaults; the channel itself is named by Number and Type.
tControlID tRemoteSocketRecord::ControlID() const {
    tControlID id;
    id.Parameter = Parameter;
    id.Module = Module;
    id.Band = Band;
    return id;
}

std::array<uint8_t, tRemoteSocketRoute::StoredSize> tRemoteSocketRoute::ToBytes() const {
    std::array<uint8_t, StoredSize> b{};
    PutRemoteLong(&b[0], Kind);
    PutRemoteLong(&b[4], Socket);
    return b;
}

tRemoteChannelRef PlainRemoteChannelRef(const tChannel& Channel) {
    return {RemoteRawType(Channel.DataRec.ID), Channel.DataRec.nLogicalChannel};
}

tRemoteChannelRef MakeRemoteChannelRef(const tChannel& Channel, const tControlID& ControlID) {
    const uint8_t type = RemoteRawType(Channel.DataRec.ID);
    const uint16_t number = Channel.DataRec.nLogicalChannel;
    // A buss goes under its main channel group instead of ctBusses, so only the offset still tells
    // that it is one: buss 3 has number 20003.
    if (type == ctBusses)
        return {Channel.MainChannelGroup(), static_cast<uint16_t>(number + RemoteBussNumberOffset)};
    if (type == ctAuxOutputs || type == ctGroupOutputs)
        return {type, static_cast<uint16_t>(number + RemoteAuxGroupNumberOffset)};
    // An input lying on top of its multi is sent as the multi, while a member further down keeps
    // its own reference. Parameter 255 of the input module is exempt and names the input itself.
    if (IsRemoteInputType(type) && Channel.DataRec.MultiChannelID != 0 &&
        !(ControlID.Parameter == 255 && ControlID.Module == mtInput)) {
        const tConsole* console = Console();
        const tChannel* multi = console ? console->FindChannelID(Channel.DataRec.MultiChannelID) : nullptr;
        if (multi && GetMultiMember(*multi, multi->DataRec.OnTopIndex) == &Channel)
            return {ctMultis, multi->DataRec.nLogicalChannel};
    }
    return {type, number};
}

tRemoteChannelRef UnoffsetRemoteChannelRef(const tRemoteChannelRef& Ref) {
    // The larger offset must be tested first: 30003 also passes the buss test and would come out
    // as buss 10003. Taking off an offset does not undo the swap of an input for its multi.
    if (Ref.Number >= RemoteAuxGroupNumberOffset)
        return {Ref.Type, static_cast<uint16_t>(Ref.Number - RemoteAuxGroupNumberOffset)};
    if (Ref.Number >= RemoteBussNumberOffset) return {ctBusses, static_cast<uint16_t>(Ref.Number - RemoteBussNumberOffset)};
    return Ref;
}

tChannel* ResolveRemoteChannelRef(const tRemoteChannelRef& Ref) {
    const tRemoteChannelRef plain = UnoffsetRemoteChannelRef(Ref);
    const tConsole* console = Console();
    // A type outside the channel IDs' high byte names nothing (its ID would wrap onto another).
    if (!console || plain.Type == 0 || plain.Type > 255) return nullptr;
    // Looks up by the restored type, as a buss reference arrives with its group's type.
    return console->FindChannel(plain.Type, plain.Number);
}

// Only the module changes; the parameter number stays, and controls not listed pass through as
// they are.
tControlID RemapRemoteInputControlID(const tControlID& ControlID) {
    tControlID id = ControlID;
    if (id.Module == mtInput)
        switch (id.Parameter) {
        case 1: case 2: case 17: case 18: case 19: case 30: id.Module = mtBussTrim; break;
        default: break;
        }
    return id;
}

tRemoteKindTypes RemoteKindToChannelType(int32_t Kind) {
    switch (Kind) {
    case 0: return {1, 24};
    case 1: return {ctInputs, ctInputs + 3};
    case 2: return {ctAuxOutputs, ctAuxOutputs};
    case 3: case 4: return {ctGroupOutputs, ctGroupOutputs};
    case 5: return {ctControlGroups, ctControlGroups};
    case 6: return {ctSolo, ctSolo};
    case 7: return {ctMatrixOutputs, ctMatrixOutputs};
    case 8: return {ctMultis, ctMultis};
    case 9: return {ctNodal, ctNodal + 3};
    case 10: return {ctTalkbackOutputs, ctTalkbackOutputs};
    default: return {};
    }
}

// Adds up each type in the kind's inclusive range, so kind 1 sums four input types. An unknown
// kind or no console gives 0.
int32_t RemoteKindChannelCount(int32_t Kind) {
    const tRemoteKindTypes types = RemoteKindToChannelType(Kind);
    const tConsole* console = Console();
    int32_t count = 0;
    if (!console || types.First == 0) return count;
    for (int32_t t = types.First; t <= types.Last; ++t) count += console->ChannelCount(static_cast<uint8_t>(t));
    return count;
}

// Each listed item has its own code from 0 to 18, which leaves 19 free to mean not sent.
int32_t RemoteStatusNodeCode(int32_t Item) {
    switch (Item) {
    case 9: return 6;
    case 10: return 8;
    case 11: return 9;
    case 12: return 10;
    case 15: return 12;
    case 16: return 3;
    case 17: return 14;
    case 18: return 15;
    case 20: return 7;
    case 21: return 16;
    case 25: return 13;
    case 28: return 18;
    case 29: return 2;
    case 30: return 0;
    case 31: return 1;
    case 32: return 5;
    case 33: return 11;
    case 34: return 4;
    case 35: return 17;
    default: return RemoteNodeNotSent;
    }
}

// Value 3 folds into 2, and anything else outside 0..2, negatives included, becomes 3.
int32_t RemoteHostStatusValue(int32_t Value) {
    if (Value >= 0 && Value <= 2) return Value;
    return Value == 3 ? 2 : 3;
}

// Differs from the host status: here everything outside 0..2 becomes 2, so 4 gives 2 and not 3.
int32_t RemoteDiscoveredStatusValue(int32_t Value) { return Value >= 0 && Value <= 2 ? Value : 2; }

int32_t RemoteMeterMonitoringCode(uint16_t BridgeMeterID) {
    switch (BridgeMeterID) {
    case 288: case 2848: return 0;
    case 304: case 2864: return 1;
    case 3648: return 3;
    default: return 2;
    }
}

// Maps the query to a control code and asks SocketHasControl about it. Query 2 needs the channel
// type to choose between two codes; query 3 has no code and answers false.
bool RemoteSocketHasControl(const tChannel& Channel, int32_t Query) {
    uint8_t code = 0;
    switch (Query) {
    case 0: code = 134; break;
    case 1: code = 131; break;
    case 2: code = RemoteRawType(Channel.DataRec.ID) >= ctInternalSocketOutputs ? 144 : 137; break;
    case 4: code = 132; break;
    default: return false;
    }
    return SocketHasControl(Channel.DataRec.ID, code);
}

int32_t RemoteSocketTypeCode(uint8_t SocketType) {
    switch (SocketType) {
    case 1: case 2: case 21: case 24: case 35: case 80: case 81: return 8;
    case 3: case 4: case 36: return 9;
    case 22: case 85: return 10;
    case 25: case 37: case 38: return 11;
    default: return 0;
    }
}

int32_t RemoteSocketDirection(const tChannel& Channel, uint8_t Module, uint8_t Parameter) {
    const uint8_t type = RemoteRawType(Channel.DataRec.ID);
    // The two bounds are tried from outputs to inputs, so 0 is left for types between them. The
    // module and parameter count only for types below both.
    if (type >= ctInternalSocketOutputs) return 1;
    if (type >= ctInternalSocketInputs) return 0;
    switch (Module) {
    case mtInsert: return Parameter == 254 ? 0 : 1;
    case mtOutputRouting: return 0;
    default: return 1;
    }
}

} // namespace zx
