// The real window over the controller on the fake service, in Czech, English
// and German from the built catalogues: the amounts it shows and takes, and
// its status lines, which go once they stop being true, follow every switch
// of language whichever language made them, and show where the user is.
#include "window_texts.h"

void WindowTextsTest::linesInEveryLanguage_data()
{
  QTest::addColumn<QString>("source");
  QTest::addColumn<QStringList>("values");
  QTest::addColumn<int>("code");
  QTest::addColumn<Said>("expected");
  QTest::newRow("plain") << closing.value(QStringLiteral("cs")) << QStringList() << 0 << closing;
  QTest::newRow("a value") << QStringLiteral("Řádek %1: příjemce už je v seznamu.") << QStringList{QStringLiteral("3")} << 0
                           << said("Řádek 3: příjemce už je v seznamu.", "Line 3: the recipient is already in the list.",
                                   "Zeile 3: Der Empfänger steht bereits in der Liste.");
  // Filled in one pass: a marker the value brings stays.
  QTest::newRow("a value with a marker")
      << QStringLiteral("Řádek %1: příjemce už je v seznamu.") << QStringList{QStringLiteral("%1")} << 0
      << said("Řádek %1: příjemce už je v seznamu.", "Line %1: the recipient is already in the list.",
              "Zeile %1: Der Empfänger steht bereits in der Liste.");
  QTest::newRow("the service's code")
      << QStringLiteral("Synchronizace jádra selhala.") << QStringList() << -13
      << said("Synchronizace jádra selhala. (RPC -13)", "The engine's synchronisation failed. (RPC -13)",
              "Die Synchronisation des Kerns ist fehlgeschlagen. (RPC -13)");
}

void WindowTextsTest::linesInEveryLanguage()
{
  QFETCH(QString, source);
  QFETCH(QStringList, values);
  QFETCH(int, code);
  QFETCH(Said, expected);
  const QByteArray utf8 = source.toUtf8();
  StatusLine line(utf8.constData(), values);
  if (code != 0)
    line = line.withCode(code);
  for (const QString &language : languages)
  {
    QTranslator catalogue;
    if (language != QLatin1String("cs"))
    {
      QVERIFY(catalogue.load(QStringLiteral(":/i18n/vorn_") + language + QStringLiteral(".qm")));
      QCoreApplication::installTranslator(&catalogue);
    }
    QCOMPARE(line.shown("NativeWallet"), expected[language]);
    QCOMPARE(line.toMap().value(QStringLiteral("source")).toString(), source);
    QCoreApplication::removeTranslator(&catalogue);
  }
}

void WindowTextsTest::amountsFollowTheLanguage()
{
  Window w(QJsonObject{{QStringLiteral("get_balance"), balanceOf(0)}});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const struct
  {
    qint64 atoms;
    const char *comma;
    const char *point;
  } rows[] = {{150000000, "1,500", "1.500"},
              {60150000000, "601,500", "601.500"},
              {1020000, "0,010 200", "0.010 200"},
              {2399848530000, "23 998,485 300", "23 998.485 300"},
              {0, "0", "0"}};
  for (const auto &row : rows)
  {
    w.setMethods(QJsonObject{{QStringLiteral("get_balance"), balanceOf(row.atoms)}});
    w.wallet.refresh();
    QVERIFY2(waitUntil([&] { return w.wallet.property("unlocked").toString() == QLatin1String(row.comma) && !w.wallet.busy(); },
                       15000),
             row.comma);
    w.turnTo(0);
    // Each language's form, then Czech again: every switch turns them at once.
    for (const QString &language : languages + QStringList{QStringLiteral("cs")})
    {
      w.language(language);
      const bool english = language == QLatin1String("en");
      const QString shown = QString::fromUtf8(english ? row.point : row.comma);
      QCOMPARE(shown, TwemAmount::formatCanonical(decimal(row.atoms), !english));
      QCOMPARE(w.text(QStringLiteral("balanceAmount")), shown + QStringLiteral(" VORN"));
      QCOMPARE(w.text(QStringLiteral("balanceSpendable")), spendable[language].arg(shown));
    }
  }
}

