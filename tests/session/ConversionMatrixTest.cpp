// The whole conversion as the user runs it: sessions of every model, saved for every
// destination button at 48 or 96 kHz (and every bus mode of the two models that take one),
// each saved file loaded back as the destination's running model and compared with what was
// kept.
//
// A pair costs two whole session loads (over a second in a sanitized build), so the full
// product of models, extensions and rates with every button is out of reach. The pairs run in
// chains instead: each saved session, loaded back for the checks, is the source of the next
// pair, so every button's session is also a source. Each chain starts from a session of the
// test builder, one per model, with custom channel names, changed processing values, sends, a
// key route, snapshots, a setlist, a channel preset, a macro and non-default content in the
// other sections.
#include <bit>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "expanded_forms/Players.h"
#include "external/ProtocolLists.h"
#include "external/SoftCommands.h"
#include "foundation/Globals_Layout.h"
#include "foundation/MonitorSources.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "io/UpMixPresets.h"
#include "macros/ChMacroData.h"
#include "macros/EncoderData.h"
#include "macros/MacroData.h"
#include "snapshots/AutoChannels.h"
#include "session/MainUnit_Convert.h"
#include "snapshots/Presets.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/automation/Locates.h"
#include "platform/Streams.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConversionMatrixTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

// ---- The matrix ----

struct tButton {
    const char* Name;
    uint8_t Type, Extension;
};
constexpr tButton kButtons[] = {
    {"ZX5Button", 19, 0},      {"ZX5BButton", 19, 3},      {"ZX5CSButton", 20, 0},     {"Sv5Button", 24, 0},
    {"Sv5BButton", 24, 3},     {"ZX7Button", 14, 0},       {"ZX7BButton", 14, 3},      {"ZX7TButton", 14, 2},
    {"tPXButton321", 21, 0},   {"tPXButton322", 21, 3},    {"tPXButton323", 21, 2},    {"ZX8Button", 15, 0},
    {"ZX9Button", 16, 0},      {"ZX9BButton", 16, 3},      {"ZX9TButton", 16, 2},      {"ZX10Button", 17, 0},
    {"ZX10BButton", 17, 3},    {"ZX10TButton", 17, 2},     {"ZX11Button", 18, 0},      {"ZX11BButton", 18, 3},
    {"ZX11iButton", 18, 4},    {"ZX12Button", 22, 0},      {"ZX12_96Button", 22, 4},   {"ZX12TButton", 22, 2},
    {"Sv1Button", 27, 0},      {"Sv2Button", 25, 0},       {"Solvane2PButton", 25, 4}, {"Solvane2TButton", 25, 2},
    {"Sv3Button", 23, 0},      {"Solvane3P", 23, 4},       {"Sv3TButton", 23, 2},      {"Sv8Button", 26, 0},
    {"Sv8TButton", 26, 2},
};
constexpr size_t kButtonCount = std::size(kButtons);

uint8_t ExtensionBits(uint8_t Extension) {
    switch (Extension) {
        case 2: return extTheatre;
        case 3: return extBroadcast;
        case 4: return extModelExtension;
        default: return 0;
    }
}

struct tVisit {
    size_t Button;
    bool At96;
    uint8_t BusMode;   // 4, 8 or 5 for a 96 kHz destination 14 or 19; else 0
};

// Every button once, the rates alternating; the 96 kHz visits of the 14 and 19 buttons take
// the bus modes 4, 8 and 5 in turn (the ZX5 button a second time for the third). The order
// walks the button table with a stride, so that neighbours (one pair's source and
// destination) change family, model and extension.
std::vector<tVisit> Visits() {
    std::vector<tVisit> v;
    const uint8_t modes[] = {4, 8, 5};
    size_t mode14 = 0, mode19 = 0;
    for (size_t k = 0; k < kButtonCount; ++k) {
        const size_t b = (k * 7) % kButtonCount;
        const bool at96 = k % 2 == 1 || kButtons[b].Type == 14 || kButtons[b].Type == 19;
        uint8_t mode = 0;
        if (at96 && kButtons[b].Type == 14) mode = modes[mode14++ % 3];
        if (at96 && kButtons[b].Type == 19) mode = modes[mode19++ % 3];
        v.push_back({b, at96, mode});
    }
    // 19 has two buttons for three bus modes.
    v.push_back({0, true, modes[mode19 % 3]});
    return v;
}

// The chains' first sessions: every model, extensions and rates alternating.
struct tHead {
    uint8_t Type, Extension;
    bool At96;
};
constexpr tHead kHeads[] = {
    {14, 2, false}, {15, 0, true},  {16, 3, false}, {17, 2, true},  {18, 4, false}, {19, 3, true},  {20, 0, false},
    {21, 2, true},  {22, 4, false}, {23, 4, true},  {24, 3, false}, {25, 2, true},  {26, 2, false}, {27, 0, true},
};

// ---- What a session holds ----

std::string Title(const tChannel& Ch) { return Ch.DataRec.Title.str(); }

