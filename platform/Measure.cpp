/*
 * Reads the process's own figures from the kernel and copies a file with bare system calls. The
 * measuring functions report failure through their result, 0 or false, while the copy throws. A
 * peak reset changes what later peak readings return, so it belongs before the work to be
 * measured.
 */
#include "platform/Measure.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Exceptions.h"

namespace zx {

double ProcessCPUSeconds() {
    rusage ru{};
    if (::getrusage(RUSAGE_SELF, &ru) != 0) return 0;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(ru.ru_utime) + seconds(ru.ru_stime);
}

int64_t PeakMemoryBytes() {
    // The high-water mark of the resident set, which ResetPeakMemory can start again (the
    // resource usage's maximum cannot).
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) {
            // Past the label's 6 characters the extraction skips blanks and stops after the
            // digits: 2048 kB gives 2097152 bytes.
            std::istringstream fields(line.substr(6));
            int64_t kB = 0;
            fields >> kB;
            return kB * 1024;
        }
    return 0;
}

bool ResetPeakMemory() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    // The stream buffers the text, so a refused write shows in its state only after the flush.
    refs.flush();
    return static_cast<bool>(refs);
}

namespace {

// Closes the descriptor however the copy ends.
class tFile {
public:
    explicit tFile(int Fd) : FFd(Fd) {}
    ~tFile() {
        if (FFd >= 0) ::close(FFd);
    }
    tFile(const tFile&) = delete;
    tFile& operator=(const tFile&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

} // namespace

void CopyFilePlain(const std::string& Source, const std::string& Target) {
    const tFile in(::open(Source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Fd() < 0) throw EInOutError("Cannot open file " + Source);
    // Opened after the source, so a source that cannot be opened leaves the target untruncated.
    const tFile out(::open(Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.Fd() < 0) throw EInOutError("Cannot open file " + Target);
    // The size cp reads with.
    char buf[128 * 1024];
    for (;;) {
        const ssize_t n = ::read(in.Fd(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EInOutError("Cannot read file " + Source);
        if (n == 0) return;
        // A write may take fewer bytes than asked: with 1000 read and 600 taken, the next pass
        // writes 400 from offset 600.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.Fd(), buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) throw EInOutError("Cannot write file " + Target);
            done += w;
        }
    }
}

} // namespace zx