// What the user types, read as the language in force writes it, through a
// single payment, the second line of a batch and a stake: an amount reaches
// the service exactly, or a sign that groups thousands in that language is
// refused before anything is asked.
void WindowTextsTest::typedAmountsAreReadByTheLanguage()
{
  const QString bob = QStringLiteral("C") + QString(94, QLatin1Char('b'));
  const QString stakes = QStringLiteral("vorn_stakes");
  const QString height = QStringLiteral("get_height");
  const QJsonObject methods{
      {QStringLiteral("get_balance"), balanceOf(3000000000000)},
      {QStringLiteral("validate_address"), addressValid(true)},
      {height, result(QJsonObject{{QStringLiteral("height"), 10001}})},
      {stakes, result(QJsonObject{{QStringLiteral("active"), true}, {QStringLiteral("positions"), QJsonArray()}})},
      // Only what is asked counts here: the batch and the stake end refused by the service.
      {QStringLiteral("vorn_prepare_stake"), error(-1)}};
  Window w(methods);
  w.chainHeight = 10001;
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  w.wallet.loadStakes();
  QVERIFY(w.settled());
  QVERIFY(w.wallet.property("stakingReady").toBool());
  // The batch's example writes its amounts as the language reads them.
  const Said example = said("Adresa1;1,5\nAdresa2;2,75", "Address1;1.5\nAddress2;2.75", "Adresse1;1,5\nAdresse2;2,75");
  w.turnTo(1);
  for (const QString &language : languages)
  {
    w.language(language);
    QCOMPARE(w.item(QStringLiteral("batchRecipients"))->property("placeholderText").toString(), example[language]);
  }
  enum Way
  {
    payment,
    batchLine,
    stake
  };
  const struct
  {
    const char *language;
    const char *typed;
    // Atomic units asked for, 0 when refused with `refusal` (or the field's
    // own text where there is none).
    qint64 atoms;
    const Said *refusal;
    const Said *onLine2;
  } rows[] = {{"en", "1,000", 0, &commaGroups, &commaGroupsOnLine2},
              {"en", "12,500", 0, &commaGroups, &commaGroupsOnLine2},
              {"en", "1,500", 0, &commaGroups, &commaGroupsOnLine2},
              // No-break spaces group as spaces do.
              {"en", "1\u00a0000,500", 0, &commaGroups, &commaGroupsOnLine2},
              {"en", "1.5", 150000000, nullptr, nullptr},
              {"en", "1,5", 150000000, nullptr, nullptr},
              // The English forms the window shows, typed back.
              {"en", "23 998.485 300", 2399848530000, nullptr, nullptr},
              {"en", "601.500", 60150000000, nullptr, nullptr},
              {"en", "0.010 200", 1020000, nullptr, nullptr},
              // A comma before other than three digits is the decimal sign, as before.
              {"en", "1,50", 150000000, nullptr, nullptr},
              {"en", "0,010 200", 1020000, nullptr, nullptr},
              // Both signs can be read two ways: refused, never guessed.
              {"en", "1,500.5", 0, nullptr, nullptr},
              {"en", "1.500,5", 0, nullptr, nullptr},
              {"de", "1.000", 0, &pointGroups, &pointGroupsOnLine2},
              {"de", "12.500", 0, &pointGroups, &pointGroupsOnLine2},
              {"de", "1,5", 150000000, nullptr, nullptr},
              {"de", "1,500", 150000000, nullptr, nullptr},
              {"de", "1.5", 150000000, nullptr, nullptr},
              {"de", "23 998,485 300", 2399848530000, nullptr, nullptr},
              // Czech writes decimals with a comma; a point before three digits is how many write thousands.
              {"cs", "1.000", 0, &czechPointGroups, &czechPointGroupsOnLine2},
              {"cs", "12.500", 0, &czechPointGroups, &czechPointGroupsOnLine2},
              {"cs", "1,000", 100000000, nullptr, nullptr},
              {"cs", "1,5", 150000000, nullptr, nullptr},
              {"cs", "1.5", 150000000, nullptr, nullptr},
              {"cs", "1.50", 150000000, nullptr, nullptr},
              {"cs", "23 998,485 300", 2399848530000, nullptr, nullptr},
              {"cs", "1,500.5", 0, nullptr, nullptr}};
  for (const auto &row : rows)
  {
    const QString language = QString::fromLatin1(row.language);
    const QString typed = QString::fromUtf8(row.typed);
    for (const Way way : {payment, batchLine, stake})
    {
      const QByteArray name = QByteArray(row.language) + " " + row.typed + " as " +
                              (way == payment ? "a payment" : way == batchLine ? "a batch line" : "a stake");
      const QString method = way == stake ? QStringLiteral("vorn_prepare_stake") : QStringLiteral("transfer");
      w.setMethods(merged(methods, QJsonObject{{QStringLiteral("transfer"),
                                                way == payment ? transferOk(row.atoms, QString(64, QLatin1Char('a')))
                                                               : error(-1)}}));
      w.language(language);
      const qsizetype asked = w.fake.requests(method).size();
      if (way == payment)
        w.preparePayment(typed);
      else if (way == batchLine)
        w.wallet.prepareBatch(alice + QStringLiteral(";1\n") + bob + QLatin1Char(';') + typed);
      else
        w.wallet.prepareStake(typed, 365);
      QVERIFY2(w.settled(), name.constData());
      const QList<QJsonObject> requests = w.fake.requests(method);
      if (row.atoms == 0)
      {
        QVERIFY2(requests.size() == asked, name.constData());
        const Said *refusal = way == batchLine ? row.onLine2 : row.refusal;
        if (!refusal)
          continue;
        // Made in one language, shown in the next: the line names the language it refuses in.
        for (const QString &shownIn : {language, following(language)})
        {
          w.language(shownIn);
          QVERIFY2(statusOf(w.wallet) == (*refusal)[shownIn], qPrintable(name + ": " + statusOf(w.wallet)));
          if (way != stake)
            QCOMPARE(w.statusLine(), (*refusal)[shownIn]);
        }
        continue;
      }
      QVERIFY2(requests.size() == asked + 1, name.constData());
      const QJsonObject params = paramsOf(requests.last());
      if (way == stake)
      {
        QCOMPARE(params.value(QLatin1String("amount")).toInteger(), row.atoms);
        continue;
      }
      const QJsonArray destinations = params.value(QLatin1String("destinations")).toArray();
      QCOMPARE(destinations.size(), way == payment ? 1 : 2);
      QCOMPARE(destinations.last()[QLatin1String("amount")].toInteger(), row.atoms);
      if (way == batchLine)
        continue;
      // The review shows what goes out in the language's form, which reads back to the same units.
      const QString shown = TwemAmount::formatCanonical(decimal(row.atoms), language != QLatin1String("en"));
      const QString amountLine = w.text(QStringLiteral("reviewSummary")).section(QLatin1Char('\n'), 3, 3);
      QVERIFY2(amountLine.endsWith(QStringLiteral(" · %1 VORN").arg(shown)), qPrintable(name + ": " + amountLine));
      QCOMPARE(parseAmount(shown), row.atoms);
      QVERIFY2(groupedAmountRefusal(shown).isEmpty(), name.constData());
      w.click(QStringLiteral("editPayment"));
      QVERIFY(w.settled());
    }
  }
}

void WindowTextsTest::addressRefusalGoesWhenTheRecipientIsEdited()
{
  Window w(QJsonObject{{QStringLiteral("validate_address"), addressValid(false)}});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  for (const QString &language : languages)
  {
    w.language(language);
    w.preparePayment(QStringLiteral("1"));
    QVERIFY(w.settled());
    QCOMPARE(w.statusLine(), invalidAddress[language]);
    // Made in one language, shown in the next.
    w.language(following(language));
    QCOMPARE(w.statusLine(), invalidAddress[following(language)]);
    w.type(QStringLiteral("sendRecipient"), alice.left(94));
    QCOMPARE(w.statusLine(), QString());
    QVERIFY(w.source().isEmpty());
  }
}

// A refusal of the amount goes on the first edit of the field it refused,
// and belongs to its form: turning to the other form takes it away, and the
// batch's own goes once its list is edited, emptied say.
void WindowTextsTest::amountRefusalGoesWithWhatItRefused()
{
  const QString bob = QStringLiteral("C") + QString(94, QLatin1Char('b'));
  Window w(QJsonObject{{QStringLiteral("get_balance"), balanceOf(3000000000000)},
                       {QStringLiteral("validate_address"), addressValid(true)}});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const struct
  {
    const char *language;
    const char *grouped;
    const char *corrected;
    const Said &refusal;
    const Said &onLine2;
  } rows[] = {{"en", "12,500", "12500", commaGroups, commaGroupsOnLine2},
              {"de", "12.500", "12,5", pointGroups, pointGroupsOnLine2},
              {"cs", "12.500", "12,5", czechPointGroups, czechPointGroupsOnLine2}};
  for (const auto &row : rows)
  {
    const QString language = QString::fromLatin1(row.language);
    w.language(language);
    w.preparePayment(QString::fromLatin1(row.grouped));
    QVERIFY(w.settled());
    QCOMPARE(w.statusLine(), row.refusal[language]);
    w.type(QStringLiteral("sendAmount"), QString::fromLatin1(row.corrected));
    QCOMPARE(w.statusLine(), QString());
    QVERIFY(w.source().isEmpty());

    // Made on the single form, the line is not carried to the batch form.
    w.preparePayment(QString::fromLatin1(row.grouped));
    QVERIFY(w.settled());
    QCOMPARE(w.statusLine(), row.refusal[language]);
    w.click(QStringLiteral("sendModeToggle"));
    QVERIFY(w.item(QStringLiteral("batchForm"))->isVisible());
    QCOMPARE(w.statusLine(), QString());

    // The batch's refusal of its second line goes once the list is emptied,
    // and does not follow the user back to the single form.
    for (const bool emptied : {true, false})
    {
      w.type(QStringLiteral("batchRecipients"), alice + QStringLiteral(";1\n") + bob + QLatin1Char(';') +
                                                    QString::fromLatin1(row.grouped));
      w.click(QStringLiteral("prepareBatch"));
      QVERIFY(w.settled());
      QCOMPARE(w.statusLine(), row.onLine2[language]);
      if (emptied)
        w.type(QStringLiteral("batchRecipients"), QString());
      else
        w.click(QStringLiteral("sendModeToggle"));
      QCOMPARE(w.statusLine(), QString());
    }
    QVERIFY(w.item(QStringLiteral("singleForm"))->isVisible());
  }
}

