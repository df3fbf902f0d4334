// The book carried by the desktop wallet: one edition per interface language
// from the resources, and the place where the reader stopped.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QVariantMap>

class BibleReader : public QObject
{
  Q_OBJECT

public:
  explicit BibleReader(QObject *parent = nullptr);

  // Read and parsed on every call: the page asks once per language switch.
  Q_INVOKABLE QVariantMap edition(const QString &language) const;
  // x is the section, y the chapter; the first numbered book until one is stored.
  Q_INVOKABLE QPoint savedPlace() const;
  Q_INVOKABLE void remember(int book, int chapter) const;
  Q_INVOKABLE QString assetBase() const;
};
