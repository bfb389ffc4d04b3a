// Snapshot groups and the MIDI lists that snapshots send on recall.
#include <algorithm>

#include "foundation/SessionServices.h"
#include "foundation/Utils.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotData.h"

namespace zx {

// ==== Groups ====

namespace {
// Guards the SectionNumber - 1 index used below: sections run from 1 to 4 and land in slots 0 to 3
// of RelativeChanges.
bool ValidSection(int32_t SectionNumber) { return SectionNumber >= 1 && SectionNumber <= 4; }
} // namespace

// Groups count from 1, because group number 0 marks an ungrouped snapshot; group 1 is item 0. A
// number outside the list gives an empty name.
std::string tSnapshotGroupsList::GroupName(int32_t GroupNumber) const {
    return (GroupNumber >= 1 && GroupNumber <= Count()) ? Items(GroupNumber - 1)->Name.str() : std::string();
}

// The pointer leads into the group's own item, so it must not be kept beyond the life of that
// item. It is null for number 0 or one past the list.
tSectionScope* tSnapshotGroupsList::GroupSectionScope(int32_t GroupNumber) const {
    return (GroupNumber >= 1 && GroupNumber <= Count()) ? &Items(GroupNumber - 1)->SectionScope : nullptr;
}

void tSnapshotGroupsList::SetGroupRelativeChanges(int32_t GroupNumber, int32_t SectionNumber, uint32_t Modules) {
    if (GroupNumber < 1 || GroupNumber > Count() || !ValidSection(SectionNumber)) return;
    Items(GroupNumber - 1)->RelativeChanges[static_cast<size_t>(SectionNumber - 1)] = Modules;
}

uint32_t tSnapshotGroupsList::GetGroupRelativeChanges(int32_t GroupNumber, int32_t SectionNumber) const {
    if (GroupNumber < 1 || GroupNumber > Count() || !ValidSection(SectionNumber)) return 0;
    return Items(GroupNumber - 1)->RelativeChanges[static_cast<size_t>(SectionNumber - 1)];
}

bool tSnapshotGroupsList::ModuleMaintainsRelativeChanges(int32_t GroupNumber, int32_t SectionNumber,
                                                         int32_t ModuleID) const {
    // The mask has 32 bits, and a shift by a negative count or by 32 and more is undefined. With
    // mask 0x20, module 5 gives 1 and module 4 gives 0.
    if (ModuleID < 0 || ModuleID > 31) return false;
    return (GetGroupRelativeChanges(GroupNumber, SectionNumber) >> ModuleID) & 1u;
}

bool tSnapshotGroupsList::RelativeChangesInGroup(int32_t GroupNumber) const {
    if (GroupNumber < 1 || GroupNumber > Count()) return false;
    const auto& sets = Items(GroupNumber - 1)->RelativeChanges;
    return std::any_of(sets.begin(), sets.end(), [](uint32_t s) { return s != 0; });
}

// ==== MIDI list ====

namespace {
constexpr uint8_t DisabledBit = 0x80;
constexpr size_t MaxMessageLength = 255;

uint8_t ByteAt(const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]); }
int32_t ByteOrNone(const std::string& s, size_t i) { return i < s.size() ? ByteAt(s, i) : -1; }
} // namespace

// Walks the string from the front, as a message is one length byte followed by that many bytes. In
// 02 41 90 01 42, message 0 has Pos 0 and Length 2, and message 1 has Pos 3 and Length 1. A
// negative Index stops at the first message, which MoveMessage uses to keep a first message in
// front.
bool tMIDIlist::Find(int32_t Index, tSpan& Span) const {
    const size_t len = MIDIstrings.size();
    size_t p = 0;
    for (int32_t n = 0; p + 1 < len; ++n) {
        const size_t stated = ByteAt(MIDIstrings, p);
        if (n >= Index) {
            // A message cut short by a damaged file holds only the bytes that are there.
            Span.Pos = p;
            Span.Length = std::min(stated, len - p - 1);
            return true;
        }
        p += stated + 1;
    }
    return false;
}

size_t tMIDIlist::EndOfMessages() const {
    const size_t len = MIDIstrings.size();
    size_t p = 0;
    while (p + 1 < len) p += static_cast<size_t>(ByteAt(MIDIstrings, p)) + 1;
    // The length byte of a cut-off last message can carry p beyond the string, and insert at such
    // a position would throw.
    return std::min(p, len);
}

int32_t tMIDIlist::Count() const {
    const size_t len = MIDIstrings.size();
    int32_t n = 0;
    for (size_t p = 0; p + 1 < len; p += static_cast<size_t>(ByteAt(MIDIstrings, p)) + 1) ++n;
    return n;
}

int32_t tMIDIlist::GetMessagePos(int32_t Index) const {
    tSpan m;
    return Find(Index, m) ? static_cast<int32_t>(m.Pos) + 1 : -1;
}

