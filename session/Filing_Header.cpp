// The session file header, its older layouts, the header check and the section catalogue.
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "platform/Streams.h"
#include "platform/UnitState.h"
#include "session/Filing.h"

namespace zx {

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t Address(const tFileHeader::tBytes& b, int32_t i) {
    return static_cast<int32_t>(Get32(b.data() + hoObjectAddresses + 4 * static_cast<size_t>(i)));
}
uint8_t ID(const tFileHeader::tBytes& b, int32_t i) { return b[hoObjectIDs + static_cast<size_t>(i)]; }

// The signature template of a file kind 1..4.
const tHeaderTemplate& TemplateOfKind(uint8_t Kind) {
    static constexpr tHeaderKind ByKind[5] = {hkConsole, hkConsole, hkSession, hkLibrary, hkMix};
    return Globals().HeaderTemplates[ByKind[Kind]];
}

bool SameBytes(const uint8_t* a, const uint8_t* b, size_t First, size_t Last) {
    return std::memcmp(a + First, b + First, Last - First + 1) == 0;
}

// The layout of 328 bytes: directory at 128..327, counts of 8 bytes each at 38..61.
void Convert328(tFileHeader::tBytes& b) {
    std::memmove(b.data() + 256, b.data() + 128, 200);
    std::memmove(b.data() + 86, b.data() + 62, 170);
    uint8_t counts[24];
    std::memcpy(counts, b.data() + 38, 24);
    for (size_t i = 0; i < 8; ++i) {
        Put16(b.data() + 38 + 2 * i, counts[i]);        // nInputs
        Put16(b.data() + 54 + 2 * i, counts[8 + i]);    // nAuxes
        Put16(b.data() + 70 + 2 * i, counts[16 + i]);   // nGroups
    }
}

// The layout of 256 bytes: 32 directory dwords, the ID in the top byte and the offset in the
// low 24 bits. They lie at 128..255, the same place as the directory of the 328-byte layout:
// a 256-byte header has room for them nowhere else.
void Convert256(tFileHeader::tBytes& b) {
    uint32_t entries[32];
    for (size_t i = 0; i < 32; ++i) entries[i] = Get32(b.data() + 128 + 4 * i);
    std::memset(b.data() + 128, 0, 128);
    std::memset(b.data() + hoObjectAddresses, 0, FileHeaderSize - hoObjectAddresses);
    for (size_t i = 0; i < 32; ++i) {
        b[hoObjectIDs + i] = static_cast<uint8_t>(entries[i] >> 24);
        Put32(b.data() + hoObjectAddresses + 4 * i, entries[i] & 0xFFFFFF);
    }
}

uint8_t IdentifyCode(const uint8_t* Code) {
    for (uint8_t t = 14; t <= 27; ++t)
        if (std::memcmp(ConsoleModel(t).Code.data(), Code, HeaderCodeLength) == 0) return t;
    return 0;
}

bool SameModelCode(uint8_t A, uint8_t B) { return ConsoleModel(A).Code == ConsoleModel(B).Code; }

// The type a file of the model of Type counts as, read for the console type Running.
uint8_t TypeReadAs(uint8_t Type, uint8_t Running) { return SameModelCode(Type, Running) ? Running : Type; }

int32_t CheckBytes(tFileHeader::tBytes& b, int64_t FileSize, uint8_t& FileKind, uint8_t& ConsoleType) {
    const uint16_t headerSize = Get16(b.data() + hoHeaderSize);
    if (headerSize == FileHeaderSize328) Convert328(b);
    else if (headerSize == FileHeaderSize256) Convert256(b);

    // Section addresses never decrease, up to and including the end marker, which must stand
    // within the directory and hold the file size.
    int32_t i = 1;
    int32_t last = 0;
    while (i < DirectoryEntries && ID(b, i) != 0) {
        if (Address(b, i) < last) return frNotSessionFile;
        last = Address(b, i);
        ++i;
    }
    if (i >= DirectoryEntries) return frNotSessionFile;
    if (Address(b, i) < last || Address(b, i) != FileSize) return frNotSessionFile;

    if (FileKind == fkDetect) {
        if (SameBytes(b.data(), TemplateOfKind(fkConsole).data(), 14, 19)) FileKind = fkConsole;
        else if (SameBytes(b.data(), TemplateOfKind(fkSession).data(), 14, 19)) FileKind = fkSession;
    }
    if (FileKind < fkConsole || FileKind > fkMix) return frNotSessionFile;
    const tHeaderTemplate& t = TemplateOfKind(FileKind);
    if (!SameBytes(b.data(), t.data(), 0, 9)) return frNotSessionFile;

    bool format = SameBytes(b.data(), t.data(), 14, 21);
    if (!format) format = SameBytes(b.data(), t.data(), 14, 20) && b[21] < t[21];
    const uint16_t version = Get16(b.data() + hoSoftwareVersion);
    const uint8_t extensions = b[hoConsoleRec + 1];
    if (!format || b[21] < '4' || version < 257 || (version < 451 && (extensions & extBroadcast)) || version == 1102)
        return frIncompatible;

    if (Address(b, 1) == 0) return frNotSessionFile;
    if (FileKind == fkLibrary || FileKind == fkMix) return frLoaded;

    const uint8_t type = IdentifyCode(b.data() + HeaderCodeOffset);
    if (type == 0) return frNotSessionFile;
    int32_t result = frLoaded;
    // The model the file is read for: the caller's, else the running console's.
    const uint8_t running = ConsoleType != 0 ? ConsoleType : Session().ConsoleType;
    // A ZX7 session runs on a type 21 and a ZX5 session on a type 24.
    if (!SameModelCode(type, running) && !((running == 21 && type == 14) || (running == 24 && type == 19)))
        result = frIncompatible;
    ConsoleType = TypeReadAs(type, running);
    if (version == 752) return frNotSessionFile;
    return result;
}

} // namespace

