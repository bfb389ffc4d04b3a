#pragma once
// Mix passes: each kept recording pass is written as a mix file beside the session file and
// listed here by number, so that any earlier pass can be recalled. The list is the session's
// section 242; the files are "<session name>.001" and so on.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PXLists.h"

namespace zx {

struct tMixPassRec {
    uint16_t Number = 0;     // 1..999; names the pass's file
    double Time = 0.0;       // when the pass was saved (days since 30 December 1899)
    uint16_t Parent = 0;     // the pass loaded when this one was recorded; 0 none
    std::string Name;        // at most 31 characters
    bool FilePresent = false;   // not stored

    static constexpr uint16_t BlockSize = 40;
    static constexpr uint16_t LegacyBlockSize = 6;
    static constexpr size_t MaxName = 31;
};

inline constexpr uint16_t MaxMixNumber = 999;

class tMixPassList : public tPXList<tMixPassRec> {
public:
    tMixPassList();
    // Reads section 242's body; Legacy: the old list and record forms.
    static std::unique_ptr<tMixPassList> Load(tPXStream& S, bool Legacy = false);

    uint16_t LastMixNumber = 0;
    uint16_t LastMixLoaded = 0;

    // Null out of range.
    tMixPassRec* MixPass(int32_t Index) const;
    // The position of the pass with the number; -1 when none.
    int32_t FindMixPass(uint16_t Number) const;
    // Keeps the recording pass as a new pass; its position, -1 on failure.
    int32_t CreateMixPass();
    void RecallMixPass(int32_t Index);
    // Undoes the recording pass (Which 205 left, 206 right, 207 both).
    void DiscardMixPass(int32_t Which);
    void DeleteMixPass(int32_t Index);
    void DeleteMixPasses();
    std::string GetMixPassLoadedName() const;
    void CheckMixFiles();

    void Store(tPXStream& S) const override;
    void StoreItem(tPXStream& S, const tMixPassRec& Item) const override;
    std::string ClassName() const override { return "tMixPassList"; }
};

// The pass file's name beside the session file (number 0: the undo mix).
std::string MixPassFileName(const std::string& SessionFileName, uint16_t Number);
// The session file the passes belong to: the running session's, else the working session.
std::string CurrentMixSessionName();

// Moves or copies the pass files when a session is saved under another name.
void CopyMixPassFiles(const std::string& OldSessionName, const std::string& NewSessionName);

// The session's list (null when none).
tMixPassList* MixPassList();
tMixPassList& EnsureMixPassList();
void ReplaceMixPassList(std::unique_ptr<tMixPassList> Fresh);

// Writing and reading mix files lives with the session files above; it is called through
// this interface. Unregistered: nothing is written or read (result 103).
class tMixFileCalls {
public:
    virtual ~tMixFileCalls() = default;
    // 0 or an error number.
    virtual int32_t SaveMixFile(const std::string& FileName);
    // Clears the store, loads the pass's file, resets the editor and chases; 0 or an error.
    virtual int32_t LoadMixPassFile(uint16_t Number, const std::string& Caption);
};
tMixFileCalls& MixFileCalls();

// The result of the last mix file written or read.
int32_t& LastMixLoadResult();

// Days since 30 December 1899 of a calendar time.
double EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int Millisecond);
// A DOS file date and time (date in the high word).
double DosDateTimeToDateTime(uint32_t DosTime);

} // namespace zx
