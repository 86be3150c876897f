// The articles picked in a window: up to 100 entries of a record bookmark and
// a quantity text, kept together from entry 0 (the first free entry ends the
// selection), each article at most once.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace articles {

struct SelectedArticle {
    QByteArray bookmark; // empty: a free entry
    QString quantity;
};

class ArticleSelection {
public:
    static constexpr int Capacity = 100;
    static constexpr int MaxQuantityLength = 10;

    int count() const;
    bool empty() const { return count() == 0; }
    const SelectedArticle& entry(int index) const { return entries_.at(std::size_t(index)); }
    // The entry of a bookmark, -1 when not selected.
    int find(const QByteArray& bookmark) const;
    // Adds an article (an empty quantity becomes "1"); false when it is already
    // there or all 100 entries are in use.
    bool add(const QByteArray& bookmark, const QString& quantity);
    bool remove(const QByteArray& bookmark);
    bool setQuantity(const QByteArray& bookmark, const QString& quantity);
    void clear();

private:
    std::array<SelectedArticle, Capacity> entries_;
};

// Quantity typing with Ctrl: the text of column 1 after typing `key` (a
// digit, or the decimal separator) on a row, given whether that row is the
// row being typed on. Unchanged at 10 characters.
QString TypeQuantity(const QString& current, QChar key, bool sameRow, const QString& decimalSeparator);

} // namespace articles
