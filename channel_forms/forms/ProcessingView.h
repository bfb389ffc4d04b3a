#pragma once
// What the strips with a branded processing view (input and output strips) do alike: the
// surface rows a rebuild of the processing frames takes away and gives back, the placing of a
// new processing frame, the view request through the bank commands, the view keys, and the
// insert position picker of the branded gate section.
#include <cstdint>
#include <functional>
#include <vector>

#include "channel_forms/forms/Channel.h"

namespace zx {

class TButtonListFrame;
class TGateFrame;
class TVantleViewFrame;

// The rows 1..3 of the strip's surface slot (the caller knows the strip is on it) that show a processing module (dynamics, filters,
// the branded dynamics) and whose rotary (or, unbound, key) drives a control of the strip or its
// frames: their key and rotary let go; the rows, to give back after the rebuild.
std::vector<int32_t> ReleaseProcessingRows(TChannelForm& Strip);
// The frame's enlarged readouts go, then the frame.
template <class F> void FreeProcessingFrame(F*& Frame) {
    if (!Frame) return;
    RemoveEnlargedReadouts(Frame);
    Frame->Free();
    Frame = nullptr;
}
// A new processing frame of the strip at Top, 85 wide: its keys and knobs send their changes,
// its rotaries leave the mouse to touch where the left button touches, and it looks as the
// strip's frames do.
void PlaceProcessingFrame(TChannelForm& Strip, TTouchFrame& Frame, int32_t Top);

// The view asked of a strip of the bank (command 1700/17 with the bank address of the strip's
// screen); false without a layout.
bool RequestBankProcessingView(const TChannelForm& Strip, bool ViewVantle);
// The strip of the same place on the partner screen switches too, when the strip's screen is the
// first of a linked pair.
void SwitchPartnerProcessingView(const TChannelForm& Strip, bool ViewVantle);

// The view keys: the standard key (or the branded key) pressed on while the other view shows
// asks for its view; else it stays on and the strip only takes the surface's processing.
void ViewKeyChange(TChannelForm& Strip, TVantleViewFrame* Frame, bool VantleKey,
                   const std::function<void(bool)>& CallSwitch);
void ShowActiveProcessing(TVantleViewFrame* Frame, bool ZXActive, bool VantleActive);
// A readout formatted as ReadoutValueChange does, without enlarging it.
void FormatQuietReadout(TChannelForm& Strip, TObject* Sender);

// The gate frame's position key opens or closes the picker, centred in its parent.
void ToggleInsertPositionPicker(TChannelForm& Strip, TButtonListFrame& Picker, TObject* Sender);
// The positions inserts A and B take are not offered.
void DisableInsertPositionsInUse(const tChannel* Channel, TButtonListFrame& Picker);
// The picker marks the position the branded gate's key shows (none without a branded gate).
void MarkInsertPosition(TButtonListFrame& Picker, TGateFrame* Gate);
// A picked position goes to the key's controller and the linked channels; the picker closes.
void PickInsertPosition(TChannelForm& Strip, TButtonListFrame& Picker, TGateFrame* Gate, TObject* Sender);

} // namespace zx
