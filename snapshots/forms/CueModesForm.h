#pragma once
// The cue modes panel: a small floating status panel headed "CUE MODES" that shows whether
// snapshot auto-update is on and in which state relative changes are. It is dragged around the
// main window, or dropped onto one of the two other screens' forms, and remembers where it sits
// (IniParameter: 0 the main window, 1 the first screen, 2 the second). The snapshot views
// refresh it when they refresh.
#include <cstdint>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class TCueModesForm : public TTouchForm {
public:
    explicit TCueModesForm(TComponent* AOwner);
    ~TCueModesForm() override;

    static constexpr TColor OffColour = 5197823, OnColour = 45056;
    static constexpr TColor DisabledColour = 8421504, EnabledColour = 696786, ActiveColour = 45056;

    tPXLabel32* TitleCaption = nullptr;        // "CUE MODES"
    tPXLabel32* AutoUpdateCaption = nullptr;   // "auto-update"
    tPXBevel32* AutoUpdateBevel = nullptr;
    tPXLabel32* AutoUpdateLabel = nullptr;     // "OFF|ON"
    tPXBevel32* RelativeChangesBevel = nullptr;
    tPXLabel32* RelativeChangesLabel = nullptr;   // "DISABLED|ENABLED|ACTIVE"

    // The mouse drag in progress: its point in the panel's client co-ordinates.
    bool MouseMoving = false;
    int32_t MouseX = 0, MouseY = 0;

    // 0 off, 1 on; relative changes 0 disabled, 1 enabled, 2 active; -1 before the first read.
    int32_t AutoUpdateState = -1, RelativeChangesState = -1;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void SetParentRect() override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void DropForm();

    void CueModesFormPaint(TObject* Sender);
    void CueModesMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void CueModesMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void CueModesMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void ControllerTouch(TObject* Sender);
    void ControllerRelease(TObject* Sender);

    // The window that hosts the panel for a place number (the main window when that screen has
    // none).
    static TWinControl* HostFor(int32_t Place);

private:
    // The panel's own point for a point of one of its controls.
    TPoint FormPoint(TObject* Sender, int32_t X, int32_t Y) const;
    tSubscription FRefresh;
};

// The open panel, null when closed.
TCueModesForm* CueModesForm();
// Shows the panel (made on its remembered host when not open) or closes it.
void ShowCueModesForm(bool Show);

} // namespace zx
