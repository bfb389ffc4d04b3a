// The bank editing commands of section 1700: names and settings of banks, swapping, moving,
// copying and clearing the banks of slots, and putting channels on strips and taking them off.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LCDPalette.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "snapshots/SnapshotSurfaceCalls.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceLCDImages.h"

namespace zx {

namespace {

// Edits bank records and the layout slots that hold their indices. A handler resolves a slot
// address to its slot and then to a record in use, and a slot that its surface is showing gives up
// its strips before its bank changes. After the edit the slot is re-shown, and EndOfEdit or
// Broadcast passes the change on. ToNetwork marks a change asked for at this console: handlers
// calling one another, or repeating themselves on the partner surface, pass false, so one request
// is broadcast once. Moving is built on swapping, and an unassignment that empties a bank becomes
// a clearing.
constexpr const char* MoveRefusal = "Cannot move bank\r\nIt cannot be inserted without overwriting another bank";
constexpr int32_t BankNameLength = 15;
constexpr int32_t MasterStrip1 = 13, MasterStrip2 = 14;

tFaderBanksState& State() { return FaderBanksState(); }

// The slot an address names, or null.
int16_t* AddressSlot(int32_t Address) {
    return tFaderBanks::Slot(tFaderBanks::SlotSurface(Address), tFaderBanks::SlotLayer(Address),
                             tFaderBanks::SlotBank(Address));
}

// The bank record of the slot; null for no slot, no bank or a free record.
tChannelBankRec* UsedBank(int32_t BankIndex) {
    tChannelBanks* banks = ChannelBanks();
    tChannelBankRec* b = banks ? banks->Bank(BankIndex) : nullptr;
    // BankLocked doubles as the in-use mark. A record at BankFree counts as missing even if a slot
    // still holds its index, so handlers must come through here before they edit a record.
    return b && b->BankLocked != BankFree ? b : nullptr;
}

// The slot holds the current bank of its surface.
bool SlotIsCurrent(int32_t Address) {
    const int16_t* s = AddressSlot(Address);
    // The bank index is compared, not the address, so a second slot holding the same record counts
    // as current too. The test for a negative index matters: an empty slot would otherwise match a
    // surface without a current bank, as -1 equals -1.
    return s && *s >= 0 && *s == tFaderBanks::CurrentBankIndex(tFaderBanks::SlotSurface(Address));
}

void StripsOffSurface(int32_t Surface) {
    FaderBankCalls().CloseExpandedForms(Surface);
    tFaderBanks::UnassignSurfaceStrips(Surface);
}

// A change asked for here goes to the network, and the layout's listeners hear of it.
void Broadcast(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    // Nested calls and partner repeats arrive here with false and stop, so they cause neither a
    // second broadcast nor a second notification.
    if (!ToNetwork) return;
    LinkCalls().NetBroadcastCommand(FaderBanksCommandSection, anID, anIndex, aValue);
    tFaderBanks::LayoutBanksNotifyCommand(aSender, anID, 0, 0, false);
}

// The end of every edit: the layout changed, the editor shows it, the session is modified, and
// the change is broadcast.
void EndOfEdit(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    State().LayoutChanged = true;
    FaderBankCalls().RefreshFaderBanksEditor();
    SetSessionModified(true);
    Broadcast(aSender, anID, anIndex, aValue, ToNetwork);
}

// Handler runs only when anIndex names the linked surface. It must call its command with ToNetwork
// false, or the partner's repetition would be broadcast as a change of its own.
template <class F> void FaderBanksEditRepeatOnPartner(int32_t anIndex, F Handler) {
    if (const auto a = tFaderBanks::PartnerAddress(anIndex)) Handler(*a);
}

// Strips count from 1 and the record's arrays from 0. The cast is to an unsigned type, so strip 0
// would become a huge index: callers check the range 1..12 first.
size_t At(int32_t Strip) { return static_cast<size_t>(Strip - 1); }

// The master fader slot of side -1 or 0 and strip 13 or 14 in MasterFaderChannelIDs.
size_t MasterSlot(int32_t Side, int32_t Strip) { return static_cast<size_t>((Side < 0 ? 0 : 2) + Strip - MasterStrip1); }

// The slots of a surface in bank order: banks 1..n of each layer up to HighestLayer, where n is
// BanksPerLayer on fader panels and two fewer on the master sets.
struct tSlotWalk {
    int32_t Surface;
    int32_t Banks() const {
        const int32_t n = std::clamp(BanksPerLayer(), 1, MaxBanksPerLayer);
        // With BanksPerLayer at 6, surface 1 walks six banks a layer and surfaces 0 and -1 walk
        // four. A setting of 1 or 2 still leaves the master sets one bank, which keeps the
        // divisions in Address away from zero.
        return Surface <= 0 ? std::max(1, n - 2) : n;
    }
    // The clamp ends at the highest normal layer, so the spill layer is outside the walk and a
    // move never pushes banks into it.
    int32_t Layers() const { return std::clamp(HighestLayer(), 0, HighestNormalLayer) + 1; }
    // Position of an address in the walk, -1 when it lies outside.
    int32_t Position(int32_t Address) const {
        const int32_t layer = tFaderBanks::SlotLayer(Address), bank = tFaderBanks::SlotBank(Address);
        if (tFaderBanks::SlotSurface(Address) != Surface || layer >= Layers() || bank < 1 || bank > Banks()) return -1;
        // Layer 2, bank 3 with six banks a layer is position 2 * 6 + 3 - 1 = 14. Address undoes
        // it: 14 / 6 = 2 is the layer and 14 % 6 + 1 = 3 the bank.
        return layer * Banks() + bank - 1;
    }
    int32_t Address(int32_t Position) const {
        return tFaderBanks::SlotAddress(Surface, Position / Banks(), Position % Banks() + 1);
    }
    int32_t Count() const { return Layers() * Banks(); }
};

// Whether the copy is for the partner surface or a spill: lock and overview stay as they are.
bool RefusesSettings(const tChannelBankRec& b) { return (b.ViewOptions & voPartnerCopy) != 0; }

// Strip 1..12 of the bank lets go of its form (and of the surface, when the bank is current).
void ReleaseStrip(tChannelBankRec& Bank, int32_t BankIndex, int32_t Surface, int32_t Strip, bool Current,
                  bool ReleaseProcessing) {
    // The form is the sign that there is something to release. The channel ID is left alone: the
    // caller writes the new one or empties the strip afterwards.
    if (Bank.ChannelForms[At(Strip)] == 0) return;
    if (Current) FaderBankCalls().UnassignSurfaceStrip(Surface, Strip);
    // Assigning a new channel also frees the processing section if this strip held it. Moving
    // strips passes false and leaves AssignedStrip as it is.
    if (ReleaseProcessing && Bank.AssignedStrip == Strip) {
        if (Current) FaderBankCalls().UnassignSurfaceProcessing(Surface);
        Bank.AssignedStrip = 0;
    }
    FaderBankCalls().CloseStripForm(BankIndex, Strip);
    Bank.ChannelForms[At(Strip)] = 0;
}

// Strip To takes strip From's channel, locked rows and processing view.
void MoveStrip(tChannelBankRec& b, int32_t From, int32_t To) {
    b.ChannelIDs[At(To)] = b.ChannelIDs[At(From)];
    b.LockedRows[At(To)] = b.LockedRows[At(From)];
    b.LockedRowIDs[At(To)] = b.LockedRowIDs[At(From)];
    // Only the processing view bit travels with the channel. The other view options belong to the
    // strip and keep their values, and strip From is not emptied here.
    b.ChannelViewOptions[At(To)] = static_cast<uint8_t>((b.ChannelViewOptions[At(To)] & ~cvoProcessingView) |
                                                        (b.ChannelViewOptions[At(From)] & cvoProcessingView));
}
void EmptyStrip(tChannelBankRec& b, int32_t Strip) {
    b.ChannelIDs[At(Strip)] = 0;
    b.ChannelViewOptions[At(Strip)] &= static_cast<uint8_t>(~cvoProcessingView);
}

// The default names and colour a bank takes from the channel that starts it.
void DefaultBankNames(tChannelBankRec& b, const tChannel& First, int32_t GroupCount) {
    const uint8_t type = First.ChannelGroup();
    const int32_t number = First.DataRec.nLogicalChannel;
    const std::string shortName = ChannelTypeConsts(type).DefaultPrefix;
    // Channel 13 of a group of 48 gives the prefix, a space and "13-24", since 13 + 11 = 24.
    // Numbers from 88 go without the prefix, and the group's size caps the end: channel 88 of 96
    // gives "88-96".
    std::string name = number >= 88 ? std::to_string(number) : shortName + " " + std::to_string(number);
    if (number < GroupCount - 1) name += "-" + std::to_string(std::min(number + 11, GroupCount));
    b.Name = name;
    b.SubName = std::string(ChannelTypeConsts(type).DisplayName).substr(0, BankNameLength);
    b.LCDColour = DefaultBankColour(type);
}

// One record's setting; false when the record is missing or free.
bool ApplyBankSetting(uint16_t anID, int32_t BankIndex, int32_t aValue, bool AllRecords) {
    tChannelBankRec* b = UsedBank(BankIndex);
    if (!b) return false;
    tChannelBanks& banks = *ChannelBanks();
    // When every bank is set at once, spill banks are passed over for any value but 0. True is
    // returned because the record exists and nothing has failed.
    if (AllRecords && aValue != 0 && banks.IsSpillBank(BankIndex)) return true;
    switch (anID) {
    case fbBankColour:
        b->LCDColour = static_cast<uint32_t>(aValue);
        FaderBankCalls().RebuildBankOverview(BankIndex);
        // BankSettingsCommand broadcasts without going through Broadcast, so the layout
        // notification for a colour is sent from here, once for each bank that takes it, whatever
        // ToNetwork was.
        tFaderBanks::LayoutBanksNotifyCommand(nullptr, fbBankColour, 0, 0, false);
        break;
    case fbLockBank:
        // A partner or spill copy ignores the value, yet the function still returns true, so the
        // command goes on to its refresh and broadcast.
        if (!RefusesSettings(*b)) b->BankLocked = static_cast<uint8_t>(aValue);
        break;
    case fbBankOverview:
        if (RefusesSettings(*b)) break;
        if (AllRecords) {
            // The forms open again when the overview screen is shown.
            if (aValue != 0) {
                // For all banks at once the form is dropped and only the wanted state is noted,
                // with 0 for an empty bank. A setting for a single bank shows its overview
                // straight away.
                banks.ClearBankForm(BankIndex);
                b->OverviewVisible = banks.BankEmpty(BankIndex) ? 0 : static_cast<uint8_t>(aValue);
            } else {
                b->OverviewVisible = 0;
                FaderBankCalls().ShowBankOverview(BankIndex);
            }
        } else {
            b->OverviewVisible = static_cast<uint8_t>(aValue);
            FaderBankCalls().ShowBankOverview(BankIndex);
        }
        break;
    default: break;
    }
    return true;
}

// Checked once before any record is touched, so a bad value changes no bank, even when the command
// is meant for all of them. Other sub-IDs are refused.
bool SettingInRange(uint16_t anID, int32_t aValue) {
    switch (anID) {
    // A colour ($00BBGGRR), as the editor's picker gives it; the surfaces show the palette
    // colour nearest to it.
    case fbBankColour: return aValue >= 0 && aValue <= 0x00FFFFFF;
    case fbLockBank: return aValue == 0 || aValue == 1;
    case fbBankOverview: return aValue >= 0 && aValue <= 4;
    default: return false;
    }
}

} // namespace

// ---- names and settings ----

void tFaderBanks::BankNameCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, const std::string& aText,
                                  bool ToNetwork) {
    // Unlike the settings, a name has no form for every bank: anIndex must name one record in use.
    tChannelBankRec* b = UsedBank(anIndex);
    if (!b) return;
    // The cut comes before both the store and the broadcast, so what is sent is the same text that
    // is kept here.
    const std::string text = aText.substr(0, BankNameLength);
    (anID == fbBankName ? b->Name : b->SubName) = text;
    FaderBankCalls().RebuildBankOverview(anIndex);
    FaderBankCalls().DisplaySurfaceBankLCDs(0);
    // Surface 0 has just been redrawn, so the followed surface needs a call of its own only when
    // it is another one.
    if (State().FollowedSurface != 0) FaderBankCalls().DisplaySurfaceBankLCDs(State().FollowedSurface);
    for (int32_t s = State().FirstSurface; s <= State().LastSurface; ++s) FaderBankCalls().DisplayLayerAndBankLCDs(s);
    State().LayoutChanged = true;
    FaderBankCalls().RefreshFaderBanksEditor();
    SetSessionModified(true);
    if (ToNetwork) {
        LinkCalls().NetBroadcastCommandText(FaderBanksCommandSection, anID, anIndex, text);
        LayoutBanksNotifyCommand(aSender, anID, 0, 0, false);
    }
}

