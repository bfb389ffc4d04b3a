#pragma once
// The auto-update scope panel ("Group & Auto-Update Scope"): the recall scope panel showing and
// changing scope kind 1, its control group and gang buttons standing for the fader module's
// parameters 4 and 5 on every channel.
#include <cstdint>
#include <string>

#include "snapshots/forms/RecallScopeForm.h"

namespace zx {

inline constexpr uint16_t usUpdateScopePanel = 0;

class TAutoUpdateScopeForm : public TRecallScopeForm {
public:
    explicit TAutoUpdateScopeForm(TComponent* AOwner);
    ~TAutoUpdateScopeForm() override;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void MiscButtonChange(TObject* Sender) override;

protected:
    std::string ScopeWord() const override { return "Update"; }
    uint16_t ScopeSection() const override;
    uint16_t PanelSubID() const override { return usUpdateScopePanel; }
    std::string TitleText() const override;
    // Whether parameters 4 and 5 of input channel 1's fader module are in the update scope.
    void SetMiscButtons() override;
};

// The open panel, null when closed.
TAutoUpdateScopeForm* AutoUpdateScopeForm();
// 1815/0: -1 toggles, 0 closes, 1 opens, 2 closes when on top, else brings it to the front;
// other values below 0 change nothing. Notify passes it on to the mirrored consoles.
void UpdateScopePanelCommand(int32_t Index, int32_t Value, bool Notify);
void RegisterUpdateScopePanelCommand();

} // namespace zx
