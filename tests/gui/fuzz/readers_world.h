// The desktop wallet's readers that take bytes without a connection or a
// controller behind them, as the readers_fuzz target and its seed tool use
// them. Byte 0 of an input picks the reader.
#pragma once

#include <QByteArray>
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
  count
};

inline const char *const voiceFormats[] = {"ogg", "m4a", "mp3"};

// The manifests' clock.
constexpr qint64 now = 1800000000;
}  // namespace gui_fuzz
