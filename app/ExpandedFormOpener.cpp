// The panels the channel strips open on their screens, of the libraries above the strips. Of
// them the program has the presets list, the multiband dynamics view and the effect panels; for
// the others the opener's own bodies run (nothing opens and the log says so once).
#include "app/ExpandedFormOpener.h"

#include <algorithm>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "effects/forms/FXChannel.h"
#include "expanded_forms/forms/DynamicsMultiband.h"
#include "foundation/Channel.h"
#include "platform/widgets/Forms.h"
#include "snapshots/forms/PresetsForm.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

// The designed screen's width, across which the presets list is centred.
constexpr int32_t PresetsScreenWidth = 1536;

class tExpandedFormOpener : public tExpandedFormCalls {
public:
    TTouchForm* CreateExpandedForm(tExpandedPanel Kind, TComponent* Owner) override {
        if (Kind == tExpandedPanel::DynamicsMultiband) return CreateForm<TDynamicsMultibandForm>(Owner);
        return tExpandedFormCalls::CreateExpandedForm(Kind, Owner);
    }
    void PanelOpened(TTouchForm& Panel, tExpandedPanel Kind, TChannelForm& Strip, int32_t Value) override {
        if (Kind != tExpandedPanel::DynamicsMultiband) {
            tExpandedFormCalls::PanelOpened(Panel, Kind, Strip, Value);
            return;
        }
        // The band the strip asked for chooses the view's pair of surface rows.
        if (auto* f = dynamic_cast<TDynamicsMultibandForm*>(&Panel)) {
            f->MainChannelForm = &Strip;
            f->RowAssigned = Value;
        }
    }
    TTouchForm* CreateFXChannelForm(TWinControl* Container, tChannel& FXChannel, uint32_t ModuleID) override {
        tControlID id;
        id.SetID32(ModuleID);
        return zx::CreateFXChannelForm(Container, FXChannel, id);
    }
    tChannel* FXFormChannel(TTouchForm& Panel) override {
        auto* f = dynamic_cast<TFXChannelForm*>(&Panel);
        return f ? f->Channel : nullptr;
    }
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
