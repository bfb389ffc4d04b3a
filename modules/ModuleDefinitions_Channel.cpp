// Static definitions of module types 1..14: the processing chain of the channels.
// Rows follow the definition tables: a row with several positions is a run, one controller per band.
#include "modules/ModuleDefinitionRows.h"

namespace zx {

namespace {

// Module type 1, variant 0 and 2: "Input", 42 controllers.
constexpr tDefinitionRow kInputRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 1, "0", "trim", nullptr, dtFloat, {0}, "dB", rsTrim, "c s1 g3 m1 d2", 0xFF001A},
    {"1", 1, "1", "alt trim", nullptr, dtFloat, {0}, "dB", rsTrim, "c s1 g3 m1 d2", 0xFF001A},
    {"2", 10, "0", "balance", nullptr, dtFloat, {0}, "%", rsPan, "c s1 g3 m1 d2", 0xFF5418},
    {"3", 2, "0", "phase", nullptr, dtInt, {0}, "", rsNone, "- s1 g1 m1 d2", 0},
    {"4", 13, "0", "bal pos", nullptr, dtInt, {1}, "", rsNone, "x s0 g1 m0 d4", 0},
    {"5", 15, "0", "width", nullptr, dtFloat, {0}, "%", rsPan, "c s1 g3 m1 d2", 0xFF5418},
    {"6", 16, "0", "width pos", nullptr, dtInt, {1}, "", rsNone, "x s0 g1 m0 d4", 0},
    {"7", 0, "0", "source route", nullptr, dtRoute, {0}, "", rsNone, "x s1 g1 m1 d0", 0},
    {"8", 0, "1", "alt source route", nullptr, dtRoute, {0}, "", rsNone, "x s1 g1 m1 d0", 0},
    {"9", 14, "0", "main/alt in", nullptr, dtInt, {0}, "", rsNone, "x s1 g1 m1 d4", 0},
    {"10", 20, "0", "gain track", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d0", 0},
    {"11", 11, "0", "L-R swap", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d0", 0},
    {"12", 12, "0", "ms decode", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d0", 0},
    {"13", 27, "0", "L to L+R", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"14", 28, "0", "R to L+R", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"15", 32, "0", "pre meter/left", nullptr, dtMeter, {1}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"16", 36, "0", "pre meter/right", nullptr, dtMeter, {1}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"17", 48, "0", "post meter/left", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"18", 52, "0", "post meter/right", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"19", 134, "0", "analog gain", nullptr, dtFloat, {0}, "", rsAnalogGain, "x s3 g3 m1 d2", 0x3C12FC},
    {"20", 129, "0", "line-mic", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m0 d4", 0},
    {"21", 131, "0", "phantom", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"22", 132, "0", "input SRC", nullptr, dtInt, {1}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"23", 134, "1", "alt analog gain", nullptr, dtFloat, {0}, "", rsAnalogGain, "x s3 g3 m1 d2", 0x3C12FC},
    {"24", 129, "1", "alt line-mic", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m0 d4", 0},
    {"25", 131, "1", "alt phantom", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"26", 132, "1", "alt input SRC", nullptr, dtInt, {1}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"27", 137, "0", "input pad", nullptr, dtInt, {0}, "", rsNone, "x s3 g2 m1 d4", 0},
    {"28", 137, "1", "alt input pad", nullptr, dtInt, {0}, "", rsNone, "x s3 g2 m1 d4", 0},
    {"29", 128, "0", "listen safe", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m1 d4", 0},
    {"30", 128, "1", "alt listen safe", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m1 d4", 0},
    {"31", 19, "0", "tube on", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"32", 18, "0", "tube drive", nullptr, dtFloat, {1}, "", rsTubeDrive, "x s1 g2 m1 d2", 0x00CCFF},
    {"33", 17, "0", "tube bias", nullptr, dtInt, {3}, "", rsInt6, "x s1 g2 m1 d2", 0x46DEE6},
    {"34", 88, "0", "tube meter/left", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"35", 92, "0", "tube meter/right", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"36", 30, "0", "warmth", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d2", 0},
    {"37", 31, "0", "", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"38", 255, "0", "name", nullptr, dtString, {0}, "", rsNone, "x s1 g0 m0 d2", 0},
    {"39", 252, "0", "label colour", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d2", 0},
    {"40", 26, "0", "stereo mode", nullptr, dtInt, {1}, "", rsNone, "x s0 g0 m0 d2", 0},
    {"41", 224, "0", "input type", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d2", 0},
};

// Module type 1, variant 1: "Mono Input", 28 controllers.
constexpr tDefinitionRow kMonoInputRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 1, "0", "trim", nullptr, dtFloat, {0}, "dB", rsTrim, "c s1 g3 m1 d2", 0xFF001A},
    {"1", 2, "0", "phase", nullptr, dtInt, {0}, "", rsNone, "- s1 g1 m1 d2", 0},
    {"2", 0, "0", "source route", nullptr, dtRoute, {0}, "", rsNone, "x s1 g1 m1 d0", 0},
    {"3", 0, "1", "alt source route", nullptr, dtRoute, {0}, "", rsNone, "x s1 g1 m1 d0", 0},
    {"4", 14, "0", "main/alt in", nullptr, dtInt, {0}, "", rsNone, "x s1 g1 m1 d4", 0},
    {"5", 32, "0", "pre meter/left", nullptr, dtMeter, {1}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"6", 48, "0", "post meter/left", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"7", 134, "0", "analog gain", nullptr, dtFloat, {0}, "", rsAnalogGain, "x s3 g3 m1 d2", 0x3C12FC},
    {"8", 129, "0", "line-mic", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m0 d4", 0},
    {"9", 131, "0", "phantom", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"10", 132, "0", "input SRC", nullptr, dtInt, {1}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"11", 134, "1", "alt analog gain", nullptr, dtFloat, {0}, "", rsAnalogGain, "x s3 g3 m1 d2", 0x3C12FC},
    {"12", 129, "1", "alt line-mic", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m0 d4", 0},
    {"13", 131, "1", "alt phantom", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"14", 132, "1", "alt input SRC", nullptr, dtInt, {1}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"15", 137, "0", "input pad", nullptr, dtInt, {0}, "", rsNone, "x s3 g2 m1 d4", 0},
    {"16", 137, "1", "alt input pad", nullptr, dtInt, {0}, "", rsNone, "x s3 g2 m1 d4", 0},
    {"17", 128, "0", "listen safe", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m1 d4", 0},
    {"18", 128, "1", "alt listen safe", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m1 d4", 0},
    {"19", 19, "0", "tube on", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"20", 18, "0", "tube drive", nullptr, dtFloat, {1}, "", rsTubeDrive, "x s1 g2 m1 d2", 0x00CCFF},
    {"21", 17, "0", "tube bias", nullptr, dtInt, {3}, "", rsInt6, "x s1 g2 m1 d2", 0x46DEE6},
    {"22", 88, "0", "tube meter/left", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"23", 30, "0", "warmth", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d2", 0},
    {"24", 31, "0", "", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"25", 255, "0", "name", nullptr, dtString, {0}, "", rsNone, "x s1 g0 m0 d2", 0},
    {"26", 252, "0", "label colour", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d2", 0},
    {"27", 240, "0", "full safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d4", 0},
};

// Module type 2, variant any: "Aux Send", 17 controllers.
constexpr tDefinitionRow kAuxSendRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 1, "0", "send level", nullptr, dtFloat, {-150}, "dB", rsFader, "c s1 g3 m1 d0", 0xFF0F4B},
    {"1", 2, "0", "send on", nullptr, dtInt, {0}, "-", rsNone, "- s1 g2 m1 d0", 0},
    {"2", 3, "0", "send pan", nullptr, dtFloat, {0}, "%", rsPan, "c s1 g1 m1 d0", 0xFF0F5C},
    {"3", 4, "0", "send pre-post", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d0", 0},
    {"4", 5, "0", "send pan link", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"5", 6, "0", "send mute", nullptr, dtInt, {1}, "", rsNone, "x s0 g2 m0 d0", 0},
    {"6", 242, "0", "aux node safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d0", 0},
    {"7", 11, "0", "KLANG mode", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d0", 0},
    {"8", 12, "0", "KLANG level", nullptr, dtFloat, {-150}, "dB", rsFader, "c s1 g3 m1 d0", 0xFF0F4B},
    {"9", 13, "0", "KLANG unmute", nullptr, dtInt, {0}, "-", rsNone, "- s1 g2 m1 d0", 0},
    {"10", 14, "0", "KLANG azimuth", nullptr, dtFloat, {0}, "?", rsAngle180, "c s1 g3 m1 d0", 0xDC015F},
    {"11", 15, "0", "KLANG elevation", nullptr, dtFloat, {0}, "?", rsAngle90, "c s1 g3 m1 d0", 0xDC015F},
    {"12", 16, "0", "KLANG width", nullptr, dtFloat, {60}, "?", rsAngle180, "c s1 g3 m1 d0", 0xDB0228},
    {"13", 17, "0", "KLANG solo", nullptr, dtInt, {0}, "", rsNone, "- s1 g2 m1 d0", 0},
    {"14", 18, "0", "KLANG mute", nullptr, dtInt, {1}, "", rsNone, "x s0 g2 m0 d0", 0},
    {"15", 8, "0", "nodal proc on", nullptr, dtRoute, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"16", 10, "0", "send nodal solo", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
};

// Module type 4, variant 0: "EQ", 55 controllers.
constexpr tDefinitionRow kEQ4Rows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 2, "0", "eq in", nullptr, dtInt, {0}, "-", rsNone, "- s1 g2 m1 d4", 0},
    {"1", 129, "0", "EQ-Dyn order", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d4", 0},
    {"2", 244, "0", "eq safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d4", 0},
    {"3, 16, 29, 42", 4, "0-3", "eq curve 1", "eq curve 4", dtInt, {1}, "", rsNone, "x s1 g2 m1 d2", 0},
    {"4", 5, "0", "eq freq 1", nullptr, dtFloat, {6300}, "Hz", rsFrequency, "c s1 g2 m1 d2", 0xFF3900},
    {"5", 6, "0", "eq Q 1", nullptr, dtFloat, {0.71f}, "", rsEQQ, "c s1 g2 m1 d2", 0xFF3900},
    {"6", 7, "0", "eq gain 1", nullptr, dtFloat, {0}, "", rsGain18, "c s1 g3 m1 d2", 0xFF3900},
    {"7, 20, 33, 46", 3, "0-3", "eq on 1", "eq on 4", dtInt, {1}, "-", rsNone, "x s1 g2 m1 d4", 0},
    {"8, 21, 34, 47", 124, "0-3", "eq symm Q 1", "eq symm Q 4", dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"9, 22, 35, 48", 125, "0-3", "dynamic eq on 1", "dynamic eq on 4", dtInt, {0}, "", rsNone, "- s1 g2 m1 d4", 0},
    {"10, 23, 36, 49", 14, "0-3", "eq thresh 1", "eq thresh 4", dtFloat, {-36}, "dB", rsThreshold, "c s1 g3 m1 d2", 0x00FF25},
    {"11, 24, 37, 50", 17, "0-3", "eq attack 1", "eq attack 4", dtFloat, {0.01f, 0.015f, 0.025f, 0.05f}, "s", rsAttack, "x s1 g3 m1 d2", 0x53FF00},
    {"12, 25, 38, 51", 18, "0-3", "eq release 1", "eq release 4", dtFloat, {0.3f, 0.35f, 0.4f, 0.6f}, "s", rsRelease, "x s1 g3 m1 d2", 0x53FF00},
    {"13, 26, 39, 52", 16, "0-3", "eq ratio 1", "eq ratio 4", dtFloat, {2}, "", rsRatio10, "x s1 g3 m1 d2", 0x00FF25},
    {"14, 27, 40, 53", 11, "0-3", "eq over-under 1", "eq over-under 4", dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"15, 28, 41, 54", 12, "0-3", "GR meter 1", "GR meter 4", dtMeter, {4}, "", rsNone, "x s0 g255 m0 d0", 0},
    {"17", 5, "1", "eq freq 2", nullptr, dtFloat, {1600}, "Hz", rsFrequency, "c s1 g2 m1 d2", 0x4DFF00},
    {"18", 6, "1", "eq Q 2", nullptr, dtFloat, {0.71f}, "", rsEQQ, "c s1 g2 m1 d2", 0x4DFF00},
    {"19", 7, "1", "eq gain 2", nullptr, dtFloat, {0}, "", rsGain18, "c s1 g3 m1 d2", 0x4DFF00},
    {"30", 5, "2", "eq freq 3", nullptr, dtFloat, {300}, "Hz", rsFrequency, "c s1 g2 m1 d2", 0x01EBFE},
    {"31", 6, "2", "eq Q 3", nullptr, dtFloat, {0.71f}, "", rsEQQ, "c s1 g2 m1 d2", 0x01EBFE},
    {"32", 7, "2", "eq gain 3", nullptr, dtFloat, {0}, "", rsGain18, "c s1 g3 m1 d2", 0x01EBFE},
    {"43", 5, "3", "eq freq 4", nullptr, dtFloat, {100}, "Hz", rsFrequency, "c s1 g2 m1 d2", 0x0600FF},
    {"44", 6, "3", "eq Q 4", nullptr, dtFloat, {0.71f}, "", rsEQQ, "c s1 g2 m1 d2", 0x0600FF},
    {"45", 7, "3", "eq gain 4", nullptr, dtFloat, {0}, "", rsGain18, "c s1 g3 m1 d2", 0x0600FF},
};

// Module type 4, variant 1: "EQ", 80 controllers.
constexpr tDefinitionRow kEQ8Rows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 2, "0", "eq in", nullptr, dtInt, {0}, "-", rsNone, "- s1 g2 m1 d4", 0},
    {"1", 129, "0", "EQ-Dyn order", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d4", 0},
    {"2", 244, "0", "eq safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d4", 0},
    {"3, 16, 29, 42, 55, 61, 67, 73", 4, "0-7", "eq curve 1", "eq curve 8", dtInt, {1}, "", rsNone, "x s1 g2 m1 d2", 0},
    {"4, 56", 5, "0, 4", "eq freq 1", "eq freq 5", dtFloat, {8000, 2000}, "Hz", rsFrequency, "c s1 g2 m1 d2", 0xFF3900},
    {"5, 57", 6, "0, 4", "eq Q 1", "eq Q 5", dtFloat, {0.71f}, "", rsEQQ, "c s1 g2 m1 d2", 0xFF3900},
    {"6, 58", 7, "0, 4", "eq gain 1", "eq gain 5", dtFloat, {0}, "", rsGain18, "c s1 g3 m1 d2", 0xFF3900},
    {"7, 20, 33, 46, 59, 65, 71, 77", 3, "0-7", "eq on 1", "eq on 8", dtInt, {1}, "-", rsNone, "x s1 g2 m1 d4", 0},
    {"8, 21, 34, 47, 60, 66, 72, 78", 124, "0-7", "eq symm Q 1", "eq symm Q 8", dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"9, 22, 35, 48", 125, "0-3", "dynamic eq on 1", "dynamic eq on 4", dtInt, {0}, "", rsNone, "- s1 g2 m1 d4", 0},
    {"10, 23, 36, 49", 14, "0-3", "eq thresh 1", "eq thresh 4", dtFloat, {-36}, "dB", rsThreshold, "c s1 g3 m1 d2", 0x00FF25},
    {"11, 24, 37, 50", 17, "0-3", "eq attack 1", "eq attack 4", dtFloat, {0.01f, 0.015f, 0.025f, 0.05f}, "s", rsAttack, "x s1 g3 m1 d2", 0x53FF00},
    {"12, 25, 38, 51", 18, "0-3", "eq release 1", "eq release 4", dtFloat, {0.3f, 0.35f, 0.4f, 0.6f}, "s", rsRelease, "x s1 g3 m1 d2", 0x53FF00},
    {"13, 26, 39, 52", 16, "0-3", "eq ratio 1", "eq ratio 4", dtFloat, {2}, "", rsRatio10, "x s1 g3 m1 d2", 0x00FF25},
    {"14, 27, 40, 53", 11, "0-3", "eq over-under 1", "eq over-under 4", dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"15, 28, 41, 54", 12, "0-3", "GR meter 1", "GR meter 4", dtMeter, {4}, "", rsNone, "x s0 g255 m0 d0", 0},
    {"17, 62", 5, "1, 5", "eq freq 2", "eq freq 6", dtFloat, {4000, 1000}, "Hz", rsFrequency, "c s1 g2 m1 d2", 0x4DFF00},
    {"18, 63", 6, "1, 5", "eq Q 2", "eq Q 6", dtFloat, {0.71f}, "", rsEQQ, "c s1 g2 m1 d2", 0x4DFF00},
    {"19, 64", 7, "1, 5", "eq gain 2", "eq gain 6", dtFloat, {0}, "", rsGain18, "c s1 g3 m1 d2", 0x4DFF00},
    {"30, 68", 5, "2, 6", "eq freq 3", "eq freq 7", dtFloat, {100, 500}, "Hz", rsFrequency, "c s1 g2 m1 d2", 0x01EBFE},
    {"31, 69", 6, "2, 6", "eq Q 3", "eq Q 7", dtFloat, {0.71f}, "", rsEQQ, "c s1 g2 m1 d2", 0x01EBFE},
    {"32, 70", 7, "2, 6", "eq gain 3", "eq gain 7", dtFloat, {0}, "", rsGain18, "c s1 g3 m1 d2", 0x01EBFE},
    {"43, 74", 5, "3, 7", "eq freq 4", "eq freq 8", dtFloat, {50, 250}, "Hz", rsFrequency, "c s1 g2 m1 d2", 0x0600FF},
    {"44, 75", 6, "3, 7", "eq Q 4", "eq Q 8", dtFloat, {0.71f}, "", rsEQQ, "c s1 g2 m1 d2", 0x0600FF},
    {"45, 76", 7, "3, 7", "eq gain 4", "eq gain 8", dtFloat, {0}, "", rsGain18, "c s1 g3 m1 d2", 0x0600FF},
    {"79", 123, "0", "eq pre-ins", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d4", 0},
};

// Module type 5, variant 0: "Dyn 1", 42 controllers.
constexpr tDefinitionRow kDyn1Rows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 58, "0", "comp-multiband-desser", nullptr, dtInt, {0}, "", rsNone, "- s1 g2 m1 d2", 0},
    {"1", 2, "0", "comp in", nullptr, dtInt, {0}, "-", rsNone, "- s1 g2 m1 d4", 0},
    {"2", 57, "0", "comp all thresh", nullptr, dtFloat, {-20}, "dB", rsThreshold, "c s0 g3 m1 d0", 0x00FF25},
    {"3", 56, "0", "comp all gain", nullptr, dtFloat, {0}, "dB", rsMakeUpGain, "x s0 g3 m1 d0", 0x00D7A7},
    {"4, 13, 22", 3, "0-2", "comp band in 1", "comp band in 3", dtInt, {1}, "-", rsNone, "- s1 g2 m1 d4", 0},
    {"5, 23", 14, "0, 2", "comp thresh 1", "comp thresh 3", dtFloat, {-20}, "dB", rsThreshold, "c s1 g3 m1 d2", 0x00FF25},
    {"6, 15, 24", 15, "0-2", "comp knee 1", "comp knee 3", dtInt, {0}, "", rsNone, "x s1 g2 m1 d2", 0},
    {"7, 16, 25", 17, "0-2", "comp attack 1", "comp attack 3", dtFloat, {0.01f, 0.005f, 0.025f}, "s", rsAttack, "x s1 g3 m1 d2", 0x53FF00},
    {"8, 17, 26", 18, "0-2", "comp release 1", "comp release 3", dtFloat, {0.5f, 0.2f, 0.4f}, "s", rsRelease, "x s1 g3 m1 d2", 0x53FF00},
    {"9, 18, 27", 16, "0-2", "comp ratio 1", "comp ratio 3", dtFloat, {3, 2, 2}, "", rsRatio50, "x s1 g3 m1 d2", 0x00FF25},
    {"10, 19, 28", 9, "0-2", "comp gain 1", "comp gain 3", dtFloat, {0}, "dB", rsMakeUpGain, "x s1 g3 m1 d2", 0x00FF90},
    {"11, 20, 29", 24, "0-2", "comp listen 1", "comp listen 3", dtInt, {0}, "", rsNone, "x s0 g2 m1 d4", 0},
    {"12, 21, 30", 59, "0-2", "comp auto-gain 1", "comp auto-gain 3", dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"14", 14, "1", "comp thresh 2", nullptr, dtFloat, {-20}, "dB", rsThreshold, "c s1 g3 m1 d2", 0xFFFF00},
    {"31", 5, "1", "comp HP crossover", nullptr, dtFloat, {1000}, "Hz", rsFrequency, "x s1 g2 m1 d2", 0xE702FC},
    {"32", 5, "0", "comp LP crossover", nullptr, dtFloat, {130}, "Hz", rsFrequency, "x s1 g2 m1 d2", 0x115EFD},
    {"33", 126, "0", "desser centre freq", nullptr, dtFloat, {127}, "Hz", rsInt255, "c s0 g2 m1 d2", 0x115EFD},
    {"34", 127, "0", "desser freq width", nullptr, dtFloat, {255}, "", rsInt255, "c s0 g2 m1 d2", 0x3187DD},
    {"35", 245, "0", "dynamics safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d4", 0},
    {"36", 20, "0", "comp link", nullptr, dtRoute, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"37", 48, "0", "input meter/left", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"38", 52, "0", "input meter/right", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"39", 12, "0", "GR meter 1", nullptr, dtMeter, {4}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"40, 41", 12, "2, 1", "GR meter 2", "GR meter 3", dtMeter, {4}, "", rsNone, "x s0 g255 m0 d0", 0},
};

// Module type 5, variant 1: "Dyn 2", 20 controllers.
constexpr tDefinitionRow kDyn2Rows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 11, "3", "gate-duck-comp", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d2", 0},
    {"1", 2, "3", "gate in", nullptr, dtInt, {0}, "-", rsNone, "- s1 g2 m1 d4", 0},
    {"2", 14, "3", "gate thresh", nullptr, dtFloat, {-20}, "dB", rsThreshold, "c s1 g3 m1 d2", 0x0F91FF},
    {"3", 17, "3", "gate attack", nullptr, dtFloat, {0.002f}, "s", rsGateAttack, "x s1 g3 m1 d2", 0x0052CC},
    {"4", 18, "3", "gate release", nullptr, dtFloat, {0.14f}, "s", rsGateRelease, "x s1 g3 m1 d2", 0x0052CC},
    {"5", 19, "3", "gate hold", nullptr, dtFloat, {0.14f}, "s", rsGateHold, "x s1 g3 m1 d2", 0x0052CC},
    {"6", 10, "3", "gate range", nullptr, dtFloat, {40}, "dB", rsGateRange, "c s1 g3 m1 d2", 0x0F91FF},
    {"7", 5, "3", "gate HP freq", nullptr, dtFloat, {20}, "Hz", rsFrequency, "x s1 g2 m0 d2", 0x115EFD},
    {"8", 5, "2", "gate LP freq", nullptr, dtFloat, {20000}, "Hz", rsFrequency, "x s1 g2 m0 d2", 0xE702FC},
    {"9", 126, "3", "gate centre freq", nullptr, dtFloat, {127}, "Hz", rsInt255, "c s0 g2 m1 d2", 0x115EFD},
    {"10", 127, "3", "gate freq width", nullptr, dtFloat, {255}, "", rsInt255, "c s0 g2 m1 d2", 0x3187DD},
    {"11", 22, "0", "gate key route", nullptr, dtRoute, {0}, "", rsNone, "x s1 g2 m1 d0", 0},
    {"12", 55, "0", "gate key active", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"13", 23, "0", "key solo", nullptr, dtInt, {0}, "", rsNone, "x s0 g2 m1 d4", 0},
    {"14", 13, "3", "gate meter", nullptr, dtMeter, {3}, "", rsNone, "x s0 g255 m0 d0", 0},
    {"15", 9, "3", "comp gain 4", nullptr, dtFloat, {0}, "dB", rsMakeUpGain, "x s1 g3 m1 d2", 0x00FF90},
    {"16", 16, "3", "comp ratio 4", nullptr, dtFloat, {3}, "", rsRatio50, "x s1 g3 m1 d2", 0x00FF25},
    {"17", 59, "3", "comp auto-gain 4", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d0", 0},
    {"18", 15, "3", "comp knee 4", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d0", 0},
    {"19", 12, "3", "GR meter 4", nullptr, dtMeter, {4}, "", rsNone, "x s0 g255 m0 d0", 0},
};

// Module type 6, variant any: "Matrix Send", 4 controllers.
constexpr tDefinitionRow kMatrixSendRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 36, "0", "send level", nullptr, dtFloat, {-150}, "dB", rsMatrixSend, "c s1 g3 m1 d2", 0xB9FF1E},
    {"1", 37, "0", "send on", nullptr, dtInt, {0}, "-", rsNone, "- s1 g2 m1 d2", 0},
    {"2", 8, "0", "send delay", nullptr, dtFloat, {0}, "S", rsDelay, "x s1 g3 m0 d0", 0xEFCD0A},
    {"3", 7, "0", "send delay on", nullptr, dtInt, {0}, "", rsNone, "- s1 g2 m0 d0", 0},
};

// Module type 7, variant any: "Input Filters", 4 controllers.
constexpr tDefinitionRow kInputFiltersRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 3, "0", "hi filter in", nullptr, dtInt, {0}, "-", rsNone, "- s1 g2 m1 d4", 0},
    {"1", 5, "0", "hi filter freq", nullptr, dtFloat, {25000}, "Hz", rsHiFilter, "c s1 g2 m1 d2", 0xE702FC},
    {"2", 3, "1", "lo filter in", nullptr, dtInt, {0}, "-", rsNone, "- s1 g2 m1 d4", 0},
    {"3", 5, "1", "lo filter freq", nullptr, dtFloat, {16}, "Hz", rsLoFilter, "c s1 g2 m1 d2", 0x115EFD},
};

// Module type 8, variant any: "Insert", 22 controllers.
constexpr tDefinitionRow kInsertRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 2, "0", "in", nullptr, dtInt, {0}, "", rsNone, "- s1 g2 m1 d4", 0},
    {"1", 60, "0", "send gain", nullptr, dtFloat, {0}, "dB", rsGain18, "c s1 g3 m1 d2", 0xFF8000},
    {"2", 1, "0", "return gain", nullptr, dtFloat, {0}, "dB", rsReturnGain, "c s1 g3 m1 d2", 0xFF001A},
    {"3", 3, "0", "return phase", nullptr, dtInt, {0}, "", rsNone, "- s1 g1 m1 d0", 0},
    {"4", 233, "0", "stem order", nullptr, dtInt, {1}, "", rsNone, "- s1 g1 m1 d0", 0},
    {"5", 232, "0", "mono to stereo", nullptr, dtInt, {1}, "", rsNone, "- s1 g1 m0 d0", 0},
    {"6", 225, "0", "insert position", nullptr, dtInt, {2}, "", rsNone, "- s1 g2 m1 d2", 0},
    {"7", 254, "0", "send route", nullptr, dtRoute, {0}, "", rsNone, "x s1 g1 m1 d0", 0},
    {"8", 0, "0", "return route", nullptr, dtRoute, {0}, "", rsNone, "x s1 g1 m1 d0", 0},
    {"9", 64, "0", "send meter", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"10", 68, "0", "send meter", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"11", 48, "0", "return meter", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"12", 52, "0", "return meter", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"13", 134, "0", "analog gain", nullptr, dtFloat, {0}, "", rsAnalogGain, "x s3 g3 m1 d2", 0x3C12FC},
    {"14", 129, "0", "line-mic", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m0 d4", 0},
    {"15", 131, "0", "phantom", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"16", 132, "0", "input SRC", nullptr, dtInt, {1}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"17", 137, "0", "input pad", nullptr, dtInt, {0}, "", rsNone, "x s3 g2 m1 d4", 0},
    {"18", 128, "0", "listen safe", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m1 d4", 0},
    {"19", 144, "0", "output pad", nullptr, dtInt, {0}, "-", rsNone, "x s0 g1 m1 d4", 0},
    {"20", 147, "0", "output SR", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m0 d0", 0},
    {"21", 138, "0", "output st link", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m0 d0", 0},
};

// Module type 9, variant any: "Delay", 4 controllers.
constexpr tDefinitionRow kDelayRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 8, "0", "delay", nullptr, dtFloat, {0}, "S", rsDelay, "x s1 g3 m1 d0", 0xEFCD0A},
    {"1", 23, "0", "fine delay", nullptr, dtFloat, {0}, "S", rsFineDelay, "x s1 g3 m1 d0", 0xEFCD0A},
    {"2", 24, "0", "total delay", nullptr, dtFloat, {0}, "S", rsDelay, "x s0 g0 m0 d0", 0xEFCD0A},
    {"3", 7, "0", "delay on", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d0", 0},
};

// Module type 10, variant any: "Automation", 3 controllers.
constexpr tDefinitionRow kAutomationRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 1, "0", "auto rec", nullptr, dtInt, {0}, "", rsNone, "x s0 g2 m0 d0", 0},
    {"1", 2, "0", "auto play", nullptr, dtInt, {0}, "", rsNone, "x s0 g2 m0 d0", 0},
    {"2", 3, "0", "auto mode", nullptr, dtInt, {0}, "", rsNone, "x s0 g2 m0 d0", 0},
};

// Module type 11, variant any: "BussTrim", 28 controllers.
constexpr tDefinitionRow kBussTrimRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 1, "0", "trim", nullptr, dtFloat, {0}, "dB", rsTrim, "c s1 g3 m1 d2", 0xFF001A},
    {"1", 2, "0", "phase", nullptr, dtInt, {0}, "", rsNone, "- s1 g1 m1 d2", 0},
    {"2", 56, "0", "surround ident", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d0", 0},
    {"3", 233, "0", "stem order", nullptr, dtInt, {1}, "", rsNone, "- s1 g1 m1 d0", 0},
    {"4", 0, "1", "merge input route", nullptr, dtRoute, {0}, "", rsNone, "x s1 g1 m1 d0", 0},
    {"5", 1, "1", "merge level", nullptr, dtFloat, {0}, "dB", rsFader, "c s1 g3 m1 d0", 0xFF001A},
    {"6", 14, "0", "merge on", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d0", 0},
    {"7", 221, "0", "join-leave active", nullptr, dtInt, {0}, "", rsNone, "x s0 g2 m0 d0", 0},
    {"8", 134, "1", "alt analog gain", nullptr, dtFloat, {0}, "", rsAnalogGain, "x s3 g3 m1 d2", 0x3C12FC},
    {"9", 129, "1", "alt line-mic", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m0 d4", 0},
    {"10", 131, "1", "alt phantom", nullptr, dtInt, {0}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"11", 132, "1", "alt input SRC", nullptr, dtInt, {1}, "", rsNone, "x s3 g1 m1 d4", 0},
    {"12", 137, "1", "alt input pad", nullptr, dtInt, {0}, "", rsNone, "x s3 g2 m1 d4", 0},
    {"13", 128, "1", "alt listen safe", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m1 d4", 0},
    {"14", 19, "0", "tube on", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"15", 18, "0", "tube drive", nullptr, dtFloat, {1}, "", rsTubeDrive, "x s1 g2 m1 d2", 0x00CCFF},
    {"16", 17, "0", "tube bias", nullptr, dtInt, {3}, "", rsInt6, "x s1 g2 m1 d2", 0x46DEE6},
    {"17", 88, "0", "tube meter/left", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"18", 92, "0", "tube meter/right", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"19", 30, "0", "warmth", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d2", 0},
    {"20", 31, "0", "", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"21", 32, "0", "pre meter", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"22", 36, "0", "pre meter/right", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"23", 48, "0", "post meter", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"24", 52, "0", "post meter/right", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"25", 255, "0", "name", nullptr, dtString, {0}, "", rsNone, "x s1 g0 m0 d2", 0},
    {"26", 252, "0", "label colour", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d2", 0},
    {"27", 26, "0", "stereo mode", nullptr, dtInt, {1}, "", rsNone, "x s0 g0 m0 d2", 0},
};

// Module type 12, variant 0: "Fader", 51 controllers.
constexpr tDefinitionRow kFaderRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 33, "0", "fader", nullptr, dtFloat, {-150}, "dB", rsFader, "rc s1 g3 m1 d2", 0xC0C0C0},
    {"1", 34, "0", "mute", nullptr, dtInt, {0}, "", rsNone, "- s1 g2 m1 d4", 0},
    {"2", 3, "0", "solo", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m1 d4", 0},
    {"3", 2, "0", "hard mute", nullptr, dtInt, {0}, "", rsNone, "x s2 g1 m1 d4", 0},
    {"4", 29, "0", "overall mute", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m0 d4", 0},
    {"5", 28, "0", "CGs mute", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m0 d4", 0},
    {"6", 1, "0", "CGs level", nullptr, dtFloat, {0}, "dB", rsFader, "x s0 g3 m0 d0", 0},
    {"7", 8, "0", "total", nullptr, dtFloat, {-150}, "dB", rsNone, "x s0 g3 m0 d2", 0},
    {"8", 48, "0", "fader meter/left", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"9", 52, "0", "fader meter/right", nullptr, dtMeter, {2}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"10", 30, "0", "talk level", nullptr, dtFloat, {0}, "dB", rsFader, "x s2 g1 m1 d0", 0xFF9F00},
    {"11", 31, "0", "talk on", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m1 d0", 0},
    {"12", 32, "0", "talk dim", nullptr, dtFloat, {0}, "dB", rsDim, "x s2 g1 m1 d0", 0xF80113},
    {"13", 239, "0", "Sets", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m0 d0", 0},
    {"14", 239, "1", "Sets", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m0 d0", 0},
    {"15", 4, "0", "CGs A (1-24)", nullptr, dtInt, {0}, "", rsNone, "x s1 g0 m1 d0", 0},
    {"16", 4, "1", "CGs B (25-36)", nullptr, dtInt, {0}, "", rsNone, "x s1 g0 m1 d0", 0},
    {"17", 23, "0", "join-leave CG", nullptr, dtInt, {0}, "", rsNone, "x s0 g2 m0 d4", 0},
    {"18", 27, "0", "CGs", nullptr, dtString, {0}, "", rsNone, "x s0 g0 m0 d4", 0},
    {"19", 238, "0", "copy", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"20", 5, "0", "gang", nullptr, dtInt, {0}, "", rsNone, "x s1 g0 m0 d0", 0},
    {"21", 240, "0", "full safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d4", 0},
    {"22", 241, "0", "input safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d0", 0},
    {"23", 242, "0", "aux safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d0", 0},
    {"24", 243, "0", "buss safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d0", 0},
    {"25", 244, "0", "eq safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d4", 0},
    {"26", 245, "0", "dynamics safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d4", 0},
    {"27", 248, "0", "inserts safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d0", 0},
    {"28", 246, "0", "fade-mute safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d0", 0},
    {"29", 247, "0", "pan safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d0", 0},
    {"30", 249, "0", "output safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d0", 0},
    {"31", 250, "0", "external safe", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m1 d0", 0},
    {"32", 11, "0", "solo 1 or 2", nullptr, dtInt, {0}, "", rsNone, "x s2 g1 m1 d4", 0},
    {"33", 17, "0", "auto solo", nullptr, dtInt, {0}, "", rsNone, "x s2 g0 m1 d0", 0},
    {"34", 26, "0", "fader PFL", nullptr, dtInt, {0}, "", rsNone, "x s2 g2 m0 d0", 0},
    {"35", 253, "0", "status", nullptr, dtString, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"36", 16, "0", "sends to faders", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m1 d0", 0},
    {"37", 13, "0", "sends to rotaries", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m1 d0", 0},
    {"38", 15, "0", "link pans", nullptr, dtInt, {0}, "", rsNone, "x s2 g1 m0 d0", 0},
    {"39", 18, "0", "group touch", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"40", 19, "0", "gang touch", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"41", 237, "0", "channel undo", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"42", 231, "0", "multi", nullptr, dtInt, {0}, "", rsNone, "x s2 g0 m0 d0", 0},
    {"43", 12, "0", "link", nullptr, dtInt, {1}, "", rsNone, "x s2 g0 m0 d0", 0},
    {"44", 228, "0", "alternate solo", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m1 d0", 0},
    {"45", 225, "0", "post-fade insert B", nullptr, dtInt, {0}, "", rsNone, "x s2 g0 m0 d0", 0},
    {"46", 223, "0", "exclude option/all", nullptr, dtInt, {0}, "", rsNone, "x s2 g0 m0 d0", 0},
    {"47", 215, "0", "Channel Macro 1", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"48", 216, "0", "Channel Macro 2", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"49", 217, "0", "Channel Macro 3", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"50", 218, "0", "Channel Macro 4", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
};

// Module type 12, variant 1: "Fader", 51 controllers. The same as variant 0 except these rows.
constexpr tDefinitionRow kFader1Rows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"1", 34, "0", "mute", nullptr, dtInt, {1}, "", rsNone, "- s1 g2 m1 d0", 0},
};

// Module type 13, variant 0: "Panner", 7 controllers.
constexpr tDefinitionRow kPannerRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 35, "0", "pan", nullptr, dtFloat, {0}, "%", rsPan, "c s1 g2 m1 d0", 0xFFFFFF},
    {"1", 22, "0", "f-b", nullptr, dtFloat, {0}, "%", rsFrontBack, "c s1 g2 m1 d0", 0xFFC0C0},
    {"2", 7, "0", "LCR blend", nullptr, dtFloat, {0}, "%", rsLCRBlend, "c s1 g2 m1 d0", 0xFFC88C},
    {"3", 23, "0", "LFE level", nullptr, dtFloat, {0}, "dB", rsGain18, "c s1 g2 m1 d0", 0x8A3FDF},
    {"4", 24, "0", "LFE off-only-all", nullptr, dtInt, {0}, "", rsNone, "- s1 g2 m1 d0", 0},
    {"5", 20, "0", "pan pos", nullptr, dtInt, {1}, "", rsNone, "x s0 g2 m0 d0", 0},
    {"6", 6, "0", "gang pan", nullptr, dtInt, {0}, "", rsNone, "x s1 g1 m1 d0", 0},
};

// Module type 13, variant 1: "Panner", 7 controllers. The same as variant 0 except these rows.
constexpr tDefinitionRow kPanner1Rows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"2", 7, "0", "LCR blend", nullptr, dtFloat, {1}, "%", rsLCRBlend, "c s1 g2 m1 d0", 0xFFC88C},
};

// Module type 14, variant 0: "Output Routing", 29 controllers.
constexpr tDefinitionRow kOutputRoutingRows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"0", 233, "0", "stem order", nullptr, dtInt, {1}, "", rsNone, "- s1 g1 m1 d0", 0},
    {"1", 232, "0", "mono to stereo", nullptr, dtInt, {1}, "", rsNone, "- s1 g1 m0 d0", 0},
    {"2", 254, "0", "output route", nullptr, dtRoute, {0}, "", rsNone, "x s1 g1 m1 d0", 0},
    {"3", 60, "0", "direct gain", nullptr, dtFloat, {0}, "dB", rsGain18, "c s1 g3 m1 d2", 0xFF8000},
    {"4", 61, "0", "direct on", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"5", 62, "0", "direct pre-post", nullptr, dtInt, {0}, "", rsNone, "x s1 g2 m1 d4", 0},
    {"6", 63, "0", "mix minus buss", nullptr, dtRoute, {0}, "", rsNone, "x s1 g1 m1 d0", 0},
    {"7", 144, "0", "output pad", nullptr, dtInt, {0}, "-", rsNone, "x s0 g1 m1 d4", 0},
    {"8", 147, "0", "output SR", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m0 d0", 0},
    {"9", 138, "0", "output st link", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m0 d0", 0},
    {"10", 40, "0", "dir meter/left", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"11", 44, "0", "dir meter/right", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"12", 64, "0", "meter/left", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"13", 65, "0", "meter2", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"14", 66, "0", "meter/centre", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"15", 67, "0", "meter4", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"16", 68, "0", "meter/right", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"17", 69, "0", "meter/SL", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"18", 70, "0", "meter/SR", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"19", 71, "0", "meter/LFE", nullptr, dtMeter, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"20", 72, "0", "over1", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"21", 73, "0", "over2", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"22", 74, "0", "over3", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"23", 75, "0", "over4", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"24", 76, "0", "over5", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"25", 77, "0", "over6", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"26", 78, "0", "over7", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"27", 79, "0", "over8", nullptr, dtInt, {0}, "", rsNone, "x s0 g0 m0 d0", 0},
    {"28", 96, "0", "over visible control", nullptr, dtInt, {0}, "", rsNone, "x s0 g1 m0 d0", 0},
};

// Module type 14, variant 1: "Output Routing", 29 controllers. The same as variant 0 except these rows.
constexpr tDefinitionRow kOutputRouting1Rows[] = {
    // pos, ID, band, name, last name of a run, type, default, units, response, flags, colour
    {"3", 60, "0", "direct gain", nullptr, dtFloat, {0}, "dB", rsFader, "c s1 g3 m1 d2", 0xFF8000},
};

// type, variants, name, nControllers, rows, the definition whose list this one starts from
constexpr tDefinitionBlock kBlocks[] = {
    {1, "0 and 2", "Input", 42, kInputRows},
    {1, "1", "Mono Input", 28, kMonoInputRows},
    {2, "any", "Aux Send", 17, kAuxSendRows},
    {4, "0", "EQ", 55, kEQ4Rows},
    {4, "1", "EQ", 80, kEQ8Rows},
    {5, "0", "Dyn 1", 42, kDyn1Rows},
    {5, "1", "Dyn 2", 20, kDyn2Rows},
    {6, "any", "Matrix Send", 4, kMatrixSendRows},
    {7, "any", "Input Filters", 4, kInputFiltersRows},
    {8, "any", "Insert", 22, kInsertRows},
    {9, "any", "Delay", 4, kDelayRows},
    {10, "any", "Automation", 3, kAutomationRows},
    {11, "any", "BussTrim", 28, kBussTrimRows},
    {12, "0", "Fader", 51, kFaderRows},
    {12, "1", "Fader", 51, kFader1Rows, {12, 0}},
    {13, "0", "Panner", 7, kPannerRows},
    {13, "1", "Panner", 7, kPanner1Rows, {13, 0}},
    {14, "0", "Output Routing", 29, kOutputRoutingRows},
    {14, "1", "Output Routing", 29, kOutputRouting1Rows, {14, 0}},
};

} // namespace

// The span refers to the constexpr table itself, which has static storage, so block addresses kept
// by the caller stay valid. The order of kBlocks is binding: a block with a base must come after
// it, as {12, 1} comes after {12, 0}. That block gives one row, position 1, where "mute" gets
// default 1 instead of 0 and data flags 0 instead of 4. Inserting a controller in a base table
// shifts later positions, so the rows of the blocks built on it and both controller counts must be
// changed along with it.
std::span<const tDefinitionBlock> ChannelModuleDefinitionBlocks() { return kBlocks; }

} // namespace zx
