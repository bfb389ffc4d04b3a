// The snapshot notes panel.
#include "snapshots/forms/SnapshotNotesForm.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/CommandManager.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionServices.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotNotes.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/forms/NotesStyleForm.h"
#include "snapshots/forms/SnapshotOverviewForm.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "ui/FormControls.h"
#include "ui/KeyPad.h"
#include "ui/Meters32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Shows and edits the notes of the snapshot on the surface, with the number, name and scope icons
// of that snapshot and the next. GetValues loads the controls from the snapshot data and
// CheckNotesStored sends edited text back through the command list. GetValues stores pending text
// first, so moving to another snapshot does not drop it. The panel names itself as sender while
// its text and style commands run, which lets its own listener pass over them. Opening and closing
// go through SnapshotNotesViewCommand, which keeps the saved visible flag, the snapshots panel and
// the mirrored consoles in step.
constexpr uint16_t S = SnapshotNotesCommandSection;
constexpr int32_t SnapshotNotesFormDesignedWidth = 437, SnapshotNotesFormDesignedHeight = 300;
constexpr int32_t MemoLeft = 6, MemoTop = 98;
// The labels start at 6 + 66 = 72 and are 200 wide, so they end at 272, 2 pixels before the strip
// at 274. Changing one of these values means checking the others.
constexpr int32_t StripLeft = 274, StripTop = 36, RowGap = 22, IconPitch = 12;
constexpr int32_t LabelWidth = 200, Shift = 12;
constexpr const char* NotStoredText = "Live Security\r\nReturn to Setup state to store these changes";

// The one pointer to the open panel. The constructor sets it; FormClose and the destructor clear
// it if it still points at the panel going away.
TSnapshotNotesForm*& SnapshotNotesFormPanel() {
    static TSnapshotNotesForm* p = nullptr;
    return p;
}

// The reset just forgets the pointer; it neither closes nor frees a panel.
[[maybe_unused]] const bool SnapshotNotesFormResetRegistered = RegisterUnitReset("SnapshotNotesForm", [] { SnapshotNotesFormPanel() = nullptr; });

// Both tests read the same mode, so at most one of the two links holds at a time.
bool PluginRackLink() { return IOServices().IntegrationMode == 1; }
bool CueEngineLink() { return IOServices().IntegrationMode == 2; }

// The memo's text without the line break it puts after the last line.
std::string MemoText(const TMemo& Memo) {
    // Takes off one break at most, so an empty last line typed by the user survives: "a\r\n\r\n"
    // becomes "a\r\n".
    std::string text = Memo.Text();
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    return text;
}


// Null gives an empty text, and a snapshot without a name gives its number with no gap after it.
// With number text "12", name "Intro" and gap " - " the result is "12 - Intro". The parameter S
// hides the section constant S in here.
std::string NumberAndName(const tConsoleSnapshot* S, const std::string& Gap) {
    if (!S) return "";
    std::string text = SnapshotNumberToStr(S->Number);
    if (!S->Name.str().empty()) text += Gap + S->Name.str();
    return text;
}

// The panel's meter in the snapshot views' list of duration meters.
class tNotesMeter : public tSnapshotDurationMeter {
public:
    explicit tNotesMeter(TSnapshotNotesForm& F) : FForm(F) {}
    void SetValue(uint8_t Value) override { FForm.DrawDuration(Value); }

private:
    // Not owned. The form owns this meter through FMeter and must take it out of the
    // DurationMeters list before it goes, or the list would keep a pointer to a dead meter.
    TSnapshotNotesForm& FForm;
};

} // namespace

TSnapshotNotesForm* SnapshotNotesForm() { return SnapshotNotesFormPanel(); }

