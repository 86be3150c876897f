// The fonts of the task row levels: read from the user's settings at load and reached by name.
#include "estimatewindow/SheetLayoutPart.h"

#include "estimatewindow/EstimateSession.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QStringList>

namespace estimatewindow {

using startup::G;

// Each level is one value of the Police section, under the keys Police0, Police1 and so on, with
// its fields parted by semicolons. For example, "Arial;10;True;False;False;2;255" gives bold Arial
// at size 10, alignment 2 and colour 255. The folder and the file name are joined as they stand,
// so the folder must already end with a separator.
void SheetLayoutPart::ReadRowLevelFonts()
{
    const QString file = G().UserSettingsFolder + QStringLiteral("TRV.INI");
    for (int level = 0; level < startup::LevelCount; ++level) {
        const QString value =
            startup::ReadIniValue(QStringLiteral("Police"), QStringLiteral("Police") + QString::number(level), file);
        // A level without a stored value keeps the font it already has in the options.
        if (value.isEmpty())
            continue;
        const QStringList f = value.split(QLatin1Char(';'));
        // A field past the end reads as empty text, so a short value gives 0 and false for what is
        // missing.
        auto field = [&](int i) { return f.value(i).trimmed(); };
        auto on = [&](int i) { return field(i).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; };
        estimatefile::LevelFont& font = session_.Options.LevelFonts[size_t(level)];
        font.FontName = field(0);
        font.FontSize = qint16(field(1).toInt());
        font.FontBold = on(2);
        font.FontItalic = on(3);
        font.FontUnderline = on(4);
        font.Alignment = qint16(field(5).toInt());
        font.ForeColor = field(6).toInt();
    }
}

// Attribute names match in either case. An unknown name or a level outside 0 to LevelCount - 1
// answers an invalid QVariant.
QVariant SheetLayoutPart::GetWhatFont(const QString& attribute, int level) const
{
    if (level < 0 || level >= startup::LevelCount)
        return {};
    const estimatefile::LevelFont& font = session_.Options.LevelFonts[size_t(level)];
    const QString a = attribute.toUpper();
    if (a == QLatin1String("FONTNAMEX"))
        return font.FontName;
    if (a == QLatin1String("FONTSIZEX"))
        return font.FontSize;
    if (a == QLatin1String("FONTBOLDX"))
        return font.FontBold;
    if (a == QLatin1String("FONTITALICX"))
        return font.FontItalic;
    if (a == QLatin1String("FONTUNDERLINEX"))
        return font.FontUnderline;
    if (a == QLatin1String("ALIGNMENTX"))
        return font.Alignment;
    if (a == QLatin1String("FORECOLORX"))
        return font.ForeColor;
    return {};
}

// Takes the same names and levels as GetWhatFont and ignores others without a message. The change
// goes to the session's options; TRV.INI is not written here.
void SheetLayoutPart::WriteWhatFont(const QString& attribute, int level, const QVariant& value)
{
    if (level < 0 || level >= startup::LevelCount)
        return;
    estimatefile::LevelFont& font = session_.Options.LevelFonts[size_t(level)];
    const QString a = attribute.toUpper();
    if (a == QLatin1String("FONTNAMEX"))
        font.FontName = value.toString();
    else if (a == QLatin1String("FONTSIZEX"))
        font.FontSize = qint16(value.toInt());
    else if (a == QLatin1String("FONTBOLDX"))
        font.FontBold = value.toBool();
    else if (a == QLatin1String("FONTITALICX"))
        font.FontItalic = value.toBool();
    else if (a == QLatin1String("FONTUNDERLINEX"))
        font.FontUnderline = value.toBool();
    else if (a == QLatin1String("ALIGNMENTX"))
        font.Alignment = qint16(value.toInt());
    else if (a == QLatin1String("FORECOLORX"))
        font.ForeColor = value.toInt();
}

} // namespace estimatewindow
