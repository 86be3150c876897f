// The hand-off to the outside article-base converter: the current estimate's
// database directory and vocabularies written to BaseTemp.Tmp in the private
// temporary folder, then the converter started with that file as argument.
#pragma once

#include <QString>
#include <QStringList>

namespace database {

// The converter named in TRV.INI (section "Programs", key "ArticleBaseConverter"),
// or when none is named TR6BASES.EXE of the program folder, when it is an
// executable file; empty otherwise.
QString ArticleBaseConverterProgram();
void SetArticleBaseConverterProgram(const QString& program);

// The 302 lines of the hand-over file for estimate slot `slot`: the database
// directory with a leading blank, the 100 currency codes of three characters,
// `mainCurrency`, the 100 supply-kind and the 100 hours-rate descriptions.
QStringList ConverterHandOverLines(int slot, const QString& mainCurrency);

// Writes BaseTemp.Tmp for the current estimate slot and starts the converter
// with its path as argument; a box tells when the file cannot be written or the
// converter is missing.
void RunArticleBaseConverter(const QString& mainCurrency);

} // namespace database
