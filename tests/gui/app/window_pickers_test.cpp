// The window's file dialogs as a user drives them: a name typed into the
// wallet's save dialog in the folder the user goes to, one click on Save, and
// the dialog's own texts and sizes in every language.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <QDirIterator>
#include <QProcessEnvironment>
#include <QRasterWindow>
#include <QPointer>
#include <QStyleHints>

#include "stick_mount.h"
#include "window_texts.h"

namespace
{
// The file dialogs in the three languages: their texts, the sizes of the files
// they list in the language's form.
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

// The save dialog's "File name" field, once it shows (Qt's own dialog names
// its field otherwise: against it these cases fail on what it does, not on a name).
QQuickItem *nameField(QQuickWindow *window)
{
  QQuickItem *field = nullptr;
  waitUntil([&] {
    field = dialog_driver::named(window, QStringLiteral("saveFileName"));
    if (!field)
      field = dialog_driver::named(window, QStringLiteral("fileNameTextField"));
    return field != nullptr;
  }, 5000);
  return field;
}

// The shown dialog's own item that passes the test.
QQuickItem *inDialog(QQuickWindow *window, const std::function<bool(QQuickItem *)> &wanted)
{
  QQuickItem *dialog = nameField(window);
  while (dialog && !dialog->inherits("QQuickPopupItem"))
    dialog = dialog->parentItem();
  return dialog_driver::find(dialog, wanted);
}

// The save dialog's own button that reads the text.
QQuickItem *dialogButton(QQuickWindow *window, const QString &text)
{
  return inDialog(window, [&](QQuickItem *item) {
    return item->inherits("QQuickAbstractButton") && item->property("text").toString() == text;
  });
}

// Goes from the folder shown into its subfolders one by one, a double-click on
// each in the list, as in most dialogs (one click is enough in the wallet's).
bool goInto(QQuickWindow *window, const QString &path)
{
  for (const QString &folder : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
  {
    // The entry's button, or its label where the dialog's entry has no text of its own.
    const auto listed = [&] {
      QQuickItem *entry = dialogButton(window, folder);
      return entry ? entry : inDialog(window, [&](QQuickItem *item) {
        return item->inherits("QQuickText") && item->property("text").toString() == folder;
      });
    };
    QQuickItem *entry = nullptr;
    if (!waitUntil([&] { return (entry = listed()) != nullptr; }, 5000))
      return false;
    // Where the list has laid it out once it settles, and a moment after the
    // last folder opened, as a user reads the next one's name.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    // The entry goes with the list of the folder it opens, maybe before the second click.
    const QPointer<QQuickItem> clicked = entry;
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier,
                       entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
    // The list made anew once the folder is entered.
    if (!waitUntil([&] { return clicked.isNull() || !clicked->isVisible(); }, 5000))
      return false;
  }
  return true;
}

// Every file under the folder, by its path.
QStringList filesUnder(const QString &folder)
{
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext())
    files.append(it.next());
  files.sort();
  return files;
}

// The service's answers for a book made of one's own words.
QJsonObject ownWordsScenario(const QString &address)
{
  QString seed;
  for (int i = 0; i < 25; ++i)
    seed += QStringLiteral("word%1 ").arg(i);
  return QJsonObject{
      {QStringLiteral("keys_file"), QStringLiteral("encrypted keys")},
      {QStringLiteral("methods"),
       QJsonObject{{QStringLiteral("get_address"), addressIs(address)},
                   {QStringLiteral("close_wallet"), result(QJsonObject())},
                   {QStringLiteral("change_wallet_password"), result(QJsonObject())},
                   {QStringLiteral("query_key"), result(QJsonObject{{QStringLiteral("key"), seed}})}}}};
}

// The window started and unlocked, on the books' form for one's own words.
bool ownWordsForm(Window &w)
{
  using namespace dialog_driver;
  if (!w.start() || !w.unlock())
    return false;
  w.fake.setScenario(ownWordsScenario(QStringLiteral("C") + QString(94, QLatin1Char('n'))));
  w.turnTo(4);
  return press(w.window, named(w.window, QStringLiteral("bookWay_personal")));
}

// The words and the password of the books' form, typed in.
bool fillOwnWords(QQuickWindow *window, const QString &words, bool again)
{
  using namespace dialog_driver;
  if (!typeInto(window, named(window, QStringLiteral("bookWords")), words) ||
      (again && !typeInto(window, named(window, QStringLiteral("bookWordsAgain")), words)) ||
      !typeInto(window, named(window, QStringLiteral("bookPassword")), QStringLiteral("password-123")))
    return false;
  QQuickItem *passwordAgain = named(window, QStringLiteral("bookPasswordAgain"));
  return !passwordAgain || typeInto(window, passwordAgain, QStringLiteral("password-123"));
}

// A service that signs the genesis proof and finds the signature good.
QJsonObject proofSigning()
{
  return QJsonObject{
      {QStringLiteral("sign"), result(QJsonObject{{QStringLiteral("signature"), QStringLiteral("SigV2typed")}})},
      {QStringLiteral("verify"), result(QJsonObject{{QStringLiteral("good"), true},
                                                    {QStringLiteral("version"), 2},
                                                    {QStringLiteral("old"), false},
                                                    {QStringLiteral("signature_type"), QStringLiteral("spend")}})}};
}

// The window started and unlocked, and the proof signed on the Receive
// chapter, as the user asks for it, until its save button shows.
bool signProof(Window &w, int width = 1180, int height = 780)
{
  using namespace dialog_driver;
  if (!w.start(width, height) || !w.unlock())
    return false;
  w.turnTo(2);
  return press(w.window, named(w.window, QStringLiteral("openGenesis"))) &&
         waitUntil([&] { return named(w.window, QStringLiteral("genesisPassword")) != nullptr; }, 5000) &&
         typeInto(w.window, named(w.window, QStringLiteral("genesisPassword")), QStringLiteral("password-123")) &&
         press(w.window, named(w.window, QStringLiteral("signGenesisProof"))) &&
         waitUntil([&] { return named(w.window, QStringLiteral("saveProofFile")) != nullptr; }, 15000);
}

// The scene rectangles of the items, to compare before and after.
QList<QRectF> placesOf(const QList<QQuickItem *> &items)
{
  QList<QRectF> places;
  for (QQuickItem *item : items)
    places.append(item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF());
  return places;
}

// In the open save dialog: the folder and the name typed, then Return; the
// refusal line once it shows, or null.
QQuickItem *refusedOnReturn(QQuickWindow *window, const QString &folder, const QString &name)
{
  using namespace dialog_driver;
  QQuickItem *field = nameField(window);
  if (!field || !typeInto(window, named(window, QStringLiteral("saveFolderPath")), folder) ||
      !typeInto(window, field, name))
    return nullptr;
  QTest::keyClick(window, Qt::Key_Return);
  QQuickItem *line = named(window, QStringLiteral("saveRefusal"));
  return line && waitUntil([&] { return line->isVisible(); }, 5000) ? line : nullptr;
}

// Answers the overwrite question the picker asks with the button that reads the text.
bool answerOverwrite(QQuickWindow *window, QObject *picker, const QString &answer)
{
  using namespace dialog_driver;
  QObject *question = picker->findChild<QObject *>(QStringLiteral("overwriteQuestion"));
  if (!question || !waitUntil([&] { return question->property("opened").toBool(); }, 5000))
    return false;
  QQuickItem *answers = question->property("footer").value<QQuickItem *>();
  return press(window, find(answers, [&](QQuickItem *item) {
           return item->inherits("QQuickAbstractButton") && item->property("text").toString() == answer;
         })) &&
         waitUntil([&] { return !question->property("visible").toBool(); }, 5000);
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
  Window w(proofSigning());
  // A file the dialog lists with its size.
  writeFile(home.file(QStringLiteral("four.json")), QByteArray(4096, 'x'));
  QVERIFY(signProof(w));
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

// A backup of one's own words saved where the user goes in the save dialog,
// under the name typed, with one click on Save: the file is the name as typed
// (the suffix added when it has none, whatever dots the folders hold), or the
// dialog names why it cannot be written and stays open.
void WindowTextsTest::theBackupIsSavedWhereTheDialogSays_data()
{
  QTest::addColumn<QStringList>("folders");
  QTest::addColumn<QString>("goInto");
  QTest::addColumn<QString>("typed");
  // The file written, under the home; empty where the dialog refuses.
  QTest::addColumn<QString>("written");
  QTest::addColumn<QString>("refusal");
  const QStringList folders{QStringLiteral("zálohy"), QStringLiteral("first.last/docs"), QStringLiteral("C# code")};
  QTest::newRow("another folder") << folders << QStringLiteral("zálohy") << QStringLiteral("moje")
                                  << QStringLiteral("zálohy/moje.vornkeys") << QString();
  QTest::newRow("a dot in the folder's path")
      << folders << QStringLiteral("first.last/docs") << QStringLiteral("zaloha")
      << QStringLiteral("first.last/docs/zaloha.vornkeys") << QString();
  QTest::newRow("an escape kept as typed") << folders << QStringLiteral("zálohy") << QStringLiteral("a%41")
                                           << QStringLiteral("zálohy/a%41.vornkeys") << QString();
  QTest::newRow("a folder with # and signs in the name")
      << folders << QStringLiteral("C# code") << QStringLiteral("a%20b #1?.vornkeys")
      << QStringLiteral("C# code/a%20b #1?.vornkeys") << QString();
  QTest::newRow("a missing folder") << folders << QString() << QStringLiteral("nikde/zaloha") << QString()
                                    << QStringLiteral("Složka %1 neexistuje.");
}

void WindowTextsTest::theBackupIsSavedWhereTheDialogSays()
{
  using namespace dialog_driver;
  QFETCH(QStringList, folders);
  QFETCH(QString, goInto);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  QFETCH(QString, refusal);
  NewHome home;
  for (const QString &folder : folders)
    QVERIFY(QDir().mkpath(home.file(folder)));
  Window w(QJsonObject{});
  QVERIFY(ownWordsForm(w));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
  QQuickItem *field = nameField(w.window);
  QVERIFY(field);
  QVERIFY(::goInto(w.window, goInto));
  // The proposed name stays from folder to folder.
  QCOMPARE(field->property("text").toString(), QStringLiteral("VORN-wallet.vornkeys"));
  QVERIFY(typeInto(w.window, field, typed));
  QQuickItem *save = dialogButton(w.window, QStringLiteral("Uložit"));
  QVERIFY2(save && save->isEnabled(), "Save holds while the field holds a name");
  QVERIFY(press(w.window, save));
  QObject *picker = w.window->findChild<QObject *>(QStringLiteral("bookFilePicker"));
  if (!refusal.isEmpty())
  {
    // Said in the dialog, which stays for another name; the form has chosen nothing.
    QQuickItem *line = named(w.window, QStringLiteral("saveRefusal"));
    QVERIFY(line && waitUntil([&] { return line->isVisible(); }, 5000));
    QCOMPARE(line->property("text").toString(), refusal.arg(home.file(QStringLiteral("nikde"))));
    QVERIFY(picker->property("shown").toBool());
    QVERIFY(!named(w.window, QStringLiteral("bookFileChosen")));
    // The next name that holds takes the line away and is saved.
    QVERIFY(typeInto(w.window, field, QStringLiteral("zaloha")));
    QVERIFY(!line->isVisible());
    QVERIFY(press(w.window, save));
    written = QStringLiteral("zaloha.vornkeys");
  }
  QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
  QQuickItem *chosen = named(w.window, QStringLiteral("bookFileChosen"));
  QVERIFY(chosen);
  QCOMPARE(chosen->property("text").toString(),
           QStringLiteral("Záložní soubor je vybraný: %1").arg(home.file(written)));
  QVERIFY(fillOwnWords(w.window, QStringLiteral("modrá obloha nad mlýnem"), true));
  WalletBooks &books = w.shell->walletBooks;
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY(waitUntil([&] { return books.property("entries").toList().size() == 2 && !books.isBusy(); }, 30000));
  QCOMPARE(books.property("status").toString(), QStringLiteral("Nová peněženka je vybraná."));
  QCOMPARE(readAll(home.file(written)), QByteArray("encrypted keys"));
}

// A backup's folder that went after the choice: the form says so, with the
// file, once, before any wallet is made; a new choice takes the line away.
void WindowTextsTest::aBackupFolderGoneSinceTheChoiceIsNamedOnce()
{
  using namespace dialog_driver;
  NewHome home;
  QVERIFY(QDir().mkpath(home.file(QStringLiteral("zálohy"))));
  Window w(QJsonObject{});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  w.fake.setScenario(ownWordsScenario(QStringLiteral("C") + QString(94, QLatin1Char('n'))));
  // From the books' list of the overview, where a line above the form would show it a second time.
  // The wallet on disk, as the service leaves it: the overview lists the books.
  if (!QFile::exists(w.walletFolder + QStringLiteral("/vorn.keys")))
    writeFile(w.walletFolder + QStringLiteral("/vorn.keys"), "keys");
  w.turnTo(2);
  w.turnTo(0);
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("walletSwitcher")) != nullptr; }, 5000));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("walletSwitcher"))));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("addBook")) != nullptr; }, 5000));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("addBook"))));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("bookWay_personal")) != nullptr; }, 5000));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookWay_personal"))));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
  QQuickItem *field = nameField(w.window);
  QVERIFY(field && ::goInto(w.window, QStringLiteral("zálohy")));
  QVERIFY(typeInto(w.window, field, QStringLiteral("moje")));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))));
  QVERIFY(waitUntil([&] { return named(w.window, QStringLiteral("bookFileChosen")) != nullptr; }, 5000));
  QVERIFY(QDir(home.file(QStringLiteral("zálohy"))).removeRecursively());
  QVERIFY(fillOwnWords(w.window, QStringLiteral("modrá obloha nad mlýnem"), true));
  WalletBooks &books = w.shell->walletBooks;
  const qsizetype before = books.property("entries").toList().size();
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  const QString gone = QStringLiteral("Záložní soubor %1 se nepodařilo uložit: jeho složka neexistuje. Vyber jiné "
                                      "umístění.").arg(home.file(QStringLiteral("zálohy/moje.vornkeys")));
  QVERIFY2(waitUntil([&] { return books.property("status").toString() == gone; }, 10000),
           qPrintable(books.property("status").toString()));
  QCOMPARE(books.property("entries").toList().size(), before);
  int seen = 0;
  for (const QString &name : {QStringLiteral("bookStatus"), QStringLiteral("booksStatus")})
    if (QQuickItem *line = w.shown(name))
      seen += line->property("text").toString() == gone;
  QCOMPARE(seen, 1);
  // Another choice: the line goes.
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
  field = nameField(w.window);
  QVERIFY(field && typeInto(w.window, field, QStringLiteral("jinde")));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))));
  QVERIFY(waitUntil([&] { return books.property("status").toString().isEmpty(); }, 5000));
  QVERIFY(!w.shown(QStringLiteral("bookStatus")));
}

