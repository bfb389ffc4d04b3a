#pragma once
// The LCDs of a surface's bank keys (the bank behind each key, the current one highlighted) and
// of its layer key, where a channel sits in the bank layout, and the rotary-row function keys
// that follow the row the strips show. Surface numbers FirstSurfaceNumber .. SurfaceCount are
// the surface forms; the bank layout of surface S is layout S, the master side's second set -1.
#include <cstdint>
#include <string>

#include "surfaces/SurfaceFormCalls.h"

namespace zx {

class tChannel;
class tSurfaceLCD;
struct tControlID;

// surface x 65536 + layer x 256 + bank with the surface's current layer; outside the surfaces
// the master side (surface 0 for 0, else -1) when the master faders form exists, else 0.
int32_t BankSlotAddress(int32_t Surface, int32_t Bank);
// The current layer of layout Side (-1..6); 0 outside.
int32_t SurfaceCurrentLayer(int32_t Side);
// Command 1700/12 with the slot address of (Surface, current layer, Bank).
void SwitchSurfaceToBank(int32_t Surface, int32_t Bank, bool Echo);

// The first strip showing the channel: layers 0 .. highest layer, banks 1..6, surfaces 0 ..
// surface count, strips 1..12; free bank records are passed over.
bool FindChannelInLayout(const tChannel& Channel, int32_t& Surface, int32_t& Layer, int32_t& Strip, int32_t& Bank);
// "L: L2 B3" and the like; the main channel's title in brackets for a member of a multi-channel
// not in the layout; empty for a solo channel; else "unassigned". At most 31 characters.
std::string ChannelLayoutText(const tChannel& Channel);

// The surface the channel (or, outside the layout, its multi-channel) sits on goes to its layer
// and bank, and its strip form takes the surface's controls.
void GoToChannelBank(tChannel& Channel);

// The layer key's picture: the surface form's layer images, the spill image for layer 6, a
// drawn picture for a named layer; null for any other layer.
const TBitmap32* LayerLCDImage(int32_t Surface, int32_t Layer);
// Bank key N is the last of a layer and fires the next snapshot while its bank is empty.
bool FireNextBank(int32_t Surface, int32_t Bank);
void DisplayFireNext(tSurfaceLCD* LCD, const TBitmap32* Image);
// Bank key N (1..6) shows its bank of the current layer: the hardware LCD when the surface's
// fader section has one, else the surface form's on-screen key.
void DisplayBankLCD(int32_t Surface, int32_t Bank, bool Highlight);
void DisplayLayerAndBankLCDs(int32_t Surface);
void HighlightCurrentBankLCD(int32_t Surface, bool On);
void ResendMuteLeds(int32_t Surface);

// The assign button that belongs to the row's control (None for rows without one).
tRowFunctionButton RowFunctionButton(const tControlID& RowID);
void HighlightRowFunction(int32_t Surface, const tControlID& RowID);
// The surface form's assign buttons show the chosen one; on the centre surface the row function
// keys of channel section 1 light with them.
void SelectRowFunctionButton(int32_t Surface, tRowFunctionButton Button);
// Whether the surface form's assign button is on.
bool RowFunctionButtonOn(int32_t Surface, tRowFunctionButton Button);

} // namespace zx
