#pragma once
// What a GRBL 1.1 controller would refuse in a program: a line longer than its
// 80-byte line buffer holds, a word it does not know, a letter given twice, two
// motions in one block, G0/G1 without an axis word, a feed move before any F, a dwell
// without P.

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gcode_checks.h"

namespace pyrolux::testing {

inline std::vector<std::string> Grbl11Faults(const std::vector<std::string>& lines) {
    // GRBL 1.1's G and M words, the G values times 10 (28.1 is 281).
    static const std::set<int> kG = {0,   10,  20,  30,  40,  100, 170, 180, 190, 200,
                                     210, 280, 281, 300, 301, 382, 383, 384, 385, 400,
                                     431, 490, 530, 540, 550, 560, 570, 580, 590, 610,
                                     800, 900, 910, 911, 920, 921, 930, 940};
    static const std::set<int> kMotion = {0, 10, 20, 30, 382, 383, 384, 385, 800};
    static const std::set<int> kM = {0, 1, 2, 3, 4, 5, 7, 8, 9, 30, 56};
    std::vector<std::string> faults;
    bool feedSet = false;
    int motion = -1;
    for (const std::string& line : lines) {
        // Lines of 79 bytes fit the 80-byte buffer, even before GRBL strips blanks.
        if (line.size() > 79) faults.push_back("longer than 79 bytes: " + line);
        const auto words = ParseGcodeLine(line, "GMXYZFSPIJKLNRT");
        if (!words) {
            faults.push_back("not GRBL G-code: " + line);
            continue;
        }
        std::set<char> letters;
        int motions = 0;
        bool axis = false, dwell = false, hasP = false, explicitMotion = false;
        for (const GcodeWord& w : *words) {
            if (w.letter == 'G') {
                const int g = static_cast<int>(std::lround(w.value * 10));
                if (!kG.count(g)) faults.push_back("no GRBL G word: " + line);
                if (kMotion.count(g)) {
                    ++motions;
                    motion = g;
                    explicitMotion = true;
                }
                if (g == 40) dwell = true;
            } else if (w.letter == 'M') {
                if (w.value != std::floor(w.value) || !kM.count(static_cast<int>(w.value)))
                    faults.push_back("no GRBL M word: " + line);
            } else {
                if (!letters.insert(w.letter).second) faults.push_back("a letter twice: " + line);
                if (w.letter == 'X' || w.letter == 'Y' || w.letter == 'Z') axis = true;
                if (w.letter == 'F') {
                    if (w.value <= 0) faults.push_back("a feed that is not positive: " + line);
                    feedSet = true;
                }
                if (w.letter == 'S' && w.value < 0) faults.push_back("a negative S: " + line);
                if (w.letter == 'P') hasP = true;
            }
        }
        if (motions > 1) faults.push_back("two motions in one block: " + line);
        if (dwell && !hasP) faults.push_back("G4 without P: " + line);
        if (explicitMotion && (motion == 0 || motion == 10) && !axis && !dwell)
            faults.push_back("G0/G1 without an axis word: " + line);
        if (axis && motion == 10 && !feedSet) faults.push_back("G1 before any F: " + line);
        if (axis && motion < 0) faults.push_back("a move before any motion mode: " + line);
    }
    return faults;
}

}  // namespace pyrolux::testing
