/*
 * Captures messages for a test: construction swaps in a lambda that appends to Lines, and
 * destruction puts back the procedure that was set before, so nested captures have to end in the
 * reverse order of their start.
 */
#pragma once
// The lines shown through the global message procedure while it lives.
#include <string>
#include <vector>

#include "platform/MessageProc.h"

namespace testsupport {

class tMessageLines {
public:
    tMessageLines() : FOld(zx::SetMessageProc([this](const std::string& s) { Lines.push_back(s); })) {}
    ~tMessageLines() { zx::SetMessageProc(FOld); }
    tMessageLines(const tMessageLines&) = delete;
    tMessageLines& operator=(const tMessageLines&) = delete;
    bool Has(const std::string& Part) const {
        for (const auto& l : Lines)
            if (l.find(Part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Lines;

private:
    // Declared after Lines, so Lines already exists when the lambda is installed.
    zx::TMessageProcedure FOld;
};

} // namespace testsupport
