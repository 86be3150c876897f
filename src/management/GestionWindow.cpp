#include "management/GestionWindow.h"

namespace management {

QString RevisionLetter(int index)
{
    if (index < 26)
        return QString(QChar(u'A' + index));
    return QString(QChar(u'@' + index / 26)) + QChar(u'A' + index % 26);
}

} // namespace management