// Builds the controls and connects their events. The snapshot's values, the place on the screen
// and the registration with the snapshot views wait for FormCreate.
TSnapshotNotesForm::TSnapshotNotesForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("SnapshotNotesForm");
    SetBounds(0, 0, SnapshotNotesFormDesignedWidth, SnapshotNotesFormDesignedHeight);
    SetResizable(true);
    EnableFocus = false;

    ClearNotesButton = MakeControl<tPXButton32>(this, "ClearNotesButton", "CLEAR", 4, 3, 56, 24);
    StyleButton = MakeControl<tPXButton32>(this, "StyleButton", "STYLE", 0, 3, 56, 24);
    StyleButton->SetLatching(true);
    KeyboardButton = MakeControl<tPXButton32>(this, "KeyboardButton", "kbd", 0, 3, 40, 24);
    KeyboardButton->SetLatching(true);
    KeyboardButtonDark = MakeControl<tPXButton32>(this, "KeyboardButtonDark", "kbd", 0, 3, 40, 24);
    KeyboardButtonDark->SetVisible(false);
    // STYLE 5 pixels right of CLEAR, the keyboard 5 pixels right of STYLE.
    StyleButton->SetLeft(ClearNotesButton->Left() + ClearNotesButton->Width() + 5);
    // With the widths above, STYLE lands at 4 + 56 + 5 = 65 and the keyboard button at 65 + 56 + 5
    // = 126.
    KeyboardButton->SetLeft(StyleButton->Left() + StyleButton->Width() + 5);
    KeyboardButtonDark->SetLeft(KeyboardButton->Left());
    for (tPXButton32* b : {ClearNotesButton, StyleButton, KeyboardButton}) {
        b->SetAlignment(taCenter);
        // Taken from the bounds, so this has to follow the SetLeft calls above; a button moved
        // later needs its touch area set again.
        b->TouchRect = b->BoundsRect();
    }

    SelectedLabel = MakeControl<tPXLabel32>(this, "SelectedLabel", "Selected", MemoLeft, StripTop - 2, 64, 18);
    NextLabel = MakeControl<tPXLabel32>(this, "NextLabel", "Next", MemoLeft, StripTop - 2 + RowGap, 64, 18);
    CurrentSnapshotLabel =
        MakeControl<tPXLabel32>(this, "CurrentSnapshotLabel", "", MemoLeft + 66, StripTop - 2, LabelWidth, 18);
    NextSnapshotLabel =
        MakeControl<tPXLabel32>(this, "NextSnapshotLabel", "", MemoLeft + 66, StripTop - 2 + RowGap, LabelWidth, 18);
    for (tPXLabel32* l : {CurrentSnapshotLabel, NextSnapshotLabel}) l->SetAlignment(taLeftJustify);
    static const char* const rowNames[2] = {"This", "Next"};
    for (int32_t row = 0; row < 2; ++row) {
        const std::string n = rowNames[row];
        // 36 for this snapshot's row, 58 for the next one's.
        const int32_t top = StripTop + row * RowGap;
        for (int32_t i = 0; i < StripIcons; ++i)
            ScopeIcons[row][i] = MakeControl<tPXBevel32>(this, n + "ScopeIcon" + std::to_string(i + 1), "",
                                                         StripLeft + i * IconPitch, top, IconSize, IconSize);
        // Place counts icon pitches from the start of the strip, so the indicators carry on
        // directly after the numbered icons.
        const auto indicator = [&](const char* Kind, int32_t Place) {
            return MakeControl<tPXBevel32>(this, n + Kind + "ScopeIndicator", "", StripLeft + Place * IconPitch, top,
                                           IconSize, IconSize);
        };
        TransportScopeIndicator[row] = indicator("Transport", StripIcons);
        LockScopeIndicator[row] = indicator("Lock", StripIcons + 1);
        WavesScopeIndicator[row] = indicator("Waves", StripIcons + 2);
        FourierScopeIndicator[row] = indicator("Fourier", StripIcons + 3);
        WavesScopeIndicator[row]->SetVisible(false);
        FourierScopeIndicator[row]->SetVisible(false);
    }

    // The bevel and the meter start with no width; ResizeDurationMeter gives them one from the
    // memo's.
    DurationBevel = MakeControl<tPXBevel32>(this, "DurationBevel", "", MemoLeft + 1, MemoTop - 18, 0, 14);
    DurationMeter = Make<tHMeter32>(this);
    DurationMeter->SetName("DurationMeter");
    DurationMeter->SetParent(this);
    DurationMeter->SetBounds(MemoLeft + 2, MemoTop - 17, 0, 12);

    Memo = Make<TMemo>(this);
    Memo->SetName("Memo");
    Memo->SetParent(this);
    Memo->SetBounds(MemoLeft, MemoTop, SnapshotNotesFormDesignedWidth - 2 * MemoLeft, SnapshotNotesFormDesignedHeight - MemoTop - 6);
    Memo->SetScrollBars(ssVertical);
    Memo->Anchors = akLeft | akTop | akRight | akBottom;
    // Leaving the memo stores the text, so typing needs no button to confirm it.
    Memo->OnExit = [this](TObject*) { CheckNotesStored(); };
    Memo->OnKeyPress = [this](TObject* Sender, char& Key) { MemoKeyPress(Sender, Key); };
    Memo->OnEnter = [this](TObject*) {
        if (KeyPad) KeyPad->EditorEnter(Memo);
    };

    ClearNotesButton->OnChange = [this](TObject* S) { ClearNotesButtonChange(S); };
    StyleButton->OnChange = [this](TObject* S) { StyleButtonChange(S); };
    KeyboardButton->OnChange = [this](TObject* S) { KeyboardButtonChange(S); };
    // The close button comes from the base form and may be absent.
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    FMeter = std::make_unique<tNotesMeter>(*this);
    SnapshotNotesFormPanel() = this;
    // Notes changed elsewhere (a macro, another console, the style panel's copy) are shown; the
    // panel's own changes are on it already.
    FNotesChanged = SubscribeSession(SnapshotNotesChanges, [this](const tSnapshotNotesChange& C) {
        // Tested before the sender, because the style panel's swatches must follow a custom colour
        // even when the change began here.
        if (C.SubID == snCustomColour) {
            if (StylePanel) StylePanel->SetCustomColours(SnapshotList().CustomColours, CustomColourCount - 1);
            return;
        }
        if (C.Sender == this) return;
        const tConsoleSnapshot* s = SnapshotList().Snapshot(C.Index);
        // A change to a snapshot other than the one shown needs no reload.
        if (!s || s != ThisSnapshot) return;
        GetValues();
    });
}

