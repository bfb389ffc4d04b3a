#pragma once
// ZIP archives written entry by entry, every entry compressed with deflate. Entry names are
// kept as given ("/" separates folders).
#include <cstdint>
#include <string>

namespace zx {

class tZipWriter {
public:
    // Opens the archive for writing; a file already there is replaced. Raises EInOutError when
    // it cannot be made.
    explicit tZipWriter(const std::string& FileName);
    // Closes an archive still open (its failure is not reported there: call Close).
    ~tZipWriter();
    tZipWriter(const tZipWriter&) = delete;
    tZipWriter& operator=(const tZipWriter&) = delete;

    // Adds the bytes of a file under the name; raises EInOutError (with the error number) when
    // the file cannot be read or the entry not written.
    void AddFile(const std::string& FileName, const std::string& EntryName);
    void AddBytes(const std::string& EntryName, const void* Data, size_t Size);
    // Writes the central directory; raises EInOutError when that fails.
    void Close();

private:
    void OpenEntry(const std::string& EntryName, bool Large);
    bool WriteEntry(const void* Data, size_t Size);
    // Raises EInOutError (Error, or ENOSPC when none) when the entry was not written whole.
    void CloseEntry(const std::string& EntryName, bool Written, int Error);
    void* FHandle = nullptr;
    std::string FFileName;
};

} // namespace zx
