#pragma once
// The channel macro buttons of a bridge strip: four large keys, one per macro key of the
// strip's channel, each showing its macro's name on the macro's colour; touching one recalls
// the macro on the channel. Keys 1 and 2 also follow the strip's two channel-macro keys of the
// surface.
#include <array>
#include <cstdint>
#include <string>

#include "platform/widgets/Forms.h"
#include "surfaces/BridgeChannel.h"
#include "surfaces/forms/StripTouch.h"
#include "ui/Indicators32.h"

namespace zx {

class tChannel;
class tPXBevel32;

inline constexpr int32_t ChMacroButtonCount = 4;
// Console command 513/0, the channel macros editor.
inline constexpr uint16_t ChMacrosEditorCommand = 513;

class tChMacroButton : public tPXButton32 {
public:
    // A live key made from a design template: its place, looks, header and handlers.
    tChMacroButton(TComponent* AOwner, const tPXButton32& Template);
    std::string buttonlabel;   // the letter in the top left corner
    int32_t ButtonNum = 0;     // the slot, 0..3
    // The channel macro editor's look: a rounded frame (yellow while pressed) and the letter.
    bool FramedSlot = false;
    void Paint() override;
};

// Lays a macro name out on a key: at most three lines, broken at "," and where the next
// character would pass the key's width.
void UpdateChMacroCaption(tPXButton32& Button, const std::string& Text);

// Console command 516/0 ("ChMacrosUpdateAllButtons"): every channel macro buttons form
// refreshes its keys (UpdateButtons with anIndex and aValue).
void RegisterChMacroButtonsCommand();

class tChMacroButtonsForm : public TForm {
public:
    tChMacroButtonsForm(TComponent* AOwner, int32_t aChannelType);
    ~tChMacroButtonsForm() override;

    tPXBevel32* BackgroundBevel = nullptr;
    // The design templates, hidden and disabled; the live keys copy them.
    std::array<tPXButton32*, ChMacroButtonCount> MacroButtons{};
    std::array<tChMacroButton*, ChMacroButtonCount> Buttons{};
    int32_t channeltype = 0;
    tChannel* Channel = nullptr;              // the strip's channel (not owned)
    tChannel* MacroButtonsChannel = nullptr;  // its member on top for a multi-channel
    int32_t nWS = 0;
    int32_t nStrip = 0;
    // The bridge cell that shows this form: layer and bank, and the strip's fold state.
    int32_t nLayer = 0;
    int32_t nRow = 0;
    bool Unfolded = false;
    bool CopyToFolded = false;
    tMeterViewType MeterViewType = tMeterViewType::channelMacros;
    // The bridge's grid cell that holds this form; cleared, and the form freed, when it closes.
    tChMacroButtonsForm** VarPointer = nullptr;
    tStripTouch Touches;

    void SetChannel(tChannel* aChannel);
    void AssignChannelStrip(int32_t Surface, int32_t Strip);
    // Keys 1 and 2 follow the channel-macro keys of rows 0 and 1 of the strip on surface nWS.
    void ChMacroControlUpdate();
    // WhichMacro: an index of the channel macros list or -1; Action 1 or 2 refreshes every key,
    // another only the keys of that macro (2 also clears keys whose macro is gone).
    void UpdateButtons(int32_t WhichMacro, int32_t Action);
    // Lays a name out on a key: at most three lines, broken at "," and where the next character
    // would pass the key's width.
    void UpdateCaption(tPXButton32& Button, const std::string& Text);
    void CloseMacroEditor();
    void OnButtonChange(TObject* Sender);
    void OnButtonRelease(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    // The key shows the macro of the list index, or goes black and empty without one.
    void ShowMacro(tChMacroButton& Button, int32_t ListIndex);
    void ClearButton(tChMacroButton& Button);
};

} // namespace zx