// ---- tFileHeader ----

tFileHeader::tBytes tFileHeader::ToBytes() const {
    tBytes b{};
    std::memcpy(b.data(), Signature.data(), Signature.size());
    Put16(b.data() + hoHeaderSize, HeaderSize);
    Put16(b.data() + hoSoftwareVersion, SoftwareVersion);
    std::memcpy(b.data() + hoConsoleRec, filler.data(), filler.size());
    for (size_t i = 0; i < DirectoryEntries; ++i) {
        Put32(b.data() + hoObjectAddresses + 4 * i, static_cast<uint32_t>(ObjectAddresses[i]));
        b[hoObjectIDs + i] = ObjectIDs[i];
    }
    return b;
}

tFileHeader tFileHeader::FromBytes(const tBytes& b) {
    tFileHeader h;
    std::memcpy(h.Signature.data(), b.data(), h.Signature.size());
    h.HeaderSize = Get16(b.data() + hoHeaderSize);
    h.SoftwareVersion = Get16(b.data() + hoSoftwareVersion);
    std::memcpy(h.filler.data(), b.data() + hoConsoleRec, h.filler.size());
    for (size_t i = 0; i < DirectoryEntries; ++i) {
        h.ObjectAddresses[i] = static_cast<int32_t>(Get32(b.data() + hoObjectAddresses + 4 * i));
        h.ObjectIDs[i] = b[hoObjectIDs + i];
    }
    return h;
}

tConsoleRec tFileHeader::ConsoleRec() const {
    return tConsoleRec::FromBytes(std::span<const uint8_t>(filler.data(), tConsoleRec::Size));
}

void tFileHeader::SetConsoleRec(const tConsoleRec& Rec) {
    const tConsoleRec::tBytes b = Rec.ToBytes();
    std::memcpy(filler.data(), b.data(), b.size());
}

// ---- The header check ----

int32_t CheckSessionHeader(TStream& S, uint8_t& FileKind, uint8_t& ConsoleType, tFileHeader& Header) {
    tFileHeader::tBytes b = Header.ToBytes();
    S.Seek(0, TSeekOrigin::soBeginning);
    // Plain reads: a short file leaves the rest of the caller's header as it was.
    S.Read(b.data(), static_cast<int32_t>(FileHeaderSize256));
    const int32_t more = static_cast<int32_t>(std::min<size_t>(FileHeaderSize, Get16(b.data() + hoHeaderSize))) -
                         static_cast<int32_t>(FileHeaderSize256);
    if (more > 0) S.Read(b.data() + FileHeaderSize256, more);
    const int32_t result = CheckBytes(b, S.Size(), FileKind, ConsoleType);
    Header = tFileHeader::FromBytes(b);
    return result;
}

