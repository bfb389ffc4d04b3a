#pragma once
// The "Global Set to Defaults" touch form: channel-type buttons choose the channel types, each
// action button resets its controllers on every channel of those types (and springs back),
// UNDO returns to the state from before the first action.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class tConfirmForm;
class tPXBevel32;
class tPXButton32;
class tPXLabel32;

class TDefaultsForm : public TTouchForm {
public:
    explicit TDefaultsForm(TComponent* AOwner);
    ~TDefaultsForm() override;

    tPXButton32 *InputsDefaultButton = nullptr, *AuxesDefaultButton = nullptr, *GroupsDefaultButton = nullptr,
                *MatrixInsDefaultButton = nullptr, *MatrixOutsDefaultButton = nullptr,
                *GraphicEQsDefaultButton = nullptr, *CGsDefaultButton = nullptr;
    tPXButton32* AllChannelTypesButton = nullptr;
    tPXBevel32* ApplyToAllBevel = nullptr;
    tPXLabel32* NoteLabel = nullptr;
    tPXButton32* DefaultsUndoButton = nullptr;
    tPXButton32* AllControllersButton = nullptr;
    tConfirmForm* AllControllersConfirmForm = nullptr;

    // The channel-type buttons in the form's order, and every action button by its name.
    std::array<tPXButton32*, 7> ChannelTypeButtons() const;
    tPXButton32* ActionButton(const std::string& Name) const;
    const std::vector<tPXButton32*>& ActionButtons() const { return FActions; }

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void EnableButtons();
    void ChannelTypeButtonChange(TObject* Sender);
    void AllChannelTypesButtonChange(TObject* Sender);
    void AllControllersButtonChange(TObject* Sender);
    void AllControllersConfirm(tConfirmForm* Sender, bool Confirmed);
    void DefaultButtonRelease(TObject* Sender);
    void TamblorDefaultButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    void DefaultsUndoButtonChange(TObject* Sender);

private:
    std::vector<tPXButton32*> FActions;
    tSubscription FUndoChanged;
};

TDefaultsForm* DefaultsForm();
// 150/0: refused in Live; -1 toggles, 0 closes, 1 opens, 2 closes the form on top or brings it up.
void DefaultsFormCommand(int32_t Value, bool PassOn);
void RegisterDefaultsCommands();

} // namespace zx
