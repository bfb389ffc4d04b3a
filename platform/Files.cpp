#include "platform/Files.h"

#include <fcntl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <future>
#include <mutex>
#include <system_error>

#include "platform/Exceptions.h"
#include "platform/LongJob.h"
#include "platform/TextCodec.h"
#include "platform/Threads.h"
#include "platform/UnitState.h"

namespace zx {
namespace fs = std::filesystem;

namespace {
std::mutex gFolderLock;
std::string gProgramFolderOverride;

std::string RealProgramFile() {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}
} // namespace

std::string ProgramFileName() { return RealProgramFile(); }

std::string ProgramFolder() {
    std::lock_guard lock(gFolderLock);
    if (!gProgramFolderOverride.empty()) return gProgramFolderOverride;
    std::string exe = RealProgramFile();
    return exe.empty() ? std::string("./") : ExtractFilePath(exe);
}

void SetProgramFolder(const std::string& folder) {
    std::lock_guard lock(gFolderLock);
    gProgramFolderOverride = folder.empty() ? std::string() : IncludeTrailingPathDelimiter(folder);
}

bool FileExists(const std::string& name) {
    struct stat st;
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
    struct stat st;
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSizeOf(const std::string& name) {
    struct stat st;
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return -1;
    return st.st_size;
}

double FileDateOf(const std::string& name) {
    struct stat st;
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return 0;
    struct tm local {};
    const time_t t = st.st_mtime;
    if (!localtime_r(&t, &local)) return 0;
    // Days from 30 Dec 1899 to the local calendar day, counted on a civil calendar.
    const auto days = [](int y, unsigned m, unsigned d) {
        y -= m <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<int>(doe);
    };
    const int day = days(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)) -
                    days(1899, 12, 30);
    return day + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

bool ForceDirectories(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    fs::create_directories(fs::path(folder), ec);
    return DirectoryExists(folder);
}

bool DeleteFileName(const std::string& name) { return ::unlink(name.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

TFolderLookUp LookUpFolderName(const std::string& name) {
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? TFolderLookUp::Found : TFolderLookUp::NotAFolder;
    switch (errno) {
    case ENOENT: return TFolderLookUp::Missing;
    case ENOTDIR: return TFolderLookUp::PathMissing;
    case EACCES:
    case EPERM: return TFolderLookUp::AccessDenied;
    case ENAMETOOLONG: return TFolderLookUp::NameTooLong;
    default: return TFolderLookUp::Failed;
    }
}

bool CreateFolder(const std::string& folder) { return ::mkdir(folder.c_str(), 0777) == 0; }

namespace {

void WriteWhole(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

} // namespace

bool AppendFileText(const std::string& name, const std::string& Text, const std::string& FirstText) {
    int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // Exclusive creation: of several processes making the file, one writes FirstText.
        fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) WriteWhole(fd, FirstText);
        else if (errno == EEXIST) fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0) return false;
    WriteWhole(fd, Text);
    ::close(fd);
    return true;
}

std::string ExtractFilePath(const std::string& name) {
    auto p = name.rfind('/');
    return p == std::string::npos ? std::string() : name.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& name) {
    auto p = name.rfind('/');
    return p == std::string::npos ? name : name.substr(p + 1);
}

std::string ExtractFileExt(const std::string& name) {
    std::string n = ExtractFileName(name);
    auto p = n.rfind('.');
    return p == std::string::npos ? std::string() : n.substr(p);
}

std::string ChangeFileExt(const std::string& name, const std::string& ext) {
    std::string path = ExtractFilePath(name), n = ExtractFileName(name);
    auto p = n.rfind('.');
    if (p != std::string::npos) n.erase(p);
    return path + n + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + "/";
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
    if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
    return path;
}

namespace {

// Where a console path's name begins: after its last "\\" or "/", else after a leading drive.
size_t ConsoleNameStart(const std::string& name) {
    const size_t p = name.find_last_of("\\/");
    if (p != std::string::npos) return p + 1;
    const bool drive = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
    return drive ? 2 : 0;
}

} // namespace

std::string ExtractConsoleFilePath(const std::string& name) { return name.substr(0, ConsoleNameStart(name)); }

std::string ExtractConsoleFileName(const std::string& name) { return name.substr(ConsoleNameStart(name)); }

std::string ExtractConsoleFileExt(const std::string& name) {
    const std::string n = ExtractConsoleFileName(name);
    const size_t p = n.rfind('.');
    return p == std::string::npos ? std::string() : n.substr(p);
}

std::string ChangeConsoleFileExt(const std::string& name, const std::string& ext) {
    const size_t start = ConsoleNameStart(name), p = name.rfind('.');
    return (p == std::string::npos || p < start ? name : name.substr(0, p)) + ext;
}

std::string MountPointOf(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path.empty() ? "." : path), ec);
    // Walk up to the first existing folder, then up while the device stays the same.
    while (!p.empty() && !fs::exists(p, ec) && p != p.root_path()) p = p.parent_path();
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return "/";
    dev_t dev = st.st_dev;
    while (p != p.root_path()) {
        fs::path parent = p.parent_path();
        struct stat pst;
        if (::stat(parent.c_str(), &pst) != 0 || pst.st_dev != dev) break;
        p = parent;
    }
    return IncludeTrailingPathDelimiter(p.string());
}

std::vector<uint8_t> ReadFileBytes(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EInOutError("Cannot open file " + name, 0, errno);
    // Closed on every way out: a file too large for memory throws from the buffer.
    const struct tClose {
        int Fd;
        ~tClose() { ::close(Fd); }
    } close{fd};
    std::vector<uint8_t> data;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    // The bytes come through a buffer aligned as the file's pages are: the system copies far
    // slower into memory that is not (a heap buffer starts 16 bytes into its page).
    alignas(64) uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            throw EInOutError("Cannot read file " + name, 0, error);
        }
        if (n == 0) break;
        data.insert(data.end(), buf, buf + n);
        // A large session is read during a load or save: the windows keep painting.
        KeepWindowsAlive();
    }
    return data;
}