void tFaderBanks::BankSettingsCommand(tCommandList*, uint16_t anID, int32_t anIndex, int32_t aValue,
                                      bool ToNetwork) {
    if (!SettingInRange(anID, aValue)) return;
    const tChannelBanks* banks = ChannelBanks();
    if (!banks) return;
    if (anIndex == -1) {
        // A freed record in the list is passed over: the banks after it still take the setting.
        for (int32_t i = 0; i < banks->Count(); ++i) ApplyBankSetting(anID, i, aValue, true);
    } else if (!ApplyBankSetting(anID, anIndex, aValue, false)) {
        // A single missing or free bank ends the command with no refresh and no broadcast.
        return;
    }
    FaderBankCalls().RefreshFaderBanksEditor();
    FaderBankCalls().DisplaySurfaceBankLCDs(0);
    if (State().FollowedSurface != 0) FaderBankCalls().DisplaySurfaceBankLCDs(State().FollowedSurface);
    for (int32_t s = State().FirstSurface; s <= State().LastSurface; ++s) FaderBankCalls().DisplayLayerAndBankLCDs(s);
    SetSessionModified(true);
    // Commands that use this one as a step, such as copying a bank or its colour, pass false and
    // broadcast their own command instead.
    if (ToNetwork) LinkCalls().NetBroadcastCommand(FaderBanksCommandSection, anID, anIndex, aValue);
}