// The genesis proof saved where the user goes in the save dialog with one
// click, the suffix added to a name without one in a dotted path; a save
// cancelled at the overwrite question leaves no line of the save before.
void WindowTextsTest::theProofIsSavedWhereTheDialogSays()
{
  using namespace dialog_driver;
  NewHome home;
  QVERIFY(QDir().mkpath(home.file(QStringLiteral("first.last/doklady"))));
  Window w(proofSigning());
  QVERIFY(signProof(w));
  const QByteArray proof = w.wallet.property("genesisProof").toString().toUtf8();
  QObject *picker = w.window->findChild<QObject *>(QStringLiteral("proofFilePicker"));
  const QString saved = QStringLiteral("Soubor s veřejným JSON je uložený.");
  const auto save = [&](const QString &folder, const QString &typed) {
    if (!press(w.window, named(w.window, QStringLiteral("saveProofFile"))))
      return false;
    QQuickItem *field = nameField(w.window);
    return field && ::goInto(w.window, folder) && typeInto(w.window, field, typed) &&
           press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))) &&
           waitUntil([&] { return !picker->property("shown").toBool(); }, 5000);
  };
  const auto line = [&] {
    QQuickItem *result = w.item(QStringLiteral("exportResult"));
    return result && result->isVisible() ? result->property("text").toString() : QString();
  };
  QVERIFY(save(QStringLiteral("first.last/doklady"), QStringLiteral("doklad")));
  QCOMPARE(readAll(home.file(QStringLiteral("first.last/doklady/doklad.json"))), proof);
  QCOMPARE(line(), saved + QLatin1Char('\n') + home.file(QStringLiteral("first.last/doklady/doklad.json")));
  QVERIFY(save(QStringLiteral("first.last"), QStringLiteral("a%41.json")));
  QCOMPARE(readAll(home.file(QStringLiteral("first.last/a%41.json"))), proof);

  // Another suffix is refused in the dialog, with what the file needs.
  QVERIFY(press(w.window, named(w.window, QStringLiteral("saveProofFile"))));
  QQuickItem *field = nameField(w.window);
  QVERIFY(field && typeInto(w.window, field, QStringLiteral("doklad.txt")));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))));
  QQuickItem *refusal = named(w.window, QStringLiteral("saveRefusal"));
  QVERIFY(refusal && refusal->isVisible());
  QCOMPARE(refusal->property("text").toString(), QStringLiteral("Soubor musí mít příponu .json."));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Zrušit"))));
  QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
  QVERIFY(!QFile::exists(home.file(QStringLiteral("doklad.txt"))));
  QCOMPARE(line(), QString());

  // Saved once more, then the same name again and the overwrite cancelled: no line of the save before.
  QVERIFY(save(QStringLiteral("first.last/doklady"), QStringLiteral("druhy")));
  QCOMPARE(line(), saved + QLatin1Char('\n') + home.file(QStringLiteral("first.last/doklady/druhy.json")));
  writeFile(home.file(QStringLiteral("first.last/doklady/druhy.json")), "kept");
  QVERIFY(save(QStringLiteral("first.last/doklady"), QStringLiteral("druhy")));
  QVERIFY(answerOverwrite(w.window, picker, QStringLiteral("Zrušit")));
  QCOMPARE(readAll(home.file(QStringLiteral("first.last/doklady/druhy.json"))), QByteArray("kept"));
  QCOMPARE(line(), QString());

  // A folder gone since the dialog showed it: the page names the cause.
  QVERIFY(press(w.window, named(w.window, QStringLiteral("saveProofFile"))));
  field = nameField(w.window);
  QVERIFY(field && ::goInto(w.window, QStringLiteral("first.last/doklady")));
  QVERIFY(QDir(home.file(QStringLiteral("first.last/doklady"))).removeRecursively());
  QVERIFY(typeInto(w.window, field, QStringLiteral("pozde")));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))));
  refusal = named(w.window, QStringLiteral("saveRefusal"));
  QVERIFY(refusal);
  QCOMPARE(refusal->property("text").toString(),
           QStringLiteral("Složka %1 neexistuje.").arg(home.file(QStringLiteral("first.last/doklady"))));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Zrušit"))));
}