namespace {

// A failed file call's message: what failed, the system's reason, and the file as the user
// knows it. The reason comes first: a message is cut after 255 characters, and a long name
// would take it away.
EInOutError FileError(const char* What, const std::string& Name, int Code) {
    return EInOutError(std::string(What) + "(" + std::strerror(Code) + ") " + FileNameToText(Name), 0, Code);
}

// The file a name stands for: the end of its chain of symbolic links, or the name itself
// when it is no link. The last link may name a file that does not exist yet.
std::string FollowLinks(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) return path;
        path = target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
    }
    throw FileError("Cannot write file ", name, ELOOP);
}

// A large file goes out in steps of this size.
constexpr size_t WriteStep = size_t(4) << 20;
// Direct I/O wants the memory, the file offset and the length in whole blocks of the device;
// a page is a whole number of them on the disks met here, and a disk that wants more refuses
// the write, which then goes buffered.
constexpr size_t DirectBlock = 4096;
// Below this a file goes buffered: the copy into fresh page-cache pages costs little there.
constexpr size_t DirectFrom = WriteStep;

std::atomic<TAtomicWriteWay> gWriteWay{TAtomicWriteWay::BySize};
std::atomic<size_t> gDirectRefusedFrom{SIZE_MAX};
thread_local TAtomicWriteWay gLastWriteWay = TAtomicWriteWay::Buffered;

bool WritesDirect(size_t Size) {
    switch (gWriteWay.load()) {
    case TAtomicWriteWay::Direct: return true;
    case TAtomicWriteWay::Buffered: return false;
    default: return Size >= DirectFrom;
    }
}

struct tDirectWrite {
    size_t Written = 0;     // the bytes of the file that are written, from its start
    bool Padded = false;    // the file is longer than its bytes: zeros after them
    int Error = 0;
};

// The buffer direct writes go out from, in pieces small enough to come from the heap's free
// room: a fresh block's pages would add to the process's peak, which a save reaches as it
// writes.
constexpr size_t DirectPiece = size_t(64) << 10;
constexpr size_t DirectPieces = 16;
constexpr size_t DirectWrite = DirectPiece * DirectPieces;

