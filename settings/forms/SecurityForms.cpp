/*
 * Lets the user change the console's lock mode and its two passwords through three forms, each
 * held in one static pointer. In the security form a mode button sets NewSecurityMode, GetValues
 * redraws from it and the current mode, and Apply or OK sends the change through the command list.
 * The password editor also sends its change as a command and calls back into the security form, so
 * that the buttons there show which password is being edited. The prompt returns to the previous
 * mode and cannot be closed until CloseAllowed is set. The end of the file connects the panel
 * command and the lock interface.
 */
#include "settings/forms/SecurityForms.h"
#include "settings/forms/LiveSecurityForm.h"

#include <algorithm>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/Controller.h"
#include "foundation/LinkCalls.h"
#include "foundation/Utils.h"
#include "foundation/ViewsChanged.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "settings/ConsoleLock.h"
#include "ui/FormControls.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr int32_t SFScreenWidth = 1536, SFScreenHeight = 2048;
constexpr char SFKeyEnter = 13, SFKeyEscape = 27;
constexpr uint32_t SFChangedMessageMs = 1200;
constexpr TColor SetupRowColour = 0x00C000, LiveRowColour = 0x00A0FF, UnattendedRowColour = 0x0000E0;

// Returned by reference because the address of the static is handed to SetVarPointer and to
// ApplySecurityPanelValue, which write through it. The two functions below work the same way.
TSecurityForm*& SFTheSecurityForm() {
    static TSecurityForm* f = nullptr;
    return f;
}
TSecurityPasswordForm*& SFThePasswordForm() {
    static TSecurityPasswordForm* f = nullptr;
    return f;
}
TPasswordEditForm*& SFTheEditForm() {
    static TPasswordEditForm* f = nullptr;
    return f;
}

// A reset clears the pointers without closing or freeing the forms.
[[maybe_unused]] const bool SecurityFormsResetRegistered = RegisterUnitReset("SecurityForms", [] {
    SFTheSecurityForm() = nullptr;
    SFThePasswordForm() = nullptr;
    SFTheEditForm() = nullptr;
});

// Scales the three low bytes one by one, cutting off fractions, and drops the top byte. With 0.3,
// 0x00C000 gives 192 * 0.3 = 57.6, cut to 57, so the result is 0x003900.
TColor SFDarkened(TColor Colour, double Factor) {
    const auto part = [&](int32_t Shift) {
        return static_cast<TColor>(static_cast<int32_t>(((Colour >> Shift) & 0xFF) * Factor)) << Shift;
    };
    return part(0) | part(8) | part(16);
}

TEdit* SFMakePasswordEdit(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width) {
    auto* e = Make<TEdit>(Form);
    e->SetName(Name);
    e->SetParent(Form);
    e->SetBounds(Left, Top, Width, 28);
    e->SetMaxLength(PasswordEditMaxLength);
    e->SetPasswordChar('*');
    return e;
}

tPXLabel32* SFMakeLabel(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                      int32_t Width, int32_t Height = 22) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetBorderSize(0);
    return l;
}

// A null, hidden or disabled box is passed over, so callers need not check first.
void SFFocus(TEdit* Edit) {
    if (Edit && Edit->CanFocus()) Edit->SetFocus();
}

// Above 96 pixels per inch the form is allowed to rescale. Both callers run this before the base
// FormCreate, so the flag is settled by then.
void SFPlaceScaled(TTouchForm& Form) {
    if (TouchServices().PixelsPerInch > 96) Form.DontRescale = false;
}

void SFRefreshSecurityForm() {
    if (TSecurityForm* f = SFTheSecurityForm()) f->GetValues();
}

// Index 0 marks this as neither password's own change: the editor sends 1 for Live and 2 for
// Unattended with the same command.
void SFResetPasswordsCommand() { CommandList().ExecuteText(SecurityCommandSection, scSetPassword, 0, "", true); }

} // namespace

TSecurityForm* SecurityForm() { return SFTheSecurityForm(); }
TSecurityPasswordForm* SecurityPasswordForm() { return SFThePasswordForm(); }
TPasswordEditForm* PasswordEditForm() { return SFTheEditForm(); }

// ==== Commands ====