// The builder's channel names: custom, so that no renumbering touches them.
bool CustomName(const std::string& Name) { return Name.starts_with("mx"); }

// The channel a send controller sends to; null for other controllers.
const tChannel* SendTarget(const tConsole& C, const tController& K) {
    switch (K.ID.Module) {
        case mtAuxSend: return C.FindChannelID(uint16_t(0x0500 + K.ID.Band));
        case mtGroupSend: return C.FindChannelID(uint16_t(0x0600 + K.ID.Band));
        case mtMatrixSend: return C.FindChannelID(uint16_t(0x1000 + K.ID.Band));
        default: return nullptr;
    }
}

// A controller by what it is: module type, band (the named channel for the sends) and parameter.
std::string BandName(const tConsole& C, const tController& K) {
    uint16_t target = 0;
    switch (K.ID.Module) {
        case mtAuxSend: target = uint16_t(0x0500 + K.ID.Band); break;
        case mtGroupSend: target = uint16_t(0x0600 + K.ID.Band); break;
        case mtMatrixSend: target = uint16_t(0x1000 + K.ID.Band); break;
        default: return std::to_string(K.ID.Band);
    }
    const tChannel* ch = C.FindChannelID(target);
    return ch ? Title(*ch) : "missing " + std::to_string(target);
}

// Processing values a conversion keeps: sends, EQ, dynamics, delay, fader and panner, without
// the routes and memberships that the renumbering rewrites (they are checked by name below).
bool ProcessingValue(const tController& K) {
    // The theatre fader's level, where a conversion to theatre puts the fader's.
    if (K.ID.Module == mtTheatreFader) return K.ID.Parameter == 33;
    // Values on a response curve: the builder sets them to a point of the curve.
    if (!K.Lib || K.Lib->DataType != 1 || !K.Lib->ResponseLUT) return false;
    switch (K.ID.Module) {
        case mtAuxSend:
        case mtGroupSend:
        case mtMatrixSend:
        case mtEQ:
        case mtPanner:
        case mtFader:
        case mtDynamics: return true;
        default: return false;
    }
}

uint32_t Bits(float V) { return std::bit_cast<uint32_t>(V); }

// The channel a routing value names, by title; empty when it names none.
std::string RoutedTo(const tConsole& C, float V) {
    const uint32_t b = Bits(V);
    const uint8_t type = uint8_t(b >> 24);
    if (type == 0 || type > 19) return "";
    const tChannel* ch = C.FindChannelID(uint16_t(b >> 16));
    return ch ? Title(*ch) : "missing " + std::to_string(b >> 16);
}

struct tKept {
    uint8_t ChannelType = 0;
    uint8_t StereoMode = 0;
    std::map<std::string, float> Values;   // "module/band/parameter"
    std::map<std::string, std::string> Routes;
    std::string Preset;   // the channel's preset by name
    // The encoders and channel macros in the channel's slots, and its current player, by name.
    std::string Slots;
    std::string Player;
};

std::string ItemName(const tItemRef& R) {
    if (const auto* e = dynamic_cast<const tEncoderRec*>(R.Item)) return e->Name.str();
    if (const auto* m = dynamic_cast<const tChMacroRec*>(R.Item)) return m->Name.str();
    if (const auto* p = dynamic_cast<const tPlayerRec*>(R.Item)) return p->Name.str();
    return R.Item ? "?" : R.Stored ? "unresolved" : "-";
}

// The channels with custom names (all but the grid's marked ones when a grid is given).
std::map<std::string, tKept> KeptChannels(const tConsole& C, const TChannelGridForm* Grid) {
    std::map<std::string, tKept> out;
    for (const tGroup* g : C)
        for (const tChannel* ch : *g) {
            if (!CustomName(Title(*ch)) || (Grid && Grid->DeletingChannel(ch))) continue;
            // Only the largest model keeps more than three video channels.
            if (Grid && g->ID == 19 && (ch->DataRec.ID & 0xFF) >= 3 && MainUnit().DestConsoleType != 26) continue;
            tKept& k = out[Title(*ch)];
            k.ChannelType = g->ID;
            k.StereoMode = ch->DataRec.StereoMode;
            if (const auto* p = dynamic_cast<const tPreset*>(ch->DataRec.Preset.Item)) k.Preset = p->Name.str();
            for (const tItemRef& r : ch->DataRec.EncoderMacros) k.Slots += " " + ItemName(r);
            k.Slots += " |";
            for (const tItemRef& r : ch->DataRec.ButtonMacros) k.Slots += " " + ItemName(r);
            // A stored 0 is no player (the players of a session without any stay unresolved).
            const tItemRef& player = ch->DataRec.CurrentPlayer;
            k.Player = player.Item || player.Stored.value_or(0) != 0 ? ItemName(player) : "-";
            for (const tModule* m : *ch)
                for (const tController* c : *m) {
                    const std::string key = std::to_string(c->ID.Module) + "/" + BandName(C, *c) + "/" +
                                            std::to_string(c->ID.Parameter);
                    const tChannel* target = SendTarget(C, *c);
                    if (Grid && target && Grid->DeletingChannel(target)) continue;   // the send goes with it
                    if (ProcessingValue(*c)) k.Values[key] = c->OutputValue;
                    const bool route = (c->ID.Module == mtDynamics && (c->ID.Parameter == 20 || c->ID.Parameter == 22)) ||
                                       (c->ID.Module == mtInsert && (c->ID.Parameter == 0 || c->ID.Parameter == 254));
                    if (route) k.Routes[key] = RoutedTo(C, c->OutputValue);
                }
        }
    return out;
}

