// The channel copy panel for the fader modules (a select key on a surface picks the channel)
// and for the expanded views' "copy to" keys, which cannot name the panel's form.
#include "app/ChannelCopyOpener.h"

#include "channel_forms/forms/ChannelCopy.h"
#include "expanded_forms/forms/ChannelCopyCalls.h"
#include "modules/ModuleFormCalls.h"

namespace zx {

namespace {

class tChannelCopyPicks : public tModuleFormCalls {
public:
    bool ShowsChannelCopy() override { return ChannelCopyForm() != nullptr; }
    void SelectChannelToCopy(tChannel& Channel, bool Second) override {
        if (TChannelCopyForm* f = ChannelCopyForm()) f->SelectChannel(Channel, Second);
    }
};

class tChannelCopyOpener : public tChannelCopyCalls {
public:
    void CloseChannelCopyForm() override {
        if (TChannelCopyForm* f = ChannelCopyForm()) f->Close();
    }
    void OpenChannelCopyForm(tIndicator32& CallingButton, int32_t Scope) override {
        if (TChannelCopyForm* f = zx::OpenChannelCopyForm(CallingButton, true))
            f->SetScopeButtons(static_cast<uint8_t>(Scope));
    }
    void ForgetCallingButton(tIndicator32& CallingButton) override {
        if (TChannelCopyForm* f = ChannelCopyForm(); f && f->CallingButton == &CallingButton) f->CallingButton = nullptr;
    }
};

} // namespace

void RegisterChannelCopyCalls() {
    static tChannelCopyPicks picks;
    tUpward<tModuleFormCalls>::Register(&picks);
    static tChannelCopyOpener opener;
    tUpward<tChannelCopyCalls>::Register(&opener);
}

} // namespace zx