// The disabled bit is taken out of the copy, so callers get the plain port byte and must ask
// Disabled for the state.
std::string tMIDIlist::GetMessage(int32_t Index) const {
    tSpan m;
    if (!Find(Index, m)) return {};
    std::string msg = MIDIstrings.substr(m.Pos + 1, m.Length);
    if (!msg.empty()) msg[0] = static_cast<char>(ByteAt(msg, 0) & ~DisabledBit);
    return msg;
}

void tMIDIlist::Insert(int32_t Index, const std::string& aMsg) {
    // The length is stored in a single byte, so whatever follows the first 255 bytes is dropped.
    const std::string msg = aMsg.substr(0, MaxMessageLength);
    tSpan m;
    const size_t at = Find(Index, m) ? m.Pos : EndOfMessages();
    MIDIstrings.insert(at, static_cast<char>(msg.size()) + msg);
}

void tMIDIlist::Replace(int32_t Index, const std::string& aMsg) {
    const std::string msg = aMsg.substr(0, MaxMessageLength);
    // Read before the bytes change, since the disabled state lives in the first byte, which the
    // new message overwrites.
    const bool wasDisabled = Disabled(Index);
    tSpan m;
    // Overwriting in place needs both the stated and the present length to match. A cut-off
    // message has a stated length larger than its bytes, so it is rebuilt with a true length byte.
    if (Find(Index, m) && ByteAt(MIDIstrings, m.Pos) == msg.size() && m.Length == msg.size()) {
        MIDIstrings.replace(m.Pos + 1, msg.size(), msg);
    } else {
        Delete(Index);
        Insert(Index, msg);
    }
    if (wasDisabled) Disable(Index, true);
}

void tMIDIlist::MoveMessage(int32_t Index, int32_t Direction) {
    tSpan m;
    if (!Find(Index, m)) return;
    // The bytes as they are (the disabled bit with them), the length byte made true.
    std::string raw = MIDIstrings.substr(m.Pos, m.Length + 1);
    raw[0] = static_cast<char>(m.Length);
    MIDIstrings.erase(m.Pos, m.Length + 1);
    tSpan to;
    // The target is looked up after the erase, in the shortened list. Moving A in A B C by +1
    // leaves B C, finds C at index 1 and inserts before it, giving B A C.
    const size_t at = Find(Index + Direction, to) ? to.Pos : EndOfMessages();
    MIDIstrings.insert(at, raw);
}

void tMIDIlist::Delete(int32_t Index) {
    tSpan m;
    if (Find(Index, m)) MIDIstrings.erase(m.Pos, m.Length + 1);
}

bool tMIDIlist::Disabled(int32_t Index) const {
    tSpan m;
    return Find(Index, m) && m.Length > 0 && (ByteAt(MIDIstrings, m.Pos + 1) & DisabledBit);
}

void tMIDIlist::Disable(int32_t Index, bool IsDisabled) {
    tSpan m;
    // An empty message has no port byte, and the byte behind its length belongs to the next
    // message.
    if (!Find(Index, m) || m.Length == 0) return;
    char& port = MIDIstrings[m.Pos + 1];
    const uint8_t b = static_cast<uint8_t>(port);
    port = static_cast<char>(IsDisabled ? (b | DisabledBit) : (b & ~DisabledBit));
}

// The first byte must agree, then the status byte decides how much more is compared. For kind 3
// bytes 1 and 2 count and a later value byte is ignored, for kind 2 byte 1 alone, otherwise the
// whole message. Disabled messages can match too, because GetMessage clears their bit.
int32_t tMIDIlist::FindMessageIndex(const std::string& aMsg) const {
    if (aMsg.empty()) return -1;
    const int32_t kind = aMsg.size() > 1 ? MIDIDataByteCount(ByteAt(aMsg, 1)) : 0;
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        const std::string msg = GetMessage(i);
        if (msg.empty() || msg[0] != aMsg[0]) continue;
        bool match;
        if (kind == 3) match = ByteOrNone(msg, 1) == ByteOrNone(aMsg, 1) && ByteOrNone(msg, 2) == ByteOrNone(aMsg, 2);
        else if (kind == 2) match = ByteOrNone(msg, 1) == ByteOrNone(aMsg, 1);
        else match = msg == aMsg;
        if (match) return i;
    }
    return -1;
}

void tMIDIlist::SendMessage(int32_t Index) const {
    tSpan m;
    if (!Find(Index, m) || m.Length == 0 || Disabled(Index)) return;
    // The first byte holds the port with 64 added, so 65 sends to port 1; the bytes after it are
    // the message itself.
    SendSurfaceMIDIMessage((ByteAt(MIDIstrings, m.Pos + 1) & 0x7F) - 64, MIDIstrings.substr(m.Pos + 2, m.Length - 1));
}

int32_t tMIDIlist::GetHashTotal() const {
    int32_t h = 0;
    for (size_t i = 0; i + 1 < MIDIstrings.size(); ++i) h += ByteAt(MIDIstrings, i);
    return h;
}

} // namespace zx
