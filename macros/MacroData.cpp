/*
 * Holds a session's macros and moves them between file, network bytes and memory. Each macro owns
 * a list of command records, kept as raw byte blocks, and a list of trigger conditions, unpacked
 * into fields. The trigger index, the prev/next slots and the channels' macro slots point at
 * macros without owning them, while snapshots refer to a macro by its list index. Deleting,
 * duplicating or moving a macro therefore has to repair these references along with the list. On
 * loading, the index and slots are emptied first, the macros fill them while they are read, the
 * new list replaces the old one, and conditions for absent channels are dropped last.
 */
#include "macros/MacroData.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/ResponseCurves.h"
#include "modules/FaderModule.h"
#include "modules/ModuleMachinery.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// Channel types whose old channel records kept fader and mute macros.
bool KeepsChannelMacros(uint8_t t) {
    return (t >= 1 && t <= 7) || t == 10 || t == 11 || t == 13 || t == 16 || t == 18;
}

// Channel types whose channel 0 asks the group's first channel for its fader.
bool AsksFirstChannel(uint8_t t) { return t == 1 || t == 5 || t == 6 || t == 10 || t == 11 || t == 16 || t == 18; }

} // namespace

// ==== Command blocks ====

tCommandBlock::tCommandBlock(uint16_t MinSize, uint16_t StoredSize) : FBlock(std::max(MinSize, StoredSize), 0) {
    // The first two bytes hold the record's length and count themselves, which is why the readers
    // below fetch size - 2 further bytes.
    SetU16(0, static_cast<uint16_t>(FBlock.size()));
}

