/*
 * Turns the console's state into objects of the remote library: a whole surface, the current
 * banks, and lists of channels. A surface is created first and then filled through its handle,
 * layer by layer, bank by bank, strip by strip. The calls that name a layer or bank, or add a
 * strip, carry no layer number, so their order decides what they belong to. Bank contents come
 * from the stored layout, while the aux-sends view, the unfold view and the active strip come from
 * the surface windows. The list builders collect channel pointers first and then add a reference
 * for each to a library vector.
 */
#include "external/RemoteDescriptions.h"

#include <string>
#include <vector>

#include "external/CorvexRemoteLib.h"
#include "external/RemoteDescriptionCalls.h"
#include "external/RemoteDLLHub.h"
#include "external/RemoteDescriptions_p.h"
#include "external/RemoteRecords.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "modules/SoloModule.h"
#include "surfaces/FaderBanks.h"

namespace zx {

namespace {

constexpr uint32_t AuxSendsBankColour = 0xFFFF5EC2;
constexpr uint32_t EmptyBankColour = 0xFF5A5A5A;
constexpr uint32_t UnfoldBankColour = 0x0000FFFF;

// The channel type is the high byte of the ID: 6912 is 0x1B00, which gives type 27.
uint8_t TypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

tRemoteChannelRef PlainRef(const tChannel& C) { return PlainRemoteChannelRef(C); }

// ID 0 marks an unassigned strip, so it is answered with null without a search.
tChannel* ChannelOfID(uint16_t ID) {
    tConsole* c = Console();
    return c && ID != 0 ? c->FindChannelID(ID) : nullptr;
}

// Null when the console, the group or its first channel is missing, which lets the caller fall
// through to another type.
tChannel* FirstChannelOf(uint8_t Type) {
    tConsole* c = Console();
    tGroup* g = c ? c->FindGroup(Type) : nullptr;
    return g && g->Count() > 0 ? g->Items(0) : nullptr;
}

// The bank layout position of the layers the library numbers: 0..TopLayer the fader layers,
// TopLayer + 1 the spill layer.
int32_t LayoutLayer(int32_t Layer) { return Layer == HighestLayer() + 1 ? SpillLayer : Layer; }

// The meter bridge's bank lock of surfaces 0 and 3: the upper master set's code for surface 0,
// the lower's for surface 3.
uint8_t BridgeLockCode(int32_t Surface) {
    // One word carries both codes: 0x0207 gives 2 for surface 0 and 7 for surface 3.
    const uint16_t v = Session().ConsoleLayout.LockedMasterBridgeRow;
    if (Surface == 0) return static_cast<uint8_t>(v >> 8);
    if (Surface == 3) return static_cast<uint8_t>(v & 0xFF);
    return 0;
}

// The bank whose strips the meter bridge shows. Bank counts from 1; Locked tells that a lock code
// chose it, not the surface's own selection.
struct tBridgeBank {
    int32_t Surface = 0, Layer = 0, Bank = 1;
    bool Locked = false;
};

// Starts from the surface's current layer and bank and lets a lock code replace them; code 0
// leaves the current bank in place.
tBridgeBank BridgeBankOf(int32_t Surface, const tBankLayoutRec& Layout) {
    tBridgeBank b;
    b.Surface = Surface;
    b.Layer = Layout.CurrentLayer;
    // A layer outside the layout rows has no stored bank, so bank 1 is used rather than reading
    // past the array.
    b.Bank = Layout.CurrentLayer < BankLayoutRows ? Layout.CurrentBank[Layout.CurrentLayer] : 1;
    const uint8_t n = BridgeLockCode(Surface);
    // Codes 1 to 4 are banks of surface 0, layer 0. From 5 on they count through surface 3 with
    // six banks a layer: code 12 gives 7 / 6 = layer 1 and 7 % 6 + 1 = bank 2.
    if (n >= 1 && n <= 4) b = {0, 0, n, true};
    else if (n >= 5) b = {3, (n - 5) / 6, (n - 5) % 6 + 1, true};
    return b;
}

// Takes a layout position, so a library layer number must go through LayoutLayer first. Null
// covers a missing slot, a negative slot and an empty bank alike.
tChannelBankRec* BankAt(int32_t Surface, int32_t LayoutLayerIndex, int32_t Bank) {
    const int16_t* slot = tFaderBanks::Slot(Surface, LayoutLayerIndex, Bank);
    tChannelBanks* banks = ChannelBanks();
    if (!slot || *slot < 0 || !banks || banks->BankEmpty(*slot)) return nullptr;
    return banks->Bank(*slot);
}

// Strip counts from 1 and is not checked here; it must lie in 1..BankStrips.
int32_t ViewFlagOf(const tChannelBankRec& Bank, int32_t Strip) {
    return RemoteFlag((Bank.ChannelViewOptions[static_cast<size_t>(Strip - 1)] & cvoProcessingView) != 0);
}

// A strip without a channel is passed on as null and adds nothing, yet the strips after it keep
// their own numbers.
void AddBankStrips(int32_t Handle, const tChannelBankRec& Bank) {
    for (int32_t j = 1; j <= BankStrips; ++j)
        AddRemoteStrip(Handle, j, ChannelOfID(Bank.ChannelIDs[static_cast<size_t>(j - 1)]), ViewFlagOf(Bank, j));
}

// Looks one strip ahead, because AddRemoteBridgeStrip treats a channel differently when the next
// strip holds it too. The last strip has no neighbour and passes null.
void AddBridgeBankStrips(int32_t Handle, const tChannelBankRec& Bank) {
    for (int32_t j = 1; j <= BankStrips; ++j) {
        const tChannel* next = j < BankStrips ? ChannelOfID(Bank.ChannelIDs[static_cast<size_t>(j)]) : nullptr;
        AddRemoteBridgeStrip(Handle, j, ChannelOfID(Bank.ChannelIDs[static_cast<size_t>(j - 1)]), ViewFlagOf(Bank, j),
                             next);
    }
}

// Reads the strips as they stand on the surface now, not from a stored bank, so there are no view
// options to pass and the flag is 0.
void AddSurfaceStrips(int32_t Handle, int32_t Surface) {
    for (int32_t j = 1; j <= BankStrips; ++j)
        AddRemoteBridgeStrip(Handle, j, RemoteDescriptionCalls().SurfaceStripChannel(Surface, j), 0,
                             j < BankStrips ? RemoteDescriptionCalls().SurfaceStripChannel(Surface, j + 1) : nullptr);
}

int32_t MeterCodeOf(const tChannel* C) { return C ? RemoteMeterMonitoringCode(C->DataRec.BridgeMeterID) : 0; }

// First is the index of a pair in the master fader list: 0 for the left bank, 2 for the right.
void AddMasterStrips(int32_t Handle, size_t First) {
    const auto& ids = Session().ConsoleLayout.MasterFaderChannelIDs;
    AddRemoteStrip(Handle, 1, ChannelOfID(ids[First]), 0);
    AddRemoteStrip(Handle, 2, ChannelOfID(ids[First + 1]), 0);
}

// Replaces the ordinary layers with one layer whose banks are groups of twelve auxes. Each aux
// bank repeats the strips of the surface's current bank, since the faders still belong to those
// channels' places.
void DescribeAuxSendsLayer(int32_t Handle, int32_t Surface, const tBankLayoutRec& Layout,
                           const tRemoteAuxSendsView& View, int32_t ActiveStrip) {
    const auto& L = CorvexLib();
    L.AddRemoteSurfaceLayer(Handle, Layout.CurrentLayer, BanksPerLayer(), -1, 0);
    L.SetRemoteLayerType(Handle, 0);
    L.SetRemoteLayerExcluded(Handle, 0);
    RemoteText(L.SetRemoteLayerName, Handle, "Aux-Sends");
    tConsole* c = Console();
    // Rounds up to whole banks: 30 aux outputs give (30 + 11) / 12 = 3.
    const int32_t auxBanks = ((c ? c->ChannelCount(ctAuxOutputs) : 0) + 11) / 12;
    const tChannelBankRec* current = ChannelBanks() ? ChannelBanks()->CurrentBank(Surface) : nullptr;
    for (int32_t i = 1; i <= BanksPerLayer(); ++i) {
        // The 0-based aux bank on key i. With FirstAuxBank 1, key 2 gives j = 2 and the name "Aux
        // Send 25-36".
        const int32_t j = View.FirstAuxBank + i - 1;
        if (j < auxBanks) {
            L.AddRemoteLayerBank(Handle, i, AuxSendsBankColour, RemoteFlag(i == View.SelectedBank), ActiveStrip);
            RemoteText(L.SetRemoteBankName, Handle,
                       "Aux Send " + std::to_string(12 * j + 1) + "-" + std::to_string(12 * j + 12));
            RemoteText(L.SetRemoteBankSubName, Handle, View.SendsChannel ? View.SendsChannel->DataRec.Title.str() : "");
            if (current) AddBankStrips(Handle, *current);
        } else {
            // Keys past the last aux bank are still added, so that the key count stays the same;
            // -1 stands for no strip.
            L.AddRemoteLayerBank(Handle, i, EmptyBankColour, RemoteFlag(i == View.SelectedBank), -1);
        }
    }
}

// Goes through the fader layers and then the spill layer, which has the library number top + 1 but
// its own position in the layout.
void DescribeLayers(int32_t Handle, int32_t Surface, const tBankLayoutRec& Layout, bool Unfold) {
    const auto& L = CorvexLib();
    const int32_t top = HighestLayer();
    // Bank keys start at 1, so 0 matches no key when the current layer lies outside the layout
    // rows.
    const int32_t currentBankNumber = Layout.CurrentLayer < BankLayoutRows ? Layout.CurrentBank[Layout.CurrentLayer] : 0;
    for (int32_t layer = 0; layer <= top + 1; ++layer) {
        const int32_t at = LayoutLayer(layer);
        if (at < 0 || at >= BankLayoutRows) continue;
        // The layer numbered 6 is described only while it is the current one.
        if (layer == 6 && at != Layout.CurrentLayer) continue;
        const bool spill = layer == top + 1;
        // While a multi is unfolded no layer here is current; BuildRemoteSurface adds a separate
        // layer for it.
        const bool current = !Unfold && at == Layout.CurrentLayer;
        const bool excluded = tFaderBanks::LayerOmitted(Surface, at);
        L.AddRemoteSurfaceLayer(Handle, layer, BanksPerLayer(), RemoteFlag(current), RemoteFlag(excluded));
        L.SetRemoteLayerType(Handle, spill ? 2 : 0);
        L.SetRemoteLayerExcluded(Handle, spill ? -1 : RemoteFlag(excluded));
        RemoteText(L.SetRemoteLayerName, Handle, spill ? std::string("spill") : tFaderBanks::LayerName(Surface, at));
        for (int32_t i = 1; i <= BanksPerLayer(); ++i) {
            const bool currentBank = i == Layout.CurrentBank[static_cast<size_t>(at)];
            const tChannelBankRec* bank = BankAt(Surface, at, i);
            if (!bank) {
                L.AddRemoteLayerBank(Handle, i, EmptyBankColour, RemoteFlag(currentBank), -1);
            } else {
                // AssignedStrip counts from 1 and the library from 0, so an unassigned 0 becomes
                // -1, the value empty banks use.
                L.AddRemoteLayerBank(Handle, i, bank->LCDColour, RemoteFlag(currentBank), bank->AssignedStrip - 1);
                RemoteText(L.SetRemoteBankName, Handle, bank->Name.str());
                RemoteText(L.SetRemoteBankSubName, Handle, bank->SubName.str());
                AddBankStrips(Handle, *bank);
            }
            if (i == currentBankNumber)
                RemoteHubLog(RemoteLogDebug, "Current Active Bank for surface " + std::to_string(Surface) + ": " +
                                    (bank ? bank->Name.str() : std::string()) + " with ID S" + std::to_string(Surface) +
                                    " L" + std::to_string(layer) + " B" + std::to_string(i));
        }
    }
}

void AddRemoteChannels(int32_t Vector, const std::vector<const tChannel*>& Channels) {
    for (const tChannel* c : Channels) {
        const tRemoteChannelRef ref = PlainRef(*c);
        CorvexLib().AddRemoteChannelToChannelVector(Vector, &ref);
    }
}

int32_t ChannelListVector(const std::vector<const tChannel*>& Channels) {
    const int32_t v = CorvexLib().CreateRemoteChannelVector(static_cast<int32_t>(Channels.size()));
    AddRemoteChannels(v, Channels);
    return v;
}

// Keeps the member order and drops empty places. A null Main gives an empty list, so an unknown
// number is answered with an empty vector and not with handle 0.
std::vector<const tChannel*> MembersOf(const tChannel* Main, bool SkipBusses) {
    std::vector<const tChannel*> out;
    if (!Main) return out;
    const int32_t n = GetMultiCount(*Main);
    for (int32_t i = 0; i < n; ++i)
        if (const tChannel* m = GetMultiMember(*Main, i); m && !(SkipBusses && TypeOf(*m) == ctBusses))
            out.push_back(m);
    return out;
}

tChannel* FindByNumber(uint8_t Type, int32_t Number) {
    tConsole* c = Console();
    // The range is checked before the cast to 16 bits; otherwise 65537 would wrap round and find
    // channel 1.
    if (!c || Number < 0 || Number > 0xFFFF) return nullptr;
    return c->FindChannel(Type, static_cast<uint16_t>(Number));
}

// The member index a position of a group's strip names.
int32_t GroupMemberIndex(int32_t Members, int32_t Position) {
    // With three members positions 1 and 2 are crossed: position 1 names member 2 and position 2
    // names member 1. Other positions name member 0.
    if (Members == 3) return Position == 1 ? 2 : Position == 2 ? 1 : 0;
    if (Members == 4) return Position >= 1 && Position <= 3 ? Position : 0;
    // For other member counts position 3 has no member of its own and falls to 0, so positions 4,
    // 5 and 6 name members 3, 4 and 5.
    switch (Position) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    default: return 0;
    }
}

} // namespace

