#pragma once
// The info bar along the top of the console's screens: previous, current and next snapshot,
// the copied-audio, branded-solo and surface-offline captions, the worst system status, the
// macros on the ten macro switches and the macro set on the tessel encoder. One manager keeps
// every info bar of the program up to date.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/Indicators32.h"

namespace zx {

class TTimer;

// A 32-bit image painted by its owner: when a custom paint stage has been inserted,
// OnPaintStage paints the image's buffer (cleared to transparent before) at each paint.
class tInfoBarImage32 : public tIndicator32 {
public:
    explicit tInfoBarImage32(TComponent* AOwner);

    // The stage position of the custom paint stage; 0 while none is inserted.
    uint32_t CustomPaintStage = 0;
    std::function<void(TObject* Sender, TBitmap32& Buffer, uint32_t StageNum)> OnPaintStage;
    // What the last paint drew.
    const TBitmap32& Buffer() const { return FBuffer; }
    // Paints the buffer again and puts it on the screen.
    void Redraw();
    void Paint() override;

private:
    void PaintBuffer();
    TBitmap32 FBuffer;
};

inline constexpr int32_t InfoBarWidth = 1280;
inline constexpr int32_t InfoBarHeight = 44;
// Amber: red 255, green 198, blue 0.
inline constexpr TColor InfoBarAmber = 0x00C6FF;
// The symbol font of the transport cells when the macro labels panel is not open.
inline constexpr const char* InfoBarSymbolFont = "Segoe MDL2 Assets";

class TInfoBarFrame : public TFrame {
public:
    explicit TInfoBarFrame(TComponent* AOwner);
    ~TInfoBarFrame() override;

    tPXBevel32* BackgroundImage = nullptr;
    TLabel* ListenToCopyLabel = nullptr;
    TLabel* OvraSoloLabel = nullptr;
    tIndicator32* StatusIndicator0 = nullptr;
    TLabel* TesselLabel = nullptr;
    TLabel* SnapshotPrevLabel = nullptr;
    TLabel* SnapshotCurrentLabel = nullptr;
    TLabel* SnapshotNextLabel = nullptr;
    TLabel* SurfaceOfflineLabel = nullptr;
    tInfoBarImage32* Encoders = nullptr;
    tInfoBarImage32* Buttons1to5 = nullptr;
    tInfoBarImage32* Buttons6to10 = nullptr;
    TTimer* Timer = nullptr;

    void RedrawConsoleStatus();
    void OnFlashTimer(bool FlashToggle);
    void ShowSystemStatus();
    void TimerTimer(TObject* Sender);
    void RedrawSnapshotData();
    void RedrawMacros();
    void RedrawEncoderEditor();
    void MacroButtonsInitStages(TObject* Sender);
    void MacroButtonsPaintStage(TObject* Sender, TBitmap32& Buffer, uint32_t StageNum);
    void TesselEncoderPaintStage(TObject* Sender, TBitmap32& Buffer, uint32_t StageNum);
};

class TInfoBarManager {
public:
    // Hears the control room, the ovra solo and the snapshot views; the tessel caption starts
    // as the name of the encoder list's default assignment 4.
    TInfoBarManager();
    // Frees the frames still in the list.
    ~TInfoBarManager();
    TInfoBarManager(const TInfoBarManager&) = delete;
    TInfoBarManager& operator=(const TInfoBarManager&) = delete;

    std::string CurrentTesselAssignment;

    // A frame owned by Owner, kept up to date until it goes.
    TInfoBarFrame* CreateInfoBar(TComponent* Owner);
    // The frames, in the order they were made (not owned here: a frame leaves when it goes).
    const std::vector<TInfoBarFrame*>& InfoBars() const { return FInfoBars; }

    void GetValues();
    void UpdateConsoleStatus();
    void UpdateSessionStatus();
    void OnFlashTimer(bool FlashToggle);
    void SetCurrentTesselAssignment(const std::string& Text);

private:
    friend class TInfoBarFrame;
    void Remove(TInfoBarFrame* Frame);
    std::vector<TInfoBarFrame*> FInfoBars;
    std::vector<tSubscription> FHeard;
};

// The program's manager, made on first use.
TInfoBarManager& InfoBarManager();

// The macro name rules of a macro cell: a name with a comma or a blank is split into lines at
// every run of commas and blanks; otherwise one line, centred up to 12 characters and left-
// aligned when longer.
struct tMacroCellText {
    std::vector<std::string> Lines;
    bool Centred = true;
};
tMacroCellText MacroCellText(const std::string& Name);

} // namespace zx
