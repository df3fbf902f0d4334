// The files the pickers give: Qt's own file dialog hands back a chosen file
// as a file: URL, and a name typed into its save dialog as an absolute path
// without a scheme. Both are local files; every picker reads them here.
#pragma once

#include <QString>
#include <QUrl>

namespace vorn_picked_file
{
// The local path of a picked file; empty for anything else (another scheme,
// a relative path). A typed name with "#" or "?" comes back cut at that sign
// and is refused rather than taken under another name.
QString path(const QUrl &picked);

// Where a save dialog proposes a file of this name: the user's documents
// folder, or the home folder where that folder is missing (a new machine
// has none made).
QUrl proposed(const QString &name);
}  // namespace vorn_picked_file