// The batch's review counts its recipients as each language does: Czech has
// one form for 2 to 4 and another from 5.
void WindowTextsTest::batchReviewCountsItsRecipients()
{
  const QJsonObject methods{{QStringLiteral("get_balance"), balanceOf(3000000000000)},
                            {QStringLiteral("validate_address"), addressValid(true)}};
  Window w(methods);
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const Said two = said("2 příjemci · 1 transakce", "2 recipients · 1 transaction", "2 Empfänger · 1 Transaktion");
  const Said five = said("5 příjemců · 1 transakce", "5 recipients · 1 transaction", "5 Empfänger · 1 Transaktion");
  const struct
  {
    int count;
    const Said &line;
  } rows[] = {{2, two}, {5, five}};
  for (const auto &[count, line] : rows)
  {
    QString list;
    QJsonArray amounts;
    for (int i = 0; i < count; ++i)
    {
      list += QStringLiteral("C") + QString(94, QLatin1Char("abcde"[i])) + QStringLiteral(";1\n");
      amounts.append(100000000);
    }
    QJsonObject transfer =
        transferOk(count * qint64(100000000), QString(64, QLatin1Char('f'))).value(QLatin1String("result")).toObject();
    transfer.insert(QStringLiteral("amounts_by_dest"), QJsonObject{{QStringLiteral("amounts"), amounts}});
    w.setMethods(merged(methods, QJsonObject{{QStringLiteral("transfer"), result(transfer)}}));
    w.turnTo(1);
    w.wallet.prepareBatch(list);
    const auto reviewed = [&] {
      return w.wallet.review().value(QStringLiteral("kind")).toString() == QLatin1String("batch") && !w.wallet.busy();
    };
    QVERIFY(waitUntil(reviewed, 15000));
    for (const QString &language : languages + QStringList{QStringLiteral("cs")})
    {
      w.language(language);
      QCOMPARE(w.text(QStringLiteral("batchSummary")).section(QLatin1Char('\n'), 0, 0), line[language]);
    }
    w.click(QStringLiteral("editPayment"));
    QVERIFY(w.settled());
  }
}

// A payment notice is shown in the language in force and turns with a switch
// for as long as it stands.
void WindowTextsTest::paymentNoticeFollowsASwitch()
{
  const QJsonObject methods{{QStringLiteral("get_balance"), balanceOf(100000000)}};
  // The payments an earlier run announced are no news to this one: it starts
  // as on a first start of the program.
  QSettings().remove(QStringLiteral("desktop/receipts"));
  Window w(methods);
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  QQuickItem *notice = w.item(QStringLiteral("paymentNotice"));
  QObject *timer = w.window->findChild<QObject *>(QStringLiteral("paymentNoticeTimer"));
  QVERIFY(notice && timer);
  // The first round after the unlock sets what counts as new.
  w.wallet.refresh();
  QVERIFY(w.settled());
  QVERIFY(!notice->isVisible());
  QJsonArray arrived;
  for (const QString &language : languages)
  {
    w.language(language);
    // A payment newer than the wallet's first look at its history.
    arrived.append(QJsonObject{{QStringLiteral("txid"), QString(64, QLatin1Char("abc"[languages.indexOf(language)]))},
                               {QStringLiteral("amount"), 150000000},
                               {QStringLiteral("height"), 90},
                               {QStringLiteral("timestamp"), QDateTime::currentSecsSinceEpoch() + 3600}});
    w.setMethods(merged(methods, QJsonObject{{QStringLiteral("get_transfers"),
                                              result(QJsonObject{{QStringLiteral("in"), arrived}})}}));
    w.wallet.refresh();
    QVERIFY2(waitUntil([&] { return notice->isVisible(); }, 15000), qPrintable(language));
    // It stays for the checks, however long a busy machine takes over them.
    QMetaObject::invokeMethod(timer, "stop");
    for (const QString &shownIn : {language, following(language), following(following(language)), language})
    {
      w.language(shownIn);
      QCOMPARE(w.text(QStringLiteral("paymentNoticeText")), newPayment[shownIn]);
    }
    QMetaObject::invokeMethod(notice, "close");
    QVERIFY(w.settled());
  }
}

// The advertisements' reward field shows the stored reward as the language
// writes decimals, so that saving it as shown is never refused, after a
// switch as well; a reward the user typed stays as typed.
void WindowTextsTest::theFilledInRewardIsTakenInEveryLanguage()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  WalletAds &ads = w.shell->walletAds;
  w.language(QStringLiteral("en"));
  QVERIFY(ads.save(QStringLiteral("0.001"), 3, QString(), QString()));
  w.turnTo(11);
  const Said filled = said("0,001", "0.001", "0,001");
  for (const QString &language : languages + QStringList{QStringLiteral("cs")})
  {
    w.language(language);
    QCOMPARE(w.text(QStringLiteral("adsReward")), filled[language]);
    w.click(QStringLiteral("adsSave"));
    QCOMPARE(ads.statusText(), offerSaved[language]);
    QCOMPARE(ads.property("minimum").toString(), QStringLiteral("0.001"));
  }
  w.type(QStringLiteral("adsReward"), QStringLiteral("0,25"));
  w.language(QStringLiteral("en"));
  QCOMPARE(w.text(QStringLiteral("adsReward")), QStringLiteral("0,25"));
}

void WindowTextsTest::closingTextGoesWhenTheBookOpens()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  for (const QString &language : languages)
  {
    QVERIFY(w.unlock());
    w.language(language);
    QMetaObject::invokeMethod(w.window, "closeBook");
    QCOMPARE(statusOf(w.wallet), closing[language]);
    w.language(following(language));
    QCOMPARE(statusOf(w.wallet), closing[following(language)]);
    QVERIFY(w.openBook());
    QCOMPARE(statusOf(w.wallet), QString());
    QCOMPARE(w.statusLine(), QString());
  }
}

