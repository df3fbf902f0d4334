// Opening the Bible chapter (the page created with the built-in edition of
// 76 books, 281 chapters and 1421 rows) beside parsing the same file with
// QJsonDocument.
#include <QFile>
#include <QGuiApplication>
#include <QJSValue>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "gui/biblereader.h"
#include "gui/preferences.h"

namespace
{
const QString editionFile = QStringLiteral(":/biblia/cs.json");

struct Page
{
  QQmlApplicationEngine engine;
  Preferences preferences{engine};
  BibleReader reader;
  QQmlComponent component{&engine};
  Page()
  {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.rootContext()->setContextProperty(QStringLiteral("preferences"), &preferences);
    engine.rootContext()->setContextProperty(QStringLiteral("bibleReader"), &reader);
    preferences.setLanguage(QStringLiteral("cs"));
    component.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/VornWallet/BiblePage.qml")));
  }
};

Page *page = nullptr;

void BiblePageCreate(benchmark::State &state)
{
  if (!page->component.isReady())
  {
    state.SkipWithError(qPrintable(page->component.errorString()));
    return;
  }
  for (auto _ : state)
  {
    QObject *created = page->component.create();
    if (!created || !created->property("hasBooks").toBool())
      state.SkipWithError("no edition on the page");
    delete created;
  }
}
BENCHMARK(BiblePageCreate)->Unit(benchmark::kMillisecond);

// The share of the page that is the edition alone: read and handed to the engine.
void EditionIntoEngine(benchmark::State &state)
{
  for (auto _ : state)
  {
    const QJSValue edition = page->engine.toScriptValue(page->reader.edition(QStringLiteral("cs")));
    if (!edition.hasProperty(QStringLiteral("sections")))
      state.SkipWithError("no edition");
    benchmark::DoNotOptimize(edition);
  }
}
BENCHMARK(EditionIntoEngine)->Unit(benchmark::kMillisecond);

void JsonDocumentAnchor(benchmark::State &state)
{
  for (auto _ : state)
  {
    QFile file(editionFile);
    file.open(QIODevice::ReadOnly);
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
      state.SkipWithError("no edition");
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(JsonDocumentAnchor)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
  // The reading place and the language go to a throwaway settings folder.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Page shared;
  page = &shared;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
