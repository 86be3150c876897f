/*
 * Writes the order format as a short list of fixed text lines, one setting or column to a line.
 */
#include "mainwindow/SampleOrderFormat.h"

#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"

namespace mainwindow {

// The result is that of the text writer, passed on unchanged.
bool WriteSampleOrderFormat(const QString& folder)
{
    // The lines from Reference to PricePerUnit stand in the order that the REM line on columns
    // announces: reference, designation, quantity, unit, net unit price. A column added, moved or
    // dropped must change in both places, or the remark no longer describes the format.
    return startup::WriteTextLines(folder + startup::ShippedOrderFormatName,
                                   {
                                       QStringLiteral("REM Commande fournisseur en texte délimité : une ligne par "
                                                      "article, valeurs séparées par des points-virgules,"),
                                       QStringLiteral("REM nombres à trois décimales après une virgule."),
                                       QStringLiteral("REM Colonnes : référence, désignation, quantité, unité, "
                                                      "prix net unitaire."),
                                       QStringLiteral("FORMAT;CSV"),
                                       QStringLiteral("SEPARATOR;"),
                                       QStringLiteral("DECIMAL;,"),
                                       QStringLiteral("HEADER;NO"),
                                       QStringLiteral("Reference;50"),
                                       QStringLiteral("Description;100"),
                                       QStringLiteral("Quantity;20"),
                                       QStringLiteral("Unit;20"),
                                       QStringLiteral("PricePerUnit;20"),
                                   });
}

} // namespace mainwindow
