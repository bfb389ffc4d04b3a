// The console layout record: bank layouts of the control surfaces, its readers and the
// conversion of older stored records.
#include "foundation/Globals_Layout.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "platform/Bytes.h"
#include "platform/Exceptions.h"

namespace zx {

// Holds the conversion between the layout record and its 807-byte block, plus lookups and changes
// on the record. Loading turns raw bytes into a record, rearranges blocks from older sessions,
// clears duplicates, checks the values and only then replaces the caller's record. The lookup
// functions read the record kept in Session(), while the changing functions work on the record
// passed to them. Surfaces are numbered from -1, so surface L sits at array index L + 1.
static_assert(BankLayoutCount * BankLayoutSize + 15 == ConsoleLayoutRecSize);

namespace {

// Eight banks of 99 bytes come first, 8 * 99 = 792. The 15 master bytes are four 2-byte IDs, a
// 1-byte flag, a 2-byte row and a 4-byte value.
constexpr size_t MasterBytesOffset = 792;
constexpr size_t MasterBytesSize = 15;
// Each row took 12 bytes of IDs, one position and one option byte, and each bank one current row:
// 3 * 14 + 1 = 43, or 4 * 14 + 1 = 57 with four rows.
constexpr size_t OldBankSizeV1 = 43;   // rows 0..2
constexpr size_t OldBankSizeV2 = 57;   // rows 0..3

bool ValidLayout(int32_t L) { return L >= -1 && L < BankLayoutCount - 1; }

// The order of these writes is the stored format and must match ReadBank: slots at 0, positions at
// 84, the layer at 91, modes from 92. UpgradeLayoutRec uses the same offsets as plain numbers.
void WriteBank(tByteWriter& W, const tBankLayoutRec& b) {
    for (const auto& row : b.Slots)
        for (int16_t id : row) W.I16(id);
    W.Bytes(b.CurrentBank.data(), b.CurrentBank.size());
    W.U8(b.CurrentLayer);
    W.Bytes(b.BridgeLayerMode.data(), b.BridgeLayerMode.size());
}

void ReadBank(tByteReader& R, tBankLayoutRec& b) {
    for (auto& row : b.Slots)
        for (int16_t& id : row) id = R.I16();
    R.Bytes(b.CurrentBank.data(), b.CurrentBank.size());
    b.CurrentLayer = R.U8();
    R.Bytes(b.BridgeLayerMode.data(), b.BridgeLayerMode.size());
}

// Converts a record whose first bytes hold an older block of 8 banks of OldBankSize bytes
// (OldRows rows of 6 IDs, their selected positions, the current row and their option
// bytes) followed by the 15 master bytes.
void UpgradeLayoutRec(tConsoleLayoutRec& Rec, size_t OldBankSize, int32_t OldRows) {
    // Rec was parsed with the current field sizes, so for an old block its members mean nothing
    // yet; writing them out again recovers the raw bytes. Old data ends by byte 471 (8 * 57 + 15),
    // well before the flag at byte 800, so only integer fields have to survive the round trip.
    const tConsoleLayoutRec::tBytes old = Rec.ToBytes();
    tConsoleLayoutRec::tBytes nb{};
    const size_t rowBytes = 12;
    for (size_t k = 0; k < BankLayoutCount; ++k) {
        const uint8_t* o = old.data() + k * OldBankSize;
        uint8_t* n = nb.data() + k * BankLayoutSize;
        std::memcpy(n, o, rowBytes * OldRows);
        // Bytes of 0xFF read back as the 16-bit value -1, so the added rows start with no banks.
        std::memset(n + rowBytes * OldRows, 0xFF, rowBytes * (BankLayoutRows - OldRows));
        std::memcpy(n + 84, o + rowBytes * OldRows, OldRows);
        // Added rows select position 1. Their mode bytes stay 0 because nb starts zeroed.
        std::memset(n + 84 + OldRows, 1, BankLayoutRows - OldRows);
        // The current row follows the positions: offset 39 in a 43-byte bank, 52 in a 57-byte one.
        n[91] = o[rowBytes * OldRows + OldRows];
        std::memcpy(n + 92, o + rowBytes * OldRows + OldRows + 1, OldRows);
    }
    std::memcpy(nb.data() + MasterBytesOffset, old.data() + BankLayoutCount * OldBankSize,
                MasterBytesSize);
    Rec = tConsoleLayoutRec::FromBytes(nb);
    for (uint16_t& id : Rec.MasterFaderChannelIDs) id = UpgradeChannelID(id);
}

} // namespace

// ---- the record ----

tConsoleLayoutRec::tBytes tConsoleLayoutRec::ToBytes() const {
    std::vector<uint8_t> out;
    out.reserve(ConsoleLayoutRecSize);
    tByteWriter W(out);
    for (const tBankLayoutRec& b : BankLayouts) WriteBank(W, b);
    for (uint16_t id : MasterFaderChannelIDs) W.U16(id);
    W.Bool(MasterFlipped);
    W.U16(LockedMasterBridgeRow);
    W.U32(MasterFaderForceMono);
    tBytes b{};
    std::memcpy(b.data(), out.data(), std::min(out.size(), b.size()));
    return b;
}

tConsoleLayoutRec tConsoleLayoutRec::FromBytes(const tBytes& b) {
    tByteReader R(b);
    tConsoleLayoutRec rec;
    for (tBankLayoutRec& bank : rec.BankLayouts) ReadBank(R, bank);
    for (uint16_t& id : rec.MasterFaderChannelIDs) id = R.U16();
    rec.MasterFlipped = R.Bool();
    rec.LockedMasterBridgeRow = R.U16();
    rec.MasterFaderForceMono = R.U32();
    return rec;
}

tBankLayoutRec& tConsoleLayoutRec::Layout(int32_t L) {
    if (!ValidLayout(L)) throw EListError(FormatText("List index out of bounds (%d)", L));
    return BankLayouts[static_cast<size_t>(L + 1)];
}

const tBankLayoutRec& tConsoleLayoutRec::Layout(int32_t L) const {
    return const_cast<tConsoleLayoutRec*>(this)->Layout(L);
}

// ---- readers of the global record ----

int16_t BankLayoutChannel(int32_t L, int32_t p) {
    if (!ValidLayout(L) || p < 1 || p > BankLayoutPositions) return -1;
    const tBankLayoutRec& b = Session().ConsoleLayout.Layout(L);
    if (b.CurrentLayer >= BankLayoutRows) return -1;
    return b.Slots[b.CurrentLayer][static_cast<size_t>(p - 1)];
}

uint8_t BankLayoutCurrentPosition(int32_t L) {
    if (!ValidLayout(L)) return 0;
    const tBankLayoutRec& b = Session().ConsoleLayout.Layout(L);
    if (b.CurrentLayer >= BankLayoutRows) return 0;
    return b.CurrentBank[b.CurrentLayer];
}

int16_t BankLayoutCurrentChannel(int32_t L) {
    // A stored position of 0 or 255 fails the range test in BankLayoutChannel and ends as -1.
    return BankLayoutChannel(L, BankLayoutCurrentPosition(L));
}

// The special row is not searched. Without a match L, Row and Position keep their old values, and
// a ChannelID of -1 matches the first empty slot.
bool FindInBankLayouts(int16_t ChannelID, int32_t& L, int32_t& Row, int32_t& Position) {
    const tConsoleLayoutRec& rec = Session().ConsoleLayout;
    for (int32_t l = -1; l < BankLayoutCount - 1; ++l)
        for (int32_t r = 0; r < SpecialLayoutRow; ++r)
            for (int32_t p = 1; p <= BankLayoutPositions; ++p)
                if (rec.Layout(l).Slots[r][p - 1] == ChannelID) {
                    L = l;
                    Row = r;
                    Position = p;
                    return true;
                }
    return false;
}

// ---- changes of a record ----

void SetMasterBussID(tConsoleLayoutRec& Rec) {
    const uint8_t master = ConsoleMapGlobals().ConsoleRec.MasterGroupID;
    const uint8_t type = Session().ConsoleType;
    const bool alwaysAssign =
        type == 16 || type == 18 || type == 22 || type == 23 || type == 25 || type == 27;
    // A MasterGroupID of 255 means none. The console types listed above ignore
    // DontAssignMasterFader. Group 2, for example, gives 1538.
    if (master != 255 && (alwaysAssign || !Globals().DontAssignMasterFader))
        Rec.MasterFaderChannelIDs[2] = static_cast<uint16_t>(1536 + master);
    else
        Rec.MasterFaderChannelIDs[2] = 0;
    Rec.MasterFaderChannelIDs[3] = 0;
}

void SetLayoutBankTypes(tConsoleLayoutRec& Rec) {
    const auto& defaults = Session().DefaultLayoutRows;
    for (size_t k = 0; k < BankLayoutCount; ++k)
        if (Rec.BankLayouts[k].CurrentLayer == SpecialLayoutRow)
            Rec.BankLayouts[k].CurrentLayer = defaults[k];
}

void CheckLayoutDuplicates(tConsoleLayoutRec& Rec) {
    std::bitset<256> seen;
    auto small = [](int16_t id) { return id >= 0 && id < 256; };
    // Rows 0..5 of all surfaces are collected before any special row is touched, so an ID in a
    // normal row wins even when its surface comes later. Repeats within the normal rows stay.
    for (const tBankLayoutRec& b : Rec.BankLayouts)
        for (int32_t r = 0; r < SpecialLayoutRow; ++r)
            for (int16_t id : b.Slots[r])
                if (small(id)) seen.set(static_cast<size_t>(id));
    for (tBankLayoutRec& b : Rec.BankLayouts)
        for (int16_t& id : b.Slots[SpecialLayoutRow]) {
            if (!small(id)) continue;
            if (seen.test(static_cast<size_t>(id)))
                id = -1;
            else
                seen.set(static_cast<size_t>(id));
        }
}

void UpgradeLayoutRecV1(tConsoleLayoutRec& Rec) { UpgradeLayoutRec(Rec, OldBankSizeV1, 3); }

void UpgradeLayoutRecV2(tConsoleLayoutRec& Rec) {
    UpgradeLayoutRec(Rec, OldBankSizeV2, 4);
    // The old fourth row becomes the special row.
    for (tBankLayoutRec& b : Rec.BankLayouts) {
        // Copy before clearing, or the fourth row's banks would be lost.
        b.Slots[SpecialLayoutRow] = b.Slots[3];
        b.Slots[3].fill(-1);
    }
}

// ---- stream ----

void LoadConsoleLayoutRec(tPXStream& S, tConsoleLayoutRec& Rec, uint16_t SessionVersion) {
    // Taken before the read so that the error message points to the start of the record.
    const int64_t at = S.Position();
    tConsoleLayoutRec::tBytes b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    tConsoleLayoutRec rec = tConsoleLayoutRec::FromBytes(b);
    if (SessionVersion < 500)
        UpgradeLayoutRecV1(rec);
    else if (SessionVersion < 900)
        UpgradeLayoutRecV2(rec);
    // This clears only IDs from 0 to 255, so slots below -1 still reach the check that follows.
    CheckLayoutDuplicates(rec);
    // Values that no layout holds would address outside the layers and banks.
    for (int32_t l = -1; l < BankLayoutCount - 1; ++l) {
        const tBankLayoutRec& bl = rec.Layout(l);
        bool valid = bl.CurrentLayer < BankLayoutRows;
        // 255 is accepted beside 0..6, since the readers treat it as no channel.
        for (uint8_t bank : bl.CurrentBank) valid = valid && (bank <= BankLayoutPositions || bank == 255);
        for (const auto& layer : bl.Slots)
            for (int16_t index : layer) valid = valid && index >= -1;
        if (!valid)
            throw EInOutError(FormatText("Damaged file: console layout record at position %.8X holds an invalid layout "
                                         "for surface %d",
                                         static_cast<unsigned>(at), l));
    }
    // All work was done on a local copy, so an exception above leaves Rec untouched.
    Rec = rec;
}

// The block is written in the current format; reading it back with a SessionVersion below 900
// would rearrange it as an old one.
void StoreConsoleLayoutRec(tPXStream& S, const tConsoleLayoutRec& Rec) {
    const tConsoleLayoutRec::tBytes b = Rec.ToBytes();
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

} // namespace zx
