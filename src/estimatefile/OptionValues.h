// Every record of one option table of an estimate (OptionsTable or
// OptionsTextTable), read once and looked up by key, and the typed reads of
// the option load: a missing key leaves the target as it was.
#pragma once

#include "platform/dao/Dao.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace estimatefile {

// The records of one option table, by key (the index compares keys case-blind).
class OptionValues {
public:
    OptionValues() = default;
    OptionValues(const dao::Database& database, const QString& table, const QString& index)
    {
        dao::Recordset records = database.OpenRecordset(table, dao::dbOpenTable);
        records.setIndex(index);
        while (!records.EOF_()) {
            values_.insert(records.Fields(0).Value().toString().toUpper(), records.Fields(1).Value());
            records.MoveNext();
        }
        records.Close();
    }

    QVariant value(const QString& key) const { return values_.value(key.toUpper()); }

    std::optional<double> number(const QString& key) const
    {
        const QVariant v = value(key);
        if (v.isNull())
            return std::nullopt;
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }

    // A 16- or 32-bit whole number, rounded half to even; out of range counts as missing.
    template <typename T> std::optional<T> whole(const QString& key) const
    {
        const std::optional<double> d = number(key);
        if (!d)
            return std::nullopt;
        const double r = std::nearbyint(*d);
        if (!(r >= double(std::numeric_limits<T>::min()) && r <= double(std::numeric_limits<T>::max())))
            return std::nullopt;
        return T(r);
    }

    std::optional<QString> text(const QString& key) const
    {
        const QVariant v = value(key);
        return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
    }

private:
    QHash<QString, QVariant> values_;
};

// Sets `target` from the option `key` (a Boolean is any non-zero number);
// false, and `target` untouched, when the key is missing.
template <typename T> bool ReadOption(const OptionValues& o, const QString& key, T& target)
{
    if constexpr (std::is_same_v<T, bool>) {
        const std::optional<double> d = o.number(key);
        if (d)
            target = *d != 0;
        return d.has_value();
    } else if constexpr (std::is_same_v<T, double>) {
        const std::optional<double> d = o.number(key);
        if (d)
            target = *d;
        return d.has_value();
    } else {
        const std::optional<T> v = o.whole<T>(key);
        if (v)
            target = *v;
        return v.has_value();
    }
}

inline bool ReadTextOption(const OptionValues& o, const QString& key, QString& target, bool trimmed = true)
{
    const std::optional<QString> v = o.text(key);
    if (v)
        target = trimmed ? v->trimmed() : *v;
    return v.has_value();
}

// A value outside low..high (both included) becomes `replacement`.
template <typename T> void ClampOption(T& value, int low, int high, T replacement)
{
    if (value < low || value > high)
        value = replacement;
}

} // namespace estimatefile
