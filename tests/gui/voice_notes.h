// Voice notes as a recorder writes them, and near misses: the first Ogg page
// of an Opus stream, and the box tree of an MP4 with one AAC track.
#pragma once

#include <QByteArray>
#include <QList>

namespace voice_notes
{
inline QByteArray be32(quint32 v)
{
  const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  return QByteArray(b, 4);
}

// One Ogg page: header type, the segment table and the body.
inline QByteArray oggPage(uchar headerType, const QByteArray &lacing, const QByteArray &body)
{
  QByteArray page("OggS", 4);
  page += char(0);
  page += char(headerType);
  page += QByteArray(8, '\0');                    // granule position
  page += QByteArray("\x01\x02\x03\x04", 4);      // stream serial
  page += QByteArray(4, '\0');                    // page sequence
  page += QByteArray(4, '\0');                    // checksum
  page += char(lacing.size());
  return page + lacing + body;
}

// The 19-byte identification header of mapping family 0.
inline QByteArray opusHead(uchar version = 1, uchar channels = 1)
{
  QByteArray head("OpusHead", 8);
  head += char(version);
  head += char(channels);
  head += QByteArray("\x38\x01", 2);              // pre-skip
  head += QByteArray("\x80\xbb\x00\x00", 4);      // 48000 Hz
  head += QByteArray(2, '\0');                    // gain
  head += char(0);                                // mapping family
  return head;
}

// An Opus note: the identification page, then pages of the given filler.
inline QByteArray opusNote(char fill = 'o', const QByteArray &head = opusHead())
{
  return oggPage(0x02, QByteArray(1, char(head.size())), head) +
         oggPage(0x00, QByteArray(1, char(120)), QByteArray(120, fill)) + QByteArray(300, fill);
}

inline QByteArray box(const char *type, const QByteArray &body) { return be32(quint32(8 + body.size())) + QByteArray(type, 4) + body; }

// An AAC track of the handler and sample entry given; object type 0x40 is MPEG-4 audio.
inline QByteArray track(const char *handler = "soun", const char *entry = "mp4a", uchar objectType = 0x40)
{
  const QByteArray decoderConfig = QByteArray(1, '\x04') + char(13) + char(objectType) + QByteArray(12, '\0');
  const QByteArray es = QByteArray(1, '\x03') + char(3 + decoderConfig.size()) + QByteArray(3, '\0') + decoderConfig;
  const QByteArray esds = box("esds", QByteArray(4, '\0') + es);
  const QByteArray sampleEntry = box(entry, QByteArray(28, '\0') + esds);
  const QByteArray stsd = box("stsd", QByteArray(4, '\0') + be32(1) + sampleEntry);
  const QByteArray hdlr = box("hdlr", QByteArray(8, '\0') + QByteArray(handler, 4) + QByteArray(13, '\0'));
  const QByteArray mdia = box("mdia", box("mdhd", QByteArray(24, '\0')) + hdlr +
                                          box("minf", box("smhd", QByteArray(8, '\0')) + box("stbl", stsd)));
  return box("trak", box("tkhd", QByteArray(84, '\0')) + mdia);
}

inline QByteArray mp4Note(const QList<QByteArray> &tracks = {track()}, char fill = 'm')
{
  QByteArray moov = box("mvhd", QByteArray(100, '\0'));
  for (const QByteArray &t : tracks)
    moov += t;
  return box("ftyp", QByteArray("M4A \0\0\0\0M4A isom", 16)) + box("moov", moov) + box("mdat", QByteArray(200, fill));
}
}  // namespace voice_notes
