#pragma once
// Registers the opener of the channel names keyboard for the channel strips.

namespace zx {

void RegisterChannelNamesCalls();

} // namespace zx
