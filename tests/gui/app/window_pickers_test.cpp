// The window's file dialogs as a user drives them: a name typed into the
// save dialog, and the dialog's own texts and sizes in every language.
#include "window_texts.h"

namespace
{
// Qt's file dialog in the three languages: its own texts from Qt's catalogues
// and the program's, the sizes of the files it lists in the language's form.
const Said saveButton = said("Uložit", "Save", "Speichern");
const Said cancelButton = said("Zrušit", "Cancel", "Abbrechen");
const Said fileNameLabel = said("Název souboru", "File name", "Dateiname");
const Said filterLabel = said("Filtr", "Filter", "Filter");
const Said fourKiB = said("4,00 KiB", "4.00 KiB", "4,00 KiB");
const Said yesButton = said("Přepsat", "Overwrite", "Überschreiben");
const Said noButton = said("Zrušit", "Cancel", "Abbrechen");
const Said overwriteTitle = said("Přepsat soubor?", "Overwrite the file?", "Datei überschreiben?");

// A new machine's home with no user folders, for the run of one case.
class NewHome
{
public:
  NewHome()
  {
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
      before.append(qMakePair(QByteArray(name), qgetenv(name)));
    qputenv("HOME", QFile::encodeName(dir.path()));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
  }
  ~NewHome()
  {
    for (const auto &[name, value] : before)
      value.isEmpty() ? qunsetenv(name.constData()) : qputenv(name.constData(), value);
  }
  QString file(const QString &name) const { return dir.filePath(name); }

private:
  QTemporaryDir dir;
  QList<QPair<QByteArray, QByteArray>> before;
};

// The open file dialog's "File name" field, once it shows.
QQuickItem *nameField(QQuickWindow *window)
{
  QQuickItem *field = nullptr;
  waitUntil([&] { return (field = dialog_driver::named(window, QStringLiteral("fileNameTextField"))) != nullptr; }, 5000);
  return field;
}
}  // namespace

// "Use my own words" with a new name typed into the save dialog: the book is
// made and its encrypted backup written where the name says; that backup,
// picked in the open dialog, restores a book.
void WindowTextsTest::aPersonalBookIsSavedUnderATypedName()
{
  using namespace dialog_driver;
  NewHome home;
  Window w(QJsonObject{});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const QString words = QStringLiteral("modrá obloha nad mlýnem");
  const QString newAddress = QStringLiteral("C") + QString(94, QLatin1Char('n'));
  QString seed;
  for (int i = 0; i < 25; ++i)
    seed += QStringLiteral("word%1 ").arg(i);
  w.fake.setScenario(QJsonObject{
      {QStringLiteral("keys_file"), QStringLiteral("encrypted keys")},
      {QStringLiteral("methods"),
       QJsonObject{{QStringLiteral("get_address"), addressIs(newAddress)},
                   {QStringLiteral("close_wallet"), result(QJsonObject())},
                   {QStringLiteral("change_wallet_password"), result(QJsonObject())},
                   {QStringLiteral("query_key"), result(QJsonObject{{QStringLiteral("key"), seed}})}}}});
  w.turnTo(4);
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookWay_personal"))));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
  QQuickItem *field = nameField(w.window);
  QVERIFY(field);
  // The dialog names its purpose and proposes the home, which exists where no documents folder does.
  QVERIFY(label(w.window, QStringLiteral("Zvolit místo pro šifrovanou zálohu")));
  QCOMPARE(field->property("text").toString(), QStringLiteral("VORN-wallet.vornkeys"));
  QVERIFY(typeInto(w.window, field, QStringLiteral("nová záloha")));
  QVERIFY(press(w.window, button(w.window, saveButton[QStringLiteral("cs")])));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("bookFileChosen")) != nullptr; }, 5000));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("bookWords")), words));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("bookWordsAgain")), words));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("bookPassword")), QStringLiteral("password-123")));
  if (QQuickItem *again = named(w.window, QStringLiteral("bookPasswordAgain")))
    QVERIFY(typeInto(w.window, again, QStringLiteral("password-123")));
  WalletBooks &books = w.shell->walletBooks;
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY2(waitUntil([&] { return !books.isBusy() && !books.property("status").toString().isEmpty() &&
                                 books.property("status").toString() != QStringLiteral("Připravuji peněženku…"); },
                    30000), qPrintable(books.property("status").toString() + QString::number(books.isBusy())));
  QCOMPARE(books.property("status").toString(), QStringLiteral("Nová peněženka je vybraná."));
  QCOMPARE(readAll(home.file(QStringLiteral("nová záloha.vornkeys"))), QByteArray("encrypted keys"));
  QCOMPARE(books.property("entries").toList().size(), 2);

  // The backup picked in the open dialog, which starts in the home too, restores a book.
  // The new book opened and read (the books' form starts anew as it opens).
  QVERIFY(waitUntil([&] { return w.wallet.open() && w.wallet.property("syncReady").toBool() && !w.wallet.busy(); },
                    15000));
  w.fake.setScenario(QJsonObject{
      {QStringLiteral("methods"),
       QJsonObject{{QStringLiteral("get_address"), addressIs(QStringLiteral("C") + QString(94, QLatin1Char('r')))},
                   {QStringLiteral("close_wallet"), result(QJsonObject())},
                   {QStringLiteral("change_wallet_password"), result(QJsonObject())},
                   {QStringLiteral("query_key"), result(QJsonObject{{QStringLiteral("key"), seed}})}}}});
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("bookWay_backup")) != nullptr; }, 5000));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookWay_backup"))));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("bookFileButton")) != nullptr; }, 5000));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
  QVERIFY(waitUntil([&] { return label(w.window, QStringLiteral("nová záloha.vornkeys")) != nullptr; }, 5000));
  QVERIFY(label(w.window, QStringLiteral("Vybrat šifrovanou zálohu")));
  QVERIFY(press(w.window, label(w.window, QStringLiteral("nová záloha.vornkeys"))));
  QVERIFY(press(w.window, button(w.window, QStringLiteral("Otevřít"))));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("bookFileChosen")) != nullptr; }, 5000));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("bookWords")), words));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("bookPassword")), QStringLiteral("password-123")));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY(waitUntil([&] { return books.property("entries").toList().size() == 3 && !books.isBusy(); }, 30000));
  QCOMPARE(books.property("status").toString(), QStringLiteral("Nová peněženka je vybraná."));
  QCOMPARE(readAll(w.fake.walletDir() + QStringLiteral("/books/") + books.property("activeId").toString() +
                   QStringLiteral("/vorn.keys")),
           QByteArray("encrypted keys"));
}

