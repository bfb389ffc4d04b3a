#pragma once
// The floating EQ graph window beside an expanded EQ form: the channel's EQ and input filter
// response on a frequency/gain grid with a point per band to drag; a drag goes through the EQ
// form's change path as if the band's knobs were turned, and keeps the strip's EQ pop-up open.
#include <cstdint>

#include "platform/Bitmap32.h"
#include "ui/TouchForms.h"

namespace zx {

class TEQExpandedForm;
class tController;
class tEQInteractive;

class TEQGraphForm : public TTouchForm {
public:
    TEQGraphForm(TComponent* AOwner, TEQExpandedForm* anEQForm);

    tPXBevel32* BackgroundImage = nullptr;
    // The place and glyph bitmap the graph takes.
    tIndicator32* EQGraphIndicator2 = nullptr;
    // 13 x 13 grey masks: a normal point's shape, a touched point's shape, the colour weighting.
    TBitmap32 ControlPointScreenMask, ControlPointTouchedScreenMask, ControlPointColourMask;

    TEQExpandedForm* EQForm = nullptr;   // not owned
    int32_t FiltersModuleID = 7;
    int32_t EQModuleID = 4;
    tEQInteractive* EQGraph = nullptr;   // owned by the form; none without a channel
    TRect GraphRect;
    TRect OrigRect;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender) override;
    // Shows anEQForm's channel and stands beside it: left of it when it lies right of 425 pixels,
    // else right of it (96 further for a channel that is not a nodal processor).
    void SetEQForm(TEQExpandedForm* anEQForm);
    void BuildEQGraph();
    // The frame and the frequency and gain grid with their labels, under the curves.
    void BuildBackground();
    void EQGraphControllerChange(tController& Controller, float Value);
    void EQGraphIndicator2Touch(TObject* /*Sender*/) {}
    // A slide with a point taken drags it.
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

private:
    void FreeGraph();
};

} // namespace zx
