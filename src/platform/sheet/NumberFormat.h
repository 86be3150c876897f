// Displayed text of values through spreadsheet number formats: up to four sections
// (positive; negative; zero; text), [colours], [conditions], 0 # ? , . % E+ E-,
// quoted literals, backslash escapes, _x spacing, "@", dates and times.
// Format codes use "." and "," as written in workbook files; the text shown uses the
// separators of FormatSettings.
#pragma once

#include "platform/sheet/Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace sheet {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandsSeparator = QLatin1Char(',');
    // Order of day, month and year in typed dates such as 3/4/2024.
    enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay } dateOrder = DateOrder::DayMonthYear;
    QStringList monthNames; // January..December
    QStringList dayNames;   // Sunday..Saturday

    FormatSettings();
    // Settings for a decimal separator of "." or ","; with "," the thousands separator is a no-break space.
    static FormatSettings ForDecimalSeparator(QChar decimal);
};

struct FormattedText {
    QString text;
    int colorIndex = 0; // palette entry 1..56 asked for by the format ([Red], [Color10]); 0 none
};

FormattedText FormatValue(const Value& value, const QString& format, const FormatSettings& settings);
// The text of a number under the "General" format.
QString FormatGeneral(double number, const FormatSettings& settings);
// Whether a format shows dates or times (its first section does).
bool IsDateFormat(const QString& format);
// Whether a format shows numbers only: digits or dates in its first section, no
// General and no text section ("@", or a fourth section).
bool IsNumberOnlyFormat(const QString& format);

// Day serials: days since 1899-12-30, time as the fraction of a day.
double DateToSerial(const QDate& date);
double DateTimeToSerial(const QDateTime& dateTime);
QDate SerialToDate(double serial);
// Hours, minutes, seconds and milliseconds of the serial's fraction of a day.
void SerialToTime(double serial, int& hour, int& minute, int& second, int& msec);

} // namespace sheet
