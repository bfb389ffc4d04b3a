#pragma once
// Registers what a restructure asks of the monitoring and the transform.engine data.

namespace zx {

void RegisterRestructureIOCalls();

} // namespace zx
