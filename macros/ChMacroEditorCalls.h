#pragma once
// The channel macro editor as the channel macro commands see it: the editor registers itself
// here while the program runs. Every method's own body is what happens while nothing is
// registered: no editor is open.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tChannel;
struct tChMacroRec;

class tChMacroEditorCalls {
public:
    virtual ~tChMacroEditorCalls() = default;

    virtual bool EditorOpen() { return false; }
    // Made over the channel macro list on the screen's parent (0 or 3 the main form, 1 and 2
    // the left and right screen forms), its macro grid focused.
    virtual void OpenEditor(int32_t /*Screen*/) {}
    virtual void CloseEditor() {}
    virtual bool EditorOnTop() { return false; }
    virtual void BringEditorToFront() {}
    // Moves the open editor to the screen (3: floating on the desktop), its size kept.
    virtual void PlaceEditor(int32_t /*Screen*/) {}
    virtual void SetChannelID(uint16_t /*ChannelID*/) {}
    // The channel the editor edits for; null without one.
    virtual tChannel* EditorChannel() { return nullptr; }
    // The macro it shows; null without one.
    virtual tChMacroRec* EditorMacro() { return nullptr; }
    // The macro at a position of its display list; null outside it.
    virtual tChMacroRec* DisplayMacro(int32_t /*Position*/) { return nullptr; }
    // The list's newest macro joins the display list's end.
    virtual void MacroAdded(tChMacroRec* /*Macro*/) {}
    // The macro leaves the display list (called before it is freed).
    virtual void MacroRemoving(const tChMacroRec* /*Macro*/) {}
    // After a delete: macro 0 (or none) becomes current and every grid is filled again.
    virtual void MacroDeleted() {}
    virtual void GetValues() {}
    virtual void RefreshMacroButtons() {}
    virtual void RefillMacroGrid() {}
    virtual void RefillChannelGrid() {}
    // The macro was renamed or recoloured: its name label, colour button and image follow
    // when it is the current one.
    virtual void MacroRenamed(const tChMacroRec* /*Macro*/) {}
    virtual void MacroRecoloured(const tChMacroRec* /*Macro*/) {}
};
inline tChMacroEditorCalls& ChMacroEditorCalls() { return tUpward<tChMacroEditorCalls>::Get(); }

} // namespace zx