// Reads one length-prefixed record. A length below HeaderSize, or one reaching past the end of the
// stream, raises an error that carries the position where the record began.
std::vector<uint8_t> tCommandBlock::ReadBlock(tPXStream& S, uint16_t HeaderSize, uint16_t MinSize, const char* What) {
    const int64_t at = S.Position();
    const uint16_t size = S.ReadValue<uint16_t>();
    if (size < HeaderSize)
        throw EInOutError(FormatText("Damaged file: %s record of %d bytes (fewer than %d) at position %.8X", What,
                                     static_cast<int>(size), static_cast<int>(HeaderSize), static_cast<unsigned>(at)));
    // Tested before the body is read, so a truncated file is reported at the start of the record.
    // The length has passed the HeaderSize test by now, which keeps size - 2u from wrapping as
    // long as HeaderSize is at least 2.
    if (size - 2u > S.Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    // Room for every field of the record, zero-filled; the stored size stays for writing.
    std::vector<uint8_t> block(std::max(size, MinSize), 0);
    // The length has already been taken from the stream, so it is put back by hand. With size 20
    // and MinSize 24 the block has 24 bytes: the length 20, 18 bytes read, and four zeros.
    tPXStream::ToLE(size, block.data());
    S.ReadBytes(block.data() + 2, size - 2u);
    return block;
}

// The counterpart of ReadBlock for bytes already in memory: a bad length gives nullopt instead of
// an exception. Bytes behind the stated length are ignored.
std::optional<std::vector<uint8_t>> tCommandBlock::ReceivedBlock(std::span<const uint8_t> Bytes, uint16_t HeaderSize,
                                                                  uint16_t MinSize) {
    if (Bytes.size() < 2) return std::nullopt;
    const uint16_t size = tPXStream::FromLE<uint16_t>(Bytes.data());
    if (size < HeaderSize || size > Bytes.size()) return std::nullopt;
    std::vector<uint8_t> block(std::max(size, MinSize), 0);
    std::copy_n(Bytes.begin(), size, block.begin());
    return block;
}

// Writes the stated length, not the whole buffer, so the zero padding added on reading stays out
// of the file and fields beyond the known ones are kept. The buffer must hold at least Size()
// bytes.
void tCommandBlock::Store(tPXStream& S) const { S.WriteBytes(FBlock.data(), Size()); }

// Covers the length bytes too but not the padding, and wraps modulo 2^32.
uint32_t tCommandBlock::ByteSum() const {
    uint32_t sum = 0;
    for (size_t i = 0; i < Size() && i < FBlock.size(); ++i) sum += FBlock[i];
    return sum;
}

// There is no range check: the caller must pick an offset with five bytes left in the buffer.
// MinSize is what guarantees this for short records.
tControlID tCommandBlock::ControlIDAt(size_t At) const {
    tControlID id;
    id.Parameter = FBlock[At];
    id.Module = FBlock[At + 1];
    id.Band = FBlock[At + 2];
    id.Channel = FBlock[At + 3];
    id.ChannelType = FBlock[At + 4];
    return id;
}

void tCommandBlock::SetControlIDAt(size_t At, const tControlID& ID) {
    FBlock[At] = ID.Parameter;
    FBlock[At + 1] = ID.Module;
    FBlock[At + 2] = ID.Band;
    FBlock[At + 3] = ID.Channel;
    FBlock[At + 4] = ID.ChannelType;
}

// The text is a length byte followed by its characters. The length is held to what the record
// really contains: at offset 14 in a record of 20 bytes, a length byte of 31 yields 5 characters.
std::string tCommandBlock::TextAt(size_t At) const {
    const size_t end = std::min<size_t>(Size(), FBlock.size());
    if (At + 1 > end) return {};
    const size_t n = std::min<size_t>(FBlock[At], end - At - 1);
    return std::string(reinterpret_cast<const char*>(FBlock.data() + At + 1), n);
}

// Cuts the text to 31 characters and enlarges the buffer when needed, so pointers into the block
// may become invalid.
void tCommandBlock::SetTextAt(size_t At, const std::string& Text) {
    const size_t n = std::min<size_t>(Text.size(), 31);
    const size_t need = std::max(FBlock.size(), At + 1 + n);
    FBlock.resize(need, 0);
    FBlock[At] = static_cast<uint8_t>(n);
    std::memcpy(FBlock.data() + At + 1, Text.data(), n);
    // The stated length grows but does not shrink. Ten characters at offset 14 need 25 bytes, so a
    // record of 20 becomes 25; a shorter text leaves the length alone and relies on its own length
    // byte.
    if (Size() < At + 1 + n) SetU16(0, static_cast<uint16_t>(At + 1 + n));
}

// Converts the group, the control ID and the four value bytes of an old record in place. The steps
// build on each other: a record older than 900 gets its channel type renumbered first and then
// also passes the value conversion for files before 967.
void UpgradeCommandValue(uint16_t Version, uint16_t& CommandGroup, tControlID& ID, uint8_t* Value) {
    // Only groups 1 to 24 are treated as channel types; a record of any other group is left
    // untouched.
    if (CommandGroup < 1 || CommandGroup > 24) return;
    tConsole* console = Console();
    if (Version < 900) {
        // The new type must be in ID before FindController is asked, because the console is
        // searched by the renumbered type.
        const uint8_t t = UpgradeChannelType(static_cast<uint8_t>(CommandGroup & 0xFF));
        CommandGroup = t;
        ID.ChannelType = t;
        if (console)
            if (tController* c = console->FindController(ID); c && c->Lib && c->Lib->DataType == 2)
                Value[3] = UpgradeChannelType(Value[3]);
    }
    if (Version < 967) {
        float v = tPXStream::FromLE<float>(Value);
        const pResponseLUT pan = PanLawTable();
        // Turns the stored value into a position from 0 to 255 on the pan law table, or 0 when
        // there is no table.
        auto position = [&] { return pan ? ResponseLUTIndex(*pan, 255, v) : 0; };
        auto panValue = [&] {
            const int32_t i = position();
            // The console is not tested here; both branches that call panValue check it first.
            tController* c = console->FindController(ID);
            // The controller's current table takes precedence over the one in its library entry.
            const tResponseLUT* own = c ? (c->CurrentResponseLUT ? c->CurrentResponseLUT : c->Lib ? c->Lib->ResponseLUT : nullptr)
                                        : nullptr;
            // Without a table of its own the position is spread evenly over -1 to 1: 0 gives -1,
            // 51 gives -0.6 and 255 gives 1.
            return c && own ? (*own)[static_cast<size_t>(i)] : static_cast<float>(i) / 255.0f * 2.0f - 1.0f;
        };
        // These two parameters were stored as hundredths, so 50 becomes 0.5.
        if (ID.Module == 1 && (ID.Parameter == 10 || ID.Parameter == 15)) v /= 100.0f;
        else if (ID.Module == 2 && ID.Parameter == 3 && console) v = panValue();
        else if (ID.Module == 13 && console && ID.Parameter == 22) v = static_cast<float>(position()) / 255.0f;
        else if (ID.Module == 13 && console && ID.Parameter == 35) v = panValue();
        // Written back in every case; a value that matched no branch returns unchanged.
        tPXStream::ToLE(v, Value);
    }
}

// ==== Macro commands ====

std::unique_ptr<tMacroCommandRec> tMacroCommandRec::Read(tPXStream& S) {
    auto rec = std::unique_ptr<tMacroCommandRec>(
        new tMacroCommandRec(ReadBlock(S, HeaderSize, MinSize, "macro command")));
    return rec;
}

// Returns null for a malformed record, so the caller has to test the result.
std::unique_ptr<tMacroCommandRec> tMacroCommandRec::FromReceived(std::span<const uint8_t> Bytes) {
    std::optional<std::vector<uint8_t>> block = ReceivedBlock(Bytes, HeaderSize, MinSize);
    if (!block) return nullptr;
    return std::unique_ptr<tMacroCommandRec>(new tMacroCommandRec(std::move(*block)));
}

// The text starts at offset 14, the same place LoadItem takes the numeric value from, so setting a
// text overwrites the number.
void tMacroCommandRec::SetStringValue(const std::string& v) {
    SetDataType(mdtString);
    SetTextAt(14, v);
}

std::unique_ptr<tMacroCommandList> tMacroCommandList::Load(tPXStream& S) { return LoadRecordList<tMacroCommandList>(S, "MacroCommands"); }

tMacroCommandRec* tMacroCommandList::CreateItem(int32_t AfterIndex, const tMacroCommandRec* CommandRec) {
    return InsertRecordCopy(*this, AfterIndex, CommandRec);
}

std::unique_ptr<tMacroCommandRec> tMacroCommandList::LoadItem(tPXStream& S) {
    auto rec = tMacroCommandRec::Read(S);
    const uint16_t V = S.Context.FileVersion;
    // UpgradeCommandValue works on separate variables, so the fields are copied out of the block,
    // converted and put back.
    if (V < 967) {
        uint16_t group = rec->CommandGroup();
        tControlID id = rec->ControlID();
        uint8_t value[4];
        std::memcpy(value, rec->Bytes() + 14, 4);
        UpgradeCommandValue(V, group, id, value);
        rec->SetCommandGroup(group);
        rec->SetControlID(id);
        // The four bytes are carried over as an integer so that a converted float keeps its exact
        // bit pattern.
        rec->SetIntValue(tPXStream::FromLE<int32_t>(value));
    }
    return rec;
}

void tMacroCommandList::StoreItem(tPXStream& S, const tMacroCommandRec& Item) const { Item.Store(S); }

// A plain sum, so it does not depend on the order of the commands.
int32_t tMacroCommandList::GetHashTotal() const {
    uint32_t sum = 0;
    for (const tMacroCommandRec* r : *this) sum += r->ByteSum();
    return static_cast<int32_t>(sum);
}

// ==== Trigger conditions ====

std::array<uint8_t, tMacroTriggerRec::StoredSize> tMacroTriggerRec::ToBytes() const {
    std::array<uint8_t, StoredSize> b{};
    // The record opens with its own length, as command blocks do, so that Read and FromReceived
    // can check it.
    tPXStream::ToLE<uint16_t>(StoredSize, b.data());
    b[2] = ControlID.Parameter;
    b[3] = ControlID.Module;
    b[4] = ControlID.Band;
    b[5] = ControlID.Channel;
    b[6] = ControlID.ChannelType;
    // The float takes bytes 7 to 10, directly behind the five ID bytes and without alignment,
    // hence the bytewise conversion.
    tPXStream::ToLE(ConditionalValue, b.data() + 7);
    b[11] = AssignedType;
    b[12] = Condition ? 1 : 0;
    b[13] = Met ? 1 : 0;
    return b;
}

// Trusts the caller to supply at least StoredSize bytes and does not look at the length field;
// FromReceived and Read check it beforehand.
tMacroTriggerRec tMacroTriggerRec::FromBytes(const uint8_t* b) {
    tMacroTriggerRec r;
    r.ControlID.Parameter = b[2];
    r.ControlID.Module = b[3];
    r.ControlID.Band = b[4];
    r.ControlID.Channel = b[5];
    r.ControlID.ChannelType = b[6];
    r.ConditionalValue = tPXStream::FromLE<float>(b + 7);
    r.AssignedType = b[11];
    r.Condition = b[12] != 0;
    r.Met = b[13] != 0;
    return r;
}

std::optional<tMacroTriggerRec> tMacroTriggerRec::FromReceived(std::span<const uint8_t> Bytes) {
    if (Bytes.size() < StoredSize) return std::nullopt;
    const uint16_t size = tPXStream::FromLE<uint16_t>(Bytes.data());
    // A longer record is accepted and its extra bytes are ignored; a shorter one is refused.
    if (size < StoredSize || size > Bytes.size()) return std::nullopt;
    return FromBytes(Bytes.data());
}

std::unique_ptr<tMacroTriggerRec> tMacroTriggerRec::Read(tPXStream& S) {
    // The whole stated length is consumed, so the stream stands at the next record even when this
    // one is longer. Unlike a command record, the condition does not keep the extra bytes and is
    // stored again at StoredSize.
    const std::vector<uint8_t> block = tCommandBlock::ReadBlock(S, StoredSize, StoredSize, "macro trigger");
    return std::make_unique<tMacroTriggerRec>(FromBytes(block.data()));
}

std::unique_ptr<tTriggerList> tTriggerList::Load(tPXStream& S) { return LoadRecordList<tTriggerList>(S, "MacroTriggers"); }

tMacroTriggerRec* tTriggerList::CreateItem(int32_t AfterIndex, const tMacroTriggerRec* TriggerRec) {
    return InsertRecordCopy(*this, AfterIndex, TriggerRec);
}

std::unique_ptr<tMacroTriggerRec> tTriggerList::LoadItem(tPXStream& S) { return tMacroTriggerRec::Read(S); }

void tTriggerList::StoreItem(tPXStream& S, const tMacroTriggerRec& Item) const {
    const auto b = Item.ToBytes();
    S.WriteBytes(b.data(), b.size());
}

// ==== Macros ====

bool IsConditionalType(uint8_t t) { return t == 20 || t == 40 || t == 60 || t == 80; }

// A macro's head has no length field: ID at 0, name at 2 to 33, type at 34, index at 35, colour at
// 36. FromBytes uses the same offsets, so the two must change together.
std::array<uint8_t, tMacroRec::StoredSize> tMacroRec::ToBytes() const {
    std::array<uint8_t, StoredSize> b{};
    tPXStream::ToLE(ID, b.data());
    Name.ToBytes(b.data() + 2);
    b[34] = AssignedType;
    b[35] = AssignedIndex;
    tPXStream::ToLE(Colour, b.data() + 36);
    return b;
}

void tMacroRec::FromBytes(const uint8_t* b) {
    ID = tPXStream::FromLE<uint16_t>(b);
    Name.FromBytes(b + 2);
    AssignedType = b[34];
    AssignedIndex = b[35];
    Colour = tPXStream::FromLE<uint32_t>(b + 36);
}

// ConditionalValue is not part of the key: two conditions of one type on the same control with
// thresholds 0.2 and 0.8 share a single index entry.
tMacroTriggerKey tMacroTriggerKey::Of(const tMacroTriggerRec& t) {
    return {t.ControlID.ID32(), t.ControlID.ChannelType, t.AssignedType};
}

// ==== The trigger index ====

void CreateMacroTriggerIndex() { MacroData().MacroTriggerIndex = std::make_unique<std::map<tMacroTriggerKey, pMacroRec>>(); }

// The index keeps a bare pointer, so the macro must leave it before it is freed; FreeItem takes
// care of that.
void AddToMacroTriggerList(pMacroRec aMacro, const tMacroTriggerRec& aMacroTrigger) {
    auto* index = MacroData().MacroTriggerIndex.get();
    if (!index || !IsConditionalType(aMacroTrigger.AssignedType)) return;
    // The macro that claimed the key first keeps it.
    index->emplace(tMacroTriggerKey::Of(aMacroTrigger), aMacro);
}

// The keys are rebuilt from the macro's conditions, so call this while the trigger list still
// holds them.
void RemoveFromMacroTriggerList(pMacroRec aMacro) {
    auto* index = MacroData().MacroTriggerIndex.get();
    if (!index || !aMacro || !aMacro->TriggerList) return;
    for (const tMacroTriggerRec* t : *aMacro->TriggerList) index->erase(tMacroTriggerKey::Of(*t));
}

// Must be called before the condition's control or type is edited, since the entry is found by the
// key those fields form.
void RemoveTriggerFromList(const tMacroTriggerRec& aMacroTrigger) {
    if (auto* index = MacroData().MacroTriggerIndex.get()) index->erase(tMacroTriggerKey::Of(aMacroTrigger));
}

// ==== The macro list ====

tMacrosList::tMacrosList() : tPXList(16, "MacrosList") {}

tMacrosList::~tMacrosList() {
    // The session's references to the macros go with the session state that holds the list.
    FDestroying = true;
    Clear();
}

// Answers only for the list the session currently uses. A list still being loaded or already
// replaced gets null, so freeing its macros leaves the session's index and prev/next slots alone.
tMacroData* tMacrosList::SessionData() const {
    if (FDestroying) return nullptr;
    tMacroData* d = Session().FindPart<tMacroData>();
    return d && d->MacrosList.get() == this ? d : nullptr;
}

std::unique_ptr<tMacrosList> tMacrosList::Load(tPXStream& S) {
    auto list = std::make_unique<tMacrosList>();
    list->Description = "MacrosList";
    list->RecallIndex = -1;
    list->tPXListBase::Load(S);
    const uint16_t V = S.Context.FileVersion;
    // Files up to version 600 end after the items, so the reserved banks keep their default.
    if (V > 600) {
        uint8_t b[2];
        S.ReadLen(b, 2);
        list->ReservedForTransport = tPXStream::FromLE<uint16_t>(b);
    }
    // These versions kept macro indexes in the channels. The conversion has to wait until the
    // items are in, because it looks the macros up in this list, and it needs the console's
    // channels loaded.
    if (V > 500 && V < 1900) list->SetChannelMacros();
    return list;
}

void tMacrosList::Store(tPXStream& S) const {
    tPXListBase::Store(S);
    uint8_t b[2];
    tPXStream::ToLE(ReservedForTransport, b);
    S.WriteLen(b, 2);
}

// Runs before the list belongs to the session, yet enters its macros in the session's index and
// prev/next slots; LoadMacrosSection must have emptied both.
std::unique_ptr<tMacroRec> tMacrosList::LoadItem(tPXStream& S) {
    auto m = std::make_unique<tMacroRec>();
    std::array<uint8_t, tMacroRec::StoredSize> b{};
    S.ReadBytes(b.data(), b.size());
    m->FromBytes(b.data());
    m->CommandList = tMacroCommandList::Load(S);
    // Files up to version 1900 have no trigger list here. The macro still gets an empty one,
    // because other methods use the pointer without testing it.
    if (S.Context.FileVersion <= 1900) {
        m->TriggerList = std::make_unique<tTriggerList>();
    } else {
        m->TriggerList = tTriggerList::Load(S);
        if (IsConditionalType(m->AssignedType))
            for (const tMacroTriggerRec* t : *m->TriggerList) AddToMacroTriggerList(m.get(), *t);
    }
    // The test against 2 keeps a damaged index out of the two-element array. If two macros name
    // the same slot, the later one takes it, whereas in the trigger index the first one stays.
    if (m->AssignedType == matPrevNext && m->AssignedIndex < 2)
        MacroData().PrevNextMacros[m->AssignedIndex] = m.get();
    return m;
}

// Must write in the order LoadItem reads: head, commands, conditions.
void tMacrosList::StoreItem(tPXStream& S, const tMacroRec& Item) const {
    const auto b = Item.ToBytes();
    S.WriteBytes(b.data(), b.size());
    Item.CommandList->Store(S);
    Item.TriggerList->Store(S);
}

void tMacrosList::FreeItem(tMacroRec* Item) {
    const int32_t i = IndexOf(Item);
    if (i < 0) return;
    // The recalled position follows its macro: with RecallIndex 5, freeing macro 2 makes it 4, and
    // freeing macro 5 itself makes it -1.
    if (RecallIndex == i) RecallIndex = -1;
    else if (RecallIndex > i) --RecallIndex;
    if (tMacroData* d = SessionData()) {
        // Entries are removed by macro pointer rather than by key, so one whose condition has
        // changed since it was entered goes as well.
        if (auto* index = d->MacroTriggerIndex.get())
            std::erase_if(*index, [Item](const auto& e) { return e.second == Item; });
        for (pMacroRec& p : d->PrevNextMacros)
            if (p == Item) p = nullptr;
    }
    // Comes last: the position and the references above have to be settled before the macro leaves
    // the list.
    tPXList::FreeItem(Item);
}

// Inserts an unassigned macro behind AfterIndex; -1 puts it at the front and anything past the end
// appends it. Snapshot indexes are not shifted here, which is why DuplicateItem does so before
// calling.
pMacroRec tMacrosList::CreateItem(int32_t AfterIndex) {
    if (AfterIndex >= Count()) AfterIndex = Count() - 1;
    auto m = std::make_unique<tMacroRec>();
    // The new ID is one above the highest in use, so gaps are not filled: 1, 4 and 2 lead to 5 and
    // the name "macro 5".
    uint16_t id = 0;
    for (const tMacroRec* e : *this) id = std::max(id, e->ID);
    m->ID = static_cast<uint16_t>(id + 1);
    m->Name = "macro " + std::to_string(m->ID);
    m->Colour = 0x00808080;
    m->CommandList = std::make_unique<tMacroCommandList>();
    m->TriggerList = std::make_unique<tTriggerList>();
    pMacroRec p = m.get();
    const int32_t at = std::clamp(AfterIndex + 1, 0, Count());
    Insert(at, std::move(m));
    // With AfterIndex 1 the new macro stands at 2, so a recalled macro at 3 is now at 4.
    if (RecallIndex > AfterIndex) ++RecallIndex;
    return p;
}

pMacroRec tMacrosList::DuplicateItem(int32_t Index) {
    // The pointer survives the insertion below, because the list holds its macros through
    // unique_ptr and only those move.
    const pMacroRec source = Macro(Index);
    if (!source) return nullptr;
    // The snapshots that fire the macros after the copy move up with them.
    tSnapshotList& snapshots = SnapshotList();
    // Runs from the end downwards so that no snapshot is shifted twice. Duplicating macro 1 of
    // four moves references 3 to 4 and then 2 to 3; upwards, a reference to 2 would become 3 and
    // then 4.
    for (int32_t i = Count() - 1; i > Index; --i) {
        if (Items(i)->AssignedType != matSnapshots) continue;
        for (int32_t s = 0; s < snapshots.Count(); ++s)
            if (snapshots.Items(s)->MacroIndex == i) SetSnapshotMacroIndex(s, i + 1, false);
    }
    pMacroRec copy = CreateItem(Index);
    copy->AssignedType = source->AssignedType;
    copy->AssignedIndex = source->AssignedIndex;
    copy->Name = source->Name;
    copy->Colour = source->Colour;
    // The commands are copied one by one, so the two macros share none. Conditions are not copied:
    // the duplicate's trigger list stays empty.
    for (const tMacroCommandRec* c : *source->CommandList) copy->CommandList->CreateItem(copy->CommandList->Count(), c);
    // A copy of an "on" macro takes the matching "off" trigger and the reverse, so duplicating the
    // macro for GPI 3 on yields one for GPI 3 off.
    switch (copy->AssignedType) {
        case matGPIOn: copy->AssignedType = matGPIOff; break;
        case matGPIOff: copy->AssignedType = matGPIOn; break;
        case matSmartKeyOn: copy->AssignedType = matSmartKeyOff; break;
        case matSmartKeyOff: copy->AssignedType = matSmartKeyOn; break;
        case matOSCOn: copy->AssignedType = matOSCOff; break;
        case matOSCOff: copy->AssignedType = matOSCOn; break;
        default: break;
    }
    // The copy gives up its trigger when another macro already has it. For types the switch does
    // not flip, the source itself is that macro, so the copy ends up unassigned.
    for (const tMacroRec* m : *this)
        if (m != copy && m->AssignedType == copy->AssignedType && m->AssignedIndex == copy->AssignedIndex) {
            copy->AssignedType = matNone;
            copy->AssignedIndex = 0;
            break;
        }
    return copy;
}

void tMacrosList::DeleteMacro(int32_t Index) {
    const pMacroRec m = Macro(Index);
    if (!m) return;
    const uint8_t t = m->AssignedType;
    // AssignedIndex is bank x 10 + key: 23 is key 3 of bank 2, both counted from 0. The button
    // state is cleared only while that bank is shown.
    if ((t == matSmartKeyOn || t == matSmartKeyOff) && m->AssignedIndex / 10 == SmartKeyBank)
        ButtonStates.reset(m->AssignedIndex);
    if (t == matPrevNext && m->AssignedIndex < 2) MacroData().PrevNextMacros[m->AssignedIndex] = nullptr;
    // Needs the macro still at Index, since it is looked up there.
    if (IsConditionalType(t)) ClearChannelMacros(Index);
    tSnapshotList& snapshots = SnapshotList();
    // Snapshots of the deleted macro are detached before the others move down; afterwards they
    // could not be told from those that moved from Index + 1 to Index.
    for (int32_t s = 0; s < snapshots.Count(); ++s)
        if (snapshots.Items(s)->MacroIndex == Index) SetSnapshotMacroIndex(s, -1, true);
    if (t == matOSCOn || t == matOSCOff) ExtButtonStates.reset(m->AssignedIndex);
    // Goes upwards, so a reference moved from i to i - 1 is not met again.
    for (int32_t i = Index + 1; i < Count(); ++i) {
        if (Items(i)->AssignedType != matSnapshots) continue;
        for (int32_t s = 0; s < snapshots.Count(); ++s)
            if (snapshots.Items(s)->MacroIndex == i) SetSnapshotMacroIndex(s, i - 1, false);
    }
    FreeItem(m);
}

void tMacrosList::MoveMacro(int32_t FromIndex, int32_t ToIndex) {
    if (FromIndex < 0 || FromIndex >= Count()) return;
    std::unique_ptr<tMacroRec> m = std::move(FItems[static_cast<size_t>(FromIndex)]);
    FItems.erase(FItems.begin() + FromIndex);
    // Clamped after the macro has been taken out, so ToIndex is its final position: in a list of
    // five, a target of 9 becomes 4, the last place.
    ToIndex = std::clamp(ToIndex, 0, Count());
    FItems.insert(FItems.begin() + ToIndex, std::move(m));
    MarkChanged();
    // Every index takes part: with more than 256 macros a snapshot must still fire its own.
    tSnapshotList& snapshots = SnapshotList();
    // Each snapshot is handled once, from its old index. Moving macro 1 to 3 turns 1 into 3, 2
    // into 1 and 3 into 2, while 0 and 4 stay.
    for (int32_t s = 0; s < snapshots.Count(); ++s) {
        const int32_t i = snapshots.Items(s)->MacroIndex;
        if (i < 0) continue;
        int32_t to = i;
        if (i == FromIndex) to = ToIndex;
        else if (FromIndex < ToIndex && i > FromIndex && i <= ToIndex) to = i - 1;
        else if (FromIndex > ToIndex && i >= ToIndex && i < FromIndex) to = i + 1;
        if (to != i) SetSnapshotMacroIndex(s, to, true);
    }
}

pMacroRec tMacrosList::Macro(int32_t Index) const { return Index >= 0 && Index < Count() ? Items(Index) : nullptr; }

pMacroRec tMacrosList::FindAssignedMacro(uint8_t aType, uint8_t anIndex) const {
    for (tMacroRec* m : *this)
        if (m->AssignedType == aType && m->AssignedIndex == anIndex) return m;
    return nullptr;
}

// Indexes are stored from 0 and shown from 1. A null macro, an unassigned one or a bank that does
// not exist gives an empty text.
std::string tMacrosList::GetAssignedString(const tMacroRec* aMacro) const {
    if (!aMacro) return {};
    const uint8_t type = aMacro->AssignedType;
    const int32_t index = aMacro->AssignedIndex;
    const auto onOff = [](uint8_t OnType, uint8_t Type) { return Type == OnType ? " on" : " off"; };
    std::string text;
    switch (type) {
        case matGPIOn:
        case matGPIOff: text = "GPI " + std::to_string(index + 1) + onOff(matGPIOn, type); break;
        case matSmartKeyOn:
        case matSmartKeyOff:
            // Index 23 reads "M3-4", followed by on or off.
            text = "M" + std::to_string(index / 10 + 1) + "-" + std::to_string(index % 10 + 1) + onOff(matSmartKeyOn, type);
            break;
        case 5: text = "F" + std::to_string(index + 1) + " key"; break;
        case 6:
            if (const tChannelBanks* banks = ChannelBanks())
                if (const tChannelBankRec* bank = banks->Bank(index)) text = "Bank " + bank->Name.str().substr(0, 20);
            break;
        case matPrevNext: text = index == 0 ? "prev" : index == 1 ? "next" : ""; break;
        case 8: text = index == 0 ? "audio mast A" : index == 1 ? "audio mast B" : ""; break;
        case matOSCOn:
        case matOSCOff: text = "OSC " + std::to_string(index + 1) + onOff(matOSCOn, type); break;
        case matSnapshots: text = "snapshot(s)"; break;
        default:
            if (IsConditionalType(type)) {
                if ((aMacro->TriggerList && aMacro->TriggerList->Count() > 0) || index <= 1) text = "advanced";
            } else if (type >= 128 && type <= 143) {
                // Types 128 to 143 carry the channel number in the type: type 130 with index 4
                // reads "MIDI 3 PC 5".
                text = "MIDI " + std::to_string(type - 127) + " PC " + std::to_string(index + 1);
            } else if (type >= 144 && type <= 154) {
                text = "Zurozu ID " + std::to_string(type - 143) + " Cmd " + std::to_string(index + 1);
            }
    }
    return text.substr(0, 31);
}

// Deletes each condition whose channel the console does not have; without a console all of them
// go. Counting down keeps the remaining positions valid while items are removed.
void tMacrosList::ConvertTriggerListToPointers() {
    tConsole* console = Console();
    for (tMacroRec* m : *this) {
        tTriggerList& list = *m->TriggerList;
        for (int32_t i = list.Count() - 1; i >= 0; --i)
            if (!console || !console->FindChannelID(list.Items(i)->ChannelID())) list.Delete(i);
    }
}

// A negative index clears the channel slots and the trigger index for all macros, a valid one for
// that macro alone, and an index past the end does nothing. The conditions in the macros' own
// trigger lists remain.
void tMacrosList::ClearChannelMacros(int32_t anIndex) {
    const pMacroRec only = anIndex < 0 ? nullptr : Macro(anIndex);
    if (anIndex >= 0 && !only) return;
    if (only) RemoveFromMacroTriggerList(only);
    else if (auto* index = MacroData().MacroTriggerIndex.get()) index->clear();
    tConsole* console = Console();
    if (!console) return;
    for (tGroup* g : *console)
        for (tChannel* ch : *g) {
            tChannelRec& r = ch->DataRec;
            for (tItemRef* slot : {&r.FaderUpMacro, &r.FaderDownMacro, &r.MuteOnMacro, &r.MuteOffMacro})
                if (only ? slot->Item == only : slot->Item != nullptr) *slot = tItemRef{};
        }
}

int32_t tMacrosList::GetHashTotal() const {
    uint32_t sum = 0;
    for (const tMacroRec* m : *this) {
        sum += m->AssignedType;
        sum += m->AssignedIndex;
        sum += m->Colour;
        uint8_t name[32];
        m->Name.ToBytes(name);
        // Starts at the length byte and runs through the last character, so bytes behind the name
        // do not affect the sum. Macro IDs and conditions are not counted.
        for (size_t i = 0; i <= name[0]; ++i) sum += name[i];
        sum += static_cast<uint32_t>(m->CommandList->GetHashTotal());
    }
    return static_cast<int32_t>(sum);
}

// Turns the macro indexes kept in old channel records into conditions in the macros' trigger
// lists, and points the channel slots at the macros themselves.
void tMacrosList::SetChannelMacros() {
    tConsole* console = Console();
    if (!console) return;
    const int32_t threshold = FaderModuleSettings().BackstopPosition;
    for (tGroup* g : *console) {
        const uint8_t t = static_cast<uint8_t>(g->ID);
        for (tChannel* ch : *g) {
            tChannelRec& r = ch->DataRec;
            // The order matters: k below 2 means a fader condition, and positions 0 to 3 become
            // the types 20, 40, 60 and 80.
            const std::array<tItemRef*, 4> slots{&r.FaderUpMacro, &r.FaderDownMacro, &r.MuteOnMacro, &r.MuteOffMacro};
            for (size_t k = 0; k < slots.size(); ++k) {
                tItemRef& slot = *slots[k];
                // The stored index must be read before the next line empties the slot. Slots
                // without a valid macro, or on channel types that kept none, stay empty.
                const pMacroRec m = slot.Stored ? Macro(*slot.Stored) : nullptr;
                slot = tItemRef{};
                if (!m || !KeepsChannelMacros(t)) continue;
                tMacroTriggerRec c;
                c.ControlID.Parameter = k < 2 ? 33 : 34;
                c.ControlID.Module = (t == 10 || t == 18) ? 16 : 12;
                // The channel's ID holds the type in its high byte and the number in its low byte:
                // 0x0503 is channel 3 of type 5.
                c.ControlID.Channel = static_cast<uint8_t>(r.ID & 0xFF);
                c.ControlID.ChannelType = static_cast<uint8_t>(r.ID >> 8);
                if (k < 2) {
                    c.AssignedType = k == 0 ? 20 : 40;
                    tControlID fader = c.ControlID;
                    fader.Parameter = 33;
                    const tChannel* asked = (fader.Channel == 0 && AsksFirstChannel(t) && g->Count() > 0) ? g->Items(0) : ch;
                    const tController* fc = asked->FindController(fader.Module, 0, 33);
                    const tResponseLUT* table = fc ? (fc->CurrentResponseLUT ? fc->CurrentResponseLUT
                                                                             : fc->Lib ? fc->Lib->ResponseLUT : nullptr)
                                                   : nullptr;
                    // The backstop position is translated into a fader value through the
                    // controller's table, held to indexes 0 to 255; without a table the threshold
                    // is 0.
                    c.ConditionalValue = table ? (*table)[static_cast<size_t>(std::clamp(threshold, 0, 255))] : 0.0f;
                } else {
                    c.AssignedType = k == 2 ? 60 : 80;
                    // Mute on fires at 1, mute off at 0.
                    c.ConditionalValue = k == 2 ? 1.0f : 0.0f;
                }
                tMacroTriggerRec* added = m->TriggerList->CreateItem(m->TriggerList->Count(), &c);
                AddToMacroTriggerList(m, *added);
                slot.Item = m;
            }
        }
    }
}

// ==== Session state ====

tMacroData::tMacroData()
    : MacrosList(std::make_unique<tMacrosList>()),
      MacroTriggerIndex(std::make_unique<std::map<tMacroTriggerKey, pMacroRec>>()) {}

// The list is freed in the destructor's body, while the other members, the trigger index among
// them, still exist.
tMacroData::~tMacroData() {
    PrevNextMacros = {};
    MacrosList.reset();
}

tMacroData& MacroData() { return Session().Part<tMacroData>(); }

tMacroGlobals& MacroGlobals() {
    static tMacroGlobals g;
    return g;
}

namespace {
// Nothing reads this constant: its initialiser registers the reset that puts the globals back to
// their defaults.
[[maybe_unused]] const bool MacroGlobalsResetRegistered =
    RegisterUnitReset("MacroGlobals", [] { MacroGlobals() = tMacroGlobals{}; });
}

tMacrosList& MacrosList() { return *MacroData().MacrosList; }

// The new list is in place before the old one is freed, so the old one no longer counts as the
// session's. Null is replaced by an empty list, which lets MacrosList() dereference the pointer
// untested.
void ReplaceMacrosList(std::unique_ptr<tMacrosList> List) {
    tMacroData& d = MacroData();
    std::unique_ptr<tMacrosList> old = std::move(d.MacrosList);
    d.MacrosList = List ? std::move(List) : std::make_unique<tMacrosList>();
    old.reset();
}

void LoadMacrosSection(tPXStream& S) {
    S.CheckObjectID(MacrosListObjectID, "MacrosList");
    // Has to precede the load, as LoadItem adds conditions to this index.
    CreateMacroTriggerIndex();
    tMacroData& d = MacroData();
    // The loaded macros name the prev/next slots afresh.
    d.PrevNextMacros = {};
    std::unique_ptr<tMacrosList> list = tMacrosList::Load(S);
    ReplaceMacrosList(std::move(list));
    MacrosList().ConvertTriggerListToPointers();
}

void StoreMacrosSection(tPXStream& S) {
    S.WriteObjectID(MacrosListObjectID);
    MacrosList().Store(S);
}

void SetSnapshotMacroIndex(int32_t SnapshotIndex, int32_t MacroIndex, bool /*ToNetwork*/) {
    // No console network runs here: the change stays local.
    tSnapshotList& list = SnapshotList();
    // Only the snapshot's position is checked; MacroIndex is stored as given, with -1 for no
    // macro. The change is announced even when the value stays the same.
    if (SnapshotIndex < 0 || SnapshotIndex >= list.Count()) return;
    list.Items(SnapshotIndex)->MacroIndex = MacroIndex;
    SnapshotChanged().Announce(SnapshotIndex);
}

} // namespace zx
