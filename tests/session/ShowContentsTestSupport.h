#pragma once
// What a show holds, read by name so that it can be compared across a change that renumbers
// or rebuilds the console (a conversion, a restructure), and a show of any model written by
// the test builder with content in every section it can hold.
#include <bit>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "expanded_forms/Players.h"
#include "external/ProtocolLists.h"
#include "external/SoftCommands.h"
#include "external/WavesLink.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/MonitorSources.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "io/UpMixPresets.h"
#include "macros/ChMacroData.h"
#include "macros/EncoderData.h"
#include "macros/MacroData.h"
#include "session/Filing.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/Presets.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/automation/Locates.h"
#include "tests/session/MadeSessionsSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/TestConsole.h"

namespace zx::showtest {

using namespace zx;

// The channels a change takes away (none when empty).
using tGoing = std::function<bool(const tChannel&)>;
inline bool Goes(const tGoing& Going, const tChannel* Ch) { return Going && Ch && Going(*Ch); }

inline uint8_t ExtensionBits(uint8_t Extension) {
    switch (Extension) {
        case 2: return extTheatre;
        case 3: return extBroadcast;
        case 4: return extModelExtension;
        default: return 0;
    }
}

// A show's model, extension (2 theatre, 3 broadcast, 4 the model extension) and rate.
struct tHead {
    uint8_t Type, Extension;
    bool At96;
};

// ---- What a session holds ----

inline std::string Title(const tChannel& Ch) { return Ch.DataRec.Title.str(); }

// The builder's channel names: custom, so that no renumbering touches them.
inline bool CustomName(const std::string& Name) { return Name.starts_with("mx"); }

// The channel a send controller sends to; null for other controllers.
inline const tChannel* SendTarget(const tConsole& C, const tController& K) {
    switch (K.ID.Module) {
        case mtAuxSend: return C.FindChannelID(uint16_t(0x0500 + K.ID.Band));
        case mtGroupSend: return C.FindChannelID(uint16_t(0x0600 + K.ID.Band));
        case mtMatrixSend: return C.FindChannelID(uint16_t(0x1000 + K.ID.Band));
        default: return nullptr;
    }
}

// A controller by what it is: module type, band (the named channel for the sends) and parameter.
inline std::string BandName(const tConsole& C, const tController& K) {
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
inline bool ProcessingValue(const tController& K) {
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

inline uint32_t Bits(float V) { return std::bit_cast<uint32_t>(V); }

// The channel a routing value names, by title; empty when it names none.
inline std::string RoutedTo(const tConsole& C, float V) {
    const uint32_t b = Bits(V);
    const uint8_t type = uint8_t(b >> 24);
    if (type == 0 || type > 19) return "";
    const tChannel* ch = C.FindChannelID(uint16_t(b >> 16));
    return ch ? Title(*ch) : "missing " + std::to_string(b >> 16);
}

struct tKept {
    uint16_t ID = 0;
    uint8_t ChannelType = 0;
    uint8_t StereoMode = 0;
    std::map<std::string, float> Values;   // "module/band/parameter"
    std::map<std::string, std::string> Routes;
    std::string Preset;   // the channel's preset by name
    // The encoders and channel macros in the channel's slots, and its current player, by name.
    std::string Slots;
    std::string Player;
};

inline std::string ItemName(const tItemRef& R) {
    if (const auto* e = dynamic_cast<const tEncoderRec*>(R.Item)) return e->Name.str();
    if (const auto* m = dynamic_cast<const tChMacroRec*>(R.Item)) return m->Name.str();
    if (const auto* p = dynamic_cast<const tPlayerRec*>(R.Item)) return p->Name.str();
    return R.Item ? "?" : R.Stored ? "unresolved" : "-";
}

// The channels with custom names, but those that go.
inline std::map<std::string, tKept> KeptChannels(const tConsole& C, const tGoing& Going = {}) {
    std::map<std::string, tKept> out;
    for (const tGroup* g : C)
        for (const tChannel* ch : *g) {
            if (!CustomName(Title(*ch)) || Goes(Going, ch)) continue;
            tKept& k = out[Title(*ch)];
            k.ID = ch->DataRec.ID;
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
                    if (target && Goes(Going, target)) continue;   // the send goes with it
                    if (ProcessingValue(*c)) k.Values[key] = c->OutputValue;
                    const bool route = (c->ID.Module == mtDynamics && (c->ID.Parameter == 20 || c->ID.Parameter == 22)) ||
                                       (c->ID.Module == mtInsert && (c->ID.Parameter == 0 || c->ID.Parameter == 254));
                    if (route) k.Routes[key] = RoutedTo(C, c->OutputValue);
                }
        }
    return out;
}

// Macro triggers by the titles of the channels they name.
inline std::vector<std::string> MacroTriggers(const tConsole& C) {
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
inline std::vector<std::string> SnapshotNames() {
    std::vector<std::string> out;
    for (const tConsoleSnapshot* s : SnapshotList()) out.push_back(s->Name.str());
    return out;
}

// Channel snapshots of custom-named channels whose ID names another channel (or none).
inline std::vector<std::string> MisnamedSnapshotChannels(const tConsole& C) {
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
inline std::map<std::string, float> SnapshotEQValues(const std::map<std::string, tKept>& Kept) {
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
inline std::vector<std::string> Setlists() {
    std::vector<std::string> out;
    for (const tSetlistRec* r : SnapshotSetList()) {
        std::string line = r->Name.str() + ":";
        for (const tSetlistEntryRec* e : *r->snapshotIndexList)
            line.append(" ").append(e->snapshotData ? e->snapshotData->Name.str() : "none");
        out.push_back(line);
    }
    return out;
}

// The presets by name and channel type.
inline std::vector<std::string> Presets() {
    std::vector<std::string> out;
    for (const tPreset* p : PresetsList()) out.push_back(p->Name.str() + " " + std::to_string(p->GetChannelType()));
    return out;
}

// The bank strips by the names of the custom-named channels they hold (others and those that
// go blank); banks without such a strip are left out.
inline std::vector<std::string> BankStrips(const tConsole& C, const tGoing& Going = {}) {
    std::vector<std::string> out;
    if (const tChannelBanks* banks = ChannelBanks())
        for (const tChannelBankRec* bank : *banks) {
            std::string line = bank->Name.str() + ":";
            bool any = false;
            for (uint16_t id : bank->ChannelIDs) {
                const tChannel* ch = id != 0 ? C.FindChannelID(id) : nullptr;
                const bool kept = ch && CustomName(Title(*ch)) && !Goes(Going, ch);
                line.append(" ").append(kept ? Title(*ch) : std::string("-"));
                any = any || kept;
            }
            if (any) out.push_back(line);
        }
    return out;
}

// The automation sections, which the converter never writes.
inline const std::set<int> kAutomationSections = {240, 204, 205, 214, 242, 241};

// A route word naming socket N of a socket group type.
inline int32_t SocketRoute(uint8_t GroupType, uint8_t N) { return int32_t(uint32_t(GroupType * 256 + N) << 16); }

// Every route of every speaker set, by set name, leg and kind.
inline std::map<std::string, int32_t> SpeakerRoutes() {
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
inline std::vector<std::string> ListNames() {
    std::vector<std::string> out;
    for (const tAudioSource* p : UpMixPresets()) out.push_back("up-mix " + p->Name.str());
    for (const tEncoderRec* e : EncodersList()) out.push_back("encoder " + e->Name.str());
    for (const tChMacroRec* m : ChMacrosList()) out.push_back("channel macro " + m->Name.str());
    for (const tSoftCommandRec* c : SoftCommandList()) out.push_back("soft command " + c->Name.str());
    return out;
}

// The players with the titles of their channels (those of channels that go left out), or
// "none" without a players list.
inline std::vector<std::string> Players(const tConsole& C, const tGoing& Going = {}) {
    const tPlayersList* list = PlayersList();
    if (!list) return {"none"};
    std::vector<std::string> out;
    for (const tPlayerRec* p : *list) {
        const tChannel* ch = C.FindChannelID(p->ChannelID);
        if (ch && Goes(Going, ch)) continue;
        out.push_back(p->Name.str() + " of " + (ch ? Title(*ch) : "missing") + " order " + std::to_string(p->Order) +
                      " sets " + std::to_string(p->PlayerSets));
    }
    out.push_back("set 1 " + list->PlayerSetName(1));
    return out;
}

// Where the bank layouts hold the user's banks (custom names), and the master flip.
inline std::vector<std::string> UserBankLayout() {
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
inline void FillOtherSections(tConsole& C) {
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

// Writes a show of the model built by the test builder: small (the fewest channels of each
// kind, no rack sockets) and holding content in every section it can: custom channel names,
// changed processing values, a key route, a macro trigger, two snapshots and a setlist, a
// channel preset, a locate and the content of FillOtherSections. Every other model's show
// carries the automation sections instead of the transform.engine's lists (a file holds at
// most 38 sections). Leaves the running session empty with no console type.
inline std::string WriteShow(const tHead& H, const std::string& Path) {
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
    const std::string key = "show " + std::to_string(H.Type) + " " + std::to_string(H.Extension) + " " +
                            std::to_string(H.At96);
    sessiontest::tMadeSession made(key, Path, true);
    if (made.Copied()) {
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        // The plug-in rack setting the building switches on, so that a save keeps its section
        // as it would after a show built here.
        WavesLink().WavesEnabled = true;
        return Path;
    }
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
    const std::string file = b.Write(Path);
    made.Keep();
    ResetSession();
    ResetSnapshotGlobals();
    Session().ConsoleType = 0;
    return file;
}

} // namespace zx::showtest
