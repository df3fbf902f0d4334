// A line that an object shows its pages, kept as it was made: the Czech source
// text with its %N markers, the values that fill them, and a part after it that
// reads the same in every language (a service's error code). It is translated
// only when read, so it is shown in the language in force whenever it was made,
// and a page tells one line from another by its source, which no language
// changes.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class StatusLine
{
public:
  StatusLine() = default;
  // A source marked for translation (QT_TR_NOOP, QT_TRANSLATE_NOOP) in the context the line is shown in.
  StatusLine(const char *source, QStringList values = {}, QString suffix = {});
  // A text that the pages wrote, kept as its own source.
  static StatusLine written(const QString &text);

  // The same line with " (RPC code)" after it.
  StatusLine withCode(int code) const;
  bool isEmpty() const { return source.isEmpty(); }
  bool is(const char *other) const { return source == QString::fromUtf8(other); }
  void clear() { *this = StatusLine(); }
  // The source translated in the context, its markers filled in one pass, then the suffix.
  QString shown(const char *context) const;
  // What the pages read: {"source", "values", "suffix"}.
  QVariantMap toMap() const;

  bool operator==(const StatusLine &other) const
  {
    return source == other.source && values == other.values && suffix == other.suffix;
  }
  bool operator!=(const StatusLine &other) const { return !(*this == other); }

private:
  QString source;
  QStringList values;
  QString suffix;
};
