#pragma once
// What the encoder commands ask of the encoder editor. Unregistered (no such editor in this
// program) nothing is shown and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tChannel;

class tEncoderFormCalls {
public:
    virtual ~tEncoderFormCalls() = default;

    // Whether the editor is open, and whether it is the front window.
    virtual bool EncoderEditorOpen() {
        NoteUnregisteredCall("EncoderForms.EncoderEditorOpen");
        return false;
    }
    virtual bool EncoderEditorOnTop() {
        NoteUnregisteredCall("EncoderForms.EncoderEditorOnTop");
        return false;
    }
    // Made when there is none; encoder Index becomes current and the list takes the focus.
    virtual void OpenEncoderEditor(int32_t /*Index*/) { NoteUnregisteredCall("EncoderForms.OpenEncoderEditor"); }
    virtual void CloseEncoderEditor() { NoteUnregisteredCall("EncoderForms.CloseEncoderEditor"); }
    virtual void BringEncoderEditorToFront() { NoteUnregisteredCall("EncoderForms.BringEncoderEditorToFront"); }
    // The list or an encoder's commands changed elsewhere: the editor shows them again.
    virtual void EncoderValuesChanged() { NoteUnregisteredCall("EncoderForms.EncoderValuesChanged"); }
    // An encoder went elsewhere: the editor drops its selection first.
    virtual void EncoderDeleted() { NoteUnregisteredCall("EncoderForms.EncoderDeleted"); }
    // An encoder was renamed: name, list, assignment and channel panels show it.
    virtual void EncoderRenamed() { NoteUnregisteredCall("EncoderForms.EncoderRenamed"); }
    // A default or infinity assignment changed: the assignment panel and the list follow.
    virtual void EncoderAssignmentChanged() { NoteUnregisteredCall("EncoderForms.EncoderAssignmentChanged"); }
    // A channel's encoder slots changed: the channel panel shows that channel, the list follows.
    virtual void EncoderChannelChanged(tChannel* /*Channel*/) {
        NoteUnregisteredCall("EncoderForms.EncoderChannelChanged");
    }
};
inline tEncoderFormCalls& EncoderFormCalls() { return tUpward<tEncoderFormCalls>::Get(); }

} // namespace zx