// ---- whole banks ----

void tFaderBanks::SwapBanksCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                   bool ToNetwork) {
    int16_t* a = AddressSlot(anIndex);
    int16_t* b = AddressSlot(aValue);
    if (!a || !b) return;
    // Strips come off while the slots still hold their old banks. Only a slot whose bank is being
    // shown needs this; the refreshes after the exchange put the new banks up.
    for (int32_t address : {anIndex, aValue})
        if (SlotIsCurrent(address)) StripsOffSurface(SlotSurface(address));
    if (tChannelBanks* banks = ChannelBanks()) {
        banks->ClearBankChannels(*a);
        banks->ClearBankChannels(*b);
    }
    // Only the two indices change places. The records stay where they are, so names, colours and
    // locks travel with their banks.
    std::swap(*a, *b);
    RefreshLayoutSlot(anIndex);
    RefreshLayoutSlot(aValue);
    EndOfEdit(aSender, anID, anIndex, aValue, ToNetwork);
    // The partner takes copies of both slots instead of a swap of its own.
    for (int32_t address : {anIndex, aValue})
        if (SlotSurface(address) == State().LinkedSurface)
            if (const auto p = PartnerAddress(address)) CopyBankCommand(aSender, fbCopyBank, address, *p, false);
}

void tFaderBanks::MoveBankCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                  bool ToNetwork) {
    const int16_t* source = AddressSlot(anIndex);
    const int16_t* target = AddressSlot(aValue);
    if (!source || !target) return;
    const int32_t surface = SlotSurface(aValue);
    const tSlotWalk walk{surface};
    // The position is -1 for a target on the spill layer or beyond the surface's banks. The
    // shifting is then skipped and the move is a plain swap, as it is for a target without a bank
    // in use.
    const int32_t t = walk.Position(aValue);
    int32_t swapFrom = anIndex;
    if (UsedBank(*target) && t >= 0) {
        const tChannelBanks& banks = *ChannelBanks();
        const int32_t s = walk.Position(anIndex);
        int32_t e = -1;
        // The search runs from the target to the end of the surface, across layers. Nothing before
        // the target is looked at, and without an empty slot the move is refused before any slot
        // has changed.
        for (int32_t p = t; p < walk.Count() && e < 0; ++p)
            if (banks.BankEmpty(*AddressSlot(walk.Address(p)))) e = p;
        if (e < 0) {
            FormCalls().ShowInformation(MoveRefusal, 0);
            return;
        }
        // True when the source lies among the slots that are about to shift. For a source on
        // another surface, s is -1 and this is false.
        const bool inside = s >= t && s <= e;
        // The partner moves the same layers and banks.
        auto shift = [&](int32_t OnSurface) {
            auto address = [&](int32_t p) {
                return SlotAddress(OnSurface, SlotLayer(walk.Address(p)), SlotBank(walk.Address(p)));
            };
            auto slot = [&](int32_t p) -> int16_t& { return *AddressSlot(address(p)); };
            // Read before the shifting overwrites slot e, because it goes into the target slot at
            // the end and keeps that place ready for the swap.
            const int16_t empty = slot(e);
            int32_t start = e;
            if (inside) {
                // The source bank is parked in the empty slot so that shifting cannot overwrite
                // it. Moving C to the front of A B C D _ gives _ A B D C here, and the swap after
                // it gives C A B D _. D stays put because shifting starts at the source's old
                // place.
                slot(e) = slot(s);
                RefreshLayoutSlot(address(s));
                start = s;
            }
            // Runs from the high end down, so each index is copied onward before its own slot is
            // overwritten. With the source outside the range, A B _ becomes _ A B.
            for (int32_t p = start; p > t; --p) {
                slot(p) = slot(p - 1);
                const int32_t a = address(p);
                // A bank that is not being shown needs only its bridge display rebuilt. Side -1 is
                // addressed there as surface 0 with its banks four higher, so its bank 2 is passed
                // as 6.
                if (SlotIsCurrent(a))
                    RefreshLayoutSlot(a);
                else if (OnSurface < 0)
                    FaderBankCalls().RebuildBridgeBank(0, SlotLayer(a), SlotBank(a) + 4);
                else
                    FaderBankCalls().RebuildBridgeBank(OnSurface, SlotLayer(a), SlotBank(a));
            }
            slot(t) = empty;
        };
        shift(surface);
        // The partner must shift before the swap below, whose partner copies renew only the two
        // end slots. Testing slot (0, 1) makes sure the partner is a valid surface before its
        // slots are dereferenced.
        if (surface == State().LinkedSurface && State().PartnerSurface != NoSurfacePair &&
            State().PartnerSurface != surface && Slot(State().PartnerSurface, 0, 1))
            shift(State().PartnerSurface);
        // The source bank is now parked in slot e, so the swap has to fetch it there and not from
        // its old address.
        if (inside) swapFrom = walk.Address(e);
    }
    // The swap only moves the banks here; the network hears the move itself, once.
    SwapBanksCommand(aSender, anID, swapFrom, aValue, false);
    // The original anIndex is sent, not swapFrom: a console that carries out the move starts from
    // unshifted slots and works out its own parking place.
    Broadcast(aSender, anID, anIndex, aValue, ToNetwork);
}