// The proof's dialog takes the path line first, typed or pasted with no
// Return: a folder there is where the file goes, a missing one saves nothing
// anywhere; and it refuses, with the cause, the names its save would: spaces
// only (by Return too), a name too long for the save's temporary file.
void WindowTextsTest::theSaveTakesThePathLineFirst()
{
  using namespace dialog_driver;
  NewHome home;
  QVERIFY(QDir().mkpath(home.file(QStringLiteral("zálohy"))) && QDir().mkpath(home.file(QStringLiteral("jinde"))));
  Window w(proofSigning());
  QVERIFY(signProof(w));
  const QByteArray proof = w.wallet.property("genesisProof").toString().toUtf8();
  QObject *picker = w.window->findChild<QObject *>(QStringLiteral("proofFilePicker"));
  const QString missing = QStringLiteral("Složka %1 neexistuje.").arg(home.file(QStringLiteral("nikde")));
  const QString blank = QStringLiteral("Název souboru nesmí být jen z mezer.");
  // As many letters as the limit, the suffix the dialog adds on top.
  const QString longName = QString(248, QLatin1Char('b'));
  struct Row
  {
    const char *tag;
    // Typed into the path line (under the home), Return pressed there or not.
    QString folder;
    bool folderReturn;
    QString name;
    // Return in the name field, or one click on Save.
    bool nameReturn;
    // The file written, under the home; or the dialog's refusal.
    QString written;
    QString refusal;
  };
  const Row rows[] = {
      {"a folder typed, no Return", QStringLiteral("zálohy"), false, QStringLiteral("doklad"), false,
       QStringLiteral("zálohy/doklad.json"), QString()},
      {"a folder typed with a slash, Return in the name", QStringLiteral("jinde/"), false, QStringLiteral("druhy"), true,
       QStringLiteral("jinde/druhy.json"), QString()},
      {"a missing folder typed, no Return", QStringLiteral("nikde"), false, QStringLiteral("doklad"), false, QString(),
       missing},
      {"a missing folder refused at Return, then a name", QStringLiteral("nikde"), true, QStringLiteral("doklad"), false,
       QString(), missing},
      {"spaces only, Return", QString(), false, QStringLiteral("   "), true, QString(), blank},
      {"spaces and the suffix, Return", QString(), false, QStringLiteral("  .json"), true, QString(), blank},
      {"longer than the save's temporary name takes", QString(), false, longName, false, QString(),
       QStringLiteral("Název souboru je příliš dlouhý: nejvýš 248 bajtů i s příponou .json.")},
  };
  for (const Row &row : rows)
  {
    const QStringList before = filesUnder(home.file(QString()));
    QVERIFY2(press(w.window, named(w.window, QStringLiteral("saveProofFile"))), row.tag);
    QQuickItem *field = nameField(w.window);
    QVERIFY2(field, row.tag);
    if (!row.folder.isEmpty())
    {
      QVERIFY2(typeInto(w.window, named(w.window, QStringLiteral("saveFolderPath")), home.file(row.folder)), row.tag);
      if (row.folderReturn)
      {
        QTest::keyClick(w.window, Qt::Key_Return);
        QCOMPARE(named(w.window, QStringLiteral("saveRefusal"))->property("text").toString(), row.refusal);
      }
    }
    QVERIFY2(typeInto(w.window, field, row.name), row.tag);
    if (row.nameReturn)
      QTest::keyClick(w.window, Qt::Key_Return);
    else
      QVERIFY2(press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))), row.tag);
    if (!row.refusal.isEmpty())
    {
      QQuickItem *line = named(w.window, QStringLiteral("saveRefusal"));
      QVERIFY2(line && waitUntil([&] { return line->isVisible(); }, 5000), row.tag);
      QCOMPARE(line->property("text").toString(), row.refusal);
      QVERIFY2(picker->property("shown").toBool(), row.tag);
      QCOMPARE(filesUnder(home.file(QString())), before);
      QVERIFY2(press(w.window, dialogButton(w.window, QStringLiteral("Zrušit"))), row.tag);
      QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
      QCOMPARE(filesUnder(home.file(QString())), before);
      continue;
    }
    QVERIFY2(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000), row.tag);
    QCOMPARE(readAll(home.file(row.written)), proof);
    QQuickItem *result = w.item(QStringLiteral("exportResult"));
    QVERIFY(result && result->isVisible());
    QCOMPARE(result->property("text").toString(),
             QStringLiteral("Soubor s veřejným JSON je uložený.\n") + home.file(row.written));
  }
}

