// The audio I/O commands' calls into the windows that show the ports.
#include "io/forms/AudioIOForms.h"

#include "foundation/Upward.h"
#include "io/AudioIOPanelCalls.h"
#include "io/forms/RoutingForm.h"

namespace zx {

namespace {

class tAudioIOForms : public tAudioIOFormCalls {
public:
    // A rack added, removed, moved or renamed: the port columns list the ports again, and a
    // form whose port is gone shows no group of it.
    void RefreshPortLists() override { zx::RefreshRoutingForms(); }
    void RefreshRoutingForms() override { zx::RefreshRoutingForms(); }
    // A socket group renamed: the group columns show the new names.
    void RefreshGroupButtons() override {
        for (TRoutingForm* f : RoutingFormsState().RoutingForms) f->SetGroupButtons();
    }
};

} // namespace

void RegisterAudioIOFormCalls() {
    static tAudioIOForms forms;
    tUpward<tAudioIOFormCalls>::Register(&forms);
}

} // namespace zx
