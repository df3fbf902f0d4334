// Classic proof of work for the embedded miner: stratum work records for
// Scrypt and SHA-256d, their share targets and the two hashes.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

namespace vorn_classic
{
// The numbers are added to the pool's base port.
enum Algorithm : int
{
  Sha256d = 0,
  Scrypt = 1,
  RandomX = 2,
};

struct Work
{
  QByteArray header;  // 80 bytes, nonce (bytes 76..79) zero
  QByteArray target;  // 32 bytes, most significant first
  QString jobId;
  QString extranonce2;  // lower-case hex
  QString ntime;        // as the pool sent it
};

// The nonces one classic worker tries: first, first + step, ... up to
// 2^32 - 1 and no further. The counter is wider than the nonce so that the
// end is seen instead of wrapping round to values already tried.
class NonceRange
{
public:
  NonceRange(quint64 first = 0, int step = 1) : next(first), step(quint64(step > 0 ? step : 1)) {}
  bool exhausted() const { return next > 0xffffffffULL; }
  quint32 take()
  {
    const quint32 nonce = quint32(next);
    next += step;
    return nonce;
  }

private:
  quint64 next;
  quint64 step;
};

// Even length, only hex digits, and `length` characters unless it is negative.
bool hexField(const QString &text, int length);

// Header template and target from a "mining.notify" params array; false (and
// `work` untouched) when anything is unacceptable.
bool makeWork(const QJsonArray &params, const QByteArray &extranonce1, const QByteArray &extranonce2,
              const QByteArray &target, Work &work);

// 32-byte big-endian share target for a pool difficulty; empty when there is none.
QByteArray shareTarget(double difficulty, int algorithm);

// The hash as a little-endian number against the big-endian target.
bool meetsTarget(const unsigned char *hash, const unsigned char *target);

void sha256d(const unsigned char *data, size_t size, unsigned char *out);
// Scrypt N=1024, r=1, p=1 of the 80-byte header (password and salt); false when
// the library cannot allocate its memory.
bool scrypt(const unsigned char *header, unsigned char *out);
}  // namespace vorn_classic