// The backup's dialog refuses what the save would, with the cause, and the
// form keeps the words and the password typed before: a place in the wallet's
// folder, spaces only by Return; the longest name a folder takes is saved.
void WindowTextsTest::theBackupDialogRefusesWhatTheSaveWould()
{
  using namespace dialog_driver;
  NewHome home;
  Window w(QJsonObject{});
  QVERIFY(ownWordsForm(w));
  const QString words = QStringLiteral("modrá obloha nad mlýnem");
  QVERIFY(fillOwnWords(w.window, words, true));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
  QQuickItem *field = nameField(w.window);
  QVERIFY(field);
  QObject *picker = w.window->findChild<QObject *>(QStringLiteral("bookFilePicker"));
  struct Row
  {
    const char *tag;
    QString folder;
    QString name;
    bool nameReturn;
    QString refusal;
  };
  const Row rows[] = {
      {"the wallet's folder", w.walletFolder, QStringLiteral("zaloha"), false,
       QStringLiteral("Vyber záložní soubor mimo složku peněženky.")},
      {"a book's folder in it", w.walletFolder + QStringLiteral("/books"), QStringLiteral("zaloha"), false,
       QStringLiteral("Vyber záložní soubor mimo složku peněženky.")},
      {"spaces only, Return", home.file(QString()), QStringLiteral("    "), true,
       QStringLiteral("Název souboru nesmí být jen z mezer.")},
      {"spaces and the suffix, Return", QString(), QStringLiteral(" .vornkeys"), true,
       QStringLiteral("Název souboru nesmí být jen z mezer.")},
      {"a link at the name", QString(), QStringLiteral("odkaz.vornkeys"), false,
       QStringLiteral("%1 je symbolický odkaz. Vyber soubor, ne odkaz.").arg(home.file(QStringLiteral("odkaz.vornkeys")))},
  };
  QVERIFY(QDir().mkpath(w.walletFolder + QStringLiteral("/books")));
  // A backup file that leads to a stick.
  QCOMPARE(::symlink("/media/stick/zaloha.vornkeys", QFile::encodeName(home.file(QStringLiteral("odkaz.vornkeys"))).constData()),
           0);
  const QStringList before = filesUnder(home.file(QString()));
  for (const Row &row : rows)
  {
    if (!row.folder.isEmpty())
      QVERIFY2(typeInto(w.window, named(w.window, QStringLiteral("saveFolderPath")), row.folder), row.tag);
    QVERIFY2(typeInto(w.window, field, row.name), row.tag);
    if (row.nameReturn)
      QTest::keyClick(w.window, Qt::Key_Return);
    else
      QVERIFY2(press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))), row.tag);
    QQuickItem *line = named(w.window, QStringLiteral("saveRefusal"));
    QVERIFY2(line && waitUntil([&] { return line->isVisible(); }, 5000), row.tag);
    QCOMPARE(line->property("text").toString(), row.refusal);
    QVERIFY2(picker->property("shown").toBool(), row.tag);
    QVERIFY2(!named(w.window, QStringLiteral("bookFileChosen")), row.tag);
  }
  QCOMPARE(filesUnder(home.file(QString())), before);
  // The longest name a folder takes: saved, through a temporary name of its own length.
  const QString longest = QString(246, QLatin1Char('z')) + QStringLiteral(".vornkeys");
  QCOMPARE(QFile::encodeName(longest).size(), 255);
  QVERIFY(typeInto(w.window, field, longest));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))));
  QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
  QVERIFY(named(w.window, QStringLiteral("bookFileChosen")));
  // The words and the password stay as typed.
  for (const char *name : {"bookWords", "bookWordsAgain"})
    QCOMPARE(named(w.window, QLatin1String(name))->property("text").toString(), words);
  QCOMPARE(named(w.window, QStringLiteral("bookPassword"))->property("text").toString(), QStringLiteral("password-123"));
  WalletBooks &books = w.shell->walletBooks;
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY2(waitUntil([&] { return books.property("entries").toList().size() == 2 && !books.isBusy(); }, 30000),
           qPrintable(books.property("status").toString()));
  QCOMPARE(books.property("status").toString(), QStringLiteral("Nová peněženka je vybraná."));
  QCOMPARE(readAll(home.file(longest)), QByteArray("encrypted keys"));
}

