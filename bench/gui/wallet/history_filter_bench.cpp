// One keystroke in the history search: the wallet page's filteredHistory over
// 10,000 rows of the real controller, beside a C++ loop doing the same filter
// and locale lower-cased search on the same rows.
#include <QGuiApplication>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "gui/wallet/history_row.h"
#include "gui/wallet/nativewallet.h"
#include "paired.h"
#include "smoke.h"
#include "transfers_reply.h"

namespace
{
constexpr int rows = 10000;
// Typed one character per keystroke; it matches about a tenth of the rows.
const QString query = QStringLiteral("nájem 7");

// A "get_transfers" result with a note on each transfer.
QJsonObject transfers()
{
  return vorn_bench::transfersReply(rows, [](int i, QJsonObject &e) {
    e.insert(QStringLiteral("timestamp"), 1700000000 + i);
    e.insert(QStringLiteral("note"), QStringLiteral("NÁJEM %1").arg(i));
  });
}

// The page hands back the controller's own list while nothing filters, else a script array.
int shownRows(const QObject *page)
{
  const QVariant shown = page->property("filteredHistory");
  if (shown.metaType() == QMetaType::fromType<QJSValue>())
    return shown.value<QJSValue>().property(QStringLiteral("length")).toInt();
  return static_cast<int>(shown.toList().size());
}

struct Page
{
  QTemporaryDir dir;
  QQmlEngine engine;
  NativeWallet wallet{dir.path()};
  QObject *host = nullptr;
  QObject *page = nullptr;
  QObject *search = nullptr;
  QVariantList history;

  Page()
  {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    for (const auto &[name, file] : {std::pair{"walletBooks", "WalletBooksStub.qml"}, {"wallet", "WalletStub.qml"},
                                     {"mobile", "MobileStub.qml"}, {"walletAds", "WalletAdsStub.qml"},
                                     {"preferences", "PreferencesStub.qml"}})
    {
      QQmlComponent stub(&engine, QUrl::fromLocalFile(QStringLiteral(VORN_PAGES_STUBS "/") + QLatin1String(file)));
      QObject *object = stub.create();
      if (!object)
        qFatal("%s: %s", file, qPrintable(stub.errorString()));
      object->setParent(&engine);
      engine.rootContext()->setContextProperty(QLatin1String(name), object);
    }
    history = NativeWallet::transferHistory(transfers(), QJsonArray(), rows + 1000, QJsonObject());
    wallet.setProperty("history", history);
    engine.rootContext()->setContextProperty(QStringLiteral("nativeWallet"), &wallet);
    // The history chapter as the window shows it: the page in a plain item.
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport VornWallet\nItem { width: 1180; height: 780\n"
                      "  property alias sheet: nativePage\n"
                      "  NativePage { id: nativePage; width: parent.width; page: 3 } }",
                      QUrl());
    host = component.create();
    if (!host)
      qFatal("page: %s", qPrintable(component.errorString()));
    page = host->property("sheet").value<QObject *>();
    search = page->findChild<QObject *>(QStringLiteral("historySearch"));
    if (!search || shownRows(page) != history.size())
      qFatal("the page did not load the history: %d of %d rows", search ? shownRows(page) : -1, int(history.size()));
  }
  ~Page() { delete host; }
};

// The page's rule in C++: the row's fields joined by single spaces and
// lower-cased once per history change, then per keystroke the search.
struct Index
{
  QVariantList rows;
  QStringList haystacks;
  explicit Index(const QVariantList &history) : rows(history)
  {
    const QLocale locale;
    for (const QVariant &value : history)
    {
      const HistoryRow &row = *HistoryRow::of(value);
      QStringList parts{row.id, row.amount, row.sourceAddress, row.accountAddress, row.variableSymbol, row.note};
      for (const QVariant &destination : row.destinations)
        parts << destination.value<HistoryDestination>().address;
      haystacks << locale.toLower(parts.join(QLatin1Char(' ')));
    }
  }
};

struct Shared : Page
{
  Index index{history};
};

Shared &shared()
{
  static Shared one;
  return one;
}

qsizetype cppFilter(const Index &index, const QString &searchText)
{
  const QString search = QLocale().toLower(searchText.trimmed());
  QVariantList kept;
  for (qsizetype i = 0; i < index.rows.size(); ++i)
    if (index.haystacks.at(i).contains(search))
      kept.append(index.rows.at(i));
  return kept.size();
}

// The query typed so far, one more character each call; after the whole query it starts again.
QString nextKeystroke(int &typed)
{
  typed = typed % query.size() + 1;
  return query.left(typed);
}

// Times the page's answer to each keystroke beside cppFilter's; both must keep the same rows.
template <typename Page> qsizetype pairedKeystrokes(benchmark::State &state, const Index &index, Page page)
{
  int typed = 0, anchorTyped = 0;
  qsizetype shown = 0, anchorShown = 0;
  vorn_bench::paired(
      state, 1, [&] { shown = page(nextKeystroke(typed)); },
      [&] { anchorShown = cppFilter(index, nextKeystroke(anchorTyped)); });
  if (shown != anchorShown)
    state.SkipWithError("the page and the loop kept different rows");
  return shown;
}

void BM_historyKeystroke(benchmark::State &state)
{
  Shared &page = shared();
  const qsizetype shown = pairedKeystrokes(state, page.index, [&](const QString &typed) {
    page.search->setProperty("text", typed);
    return static_cast<qsizetype>(shownRows(page.page));
  });
  state.counters["rows_kept"] = static_cast<double>(shown);
}
BENCHMARK(BM_historyKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(vorn_bench::min_time(1));

// The page's filter function alone on its kept index, without the field and the row view.
void BM_historyFilterOnly(benchmark::State &state)
{
  Shared &page = shared();
  const QVariant pageIndex = page.page->property("historyIndex");
  pairedKeystrokes(state, page.index, [&](const QString &typed) {
    QVariant kept;
    QMetaObject::invokeMethod(page.page, "filterHistory", Q_RETURN_ARG(QVariant, kept), Q_ARG(QVariant, pageIndex),
                              Q_ARG(QVariant, 0), Q_ARG(QVariant, typed));
    return static_cast<qsizetype>(kept.value<QJSValue>().property(QStringLiteral("length")).toInt());
  });
}
BENCHMARK(BM_historyFilterOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(vorn_bench::min_time(1));
}  // namespace

int main(int argc, char **argv)
{
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
