// The group base shipped beside the sample article base: a few dozen
// assemblies of an electrician (lighting points, socket circuits, boards,
// heating, ventilation), each made of articles of the sample article base,
// always the same, which a first start puts in database directory 1.
#pragma once

#include <QString>

#include <vector>

namespace mainwindow {

struct SampleGroupRow {
    const char* reference; // of an article of the sample article base
    double quantity;
};

struct SampleGroup {
    const char* reference; // begins with the code of its family
    const char* name;
    const char* unit;
    std::vector<SampleGroupRow> rows;
};

// The base's file name in the shipped folder of database directory 1.
QString SampleGroupBaseName();

// Every group of the base, in the order they are written.
const std::vector<SampleGroup>& SampleGroups();

// Writes the base into `folder` (which ends with its separator), replacing one
// there; its rows name the sample article base of database directory 1. False
// when it could not be made or a row names no article of that base.
bool WriteSampleGroupBase(const QString& folder);

} // namespace mainwindow