void SecurityPanelCommand(tCommandList* /*Sender*/, uint16_t /*SubID*/, int32_t Index, int32_t Value, bool ToNetwork) {
    // A toggle is resolved here, since Value is passed by reference: -1 with the form open becomes
    // 0. The broadcast below then carries 0, and the receivers get a definite state where a toggle
    // could leave them in opposite ones.
    if (!ApplySecurityPanelValue(SFTheSecurityForm(), Value, MainUnit().MainForm)) return;
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(SecurityCommandSection, scSecurityPanel, Index, false, Value);
    ViewsChanged() = true;
}

// Safe to repeat in either direction: a second show keeps the open prompt with what was typed, and
// a hide without a prompt does nothing.
void ShowSecurityPasswordForm(bool Show) {
    TSecurityPasswordForm*& form = SFThePasswordForm();
    if (Show) {
        if (form) return;
        // No owner: it stays usable while every owned form is disabled.
        form = CreateForm<TSecurityPasswordForm>(nullptr);
        form->SetVarPointer(&form);
        form->Show();
        SFFocus(form->PasswordEdit);
    } else if (form) {
        // FormClose refuses to close until this is set.
        form->CloseAllowed = true;
        form->Close();
    }
}

// The editor goes first, while the security form it refreshes on closing still exists. Nothing is
// broadcast from here.
void CloseSecurityForms() {
    if (SFTheEditForm()) SFTheEditForm()->Close();
    if (SFTheSecurityForm()) SFTheSecurityForm()->Close();
}

// ==== Console Security form ====

TSecurityForm::~TSecurityForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (SFTheSecurityForm() == this) SFTheSecurityForm() = nullptr;
}

// Builds the controls with fixed positions and wires their events; values and row colours come
// later, in FormCreate and GetValues.
TSecurityForm::TSecurityForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("SecurityForm");
    SetFormStyle(fsStayOnTop);
    SetTitle("Console Security");
    SetClientWidth(600);
    SetClientHeight(330);

    struct tRow {
        tPXBevel32** Bevel;
        const char* Name;
        int32_t Top;
    };
    // The table holds addresses of the members, so one loop can make the bevels and store them.
    // The mode buttons below reuse its tops: 36 + 12 puts the Setup button at 48.
    const tRow rows[] = {{&SetupBevel, "SetupBevel", 36}, {&LiveBevel, "LiveBevel", 116},
                         {&UnattendedBevel, "UnattendedBevel", 196}};
    for (const tRow& r : rows) *r.Bevel = MakeControl<tPXBevel32>(this, r.Name, "", 6, r.Top, 588, 74);
    const char* captions[] = {"Setup", "Live", "Unattended"};
    tPXButton32** modes[] = {&SetupModeButton, &LiveModeButton, &UnattendedModeButton};
    const char* names[] = {"SetupModeButton", "LiveModeButton", "UnattendedModeButton"};
    for (int32_t i = 0; i < 3; ++i) {
        tPXButton32* b = MakeButton(this, names[i], captions[i], 14, rows[i].Top + 12, 130, 50, true);
        // SecurityModeButtonChange takes the Tag as the mode number, so the order of these arrays
        // must agree with smSetup, smLive and smUnattended.
        b->Tag = i;
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { SecurityModeButtonChange(S); };
        *modes[i] = b;
    }
    SetupLabel = SFMakeLabel(this, "SetupLabel", "All operations enabled", 156, 62, 200);
    PasswordLabel2 = SFMakeLabel(this, "PasswordLabel2", "Live", 370, 50, 80);
    PasswordLabel = SFMakeLabel(this, "PasswordLabel", "password:", 370, 72, 80);
    PasswordEdit = SFMakePasswordEdit(this, "PasswordEdit", 452, 58, 134);
    PasswordEdit->OnChange = [this](TObject* S) { PasswordEditChange(S); };
    PasswordEdit->OnKeyPress = [this](TObject* S, char& K) { PasswordEditKeyPress(S, K); };
    // The Live password prompt sits in the Setup row and starts hidden; GetValues shows it when
    // leaving Live needs the password.
    for (TControl* c : std::initializer_list<TControl*>{PasswordLabel2, PasswordLabel, PasswordEdit}) c->SetVisible(false);

    SetupLiveButton = MakeButton(this, "SetupLiveButton", "set Live restrictions", 156, 130, 190, 44, true);
    SetupLiveButton->OnChange = [this](TObject* S) { SetupLiveButtonChange(S); };
    LivePasswordButton = MakeButton(this, "LivePasswordButton", "set Live password", 356, 130, 190, 44, true);
    LivePasswordButton->OnChange = [this](TObject* S) { LivePasswordButtonChange(S); };
    LiveAsteriskLabel = SFMakeLabel(this, "LiveAsteriskLabel", "*", 552, 134, 20, 30);

    LockedLabel = SFMakeLabel(this, "LockedLabel", "Console locked", 156, 210, 190);
    DisabledLabel = SFMakeLabel(this, "DisabledLabel", "All operations disabled", 156, 236, 190);
    UnattendedPasswordButton =
        MakeButton(this, "UnattendedPasswordButton", "set Unattended password", 356, 210, 190, 44, true);
    UnattendedPasswordButton->OnChange = [this](TObject* S) { UnattendedPasswordButtonChange(S); };
    UnattendedAsteriskLabel = SFMakeLabel(this, "UnattendedAsteriskLabel", "*", 552, 214, 20, 30);

    AsteriskLabel = SFMakeLabel(this, "AsteriskLabel", "*", 8, 276, 14);
    AsteriskLegendLabel = SFMakeLabel(this, "AsteriskLegendLabel", "These require a password to unlock", 24, 276, 300);
    MessageLabel = SFMakeLabel(this, "MessageLabel", "", 8, 300, 400);

    ApplyButton = MakeButton(this, "ApplyButton", "Apply", 420, 280, 80, 40, false);
    OKButton = MakeButton(this, "OKButton", "OK", 510, 280, 80, 40, false);
    // Apply and OK share one handler, which tells them apart by Sender.
    for (tPXButton32* b : {ApplyButton, OKButton}) {
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { OKButtonChange(S); };
    }
    ApplyButton->SetEnabled(false);
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
}

