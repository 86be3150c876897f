// The rights file TRRIGHTS.RGT of a database directory: per user, the right on
// the discount, article, group and virtual databases of the directory and the
// right to edit the rights themselves. Rights are advisory: anyone who can
// write the shared folder can change the file.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace database {

inline constexpr char RightsFileName[] = "TRRIGHTS.RGT";
// Records of 75 characters: the user in 50, then five rights of 5 each.
inline constexpr int RightsRecordLength = 75;
inline constexpr int MaxRightsRecords = 95;

struct RightsRecord {
    QString user;                 // trimmed, upper case
    std::array<QString, 5> rights; // discounts, articles, groups, virtual, rights file; trimmed
};

// The records of the rights file at `path`, in order, at most 95; nothing
// when it cannot be read. A short last record counts for what it holds.
std::optional<std::vector<RightsRecord>> ReadRightsFile(const QString& path);
// Writes the records (each user cut or padded to 50, upper case; each right
// upper case padded to 5, an empty right "RW"), replacing the file whole.
bool WriteRightsFile(const QString& path, const std::vector<RightsRecord>& records);

// The current user's right of `kind` ("DISCOUNTS", "ARTICLES", "GROUPS",
// "VIRTUAL") on the databases of `folder`: "RW" without rights file; else
// the first record of the user decides, "RO" when none does or the file
// cannot be read.
QString GetDatabaseAccessRight(const QString& folder, const QString& kind);

// The user who may always edit the rights: the machine's registry value
// admintr\rights "Administrator", "CHIEF" when unset.
QString RightsAdministrator();
bool IsRightsAdministrator(const QString& user);

} // namespace database