// The dialog by keyboard: Ctrl+L to the path line, Tab into the list, whose
// arrows move and Return opens a folder or takes a file's name, and Return
// on a focused Save presses it.
void WindowTextsTest::theDialogByKeyboard()
{
  using namespace dialog_driver;
  NewHome home;
  QVERIFY(QDir().mkpath(home.file(QStringLiteral("a-first"))) && QDir().mkpath(home.file(QStringLiteral("b-second"))));
  writeFile(home.file(QStringLiteral("b-second/old.json")), "old");
  Window w(proofSigning());
  QVERIFY(signProof(w));
  const QByteArray proof = w.wallet.property("genesisProof").toString().toUtf8();
  QObject *picker = w.window->findChild<QObject *>(QStringLiteral("proofFilePicker"));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("saveProofFile"))));
  QQuickItem *field = nameField(w.window);
  QVERIFY(field && waitUntil([&] { return field->hasActiveFocus(); }, 5000));
  QQuickItem *folderLine = named(w.window, QStringLiteral("saveFolderPath"));
  QTest::keyClick(w.window, Qt::Key_L, Qt::ControlModifier);
  QVERIFY(folderLine->hasActiveFocus());
  QCOMPARE(folderLine->property("selectedText").toString(), home.file(QString()));

  QQuickItem *list = named(w.window, QStringLiteral("saveFolderList"));
  QVERIFY(waitUntil([&] { return list->property("count").toInt() == 2; }, 5000));
  QTest::keyClick(w.window, Qt::Key_Tab);
  QVERIFY(list->hasActiveFocus());
  QCOMPARE(list->property("currentIndex").toInt(), 0);
  QTest::keyClick(w.window, Qt::Key_Down);
  QCOMPARE(list->property("currentIndex").toInt(), 1);
  QTest::keyClick(w.window, Qt::Key_Return);
  QVERIFY(waitUntil([&] { return folderLine->property("text").toString() == home.file(QStringLiteral("b-second")); },
                    5000));
  QVERIFY(waitUntil([&] { return list->property("count").toInt() == 1; }, 5000));
  QVERIFY(list->hasActiveFocus());
  QTest::keyClick(w.window, Qt::Key_Return);
  QCOMPARE(field->property("text").toString(), QStringLiteral("old.json"));

  // Tab on to Save, and Return there.
  QQuickItem *save = dialogButton(w.window, QStringLiteral("Uložit"));
  for (int tab = 0; tab < 8 && !save->hasActiveFocus(); ++tab)
    QTest::keyClick(w.window, Qt::Key_Tab);
  QVERIFY(save->hasActiveFocus());
  QTest::keyClick(w.window, Qt::Key_Return);
  QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
  QVERIFY(answerOverwrite(w.window, picker, QStringLiteral("Přepsat")));
  QCOMPARE(readAll(home.file(QStringLiteral("b-second/old.json"))), proof);
}

// At 300x420 in German, with a long folder: the dialog's refusal shows whole,
// above its buttons and inside what the dialog shows.
void WindowTextsTest::aRefusalShowsWholeInASmallWindow()
{
  using namespace dialog_driver;
  NewHome home;
  Window w(proofSigning());
  QVERIFY(signProof(w, 300, 420));
  w.language(QStringLiteral("de"));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("saveProofFile"))));
  QQuickItem *field = nameField(w.window);
  QVERIFY(field);
  const QString missing = home.file(QStringLiteral("ein-sehr-langer-ordnername-fuer-die-sicherungen/") +
                                    QString(60, QLatin1Char('x')));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("saveFolderPath")), missing));
  QVERIFY(typeInto(w.window, field, QStringLiteral("beweis")));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Speichern"))));
  QQuickItem *line = named(w.window, QStringLiteral("saveRefusal"));
  QVERIFY(line && waitUntil([&] { return line->isVisible(); }, 5000));
  QCOMPARE(line->property("text").toString(), QStringLiteral("Der Ordner %1 existiert nicht.").arg(missing));
  QTest::qWait(50);
  const QRectF shown = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
  QVERIFY(line->height() >= line->implicitHeight());
  QQuickItem *save = dialogButton(w.window, QStringLiteral("Speichern"));
  QVERIFY2(shown.bottom() <= save->mapRectToScene(QRectF(0, 0, save->width(), save->height())).top(),
           "above the buttons");
  for (QQuickItem *up = line->parentItem(); up; up = up->parentItem())
    if (up->clip())
      QVERIFY2(up->mapRectToScene(QRectF(0, 0, up->width(), up->height())).contains(shown), "inside what shows");
  QVERIFY(shown.top() >= 0 && shown.bottom() <= w.window->height());
}

