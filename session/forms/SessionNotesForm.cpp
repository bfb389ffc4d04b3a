/*
 * Runs the session's notes panel and the command that opens and closes it.
 * SessionNotesPanelCommand creates the form, keeps its pointer in NotesForm and mirrors the change
 * to the network. The form fills its controls from the session in GetValues, and CheckNotesStored
 * sends edited notes back when the memo loses the focus, when it is cleared and when the panel
 * closes. FStoredText, the text last shown or sent, decides whether there is anything to send. A
 * keypad may serve the memo or the title's editor, and its link to the form has to be cut before
 * the form goes.
 */
#include "session/forms/SessionNotesForm.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/CommandManager.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/PXLists.h"
#include "foundation/SessionListeners.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "ui/KeyPad.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The console lock's section of session-wide settings.
constexpr uint8_t NotesSecuritySection = 1;
// The session name command of the save commands.
constexpr uint16_t SessionNotesFormSessionNameCommand = 145;

// The memo's text without the line break it puts after the last line.
std::string MemoText(const TMemo& Memo) {
    std::string text = Memo.Text();
    // Takes off one break at most: "abc\r\n" goes from 5 characters to 3, while a blank line typed
    // at the end keeps its own break. Both sides of the comparison in CheckNotesStored pass
    // through here, so the memo's break does not count as an edit.
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    return text;
}

// Returned by reference, so that the command can hand the variable's address to SetVarPointer and
// the form can clear it when it goes.
TSessionNotesForm*& NotesForm() {
    static TSessionNotesForm* f = nullptr;
    return f;
}

// Forgets the panel without freeing it; the form belongs to its owner.
void ResetSessionNotesForm() { NotesForm() = nullptr; }

// The keypad still exists (each one leaves the list when it is freed).

} // namespace

TSessionNotesForm* SessionNotesForm() { return NotesForm(); }

void SessionNotesPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TSessionNotesForm*& form = NotesForm();
    const bool open = form != nullptr;
    // With -1 the wanted state is the opposite of the present one: an open panel gives false and
    // is closed.
    const bool want = Value == -1 ? !open : Value == 1;
    // A request for the state the panel is already in ends here, so it is not broadcast either.
    if (want == open) return;
    if (want) {
        form = CreateForm<TSessionNotesForm>(MainUnit().MainForm);
        form->SetVarPointer(&form);
        form->Show();
        form->NotesMemo->SetFocus();
    } else {
        // Close runs FormClose, which stores the last edits while the form's controls can still be
        // read; the pointer is dropped after that.
        form->Close();
        form = nullptr;
    }
    // Sends the state reached, 1 or 0, and not the -1 that may have come in. A toggle passed on as
    // it is would leave a console whose panel was in the other state still out of step.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(SessionNotesCommandSection, snPanel, Index, false, want ? 1 : 0);
}

