/*
 * Lets the surface model run without its windows. Two questions about forms are answered from
 * plain flags, and the other overrides here pass their arguments to std::function hooks set by the
 * test. An unset hook stands for a window that is absent: no form, no key object, no image, and
 * commands that have no effect.
 */
#pragma once
// A recording double of the surface model's calls into the surfaces' windows (see
// tests/UpwardDoubles.h).
#include <functional>

#include "surfaces/SurfaceFormCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tSurfaceFormCallsDouble : tSurfaceFormCalls {
    // Declared first, so it is constructed before the flags and hooks and destroyed after them.
    tUpwardOverride<tSurfaceFormCalls> Registered{this};
    // The LCD menu and strip calls answer as unregistered (nothing, false).
    bool MasterFadersForm = false, SnapshotsForm = false;
    // Asked per surface, so it is a hook taking the surface number, whereas the master faders and
    // snapshots forms need only one flag each.
    std::function<bool(int32_t)> OnSurfaceFormExists;
    std::function<TObject*(int32_t, int32_t)> OnBankKey;
    std::function<TObject*(int32_t)> OnLayerKey;
    // The hook keeps ownership of the bitmap: the caller gets a const pointer, which must stay
    // valid for as long as the code under test uses it.
    std::function<const TBitmap32*(tSurfaceFormImage)> OnImage;
    std::function<void(int32_t, int32_t, bool)> OnSwitchToBankCommand;
    std::function<void(int32_t, uint8_t)> OnSetSurfaceFaderFunction;
    std::function<void(int32_t, int32_t, int32_t, bool)> OnAssignFaderCommand;
    std::function<void(int32_t, tRowFunctionButton)> OnSelectViewSelectorAssignButton;
    std::function<void()> OnUpdateLayerLabels;
    std::function<bool(int32_t, int32_t)> OnAssignStripModules;
    // Two separate hooks, so a surface can be reported visible while its aux sends form is closed.
    std::function<bool(int32_t)> OnSurfaceFormVisible, OnAuxSendsFormOpen;
    std::function<void(int32_t, uint32_t, int32_t)> OnSendStripKey;
    std::function<void()> OnShowMasterScreen;
    std::function<void(int32_t)> OnShowSurfaceScreen;

    bool SurfaceFormExists(int32_t s) override { return Answer(OnSurfaceFormExists, false, s); }
    bool MasterFadersFormExists() override { return MasterFadersForm; }
    bool SnapshotsFormExists() override { return SnapshotsForm; }
    // The key comes back as a plain TObject pointer, null by fallback, so a test can return the
    // address of any TObject as a marker and compare it later.
    TObject* BankKey(int32_t s, int32_t n) override { return Answer<TObject*>(OnBankKey, nullptr, s, n); }
    TObject* LayerKey(int32_t s) override { return Answer<TObject*>(OnLayerKey, nullptr, s); }
    const TBitmap32* Image(tSurfaceFormImage i) override { return Answer<const TBitmap32*>(OnImage, nullptr, i); }
    void SwitchToBankCommand(int32_t s, int32_t a, bool e) override { Call(OnSwitchToBankCommand, s, a, e); }
    // The three int32_t arguments keep the order s, a, v up to the hook; a swap would still
    // compile. SwitchToBankCommand has the same shape without v.
    void AssignFaderCommand(int32_t s, int32_t a, int32_t v, bool e) override { Call(OnAssignFaderCommand, s, a, v, e); }
    void SetSurfaceFaderFunction(int32_t s, uint8_t c) override { Call(OnSetSurfaceFaderFunction, s, c); }
    void UpdateLayerLabels() override { Call(OnUpdateLayerLabels); }
    // False is the fallback, so the model takes the path for modules that were not assigned unless
    // the hook says otherwise.
    bool AssignStripModules(int32_t s, int32_t n) override { return Answer(OnAssignStripModules, false, s, n); }
    bool SurfaceFormVisible(int32_t s) override { return Answer(OnSurfaceFormVisible, false, s); }
    bool AuxSendsFormOpen(int32_t s) override { return Answer(OnAuxSendsFormOpen, false, s); }
    void SendStripKey(int32_t s, uint32_t w, int32_t l) override { Call(OnSendStripKey, s, w, l); }
    void ShowMasterScreen() override { Call(OnShowMasterScreen); }
    void ShowSurfaceScreen(int32_t s) override { Call(OnShowSurfaceScreen, s); }
    // The button is passed by value, so the hook gets the enumerator or object as it was at the
    // time of the call.
    void SelectViewSelectorAssignButton(int32_t s, tRowFunctionButton b) override {
        Call(OnSelectViewSelectorAssignButton, s, b);
    }
};

} // namespace testsupport
