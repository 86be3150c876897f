// Request files (.REQ): a title line, the target text, the request text and
// the target task key, each line ended by CR LF; line breaks inside a text are
// kept as the characters 255 (CR) and 254 (LF).
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

#include <functional>

namespace requests {

struct RequestFileContent {
    QString target;
    QString request;
    QString taskKey;
};

// The request file chosen in the save (or open) dialog, starting on the
// estimate's last request file; empty when cancelled or invalid.
QString ChooseRequestFile(const QString& lastFile, bool save);
// False after its warning when the file cannot be replaced or read.
bool WriteRequest(const QString& path, const RequestFileContent& content);
bool ReadRequest(const QString& path, RequestFileContent& content);

// True when the estimate still has the task `key` and, for a target chosen in
// the position picker, its tree path still ends with the target text up to
// its first "[" (the task's label).
bool TargetStillExists(const dao::Database& estimate, const QString& key, const QString& target,
                       const std::function<QString(int)>& taskPath);

} // namespace requests
