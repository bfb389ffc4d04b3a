#pragma once
// What the benchmarks measure a conversion with: the process's CPU time and peak memory, and
// the plainest copy of a file (read and write through one small buffer), the floor a
// conversion of the same bytes cannot go under.
#include <cstdint>
#include <string>

namespace zx {

// User and system time of the whole process, in seconds.
double ProcessCPUSeconds();

// The most memory the process held at once since it started or since ResetPeakMemory, in
// bytes; 0 where the system does not tell.
int64_t PeakMemoryBytes();
// Starts the peak again from the memory held now; false where the system does not allow it.
bool ResetPeakMemory();

// Source's bytes written to Target (replaced) a buffer at a time: no temporary file, no flush
// to the disk. Throws EInOutError when a file cannot be opened, read or written.
void CopyFilePlain(const std::string& Source, const std::string& Target);

} // namespace zx
