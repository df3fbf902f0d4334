// The window's lines of a failure, as the user meets them: each names its
// cause and what was not done, and goes once it stops being true.
#include "window_texts.h"

namespace window_texts
{
const Said lockedBookOpen = said("Peněženka je zamčená. Kniha zůstává otevřená.", "The wallet is locked. The book stays open.",
                                 "Das Wallet ist gesperrt. Das Buch bleibt geöffnet.");
const Said unsavedSwitch =
    said("Poslední změnu peněženky se nepodařilo uložit. Nejdřív ji ulož, nebo zavři knihu a změnu zahoď.",
         "The wallet's last change could not be saved. Save it first, or close the book and drop the change.",
         "Die letzte Änderung des Wallets konnte nicht gespeichert werden. Speichere sie zuerst oder schließe das Buch "
         "und verwirf die Änderung.");
const Said paymentNotSent =
    said("Platba nebyla odeslána: záznam platby nelze uložit, ve složce peněženky není dost volného místa. Uvolni "
         "místo na disku a odešli ji znovu.",
         "The payment was not sent: its record cannot be saved, there is not enough free space in the wallet folder. "
         "Free some disk space and send it again.",
         "Die Zahlung wurde nicht gesendet: Ihr Eintrag kann nicht gespeichert werden, im Wallet-Ordner ist nicht "
         "genug Speicherplatz frei. Gib Speicherplatz frei und sende sie erneut.");
const QString newWalletSaveError =
    QStringLiteral("failed to save file \"/w/books/book-x/vorn.keys\": No space left on device");

// This program started again under the write-fault shim, the folder it is
// given full from the first write on (or, for a payment, once the payment
// is reviewed): it drives the window and prints what it shows, a line each.
const char fullFolderChild[] = "VORN_WINDOW_FULL_FOLDER";

QJsonObject twoBooks(const QString &root)
{
  writeFile(root + QStringLiteral("/vorn.keys"), "keys");
  writeFile(root + QStringLiteral("/books/") + book + QStringLiteral("/vorn.keys"), "keys");
  return QJsonObject{{QStringLiteral("version"), 1},
                     {QStringLiteral("active"), QStringLiteral("original")},
                     {QStringLiteral("books"),
                      QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("original")},
                                             {QStringLiteral("address"), own}},
                                 QJsonObject{{QStringLiteral("id"), book}, {QStringLiteral("address"), alice}}}}};
}

int runFullFolder(const QString &mode)
{
  QFile out;
  out.open(stdout, QIODevice::WriteOnly);
  const QString folder = qEnvironmentVariable("VORN_FAULT_DIR");
  if (mode == QLatin1String("language"))
  {
    Window w(QJsonObject{});
    if (!w.start())
      return 2;
    // On the settings page, then in the header.
    const auto choose = [&](const QString &name) {
      QQuickItem *button = w.made(name);
      if (button)
        QMetaObject::invokeMethod(button, "clicked");
      return button != nullptr;
    };
    w.turnTo(7);
    if (!waitUntil([&] { return w.made(QStringLiteral("settingsLanguage_en")) != nullptr; }, 5000) ||
        !choose(QStringLiteral("settingsLanguage_en")))
      return 3;
    const QString settingsLine = w.text(QStringLiteral("languageNotKept"));
    w.turnTo(0);
    if (!choose(QStringLiteral("headerLanguage_de")))
      return 4;
    out.write((w.shell->preferences.language() + QLatin1Char('\n') + settingsLine + QLatin1Char('\n') +
               w.text(QStringLiteral("paymentNoticeText")))
                  .toUtf8());
    return 0;
  }
  const QString tx = QString(64, QLatin1Char('e'));
  Window w(QJsonObject{{QStringLiteral("get_balance"), balanceOf(1000000000)},
                       {QStringLiteral("validate_address"), addressValid(true)},
                       {QStringLiteral("transfer"), transferOk(100000000, tx)},
                       {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), tx}})}},
           folder);
  if (!w.start() || !w.unlock())
    return 2;
  w.language(mode);
  w.preparePayment(QStringLiteral("1"));
  if (!waitUntil([&] { return w.wallet.review().value(QStringLiteral("id")).toString() == tx && !w.wallet.busy(); },
                 15000))
    return 3;
  // The folder fills up as the payment is sent.
  QFile control(qEnvironmentVariable("VORN_FAULT_CONTROL"));
  if (!control.open(QIODevice::WriteOnly) || control.write("1 1") != 3)
    return 4;
  control.close();
  w.click(QStringLiteral("confirmPayment"));
  if (!waitUntil([&] { return !w.wallet.busy() && !w.statusLine().isEmpty(); }, 15000))
    return 5;
  out.write((w.statusLine() + QLatin1Char('\n') +
             QString::number(answered(w.fake, QStringLiteral("relay_tx")).size()) + QLatin1Char('\n') +
             QString::number(QFile::exists(folder + QStringLiteral("/relay.json"))) + QLatin1Char('\n') +
             QString::number(w.wallet.review().value(QStringLiteral("committed")).toBool()))
                .toUtf8());
  return 0;
}

