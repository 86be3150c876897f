// The contextual rebates that discount bases made elsewhere carry (the program
// never creates them): the project, the supplier code and the family first,
// read by position, then the fields read by name.
#pragma once

#include "database/DatabaseCreation.h"

namespace testsupport {

// ContextualRebates with KPurchase when `purchaseCoefficient`; its index orders a
// group's rows by their first day.
inline database::TableSpec ContextualRebatesTable(bool purchaseCoefficient = true)
{
    database::TableSpec table{QStringLiteral("ContextualRebates"),
                              {{"project", dao::dbText, 50},
                               {"supplier", dao::dbText, 5},
                               {"family", dao::dbText, 10},
                               {"lowerdate", dao::dbDate},
                               {"upperdate", dao::dbDate},
                               {"rebate", dao::dbDouble},
                               {"PublicPrice", dao::dbDouble}},
                              {{QStringLiteral("ContextRebateIndex"),
                                {QStringLiteral("project"), QStringLiteral("supplier"), QStringLiteral("family"),
                                 QStringLiteral("lowerdate")}}}};
    if (purchaseCoefficient)
        table.fields.push_back({"KPurchase", dao::dbDouble});
    return table;
}

} // namespace testsupport