TSnapshotNotesForm::~TSnapshotNotesForm() {
    // The keypad may have gone already, so KeyPadExists is asked before the pointer is used.
    // Clearing its variable pointer keeps it from writing into this form's field later.
    if (KeyPadExists(KeyPad)) KeyPad->SetVarPointer<TKeyPadForm>(nullptr);
    // Repeats the clean-up of FormClose for a form destroyed without being closed. After a normal
    // close StylePanel is null and the erase below finds nothing.
    if (StylePanel) {
        StylePanel->SetVarPointer<TNotesStyleForm>(nullptr);
        StylePanel->Close();
    }
    tSnapshotForms& forms = SnapshotForms();
    forms.Unregister(this);
    std::erase(forms.DurationMeters, FMeter.get());
    if (SnapshotNotesFormPanel() == this) SnapshotNotesFormPanel() = nullptr;
}

void TSnapshotNotesForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    ReadStyleSheet("SnapshotNotesForm");
    // Under the snapshots panel's notes button, right edges aligned, 2 pixels below it.
    if (TSnapshotsForm* snapshots = SnapshotsForm(); snapshots && snapshots->NotesButton) {
        const tPXButton32& b = *snapshots->NotesButton;
        const TPoint at = snapshots->ClientToScreen(TPoint{b.Left() + b.Width(), b.Top() + b.Height() + 2});
        // SetBounds works in the parent's coordinates, so the screen point is converted when there
        // is a parent.
        const TPoint local = Parent() ? Parent()->ScreenToClient(at) : at;
        // Taking off the width aligns the right edges: a button ending at 900 puts a form 437 wide
        // at 463.
        SetBounds(local.X - Width(), local.Y, Width(), Height());
    }
    // With the plug-in rack or cue engine link the strip makes room for their indicator.
    const bool waves = PluginRackLink(), fourier = CueEngineLink();
    // Shift is one icon pitch. The labels then end at 260 and the strip starts at 262, which keeps
    // the 2 pixel gap and frees one place at the right.
    if (waves || fourier) {
        for (int32_t row = 0; row < 2; ++row) {
            // A fixed width, so setting it again on the second pass changes nothing. The icons
            // below move relative to where they are and must be shifted just once each.
            for (tPXLabel32* l : {CurrentSnapshotLabel, NextSnapshotLabel}) l->SetWidth(LabelWidth - Shift);
            for (tPXBevel32* c : ScopeIcons[row]) c->SetLeft(c->Left() - Shift);
            for (tPXBevel32* c : {TransportScopeIndicator[row], LockScopeIndicator[row], WavesScopeIndicator[row]})
                c->SetLeft(c->Left() - Shift);
            // Has to come after the shift above: this indicator takes the other one's new place,
            // and just one of the two is shown.
            FourierScopeIndicator[row]->SetLeft(WavesScopeIndicator[row]->Left());
            WavesScopeIndicator[row]->SetVisible(waves);
            FourierScopeIndicator[row]->SetVisible(!waves && fourier);
        }
    }
    ResizeDurationMeter();
    tSnapshotForms& forms = SnapshotForms();
    forms.DurationMeters.push_back(FMeter.get());
    forms.Register(this);
    // Last, once the panel is placed and registered, to fill it with the current snapshot.
    GetValues();
}

void TSnapshotNotesForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // First, while the memo and the snapshot pointer are still in use, so that closing keeps text
    // typed just before.
    CheckNotesStored();
    CloseKeyPad();
    TTouchForm::FormClose(Sender, Action);
    // Set after the base method so that its choice cannot replace this one; the form is freed once
    // closed.
    Action = caFree;
    if (StylePanel) {
        StylePanel->SetVarPointer<TNotesStyleForm>(nullptr);
        StylePanel->Close();
        StylePanel = nullptr;
    }
    SnapshotForms().Unregister(this);
    std::erase(SnapshotForms().DurationMeters, FMeter.get());
    // Cleared here too, so SnapshotNotesForm() reports the panel as closed without waiting for the
    // destructor.
    if (SnapshotNotesFormPanel() == this) SnapshotNotesFormPanel() = nullptr;
}

void TSnapshotNotesForm::FormResize(TObject* Sender) {
    TTouchForm::FormResize(Sender);
    // A resize can arrive before the constructor has made the memo. The buttons and duration
    // controls are made earlier, so once the memo exists they do too.
    if (!Memo) return;
    ResizeDurationMeter();
    AdjustFormToMatchTitle();
}

// The style panel's source row: the entry in the current set list if there is one, else the
// position in the snapshot list. The notes commands take the snapshot list position in both cases,
// so this value must not be passed to them.
int32_t TSnapshotNotesForm::SourceIndex(const tConsoleSnapshot* Snapshot) const {
    if (SnapshotSetList().CurrentSetlist()) return SnapshotSetList().GetSnapshotEntryIndexFromSetlist(Snapshot);
    return SnapshotList().IndexOf(Snapshot);
}

void TSnapshotNotesForm::SetTitleAndFit(const std::string& Title) {
    SetTitle(Title);
    AdjustFormToMatchTitle();
}

