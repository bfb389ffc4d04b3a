#pragma once
// The links' answers to the calls of the lower libraries. Only what the converter needs of
// the links is answered here; the engine, rack and network links stay unregistered.
namespace zx {

void RegisterLinkCalls();

} // namespace zx