class tDirectBuffer {
public:
    tDirectBuffer() {
        for (uint8_t*& p : FPieces)
            if (!(p = static_cast<uint8_t*>(std::aligned_alloc(DirectBlock, DirectPiece)))) FWhole = false;
    }
    ~tDirectBuffer() {
        for (uint8_t* p : FPieces) std::free(p);
    }
    tDirectBuffer(const tDirectBuffer&) = delete;
    tDirectBuffer& operator=(const tDirectBuffer&) = delete;
    bool Whole() const { return FWhole; }
    // Copies Count bytes in, zeros after them up to Length (whole blocks, at most DirectWrite);
    // gives the number of pieces that hold them.
    int Fill(const uint8_t* Data, size_t Count, size_t Length, iovec* Pieces) {
        int used = 0;
        for (size_t at = 0; at < Length; at += DirectPiece, ++used) {
            const size_t length = std::min(DirectPiece, Length - at);
            const size_t bytes = at < Count ? std::min(length, Count - at) : 0;
            std::memcpy(FPieces[used], Data + at, bytes);
            std::memset(FPieces[used] + bytes, 0, length - bytes);
            Pieces[used] = iovec{FPieces[used], length};
        }
        return used;
    }

private:
    std::array<uint8_t*, DirectPieces> FPieces{};
    bool FWhole = true;
};

// Writes the file's bytes through direct I/O from one small aligned buffer, step by step:
// the disk reads them from there, where a buffered write first copies every byte into fresh
// page-cache pages, which on a large file costs more than the disk. The last partial block
// goes out padded with zeros. Stops without an error where the file system will not take
// direct I/O (for the file, or for one write): the rest then goes buffered. From is where the
// file's bytes still to go start (those before it are written already).
tDirectWrite WriteDirect(int fd, const uint8_t* Data, size_t Size, size_t From = 0) {
    tDirectWrite result;
    result.Written = From;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0) return result;
    tDirectBuffer buffer;
    while (buffer.Whole() && result.Written < Size) {
        const size_t n = std::min(Size - result.Written, DirectWrite);
        const size_t whole = (n + DirectBlock - 1) / DirectBlock * DirectBlock;
        iovec pieces[DirectPieces];
        const int used = buffer.Fill(Data + result.Written, n, whole, pieces);
        const off_t at = static_cast<off_t>(result.Written);
        ssize_t out = result.Written >= gDirectRefusedFrom.load() ? (errno = EINVAL, -1) : ::pwritev(fd, pieces, used, at);
        if (out < 0 && errno == EINTR) continue;
        // Refused (or a length the limits cut to part of a block): the rest goes buffered.
        if (out < 0 && errno == EINVAL) break;
        if (out < 0) {
            result.Error = errno;
            break;
        }
        if (out == 0) {
            result.Error = ENOSPC;
            break;
        }
        result.Written += std::min(static_cast<size_t>(out), n);
        if (static_cast<size_t>(out) > n) result.Padded = true;
        KeepWindowsAlive();
        // A short write leaves the next offset off the blocks: the rest goes buffered.
        if (static_cast<size_t>(out) < whole) break;
    }
    if (result.Error == 0 && ::fcntl(fd, F_SETFL, flags) != 0) result.Error = errno;
    return result;
}

// The temporary a file is written to before it replaces Target: beside it, hidden, its name
// cut to leave room for the suffix mkstemp fills in.
std::string TemporaryTemplate(const std::string& Target) {
    const std::string folder = ExtractFilePath(Target);
    return (folder.empty() ? std::string("./") : folder) + "." + ExtractFileName(Target).substr(0, 200) + ".XXXXXX";
}

