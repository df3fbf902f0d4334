// Reading an address from a 4096x4096 picture beside the bare reading library
// on the same file (image reader, greyscale, ReadBarcodes), and the book's
// edition beside RapidJSON parsing the same resource.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

// Has to stand above the ZXing include, because its headers look at the macro while they are being
// read.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "gui/services/addressqr.h"
#include "gui/services/biblereader.h"
#include "smoke.h"

namespace
{
// The alphabet has 58 characters; doubled to 116 and cut to 94, with the leading C it makes an
// address of 95.
const QString address = QStringLiteral("C") + QString(QStringLiteral("123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz")).repeated(2).left(94);

// Draws the code and saves it as a file when constructed. The file lies in the temporary folder,
// so it exists only as long as this object.
struct Picture
{
  QTemporaryDir dir;
  QString path;
  Picture()
  {
    // 4096 a side, the code 3136 of it at 480 from the edges; a quarter in a smoke run.
    const int side = vorn_bench::real_or_smoke(4096, 1024);
    QImage canvas(side, side, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; the white also forms the quiet margin around the code.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Fractions of the side, so the layout scales: a side of 1024 gives a margin of 120 and a code
    // of 784, and 120 + 784 + 120 is 1024 again.
    const int margin = side * 15 / 128, code = side * 49 / 64;
    painter.drawImage(QRect(margin, margin, code, code), vorn_qr::encode(address));
    // The painter must finish before the canvas is saved.
    painter.end();
    path = dir.filePath(QStringLiteral("address.png"));
    canvas.save(path);
  }
};

Picture &picture()
{
  static Picture shared;
  return shared;
}

void QrDecodeFile(benchmark::State &state)
{
  const QUrl url = QUrl::fromLocalFile(picture().path);
  for (auto _ : state)
  {
    const QString read = vorn_qr::decodeFile(url);
    if (read != address)
      state.SkipWithError("not read");
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(QrDecodeFile)->Unit(benchmark::kMillisecond)->MinTime(vorn_bench::min_time(2));

void QrBareLibrary(benchmark::State &state)
{
  ZXing::DecodeHints options;
  options.setFormats(ZXing::BarcodeFormat::QRCode);
  // Allows a second symbol to be reported, so the check for exactly one result below can fail on
  // it.
  options.setMaxNumberOfSymbols(2);
  for (auto _ : state)
  {
    const QImage grey = QImageReader(picture().path).read().convertToFormat(QImage::Format_Grayscale8);
    // The view only borrows the pixels, so grey must outlive the ReadBarcodes call. The row length
    // is passed because QImage pads rows to four bytes: a width of 1022 takes 1024.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()), 1);
    const ZXing::Results results = ZXing::ReadBarcodes(view, options);
    if (results.size() != 1)
      state.SkipWithError("not read");
    benchmark::DoNotOptimize(results);
  }
}
BENCHMARK(QrBareLibrary)->Unit(benchmark::kMillisecond)->MinTime(vorn_bench::min_time(2));

void BibleEdition(benchmark::State &state)
{
  BibleReader reader;
  for (auto _ : state)
  {
    const QVariantMap edition = reader.edition(QStringLiteral("cs"));
    if (edition.isEmpty())
      state.SkipWithError("no edition");
    benchmark::DoNotOptimize(edition);
  }
}
BENCHMARK(BibleEdition)->Unit(benchmark::kMillisecond);

void BibleRapidJson(benchmark::State &state)
{
  for (auto _ : state)
  {
    // Opened and read anew in each iteration, so the figure covers reading as well as parsing.
    QFile file(QStringLiteral(":/biblia/cs.json"));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    rapidjson::Document document;
    document.Parse(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (!document.IsObject())
      state.SkipWithError("no edition");
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BibleRapidJson)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Drawn before any timing. QrBareLibrary asks for the picture inside its loop, and run alone it
  // would otherwise pay for the drawing in its first iteration.
  picture();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