// Macro triggers by the titles of the channels they name.
std::vector<std::string> MacroTriggers(const tConsole& C) {
    std::vector<std::string> out;
    for (const tMacroRec* m : MacrosList())
        if (m->TriggerList)
            for (const tMacroTriggerRec* t : *m->TriggerList) {
                const tChannel* ch = C.FindChannelID(t->ControlID.IDhi());
                out.push_back(std::to_string(t->ControlID.Module) + "/" + std::to_string(t->ControlID.Parameter) + " " +
                              (ch ? Title(*ch) : "missing"));
            }
    return out;
}

// The snapshots by name.
std::vector<std::string> SnapshotNames() {
    std::vector<std::string> out;
    for (const tConsoleSnapshot* s : SnapshotList()) out.push_back(s->Name.str());
    return out;
}

// Channel snapshots of custom-named channels whose ID names another channel (or none).
std::vector<std::string> MisnamedSnapshotChannels(const tConsole& C) {
    std::vector<std::string> out;
    for (const tConsoleSnapshot* s : SnapshotList())
        for (const tChannelSnapshot* cs : *s) {
            const std::string name = cs->ChannelTitle.str();
            const tChannel* ch = C.FindChannelID(cs->ChannelID);
            if (CustomName(name) && ch && Title(*ch) != name)
                out.push_back(s->Name.str() + ": " + name + " names " + Title(*ch));
        }
    return out;
}

// The EQ values every snapshot holds for the custom-named channels, by snapshot and channel
// name.
std::map<std::string, float> SnapshotEQValues(const std::map<std::string, tKept>& Kept) {
    std::map<std::string, float> out;
    for (const tConsoleSnapshot* s : SnapshotList())
        for (const tChannelSnapshot* cs : *s) {
            const std::string name = cs->ChannelTitle.str();
            if (!Kept.contains(name)) continue;
            for (const tModuleSnapshot* m : *cs)
                if (m->TypeID == mtEQ)
                    for (const tControllerSnapshot& c : m->Data)
                        out[s->Name.str() + "/" + name + "/" + std::to_string(c.BandID) + "/" +
                            std::to_string(c.ParameterID)] = c.Value;
        }
    return out;
}

// The setlists with their entries by snapshot name.
std::vector<std::string> Setlists() {
    std::vector<std::string> out;
    for (const tSetlistRec* r : SnapshotSetList()) {
        std::string line = r->Name.str() + ":";
        for (const tSetlistEntryRec* e : *r->snapshotIndexList)
            line += " " + (e->snapshotData ? e->snapshotData->Name.str() : "none");
        out.push_back(line);
    }
    return out;
}

// The presets by name and channel type.
std::vector<std::string> Presets() {
    std::vector<std::string> out;
    for (const tPreset* p : PresetsList()) out.push_back(p->Name.str() + " " + std::to_string(p->GetChannelType()));
    return out;
}

// The bank strips by the names of the custom-named channels they hold (others and deleted
// ones blank); banks without such a strip are left out.
std::vector<std::string> BankStrips(const tConsole& C, const TChannelGridForm* Grid) {
    std::vector<std::string> out;
    if (const tChannelBanks* banks = ChannelBanks())
        for (const tChannelBankRec* bank : *banks) {
            std::string line = bank->Name.str() + ":";
            bool any = false;
            for (uint16_t id : bank->ChannelIDs) {
                const tChannel* ch = id != 0 ? C.FindChannelID(id) : nullptr;
                const bool kept = ch && CustomName(Title(*ch)) && !(Grid && Grid->DeletingChannel(ch));
                line += " " + (kept ? Title(*ch) : std::string("-"));
                any = any || kept;
            }
            if (any) out.push_back(line);
        }
    return out;
}

// The section IDs in a file's directory.
std::set<int> SectionIDs(const std::string& File) {
    const std::vector<uint8_t> b = sessiontest::ReadBytes(File);
    std::set<int> ids;
    for (size_t i = 1; i < 40 && 416 + i < b.size() && b[416 + i] != 0; ++i) ids.insert(b[416 + i]);
    return ids;
}

