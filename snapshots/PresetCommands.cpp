/*
 * Carries out the preset commands: recalling, creating, updating, renaming, deleting, locking and
 * defaulting presets, and setting the recall scope. RegisterPresetCommands binds the handlers to
 * two sections of the command list, the console's own 438 and the bridge's 208. A typical handler
 * looks up the preset and channel, logs a refusal if one is missing, makes the change, announces
 * which views to refresh, forwards the command under 438 and tells the bridge. Bridge commands
 * that name a channel by path are first resolved by ParseBridgePath and then run through the same
 * handlers as local commands. The recall scope in PresetsGlobals is shared by both routes.
 */
#include "snapshots/PresetCommands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "snapshots/BridgeCalls.h"
#include "snapshots/Presets.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

// Held in one struct so that the unit reset can restore everything by assigning a fresh value.
struct tPresetCommandsState {
    // Picks the module set that a bridge recall uses on input, aux, group and matrix output
    // channels. A value outside 0 to 2 leaves the recall scope as it stands.
    uint8_t BridgeRecallScopeMode = 0;
};

// A function-local static is built on first use, so it is ready even if another static initialiser
// asks for it early.
tPresetCommandsState& State() {
    static tPresetCommandsState s;
    return s;
}

// Only the side effect of the initialiser matters: it registers the reset at program start. The
// variable itself is not read, hence maybe_unused.
[[maybe_unused]] const bool PresetCommandsResetRegistered = RegisterUnitReset("PresetCommands", [] {
    State() = tPresetCommandsState{};
});

// Returns void so that a void handler can log and leave in one return statement.
void PresetCommandsRefused(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value, const char* Why) {
    WriteLogLine(FormatText("Preset command %u/%u refused (index %d, value %d): %s", Section, SubID, Index, Value, Why),
                 "PresetCommands");
}

// For changes that need no preset details; RenamePresetCommand builds its own notice because that
// one carries the preset and both group names.
void Show(tPresetViewChange::tView View, uint16_t ChannelID = 0) {
    tPresetViewChange c;
    c.View = View;
    c.ChannelID = ChannelID;
    PresetViewChanges().Announce(c);
}

// Only the low word names the channel, since callers pack other data in the high word: 0x00020105
// looks up channel 0x0105. Null without a console or a matching channel.
tChannel* PresetCommandsChannelOf(int32_t ChannelValue) {
    tConsole* c = Console();
    return c ? c->FindChannelID(static_cast<uint16_t>(ChannelValue & 0xFFFF)) : nullptr;
}

// The high byte of a channel ID is its type and the low byte tells channels of that type apart:
// 0x0105 gives type 1.
uint8_t TypeOf(uint16_t ChannelID) { return static_cast<uint8_t>(ChannelID >> 8); }

bool EffectsPreset(const tPreset& P) { return P.FXResource != 0; }

// The rest of a 438 command's path: modified, networked consoles, remote-control interface.
void ForwardNumber(uint16_t SubID, int32_t Index, int32_t Value, bool Local, bool Modifies = true) {
    // DefaultPresetCommand passes Modifies as false, so forwarding a default does not mark the
    // session modified.
    if (Modifies) SetSessionModified(true);
    // Only a command marked Local is broadcast to the networked consoles; the remote-control
    // interface is told in either case.
    if (Local) LinkCalls().NetBroadcastCommand(PresetCommandSection, SubID, Index, Value);
    LinkCalls().SendRemoteCommand(PresetCommandSection, SubID, Value, Index);
}

// The text counterpart of ForwardNumber. It has no Modifies switch, so each use marks the session
// modified.
void ForwardText(uint16_t SubID, int32_t Index, const std::string& Text, bool Local) {
    SetSessionModified(true);
    if (Local) LinkCalls().NetBroadcastCommandText(PresetCommandSection, SubID, Index, Text);
    LinkCalls().SendRemoteStringCommand(PresetCommandSection, SubID, Index, Text);
}

// Appends Text, a NUL and NULs up to a multiple of 4 bytes.
void AppendPadded(std::string& Block, const std::string& Text) {
    // The NUL goes in before the padding, so a text that already fills four bytes grows by four
    // more: "abc" takes 4 bytes, "abcd" takes 8. Padding counts the whole block, so the block must
    // start at a multiple of 4 for the text to be aligned.
    Block += Text;
    Block += '\0';
    while (Block.size() % 4 != 0) Block += '\0';
}

