#pragma once
// The view options panel: rows small or large, touch to fire, the lists' background brightness,
// dark or light default text and the notes colour for names, each through command 1805.
#include <cstdint>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class tRotary32;

class TSnapshotViewOptionsForm : public TTouchForm {
public:
    explicit TSnapshotViewOptionsForm(TComponent* AOwner);
    ~TSnapshotViewOptionsForm() override;

    tPXButton32* SmallRowsButton = nullptr;
    tPXButton32* LargeRowsButton = nullptr;
    tPXButton32* TouchRecallButton = nullptr;
    tRotary32* BrightnessKnob = nullptr;
    tPXButton32* DefaultBrightnessButton = nullptr;
    tPXButton32* BlackTextButton = nullptr;
    tPXButton32* WhiteTextButton = nullptr;
    tPXButton32* UseNotesButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void RowsButtonChange(TObject* Sender);
    void TextButtonChange(TObject* Sender);
    void TouchRecallButtonChange(TObject* Sender);
    void UseNotesButtonChange(TObject* Sender);
    void BrightnessKnobChange(TObject* Sender);
    void DefaultBrightnessButtonChange(TObject* Sender);
    void ViewCloseButtonChange(TObject* Sender);

private:
    tSubscription FChanged;
    bool FSettingValues = false;
};

TSnapshotViewOptionsForm* SnapshotViewOptionsForm();
// 1805/0: -1 toggles, 0 closes, 1 opens when closed, 2 closes the panel on top and brings it to
// the front otherwise. ToNetwork passes it on to the mirrored consoles.
void SnapshotViewOptionsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterSnapshotViewOptionsPanelCommand();

} // namespace zx
