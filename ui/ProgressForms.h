#pragma once
// A message and a horizontal meter while a long job runs; the form closes itself when the
// meter reaches its end.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/widgets/StdCtrls.h"
#include "ui/Meters32.h"
#include "ui/TouchForms.h"

namespace zx {

class TProgressForm : public TTouchForm {
public:
    // Owned by the application's main form; the meter's maximum is Range.
    TProgressForm(TComponent* AOwner, const std::string& Message, float Range);

    TLabel* MessageLabel = nullptr;
    tHMeter32* ProgressMeter = nullptr;
    tPXBevel32* ProgressBevel = nullptr;
    // A copy of the meter's designed glyph, stretched into the meter on every resize.
    std::unique_ptr<TBitmap32> ProgressMeterBitmap;

    void FormCreate(TObject* Sender) override;
    // The meter's value through its response curve; at the maximum the form closes.
    void UpdatePosition(float Position);
    int32_t GetPosition() const;
    void UpdateMessage(const std::string& Text);
    void ResizeProgressMeter();
};

// A meter named "ProgressMeter" on Parent that draws a bar from the two frames of Glyphs: the
// unlit bar and the lit one.
tHMeter32* MakeProgressMeter(TComponent* Owner, TWinControl* Parent, TGlyphStrip Glyphs);

// Closes the form that Var holds, opens a new one, and keeps it in Var until it closes.
void ShowProgressForm(TProgressForm*& Var, const std::string& Message, float Range);

} // namespace zx
