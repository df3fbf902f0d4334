#include "gui/biblereader.h"

#include <QFile>
#include <QSettings>
#include <QVariantList>

#include <rapidjson/document.h>

namespace
{
const QString placeKey = QStringLiteral("bible/readingPlace");

// The edition is read on every language switch: a DOM parse straight into
// variants costs a third of parsing into Qt's JSON first and converting.
QVariant variant(const rapidjson::Value &value)
{
  switch (value.GetType())
  {
  case rapidjson::kObjectType:
  {
    QVariantMap map;
    for (const auto &member : value.GetObject())
      map.insert(QString::fromUtf8(member.name.GetString(), member.name.GetStringLength()), variant(member.value));
    return map;
  }
  case rapidjson::kArrayType:
  {
    QVariantList list;
    list.reserve(value.Size());
    for (const auto &element : value.GetArray())
      list.append(variant(element));
    return list;
  }
  case rapidjson::kStringType:
    return QString::fromUtf8(value.GetString(), value.GetStringLength());
  case rapidjson::kNumberType:
    if (value.IsInt64())
      return QVariant::fromValue<qlonglong>(value.GetInt64());
    return value.GetDouble();
  case rapidjson::kTrueType:
    return true;
  case rapidjson::kFalseType:
    return false;
  default:
    return {};
  }
}
}

BibleReader::BibleReader(QObject *parent) : QObject(parent) {}

QVariantMap BibleReader::edition(const QString &language) const
{
  if (language != QLatin1String("cs") && language != QLatin1String("en") && language != QLatin1String("de"))
    return {};
  QFile file(QStringLiteral(":/biblia/") + language + QStringLiteral(".json"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  // Parsed in place: the strings are copied once, into the variants.
  QByteArray bytes = file.readAll();
  rapidjson::Document document;
  document.ParseInsitu(bytes.data());
  if (document.HasParseError() || !document.IsObject())
    return {};
  return variant(document).toMap();
}

QPoint BibleReader::savedPlace() const
{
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