void TSnapshotNotesForm::GetValues() {
    // Must come before ThisSnapshot changes, or text typed for the old snapshot would be lost or
    // stored with the new one.
    CheckNotesStored();
    tSnapshotList& l = SnapshotList();
    ThisSnapshot = l.Snapshot(l.SurfaceSnapshotIndex);
    const std::string word = Globals().SnapshotWord;
    TFont& font = Memo->Font();
    if (tConsoleSnapshot* s = ThisSnapshot) {
        // The system window colour stands for no chosen background and is shown as white.
        Memo->SetColor(s->NotesColour == clWindow ? clWhite : s->NotesColour);
        font.SetColor(s->NotesFontColour);
        font.SetStyle(s->NotesFontStyle);
        // Size 0 and an empty font name count as not set and leave the memo's font as it is.
        if (s->NotesFontSize != 0) font.SetSize(s->NotesFontSize);
        if (!s->NotesFontName.str().empty()) font.SetName(s->NotesFontName.str());
        Memo->SetText(s->Notes);
        SetTitleAndFit(word + " Notes: " + NumberAndName(s, " - "));
        CurrentSnapshotLabel->SetCaption(NumberAndName(s, "  "));
    } else {
        Memo->SetColor(clWhite);
        Memo->SetText("");
        SetTitleAndFit(word + " Notes");
        CurrentSnapshotLabel->SetCaption("");
    }
    // Read back from the memo instead of copied from the snapshot, so that a difference made by
    // the control itself does not count as an edit.
    FStoredText = MemoText(*Memo);
    FForceStore = false;
    DrawScopeIndicators(0);

    tSnapshotSetList& sets = SnapshotSetList();
    // A current set list decides what comes next; otherwise it is the following snapshot in the
    // list. With 5 snapshots, index 4 fails 4 < 4 and there is no next one, while index -1 gives
    // snapshot 0.
    if (tSetlistRec* r = sets.CurrentSetlist())
        NextSnapshot = sets.GetSnapshotEntryFromSetlist(r->SelectedSnapshotIndex + 1);
    else
        NextSnapshot = l.SurfaceSnapshotIndex < l.Count() - 1 ? l.Snapshot(l.SurfaceSnapshotIndex + 1) : nullptr;
    NextSnapshotLabel->SetCaption(NumberAndName(NextSnapshot, "  "));
    DrawScopeIndicators(1);

    // An open style panel follows the new snapshot. With no snapshot it has nothing to edit, so it
    // is closed and its latching button released.
    if (StylePanel) {
        if (tConsoleSnapshot* s = ThisSnapshot) {
            StylePanel->SetValues(s->NotesFontSize, s->NotesFontStyle, s->NotesColour, s->NotesFontColour);
            StylePanel->FromSnapshotIndex = SourceIndex(s);
        } else {
            StylePanel->SetVarPointer<TNotesStyleForm>(nullptr);
            StylePanel->Close();
            StylePanel = nullptr;
            StyleButton->SetValue(0);
        }
    }
}

// Stores the memo's text if it differs from what was last loaded or stored, or if FForceStore asks
// for it. It is called from many places and costs little when nothing has changed.
void TSnapshotNotesForm::CheckNotesStored() {
    if (!ThisSnapshot || !Memo) return;
    const std::string text = MemoText(*Memo);
    if (text == FStoredText && !FForceStore) return;
    // Marked as handled before the checks below. A call arriving while the message or the command
    // runs finds nothing to do, and refused text is not reported again until it is edited or
    // forced.
    FStoredText = text;
    FForceStore = false;
    const int32_t index = SnapshotList().IndexOf(ThisSnapshot);
    // The snapshot has left the list, for instance after a load, so there is no place to store its
    // text.
    if (index < 0) return;
    if (!LiveSecurityAllows(SnapshotsSecuritySection)) {
        FormCalls().ShowInformation(NotStoredText, 0);
        return;
    }
    // Makes this panel the sender while the command runs, so the listener does not reload the memo
    // under the user's typing. The previous sender is put back afterwards, which keeps nested
    // changes right.
    const void* sender = std::exchange(SnapshotNotesSender(), this);
    CommandList().ExecuteText(S, snNotesText, index, text, true);
    SnapshotNotesSender() = sender;
}

// Row 0 is this snapshot, row 1 the next. Position p of the strip is bit p - 1 of the mask, so the
// transport indicator at position 9 tests bit 8. Without a snapshot the mask is 0 and the whole
// row goes blank.
void TSnapshotNotesForm::DrawScopeIndicators(int32_t Row) {
    if (Row < 0 || Row > 1) return;
    const tConsoleSnapshot* s = Row == 0 ? ThisSnapshot : NextSnapshot;
    const uint32_t icons = s ? TSnapshotOverviewForm::ScopeIcons(*s) : 0;
    // A place whose condition does not hold is the form's colour (the blank image).
    const TColor blank = Color();
    for (int32_t i = 0; i < StripIcons; ++i)
        ScopeIcons[Row][i]->SetColor(icons & (1u << i) ? TSnapshotOverviewForm::IconColour(i + 1) : blank);
    const auto show = [&](tPXBevel32* Indicator, int32_t Position) {
        Indicator->SetValue(icons & (1u << (Position - 1)) ? 1 : 0);
        Indicator->SetColor(Indicator->Value() ? TSnapshotOverviewForm::IconColour(Position) : blank);
    };
    show(TransportScopeIndicator[Row], 9);
    show(LockScopeIndicator[Row], 10);
    show(WavesScopeIndicator[Row], 11);
    show(FourierScopeIndicator[Row], 12);
    // Without its link an indicator reads 0 whatever the snapshot holds; FormCreate has left it
    // hidden in that case.
    if (!PluginRackLink()) WavesScopeIndicator[Row]->SetValue(0);
    if (!CueEngineLink()) FourierScopeIndicator[Row]->SetValue(0);
}

