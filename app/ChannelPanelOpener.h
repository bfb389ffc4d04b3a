#pragma once
// Registers the maker of the channel panels the channel list opens beside a row.

namespace zx {

void RegisterChannelPanelCalls();

} // namespace zx
