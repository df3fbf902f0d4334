// The confessional chat: the client of the maker's public chat service.
#pragma once

#include <functional>

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include "gui/common/status_line.h"

class Confessional : public QObject
{
  Q_OBJECT
  Q_PROPERTY(QVariantList rooms MEMBER rooms NOTIFY changed)
  Q_PROPERTY(QVariantList messages MEMBER messages NOTIFY changed)
  Q_PROPERTY(QString nickname MEMBER nickname NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  // The error as made, {"source", "values", "suffix"}: the page shows it in the language in force.
  Q_PROPERTY(QVariantMap errorLine READ errorLineMap NOTIFY changed)
  Q_PROPERTY(bool joined READ joined NOTIFY changed)
  Q_PROPERTY(bool busy MEMBER busy NOTIFY changed)
  Q_PROPERTY(int online MEMBER online NOTIFY changed)

public:
  explicit Confessional(QObject *parent = nullptr);

  Q_INVOKABLE void setVisible(bool visible);
  Q_INVOKABLE void join(const QString &room);
  Q_INVOKABLE void leave();
  Q_INVOKABLE void send(const QString &text);
  Q_INVOKABLE void report(qlonglong id);
  // text (the page's translated "%1 · Online %2") with the nickname and the
  // count put in at once, so a nickname holding "%2" stays as written.
  Q_INVOKABLE QString roomLine(const QString &text, const QString &nick, int count) const;

  bool joined() const { return !room.isEmpty(); }
  QString errorText() const { return error.shown("Confessional"); }
  QVariantMap errorLineMap() const { return error.toMap(); }
  // The line shown for a service error code.
  static StatusLine errorFor(const QString &code);

signals:
  void changed();
  void sent();

private:
  void poll();
  void post(QJsonObject body, std::function<void(const QJsonObject &)> continuation);
  void resetRoom();

  QNetworkAccessManager network;
  QTimer timer;
  QVariantList rooms;
  QVariantList messages;
  QString token;
  QString room;
  QString nickname;
  StatusLine error;
  qint64 lastMessageId = 0;
  qint64 generation = 0;
  bool busy = false;
  bool visible = false;
  bool polling = false;
  int online = 0;
};