uint8_t FileConsoleTypeFor(const tFileHeader& Header, uint8_t ReadFor) {
    return TypeReadAs(IdentifyConsoleType(Header), ReadFor != 0 ? ReadFor : Session().ConsoleType);
}

uint8_t IdentifyConsoleType(const tFileHeader& Header) { return IdentifyCode(Header.Signature.data() + HeaderCodeOffset); }

int32_t FindSection(uint8_t ObjectID, const tFileHeader& Header) {
    for (int32_t i = 1; i < DirectoryEntries && Header.ObjectIDs[static_cast<size_t>(i)] != 0; ++i)
        if (Header.ObjectIDs[static_cast<size_t>(i)] == ObjectID) return i;
    return 0;
}

int32_t SectionLength(uint8_t ObjectID, const tFileHeader& Header) {
    const int32_t i = FindSection(ObjectID, Header);
    if (i == 0 || i + 1 >= DirectoryEntries) return 0;
    const int64_t n = static_cast<int64_t>(Header.ObjectAddresses[static_cast<size_t>(i + 1)]) -
                      Header.ObjectAddresses[static_cast<size_t>(i)];
    // Addresses of a damaged directory can lie more than 2 GiB apart: never wrap to a negative length.
    return n > 0 ? static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)) : 0;
}

// ---- The section catalogue ----