// A backup on a stick: a name its FAT refuses ("12:30") is refused in the
// dialog with its cause; the stick full by "Vytvořit…" is refused with that
// cause; neither takes away the words, their repeat or the password.
void WindowTextsTest::aStickRefusesTheBackupAndTheFormKeepsTheWords()
{
  using namespace dialog_driver;
  NewHome home;
  Stick stick(256 * 1024);
  if (!stick.isMounted())
    QSKIP(qPrintable(QStringLiteral("no FUSE mount here: ") + stick.cause()));
  Window w(QJsonObject{});
  QVERIFY(ownWordsForm(w));
  const QString words = QStringLiteral("modrá obloha nad mlýnem");
  QVERIFY(fillOwnWords(w.window, words, true));
  const auto kept = [&] {
    for (const char *name : {"bookWords", "bookWordsAgain"})
      if (named(w.window, QLatin1String(name))->property("text").toString() != words)
        return false;
    return named(w.window, QStringLiteral("bookPassword"))->property("text").toString() == QStringLiteral("password-123");
  };
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
  QQuickItem *field = nameField(w.window);
  QVERIFY(field);
  QObject *picker = w.window->findChild<QObject *>(QStringLiteral("bookFilePicker"));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("saveFolderPath")), stick.path()));
  QVERIFY(typeInto(w.window, field, QStringLiteral("záloha 12:30")));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))));
  QQuickItem *line = named(w.window, QStringLiteral("saveRefusal"));
  QVERIFY(line && waitUntil([&] { return line->isVisible(); }, 5000));
  QCOMPARE(line->property("text").toString(),
           QStringLiteral("Souborový systém složky %1 nepřijímá některý znak názvu. Zadej jiný název.").arg(stick.path()));
  QVERIFY(picker->property("shown").toBool());
  QCOMPARE(filesUnder(stick.path()), QStringList());

  // Another name holds; the stick fills up before the wallet is made.
  QVERIFY(typeInto(w.window, field, QStringLiteral("zaloha")));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))));
  QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
  QVERIFY(named(w.window, QStringLiteral("bookFileChosen")));
  QVERIFY(kept());
  QVERIFY(stick.fill());
  WalletBooks &books = w.shell->walletBooks;
  const int entries = books.property("entries").toList().size();
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY2(waitUntil([&] { return !books.isBusy() && !books.property("status").toString().isEmpty() &&
                                 books.property("status").toString() != QStringLiteral("Připravuji peněženku…"); },
                    30000), qPrintable(books.property("status").toString()));
  const QString backup = QDir(stick.path()).filePath(QStringLiteral("zaloha.vornkeys"));
  QCOMPARE(books.property("status").toString(),
           QStringLiteral("Záložní soubor %1 se nepodařilo uložit: ve složce není dost volného místa. Uvolni místo "
                          "nebo vyber jiné umístění.").arg(backup));
  QCOMPARE(w.text(QStringLiteral("bookStatus")), books.property("status").toString());
  QVERIFY2(kept(), "the words, their repeat and the password stay as typed");
  QCOMPARE(books.property("entries").toList().size(), entries);
  QCOMPARE(filesUnder(stick.path()), QStringList{QDir(stick.path()).filePath(QStringLiteral("filmy.bin"))});

  // Space made: the same press makes the wallet from what stayed typed.
  QVERIFY(QFile::remove(QDir(stick.path()).filePath(QStringLiteral("filmy.bin"))));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY(waitUntil([&] { return books.property("entries").toList().size() == 2 && !books.isBusy(); }, 30000));
  QCOMPARE(books.property("status").toString(), QStringLiteral("Nová peněženka je vybraná."));
  QCOMPARE(readAll(backup), QByteArray("encrypted keys"));
}

namespace window_texts
{
const char focusTakerChild[] = "VORN_WINDOW_FOCUS_TAKER";

int runFocusTaker()
{
  QRasterWindow other;
  other.setTitle(QStringLiteral("Files"));
  other.resize(400, 300);
  other.show();
  other.requestActivate();
  if (!QTest::qWaitFor([&] { return other.isActive(); }, 10000))
    return 1;
  std::fputs("focused\n", stdout);
  std::fflush(stdout);
  return QGuiApplication::exec();
}
}  // namespace window_texts

// A stick too full for the backup at "Vytvořit…": the refusal says that the
// passwords and words go once another window is turned to, as they do while
// a file manager frees the stick; back in the window the form says why it is
// empty, and the words typed again make the wallet. (A window system's
// focus: the case runs in an entry of its own under xvfb-run.)
void WindowTextsTest::aFullStickSaysTheFormEmptiesAsTheWindowIsLeft()
{
  using namespace dialog_driver;
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    QSKIP("another program's window takes the focus only on a window system: this case runs under xvfb-run");
  NewHome home;
  Stick stick(256 * 1024);
  if (!stick.isMounted())
    QSKIP(qPrintable(QStringLiteral("no FUSE mount here: ") + stick.cause()));
  Window w(QJsonObject{});
  QVERIFY(ownWordsForm(w));
  w.window->requestActivate();
  QVERIFY(QTest::qWaitForWindowActive(w.window));
  const QString words = QStringLiteral("modrá obloha nad mlýnem");
  QVERIFY(fillOwnWords(w.window, words, true));
  const QStringList secrets = {QStringLiteral("bookWords"), QStringLiteral("bookWordsAgain"),
                               QStringLiteral("bookPassword"), QStringLiteral("bookPasswordAgain")};
  const auto typed = [&] {
    QStringList texts;
    for (const QString &name : secrets)
      if (QQuickItem *field = named(w.window, name))
        texts.append(field->property("text").toString());
    return texts;
  };
  const QStringList asTyped = typed();
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
  QObject *picker = w.window->findChild<QObject *>(QStringLiteral("bookFilePicker"));
  QVERIFY(typeInto(w.window, named(w.window, QStringLiteral("saveFolderPath")), stick.path()));
  QVERIFY(typeInto(w.window, nameField(w.window), QStringLiteral("zaloha")));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))));
  QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
  QVERIFY(stick.fill());
  WalletBooks &books = w.shell->walletBooks;
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY2(waitUntil([&] { return !books.isBusy() && books.property("status").toString().contains(QStringLiteral("místa")); },
                     30000),
           qPrintable(books.property("status").toString()));
  QCOMPARE(typed(), asTyped);
  const Said willGo =
      said("Jakmile přepneš do jiného okna, hesla a slova se z formuláře smažou; po návratu je zadej znovu.",
           "As soon as you switch to another window, the passwords and words are cleared from the form; enter them "
           "again when you come back.",
           "Sobald du in ein anderes Fenster wechselst, werden die Passwörter und Wörter aus dem Formular gelöscht; gib "
           "sie nach der Rückkehr erneut ein.");
  const Said went =
      said("Hesla a slova se z formuláře smazala, když okno přestalo být aktivní. Zadej je znovu.",
           "The passwords and words were cleared from the form when the window stopped being active. Enter them again.",
           "Die Passwörter und Wörter wurden aus dem Formular gelöscht, als das Fenster nicht mehr aktiv war. Gib sie "
           "erneut ein.");
  for (const QString &language : languages)
  {
    w.language(language);
    QCOMPARE(w.text(QStringLiteral("bookSecretsNote")), willGo[language]);
  }
  w.language(QStringLiteral("cs"));

  // The file manager takes the focus, and the stick is freed there.
  TestProcess files;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QLatin1String(focusTakerChild), QStringLiteral("1"));
  files.setProcessEnvironment(environment);
  files.start(QCoreApplication::applicationFilePath());
  QVERIFY2(files.waitForReadyRead(15000) && files.readLine().trimmed() == "focused",
           qPrintable(QString::fromUtf8(files.readAllStandardError())));
  QVERIFY(waitUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 5000));
  QVERIFY(QFile::remove(QDir(stick.path()).filePath(QStringLiteral("filmy.bin"))));
  QCOMPARE(typed(), QStringList(secrets.size(), QString()));
  files.terminate();
  QVERIFY(files.waitForFinished(5000));

  // Back in the window: the form says why it is empty, in every language.
  w.window->requestActivate();
  QVERIFY(QTest::qWaitForWindowActive(w.window));
  for (const QString &language : languages)
  {
    w.language(language);
    QCOMPARE(w.text(QStringLiteral("bookSecretsNote")), went[language]);
  }
  w.language(QStringLiteral("cs"));
  QVERIFY(named(w.window, QStringLiteral("bookFileChosen")));
  // Typed again, under the refusal that still stands.
  QVERIFY(fillOwnWords(w.window, words, true));
  QCOMPARE(w.text(QStringLiteral("bookSecretsNote")), willGo[QStringLiteral("cs")]);
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY(waitUntil([&] { return books.property("entries").toList().size() == 2 && !books.isBusy(); }, 30000));
  QCOMPARE(books.property("status").toString(), QStringLiteral("Nová peněženka je vybraná."));
  QCOMPARE(readAll(QDir(stick.path()).filePath(QStringLiteral("zaloha.vornkeys"))), QByteArray("encrypted keys"));
}