// The library counts strips from 0. A channel with more than one member is marked with 2 here, but
// with 1 on the bridge.
void AddRemoteStrip(int32_t SurfaceHandle, int32_t Strip, const tChannel* Channel, int32_t ViewFlag) {
    if (!Channel || !RemoteLibLoaded()) return;
    const int32_t multi = GetMultiCount(*Channel) > 1 ? 2 : 0;
    const tRemoteChannelRef ref = PlainRef(*Channel);
    CorvexLib().AddRemoteBankChannel(SurfaceHandle, Strip - 1, ViewFlag, multi, &ref);
}

void AddRemoteBridgeStrip(int32_t SurfaceHandle, int32_t Strip, const tChannel* Channel, int32_t ViewFlag,
                          const tChannel* Next) {
    if (!Channel || !RemoteLibLoaded()) return;
    int32_t multi = GetMultiCount(*Channel) > 1 ? 1 : 0;
    tRemoteChannelRef ref = PlainRef(*Channel);
    const uint8_t t = TypeOf(*Channel);
    const bool input = t >= ctInputs && t <= ctInputs + 3;
    // On strips 1 to 10 a non-input channel that does not go on into the next strip gets a
    // reference built from an empty control ID and loses its multi mark. Strips 11 and 12 keep the
    // plain reference.
    if (Strip >= 1 && Strip <= 10 && !input && Next != Channel) {
        ref = MakeRemoteChannelRef(*Channel, tControlID{});
        multi = 0;
    }
    CorvexLib().AddRemoteBankChannel(SurfaceHandle, Strip - 1, ViewFlag, multi, &ref);
}

