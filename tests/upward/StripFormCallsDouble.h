/*
 * Lets a test play the part of the channel strip forms when surface forms call into them. Each
 * call but one is passed to a std::function hook, with false, or null for a channel, as the answer
 * to fall back on.
 */
#pragma once
// A recording double of the surface forms' calls into the channel strip forms (see
// tests/UpwardDoubles.h).
#include <functional>

#include "surfaces/forms/StripFormCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tStripFormCallsDouble : tStripFormCalls {
    tUpwardOverride<tStripFormCalls> Registered{this};
    std::function<bool(int32_t, int32_t, int32_t, int32_t)> OnCreateStripChannelForm;
    // These three hooks share one signature, and their arguments are all int32_t, so the compiler
    // will not notice a swapped hook or argument order. The order is that of the matching
    // override: i, s, j.
    std::function<bool(int32_t, int32_t, int32_t)> OnAssignChannelFader, OnAssignChannelStrip, OnAssignModules;
    std::function<void(int32_t)> OnBankActivated;
    std::function<bool(int32_t, int32_t, uint32_t, int32_t)> OnSurfaceKey;
    std::function<bool(int32_t, int32_t, bool)> OnSwitchProcessingView;
    std::function<tChannel*(int32_t, int32_t)> OnStripChannel;
    std::function<bool(int32_t, int32_t, int32_t)> OnAssignStripRow;

    bool CreateStripChannelForm(int32_t s, int32_t l, int32_t b, int32_t j) override {
        return Answer(OnCreateStripChannelForm, false, s, l, b, j);
    }
    bool AssignChannelFader(int32_t i, int32_t s, int32_t j) override { return Answer(OnAssignChannelFader, false, i, s, j); }
    bool AssignChannelStrip(int32_t i, int32_t s, int32_t j) override { return Answer(OnAssignChannelStrip, false, i, s, j); }
    bool AssignModules(int32_t i, int32_t s, int32_t j) override { return Answer(OnAssignModules, false, i, s, j); }
    void BankActivated(int32_t i) override { Call(OnBankActivated, i); }
    // Has no hook and leaves no trace, so a test cannot observe this call through the double.
    void SetScreenUndoButton(int32_t, tPXButton32*) override {}
    bool SurfaceKey(int32_t i, int32_t j, uint32_t w, int32_t l) override { return Answer(OnSurfaceKey, false, i, j, w, l); }
    bool SwitchProcessingView(int32_t i, int32_t j, bool v) override { return Answer(OnSwitchProcessingView, false, i, j, v); }
    bool AssignStripRow(int32_t s, int32_t j, int32_t r) override { return Answer(OnAssignStripRow, false, s, j, r); }
    // The cast gives the fallback the type tChannel*; a bare nullptr would arrive as
    // std::nullptr_t. The pointer is passed on without taking ownership.
    tChannel* StripChannel(int32_t s, int32_t j) override { return Answer(OnStripChannel, static_cast<tChannel*>(nullptr), s, j); }
};

} // namespace testsupport
