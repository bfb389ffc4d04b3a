#pragma once
// Registers the opener of the panels the channel strips open on their screens.

namespace zx {

void RegisterExpandedFormCalls();

} // namespace zx
