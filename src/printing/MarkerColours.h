// The marker colours of minute lines: the colour tools of the marker dialog and of the
// recap window, the letter each writes into character 8 of a line's FreeField, and the
// text of its name.
#pragma once

#include <QChar>
#include <QString>

#include <array>
#include <cstddef>

namespace reports {

struct MarkerColour {
    const char* id; // the colour tool
    char letter;    // character 8 of FreeField; blank for white
    int name;       // text of the colour's name; 0 for white
};

inline constexpr std::size_t MarkerColourCount = 7;

// White first: it clears the marker, or takes every line whatever its marker.
inline constexpr std::array<MarkerColour, MarkerColourCount> MarkerColours{{
    {"ID_White", ' ', 0},
    {"ID_Yellow", 'Y', 3651},
    {"ID_Green", 'G', 6708},
    {"ID_Blue", 'B', 1270},
    {"ID_Red", 'O', 5149},
    {"ID_Pink", 'P', 5886},
    {"ID_Purple", 'R', 4630},
}};

// The marker letter of a line: character 8 of its FreeField upper-cased, blank when shorter.
QChar MarkerLetter(const QString& freeField);

} // namespace reports