// The temporary gets the owner and permissions of the file it replaces (the owner only where
// we may give it), or a new file's usual permissions rather than mkstemp's 0600; the failure
// to set the permissions, or 0.
int KeepOwnerAndMode(int fd, const std::string& Target) {
    struct stat old;
    if (::stat(Target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0) return errno;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return 0;
}

// The flush waits for the disk, which others may keep busy: it runs beside, and the windows
// keep painting until it is done. Its failure, or 0.
int FlushBeside(int fd) {
    try {
        std::future<int> flush = std::async(std::launch::async, [fd] { return ::fsync(fd) == 0 ? 0 : errno; });
        while (flush.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) KeepWindowsAlive();
        return flush.get();
    } catch (const std::system_error&) {
        // No thread to spare: the flush runs here.
        return ::fsync(fd) == 0 ? 0 : errno;
    }
}

// The written temporary closed and put in the target's place; on failure it goes, and the
// target stays as it was.
void CloseAndRename(int fd, const std::string& TempName, const std::string& Target, const std::string& Name) {
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(TempName.c_str());
        throw FileError("Error writing file ", Name, code);
    }
    if (::rename(TempName.c_str(), Target.c_str()) != 0) {
        const int code = errno;
        ::unlink(TempName.c_str());
        throw FileError("Cannot write file ", Name, code);
    }
}

// The file a commit replaced goes back to the file system when its last handle closes: for a
// large file that frees thousands of blocks, milliseconds the rename would otherwise wait
// for. A handle on it, taken before the rename, is closed on a thread beside instead. One at a
// time: a later one waits for the one before.
class tReplacedFiles {
public:
    ~tReplacedFiles() { Wait(); }

    void Close(int Handle) {
        const std::lock_guard<std::mutex> lock(FMutex);
        FThread.WaitFor();
        try {
            if (FThread.Start([Handle] { ::close(Handle); })) return;
        } catch (const std::system_error&) {
        }
        // No thread to spare: closed here.
        ::close(Handle);
    }
    void Wait() {
        const std::lock_guard<std::mutex> lock(FMutex);
        FThread.WaitFor();
    }

private:
    std::mutex FMutex;
    tThread FThread;
};

tReplacedFiles& ReplacedFiles() {
    static tReplacedFiles files;
    return files;
}

} // namespace

void WriteFileAtomic(const std::string& name, const void* data, size_t size) {
    // Through a link the file it names is replaced; the link stays.
    const std::string target = FollowLinks(name);
    const std::string tmpl = TemporaryTemplate(target);
    std::vector<char> tmp(tmpl.begin(), tmpl.end());
    tmp.push_back(0);
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) throw FileError("Cannot create file ", name, errno);
    std::string tmpName(tmp.data());
    auto fail = [&](const char* what, int code) {
        ::close(fd);
        ::unlink(tmpName.c_str());
        throw FileError(what, name, code);
    };
    if (const int code = KeepOwnerAndMode(fd, target); code != 0) fail("Cannot create file ", code);
    auto p = static_cast<const uint8_t*>(data);
    // A large file goes out in steps: the windows keep painting between them.
    off_t written = 0;
    bool padded = false;
    gLastWriteWay = TAtomicWriteWay::Buffered;
    if (WritesDirect(size)) {
        const tDirectWrite direct = WriteDirect(fd, p, size);
        if (direct.Error != 0) fail("Error writing file ", direct.Error);
        written = static_cast<off_t>(direct.Written);
        padded = direct.Padded;
        if (direct.Written == size) gLastWriteWay = TAtomicWriteWay::Direct;
    }
    // The buffered way, for small files, and for whatever the file system would not take
    // directly: the disk starts on each step, so that the flush at the end has little left to
    // wait for.
    while (static_cast<size_t>(written) < size) {
        const size_t left = size - static_cast<size_t>(written);
        ssize_t n = ::pwrite(fd, p + written, std::min(left, WriteStep), written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("Error writing file ", errno);
        if (n == 0) fail("Error writing file ", ENOSPC);
        (void)::sync_file_range(fd, written, n, SYNC_FILE_RANGE_WRITE);
        written += n;
        KeepWindowsAlive();
    }
    // The last block went out whole: the file is cut back to its bytes.
    if (padded && ::ftruncate(fd, static_cast<off_t>(size)) != 0) fail("Error writing file ", errno);
    if (const int flushed = FlushBeside(fd); flushed != 0) fail("Error writing file ", flushed);
    CloseAndRename(fd, tmpName, target, name);
}

