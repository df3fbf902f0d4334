// Checks of a node archive before it is unpacked and of the tree it unpacked
// to, so that the node only ever runs from plain files the release shipped.
#pragma once

#include <QByteArray>
#include <QString>

namespace vorn_node
{
// Judges tar's plain ("-tf") and verbose ("-tvf") listings: only regular files
// and directories, all under one top-level folder, no absolute or parent
// paths. On true, root holds that folder's name.
bool safeArchiveListing(const QByteArray &names, const QByteArray &verbose, QString &root);

// Walks an unpacked runtime directory: no symbolic links, nothing whose
// canonical path leaves the directory, at most 8192 entries and 512 MiB.
bool runtimeTreeAllowed(const QString &runtimeDirectory);
}  // namespace vorn_node
