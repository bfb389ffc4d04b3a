#pragma once
// The effects rack: one touch window on screen 0 that shows every FX channel as its effect
// panel in a drawn equipment rack, with the commands that open it ("View FX", "View FX auto").
// The same unit holds the console-wide global tap tempo ("Global Tap Tempo", 750/0) and the
// routine that hands a tempo to the delay effects, the plug-in rack and the transform.engine.
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "platform/Bitmap32.h"
#include "ui/TouchForms.h"

namespace zx {

class TFXChannelForm;
class TPanel;
class tChannel;
class tVScroller32;
struct TMessage;

inline constexpr uint16_t GlobalTapTempoCommandSection = 750;
inline constexpr uint16_t ViewFXCommandSection = 710;

struct tGlobalTapTempoState {
    // Seconds; 0 until a tempo is applied.
    float GlobalTapTempo = 0;
    // Hundredths of a second.
    uint32_t LastTapInterval = 0;
    // The console time counter at the last tap; 0 before the first.
    uint32_t LastTapTime = 0;
    // By FX channel number: the rack shows the reverb graph of that channel's panel.
    std::bitset<256> GraphRows;
};
tGlobalTapTempoState& GlobalTapTempoState();

// The glyph of a rack-support strip beside the panel of a program: 0 an empty rack unit, 1
// delays and every other program, 2 reverbs and the kick non-linear, 3 chorus, 4 pitch
// shift, 5 enhancer.
uint16_t RackSupportGlyph(uint16_t ProgramID);

class TEffectsForm : public TTouchForm {
public:
    explicit TEffectsForm(TComponent* AOwner);
    ~TEffectsForm() override;

    static constexpr int32_t RackRows = 7;

    tPXBevel32* RackBevel = nullptr;
    tVScroller32* Scroller = nullptr;
    tPXButton32* NewEffectButton = nullptr;
    TPanel* RackPanel = nullptr;
    // Templates of the support strips: one rack row high.
    tIndicator32* LeftRackSupport = nullptr;
    tIndicator32* RightRackSupport = nullptr;

    // The channel given by "View FX auto" when that command opened the rack; 0 otherwise.
    int32_t SoloedChannelOpened = 0;
    // The panels in rack order (not owned: each is its own form).
    std::vector<TFXChannelForm*> FXForms;
    // The support strips, fillers and empty units of the current display (owned through the
    // form; freed when cleared).
    std::vector<tIndicator32*> RackSupports;
    int32_t ScrollIndex = 0;
    // The FX channel screen 0's presets list showed when the panels were cleared (0 none).
    uint16_t FXID = 0;
    bool RefreshRequired = false;

    void DisplayEffects();
    void ClearEffects();
    void RedisplayEffects();
    void CreateGraphRackSupports(int32_t Y1, int32_t Y2);
    void ClearPresetsButtons();

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void umWSController(TMessage& Message);
    void ScrollerChange(TObject* Sender);
    void EffectsCloseButtonChange(TObject* Sender);
    void NewEffectButtonChange(TObject* Sender);
    // An fReverb panel's graph key in the rack: its graph rows open or close.
    void ViewGraphButtonChange(TObject* Sender);

private:
    // A copy of a support template at Top showing Glyph.
    tIndicator32* AddSupport(const tIndicator32& Template, int32_t Left, int32_t Top, uint16_t Glyph);
    int32_t SupportHeight() const;
    int32_t SupportWidth() const;
    void FinishDisplay(int32_t Y);
    // Supports, panels and graph windows move together.
    void MoveRack(int32_t By);
    tSubscription FChanging, FChanged;
};

// The rack while it is open; null otherwise.
TEffectsForm*& EffectsForm();

// "View FX" (710/0): 0 closes, 1 opens, 2 closes the rack on top or brings it to the front,
// -1 toggles; Send passes the resolved value on to the mirrored consoles.
void ViewFXCommand(int32_t Value, int32_t Data, bool Send);
// "View FX auto" (710/1): a solo's request: value not 0 opens the rack for channel Data, 0
// closes it when it was opened for Data.
void ViewFXAutoCommand(int32_t Data, bool Send, int32_t Value);

// The tempo of Seconds goes to the plug-in rack and the transform.engine (as beats per minute)
// and to every delay effect of the FX group, which then holds it as the global tap tempo.
void ApplyGlobalTapTempo(float Seconds);
// A tap: from the second tap on, the time since the one before is applied.
void GlobalTapTempoCommand();
// Registers 710/0 "View FX", 710/1 "View FX auto" and 750/0 "Global Tap Tempo".
void RegisterEffectsCommands();

} // namespace zx
