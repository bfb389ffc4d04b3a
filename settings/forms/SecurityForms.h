#pragma once
// The console lock in the user's hands: the Console Security form chooses the mode and opens
// the password and restriction editors, the password prompt is the one usable window while the
// console is Unattended, and the password editor changes the Live or the Unattended password.
#include <cstdint>
#include <string>

#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "ui/TouchForms.h"

namespace zx {

class tCommandList;

// The asterisks and the message.
inline constexpr TColor SecurityOrange = 373483;
inline constexpr TColor PasswordPromptColour = 5602002;
inline constexpr int32_t PasswordEditMaxLength = 30;

class TSecurityForm : public TTouchForm {
public:
    explicit TSecurityForm(TComponent* AOwner);
    ~TSecurityForm() override;

    tPXBevel32* SetupBevel = nullptr;
    tPXBevel32* LiveBevel = nullptr;
    tPXBevel32* UnattendedBevel = nullptr;
    tPXButton32* SetupModeButton = nullptr;
    tPXButton32* LiveModeButton = nullptr;
    tPXButton32* UnattendedModeButton = nullptr;
    tPXLabel32* SetupLabel = nullptr;
    tPXButton32* SetupLiveButton = nullptr;
    tPXButton32* LivePasswordButton = nullptr;
    tPXLabel32* LockedLabel = nullptr;
    tPXLabel32* DisabledLabel = nullptr;
    tPXButton32* UnattendedPasswordButton = nullptr;
    tPXLabel32* LiveAsteriskLabel = nullptr;
    tPXLabel32* UnattendedAsteriskLabel = nullptr;
    tPXLabel32* AsteriskLabel = nullptr;
    tPXLabel32* AsteriskLegendLabel = nullptr;
    tPXLabel32* PasswordLabel2 = nullptr;
    tPXLabel32* PasswordLabel = nullptr;
    TEdit* PasswordEdit = nullptr;
    tPXLabel32* MessageLabel = nullptr;
    tPXButton32* ApplyButton = nullptr;
    tPXButton32* OKButton = nullptr;

    // The mode chosen here and not applied yet.
    int32_t NewSecurityMode = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void SetMessageLabel();
    bool LivePasswordValid() const;
    bool PromptVisible() const;

    void SecurityModeButtonChange(TObject* Sender);
    void OKButtonChange(TObject* Sender);
    void SetupLiveButtonChange(TObject* Sender);
    void LivePasswordButtonChange(TObject* Sender);
    void UnattendedPasswordButtonChange(TObject* Sender);
    void PasswordEditChange(TObject* Sender);
    void PasswordEditKeyPress(TObject* Sender, char& Key);
    void CloseButtonChange(TObject* Sender);

private:
    void PasswordButtonChange(tPXButton32& Button, uint8_t Type);
};

class TSecurityPasswordForm : public TTouchForm {
public:
    explicit TSecurityPasswordForm(TComponent* AOwner);
    ~TSecurityPasswordForm() override;

    TEdit* PasswordEdit = nullptr;
    // Wrong passwords wait here before the next try (the box is disabled meanwhile).
    TTimer* RetryTimer = nullptr;
    bool CloseAllowed = false;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void PasswordEditKeyPress(TObject* Sender, char& Key);
    void RetryTimerTimer(TObject* Sender);
};

class TPasswordEditForm : public TTouchForm {
public:
    explicit TPasswordEditForm(TComponent* AOwner);
    ~TPasswordEditForm() override;

    tPXLabel32* ExistingLabel = nullptr;
    tPXLabel32* NewLabel = nullptr;
    tPXLabel32* ConfirmNewLabel = nullptr;
    TEdit* ExistingEdit = nullptr;
    TEdit* NewEdit = nullptr;
    TEdit* ConfirmNewEdit = nullptr;
    tPXButton32* OKButton = nullptr;
    tPXLabel32* MessageLabel = nullptr;
    // 0 none, 1 Live, 2 Unattended.
    uint8_t PasswordType = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetPasswordType(uint8_t Type);
    bool ExistingPasswordValid() const;
    void ChangePassword();

    void EditKeyPress(TObject* Sender, char& Key);
    void ExistingEditExit(TObject* Sender);
    void OKButtonChange(TObject* Sender);
};

// The open forms; null when none.
TSecurityForm* SecurityForm();
TSecurityPasswordForm* SecurityPasswordForm();
TPasswordEditForm* PasswordEditForm();

// What the value of a security panel's command does: -1 toggles (Value becomes 0 or 1), 0
// closes, 1 opens the panel (made with Owner) when it is not open, 2 closes it when it is
// active and else brings it to the front. False for any other value: nothing changes. Form is
// the open panel, or null.
template <class TForm>
bool ApplySecurityPanelValue(TForm*& Form, int32_t& Value, TComponent* Owner) {
    if (Value == -1) Value = Form ? 0 : 1;
    if (Value == 0) {
        if (Form) Form->Close();
    } else if (Value == 1) {
        if (!Form) {
            Form = CreateForm<TForm>(Owner);
            Form->SetVarPointer(&Form);
            Form->Show();
        }
    } else if (Value == 2) {
        if (Form && Form->Active()) Form->Close();
        else if (Form) Form->BringToFront();
    } else {
        return false;
    }
    return true;
}

// 650/0: -1 toggles, 0 closes, 1 opens, 2 closes it on top or brings it to the front.
void SecurityPanelCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
// The password prompt while Unattended (made without an owner), or its end.
void ShowSecurityPasswordForm(bool Show);
void CloseSecurityForms();

// Registers 650/0 and the console lock's implementations of the lock interfaces (the model's
// check and start, the forms the lock changes).
void RegisterSecurityPanelCommand();
void RegisterConsoleLockCalls();

} // namespace zx
