#pragma once
// The program panels of FX channels that a preset recall filled, made through
// CreateFXChannelForm below strip 1 of the wired session (or in a rack panel), with the surface
// emulator on surface 1: real drags, turns of the unit's row-1 rotaries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <typeinfo>

#include "effects/forms/FXChannel.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "tests/effects/EffectsFormsSupport.h"

namespace zx::effectsformstest {

using namespace zx::stripformstest;

constexpr uint8_t kModFX = 21;

class ProgramPanels : public EffectsForms {
protected:
    void SetUp() override {
        EffectsForms::SetUp();
        AssignSurfaceFormSwitches(1);
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
        Strip1 = BankStripForm(BankA, 1);
        ASSERT_NE(Strip1, nullptr);
    }
    // The panel of FX channel 1 holding the preset, below strip 1 (or in a rack panel).
    template <class F> F* Open(const std::string& Preset, bool OnStrip = true, uint8_t Legs = 2) {
        FX = AddEffect(1, Preset, Legs);
        EXPECT_NE(FX, nullptr);
        if (!FX) return nullptr;
        if (!OnStrip) Rack = MakeOwned<TTouchForm>(nullptr);
        TFXChannelForm* f = OnStrip ? CreateFXChannelForm(Strip1, *FX, MakeControlID(1, 0, 0, 8, 0))
                                    : CreateFXChannelForm(Rack.get(), *FX, tControlID{});
        Done();
        auto* panel = dynamic_cast<F*>(f);
        EXPECT_NE(panel, nullptr) << Preset << " gave " << (f ? typeid(*f).name() : "nothing");
        return panel;
    }
    static void Shut(TFXChannelForm* Panel) {
        if (Panel) Panel->Close();
        Done();
        MainThreadQueue().Drain();
    }
    tController* Ctl(uint8_t Parameter, uint8_t Band = 0) const { return FX->FindController(kModFX, Band, Parameter); }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
    // The unit turns row 1's rotary of the strip by Steps.
    void TurnRow1(int32_t Strip, int8_t Steps) {
        const auto key = static_cast<uint8_t>(Section().GetChannelRotary(1, Strip)->Key());
        const auto step = static_cast<uint8_t>(Steps);
        char hex[32];
        std::snprintf(hex, sizeof hex, "04 37 %02x %02x %02x", key, step,
                      static_cast<uint8_t>(0x04 + 0x37 + key + step));
        UnitSends(hex);
        Settle();
    }
    // The mouse on the control, dragged up by Pixels and let go, on the panel's own window.
    static void Drag(TFXChannelForm& Panel, const TControl& Control, int32_t Pixels) {
        const int32_t x = Control.Left() + Control.Width() / 2, y = Control.Top() + Control.Height() / 2;
        SimulateMouse(Panel, TMouseAction::Down, mbLeft, x, y);
        for (int32_t k = 1; k <= 10; ++k) SimulateMouse(Panel, TMouseAction::Move, mbLeft, x, y - Pixels * k / 10);
        SimulateMouse(Panel, TMouseAction::Up, mbLeft, x, y - Pixels);
        Done();
    }

    TChannelForm* Strip1 = nullptr;
    tChannel* FX = nullptr;
    TOwned<TTouchForm> Rack;
};

} // namespace zx::effectsformstest