void WindowTextsTest::anotherBookSaysNothingOfAClosedBook()
{
  Window w(QJsonObject{});
  // Two books, the first one active; the service answers one address for both.
  const QString root = w.fake.walletDir();
  writeFile(root + QStringLiteral("/vorn.keys"), "keys");
  writeFile(root + QStringLiteral("/books/") + book + QStringLiteral("/vorn.keys"), "keys");
  writeFile(root + QStringLiteral("/books.json"),
            QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                      {QStringLiteral("active"), QStringLiteral("original")},
                                      {QStringLiteral("books"),
                                       QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("original")},
                                                              {QStringLiteral("address"), own}},
                                                  QJsonObject{{QStringLiteral("id"), book},
                                                              {QStringLiteral("address"), alice}}}}})
                .toJson(QJsonDocument::Compact));
  QVERIFY(w.start());
  QString target = book;
  for (const QString &language : languages)
  {
    QVERIFY(w.unlock());
    w.language(language);
    w.turnTo(0);
    w.shell->walletBooks.select(target);
    QCOMPARE(w.shell->walletBooks.property("activeId").toString(), target);
    // The book stays open: its closing is not said, the selection is.
    QCOMPARE(statusOf(w.wallet), QString());
    QCOMPARE(w.statusLine(), QString());
    QCOMPARE(w.text(QStringLiteral("booksStatus")), readyToUnlock[language]);
    w.language(following(language));
    QCOMPARE(w.text(QStringLiteral("booksStatus")), readyToUnlock[following(language)]);
    QCOMPARE(w.shell->walletBooks.property("status").toString(), readyToUnlock[following(language)]);
    // Once the selected wallet is open, the selection's text is no longer true.
    QVERIFY(w.unlock());
    QCOMPARE(w.text(QStringLiteral("booksStatus")), QString());
    target = target == book ? QStringLiteral("original") : book;
  }
}

// A store that fails for want of space or of permission: the balance's line
// and the send chapter say so, the balance stays unverified and nothing can be
// sent until a store holds; a payment the node took then asks only for the save.
void WindowTextsTest::aFailedSaveIsNamedWithItsCause()
{
  const QJsonObject idle{{QStringLiteral("get_balance"), balanceOf(1000000000)},
                         {QStringLiteral("validate_address"), addressValid(true)}};
  Window w(idle);
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const struct
  {
    const char *cause;
    const Said *line;
    const Said *accepted;
  } rows[] = {{"No space left on device", &noSpaceToSave, &acceptedNoSpace},
              {"Permission denied", &noPermissionToSave, &acceptedNoPermission}};
  int payment = 0;
  for (const auto &row : rows)
    for (const QString &language : languages)
    {
      const QString where = QLatin1String(row.cause) + QStringLiteral(", ") + language;
      w.setMethods(merged(idle, QJsonObject{{QStringLiteral("store"), saveError(row.cause)}}));
      w.wallet.refresh();
      QVERIFY2(waitUntil([&] { return w.wallet.property("unsavedChange").toBool() && !w.wallet.busy(); }, 15000),
               qPrintable(where));
      w.language(language);
      w.turnTo(0);
      QCOMPARE(w.text(QStringLiteral("syncProgress")), (*row.line)[language]);
      QCOMPARE(w.text(QStringLiteral("balanceHeading")), unverified[language]);
      w.turnTo(1);
      QVERIFY(w.item(QStringLiteral("sendSaveFailure"))->isVisible());
      QCOMPARE(w.text(QStringLiteral("sendSaveFailure")),
               (*row.line)[language] + QLatin1Char(' ') + paymentWaitsForTheSave[language]);
      QVERIFY(!w.item(QStringLiteral("preparePayment"))->isEnabled());
      w.language(following(language));
      QCOMPARE(w.text(QStringLiteral("sendSaveFailure")),
               (*row.line)[following(language)] + QLatin1Char(' ') + paymentWaitsForTheSave[following(language)]);
      w.language(language);

      // Space is back: the next round saves, and a payment can be made.
      w.setMethods(idle);
      w.wallet.refresh();
      QVERIFY2(waitUntil([&] { return w.wallet.property("syncReady").toBool() && !w.wallet.busy(); }, 15000),
               qPrintable(where));
      QCOMPARE(w.text(QStringLiteral("sendSaveFailure")), QString());
      QVERIFY(w.item(QStringLiteral("preparePayment"))->isEnabled());

      // The node takes a payment whose save then fails: the main button is the save.
      const QString tx = QString(64, QLatin1Char("abcdef"[payment++]));
      const QJsonObject paying =
          merged(idle, QJsonObject{{QStringLiteral("transfer"), transferOk(100000000, tx)},
                                   {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), tx}})}});
      w.setMethods(paying);
      w.preparePayment(QStringLiteral("1"));
      QVERIFY(waitUntil([&] { return w.wallet.review().value(QStringLiteral("id")).toString() == tx && !w.wallet.busy(); },
                        15000));
      w.setMethods(merged(paying, QJsonObject{{QStringLiteral("store"), saveError(row.cause)}}));
      w.click(QStringLiteral("confirmPayment"));
      QVERIFY2(waitUntil([&] { return w.statusLine() == (*row.accepted)[language] && !w.wallet.busy(); }, 15000),
               qPrintable(w.statusLine()));
      QCOMPARE(w.text(QStringLiteral("confirmPayment")), retrySavingTheWallet[language]);
      w.language(following(language));
      QCOMPARE(w.statusLine(), (*row.accepted)[following(language)]);
      QCOMPARE(w.text(QStringLiteral("confirmPayment")), retrySavingTheWallet[following(language)]);
      w.language(language);
      // Pressed while the folder still refuses: the save ran again, and the review says it failed again.
      QVERIFY(!w.shown(QStringLiteral("saveFailedAgain")));
      const qsizetype stores = answered(w.fake, QStringLiteral("store")).size();
      QVERIFY(dialog_driver::press(w.window, w.item(QStringLiteral("confirmPayment"))));
      QVERIFY2(waitUntil([&] { return w.shown(QStringLiteral("saveFailedAgain")) != nullptr && !w.wallet.busy(); }, 15000),
               qPrintable(where));
      QVERIFY(answered(w.fake, QStringLiteral("store")).size() > stores);
      QCOMPARE(w.text(QStringLiteral("saveFailedAgain")), retriedAndFailed[language]);
      QCOMPARE(w.statusLine(), (*row.accepted)[language]);
      w.language(following(language));
      QCOMPARE(w.text(QStringLiteral("saveFailedAgain")), retriedAndFailed[following(language)]);
      w.language(language);
      // Pressed once space is back, it saves; the payment is not relayed again.
      w.setMethods(paying);
      w.click(QStringLiteral("confirmPayment"));
      QVERIFY(waitUntil([&] { return w.wallet.property("transferId").toString() == tx && !w.wallet.busy(); }, 15000));
      QCOMPARE(w.statusLine(), handedOver[language]);
      QCOMPARE(answered(w.fake, QStringLiteral("relay_tx")).size(), payment);
      QVERIFY(w.settled());
    }
}

