#pragma once
// A recording double of the presets form's calls (see tests/UpwardDoubles.h).
#include <functional>

#include "snapshots/forms/PresetsFormCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tPresetsFormCallsDouble : zx::tPresetsFormCalls {
    zx::tUpwardOverride<zx::tPresetsFormCalls> Registered{this};
    std::function<void(int32_t, zx::tChannel&, bool)> OnArmProcessingUndo;
    void ArmProcessingUndo(int32_t Screen, zx::tChannel& Channel, bool Folded) override {
        Call(OnArmProcessingUndo, Screen, Channel, Folded);
    }
};

} // namespace testsupport
