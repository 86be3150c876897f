// An estimate slot 0 whose working set shows Description, Quantity, PricePerUnit
// and user columns 1 and 2 (D to H), with the field dictionary built.
#pragma once

#include "estimate/columns/DefinerWork.h"
#include "estimate/minute/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

class ColumnsFixture : public testing::Test {
protected:
    // These constants are field slots, indexes into ViewColumnDefs and ColumnWork, not sheet
    // columns.
    static constexpr int Description = 2;
    static constexpr int Quantity = 4;
    static constexpr int PricePerUnit = 5;
    static constexpr int User1 = 36;
    static constexpr int User2 = 37;

    void SetUp() override
    {
        // Order matters: the globals are reset before anything is filled, and Estimates is resized
        // to one entry before references into slot 0 are taken.
        minute::ResetGlobals();
        startup::BuildMinuteFieldTable();
        auto& e = startup::G().Estimates;
        e.resize(1);
        auto& defs = e.ViewColumnDefs[0];
        for (int i = 0; i < startup::MinuteFieldCount; ++i) {
            defs[std::size_t(i)] = {};
            startup::SetDefaultColumnDefinition(defs[std::size_t(i)], i);
            // Position 0 keeps a field out of the shown columns; the loop below then numbers the
            // five that are shown.
            defs[std::size_t(i)].PositionOfField = 0;
        }
        // Positions run from 1 to 5 and the first lands in sheet column D, so User1, at position
        // 4, is column 3 + 4 = 7, or G.
        int position = 0;
        for (int slot : {Description, Quantity, PricePerUnit, User1, User2})
            defs[std::size_t(slot)].PositionOfField = qint16(++position);
        for (auto& row : e.KindColumnSettings[0])
            row.fill(0);
        e.SupplyKindNames[0][3] = QStringLiteral("Cuivre");
        e.HoursRateNames[0][2] = QStringLiteral("[EL] Électricien");
        e.ViewExtendedColors[0] = 0xC0C0C0;
        e.ViewFontNames[0] = QStringLiteral("Arial");
        e.ViewFontSizes[0] = 8;
    }
    columns::DefinerWork load(bool nomenclature = false) { return columns::LoadDefinerWork(0, nomenclature, {}); }
};
