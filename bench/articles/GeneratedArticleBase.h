// A generated article base of 1,000,000 articles shared by the article
// benchmarks: made once per run in a temporary folder, its indexes built after
// the rows, left in the engine's log mode.
#pragma once

#include "database/ArticleDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"
#include "startup/Globals.h"

#include <sqlite3.h>

#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace benchsupport {

// Also the modulus of the generated references and, divided by 10,000, the stride of the deletion
// benchmark: 1,000,000 / 10,000 picks one article in 100 across the whole base.
inline constexpr int kArticles = 1000000;

// The constructor lets the program create the empty base with its own schema, then fills it over a
// raw SQLite connection. The folder is a member so that the file lasts as long as this object.
struct GeneratedArticleBase {
    QTemporaryDir folder;
    QString path;

    GeneratedArticleBase()
    {
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        const QString dir = folder.path() + QLatin1Char('/');
        database::CreateArticleDatabase(dir, QStringLiteral("Bench.trb"), {});
        path = dir + QStringLiteral("Bench.trb");
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        dao::RegisterSqlFunctions(db);
        // Generation only: no journal, and the indexes built once after the rows.
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-400000", nullptr, nullptr,
                     nullptr);
        std::vector<std::pair<std::string, std::string>> indexes; // name, creation
        sqlite3_stmt* list = nullptr;
        // Indexes SQLite makes itself for UNIQUE or PRIMARY KEY constraints have a NULL sql and
        // cannot be dropped, so they stay in place during the inserts.
        sqlite3_prepare_v2(db,
                           "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Articles' "
                           "AND sql IS NOT NULL",
                           -1, &list, nullptr);
        while (sqlite3_step(list) == SQLITE_ROW)
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)),
                                 reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
        // Finalized before the drops: SQLite refuses DROP INDEX while a SELECT is still running on
        // the same connection.
        sqlite3_finalize(list);
        for (const auto& index : indexes)
            sqlite3_exec(db, ("DROP INDEX \"" + index.first + "\"").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Articles (Description, Reference, Familly, UserDefinedField, Supplier, "
                           "HardPrice) VALUES (?, ?, ?, '', ?, ?)",
                           -1, &insert, nullptr);
        static const char* const words[] = {"CABLE", "DISJONCTEUR", "GAINE", "PRISE", "TUBE"};
        for (int i = 0; i < kArticles; ++i) {
            char description[64], reference[32], family[16];
            // 7919 % 5 is 4, so the words cycle CABLE, TUBE, PRISE, GAINE, DISJONCTEUR, and one
            // article in five matches a CABLE filter.
            std::snprintf(description, sizeof description, "%s %07d", words[(i * 7919LL) % 5], i);
            // 7919 shares no factor with 1,000,000, so each reference occurs once but out of row
            // order: i = 1 gives R0007919, i = 127 gives R0005713. The product passes 32 bits,
            // hence the LL.
            std::snprintf(reference, sizeof reference, "R%07d", int((i * 7919LL) % kArticles));
            std::snprintf(family, sizeof family, "F%d", i % 97);
            sqlite3_bind_text(insert, 1, description, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, reference, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, family, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, "SUP", -1, SQLITE_STATIC);
            sqlite3_bind_double(insert, 5, i * 0.01);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        for (const auto& index : indexes)
            sqlite3_exec(db, index.second.c_str(), nullptr, nullptr, nullptr);
        // The commit comes first because SQLite cannot enter WAL mode inside a transaction. The
        // mode is stored in the file, so later connections find it.
        sqlite3_exec(db, "COMMIT; PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

inline GeneratedArticleBase& TheArticleBase()
{
    // Built on the first call, which each main makes before running its benchmarks, so generation
    // is not timed.
    static GeneratedArticleBase base;
    return base;
}

} // namespace benchsupport