// Runs this program again in mode under the write-fault shim, failing with
// ENOSPC from the first write in `folder` on whenever `full`.
QStringList fullFolderRun(const QString &mode, const QString &folder, const QString &home, bool full)
{
  const QString control = home + QStringLiteral("/faults");
  QFile faults(control);
  if (!faults.open(QIODevice::WriteOnly) || faults.write(full ? "1 1" : "0 0") != 3)
    return {};
  faults.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QLatin1String(fullFolderChild), mode);
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VORN_WRITE_FAULT_SHIM));
  env.insert(QStringLiteral("VORN_FAULT_DIR"), folder);
  env.insert(QStringLiteral("VORN_FAULT_CONTROL"), control);
  // AddressSanitizer's runtime would otherwise insist on coming first.
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
  TestProcess child;
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {});
  if (!child.waitForFinished(90000) || child.exitCode() != 0)
  {
    qWarning("the child ended with %d: %s", child.exitCode(), child.readAllStandardError().constData());
    return {};
  }
  return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
}
}  // namespace window_texts

// "Lock wallet" locks the wallet and leaves the book open, and says so;
// closing the book still says that the book is closed.
void WindowTextsTest::lockingTheWalletSaysTheBookStaysOpen()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  for (const QString &language : languages)
  {
    QVERIFY(w.unlock());
    w.language(language);
    w.turnTo(0);
    // The pages of the book's earlier openings go, so that only this one's button is found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.click(QStringLiteral("lockWallet"));
    QVERIFY(!w.wallet.open());
    QVERIFY(w.window->property("bookOpened").toBool());
    QCOMPARE(statusOf(w.wallet), lockedBookOpen[language]);
    QCOMPARE(w.statusLine(), lockedBookOpen[language]);
    w.language(following(language));
    QCOMPARE(w.statusLine(), lockedBookOpen[following(language)]);
  }
  QVERIFY(w.unlock());
  QMetaObject::invokeMethod(w.window, "closeBook");
  QCOMPARE(statusOf(w.wallet), closing[QStringLiteral("cs")]);

  // A change not on disk that the service's own save as it ends keeps after
  // all (space came back): the lock says nothing of a change dropped.
  QVERIFY(w.openBook());
  QVERIFY(w.unlock());
  QJsonObject full = withMethods(QJsonObject{{QStringLiteral("store"), saveError("No space left on device")}});
  full.insert(QStringLiteral("sigterm_exit"), 0);
  w.fake.setScenario(full);
  w.wallet.refresh();
  QVERIFY(waitUntil([&] { return w.wallet.unsavedChange() && !w.wallet.busy(); }, 15000));
  w.turnTo(0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w.click(QStringLiteral("lockWallet"));
  QVERIFY(w.window->findChild<QObject *>(QStringLiteral("unsavedQuestion"))->property("visible").toBool());
  w.click(QStringLiteral("dropChange"));
  QVERIFY(!w.wallet.open());
  QCOMPARE(statusOf(w.wallet), lockedBookOpen[QStringLiteral("cs")]);
}