void AppendBigEndian(std::string& Block, int32_t v) {
    // Working on the unsigned value keeps the shifts free of sign bits. 258 is written as 00 00 01
    // 02, and -1 as four FF bytes.
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8) Block += static_cast<char>((u >> shift) & 0xFF);
}

// Borrows the string's storage, so the view is valid only while the string lives unchanged.
std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// ---- 438 ----

void RecallPresetCommand(uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    // Index is the preset's position in the list and Value holds the channel in its low word.
    tPreset* P = PresetsList().Preset(Index);
    tChannel* ch = PresetCommandsChannelOf(Value);
    if (!P || !ch) return PresetCommandsRefused(PresetCommandSection, SubID, Index, Value, "no such preset or channel");
    // The high word of Value is handed to Recall as its last argument. Bridge recalls send a bare
    // channel ID, so they pass 0 here.
    P->Recall(*ch, true, true, true, static_cast<uint16_t>(static_cast<uint32_t>(Value) >> 16));
    // A channel remembers the preset it was recalled from, but a mix preset leaves that reference
    // alone. Assigning an empty tItemRef first clears whatever else the old reference held.
    if (!P->MixPreset) {
        ch->DataRec.Preset = tItemRef{};
        ch->DataRec.Preset.Item = P;
    }
    if (ch->ChannelGroup() == ctMatrixInputs) Show(tPresetViewChange::MatrixInputsForm);
    Show(tPresetViewChange::ChannelSelectForm);
    ForwardNumber(SubID, Index, Value, Local);
    // The bridge value is rebuilt from the channel word alone, dropping the high word used by
    // Recall, with MixPresetValue added so that PresetBridgePath chooses the aux mix path.
    NotifyPresetCommand(pcRecallPreset, Index, (Value & 0xFFFF) + (P->MixPreset ? MixPresetValue : 0), "");
}

// Index does not name a preset here: its low word is the channel and its high word the mode, so
// 0x00010105 means mode 1 on channel 0x0105. The command's position parameter is used this way
// because the text parameter is taken by the group name.
void NewPresetCommand(uint16_t SubID, int32_t Index, const std::string& GroupName, bool Local) {
    tChannel* ch = PresetCommandsChannelOf(Index);
    const int32_t mode = static_cast<int32_t>(static_cast<uint32_t>(Index) >> 16);
    if (!ch || mode > npMix) return PresetCommandsRefused(PresetCommandSection, SubID, Index, 0, "no such channel or mode");
    const uint8_t type = ch->ChannelGroup();
    // A mix preset can only be made from an aux output; the check stands before CreatePreset so
    // that a refusal leaves the list untouched.
    if (mode == npMix && type != ctAuxOutputs) return PresetCommandsRefused(PresetCommandSection, SubID, Index, 0, "a mix needs an aux");
    tPresetsList& list = PresetsList();
    // Group names are cut to 31 characters here, while the full text is forwarded; a receiver
    // running this handler makes the same cut.
    tPreset* P = list.CreatePreset(*ch, GroupName.substr(0, 31), mode == npSingleChannel, mode == npMix);
    if (type == ctFX || type == ctCargoRack) {
        // The preset names its effect or rack by the channel's own address.
        if (P->Count() > 0) {
            // An empty preset has no first snapshot, hence the count test above.
            tChannelSnapshot& cs = *P->First();
            tControlID id;
            id.Module = type == ctFX ? mtEffect : mtCargoRack;
            id.SetIDhi(ch->DataRec.ID);
            cs.SetControllerValue(id, 0, false, false, false);
            cs.ChannelTitle = ch->DataRec.Title;
        }
        if (type == ctFX) Show(tPresetViewChange::EffectsPresetForms);
        else {
            // A ganged rack with an even ID is paired with the next ID, so that partner is made to
            // refer to the new preset too: rack 4 takes rack 5 with it, but rack 5 takes none.
            if ((ch->DataRec.ID & 1) == 0 && ch->DataRec.GangMember != 0)
                if (tChannel* next = PresetCommandsChannelOf(ch->DataRec.ID + 1)) {
                    next->DataRec.Preset = tItemRef{};
                    next->DataRec.Preset.Item = P;
                }
            Show(tPresetViewChange::PresetForms);
        }
    } else if (type == ctMatrixInputs) {
        Show(tPresetViewChange::MatrixInputsForm);
        Show(tPresetViewChange::PresetForms);
    } else {
        Show(tPresetViewChange::PresetForms);
    }
    Show(tPresetViewChange::ChannelSelectForm);
    ForwardText(SubID, Index, GroupName, Local);
    // Index goes in as the notice's Value, because NotifyPresetCommand reads the channel and the
    // mix flag from there.
    NotifyPresetCommand(SubID, 0, Index, GroupName);
    // A second notice gives the bridge the new preset's position and name. It relies on the new
    // preset being the last in the list.
    NotifyPresetCommand(pcRenamePreset, list.Count() - 1, 0, P->Name.str());
}