void TSnapshotNotesForm::DrawDuration(uint8_t Progress) { DurationMeter->SetValue(Progress); }

// During a range edit the change goes to the snapshots selected on the snapshots panel, and the
// one shown here is included only if it is selected. Otherwise it goes to the shown snapshot
// alone.
void TSnapshotNotesForm::ChangeStyle(uint16_t SubID, int32_t Value) {
    tSnapshotList& l = SnapshotList();
    // The positions are collected before the first command runs, so the commands cannot disturb
    // the walk through the selection.
    std::vector<int32_t> targets;
    const tSnapshotsPanel& panel = SnapshotsPanel();
    if (panel.Action == paRangeEdit) {
        for (const tConsoleSnapshot* s : panel.SelectList)
            if (const int32_t i = l.IndexOf(s); i >= 0) targets.push_back(i);
    } else if (ThisSnapshot) {
        targets.push_back(l.IndexOf(ThisSnapshot));
    }
    const void* sender = std::exchange(SnapshotNotesSender(), this);
    for (int32_t i : targets) CommandList().Execute(S, SubID, i, Value, true);
    SnapshotNotesSender() = sender;
}

// Keeps the meter 1 pixel inside its bevel on both sides: a memo 425 wide gives a bevel of 423 and
// a meter of 421. The lower limit of 0 covers a memo narrower than that margin.
void TSnapshotNotesForm::ResizeDurationMeter() {
    const int32_t w = Memo->Width();
    DurationBevel->SetWidth(std::max(0, w - 2));
    DurationMeter->SetWidth(std::max(0, w - 4));
}

void TSnapshotNotesForm::AdjustFormToMatchTitle() {
    if (!TitleLabel1 || !CloseButton) return;
    const int32_t text = TextWidthOf(TitleLabel1->Font(), TitleLabel1->Caption());
    const int32_t least = text + CloseButton->Width() + ClearNotesButton->Width() + StyleButton->Width() + 60;
    // The form is only ever widened here, never narrowed. If widening calls FormResize and so this
    // method again, the second pass finds the width sufficient and ends.
    if (Width() < least) SetWidth(least);
    // Between the buttons on the left and the close button.
    const int32_t left = KeyboardButton->Left() + KeyboardButton->Width();
    // The second argument is the room kept at the right, from the close button's left edge to the
    // form's edge.
    CentreTitle(left, Width() - CloseButton->Left());
}

void TSnapshotNotesForm::CloseKeyPad() {
    KeyboardButton->SetValue(0);
    CloseHeldKeyPad(KeyPad);
}

// Touching the memo places the caret and sliding from there scrolls it. A slide that began outside
// the memo does nothing here, and neither does a touch that is resizing the form.
void TSnapshotNotesForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
    if (TouchSizing) return;
    switch (State) {
    case tsTouch:
        LastScrollTouchY = Y;
        FScrolling = Memo->BoundsRect().Contains(TPoint{X, Y});
        if (!FScrolling) break;
        Memo->SetFocus();
        // X and Y are the form's, so the memo's corner is taken off: with the memo at 6, 98 a
        // touch at 16, 108 becomes 10, 10.
        Memo->SetSelStart(Memo->CharAtPoint(TPoint{X - Memo->Left(), Y - Memo->Top()}));
        break;
    case tsSlide:
        // Small movements of the finger do not scroll.
        if (!FScrolling || std::abs(LastScrollTouchY - Y) < 5) break;
        // One line for each 4 pixels: from 200 to 188 is 12 / 4 = 3 lines. The reference moves
        // only when a scroll happens, so slow slides under 5 pixels add up until they count.
        Memo->ScrollLines((LastScrollTouchY - Y) / 4);
        LastScrollTouchY = Y;
        break;
    default: FScrolling = false; break;
    }
}