// A file's sections by ID.
std::map<int, std::vector<uint8_t>> SectionBytes(const std::string& File) {
    const std::vector<uint8_t> b = sessiontest::ReadBytes(File);
    std::map<int, std::vector<uint8_t>> out;
    auto address = [&b](size_t i) {
        uint32_t a = 0;
        for (size_t k = 0; k < 4; ++k) a |= uint32_t(b[256 + 4 * i + k]) << (8 * k);
        return size_t(a);
    };
    for (size_t i = 1; i < 39 && 416 + i < b.size() && b[416 + i] != 0; ++i) {
        const size_t from = address(i), to = address(i + 1);
        if (from <= to && to <= b.size()) out[b[416 + i]].assign(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(to));
    }
    return out;
}


// The automation sections, which the converter never writes.
const std::set<int> kAutomationSections = {240, 204, 205, 214, 242, 241};

// A route word naming socket N of a socket group type.
int32_t SocketRoute(uint8_t GroupType, uint8_t N) { return int32_t(uint32_t(GroupType * 256 + N) << 16); }

// Every route of every speaker set, by set name, leg and kind.
std::map<std::string, int32_t> SpeakerRoutes() {
    std::map<std::string, int32_t> out;
    for (const tSpeakers* s : SpeakerSets())
        for (size_t leg = 0; leg < s->SpeakerData.size(); ++leg) {
            const std::string at = s->Name.str() + "/" + std::to_string(leg) + "/";
            out[at + "output"] = s->SpeakerData[leg].OutputRoute;
            out[at + "send"] = s->SpeakerData[leg].SendRoute;
            out[at + "return"] = s->SpeakerData[leg].ReturnRoute;
            if (leg < s->PreOutputRoutes.size()) out[at + "pre-output"] = s->PreOutputRoutes[leg];
        }
    return out;
}

// The names of the lists that name no channel: up-mix presets, encoders, channel macros and
// soft commands.
std::vector<std::string> ListNames() {
    std::vector<std::string> out;
    for (const tAudioSource* p : UpMixPresets()) out.push_back("up-mix " + p->Name.str());
    for (const tEncoderRec* e : EncodersList()) out.push_back("encoder " + e->Name.str());
    for (const tChMacroRec* m : ChMacrosList()) out.push_back("channel macro " + m->Name.str());
    for (const tSoftCommandRec* c : SoftCommandList()) out.push_back("soft command " + c->Name.str());
    return out;
}

// The players with the titles of their channels (those of channels the grid deletes left
// out), or "none" without a players list.
std::vector<std::string> Players(const tConsole& C, const TChannelGridForm* Grid) {
    const tPlayersList* list = PlayersList();
    if (!list) return {"none"};
    std::vector<std::string> out;
    for (const tPlayerRec* p : *list) {
        const tChannel* ch = C.FindChannelID(p->ChannelID);
        if (Grid && ch && Grid->DeletingChannel(ch)) continue;
        out.push_back(p->Name.str() + " of " + (ch ? Title(*ch) : "missing") + " order " + std::to_string(p->Order) +
                      " sets " + std::to_string(p->PlayerSets));
    }
    out.push_back("set 1 " + list->PlayerSetName(1));
    return out;
}

// Where the bank layouts hold the user's banks (custom names), and the master flip.
std::vector<std::string> UserBankLayout() {
    std::vector<std::string> out;
    const tChannelBanks* banks = ChannelBanks();
    const tConsoleLayoutRec& layout = Session().ConsoleLayout;
    for (size_t l = 0; l < layout.BankLayouts.size(); ++l)
        for (size_t r = 0; r < layout.BankLayouts[l].Slots.size(); ++r)
            for (size_t p = 0; p < 6; ++p) {
                const int16_t b = layout.BankLayouts[l].Slots[r][p];
                const tChannelBankRec* bank = banks && b >= 0 ? banks->Bank(b) : nullptr;
                if (bank && CustomName(bank->Name.str()))
                    out.push_back(std::to_string(l) + "/" + std::to_string(r) + "/" + std::to_string(p) + " " +
                                  bank->Name.str());
            }
    out.push_back(layout.MasterFlipped ? "master flipped" : "master not flipped");
    return out;
}

