#include "foundation/Banks.h"

#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "platform/Bytes.h"

namespace zx {

// ---- tChannelBankRec ----

tChannelBankRec::tBytes tChannelBankRec::ToBytes() const {
    std::vector<uint8_t> out;
    out.reserve(StoredSize);
    tByteWriter W(out);
    W.U16(Size);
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
    if (BankIndex < 0 || BankIndex >= Count()) return nullptr;
    return Items(BankIndex);
}

bool tChannelBanks::BankEmpty(int32_t BankIndex) const {
    const tChannelBankRec* b = Bank(BankIndex);
    if (!b || b->BankLocked == BankFree) return true;
    for (uint16_t id : b->ChannelIDs)
        if (id != 0) return false;
    return true;
}

tChannelBankRec* tChannelBanks::CreateBank(const tChannelBankRec* CopyBank) {
    tChannelBankRec* b = nullptr;
    for (tChannelBankRec* r : *this)
        if (r->BankLocked == BankFree) {
            b = r;
            break;
        }
    if (!b) {
        auto rec = std::make_unique<tChannelBankRec>();
        rec->Key = static_cast<uint16_t>(Count());
        b = rec.get();
        Add(std::move(rec));
    }
    if (CopyBank) {
        b->Name = CopyBank->Name;
        b->SubName = CopyBank->SubName;
        b->LCDColour = CopyBank->LCDColour;
        b->ChannelIDs = CopyBank->ChannelIDs;
        b->LockedRowIDs = CopyBank->LockedRowIDs;
        b->LockedRows = CopyBank->LockedRows;
    }
    b->BankLocked = 0;
    b->OverviewX = -1;
    b->OverviewY = -1;
    return b;
}

void tChannelBanks::ClearBankForm(int32_t BankIndex) {
    tChannelBankRec* b = Bank(BankIndex);
    if (!b || b->BankOverviewForm == 0) return;
    if (ConsoleHooks().CloseBankOverviewForm)
        ConsoleHooks().CloseBankOverviewForm(BankIndex);
    else
        NoteUnregisteredHook("CloseBankOverviewForm");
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
    if (any) {
        if (ConsoleHooks().CloseBankStripForms)
            ConsoleHooks().CloseBankStripForms(BankIndex);
        else
            NoteUnregisteredHook("CloseBankStripForms");
    }
    b->ChannelForms.fill(0);
}

void tChannelBanks::ClearAllBankChannels() {
    for (int32_t i = 0; i < Count(); ++i) ClearBankChannels(i);
}

void tChannelBanks::ClearBank(int32_t BankIndex) {
    tChannelBankRec* b = Bank(BankIndex);
    if (!b) return;
    ClearBankForm(BankIndex);
    ClearBankChannels(BankIndex);
    b->ChannelIDs.fill(0);
    b->Name = "";
    b->SubName = "";
    b->LCDColour = 0;
    b->OverviewVisible = 0;
    b->BankLocked = BankFree;
}

void tChannelBanks::StoreItem(tPXStream& S, const tChannelBankRec& Item) const {
    const auto bytes = Item.ToBytes();
    S.WriteBytes(bytes.data(), bytes.size());
}

// ---- globals ----

tChannelBanks* ChannelBanks() { return Session().ChannelBanks.get(); }

tChannelBanks& RecreateChannelBanks() {
    Session().ChannelBanks = std::make_unique<tChannelBanks>();
    return *Session().ChannelBanks;
}

} // namespace zx
