#pragma once
// Registers the opener of the panels the channel strips open on their screens, and the aux
// sends form's side of the aux panels' calls.

namespace zx {

void RegisterExpandedFormCalls();

} // namespace zx