// A close of the book or of the window while the address book's change is
// not on disk asks first; the change goes only when the user says so, and the
// close then says what was not kept.
void WindowTextsTest::closingWithAnUnsavedChangeAsks()
{
  QGuiApplication::setQuitOnLastWindowClosed(false);
  const QJsonObject idle = aliceInTheBook();
  const QJsonObject full = merged(idle, QJsonObject{{QStringLiteral("store"), saveError("No space left on device")}});
  Window w(idle);
  QVERIFY(w.start());
  QObject *question = w.window->findChild<QObject *>(QStringLiteral("unsavedQuestion"));
  QVERIFY(question);
  const auto asked = [&] { return question->property("visible").toBool(); };
  // A contact the service took, whose store fails for want of space.
  const auto unsavedContact = [&] {
    w.setMethods(idle);
    if (!w.unlock())
      return false;
    w.setMethods(full);
    w.wallet.saveContact(QStringLiteral("Alice"), alice);
    return waitUntil([&] { return w.wallet.property("contactsSavePending").toBool() && !w.wallet.busy(); }, 15000);
  };
  for (const QString &language : languages)
  {
    QVERIFY(unsavedContact());
    w.language(language);
    w.click(QStringLiteral("panelCloseBook"));
    QVERIFY(asked());
    QVERIFY(w.wallet.open() && w.window->property("bookOpened").toBool());
    QCOMPARE(w.text(QStringLiteral("unsavedReason")),
             noSpaceToSave[language] + QStringLiteral("\n\n") + contactWouldGo[language]);
    QCOMPARE(w.text(QStringLiteral("dropChange")), closeAndDrop[language]);
    QCOMPARE(w.text(QStringLiteral("unsavedRetryFailed")), QString());
    // Waiting keeps the wallet and its change.
    w.click(QStringLiteral("waitForSave"));
    QVERIFY(waitUntil([&] { return !asked(); }, 5000));
    QVERIFY(w.wallet.open() && w.wallet.property("contactsSavePending").toBool());
    // The save again, on a disk still full: the question comes back and says
    // that the save ran and failed, where no button stood.
    const qsizetype stores = answered(w.fake, QStringLiteral("store")).size();
    w.click(QStringLiteral("panelCloseBook"));
    QVERIFY(asked());
    QTest::qWait(300);
    const QQuickItem *retry = w.item(QStringLiteral("retrySave"));
    const QRectF retryAt = retry->mapRectToScene(QRectF(0, 0, retry->width(), retry->height()));
    w.clickAt(retry);
    QVERIFY(waitUntil([&] { return asked() && !w.wallet.busy(); }, 15000));
    QVERIFY(answered(w.fake, QStringLiteral("store")).size() > stores);
    QVERIFY(w.wallet.open());
    QCOMPARE(w.text(QStringLiteral("unsavedRetryFailed")), retriedAndFailed[language]);
    QTest::qWait(300);
    QCOMPARE(retry->mapRectToScene(QRectF(0, 0, retry->width(), retry->height())), retryAt);
    w.language(following(language));
    QCOMPARE(w.text(QStringLiteral("unsavedRetryFailed")), retriedAndFailed[following(language)]);
    w.language(language);
    // Closing without it: the change goes, and the line says what was not kept.
    w.click(QStringLiteral("dropChange"));
    QVERIFY(!asked());
    QVERIFY(!w.wallet.open() && !w.window->property("bookOpened").toBool());
    QCOMPARE(statusOf(w.wallet), lockedUnsaved[language]);
    w.language(following(language));
    QCOMPARE(statusOf(w.wallet), lockedUnsaved[following(language)]);
    QVERIFY(w.openBook());
  }

  // The save again once space is back: it holds, and the book closes as ever.
  QVERIFY(unsavedContact());
  w.language(QStringLiteral("cs"));
  w.click(QStringLiteral("panelCloseBook"));
  QVERIFY(asked());
  w.setMethods(idle);
  w.click(QStringLiteral("retrySave"));
  QVERIFY(waitUntil([&] { return !w.wallet.open(); }, 15000));
  QVERIFY(!asked());
  QCOMPARE(statusOf(w.wallet), closing[QStringLiteral("cs")]);
  QVERIFY(w.openBook());

  // The lock button and the window's close ask alike.
  QVERIFY(unsavedContact());
  w.turnTo(0);
  // The pages of the book's earlier openings go, so that only this one's button is found.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w.click(QStringLiteral("lockWallet"));
  QVERIFY(asked());
  QVERIFY(w.wallet.open());
  // The lock's question speaks of locking, in each language.
  for (const QString &language : languages)
  {
    w.language(language);
    QCOMPARE(w.text(QStringLiteral("unsavedReason")),
             noSpaceToSave[language] + QStringLiteral("\n\n") + contactWouldGoOnLock[language]);
    QCOMPARE(w.text(QStringLiteral("dropChange")), lockAndDrop[language]);
  }
  w.language(QStringLiteral("cs"));
  w.click(QStringLiteral("waitForSave"));
  QVERIFY(waitUntil([&] { return !asked(); }, 5000));
  w.window->close();
  QVERIFY(asked());
  QCOMPARE(w.text(QStringLiteral("unsavedReason")),
           noSpaceToSave[QStringLiteral("cs")] + QStringLiteral("\n\n") + contactWouldGo[QStringLiteral("cs")]);
  QCOMPARE(w.text(QStringLiteral("dropChange")), closeAndDrop[QStringLiteral("cs")]);
  QVERIFY(w.window->isVisible() && w.wallet.open());
  w.click(QStringLiteral("dropChange"));
  QVERIFY(waitUntil([&] { return !w.window->isVisible(); }, 5000));
  QGuiApplication::setQuitOnLastWindowClosed(true);
}

