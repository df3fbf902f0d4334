#include "gui/app/preferences.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlApplicationEngine>

#include "gui/wallet/save_failure.h"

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
  QString start = QSettings().value(languageKey, system).toString();
  // Any other stored text (a wrong case, a region) starts in the source language.
  if (!offered(start))
    start = QStringLiteral("cs");
  // The start's language is the next one's too, stored or not.
  stored = start;
  setLanguage(start);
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
  // Written now, so that a choice the settings folder does not take is told
  // while it is made, not found at the next start; by an object of its own,
  // whose status is this write's alone.
  QSettings settings;
  settings.setValue(languageKey, language);
  settings.sync();
  if (settings.status() == QSettings::NoError)
    stored = language;
  if (language == stored)
    notKept.clear();
  else
  {
    const vorn_save::Cause cause = vorn_save::ofFolder(QFileInfo(settings.fileName()).absolutePath());
    if (cause == vorn_save::Cause::noSpace)
      notKept = QT_TR_NOOP("Volbu jazyka se nepodařilo uložit: ve složce nastavení není dost volného místa. Platí jen "
                           "do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.");
    else if (cause == vorn_save::Cause::noPermission)
      notKept = QT_TR_NOOP("Volbu jazyka se nepodařilo uložit: do složky nastavení nelze zapisovat (chybí oprávnění). "
                           "Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.");
    else
      notKept = QT_TR_NOOP("Volbu jazyka se nepodařilo uložit. Platí jen do ukončení programu; příště se peněženka "
                           "spustí v dříve uloženém jazyce.");
  }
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
