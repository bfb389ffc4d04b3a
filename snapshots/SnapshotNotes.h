#pragma once
// The notes of each snapshot (a free text with its own text style) and the custom colours of the
// notes colour picker. Command 1760 is the only way they change, so that every change reaches
// the networked consoles; the notes panel opens and closes through it too.
#include <cstdint>

#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t SnapshotNotesCommandSection = 1760;
inline constexpr uint16_t snNotesView = 0;
inline constexpr uint16_t snNotesText = 1;
inline constexpr uint16_t snNotesStyle = 2;
inline constexpr uint16_t snNotesTextColour = 3;
inline constexpr uint16_t snNotesBackground = 4;
inline constexpr uint16_t snCustomColour = 5;

// A snapshot's notes changed (its list position) or, with -1, the custom colours: the notes
// panel other than Sender and the style panel show them again.
struct tSnapshotNotesChange {
    int32_t Index = -1;
    uint16_t SubID = 0;
    const void* Sender = nullptr;
};
tListenerList<const tSnapshotNotesChange&>& SnapshotNotesChanges();

// The notes form that sends a command, so that it does not refresh from its own change.
const void*& SnapshotNotesSender();

// Registers 1760/1 to 1760/5 (once; the list must exist). The view command 1760/0 belongs to
// the notes panel.
void RegisterSnapshotNotesCommands();

} // namespace zx