void RegisterSessionNotesPanelCommand() {
    tCommandList& list = CommandList();
    // A second registration would add the same command item twice.
    if (list.Find(SessionNotesCommandSection, snPanel)) return;
    list.CreateItem(SessionNotesCommandSection, snPanel, "Session Notes panel", 203,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        SessionNotesPanelCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
}

// ==== The panel ====

TSessionNotesForm::TSessionNotesForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("SessionNotesForm");
    SetFormStyle(fsStayOnTop);
    SetBounds(Left(), Top(), 424, 258);
    SetTitle("Session Notes");
    SetResizable(true);

    Label1 = Make<tPXLabel32>(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    Label1->SetBounds(8, 34, 90, 20);
    Label1->SetCaption("session title");

    SessionTitleLabel = Make<tPXLabel32>(this);
    SessionTitleLabel->SetName("SessionTitleLabel");
    SessionTitleLabel->SetParent(this);
    SessionTitleLabel->SetBounds(100, 32, 316, 24);
    SessionTitleLabel->SetEditable(true);
    SessionTitleLabel->SetColor(clWhite);
    SessionTitleLabel->SetAlignment(taLeftJustify);
    SessionTitleLabel->Anchors = akLeft | akTop | akRight;
    SessionTitleLabel->OnChange = [this](TObject* S) { SessionTitleLabelChange(S); };

    NotesMemo = Make<TMemo>(this);
    NotesMemo->SetName("NotesMemo");
    NotesMemo->SetParent(this);
    NotesMemo->SetBounds(8, 62, 408, 150);
    NotesMemo->SetScrollBars(ssVertical);
    NotesMemo->Anchors = akLeft | akTop | akRight | akBottom;
    NotesMemo->OnExit = [this](TObject* S) { NotesMemoExit(S); };

    ClearNotesButton = Make<tPXButton32>(this);
    ClearNotesButton->SetName("ClearNotesButton");
    ClearNotesButton->SetParent(this);
    ClearNotesButton->SetBounds(346, 220, 70, 30);
    ClearNotesButton->SetCaption("CLEAR");
    ClearNotesButton->SetAlignment(taCenter);
    ClearNotesButton->Anchors = akRight | akBottom;
    ClearNotesButton->OnChange = [this](TObject* S) { ClearNotesButtonChange(S); };

    KeyboardButton = Make<tPXButton32>(this);
    KeyboardButton->SetName("KeyboardButton");
    KeyboardButton->SetParent(this);
    KeyboardButton->SetBounds(1, 220, 50, 30);
    KeyboardButton->SetLatching(true);
    KeyboardButton->Anchors = akLeft | akBottom;
    KeyboardButton->OnChange = [this](TObject* S) { KeyboardButtonChange(S); };

    KeyboardButtonDark = Make<tPXButton32>(this);
    KeyboardButtonDark->SetName("KeyboardButtonDark");
    KeyboardButtonDark->SetParent(this);
    KeyboardButtonDark->SetBounds(1, 220, 50, 30);
    KeyboardButtonDark->SetVisible(false);

    NotesMemo->OnEnter = [this](TObject* S) { NotesMemoEnter(S); };
    NotesMemo->OnKeyPress = [this](TObject* S, char& Key) { KeyPadKeyPress(S, Key); };
    SessionTitleLabel->OnRelease = [this](TObject* S) { SessionTitleLabelRelease(S); };

    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // Notes changed elsewhere (a macro, a networked console) are shown; the panel's own are on it already.
    FNotesChanged = SubscribeSession(SessionNotesChanged, [this](const void* Sender) {
        if (Sender != this) GetValues();
    });
}

TSessionNotesForm::~TSessionNotesForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (NotesForm() == this) NotesForm() = nullptr;
    // A keypad that outlives the panel must not clear a field of it.
    if (KeyPadExists(KeyPad)) KeyPad->SetVarPointer<TKeyPadForm>(nullptr);
}

void TSessionNotesForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    if (TCustomForm* main = MainUnit().MainForm) {
        // The panel opens at the main form's left edge, one pixel down, converted to screen
        // coordinates.
        const TPoint at = main->ClientToScreen(TPoint{0, 1});
        SetBounds(at.X, at.Y, Width(), Height());
    }
    // The keyboard glyph sits in the corner on a type 26 console, at the very left otherwise.
    if (Session().ConsoleType == 26) KeyboardButton->SetBounds(6, 8, KeyboardButton->Width(), KeyboardButton->Height());
    GetValues();
}

void TSessionNotesForm::GetValues() {
    SessionTitleLabel->SetCaption(Session().SessionTitle);
    SessionTitleLabel->SetEnabled(LiveSecurityAllows(NotesSecuritySection));
    NotesMemo->SetText(SessionNotesText());
    // Read back from the memo and not taken from the session, so that a change the memo makes to
    // the text, such as to its line breaks, is not mistaken for typing.
    FStoredText = MemoText(*NotesMemo);
}

void TSessionNotesForm::CheckNotesStored() {
    const std::string text = MemoText(*NotesMemo);
    if (text == FStoredText) return;
    // Set before the store or the message. Should the message window take the focus, the check
    // that FormDeactivate or NotesMemoExit then makes finds equal texts and does not show it
    // again.
    FStoredText = text;
    // Passing this as the sender lets the form's own subscription ignore the change it has just
    // caused.
    if (LiveSecurityAllows(NotesSecuritySection)) SessionNotesTextCommand(0, text, true, this);
    else FormCalls().ShowInformation(NotesNotStoredText, 0);
}

void TSessionNotesForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The notes go first, while the memo is intact; then the keypad is closed, before the base
    // class handles the closing.
    CheckNotesStored();
    CloseKeyPad();
    TTouchForm::FormClose(Sender, Action);
    if (NotesForm() == this) NotesForm() = nullptr;
}

void TSessionNotesForm::FormDeactivate(TObject*) { CheckNotesStored(); }

void TSessionNotesForm::NotesMemoExit(TObject*) { CheckNotesStored(); }