// Generate new words on a disk too full for the new wallet's files: the
// books' line names the full disk, not the words or a backup.
void WindowTextsTest::aNewBookOnAFullDiskSaysSo()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  w.setMethods(createFails(QStringLiteral("failed to save file \"%1/books/book-x/vorn.keys\": No space left on device")
                              .arg(w.fake.walletDir())));
  WalletBooks &books = w.shell->walletBooks;
  for (const QString &language : languages)
  {
    w.language(language);
    books.add(QStringLiteral("random"), QStringLiteral("password-123"), QString(), QUrl());
    QVERIFY(waitUntil([&] { return !books.isBusy() && !books.property("status").toString().isEmpty(); }, 20000));
    QCOMPARE(books.property("status").toString(), noSpaceForNewWallet[language]);
    // The controller's own lines of the same cause: an unlock, and the first wallet made.
    for (const Said *line : {&noSpaceToOpen, &noSpaceForNewWallet})
    {
      const QByteArray source = line->value(QStringLiteral("cs")).toUtf8();
      QCOMPARE(StatusLine(source.constData()).shown("NativeWallet"), (*line)[language]);
    }
    w.language(following(language));
    QCOMPARE(books.property("status").toString(), noSpaceForNewWallet[following(language)]);
    // The wallet in use stays; nothing of the new one is left.
    QVERIFY(w.wallet.open());
    QCOMPARE(QDir(w.fake.walletDir() + QStringLiteral("/books")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
  }
}

void WindowTextsTest::handOverTextGoesOnceABlockHoldsThePayment()
{
  const QJsonObject idle{{QStringLiteral("get_balance"), balanceOf(1000000000)},
                         {QStringLiteral("validate_address"), addressValid(true)}};
  Window w(idle);
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  for (const QString &language : languages)
  {
    const QString tx = QString(64, QLatin1Char("abc"[languages.indexOf(language)]));
    w.setMethods(merged(idle, QJsonObject{{QStringLiteral("transfer"), transferOk(100000000, tx)},
                                          {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), tx}})}}));
    w.language(language);
    w.preparePayment(QStringLiteral("1"));
    QVERIFY(waitUntil([&] { return w.wallet.review().value(QStringLiteral("id")).toString() == tx && !w.wallet.busy(); },
                      15000));
    w.click(QStringLiteral("confirmPayment"));
    QVERIFY(waitUntil([&] { return w.wallet.property("transferId").toString() == tx && w.statusLine() != QString(); },
                      15000));
    QCOMPARE(w.statusLine(), handedOver[language]);
    QVERIFY2(waitUntil([&] { return w.statusInView(); }, 2000), "the success line is where the user is");
    QVERIFY(w.settled());
    w.language(following(language));
    QCOMPARE(w.statusLine(), handedOver[following(language)]);
    // A round whose lists show the payment in a block ends the wait.
    w.setMethods(merged(idle, QJsonObject{{QStringLiteral("get_transfers"),
                                           result(QJsonObject{{QStringLiteral("out"),
                                                               QJsonArray{QJsonObject{{QStringLiteral("txid"), tx},
                                                                                      {QStringLiteral("amount"), 100000000},
                                                                                      {QStringLiteral("fee"), 5},
                                                                                      {QStringLiteral("height"), 99}}}}})}}));
    w.wallet.refresh();
    QVERIFY2(waitUntil([&] { return w.statusLine().isEmpty() && !w.wallet.busy(); }, 15000), qPrintable(w.statusLine()));
  }
}

void WindowTextsTest::refusalNamesWhatCanBeSentWhereTheUserIs_data()
{
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("code");
  QTest::newRow("1180 wide, not enough money") << 1180 << 780 << -17;
  QTest::newRow("the minimum size, not enough unlocked") << 300 << 420 << -37;
}

void WindowTextsTest::refusalNamesWhatCanBeSentWhereTheUserIs()
{
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(int, code);
  Window w(QJsonObject{{QStringLiteral("get_balance"), balanceOf(2399848530000)},
                       {QStringLiteral("validate_address"), addressValid(true)},
                       {QStringLiteral("transfer"), error(code)}});
  QVERIFY(w.start(width, height));
  QVERIFY(w.unlock());
  for (const QString &language : languages)
  {
    w.language(language);
    w.item(QStringLiteral("pageScroll"))->setProperty("contentY", 0);
    w.preparePayment(QStringLiteral("30000"));
    QVERIFY(w.settled());
    const QString shown =
        language == QLatin1String("en") ? QStringLiteral("23 998.485 300") : QStringLiteral("23 998,485 300");
    QCOMPARE(w.statusLine(), aboveBalance[language].arg(shown));
    QVERIFY2(waitUntil([&] { return w.statusInView(); }, 2000), qPrintable(language));
    w.language(following(language));
    const QString next = following(language) == QLatin1String("en") ? QStringLiteral("23 998.485 300")
                                                                     : QStringLiteral("23 998,485 300");
    QCOMPARE(w.statusLine(), aboveBalance[following(language)].arg(next));
  }
}

// The service refuses a payment of many small inputs whose rings would
// repeat too many members, through "transfer" and "transfer_split" alike:
// the line names that cause and what works, in each language, not the
// address, the connection or the balance. A stake deposit draws its inputs
// the same way.
void WindowTextsTest::repeatingRingsAreNamedWithWhatWorks()
{
  const QJsonObject sanity{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -4},
                                                                 {QStringLiteral("message"),
                                                                  QStringLiteral("Transaction sanity check failed")}}}};
  const QJsonObject idle{{QStringLiteral("get_balance"), balanceOf(3979500000000)},
                         {QStringLiteral("validate_address"), addressValid(true)},
                         {QStringLiteral("get_height"), result(QJsonObject{{QStringLiteral("height"), 10001}})},
                         {QStringLiteral("vorn_stakes"), result(QJsonObject{{QStringLiteral("active"), true},
                                                                            {QStringLiteral("positions"), QJsonArray()}})}};
  Window w(idle);
  w.chainHeight = 10001;
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  w.turnTo(8);
  w.click(QStringLiteral("loadStakes"));
  QVERIFY(w.settled());
  QVERIFY(w.wallet.property("stakingReady").toBool());
  const struct
  {
    const char *name;
    QJsonObject methods;
    std::function<void()> asked;
    const Said &line;
  } rows[] = {
      {"one payment", {{QStringLiteral("transfer"), sanity}}, [&] { w.preparePayment(QStringLiteral("17000")); },
       ringsRepeat},
      {"one payment too large for one transaction, split",
       {{QStringLiteral("transfer"), error(-18)}, {QStringLiteral("transfer_split"), sanity}},
       [&] { w.preparePayment(QStringLiteral("30000")); }, ringsRepeat},
      {"a batch",
       {{QStringLiteral("transfer"), sanity}},
       [&] {
         w.turnTo(1);
         if (!w.item(QStringLiteral("batchForm"))->isVisible())
           w.click(QStringLiteral("sendModeToggle"));
         w.type(QStringLiteral("batchRecipients"),
                alice + QStringLiteral(";10000\n") + QStringLiteral("C") + QString(94, QLatin1Char('b')) + QStringLiteral(";10000"));
         w.click(QStringLiteral("prepareBatch"));
       },
       batchRingsRepeat},
      {"a stake",
       {{QStringLiteral("vorn_prepare_stake"), sanity}},
       [&] {
         w.turnTo(8);
         w.type(QStringLiteral("stakeAmount"), QStringLiteral("20000"));
         w.click(QStringLiteral("prepareStake"));
       },
       stakeRingsRepeat},
  };
  for (const auto &row : rows)
    for (const QString &language : languages)
    {
      w.setMethods(merged(idle, row.methods));
      w.language(language);
      row.asked();
      QVERIFY2(w.settled(), row.name);
      QVERIFY2(w.statusLine() == row.line[language], qPrintable(QStringLiteral("%1, %2: %3").arg(QLatin1String(row.name), language, w.statusLine())));
      w.language(following(language));
      QCOMPARE(w.statusLine(), row.line[following(language)]);
      if (w.item(QStringLiteral("batchForm")) && w.item(QStringLiteral("batchForm"))->isVisible())
        w.click(QStringLiteral("sendModeToggle"));
    }
}

