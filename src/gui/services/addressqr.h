// Wallet addresses as QR pictures and back. Only the address alphabet and
// length are tested here; any other text gives an empty result.
#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

namespace vorn_qr
{
bool addressShape(const QString &text);
QImage encode(const QString &address);
QString decode(const QImage &image);
// A local picture, bounded on its header before the pixels are read.
QString decodeFile(const QUrl &file);
}
