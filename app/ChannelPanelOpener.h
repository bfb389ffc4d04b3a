#pragma once
// Registers the maker of the channel panels the channel list opens beside a row, and of the
// channel forms' routing pop-up.

namespace zx {

void RegisterChannelPanelCalls();

} // namespace zx
