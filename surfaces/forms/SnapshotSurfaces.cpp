/*
 * Carries snapshot requests to the hardware surfaces and the surface forms. Lamp and LCD requests
 * name a function, which is looked up on each master section in turn, so surfaces with different
 * equipment can share one call. Key assignment goes the other way: it ties the sections' snapshot
 * keys to buttons of the snapshots panel, or to macros. Nothing here remembers what was shown or
 * assigned, so a caller has to ask again when things change.
 */
#include "surfaces/forms/SnapshotSurfaces.h"

#include <array>
#include <string>
#include <utility>

#include "snapshots/SnapshotSurfaceCalls.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/Spiller.h"
#include "foundation/MacroCalls.h"
#include "macros/MacroData.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"

namespace zx {

namespace {

// The lamps of one snapshot LED on a master section: a key's own LED and, for undo, the
// separate indicator as well. Null where the section has none.
std::array<tSurfaceLed*, 2> SnapshotLeds(const tMasterSection& M, tSnapshotLed Led) {
    const auto keyLed = [](const tSurfaceSwitch* Key) { return Key ? Key->Led() : nullptr; };
    switch (Led) {
    case tSnapshotLed::Previous: return {keyLed(M.GetSnapshotPrevSwitch()), nullptr};
    case tSnapshotLed::Next: return {keyLed(M.GetSnapshotNextSwitch()), nullptr};
    case tSnapshotLed::Recall: return {keyLed(M.GetSnapshotRecallSwitch()), nullptr};
    case tSnapshotLed::Undo: return {keyLed(M.GetSnapshotUndoSwitch()), M.GetSnapshotUndoLed()};
    case tSnapshotLed::Changed: return {M.GetSnapshotChangedLed(), nullptr};
    case tSnapshotLed::UpdateGroup: return {M.GetSnapshotUpdateGroupLed(), nullptr};
    case tSnapshotLed::UpdateGroupSwitch: return {keyLed(M.GetSnapshotUpdateGroupSwitch()), nullptr};
    }
    // Reached for a value outside the enumeration, which then lights nothing.
    return {nullptr, nullptr};
}

tSurfaceLCD* SnapshotLCDOf(const tMasterSection& M, tSnapshotLCD LCD) {
    // Any LCD other than Surface means the current-snapshot display.
    return LCD == tSnapshotLCD::Surface ? M.GetSnapshotLCD() : M.GetCurrentSnapshotLCD();
}

template <class F> void ForEachMasterSection(F&& Do) {
    // Passes over empty surface slots and surfaces without a master section, so Do always gets a
    // real section.
    for (const auto& surface : Surfaces())
        if (surface && surface->MasterSection()) Do(*surface->MasterSection());
}

// No other assignment of the previous and next keys is built: they keep the calls' default.
class tSurfaceSnapshotCalls : public tSnapshotSurfaceCalls {
public:
    // The zx:: prefix is needed: the bare name would find this method and call itself without end.
    void ClearActiveSpill() override { zx::ClearActiveSpill(); }
    // The main console form is not among the program's windows: the surface forms take it.
    void ApplyRecalledLayout(const tConsoleLayoutRec& Layout) override {
        for (TSurfaceForm* f : SurfaceForms())
            if (f) f->ApplySurfaceLayout(Layout);
    }
    void SetSnapshotLed(tSnapshotLed Led, bool On) override {
        ForEachMasterSection([&](tMasterSection& M) {
            // Undo can have two lamps, which are switched together; absent ones are null and
            // skipped.
            for (tSurfaceLed* l : SnapshotLeds(M, Led))
                if (l) l->SetOn(On);
        });
    }
    void ShowSnapshotLCD(tSnapshotLCD LCD, const std::array<std::string, 3>& Lines) override {
        ForEachMasterSection([&](tMasterSection& M) {
            if (tSurfaceLCD* l = SnapshotLCDOf(M, LCD)) DrawThreeLineLCD(*l, Lines[0], Lines[1], Lines[2]);
        });
    }
    void ClearSnapshotLCD(tSnapshotLCD LCD) override {
        ForEachMasterSection([&](tMasterSection& M) { ClearLCD(SnapshotLCDOf(M, LCD)); });
    }
    // The keys press the snapshots panel's buttons (none before the panel exists).
    void AssignSnapshotSwitches(bool AutoUpdate, bool PrevNext) override {
        // Fetched anew on each call, as the keys are tied to the buttons of the panel that is open
        // now.
        TSnapshotsForm* f = SnapshotsForm();
        if (!f) return;
        ForEachMasterSection([&](tMasterSection& M) {
            const std::pair<tSurfaceSwitch*, TControl*> keys[] = {
                {M.GetSnapshotInsertSwitch(), f->AssInsertButton},
                {M.GetSnapshotScrollDownSwitch(), f->SnapScrollDnButton},
                {M.GetSnapshotScrollUpSwitch(), f->SnapScrollUpButton},
                {M.GetSnapshotUpdateGroupSwitch(), f->AssUpdateGroupButton},
                {M.GetSnapshotUpdateSelectedSwitch(), f->AssUpdateButton},
                {M.GetSnapshotRecallSwitch(), f->RecallSelectedButton},
                {M.GetSnapshotUndoSwitch(), f->UndoButton},
                {M.GetSnapshotAutoUpdateSwitch(), AutoUpdate ? f->AutoUpdateButton : nullptr},
                {M.GetSnapshotPrevSwitch(), PrevNext ? f->PrevButton : nullptr},
                {M.GetSnapshotNextSwitch(), PrevNext ? f->NextButton : nullptr},
            };
            // Keys whose option is off are not left out: they pass through with a null button.
            // This loop must come before the macro one, which replaces the tie of the previous and
            // next keys.
            for (const auto& [key, button] : keys) tSurfaceAssigner::AssignSwitch(key, button);
            // A prev or next key with a macro assigned fires the macro instead.
            if (!PrevNext) return;
            const auto& macros = MacroData().PrevNextMacros;
            const std::pair<tSurfaceSwitch*, uint8_t> prevNext[] = {{M.GetSnapshotPrevSwitch(), 0},
                                                                    {M.GetSnapshotNextSwitch(), 1}};
            for (const auto& [key, index] : prevNext) {
                // Without a macro the key keeps the panel button it was given above.
                if (!key || !macros[index]) continue;
                // The button is let go before the handler is set, so a press fires the macro and
                // does not press the panel's button as well.
                tSurfaceAssigner::UnassignSwitch(*key);
                // The index is copied into the handler, because the local table is gone by the
                // time the key is pressed.
                key->OnChange = [index = index](tSurfaceSwitch& Key) {
                    // The handler runs on changes of the key, so the test for Down keeps a release
                    // from firing the macro a second time.
                    if (Key.Down) MacroCalls().FireButton(matPrevNext, index);
                };
            }
        });
    }
};

} // namespace

void RegisterSnapshotSurfaceCalls() {
    // The registry gets a bare pointer, so the object has to outlive this call; being static it
    // does, and a repeated call registers the same one.
    static tSurfaceSnapshotCalls calls;
    tUpward<tSnapshotSurfaceCalls>::Register(&calls);
}

} // namespace zx
