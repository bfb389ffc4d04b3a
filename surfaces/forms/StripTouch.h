#pragma once
// Touch input of a strip panel that is not a touch form: the pointer messages become the
// touch-screen message 1315 (wParam 1 touch, 0 release, 3 slide; lParam y x 65536 + x), and a
// touch goes to the drawn control under it, its release to the same control; a slide does
// nothing.
#include <vector>

namespace zx {

class TForm;
class tIndicator32;

class tStripTouch {
public:
    // Takes the form's pointer and touch-screen messages; Controls are the touchable controls
    // (children of the form, not owned).
    void Install(TForm& Form, std::vector<tIndicator32*> Controls);

    bool AllowButtonTouch = true;
    // The control the last touch went to; null after its release.
    tIndicator32* LastControlPressed = nullptr;

private:
    std::vector<tIndicator32*> FControls;
};

} // namespace zx