// The proof on a stick whose FAT refuses ":": refused in the dialog with the
// cause, nothing written, the page says nothing of a save.
void WindowTextsTest::aStickRefusesTheProofsNameInTheDialog()
{
  using namespace dialog_driver;
  NewHome home;
  Stick stick(256 * 1024);
  if (!stick.isMounted())
    QSKIP(qPrintable(QStringLiteral("no FUSE mount here: ") + stick.cause()));
  Window w(proofSigning());
  QVERIFY(signProof(w));
  QObject *picker = w.window->findChild<QObject *>(QStringLiteral("proofFilePicker"));
  for (const QString &language : languages)
  {
    w.language(language);
    QVERIFY(press(w.window, named(w.window, QStringLiteral("saveProofFile"))));
    QQuickItem *line = refusedOnReturn(w.window, stick.path(), QStringLiteral("doklad 12:30"));
    QVERIFY2(line, qPrintable(language));
    const Said refusal =
        said("Souborový systém složky %1 nepřijímá některý znak názvu. Zadej jiný název.",
             "The file system of the folder %1 does not take a character of the name. Enter another name.",
             "Das Dateisystem des Ordners %1 nimmt ein Zeichen des Namens nicht an. Gib einen anderen Namen ein.");
    QCOMPARE(line->property("text").toString(), refusal[language].arg(stick.path()));
    QVERIFY(picker->property("shown").toBool());
    QVERIFY(press(w.window, dialogButton(w.window, cancelButton[language])));
    QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
    QCOMPARE(filesUnder(stick.path()), QStringList());
    QQuickItem *result = w.item(QStringLiteral("exportResult"));
    QVERIFY(!result || !result->isVisible());
  }
}

// A folder whose name ends in a space, beside its twin without it: the
// backup goes where the dialog showed, by the list as by the typed line.
void WindowTextsTest::aFolderEndingInASpaceIsTakenAsShown_data()
{
  QTest::addColumn<bool>("typed");
  QTest::newRow("opened in the list") << false;
  QTest::newRow("typed into the path line") << true;
}

void WindowTextsTest::aFolderEndingInASpaceIsTakenAsShown()
{
  using namespace dialog_driver;
  QFETCH(bool, typed);
  NewHome home;
  const QString spaced = QStringLiteral("Záloha ");
  QVERIFY(QDir().mkpath(home.file(spaced)) && QDir().mkpath(home.file(QStringLiteral("Záloha"))));
  Window w(QJsonObject{});
  QVERIFY(ownWordsForm(w));
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
  QQuickItem *field = nameField(w.window);
  QVERIFY(field);
  QQuickItem *folderLine = named(w.window, QStringLiteral("saveFolderPath"));
  if (typed)
    QVERIFY(typeInto(w.window, folderLine, home.file(spaced)));
  else
    QVERIFY(::goInto(w.window, spaced));
  QCOMPARE(folderLine->property("text").toString(), home.file(spaced));
  QVERIFY(press(w.window, dialogButton(w.window, QStringLiteral("Uložit"))));
  QObject *picker = w.window->findChild<QObject *>(QStringLiteral("bookFilePicker"));
  QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
  const QString written = home.file(spaced + QStringLiteral("/VORN-wallet.vornkeys"));
  QCOMPARE(w.text(QStringLiteral("bookFileChosen")), QStringLiteral("Záložní soubor je vybraný: %1").arg(written));
  QVERIFY(fillOwnWords(w.window, QStringLiteral("modrá obloha nad mlýnem"), true));
  WalletBooks &books = w.shell->walletBooks;
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY(waitUntil([&] { return books.property("entries").toList().size() == 2 && !books.isBusy(); }, 30000));
  QCOMPARE(readAll(written), QByteArray("encrypted keys"));
  QCOMPARE(filesUnder(home.file(QStringLiteral("Záloha"))), QStringList());
}