void tFaderBanks::CopyBankCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                  bool ToNetwork) {
    const int16_t* source = AddressSlot(anIndex);
    int16_t* target = AddressSlot(aValue);
    const tChannelBankRec* from = source ? UsedBank(*source) : nullptr;
    // Copying a slot onto itself is refused, and so is a source without a bank in use. Two
    // different slots may still share one record, which the steps below allow for.
    if (!from || !target || anIndex == aValue) return;
    tChannelBanks& banks = *ChannelBanks();
    // The source is taken first: the target's record may be the source's own, and clearing it
    // would leave nothing to copy.
    const tChannelBankRec original = *from;
    const tChannelBankRec* old = UsedBank(*target);
    // The target's overview place and state are read out now because ClearBank is about to work on
    // the record that old points to.
    const uint8_t oldVisible = old ? old->OverviewVisible : 0, oldSize = old ? old->OverviewSize : 0;
    const int32_t oldX = old ? old->OverviewX : -1, oldY = old ? old->OverviewY : -1;
    if (SlotIsCurrent(aValue)) StripsOffSurface(SlotSurface(aValue));
    // A target that shares the source's record gets a record of its own instead: freeing the
    // shared one would take the bank from the source's slot too.
    if (*target != *source) banks.ClearBank(*target);
    tChannelBankRec& copy = *banks.CreateBank(&original);
    *target = static_cast<int16_t>(copy.Key);
    const int32_t newIndex = copy.Key;
    // A spill copy skips this refresh; the code that asked for it has to show the bank.
    if (anID == fbCopyBank) {
        RefreshLayoutSlot(aValue);
        State().LayoutChanged = true;
    }
    if (SlotSurface(aValue) == State().PartnerSurface) {
        copy.OverviewVisible = 0;
        // The mark makes RefusesSettings true for this copy, so later lock and overview commands
        // leave it alone.
        copy.ViewOptions = voPartnerCopy;
    } else if (oldVisible != 0) {
        copy.OverviewSize = oldSize;
        copy.OverviewX = oldX;
        copy.OverviewY = oldY;
        // The new bank takes over the overview window of the one it replaces, with its size and
        // position set before it is shown.
        BankSettingsCommand(aSender, fbBankOverview, newIndex, oldVisible, false);
    }
    if (anID == fbCopySpillBank) {
        copy.LockedRowIDs = {};
        copy.LockedRows = {};
        copy.OverviewVisible = 0;
        copy.ViewOptions = voPartnerCopy;
        // Leaves before the session is marked modified, before the broadcast and before the
        // partner's repetition.
        return;
    }
    FaderBankCalls().RefreshFaderBanksEditor();
    SetSessionModified(true);
    Broadcast(aSender, anID, anIndex, aValue, ToNetwork);
    // The partner copies from the same source slot and so gets a record of its own. Later edits to
    // one of the two records do not show in the other.
    if (SlotSurface(aValue) == State().LinkedSurface)
        if (const auto p = PartnerAddress(aValue)) CopyBankCommand(aSender, anID, anIndex, *p, false);
}

