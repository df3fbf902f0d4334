/*
 * Draws a wallet address as a QR picture and reads one back from a picture or a picked file.
 * addressShape guards both directions: encode tests before drawing, decode tests what it has read.
 * decodeFile bounds the file, then leaves the pixels to decode. No state is kept between calls.
 */
#include "gui/services/addressqr.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <qrcodegen/qrcodegen.hpp>

#include <exception>

#include "gui/common/picked_file.h"

namespace
{
constexpr int moduleSize = 8;
constexpr int quietZone = 4 * moduleSize;
constexpr int sideLimit = 4096;
constexpr qint64 fileLimit = 20971520;
}

namespace vorn_qr
{
// Accepts 95 or 106 characters. The anchors cover the whole text, so even a trailing line break
// fails. No checksum is tested.
bool addressShape(const QString &text)
{
  static const QRegularExpression base58(
    QStringLiteral("\\A[1-9A-HJ-NP-Za-km-z]{95}(?:[1-9A-HJ-NP-Za-km-z]{11})?\\z"));
  return base58.match(text).hasMatch();
}

QImage encode(const QString &address)
{
  if (!addressShape(address))
    return {};
  try
  {
    const qrcodegen::QrCode code =
      qrcodegen::QrCode::encodeText(address.toUtf8().constData(), qrcodegen::QrCode::Ecc::MEDIUM);
    const int n = code.getSize();
    // A code of 41 modules gives 328 + 64 = 392 pixels a side.
    const int side = n * moduleSize + 2 * quietZone;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (code.getModule(x, y))
          for (int dy = 0; dy < moduleSize; ++dy)
          {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(quietZone + y * moduleSize + dy));
            for (int dx = 0; dx < moduleSize; ++dx)
              line[quietZone + x * moduleSize + dx] = 0xFF000000u;
          }
    return image;
  }
  catch (const std::exception &)
  {
    return {};
  }
}

QString decode(const QImage &image)
{
  if (image.isNull() || image.width() > sideLimit || image.height() > sideLimit)
    return {};
  try
  {
    // The view only points into grey, which must outlive it. Rows are padded to 4 bytes, hence
    // bytesPerLine: a width of 101 takes 104.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()), 1);
    ZXing::DecodeHints options;
    options.setFormats(ZXing::BarcodeFormat::QRCode);
    // Two, not one, so that a second code is noticed at all.
    options.setMaxNumberOfSymbols(2);
    const ZXing::Results results = ZXing::ReadBarcodes(view, options);
    // Two codes in one picture: no way to tell which one was meant.
    if (results.size() != 1 || !results.front().isValid())
      return {};
    QString text = QString::fromStdString(results.front().text()).trimmed();
    if (text.startsWith(QLatin1String("vorn:"), Qt::CaseInsensitive))
      text.remove(0, 5);
    return addressShape(text) ? text : QString();
  }
  catch (const std::exception &)
  {
    return {};
  }
}

QString decodeFile(const QUrl &file)
{
  const QString path = vorn_picked_file::path(file);
  if (path.isEmpty())
    return {};
  const QFileInfo info(path);
  if (!info.isFile() || info.size() <= 0 || info.size() > fileLimit)
    return {};
  QImageReader reader(info.absoluteFilePath());
  // Formats that cannot tell their size in advance are refused too.
  const QSize announced = reader.size();
  if (!announced.isValid() || announced.width() > sideLimit || announced.height() > sideLimit)
    return {};
  // A failed read gives a null image, which decode turns into an empty text.
  return decode(reader.read());
}
}
