/*
 * Carries out the channel macro commands and enters them in the command list. A small lambda takes
 * an arriving command to its function, which splits the packed numbers, looks up the macro or
 * channel, changes the data, refreshes the open editor and the surface buttons, and last
 * broadcasts if asked. A refused command is logged and ends before the broadcast. The state held
 * here is the editor's screen and channel ID, which outlast a closed editor.
 */
#include "macros/ChMacroCommands.h"

#include <span>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/MacroCalls.h"
#include "foundation/ViewsChanged.h"
#include "macros/ChMacroData.h"
#include "macros/ChMacroEditorCalls.h"
#include "macros/MacroCommands.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Built on first use. The unit reset registered below assigns a fresh struct, which puts the
// screen back to cmsMaster and the channel ID to -1.
tChMacroCommandsGlobals& Globals() {
    static tChMacroCommandsGlobals g;
    return g;
}
const bool GlobalsResetRegistered =
    RegisterUnitReset("ChMacroCommands", [] { Globals() = tChMacroCommandsGlobals{}; });

// Returns void so that a command can log and leave in one statement, before it refreshes or
// broadcasts anything.
void Refuse(uint16_t SubID, const std::string& Why) {
    WriteLogLine(FormatText("Channel macro command %u/%u refused: %s", ChMacroCommandSection, SubID, Why.c_str()),
                 "Macros", "", "ChMacroCommand");
}

// The channel macro buttons of every surface follow the change.
void UpdateAllButtons(int32_t Index, int32_t Action, bool ToNetwork) {
    // The callers here pass action 0 after a rename or a new colour, 1 after an assignment, and 2
    // after an unassignment or a deletion.
    CommandList().Execute(ChMacroButtonsCommandSection, 0, Index, Action, ToNetwork);
}

// A view, not a copy: it holds only as long as Data lives and is not changed.
std::span<const uint8_t> BytesOf(const std::string& Data) {
    return {reinterpret_cast<const uint8_t*>(Data.data()), Data.size()};
}

} // namespace

tChMacroCommandsGlobals& ChMacroCommandsGlobals() { return Globals(); }

void ChMacroEditorCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tChMacroEditorCalls& editor = ChMacroEditorCalls();
    // Read once before the callbacks run, since they may open or close the editor.
    const bool open = editor.EditorOpen();
    // Any other value is still passed on to the peers.
    ApplyPanelCommand(Value, open,
                      {[&] { return editor.EditorOnTop(); }, [&] { editor.CloseEditor(); },
                       [&] {
                           // An editor already open is not opened a second time. A new one comes
                           // up on the screen last chosen, even if that was set while no editor
                           // was open.
                           if (!open) editor.OpenEditor(Globals().ChMacroEditorScreen);
                       },
                       [&] { editor.BringEditorToFront(); }});
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(ChMacroCommandSection, cmcEditor, Index, false, Value);
    ViewsChanged() = true;
}

void ChMacroEditorScreenCommand(int32_t Value, bool ToNetwork) {
    // Only 0 to 3 are screens; any other value is dropped without being stored or passed on.
    if (Value < cmsMaster || Value > cmsFloat) return;
    Globals().ChMacroEditorScreen = Value;
    tChMacroEditorCalls& editor = ChMacroEditorCalls();
    if (editor.EditorOpen()) editor.PlaceEditor(Value);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(ChMacroCommandSection, cmcEditorScreen, 0, false, Value);
}

void ChMacroSetChannelCommand(int32_t Value, bool ToNetwork) {
    tChMacroEditorCalls& editor = ChMacroEditorCalls();
    // Only an open editor is switched, and only then is the command passed on; the ID is
    // remembered in either case. The editor gets the low 16 bits, so -1 reaches it as 65535 while
    // the stored value stays -1.
    if (editor.EditorOpen()) {
        editor.SetChannelID(static_cast<uint16_t>(Value));
        if (ToNetwork) LinkCalls().NetBroadcastCommand(ChMacroCommandSection, cmcSetChannel, 0, Value);
    }
    Globals().ChMacroEditorChannelID = Value;
}

