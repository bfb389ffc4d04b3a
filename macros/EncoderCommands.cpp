/*
 * Carries out the encoder commands and registers them, so that the editor, macros and peers all
 * reach the same functions. A command changes the encoder list, has surfaces refreshed where
 * needed, tells an open editor and, when ToNetwork is set, goes out to the peers. Several commands
 * pack two numbers into Index or Value, and each function unpacks its own. Registration needs the
 * command list to exist and ties each sub-ID to a small handler that forwards to these functions.
 */
#include "macros/EncoderCommands.h"

#include <span>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/LinkCalls.h"
#include "foundation/ViewsChanged.h"
#include "macros/EncoderData.h"
#include "macros/EncoderFormCalls.h"
#include "macros/MacroCommands.h"
#include "macros/MacroSurfaceCalls.h"

namespace zx {

namespace {

// A name is cut to this many characters.
constexpr size_t RenamedEncoderLength = 31;

// Surfaces are counted from 1, so the loop includes count itself.
void RefreshEverySurface() {
    tEncodersList& list = EncodersList();
    const int32_t count = MacroSurfaceCalls().EncoderSurfaceCount();
    for (int32_t s = 1; s <= count; ++s) list.RefreshSurfaceEncoders(s);
}

} // namespace

void EncoderPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tEncoderFormCalls& form = EncoderFormCalls();
    // The editor's actions are handed over as callbacks. A false result ends the command here,
    // with neither a broadcast nor a view update.
    if (!ApplyPanelCommand(Value, form.EncoderEditorOpen(),
                           {[&] { return form.EncoderEditorOnTop(); }, [&] { form.CloseEncoderEditor(); },
                            [&] { form.OpenEncoderEditor(Index); }, [&] { form.BringEncoderEditorToFront(); }}))
        return;
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(EncoderCommandSection, ecEncoderPanel, Index, false, Value);
    ViewsChanged() = true;
}

// Index holds the encoder in its upper part and the command's position in the lower 16 bits:
// 131077 is 2 * 65536 + 5, position 5 of encoder 2. Record may be null.
void EncoderCommandListCommand(uint16_t SubID, int32_t Index, const tEncoderCommandRec* Record, bool ToNetwork,
                               bool FromEditor) {
    tEncodersList& list = EncodersList();
    const int32_t encoderIndex = Index / 65536;
    // The sign is tested on Index itself because division rounds toward zero: -1 / 65536 is 0 and
    // would name the first encoder.
    tEncoderRec* e = Index < 0 ? nullptr : list.Encoder(encoderIndex);
    if (!e || !e->CommandList) return;
    tEncoderCommandList& commands = *e->CommandList;
    const int32_t position = Index % 65536;
    switch (SubID) {
        case ecInsertCommand: commands.CreateItem(position, Record); break;
        case ecEditCommand:
            // A command not there is refused, not passed on.
            if (position >= commands.Count()) return;
            // An edit without a record changes nothing, yet it still reaches the refresh and the
            // broadcast below.
            if (!Record) break;
            // Records vary in length with their text. One of equal size is overwritten in place,
            // and the list must then be told of the change; one of another size is replaced by a
            // new item.
            if (tEncoderCommandRec* old = commands.Items(position); old->Size() == Record->Size()) {
                *old = *Record;
                commands.MarkChanged();
            } else {
                commands.Delete(position);
                commands.CreateItem(position, Record);
            }
            break;
        case ecRemoveCommand:
            // Nothing to remove means nothing to pass on, so peers do not get the command either.
            if (position >= commands.Count()) return;
            commands.Delete(position);
            break;
        default: return;
    }
    // The first command gives the ring its colour and the switch its control.
    if (position == 0) list.RefreshRotaryRing(encoderIndex);
    // A change made in the editor is not reported back to it.
    if (!FromEditor && EncoderFormCalls().EncoderEditorOpen()) EncoderFormCalls().EncoderValuesChanged();
    if (!ToNetwork) return;
    // The record travels as raw bytes, which the peer's text handler turns back into a record.
    // Without one a plain command with value 0 is sent.
    if (Record)
        LinkCalls().NetBroadcastCommandData(EncoderCommandSection, SubID, Index,
                                            std::span<const uint8_t>(Record->Bytes(), Record->Size()));
    else
        LinkCalls().NetBroadcastCommand(EncoderCommandSection, SubID, Index, 0);
}

