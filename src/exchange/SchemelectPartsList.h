// The parts list a CAD program writes as fixed-width text (.n2): one part a
// line, its quantity, reference and supplier.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace exchange {

struct PartsListLine {
    std::optional<double> quantity; // none when the text is no number
    QString reference;
    QString supplier;
    QString description; // empty when the supplier has two characters or fewer
};

// Characters 1-10: "1.5" and "1,5" read alike, whatever the locale.
std::optional<double> PartsListQuantity(const QString& field);
// The supplier's prefix ("MGE" for a supplier starting with "MER") followed by the reference, upper-cased.
QString PartsListDescription(const QString& supplier, const QString& reference);
PartsListLine ReadPartsListLine(const QString& line);
// Every line of the file; none when it cannot be read.
std::optional<QList<PartsListLine>> ReadPartsList(const QString& path);

} // namespace exchange