void TSecurityForm::FormCreate(TObject* Sender) {
    SFPlaceScaled(*this);
    TTouchForm::FormCreate(Sender);
    // Designed green, amber and red, shown at 0.3.
    SetupBevel->SetColor(SFDarkened(SetupRowColour, 0.3));
    LiveBevel->SetColor(SFDarkened(LiveRowColour, 0.3));
    UnattendedBevel->SetColor(SFDarkened(UnattendedRowColour, 0.3));
    for (tPXLabel32* l : {LiveAsteriskLabel, UnattendedAsteriskLabel, AsteriskLabel, MessageLabel})
        l->Font().SetColor(SecurityOrange);
    // While Unattended, the mode to return to is preselected. It then differs from the current
    // mode, and Apply or OK can leave Unattended at once.
    NewSecurityMode = SecurityMode() == smUnattended ? PreviousSecurityMode() : SecurityMode();
    // Centred across, with a third of the spare height above: a form 330 high would start at (2048
    // - 330) / 3 = 572.
    SetBounds((SFScreenWidth - Width()) / 2, (SFScreenHeight - Height()) / 3, Width(), Height());
    GetValues();
}

// The two editors opened from here end with this form. The restrictions panel gets its 0 with the
// network flag off.
void TSecurityForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (SFTheEditForm()) SFTheEditForm()->Close();
    CommandList().Execute(LiveSecurityCommandSection, lsLiveSecurityPanel, 0, 0, false);
    TTouchForm::FormClose(Sender, Action);
}

bool TSecurityForm::PromptVisible() const { return PasswordEdit->Visible(); }

// The master password is accepted in place of the Live one.
bool TSecurityForm::LivePasswordValid() const {
    const std::string text = PasswordEdit->Text();
    return IsLivePassword(text) || IsMasterPassword(text);
}