void ChMacroCommandListCommand(uint16_t SubID, int32_t Index, const tChMacroCommandRec* Record, bool ToNetwork,
                               bool FromEditor) {
    // Index holds the macro position in its upper half and the row in its lower: 131077 is 2 x
    // 65536 + 5, so macro 2, row 5. The mask keeps row from being negative, which is why the
    // checks below test only the upper end.
    tChMacroRec* m = ChMacrosList().ChMacro(Index >> 16);
    if (!m) return;
    tChMacroCommandList& commands = *m->CommandList;
    const int32_t row = Index & 0xFFFF;
    tChMacroEditorCalls& editor = ChMacroEditorCalls();
    switch (SubID) {
        // Row and record are handed over as they came, a null record included.
        case cmcInsertCommand: commands.CreateItem(row, Record); break;
        case cmcEditCommand: {
            if (row >= commands.Count()) return Refuse(SubID, FormatText("macro %d has no command %d", Index >> 16, row));
            if (!Record) return Refuse(SubID, "no command record");
            tChMacroCommandRec* old = commands.Items(row);
            // Records differ in size. One of equal size is overwritten in place, which bypasses
            // the list's own methods, so the list has to be marked as changed by hand. Otherwise
            // the old record is deleted and the new one created at the same row; old must not be
            // used after the deletion.
            if (old->Size() == Record->Size()) {
                *old = *Record;
                commands.MarkChanged();
            } else {
                commands.Delete(row);
                commands.CreateItem(row, Record);
            }
            break;
        }
        case cmcRemoveCommand:
            if (row >= commands.Count()) return Refuse(SubID, FormatText("macro %d has no command %d", Index >> 16, row));
            commands.Delete(row);
            break;
        case cmcRecallMacro:
            // A recall needs a target channel, and that is the editor's. With no editor open
            // nothing is recalled here, but the command is still passed on.
            if (editor.EditorOpen()) ChMacrosList().RecallChMacro(editor.EditorChannel(), m);
            break;
        default: return;
    }
    // The refresh is needed only when the editor shows this very macro and did not make the change
    // itself.
    if (editor.EditorOpen() && !FromEditor && editor.EditorMacro() == m) editor.GetValues();
    if (!ToNetwork) return;
    // A record travels as the command's data and comes in through rowData at the other end;
    // without one the plain form is sent, which rowCommand takes.
    if (Record)
        LinkCalls().NetBroadcastCommandData(ChMacroCommandSection, SubID, Index,
                                            std::span<const uint8_t>(Record->Bytes(), Record->Size()));
    else
        LinkCalls().NetBroadcastCommand(ChMacroCommandSection, SubID, Index, 0);
}

void ChMacroListCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork, bool FromEditor) {
    tChMacrosList& list = ChMacrosList();
    tChMacroEditorCalls& editor = ChMacroEditorCalls();
    const bool open = editor.EditorOpen();
    // Shared by the new and duplicate cases. It takes the last list entry as the macro just made,
    // tells an open editor about it, and makes its channels entry whether or not an editor is
    // open.
    auto added = [&] {
        tChMacroRec* last = list.ChMacro(list.Count() - 1);
        if (open) editor.MacroAdded(last);
        EnsureChMacroChannelsEntry(last);
    };
    switch (SubID) {
        case cmcNewMacro:
            list.CreateItem(Index, -1, false);
            added();
            if (open && !FromEditor) editor.GetValues();
            break;
        case cmcDuplicateMacro: {
            // Without the editor's display list the position is one of the channel macro list.
            const tChMacroRec* source = open ? editor.DisplayMacro(Index) : list.ChMacro(Index);
            if (!source) return Refuse(SubID, FormatText("no macro at position %d", Index));
            // The source may have been found by its display position, so its position in the macro
            // list is looked up before duplicating.
            list.DuplicateItem(list.IndexOf(source));
            added();
            if (open && !FromEditor) editor.GetValues();
            break;
        }
        case cmcDeleteMacro: {
            tChMacroRec* gone = list.ChMacro(Index);
            if (!gone) return Refuse(SubID, FormatText("no macro at position %d", Index));
            // The channels entry and the editor let go of the macro while the record still exists.
            // After DeleteChMacro the pointer gone is dead, so MacroDeleted gets no argument.
            RemoveChMacroChannelsEntry(gone);
            if (open) editor.MacroRemoving(gone);
            list.DeleteChMacro(Index);
            if (open) editor.MacroDeleted();
            UpdateAllButtons(Index, 2, false);
            if (open) editor.RefreshMacroButtons();
            break;
        }
        default: return;
    }
    if (ToNetwork) LinkCalls().NetBroadcastCommand(ChMacroCommandSection, SubID, Index, Value);
}

void ChMacroSlotCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork, bool FromEditor) {
    if (SubID != cmcAssignSlot && SubID != cmcUnassignSlot) return;
    const tConsole* console = Console();
    // Value holds the channel ID above the slot: 327682 is 5 x 65536 + 2, so channel 5, slot 2.
    // The unsigned shift also keeps IDs from 32768 up intact, for which Value is negative.
    tChannel* ch = console ? console->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(Value) >> 16)) : nullptr;
    const int32_t slot = Value & 0xFFFF;
    // The slot indexes the channel's array below, so it is checked first. When this console lacks
    // the channel, nothing changes here and the command is only passed on.
    if (ch && slot >= static_cast<int32_t>(ch->DataRec.ButtonMacros.size())) {
        return Refuse(SubID, FormatText("no slot %d", slot));
    }
    if (ch) {
        tChMacroRec* m = ChMacrosList().ChMacro(Index);
        // Called before the slot is overwritten, while the channel still holds its earlier
        // assignment.
        UpdateChMacroChannels(SubID, *ch, m);
        ch->DataRec.ButtonMacros[static_cast<size_t>(slot)] = SubID == cmcUnassignSlot ? tItemRef{} : tItemRef{m, {}};
        tChMacroEditorCalls& editor = ChMacroEditorCalls();
        if (editor.EditorOpen()) {
            if (!FromEditor) editor.RefreshMacroButtons();
            editor.RefillChannelGrid();
        }
        UpdateAllButtons(Globals().ChMacroEditorChannelID, SubID == cmcAssignSlot ? 1 : 2, false);
    }
    if (ToNetwork) LinkCalls().NetBroadcastCommand(ChMacroCommandSection, SubID, Index, Value);
}

void ChMacroRenameCommand(int32_t Index, const std::string& Name, bool ToNetwork, bool FromEditor) {
    tChMacroRec* m = ChMacrosList().ChMacro(Index);
    if (!m) return;
    // The cut name is both stored and broadcast, so the peers are sent the same text that is kept
    // here. A name of 40 characters keeps its first 31.
    const std::string name = Name.substr(0, ChMacroNameLength);
    m->Name = name;
    tChMacroEditorCalls& editor = ChMacroEditorCalls();
    if (editor.EditorOpen() && !FromEditor) {
        editor.RefillMacroGrid();
        editor.MacroRenamed(m);
        editor.RefreshMacroButtons();
    }
    UpdateAllButtons(Index, 0, true);
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(ChMacroCommandSection, cmcRenameMacro, Index, name);
}

void ChMacroColourCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tChMacroRec* m = ChMacrosList().ChMacro(Index);
    if (!m) return;
    m->LEDColour = static_cast<TColor>(Value);
    tChMacroEditorCalls& editor = ChMacroEditorCalls();
    // There is no FromEditor here: an open editor is refreshed even when the colour was chosen in
    // it.
    if (editor.EditorOpen()) {
        editor.MacroRecoloured(m);
        editor.RefreshMacroButtons();
    }
    UpdateAllButtons(Index, 0, true);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(ChMacroCommandSection, cmcMacroColour, Index, Value);
}

