// The desktop wallet's readers that take bytes without a connection or a
// controller behind them, as the readers_fuzz target and its seed tool use
// them. Byte 0 of an input picks the reader.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace gui_fuzz
{
enum class reader : unsigned char
{
  manifest_payload,  // signed here with the build's test release key
  manifest_envelope, // as downloaded, signature and all
  attachment,        // the payment attachment envelope, opened
  voice_media,       // byte 1: the format (see voiceFormats)
  peer_json,         // a JSON object the peer writes again in compact form
  voice_records,     // an attachment records file
  books_index,       // "books.json" of a folder holding bookId's keys
  bridge_request,    // what a local client sends the node bridge
  peer_request,      // what a stranger sends the community peer's server
  peer_round,        // {"round", "start", "target"}: a peer's round for a node header
  peer_answer,       // a whole HTTP answer of a peer to the client's tip request
  count
};

inline const char *const voiceFormats[] = {"ogg", "m4a", "mp3"};

// The book whose keys the books folder holds, beside the original wallet's.
inline const char *const bookId = "book-fuzz01";

// The manifests' clock.
constexpr qint64 now = 1800000000;
// A books folder: the original wallet's keys and those of bookId.
inline void makeBooksFolder(const QString &root)
{
  const QDir dir(root);
  dir.mkpath(QStringLiteral("books/") + QLatin1String(bookId));
  for (const QString &keys : {dir.filePath(QStringLiteral("vorn.keys")),
                              dir.filePath(QStringLiteral("books/%1/vorn.keys").arg(QLatin1String(bookId)))})
  {
    QFile file(keys);
    file.open(QIODevice::WriteOnly);
  }
}
}  // namespace gui_fuzz
