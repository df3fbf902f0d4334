/*
 * Loads a whole edition from the built-in resources as a map and keeps the reading place in the
 * application's settings, so it outlasts the reader object.
 */
#include "gui/biblereader.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace
{
const QString placeKey = QStringLiteral("bible/readingPlace");
}

BibleReader::BibleReader(QObject *parent) : QObject(parent) {}

QVariantMap BibleReader::edition(const QString &language) const
{
  // The code becomes part of the resource path, so other values stop here with an empty map, as an
  // unreadable file does later.
  if (language != QLatin1String("cs") && language != QLatin1String("en") && language != QLatin1String("de"))
    return {};
  QFile file(QStringLiteral(":/biblia/") + language + QStringLiteral(".json"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  if (!document.isObject())
    return {};
  return document.object().toVariantMap();
}

QPoint BibleReader::savedPlace() const
{
  // x holds the book and y the chapter, as remember() stores them; with nothing stored, book 1,
  // chapter 0.
  return QSettings().value(placeKey, QPoint(1, 0)).toPoint();
}

void BibleReader::remember(int book, int chapter) const
{
  QSettings().setValue(placeKey, QPoint(book, chapter));
}

QString BibleReader::assetBase() const
{
  return QStringLiteral("qrc:/biblia/");
}