void TSnapshotNotesForm::CloseButtonChange(TObject*) {
    BringToFront();
    // Closing by command also updates the visible flag, the snapshots panel's button and the
    // mirrored consoles. The command closes this form, which is then freed, so nothing of it may
    // be used after this line.
    CommandList().Execute(S, snNotesView, 0, 0, true);
}

void TSnapshotNotesForm::StyleButtonChange(TObject*) {
    // The pointer, not the button's value, decides between opening and closing. The variable
    // pointer is cleared first, since the field is set to null by hand here.
    if (StylePanel) {
        StylePanel->SetVarPointer<TNotesStyleForm>(nullptr);
        StylePanel->Close();
        StylePanel = nullptr;
        StyleButton->SetValue(0);
        return;
    }
    tConsoleSnapshot* s = ThisSnapshot;
    // The latching button has already gone down, so it is released when there is nothing to style.
    if (!s) {
        StyleButton->SetValue(0);
        return;
    }
    StylePanel = CreateForm<TNotesStyleForm>(MainUnit().MainForm);
    // Lets the style panel clear StylePanel when it closes on its own, so the tests of that
    // pointer stay valid.
    StylePanel->SetVarPointer(&StylePanel);
    StylePanel->SetValues(s->NotesFontSize, s->NotesFontStyle, s->NotesColour, s->NotesFontColour);
    StylePanel->SetCustomColours(SnapshotList().CustomColours, CustomColourCount - 1);
    StylePanel->FromSnapshotIndex = SourceIndex(s);
    StylePanel->OnTextChange = [this](TObject* S) { TextChange(S); };
    StylePanel->OnColourChange = [this](TObject* S) { TextColourChange(S); };
    StylePanel->OnBackgroundChange = [this](TObject* S) { BackgroundChange(S); };
    StylePanel->OnCustomColourChange = [this](TObject* S) { CustomColourChange(S); };
    StylePanel->Show();
    StyleButton->SetValue(1);
}

void TSnapshotNotesForm::KeyboardButtonChange(TObject*) {
    if (KeyboardButton->Value() == 0) {
        CloseKeyPad();
        return;
    }
    // The keypad is already open; a second one would replace the pointer to the first.
    if (KeyPad) return;
    KeyPad = ShowKeyPadForm(this, Memo);
    // The keypad forgets itself here when it closes on its own.
    if (KeyPad) KeyPad->SetVarPointer(&KeyPad);
}

void TSnapshotNotesForm::ClearNotesButtonChange(TObject*) {
    Memo->SetText("");
    // Forces the store even when the memo was empty before, where the comparison alone would find
    // no change.
    FForceStore = true;
    CheckNotesStored();
}

// Tab, Return and Escape store the text while the memo keeps the focus; other keys wait until it
// is left.
void TSnapshotNotesForm::MemoKeyPress(TObject*, char& Key) {
    if (Key != char(VK_TAB) && Key != char(VK_RETURN) && Key != char(VK_ESCAPE)) return;
    CheckNotesStored();
    if (Key == char(VK_ESCAPE) && KeyPad) {
        CloseKeyPad();
        // Uses up the Escape that closed the keypad. With no keypad open the key goes on as usual.
        Key = 0;
    }
}

void TSnapshotNotesForm::TextChange(TObject*) {
    if (!StylePanel || !ThisSnapshot) return;
    TFont& font = Memo->Font();
    font.SetSize(StylePanel->TextSize);
    font.SetStyle(StylePanel->TextStyle);
    // The command carries both values in one number, the size in the low byte and the style from
    // bit 16 up: size 12 with style 3 is 12 + 3 * 65536 = 196620.
    if (LiveSecurityAllows(SnapshotsSecuritySection))
        ChangeStyle(snNotesStyle, (StylePanel->TextSize & 0xFF) + StylePanel->TextStyle * 65536);
}

