/*
 * Puts the channels of a set or a control group on the surfaces' spill layer and takes them off
 * again. SpillSet and SpillCG run the same path: clear a different spill, note the new one,
 * collect its channels, then let PlaceSpill fill the banks and switch the surfaces over. The
 * remembered layer of each surface lives in the shared fader bank state and is what ClearSpill
 * returns to. The command functions at the end wrap the spiller: they keep set and control-group
 * spills exclusive, inform the spill keys and mirror to the network.
 */
#include "surfaces/Spiller.h"

#include <algorithm>
#include <bitset>
#include <string>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "modules/ControlGroup.h"
#include "modules/FaderModule.h"
#include "platform/UnitState.h"
#include "surfaces/BankNotices.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SpillSets.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/SurfaceFormCalls.h"
#include "surfaces/SurfaceLCDImages.h"

namespace zx {

namespace {

// Held outside the session, unlike the spiller, so the direction is put back only by the unit
// reset.
tSpillSettings FSettings;
void ResetSpillSettings() { FSettings = {}; }
[[maybe_unused]] const bool SpillerResetRegistered = RegisterUnitReset("Spiller", &ResetSpillSettings);

// The master channel is of type 12.
constexpr uint8_t SpillTypes[] = {ctInputs,        ctAuxOutputs, ctGroupOutputs,   ctMatrixOutputs,
                                  ctControlGroups, ctMultis,     ctSoftChannels, ctTalkbackInput};
// An index into LCDPalette, not a colour value.
constexpr size_t SpillBankColour = 6;
constexpr uint8_t ViewOptionVantle = 0x02;

// Only a cast: a negative index would become a huge one, so callers have to pass values already in
// range.
size_t SpillerAt(int32_t Index) { return static_cast<size_t>(Index); }

// The layer a surface showed before the spill.
uint8_t& LayerBeforeSpill(int32_t Surface) { return FaderBanksState().LayerBeforeSpill[SpillerAt(Surface + 1)]; }

// A bank record in use behind a layout entry.
tChannelBankRec* SpillerUsedBank(int32_t BankIndex) {
    // A missing bank table, an unknown index and a record marked BankFree all come back as null,
    // so callers need a single test.
    tChannelBankRec* rec = ChannelBanks() ? ChannelBanks()->Bank(BankIndex) : nullptr;
    return rec && rec->BankLocked != BankFree ? rec : nullptr;
}

// Bit 1 of the view options of the first strip in the layout that holds the channel.
bool HomeStripShowsVantle(const tChannel& Channel) {
    // FindChannelInLayout fills these four when it succeeds. Strips count from 1, hence the strip
    // - 1 below. A channel found in no layout counts as not showing the option.
    int32_t surface = 0, layer = 0, strip = 0, bank = 0;
    if (!FindChannelInLayout(Channel, surface, layer, strip, bank)) return false;
    const int16_t* slot = tFaderBanks::Slot(surface, layer, bank);
    const tChannelBankRec* rec = slot ? SpillerUsedBank(*slot) : nullptr;
    return rec && (rec->ChannelViewOptions[SpillerAt(strip - 1)] & ViewOptionVantle) != 0;
}

// Type decides first, the logical number only within a type: type 1 number 40 comes before type 2
// number 3. Equal channels give false both ways, as std::stable_sort requires.
bool SpillBefore(const tChannel* A, const tChannel* B) {
    const uint8_t ta = A->ChannelGroup(), tb = B->ChannelGroup();
    if (ta != tb) return ta < tb;
    return A->DataRec.nLogicalChannel < B->DataRec.nLogicalChannel;
}

// The layout test matters to PlaceSpill, which dereferences the partner's layout without checking
// once this has returned true.
bool ValidLinkedPair(int32_t& Linked, int32_t& Partner) {
    Linked = FaderBanksState().LinkedSurface;
    Partner = FaderBanksState().PartnerSurface;
    return Linked != NoSurfacePair && Partner != NoSurfacePair && Linked != Partner &&
           tFaderBanks::SurfaceLayout(Linked) && tFaderBanks::SurfaceLayout(Partner);
}

// The spill bank of the linked surface goes to the same spill bank of its partner, without its
// locked rows.
void CopyToPartner(int32_t Linked, int32_t Partner, int32_t Bank) {
    // Works on slot addresses, so the linked surface's bank has to be completely filled before
    // this runs. The final false keeps the copy local.
    EnsureCommandList();
    CommandList().Execute(FaderBanksCommandSection, 19, tFaderBanks::SlotAddress(Linked, SpillLayer, Bank),
                          tFaderBanks::SlotAddress(Partner, SpillLayer, Bank), false);
}

} // namespace

tSpillSettings& SpillSettings() { return FSettings; }

// The list holds bare channel pointers, which would dangle once the old console's channels are
// gone. The callback captures this, so the subscription in FReplaced must not outlive the spiller.
tSpiller::tSpiller() {
    // The close cleared the spill itself; what the lists kept of the old console goes here.
    FReplaced = ConsoleReplaced().Subscribe([this] {
        SpilledChannelList.clear();
        InputGroup = nullptr;
    });
}

// Part creates the spiller if the session has none; ClearActiveSpill uses FindPart to avoid that.
tSpiller& Spiller() { return Session().Part<tSpiller>(); }

void tSpiller::SpillSet(int32_t nSet) {
    // Also catches an active control-group spill, because SpilledSet is then -1 and differs from
    // any real set. Spilling the same set again skips the clear, so membership is collected afresh
    // while the surfaces stay on the spill layer.
    if (SpillActive() && nSet != SpilledSet) ClearSpill();
    // Has to be set before collecting: CollectSetChannels selects by it, and PrepareSpillBank
    // later names the banks from it.
    SpilledSet = nSet;
    CollectSetChannels();
    if (SpilledChannelList.empty()) SpilledSet = -1;
    else PlaceSpill();
}

// Mirrors SpillSet, with SpilledCG selecting the members. A spilled set is cleared first, since
// SpilledCG is -1 while it is up.
void tSpiller::SpillCG(int32_t nCG) {
    if (SpillActive() && nCG != SpilledCG) ClearSpill();
    SpilledCG = nCG;
    CollectGroupChannels();
    if (SpilledChannelList.empty()) SpilledCG = -1;
    else PlaceSpill();
}

void tSpiller::ClearSpill() {
    // The spill state is emptied before any surface is switched, so code asked during the redraw
    // already sees no spill.
    SpilledSet = -1;
    SpilledCG = -1;
    SpilledChannelList.clear();
    for (int32_t s = 1; s <= Globals().SurfaceCount; ++s) {
        tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(s);
        // A surface that has already left the spill layer keeps the layer it is on.
        if (!layout || layout->CurrentLayer != SpillLayer || !SurfaceFormCalls().SurfaceFormExists(s)) continue;
        // A remembered layer above HighestNormalLayer is lowered to it.
        layout->CurrentLayer = std::min<uint8_t>(LayerBeforeSpill(s), HighestNormalLayer);
        FaderBankCalls().DisplayLayerAndBankLCDs(s);
        // CurrentBank is kept per layer, so the surface returns to the bank that was selected on
        // the restored layer.
        FaderBankCalls().SwitchSurfaceBank(s, layout->CurrentBank[layout->CurrentLayer]);
    }
}

// The order comes from SpillTypes, then from each group, so no sort is needed. InputGroup is set
// whenever the console has inputs, even if none of them belongs to the set.
void tSpiller::CollectSetChannels() {
    InputGroup = nullptr;
    SpilledChannelList.clear();
    tConsole* console = Console();
    if (!console) return;
    for (uint8_t type : SpillTypes) {
        tGroup* group = console->FindGroup(type);
        if (!group || group->Count() == 0) continue;
        if (type == ctInputs) InputGroup = group;
        // Keeps the shift below within the 32 bits of ChannelSets.
        if (SpilledSet < 0 || SpilledSet >= SpillSetCount) continue;
        for (int32_t i = 0; i < group->Count(); ++i) {
            tChannel* ch = group->Items(i);
            // The shift binds before the &: ChannelSets 0x05 with SpilledSet 2 gives 1, so the
            // channel is taken; with SpilledSet 1 it gives 0.
            if (ch && (ch->DataRec.ChannelSets >> SpilledSet & 1u)) SpilledChannelList.push_back(ch);
        }
    }
}

// A group that does not exist, or has no member list, leaves the list empty, and SpillCG then
// drops back to -1. Here InputGroup is set only when an input really is a member.
void tSpiller::CollectGroupChannels() {
    InputGroup = nullptr;
    SpilledChannelList.clear();
    const auto* group = dynamic_cast<const tControlGroup*>(ControlGroupModule(SpilledCG));
    if (!group || !group->GroupMembers) return;
    for (tModule* member : group->GroupMembers->Present()) {
        tChannel* ch = member->Channel();
        if (!ch || ch->ChannelGroup() == ctBusses) continue;
        SpilledChannelList.push_back(ch);
        if (ch->ChannelGroup() == ctInputs) InputGroup = dynamic_cast<tGroup*>(ch->Parent);
    }
    // Members arrive in the group's own order; the stable sort keeps that order for channels equal
    // in type and number.
    std::stable_sort(SpilledChannelList.begin(), SpilledChannelList.end(), SpillBefore);
}

// Only direction 2 reverses the pair; 0 and 1 share an order and differ in how PlaceSpill steps
// through the banks. Type 14 gives 1, 2 and with direction 2 gives 2, 1. An empty result makes
// PlaceSpill do nothing.
std::vector<int32_t> tSpiller::SpillOrder(uint8_t ConsoleType, int32_t Direction) {
    const bool fromRight = Direction == 2;
    switch (ConsoleType) {
        case 14: case 19: case 20: case 21: case 23: case 24: case 26:
            return fromRight ? std::vector<int32_t>{2, 1} : std::vector<int32_t>{1, 2};
        case 15: case 16: case 17: case 22: case 25:
            return fromRight ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{2, 1};
        case 18: case 27:
            return {1};
        default:
            return {};
    }
}

// Each pass of the outer loop handles one bank of one surface. With 30 channels, order 1, 2 and
// two banks, horizontal puts 1-12 on surface 1 bank 1, 13-24 on surface 2 bank 1 and 25-30 on
// surface 1 bank 2. Vertical puts 13-24 on surface 1 bank 2 and 25-30 on surface 2 bank 1.
// Channels beyond the last bank, here the 48th, are not placed.
void tSpiller::PlaceSpill() {
    if (SpilledChannelList.empty()) return;
    const std::vector<int32_t> order = SpillOrder(Session().ConsoleType, SpillSettings().SpillDirection);
    if (order.empty()) return;
    const int32_t banks = std::clamp(BanksPerLayer(), 1, MaxBanksPerLayer);
    const bool vertical = SpillSettings().SpillDirection != 0;
    int32_t linked = NoSurfacePair, partner = NoSurfacePair;
    const bool paired = ValidLinkedPair(linked, partner);
    std::bitset<BankLayoutCount> touched;
    const size_t count = SpilledChannelList.size();
    // next counts strips walked, not channels placed: it runs on past count, which keeps every
    // later strip in the blanking branch. position indexes order.
    size_t next = 0, position = 0;
    int32_t bank = 1;
    for (bool done = false; !done;) {
        const int32_t s = order[position];
        tChannelBankRec* rec = nullptr;
        for (int32_t strip = 1; strip <= BankStrips; ++strip, ++next) {
            if (next < count) {
                touched.set(SpillerAt(s));
                tBankLayoutRec& layout = *tFaderBanks::SurfaceLayout(s);
                // Remembered only on the way in. On a second bank or a repeated spill the surface
                // is already on the spill layer, and storing that would lose the layer to return
                // to.
                if (layout.CurrentLayer != SpillLayer) LayerBeforeSpill(s) = layout.CurrentLayer;
                layout.CurrentLayer = SpillLayer;
                layout.CurrentBank[SpillLayer] = 1;
                // The partner takes over the linked surface's remembered layer, not its own, so a
                // later clear sends both to the same one.
                if (paired && s == linked) {
                    tBankLayoutRec& other = *tFaderBanks::SurfaceLayout(partner);
                    LayerBeforeSpill(partner) = LayerBeforeSpill(s);
                    other.CurrentLayer = SpillLayer;
                    other.CurrentBank[SpillLayer] = 1;
                }
                // Made once per bank, at its first strip. It has to follow the layer change above,
                // because PrepareSpillBank finds the slot through CurrentLayer.
                if (!rec) rec = PrepareSpillBank(s, bank, true);
                if (rec) SetSpillStrip(*rec, strip, SpilledChannelList[next]);
            } else if (touched.test(SpillerAt(s))) {
                // The rest of a shorter spill is blanked where spill banks already exist.
                if (!rec) rec = PrepareSpillBank(s, bank, false);
                if (rec) SetSpillStrip(*rec, strip, nullptr);
            }
        }
        // Runs after all twelve strips are set, so the copy is complete. rec is null when this
        // bank was neither filled nor blanked. Marking the partner as touched includes it in the
        // refresh below.
        if (paired && s == linked && rec) {
            CopyToPartner(linked, partner, bank);
            touched.set(SpillerAt(partner));
        }
        if (vertical) {
            // Vertical: use up the banks of one surface, then start at bank 1 of the next.
            if (++bank > banks) {
                bank = 1;
                done = ++position >= order.size();
            }
        } else if (++position >= order.size()) {
            // Horizontal: visit every surface at this bank, then go back to the first surface with
            // the next bank.
            position = 0;
            done = ++bank > banks;
        }
    }
    // Surfaces are refreshed only now, after all banks are laid out, so none shows a half-filled
    // spill.
    for (int32_t s = 1; s <= std::min(Globals().SurfaceCount, HighestLayoutSurface); ++s) {
        if (!touched.test(SpillerAt(s)) || !SurfaceFormCalls().SurfaceFormExists(s)) continue;
        // Solo, solo choice, gang and join CG are left selected; any other fader function is
        // replaced by solo.
        const uint8_t function = FaderFunctionState().FaderFunction[SpillerAt(s)];
        if (function != ffSolo && function != ffSoloChoice && function != ffGang && function != ffJoinCG)
            SetFormFaderFunction(s, ffSolo);
        const tBankLayoutRec& layout = *tFaderBanks::SurfaceLayout(s);
        const uint8_t current = layout.CurrentBank[layout.CurrentLayer];
        FaderBankCalls().DisplayLayerAndBankLCDs(s);
        FaderBankCalls().RebuildBridgeBank(s, layout.CurrentLayer, current);
        FaderBankCalls().SwitchSurfaceBank(s, current);
    }
}

// Expects the surface to be on the spill layer already, since the lookup uses CurrentLayer while a
// new bank is entered under SpillLayer. PlaceSpill calls it without Create only for surfaces it
// has touched, which meet this.
tChannelBankRec* tSpiller::PrepareSpillBank(int32_t Surface, int32_t Bank, bool Create) {
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(Surface);
    int16_t* slot = layout ? tFaderBanks::Slot(Surface, layout->CurrentLayer, Bank) : nullptr;
    if (!slot || !ChannelBanks()) return nullptr;
    tChannelBankRec* rec = SpillerUsedBank(*slot);
    // An empty slot and one pointing to a freed bank are treated alike. A new record's key goes
    // into the slot, so the next spill finds and reuses it.
    if (!rec) {
        if (!Create) return nullptr;
        rec = ChannelBanks()->CreateBank(nullptr);
        *tFaderBanks::Slot(Surface, SpillLayer, Bank) = static_cast<int16_t>(rec->Key);
    }
    // Clears the whole bank at once, so no name, colour or channel of an earlier spill remains.
    if (!Create) {
        rec->Name = "";
        rec->SubName = "";
        rec->LCDColour = 0;
        rec->ChannelIDs.fill(0);
        return rec;
    }
    // The name is the set's or the control group channel's title. The number shown counts from 1:
    // SpilledSet 4 gives "set 5".
    if (SpilledSet >= 0) {
        rec->Name = SpilledSet < SpillSetCount ? ChannelSetTable().Sets[SpillerAt(SpilledSet)].Name.str() : std::string();
        rec->SubName = "set " + std::to_string(SpilledSet + 1);
    } else {
        const tModule* group = ControlGroupModule(SpilledCG);
        const tChannel* ch = group ? group->Channel() : nullptr;
        rec->Name = ch ? ch->DataRec.Title.str() : std::string();
        rec->SubName = "CG " + std::to_string(SpilledCG + 1);
    }
    rec->LCDColour = LCDPalette[SpillBankColour];
    // Without an input group the rotaries of a reused bank stay as they were.
    if (InputGroup)
        for (int32_t strip = 1; strip <= BankStrips; ++strip) InputGroup->SetBankDefaultRotaries(*rec, strip);
    return rec;
}

void tSpiller::SetSpillStrip(tChannelBankRec& Rec, int32_t Strip, const tChannel* Channel) {
    if (Strip < 1 || Strip > BankStrips) return;
    // The bit is written both ways because a reused bank may still carry it from an earlier
    // channel. The other bits are kept: 0x05 becomes 0x07 when set and 0x07 becomes 0x05 when
    // cleared.
    uint8_t& view = Rec.ChannelViewOptions[SpillerAt(Strip - 1)];
    if (Channel && HomeStripShowsVantle(*Channel)) view |= ViewOptionVantle;
    else view &= static_cast<uint8_t>(~ViewOptionVantle);
    // ID 0 marks an empty strip.
    Rec.ChannelIDs[SpillerAt(Strip - 1)] = Channel ? Channel->DataRec.ID : 0;
}

// ---- The control-group spill command ----

tListenerList<int32_t, bool>& CGSpillButtonsChanged() { return BankNotices().CGSpillButtonsChanged; }

namespace {

void SetCGSpillButtons(int32_t ControlGroup, bool On) {
    if (!CGSpillButtonsChanged().Empty()) CGSpillButtonsChanged().Announce(ControlGroup, On);
}

} // namespace

// Only a spill or toggle can be refused; a clear passes with any index, which ClearActiveSpill
// relies on when it sends -1. Everything past the refusal works on the resolved Value, 1 or 0 for
// a toggle.
void SpillControlGroupCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    // Index 0 names no group: it clears whatever the value.
    if (Value != 0 && Index != 0 && (Index < 1 || Index > SpillControlGroups || !ControlGroupModule(Index - 1)))
        return;
    tSpiller& spiller = Spiller();
    if (Index == 0) Value = 0;
    // CGSpilled counts from 0, Index from 1: with group 2 spilled, Index 3 toggles to 0 and Index
    // 4 to 1.
    if (Value == -1) Value = spiller.CGSpilled() != Index - 1 ? 1 : 0;
    int32_t affected = Index - 1;
    if (Value != 0) {
        // SpillCG would clear the set by itself, but going through the command also tells the
        // set's listeners.
        if (spiller.SetSpilled() >= 0) {
            EnsureCommandList();
            CommandList().Execute(ChannelSetCommandSection, SpillSetSubID, 0, 0, false);
        }
        // The old group's keys are switched off before SpillCG overwrites which group that was.
        if (spiller.CGSpilled() >= 0 && spiller.CGSpilled() != Index - 1) SetCGSpillButtons(spiller.CGSpilled(), false);
        spiller.SpillCG(Index - 1);
    } else if (spiller.CGSpilled() >= 0) {
        // A clear concerns the group really spilled, whatever Index says, so its keys are the ones
        // updated below.
        affected = spiller.CGSpilled();
        spiller.ClearSpill();
    }
    // Asks the spiller again instead of trusting Value: a group without members to spill ends with
    // its keys off.
    if (ControlGroupModule(affected)) SetCGSpillButtons(affected, spiller.CGSpilled() == affected);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(SpillControlGroupCommandSection, 0, Index, false, Value);
}

