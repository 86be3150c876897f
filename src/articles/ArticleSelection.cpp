/*
 * Keeps picked articles in a fixed array without gaps, where the first empty bookmark marks the
 * end. No count is stored: count finds that end again on each call, and add, remove and find rely
 * on it.
 */
#include "articles/ArticleSelection.h"

namespace articles {

int ArticleSelection::count() const
{
    int n = 0;
    while (n < Capacity && !entries_[std::size_t(n)].bookmark.isEmpty())
        ++n;
    return n;
}

int ArticleSelection::find(const QByteArray& bookmark) const
{
    if (bookmark.isEmpty())
        return -1;
    for (int i = 0, n = count(); i < n; ++i) {
        if (entries_[std::size_t(i)].bookmark == bookmark)
            return i;
    }
    return -1;
}

// A blank quantity becomes "1"; any other text is stored untrimmed.
bool ArticleSelection::add(const QByteArray& bookmark, const QString& quantity)
{
    const int n = count();
    if (bookmark.isEmpty() || n == Capacity || find(bookmark) >= 0)
        return false;
    entries_[std::size_t(n)] = {bookmark, quantity.trimmed().isEmpty() ? QStringLiteral("1") : quantity};
    return true;
}

bool ArticleSelection::remove(const QByteArray& bookmark)
{
    const int at = find(bookmark);
    if (at < 0)
        return false;
    const int n = count();
    // Later entries move down one place to close the gap, then the last is freed, or it would
    // appear twice. Removing entry 1 of 3 moves entry 2 to 1.
    for (int i = at; i + 1 < n; ++i)
        entries_[std::size_t(i)] = entries_[std::size_t(i + 1)];
    entries_[std::size_t(n - 1)] = SelectedArticle();
    return true;
}

bool ArticleSelection::setQuantity(const QByteArray& bookmark, const QString& quantity)
{
    const int at = find(bookmark);
    if (at < 0)
        return false;
    entries_[std::size_t(at)].quantity = quantity;
    return true;
}

void ArticleSelection::clear()
{
    entries_.fill(SelectedArticle());
}

// A new row starts a new text. On the same row "0" then 5 gives "5", "12" then the separator
// appends it, and a second separator is ignored.
QString TypeQuantity(const QString& current, QChar key, bool sameRow, const QString& decimalSeparator)
{
    if (current.size() >= ArticleSelection::MaxQuantityLength)
        return current;
    if (!key.isDigit()) {
        if (!sameRow)
            return decimalSeparator;
        return current.contains(decimalSeparator) ? current : current + decimalSeparator;
    }
    if (!sameRow || current == QLatin1String("0"))
        return QString(key);
    return current + key;
}

} // namespace articles
