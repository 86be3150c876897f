// Automatic article references: "AREF" and a number of at least nine digits,
// the next free one of an article database, worked out from its references.
#pragma once

#include <QString>

namespace dao {
class Recordset;
}

namespace attachments {

// The next automatic reference of the table-type recordset `articles` on Articles:
// one above the highest automatic reference (gaps are not reused), stepping over
// references already taken. Left on the index IndexOnReference, at no particular record.
QString GetAutoRef(dao::Recordset& articles);

} // namespace attachments