void tFaderBanks::CopyBankColourCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                        bool ToNetwork) {
    const int16_t* from = AddressSlot(anIndex);
    const int16_t* to = AddressSlot(aValue);
    const tChannelBankRec* source = from ? UsedBank(*from) : nullptr;
    if (!source || !to || !UsedBank(*to)) return;
    // Going through the settings command brings its range check, overview rebuild and display
    // refresh along. With false, only the colour copy itself is broadcast.
    BankSettingsCommand(aSender, fbBankColour, *to, static_cast<int32_t>(source->LCDColour), false);
    FaderBankCalls().RefreshFaderBanksEditor();
    SetSessionModified(true);
    Broadcast(aSender, anID, anIndex, aValue, ToNetwork);
}

void tFaderBanks::ClearBankCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                   bool ToNetwork) {
    const int16_t* slot = AddressSlot(anIndex);
    tChannelBankRec* b = slot ? UsedBank(*slot) : nullptr;
    if (!b) return;
    const int32_t surface = SlotSurface(anIndex);
    if (SlotIsCurrent(anIndex)) {
        FaderBankCalls().ReleaseSurfaceFaderOverrides(surface);
        StripsOffSurface(surface);
        b->AssignedStrip = 0;
    }
    ChannelBanks()->ClearBank(*slot);
    // The record stays in the slot, in use and empty.
    b->BankLocked = 0;
    RefreshLayoutSlot(anIndex);
    EndOfEdit(aSender, anID, anIndex, aValue, ToNetwork);
    FaderBanksEditRepeatOnPartner(anIndex, [&](int32_t a) { ClearBankCommand(aSender, anID, a, aValue, false); });
}

// ---- strips ----