// A change of book refused for a change not on disk: the refusal goes once
// that change is saved, and once the lock drops it.
void WindowTextsTest::aSwitchRefusedForAnUnsavedChangeGoesOnceItIsSaved()
{
  QGuiApplication::setQuitOnLastWindowClosed(false);
  const QJsonObject idle{{QStringLiteral("get_balance"), balanceOf(1000000000)}};
  Window w(idle);
  writeFile(w.fake.walletDir() + QStringLiteral("/books.json"),
            QJsonDocument(twoBooks(w.fake.walletDir())).toJson(QJsonDocument::Compact));
  QVERIFY(w.start());
  QObject *question = w.window->findChild<QObject *>(QStringLiteral("unsavedQuestion"));
  QVERIFY(question);
  // A store that fails for want of space, then the user asks for the other book.
  const auto refused = [&](const QString &language) {
    w.setMethods(merged(idle, QJsonObject{{QStringLiteral("store"), saveError("No space left on device")}}));
    w.wallet.refresh();
    if (!waitUntil([&] { return w.wallet.unsavedChange() && !w.wallet.busy(); }, 15000))
      return false;
    w.language(language);
    w.turnTo(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!w.item(QStringLiteral("booksStrip"))->isVisible())
      w.click(QStringLiteral("walletSwitcher"));
    QQuickItem *entry = w.made(QStringLiteral("bookEntry_") + book);
    if (!entry)
      return false;
    QMetaObject::invokeMethod(entry, "clicked");
    return w.shell->walletBooks.active() == QLatin1String("original") &&
           w.text(QStringLiteral("booksStatus")) == unsavedSwitch[language];
  };
  for (const QString &language : languages)
  {
    QVERIFY(w.unlock());
    QVERIFY2(refused(language), qPrintable(w.text(QStringLiteral("booksStatus"))));
    // Space is back: the next round saves, and the refusal is no longer true.
    w.setMethods(idle);
    w.wallet.refresh();
    QVERIFY(waitUntil([&] { return !w.wallet.unsavedChange() && !w.wallet.busy(); }, 15000));
    QCOMPARE(w.text(QStringLiteral("booksStatus")), QString());
    QCOMPARE(w.shell->walletBooks.statusText(), QString());

    // Refused again, then the wallet is locked without the change.
    QVERIFY(refused(language));
    w.click(QStringLiteral("lockWallet"));
    QVERIFY(question->property("visible").toBool());
    w.click(QStringLiteral("dropChange"));
    QVERIFY(!w.wallet.open());
    QCOMPARE(w.shell->walletBooks.statusText(), QString());
    w.setMethods(idle);
  }
  QGuiApplication::setQuitOnLastWindowClosed(true);
}