// Redraws the form from the lock's state, the open editors and NewSecurityMode. It is called after
// any choice made here and by the password editor, so it must not change the choice itself.
void TSecurityForm::GetValues() {
    SetupModeButton->SetValue(NewSecurityMode == smSetup);
    LiveModeButton->SetValue(NewSecurityMode == smLive);
    UnattendedModeButton->SetValue(NewSecurityMode == smUnattended);
    SetupLiveButton->SetValue(LiveSecurityForm() != nullptr);
    const TPasswordEditForm* editor = SFTheEditForm();
    // The button stays down while the editor is open for its password. An editor that is closing
    // has PasswordType 0 and so releases both buttons.
    LivePasswordButton->SetValue(editor && editor->PasswordType == 1);
    UnattendedPasswordButton->SetValue(editor && editor->PasswordType == 2);
    const bool setup = SecurityMode() == smSetup;
    LivePasswordButton->SetEnabled(setup);
    UnattendedPasswordButton->SetEnabled(setup);
    LiveAsteriskLabel->SetVisible(!LivePasswordEmpty());
    UnattendedAsteriskLabel->SetVisible(!UnattendedPasswordEmpty());
    // A password is asked for in one case: going from Live to Setup while a Live password is set.
    // Going from Live to Unattended, for example, shows no prompt.
    const bool prompt = !LivePasswordEmpty() && NewSecurityMode == smSetup && SecurityMode() == smLive;
    for (TControl* c : std::initializer_list<TControl*>{PasswordLabel2, PasswordLabel, PasswordEdit}) c->SetVisible(prompt);
    if (prompt) SFFocus(PasswordEdit);
    // Comes after the prompt's visibility is set, because the message and the Apply button depend
    // on it.
    SetMessageLabel();
    OKButton->SetEnabled(!prompt || LivePasswordValid());
}

// Explains the pending choice and enables Apply when it can be carried out. With nothing pending
// the text is empty and Apply is off.
void TSecurityForm::SetMessageLabel() {
    const int32_t mode = SecurityMode();
    if (NewSecurityMode == mode) {
        MessageLabel->SetCaption("");
        ApplyButton->SetEnabled(false);
        return;
    }
    // A hidden prompt counts as valid. From Live to Setup with a wrong or missing password this is
    // false, so the last message asks for the password and Apply stays disabled.
    const bool valid = !PromptVisible() || LivePasswordValid();
    if (NewSecurityMode == smLive) MessageLabel->SetCaption("Press Apply or OK to enable Live Security");
    else if (NewSecurityMode == smUnattended) MessageLabel->SetCaption("Press Apply or OK to enable Unattended Security");
    else if (mode != smLive || valid) MessageLabel->SetCaption("Press Apply or OK to disable Security");
    else MessageLabel->SetCaption("Enter the Live password then press Apply or OK");
    ApplyButton->SetEnabled(valid);
}

void TSecurityForm::SecurityModeButtonChange(TObject* Sender) {
    // The button's value is not looked at: pressing the chosen mode again picks it again, and
    // GetValues puts the three buttons back in step.
    NewSecurityMode = static_cast<tPXButton32*>(Sender)->Tag;
    GetValues();
}

void TSecurityForm::OKButtonChange(TObject* Sender) {
    auto* button = static_cast<tPXButton32*>(Sender);
    // Acts on the press; a button going back to 0 is ignored.
    if (button->Value() == 0) return;
    // Leaving Live with the master password also sends the password reset, ahead of the mode
    // change. The text has to be read before it is cleared below.
    if (PromptVisible() && IsMasterPassword(PasswordEdit->Text())) SFResetPasswordsCommand();
    if (NewSecurityMode != SecurityMode())
        CommandList().Execute(SecurityCommandSection, scSecurityMode, 0, NewSecurityMode, true);
    // OK closes the form, and so does Apply once the console is Unattended. The return matters:
    // the form has been closed and its controls should not be used after that.
    if (button == OKButton || SecurityMode() == smUnattended) {
        SecurityPanelCommand(nullptr, scSecurityPanel, 0, 0, true);
        return;
    }
    // Apply keeps the form open, so the button is released and the typed password removed before
    // the new state is shown.
    ApplyButton->SetValue(0);
    PasswordEdit->SetText("");
    GetValues();
}

void TSecurityForm::SetupLiveButtonChange(TObject* /*Sender*/) {
    CommandList().Execute(LiveSecurityCommandSection, lsLiveSecurityPanel, 0, SetupLiveButton->Value(), true);
}

