#pragma once

namespace zx {

// The strips' object-panner frames read the external channel list through this.
void RegisterExternalFrameCalls();

} // namespace zx