void RegisterChMacroCommands() {
    // The list has to exist before CommandList() is used below.
    EnsureCommandList();
    tCommandList& list = CommandList();
    const uint16_t S = ChMacroCommandSection;
    list.CreateItem(S, cmcEditor, "Channel Macros Editor", S,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        ChMacroEditorCommand(Index, Value, ToNetwork);
                    }, 0, 1);
    list.CreateItem(S, cmcEditorScreen, "Channel Macro Editor Screen", 203,
                    [](tCommandList*, uint16_t, int32_t, int32_t Value, bool ToNetwork) {
                        ChMacroEditorScreenCommand(Value, ToNetwork);
                    }, 0, 3, {"Master", "Left", "Right", "Float"});
    // A plain command (from a macro, or a peer without a record) brings no record; a record
    // arrives as the command's data and is taken within its stated size.
    auto rowCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t, bool ToNetwork) {
        ChMacroCommandListCommand(SubID, Index, nullptr, ToNetwork);
    };
    auto rowData = [](tCommandList*, uint16_t SubID, int32_t Index, const std::string& Data, bool ToNetwork) {
        // Bytes that do not make a record are refused with their count. A good record has its
        // group resolved before the command sees it, and is held only for this call, so the
        // command may use the pointer only until it returns.
        const auto record = tChMacroCommandRec::FromReceived(BytesOf(Data));
        if (!record) return Refuse(SubID, FormatText("a command record of %zu bytes", Data.size()));
        ResolveChMacroCommandGroup(*record);
        ChMacroCommandListCommand(SubID, Index, record.get(), ToNetwork);
    };
    // FromEditor is left at false here and in the other lambdas, so a command that comes through
    // the list refreshes an open editor.
    auto listCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        ChMacroListCommand(SubID, Index, Value, ToNetwork);
    };
    auto slotCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        ChMacroSlotCommand(SubID, Index, Value, ToNetwork);
    };
    // Record marks the commands that can come in two forms. They get rowData as well as their
    // plain handler, so an edit with data changes the row, while a plain edit of an existing row
    // is refused for lack of a record.
    const struct {
        uint16_t SubID;
        const char* Description;
        uint16_t MacroGroup;
        tCommandProc Process;
        bool Record;
    } hidden[] = {
        {cmcInsertCommand, "Insert Channel Macro command", S, rowCommand, true},
        {cmcSetChannel, "Set Channel ID", S,
         [](tCommandList*, uint16_t, int32_t, int32_t Value, bool ToNetwork) { ChMacroSetChannelCommand(Value, ToNetwork); },
         false},
        {cmcEditCommand, "Edit Channel Macro command", S, rowCommand, true},
        {cmcRemoveCommand, "Remove Channel Macro command", S, rowCommand, true},
        {cmcNewMacro, "New Channel Macro", S, listCommand, false},
        {cmcDuplicateMacro, "Duplicate Channel Macro", S, listCommand, false},
        {cmcDeleteMacro, "Delete Channel Macro", S, listCommand, false},
        {cmcAssignSlot, "Assign Channel Macro", 0, slotCommand, false},
        {cmcUnassignSlot, "UnAssign Channel Macro", 0, slotCommand, false},
    };
    for (const auto& h : hidden) {
        tCommandRec* r = list.CreateHiddenItem(S, h.SubID, h.Description, h.MacroGroup, h.Process, 0, 0);
        if (h.Record) r->ProcessText = rowData;
    }
    list.CreateTextItem(S, cmcRenameMacro, "Rename Channel Macro", 0,
                        [](tCommandList*, uint16_t, int32_t Index, const std::string& Text, bool ToNetwork) {
                            ChMacroRenameCommand(Index, Text, ToNetwork);
                        });
    list.CreateHiddenItem(S, cmcMacroColour, "Channel Macro Colour", 0,
                          [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                              ChMacroColourCommand(Index, Value, ToNetwork);
                          }, 0, 0);
    Globals().ChMacroEditorChannelID = -1;
}

} // namespace zx