// ---- A file written ahead ----

struct TFileWrittenAhead::tOpened {
    std::string Name, Target, TempName;
    int Handle = -1;
};

// Where the bytes ahead stand. What the threads writing ahead need from the heap is taken
// here, by the thread that opens the file: a thread that allocates gets a heap of its own,
// whose pages the later work of the program would not share.
struct TFileWrittenAhead::tWent {
    // As many as the threads that write ahead at once, mostly.
    static constexpr size_t Buffers = 2;

    std::atomic<bool> Direct{false};   // the bytes may go ahead
    std::mutex Lock;                   // guards the fields below
    size_t Ahead = 0;                  // the first bytes, all gone
    // Pieces that went past the first bytes before the ones before them: start and end.
    std::vector<std::pair<size_t, size_t>> Past;
    size_t End = 0;                    // the end of the furthest bytes that went
    bool Reserved = false;
    size_t ReservedSize = 0;           // the file's size once reserved
    // The buffers the direct writes go out from, when no write has them.
    std::vector<std::unique_ptr<tDirectBuffer>> Free;

    tWent() {
        Past.reserve(16);
        Free.reserve(Buffers);
        for (size_t i = 0; i < Buffers; ++i) Free.push_back(std::make_unique<tDirectBuffer>());
    }
};

TFileWrittenAhead::TFileWrittenAhead(tOpened&& Opened)
    : FName(std::move(Opened.Name)), FTarget(std::move(Opened.Target)), FTempName(std::move(Opened.TempName)),
      FHandle(Opened.Handle), FWent(std::make_unique<tWent>()) {}

TFileWrittenAhead::~TFileWrittenAhead() { Abandon(); }

void TFileWrittenAhead::Abandon() {
    if (FHandle < 0) return;
    ::close(FHandle);
    ::unlink(FTempName.c_str());
    FHandle = -1;
}

std::unique_ptr<TFileWrittenAhead> TFileWrittenAhead::Open(const std::string& name) {
    tOpened opened;
    opened.Name = name;
    try {
        opened.Target = FollowLinks(name);
    } catch (const EInOutError&) {
        return nullptr;
    }
    const std::string tmpl = TemporaryTemplate(opened.Target);
    std::vector<char> tmp(tmpl.begin(), tmpl.end());
    tmp.push_back(0);
    opened.Handle = ::mkstemp(tmp.data());
    if (opened.Handle < 0) return nullptr;
    opened.TempName = tmp.data();
    auto file = std::make_unique<TFileWrittenAhead>(std::move(opened));
    const int flags = ::fcntl(file->FHandle, F_GETFL);
    file->FDirectSet = gWriteWay.load() != TAtomicWriteWay::Buffered && flags >= 0 &&
                       ::fcntl(file->FHandle, F_SETFL, flags | O_DIRECT) == 0;
    file->FWent->Direct = file->FDirectSet;
    return file;
}

size_t TFileWrittenAhead::WrittenAhead() const {
    const std::lock_guard<std::mutex> lock(FWent->Lock);
    return FWent->Ahead;
}

void TFileWrittenAhead::Reserve(size_t Bytes) {
    const std::lock_guard<std::mutex> lock(FWent->Lock);
    if (!FWent->Direct.load() || FHandle < 0 || FWent->Reserved) return;
    FWent->Reserved = true;
    const size_t whole = Bytes / Block * Block;
    // The file only grows: bytes that went already stay.
    if (whole > FWent->End && ::fallocate(FHandle, 0, 0, static_cast<off_t>(whole)) == 0) FWent->ReservedSize = whole;
}