// "The new wallet could not be saved" is the outcome of that try alone: it
// goes on "Back" and on another choice, and does not stand over the next form.
void WindowTextsTest::aNewBookFailureGoesWithItsForm()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  w.setMethods(createFails(newWalletSaveError));
  WalletBooks &books = w.shell->walletBooks;
  w.turnTo(0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w.click(QStringLiteral("walletSwitcher"));
  const auto failed = [&](const QString &language) {
    w.language(language);
    QQuickItem *way = w.made(QStringLiteral("bookWay_random"));
    if (!way)
      return false;
    if (!way->isVisible())
      w.click(QStringLiteral("addBook"));
    QMetaObject::invokeMethod(way, "clicked");
    w.type(QStringLiteral("bookPassword"), QStringLiteral("password-123"));
    // Asked again while the service's folder holds no keys file of its own.
    if (w.item(QStringLiteral("bookPasswordAgain"))->isVisible())
      w.type(QStringLiteral("bookPasswordAgain"), QStringLiteral("password-123"));
    w.click(QStringLiteral("bookSubmit"));
    return waitUntil([&] { return !books.isBusy() && !books.statusText().isEmpty(); }, 20000) &&
           w.text(QStringLiteral("bookStatus")) == noSpaceForNewWallet[language] &&
           w.text(QStringLiteral("booksStatus")) == noSpaceForNewWallet[language];
  };
  for (const QString &language : languages)
  {
    QVERIFY2(failed(language), qPrintable(w.text(QStringLiteral("bookStatus"))));
    w.click(QStringLiteral("bookBack"));
    QCOMPARE(w.text(QStringLiteral("bookStatus")), QString());
    QCOMPARE(w.text(QStringLiteral("booksStatus")), QString());
    // Another choice while the form stands: hiding the forms, or the wallets.
    QVERIFY(failed(language));
    w.click(QStringLiteral("addBook"));
    QCOMPARE(w.text(QStringLiteral("booksStatus")), QString());
    QCOMPARE(books.statusText(), QString());
    QVERIFY(failed(language));
    w.click(QStringLiteral("walletSwitcher"));
    QCOMPARE(books.statusText(), QString());
    w.click(QStringLiteral("walletSwitcher"));
    QCOMPARE(w.text(QStringLiteral("booksStatus")), QString());
  }
}

// The payment's record cannot be written for want of space: the line says
// why, and that nothing was sent; nothing was relayed or left to relay.
void WindowTextsTest::aPaymentWhoseRecordTheFolderRefusesSaysNothingWasSent()
{
  for (const QString &language : languages)
  {
    const QTemporaryDir home;
    const QString folder = home.path() + QStringLiteral("/wallet");
    QVERIFY(QDir().mkpath(folder));
    const QStringList shown =
        fullFolderRun(language, QFileInfo(folder).canonicalFilePath(), home.path(), false);
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[0], paymentNotSent[language]);
    QCOMPARE(shown[1], QStringLiteral("0"));
    QCOMPARE(shown[2], QStringLiteral("0"));
    QCOMPARE(shown[3], QStringLiteral("0"));
  }
}

// A language chosen while the settings folder is full is used, and the page
// where it was chosen says that it is not kept; the next start is as before.
void WindowTextsTest::aLanguageTheSettingsFolderRefusesSaysSo()
{
  const QTemporaryDir home;
  const QString folder = QFileInfo(home.path()).canonicalFilePath();
  const QStringList shown = fullFolderRun(QStringLiteral("language"), folder, folder, true);
  QCOMPARE(shown.size(), 3);
  QCOMPARE(shown[0], QStringLiteral("de"));
  QCOMPARE(shown[1], languageNotKept[QStringLiteral("en")]);
  QCOMPARE(shown[2], languageNotKept[QStringLiteral("de")]);
  // Nothing of either choice reached the settings.
  QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext())
  {
    const QString path = files.next();
    if (path.endsWith(QLatin1String(".conf")))
      QVERIFY2(!readAll(path).contains("language"), qPrintable(path));
  }
}

namespace
{
const Said contactNoSpace =
    said("Změna adresáře ještě není uložená na disku: ve složce peněženky není dost volného místa. Jakmile místo "
         "uvolníš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.",
         "The address book change is not yet saved on disk: there is not enough free space in the wallet folder. Once "
         "you free some space, the save is retried by itself, or use Retry saving the address book. Until then, do not "
         "close the wallet.",
         "Die Adressbuchänderung ist noch nicht auf dem Datenträger gespeichert: Im Wallet-Ordner ist nicht genug "
         "Speicherplatz frei. Sobald du Speicherplatz freigibst, wird das Speichern von selbst wiederholt, oder "
         "verwende Speichern des Adressbuchs wiederholen. Bis dahin schließe das Wallet nicht.");
const Said contactNoPermission =
    said("Změna adresáře ještě není uložená na disku: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile "
         "zápis povolíš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku "
         "nezavírej.",
         "The address book change is not yet saved on disk: the wallet folder cannot be written to (no permission). "
         "Once you allow writing, the save is retried by itself, or use Retry saving the address book. Until then, do "
         "not close the wallet.",
         "Die Adressbuchänderung ist noch nicht auf dem Datenträger gespeichert: In den Wallet-Ordner kann nicht "
         "geschrieben werden (keine Berechtigung). Sobald du das Schreiben erlaubst, wird das Speichern von selbst "
         "wiederholt, oder verwende Speichern des Adressbuchs wiederholen. Bis dahin schließe das Wallet nicht.");
const Said contactSaved = said("Kontakt je uložený.", "The contact is saved.", "Der Kontakt ist gespeichert.");
}  // namespace

