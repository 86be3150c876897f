// The supplier's list page of a web price update, the date it gives its price
// list (the link holding "pricelist"), and the last updates a configuration's
// base recorded in its last-update file (.LUD).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace web {
struct Download;
struct Proxy;
} // namespace web

namespace attachments {

// The proxy of the internet settings; none when they name none.
web::Proxy InternetProxy();
// The list page at `address`; it fails after 10 seconds without data.
web::Download ReadPriceListPage(const QString& address);

// The date text of the first link holding "pricelist": the eight characters after
// "trpricelist" (the link padded with ten "0"), trimmed; nothing without such a link.
std::optional<QString> PriceListDateText(const QStringList& links);
// The order of day and month in a page's date text (the year is its last four characters):
// the update dialog reads it day first, the main window's periodic check month first.
enum class StampOrder { DayFirst, MonthFirst };
// The page's date written DDMMYYYY or MMDDYYYY; nothing when it is no date.
std::optional<QDate> PriceListDate(const QString& dateText, StampOrder order);

// A day as the update's messages and the .LUD file show it: dd/mm/yyyy with the
// user's date separator.
QString UpdateDayText(const QDate& date);

// The day lines of the .LUD file: the last update of the articles, of the prices.
enum class RecordedUpdateKind : int { Articles = 2, Prices = 4 };

struct RecordedUpdate {
    bool baseExists = false;  // the configuration's base lies in directory 9
    std::optional<QDate> day; // nothing without the .LUD file; 1 January 2000
                              // when its line cannot be read
};
RecordedUpdate LastRecordedUpdate(const QString& configFile, RecordedUpdateKind kind);

} // namespace attachments