// The address book's, the proof's, the receipts', the voice note's and the
// QR scan's lines, the parish record's karma and a history row's label: each
// made in one language, then shown in the next.
void WindowTextsTest::theOtherLinesFollowASwitch()
{
  const QString incoming = QString(64, QLatin1Char('f'));
  const QJsonObject idle{
      {QStringLiteral("get_balance"), balanceOf(1000000000)},
      {QStringLiteral("validate_address"), addressValid(true)},
      // The receipts of a sent payment cannot be kept.
      {QStringLiteral("set_attribute"), error(-1)}};
  Window w(idle);
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const QString parish = w.fake.walletDir() + QStringLiteral("/parish.json");
  QJsonObject record = parishRecord(own);
  record.insert(QStringLiteral("karma"), QStringLiteral("warning"));
  writeFile(parish, QJsonDocument(record).toJson(QJsonDocument::Compact));
  const auto parishLine = [&w](int line) {
    return w.text(QStringLiteral("parishStatus")).split(QLatin1Char('\n')).value(line);
  };
  for (const QString &language : languages)
  {
    w.language(language);
    const QString tx = QString(64, QLatin1Char("abc"[languages.indexOf(language)]));
    // The round after the payment finds it in a block, beside a payment received.
    const QJsonObject lists{
        {QStringLiteral("in"), QJsonArray{QJsonObject{{QStringLiteral("txid"), incoming},
                                                      {QStringLiteral("amount"), 150000000},
                                                      {QStringLiteral("height"), 90},
                                                      {QStringLiteral("timestamp"), 1700000000}}}},
        {QStringLiteral("out"), QJsonArray{QJsonObject{{QStringLiteral("txid"), tx},
                                                       {QStringLiteral("amount"), 100000000},
                                                       {QStringLiteral("fee"), 5},
                                                       {QStringLiteral("height"), 99}}}}};
    w.setMethods(merged(idle, QJsonObject{{QStringLiteral("transfer"), transferOk(100000000, tx)},
                                          {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), tx}})},
                                          {QStringLiteral("get_transfers"), result(lists)}}));
    w.preparePayment(QStringLiteral("1"));
    QVERIFY(waitUntil([&] { return w.wallet.review().value(QStringLiteral("id")).toString() == tx && !w.wallet.busy(); },
                      15000));
    w.click(QStringLiteral("confirmPayment"));
    QVERIFY(waitUntil([&] { return w.wallet.property("transferId").toString() == tx && !w.wallet.busy(); }, 15000));
    w.wallet.refresh();
    QVERIFY(waitUntil([&] {
      return w.wallet.property("history").toList().size() == 2 && w.wallet.property("syncReady").toBool() &&
             !w.wallet.busy();
    }, 15000));
    w.wallet.importParish(QUrl::fromLocalFile(parish));
    w.wallet.saveContact(QString(), alice);
    w.wallet.signGenesisAddress(QStringLiteral("not the password"));
    w.shell->wallet.importMp3(QUrl(QStringLiteral("https://example.invalid/note.mp3")));
    // The parish record is no picture of a code.
    w.shell->mobile.scanFile(QUrl::fromLocalFile(parish));
    for (const QString &shownIn : {language, following(language)})
    {
      w.language(shownIn);
      w.turnTo(0);
      QCOMPARE(parishLine(2), karma[shownIn]);
      QCOMPARE(parishLine(4), allotment[shownIn]);
      w.turnTo(1);
      QCOMPARE(w.text(QStringLiteral("recipientContactsStatus")), contactRefusal[shownIn]);
      QCOMPARE(w.text(QStringLiteral("audioError")), notLocal[shownIn]);
      QCOMPARE(w.text(QStringLiteral("scanStatus")), noCode[shownIn]);
      w.turnTo(2);
      QCOMPARE(w.text(QStringLiteral("genesisHint")), wrongPassword[shownIn]);
      w.turnTo(3);
      QCOMPARE(w.text(QStringLiteral("historyReceiptWarning")), receiptWarning[shownIn]);
      QVERIFY2(w.madeTexts(QStringLiteral("transactionHead")).contains(received[shownIn]),
               qPrintable(w.madeTexts(QStringLiteral("transactionHead")).join(QStringLiteral(" | "))));
    }
  }
}

// The advertisements', the release check's and the confessional's lines:
// each made in one language, then shown on its page in every language, the
// page open across the switch. The advertisements' refusal of a typed reward
// is the one each language makes of its own.
void WindowTextsTest::theServicesLinesFollowASwitch()
{
  Window w(QJsonObject{});
  QVERIFY(w.start());
  for (const QString &language : languages)
  {
    w.language(language);
    const char *reward = language == QLatin1String("en")   ? "1,000"
                         : language == QLatin1String("de") ? "1.000"
                                                           : "12.500";
    const Said &refusal = language == QLatin1String("en")   ? commaGroups
                          : language == QLatin1String("de") ? pointGroups
                                                            : czechPointGroups;
    QVERIFY(!w.shell->walletAds.save(QString::fromLatin1(reward), 3, QStringLiteral("CZ"), QString()));
    w.updates.checkNow();
    w.confessional.join(QStringLiteral("room"));
    QVERIFY(waitUntil([&] { return !w.updates.isChecking() && !w.confessional.property("busy").toBool(); }, 15000));
    const struct
    {
      int chapter;
      const char *item;
      const Said &line;
      std::function<QString()> property;
    } pages[] = {{11, "adsStatus", refusal, [&] { return w.shell->walletAds.statusText(); }},
                 {7, "updateState", noChannel, [&] { return w.updates.statusText(); }},
                 {9, "confessionalError", chatUnreachable, [&] { return w.confessional.property("error").toString(); }}};
    for (const auto &page : pages)
    {
      w.turnTo(page.chapter);
      // The page the last turn left goes, so that only the new one is found.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      for (const QString &shownIn : {language, following(language), following(following(language)), language})
      {
        w.language(shownIn);
        const QString where = QStringLiteral("%1, made in %2, shown in %3").arg(QLatin1String(page.item), language, shownIn);
        QVERIFY2(w.text(QLatin1String(page.item)) == page.line[shownIn], qPrintable(where + ": " + w.text(QLatin1String(page.item))));
        QVERIFY2(page.property() == page.line[shownIn], qPrintable(where));
      }
      w.language(language);
    }
  }
}