void tFaderBanks::AssignFaderCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                     bool ToNetwork) {
    // The upper half is the channel ID and the lower half the strip set: 5 * 65536 + 6 means
    // channel 5, and 6 has bits 1 and 2 set, so strips 1 and 2.
    const auto channelID = static_cast<uint16_t>(static_cast<uint32_t>(aValue) >> 16);
    const int32_t strips = aValue & 0x7FFE;   // strips 1..14
    tConsole* console = Console();
    tChannel* first = console && channelID != 0 ? console->FindChannelID(channelID) : nullptr;
    int16_t* slot = AddressSlot(anIndex);
    tChannelBanks* banks = ChannelBanks();
    tGroup* group = first ? console->FindGroup(first->ChannelGroup()) : nullptr;
    if (!first || !group || strips == 0 || !slot || !banks) return;
    const int32_t addressSurface = SlotSurface(anIndex);
    // The master set at -1 has no strips of its own, so channels are released on the surface it is
    // following.
    const int32_t surface = addressSurface == -1 ? State().FollowedSurface : addressSurface;
    const bool current = SlotIsCurrent(anIndex);

    // Taken before any strip is filled. The first assignment to an empty bank names and colours
    // it, even when only one strip is selected.
    const bool wasEmpty = banks->BankEmpty(*slot);
    // The slot gets a new record when its index names none in use. The check comes first so that
    // an existing bank keeps its other strips.
    if (!UsedBank(*slot)) *slot = static_cast<int16_t>(banks->CreateBank(nullptr)->Key);
    const int32_t bankIndex = *slot;
    tChannelBankRec& b = *banks->Bank(bankIndex);
    if ((aValue & 0xFFFF) == WholeBankStrips || wasEmpty) DefaultBankNames(b, *first, group->Count());

    // Locked rows come from a strip of the same kind when the bank has one.
    int32_t templateStrip = 0;
    // Must run before the new channels are written, while the strips still show which kind of
    // channel their locked rows belong to. The first match wins.
    for (int32_t strip = 1; strip <= BankStrips && templateStrip == 0; ++strip) {
        const tChannel* c = b.ChannelIDs[At(strip)] ? console->FindChannelID(b.ChannelIDs[At(strip)]) : nullptr;
        if (c && c->MainChannelGroup() == first->MainChannelGroup()) templateStrip = strip;
    }
    for (int32_t strip = 1; strip <= BankStrips; ++strip) {
        if (!(strips >> strip & 1)) continue;
        if (templateStrip != 0) {
            b.LockedRowIDs[At(strip)] = b.LockedRowIDs[At(templateStrip)];
            b.LockedRows[At(strip)] = b.LockedRows[At(templateStrip)];
        } else {
            group->SetBankDefaultRotaries(b, strip);
        }
    }
    const std::string shortName = ChannelTypeConsts(first->ChannelGroup()).DefaultPrefix;
    // Reached with an empty name only when a bank that already had channels was left unnamed.
    // Channel 5 then gives the prefix and "5..".
    if (b.Name.str().empty()) b.Name = shortName + std::to_string(first->DataRec.nLogicalChannel) + "..";
    if (b.LCDColour == 0) b.LCDColour = DefaultBankColour(first->ChannelGroup());

    // The channel and the ones after it in its group, in group order.
    std::vector<uint16_t> ids;
    bool found = false;
    for (const tChannel* c : *group) {
        found = found || c == first;
        if (found) ids.push_back(c->DataRec.ID);
    }
    size_t next = 0;
    int32_t lastStrip = 0;
    for (int32_t strip = 1; strip <= BankStrips && next < ids.size(); ++strip) {
        // Records the last strip visited, selected or not. With strips 1 to 4 selected and two
        // channels left, the loop stops after strip 2, and the clean-up below takes 3 and 4 off.
        lastStrip = strip;
        if (!(strips >> strip & 1)) continue;
        // The old channel's form and surface strip go before the ID is overwritten.
        ReleaseStrip(b, bankIndex, surface, strip, current, true);
        b.ChannelIDs[At(strip)] = ids[next++];
    }
    if (next == ids.size())
        for (int32_t strip = lastStrip + 1; strip <= BankStrips; ++strip)
            if (strips >> strip & 1) UnassignFaderCommand(aSender, anID, anIndex, strip, false);
    bool masterChanged = false;
    if (addressSurface == -1 || addressSurface == 0)
        for (int32_t strip : {MasterStrip1, MasterStrip2})
            if ((strips >> strip & 1) && next < ids.size()) {
                // The masters carry on where the strips stopped: with all 12 strips filled from
                // channel 1, strip 13 gets the 13th in the group. Side -1 uses entries 0 and 1 and
                // side 0 entries 2 and 3, so side 0, strip 14 is 2 + 14 - 13 = 3.
                Session().ConsoleLayout.MasterFaderChannelIDs[MasterSlot(addressSurface, strip)] = ids[next++];
                masterChanged = true;
            }

    RefreshLayoutSlot(anIndex);
    FaderBankCalls().RebuildBankOverview(bankIndex);
    if (masterChanged) {
        MasterFaderChannelsChanged().Announce();
        FaderBankCalls().AssignMasterFaders(addressSurface);
    }
    EndOfEdit(aSender, anID, anIndex, aValue, ToNetwork);
    FaderBanksEditRepeatOnPartner(anIndex, [&](int32_t a) { AssignFaderCommand(aSender, anID, a, aValue, false); });
}