// Handles the commands that concern a whole encoder. Value is used only for the colour; the others
// just pass it on.
void EncoderListCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork, bool FromEditor) {
    tEncodersList& list = EncodersList();
    // Only a new encoder may name a place outside the list (it then goes at the end).
    if (SubID != ecNewEncoder && !list.Encoder(Index)) return;
    switch (SubID) {
        case ecNewEncoder: list.CreateItem(Index); break;
        case ecDuplicateEncoder: list.DuplicateItem(Index); break;
        case ecDeleteEncoder:
            list.DeleteEncoder(Index);
            // Any surface may have been showing the deleted encoder, so all are refreshed.
            RefreshEverySurface();
            break;
        // The surfaces show the new colour with their next refresh.
        case ecEncoderColour: list.Encoder(Index)->LEDColour = static_cast<TColor>(Value); break;
        default: return;
    }
    tEncoderFormCalls& form = EncoderFormCalls();
    if (!FromEditor && form.EncoderEditorOpen()) {
        // The editor hears of the deletion before it is asked to show values again.
        if (SubID == ecDeleteEncoder) form.EncoderDeleted();
        form.EncoderValuesChanged();
    }
    if (ToNetwork) LinkCalls().NetBroadcastCommand(EncoderCommandSection, SubID, Index, Value);
}

void RenameEncoderCommand(int32_t Index, const std::string& Name, bool ToNetwork) {
    tEncoderRec* e = EncodersList().Encoder(Index);
    if (!e) return;
    // Only the stored name is cut; the broadcast below carries the name as it was given.
    e->Name = Name.substr(0, RenamedEncoderLength);
    RefreshEverySurface();
    // The editor shows the name whoever renamed it.
    if (EncoderFormCalls().EncoderEditorOpen()) EncoderFormCalls().EncoderRenamed();
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(EncoderCommandSection, ecRenameEncoder, Index, Name);
}

// Value is surface * 256 + rotary, so 770 means surface 3, rotary 2.
void AssignDefaultEncoderCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tEncodersList& list = EncodersList();
    const int32_t surface = Value / 256, rotary = Value % 256;
    // The bounds guard the array access below. A negative Value fails here too: -1 gives surface 0
    // but rotary -1.
    if (surface >= 0 && surface < EncoderSurfaces && rotary >= 0 && rotary < EncoderRotaries) {
        // The command toggles: the encoder already on the rotary leaves it.
        if (list.Encoder(Index) == list.DefaultAssignment[static_cast<size_t>(surface)][static_cast<size_t>(rotary)])
            Index = -1;
        list.AssignDefault(Index, surface, rotary);
        // Surface 3's channel section is also surface 0's.
        if (surface == 3) list.AssignDefault(Index, 0, rotary);
    }
    if (EncoderFormCalls().EncoderEditorOpen()) EncoderFormCalls().EncoderAssignmentChanged();
    // Index may have become -1 above, so after a toggle the peers are told to clear the rotary
    // rather than to toggle it themselves.
    if (ToNetwork) LinkCalls().NetBroadcastCommand(EncoderCommandSection, ecAssignDefault, Index, Value);
}

void AssignInfinityEncoderCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tEncodersList& list = EncodersList();
    // This toggles as well: choosing the encoder already assigned clears the assignment, and the
    // -1 is what peers receive.
    if (list.Encoder(Index) == list.InfinityAssignment) Index = -1;
    list.AssignInfinity(Index);
    if (EncoderFormCalls().EncoderEditorOpen()) EncoderFormCalls().EncoderAssignmentChanged();
    if (ToNetwork) LinkCalls().NetBroadcastCommand(EncoderCommandSection, ecAssignInfinity, Index, Value);
}

