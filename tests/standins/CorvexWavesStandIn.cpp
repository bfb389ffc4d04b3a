// A stand-in of the maker's plug-in rack bridge library for the tests: it records what it is
// asked and answers the result the test sets.
#include <string>

#include "tests/standins/StandInLog.h"

using standin::Note;
using standin::Num;
using standin::Text;

extern "C" int32_t CorvexWavesLoadSession(const char* Name, int32_t Flag) {
    return Note("CorvexWavesLoadSession " + Text(Name) + " " + Num(Flag));
}
extern "C" int32_t CorvexWavesSaveSession(const char* Name, int32_t V) {
    return Note("CorvexWavesSaveSession " + Text(Name) + " " + Num(V));
}
extern "C" int32_t CorvexWavesNewSession() { return Note("CorvexWavesNewSession"); }
extern "C" int32_t CorvexWavesInsertSnapshot(int32_t I, const char* Name) {
    return Note("CorvexWavesInsertSnapshot " + Num(I) + " " + Text(Name));
}
extern "C" int32_t CorvexWavesRecallSnapshot(int32_t I) { return Note("CorvexWavesRecallSnapshot " + Num(I)); }
extern "C" int32_t CorvexWavesSetTempo(int32_t BeatsPerMinute) {
    return Note("CorvexWavesSetTempo " + Num(BeatsPerMinute));
}
extern "C" int32_t CorvexWavesRemoveMirror(const char* Address) {
    return Note("CorvexWavesRemoveMirror " + Text(Address));
}

STANDIN_TEST_ENTRIES
