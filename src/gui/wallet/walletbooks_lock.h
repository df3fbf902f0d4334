// "books.lock", the lock every running wallet of the installation takes
// before it replaces the book index.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

class QLockFile;

class BooksLock
{
public:
  // Tries once, without waiting.
  explicit BooksLock(const QString &path);
  ~BooksLock();
  BooksLock(const BooksLock &) = delete;
  BooksLock &operator=(const BooksLock &) = delete;

  bool held() const { return descriptor >= 0 || fallback != nullptr; }

  // The text QLockFile writes into a lock file for this process; empty when
  // it could not be learnt.
  static QByteArray lockFileText();

private:
  QByteArray name;
  int descriptor = -1;
  std::unique_ptr<QLockFile> fallback;
};
