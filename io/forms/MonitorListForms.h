#pragma once
// What the monitor sources and speaker sets forms share: their grid of "Assigned" and "Name",
// their buttons, and the column of "new" buttons, one per width, each carrying the stereo mode
// it creates as its help context.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/Indicators32.h"
#include "ui/ListForms.h"

namespace zx {

// The two columns, kept from growing with the form by the controls beside them.
inline void SetUpMonitorListGrid(TListForm& Form) {
    Form.Grid->SetColCount(2);
    Form.Grid->SetColWidths(0, 70);
    Form.Grid->SetColWidths(1, 200);
    Form.Grid->Anchors = akLeft | akTop | akBottom;
    Form.Scroller->Anchors = akLeft | akTop | akBottom;
    Form.Grid->SetBounds(Form.Grid->Left(), Form.Grid->Top(), 70 + 200 + 2, Form.Grid->Height());
    Form.Scroller->SetBounds(Form.Grid->Left() + Form.Grid->Width(), Form.Grid->Top(), Form.Scroller->Width(),
                             Form.Grid->Height());
    Form.Grid->SetCells(0, 0, "Assigned");
    Form.Grid->SetCells(1, 0, "Name");
}

// A latching, centred button of the form, 30 pixels high.
inline tPXButton32* MakeMonitorListButton(TListForm& Form, const std::string& Name, const std::string& Caption,
                                          int32_t X, int32_t Y, int32_t W) {
    auto* b = Make<tPXButton32>(&Form);
    b->SetName(Name);
    b->SetParent(&Form);
    b->SetBounds(X, Y, W, 30);
    b->SetLatching(true);
    b->SetCaption(Caption);
    b->SetAlignment(taCenter);
    return b;
}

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