// The genesis proof saved to a name typed into the save dialog, in every
// language: the dialog speaks it (its buttons, labels and sizes), and a name
// that is there already is written over only once the user says yes.
void WindowTextsTest::theProofIsSavedUnderATypedNameInEveryLanguage()
{
  using namespace dialog_driver;
  NewHome home;
  Window w(QJsonObject{
      {QStringLiteral("sign"), result(QJsonObject{{QStringLiteral("signature"), QStringLiteral("SigV2typed")}})},
      {QStringLiteral("verify"), result(QJsonObject{{QStringLiteral("good"), true},
                                                    {QStringLiteral("version"), 2},
                                                    {QStringLiteral("old"), false},
                                                    {QStringLiteral("signature_type"), QStringLiteral("spend")}})}});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  // A file the dialog lists with its size.
  writeFile(home.file(QStringLiteral("four.json")), QByteArray(4096, 'x'));
  w.turnTo(2);
  QVERIFY(press(w.window, named(w.window, QStringLiteral("openGenesis"))));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("genesisPassword")) != nullptr; }, 5000));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("genesisPassword")), QStringLiteral("password-123")));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("signGenesisProof"))));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("saveProofFile")) != nullptr; }, 15000));
  const QByteArray proof = w.wallet.property("genesisProof").toString().toUtf8();
  QVERIFY(proof.contains("SigV2typed"));
  const QString proposed = QStringLiteral("VORN-genesis-") + w.wallet.property("address").toString().right(8) + QStringLiteral(".json");

  // Opens the dialog from the page and types the name over the proposed one.
  const auto openAndType = [&](const QString &name) -> QQuickItem * {
    if (!press(w.window, named(w.window, QStringLiteral("saveProofFile"))))
      return nullptr;
    QQuickItem *field = nameField(w.window);
    return field && typeInto(w.window, field, name) ? field : nullptr;
  };
  int round = 0;
  for (const QString &language : {QStringLiteral("cs"), QStringLiteral("en"), QStringLiteral("de"),
                                  QStringLiteral("cs")})
  {
    ++round;
    w.language(language);
    QVERIFY(press(w.window, named(w.window, QStringLiteral("saveProofFile"))));
    QQuickItem *field = nameField(w.window);
    QVERIFY2(field, qPrintable(language));
    QCOMPARE(field->property("text").toString(), proposed);
    for (const Said *text : {&fileNameLabel, &filterLabel, &fourKiB})
      // The folder is listed once the dialog shows.
      QVERIFY2(waitUntil([&] { return label(w.window, (*text)[language]) != nullptr; }, 5000),
               qPrintable(language + QStringLiteral(": ") + (*text)[language]));
    QVERIFY2(button(w.window, cancelButton[language]), qPrintable(language));
    const QString name = QStringLiteral("proof-%1-%2.json").arg(round).arg(language);
    QVERIFY(typeInto(w.window, field, name));
    QVERIFY2(press(w.window, button(w.window, saveButton[language])), qPrintable(language));
    QObject *picker = w.window->findChild<QObject *>(QStringLiteral("proofFilePicker"));
    QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
    QCOMPARE(readAll(home.file(name)), proof);
    QVERIFY(named(w.window, QStringLiteral("exportResult")));

    // The same name again: asked first, and "no" leaves the file as it was.
    writeFile(home.file(name), "kept");
    for (const Said *answer : {&noButton, &yesButton})
    {
      QVERIFY(openAndType(name));
      QVERIFY(press(w.window, button(w.window, saveButton[language])));
      QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
      QObject *question = picker->findChild<QObject *>(QStringLiteral("overwriteQuestion"));
      QVERIFY(question && waitUntil([&] { return question->property("opened").toBool(); }, 5000));
      QVERIFY2(label(w.window, overwriteTitle[language]), qPrintable(language));
      QVERIFY(named(w.window, QStringLiteral("overwriteText"))->property("text").toString().contains(home.file(name)));
      QQuickItem *answers = question->property("footer").value<QQuickItem *>();
      QVERIFY2(press(w.window, find(answers, [&](QQuickItem *item) {
                 return item->inherits("QQuickAbstractButton") && item->property("text").toString() == (*answer)[language];
               })),
               qPrintable(language + (*answer)[language]));
      QVERIFY(waitUntil([&] { return !question->property("visible").toBool(); }, 5000));
      QCOMPARE(readAll(home.file(name)), answer == &noButton ? QByteArray("kept") : proof);
    }
  }
}
