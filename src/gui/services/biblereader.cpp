#include "gui/services/biblereader.h"

#include <QFile>
#include <QHash>
#include <QSettings>
#include <QVariantList>

#include <rapidjson/document.h>

namespace
{
const QString placeKey = QStringLiteral("bible/readingPlace");

// The edition is read on every language switch: a DOM parse straight into
// variants costs a third of parsing into Qt's JSON first and converting.
QVariant variant(const rapidjson::Value &value, QHash<QByteArray, QString> &keys)
{
  switch (value.GetType())
  {
  case rapidjson::kObjectType:
  {
    QVariantMap map;
    for (const auto &member : value.GetObject())
    {
      // A handful of member names repeat thousands of times: one string each.
      const QByteArray name = QByteArray::fromRawData(member.name.GetString(), member.name.GetStringLength());
      auto key = keys.constFind(name);
      if (key == keys.cend())
        key = keys.insert(QByteArray(name), QString::fromUtf8(name));
      map.insert(*key, variant(member.value, keys));
    }
    return map;
  }
  case rapidjson::kArrayType:
  {
    QVariantList list;
    list.reserve(value.Size());
    for (const auto &element : value.GetArray())
      list.append(variant(element, keys));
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
  QHash<QByteArray, QString> keys;
  return variant(document, keys).toMap();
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
