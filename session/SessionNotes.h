#pragma once
// Session notes: the free-text notes every session carries beside its title, stored with the
// session and edited in the "Session Notes" panel; edits pass on to networked consoles.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "foundation/SessionState.h"

namespace zx {

class tPXStream;

inline constexpr uint16_t SessionNotesCommandSection = 114;
inline constexpr uint16_t snPanel = 0;
inline constexpr uint16_t snText = 1;
inline constexpr uint8_t SessionNotesObjectID = 247;

// The running session's notes (lines separated by CR LF); empty: none.
struct tSessionNotes : tSessionPart {
    std::string SessionNotesText;
    // Changed through command 114/1; the argument is the command's sender.
    tListenerList<const void*> Changed{"Session notes"};
};
std::string& SessionNotesText();

// The section (no object ID): a 2-byte length and the text. A stored length of 0 leaves the
// notes as they are; the section is written only when there are notes.
void LoadSessionNotesSection(tPXStream& S);
void StoreSessionNotesSection(tPXStream& S);

// Command 114/1: the notes become the text. Sender, when given, is the one that sent it (it
// hears the change too and may ignore it).
void SessionNotesTextCommand(int32_t Index, const std::string& Text, bool ToNetwork, const void* Sender = nullptr);
// The running session's notes' Changed.
tListenerList<const void*>& SessionNotesChanged();
// Command 114/1; the panel's command 114/0 belongs to the panel.
void RegisterSessionNotesCommands();

} // namespace zx
