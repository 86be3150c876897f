// Minute lines through the buffer database: a block of lines copied under a
// pseudo key, renumbered from 1 under a header line 0 that holds its size and
// totals, and pasted into any task of any estimate. A paste only reads the
// buffer, so a block can be pasted again and again.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>

namespace minute {

// The block of the minute Edit menu's copy, cut and paste.
inline const QString CopyBufferKey = QStringLiteral("Z-COPY-BUFFER-ZZ");

// Replaces the block `blockKey` of `buffer` with lines first..last (either
// order) of `taskIndex` in `estimate`, numbered from 1, and its header line 0:
// "RECALC!" in Unit when `minuteInError`, the line count in PricePerUnit and
// the sums of the totals. `stripFlags` blanks FreeField of the stored lines.
// Returns the lines stored.
int CopyLinesToBuffer(const dao::Database& estimate, const dao::Database& buffer, const QString& taskIndex, int first,
                      int last, const QString& blockKey, bool stripFlags, bool minuteInError);

// The number of lines of the block `blockKey` (0 when there is none).
int BufferBlockSize(const dao::Database& buffer, const QString& blockKey);

// Inserts the lines of the block `blockKey` before line `line` of `taskIndex`,
// under that key; the fields named in `zeroed` arrive at 0. The minute's last
// line never passes 9999: only the lines that fit are inserted. Returns them.
// A pasted line driven by a calculation workbook marks the task's workbooks
// for calculation.
int PasteBufferLines(const dao::Database& buffer, const dao::Database& estimate, const QString& blockKey,
                     const QString& taskIndex, int line, const QStringList& zeroed = {});

} // namespace minute
