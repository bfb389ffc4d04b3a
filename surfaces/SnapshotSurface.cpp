// The snapshot lamps and LCDs of every connected surface's master section, and the screens'
// option states (the Option/All keys).
#include "surfaces/SnapshotSurface.h"

#include "modules/ModuleSurfaceCalls.h"
#include "snapshots/SnapshotSurfaceCalls.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/Surfaces.h"

namespace zx {

namespace {

// A null lamp is skipped, so callers can pass on whatever a section returns for a lamp it may not
// have.
void SetLed(tSurfaceLed* Led, bool On) {
    if (Led) Led->SetOn(On);
}
void SetSwitchLed(const tSurfaceSwitch* Switch, bool On) {
    if (Switch) SetLed(Switch->Led(), On);
}

// Do gets a reference, so empty surface slots and surfaces without a master section are filtered
// out before the call.
template <class F> void EachMasterSection(F&& Do) {
    for (const auto& s : Surfaces())
        if (tMasterSection* m = s ? s->MasterSection() : nullptr) Do(*m);
}

// Any value but Surface selects the current-snapshot LCD. The result can be null, which
// ShowSnapshotLCD tests before it dereferences it.
tSurfaceLCD* LCDOf(const tMasterSection& M, tSnapshotLCD LCD) {
    return LCD == tSnapshotLCD::Surface ? M.GetSnapshotLCD() : M.GetCurrentSnapshotLCD();
}

class tSnapshotSurfaces : public tSnapshotSurfaceCalls {
public:
    // The switch sits inside the loop, so the lamp is looked up afresh on each master section and
    // all of them show the same state.
    void SetSnapshotLed(tSnapshotLed Led, bool On) override {
        EachMasterSection([&](tMasterSection& m) {
            switch (Led) {
            case tSnapshotLed::Previous: SetSwitchLed(m.GetSnapshotPrevSwitch(), On); break;
            case tSnapshotLed::Next: SetSwitchLed(m.GetSnapshotNextSwitch(), On); break;
            case tSnapshotLed::Recall: SetSwitchLed(m.GetSnapshotRecallSwitch(), On); break;
            // The undo key's own lamp and the lamp beside it say the same.
            case tSnapshotLed::Undo:
                SetSwitchLed(m.GetSnapshotUndoSwitch(), On);
                SetLed(m.GetSnapshotUndoLed(), On);
                break;
            case tSnapshotLed::Changed: SetLed(m.GetSnapshotChangedLed(), On); break;
            case tSnapshotLed::UpdateGroup: SetLed(m.GetSnapshotUpdateGroupLed(), On); break;
            case tSnapshotLed::UpdateGroupSwitch: SetSwitchLed(m.GetSnapshotUpdateGroupSwitch(), On); break;
            }
        });
    }
    void ShowSnapshotLCD(tSnapshotLCD LCD, const std::array<std::string, 3>& Lines) override {
        EachMasterSection([&](tMasterSection& m) {
            if (tSurfaceLCD* l = LCDOf(m, LCD)) DrawThreeLineLCD(*l, Lines[0], Lines[1], Lines[2]);
        });
    }
    void ClearSnapshotLCD(tSnapshotLCD LCD) override {
        EachMasterSection([&](tMasterSection& m) { ClearLCD(LCDOf(m, LCD)); });
    }
};

// A screen's option is its surface's Option/All key.
class tScreenOptions : public tModuleSurfaceCalls {
public:
    // The range test comes first because a shift by a negative count is undefined. With
    // OptionAllSet at binary 0100, screen 2 gives 1 (on) and screen 1 gives 0.
    bool ScreenOptionOn(int32_t Screen) override {
        return Screen >= 0 && Screen < 16 && ((SurfaceCommandState().OptionAllSet >> Screen) & 1u) != 0;
    }
    // One set bit is enough, whichever screen it belongs to.
    bool ScreenUpdateOptionOn() override { return SurfaceCommandState().OptionAllSet != 0; }
};

} // namespace

// The registry is handed plain addresses, so both objects are function statics: they are built on
// the first call and stay valid until the program ends.
void RegisterSnapshotSurfaceCalls() {
    static tSnapshotSurfaces lamps;
    static tScreenOptions options;
    tUpward<tSnapshotSurfaceCalls>::Register(&lamps);
    tUpward<tModuleSurfaceCalls>::Register(&options);
}

} // namespace zx