void TSessionNotesForm::ClearNotesButtonChange(TObject*) {
    // Asked before the memo is emptied, so a refusal leaves the text on screen as it was.
    if (!CheckLiveSecurity(ClearNotesButton, NotesSecuritySection, 0)) return;
    NotesMemo->SetText("");
    // Clearing by button does not depend on the memo losing the focus, so the empty text is stored
    // at once.
    CheckNotesStored();
}

void TSessionNotesForm::SessionTitleLabelChange(TObject*) {
    const std::string title = SessionTitleLabel->Caption().substr(0, 255);
    if (CommandList().Find(SessionNotesFormSessionNameCommand, 0)) {
        CommandList().ExecuteText(SessionNotesFormSessionNameCommand, 0, 0, title, true);
    } else {
        // Without the save commands the title is set here.
        Session().SessionTitle = title;
        // The direct assignment bypasses the command, so the session is marked as modified by
        // hand.
        SetSessionModified(true);
    }
}

void TSessionNotesForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
    if (TouchSizing) {
        NotesMemo->SetFocus();
        return;
    }
    switch (State) {
        case tsTouch:
            LastScrollTouchY = Y;
            FScrolling = NotesMemo->BoundsRect().Contains(TPoint{X, Y});
            if (!FScrolling) break;
            NotesMemo->SetFocus();
            // The touch comes in the form's coordinates; the memo's corner is taken off to give a
            // point within the memo.
            NotesMemo->SetSelStart(NotesMemo->CharAtPoint(TPoint{X - NotesMemo->Left(), Y - NotesMemo->Top()}));
            break;
        case tsSlide:
            // Small movements of the finger do not scroll.
            if (!FScrolling || std::abs(LastScrollTouchY - Y) < 5) break;
            // One line for four pixels: a finger moving up from 200 to 188 gives 12 / 4 = 3 lines.
            // The start point moves only when a scroll is made, so several small movements add up
            // until they reach 5 pixels.
            NotesMemo->ScrollLines((LastScrollTouchY - Y) / 4);
            LastScrollTouchY = Y;
            break;
        default: FScrolling = false; break;
    }
}

void TSessionNotesForm::KeyboardButtonChange(TObject*) {
    if (KeyboardButton->Value() == 0) {
        CloseKeyPad();
        return;
    }
    if (KeyPad) return;
    TCustomEdit* edit = NotesMemo;
    // The title has an editor only while it is being edited. Notes that hold the focus win over
    // it.
    if (!NotesMemo->Focused() && SessionTitleLabel->Editor) edit = SessionTitleLabel->Editor;
    KeyPad = ShowKeyPadForm(this, edit);
    // The keypad forgets itself here when it closes on its own.
    if (KeyPad) KeyPad->SetVarPointer(&KeyPad);
}

void TSessionNotesForm::CloseKeyPad() {
    KeyboardButton->SetValue(0);
    CloseHeldKeyPad(KeyPad);
}

void TSessionNotesForm::KeyPadKeyPress(TObject*, char& Key) {
    if (Key != char(VK_ESCAPE) || !KeyPad) return;
    CloseKeyPad();
    // Zero marks the key as used. The title editor's handler tests for it before passing the key
    // on.
    Key = 0;
}

void TSessionNotesForm::NotesMemoEnter(TObject*) {
    if (KeyPad) KeyPad->EditorEnter(NotesMemo);
}

void TSessionNotesForm::SessionTitleLabelRelease(TObject*) {
    if (!KeyPad || !SessionTitleLabel->Enabled()) return;
    // Without an open keypad the release does nothing here. With one, the title is put into
    // editing first, because the keypad needs an editor to type into.
    if (!SessionTitleLabel->Editor) SessionTitleLabel->Edit();
    tPXEdit32* editor = SessionTitleLabel->Editor;
    if (!editor) return;
    KeyPad->EditorEnter(editor);
    // This takes the place of the editor's key handler, so keys the keypad did not use are handed
    // on to the label's KeyPress; without that the label would not see them.
    editor->OnKeyPress = [this](TObject* S, char& Key) {
        KeyPadKeyPress(S, Key);
        if (Key != 0) SessionTitleLabel->KeyPress(S, Key);
    };
}

void TSessionNotesForm::CloseButtonChange(TObject*) {
    BringToFront();
    // Goes through the command function with value 0 and not straight to Close, so that the
    // closing is also sent to the network.
    SessionNotesPanelCommand(0, 0, true);
}

// Runs when the program's static objects are set up; its value is not needed, only the
// registration.
[[maybe_unused]] const bool SessionNotesFormResetRegistered = RegisterUnitReset("SessionNotes", &ResetSessionNotesForm);

} // namespace zx
