// The send page's payment draft and the test network summary of `Wallet`.
#include "gui/wallet/wallet.h"

#include "gui/common/twem_amount.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <limits>

namespace
{
// Turns the send page's text fields into a checked draft and reads the bundled network summary. A
// refusal by prepare returns a translated sentence and leaves the earlier draft as it was; an
// empty text means the draft was replaced and draftChanged sent. clearDraft drops the voice note
// along with the draft.
constexpr quint64 atomsPerCoin = 100000000;
}

QString Wallet::prepare(const QString &recipient, const QString &amount, const QString &note)
{
  static const QRegularExpression recipientPattern(QStringLiteral("\\A[A-Za-z0-9]{8,160}\\z"));
  const QString r = recipient.trimmed();
  if (!recipientPattern.match(r).hasMatch())
    return tr("Zadej adresu příjemce pro koncept.");
  if (note.size() > 280)
    return tr("Poznámka může mít nejvýše 280 znaků.");
  // Looked at before normalising: a sign that may group thousands is refused with advice, not
  // silently read as a decimal mark.
  const QChar grouping = TwemAmount::groupingSign(amount);
  if (grouping == QLatin1Char(','))
    return tr("V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.");
  if (grouping == QLatin1Char('.') && QLocale().language() == QLocale::Czech)
    return tr("V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například "
              "1,5.");
  if (grouping == QLatin1Char('.'))
    return tr("V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.");
  const QString normalised = TwemAmount::normalizeInput(amount);
  if (normalised.isEmpty() || amount.size() > 48)
    return tr("Zadej částku s nejvýše osmi desetinnými místy.");
  const int stop = normalised.indexOf(QLatin1Char('.'));
  bool ok = false;
  const quint64 whole = normalised.left(stop < 0 ? normalised.size() : stop).toULongLong(&ok);
  // Padded to eight places to count atoms: "1.5" gives whole 1 and fraction 50000000.
  const quint64 fraction = stop < 0 ? 0 : normalised.mid(stop + 1).leftJustified(8, QLatin1Char('0')).toULongLong();
  // Divides instead of multiplying, so the test itself cannot overflow: with fraction 0 the
  // largest whole is 184467440737. A whole part beyond 64 bits leaves ok false.
  if (!ok || whole > (std::numeric_limits<quint64>::max() - fraction) / atomsPerCoin)
    return tr("Částka překračuje rozsah peněženky.");
  if (whole == 0 && fraction == 0)
    return tr("Zadej kladnou částku.");
  draft = QVariantMap{{QStringLiteral("recipient"), r},
                      {QStringLiteral("amount"), TwemAmount::formatCanonical(normalised, true)},
                      {QStringLiteral("note"), note}};
  emit draftChanged();
  return {};
}

void Wallet::clearDraft()
{
  draft.clear();
  emit draftChanged();
  clearVoice();
}

// An unreadable resource or one that is no JSON object gives an empty map.
QVariantMap Wallet::snapshot() const
{
  QFile file(QStringLiteral(":/qt/qml/VornWallet/assets/devnet-summary.json"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
}