void ClearActiveSpill() {
    // A session that never spilled has nothing to clear (and gets no spill state from it).
    const tSpiller* spiller = Session().FindPart<tSpiller>();
    if (!spiller) return;
    // A set is cleared with Index 0. For a control group Index -1 passes because Value is 0, and
    // the command finds the spilled group itself.
    if (spiller->SetSpilled() >= 0) SpillSetCommand(0, 0, true);
    else if (spiller->SpillActive()) SpillControlGroupCommand(-1, 0, true);
}

// Groups that do not exist yield -1 from ControlGroupChannelID, which no 16-bit ID can equal, so
// they never match.
int32_t ControlGroupOfChannel(uint16_t ChannelID) {
    for (int32_t g = 0; g < SpillControlGroups; ++g)
        if (ControlGroupChannelID(g) == ChannelID) return g;
    return -1;
}

// Returns 32 bits so that -1 stays distinct from every channel ID.
int32_t ControlGroupChannelID(int32_t ControlGroup) {
    const tModule* group = ControlGroupModule(ControlGroup);
    const tChannel* ch = group ? group->Channel() : nullptr;
    return ch ? ch->DataRec.ID : -1;
}

void RegisterSpillControlGroupCommand() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // Makes a repeated registration harmless: the item is created once.
    if (list.Find(SpillControlGroupCommandSection, 0)) return;
    list.CreateItem(SpillControlGroupCommandSection, 0, "Spill Control Group", SpillSetsMacroGroup,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        SpillControlGroupCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
}

} // namespace zx
