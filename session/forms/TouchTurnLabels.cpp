/*
 * Splits a label's hint into three display lines and hands the label, its touch area and those
 * lines to the touch-turner calls, which hold the current assignment.
 */
#include "session/forms/TouchTurnLabels.h"

#include "platform/widgets/Controls.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

std::array<std::string, 3> TouchTurnHintLines(const std::string& Hint) {
    std::array<std::string, 3> lines;
    size_t line = 0;
    for (char c : Hint) {
        if (c == '_') {
            // A third "_" ends the split, so "a_b_c_d" gives "a", "b" and "c".
            if (++line >= lines.size()) break;
            continue;
        }
        if (lines[line].size() < 31) lines[line].push_back(c);
    }
    return lines;
}

bool HasTouchTurn(const TControl& Control) { return TouchTurnerCalls().TouchTurnerControl() == &Control; }

void AssignTouchTurn(TControl& Label, TControl& TouchArea, const std::string& Title) {
    TouchTurnerCalls().TouchTurnerAssign(&Label, &TouchArea);
    const std::array<std::string, 3> lines = TouchTurnHintLines(Label.Hint);
    TouchTurnerCalls().TouchTurnerSetLCD(Title, lines[0], lines[1], lines[2]);
}

} // namespace zx
