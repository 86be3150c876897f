// A document that records what the generation does to it: the operations
// called in order, and the headings and tables as a list of blocks kept with
// the same placing rules as a real document.
#pragma once

#include "exchange/word/Docx.h"
#include "exchange/word/WordAutomation.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace wordtest {

// Stands in for the word processor. The blocks are a flat list in document order, and a table
// belongs to the nearest heading above it. Operations that change the document are logged in
// calls; the bookmark queries are not.
class RecordingDocument : public word::WordAutomation {
public:
    // An empty bookmark is what marks a block as a table, so a heading must have one. The rows are
    // used for tables only.
    struct Block {
        QString bookmark; // a heading's; empty for a table
        QString text;
        int level = 0;
        std::vector<word::TableRow> rows;
    };

    // Ignores case, as IndexOf does, so both agree on whether a heading exists.
    bool HasBookmark(const QString& name) override { return BookmarkNames().contains(name, Qt::CaseInsensitive); }
    QStringList BookmarkNames() override
    {
        QStringList names;
        for (const Block& block : blocks)
            if (!block.bookmark.isEmpty())
                names.push_back(block.bookmark);
        return names;
    }
    void WriteHeadings(const std::vector<word::Heading>& headings, bool removeStale) override
    {
        calls.push_back(QString("WriteHeadings %1%2").arg(headings.size()).arg(removeStale ? " stale" : ""));
        QStringList written;
        // From the last heading up: a new one goes before the one placed just below it.
        int target = int(blocks.size());
        // Known headings keep their place and take only the new text and level. With blocks A and
        // C and headings A, B, C: C moves target to 1, B is inserted at 1, and A is found at 0. A
        // new heading with no known one below it goes to the end.
        for (auto heading = headings.rbegin(); heading != headings.rend(); ++heading) {
            written.push_back(heading->bookmark);
            const int at = IndexOf(heading->bookmark);
            if (at >= 0) {
                blocks[size_t(at)].text = heading->text;
                blocks[size_t(at)].level = heading->level;
                target = at;
            } else {
                blocks.insert(blocks.begin() + target, Block{heading->bookmark, heading->text, heading->level, {}});
            }
        }
        if (!removeStale)
            return;
        // A stale heading takes the tables below it along, up to the next heading. The index stays
        // put after the erase because the following block has moved into its place.
        for (size_t i = 0; i < blocks.size();) {
            const bool stale = !blocks[i].bookmark.isEmpty() && !written.contains(blocks[i].bookmark);
            if (!stale) {
                ++i;
                continue;
            }
            const auto end = std::find_if(blocks.begin() + long(i) + 1, blocks.end(),
                                          [](const Block& b) { return !b.bookmark.isEmpty(); });
            blocks.erase(blocks.begin() + long(i), end);
        }
    }
    void WriteTables(const std::vector<word::TaskTable>& tables) override
    {
        calls.push_back(QString("WriteTables %1").arg(tables.size()));
        for (const word::TaskTable& table : tables) {
            const int heading = IndexOf(table.bookmark);
            if (heading < 0)
                continue;
            // The empty name is tested first because IndexOf would match it to a table. A next
            // heading that is missing (-1) or stands above this one makes the range run to the end
            // of the document.
            int end = table.nextBookmark.isEmpty() ? int(blocks.size()) : IndexOf(table.nextBookmark);
            if (end <= heading)
                end = int(blocks.size());
            int at = heading + 1;
            // Going backwards keeps the indices still to be visited valid after an erase. The new
            // table ends up where the topmost old one stood, or right under the heading if there
            // was none; headings inside the range stay.
            for (int i = end - 1; i > heading; --i)
                if (blocks[size_t(i)].bookmark.isEmpty()) {
                    blocks.erase(blocks.begin() + i);
                    at = i;
                    --end;
                }
            blocks.insert(blocks.begin() + std::min(at, end), Block{{}, {}, 0, table.rows});
        }
    }
    // Logs the request and reports false, leaving the blocks alone.
    bool EmptyBookmark(const QString& name) override
    {
        calls.push_back("EmptyBookmark " + name);
        return false;
    }
    void InsertTableOfContentsAt(const QString& name) override
    {
        calls.push_back("InsertTableOfContentsAt " + name);
        contents = true;
    }
    // Returns true only once a table of contents has been inserted, so a caller can see whether
    // there was one to update.
    bool UpdateTablesOfContents() override
    {
        calls.push_back("UpdateTablesOfContents");
        return contents;
    }
    void SetHeadingFont(int level, const word::HeadingFont&) override
    {
        calls.push_back(QString("SetHeadingFont %1").arg(level));
    }

    int IndexOf(const QString& bookmark) const
    {
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].bookmark.compare(bookmark, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    // The descriptions of the table right under a heading; "-" for no table.
    QStringList TableUnder(const QString& bookmark) const
    {
        // "-" means that no table follows the heading or that the heading is unknown; a table
        // without rows gives an empty list instead. Rows that are not merged must have at least
        // one cell.
        const int at = IndexOf(bookmark);
        if (at < 0 || at + 1 >= int(blocks.size()) || !blocks[size_t(at) + 1].bookmark.isEmpty())
            return {"-"};
        QStringList texts;
        for (const word::TableRow& row : blocks[size_t(at) + 1].rows)
            texts.push_back(row.merged ? "[merged]" : row.cells[0].text);
        return texts;
    }

    // Public so that tests can check the number and order of blocks directly.
    std::vector<Block> blocks;
    QStringList calls;
    bool contents = false;
};

} // namespace wordtest
