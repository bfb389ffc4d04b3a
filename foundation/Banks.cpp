/*
 * Manages the list of channel banks: finding, creating, freeing, querying, and loading and storing
 * them. A bank is addressed by its index in the sorted list, and the session's console layouts
 * hold such indexes in their slots. Freeing a bank marks its record as free instead of removing
 * it, so the other indexes stay valid and a later creation can reuse the record. Windows of a bank
 * are closed through FormCalls before their references are zeroed. Stored records go through one
 * fixed-size byte block, and loading adapts shorter, longer and older ones to it.
 */
#include "foundation/Banks.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/LCDPalette.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "platform/Bytes.h"
#include "platform/Exceptions.h"

namespace zx {

// ---- tChannelBankRec ----

tChannelBankRec::tBytes tChannelBankRec::ToBytes() const {
    std::vector<uint8_t> out;
    out.reserve(StoredSize);
    // The write order is the stored format. FromBytes reads the same fields in the same order and
    // widths, so a change here needs the same change there.
    tByteWriter W(out);
    // The block is always written whole, whatever Size was read.
    W.U16(static_cast<uint16_t>(StoredSize));
    W.U16(Key);
    W.Short(Name);
    W.U8(AssignedStrip);
    W.I16(AssignedSend);
    W.I16(SendScrollIndex);
    W.U8(OverviewSize);
    W.I32(OverviewX);
    W.I32(OverviewY);
    W.U8(OverviewVisible);
    for (uint16_t id : ChannelIDs) W.U16(id);
    for (uint32_t f : ChannelForms) W.U32(f);
    for (const auto& strip : LockedRowIDs)
        for (uint32_t id : strip) W.U32(id);
    for (uint8_t r : LockedRows) W.U8(r);
    W.Short(SubName);
    W.U32(LCDColour);
    W.U8(BankLocked);
    for (uint8_t c : AssignedSendCol) W.U8(c);
    W.U32(BankOverviewForm);
    W.U8(ViewOptions);
    for (uint8_t v : ChannelViewOptions) W.U8(v);
    tBytes b{};
    std::copy(out.begin(), out.end(), b.begin());
    return b;
}

tChannelBankRec tChannelBankRec::FromBytes(const tBytes& b) {
    // LoadItem passes a block that is zero beyond what the stream held, so fields missing at the
    // end of a shorter record read as 0.
    tByteReader R(b);
    tChannelBankRec rec;
    rec.Size = R.U16();
    rec.Key = R.U16();
    R.Short(rec.Name);
    rec.AssignedStrip = R.U8();
    rec.AssignedSend = R.I16();
    rec.SendScrollIndex = R.I16();
    rec.OverviewSize = R.U8();
    rec.OverviewX = R.I32();
    rec.OverviewY = R.I32();
    rec.OverviewVisible = R.U8();
    for (auto& id : rec.ChannelIDs) id = R.U16();
    for (auto& f : rec.ChannelForms) f = R.U32();
    for (auto& strip : rec.LockedRowIDs)
        for (auto& id : strip) id = R.U32();
    for (auto& r : rec.LockedRows) r = R.U8();
    R.Short(rec.SubName);
    rec.LCDColour = R.U32();
    rec.BankLocked = R.U8();
    for (auto& c : rec.AssignedSendCol) c = R.U8();
    rec.BankOverviewForm = R.U32();
    rec.ViewOptions = R.U8();
    for (auto& v : rec.ChannelViewOptions) v = R.U8();
    return rec;
}

// ---- tChannelBanks ----

tChannelBanks::tChannelBanks()
    : tSortedList<tChannelBankRec, uint16_t>(32, "ChannelBanks", CompareWordKeys) {}

tChannelBankRec* tChannelBanks::Bank(int32_t BankIndex) const {
    // Empty layout slots may pass a negative index here; it gives null, as an index past the end
    // does.
    if (BankIndex < 0 || BankIndex >= Count()) return nullptr;
    return Items(BankIndex);
}

bool tChannelBanks::BankEmpty(int32_t BankIndex) const {
    const tChannelBankRec* b = Bank(BankIndex);
    // A missing bank counts as empty, and so does a free one, before its channels are looked at.
    if (!b || b->BankLocked == BankFree) return true;
    for (uint16_t id : b->ChannelIDs)
        if (id != 0) return false;
    return true;
}

tChannelBankRec* tChannelBanks::CreateBank(const tChannelBankRec* CopyBank) {
    // The template may be the free record that is reused.
    std::optional<tChannelBankRec> copy;
    if (CopyBank) copy = *CopyBank;
    tChannelBankRec* b = nullptr;
    // The first free record is taken, so the list grows only when none is free.
    for (tChannelBankRec* r : *this)
        if (r->BankLocked == BankFree) {
            // A reused record starts as a new one: a kept partner-copy view option would refuse
            // lock and overview changes, and a kept selected strip or strip views would belong
            // to the bank that was freed.
            const uint16_t key = r->Key;
            *r = tChannelBankRec{};
            r->Key = key;
            b = r;
            break;
        }
    if (!b) {
        auto rec = std::make_unique<tChannelBankRec>();
        // Records are numbered by position: with keys 0 to 4 in the list the new one gets 5 and
        // sorts last, so key and index agree. Removing a record from the middle would break this.
        rec->Key = static_cast<uint16_t>(Count());
        b = rec.get();
        Add(std::move(rec));
    }
    if (copy) {
        // What the strips show is copied, but not the template's window references, selected strip
        // or view options.
        b->Name = copy->Name;
        b->SubName = copy->SubName;
        b->LCDColour = copy->LCDColour;
        b->ChannelIDs = copy->ChannelIDs;
        b->LockedRowIDs = copy->LockedRowIDs;
        b->LockedRows = copy->LockedRows;
    }
    b->BankLocked = 0;
    b->OverviewX = -1;
    b->OverviewY = -1;
    return b;
}

void tChannelBanks::ClearBankForm(int32_t BankIndex) {
    tChannelBankRec* b = Bank(BankIndex);
    // With no overview open the function leaves here, and the stored position and visible flag
    // stay as they are.
    if (!b || b->BankOverviewForm == 0) return;
    FormCalls().CloseBankOverview(BankIndex);
    b->BankOverviewForm = 0;
    b->OverviewVisible = 0;
    b->OverviewX = -1;
    b->OverviewY = -1;
}

void tChannelBanks::ClearBankChannels(int32_t BankIndex) {
    tChannelBankRec* b = Bank(BankIndex);
    if (!b) return;
    bool any = false;
    for (uint32_t f : b->ChannelForms) any = any || f != 0;
    // One call closes the strips of the whole bank, so it is made once if at least one strip has a
    // form, and not per strip.
    if (any) FormCalls().CloseBankStrips(BankIndex);
    b->ChannelForms.fill(0);
}

void tChannelBanks::ClearAllBankChannels() {
    for (int32_t i = 0; i < Count(); ++i) ClearBankChannels(i);
}

void tChannelBanks::ClearBank(int32_t BankIndex) {
    tChannelBankRec* b = Bank(BankIndex);
    if (!b) return;
    // Windows are closed while the record still has its channels and names; the contents are wiped
    // after that.
    ClearBankForm(BankIndex);
    ClearBankChannels(BankIndex);
    b->ChannelIDs.fill(0);
    b->Name = "";
    b->SubName = "";
    b->LCDColour = 0;
    // Repeated here because ClearBankForm leaves the flag alone when no overview was open.
    b->OverviewVisible = 0;
    b->BankLocked = BankFree;
}

tChannelBankRec* tChannelBanks::CurrentBank(int32_t SurfaceIndex) const {
    // Layouts are numbered from -1, so the highest valid index is BankLayoutCount - 2.
    if (SurfaceIndex < -1 || SurfaceIndex >= BankLayoutCount - 1) return nullptr;
    return Bank(BankLayoutCurrentChannel(SurfaceIndex));
}

namespace {

// Calls Test for the bank index of every used position of row aLayer of layout aSurface;
// false when the layout or row does not exist.
template <class F> bool ForUsedPositions(int32_t aSurface, int32_t aLayer, F Test) {
    if (aSurface < -1 || aSurface >= BankLayoutCount - 1 || aLayer < 0 || aLayer >= BankLayoutRows) return false;
    const auto& row = Session().ConsoleLayout.Layout(aSurface).Slots[static_cast<size_t>(aLayer)];
    // BankRowCount is the number of positions in use within a row: with 4, positions 0 to 3 are
    // tested and what later slots hold has no influence. The clamp keeps the loop inside the row.
    const int32_t used = std::clamp(Session().BankRowCount, 0, BankLayoutPositions);
    for (int32_t p = 0; p < used; ++p) Test(row[static_cast<size_t>(p)]);
    return true;
}

} // namespace

bool tChannelBanks::LayerEmpty(int32_t aSurface, int32_t aLayer) const {
    // Stays true when the layout or row does not exist, so such a layer reports empty; LayerFull
    // reports false for it.
    bool empty = true;
    ForUsedPositions(aSurface, aLayer, [&](int16_t b) { empty = empty && BankEmpty(b); });
    return empty;
}

bool tChannelBanks::LayerFull(int32_t aSurface, int32_t aLayer) const {
    bool full = true;
    if (!ForUsedPositions(aSurface, aLayer, [&](int16_t b) { full = full && !BankEmpty(b); })) return false;
    return full;
}

int32_t tChannelBanks::FindNextChannelStrip(int32_t anIndex, int32_t From, int32_t Dir) const {
    const tChannelBankRec* b = Bank(anIndex);
    if (!b || (Dir != 1 && Dir != -1)) return From;
    // Strips count from 1, and 0 means no strip yet. Going back from 0 starts one past the end, so
    // the first step lands on the last strip; going forward from 0 lands on strip 1. The search
    // does not wrap round, and From comes back when nothing suits.
    int32_t s = (From == 0 && Dir < 0) ? BankStrips + 1 : From;
    for (s += Dir; s >= 1 && s <= BankStrips; s += Dir) {
        const size_t i = static_cast<size_t>(s - 1);
        const uint16_t id = b->ChannelIDs[i];
        if (id == 0) continue;
        // The high byte of a channel ID is its type: 515 is 2 × 256 + 3, so type 2.
        const uint8_t type = static_cast<uint8_t>(id >> 8);
        if (type == ctSolo || type == ctSoftChannels) continue;
        if (type == ctMultis) {
            // A multi strip counts only when it has a form and that form shows its members; the
            // form is checked first, so the call is not made for a strip without one.
            if (b->ChannelForms[i] == 0) continue;
            if (!FormCalls().StripShowsMembers(anIndex, s)) continue;
        }
        return s;
    }
    return From;
}

bool tChannelBanks::IsSpillBank(int32_t BankIndex) const {
    // Layouts -1 and 0 are not searched; the upper bound is the smaller of the surface count and
    // the last layout there is.
    const int32_t last = std::min<int32_t>(Session().nSurfaces, BankLayoutCount - 2);
    for (int32_t L = 1; L <= last; ++L)
        for (int16_t b : Session().ConsoleLayout.Layout(L).Slots[SpecialLayoutRow])
            if (b >= 0 && b == BankIndex) return true;
    return false;
}

namespace {

// Locked rows given to the strips of a record stored before they existed, by channel type.
struct tOldLockedRows {
    uint8_t LockedRows;
    std::array<uint32_t, 4> IDs;
};
constexpr tOldLockedRows kOldInputRows{8, {390, 513, 66049, 3363}};
constexpr tOldLockedRows kOldOutputRows{0, {2817, 1294, 1289, 197902}};
constexpr tOldLockedRows kOldSoftRows{0, {0, 5130, 5132, 5134}};
constexpr tOldLockedRows kOldNoRows{0, {0, 0, 0, 0}};

const tOldLockedRows& OldLockedRows(uint16_t ChannelID) {
    // 4351 is 16 × 256 + 255, the last ID of type 16; higher types get no locked rows.
    if (ChannelID > 4351) return kOldNoRows;
    switch (ChannelID >> 8) {
        case 1: case 2: case 3: case 4: return kOldInputRows;
        case ctAuxOutputs: case ctGroupOutputs: case ctTalkbackInput: case ctMatrixOutputs: return kOldOutputRows;
        case ctSoftChannels: return kOldSoftRows;
        default: return kOldNoRows;
    }
}

// Stored record lengths of older versions.
constexpr uint16_t OldestBankRecordSize = 348;   // before the send and overview fields
constexpr uint16_t ChannelViewOptionsVersion = 1100;
constexpr uint16_t NewChannelIDsVersion = 900;

} // namespace

std::unique_ptr<tChannelBankRec> tChannelBanks::LoadItem(tPXStream& S) {
    const int64_t at = S.Position();
    const uint16_t L = S.ReadValue<uint16_t>();
    // The stored length counts itself and the key: anything shorter is damage.
    if (L < 4)
        throw EInOutError(FormatText("Invalid channel bank record length %u at position %.8X", static_cast<unsigned>(L),
                                     static_cast<uint32_t>(at)));
    tChannelBankRec::tBytes b{};
    const size_t stored = L - 2u;
    // The length field is already read, so the data goes in from byte 2. A record 10 bytes longer
    // than StoredSize fills the block and has its last 10 bytes skipped, which leaves the stream
    // at the next record.
    const size_t taken = std::min(stored, tChannelBankRec::StoredSize - 2);
    S.ReadBytes(b.data() + 2, taken);
    if (stored > taken) S.Skip(stored - taken);
    auto rec = std::make_unique<tChannelBankRec>(tChannelBankRec::FromBytes(b));
    // Bytes 0 and 1 of the block were never filled, so Size came out as 0 and is set here.
    rec->Size = static_cast<uint16_t>(tChannelBankRec::StoredSize);

    const uint16_t V = S.Context.FileVersion;
    if (V < ChannelViewOptionsVersion) rec->ChannelViewOptions.fill(0);
    // Must come before the old-record defaults below, which choose locked rows, name and colour by
    // the type in the upgraded ID.
    if (V < NewChannelIDsVersion)
        for (uint16_t& id : rec->ChannelIDs) id = UpgradeChannelID(id);
    // Decided by the record's own length, while the two steps above go by the file version.
    if (L < OldestBankRecordSize) {
        rec->AssignedSend = 0;
        rec->SendScrollIndex = 0;
        rec->OverviewX = -1;
        rec->OverviewY = -1;
        rec->AssignedSendCol.fill(0);
        for (size_t i = 0; i < rec->ChannelIDs.size(); ++i) {
            const tOldLockedRows& rows = OldLockedRows(rec->ChannelIDs[i]);
            rec->LockedRows[i] = rows.LockedRows;
            rec->LockedRowIDs[i] = rows.IDs;
        }
        // The first strip's type names and colours the whole bank. An empty first strip gives type
        // 0, which fails the range test and leaves both as read.
        const uint8_t first = static_cast<uint8_t>(rec->ChannelIDs[0] >> 8);
        if (first >= 1 && first <= ChannelTypeCount) {
            // The group names of types 1..24 are their display names.
            rec->SubName = ChannelTypeConsts(first).DisplayName;
            rec->LCDColour = DefaultBankColour(first);
        }
    }
    // References to forms never survive a load.
    rec->ChannelForms.fill(0);
    rec->BankOverviewForm = 0;
    return rec;
}

void tChannelBanks::StoreItem(tPXStream& S, const tChannelBankRec& Item) const {
    // The block begins with its own length, which is what LoadItem reads first.
    const auto bytes = Item.ToBytes();
    S.WriteBytes(bytes.data(), bytes.size());
}

// ---- globals ----

tChannelBanks* ChannelBanks() { return Session().ChannelBanks.get(); }

tChannelBanks& RecreateChannelBanks() {
    // The old list is destroyed, so bank pointers taken from it earlier are no longer valid.
    Session().ChannelBanks = std::make_unique<tChannelBanks>();
    return *Session().ChannelBanks;
}

void StoreChannelBanksSection(tPXStream& S, const tChannelBanks& Banks) {
    S.WriteObjectID(ChannelBanksObjectID);
    Banks.Store(S);
}

std::unique_ptr<tChannelBanks> LoadChannelBanksSection(tPXStream& S) {
    S.CheckObjectID(ChannelBanksObjectID, "ChannelBanks");
    // Loads into a separate list, leaving the session's banks untouched; the caller owns the
    // result and decides where it goes.
    auto banks = std::make_unique<tChannelBanks>();
    banks->Load(S);
    return banks;
}

void SetBankRows(uint8_t ConsoleType) {
    // Sets how many positions of a layout row LayerEmpty and LayerFull look at.
    switch (ConsoleType) {
        case 14: case 21: case 26: Session().BankRowCount = 6; break;
        case 19: case 20: case 24: Session().BankRowCount = 5; break;
        default: Session().BankRowCount = 4; break;
    }
}

// Groups the console types differently from SetBankRows: type 14 has 6 positions there but gets 2
// here, like the default.
int32_t HighestFixedBankRowFor(uint8_t ConsoleType) { return (ConsoleType == 21 || ConsoleType == 26) ? 5 : 2; }

} // namespace zx
