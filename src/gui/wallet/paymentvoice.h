// Voice notes and payment attachments: the media rule every voice note
// passes, the attachment envelope, and the small helpers the attachment
// flows of the wallet controller share. No multimedia, no network here.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QVariantList>

namespace vorn_voice
{
// Voice data of the named format ("ogg", "m4a", "mp3"; case-sensitive) that
// may be attached, stored or played.
bool validMedia(const QByteArray &data, const QString &format);
// Voice data that is what a voice note is, and so may play without a click:
// valid media, and an Ogg stream whose first packet is an Opus identification
// header or an MP4 whose only track is AAC audio. Played on request, anything
// valid plays.
bool autoPlayable(const QByteArray &data, const QString &format);
// Frame scan of an MP3 of at most 30 s and 512000 bytes; on success the
// duration in milliseconds, rounded up, when durationMs is given.
bool mp3Duration(const QByteArray &data, qint64 *durationMs);
}  // namespace vorn_voice

namespace vorn_attachment
{
extern const QString EnvelopeFormat;

struct Encoded
{
  QString format;
  QByteArray data;
  bool valid = false;
};

struct Decoded
{
  QString text;
  QString format;
  QByteArray audio;
  bool valid = false;
};

bool validText(const QString &text);
Encoded encode(const QJsonObject &request);
Decoded decode(const QByteArray &plaintext, const QString &format);

// Standard Base64 with padding, exactly as it would be written again; null
// (not merely empty) when the text is in any other form.
QByteArray strictBase64(const QByteArray &text, bool *ok);
// Compact JSON with sorted keys, as the envelope is written.
QByteArray compact(const QJsonObject &object);

// Bytes a sealed record of this format may hold, sealing overhead included.
bool sealedSizeFits(const QString &format, qsizetype size);
// Base64 of the payload in an anonymous sealed box to the X25519 public key
// (32 bytes); empty on an error.
QByteArray seal(const QByteArray &payload, const unsigned char *publicKey);
}  // namespace vorn_attachment

namespace vorn_voicefiles
{
QString proofMessage(const QString &recipient, const QString &txid, const QString &digest, const QString &format);
QString registerText(const QString &address, const QString &keyHex);
// Attachment records: no links, nothing over 1 MiB; any problem reads as {}.
QJsonObject readVoiceJson(const QString &path);
// Atomic replace, owner-only; the old file stays on any failure.
bool writeVoiceJson(const QString &path, const QJsonObject &object);
// Ids of the history entries whose note can be opened: incoming ones the
// service lists or whose inbox copy exists, outgoing ones with a sent copy.
QSet<QString> attachedIds(const QVariantList &history, const QSet<QString> &remote, const QDir &walletDirectory);
}  // namespace vorn_voicefiles
