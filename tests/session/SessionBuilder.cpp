/*
 * Builds session family files in memory for tests. The Add calls serialize parts of the running
 * session at once and append the bytes to Sections, so Version and the session state must be set
 * first; a later change of Version reaches only the header. Header derives the address table from
 * the title lengths and section sizes, and Bytes writes header, titles and sections in that same
 * order, so the two must change together. The free functions build consoles, describe them as text
 * and handle files, including a copy with one damaged section.
 */
#include "tests/session/SessionBuilder.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/Group.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "snapshots/SnapshotData.h"
#include "tests/TestConsole.h"

namespace zx::sessiontest {

namespace {

// What a writer stores, with the builder's version as the session version.
std::vector<uint8_t> Stored(uint16_t Version, const std::function<void(tPXStream&)>& Store) {
    tPXStream S;
    S.Context.FileVersion = Version;
    Store(S);
    return S.Bytes();
}

// The length takes two bytes, low byte first; the high one stays zero because longer text is cut
// to 255 bytes. "Show" becomes 04 00 53 68 6f 77. Header counts the same 2 + min(size, 255) bytes,
// so a change here alone would shift the sections away from their addresses.
void PutString(std::vector<uint8_t>& Out, const std::string& Text) {
    const size_t n = std::min<size_t>(Text.size(), 255);
    Out.push_back(static_cast<uint8_t>(n));
    Out.push_back(0);
    Out.insert(Out.end(), Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace

tSessionBuilder& tSessionBuilder::Add(uint8_t ID, std::vector<uint8_t> Bytes) {
    Sections.push_back({ID, std::move(Bytes)});
    return *this;
}

tSessionBuilder& tSessionBuilder::AddRackTable() {
    return Add(246, Stored(Version, [](tPXStream& S) {
                   S.WriteObjectID(246);
                   RackTableStore(S);
               }));
}

tSessionBuilder& tSessionBuilder::AddConsole() {
    return Add(201, Stored(Version, [](tPXStream& S) {
                   S.WriteObjectID(201);
                   Console()->Store(S);
               }));
}

tSessionBuilder& tSessionBuilder::AddSnapshotList() {
    return Add(210, Stored(Version, [](tPXStream& S) {
                   S.WriteObjectID(210);
                   SnapshotList().Store(S);
               }));
}

tSessionBuilder& tSessionBuilder::AddSessionSnapshot() {
    return Add(211, Stored(Version, [](tPXStream& S) {
                   auto snapshot = tConsoleSnapshot::Create(&SnapshotList(), nullptr, 0, false, true, true, false);
                   S.WriteObjectID(211);
                   snapshot->Store(S);
               }));
}

tSessionBuilder& tSessionBuilder::AddBanks() {
    // Without banks the sections added later move up one place: in AddRunningSession the layout
    // then becomes the fifth section instead of the sixth.
    if (!ChannelBanks()) return *this;
    return Add(243, Stored(Version, [](tPXStream& S) { StoreChannelBanksSection(S, *ChannelBanks()); }));
}

tSessionBuilder& tSessionBuilder::AddLayout() {
    return Add(212, Stored(Version, [](tPXStream& S) { StoreConsoleLayoutRec(S, Session().ConsoleLayout); }));
}

tSessionBuilder& tSessionBuilder::AddRunningSession() {
    AddRackTable();
    AddConsole();
    AddSnapshotList();
    AddSessionSnapshot();
    AddBanks();
    return AddLayout();
}

// The `continue` statements inside the switch go on with the catalogue loop, so a section handled
// there does not reach the owner lookup below and is not added twice. A catalogue entry without a
// registered owner is skipped silently.
tSessionBuilder& tSessionBuilder::AddEverySection() {
    for (const tSectionInfo& info : SectionCatalogue()) {
        switch (info.ID) {
            case 246: AddRackTable(); continue;
            case 201: AddConsole(); continue;
            case 210: AddSnapshotList(); continue;
            case 211: AddSessionSnapshot(); continue;
            case 243: AddBanks(); continue;
            case 212: AddLayout(); continue;
            case 207:
                Add(207, Stored(Version, [](tPXStream& S) {
                        S.WriteObjectID(207);
                        // A missing list is stored as an empty one, so section 207 is present
                        // either way.
                        if (const tDataList* list = SocketMapState().HDSDIList.get()) list->Store(S);
                        else tDataList(16, "HDSDI list").Store(S);
                    }));
                continue;
            default: break;
        }
        const tSectionOwner* owner = FindSectionOwner(info.ID);
        if (!owner) continue;
        // An owner's own Written test decides alone when there is one. Otherwise the catalogue's
        // condition counts: Always stores the section, and any other condition stores it only
        // while NoAutomation is off.
        const bool written = owner->Written ? owner->Written()
                                            : info.WrittenWhen == tSectionCondition::Always || !Shared().NoAutomation;
        if (written) Add(info.ID, Stored(Version, [owner](tPXStream& S) { owner->Store(S); }));
    }
    return *this;
}

tFileHeader tSessionBuilder::Header() const {
    static constexpr tHeaderKind TemplateOf[5] = {hkConsole, hkConsole, hkSession, hkLibrary, hkMix};
    tFileHeader h;
    // A Kind above 4 takes entry 0, the console template. The template has to be copied before the
    // model code and the format letter, which overwrite parts of it.
    const tHeaderTemplate t = InitialHeaderTemplates()[TemplateOf[Kind <= 4 ? Kind : 0]];
    std::memcpy(h.Signature.data(), t.data(), t.size());
    std::memcpy(h.Signature.data() + HeaderCodeOffset, ConsoleModel(ConsoleType).Code.data(), HeaderCodeLength);
    h.Signature[21] = FormatLetter;
    h.HeaderSize = FileHeaderSize;
    h.SoftwareVersion = Version;
    if (Kind == fkConsole || Kind == fkSession)
        h.SetConsoleRec(ConsoleRec ? *ConsoleRec : ConsoleMapGlobals().ConsoleRec);

    // The limit is checked here and not in Add, so a builder with too many sections throws only
    // when Header, Bytes or Write is called.
    if (Sections.size() > 38) throw std::runtime_error("a session holds at most 38 sections");
    int32_t at = static_cast<int32_t>(FileHeaderSize);
    // Entry 0 addresses the title strings and the sections start at entry 1. With the default
    // titles the first section of a session lies at FileHeaderSize + 6 + 9. Kinds without titles
    // have their first section at the same address as entry 0.
    h.ObjectAddresses[0] = at;
    if (Kind == fkConsole || Kind == fkSession) at += 2 + static_cast<int32_t>(std::min<size_t>(FileTitle.size(), 255));
    if (Kind == fkSession) at += 2 + static_cast<int32_t>(std::min<size_t>(SessionTitle.size(), 255));
    size_t i = 1;
    for (const tBuiltSection& s : Sections) {
        h.ObjectIDs[i] = s.ID;
        h.ObjectAddresses[i] = at;
        at += static_cast<int32_t>(s.Bytes.size());
        ++i;
    }
    // This address equals the total file length, so the last section's size can be found by
    // subtraction like the others.
    h.ObjectAddresses[i] = at;   // the end marker
    return h;
}

std::vector<uint8_t> tSessionBuilder::Bytes() const {
    const tFileHeader::tBytes header = Header().ToBytes();
    std::vector<uint8_t> out(header.begin(), header.end());
    if (Kind == fkConsole || Kind == fkSession) PutString(out, FileTitle);
    if (Kind == fkSession) PutString(out, SessionTitle);
    for (const tBuiltSection& s : Sections) out.insert(out.end(), s.Bytes.begin(), s.Bytes.end());
    return out;
}

std::string tSessionBuilder::Write(const std::string& FileName) const {
    WriteBytes(FileName, Bytes());
    return FileName;
}

tConsole& BuildConsole(uint8_t ConsoleType, const tConsoleRec& Rec) {
    Session().ConsoleType = ConsoleType;
    Session().Console = ::testsupport::NewConsole(Rec);
    return *Session().Console;
}

// The result is 246 bytes: 14 bytes that open the section and end in the group count 2, then two
// groups of 116 bytes.
std::vector<uint8_t> TinyConsoleSection(uint16_t Version) {
    const bool old = Version < 900;
    auto group = [](uint8_t Type) {
        std::vector<uint8_t> g = {0xca, 0x00, 0x6c, 0x00, Type};
        // The 108 (6c 00) in the group's opening bytes covers the type byte and the 107 zeros
        // after it; four more zero bytes close the empty group.
        g.resize(g.size() + 107 + 4, 0);
        return g;
    };
    std::vector<uint8_t> b = {0xc9, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x00, 0x00};
    for (uint8_t t : {uint8_t(old ? 12 : 14), uint8_t(old ? 40 : 27)}) {
        const std::vector<uint8_t> g = group(t);
        b.insert(b.end(), g.begin(), g.end());
    }
    return b;
}

// A group without channels ends at the colon, and a channel adds its ID, stereo mode and title, as
// in "257/0/Vox". Other channel data is left out, so two equal descriptions do not prove equal
// consoles.
std::vector<std::string> Describe(const tConsole& C) {
    std::vector<std::string> out;
    for (const tGroup* g : C) {
        std::ostringstream s;
        s << "group " << int(g->ID) << " '" << g->Name.str() << "' " << g->Count() << ":";
        for (const tChannel* ch : *g)
            s << " " << ch->DataRec.ID << "/" << int(ch->DataRec.StereoMode) << "/" << ch->DataRec.Title.str();
        out.push_back(s.str());
    }
    return out;
}

std::string TempFolder(const std::string& Name) {
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("zx-" + Name + "-" + std::to_string(::getpid()));
    // A second call with the same name in one process deletes what the first call's folder held.
    // The process ID keeps test programs running side by side apart.
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

void WriteBytes(const std::string& FileName, const std::vector<uint8_t>& Bytes) {
    std::ofstream f(FileName, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    // A failed open is caught here too, since it leaves the stream in a failed state and the write
    // then does nothing.
    if (!f) throw std::runtime_error("cannot write " + FileName);
}

// A file that cannot be opened gives an empty vector and no exception; WriteWithDamagedBody relies
// on this to return false for it.
std::vector<uint8_t> ReadBytes(const std::string& FileName) {
    std::ifstream f(FileName, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool WriteWithDamagedBody(const std::string& From, const std::string& To) {
    std::vector<uint8_t> bytes = ReadBytes(From);
    // The address table starts at byte 256 with four bytes per entry. Entry 3 is the third section
    // because entry 0 belongs to the titles.
    const size_t entry = 256 + 4 * 3;
    if (entry + 3 >= bytes.size()) return false;
    // The address is stored low byte first. The top byte is widened before its shift, as shifting
    // it as an int could run into the sign bit.
    const uint32_t at = bytes[entry] | bytes[entry + 1] << 8 | bytes[entry + 2] << 16 | uint32_t(bytes[entry + 3]) << 24;
    if (size_t(at) + 1 >= bytes.size()) return false;
    // Flipping all bits guarantees that both ID bytes change: a snapshot list's d2 00 becomes 2d
    // ff. Length and addresses stay as they were, so the header still matches the file.
    bytes[at] ^= 0xFF;
    bytes[at + 1] ^= 0xFF;
    WriteBytes(To, bytes);
    return true;
}

} // namespace zx::sessiontest