void tFaderBanks::UnassignFaderCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                       bool ToNetwork) {
    const int32_t strip = aValue & 0xFFFF;
    // The flag sits just above the strip's 16 bits: 65536 + 3 is strip 3, quietly. Quiet leaves
    // out the refreshes of the slot, the row switches and the bridge, not the unassignment.
    const bool quiet = aValue >= QuietUnassign;
    const int32_t surface = SlotSurface(anIndex);
    const bool master = strip == MasterStrip1 || strip == MasterStrip2;
    // Master slots belong to the sides -1 and 0; their address carries only the surface byte.
    if (strip < 1 || strip > MasterStrip2 || (master && surface != -1 && surface != 0)) return;
    int16_t* slot = AddressSlot(anIndex);
    tChannelBankRec* b = slot ? UsedBank(*slot) : nullptr;
    // From here on b may be null, but only for a master strip, so every use of it has to stay
    // behind a test of master.
    if (!master && !b) return;

    SnapshotSurfaceCalls().ClearActiveSpill();
    if (!master && SlotIsCurrent(anIndex)) {
        if (ToNetwork) FaderBankCalls().CloseExpandedForms(surface);
        FaderBankCalls().UnassignSurfaceStrip(surface, strip);
        if (b->AssignedStrip == strip) FaderBankCalls().UnassignSurfaceProcessing(surface);
    }
    if (master) {
        Session().ConsoleLayout.MasterFaderChannelIDs[MasterSlot(surface, strip)] = 0;
        MasterFaderChannelsChanged().Announce();
    } else {
        b->ChannelIDs[At(strip)] = 0;
        if (ChannelBanks()->BankEmpty(*slot)) {
            // Taking off the last channel clears the whole bank. That call does its own refresh
            // and partner repetition, so the strip's own refreshes are skipped.
            ClearBankCommand(aSender, anID, anIndex, aValue, false);
        } else {
            if (surface >= State().FirstSurface) {
                FaderBankCalls().CloseStripForm(*slot, strip);
                b->ChannelForms[At(strip)] = 0;
                FaderBankCalls().RenewStripForm(surface, SlotLayer(anIndex), SlotBank(anIndex), strip,
                                                SlotIsCurrent(anIndex));
                if (!quiet) RefreshLayoutSlot(anIndex);
            }
            if (surface < 1 || !quiet) FaderBankCalls().RebuildBankOverview(*slot);
            if (!quiet && surface > 0) FaderBankCalls().RefreshStripRowSwitches(surface);
        }
    }
    if (surface > State().FirstSurface) {
        if (!quiet) FaderBankCalls().RebuildBridgeBank(surface, SlotLayer(anIndex), SlotBank(anIndex));
    } else if (master) {
        FaderBankCalls().UnassignMasterFader(surface, strip);
    }
    EndOfEdit(aSender, anID, anIndex, aValue, ToNetwork);
    FaderBanksEditRepeatOnPartner(anIndex, [&](int32_t a) { UnassignFaderCommand(aSender, anID, a, aValue, false); });
}

void tFaderBanks::MoveFadersCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                    bool ToNetwork) {
    const int32_t s = aValue;
    const int16_t* slot = AddressSlot(anIndex);
    tChannelBankRec* b = slot ? UsedBank(*slot) : nullptr;
    if (!b || s < 1 || s > BankStrips) return;
    const int32_t surface = SlotSurface(anIndex);
    const bool current = SlotIsCurrent(anIndex);
    // Processing is not released, because the channels only change strips. Each strip lets go of
    // its form before its channel ID changes.
    auto release = [&](int32_t Strip) { ReleaseStrip(*b, *slot, surface, Strip, current, false); };
    auto occupied = [&](int32_t Strip) { return b->ChannelIDs[At(Strip)] != 0; };
    if (occupied(s)) {
        // Open a gap: the strips up to the first empty one move one on; without an empty one
        // strip 12's channel drops off the end.
        int32_t e = s;
        while (e < BankStrips && (e == s || occupied(e))) ++e;
        // Works downwards so that no channel is overwritten before it has moved: 5 goes to 6, 4 to
        // 5, 3 to 4, and strip 3 is then emptied.
        for (int32_t k = e; k >= s; --k) {
            release(k);
            if (k > s) MoveStrip(*b, k - 1, k);
        }
        EmptyStrip(*b, s);
    } else {
        // Close the gap: the block after it moves down by the gap's length.
        int32_t n = s + 1;
        while (n <= BankStrips && !occupied(n)) ++n;
        // No channel sits after the empty strip, so there is no gap to close; nothing changes and
        // nothing is broadcast.
        if (n > BankStrips) return;
        const int32_t gap = n - s;
        // The second bound keeps the source within the bank. With strips 3 to 10 empty the gap is
        // 8, so 11 goes to 3 and 12 to 4, and the loop ends.
        for (int32_t to = s; to < n && to + gap <= BankStrips; ++to) {
            release(to);
            MoveStrip(*b, to + gap, to);
        }
        for (int32_t from = n; from < n + gap && from <= BankStrips; ++from) {
            release(from);
            EmptyStrip(*b, from);
        }
    }
    RefreshLayoutSlot(anIndex);
    FaderBankCalls().RebuildBankOverview(*slot);
    EndOfEdit(aSender, anID, anIndex, aValue, ToNetwork);
    FaderBanksEditRepeatOnPartner(anIndex, [&](int32_t a) { MoveFadersCommand(aSender, anID, a, aValue, false); });
}

