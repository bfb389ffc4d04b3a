#pragma once
// The column of "new" buttons the monitor sources and speaker sets forms share: one per width,
// each carrying the stereo mode it creates as its help context.
#include <array>
#include <cstdint>
#include <functional>

#include "ui/Indicators32.h"

namespace zx {

struct tNewWidthButton {
    const char* Name;
    const char* Caption;
    int32_t Mode;
};
inline constexpr std::array<tNewWidthButton, 5> kNewWidthButtons{{{"NewMonoButton", "Mono", 1},
                                                                   {"NewStereoButton", "Stereo", 2},
                                                                   {"NewLCRButton", "LCR", 3},
                                                                   {"NewLCRSButton", "LCRS", 4},
                                                                   {"New51Button", "5.1", 6}}};

// Makes the column at X from the top of the form with Button (name, caption, x, y, width), the
// buttons momentary, each reporting to OnChange.
template <class FMake>
void MakeNewWidthButtons(std::array<tPXButton32*, 5>& Buttons, int32_t X, FMake&& Button,
                         const std::function<void(TObject*)>& OnChange) {
    for (size_t i = 0; i < Buttons.size(); ++i) {
        tPXButton32* b = Button(kNewWidthButtons[i].Name, kNewWidthButtons[i].Caption, X, 34 + static_cast<int32_t>(i) * 36, 70);
        b->SetLatching(false);
        b->HelpContext = kNewWidthButtons[i].Mode;
        b->OnChange = OnChange;
        Buttons[i] = b;
    }
}

} // namespace zx
