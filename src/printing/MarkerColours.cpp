/*
 * Reads a line's marker so that 'y' and 'Y' give the same letter.
 */
#include "printing/MarkerColours.h"

namespace reports {

namespace {

constexpr int MarkerPosition = 7;

} // namespace

QChar MarkerLetter(const QString& freeField)
{
    return freeField.size() > MarkerPosition ? freeField.at(MarkerPosition).toUpper() : QLatin1Char(' ');
}

} // namespace reports