// Content in the sections that the builder's session state leaves default: speaker sets
// routed to local outputs (one that every model has, one that the smallest lack), an up-mix
// preset, an HD-SDI record, a soft command, an encoder on input 2 and a channel macro on
// input 1, players of inputs 1 and 2 on a theatre session, a user bank placed on the first
// surface's layout, the master faders flipped, and the automation scopes.
void FillOtherSections(tConsole& C) {
    tChannel* in1 = C.FindChannelID(0x0100);
    tChannel* in2 = C.FindChannelID(0x0101);

    auto speakers = std::make_unique<tSpeakers>(uint8_t(2));
    speakers->Name = "mx speakers";
    speakers->AssignedButton = 1;
    speakers->OnFlags = sfDelayOn;
    speakers->SpeakerData[0].OutputRoute = SocketRoute(ctLocalSocketOutputs, 3);
    speakers->SpeakerData[1].OutputRoute = SocketRoute(ctLocalSocketOutputs, 11);
    speakers->SpeakerData[1].TrimLevel = -3.5f;
    speakers->SpeakerDelays[0] = 0.002f;
    SpeakerSets().Add(std::move(speakers));

    auto upMix = std::make_unique<tAudioSource>(uint8_t(2));
    upMix->Name = "mx up-mix";
    upMix->Items(0)->Nodes[1] = 0.5f;
    UpMixPresets().Add(std::move(upMix));

    if (!SocketMapState().HDSDIList) SocketMapState().HDSDIList = std::make_unique<tDataList>(16, "HDSDI list");
    SocketMapState().HDSDIList->CreateItem(tHDSDIrec::StoredSize, 0x0102)->Data()[0] = 0x5A;

    tControlID soft;
    soft.ChannelType = ctSoftChannels;
    soft.Module = 20;
    soft.Parameter = 10;
    SoftCommandList().UpdateCommand(soft, "mx soft", ptOSC, 0, "/mx/soft", "", 0, 1, 0.25f, false, false);

    tEncodersList& encoders = EncodersList();
    tEncoderRec* e = encoders.CreateItem(encoders.Count() - 1);
    e->Name = "mx encoder";
    e->CommandList->CreateItem(0, nullptr);
    if (in2) encoders.AssignToChannel(encoders.IndexOf(e), in2, 1);
    tChMacroRec* m = ChMacrosList().CreateItem(ChMacrosList().Count() - 1, 0, false);
    m->Name = "mx channel macro";
    m->CommandList->CreateItem(0, nullptr)->SetIndex(-1);
    if (in1) in1->DataRec.ButtonMacros[2].Item = m;

    if (ConsoleMapGlobals().TheatreFlag) {
        ReplacePlayersList(std::make_unique<tPlayersList>());
        tPlayersList& players = *PlayersList();
        players.PlayerSets[0].Name = "mx set";
        struct tNew {
            uint16_t Channel, Order;
            uint32_t Sets;
            const char* Name;
        };
        for (const tNew& n : {tNew{0x0101, 0, 1, "mx player A"}, tNew{0x0101, 1, 5, "mx player B"},
                              tNew{0x0100, 0, 2, "mx player C"}}) {
            auto p = std::make_unique<tPlayerRec>();
            p->ChannelID = n.Channel;
            p->Order = n.Order;
            p->PlayerSets = n.Sets;
            p->Name = n.Name;
            players.AddPlayer(std::move(p));
        }
        if (in2) in2->DataRec.CurrentPlayer = tItemRef{players.Player(1), std::nullopt};
    }

    if (tChannelBanks* banks = ChannelBanks()) {
        tChannelBankRec* b = banks->CreateBank(nullptr);
        b->Name = "mx bank";
        b->BankLocked = 0;
        b->ChannelIDs[0] = 0x0101;
        b->ChannelIDs[1] = 0x0100;
        const int16_t index = int16_t(banks->IndexOf(b));
        bool placed = false;
        for (auto& row : Session().ConsoleLayout.BankLayouts[2].Slots)
            for (int16_t& at : row)
                if (!placed && at < 0) {
                    at = index;
                    placed = true;
                }
    }
    Session().ConsoleLayout.MasterFlipped = true;

    ModuleRefs().AutomationScope.Set(ctInputs, 0x1005);
    SafeScope().Set(ctAuxOutputs, 0x3);
}

// ---- The test ----

