// Supplier price lists dated in their file names: "Family [MMYY].TRB". The
// copies of one family lie side by side in a database directory; the newest
// stands for the family.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace transfer {

// The stamp of a dated base name, "Name [MMYY].TRB" (any letter case, more than 10
// characters), the year read by database::DatedYear.
struct DatedStamp {
    int month = 0; // 1..12
    int year = 0;  // four digits
    int key() const { return year * 100 + month; }
};
// nullopt when the name is not dated or its month lies outside 1..12.
std::optional<DatedStamp> DatedNameStamp(const QString& fileName);

// Database directories whose bases come as dated copies.
inline constexpr int SupplierBaseDirectory = 9;
inline constexpr int DatedBaseDirectory = 10;

// A "[" with the first "]" five characters after it.
bool HasFourCharacterStamp(const QString& name);
// A stamped ".TRB" name of directory 9, or of directory 10 when longer than 11 characters.
bool IsDatedDirectoryName(const QString& name, int directory);
// "Name [~WEB].TRB" (any letter case): the name a group row keeps for the newest copy of a dated family.
bool IsWebBaseName(const QString& fileName);

// The newest copy of each dated family of one folder, from one listing.
class DatedBaseCatalogue {
public:
    // A folder that cannot be listed counts as empty.
    explicit DatedBaseCatalogue(const QString& folder);

    // The file name of the newest copy of the family of the dated or web name `fileName`;
    // nullopt when the name is neither or no copy of its family lies in the folder.
    std::optional<QString> NewestCopyOf(const QString& fileName) const;
    std::optional<QString> NewestOfFamily(const QString& family) const;

private:
    struct Copy {
        QString file;
        int key = 0;
    };
    QHash<QString, Copy> families_; // by family name in upper case
};

// The file name (without folder) of the newest copy of the family of the
// dated base `path` in its folder; among equal stamps the first listed.
// `defaultName` when no copy is found. On return `path` holds the pattern over
// the family's copies.
QString FindNewestDatedBase(QString& path, const QString& defaultName);

} // namespace transfer
