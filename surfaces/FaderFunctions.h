#pragma once
// What a surface's faders, solo keys and channel LCDs do: its fader function, one code per
// surface (1 normal solo; 0 the LCD menu, whose twelve LCDs name the functions and whose solo
// keys pick them), the rules of who may enter which function, and the assign and swap
// selections that spread to the other surfaces while they are pending.
#include <array>
#include <cstdint>
#include <string>

namespace zx {

class TObject;
class tChannel;

inline constexpr uint8_t ffLCDMenu = 0, ffSolo = 1, ffSoloChoice = 2, ffGang = 3, ffAssignFaders = 4,
                         ffUnassignFaders = 5, ffCopyBankFrom = 6, ffCopyBankTo = 7, ffClearBank = 8, ffJoinCG = 9,
                         ffChannelCopy = 10, ffAssignTarget = 11, ffSwapFaders = 12, ffMoveFaders = 14,
                         ffMultiSetup = 15, ffCreateMulti = 16, ffAutomation = 17, ffJoinGroups = 19;
inline constexpr int32_t FaderFunctionCount = 20;
inline constexpr int32_t FaderFunctionSurfaces = 8;
inline constexpr int32_t LCDMenuButtons = 12;
// The lock section the console lock checks before a code is entered; 255 none.
extern const std::array<uint8_t, FaderFunctionCount> FaderFunctionSecurity;

struct tFaderFunctionState {
    std::array<uint8_t, FaderFunctionSurfaces> FaderFunction{};
    std::array<uint8_t, FaderFunctionSurfaces> SavedFunction{};
    // Layer and bank of the surface when a copy function was entered.
    std::array<std::array<uint8_t, 2>, FaderFunctionSurfaces> CopyPosition{};
    std::array<uint8_t, FaderFunctionSurfaces> GangState{};
    int32_t PendingBank = -1;
    uint16_t PendingStrips = 0;   // bit n: strip n (1..12)
    TObject* SwapForm = nullptr;  // the strip form picked first for a swap (not owned)
    int32_t SwapSource = 0;       // the slot address of its bank
};
tFaderFunctionState& FaderFunctionState();

// Menu label of button 1..12 as the LCD shows it now; empty for any other.
std::string LCDMenuLabel(int32_t Button);
// What a press of menu button nButton does on surface S while the menu replaced
// CurrentLCDFunction.
void LCDMenuButtonAction(int32_t S, uint8_t CurrentLCDFunction, int32_t nButton);

// Enters Code on surface form S unless the console lock refuses it; returns S.
int32_t ApplySurfaceFormFaderFunction(int32_t S, uint8_t Code);
void SetFormFaderFunction(int32_t S, uint8_t Code);
// A pending selection made on S spreads to the other surfaces; an ended one returns them to
// their saved functions.
void RefreshSurfaceFaderFunction(int32_t S);
void RefreshAllFaderFunctions();
void ResetSurfaceSelection();
bool AssignModeActive(uint8_t Code);
void ResetOtherSurfaces(int32_t S);
// Every surface's faders enter Code (a join function, whose code is never saved), each keeping
// the function it had; those in Code return to it (or enter Code again while Stay).
void EnterFaderFunctionEverywhere(uint8_t Code);
void LeaveFaderFunctionEverywhere(uint8_t Code, bool Stay);
// The channel goes onto the selected strips of the pending bank (or onto every strip of the
// current bank of a surface copying from); false when nothing was selected or found.
bool AssignChannelToSelectedStrip(const tChannel& Channel);
// The pending bank lies on surface S (or on the master side while S is its surface number).
bool PendingOnMenuSurface(int32_t S);

} // namespace zx