class ConversionMatrix : public MainFormFixture {
protected:
    // A session of the model written by the builder, small (the fewest channels of each kind,
    // no rack sockets) and holding content in every section it can.
    std::string WriteHead(const tHead& H, const std::string& Name) {
        ResetSession();
        ResetSnapshotGlobals();
        tConsoleRec rec = ::testsupport::ConsoleRecOf({.Inputs = {2, 1},
                                                       .Auxes = {1, 1},
                                                       .Groups = {1, 1},
                                                       .ControlGroups = 2,
                                                       .MatrixOutputs = 2,
                                                       .MatrixInputs = 2,
                                                       .GraphicEQs = 1});
        rec.ExtensionsUsed = ExtensionBits(H.Extension);
        rec.BussingMode = H.At96 ? 8 : 1;
        rec.SampleFrequency = H.At96 ? 96000.0f : 48000.0f;
        if (H.Type == 16) rec.nGraphicEQs = 16;   // "ZX9" with fewer is a ZX11
        if (H.Type == 17) rec.nMatrixOutputs = 24;  // "ZX8" with more than 16 is a ZX10
        tConsoleMapGlobals& cg = ConsoleMapGlobals();
        cg.ConsoleRec = rec;
        cg.TheatreFlag = rec.ExtensionsUsed & extTheatre;
        cg.BroadcastFlag = rec.ExtensionsUsed & extBroadcast;
        cg.ModelExtensionFlag = rec.ExtensionsUsed & extModelExtension;
        tConsole& c = sessiontest::BuildConsole(H.Type, rec);
        for (int t = ctInternalSocketInputs; t <= ctLocalSocketOutputs + 48; ++t)
            if (t != ctLocalSocketInputs && t != ctLocalSocketOutputs)
                if (tGroup* g = c.FindGroup(uint8_t(t))) c.FreeItem(g);

        size_t point = 0;
        for (tGroup* g : c)
            for (tChannel* ch : *g) {
                if (g->ID > 19) continue;
                ch->DataRec.Title = "mx" + std::to_string(ch->DataRec.ID);
                for (tModule* m : *ch)
                    for (tController* k : *m)
                        if (ProcessingValue(*k) && k->Lib && k->Lib->ResponseLUT) k->SetFromSurfaceNow(false, (*k->Lib->ResponseLUT)[64 + (point++ * 37) % 128]);
            }
        // Input 1's gate keyed by input 2.
        if (tChannel* in1 = c.FindChannelID(0x0100))
            if (tController* key = in1->FindController(mtDynamics, 1, 22))
                key->SetFromSurfaceNow(false, std::bit_cast<float>(uint32_t(0x01010000)));
        // A macro triggered by input 2's fader.
        tMacroRec* m = MacrosList().CreateItem(0);
        tMacroTriggerRec t;
        t.ControlID.Parameter = 34;
        t.ControlID.Module = mtFader;
        t.ControlID.SetIDhi(0x0101);
        AddToMacroTriggerList(m, *m->TriggerList->CreateItem(0, &t));
        for (int32_t n = 1; n <= 2; ++n) {
            auto s = tConsoleSnapshot::Create(&SnapshotList(), nullptr, n * 100, false, false, false, false);
            s->Name = "cue " + std::to_string(n);
            SnapshotList().Add(std::move(s));
        }
        // A setlist of the two cues in reverse order.
        tSetlistRec* act = SnapshotSetList().CreateItem(-1);
        act->Name = "act 1";
        act->snapshotIndexList->AppendEntry(1, SnapshotList().Items(1));
        act->snapshotIndexList->AppendEntry(0, SnapshotList().Items(0));
        // Input 1's processing as its preset.
        if (tChannel* in1 = c.FindChannelID(0x0100)) PresetsList().CreatePreset(*in1, "mx", false, false)->Name = "mx preset";
        LocatesList().CreateLocatePoint(90000, 10);
        FillOtherSections(c);
        sessiontest::FillSections();

        // Every other model's session carries the automation sections instead of the
        // transform.engine's lists: a file holds at most 38 sections.
        const bool automation = H.Type % 2 == 1;
        sessiontest::tSessionBuilder b;
        b.ConsoleType = H.Type;
        b.ConsoleRec = rec;
        Shared().NoAutomation = !automation;
        b.AddEverySection();
        Shared().NoAutomation = true;
        if (automation)
            std::erase_if(b.Sections, [](const sessiontest::tBuiltSection& S) { return S.ID >= 111 && S.ID <= 114; });
        const std::string file = b.Write(Folder + "/" + Name);
        // Every section of the catalogue that the session can hold is in the file.
        const std::set<int> written = SectionIDs(file);
        std::set<int> expected;
        for (const tSectionInfo& info : SectionCatalogue()) expected.insert(info.ID);
        for (int id : automation ? std::set<int>{111, 112, 113, 114} : kAutomationSections) expected.erase(id);
        if (!ConsoleMapGlobals().TheatreFlag) expected.erase(206);
        EXPECT_EQ(written, expected);
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }

    // One pair: the loaded session saved for the visit's destination, and loaded back.
    void Convert(TMainForm& f, const tVisit& V, const std::string& Target) {
        const tButton& d = kButtons[V.Button];
        const uint8_t sourceType = Session().ConsoleType;
        const tConsoleRec& sourceRec = ConsoleMapGlobals().ConsoleRec;
        const bool sourceTheatre = ConsoleMapGlobals().TheatreFlag;
        const bool sourceBroadcast = ConsoleMapGlobals().BroadcastFlag;
        SCOPED_TRACE("from " + SourceConsoleText(sourceType, sourceRec.ExtensionsUsed, sourceRec.BussingMode));
        const std::set<int> sourceSections = SectionIDs(Session().SessionFileName);
        const std::map<int, std::vector<uint8_t>> sourceBytes = SectionBytes(Session().SessionFileName);
        Click(*static_cast<tPXButton32*>(f.FindComponent(d.Name)));
        Click(V.At96 ? *f.SR96Button : *f.SR48Button);
        if (V.BusMode == 4) f.BusModeButtonChange(f.BusMode4Button);
        if (V.BusMode == 8) f.BusModeButtonChange(f.BusMode8Button);
        if (V.BusMode == 5) f.BusModeButtonChange(f.BusMode5Button);
        f.DefaultDeletionsButtonChange(f.DefaultDeletionsButton);
        TChannelGridForm* grid = MainUnit().ChannelGridForm;
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->CheckLegal()) << "the default deletions leave the grid illegal";
        ASSERT_TRUE(f.SaveSessionButton->Enabled());

