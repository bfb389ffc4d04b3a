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
// Replaces the procedure; an empty one restores the default (the attention box).
void SetMessageProc(TMessageProcedure proc);

// Modal warning box with the caption "Attention"; standard error without a window layer.
void ShowAttentionBox(const std::string& text);
void SetAttentionBox(TMessageProcedure box);

} // namespace zx
