#pragma once
// A label whose form hears when its editor opens and when it ends, however it was opened or
// ended (a touch, the keypad, a key, the focus going).
#include <functional>

#include "ui/Indicators32.h"

namespace zx {

class tEditNoticeLabel : public tPXLabel32 {
public:
    using tPXLabel32::tPXLabel32;

    std::function<void()> OnEdit, OnEditEnd;

    void Edit() override {
        tPXLabel32::Edit();
        if (Editor && OnEdit) OnEdit();
    }
    void EditorExit(TObject* Sender) override {
        const bool editing = Editor != nullptr;
        tPXLabel32::EditorExit(Sender);
        if (editing && OnEditEnd) OnEditEnd();
    }
};

} // namespace zx
