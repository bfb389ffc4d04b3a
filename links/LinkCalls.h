#pragma once
// The links' answers to the calls of the lower libraries: the local I/O board, the meter list
// and the console network.
namespace zx {

void RegisterLinkCalls();

} // namespace zx
