#pragma once
// The "Session Notes" panel, where the session's title and notes are edited.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "platform/widgets/StdCtrls.h"
#include "session/SessionNotes.h"
#include "ui/TouchForms.h"

namespace zx {

class TKeyPadForm;

inline constexpr const char* NotesNotStoredText = "Live Security\r\nReturn to Setup state to store these changes";

// The "Session Notes" panel: the session title and the notes.
class TSessionNotesForm : public TTouchForm {
public:
    explicit TSessionNotesForm(TComponent* AOwner);
    ~TSessionNotesForm() override;

    tPXLabel32* Label1 = nullptr;              // "session title"
    tPXLabel32* SessionTitleLabel = nullptr;   // editable
    TMemo* NotesMemo = nullptr;
    tPXButton32* ClearNotesButton = nullptr;   // "CLEAR"
    tPXButton32* KeyboardButton = nullptr;
    tPXButton32* KeyboardButtonDark = nullptr; // hidden: the glyph the pressed keyboard button shows
    TKeyPadForm* KeyPad = nullptr;             // the open on-screen keypad; null when none
    int32_t LastScrollTouchY = 0;              // where the last touch-down or scroll step was

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormDeactivate(TObject* Sender);
    void GetValues() override;
    // Touches on the notes: a touch puts the caret under it, a slide scrolls the text; while the
    // panel is resized by touch the notes keep the focus.
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    // Stores typed notes (command 114/1) when they changed and the console lock allows it;
    // either way the text on screen counts as stored afterwards.
    void CheckNotesStored();
    void NotesMemoExit(TObject* Sender);
    void ClearNotesButtonChange(TObject* Sender);
    void SessionTitleLabelChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    // Pressed: the keypad opens for the title being edited, else for the notes; released: it closes.
    void KeyboardButtonChange(TObject* Sender);
    void CloseKeyPad();
    // Escape in the edited control closes an open keypad and goes no further.
    void KeyPadKeyPress(TObject* Sender, char& Key);
    // Entering the notes moves an open keypad to them.
    void NotesMemoEnter(TObject* Sender);
    // A touched title is edited, with an open keypad moved to its editor.
    void SessionTitleLabelRelease(TObject* Sender);

private:
    std::string FStoredText;   // the text as last shown or stored
    bool FScrolling = false;   // the touch began on the notes
    tSubscription FNotesChanged;
};

// Command 114/0: -1 toggles, 2 counts as 0; opens the panel (1) or closes it (0).
void SessionNotesPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// The open panel; null when none.
TSessionNotesForm* SessionNotesForm();
void RegisterSessionNotesPanelCommand();

} // namespace zx