// A refusal made on one chapter is not read under another: the send form's
// under Staking, the Overview and the altar, the parish record's under Send
// and Staking, and one the service gives once the user has turned elsewhere
// under where the user turned, and a stake's under Send and the Overview.
// Back on its chapter, where it is still true, it shows again; a refusal of
// what a form held goes once a chapter of the window's own has made a new,
// empty page of it.
void WindowTextsTest::aRefusalStaysOnItsChapter()
{
  // Above the height where staking runs.
  Window w(QJsonObject{{QStringLiteral("get_balance"), balanceOf(1000000000)},
                       {QStringLiteral("validate_address"), addressValid(true)},
                       {QStringLiteral("transfer"), error(-17)},
                       {QStringLiteral("get_height"), result(QJsonObject{{QStringLiteral("height"), 10001}})},
                       {QStringLiteral("vorn_stakes"), result(QJsonObject{{QStringLiteral("active"), true},
                                                                          {QStringLiteral("positions"), QJsonArray()}})}});
  w.chainHeight = 10001;
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  w.language(QStringLiteral("cs"));
  w.turnTo(8);
  w.click(QStringLiteral("loadStakes"));
  QVERIFY(w.settled());
  QVERIFY(w.wallet.property("stakingReady").toBool());
  // Another wallet's record.
  const QString foreign = w.fake.walletDir() + QStringLiteral("/parish.json");
  writeFile(foreign, QJsonDocument(parishRecord(alice)).toJson(QJsonDocument::Compact));
  const auto send = [&w](const char *amount) {
    return [&w, amount] {
      w.type(QStringLiteral("sendRecipient"), alice);
      w.type(QStringLiteral("sendAmount"), QString::fromLatin1(amount));
      w.click(QStringLiteral("preparePayment"));
    };
  };
  const struct
  {
    int chapter;
    std::function<void()> refuse;
    const char *refusal;
    // The chapters turned to, the first of them at once, while the controller works.
    QList<int> elsewhere;
    bool atOnce;
    // The field whose text it refused, or none.
    const char *ofTheField;
  } rows[] = {{1, send("abc"), "Zadej nativní adresu příjemce a kladnou částku s nejvýše osmi desetinnými místy.", {8, 0},
               false, "sendAmount"},
              {0,
               [&] {
                 w.click(QStringLiteral("loadParishRecord"));
                 QObject *picker = w.window->findChild<QObject *>(QStringLiteral("parishRecordPicker"));
                 QVERIFY(picker);
                 QVERIFY(waitUntil([&] { return picker->property("shown").toBool(); }, 5000));
                 // Opened where the record lies; the user picks it and opens it.
                 QObject *dialog = picker->property("dialog").value<QObject *>();
                 QVERIFY(dialog);
                 dialog->setProperty("currentFolder", QUrl::fromLocalFile(w.fake.walletDir()));
                 // The list shows the folder it had until the new one is read: the user
                 // clicks once the record stands there.
                 QQuickItem *file = nullptr;
                 QVERIFY(waitUntil(
                     [&] {
                       file = w.shown(QStringLiteral("fileDialogDelegate0"));
                       return file && file->property("fileName").toString() == QStringLiteral("parish.json");
                     },
                     5000));
                 QCOMPARE(file->property("fileName").toString(), QStringLiteral("parish.json"));
                 w.clickAt(file);
                 w.clickAt(w.shownButton(QStringLiteral("Otevřít")));
                 QVERIFY(waitUntil([&] { return !picker->property("shown").toBool(); }, 5000));
               },
               "Záznam farnosti neodpovídá této peněžence nebo neobsahuje platný stav.", {1, 8}, false, nullptr},
              {1, send("30000"), "Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN.", {8, 0}, true,
               "sendAmount"},
              {8,
               [&] {
                 w.type(QStringLiteral("stakeAmount"), QStringLiteral("abc"));
                 w.click(QStringLiteral("prepareStake"));
               },
               "Zadej kladnou částku VORN a vyber dobu vkladu.", {1, 0}, false, "stakeAmount"}};
  for (const auto &row : rows)
  {
    const QString refusal = QString::fromUtf8(row.refusal);
    const auto shown = [&] { return !w.statusLine().isEmpty() && w.source() == refusal; };
    w.turnTo(row.chapter);
    row.refuse();
    if (row.atOnce)
    {
      QVERIFY(w.wallet.busy());
      w.turnTo(row.elsewhere.first());
    }
    QVERIFY(w.settled());
    QCOMPARE(w.source(), refusal);
    // The page shows the controller's line once its bindings have followed it.
    const auto where = [&] {
      return QStringLiteral("chapter %1 of the line's %2: \"%3\"")
          .arg(w.window->property("page").toInt())
          .arg(row.chapter)
          .arg(w.statusLine())
          .toUtf8();
    };
    QVERIFY2(row.atOnce || waitUntil(shown, 5000), where().constData());
    for (const int other : row.elsewhere)
    {
      w.turnTo(other);
      QVERIFY2(w.statusLine().isEmpty(),
               qPrintable(QStringLiteral("under chapter %1: %2").arg(other).arg(w.statusLine())));
    }
    w.turnTo(row.chapter);
    QVERIFY2(shown(), where().constData());
    // The altar shows the controller's lines as well.
    w.turnTo(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QQuickItem *altarLine = w.item(QStringLiteral("altarStatus"));
    QVERIFY(altarLine);
    QVERIFY2(!altarLine->isVisible(), qPrintable(altarLine->property("text").toString()));
    w.turnTo(row.chapter);
    if (row.ofTheField)
    {
      QCOMPARE(w.text(QLatin1String(row.ofTheField)), QString());
      QVERIFY2(w.statusLine().isEmpty() && w.source().isEmpty(), qPrintable(w.statusLine()));
    }
    else
    {
      QVERIFY2(shown(), qPrintable(w.statusLine()));
    }
  }
}

int main(int argc, char **argv)
{
  QGuiApplication app(argc, argv);
  // The language is stored: never in the user's settings.
  QStandardPaths::setTestModeEnabled(true);
  QGuiApplication::setOrganizationName(QStringLiteral("VORN test"));
  QGuiApplication::setApplicationName(QStringLiteral("VORN Wallet texts"));
  const QString full = qEnvironmentVariable(fullFolderChild);
  if (!full.isEmpty())
    return runFullFolder(full);
  if (qEnvironmentVariableIsSet(focusTakerChild))
    return runFocusTaker();
  WindowTextsTest test;
  return qExecExcept(test, argc, argv);
}

