/*
 * Keeps the notes text and its listeners in one session part, moves the text to and from the
 * session stream, and lets a command replace it, mark the session modified and pass it on.
 */
#include "session/SessionNotes.h"

#include <algorithm>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/PXLists.h"

namespace zx {

namespace {

// The largest value the section's 2-byte length can hold.
constexpr size_t MaxStoredNotes = 65535;

} // namespace

std::string& SessionNotesText() { return Session().Part<tSessionNotes>().SessionNotesText; }

void LoadSessionNotesSection(tPXStream& S) {
    const int64_t at = S.Position();
    const uint16_t n = S.ReadValue<uint16_t>();
    if (n == 0) return;
    // Checked before the buffer is made; the error reports where the section began, not where the
    // text was due.
    if (n > S.Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    std::string text(n, '\0');
    S.ReadBytes(text.data(), n);
    SessionNotesText() = std::move(text);
}

void StoreSessionNotesSection(tPXStream& S) {
    const std::string& text = SessionNotesText();
    // Of 70000 characters the first 65535 are stored; uncapped, the length would wrap to 4464 and
    // disagree with the bytes that follow.
    const size_t n = std::min(text.size(), MaxStoredNotes);
    S.WriteValue<uint16_t>(static_cast<uint16_t>(n));
    S.WriteBytes(text.data(), n);
}

tListenerList<const void*>& SessionNotesChanged() { return Session().Part<tSessionNotes>().Changed; }

void SessionNotesTextCommand(int32_t Index, const std::string& Text, bool ToNetwork, const void* Sender) {
    SessionNotesText() = Text;
    // Listeners are called after the assignment, so they read the new text.
    if (!SessionNotesChanged().Empty()) SessionNotesChanged().Announce(Sender);
    SetSessionModified(true);
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(SessionNotesCommandSection, snText, Index, Text);
}

void RegisterSessionNotesCommands() {
    tCommandList& list = CommandList();
    // A repeated call registers nothing twice.
    if (list.Find(SessionNotesCommandSection, snText)) return;
    list.CreateHiddenTextItem(SessionNotesCommandSection, snText, "Session Notes text", 0,
                              [](tCommandList*, uint16_t, int32_t Index, const std::string& Text, bool ToNetwork) {
                                  SessionNotesTextCommand(Index, Text, ToNetwork);
                              });
}

} // namespace zx
