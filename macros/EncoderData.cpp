/*
 * Builds, loads, saves and edits the session's encoder list and records which encoder sits on
 * which surface rotary or channel slot. The list owns its encoders and each encoder owns its
 * commands, while assignments are plain pointers into the list. On disk those pointers become list
 * positions, so loading reads the encoders first and then resolves the positions, including the
 * ones waiting in the channel records. Freeing an encoder therefore has to clear what points at it
 * first. The current list lives in the session state and is swapped whole when a section is
 * loaded.
 */
#include "macros/EncoderData.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "macros/MacroSurfaceCalls.h"

namespace zx {

namespace {

constexpr TColor DefaultEncoderColour = 16715595;   // $00FF0F4B

// Every channel of the console.
template <class F> void EncoderDataForEachChannel(F f) {
    // Without a console nothing is visited, so channel slots keep whatever they held.
    if (tConsole* console = Console())
        for (tGroup* g : *console)
            for (tChannel* ch : *g) f(*ch);
}

} // namespace

// ==== Commands ====

std::unique_ptr<tEncoderCommandRec> tEncoderCommandRec::Read(tPXStream& S) {
    return std::unique_ptr<tEncoderCommandRec>(
        new tEncoderCommandRec(ReadBlock(S, HeaderSize, MinSize, "encoder command")));
}

std::unique_ptr<tEncoderCommandRec> tEncoderCommandRec::FromReceived(std::span<const uint8_t> Bytes) {
    std::optional<std::vector<uint8_t>> block = ReceivedBlock(Bytes, HeaderSize, MinSize);
    if (!block) return nullptr;
    return std::unique_ptr<tEncoderCommandRec>(new tEncoderCommandRec(std::move(*block)));
}

std::unique_ptr<tEncoderCommandList> tEncoderCommandList::Load(tPXStream& S) { return LoadRecordList<tEncoderCommandList>(S, "EncoderCommands"); }

tEncoderCommandRec* tEncoderCommandList::CreateItem(int32_t AfterIndex, const tEncoderCommandRec* CommandRec) {
    return InsertRecordCopy(*this, AfterIndex, CommandRec);
}

std::unique_ptr<tEncoderCommandRec> tEncoderCommandList::LoadItem(tPXStream& S) { return tEncoderCommandRec::Read(S); }

void tEncoderCommandList::StoreItem(tPXStream& S, const tEncoderCommandRec& Item) const { Item.Store(S); }

int32_t tEncoderCommandList::GetHashTotal() const {
    // The sum is unsigned so that it wraps on overflow; a signed sum would be undefined there.
    uint32_t sum = 0;
    for (const tEncoderCommandRec* r : *this) sum += r->ByteSum();
    return static_cast<int32_t>(sum);
}

// ==== Encoders ====

std::array<uint8_t, tEncoderRec::StoredSize> tEncoderRec::ToBytes() const {
    // The offsets are the stored layout: ID in bytes 0 to 1, the name with its length byte in 2 to
    // 33 (1 + 31 = 32 bytes), the colour in 34 to 37. FromBytes must use the same ones.
    std::array<uint8_t, StoredSize> b{};
    tPXStream::ToLE(ID, b.data());
    Name.ToBytes(b.data() + 2);
    tPXStream::ToLE(LEDColour, b.data() + 34);
    return b;
}

void tEncoderRec::FromBytes(const uint8_t* b) {
    ID = tPXStream::FromLE<uint16_t>(b);
    Name.FromBytes(b + 2);
    LEDColour = tPXStream::FromLE<uint32_t>(b + 34);
}

// ==== The encoder list ====

tEncodersList::tEncodersList(tEmpty) : tPXList(16, "EncodersList") {}

tEncodersList::tEncodersList() : tEncodersList(tEmpty{}) {
    for (int32_t i = 0; i < 4; ++i) {
        // An AfterIndex at or past the count appends, so the four encoders land at positions 0 to
        // 3 and get IDs 1 to 4.
        pEncoderRec e = CreateItem(i);
        e->Name = "Aux " + std::to_string(i + 1);
        e->LEDColour = DefaultEncoderColour;
        tEncoderCommandRec* c = e->CommandList->CreateItem(0, nullptr);
        tControlID id;
        id.Parameter = 1;
        id.Module = 2;
        id.Band = static_cast<uint8_t>(i + 1);
        c->SetControlID(id);
        for (auto& surface : DefaultAssignment) surface[static_cast<size_t>(i)] = e;
    }
}

// Emptied here, while the object is still a tEncodersList: once the base destructor runs, virtual
// calls no longer reach this class and the assignment arrays are gone.
tEncodersList::~tEncodersList() { Clear(); }

std::unique_ptr<tEncodersList> tEncodersList::Load(tPXStream& S) {
    auto list = std::unique_ptr<tEncodersList>(new tEncodersList(tEmpty{}));
    list->Description = "EncodersList";
    // Qualified because this class's static Load hides the inherited one. The encoders must be in
    // the list before the positions below can be looked up.
    list->tPXListBase::Load(S);
    std::array<uint8_t, 64> defaults{};
    S.ReadLen(defaults.data(), 64);
    uint8_t infinity[4] = {};
    S.ReadLen(infinity, 4);
    // Sixteen 4-byte positions, surface by surface: surface 2, rotary 1 is read at byte 4 * (2 * 4
    // + 1) = 36. A position outside the list, such as the -1 stored for an empty rotary, becomes
    // null.
    for (size_t s = 0; s < EncoderSurfaces; ++s)
        for (size_t r = 0; r < EncoderRotaries; ++r)
            list->DefaultAssignment[s][r] =
                list->Encoder(tPXStream::FromLE<int32_t>(defaults.data() + 4 * (s * EncoderRotaries + r)));
    list->InfinityAssignment = list->Encoder(tPXStream::FromLE<int32_t>(infinity));
    // Resolves the channel slots against this new list, which is not yet the session's list at
    // this point.
    list->SetChannelEncoderMacros();
    return list;
}

// Writes encoders, default positions and infinity position in the order Load reads them. Channel
// slots are not part of this section.
void tEncodersList::Store(tPXStream& S) const {
    tPXListBase::Store(S);
    std::array<uint8_t, 64> defaults{};
    for (size_t s = 0; s < EncoderSurfaces; ++s)
        for (size_t r = 0; r < EncoderRotaries; ++r)
            tPXStream::ToLE(PositionOf(DefaultAssignment[s][r]), defaults.data() + 4 * (s * EncoderRotaries + r));
    S.WriteLen(defaults.data(), 64);
    uint8_t infinity[4];
    tPXStream::ToLE(PositionOf(InfinityAssignment), infinity);
    S.WriteLen(infinity, 4);
}

std::unique_ptr<tEncoderRec> tEncodersList::LoadItem(tPXStream& S) {
    auto e = std::make_unique<tEncoderRec>();
    std::array<uint8_t, tEncoderRec::StoredSize> b{};
    S.ReadBytes(b.data(), b.size());
    e->FromBytes(b.data());
    e->CommandList = tEncoderCommandList::Load(S);
    return e;
}

void tEncodersList::StoreItem(tPXStream& S, const tEncoderRec& Item) const {
    const auto b = Item.ToBytes();
    S.WriteBytes(b.data(), b.size());
    Item.CommandList->Store(S);
}

void tEncodersList::FreeItem(tEncoderRec* Item) {
    // An encoder that is not in this list changes nothing. The check comes before the clearing
    // because ClearDefaultAssignment treats null as "clear all".
    if (IndexOf(Item) < 0) return;
    // Must precede the freeing, or the rotaries would keep a dangling pointer. Channel slots are
    // not handled here; DeleteEncoder empties them before it calls this.
    ClearDefaultAssignment(Item);
    tPXList::FreeItem(Item);
}

pEncoderRec tEncodersList::CreateItem(int32_t AfterIndex) {
    // Limiting the index first also keeps the + 1 below from overflowing on a huge value. An index
    // of -1 or less inserts at the front.
    if (AfterIndex >= Count()) AfterIndex = Count() - 1;
    auto e = std::make_unique<tEncoderRec>();
    uint16_t id = 1;
    // One above the highest ID in use, so gaps are not refilled: with IDs 2 and 7 the new one is
    // 8.
    for (const tEncoderRec* o : *this) id = std::max<uint16_t>(id, static_cast<uint16_t>(o->ID + 1));
    e->ID = id;
    e->Name = "encoder " + std::to_string(id);
    e->CommandList = std::make_unique<tEncoderCommandList>();
    // Taken before the move, which leaves e empty.
    pEncoderRec p = e.get();
    Insert(std::clamp(AfterIndex + 1, 0, Count()), std::move(e));
    return p;
}

pEncoderRec tEncodersList::DuplicateItem(int32_t Index) {
    const pEncoderRec source = Encoder(Index);
    if (!source) return nullptr;
    // The copy goes to the end of the list with an ID of its own. Assignments are not copied, so
    // it starts on no rotary or channel.
    pEncoderRec copy = CreateItem(Count());
    copy->Name = source->Name;
    copy->LEDColour = source->LEDColour;
    for (const tEncoderCommandRec* c : *source->CommandList) copy->CommandList->CreateItem(copy->CommandList->Count(), c);
    return copy;
}

void tEncodersList::DeleteEncoder(int32_t Index) {
    const pEncoderRec e = Encoder(Index);
    if (!e) return;
    // Every channel, whatever its type: no reference may outlive its encoder.
    EncoderDataForEachChannel([e](tChannel& ch) {
        for (tItemRef& slot : ch.DataRec.EncoderMacros)
            if (slot.Item == e) slot = tItemRef{};
    });
    FreeItem(e);
}

pEncoderRec tEncodersList::Encoder(int32_t Index) const { return Index >= 0 && Index < Count() ? Items(Index) : nullptr; }

void tEncodersList::ClearDefaultAssignment(pEncoderRec anEncoder) {
    // The surface rings of cleared rotaries go dark where surfaces run; none do here.
    for (auto& surface : DefaultAssignment)
        for (pEncoderRec& r : surface)
            if (!anEncoder || r == anEncoder) r = nullptr;
    if (!anEncoder || InfinityAssignment == anEncoder) InfinityAssignment = nullptr;
}

void tEncodersList::AssignDefault(int32_t EncoderIndex, int32_t SurfaceIndex, int32_t RotaryIndex) {
    if (SurfaceIndex < 0 || SurfaceIndex >= EncoderSurfaces || RotaryIndex < 0 || RotaryIndex >= EncoderRotaries) return;
    auto& surface = DefaultAssignment[static_cast<size_t>(SurfaceIndex)];
    const pEncoderRec e = Encoder(EncoderIndex);
    surface[static_cast<size_t>(RotaryIndex)] = e;
    // An encoder sits on at most one rotary of a surface: moving it from rotary 0 to rotary 2
    // empties rotary 0. The other surfaces keep theirs. An index outside the list simply empties
    // the rotary.
    for (size_t r = 0; r < surface.size(); ++r)
        if (static_cast<int32_t>(r) != RotaryIndex && surface[r] == e) surface[r] = nullptr;
    SurfaceEncodersChanged().Announce(SurfaceIndex);
}

void tEncodersList::AssignInfinity(int32_t EncoderIndex) { InfinityAssignment = Encoder(EncoderIndex); }

void tEncodersList::AssignToChannel(int32_t EncoderIndex, tChannel* aChannel, int32_t RotaryIndex) {
    if (!aChannel || RotaryIndex < 0 || RotaryIndex > 3) return;
    auto& slots = aChannel->DataRec.EncoderMacros;
    const pEncoderRec e = Encoder(EncoderIndex);
    slots[static_cast<size_t>(RotaryIndex)] = tItemRef{e, std::nullopt};
    // The same rule for a channel: an encoder moved from slot 1 to slot 3 leaves slot 1 empty.
    for (size_t r = 0; r < slots.size(); ++r)
        if (static_cast<int32_t>(r) != RotaryIndex && slots[r].Item == e) slots[r] = tItemRef{};
    // Every channel section may show the channel.
    const int32_t sections = MacroSurfaceCalls().EncoderSurfaceCount();
    // The end is inclusive: a count of 3 announces surfaces 0, 1, 2 and 3.
    for (int32_t s = 0; s <= sections; ++s) SurfaceEncodersChanged().Announce(s);
}

void tEncodersList::SetChannelEncoderMacros() {
    EncoderDataForEachChannel([this](tChannel& ch) {
        for (tItemRef& slot : ch.DataRec.EncoderMacros) {
            // A reference already resolved stays; a stored position becomes its encoder.
            if (!slot.Stored) continue;
            const pEncoderRec e = Encoder(*slot.Stored);
            // Dropping the stored position marks the slot as resolved, so running this again
            // leaves it alone. A position outside the list leaves the slot without an encoder.
            slot = tItemRef{e, std::nullopt};
        }
    });
}

int32_t tEncodersList::GetHashTotal() const {
    uint32_t sum = 0;
    for (const tEncoderRec* e : *this) {
        uint8_t name[32];
        e->Name.ToBytes(name);
        // Starts at 0 so the length byte counts too: "Aux 1" adds 5 + 65 + 117 + 120 + 32 + 49 =
        // 388. IDs, colours and assignments do not enter the total.
        for (size_t i = 0; i <= name[0]; ++i) sum += name[i];
        sum += static_cast<uint32_t>(e->CommandList->GetHashTotal());
    }
    return static_cast<int32_t>(sum);
}

// ==== Session state ====

tEncoderData::tEncoderData() : EncodersList(std::make_unique<tEncodersList>()) {}
tEncoderData::~tEncoderData() = default;

tEncoderData& EncoderData() { return Session().Part<tEncoderData>(); }

tEncodersList& EncodersList() { return *EncoderData().EncodersList; }

void ReplaceEncodersList(std::unique_ptr<tEncodersList> List) {
    tEncoderData& d = EncoderData();
    std::unique_ptr<tEncodersList> old = std::move(d.EncodersList);
    // Null gives the default list, so the session is left with a list in either case.
    d.EncodersList = List ? std::move(List) : std::make_unique<tEncodersList>();
    // The old list goes last, when EncodersList() already returns the new one.
    old.reset();
}

void LoadEncodersSection(tPXStream& S) {
    S.CheckObjectID(EncodersListObjectID, "EncodersList");
    ReplaceEncodersList(tEncodersList::Load(S));
}

void StoreEncodersSection(tPXStream& S) {
    S.WriteObjectID(EncodersListObjectID);
    EncodersList().Store(S);
}

} // namespace zx
