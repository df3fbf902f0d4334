// The files the pickers give: a chosen file comes back as a file: URL (Qt's
// own open dialog, the wallet's save dialog); an absolute path without a
// scheme is a local file too. Every picker reads them here.
#pragma once

#include <QString>
#include <QUrl>

namespace vorn_picked_file
{
// The local path of a picked file; empty for anything else (another scheme,
// a relative path). A typed name with "#" or "?" comes back cut at that sign
// and is refused rather than taken under another name.
QString path(const QUrl &picked);

// The file a name typed into a save dialog stands for in the folder it shows,
// every character as typed: a name starting with "/" is a path of its own.
// The suffix is added when the file's own name has none, whatever dots the
// folders hold. Empty when the text names no file ("", ".", "..", "dir/").
QString typed(const QString &folder, const QString &name, const QString &suffix);
// Whether the typed name's own part is nothing but spaces, its suffix aside
// ("   ", "dir/  ", "  .vornkeys"): a file no one finds by its name.
bool blank(const QString &name, const QString &suffix);

// Where a save dialog proposes a file of this name: the user's documents
// folder, or the home folder where that folder is missing (a new machine
// has none made).
QUrl proposed(const QString &name);
}  // namespace vorn_picked_file
