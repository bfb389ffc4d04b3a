// The panels the channel strips open on their screens, of the libraries above the strips. Of
// them the program has the presets list; for the others the opener's own bodies run (nothing
// opens and the log says so once).
#include "app/ExpandedFormOpener.h"

#include <algorithm>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "foundation/Channel.h"
#include "snapshots/forms/PresetsForm.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

// The designed screen's width, across which the presets list is centred.
constexpr int32_t PresetsScreenWidth = 1536;

class tExpandedFormOpener : public tExpandedFormCalls {
public:
    bool PresetsFormOpen(int32_t Screen) override {
        return Screen >= 0 && Screen < 8 && PresetsForms()[static_cast<size_t>(Screen)] != nullptr;
    }
    void ClosePresetsForm(int32_t Screen) override {
        if (!PresetsFormOpen(Screen)) return;
        TPresetsForm*& f = PresetsForms()[static_cast<size_t>(Screen)];
        TPresetsForm* form = f;
        f = nullptr;
        form->Close();
    }
    void OpenPresetsForm(TComponent* Owner, int32_t Screen, tChannel& Channel, uint8_t ModuleType, bool CopyToFolded,
                         int32_t Bottom, tIndicator32* CallingButton) override {
        TPresetsForm* f = zx::OpenPresetsForm(Owner, static_cast<int16_t>(Screen), Channel, ModuleType, CopyToFolded);
        if (!f) return;
        // Above the calling control's bottom edge, centred on the screen, kept on it.
        const int32_t top = std::max(0, Bottom - f->Height() - 1);
        const int32_t left = std::max(0, (PresetsScreenWidth - f->Width()) / 2);
        f->SetBounds(left, top, f->Width(), f->Height());
        if (CallingButton) CallingButton->SetValue(0);
    }
};

} // namespace

void RegisterExpandedFormCalls() {
    static tExpandedFormOpener opener;
    tUpward<tExpandedFormCalls>::Register(&opener);
}

} // namespace zx
