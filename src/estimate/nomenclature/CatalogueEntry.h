// The supplier's web catalogue page of a nomenclature or minute line: what the
// catalogue address is built from, when the line comes from a dated supplier
// base of database directory 9.
#pragma once

#include <QString>

#include <optional>

namespace nomview {

struct CatalogueQuery {
    QString manufacturer; // three characters, upper case
    QString reference;    // upper case
    QString date;         // YYYYMM01, from the base's stamp
};

// The query of a line whose `source` names a dated base of directory 9 ("09...[MMYY]...")
// and whose user field and reference are given; nothing otherwise.
std::optional<CatalogueQuery> CatalogueQueryOfLine(const QString& source, const QString& userField,
                                                   const QString& reference);

} // namespace nomview
