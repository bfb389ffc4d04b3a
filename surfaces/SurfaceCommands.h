#pragma once
// The surface commands of the console command list: 2nd function (905) and Option/All (904) per
// surface, with the key LEDs of the channel sections, vertical scroll (908), screen switching
// (920) and the control-group spill (1920, in the spiller's unit). The strip forms read the
// per-surface states.
#include <cstdint>

namespace zx {

inline constexpr uint16_t OptionAllCommandSection = 904;
inline constexpr uint16_t SecondFunctionCommandSection = 905;
inline constexpr uint16_t QuickSelectCommandSection = 907;
inline constexpr uint16_t VerticalScrollCommandSection = 908;
inline constexpr uint16_t SwitchScreenCommandSection = 920;
// Surface key events sent to a strip form or a panel: WParam object type * 65536 + object
// number, LParam surface + state * 65536; object type 53 for switches.
inline constexpr uint32_t umWSController = 1301;
inline constexpr uint32_t SwitchObjectType = 53;
// Surfaces 0 and 3 share the centre section's keys.
inline constexpr int32_t CentreSectionNumber = 3;

struct tSurfaceCommandState {
    uint16_t SecondFunctionSet = 0;   // bit n: surface n has 2nd function on
    uint16_t OptionAllSet = 0;        // bit n: surface n has Option/All on
    // Bit 0 while surface 3 has Option/All on, bit 3 while surface 0 has it on.
    uint16_t OptionAllMask = 0;
    // The console setting that shows Option/All on the surface screens (off until set).
    bool OptionAllDisplayOption = false;
    // The console setting "MouseWheelTouchTurn" (off until set): rotaries go to the touch-turn
    // encoder, so the aux rows are never handed back to the strips.
    bool MouseWheelTouchTurn = false;
    // The console setting "FaderTouchGate": faders move only while touched (off: free).
    bool FaderTouchGate = false;
    // The surface whose form carries the centre section's channel keys now; -1 none.
    int32_t CentreSurface = -1;
};
tSurfaceCommandState& SurfaceCommandState();

// Index the surface (0 .. surface count, with a surface form), Value 1 on, 0 off, -1 toggles.
// With bit 0 of the console's ExtraOptions every surface follows; surfaces 0 and 3 follow each
// other. A surface outside or without a form changes and sends nothing.
void SecondFunctionCommand(int32_t Index, int32_t Value, bool ToNetwork);
void OptionAllCommand(int32_t Index, int32_t Value, bool ToNetwork);
void SetSecondFunction(int32_t Surface, bool On);
void SetOptionAll(int32_t Surface, bool On);

// Index the surface, Value the row ID (parameter, module shl 8, band shl 16) the surface's strips
// take on their assigned row; a value with a non-zero top byte is refused.
void QuickSelectCommand(int32_t Index, int32_t Value, bool ToNetwork);

// Index the surface, Value the key (0..255): every strip form of the surface hears the key
// (surface 3 scrolls surface 0's form while that one is shown).
void VerticalScrollCommand(int32_t Index, int32_t Value, bool ToNetwork);
void VerticalScroll(int32_t Surface, int32_t Key);
// Value 0 the master screen, 1 the lower surface screen (surface 3), 2 the upper (surface 0);
// any other value does nothing and sends nothing.
void SwitchScreenCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);

// 904, 905, 907, 908, 920 and 1920 (once).
void RegisterSurfaceCommands();

} // namespace zx