// Opens, switches or closes the one password editor. With the editor open for Live, pressing the
// Unattended button keeps the form and changes its type from 1 to 2.
void TSecurityForm::PasswordButtonChange(tPXButton32& Button, uint8_t Type) {
    TPasswordEditForm*& editor = SFTheEditForm();
    if (Button.Value() == 0) {
        if (editor) editor->Close();
        return;
    }
    if (!editor) {
        editor = CreateForm<TPasswordEditForm>(MainUnit().MainForm);
        editor->SetVarPointer(&editor);
        editor->Show();
    }
    // Needed for a new editor as well, which starts with type 0; it also refreshes the buttons
    // here.
    editor->SetPasswordType(Type);
}

void TSecurityForm::LivePasswordButtonChange(TObject* /*Sender*/) { PasswordButtonChange(*LivePasswordButton, 1); }

void TSecurityForm::UnattendedPasswordButtonChange(TObject* /*Sender*/) {
    PasswordButtonChange(*UnattendedPasswordButton, 2);
}

void TSecurityForm::PasswordEditChange(TObject* /*Sender*/) {
    OKButton->SetEnabled(LivePasswordValid());
    SetMessageLabel();
}

void TSecurityForm::PasswordEditKeyPress(TObject* /*Sender*/, char& Key) {
    if (Key != SFKeyEnter) return;
    // Enter is consumed even when the password is wrong.
    Key = 0;
    if (!LivePasswordValid()) return;
    // OKButtonChange ignores a button whose value is 0, so the press is set before the handler is
    // called.
    OKButton->SetValue(1);
    OKButtonChange(OKButton);
}

void TSecurityForm::CloseButtonChange(TObject* /*Sender*/) {
    BringToFront();
    SecurityPanelCommand(nullptr, scSecurityPanel, 0, 0, true);
}

// ==== Password prompt ====

TSecurityPasswordForm::~TSecurityPasswordForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (SFThePasswordForm() == this) SFThePasswordForm() = nullptr;
}

// Has no visible way out: the close button is hidden and disabled, and the timer stays off until a
// wrong password starts it.
TSecurityPasswordForm::TSecurityPasswordForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("SecurityPasswordForm");
    SetFormStyle(fsStayOnTop);
    SetTitle("Console Locked");
    SetClientWidth(360);
    SetClientHeight(110);
    SetColor(PasswordPromptColour);
    SFMakeLabel(this, "PasswordLabel", "password:", 16, 56, 90);
    PasswordEdit = SFMakePasswordEdit(this, "PasswordEdit", 110, 52, 230);
    PasswordEdit->OnKeyPress = [this](TObject* S, char& K) { PasswordEditKeyPress(S, K); };
    RetryTimer = Make<TTimer>(this);
    RetryTimer->SetEnabled(false);
    RetryTimer->OnTimer = [this](TObject* S) { RetryTimerTimer(S); };
    if (CloseButton) {
        CloseButton->SetVisible(false);
        CloseButton->SetEnabled(false);
    }
}

void TSecurityPasswordForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    // Set again after the base FormCreate, so the colour and the hidden close button hold whatever
    // that did to them.
    SetColor(PasswordPromptColour);
    if (CloseButton) {
        CloseButton->SetVisible(false);
        CloseButton->SetEnabled(false);
    }
    SetBounds((SFScreenHeight - Width()) / 2, (SFScreenWidth - Height()) / 2, Width(), Height());
}

void TSecurityPasswordForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (!CloseAllowed) {
        // caNone keeps the form open, and the base handler is not told of a close that does not
        // happen.
        Action = caNone;
        return;
    }
    TTouchForm::FormClose(Sender, Action);
}

// Checks the text on Enter. A right password sends the mode command and leaves the prompt open;
// its end comes through ShowSecurityPasswordForm(false).
void TSecurityPasswordForm::PasswordEditKeyPress(TObject* /*Sender*/, char& Key) {
    if (Key != SFKeyEnter) return;
    Key = 0;
    const std::string text = PasswordEdit->Text();
    // Read before the commands run, since they change the lock's state.
    const int32_t back = PreviousSecurityMode();
    if (IsMasterPassword(text)) {
        SFResetPasswordsCommand();
        CommandList().Execute(SecurityCommandSection, scSecurityMode, 0, back, true);
    } else if (IsUnattendedPassword(text)) {
        CommandList().Execute(SecurityCommandSection, scSecurityMode, 0, back, true);
    } else {
        PasswordEdit->SetText("");
        // The next try waits, longer after each wrong one; the main thread goes on.
        PasswordEdit->SetEnabled(false);
        // The call both records the failure and returns the wait in milliseconds for the timer.
        RetryTimer->SetInterval(NoteWrongUnattendedPassword());
        RetryTimer->SetEnabled(true);
    }
}

