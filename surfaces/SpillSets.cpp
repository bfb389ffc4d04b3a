/*
 * Holds the session's table of channel sets and the commands that rename a set or spill it. A
 * command checks its index, changes the table or asks SurfaceCalls for the spill, then announces
 * the outcome to local listeners and, when told to, passes it to the network. Set membership is
 * not in the table but in each channel's ChannelSets bits, which are mirrored into two
 * controllers. The load and store functions at the end move the table and the surface bank block
 * between session and stream.
 */
#include "surfaces/SpillSets.h"

#include <algorithm>
#include <bit>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/PXLists.h"
#include "foundation/SurfaceCalls.h"
#include "modules/ControlGroup.h"
#include "foundation/CommandManager.h"
#include "session/Filing.h"
#include "surfaces/BankNotices.h"

namespace zx {

namespace {

constexpr uint8_t ChannelSetsParameter = 239;

// The fader module kind of the channel type, which carries the channel-set controllers.
uint8_t FaderModuleOf(uint8_t ChannelType) {
    if (ChannelType == ctControlGroups || ChannelType == ctMultis) return 16;
    if (ChannelType == 13) return 20;
    return mtFader;
}

} // namespace

// Records lie end to end: record i starts at byte StoredSize * i, so record 2 starts at 2 *
// StoredSize. FromBytes uses the same offsets, and the two have to change together.
std::array<uint8_t, tChannelSetTable::Size> tChannelSetTable::ToBytes() const {
    std::array<uint8_t, Size> b{};
    for (size_t i = 0; i < Sets.size(); ++i) {
        const auto r = Sets[i].ToBytes();
        std::copy(r.begin(), r.end(), b.begin() + static_cast<std::ptrdiff_t>(tSpillSetRec::StoredSize * i));
    }
    return b;
}

void tChannelSetTable::FromBytes(const std::array<uint8_t, Size>& b) {
    for (size_t i = 0; i < Sets.size(); ++i) Sets[i] = tSpillSetRec::FromBytes(b.data() + tSpillSetRec::StoredSize * i);
}

tChannelSetTable& ChannelSetTable() { return Session().Part<tChannelSetTable>(); }

// The network gets the name as the record stored it, not Text, so other consoles receive the same
// shortened form that is kept here.
void RenameSetCommand(int32_t Index, const std::string& Text, bool ToNetwork) {
    if (Index < 0 || Index >= SpillSetsInUse) return;
    tSpillSetRec& set = ChannelSetTable().Sets[static_cast<size_t>(Index)];
    set.Name = Text;
    if (!ChannelSetsChanged().Empty()) ChannelSetsChanged().Announce();
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(ChannelSetCommandSection, RenameSetSubID, Index, set.Name.str());
}

// Covers the whole table, beyond the sets in use, and stays local: nothing is broadcast.
void BuildControllerSetNames() {
    std::array<tSpillSetRec, SpillSetCount>& sets = ChannelSetTable().Sets;
    for (size_t i = 0; i < sets.size(); ++i) sets[i].Name = "Set " + std::to_string(i + 1);
    if (!ChannelSetsChanged().Empty()) ChannelSetsChanged().Announce();
}

void SpillSetCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    // Index counts from 1 here, so SpillSetsInUse itself is still a valid set. A clear (Value 0)
    // passes with any index.
    if (Value != 0 && (Index < 0 || Index > SpillSetsInUse)) return;
    if (Index == 0) Value = 0;
    // SetSpilled counts from 0. With set 4 spilled, Index 5 toggles to 0 and Index 6 to 1. Index 0
    // would match the "none" value of -1, but its Value is already 0 by now.
    if (Value == -1) Value = SurfaceCalls().SetSpilled() + 1 == Index ? 0 : 1;
    if (Value != 0) {
        // A control-group spill goes through its own command rather than a direct clear, so that
        // its spill keys are told. Index 0 with Value 0 only clears, so the two commands cannot
        // call each other in a circle.
        if (SurfaceCalls().CGSpilled() >= 0) {
            EnsureCommandList();
            CommandList().Execute(SpillControlGroupCommandSection, 0, 0, 0, false);
        }
        SurfaceCalls().SpillSet(Index - 1);
    } else if (SurfaceCalls().SetSpilled() >= 0) {
        SurfaceCalls().ClearSpill();
    }
    // Listeners hear what is spilled now, not what was asked for: a set without channels ends as
    // -1.
    if (!SetSpillChanged().Empty()) SetSpillChanged().Announce(SurfaceCalls().SetSpilled());
    // Value is 0 or 1 by now if it came in as -1, so a receiver with a different state does not
    // toggle the opposite way.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(ChannelSetCommandSection, SpillSetSubID, Index, false, Value);
    ExternalCalls().MarkRemoteLayoutChanged("ChannelSetSpill");
}