void TSnapshotNotesForm::TextColourChange(TObject*) {
    if (!StylePanel || !ThisSnapshot) return;
    // The memo shows the colour at once, even when live security keeps it from being stored; the
    // next GetValues brings back the stored colour.
    Memo->Font().SetColor(StylePanel->TextColour);
    if (LiveSecurityAllows(SnapshotsSecuritySection))
        ChangeStyle(snNotesTextColour, static_cast<int32_t>(StylePanel->TextColour));
}

void TSnapshotNotesForm::BackgroundChange(TObject*) {
    if (!StylePanel || !ThisSnapshot) return;
    Memo->SetColor(StylePanel->Background);
    if (LiveSecurityAllows(SnapshotsSecuritySection))
        ChangeStyle(snNotesBackground, static_cast<int32_t>(StylePanel->Background));
}

void TSnapshotNotesForm::CustomColourChange(TObject* Sender) {
    auto* swatch = dynamic_cast<tPXBevel32*>(static_cast<TComponent*>(Sender));
    if (!swatch) return;
    // The swatch's tag is the index of the custom colour. No sender is set, because the listener
    // deals with custom colours before it looks at the sender.
    CommandList().Execute(S, snCustomColour, swatch->Tag, static_cast<int32_t>(swatch->Color()), true);
}

// The selected snapshot moved: shown at once. Other repaints leave the text being typed alone.
void TSnapshotNotesForm::RepaintGrid() { RepaintItem(-1); }

void TSnapshotNotesForm::RepaintItem(int32_t) {
    tSnapshotList& l = SnapshotList();
    // Compares the snapshots themselves, not their positions, so moving the same snapshot within
    // the list does not reload the memo.
    if (l.Snapshot(l.SurfaceSnapshotIndex) != ThisSnapshot) GetValues();
    else Invalidate();
}

// Unlike RepaintItem this reloads even when the snapshot is the same, since its data may have
// changed. GetValues stores pending text first.
void TSnapshotNotesForm::RefreshRow(int32_t) { GetValues(); }

void SnapshotNotesViewCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TSnapshotNotesForm* form = SnapshotNotesFormPanel();
    // Below 0 toggles, 0 and 2 close, and other values open.
    const bool open = Value < 0 ? !form : Value != 0 && Value != 2;
    // Already in the wanted state: no second panel is made and nothing is announced or sent on.
    if (open == (form != nullptr)) return;
    // This flag is what a loaded session uses to bring the panel back.
    SnapshotList().NotesVisible = open;
    if (open) {
        form = CreateForm<TSnapshotNotesForm>(MainUnit().MainForm);
        form->Show();
    } else {
        form->Close();
    }
    // The snapshots panel's notes button follows.
    SnapshotsPanelChanged().Announce();
    // Sends the resulting state, not the value received. A toggle passed on as -1 could open the
    // panel on one console and close it on another.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(S, snNotesView, Index, false, open ? 1 : 0);
}

void RegisterSnapshotNotesViewCommand() {
    EnsureCommandList();
    // Registration may be repeated: an existing command is kept, and assigning the static
    // subscription below replaces the earlier one.
    if (!CommandList().Find(S, snNotesView))
        CommandList().CreateItem(S, snNotesView, "Snapshot Notes view", 204,
                                 [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                     SnapshotNotesViewCommand(Index, Value, ToNetwork);
                                 },
                                 0, 1);
    // A loaded session shows the panel as it was saved.
    static tSubscription sessionStart;
    sessionStart = SessionLoaded().Subscribe([] {
        const bool want = SnapshotList().NotesVisible;
        // Sent with ToNetwork false, so loading a session here does not open or close the panel on
        // the mirrored consoles. If the panel is already open and wanted, it is just refilled from
        // the new session.
        if (want != (SnapshotNotesFormPanel() != nullptr)) SnapshotNotesViewCommand(0, want ? 1 : 0, false);
        else if (SnapshotNotesFormPanel()) SnapshotNotesFormPanel()->GetValues();
    });
}

} // namespace zx
