#pragma once
// The global message procedure through which units show a message to the user, and the
// attention box behind it. Both default to standard error until the window layer
// replaces them.
#include <functional>
#include <string>

namespace zx {

using TMessageProcedure = std::function<void(const std::string&)>;

// Shows the text through the current procedure.
void CallMessageProc(const std::string& text);
// Replaces the procedure and returns the one before; an empty one restores the default
// (the attention box).
TMessageProcedure SetMessageProc(TMessageProcedure proc);

// Modal warning box with the caption "Attention"; standard error without a window layer.
void ShowAttentionBox(const std::string& text);
// Replaces the attention box and returns the one before; an empty one restores the default.
TMessageProcedure SetAttentionBox(TMessageProcedure box);
// The default attention box: the window layer's warning box once the application has
// started it; standard error while none is set.
void SetDefaultAttentionBox(TMessageProcedure box);

} // namespace zx