// The order matters: create, master banks, layers, meter bridge, then finalize once nothing more
// is to be added. A missing layout or a surface outside 0..3 also gives 0.
int32_t BuildRemoteSurface(int32_t Surface) {
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(Surface);
    if (!RemoteLibLoaded() || !layout || Surface < 0 || Surface > 3) return 0;
    const auto& L = CorvexLib();
    tRemoteDescriptionCalls& windows = RemoteDescriptionCalls();
    const int32_t h = L.CreateRemoteSurface(Surface, HighestLayer());

    // The bus meter code comes from the first channel of the first type that has one: groups, then
    // matrices, then auxes.
    const tChannel* bus = FirstChannelOf(ctGroupOutputs);
    if (!bus) bus = FirstChannelOf(ctMatrixOutputs);
    if (!bus) bus = FirstChannelOf(ctAuxOutputs);
    L.SetRemoteMeterMonitoringMode(h, MeterCodeOf(FirstChannelOf(ctInputs)), MeterCodeOf(bus));

    // Only surface 3 carries master banks. The strips go to the bank opened last, so each pair
    // must follow its own call.
    if (Surface == 3) {
        L.AddLeftMasterBank(h, 1000);
        AddMasterStrips(h, 0);
        L.AddRightMasterBank(h, 2000);
        AddMasterStrips(h, 2);
        L.EndAddLeftRightMasterBank(h);
    }
    if (Surface >= 1) L.SetRemoteSurfaceBankSwitcherOptions(h, windows.TouchSurfacesDisabled() ? 3 : 0);

    const int32_t active = windows.ActiveStrip(Surface);
    const bool unfold = windows.UnfoldShown(Surface);
    const tRemoteAuxSendsView aux = windows.AuxSendsView(Surface);
    // The aux-sends view takes the place of all the layers; an unfolded multi keeps them and comes
    // as an extra layer below.
    if (aux.Shown)
        DescribeAuxSendsLayer(h, Surface, *layout, aux, active);
    else
        DescribeLayers(h, Surface, *layout, unfold);

    const tBridgeBank bridge = BridgeBankOf(Surface, *layout);
    if (unfold) {
        const int32_t top = HighestLayer();
        // Number top + 2, because top + 1 is the spill layer. The layer holds a single bank with
        // the live strips.
        L.AddRemoteSurfaceLayer(h, top + 2, 1, -1, RemoteFlag(tFaderBanks::LayerOmitted(Surface, SpillLayer)));
        L.SetRemoteLayerType(h, 1);
        L.SetRemoteLayerExcluded(h, -1);
        RemoteText(L.SetRemoteLayerName, h, "unfold");
        L.AddRemoteLayerBank(h, 1, UnfoldBankColour, -1, active);
        RemoteText(L.SetRemoteBankName, h, "Unfolded");
        RemoteText(L.SetRemoteBankSubName, h, "Unfolded bank");
        AddSurfaceStrips(h, Surface);
        // An unlocked bridge follows the unfolded strips; a locked one keeps its bank and is
        // written below. Between the two branches exactly one bridge bank is written.
        if (!bridge.Locked) {
            L.StartMeterBridgeBank(h, bridge.Surface, bridge.Layer, bridge.Bank);
            AddSurfaceStrips(h, Surface);
            L.EndMeterBridgeBank(h);
        }
    }
    if (!unfold || bridge.Locked) {
        L.StartMeterBridgeBank(h, bridge.Surface, bridge.Layer, bridge.Bank);
        // An empty bank still gets its start and end calls, only without strips.
        if (const tChannelBankRec* bank = BankAt(bridge.Surface, bridge.Layer, bridge.Bank))
            AddBridgeBankStrips(h, *bank);
        L.EndMeterBridgeBank(h);
    }
    const uint8_t type = Session().ConsoleType;
    if (type == 14 || type == 21 || type == 26) SendRemoteVideoRouting(h);
    L.FinalizeRemoteSurface(h);
    return h;
}