// Counts the channel itself: position 5 in a group of 8 leaves 3. A channel without a group, or
// not found in it, counts as 1.
int32_t ChannelsToGroupEnd(tChannel& ch) {
    tGroup* g = ch.Group();
    const int32_t at = g ? g->IndexOf(&ch) : -1;
    return at < 0 ? 1 : g->Count() - at;
}

void UpdatePresetCommand(uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tPreset* P = PresetsList().Preset(Index);
    tChannel* ch = PresetCommandsChannelOf(Value);
    if (!P || !ch) return PresetCommandsRefused(PresetCommandSection, SubID, Index, Value, "no such preset or channel");
    // Any lock state other than plUnlocked blocks the update, so a protected preset is refused as
    // well as a locked one.
    if (P->LockFlag != plUnlocked) return PresetCommandsRefused(PresetCommandSection, SubID, Index, Value, "locked");
    // The high word holds the number of channels less one, so a bare channel ID updates one
    // channel and a high word of 3 updates four.
    int32_t n = static_cast<int32_t>(static_cast<uint32_t>(Value) >> 16) + 1;
    // A channel preset may not run past the end of its group. With 3 channels left, a request for
    // 4 is cut to 3. A mix preset's count is not limited by the group.
    if (!P->MixPreset && n > 1) n = std::clamp(n, 1, ChannelsToGroupEnd(*ch));
    // A high word of 0xFFFF gives 65536, which would become 0 in 16 bits; the limit of 0xFFFF
    // prevents that.
    P->UpdateFrom(*ch, static_cast<uint16_t>(std::min(n, 0xFFFF)), false);
    if (!P->MixPreset) {
        ch->DataRec.Preset = tItemRef{};
        ch->DataRec.Preset.Item = P;
    }
    Show(tPresetViewChange::ChannelSelectForm);
    ForwardNumber(SubID, Index, Value, Local);
    NotifyPresetCommand(pcUpdatePreset, Index, ch->DataRec.ID + (P->MixPreset ? MixPresetValue : 0), "");
}

// One handler serves notes, name and group renames, told apart by SubID; whatever is neither notes
// nor name is taken as a group rename. Section is used only for the refusal log, as the bridge
// registers this handler too.
void RenamePresetCommand(uint16_t Section, uint16_t SubID, int32_t Index, const std::string& Text, bool Local) {
    tPresetsList& list = PresetsList();
    tPreset* P = list.Preset(Index);
    if (!P) return PresetCommandsRefused(Section, SubID, Index, 0, "no such preset");
    // A mix preset counts as an aux output whatever its snapshots say. An empty channel preset has
    // no type to read and gets 0.
    const uint8_t t = P->MixPreset ? ctAuxOutputs : (P->Count() > 0 ? TypeOf(P->First()->ChannelID) : 0);
    // A copy, not a reference: the group loop below changes P's own group name part way through,
    // and the later presets must still be compared with the old one.
    const std::string oldGroup = P->GroupName.str();
    if (SubID == pcEditPresetNotes) {
        P->Notes = Text;
    } else if (SubID == pcRenamePreset) {
        P->Name = Text;
        if (EffectsPreset(*P)) {
            // The snapshot's title is kept equal to the preset's name, and each effects channel
            // now using the preset is renamed with it.
            if (P->Count() > 0) P->First()->ChannelTitle = P->Name;
            if (tConsole* c = Console())
                if (tGroup* fx = c->FindGroup(ctFX))
                    for (tChannel* ch : *fx)
                        if (ch->DataRec.Preset.Item == P) SetChannelName(*ch, P->Name.str());
        } else if (t == ctCargoRack && P->Count() > 0) {
            P->First()->ChannelTitle = P->Name;
        }
    } else {
        // A group exists only as a name shared by its presets, so renaming it means changing each
        // member. Presets of another channel type may use the same group name and keep it.
        for (tPreset* other : list)
            if (other->GroupName.str() == oldGroup && other->ApplicableChannelType(t, P->MixPreset))
                other->GroupName = Text;
    }
    tPresetViewChange v;
    v.View = EffectsPreset(*P) ? tPresetViewChange::EffectsPresetForms : tPresetViewChange::PresetForms;
    v.Preset = P;
    // After a name or notes edit, the old and new group names in the notice are equal.
    v.OldGroupName = oldGroup;
    v.NewGroupName = P->GroupName.str();
    PresetViewChanges().Announce(v);
    if (t == ctMatrixInputs) Show(tPresetViewChange::MatrixInputsForm);
    Show(tPresetViewChange::ChannelSelectForm);
    // The bridge's own renames come back to the console as 438 commands on the network.
    ForwardText(SubID, Index, Text, Local);
    // Edited notes are not reported to the bridge.
    if (SubID != pcEditPresetNotes) NotifyPresetCommand(SubID, Index, 0, Text);
}