bool TFileWrittenAhead::WriteAhead(size_t At, const uint8_t* Data, size_t Count) {
    tWent& went = *FWent;
    if (!went.Direct.load() || FHandle < 0 || At % Block != 0 || Count % Block != 0) return false;
    std::unique_ptr<tDirectBuffer> held;
    {
        const std::lock_guard<std::mutex> lock(went.Lock);
        if (At < went.Ahead) return false;
        if (!went.Free.empty()) {
            held = std::move(went.Free.back());
            went.Free.pop_back();
        }
    }
    if (!held) held = std::make_unique<tDirectBuffer>();
    tDirectBuffer& buffer = *held;
    // The buffer goes back for the next write, whatever becomes of this one.
    struct tGiveBack {
        tWent& Went;
        std::unique_ptr<tDirectBuffer>& Held;
        ~tGiveBack() {
            const std::lock_guard<std::mutex> lock(Went.Lock);
            if (Went.Free.size() < Went.Free.capacity()) Went.Free.push_back(std::move(Held));
        }
    } giveBack{went, held};
    if (!buffer.Whole()) {
        went.Direct = false;
        return false;
    }
    // Notes bytes [From, To) as gone: the first bytes grow over the pieces they now reach.
    const auto gone = [&went](size_t From, size_t To) {
        const std::lock_guard<std::mutex> lock(went.Lock);
        went.End = std::max(went.End, To);
        if (From != went.Ahead) {
            went.Past.emplace_back(From, To);
            return;
        }
        went.Ahead = To;
        for (auto next = went.Past.begin(); next != went.Past.end();)
            if (next->first == went.Ahead) {
                went.Ahead = next->second;
                went.Past.erase(next);
                next = went.Past.begin();
            } else {
                ++next;
            }
    };
    for (size_t done = 0; done < Count;) {
        if (!went.Direct.load()) return false;
        const size_t n = std::min(Count - done, DirectWrite);
        iovec pieces[DirectPieces];
        const int used = buffer.Fill(Data + done, n, n, pieces);
        const size_t at = At + done;
        const ssize_t out = at >= gDirectRefusedFrom.load() ? (errno = EINVAL, -1)
                                                            : ::pwritev(FHandle, pieces, used, static_cast<off_t>(at));
        if (out < 0 && errno == EINTR) continue;
        if (out != static_cast<ssize_t>(n)) {
            // What went wrong is met again, and told, by the commit, which writes the rest.
            // Part of it may have gone: the file is cut back to its size.
            const std::lock_guard<std::mutex> lock(went.Lock);
            went.Direct = false;
            if (out > 0) went.End = std::max(went.End, at + static_cast<size_t>(out));
            return false;
        }
        gone(at, at + n);
        done += n;
    }
    return true;
}

void TFileWrittenAhead::Commit(const uint8_t* Data, size_t Size, size_t AgainFrom, size_t AgainTo) {
    if (FHandle < 0) throw FileError("Error writing file ", FName, EBADF);
    const std::string& name = FName;
    std::string target;
    try {
        target = FollowLinks(name);
    } catch (const EInOutError&) {
        Abandon();
        throw;
    }
    if (target != FTarget) {
        // The name leads elsewhere now: the file goes there whole.
        Abandon();
        WriteFileAtomic(name, Data, Size);
        return;
    }
    const int fd = FHandle;
    auto fail = [&](const char* what, int code) {
        Abandon();
        throw FileError(what, name, code);
    };
    if (const int code = KeepOwnerAndMode(fd, target); code != 0) fail("Cannot create file ", code);
    // Bytes that went past the file's end (it shrank after they went, or room was reserved)
    // are cut below.
    const tWent& went = *FWent;
    bool cut = went.End > Size || went.ReservedSize > Size;
    size_t written = std::min(went.Ahead, Size);
    const size_t ahead = written;
    if (went.Direct.load() && written < Size) {
        const tDirectWrite direct = WriteDirect(fd, Data, Size, written);
        if (direct.Error != 0) fail("Error writing file ", direct.Error);
        written = direct.Written;
        cut = cut || direct.Padded;
    }
    if (FDirectSet) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_DIRECT) != 0) fail("Error writing file ", errno);
    }
    const auto writeBuffered = [&](size_t From, size_t To, bool Start) {
        while (From < To) {
            const ssize_t n = ::pwrite(fd, Data + From, std::min(To - From, WriteStep), static_cast<off_t>(From));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail("Error writing file ", errno);
            if (n == 0) fail("Error writing file ", ENOSPC);
            if (Start) (void)::sync_file_range(fd, static_cast<off_t>(From), n, SYNC_FILE_RANGE_WRITE);
            From += static_cast<size_t>(n);
            KeepWindowsAlive();
        }
    };
    writeBuffered(written, Size, true);
    // The bytes that changed after they went ahead, in whole blocks (no block is read back).
    if (AgainFrom < AgainTo && AgainFrom < ahead) {
        const size_t from = AgainFrom / DirectBlock * DirectBlock;
        const size_t to = std::min(ahead, (AgainTo + DirectBlock - 1) / DirectBlock * DirectBlock);
        writeBuffered(from, to, false);
    }
    if (cut && ::ftruncate(fd, static_cast<off_t>(Size)) != 0) fail("Error writing file ", errno);
    if (const int flushed = FlushBeside(fd); flushed != 0) fail("Error writing file ", flushed);
    FHandle = -1;
    // Held only to let the file it replaces go beside (a path handle: no permission asked).
    const int replaced = ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    try {
        CloseAndRename(fd, FTempName, target, name);
    } catch (...) {
        if (replaced >= 0) ::close(replaced);
        throw;
    }
    if (replaced >= 0) ReplacedFiles().Close(replaced);
}