// Covers surfaces 1 to SurfaceCount. A surface without a layout is skipped, so the vector can hold
// fewer entries than it was created for.
int32_t BuildRemoteBankIDVector() {
    if (!RemoteLibLoaded()) return 0;
    const auto& L = CorvexLib();
    const int32_t count = Globals().SurfaceCount;
    const int32_t v = L.CreateRemoteBankIDVector(count);
    for (int32_t s = 1; s <= count; ++s) {
        const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(s);
        if (!layout) continue;
        const int32_t layer = layout->CurrentLayer;
        const int32_t bank = layer < BankLayoutRows ? layout->CurrentBank[static_cast<size_t>(layer)] : 0;
        const tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* rec = banks ? banks->CurrentBank(s) : nullptr;
        // Bank and strip become 0-based: bank 3 with assigned strip 5 goes out as 2 and 4, and a
        // missing one as -1.
        L.AddRemoteBankIDToVector(v, s, layer, bank - 1, (rec ? rec->AssignedStrip : 0) - 1);
    }
    return v;
}

int32_t BuildRemoteChannelVector(int32_t Kind) {
    if (!RemoteLibLoaded()) return 0;
    std::vector<const tChannel*> channels;
    tConsole* c = Console();
    // A kind can span several channel types, which are walked in order; a First of 0 means the
    // kind has none and ends the loop at once.
    const auto walk = [&](int32_t k) {
        const tRemoteKindTypes types = RemoteKindToChannelType(k);
        for (int32_t t = types.First; types.First != 0 && t <= types.Last; ++t) {
            const tGroup* g = c ? c->FindGroup(static_cast<uint8_t>(t)) : nullptr;
            if (!g) continue;
            for (int32_t i = 0; i < g->Count(); ++i) channels.push_back(g->Items(i));
        }
    };
    // Kind 0 gathers kinds 1 to 10 except 4.
    if (Kind == 0) {
        for (int32_t k = 1; k <= 10; ++k)
            if (k != 4) walk(k);
    } else {
        walk(Kind);
    }
    // The size given comes from RemoteKindChannelCount and not from the collected list, so the two
    // must count the same channels.
    const int32_t v = CorvexLib().CreateRemoteChannelVector(RemoteKindChannelCount(Kind));
    AddRemoteChannels(v, channels);
    return v;
}

