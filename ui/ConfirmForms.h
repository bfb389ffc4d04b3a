#pragma once
// A yes/no question next to the place on the screen that caused it, answered modally or
// through an event.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/widgets/StdCtrls.h"
#include "ui/TouchForms.h"

namespace zx {

class tConfirmForm;
using tConfirmEvent = std::function<void(tConfirmForm* Sender, bool Confirmed)>;

class tConfirmForm : public TTouchForm {
public:
    explicit tConfirmForm(TComponent* AOwner);

    TMemo* MessageMemo = nullptr;
    tPXButton32* YesButton = nullptr;
    tPXButton32* NoButton = nullptr;
    tPXLabel32* InfoWarningLabel = nullptr;   // "?"
    tPXLabel32* ExclamationMark = nullptr;    // "!", hidden

    tConfirmEvent ConfirmEvent;
    // Where a modal answer is stored as one byte (6 yes, 7 no); not owned.
    uint8_t* UserData = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void ButtonChange(TObject* Sender);
    void FormKeyPress(TObject* Sender, char& Key);
    void FormShow(TObject* Sender);
    // Shows "!" instead of "?".
    void ShowExclamationMark();
};

// The confirm form, owned by Owner, beside Rect (in Owner's client co-ordinates). Without an
// event but with UserData it waits for the answer and stores it there; otherwise the event
// reports the answer later.
tConfirmForm* ShowConfirmForm(TCustomForm* Owner, const TRect& Rect, const std::string& Message, uint8_t* UserData,
                              tConfirmEvent ConfirmEvent);

struct tConfirmFormsGlobals {
    tConfirmForm* ConfirmForm = nullptr;   // the open confirm form
};
tConfirmFormsGlobals& ConfirmFormsGlobals();
void ResetConfirmFormsGlobals();

} // namespace zx