        const std::map<std::string, tKept> kept = KeptChannels(*Console(), grid);
        const std::vector<std::string> triggers = MacroTriggers(*Console());
        const std::vector<std::string> snapshots = SnapshotNames();
        const std::map<std::string, float> snapshotEQ = SnapshotEQValues(kept);
        const std::vector<std::string> setlists = Setlists();
        const std::vector<std::string> presets = Presets();
        // Banks are rebuilt for other hardware, else kept with the deleted channels' strips cleared.
        const bool banksKept = d.Type == sourceType || SameHardware(sourceType, d.Type);
        const std::vector<std::string> banks = BankStrips(*Console(), grid);
        const std::vector<std::string> bankLayout = UserBankLayout();
        const std::map<std::string, int32_t> speakerRoutes = SpeakerRoutes();
        const std::vector<std::string> listNames = ListNames();
        const std::vector<std::string> players = Players(*Console(), grid);
        const bool hadPlayers = PlayersList() != nullptr;

        f.SaveSession(Target);
        ASSERT_TRUE(Messages.empty()) << Messages.front();

        // The header check of the destination's running model accepts the file.
        {
            TFileStream s(Target, fmOpenRead);
            uint8_t kind = fkDetect, type = 0;
            tFileHeader h;
            ASSERT_EQ(CheckSessionHeader(s, kind, type, h), 0);
            EXPECT_EQ(kind, fkSession);
        }
        f.LoadSession(Target);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        // ZX5cs sessions carry the ZX5 code.
        EXPECT_EQ(Session().ConsoleType, d.Type == 20 ? 19 : d.Type);
        // The file holds the bus mode of the conversion; the reader keeps 14's and 19's and
        // makes every other 96 kHz mode 8 on a ZX10 and 4 on the rest.
        const uint8_t saved = V.At96 ? (V.BusMode ? V.BusMode : Default96kHzBusMode(d.Type)) : 1;
        EXPECT_EQ(sessiontest::ReadBytes(Target)[135], saved);
        const uint8_t loadedType = Session().ConsoleType;
        const uint8_t loaded = saved < 4 || loadedType == 14 || loadedType == 19 ? saved : loadedType == 17 ? 8 : 4;
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.BussingMode, loaded);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.ExtensionsUsed, ExtensionBits(d.Extension));

        // The destination's limits hold for the session as loaded.
        EXPECT_TRUE(MainUnit().ChannelGridForm->CheckLegal());

        // Every kept channel with its width, values and routes; no other custom-named channel.
        const std::map<std::string, tKept> now = KeptChannels(*Console(), nullptr);
        for (const auto& [name, k] : kept) {
            SCOPED_TRACE(name);
            const auto it = now.find(name);
            if (it == now.end()) {
                ADD_FAILURE() << "lost";
                continue;
            }
            EXPECT_EQ(it->second.StereoMode, k.StereoMode);
            for (const auto& [key, value] : k.Values) {
                // A session made theatre carries its levels on the theatre faders; a theatre
                // session's own faders load at their floor.
                // Leaving theatre drops the theatre faders.
                std::string at = key;
                if (key == "22/0/33" && d.Extension != 2) continue;
                const bool theatreFader = k.ChannelType <= 7 || k.ChannelType == 16;
                if (key == "12/0/33" && d.Extension == 2 && theatreFader) {
                    if (sourceTheatre) continue;
                    at = "22/0/33";
                }
                // Made broadcast, the outputs' talk levels are the ones that keep the talkback
                // input's sends to them (as talk level less talk dim, to a few bits).
                const bool madeBroadcast = !sourceBroadcast && d.Extension == 3;
                if (key == "12/0/30" && madeBroadcast && (k.ChannelType == 6 || k.ChannelType == 7 || k.ChannelType == 16))
                    continue;
                const bool talkbackSend =
                    madeBroadcast && k.ChannelType == 12 && (key.starts_with("3/") || key.starts_with("6/"));
                // Leaving theatre, the faders take the theatre faders' levels.
                float expected = value;
                if (key == "12/0/33" && sourceTheatre && d.Extension != 2 && theatreFader) {
                    const auto t = k.Values.find("22/0/33");
                    if (t != k.Values.end()) expected = t->second;
                }
                const auto v = it->second.Values.find(at);
                if (v == it->second.Values.end()) {
                    ADD_FAILURE() << at << " lost";
                } else if (talkbackSend) {
                    EXPECT_NEAR(v->second, expected, 1e-4) << at;
                } else {
                    EXPECT_EQ(v->second, expected) << at;
                }
            }
            EXPECT_EQ(it->second.Routes, k.Routes);
            EXPECT_EQ(it->second.Preset, k.Preset);
            EXPECT_EQ(it->second.Slots, k.Slots);
            // Leaving theatre, the channels lose their players with the players.
            EXPECT_EQ(it->second.Player, d.Extension == 2 ? k.Player : "-");
        }
        EXPECT_EQ(now.size(), kept.size());
        EXPECT_EQ(MacroTriggers(*Console()), triggers);
        EXPECT_EQ(SnapshotNames(), snapshots);
        EXPECT_EQ(MisnamedSnapshotChannels(*Console()), std::vector<std::string>{});
        EXPECT_EQ(SnapshotEQValues(kept), snapshotEQ);
        EXPECT_EQ(Setlists(), setlists);
        EXPECT_EQ(Presets(), presets);
        if (banksKept) {
            EXPECT_EQ(BankStrips(*Console(), nullptr), banks);
            EXPECT_EQ(UserBankLayout(), bankLayout);
        }
        // Speaker sets keep their routes to the sockets the destination has; the others go.
        std::map<std::string, int32_t> routes;
        for (const auto& [key, route] : speakerRoutes)
            routes[key] = route != 0 && Console()->FindChannelID(uint16_t(uint32_t(route) >> 16)) ? route : 0;
        EXPECT_EQ(SpeakerRoutes(), routes);
        EXPECT_EQ(ListNames(), listNames);
        // A theatre destination keeps the players with their channels; only a theatre
        // session's players are read.
        if (d.Extension == 2) {
            EXPECT_EQ(Players(*Console(), nullptr), players);
        } else {
            EXPECT_EQ(PlayersList(), nullptr);
        }

        // Every bank strip names a channel of the console.
        if (const tChannelBanks* banks = ChannelBanks())
            for (const tChannelBankRec* bank : *banks)
                for (uint16_t id : bank->ChannelIDs)
                    if (id != 0) {
                        EXPECT_NE(Console()->FindChannelID(id), nullptr) << bank->Name.str() << " " << id;
                    }

        // The sections: those of the source, but the transform.engine's four only on the
        // branded-processing models.
        std::set<int> expected = sourceSections;
        if (!HasVantleProcessing(d.Type))
            for (int id : {111, 112, 113, 114}) expected.erase(id);
        // The converter saves without automation.
        for (int id : kAutomationSections) expected.erase(id);
        // The players' section goes with the session's players list, which leaving theatre
        // empties but keeps.
        if (hadPlayers) {
            expected.insert(206);
        } else {
            expected.erase(206);
        }
        EXPECT_EQ(SectionIDs(Target), expected) << int(sourceType);
        // The sections that no step of the conversion rewrites come out byte for byte: all but
        // the rack table, console, snapshots, session snapshot, layout, banks, surface bank
        // settings (layer names), console settings (sync sources), macros (triggers, colours)
        // and encoders (default assignment); and the presets, whose factory effect presets are
        // made anew on every load (their snapshots carry the time they were made), the user's
        // presets being compared by name above.
        const std::map<int, std::vector<uint8_t>> targetBytes = SectionBytes(Target);
        std::set<int> rewritten = {246, 201, 210, 211, 243, 212, 228, 227, 248, 253, 219};
        // Other hardware's local outputs: the speaker routes to sockets it lacks go.
        if (!banksKept) rewritten.insert(234);
        // Leaving theatre deletes every player.
        if (d.Extension != 2) {
            rewritten.insert(206);
            if (const auto t = targetBytes.find(206); t != targetBytes.end()) {
                ASSERT_GE(t->second.size(), 6u);
                EXPECT_EQ(t->second[2] | t->second[3] | t->second[4] | t->second[5], 0) << "players left";
            }
        }
        for (const auto& [id, bytes] : sourceBytes) {
            const auto t = targetBytes.find(id);
            if (!rewritten.contains(id) && t != targetBytes.end()) {
                EXPECT_TRUE(t->second == bytes) << "section " << id;
            }
        }
    }
};

TEST_F(ConversionMatrix, EveryModelToEveryDestinationButtonAtBothRates) {
    TMainForm& f = MakeForm();
    ASSERT_EQ(f.ConsoleButtons().size(), kButtonCount);
    const std::vector<tVisit> visits = Visits();
    const size_t heads = std::size(kHeads);
    for (size_t h = 0; h < heads; ++h) {
        const std::string source = WriteHead(kHeads[h], "head" + std::to_string(h) + ".ses");
        f.LoadSession(source);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        // The visits shared out evenly, two or three to a chain.
        for (size_t next = h * visits.size() / heads; next < (h + 1) * visits.size() / heads; ++next) {
            const tVisit& v = visits[next];
            SCOPED_TRACE("chain " + std::to_string(h) + ", pair " + std::to_string(next) + ": " +
                         kButtons[v.Button].Name + (v.At96 ? " 96k" : " 48k") + " bus mode " + std::to_string(v.BusMode));
            Convert(f, v, Folder + "/pair" + std::to_string(next) + ".ses");
            if (HasFatalFailure()) return;
        }
    }
}

} // namespace

}  // namespace zx::test_ConversionMatrixTest
