// The discount database "remises.rem": discounts by manufacturer code and
// product family, and the description of the discount file.
#pragma once

#include <QString>

namespace database {

// Makes an empty discount database at `path`, replacing the file there (the
// new file takes the old one's place only once complete). Engine errors reach
// the caller as dao::Error; a file another holder has in use fails with 3045
// and stays as it was.
void CreateDiscountDatabase(const QString& path);

} // namespace database
