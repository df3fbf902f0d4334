// Payment attachments beside their anchors:
// - the attached-id scan over 10,000 history entries beside a bare listing of
//   "voice-inbox" and "voice-sent" (the files it has to look at);
// - encoding, sealing and Base64 of a 512000-byte note in an envelope beside
//   crypto_box_seal and sodium_bin2base64 of the same note bytes.
#include <sodium.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVariantList>

#include "gui/wallet/history_row.h"
#include "gui/wallet/paymentvoice.h"

namespace
{
// Builds a history of 10,000 rows and the two attachment folders on disk. One row in ten gets an
// empty file named after its id, 1000 files in total, so the scan has to tell rows with an
// attachment from those without.
struct Folder
{
  QTemporaryDir dir;
  QVariantList history;
  Folder()
  {
    QDir root(dir.path());
    root.mkpath(QStringLiteral("voice-inbox"));
    root.mkpath(QStringLiteral("voice-sent"));
    for (int i = 0; i < 10000; ++i)
    {
      // The number in hex, padded with zeros to the 64 digits of a transfer id: 255 becomes 62
      // zeros and "ff".
      const QString id = QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'));
      const bool incoming = i % 2 == 0;
      HistoryRow row;
      row.id = id;
      row.incoming = incoming;
      row.height = i;
      history.append(QVariant::fromValue(row));
      if (i % 10 == 0)
        QFile(root.filePath((incoming ? QStringLiteral("voice-inbox/") : QStringLiteral("voice-sent/")) + id +
                            QStringLiteral(".json")))
          .open(QIODevice::WriteOnly);
    }
  }
};

// Built on the first call, which both benchmarks make before their loops, so creating the files is
// not timed and both look at the same folder.
Folder &folder()
{
  static Folder f;
  return f;
}

void BM_AttachedIds(benchmark::State &state)
{
  Folder &f = folder();
  const QDir root(f.dir.path());
  for (auto _ : state)
    benchmark::DoNotOptimize(vorn_voicefiles::attachedIds(f.history, {}, root));
}
BENCHMARK(BM_AttachedIds)->Unit(benchmark::kMicrosecond);

void BM_AttachedIdsAnchor_Listing(benchmark::State &state)
{
  Folder &f = folder();
  const QDir root(f.dir.path());
  for (auto _ : state)
  {
    // Hidden and System widen the listing beyond ordinary files, and only the "." and ".." entries
    // are left out.
    benchmark::DoNotOptimize(QDir(root.filePath(QStringLiteral("voice-inbox"))).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    benchmark::DoNotOptimize(QDir(root.filePath(QStringLiteral("voice-sent"))).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
  }
}
BENCHMARK(BM_AttachedIdsAnchor_Listing)->Unit(benchmark::kMicrosecond);

// One recording of exactly 512000 bytes, the request that carries it and a key pair to seal it
// for. The recording is an ID3 tag, filler and MP3 frames, so it has the structure of a real file
// and not just its size.
struct Note
{
  QByteArray mp3;
  QJsonObject request;
  unsigned char pk[crypto_box_PUBLICKEYBYTES];
  unsigned char sk[crypto_box_SECRETKEYBYTES];
  Note()
  {
    // The header bytes FF FB 14 00 declare 32 kbit/s at 48 kHz, which makes a frame 144 * 32000 /
    // 48000 = 96 bytes long. The array has that length, so the next header starts where a reader
    // expects it.
    QByteArray frame(96, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x14);
    QByteArray frames;
    for (int i = 0; i < 1250; ++i)
      frames += frame;
    // The explicit length 6 keeps the two zero bytes, at which a plain C string would end.
    QByteArray tag("ID3\x03\0\0", 6);
    // What remains for the tag's content: 512000 - 120000 for the frames - 10 for the tag header =
    // 391990 bytes.
    const int size = 512000 - frames.size() - 10;
    // ID3 stores the size as four groups of 7 bits, the top bit of each byte being zero. 391990
    // becomes 0, 23, 118, 54.
    for (int shift : {21, 14, 7, 0})
      tag += char((size >> shift) & 0x7F);
    mp3 = tag + QByteArray(size, '\x11') + frames;
    request = QJsonObject{{QStringLiteral("text"), QStringLiteral("Díky za oběd")},
                          {QStringLiteral("format"), QStringLiteral("mp3")},
                          {QStringLiteral("data"), QString::fromLatin1(mp3.toBase64())}};
    crypto_box_keypair(pk, sk);
  }
};

// Created on first use, which falls within the benchmark run and so after main has called
// sodium_init, as the key pair requires.
Note &note()
{
  static Note n;
  return n;
}

void BM_SealNote(benchmark::State &state)
{
  Note &n = note();
  for (auto _ : state)
  {
    // encode starts from the request's Base64 text, so reading that text back is part of the time,
    // while the anchor starts from the raw bytes.
    const vorn_attachment::Encoded encoded = vorn_attachment::encode(n.request);
    benchmark::DoNotOptimize(vorn_attachment::seal(encoded.data, n.pk));
  }
}
BENCHMARK(BM_SealNote)->Unit(benchmark::kMillisecond);

void BM_SealNoteAnchor_SealAndBase64(benchmark::State &state)
{
  Note &n = note();
  // A sealed box is longer than its message by crypto_box_SEALBYTES. The length used for the text
  // below includes the terminating zero. Both buffers are allocated once, outside the timing.
  std::vector<unsigned char> box(size_t(n.mp3.size()) + crypto_box_SEALBYTES);
  std::vector<char> text(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL));
  for (auto _ : state)
  {
    crypto_box_seal(box.data(), reinterpret_cast<const unsigned char *>(n.mp3.constData()), size_t(n.mp3.size()), n.pk);
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_SealNoteAnchor_SealAndBase64)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  // Only a negative result is a failure; 1 means the library was already initialized.
  if (sodium_init() < 0)
    return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