tListenerList<>& ChannelSetsChanged() { return BankNotices().ChannelSetsChanged; }

tListenerList<int32_t>& SetSpillChanged() { return BankNotices().SetSpillChanged; }

void RegisterSpillSetCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // The two items are created together, so finding the first shows that both exist and a second
    // call adds nothing.
    if (list.Find(ChannelSetCommandSection, RenameSetSubID)) return;
    list.CreateHiddenTextItem(ChannelSetCommandSection, RenameSetSubID, "Rename Set", SpillSetsMacroGroup,
                              [](tCommandList*, uint16_t, int32_t Index, const std::string& Text, bool ToNetwork) {
                                  RenameSetCommand(Index, Text, ToNetwork);
                              });
    list.CreateItem(ChannelSetCommandSection, SpillSetSubID, "Spill Set", SpillSetsMacroGroup,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        SpillSetCommand(Index, Value, ToNetwork);
                    },
                    -1, 1);
}

// The 32 bits are split 24 and 8 and carried as float bit patterns, not as numbers, so the reader
// has to cast them back. ChannelSets 0x05000003 sends 0x000003 to band 0 and 0x05 to band 1. With
// at most 24 bits set, no pattern can be a NaN. The channel type is the high byte of the ID.
void SendChannelSetsToControllers(tChannel& Channel) {
    const uint32_t sets = Channel.DataRec.ChannelSets;
    const uint8_t module = FaderModuleOf(static_cast<uint8_t>(Channel.DataRec.ID >> 8));
    if (tController* c = Channel.FindController(module, 0, ChannelSetsParameter))
        c->SetFromSurface(false, std::bit_cast<float>(sets & 0x00FFFFFFu));
    if (tController* c = Channel.FindController(module, 1, ChannelSetsParameter))
        c->SetFromSurface(false, std::bit_cast<float>(sets >> 24));
}

bool HasChannelSetControllers(tChannel& Channel) {
    const uint8_t module = FaderModuleOf(static_cast<uint8_t>(Channel.DataRec.ID >> 8));
    return Channel.FindController(module, 0, ChannelSetsParameter) || Channel.FindController(module, 1, ChannelSetsParameter);
}

// An unknown group, or one without a member list, changes nothing.
void AddControlGroupToSet(int32_t Set, int32_t Index) {
    tConsole* console = Console();
    tGroup* groups = console ? console->FindGroup(ctControlGroups) : nullptr;
    if (!groups || Index < 0 || Index >= groups->Count()) return;
    const tChannel* cg = groups->Items(Index);
    const tControlGroup* module = nullptr;
    // The failed cast also writes null to module, so after the loop it is either the first
    // control-group module or null.
    for (const tModule* m : *cg)
        if ((module = dynamic_cast<const tControlGroup*>(m))) break;
    if (!module || !module->GroupMembers) return;
    for (tModule* member : module->GroupMembers->Present()) {
        tChannel* ch = member ? member->Channel() : nullptr;
        if (!ch) continue;
        // The range test keeps the shift inside the 32-bit mask. With a set outside the range the
        // membership stays as it is, but the controllers are still refreshed.
        if (Set >= 0 && Set < SpillSetCount) ch->DataRec.ChannelSets |= 1u << Set;
        SendChannelSetsToControllers(*ch);
    }
}

// The buffer starts zeroed and is unpacked in one go, replacing all records of the session's
// table.
void LoadSpillSetsSection(tPXStream& S) {
    std::array<uint8_t, tChannelSetTable::Size> b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    ChannelSetTable().FromBytes(b);
}

void StoreSpillSetsSection(tPXStream& S) {
    const auto b = ChannelSetTable().ToBytes();
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

// Reads straight into the session's block; the bytes are not interpreted here.
void LoadSurfaceBankSettingsSection(tPXStream& S) {
    auto& block = Session().SurfaceLayerBlock;
    S.ReadLen(block.data(), static_cast<uint16_t>(block.size()));
}

void StoreSurfaceBankSettingsSection(tPXStream& S) {
    const auto& block = Session().SurfaceLayerBlock;
    S.WriteLen(block.data(), static_cast<uint16_t>(block.size()));
}

void RegisterSurfaceSectionOwners() {
    RegisterSectionOwner(SurfaceBankSettingsObjectID,
                         {&LoadSurfaceBankSettingsSection, &StoreSurfaceBankSettingsSection, nullptr});
    RegisterSectionOwner(SpillSetsObjectID, {&LoadSpillSetsSection, &StoreSpillSetsSection, nullptr});
}

} // namespace zx
