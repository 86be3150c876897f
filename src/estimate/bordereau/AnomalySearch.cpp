#include "estimate/bordereau/AnomalySearch.h"

namespace bordereau {

AnomalySearchSettings& AnomalySearch()
{
    static AnomalySearchSettings settings;
    return settings;
}

} // namespace bordereau
