#include "gui/app/preferences.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlApplicationEngine>

namespace
{
const QString languageKey = QStringLiteral("interface/language");

bool offered(const QString &code)
{
  return code == QLatin1String("cs") || code == QLatin1String("en") || code == QLatin1String("de");
}
}

Preferences::Preferences(QQmlApplicationEngine &engine) : engine(engine)
{
  QString system = QLocale::system().name();
  if (system.size() > 2)
    system.truncate(2);
  QString stored = settings.value(languageKey, system).toString();
  // Any other stored text (a wrong case, a region) starts in the source language.
  if (!offered(stored))
    stored = QStringLiteral("cs");
  setLanguage(stored);
}

void Preferences::setLanguage(const QString &language)
{
  if (language == current || !offered(language))
    return;
  QCoreApplication::removeTranslator(&translator);
  QCoreApplication::removeTranslator(&qtTexts);
  QCoreApplication::removeTranslator(&dialogTexts);
  // The engine installs Qt's catalogue of the locale it first loads in, and
  // keeps it: Qt's texts switch with these of ours alone.
  for (QTranslator *engines : engine.findChildren<QTranslator *>())
    QCoreApplication::removeTranslator(engines);
  // Czech too: the source texts' counts take their plural forms from its catalogue.
  if (translator.load(QStringLiteral(":/i18n/vorn_") + language + QStringLiteral(".qm")))
    QCoreApplication::installTranslator(&translator);
  // Qt's texts are English in the source.
  if (language != QLatin1String("en"))
  {
    if (qtTexts.load(QStringLiteral("qt_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(&qtTexts);
    if (dialogTexts.load(QStringLiteral(":/i18n/qtdialogs_") + language + QStringLiteral(".qm")))
      QCoreApplication::installTranslator(&dialogTexts);
  }
  current = language;
  settings.setValue(languageKey, language);
  QLocale::setDefault(QLocale(language));
  engine.setUiLanguage(language);
  engine.retranslate();
  emit languageChanged();
}

void Preferences::setScreenshots(bool enabled)
{
  if (enabled == screenshotsAllowed)
    return;
  screenshotsAllowed = enabled;
  emit screenshotsChanged();
}
