#pragma once
// The "STATUS" panel: one row per shown status item, a light for this console and a column of
// lights for every networked console. It is dragged by mouse between the main window, the meter
// bridge screen and the overview screen, and a touched light opens its diagnostics page.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Upward.h"
#include "settings/Diagnostics.h"
#include "ui/TouchForms.h"

namespace zx {

class TTimer;
class TWinControl;

// Docking places (IniParameter).
inline constexpr int32_t dpMainWindow = 0, dpMeterBridge = 1, dpOverview = 2;

// The screens the panel docks on and the diagnostics form it opens, above the settings forms.
class tSystemStatusFormCalls {
public:
    virtual ~tSystemStatusFormCalls() = default;
    // The open meter bridge and overview screens; null when there is none.
    virtual TWinControl* MeterBridgeScreen() {
        NoteUnregisteredCall("SystemStatusForm.MeterBridgeScreen");
        return nullptr;
    }
    virtual TWinControl* OverviewScreen() {
        NoteUnregisteredCall("SystemStatusForm.OverviewScreen");
        return nullptr;
    }
    // Brings the open diagnostics form to the page.
    virtual void ShowDiagnosticsPage(int32_t /*Page*/) { NoteUnregisteredCall("SystemStatusForm.ShowDiagnosticsPage"); }
};
inline tSystemStatusFormCalls& SystemStatusFormCalls() { return tUpward<tSystemStatusFormCalls>::Get(); }

class TSystemStatusForm : public TTouchForm {
public:
    explicit TSystemStatusForm(TComponent* AOwner);
    ~TSystemStatusForm() override;

    tIndicator32* StatusIndicator = nullptr;
    tPXLabel32* StatusLabel = nullptr;
    tPXLabel32* ColumnLabel = nullptr;
    tPXLabel32* tPXLabel321 = nullptr;

    struct tNetIndicatorRec {
        tPXLabel32* NameLabel = nullptr;
        std::vector<tIndicator32*> Indicators;   // one per row
    };

    bool MouseMoving = false;
    int32_t MouseX = 0, MouseY = 0;   // the grip point of a mouse drag, client co-ordinates
    int32_t ColumnGap = 28;
    int32_t LastStatusShown = -1;
    std::vector<tPXLabel32*> StatusLabels;           // the row captions
    std::vector<tIndicator32*> StatusIndicators;     // this console's lights; null for a row without
    std::vector<tNetIndicatorRec> NetIndicators;     // one per networked console
    TTimer* RefreshTimer = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void SetParentRect() override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

    void CreateLocalIndicators();
    void CreateNetworkIndicators(int32_t Consoles);
    // Docks where the panel lies now and brings it to the front: the session grid fills the
    // main window, so at the bottom of the stacking order the panel would be hidden.
    void DropForm();
    void PaintPanel(TObject* Sender);
    void PanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void PanelMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void PanelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void ControllerTouch(TObject* Sender);
    void ControllerRelease(TObject* Sender);
    void StatusIndicatorTouch(TObject* Sender);

    // The docking place of a parent window.
    int32_t PlaceOf(const TWinControl* Parent) const;

private:
    TWinControl* ScreenOf(int32_t Place) const;
    tPXLabel32* CopyLabel(const tPXLabel32& Model, const std::string& Caption, int32_t Left, int32_t Top);
    tIndicator32* CopyIndicator(int32_t Left, int32_t Top, int32_t Item);
    void HookMouse(TControl& Control);
    TPoint ScreenPoint(TObject* Sender, int32_t X, int32_t Y) const;
};

// The open panel; null when none.
TSystemStatusForm* SystemStatusForm();
// Option 600/50: on makes the panel (owned by the main window) when it is not open, off
// closes it.
void ShowSystemStatusForm(bool Show);
void CloseSystemStatusForm();
// The heading of a networked console's column: its name without blanks, the family word
// shortened to "Sv" and then cut to five characters.
std::string StatusColumnHeading(const std::string& ConsoleName);
// The level a peer's light shows: raw items and composites as the model gives them, except
// that a peer's "audio engine" is its "engine run" alone.
uint8_t PeerStatusLevel(int32_t Item, int32_t Console);
// The five lights, one frame per level 0-4.
TGlyphStrip StatusLightGlyphs();

} // namespace zx
