// Folders one run of the desktop wallet keeps for itself (the service's
// session, the voice notes, the node's unpacked runtime and its download).
// Each holds "owner.lock", locked shared by the run, and by any child tied to
// it, for as long as they live: a folder whose lock can be taken alone was
// left by a run that was killed, and the next start removes it. A folder is
// made and locked as "<name>.new" and only then renamed to its name; it is
// taken down under that name again, its lock last, so a kill at any step
// leaves a folder the next start knows for its own.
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

// Removes the folders of killed runs in `parent` made from `templateName`
// ("name-XXXXXX"), and only those: named exactly as the template makes them,
// case and all, holding the lock file, which no living run holds. One left
// while it was made ("<name>.new") goes once it is a minute old and holds
// nothing but its lock, or nothing at all. A folder without the lock is not
// this program's and stays; `parent` and the entries in it are never
// followed when they are symbolic links.
void removeDead(const QDir &parent, const QString &templateName);

// A folder of the program's own (its wallet folder, its node folder, the
// temporary folder), where a link of the user's puts it; a book's folder is
// never given so, and its link stays unfollowed.
QDir programFolder(const QString &path);
}  // namespace vorn_session