void TSecurityPasswordForm::RetryTimerTimer(TObject* /*Sender*/) {
    // Stopped at its first tick, so one wrong password gives one wait.
    RetryTimer->SetEnabled(false);
    PasswordEdit->SetEnabled(true);
    SFFocus(PasswordEdit);
}

// ==== Password editor ====

TPasswordEditForm::~TPasswordEditForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (SFTheEditForm() == this) SFTheEditForm() = nullptr;
}

TPasswordEditForm::TPasswordEditForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("PasswordEditForm");
    SetFormStyle(fsStayOnTop);
    SetTitle("Change Password");
    SetClientWidth(420);
    SetClientHeight(220);
    ExistingLabel = SFMakeLabel(this, "ExistingLabel", "existing password", 12, 44, 170);
    ExistingEdit = SFMakePasswordEdit(this, "ExistingEdit", 190, 40, 216);
    NewLabel = SFMakeLabel(this, "NewLabel", "new password", 12, 80, 170);
    NewEdit = SFMakePasswordEdit(this, "NewEdit", 190, 76, 216);
    ConfirmNewLabel = SFMakeLabel(this, "ConfirmNewLabel", "confirm new password", 12, 116, 170);
    ConfirmNewEdit = SFMakePasswordEdit(this, "ConfirmNewEdit", 190, 112, 216);
    // One key handler serves the three boxes and moves on by Sender: existing, new, confirm, then
    // the change itself.
    for (TEdit* e : {ExistingEdit, NewEdit, ConfirmNewEdit})
        e->OnKeyPress = [this](TObject* S, char& K) { EditKeyPress(S, K); };
    ExistingEdit->OnExit = [this](TObject* S) { ExistingEditExit(S); };
    MessageLabel = SFMakeLabel(this, "MessageLabel", "", 12, 156, 300);
    MessageLabel->Font().SetColor(clYellow);
    OKButton = MakeButton(this, "OKButton", "OK", 326, 160, 80, 44, false);
    OKButton->SetAlignment(taCenter);
    OKButton->SetEnabled(false);
    OKButton->OnChange = [this](TObject* S) { OKButtonChange(S); };
}

void TPasswordEditForm::FormCreate(TObject* Sender) {
    SFPlaceScaled(*this);
    TTouchForm::FormCreate(Sender);
    const TSecurityForm* security = SFTheSecurityForm();
    // Goes directly below the security form if it fits. With that form's bottom at 902 and an
    // editor 220 high, 2048 - 220 = 1828 is enough; otherwise the editor is centred on the screen.
    if (security && SFScreenHeight - Height() >= security->Top() + security->Height())
        SetBounds(security->Left() + (security->Width() - Width()) / 2, security->Top() + security->Height(), Width(),
                  Height());
    else
        SetBounds((SFScreenWidth - Width()) / 2, (SFScreenHeight - Height()) / 2, Width(), Height());
}

void TPasswordEditForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Cleared before the refresh below, which would otherwise still show this password's button as
    // pressed. It also stops ExistingEditExit from pulling the focus back during the close.
    PasswordType = 0;
    TTouchForm::FormClose(Sender, Action);
    SFRefreshSecurityForm();
}

// Starts the editor afresh for Type 1 or 2. The boxes are emptied so that text typed for one
// password is not used for the other, and OK waits for the existing password to be checked again.
void TPasswordEditForm::SetPasswordType(uint8_t Type) {
    for (TEdit* e : {ExistingEdit, NewEdit, ConfirmNewEdit}) e->SetText("");
    PasswordType = Type;
    if (Type == 1) SetTitle("Change Live Password");
    else if (Type == 2) SetTitle("Change Unattended Password");
    MessageLabel->SetCaption("");
    OKButton->SetEnabled(false);
    SFRefreshSecurityForm();
    SFFocus(ExistingEdit);
}

