// The article base shipped with the sample estimate: a few hundred supplies of
// an electrician (families, prices, discounts, fitting times and kinds), always
// the same, which a first start puts in database directory 1.
#pragma once

#include <QString>

#include <vector>

namespace mainwindow {

struct SampleArticle {
    QString description;
    QString reference;
    QString family; // a code of the base's families tree
    QString supplier;
    QString unit;
    double price = 0;    // before discount
    double discount = 0; // percent
    double hours = 0;    // fitting time per unit
    int supplyKind = 0;
    int timeKind = 0;
};

// The base's file name in the shipped folder of database directory 1
// (startup::ShippedBasesFolder "01/" of the program folder).
QString SampleArticleBaseName();

// Every article of the base, in the order they are written.
const std::vector<SampleArticle>& SampleArticles();
// The article of `reference`; nothing when the base has none.
const SampleArticle* FindSampleArticle(const QString& reference);

// Writes the base into `folder` (which ends with its separator), replacing
// one there. False when it could not be made.
bool WriteSampleArticleBase(const QString& folder);

} // namespace mainwindow
