/*
 * Applies the commands that change a snapshot's notes text, its text style and colours, and the
 * shared custom colours. Each handler checks its index, writes to the snapshot list and announces
 * the change to the session's listeners, then broadcasts it to the networked consoles when Local
 * is set. The two handlers that edit a snapshot log a refused index and change nothing.
 * RegisterSnapshotNotesCommands ties the handlers to their sub-IDs and must run before a command
 * can reach them.
 */
#include "snapshots/SnapshotNotes.h"

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

constexpr uint16_t SnapshotNotesS = SnapshotNotesCommandSection;

// The sender is read at the moment of announcing, so a form has to set SnapshotNotesSender before
// it executes its command and keep it set until the command returns.
void SnapshotNotesAnnounce(int32_t Index, uint16_t SubID) {
    SnapshotNotesChanges().Announce(tSnapshotNotesChange{Index, SubID, SnapshotNotesSender()});
}

void SnapshotNotesRefused(uint16_t SubID, int32_t Index, int32_t Value) {
    WriteLogLine(FormatText("Snapshot notes command %u/%u refused: index %d, value %d", SnapshotNotesS, SubID, Index, Value),
                 "SnapshotNotes");
}

// 1760/1: the text; empty leaves no notes.
void NotesTextCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool Local) {
    tConsoleSnapshot* s = SnapshotList().Snapshot(Index);
    if (!s) return SnapshotNotesRefused(SubID, Index, 0);
    // Stored as a zero-terminated text: nothing after a zero byte belongs to it.
    s->Notes = Text.substr(0, Text.find('\0'));
    SetSnapshotsModified(true);
    SnapshotNotesAnnounce(Index, SubID);
    // Sends the stored text, already cut at the zero byte, so that peers get what this console
    // keeps.
    if (Local) LinkCalls().NetBroadcastCommandText(SnapshotNotesS, SubID, Index, s->Notes);
    SendSnapshotNotesNotification(Index);
}

// 1760/2-4: size and style (size in bits 0-7, style in bits 16-23), text colour, background.
void NotesStyleCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tConsoleSnapshot* s = SnapshotList().Snapshot(Index);
    if (!s) return SnapshotNotesRefused(SubID, Index, Value);
    // Comes before the first write, so that the undo step can still take the old style; a refused
    // index has returned by then and stores none.
    SnapshotsPanel().StoreEditUndoSnapshots();
    const uint32_t v = static_cast<uint32_t>(Value);
    switch (SubID) {
    case snNotesStyle:
        // A Value of 0x0001000C gives size 12 and style 1; bits 8-15 and 24-31 are ignored.
        s->NotesFontSize = static_cast<uint8_t>(v & 0xFF);
        s->NotesFontStyle = static_cast<uint8_t>((v >> 16) & 0xFF);
        break;
    case snNotesTextColour: s->NotesFontColour = v; break;
    default: s->NotesColour = v; break;
    }
    SnapshotNotesAnnounce(Index, SubID);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, Index);
    if (Local) LinkCalls().NetBroadcastCommand(SnapshotNotesS, SubID, Index, Value);
    SendSnapshotNotesNotification(Index);
}

// 1760/5: custom colour Index (0-11); any other index changes nothing but is still passed on.
void CustomColourCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    std::array<TColor, 12>& colours = SnapshotList().CustomColours;
    if (Index >= 0 && Index < static_cast<int32_t>(colours.size())) {
        colours[static_cast<size_t>(Index)] = static_cast<TColor>(Value);
        SnapshotNotesAnnounce(-1, SubID);
    }
    if (Local) LinkCalls().NetBroadcastCommand(SnapshotNotesS, SubID, Index, Value);
}

} // namespace

tListenerList<const tSnapshotNotesChange&>& SnapshotNotesChanges() { return SnapshotNotices().NotesChanges; }

// Handed out by reference so that a form can both set and reset it. The pointer is static, not
// part of the session, so a session change does not clear it.
const void*& SnapshotNotesSender() {
    static const void* sender = nullptr;
    return sender;
}

void RegisterSnapshotNotesCommands() {
    tCommandList& list = CommandList();
    if (list.Find(SnapshotNotesS, snNotesText)) return;
    list.CreateHiddenTextItem(SnapshotNotesS, snNotesText, "Snapshot Notes text", 0, NotesTextCommand);
    list.CreateHiddenItem(SnapshotNotesS, snNotesStyle, "Snapshot Notes style", 0, NotesStyleCommand, 0, 0);
    list.CreateHiddenItem(SnapshotNotesS, snNotesTextColour, "Snapshot Notes text colour", 0, NotesStyleCommand, 0, 0);
    list.CreateHiddenItem(SnapshotNotesS, snNotesBackground, "Snapshot Notes backgrnd colour", 0, NotesStyleCommand, 0, 0);
    list.CreateItem(SnapshotNotesS, snCustomColour, "Snapshots custom colour", 0, CustomColourCommand, 0, 0);
}

} // namespace zx