void tFaderBanks::SwitchProcessingViewCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                              bool ToNetwork) {
    // The strip is in the upper half and the view in bit 0: 3 * 65536 + 1 switches strip 3 on.
    const int32_t strip = aValue >> 16;
    const bool view = (aValue & 1) != 0;
    const tFaderBanksState& st = State();
    // A pair naming one surface twice does not count, as the change would only be repeated on the
    // surface it came from.
    const bool paired = st.LinkedSurface != NoSurfacePair && st.PartnerSurface != NoSurfacePair &&
                        st.LinkedSurface != st.PartnerSurface;
    const int32_t surface = SlotSurface(anIndex);
    // The partner's twin of the strip follows, once, from the console where the change was made.
    if (ToNetwork && paired && surface == st.LinkedSurface)
        SwitchProcessingViewCommand(aSender, anID, SlotAddress(st.PartnerSurface, SlotLayer(anIndex), SlotBank(anIndex)),
                                    aValue, false);
    const int16_t* slot = AddressSlot(anIndex);
    tChannelBankRec* b = slot ? UsedBank(*slot) : nullptr;
    if (!b || strip < 1 || strip > BankStrips) return;
    uint8_t& options = b->ChannelViewOptions[At(strip)];
    options = static_cast<uint8_t>(view ? options | cvoProcessingView : options & ~cvoProcessingView);
    FaderBankCalls().SwitchStripProcessingView(surface, SlotLayer(anIndex), SlotBank(anIndex), *slot, strip, view);
    // Sent for the partner's nested call too, so the remote clients get a command for each of the
    // two strips. The network broadcast below is made only for the original request.
    LinkCalls().SendRemoteCommand(FaderBanksCommandSection, anID, aValue, anIndex);
    if (!ToNetwork) return;
    LinkCalls().NetBroadcastMirrorCommand(FaderBanksCommandSection, anID, anIndex, false, aValue);
    // The pairing works in both directions here, unlike the bank edits, which repeat only from the
    // linked surface. The nested calls pass false, so they cannot bounce back.
    if (paired && surface == st.PartnerSurface)
        SwitchProcessingViewCommand(aSender, anID, SlotAddress(st.LinkedSurface, SlotLayer(anIndex), SlotBank(anIndex)),
                                    aValue, false);
}

void tFaderBanks::SwitchUnfoldedProcessingViewCommand(tCommandList*, uint16_t anID, int32_t anIndex, int32_t aValue,
                                                      bool ToNetwork) {
    tConsole* console = Console();
    // The range is tested before the cast to 16 bits, which would otherwise turn 65537 into
    // channel 1.
    tChannel* channel = console && anIndex > 0 && anIndex <= 0xFFFF ? console->FindChannelID(static_cast<uint16_t>(anIndex))
                                                                    : nullptr;
    tChannel* main = channel ? GetMainChannel(*channel) : nullptr;
    if (!main || (aValue != 0 && aValue != 1)) return;
    int32_t member = -1;
    const uint8_t kind = channel->ChannelGroup();
    if (kind == ctInputs) {
        // An input carries its own position. Aux and group outputs always use bit 0, and a bus is
        // looked up among the main channel's members; a bus that is not found, or any other kind,
        // stays at -1 and is refused.
        member = channel->DataRec.MultiChannelIndex;
    } else if (kind == ctAuxOutputs || kind == ctGroupOutputs) {
        member = 0;
    } else if (kind == ctBusses) {
        // Member 0 is the main channel itself; its busses follow from 1.
        for (int32_t i = 1, n = GetMultiCount(*main); i < n; ++i)
            if (GetMultiMember(*main, i) == channel) {
                member = i;
                break;
            }
    }
    // Only members 0..15 have a view bit.
    if (member < 0 || member > 15) return;
    // The bits are kept on the main channel, one for each member. Member 3 gives 1 << 3 = 8, and
    // the other members' bits stay as they were.
    const auto bit = static_cast<uint16_t>(1u << member);
    uint16_t& views = main->DataRec.MultiMemberVantleViews;
    views = static_cast<uint16_t>(aValue ? views | bit : views & ~bit);
    FaderBankCalls().SwitchMemberProcessingView(*main, *channel, aValue != 0);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(FaderBanksCommandSection, anID, anIndex, false, aValue);
}

} // namespace zx
