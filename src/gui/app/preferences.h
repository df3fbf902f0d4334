// The interface language of the desktop wallet (Czech in the source, with the
// plural forms of its counts in a catalogue of their own, English and German
// from the built-in catalogues) and the screenshot permission. Qt's own
// dialogs and buttons speak it too: Qt's catalogues from the system, and the
// few texts of its file dialog they lack from a built-in one.
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QTranslator>
#include <QVariantMap>

#include "gui/common/status_line.h"

class QQmlApplicationEngine;

class Preferences : public QObject
{
  Q_OBJECT
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
  Q_PROPERTY(bool screenshots READ screenshots WRITE setScreenshots NOTIFY screenshotsChanged)
  // While the language in force could not be stored: that line, {"source",
  // "values", "suffix"}; empty otherwise.
  Q_PROPERTY(QVariantMap languageLine READ languageLineMap NOTIFY languageChanged)

public:
  explicit Preferences(QQmlApplicationEngine &engine);

  QString language() const { return current; }
  bool screenshots() const { return screenshotsAllowed; }
  QVariantMap languageLineMap() const { return notKept.toMap(); }
  void setLanguage(const QString &language);
  void setScreenshots(bool enabled);

signals:
  void languageChanged();
  void screenshotsChanged();

private:
  QQmlApplicationEngine &engine;
  QTranslator translator;
  QTranslator qtTexts;
  QTranslator dialogTexts;
  QString current;
  // The language the settings hold, which the next start takes.
  QString stored;
  StatusLine notKept;
  bool screenshotsAllowed = false;
};