int32_t BuildRemoteMultiMembers(int32_t Number) {
    if (!RemoteLibLoaded()) return 0;
    return ChannelListVector(MembersOf(FindByNumber(ctMultis, Number), false));
}

// Unlike the multi and group lists, this one leaves out members that are busses.
int32_t BuildRemoteControlGroupMembers(int32_t Number) {
    if (!RemoteLibLoaded()) return 0;
    return ChannelListVector(MembersOf(FindByNumber(ctControlGroups, Number), true));
}

int32_t BuildRemoteGroupMembers(int32_t Number) {
    if (!RemoteLibLoaded()) return 0;
    return ChannelListVector(MembersOf(FindByNumber(ctGroupOutputs, Number), false));
}

int32_t BuildRemoteSoloList(int32_t List) {
    if (!RemoteLibLoaded()) return 0;
    std::vector<const tChannel*> channels;
    // Solo buses count from 1 and modules from 0. Any other number gives an empty vector.
    if (List == 1 || List == 2)
        if (const tSoloModule* solo = SoloModuleAt(List - 1))
            for (const tChannel* ch : solo->ActiveSoloChannels()) channels.push_back(ch);
    return ChannelListVector(channels);
}

// OnTopIndex is a member index of the multi; the answer is that member's logical number.
int32_t RemoteMultiTopMember(int32_t Number) {
    const tChannel* multi = FindByNumber(ctMultis, Number);
    const tChannel* top = multi ? GetMultiMember(*multi, multi->DataRec.OnTopIndex) : nullptr;
    return top ? top->DataRec.nLogicalChannel : -1;
}

int32_t RemoteGroupMember(int32_t Number, int32_t Position) {
    // Numbers above 20000 carry an offset: 20003 means group 3.
    if (Number > 20000) Number -= 20000;
    const tChannel* group = FindByNumber(ctGroupOutputs, Number);
    if (!group) return -1;
    // The position is turned into a member index by the group's size, so the same position can
    // name different members in groups of three and four.
    const tChannel* m = GetMultiMember(*group, GroupMemberIndex(GetMultiCount(*group), Position));
    return m ? m->DataRec.nLogicalChannel : -1;
}

} // namespace zx