void DeletePresetCommand(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tPresetsList& list = PresetsList();
    tPreset* P = list.Preset(Index);
    if (!P) return PresetCommandsRefused(Section, SubID, Index, Value, "no such preset");
    // The effects flag and the type are read before FreeItem, because P is not to be used after
    // it, and both are needed to choose the views.
    const bool fx = EffectsPreset(*P);
    const uint8_t type = P->Count() > 0 ? TypeOf(P->First()->ChannelID) : 0;
    // Must come before FreeItem, while the pointer still refers to a preset in the list.
    ForgetPreset(P);
    list.FreeItem(P);
    Show(fx ? tPresetViewChange::EffectsPresetForms : tPresetViewChange::PresetForms);
    if (type == ctMatrixInputs) Show(tPresetViewChange::MatrixInputsForm);
    Show(tPresetViewChange::ChannelSelectForm);
    // ForwardNumber sends under 438 even when the deletion came in through the bridge's section,
    // so other consoles see an ordinary delete. Later presets may have moved, so Index is the
    // position before the deletion.
    ForwardNumber(pcDeletePreset, Index, Value, Local);
    NotifyPresetCommand(pcDeletePreset, Index, 0, "");
}

void LockPresetCommand(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tPreset* P = PresetsList().Preset(Index);
    // The range test also makes the narrowing to a byte below lossless.
    if (!P || Value < plUnlocked || Value > plLocked)
        return PresetCommandsRefused(Section, SubID, Index, Value, "no such preset or lock");
    // A factory preset keeps its protection.
    if (P->LockFlag == plProtected) return PresetCommandsRefused(Section, SubID, Index, Value, "protected");
    P->LockFlag = static_cast<uint8_t>(Value);
    Show(EffectsPreset(*P) ? tPresetViewChange::EffectsPresetForms : tPresetViewChange::PresetForms);
    ForwardNumber(pcLockPreset, Index, Value, Local);
    NotifyPresetCommand(pcLockPreset, Index, Value, "");
}

// The scope is replaced whole, one bit for each of 256 modules. Unlike the handlers above, this
// one neither marks the session modified nor notifies the bridge.
void PresetRecallScopeCommand(const std::string& Bytes, bool Local) {
    if (Bytes.size() != PresetScopeBytes)
        return PresetCommandsRefused(PresetCommandSection, pcPresetRecallScope, 0, static_cast<int32_t>(Bytes.size()),
                       "a scope is 32 bytes");
    PresetsGlobals().PresetRecallScope = PresetScopeFromBytes(Bytes);
    // The remote-control interface gets the set itself.
    LinkCalls().SendRemoteStringCommand(PresetCommandSection, pcPresetRecallScope, 0, Bytes);
    if (Local) LinkCalls().NetBroadcastCommandData(PresetCommandSection, pcPresetRecallScope, 0, AsBytes(Bytes));
}

