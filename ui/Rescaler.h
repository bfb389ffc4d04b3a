#pragma once
// Wide-screen rescaling: how a form widens itself, its frames and its bevels horizontally by the
// screen factor, re-centres or shifts its controls, and stretches its bevels' background
// pictures (each bevel of a form or frame class stretched once, then shared). Only Left and
// Width change; tops and heights never do.
#include <cstdint>
#include <memory>

namespace zx {

class TBitmap32;
class TComponent;
class TControl;
class TImage32;
class TCustomForm;
class TWinControl;
class tPXBevel32;

// The horizontal screen factor every caller passes; fixed.
inline constexpr float WideScreenFactor = 1.0f;

// In each, a flag widens the width to Ceil(W * x) (Round for the two children routines) and/or
// re-centres the left so that the control's centre scales by x; a missing control is skipped.
void RescaleForm(TCustomForm* Form, bool Centre, bool Widen, float x);
void RescaleControl(TControl* Control, bool Centre, bool Widen, float x);
// Every control the owner owns; frames are widened but never moved.
void RescaleChildControls(TComponent& Owner, bool Centre, bool Widen, float x);
// Every child control of the form; without Widen a "backgRound" is widened all the same.
void RescaleFormChildren(TWinControl& Form, bool Centre, bool Widen, float x);
// Every child control of the container; without Widen a "background" is widened all the same.
void RescaleContainerChildren(TWinControl& Container, bool Centre, bool Widen, float x);
int32_t ScaledWidth(int32_t n, float x);
// (ScaleForDPI is the touch services'.)

// Every owned control: widened (Widen); with NameFilter, a control not named "Bevel" is
// re-centred; any other is narrowed again by x (Floor) and a bevel's picture stretched.
void RescaleControlsWidenBevels(TComponent& Owner, bool NameFilter, bool Widen, float x);
// Every owned frame but a button list: widened, then its children re-centred (Recentre) or
// shifted.
void RescaleChildFrames(TComponent& Owner, bool Recentre, float x);
// The frame's children move right by half of what its form gained, plus 2; its backgrounds
// widen instead (WidenBackgrounds) or stay.
void ShiftFrameControls(TWinControl& Frame, bool WidenBackgrounds, float x);
// The form's controls move right by a quarter of what it gained; backgrounds as above.
void ShiftFormControls(TWinControl& Form, bool WidenBackgrounds, float x);
// The owned images with a picture and bevels (not buttons) with a picture get it stretched.
void RescaleFormBackgrounds(TComponent& Owner, float x);
// The image widened to Ceil(W * x); a missing image is skipped.
void RescaleImageWidth(TImage32* Image, float x);
// Every owned image widened, and its picture (when it has one) stretched.
void RescaleImages(TComponent& Owner, float x);
// The image's picture stretched in place (the same bitmap, so whoever shares it sees the new
// one); the drawn controls the image owns take it again as their background.
void RescaleImageBitmap(TImage32& Image, float x);

// A new bitmap Ceil(W * x) wide and as high as Source, its last row the stretched top row;
// none for no source.
std::shared_ptr<TBitmap32> StretchBitmap(const TBitmap32* Source, float x);
// The bevel's picture stretched once per form class, frame class and bevel name, then shared;
// the bevel lends it to the controls on it.
void RescaleBevelBackground(tPXBevel32& Bevel, float x);
// On an expanded EQ form (one with "EQGain1"): every band's gain-reduction scale labels and
// meters stand around the first band's gain knob.
void AlignGRMeterScale(TComponent& Form);

} // namespace zx
