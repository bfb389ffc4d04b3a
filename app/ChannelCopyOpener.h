#pragma once
// Registers the channel copy panel with the callers below it: the fader modules' copy key and
// the expanded views' "copy to" keys.

namespace zx {

void RegisterChannelCopyCalls();

} // namespace zx
