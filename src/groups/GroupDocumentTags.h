// The tags of a group's Word document filled at insertion: "{RQV-n}" the
// quantity of row n, "{CET-B4}" a cell of the calculation sheet, and their
// forms in words "{RQW-n}" and "{CEW-B4}" (an optional language suffix FF,
// FB, FS, EN, DE or IT at the end).
#pragma once

#include "transfer/Globals.h"

#include <QString>

namespace groups {

// The document's text with every tag replaced: a tag whose argument names
// nothing becomes text 605 with the tag, a words tag whose value is no
// number text 604 with the value.
QString FillGroupTags(const QString& text, const transfer::GroupTagValues& values);

// FillGroupWordDocumentTags: the tags of the document at `path` filled in
// place, a tag split over several runs of a paragraph included; an old .doc
// is converted first (left as stored, with a message, when it cannot be).
// `step` shows the search, the filling and the saving.
void FillGroupWordDocumentTags(const QString& path, const transfer::GroupTagValues& values,
                               const transfer::GroupStepShown& step);

// Sets the transfer hooks through which the group expansion reaches the
// calculation workbooks and documents of groups.
void InstallGroupInsertionHooks();

} // namespace groups
