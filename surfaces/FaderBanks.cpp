/*
 * Resolves packed slot addresses to bank slots in the session's console layout and runs the
 * commands that navigate, lock, name, exclude and report them. A command changes the session or
 * the unit state first, then asks the windows through FaderBankCalls to redraw. With ToNetwork set
 * it also passes the change on over the link, and some commands tell the remote clients too. A
 * linked surface repeats a bank switch and a strip release on its partner.
 * RegisterFaderBanksCommands ties the handlers to their command numbers and starts without a
 * linked pair.
 */
#include "surfaces/FaderBanks.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "links/MeterRemoteCalls.h"
#include "modules/ModuleTypes.h"
#include "platform/TextCodec.h"
#include "platform/UnitState.h"
#include "snapshots/BridgeCalls.h"
#include "surfaces/BankNotices.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/Surfaces.h"

namespace zx {

namespace {

// Holds what is not part of the session record: the surface range, the followed surface, the
// linked pair and the excluded layers.
tFaderBanksState FState;

// Assigning a fresh value puts every member back to its default, the linked pair and the excluded
// layers included.
void ResetFaderBanksState() { FState = {}; }

// The layout reports go to the command bridge only while its library is there and enabled.
bool LayoutBridgeOpen() { return BridgeCalls().BridgeLoaded() && BridgeCalls().BridgeEnabled(); }
// Registers during static initialisation, after FState above it has been constructed. The constant
// exists only to make that call happen, hence maybe_unused.
[[maybe_unused]] const bool FaderBanksResetRegistered = RegisterUnitReset("FaderBanks", &ResetFaderBanksState);

bool ValidSurface(int32_t S) { return S >= LowestLayoutSurface && S <= HighestLayoutSurface; }
// Shifts side -1 to array index 0, side 0 to index 1 and surface 1 to index 2. Check ValidSurface
// first, since the cast turns anything below -1 into a huge index.
size_t SurfaceSlot(int32_t S) { return static_cast<size_t>(S + 1); }

// The master sets' lock codes: side -1 in the low byte, side 0 in the high byte.
uint8_t FaderBanksLockCode(int32_t Side) {
    const uint16_t v = Session().ConsoleLayout.LockedMasterBridgeRow;
    return static_cast<uint8_t>(Side < 0 ? v & 0xFF : v >> 8);
}
void SetLockCodes(uint8_t Lower, uint8_t Upper) {
    // Writes both bytes at once, so a caller changing one side must read the other back first.
    // Lower 2 and upper 7 give 2 + 7 * 256 = 1794.
    Session().ConsoleLayout.LockedMasterBridgeRow = static_cast<uint16_t>(Lower | (Upper << 8));
}

// Codes 1..4 name the banks of one master set and 5..8 those of the other; the flip moves a
// code to the other set. Codes above 8 name fader panel banks and stay.
uint8_t FlippedLockCode(uint8_t Code) {
    // Code 3 becomes 7 and 7 becomes 3 again, so flipping twice restores the code. Code 0 passes
    // through unchanged.
    if (Code >= 1 && Code <= 4) return static_cast<uint8_t>(Code + 4);
    if (Code >= 5 && Code <= 8) return static_cast<uint8_t>(Code - 4);
    return Code;
}

// The handler once more for the partner surface, when the address names the linked one.
template <class F> void RepeatOnPartner(int32_t anIndex, F Handler) {
    // The address handed on names the partner, which differs from the linked surface, so a handler
    // that calls this again stops after one repeat.
    if (const auto a = tFaderBanks::PartnerAddress(anIndex)) Handler(*a);
}

void SendToRemoteClients(uint16_t SubID, int32_t anIndex, int32_t aValue) {
    if (RemoteClientCalls().RemoteClientsExist())
        RemoteClientCalls().RemoteSendControlMessage(FaderBanksCommandSection, SubID, anIndex, aValue);
}

// Position letters of the remote clients: surfaces 1, 2, 3 and 0.
constexpr const char* PositionLetters[] = {"U", "L", "R", "C"};
// Positions 0, 1 and 2 give surfaces 1, 2 and 3; position 3 gives surface 0. This must stay in
// step with PositionLetters.
int32_t PositionSurface(int32_t Position) { return Position == 3 ? 0 : Position + 1; }

// Appends four bytes with the lowest first: 258 becomes 02 01 00 00. The cast to unsigned keeps
// the shifts well defined for negative values.
void PutWord(std::vector<uint8_t>& Out, int32_t Value) {
    const auto v = static_cast<uint32_t>(Value);
    for (int k = 0; k < 4; ++k) Out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
// The characters and 1..4 zero bytes, to a whole number of words.
void PutText(std::vector<uint8_t>& Out, const std::string& Text) {
    Out.insert(Out.end(), Text.begin(), Text.end());
    // The pad is never 0, so the text always ends in a zero byte: 5 characters get 3 zeros, 4
    // characters get 4, and an empty text becomes one word of zeros.
    const size_t pad = 4 - Text.size() % 4;
    Out.insert(Out.end(), pad, 0);
}

// Strip counts from 0 here, unlike the 1-based strips of the window calls. The result is null for
// ID 0, without a console, or when the console finds no such channel, so callers must check it.
tChannel* StripChannel(const tChannelBankRec& Bank, int32_t Strip) {
    const uint16_t id = Bank.ChannelIDs[static_cast<size_t>(Strip)];
    tConsole* console = Console();
    return id != 0 && console ? console->FindChannelID(id) : nullptr;
}

// Session texts are held in Windows-1252, while JSON needs UTF-8; the JSON library throws on dump
// when a string is not valid UTF-8.
std::string Utf8(const std::string& Text) { return Win1252ToUtf8(Text); }

} // namespace

tFaderBanksState& FaderBanksState() { return FState; }

tBankNotices& BankNotices() { return Session().Part<tBankNotices>(); }

tListenerList<>& MasterFaderChannelsChanged() { return BankNotices().MasterFaderChannelsChanged; }

// The highest layer index, inclusive, so loops over the layers run with <=. Returned by reference,
// as is BanksPerLayer, so an assignment changes the session itself.
int32_t& HighestLayer() { return Session().HighestFixedBankRow; }
int32_t& BanksPerLayer() { return Session().BankRowCount; }

// ---- addressing ----

int32_t tFaderBanks::SlotAddress(int32_t Surface, int32_t Layer, int32_t Bank) {
    // Packs the slot into one command index. Surface -1, layer 2, bank 3 gives -65536 + 512 + 3 =
    // -65021, and the three functions below take it apart into -1, 2 and 3 again. Layer and bank
    // must each fit in a byte.
    return Surface * 65536 + Layer * 256 + Bank;
}
// The cast to a signed byte brings side -1 back: its byte reads 255 before the cast.
int32_t tFaderBanks::SlotSurface(int32_t Address) { return static_cast<int8_t>((Address >> 16) & 0xFF); }
int32_t tFaderBanks::SlotLayer(int32_t Address) { return (Address >> 8) & 0xFF; }
int32_t tFaderBanks::SlotBank(int32_t Address) { return Address & 0xFF; }

// Points into the session's own layout, so writes through it take effect there. Null outside the
// valid surfaces.
tBankLayoutRec* tFaderBanks::SurfaceLayout(int32_t Surface) {
    return ValidSurface(Surface) ? &Session().ConsoleLayout.Layout(Surface) : nullptr;
}

// Layers count from 0 and banks from 1. The pointer leads to the stored bank index, so the slot
// can be read or reassigned in place; any part out of range gives null.
int16_t* tFaderBanks::Slot(int32_t Surface, int32_t Layer, int32_t Bank) {
    tBankLayoutRec* l = SurfaceLayout(Surface);
    if (!l || Layer < 0 || Layer >= BankLayoutRows || Bank < 1 || Bank > MaxBanksPerLayer) return nullptr;
    return &l->Slots[static_cast<size_t>(Layer)][static_cast<size_t>(Bank - 1)];
}

// Follows the surface's current layer to that layer's current bank and reads the slot there. A
// current bank number out of range makes Slot return null, which ends in -1 like an invalid
// surface.
int32_t tFaderBanks::CurrentBankIndex(int32_t Surface) {
    const tBankLayoutRec* l = SurfaceLayout(Surface);
    if (!l || l->CurrentLayer >= BankLayoutRows) return -1;
    const int16_t* s = Slot(Surface, l->CurrentLayer, l->CurrentBank[l->CurrentLayer]);
    return s ? *s : -1;
}

// Swaps the surface and keeps layer and bank: with surface 1 linked to partner 2, address 66051
// (1, 2, 3) becomes 131587 (2, 2, 3). The link works one way only, as an address on the partner
// yields nothing.
std::optional<int32_t> tFaderBanks::PartnerAddress(int32_t Address) {
    const int32_t linked = FState.LinkedSurface, partner = FState.PartnerSurface;
    if (linked == NoSurfacePair || partner == NoSurfacePair || linked == partner) return std::nullopt;
    if (SlotSurface(Address) != linked) return std::nullopt;
    return SlotAddress(partner, SlotLayer(Address), SlotBank(Address));
}

// ---- layer names and excluded layers ----

std::string tFaderBanks::LayerName(int32_t Surface, int32_t Layer) {
    if (Surface < 0 || Surface >= LayerNameSurfaces || Layer < 0 || Layer > HighestNormalLayer) return {};
    // The block is a row of 16-byte cells, all layers of surface 0 first, then those of surface 1
    // and so on. Byte 0 of a cell is the text length and the characters follow.
    const uint8_t* at = Session().SurfaceLayerBlock.data() + (Surface * (HighestNormalLayer + 1) + Layer) * 16;
    // The stored length is capped, so a length byte that is too large does not read past the name.
    return std::string(reinterpret_cast<const char*>(at + 1), std::min<size_t>(at[0], LayerNameLength));
}

bool tFaderBanks::SetLayerName(int32_t Surface, int32_t Layer, const std::string& Name) {
    if (Surface < 0 || Surface >= LayerNameSurfaces || Layer < 0 || Layer > HighestNormalLayer) return false;
    uint8_t* at = Session().SurfaceLayerBlock.data() + (Surface * (HighestNormalLayer + 1) + Layer) * 16;
    // Longer names are cut silently and still count as success; only a surface or layer out of
    // range returns false.
    const size_t n = std::min<size_t>(Name.size(), LayerNameLength);
    // Clears the whole cell first, so no tail of a longer earlier name stays in the session data.
    std::memset(at, 0, 16);
    at[0] = static_cast<uint8_t>(n);
    std::memcpy(at + 1, Name.data(), n);
    return true;
}

bool tFaderBanks::LayerOmitted(int32_t Surface, int32_t Layer) {
    // One bit per layer, bit 0 for layer 0. The range tests come first because SurfaceSlot and the
    // shift rely on them.
    return ValidSurface(Surface) && Layer >= 0 && Layer <= 7 && (FState.OmittedLayers[SurfaceSlot(Surface)] >> Layer) & 1;
}

// ---- navigation commands ----

void tFaderBanks::SwitchToBankCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                      bool ToNetwork) {
    // A negative side has no surface of its own here and stands for the followed surface.
    const int32_t s = SlotSurface(anIndex);
    const int32_t target = s < 0 ? FState.FollowedSurface : s;
    int32_t layer = SlotLayer(anIndex);
    const int32_t bank = SlotBank(anIndex);
    if (target > 3 || bank == 0 || bank > MaxBanksPerLayer) return;
    tBankLayoutRec& l = *SurfaceLayout(target);
    // A layer byte above HighestNormalLayer means "stay on the current layer", so a sender can
    // choose a bank without knowing the layer.
    if (layer > HighestNormalLayer) layer = l.CurrentLayer;

    ExternalCalls().RemoteSwitchActiveBank(target);
    tSurface* surface = GlobalSurface();
    // A true result forces the displays to be redrawn below even when the layer stays the same.
    bool changed = surface && surface->ClearOutputQueue(target);
    if (changed || l.CurrentLayer != layer) {
        // Must be set before the bank switch, because SwitchSurfaceBank picks the bank from the
        // layer that is current at that moment.
        l.CurrentLayer = static_cast<uint8_t>(layer);
        changed = true;
    }
    // Surfaces below FirstSurface are shown by the master faders form instead of a surface form,
    // and take its calls for both the switch and the displays.
    const bool master = target < FState.FirstSurface;
    if (master)
        FaderBankCalls().SwitchMasterFadersBank(target, bank);
    else
        FaderBankCalls().SwitchSurfaceBank(target, bank);
    if (changed) {
        if (master)
            FaderBankCalls().DisplaySurfaceBankLCDs(target);
        else
            FaderBankCalls().DisplayLayerAndBankLCDs(target);
    }
    FaderBankCalls().HighlightActiveBanks();
    if (ToNetwork) {
        // The address goes out as it came in, with the followed surface and the current layer
        // unresolved.
        LinkCalls().NetBroadcastMirrorCommand(FaderBanksCommandSection, fbSwitchToBank, anIndex, false, aValue);
        SendToRemoteClients(fbSwitchToBank, anIndex, aValue);
    }
    // The partner runs with ToNetwork false, so one switch is announced once, under the linked
    // surface's address.
    RepeatOnPartner(anIndex, [&](int32_t a) { SwitchToBankCommand(aSender, anID, a, aValue, false); });
}

void tFaderBanks::FlipMasterLayoutCommand(tCommandList*, uint16_t, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    tConsoleLayoutRec& rec = Session().ConsoleLayout;
    // A value of -1 toggles the flag; any other value sets it directly.
    rec.MasterFlipped = aValue == -1 ? !rec.MasterFlipped : aValue != 0;
    std::swap(rec.Layout(-1), rec.Layout(0));
    // Both codes are read before either is written. With lower 2 and upper 7, the new lower is 3
    // (from 7) and the new upper is 6 (from 2), so each lock follows its banks to the other side.
    const uint8_t lower = FaderBanksLockCode(-1), upper = FaderBanksLockCode(0);
    SetLockCodes(FlippedLockCode(upper), FlippedLockCode(lower));
    // The four entries are two per side, so 0 and 1 trade places with 2 and 3.
    std::swap(rec.MasterFaderChannelIDs[0], rec.MasterFaderChannelIDs[2]);
    std::swap(rec.MasterFaderChannelIDs[1], rec.MasterFaderChannelIDs[3]);
    // Announced only after the swaps, so that listeners reading the channel IDs find the new
    // arrangement.
    MasterFaderChannelsChanged().Announce();
    FaderBankCalls().RefreshMasterFaders();
    FaderBankCalls().RefreshFaderBanksEditor();
    if (ToNetwork) LinkCalls().NetBroadcastCommand(FaderBanksCommandSection, fbFlipMasterLayout, anIndex, aValue);
}

void tFaderBanks::LockMeterBridgeCommand(tCommandList* aSender, uint16_t, int32_t anIndex, int32_t aValue,
                                         bool ToNetwork) {
    // The index is a plain side, -1 or 0, not a slot address. Other indexes and codes out of range
    // are dropped before anything is stored or sent.
    if ((anIndex != -1 && anIndex != 0) || aValue < 0 || aValue > HighestBridgeLockCode) return;
    const auto code = static_cast<uint8_t>(aValue);
    if (anIndex < 0)
        SetLockCodes(code, FaderBanksLockCode(0));
    else
        SetLockCodes(FaderBanksLockCode(-1), code);
    // The sender goes along so that the editor does not get its own change shown back to it.
    FaderBankCalls().ShowBridgeLocks(aSender);
    ExternalCalls().MarkRemoteLayoutChanged("LockMeterBridge");
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(FaderBanksCommandSection, fbLockMetersOnBridge, anIndex, false, aValue);
}

void tFaderBanks::OmitLayerCommand(tCommandList*, uint16_t, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    // Only the surface and layer parts of the address count; the bank byte is ignored.
    const int32_t s = SlotSurface(anIndex), layer = SlotLayer(anIndex);
    if (!ValidSurface(s) || layer > 7) return;
    uint8_t& set = FState.OmittedLayers[SurfaceSlot(s)];
    const auto bit = static_cast<uint8_t>(1u << layer);
    // The toggle is resolved here, so the network and the remote clients receive 0 or 1 and not
    // -1.
    if (aValue == -1) aValue = (set & bit) ? 0 : 1;
    if (aValue != 0) {
        set |= bit;
        // At least one layer stays.
        const int32_t highest = std::clamp(HighestLayer(), 0, 7);
        // A mask of the layers in use: with highest layer 5 it is 63. The clamp to 7 keeps it
        // within one byte.
        const auto all = static_cast<uint8_t>((1u << (highest + 1)) - 1);
        // If the new bit would exclude the last remaining layer, it is taken back. The switch to
        // the next layer below depends on this, as it needs a layer that is not excluded.
        if ((set & all) == all) set &= static_cast<uint8_t>(~bit);
    } else {
        set &= static_cast<uint8_t>(~bit);
    }
    // A surface cannot stay on a layer that was just excluded; -1 sends it to the next one that is
    // not.
    if (LayerOmitted(s, SurfaceLayout(s)->CurrentLayer)) FaderBankCalls().SwitchSurfaceLayer(s, -1);
    FaderBankCalls().UpdateLayerDetails();
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(FaderBanksCommandSection, fbExcludeLayer, anIndex, false, aValue);
    ExternalCalls().MarkRemoteLayoutChanged("OmitLayer");
    SendToRemoteClients(fbExcludeLayer, anIndex, aValue);
}

void tFaderBanks::LayerNameCommand(tCommandList* aSender, uint16_t, int32_t anIndex, const std::string& aText,
                                   bool ToNetwork) {
    // A name that has no place is refused whole: nothing to show, store or pass on.
    if (!SetLayerName(anIndex >> 16, anIndex & 0xFFFF, aText)) return;
    FaderBankCalls().UpdateLayerDetails();
    // The displays of all surfaces from 1 upwards are redrawn, not only those of the renamed one.
    for (int32_t s = 1; s <= FState.LastSurface; ++s) FaderBankCalls().DisplayLayerAndBankLCDs(s);
    SetSessionModified(true);
    if (ToNetwork) {
        // The text is cut to the stored length, so the receivers get the same name that was kept
        // here.
        LinkCalls().NetBroadcastCommandText(FaderBanksCommandSection, fbLayerName, anIndex,
                                            aText.substr(0, LayerNameLength));
        // Called directly to report the layout change to the remote side and the command bridge,
        // only where the renaming is also passed on.
        LayoutBanksNotifyCommand(aSender, fbLayerName, 0, 0, false);
    }
}

// ---- layout reports ----

std::vector<uint8_t> tFaderBanks::BankMessageData(int32_t BankIndex, int32_t Position, int32_t Layer, int32_t Bank) {
    // Builds one bank's message: name, position letter, layer, bank, then type and channel number
    // for each strip. An unknown bank or position gives empty data.
    std::vector<uint8_t> out;
    const tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* b = banks ? banks->Bank(BankIndex) : nullptr;
    if (!b || Position < 0 || Position > 3) return out;
    PutText(out, b->Name.str());
    PutText(out, PositionLetters[Position]);
    PutWord(out, Layer);
    // The message counts banks from 0, the slots from 1, so bank 1 is sent as 0.
    PutWord(out, Bank - 1);
    for (int32_t strip = 0; strip < BankStrips; ++strip) {
        const tChannel* c = StripChannel(*b, strip);
        // The high byte of a channel ID is its type. An empty strip still writes an empty text and
        // a 0, because the same type tags go out with every message and the field count must not
        // vary.
        std::string type = c ? ChannelTypeName(static_cast<uint8_t>(c->DataRec.ID >> 8)) : "";
        std::replace(type.begin(), type.end(), ' ', '_');
        PutText(out, type);
        PutWord(out, c ? c->DataRec.nLogicalChannel : 0);
    }
    return out;
}

void tFaderBanks::LayoutBanksQueryCommand(tCommandList*, uint16_t anID, int32_t anIndex, int32_t, bool) {
    const bool clients = RemoteClientCalls().RemoteClientsExist();
    // Remote clients get the whole layout as one JSON text, with the index of the query returned
    // in the reply.
    if (anID == lbLayoutBanksQuery && clients) {
        RemoteClientCalls().RemoteSendText(LayoutBanksCommandSection, lbLayoutBanks, LayoutJSON(), anIndex);
        return;
    }
    if (anID != lbLayoutBanksBridge) return;   // 4 without clients leaves nothing to send
    if (!LayoutBridgeOpen()) return;
    const tChannelBanks* banks = ChannelBanks();
    if (!banks) return;
    auto send = [&](int32_t Position, int32_t Layer, int32_t Bank) {
        const int16_t* s = Slot(PositionSurface(Position), Layer, Bank);
        // Empty slots are skipped, so each bank message carries its own position, layer and bank
        // number.
        if (!s || banks->BankEmpty(*s)) return;
        const std::vector<uint8_t> data = BankMessageData(*s, Position, Layer, Bank);
        BridgeCalls().WriteConsoleOSCCommand(BridgeControlRecord(LayoutBanksCommandSection, lbLayoutBanks),
                                             FaderBanksMacroGroup, 0, BankMessageTypeTags, data);
    };
    // Positions 0 to 2 are surfaces 1 to 3, reported layer by layer. Layers beyond
    // HighestNormalLayer are left out even if the session has more.
    for (int32_t layer = 0; layer <= std::min(HighestLayer(), HighestNormalLayer); ++layer)
        for (int32_t position = 0; position < 3; ++position)
            for (int32_t bank = 1; bank <= MaxBanksPerLayer; ++bank) send(position, layer, bank);
    // Position 3 is surface 0, reported with layer 0 and its first four banks only.
    for (int32_t bank = 1; bank <= 4; ++bank) send(3, 0, bank);
}

// Sends no layout data, only the notice that something changed; the full layout is fetched through
// the query commands.
void tFaderBanks::LayoutBanksNotifyCommand(tCommandList*, uint16_t, int32_t anIndex, int32_t aValue, bool) {
    ExternalCalls().MarkRemoteLayoutChanged("LayoutBanks");
    if (LayoutBridgeOpen())
        BridgeCalls().WriteCommandFromConsole(BridgeControlRecord(LayoutBanksCommandSection, lbLayoutBanksNotify),
                                              FaderBanksMacroGroup, anIndex, aValue, "");
}

// Nests surfaces, layers, banks and channels, with the keys kept in the order they are added.
// Without channel banks the surfaces and layers still appear, with empty bank lists.
std::string tFaderBanks::LayoutJSON() {
    using tJSON = nlohmann::ordered_json;
    tJSON layout = tJSON::array();
    const tChannelBanks* banks = ChannelBanks();
    for (int32_t s = 1; s <= std::min<int32_t>(FState.LastSurface, HighestLayoutSurface); ++s) {
        const tBankLayoutRec& l = *SurfaceLayout(s);
        tJSON layers = tJSON::array();
        for (int32_t layer = 0; layer <= std::min(HighestLayer(), HighestNormalLayer); ++layer) {
            tJSON bankList = tJSON::array();
            for (int32_t n = 1; n <= std::min(BanksPerLayer(), MaxBanksPerLayer); ++n) {
                const int16_t index = *Slot(s, layer, n);
                // Empty banks are left out, so a bank's place in the list says nothing about its
                // number; the id carries that.
                if (!banks || banks->BankEmpty(index)) continue;
                const tChannelBankRec& b = *banks->Bank(index);
                tJSON bank;
                bank["id"] = n;
                bank["name"] = Utf8(b.Name.str());
                bank["subName"] = Utf8(b.SubName.str());
                // Written only for the bank that is current on the current layer; readers must
                // take a missing key as false.
                if (l.CurrentLayer == layer && l.CurrentBank[static_cast<size_t>(layer)] == n) bank["active"] = true;
                tJSON channels = tJSON::array();
                for (int32_t strip = 0; strip < BankStrips; ++strip) {
                    const tChannel* c = StripChannel(b, strip);
                    if (!c) {
                        // An empty strip becomes null instead of being skipped, so the array
                        // position still equals the strip.
                        channels.push_back(nullptr);
                        continue;
                    }
                    tJSON ch;
                    // Splits the ID into number and type: 0x0305 gives id 5 and typeID 3.
                    ch["id"] = c->DataRec.ID & 0xFF;
                    ch["typeID"] = c->DataRec.ID >> 8;
                    ch["num"] = c->DataRec.nLogicalChannel;
                    ch["name"] = Utf8(c->DataRec.Title.str());
                    // AssignedStrip counts from 1 while the loop counts from 0.
                    if (b.AssignedStrip == strip + 1) ch["active"] = true;
                    channels.push_back(std::move(ch));
                }
                bank["channels"] = std::move(channels);
                bankList.push_back(std::move(bank));
            }
            layers.push_back({{"id", layer}, {"name", Utf8(LayerName(s, layer))}, {"banks", std::move(bankList)}});
        }
        layout.push_back({{"id", s}, {"location", s <= 3 ? PositionLetters[s - 1] : "C"}, {"layers", std::move(layers)}});
    }
    return layout.dump();
}

// ---- re-showing a slot ----

void tFaderBanks::RefreshLayoutSlot(int32_t Surface, int32_t Layer, int32_t Bank) {
    const int16_t* s = Slot(Surface, Layer, Bank);
    if (!s) return;
    // Compares the stored bank index, not the slot position, so the surface is switched again only
    // if the bank in this slot is the one it shows now.
    if (*s == CurrentBankIndex(Surface)) {
        if (Surface < 0)
            FaderBankCalls().SwitchMasterFadersBank(FState.FollowedSurface, Bank);
        else if (Surface == 0 && FState.FirstSurface > 0)
            FaderBankCalls().SwitchMasterFadersBank(0, Bank);
        else
            FaderBankCalls().SwitchSurfaceBank(Surface, Bank);
    }
    // Displays and bridge are refreshed even when the slot is not current. For surfaces below
    // FirstSurface the bridge strips belong to surface 0 with 4 added to the bank, so bank 2 is
    // rebuilt as bank 6.
    if (Surface < FState.FirstSurface) {
        FaderBankCalls().DisplaySurfaceBankLCDs(FState.FollowedSurface);
        FaderBankCalls().RebuildBridgeBank(0, Layer, Bank + 4);
    } else {
        FaderBankCalls().DisplayLayerAndBankLCDs(Surface);
        FaderBankCalls().RebuildBridgeBank(Surface, Layer, Bank);
    }
}

void tFaderBanks::RefreshLayoutSlot(int32_t Address) {
    RefreshLayoutSlot(SlotSurface(Address), SlotLayer(Address), SlotBank(Address));
}

// Releases each strip and then the processing section, but leaves the stored banks alone. Surfaces
// below FirstSurface have nothing released themselves, yet their partner is still handled.
void tFaderBanks::UnassignSurfaceStrips(int32_t Surface) {
    if (Surface >= FState.FirstSurface) {
        for (int32_t strip = 1; strip <= BankStrips; ++strip) FaderBankCalls().UnassignSurfaceStrip(Surface, strip);
        FaderBankCalls().UnassignSurfaceProcessing(Surface);
    }
    const int32_t partner = FState.PartnerSurface;
    // The call for the partner cannot recurse further, since the partner is not the linked
    // surface.
    if (Surface == FState.LinkedSurface && partner != NoSurfacePair && partner != Surface)
        UnassignSurfaceStrips(partner);
}

// ---- registration ----

void RegisterFaderBanksCommands() {
    // The list must exist before CommandList() is used on the next line.
    EnsureCommandList();
    tCommandList& list = CommandList();
    // The first command stands for the whole set: if it is registered, all the others are taken to
    // be there too, which makes a repeated call harmless to the list.
    if (!list.Find(FaderBanksCommandSection, fbSwitchToBank)) {
        list.CreateItem(FaderBanksCommandSection, fbSwitchToBank, "Switch to Bank", FaderBanksMacroGroup,
                        &tFaderBanks::SwitchToBankCommand, 0, 0);
        list.CreateTextItem(FaderBanksCommandSection, fbBankName, "Bank Name", 0, &tFaderBanks::BankNameCommand);
        list.CreateTextItem(FaderBanksCommandSection, fbBankName2, "Bank Name 2", 0, &tFaderBanks::BankNameCommand);
        const struct {
            uint16_t SubID;
            const char* Name;
            tCommandProc Handler;
        } edits[] = {
            {fbBankColour, "Bank Button Colour", &tFaderBanks::BankSettingsCommand},
            {fbLockBank, "Lock Bank", &tFaderBanks::BankSettingsCommand},
            {fbBankOverview, "Bank Overview", &tFaderBanks::BankSettingsCommand},
            {fbSwapBanks, "Swap Banks", &tFaderBanks::SwapBanksCommand},
            {fbMoveBank, "Move Bank", &tFaderBanks::MoveBankCommand},
            {fbCopyBank, "Copy Bank to", &tFaderBanks::CopyBankCommand},
            {fbClearBank, "Clear Bank", &tFaderBanks::ClearBankCommand},
            {fbAssignFader, "Assign Fader", &tFaderBanks::AssignFaderCommand},
            {fbUnassignFader, "Unassign Fader", &tFaderBanks::UnassignFaderCommand},
            {fbMoveFaders, "Move Faders", &tFaderBanks::MoveFadersCommand},
            {fbCopyBankColour, "Copy Bank Colour", &tFaderBanks::CopyBankColourCommand},
        };
        // Several entries share BankSettingsCommand, so that handler has to tell them apart by the
        // command number it receives.
        for (const auto& e : edits) list.CreateItem(FaderBanksCommandSection, e.SubID, e.Name, 0, e.Handler, 0, 0);
        list.CreateItem(FaderBanksCommandSection, fbLockMetersOnBridge, "Lock Meters on Bridge", 0,
                        &tFaderBanks::LockMeterBridgeCommand, 0, 4);
        list.CreateItem(FaderBanksCommandSection, fbExcludeLayer, "Exclude Layer", 0, &tFaderBanks::OmitLayerCommand, 0,
                        1);
        list.CreateItem(FaderBanksCommandSection, fbSwitchProcessingView, "Switch Processing View", 0,
                        &tFaderBanks::SwitchProcessingViewCommand, 0, 1);
        list.CreateItem(FaderBanksCommandSection, fbSwitchUnfoldedProcessingView, "Switch Unfolded Processing View", 0,
                        &tFaderBanks::SwitchUnfoldedProcessingViewCommand, 0, 1);
        list.CreateTextItem(FaderBanksCommandSection, fbLayerName, "Layer Name", 0, &tFaderBanks::LayerNameCommand);
        list.CreateHiddenItem(LayoutBanksCommandSection, lbLayoutBanks, "Layout/Banks", FaderBanksMacroGroup,
                              &tFaderBanks::LayoutBanksQueryCommand, 0, 0);
        list.CreateHiddenItem(LayoutBanksCommandSection, lbLayoutBanksBridge, "Layout/Banks/?", FaderBanksMacroGroup,
                              &tFaderBanks::LayoutBanksQueryCommand, 0, 0);
        list.CreateHiddenItem(LayoutBanksCommandSection, lbLayoutBanksQuery, "Layout/Banks query", FaderBanksMacroGroup,
                              &tFaderBanks::LayoutBanksQueryCommand, 0, 0);
        list.CreateHiddenItem(LayoutBanksCommandSection, lbLayoutBanksNotify, "Layout/Banks/!", FaderBanksMacroGroup,
                              &tFaderBanks::LayoutBanksNotifyCommand, 0, 0);
    }
    // Outside the registration test, so every call dissolves the linked pair, even when the
    // commands already exist.
    FState.LinkedSurface = NoSurfacePair;
    FState.PartnerSurface = NoSurfacePair;
}

} // namespace zx