// Value is the channel in both forms. Index 0 defaults that channel; any other Index describes an
// aux mix.
void DefaultPresetCommand(uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tChannel* ch = PresetCommandsChannelOf(Value);
    if (!ch) return PresetCommandsRefused(PresetCommandSection, SubID, Index, Value, "no such channel");
    std::bitset<256> all;
    all.set();
    if (Index != 0) {
        // An aux mix: the send of the aux on every channel of a group.
        const uint8_t module = static_cast<uint8_t>(Index & 0xFF);
        // Index packs the module type in its low byte and the channel group in bits 16 to 23:
        // 0x00010005 is module 5 across group 1. The low byte of Value, the aux's own number, then
        // picks the module on each member, and members without it are passed over.
        const uint8_t group = static_cast<uint8_t>((Index >> 16) & 0xFF);
        tConsole* c = Console();
        if (tGroup* g = c ? c->FindGroup(group) : nullptr)
            for (tChannel* member : *g)
                if (tModule* m = member->FindModule(module, static_cast<uint8_t>(Value & 0xFF))) m->FireDefaults(all);
    } else {
        // Only modules in the current recall scope are defaulted, so the result depends on the
        // last scope command.
        const std::bitset<256>& scope = PresetsGlobals().PresetRecallScope;
        DefaultChannelPreset(*ch, scope);
        if (ch->ChannelGroup() == ctCargoRack && (ch->DataRec.ID & 1) == 0 && ch->DataRec.GangMember != 0)
            if (tChannel* next = PresetCommandsChannelOf(ch->DataRec.ID + 1)) {
                // The paired rack gets defaults for the modules in scope too, except for the four
                // parameters cleared from the set here, which keep their values.
                std::bitset<256> rack = all;
                for (size_t p : {0, 63, 220, 240}) rack.reset(p);
                for (tModule* m : *next)
                    if (scope.test(m->ID.Module)) m->FireDefaults(rack);
                // The partner's settings no longer come from a preset, so its reference is
                // cleared.
                next->DataRec.Preset = tItemRef{};
            }
    }
    Show(tPresetViewChange::PresetForms, ch->DataRec.ID);
    Show(tPresetViewChange::ChannelSelectForm);
    ForwardNumber(SubID, Index, Value, Local, false);
}

// ---- 208: the bridge ----

// The channel named by a bridge path "/type_word/number"; false when it names none.
struct tBridgeTarget {
    // Null until ParseBridgePath succeeds; a failed parse may still have filled in the other two
    // fields.
    tChannel* Channel = nullptr;
    uint8_t Type = 0;
    bool Mix = false;
};

// Path is taken by value because it is trimmed in place. "/Aux_Mix/3" gives an aux output, Mix set
// and channel number 3; the leading slash may be left out and letter case does not matter.
bool ParseBridgePath(std::string Path, tBridgeTarget& T) {
    if (!Path.empty() && Path[0] == '/') Path.erase(0, 1);
    const size_t slash = Path.find('/');
    if (slash == std::string::npos) return false;
    std::string word = Path.substr(0, slash);
    const std::string number = Path.substr(slash + 1);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the first underscore becomes a space, so a display name of two words can be matched.
    if (const size_t u = word.find('_'); u != std::string::npos) word[u] = ' ';
    if (word == "aux mix") {
        T.Mix = true;
        T.Type = ctAuxOutputs;
    } else {
        for (uint8_t t = 1; t <= 23 && T.Type == 0; ++t) {
            std::string name = ChannelTypeConsts(t).DisplayName;
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == word) T.Type = t;
        }
        // Only these six types can be addressed by the bridge. An unmatched word leaves Type at 0
        // and is refused here as well.
        if (T.Type != 1 && T.Type != ctAuxOutputs && T.Type != ctGroupOutputs && T.Type != ctMatrixInputs &&
            T.Type != ctMatrixOutputs && T.Type != ctGraphicEQs)
            return false;
    }
    int32_t n = 0;
    const char* end = number.data() + number.size();
    const auto r = std::from_chars(number.data(), end, n);
    // The whole remainder must be a decimal number that fits a channel number: an empty text,
    // "3x", "-1" and "70000" are all refused.
    if (number.empty() || r.ec != std::errc{} || r.ptr != end || n < 0 || n > 0xFFFF) return false;
    tConsole* c = Console();
    // Looks up by type and number, unlike PresetCommandsChannelOf, which takes a complete channel
    // ID.
    T.Channel = c ? c->FindChannel(T.Type, static_cast<uint16_t>(n)) : nullptr;
    return T.Channel != nullptr;
}

// A byte cannot exceed 255, so each member has a place in the 256 bits and set cannot throw.
std::bitset<256> ScopeOf(std::initializer_list<uint8_t> Members) {
    std::bitset<256> s;
    for (uint8_t m : Members) s.set(m);
    return s;
}