namespace {

using F = tSectionForm;
using W = tSectionCondition;

constexpr tSectionInfo Catalogue[] = {
    // Order ID  Form             Record  Written when              Check text
    {1,  219, F::Object,       0,     W::Always,              "PresetsList"},
    {2,  246, F::ObjectRecord, 10500, W::Always,              "I/O Devices"},
    {3,  252, F::Object,       0,     W::Always,              "IODeviceList"},
    {4,  201, F::Object,       0,     W::Always,              "Console"},
    {5,  210, F::Object,       0,     W::Always,              "SnapshotList"},
    {6,  115, F::Object,       0,     W::Always,              "SnapshotSetlist"},
    {7,  211, F::Object,       0,     W::Always,              "SessionSnapshot"},
    {8,  240, F::ObjectRecord, 36,    W::AutomationOn,        "MixEditor"},
    {9,  204, F::RawRecord,    96,    W::AutomationOn,        ""},
    {10, 205, F::RawRecord,    96,    W::AutomationOn,        ""},
    {11, 243, F::Object,       0,     W::Always,              "ChannelBanks"},
    {12, 212, F::RawRecord,    807,   W::Always,              ""},
    {13, 228, F::RawRecord,    384,   W::Always,              ""},
    {14, 217, F::RawRecord,    70,    W::Always,              ""},
    {15, 232, F::Object,       0,     W::Always,              "SourcesList"},
    {16, 234, F::Object,       0,     W::Always,              "SpeakersList"},
    {17, 236, F::Object,       0,     W::Always,              "UpMixPresets"},
    {18, 237, F::Object,       0,     W::Always,              "SoloMixMatrix"},
    {19, 221, F::Object,       0,     W::Always,              "LocatesList"},
    {20, 207, F::Object,       0,     W::Always,              "HDSDI list"},
    {21, 214, F::Object,       0,     W::AutomationOn,        "AutoModeList"},
    {22, 242, F::Object,       0,     W::AutomationOn,        "MixPassList"},
    {23, 241, F::Events,       0,     W::AutomationOn,        ""},
    {24, 247, F::RawText,      0,     W::NotesPresent,        ""},
    {25, 248, F::Object,       0,     W::Always,              "MacrosList"},
    {26, 253, F::Object,       0,     W::EncodersExist,       "EncodersList"},
    {27, 254, F::Object,       0,     W::ChMacrosExist,       "ChMacrosList"},
    {28, 249, F::RawRecord,    640,   W::Always,              ""},
    {29, 206, F::Object,       0,     W::PlayersExist,        "PlayersList"},
    {30, 250, F::RawRecord,    912,   W::Always,              ""},
    {31, 235, F::RawText,      0,     W::NamesNotEmpty,       ""},
    {32, 226, F::RawRecord,    4,     W::Always,              ""},
    {33, 208, F::RawRecord,    48,    W::Always,              ""},
    {34, 227, F::RawRecord,    21,    W::Always,              ""},   // 20 before version 2219
    {35, 229, F::Object,       0,     W::Always,              "CopyAudioPresetsList"},
    {36, 225, F::Object,       0,     W::Always,              "SoftCommandsList"},
    {37, 238, F::RawRecord,    5892,  W::PluginRackLinkOn,    ""},
    {38, 112, F::Object,       0,     W::PluginMapExists,     "FourierPluginMapList"},
    {39, 111, F::Object,       0,     W::SnapshotMapExists,   "FourierSnapshotList"},
    {40, 114, F::RawRecord,    16,    W::IdentifierNotZero,   ""},
    {41, 113, F::Object,       0,     W::TransformRacksExist, "FourierRackList"},
};

// Catalogue sections the session library does not read or write itself, in catalogue
// order: their owners live in the libraries above and register themselves
// (RegisterSectionOwner); until one does, the reader skips its section as it skips unknown
// IDs, and the writer leaves it out.
constexpr uint8_t OwnedAbove[] = {
    219,                       // presets
    252,                       // I/O devices
    115,                       // setlists
    240, 204, 205,             // automation editor and scopes
    228, 217,                  // surface bank settings, monitoring
    232, 234, 236, 237,        // sources, speaker sets, up-mix presets, solo mix matrix
    221,                       // locate points
    214, 242, 241,             // automation modes, mix passes, events
    247,                       // session notes
    248, 253, 254,             // macros, encoders, channel macros
    249, 206, 250,             // spill sets, players, MIDI device table
    235,                       // channel names
    226, 208, 227,             // live security, gang scope, console settings
    229, 225, 238,             // copy-audio presets, soft commands, plug-in rack link
    112, 111, 114, 113,        // plug-in map and the transform.engine sections
};

bool IsOwnedAbove(uint8_t ID) { return std::find(std::begin(OwnedAbove), std::end(OwnedAbove), ID) != std::end(OwnedAbove); }

struct tOwnerState {
    std::map<uint8_t, tSectionOwner> Owners;
    // The sections of OwnedAbove still without an owner, kept in step with Owners.
    std::vector<uint8_t> Without{std::begin(OwnedAbove), std::end(OwnedAbove)};
};

tOwnerState& Owners() {
    static tOwnerState s;
    return s;
}

void ResetSectionOwners() { Owners() = tOwnerState{}; }

} // namespace

void RegisterSectionOwner(uint8_t ID, tSectionOwner Owner) {
    if (!IsOwnedAbove(ID))
        throw std::logic_error("section " + std::to_string(ID) + " is not one a higher library owns");
    tOwnerState& st = Owners();
    if (Owner.Load && Owner.Store) st.Owners[ID] = std::move(Owner);
    else st.Owners.erase(ID);
    st.Without.clear();
    for (uint8_t id : OwnedAbove)
        if (!st.Owners.count(id)) st.Without.push_back(id);
}

const tSectionOwner* FindSectionOwner(uint8_t ID) {
    const auto it = Owners().Owners.find(ID);
    return it == Owners().Owners.end() ? nullptr : &it->second;
}

std::span<const uint8_t> SectionsWithoutOwner() { return Owners().Without; }
std::span<const uint8_t> PendingSectionIDs() { return Owners().Without; }

bool SectionHasOwner(uint8_t ID) {
    if (FindSectionInfo(ID) == nullptr) return false;
    return !IsOwnedAbove(ID) || FindSectionOwner(ID) != nullptr;
}

std::span<const tSectionInfo> SectionCatalogue() { return Catalogue; }

const tSectionInfo* FindSectionInfo(uint8_t ID) {
    for (const tSectionInfo& s : Catalogue)
        if (s.ID == ID) return &s;
    return nullptr;
}

[[maybe_unused]] const bool OwnersResetRegistered = RegisterUnitReset("Filing", &ResetSectionOwners);

} // namespace zx
