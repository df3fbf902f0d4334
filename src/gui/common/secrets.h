// Secrets of the controller: wiping Qt strings in place, and JSON request
// text that carries a password without leaving unwiped copies behind.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace vorn_secret
{
// Overwrites the characters with zeros (every implicit sharer sees them) and clears.
void wipe(QString &text);
void wipe(QByteArray &bytes);
// White space trimmed and inner runs made one space, in one buffer of its own
// (Qt's simplified() releases a working copy unwiped).
QString simplified(const QString &text);

// Compact JSON text of one object, members given in key order. The buffer
// grows by copying into a larger one and wiping the old.
class JsonWriter
{
public:
  JsonWriter();
  ~JsonWriter();
  JsonWriter(const JsonWriter &) = delete;
  JsonWriter &operator=(const JsonWriter &) = delete;

  void begin();
  void member(const QString &key, const QJsonValue &value);
  void secretMember(const QString &key, const QString &secret);
  void end();
  // The whole object, members in key order.
  void object(const QJsonObject &object);
  // The text written; the writer is empty afterwards.
  QByteArray take();

private:
  void key(const QString &key);
  void append(const char *data, qsizetype size);
  void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }

  QByteArray text;
  qsizetype used = 0;
  bool first = true;
};

// {"id":"book","jsonrpc":"2.0","method":...,"params":...}, sized once.
QByteArray requestBody(const QString &method, const QByteArray &paramsText);

// Takes a secret out of a JSON-RPC reply's text before it is parsed: the text
// member of "result" named member, decoded into a string of its own. Every
// such member's characters in the text are overwritten with spaces in place
// (every sharer of the bytes sees it), so that no parsed copy holds them.
// Empty when the reply has no single such text member.
QString takeResultText(QByteArray &reply, const char *member);
}  // namespace vorn_secret