// Handles the bridge commands that name a channel by path. Their effects are passed on as local
// commands, so the networked consoles follow.
void BridgePresetCommand(uint16_t SubID, int32_t Index, const std::string& Text) {
    const std::string text = Text.substr(0, 255);
    std::string group, path = text;
    if (SubID == pcNewPreset) {
        // The group name, one or more NULs, the path.
        const size_t nul = text.find('\0');
        group = text.substr(0, nul);
        const size_t start = nul == std::string::npos ? std::string::npos : text.find_first_not_of('\0', nul);
        path = start == std::string::npos ? std::string() : text.substr(start);
    }
    tBridgeTarget T;
    if (!ParseBridgePath(path, T)) return PresetCommandsRefused(PresetBridgeSection, SubID, Index, 0, "no channel by that path");
    const uint16_t id = T.Channel->DataRec.ID;
    tPreset* P = PresetsList().Preset(Index);
    // Recall and update need an existing preset that suits the channel. A new preset ignores this
    // result, since Index names none yet.
    const bool applicable = P && P->ApplicableChannelType(T.Type, T.Mix);
    switch (SubID) {
    case pcRecallPreset: {
        std::bitset<256>& scope = PresetsGlobals().PresetRecallScope;
        // A mix recall touches only the aux sends, whatever the scope mode says.
        if (T.Mix) scope = ScopeOf({mtAuxSend});
        else if (T.Type == 1 || T.Type == ctAuxOutputs || T.Type == ctGroupOutputs || T.Type == ctMatrixOutputs) {
            switch (State().BridgeRecallScopeMode) {
            case 0: scope = ScopeOf({1, 2, 3, 4, 5, 7, 9, 11, 12, 13}); break;
            case 1: scope = ScopeOf({4, 7}); break;
            case 2: scope = ScopeOf({5}); break;
            default: break;
            }
        } else if (T.Type == ctMatrixInputs) scope = ScopeOf({1, 6});
        else if (T.Type == ctGraphicEQs) scope = ScopeOf({15});
        if (!applicable) return PresetCommandsRefused(PresetBridgeSection, SubID, Index, id, "no preset for that channel");
        // The scope goes out before the recall, so that a networked console applies the recall
        // with the same scope as this one.
        PresetRecallScopeCommand(PresetScopeToBytes(scope), true);
        CommandList().Execute(PresetCommandSection, pcRecallPreset, Index, id, true);
        break;
    }
    case pcNewPreset:
        // NewPresetCommand reads the mode from the high word, so adding MixPresetValue is what
        // asks for a mix.
        NewPresetCommand(pcNewPreset, id + (T.Mix ? MixPresetValue : 0), group, true);
        break;
    case pcUpdatePreset:
        if (!applicable) return PresetCommandsRefused(PresetBridgeSection, SubID, Index, id, "no preset for that channel");
        // The bare ID has a zero high word, which UpdatePresetCommand takes as a single channel.
        UpdatePresetCommand(pcUpdatePreset, Index, id, true);
        break;
    default: break;
    }
}

// Sends one preset's details to the bridge. False when the preset is missing, the bridge is not
// loaded or the type has no display name to send.
bool PresetInfoReply(int32_t Index) {
    const tPreset* P = PresetsList().Preset(Index);
    if (!P || !BridgeCalls().BridgeLoaded()) return false;
    std::string word;
    if (P->MixPreset) word = "Aux_Mix";
    else {
        const uint8_t t = P->GetChannelType();
        if (t < 1 || t > ChannelTypeCount) return false;
        word = ChannelTypeConsts(t).DisplayName;
    }
    std::string block;
    // The order must match the type string "iiisss": three big-endian integers, 12 bytes in all,
    // then three padded strings, which therefore start aligned.
    for (int32_t v : {Index, static_cast<int32_t>(P->ChannelCount), static_cast<int32_t>(P->LockFlag)})
        AppendBigEndian(block, v);
    for (const std::string& s : {word, P->GroupName.str(), P->Name.str()}) AppendPadded(block, s);
    BridgeCalls().WriteConsoleOSCCommand(BridgeControlRecord(PresetBridgeSection, pbName), PresetBridgeSection, 0,
                                         "iiisss", AsBytes(block));
    return true;
}

} // namespace

tListenerList<const tPresetViewChange&>& PresetViewChanges() { return SnapshotNotices().PresetViewChanges; }

uint8_t& BridgeRecallScopeMode() { return State().BridgeRecallScopeMode; }

