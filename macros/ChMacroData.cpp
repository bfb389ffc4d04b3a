/*
 * Holds the session's channel macros and an index telling which channels carry each macro. The
 * list owns the macros; channel slots and index keys are plain pointers into it, so slots are
 * cleared before a macro is freed and the index is dropped before the list is replaced. Loading
 * reads the list, turns the positions stored in the slots into pointers, makes the list the
 * session's and then builds the index. Later slot changes are followed one at a time, which needs
 * the call to come before the slot is written.
 */
#include "macros/ChMacroData.h"

#include <algorithm>
#include <cstring>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"

namespace zx {

namespace {

constexpr TColor NewChMacroColour = 128;

// Calls f with a reference, so f may change the channel. Without a console nothing is called.
template <class F> void ForEachChannel(F f) {
    if (tConsole* console = Console())
        for (tGroup* g : *console)
            for (tChannel* ch : *g) f(*ch);
}

} // namespace

// ==== Commands ====

std::unique_ptr<tChMacroCommandRec> tChMacroCommandRec::Read(tPXStream& S) {
    // The constructor taking a block is private, so std::make_unique cannot reach it.
    return std::unique_ptr<tChMacroCommandRec>(
        new tChMacroCommandRec(ReadBlock(S, HeaderSize, MinSize, "channel macro command")));
}

std::unique_ptr<tChMacroCommandRec> tChMacroCommandRec::FromReceived(std::span<const uint8_t> Bytes) {
    std::optional<std::vector<uint8_t>> block = ReceivedBlock(Bytes, HeaderSize, MinSize);
    if (!block) return nullptr;
    return std::unique_ptr<tChMacroCommandRec>(new tChMacroCommandRec(std::move(*block)));
}

// The text starts at byte 20, where the integer and float values also lie, so it overwrites a
// number. The data type changes with it because the recall chooses its text path by that type.
void tChMacroCommandRec::SetStringValue(const std::string& v) {
    SetDataType(mdtString);
    SetTextAt(20, v);
}

void ResolveChMacroCommandGroup(tChMacroCommandRec& Command) {
    const uint16_t group = Command.CommandGroup();
    const tControlID id = Command.ControlID();
    // Multiplying by 256 puts the group where a channel ID has its type: group 5 becomes 1280,
    // number 0 of type 5. Both sides are reduced to their main type, so a row whose channel type
    // is another of the same family is also left alone.
    if (group >= 1 && group <= 24 && MainChannelType(static_cast<uint16_t>(group * 256)) == MainChannelType(id.IDhi()))
        return;
    if (id.IDhi() == 0) return;
    const tCommandRec* command = CommandList().Find(id.IDhi(), id.IDlo());
    // An unknown command, or one without a macro group, leaves the stored group as it was.
    if (command && command->MacroGroup != 0) Command.SetCommandGroup(command->MacroGroup);
}

std::unique_ptr<tChMacroCommandList> tChMacroCommandList::Load(tPXStream& S) { return LoadRecordList<tChMacroCommandList>(S, "ChMacroCommands"); }

tChMacroCommandRec* tChMacroCommandList::CreateItem(int32_t AfterIndex, const tChMacroCommandRec* CommandRec) {
    return InsertRecordCopy(*this, AfterIndex, CommandRec);
}

std::unique_ptr<tChMacroCommandRec> tChMacroCommandList::LoadItem(tPXStream& S) {
    auto rec = tChMacroCommandRec::Read(S);
    const uint16_t V = S.Context.FileVersion;
    // Older records have group, control ID and value upgraded together. The value travels as four
    // raw bytes because the same place can hold an integer or a float.
    if (V < 967) {
        uint16_t group = rec->CommandGroup();
        tControlID id = rec->ControlID();
        uint8_t value[4];
        std::memcpy(value, rec->Bytes() + 20, 4);
        UpgradeCommandValue(V, group, id, value);
        rec->SetCommandGroup(group);
        rec->SetControlID(id);
        rec->SetIntValue(tPXStream::FromLE<int32_t>(value));
    }
    // This comes after the upgrade, which may change the group and control ID it reads.
    ResolveChMacroCommandGroup(*rec);
    return rec;
}

void tChMacroCommandList::StoreItem(tPXStream& S, const tChMacroCommandRec& Item) const { Item.Store(S); }

int32_t tChMacroCommandList::GetHashTotal() const {
    // The sum is unsigned so that overflow wraps instead of being undefined. Being a plain sum, it
    // does not change when the commands are merely reordered.
    uint32_t sum = 0;
    for (const tChMacroCommandRec* r : *this) sum += r->ByteSum();
    return static_cast<int32_t>(sum);
}

// ==== Macros ====

std::array<uint8_t, tChMacroRec::StoredSize> tChMacroRec::ToBytes() const {
    // The layout is ID in bytes 0 to 1, name in 2 to 33 (a length byte and 31 characters) and
    // colour in 34 to 37, 38 bytes in all. FromBytes must keep the same offsets.
    std::array<uint8_t, StoredSize> b{};
    tPXStream::ToLE(ID, b.data());
    Name.ToBytes(b.data() + 2);
    tPXStream::ToLE(LEDColour, b.data() + 34);
    return b;
}

void tChMacroRec::FromBytes(const uint8_t* b) {
    ID = tPXStream::FromLE<uint16_t>(b);
    Name.FromBytes(b + 2);
    LEDColour = tPXStream::FromLE<uint32_t>(b + 34);
}

// ==== The list ====

tChMacrosList::tChMacrosList() : tPXList(16, "ChannelMacrosList") {}

tChMacrosList::~tChMacrosList() { Clear(); }

std::unique_ptr<tChMacrosList> tChMacrosList::Load(tPXStream& S) {
    auto list = std::make_unique<tChMacrosList>();
    list->Description = "ChMacrosList";
    list->tPXListBase::Load(S);
    // The slots must already hold their stored positions. From here on they point into this list,
    // so it has to stay alive although it is not yet the session's.
    list->AddToChannels();
    return list;
}

std::unique_ptr<tChMacroRec> tChMacrosList::LoadItem(tPXStream& S) {
    auto m = std::make_unique<tChMacroRec>();
    std::array<uint8_t, tChMacroRec::StoredSize> b{};
    S.ReadBytes(b.data(), b.size());
    m->FromBytes(b.data());
    m->CommandList = tChMacroCommandList::Load(S);
    return m;
}

// The fixed part goes first and the commands follow, the order in which LoadItem reads them.
void tChMacrosList::StoreItem(tPXStream& S, const tChMacroRec& Item) const {
    const auto b = Item.ToBytes();
    S.WriteBytes(b.data(), b.size());
    Item.CommandList->Store(S);
}

pChMacroRec tChMacrosList::CreateItem(int32_t AfterIndex, int32_t Index, bool Duplicate) {
    // With three macros an AfterIndex of 9 becomes 2 and the new macro goes in at 3. An AfterIndex
    // of -1 puts it at the front, and lower values are clamped there too.
    if (AfterIndex >= Count()) AfterIndex = Count() - 1;
    auto m = std::make_unique<tChMacroRec>();
    uint16_t id = 0;
    // The new ID is one above the highest in use, so gaps are not filled: 1, 2 and 7 give 8.
    for (const tChMacroRec* o : *this) id = std::max(id, o->ID);
    m->ID = static_cast<uint16_t>(id + 1);
    // An Index outside the list gives no source, and the macro then gets the numbered default
    // name.
    const pChMacroRec source = Duplicate ? ChMacro(Index) : nullptr;
    m->Name = source ? source->Name.str() : "Channel Macro " + std::to_string(m->ID);
    m->LEDColour = NewChMacroColour;
    m->CommandList = std::make_unique<tChMacroCommandList>();
    // The pointer is taken before ownership moves into the list; m is empty afterwards.
    pChMacroRec p = m.get();
    Insert(std::clamp(AfterIndex + 1, 0, Count()), std::move(m));
    return p;
}

pChMacroRec tChMacrosList::DuplicateItem(int32_t Index) {
    const pChMacroRec source = ChMacro(Index);
    if (!source) return nullptr;
    // CreateItem takes over only the name, so the commands are copied one by one below. The copy
    // has its own ID and the colour of a new macro.
    pChMacroRec copy = CreateItem(Count(), Index, true);
    for (const tChMacroCommandRec* c : *source->CommandList) copy->CommandList->CreateItem(copy->CommandList->Count(), c);
    return copy;
}

void tChMacrosList::DeleteChMacro(int32_t Index) {
    const pChMacroRec m = ChMacro(Index);
    if (!m) return;
    // Slots do not own their macro, so each one pointing to it is emptied before it is freed. All
    // slots are checked because a channel may carry the macro more than once. The index is left
    // alone here; RemoveChMacroChannelsEntry drops the entry.
    ForEachChannel([m](tChannel& ch) {
        for (tItemRef& slot : ch.DataRec.ButtonMacros)
            if (slot.Item == m) slot = tItemRef{};
    });
    FreeItem(m);
}

pChMacroRec tChMacrosList::ChMacro(int32_t Index) const { return Index >= 0 && Index < Count() ? Items(Index) : nullptr; }

void tChMacrosList::AddToChannels() {
    // With no macros the slots stay as they were read (all empty).
    if (Count() == 0) return;
    ForEachChannel([this](tChannel& ch) {
        for (tItemRef& slot : ch.DataRec.ButtonMacros) {
            // Resolving a slot clears its stored position, so a second run passes it over.
            if (!slot.Stored) continue;
            // A damaged position (outside the list) is an empty slot.
            slot = tItemRef{ChMacro(*slot.Stored), std::nullopt};
        }
    });
}

int32_t tChMacrosList::GetHashTotal() const {
    uint32_t sum = 0;
    for (const tChMacroRec* m : *this) {
        uint8_t name[32];
        m->Name.ToBytes(name);
        // Byte 0 is the name's length, so the loop takes the length and the used characters but
        // not the bytes behind them: "AB" adds 2 + 65 + 66 = 133. ID and colour do not count.
        for (size_t i = 0; i <= name[0]; ++i) sum += name[i];
        sum += static_cast<uint32_t>(m->CommandList->GetHashTotal());
    }
    return static_cast<int32_t>(sum);
}

// ==== The channel index ====

bool ChMacroSlotEmpty(const tItemRef& Slot) { return Slot.Item == nullptr; }

void CreateChMacroChannelsIndex() {
    ChMacroData().ChMacroChannelsIndex = std::make_unique<std::map<const tChMacroRec*, tChMacroChannels>>();
}

// Orders by channel group, then by logical number: group 1 number 9 comes before group 2 number 3.
// It also sets NumChannels, so a caller that has just added a channel need not.
void SortChannelMacroChannelList(tChMacroChannels& Entry) {
    tConsole* console = Console();
    struct tKey {
        bool Found;
        uint8_t Group;
        uint16_t Logical;
    };
    auto key = [console](uint16_t id) {
        const tChannel* ch = console ? console->FindChannelID(id) : nullptr;
        return ch ? tKey{true, ch->ChannelGroup(), ch->DataRec.nLogicalChannel} : tKey{false, 0, 0};
    };
    // A channel that cannot be found sorts after the others (it compares equal to anything
    // in the original order, which is no strict order).
    std::stable_sort(Entry.ChMacroChannelsArray.begin(), Entry.ChMacroChannelsArray.end(),
                     [&](uint16_t a, uint16_t b) {
                         const tKey ka = key(a), kb = key(b);
                         if (ka.Found != kb.Found) return ka.Found;
                         if (ka.Group != kb.Group) return ka.Group < kb.Group;
                         return ka.Logical < kb.Logical;
                     });
    Entry.NumChannels = static_cast<int32_t>(Entry.ChMacroChannelsArray.size());
}

// Channels are appended to whatever the entries hold, so the index should be empty beforehand or
// channels are listed twice.
void RebuildChMacroChannelsIndex() {
    tChMacroData& d = ChMacroData();
    if (!d.ChMacroChannelsIndex) CreateChMacroChannelsIndex();
    auto& index = *d.ChMacroChannelsIndex;
    const tChMacrosList& list = *d.ChMacrosList;
    // Macros carried by no channel get an entry too, since UpdateChMacroChannels ignores a macro
    // without one.
    for (const tChMacroRec* m : list) index.try_emplace(m);
    ForEachChannel([&](tChannel& ch) {
        // Remembers the macros already counted for this channel, so that slots A, B, A and empty
        // list it once under A and once under B.
        std::array<const tItemRef*, 4> counted{};
        size_t n = 0;
        for (const tItemRef& slot : ch.DataRec.ButtonMacros) {
            if (ChMacroSlotEmpty(slot)) continue;
            const auto* m = static_cast<const tChMacroRec*>(slot.Item);
            if (std::any_of(counted.begin(), counted.begin() + static_cast<std::ptrdiff_t>(n),
                            [m](const tItemRef* c) { return c->Item == m; }))
                continue;
            auto it = index.find(m);
            if (it == index.end()) {
                // A slot pointing to something outside the list must not create a key.
                if (list.IndexOf(m) < 0) continue;
                it = index.try_emplace(m).first;
            }
            it->second.ChMacroChannelsArray.push_back(ch.DataRec.ID);
            it->second.NumChannels = static_cast<int32_t>(it->second.ChMacroChannelsArray.size());
            counted[n++] = &slot;
        }
    });
    for (auto& [m, entry] : index) SortChannelMacroChannelList(entry);
}

void EnsureChMacroChannelsEntry(const tChMacroRec* aMacro) {
    tChMacroData& d = ChMacroData();
    if (!d.ChMacroChannelsIndex) CreateChMacroChannelsIndex();
    d.ChMacroChannelsIndex->try_emplace(aMacro);
}

void RemoveChMacroChannelsEntry(const tChMacroRec* aMacro) {
    // The pointer is only compared as a key, not followed.
    if (auto* index = ChMacroData().ChMacroChannelsIndex.get()) index->erase(aMacro);
}

void UpdateChMacroChannels(int32_t SubID, const tChannel& aChannel, const tChMacroRec* aMacro) {
    auto* index = ChMacroData().ChMacroChannelsIndex.get();
    if (!index) return;
    const auto it = index->find(aMacro);
    if (it == index->end()) return;
    tChMacroChannels& entry = it->second;
    const auto& slots = aChannel.DataRec.ButtonMacros;
    const auto n = std::count_if(slots.begin(), slots.end(), [aMacro](const tItemRef& s) { return s.Item == aMacro; });
    const uint16_t id = aChannel.DataRec.ID;
    // A channel is listed once however many slots carry the macro, so only the first assignment
    // adds it and only clearing the last slot removes it. With two slots carrying it, the first
    // clear counts 2 and keeps the channel, the next counts 1 and drops it.
    if (SubID == 214 && n == 0) {
        entry.ChMacroChannelsArray.push_back(id);
        SortChannelMacroChannelList(entry);
    } else if (SubID == 217 && n == 1) {
        std::erase(entry.ChMacroChannelsArray, id);
        // Set here because an emptied list skips the sort that would otherwise do it.
        entry.NumChannels = static_cast<int32_t>(entry.ChMacroChannelsArray.size());
        if (!entry.ChMacroChannelsArray.empty()) SortChannelMacroChannelList(entry);
    }
}

// ==== Session state ====

tChMacroData::tChMacroData()
    : ChMacrosList(std::make_unique<tChMacrosList>()),
      ChMacroChannelsIndex(std::make_unique<std::map<const tChMacroRec*, tChMacroChannels>>()) {}

tChMacroData::~tChMacroData() {
    // The index goes first, as its keys point to the list's macros.
    ChMacroChannelsIndex.reset();
    ChMacrosList.reset();
}

tChMacroData& ChMacroData() { return Session().Part<tChMacroData>(); }

tChMacrosList& ChMacrosList() { return *ChMacroData().ChMacrosList; }

// A null List becomes an empty one, so ChMacrosList() has something to refer to. The index stays
// null until the caller creates it again.
void ReplaceChMacrosList(std::unique_ptr<tChMacrosList> List) {
    tChMacroData& d = ChMacroData();
    // The index refers to the old list's macros.
    d.ChMacroChannelsIndex.reset();
    std::unique_ptr<tChMacrosList> old = std::move(d.ChMacrosList);
    d.ChMacrosList = List ? std::move(List) : std::make_unique<tChMacrosList>();
    old.reset();
}

void LoadChMacrosSection(tPXStream& S) {
    S.CheckObjectID(ChMacrosListObjectID, "ChMacrosList");
    ReplaceChMacrosList(tChMacrosList::Load(S));
    CreateChMacroChannelsIndex();
    RebuildChMacroChannelsIndex();
}

void StoreChMacrosSection(tPXStream& S) {
    S.WriteObjectID(ChMacrosListObjectID);
    ChMacrosList().Store(S);
}

} // namespace zx
