/*
 * A drag carries no pointer, only the process id, the kind of control and the slot, written to a
 * byte stream under a private mime type. The reader checks these before giving a source, and the
 * window itself is looked up at the drop, so one closed meanwhile gives null.
 */
#include "startup/WindowDrag.h"

#include "startup/Globals.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace startup {

namespace {

QString MimeType()
{
    return QString::fromLatin1(WindowDragMimeType);
}

} // namespace

QMimeData* MakeWindowDragData(const WindowDragSource& source)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // ReadWindowDragData extracts the same types in the same order: a 64-bit process id, then two
    // 32-bit integers. Change both together.
    out << QCoreApplication::applicationPid() << static_cast<qint32>(source.kind) << static_cast<qint32>(source.slot);
    auto* data = new QMimeData;
    data->setData(MimeType(), bytes);
    return data;
}

std::optional<WindowDragSource> ReadWindowDragData(const QMimeData* data)
{
    if (data == nullptr || !data->hasFormat(MimeType()))
        return std::nullopt;
    QDataStream in(data->data(MimeType()));
    qint64 pid = 0;
    qint32 kind = 0;
    qint32 slot = -1;
    in >> pid >> kind >> slot;
    // The kind test relies on the enumerators being contiguous from ArticleSheet to GroupTree.
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid() || slot < 0 ||
        kind < static_cast<qint32>(DragSourceKind::ArticleSheet) ||
        kind > static_cast<qint32>(DragSourceKind::GroupTree))
        return std::nullopt;
    return WindowDragSource{static_cast<DragSourceKind>(kind), slot};
}

DragSourceWindow* DragSourceWindowOf(const WindowDragSource& source)
{
    const auto& windows = source.kind == DragSourceKind::ArticleSheet ? G().ArticleWindows : G().GroupWindows;
    const auto slot = std::size_t(source.slot);
    // Both group kinds share GroupWindows; the upper bound of the slot is checked only here.
    return slot < windows.size() ? dynamic_cast<DragSourceWindow*>(windows[slot].data()) : nullptr;
}

} // namespace startup
