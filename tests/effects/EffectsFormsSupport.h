#pragma once
// The effects rack and the effect presets list, wired as the program is on a loaded session:
// FX channels made through "Recall FX Preset", real touches on the windows, the presets by
// name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/forms/Effects.h"
#include "effects/forms/FXPresets.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/RTControls.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "snapshots/Presets.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "ui/WarningForms.h"
#include "platform/widgets/StdCtrls.h"

namespace zx::effectsformstest {

constexpr uint16_t FXID(uint8_t k) { return static_cast<uint16_t>(ctFX * 256 + k); }

// Pending inputs, controller changes and posted work, all done.
inline void Done() {
    for (int i = 0; i < 3; ++i) {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
        MainThreadQueue().Drain();
    }
}

// A finger down and up at the control's centre, on the window that holds it.
inline void TouchCentre(TControl& Window, const TControl& Control) {
    const TPoint p = Control.ClientToScreen({Control.Width() / 2, Control.Height() / 2});
    const TPoint w = Window.ScreenToClient(p);
    SimulateTouch(Window, TTouchAction::Down, w.X, w.Y);
    SimulateTouch(Window, TTouchAction::Up, w.X, w.Y);
    Done();
}

// The index of the first preset of that name in the console's list; -1 when none.
inline int32_t PresetNamed(const std::string& Name) {
    for (int32_t i = 0; i < PresetsList().Count(); ++i)
        if (PresetsList().Preset(i)->Name.str() == Name) return i;
    return -1;
}

// FX channel k holding the preset, made as another console's recall makes it.
inline tChannel* AddEffect(uint8_t k, const std::string& Preset, uint8_t Legs = 2) {
    CommandList().Execute(439, 200, PresetNamed(Preset), FXID(k) + (int32_t{Legs} << 16), false);
    Done();
    return Console()->FindChannelID(FXID(k));
}

// The warnings on show, as "title: message".
inline std::vector<std::string> ShownWarnings() {
    std::vector<std::string> shown;
    TComponent* owner = Application().MainForm();
    for (int32_t i = 0; owner && i < owner->ComponentCount(); ++i)
        if (auto* w = dynamic_cast<TWarningForm*>(owner->Components(i)); w && w->VisibleFlag())
            shown.push_back(w->TitleLabel1->Caption() + ": " + w->MessageMemo->Text());
    return shown;
}

// The strips of the wired session with the rack and the presets lists to hand.
class EffectsForms : public stripformstest::StripForms {
protected:
    void TearDown() override {
        ViewFXCommand(0, 0, false);
        for (TFXPresetsForm*& f : FXPresetsForms())
            if (f) f->Close();
        Done();
        StripForms::TearDown();
    }
    static TEffectsForm* OpenRack() {
        CommandList().Execute(ViewFXCommandSection, 0, 0, 1, false);
        Done();
        return EffectsForm();
    }
    // The window on a window of its own, where the finger finds it.
    template <class F> static F* Loose(F* Form) {
        if (Form) {
            Form->SetParent(nullptr);
            Form->Show();
        }
        return Form;
    }
};

} // namespace zx::effectsformstest