// Module i is bit i % 8 of byte i / 8, lowest bit first: module 13 sets 0x20 in byte 1.
// PresetScopeFromBytes must use the same layout.
std::string PresetScopeToBytes(const std::bitset<256>& Scope) {
    std::string b(PresetScopeBytes, '\0');
    for (size_t i = 0; i < 256; ++i)
        if (Scope.test(i)) b[i / 8] = static_cast<char>(static_cast<uint8_t>(b[i / 8]) | (1u << (i % 8)));
    return b;
}

std::bitset<256> PresetScopeFromBytes(const std::string& Bytes) {
    std::bitset<256> s;
    // Bytes beyond the end of a short text count as zero and those past the 32nd are ignored;
    // PresetRecallScopeCommand checks the exact length itself.
    for (size_t i = 0; i < 256 && i / 8 < Bytes.size(); ++i)
        if (static_cast<uint8_t>(Bytes[i / 8]) & (1u << (i % 8))) s.set(i);
    return s;
}

// An empty result means the channel is unknown or its type has no name; NotifyPresetCommand then
// sends nothing.
std::string PresetBridgePath(int32_t PresetChannelValue) {
    const tChannel* ch = PresetCommandsChannelOf(PresetChannelValue);
    if (!ch) return {};
    const uint8_t type = TypeOf(ch->DataRec.ID);
    std::string prefix;
    if (PresetChannelValue & MixPresetValue) prefix = "/Aux_Mix/";
    else if (type >= 1 && type <= ChannelTypeCount) prefix = "/" + std::string(ChannelTypeConsts(type).DisplayName) + "/";
    else return {};
    // The closing NUL is part of the result. It is added as a one-character string because a "\0"
    // literal would append nothing.
    return prefix + std::to_string(ch->DataRec.nLogicalChannel) + std::string(1, '\0');
}

// What Value means depends on SubID: for recall, update and new it is a channel with an optional
// mix flag, sent as a path; otherwise it is passed on as a plain number.
void NotifyPresetCommand(uint16_t SubID, int32_t Index, int32_t Value, const std::string& Text) {
    tBridgeCalls& bridge = BridgeCalls();
    if (!bridge.BridgeLoaded() || !bridge.BridgeEnabled()) return;
    const tControlID record = BridgeControlRecord(PresetBridgeSection, SubID);
    if (SubID == pcRecallPreset || SubID == pcUpdatePreset || SubID == pcRecallCargoRackPreset) {
        const std::string path = PresetBridgePath(Value);
        if (!path.empty()) bridge.WriteCommandFromConsole(record, PresetBridgeSection, Index, 0, path);
    } else if (SubID == pcNewPreset) {
        const std::string path = PresetBridgePath(Value);
        if (path.empty()) return;
        std::string block;
        // Two padded strings, group then path: "Vocals" takes 8 bytes and "/Aux_Mix/3" with its
        // NUL takes 11, padded to 12, so the block is 20 bytes.
        AppendPadded(block, Text);
        block += path;   // its NUL is the string's end
        while (block.size() % 4 != 0) block += '\0';
        bridge.WriteConsoleOSCCommand(record, PresetBridgeSection, 0, "ss", AsBytes(block));
    } else {
        bridge.WriteCommandFromConsole(record, PresetBridgeSection, Index, Value, Text);
    }
}

