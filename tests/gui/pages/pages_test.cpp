// The window and the wallet pages under Qt Quick Test, offscreen, with the
// context objects of the program replaced by stubs (stubs/*.qml).
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTranslator>
#include <QtQuickTest>

#include "test_process.h"

// Lets a table take a context object away, as when the program tears it down first.
class TestContext : public QObject
{
  Q_OBJECT

public:
  explicit TestContext(QQmlEngine *engine) : QObject(engine), engine(engine) {}

  Q_INVOKABLE void set(const QString &name, const QVariant &value)
  {
    engine->rootContext()->setContextProperty(name, value);
  }
  Q_INVOKABLE QVariant get(const QString &name) const { return engine->rootContext()->contextProperty(name); }

private:
  QQmlEngine *engine;
};

// Puts a built catalogue in force as the language switch does (Czech's holds
// the plural forms of its counts) with the engine's interface language, for
// the tables of texts that the host sets in Czech and of the amounts, whose
// form follows the language.
class TestCatalogue : public QObject
{
  Q_OBJECT

public:
  explicit TestCatalogue(QQmlEngine *engine) : QObject(engine), engine(engine) {}

  Q_INVOKABLE bool use(const QString &language)
  {
    QCoreApplication::removeTranslator(&translator);
    const bool loaded =
        translator.load(QStringLiteral(VORN_CATALOGUE_DIR "/vorn_") + language + QStringLiteral(".qm")) &&
        QCoreApplication::installTranslator(&translator);
    engine->setUiLanguage(language);
    engine->retranslate();
    return loaded;
  }

private:
  QQmlEngine *engine;
  QTranslator translator;
};

class Setup : public QObject
{
  Q_OBJECT

public slots:
  void applicationAvailable() { QGuiApplication::setApplicationVersion(QStringLiteral("1.0.20")); }

  void qmlEngineAvailable(QQmlEngine *engine)
  {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Czech, whatever the machine's locale, until a table puts another catalogue in force.
    auto *catalogue = new TestCatalogue(engine);
    if (!catalogue->use(QStringLiteral("cs")))
      qFatal("the Czech catalogue is not built");
    const struct
    {
      const char *name;
      const char *file;
    } stubs[] = {{"nativeWallet", "NativeWalletStub.qml"}, {"walletBooks", "WalletBooksStub.qml"},
                 {"wallet", "WalletStub.qml"},             {"mobile", "MobileStub.qml"},
                 {"walletAds", "WalletAdsStub.qml"},       {"preferences", "PreferencesStub.qml"},
                 {"bibleReader", "BibleReaderStub.qml"},   {"vornNodeHost", "VornNodeHostStub.qml"},
                 {"walletUpdates", "WalletUpdatesStub.qml"}, {"desktopStartup", "DesktopStartupStub.qml"},
                 {"mining", "MiningStub.qml"},             {"confessional", "ConfessionalStub.qml"}};
    for (const auto &stub : stubs)
    {
      QQmlComponent component(engine, QUrl::fromLocalFile(QStringLiteral(VORN_PAGES_TEST_DIR "/stubs/") +
                                                          QString::fromLatin1(stub.file)));
      QObject *object = component.create();
      if (!object)
        qFatal("stub %s: %s", stub.file, qPrintable(component.errorString()));
      object->setParent(engine);
      engine->rootContext()->setContextProperty(QString::fromLatin1(stub.name), object);
    }
    engine->rootContext()->setContextProperty(QStringLiteral("pythonDates"), pythonDates());
    engine->rootContext()->setContextProperty(QStringLiteral("cairoSymbols"), python("altar_symbols.py", {}));
    engine->rootContext()->setContextProperty(QStringLiteral("testContext"), new TestContext(engine));
    engine->rootContext()->setContextProperty(QStringLiteral("testCatalogue"), catalogue);
  }

private:
  // The history's dates as Python's zoneinfo writes them in Europe/Prague.
  static QVariantMap pythonDates()
  {
    return python("history_dates.py", {QStringLiteral("1"), QStringLiteral("1700000000"), QStringLiteral("1711846799"),
                                       QStringLiteral("1711846800"), QStringLiteral("1720000000")});
  }

  // A script of the test folder, its JSON answer as a map.
  static QVariantMap python(const char *script, const QStringList &arguments)
  {
    TestProcess python;
    python.start(QStringLiteral(VORN_PYTHON),
                 QStringList{QStringLiteral(VORN_PAGES_TEST_DIR "/") + QLatin1String(script)} + arguments);
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
      qFatal("%s failed: %s", script, python.readAllStandardError().constData());
    return QJsonDocument::fromJson(python.readAllStandardOutput()).toVariant().toMap();
  }
};

QUICK_TEST_MAIN_WITH_SETUP(gui_pages, Setup)

#include "pages_test.moc"