bool TPasswordEditForm::ExistingPasswordValid() const {
    const std::string text = ExistingEdit->Text();
    if (IsMasterPassword(text)) return true;
    // With type 0 neither password matches, which leaves the master password as the one accepted.
    return PasswordType == 1 ? IsLivePassword(text) : PasswordType == 2 && IsUnattendedPassword(text);
}

// Checks the existing password as the box is left. A wrong one disables OK and brings the focus
// back, so the user stays there until it is right or the form closes.
void TPasswordEditForm::ExistingEditExit(TObject* /*Sender*/) {
    if (PasswordType == 0) return;
    if (ExistingPasswordValid()) {
        MessageLabel->SetCaption("");
        OKButton->SetEnabled(true);
        return;
    }
    MessageLabel->SetCaption("existing password is not correct");
    OKButton->SetEnabled(false);
    SFFocus(ExistingEdit);
}

void TPasswordEditForm::EditKeyPress(TObject* Sender, char& Key) {
    if (Key == SFKeyEscape) {
        Key = 0;
        Close();
        return;
    }
    if (Key != SFKeyEnter) return;
    Key = 0;
    if (Sender == ExistingEdit) {
        SFFocus(NewEdit);
        // Leaving the box by Enter checks it as leaving it by a touch does.
        ExistingEditExit(ExistingEdit);
    } else if (Sender == NewEdit) {
        SFFocus(ConfirmNewEdit);
    } else {
        ChangePassword();
    }
}

void TPasswordEditForm::OKButtonChange(TObject* /*Sender*/) {
    if (OKButton->Value() != 0) ChangePassword();
}

// Checks the existing password again, as Enter in the last box gets here without the OK button. A
// failed check leaves the form open with its message; success or an unchanged password closes it.
void TPasswordEditForm::ChangePassword() {
    const uint8_t type = PasswordType;
    bool close = false;
    if (!ExistingPasswordValid()) {
        MessageLabel->SetCaption("existing password is not correct");
    } else if (NewEdit->Text() != ConfirmNewEdit->Text()) {
        MessageLabel->SetCaption("new passwords do not match");
    } else {
        const std::string text = NewEdit->Text();
        // The same text again changes nothing.
        const bool same = type == 1 ? IsLivePassword(text) : IsUnattendedPassword(text);
        if (!same) {
            CommandList().ExecuteText(SecurityCommandSection, scSetPassword, type, text, true);
            MessageLabel->SetCaption(type == 1 ? "Live password changed" : "Unattended password changed");
            // Drawn at once so the message can be read during the wait of 1200 ms before the form
            // closes.
            MessageLabel->Repaint();
            DelayMs(SFChangedMessageMs);
        }
        close = true;
    }
    if (close) {
        Close();
        return;
    }
    // After a failed check the button is released, ready for another press.
    if (PasswordType != 0) OKButton->SetValue(0);
}

// ==== Registration ====

namespace {

// Adapts the lock's free functions to the interface that lower units call. The zx:: prefix is
// needed: inside the class the plain name SecurityMode would find the method itself and call it
// without end.
class tConsoleLock : public tConsoleLockCalls {
public:
    void SetSecurityModeStart() override { SetSecurityMode(nullptr, scSecurityMode, 0, smLive, false); }
    bool CheckLiveSecurity(tController* Control, int32_t Section, int32_t Screen) override {
        if (zx::CheckLiveSecurity(nullptr, static_cast<uint8_t>(Section), Screen)) return true;
        // A refused control goes back to 0 on this console only.
        if (Control) Control->SetOutputValue(true, true, 0.0f);
        return false;
    }
    uint8_t SecurityMode() override { return zx::SecurityMode(); }
};

} // namespace

void RegisterSecurityPanelCommand() {
    RegisterSecurityCommands();
    tCommandList& list = CommandList();
    // A repeated call finds the item and does not create it twice.
    if (list.Find(SecurityCommandSection, scSecurityPanel)) return;
    list.CreateItem(SecurityCommandSection, scSecurityPanel, "Console Security panel", 203, &SecurityPanelCommand, 0, 1);
}

void RegisterConsoleLockCalls() {
    // Static, because its address is registered and must stay valid after this function returns.
    static tConsoleLock lock;
    tUpward<tConsoleLockCalls>::Register(&lock);
}

} // namespace zx