void WaitForReplacedFiles() { ReplacedFiles().Wait(); }

void SetAtomicWriteWay(TAtomicWriteWay Way, size_t DirectRefusedFrom) {
    gWriteWay = Way;
    gDirectRefusedFrom = DirectRefusedFrom;
}

TAtomicWriteWay LastAtomicWriteWay() { return gLastWriteWay; }

bool CopyFileOS(const std::string& source, const std::string& destination) {
    try {
        std::vector<uint8_t> data = ReadFileBytes(source);
        WriteFileAtomic(destination, data.data(), data.size());
        return true;
    } catch (const Exception&) {
        return false;
    }
}

std::vector<TFolderEntry> ListFolder(const std::string& folder) {
    std::vector<TFolderEntry> entries;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return entries;
    const std::string base = IncludeTrailingPathDelimiter(folder.empty() ? std::string(".") : folder);
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        TFolderEntry entry;
        entry.Name = name;
        struct stat st;
        if (::stat((base + name).c_str(), &st) == 0) {
            entry.IsFolder = S_ISDIR(st.st_mode);
            entry.Size = st.st_size;
            entry.ModifiedTime = st.st_mtime;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(d);
    return entries;
}

int64_t FileModifiedTime(const std::string& name) {
    struct stat st;
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return -1;
    return st.st_mtime;
}

bool SetFileModifiedTime(const std::string& name, int64_t Time) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(Time);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, name.c_str(), times, 0) == 0;
}

std::string ShortFileTimeText(int64_t Time) {
    if (Time == 0) return {};
    const time_t t = time_t(Time);
    struct tm lt;
    if (!::localtime_r(&t, &lt)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", lt.tm_mday, lt.tm_mon + 1, lt.tm_year % 100,
                  lt.tm_hour, lt.tm_min);
    return text;
}

bool RenameFileNoReplace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

int32_t RenameNoReplaceError(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

bool DeleteFolderTree(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
    fs::remove_all(folder, ec);
    return !ec;
}

std::string ExpandFileName(const std::string& name) {
    std::error_code ec;
    fs::path p = fs::absolute(name, ec);
    return ec ? name : p.lexically_normal().string();
}

std::string CanonicalFileName(const std::string& name) {
    std::error_code ec;
    fs::path p = fs::canonical(name, ec);
    return ec ? std::string() : p.string();
}

bool IsSymbolicLink(const std::string& name) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(name, ec));
}

[[maybe_unused]] const bool FilesResetRegistered = RegisterUnitReset("Files", [] {
    SetProgramFolder("");
    SetAtomicWriteWay(TAtomicWriteWay::BySize);
    WaitForReplacedFiles();
});

} // namespace zx
