/*
 * Paints the view pictures and the check mark with QPainter and hands them out as icons by key.
 * IconList looks the upper-cased key up in its cache; on a miss it takes the drawing function from
 * IconPainters and has DrawIcon run it once per pixmap size. The drawing functions share the
 * colours and the page and tree helpers, and each sets the pens and brushes it needs or relies on
 * those a helper left. Since pixmaps are made on first use, the first call must come after the GUI
 * application object exists.
 */
#include "toolbars/IconList.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace toolbars {

namespace {

const QColor IconInk(0x1C, 0x3D, 0x5E);   // outlines, as the program's emblem
const QColor IconSpark(0xF0, 0x8C, 0x1E); // accents
const QColor IconPaper(0xFF, 0xFF, 0xFF);
const QColor IconCheckGreen(0x2E, 0x8B, 0x3C);

using IconPainter = void (*)(QPainter&);

// Every picture is drawn on a 16 x 16 grid and scaled to the pixmap.
void DrawIconPage(QPainter& p)
{
    // Half coordinates centre a pen of width 1 on a grid cell: the left edge at 2.5 inks exactly
    // cells 2 to 3, so outlines stay sharp at 16 pixels. The ink pen stays set on return, and
    // callers draw their rules with it.
    p.setPen(QPen(IconInk, 1));
    p.setBrush(IconPaper);
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
}

// `right` is the right edge of the two child bars, whose width is right - 6.5: 9.5 gives bars of 3
// and leaves room for a sheet at 10.5, while 14.5 gives bars of 8.
void DrawIconTreeNodes(QPainter& p, qreal right)
{
    p.setPen(QPen(IconInk, 1));
    p.drawLine(QPointF(3.5, 4), QPointF(3.5, 12.5));
    p.drawLine(QPointF(3.5, 8.5), QPointF(6, 8.5));
    p.drawLine(QPointF(3.5, 12.5), QPointF(6, 12.5));
    p.setBrush(IconSpark);
    p.drawRect(QRectF(1.5, 1.5, 4, 3));
    p.setBrush(IconInk);
    p.drawRect(QRectF(6.5, 7.5, right - 6.5, 2));
    p.drawRect(QRectF(6.5, 11.5, right - 6.5, 2));
}

// Tasks: the task tree beside its sheet.
void DrawTaskViewIcon(QPainter& p)
{
    DrawIconTreeNodes(p, 9.5);
    p.setPen(QPen(IconInk, 1));
    p.setBrush(IconPaper);
    p.drawRect(QRectF(10.5, 1.5, 4, 13));
    p.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 5.5));
    p.drawLine(QPointF(10.5, 9.5), QPointF(14.5, 9.5));
}

// Tree: the task tree alone.
void DrawTreeViewIcon(QPainter& p)
{
    DrawIconTreeNodes(p, 14.5);
}

// Bordereau: a priced list with its total underlined.
void DrawBordereauViewIcon(QPainter& p)
{
    DrawIconPage(p);
    // Drawn with the ink pen that DrawIconPage left set.
    for (const qreal y : {4.5, 7.0, 9.5})
        p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
    p.setPen(QPen(IconSpark, 2));
    p.drawLine(QPointF(7.5, 12.5), QPointF(11.5, 12.5));
}

// Minute: a sheet of quantities and a pencil.
void DrawMinuteViewIcon(QPainter& p)
{
    DrawIconPage(p);
    p.drawLine(QPointF(2.5, 5.5), QPointF(13.5, 5.5));
    p.drawLine(QPointF(6.5, 1.5), QPointF(6.5, 14.5));
    QPainterPath pencil;
    pencil.moveTo(14.5, 6.5);
    pencil.lineTo(15.5, 7.5);
    pencil.lineTo(9.5, 13.5);
    pencil.lineTo(8, 14);
    pencil.lineTo(8.5, 12.5);
    pencil.closeSubpath();
    // The pencil comes last, so that its fill covers the rules of the sheet beneath it.
    p.setPen(QPen(IconInk, 1));
    p.setBrush(IconSpark);
    p.drawPath(pencil);
}

// Nomenclature: a list of articles with their bullets.
void DrawNomenclatureViewIcon(QPainter& p)
{
    DrawIconPage(p);
    for (const qreal y : {4.5, 8.0, 11.5}) {
        // Without a pen the bullet fills exactly 2 x 2 units; the rule beside it then needs the
        // pen set again on each pass.
        p.setPen(Qt::NoPen);
        p.setBrush(IconSpark);
        p.drawRect(QRectF(4, y - 1, 2, 2));
        p.setPen(QPen(IconInk, 1));
        p.drawLine(QPointF(7.5, y), QPointF(11.5, y));
    }
}

// Environment: a workbook with its sheet tabs.
void DrawEnvironmentViewIcon(QPainter& p)
{
    p.setPen(QPen(IconInk, 1));
    p.setBrush(IconPaper);
    p.drawRect(QRectF(1.5, 1.5, 13, 10));
    for (const qreal x : {5.5, 9.5})
        p.drawLine(QPointF(x, 1.5), QPointF(x, 11.5));
    for (const qreal y : {4.5, 8.0})
        p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    // The tabs hang from y = 11.5, the bottom edge of the workbook (1.5 + 10); the accent colour
    // sets the first one apart.
    p.setBrush(IconSpark);
    p.drawRect(QRectF(2.5, 11.5, 4, 3));
    p.setBrush(IconPaper);
    p.drawRect(QRectF(7.5, 11.5, 4, 3));
}

// The window list's mark of the active estimate.
void DrawCheckIcon(QPainter& p)
{
    p.setPen(QPen(IconCheckGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
}

// The keys are upper-cased here because IconList searches with an upper-cased key: "Check" is
// stored as "CHECK" and would otherwise never be found.
const QHash<QString, IconPainter>& IconPainters()
{
    static const QHash<QString, IconPainter> painters{
        {QString::fromLatin1(TaskViewImage).toUpper(), &DrawTaskViewIcon},
        {QString::fromLatin1(TreeViewImage).toUpper(), &DrawTreeViewIcon},
        {QString::fromLatin1(BordereauViewImage).toUpper(), &DrawBordereauViewIcon},
        {QString::fromLatin1(MinuteViewImage).toUpper(), &DrawMinuteViewIcon},
        {QString::fromLatin1(NomenclatureViewImage).toUpper(), &DrawNomenclatureViewIcon},
        {QString::fromLatin1(EnvironmentViewImage).toUpper(), &DrawEnvironmentViewIcon},
        {QString::fromLatin1(CheckImage).toUpper(), &DrawCheckIcon},
    };
    return painters;
}

QIcon DrawIcon(IconPainter draw)
{
    QIcon icon;
    for (const int side : {16, 24, 32, 48}) {
        QPixmap pixmap(side, side);
        // A new QPixmap has undefined contents, so it is cleared before anything is painted.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The factor maps the 16-unit grid to the pixmap: 1.5 for a side of 24, 3 for 48.
        p.scale(side / 16.0, side / 16.0);
        draw(p);
        // Painting must end before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon IconList(const QString& key)
{
    // Drawn once: the windows share the same icon, so a comparison by key holds.
    static QHash<QString, QIcon> drawn;
    const QString upper = key.toUpper();
    if (const auto found = drawn.constFind(upper); found != drawn.constEnd())
        return *found;
    // An unknown key yields a null function pointer; the empty icon returned for it is not cached.
    const IconPainter draw = IconPainters().value(upper);
    if (!draw)
        return QIcon();
    return *drawn.insert(upper, DrawIcon(draw));
}

} // namespace toolbars
