// Writes the empty parts-list template shipped in resources/defaults
// (TRSeeExpert.ige) to the path given as the only argument.
//   build/bin/zeraderu_make_parts_list_template resources/defaults/TRSeeExpert.ige
#include "exchange/cad/PartsListWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zeraderu_make_parts_list_template <template file>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    try {
        QFile::remove(path);
        cad::CreatePartsListTemplate(path);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
