#pragma once
// The on-screen channel LCD: the renderer that draws any LCD's state (frame, background,
// the texts of its layout and, for channel LCDs, a bar meter) into a 32-bit bitmap, and the
// small borderless window that shows one screen LCD and passes touches on it back.
#include <cstdint>

#include "platform/Bitmap32.h"
#include "platform/widgets/Forms.h"
#include "surfaces/ScreenLCD.h"
#include "ui/Indicators32.h"

namespace zx {

// Window messages the LCD window answers.
constexpr uint32_t wmPointerActivate = WM_POINTERACTIVATE;
constexpr uint32_t wmPointerDown = WM_POINTERDOWN;
constexpr uint32_t wmPointerUp = WM_POINTERUP;

// Text style of a slot to font size in points.
int32_t LCDStyleFontSize(uint8_t Style);

class tLCDRenderer : public TObject {
public:
    // The picture of a full meter bar, bottom to top (not owned; the last LCD window made).
    TBitmap32* MeterBitmap = nullptr;
    // The meter area of the last UpdateMeters, for repainting.
    TRect MeterRect;

    int32_t CalcMeterWidth(const tSurfaceLCD& SurfaceLCD) const;
    void RenderLCD(const tSurfaceLCD* SurfaceLCD, TBitmap32& LCDBitmap);
    void UpdateMeters(const tSurfaceLCD* SurfaceLCD, TBitmap32& LCDBitmap);
};

// The one renderer every LCD window shares.
tLCDRenderer& LCDRenderer();

class TChannelLCDForm : public TForm, public tScreenLCDView {
public:
    explicit TChannelLCDForm(TComponent* AOwner);
    ~TChannelLCDForm() override;

    tPXButton32* LCDBackgroundButton = nullptr;   // covers the form; its glyph is the picture
    TBitmap32 MeterImage;      // 6 x 71, the meter bar
    TBitmap32 SafeImage;       // 8 x 11, the safe marker
    TBitmap32 FullSafeImage;   // 8 x 11, the full-safe marker
    TBitmap32* LCDBitmap = nullptr;

    void FormCreate(TObject* Sender);
    void LCDBackgroundButtonTouch(TObject* Sender);

    tScreenLCD* SurfaceLCD() const override { return FSurfaceLCD; }
    void SetSurfaceLCD(tScreenLCD* LCD) override { FSurfaceLCD = LCD; }
    void UpdateImage() override;
    void UpdateMeters() override;
    void InvalidateImage() override;
    void InvalidateMeters() override;

    void umTouchScreen(TMessage& Message);
    void wmPointer(TMessage& Message);

private:
    tScreenLCD* FSurfaceLCD = nullptr;
};

} // namespace zx
