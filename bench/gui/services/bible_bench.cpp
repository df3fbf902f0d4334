// Opening the Bible chapter (the page created with the built-in edition of
// 76 books, 281 chapters and 1421 rows) beside parsing the same file with
// QJsonDocument; each case takes turns with that parse and reports "ratio".
#include <QFile>
#include <QGuiApplication>
#include <QJSValue>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

#include "gui/services/biblereader.h"
#include "gui/app/preferences.h"
#include "paired.h"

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

// Parsing the same file with QJsonDocument: the anchor of the cases below.
void parseWithQt()
{
  QFile file(editionFile);
  file.open(QIODevice::ReadOnly);
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  if (!document.isObject())
    qFatal("the anchor read no edition");
  benchmark::DoNotOptimize(document);
}

// Timed in turns with the anchor, so that "ratio" holds under a changing
// load; `ours` tells whether it saw the edition.
template <class Ours> void besideQt(benchmark::State &state, Ours ours, const char *failure)
{
  bool seen = true;
  vorn_bench::paired(state, 1, [&] { seen = ours() && seen; }, parseWithQt);
  if (!seen)
    state.SkipWithError(failure);
}

void BiblePageCreate(benchmark::State &state)
{
  if (!page->component.isReady())
  {
    state.SkipWithError(qPrintable(page->component.errorString()));
    return;
  }
  besideQt(
      state,
      [] {
        const std::unique_ptr<QObject> created(page->component.create());
        return created && created->property("hasBooks").toBool();
      },
      "no edition on the page");
}
BENCHMARK(BiblePageCreate)->UseManualTime()->Unit(benchmark::kMillisecond);

// The share of the page that is the edition alone: read and handed to the engine.
void EditionIntoEngine(benchmark::State &state)
{
  besideQt(
      state,
      [] {
        const QJSValue edition = page->engine.toScriptValue(page->reader.edition(QStringLiteral("cs")));
        return edition.hasProperty(QStringLiteral("sections"));
      },
      "no edition");
}
BENCHMARK(EditionIntoEngine)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reader alone: the file read and parsed into the map.
void EditionRead(benchmark::State &state)
{
  besideQt(
      state, [] { return page->reader.edition(QStringLiteral("cs")).contains(QStringLiteral("sections")); },
      "no edition");
}
BENCHMARK(EditionRead)->UseManualTime()->Unit(benchmark::kMillisecond);

void JsonDocumentAnchor(benchmark::State &state)
{
  for (auto _ : state)
    parseWithQt();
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
