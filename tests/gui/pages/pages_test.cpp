// The window and the wallet pages under Qt Quick Test, offscreen, with the
// context objects of the program replaced by stubs (stubs/*.qml).
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
  Q_OBJECT

public slots:
  void applicationAvailable() { QGuiApplication::setApplicationVersion(QStringLiteral("1.0.20")); }

  void qmlEngineAvailable(QQmlEngine *engine)
  {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    const struct
    {
      const char *name;
      const char *file;
    } stubs[] = {{"nativeWallet", "NativeWalletStub.qml"}, {"walletBooks", "WalletBooksStub.qml"},
                 {"wallet", "WalletStub.qml"},             {"mobile", "MobileStub.qml"},
                 {"walletAds", "WalletAdsStub.qml"},       {"preferences", "PreferencesStub.qml"},
                 {"bibleReader", "BibleReaderStub.qml"},   {"vornNodeHost", "VornNodeHostStub.qml"},
                 {"desktopStartup", "DesktopStartupStub.qml"}, {"mining", "MiningStub.qml"}};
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
  }

private:
  // The history's dates as Python's zoneinfo writes them in Europe/Prague.
  static QVariantMap pythonDates()
  {
    QProcess python;
    python.start(QStringLiteral(VORN_PYTHON),
                 {QStringLiteral(VORN_PAGES_TEST_DIR "/history_dates.py"), QStringLiteral("1"),
                  QStringLiteral("1700000000"), QStringLiteral("1711846799"), QStringLiteral("1711846800"),
                  QStringLiteral("1720000000")});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
      qFatal("history_dates.py failed: %s", python.readAllStandardError().constData());
    return QJsonDocument::fromJson(python.readAllStandardOutput()).toVariant().toMap();
  }
};

QUICK_TEST_MAIN_WITH_SETUP(gui_pages, Setup)

#include "pages_test.moc"
