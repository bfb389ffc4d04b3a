/*
 * Lets code that knows only the tExternalPanelOpener interface query, open and close the recorder
 * integration form; the registered object is static, so its address stays valid after registration
 * returns.
 */
#include "app/ExternalPanelOpener.h"

#include "external/forms/ExternalControlForm.h"
#include "macros/forms/MurrenIntegrationForm.h"

namespace zx {

namespace {

class tOpener : public tExternalPanelOpener {
public:
    bool RecorderIntegrationOpen() override { return MurrenIntegrationForm() != nullptr; }
    void OpenRecorderIntegration() override { ShowMurrenIntegrationForm(); }
    void CloseRecorderIntegration() override {
        if (TMurrenIntegrationForm* f = MurrenIntegrationForm()) f->Close();
    }
};

} // namespace

void RegisterExternalPanelOpener() {
    static tOpener opener;
    tUpward<tExternalPanelOpener>::Register(&opener);
}

} // namespace zx