// The dialog's refusal line as it comes and goes moves no control: the
// path line, the name field with its label, the buttons stay where they were.
void WindowTextsTest::theRefusalLineMovesNoControl_data()
{
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("road");
  const QStringList roads = {QStringLiteral("a missing folder"), QStringLiteral("a long missing folder"),
                             QStringLiteral("a stick's real-length path")};
  for (const QString &road : roads)
  {
    QTest::addRow("1180x780 cs, %s", qPrintable(road)) << 1180 << 780 << QStringLiteral("cs") << road;
    QTest::addRow("1180x780 en, %s", qPrintable(road)) << 1180 << 780 << QStringLiteral("en") << road;
    QTest::addRow("300x420 cs, %s", qPrintable(road)) << 300 << 420 << QStringLiteral("cs") << road;
    QTest::addRow("300x420 de, %s", qPrintable(road)) << 300 << 420 << QStringLiteral("de") << road;
  }
}

void WindowTextsTest::theRefusalLineMovesNoControl()
{
  using namespace dialog_driver;
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(QString, language);
  QFETCH(QString, road);
  NewHome home;
  Window w(proofSigning());
  QVERIFY(signProof(w, width, height));
  w.language(language);
  QVERIFY(press(w.window, named(w.window, QStringLiteral("saveProofFile"))));
  QQuickItem *field = nameField(w.window);
  QVERIFY(field);
  QQuickItem *folderLine = named(w.window, QStringLiteral("saveFolderPath"));
  const QList<QQuickItem *> controls{
      folderLine, field, label(w.window, fileNameLabel[language]), dialogButton(w.window, saveButton[language]),
      dialogButton(w.window, cancelButton[language])};
  for (QQuickItem *control : controls)
    QVERIFY(control);
  QTest::qWait(100);
  QQuickItem *line = nullptr;
  const auto shown = [&] {
    line = named(w.window, QStringLiteral("saveRefusal"));
    return line && line->isVisible();
  };
  // The refusal first: a missing folder, one of a long name, or the stick
  // that refuses a sign of the name in a folder of its own, as deep as a
  // user's; then a name of spaces, then a name that holds.
  std::unique_ptr<Stick> stick;
  if (road == QLatin1String("a stick's real-length path"))
  {
    stick = std::make_unique<Stick>(256 * 1024);
    if (!stick->isMounted())
      QSKIP(qPrintable(QStringLiteral("no FUSE mount here: ") + stick->cause()));
    const QString deep = QDir(stick->path()).filePath(QStringLiteral("Zálohy peněženky VORN/Doklady k převodům/2027"));
    QVERIFY(QDir().mkpath(deep));
    QVERIFY(typeInto(w.window, folderLine, deep));
    QTest::keyClick(w.window, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return folderLine->property("text").toString() == deep; }, 5000));
    QVERIFY(typeInto(w.window, field, QStringLiteral("doklad 12:30")));
  }
  else
  {
    const QString missing = road == QLatin1String("a missing folder")
                                ? QStringLiteral("nikde")
                                : QStringLiteral("Zálohy peněženky a doklady k převodům, které jsem si přenesl z "
                                                 "minulého počítače před cestou/nikde");
    QVERIFY(typeInto(w.window, folderLine, home.file(missing)));
  }
  QTest::qWait(100);
  const QList<QRectF> typed = placesOf(controls);
  QVERIFY(press(w.window, controls[3]));
  QVERIFY(waitUntil(shown, 5000));
  QTest::qWait(50);
  QVERIFY2(line->property("lineCount").toInt() >= (road == QLatin1String("a missing folder") || width > 600 ? 1 : 4),
           qPrintable(line->property("text").toString()));
  QCOMPARE(placesOf(controls), typed);
  QVERIFY(typeInto(w.window, folderLine, home.file(QString())));
  QVERIFY(typeInto(w.window, field, QStringLiteral("   ")));
  QVERIFY(!line->isVisible());
  QTest::qWait(50);
  QCOMPARE(placesOf(controls), typed);
  QTest::keyClick(w.window, Qt::Key_Return);
  QVERIFY(waitUntil(shown, 5000));
  QTest::qWait(50);
  QCOMPARE(placesOf(controls), typed);
  QVERIFY(typeInto(w.window, field, QStringLiteral("doklad")));
  QVERIFY(!line->isVisible());
  QTest::qWait(50);
  QCOMPARE(placesOf(controls), typed);
}

// A folder whose file system takes names of at most 143 bytes (an eCryptfs
// home): a 130-byte backup name passes the dialog and saves, though its write's
// temporary name beside it would be longer than the folder takes; a 150-byte
// one is refused in the dialog, naming the folder's limit.
void WindowTextsTest::aFolderOfShortNamesTakesTheBackupsItCan()
{
  using namespace dialog_driver;
  NewHome home;
  Stick stick(1024 * 1024, 143);
  if (!stick.isMounted())
    QSKIP(qPrintable(QStringLiteral("no FUSE mount here: ") + stick.cause()));
  Window w(QJsonObject{});
  QVERIFY(ownWordsForm(w));
  QVERIFY(fillOwnWords(w.window, QStringLiteral("modrá obloha nad mlýnem"), true));
  QObject *picker = w.window->findChild<QObject *>(QStringLiteral("bookFilePicker"));
  const QString fits = QString(121, QLatin1Char('z')) + QStringLiteral(".vornkeys");
  const QString tooLong = QString(141, QLatin1Char('z')) + QStringLiteral(".vornkeys");
  QCOMPARE(QFile::encodeName(fits).size(), 130);
  QCOMPARE(QFile::encodeName(tooLong).size(), 150);
  const Said refusal = said("Název souboru je příliš dlouhý: nejvýš 143 bajtů i s příponou .vornkeys.",
                            "The file name is too long: at most 143 bytes, the extension .vornkeys included.",
                            "Der Dateiname ist zu lang: höchstens 143 Bytes, die Endung .vornkeys eingeschlossen.");
  for (const QString &language : languages)
  {
    w.language(language);
    QVERIFY(press(w.window, named(w.window, QStringLiteral("bookFileButton"))));
    QQuickItem *line = refusedOnReturn(w.window, stick.path(), tooLong);
    QVERIFY2(line, qPrintable(language));
    QCOMPARE(line->property("text").toString(), refusal[language]);
    QVERIFY(picker->property("shown").toBool());
    QVERIFY(typeInto(w.window, nameField(w.window), fits));
    QTest::keyClick(w.window, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
  }
  WalletBooks &books = w.shell->walletBooks;
  QVERIFY(press(w.window, named(w.window, QStringLiteral("bookSubmit"))));
  QVERIFY2(waitUntil([&] { return books.property("entries").toList().size() == 2 && !books.isBusy(); }, 30000),
           qPrintable(books.property("status").toString()));
  QCOMPARE(readAll(QDir(stick.path()).filePath(fits)), QByteArray("encrypted keys"));
  QCOMPARE(filesUnder(stick.path()), QStringList{QDir(stick.path()).filePath(fits)});
}