// Value is the channel ID * 65536 plus the slot: 16842754 is channel ID 257, slot 2.
void AssignChannelEncoderCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tConsole* console = Console();
    tChannel* channel = console ? console->FindChannelID(static_cast<uint16_t>(Value / 65536)) : nullptr;
    // A negative Value would give a negative slot from the remainder below, so it is refused along
    // with an unknown channel.
    if (!channel || Value < 0) return;
    // The remainder keeps the slot within 0 to 3.
    EncodersList().AssignToChannel(Index, channel, Value % 4);
    if (EncoderFormCalls().EncoderEditorOpen()) EncoderFormCalls().EncoderChannelChanged(channel);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(EncoderCommandSection, ecAssignChannel, Index, Value);
}

// The handlers capture nothing, so they stay valid after this function has returned.
void RegisterEncoderCommands() {
    // Must come first, since the list is fetched and filled right after it.
    EnsureCommandList();
    tCommandList& list = CommandList();
    list.CreateItem(EncoderCommandSection, ecEncoderPanel, "Torniks panel", EncoderCommandSection,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        EncoderPanelCommand(Index, Value, ToNetwork);
                    }, 0, 1);
    // A plain command (from a macro or a peer without data) brings no record; a record arrives
    // as the command's data and is taken within its stated size.
    auto rowCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t, bool ToNetwork) {
        EncoderCommandListCommand(SubID, Index, nullptr, ToNetwork);
    };
    auto rowData = [](tCommandList*, uint16_t SubID, int32_t Index, const std::string& Data, bool ToNetwork) {
        // Data that does not form a valid record gives null, and the command is dropped without
        // changing or forwarding anything.
        if (const auto record =
                tEncoderCommandRec::FromReceived({reinterpret_cast<const uint8_t*>(Data.data()), Data.size()}))
            EncoderCommandListCommand(SubID, Index, record.get(), ToNetwork);
    };
    // Each row command gets two handlers: the plain one for calls without data, and ProcessText
    // for calls that bring a record.
    for (const auto& [subID, name] : {std::pair{ecInsertCommand, "Insert Encoder command"},
                                      std::pair{ecEditCommand, "Edit Encoder command"},
                                      std::pair{ecRemoveCommand, "Remove Encoder command"}})
        list.CreateHiddenItem(EncoderCommandSection, subID, name, EncoderCommandSection, rowCommand, 0, 0)
            ->ProcessText = rowData;
    // One handler serves new, duplicate, delete and colour; EncoderListCommand tells them apart by
    // SubID.
    auto listCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        EncoderListCommand(SubID, Index, Value, ToNetwork);
    };
    list.CreateHiddenItem(EncoderCommandSection, ecNewEncoder, "New Encoder", EncoderCommandSection, listCommand, 0, 0);
    list.CreateHiddenItem(EncoderCommandSection, ecDuplicateEncoder, "Duplicate Encoder", EncoderCommandSection,
                          listCommand, 0, 0);
    list.CreateHiddenItem(EncoderCommandSection, ecDeleteEncoder, "Delete Encoder", EncoderCommandSection, listCommand,
                          0, 0);
    list.CreateHiddenItem(EncoderCommandSection, ecAssignDefault, "Assign Default Encoder", EncoderCommandSection,
                          [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                              AssignDefaultEncoderCommand(Index, Value, ToNetwork);
                          }, 0, 0);
    list.CreateHiddenItem(EncoderCommandSection, ecAssignChannel, "Assign Channel Encoder", EncoderCommandSection,
                          [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                              AssignChannelEncoderCommand(Index, Value, ToNetwork);
                          }, 0, 0);
    list.CreateHiddenItem(EncoderCommandSection, ecAssignInfinity, "Assign Infinity Encoder", EncoderCommandSection,
                          [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                              AssignInfinityEncoderCommand(Index, Value, ToNetwork);
                          }, 0, 0);
    // Renaming has no plain handler, as it makes sense only with a text.
    list.CreateStringItem(EncoderCommandSection, ecRenameEncoder, "Rename Encoder", 0, nullptr)->ProcessText =
        [](tCommandList*, uint16_t, int32_t Index, const std::string& Text, bool ToNetwork) {
            RenameEncoderCommand(Index, Text, ToNetwork);
        };
    // The colour arrives in Value, so the shared list handler is enough.
    list.CreateHiddenItem(EncoderCommandSection, ecEncoderColour, "Encoder Colour", 0, listCommand, 0, 0);
}

} // namespace zx
