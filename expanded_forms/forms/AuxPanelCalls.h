#pragma once
// What the expanded EQ's pop-ups and the nodal dynamics forms ask of the aux panels of a screen
// that the program does not make here: the aux sends form and the aux node expanded form.
// Unregistered, nothing happens and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class TTouchForm;

class tAuxPanelCalls {
public:
    virtual ~tAuxPanelCalls() = default;

    // The aux sends form puts its controls on surface row Row of strips First..Last again.
    virtual void ReassignAuxSendsControllers(TTouchForm& /*AuxSendsForm*/, int32_t /*Row*/, int32_t /*First*/,
                                             int32_t /*Last*/) {
        NoteUnregisteredCall("AuxPanels.ReassignAuxSendsControllers");
    }
    // The aux node form's nodal dynamics form, unless its rows hold the rotaries, takes its
    // module controllers on its surface again without handing the strips their rows.
    virtual void ReassignNodalDynamics(TTouchForm& /*AuxNodeForm*/) {
        NoteUnregisteredCall("AuxPanels.ReassignNodalDynamics");
    }
    // The aux node form takes its strips of the surface rows again after its nodal dynamics
    // form moved its window.
    virtual void AssignModules(TTouchForm& /*AuxNodeForm*/) { NoteUnregisteredCall("AuxPanels.AssignModules"); }
};

inline tAuxPanelCalls& AuxPanelCalls() { return tUpward<tAuxPanelCalls>::Get(); }

} // namespace zx