// A contact whose store the full (or unwritable) folder refuses: the address
// book's line names the cause and says, as the save failure above it does,
// that the save is retried by itself; once the folder takes it, it is.
void WindowTextsTest::anUnsavedContactSaysWhyAndThatTheSaveIsRetried()
{
  const QJsonObject idle{
      {QStringLiteral("get_balance"), balanceOf(1000000000)},
      {QStringLiteral("validate_address"), addressValid(true)},
      {QStringLiteral("add_address_book"), result(QJsonObject{{QStringLiteral("index"), 0}})},
      {QStringLiteral("get_address_book"), result(QJsonObject{{QStringLiteral("entries"), QJsonArray()}})}};
  // The service took the contact; its store is what fails.
  const QJsonObject added{{QStringLiteral("get_address_book"),
                           result(QJsonObject{{QStringLiteral("entries"),
                                               QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                                                      {QStringLiteral("description"), QStringLiteral("Alice")},
                                                                      {QStringLiteral("address"), alice}}}}})}};
  Window w(idle);
  QVERIFY(w.start());
  const struct
  {
    const char *cause;
    const Said *line;
    const Said *top;
  } rows[] = {{"No space left on device", &contactNoSpace, &noSpaceToSave},
              {"Permission denied", &contactNoPermission, &noPermissionToSave}};
  for (const auto &row : rows)
    for (const QString &language : languages)
    {
      w.setMethods(idle);
      QVERIFY(w.unlock());
      w.language(language);
      w.turnTo(1);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (!w.item(QStringLiteral("recipientContactsStatus"))->isVisible() &&
          !w.item(QStringLiteral("addKnownContact"))->isVisible())
        w.click(QStringLiteral("openRecipientContacts"));
      w.click(QStringLiteral("addKnownContact"));
      w.type(QStringLiteral("contactName"), QStringLiteral("Alice"));
      w.type(QStringLiteral("contactAddress"), alice);
      // The book's own load, which the panel's opening starts, is done.
      QVERIFY(waitUntil([&] { return !w.wallet.property("contactsBusy").toBool() && !w.wallet.busy(); }, 15000));
      w.setMethods(merged(merged(idle, added), QJsonObject{{QStringLiteral("store"), saveError(row.cause)}}));
      w.click(QStringLiteral("saveContact"));
      QVERIFY(waitUntil([&] { return w.wallet.property("contactsSavePending").toBool() && !w.wallet.busy(); }, 15000));
      QCOMPARE(w.text(QStringLiteral("recipientContactsStatus")), (*row.line)[language]);
      QCOMPARE(w.text(QStringLiteral("sendSaveFailure")),
               (*row.top)[language] + QLatin1Char(' ') + paymentWaitsForTheSave[language]);
      QVERIFY(w.item(QStringLiteral("retryRecipientContactsStore"))->isVisible());
      w.language(following(language));
      QCOMPARE(w.text(QStringLiteral("recipientContactsStatus")), (*row.line)[following(language)]);
      w.language(language);
      // The folder takes writes again: the next round's save holds the change, unasked.
      w.setMethods(merged(idle, added));
      w.wallet.refresh();
      QVERIFY(waitUntil([&] { return !w.wallet.property("contactsSavePending").toBool() && !w.wallet.busy(); }, 15000));
      QCOMPARE(w.text(QStringLiteral("recipientContactsStatus")), contactSaved[language]);
      w.wallet.lock();
    }
}