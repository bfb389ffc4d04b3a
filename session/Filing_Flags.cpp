// Flags kept in a file's header (the backup mark) and the test for the loaded session file.
#include <exception>
#include <vector>

#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/MessageProc.h"
#include "platform/Streams.h"
#include "session/FileDisplayList.h"
#include "session/Filing.h"

namespace zx {

bool SetSessionArchived(const std::string& FileName, uint8_t Value) {
    const int64_t date = FileModifiedTime(FileName);
    bool written = false;
    try {
        std::vector<uint8_t> bytes = ReadFileBytes(FileName);
        TMemoryStream S(bytes);
        uint8_t kind = LowerFileName(FileName).find(".pre") != std::string::npos ? fkLibrary : fkDetect;
        uint8_t type = 0;
        tFileHeader header;
        if (CheckSessionHeader(S, kind, type, header) == frLoaded) {
            // Only the current layout is changed in place; the check converts older ones.
            const bool current = bytes.size() >= FileHeaderSize &&
                                  (bytes[hoHeaderSize] | bytes[hoHeaderSize + 1] << 8) == FileHeaderSize;
            if (current) {
                bytes[hoArchive] = Value;
                WriteFileAtomic(FileName, bytes.data(), bytes.size());
                written = true;
            } else {
                CallMessageProc(ArchiveSupercededMessage);
            }
        }
    } catch (const std::exception& e) {
        CallMessageProc(std::string("Archive Error") + char(3) + "\n" + e.what());
    }
    if (written && date >= 0) SetFileModifiedTime(FileName, date);
    return written;
}

bool IsCurrentSessionFile(const std::string& FileName) {
    return LowerFileName(ExpandFileName(FileName)) == LowerFileName(Session().SessionFileName);
}

} // namespace zx
