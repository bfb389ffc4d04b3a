#pragma once
// Pop-ups that tell the operator something without blocking: a small stay-on-top touch form
// with a symbol, a title and the message, centred on its screen, that fades out after a few
// seconds (touching it stops or starts the fade); and the check with which the console lock
// refuses operations in its live security state.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "ui/TouchForms.h"

namespace zx {

class TWarningForm : public TTouchForm {
public:
    // The owner defaults to the application's main form. A message with a line feed gives the
    // title (the text before it) and the message (the text after it).
    TWarningForm(TComponent* AOwner, bool IsWarning, int32_t Screen, const std::string& Message);
    // A numbered pop-up freed with its screen's form without closing is announced as closed.
    ~TWarningForm() override;

    tPXLabel32* InfoWarningLabel = nullptr;
    TMemo* MessageMemo = nullptr;
    TTimer* FadeTimer = nullptr;

    int32_t AlphaDec = 0;    // taken off the opacity at the next tick
    int32_t WaitCount = 0;   // ticks left before the fade starts
    bool Fading = false;
    // Announced on WarningPopUps().Closed when the form closes; 0 for none.
    int32_t PopUpNumber = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void Fade();
    void CancelFade();
    void FadeTimerTimer(TObject* Sender);
};

// Pop-ups on screen 0 (the main form) or on surface screen 1..3.
TWarningForm* ShowInformation(const std::string& Message, int32_t Screen);
TWarningForm* ShowWarning(const std::string& Message, int32_t Screen);
// A warning pop-up the console model asked for: its number (never 0), announced on
// WarningPopUps().Closed when it closes.
int32_t ShowNumberedWarning(const std::string& Message, int32_t Screen);

// False (after one pop-up and a reset of the control) when live security refuses the section.
bool CheckLiveSecurity(tIndicator32* Control, uint8_t Section, int32_t Screen);
bool LiveSecurityAllows(uint8_t Section);
// The console lock's state changed (ControllerSettings().ConsoleLockState): forms that allow
// edits by the lock re-check their rights.
tListenerList<>& ConsoleLockChanged();

struct tWarningFormsGlobals {
    // The live-security pop-up that is open (cleared when it closes).
    TWarningForm* LiveSecurityWarning = nullptr;
    // The number the last numbered warning took.
    int32_t LastPopUpNumber = 0;
};
tWarningFormsGlobals& WarningFormsGlobals();
void ResetWarningFormsGlobals();

} // namespace zx