// The list is ensured before it is fetched. The adapters below capture their function or section
// by value, so the stored handlers stay valid after this function returns.
void RegisterPresetCommands() {
    EnsureCommandList();
    tCommandList& L = CommandList();
    const uint16_t S = PresetCommandSection;
    const auto number = [](void (*Proc)(uint16_t, int32_t, int32_t, bool)) {
        return [Proc](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
            Proc(SubID, Index, Value, Local);
        };
    };
    // Binds the section so that one rename handler can serve both 438 and the bridge; the delete
    // and lock adapters do the same.
    const auto renamer = [](uint16_t Section) {
        return [Section](tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool Local) {
            RenamePresetCommand(Section, SubID, Index, Text, Local);
        };
    };
    const auto deleter = [](uint16_t Section) {
        return [Section](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
            DeletePresetCommand(Section, SubID, Index, Value, Local);
        };
    };
    const auto locker = [](uint16_t Section) {
        return [Section](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
            LockPresetCommand(Section, SubID, Index, Value, Local);
        };
    };
    const auto creator = [](tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool Local) {
        NewPresetCommand(SubID, Index, Text, Local);
    };
    L.CreateItem(S, pcRecallPreset, "Recall Preset", 0, number(&RecallPresetCommand), 0, 0);
    L.CreateTextItem(S, pcNewPreset, "New Preset", 0, creator);
    // Creates a preset just as New Preset does; only the number forwarded and reported to the
    // bridge differs.
    L.CreateTextItem(S, pcNewPresetGroup, "New Preset Group", 0, creator);
    L.CreateItem(S, pcUpdatePreset, "Update Preset", 0, number(&UpdatePresetCommand), 0, 0);
    L.CreateTextItem(S, pcEditPresetNotes, "Edit Preset Notes", 0, renamer(S));
    L.CreateTextItem(S, pcRenamePreset, "Rename Preset", 0, renamer(S));
    L.CreateTextItem(S, pcRenamePresetGroup, "Rename Preset Group", 0, renamer(S));
    L.CreateItem(S, pcDefaultPreset, "Default Preset", 0, number(&DefaultPresetCommand), 0, 0);
    L.CreateItem(S, pcDeletePreset, "Delete Preset", 0, deleter(S), 0, 0);
    L.CreateItem(S, pcLockPreset, "Lock Preset", 0, locker(S), 0, 0);
    L.CreateTextItem(S, pcPresetRecallScope, "Preset Recall Scope", 0,
                     [](tCommandList*, uint16_t, int32_t, const std::string& Bytes, bool Local) {
                         PresetRecallScopeCommand(Bytes, Local);
                     });

    const uint16_t B = PresetBridgeSection;
    L.CreateHiddenItem(B, pbRecallScope, "Recall Scope", B,
                       [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool) {
                           // The mode is kept on this console and not forwarded. It takes effect
                           // at the next bridge recall, which sends out the resulting scope.
                           if (Value < 0 || Value > 2) return PresetCommandsRefused(PresetBridgeSection, SubID, Index, Value, "mode");
                           State().BridgeRecallScopeMode = static_cast<uint8_t>(Value);
                       },
                       0, 2);
    // The Local flag is dropped here, as BridgePresetCommand passes true itself; the rename,
    // delete and lock items below hand on the flag they were given.
    const auto bridged = [](tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool) {
        BridgePresetCommand(SubID, Index, Text);
    };
    L.CreateHiddenTextItem(B, pcRecallPreset, "Recall Preset", B, bridged);
    L.CreateHiddenTextItem(B, pcNewPreset, "New Preset", B, bridged);
    L.CreateHiddenTextItem(B, pcUpdatePreset, "Update Preset", B, bridged);
    L.CreateHiddenTextItem(B, pcRenamePreset, "Rename Preset", B, renamer(B));
    L.CreateHiddenTextItem(B, pcRenamePresetGroup, "Rename Preset Group", B, renamer(B));
    L.CreateHiddenItem(B, pcDeletePreset, "Delete Preset", B, deleter(B), 0, 0);
    L.CreateHiddenItem(B, pcLockPreset, "Lock Preset", B, locker(B), 0, 1);
    // Answers both the query and the plain "count" with the present number of presets, whatever
    // values came in.
    const auto count = [](tCommandList*, uint16_t, int32_t, int32_t, bool) {
        NotifyPresetCommand(pbCount, 0, PresetsList().Count(), "");
    };
    L.CreateHiddenItem(B, pbCountQuery, "count/?", B, count, 0, 0);
    L.CreateHiddenItem(B, pbCount, "count", B, count, 0, 0);
    L.CreateHiddenItem(B, pbNamesQuery, "names/?", B,
                       [](tCommandList*, uint16_t, int32_t, int32_t, bool) {
                           if (!BridgeCalls().BridgeLoaded()) return;
                           // Sends one message per preset. A preset that cannot be described is
                           // passed over without a refusal.
                           for (int32_t i = 0; i < PresetsList().Count(); ++i) PresetInfoReply(i);
                       },
                       0, 0);
    const auto info = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool) {
        // The preset's position arrives in Value here, not in Index.
        if (!PresetInfoReply(Value)) PresetCommandsRefused(PresetBridgeSection, SubID, Index, Value, "no such preset or no bridge");
    };
    L.CreateHiddenItem(B, pbNameQuery, "name/?", B, info, 0, 9999);
    L.CreateHiddenItem(B, pbName, "name", B, info, 0, 9999);
}

} // namespace zx
