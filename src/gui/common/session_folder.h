// Folders one run of the desktop wallet keeps for itself (the service's
// session, the voice notes, the node's unpacked runtime and its download).
// Each holds "owner.lock", locked shared by the run, and by any child tied to
// it, for as long as they live: a folder whose lock can be taken alone was
// left by a run that was killed, and the next start removes it. A folder is
// made and locked as "<name>.new" and only then renamed to its name.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

namespace vorn_session
{
class Folder
{
public:
  // A new owner-only folder from a template ending in "XXXXXX" ("name-XXXXXX").
  explicit Folder(const QString &templatePath);
  // Removed with what it holds, then its lock let go.
  ~Folder();
  Folder(const Folder &) = delete;
  Folder &operator=(const Folder &) = delete;

  bool isValid() const { return lock >= 0; }
  QString path() const { return folderPath; }
  QString filePath(const QString &name) const { return QDir(folderPath).filePath(name); }
  // For a child that holds the lock too (vorn_child::tie).
  QByteArray lockPath() const { return lockFile; }

private:
  QString folderPath;
  QByteArray lockFile;
  int lock = -1;
};

// What a folder without a lock is: in a folder only this program writes
// (the wallet folder) a dead run's once it is a minute old; elsewhere not
// this program's, and it stays.
enum class Lockless
{
  Dead,
  Kept
};

// Removes the folders of the user's own in `parent`, named like `pattern` (a
// wildcard), that no living run holds: those of runs that were killed. One
// left while it was made ("<name>.new") goes once it is a minute old.
void removeDead(const QDir &parent, const QString &pattern, Lockless lockless = Lockless::Kept);
}  // namespace vorn_session
