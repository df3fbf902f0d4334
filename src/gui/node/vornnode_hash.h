// SHA-256 of node archives and programs, streamed.
#pragma once

#include <QString>

struct evp_md_ctx_st;

namespace vorn_node
{
// An incremental SHA-256 (the processor's SHA instructions where it has them).
class Sha256
{
public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256 &) = delete;
  Sha256 &operator=(const Sha256 &) = delete;
  void add(const char *data, qint64 size);
  // Lower-case hex, or empty when any step failed.
  QString hex();

private:
  evp_md_ctx_st *context;
  bool ok = false;
};

// SHA-256 of the whole file, streamed, in lower-case hex; empty when unreadable.
QString fileHash(const QString &path);
}  // namespace vorn_node
