// Contacts: the open wallet's address book inside the service, checked before
// every change, sorted for display, and a change not yet on disk tracked
// until its store succeeds.
#include <algorithm>

#include <QCollator>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include "gui/wallet/nativewallet.h"
#include "gui/common/payment_json.h"

using vorn_payment::integer;
using vorn_payment::text;

namespace
{
// The highest index readContacts accepts: 1000000 passes, 1000001 makes it reject the whole list.
constexpr qint64 indexLimit = 1000000;
constexpr qsizetype nameLimit = 80;
// Looser than validAddress, which allows 95 or 106 characters: this one only bounds what
// readContacts takes from the service.
constexpr qsizetype addressLimit = 200;

// Expects a name already trimmed, as saveContact passes it. The size counts UTF-16 units, so a
// character outside the basic plane, such as an emoji, uses two of the 80.
bool validName(const QString &name)
{
  return !name.isEmpty() && name.size() <= nameLimit && !name.contains(QChar(0)) &&
         !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

bool validAddress(const QString &address)
{
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[1-9A-HJ-NP-Za-km-z]{95}(?:[1-9A-HJ-NP-Za-km-z]{11})?")));
  return pattern.match(address).hasMatch();
}
}  // namespace

void NativeWallet::loadContacts()
{
  if (!open() || busy() || contactsBusy)
    return;
  contactsBusy = true;
  operationBusy = true;
  // While a change waits for the disk, reloading keeps the warning on screen instead of blanking
  // it; readContacts gets the same line and shows it again after success.
  contactsStatus = contactsSavePending ? contactsUnsavedLine() : StatusLine();
  emit changed();
  emit contactsChanged();
  readContacts(contactsStatus);
}

// The caller must have set contactsBusy and operationBusy; both callbacks end in done, which
// releases them. The message is shown only if the list proves valid.
void NativeWallet::readContacts(const StatusLine &message)
{
  const auto done = [this]() {
    contactsBusy = false;
    operationBusy = false;
    emit changed();
    emit contactsChanged();
  };
  call(
      QStringLiteral("get_address_book"), QJsonObject{{QStringLiteral("entries"), QJsonArray()}},
      [this, message, done](const QJsonObject &result) {
        const QJsonValue entries = result.value(QLatin1String("entries"));
        // A reply without the entries field counts as an empty address book; a field that is
        // present but not an array is an error.
        bool valid = !result.contains(QLatin1String("entries")) || entries.isArray();
        QVariantList list;
        QSet<qint64> seen;
        for (const QJsonValue &value : entries.toArray())
        {
          const QJsonObject entry = value.toObject();
          const qint64 index = integer(entry, "index", -1);
          const QString address = text(entry, "address");
          // The index identifies a contact for edit and delete, so a duplicate would make those
          // ambiguous. A missing index falls back to -1 and fails here too.
          if (index < 0 || index > indexLimit || seen.contains(index) || address.isEmpty() ||
              address.size() > addressLimit)
          {
            // One bad entry rejects the whole reply, so contacts keeps the previous list rather
            // than a partial one.
            valid = false;
            break;
          }
          seen.insert(index);
          list.append(QVariantMap{{QStringLiteral("index"), index},
                                  {QStringLiteral("name"), text(entry, "description")},
                                  {QStringLiteral("address"), address}});
        }
        if (valid)
        {
          QCollator collator;
          // The collator orders names by locale, and the stable sort leaves equal names in the
          // order the service sent them.
          std::stable_sort(list.begin(), list.end(), [&collator](const QVariant &a, const QVariant &b) {
            return collator.compare(a.toMap().value(QStringLiteral("name")).toString(),
                                    b.toMap().value(QStringLiteral("name")).toString()) < 0;
          });
          contacts = list;
          contactsStatus = message;
        }
        else
          contactsStatus = QT_TR_NOOP("Adresář se nepodařilo ověřit. Zkus ho znovu načíst.");
        done();
      },
      [this, done]() {
        contactsStatus = QT_TR_NOOP("Adresář se nepodařilo načíst. Uložené kontakty zůstávají v peněžence.");
        done();
      });
}

// An index of -1 adds a contact, any other edits that one. After the local checks the steps are
// validate_address, then add or edit, then storeContacts, and the busy flags stay set until
// readContacts finishes or a step fails.
void NativeWallet::saveContact(const QString &name, const QString &address, int index)
{
  if (!open() || busy() || contactsBusy)
    return;
  const auto refuse = [this](const char *source) {
    contactsStatus = source;
    emit contactsChanged();
  };
  // contactsStoreMessage remembers a single change, so another may not start until the earlier one
  // is stored.
  if (contactsSavePending)
  {
    refuse(QT_TR_NOOP("Nejprve zopakuj uložení předchozí změny adresáře."));
    return;
  }
  const QString trimmedName = name.trimmed();
  const QString trimmedAddress = address.trimmed();
  if (!validName(trimmedName) || !validAddress(trimmedAddress))
  {
    refuse(QT_TR_NOOP("Zadej jméno do 80 znaků a celou adresu VORN."));
    return;
  }
  bool known = false;
  for (const QVariant &value : contacts)
  {
    const QVariantMap contact = value.toMap();
    const qint64 existing = contact.value(QStringLiteral("index")).toLongLong();
    // An edit may keep its own address: with index 3, a match at entry 3 passes and one at entry 5
    // is refused. For a new contact index is -1, which no loaded entry has, so every match is
    // refused.
    if (contact.value(QStringLiteral("address")).toString() == trimmedAddress && existing != index)
    {
      refuse(QT_TR_NOOP("Tato adresa už je v adresáři. Uprav existující kontakt."));
      return;
    }
    known = known || existing == index;
  }
  // The edited entry must be in the list last loaded; otherwise the index may be stale and point
  // at nothing or at another contact.
  if (index != -1 && !known)
  {
    refuse(QT_TR_NOOP("Kontakt se změnil. Znovu načti adresář."));
    return;
  }
  contactsBusy = true;
  operationBusy = true;
  contactsStatus = QT_TR_NOOP("Ověřuji adresu příjemce…");
  emit changed();
  emit contactsChanged();
  // Shared by a failed call, a negative validation and a failed add or edit. contactsSavePending
  // stays untouched because no store was begun.
  const auto failed = [this]() {
    contactsBusy = false;
    operationBusy = false;
    contactsStatus = QT_TR_NOOP("Kontakt se nepodařilo uložit. Zkontroluj adresu a zkus to znovu.");
    emit changed();
    emit contactsChanged();
  };
  call(
      QStringLiteral("validate_address"),
      QJsonObject{{QStringLiteral("address"), trimmedAddress},
                  {QStringLiteral("any_net_type"), false},
                  {QStringLiteral("allow_openalias"), false}},
      [this, trimmedName, trimmedAddress, index, failed](const QJsonObject &result) {
        // A missing valid field reads as false, so an incomplete reply refuses the address.
        if (!result.value(QLatin1String("valid")).toBool() || text(result, "nettype") != QLatin1String("mainnet"))
        {
          failed();
          return;
        }
        QJsonObject params{{QStringLiteral("address"), trimmedAddress}, {QStringLiteral("description"), trimmedName}};
        // Only an edit sends the index, with both set flags so that name and address are replaced
        // together.
        if (index != -1)
        {
          params.insert(QStringLiteral("index"), index);
          params.insert(QStringLiteral("set_address"), true);
          params.insert(QStringLiteral("set_description"), true);
        }
        call(index == -1 ? QStringLiteral("add_address_book") : QStringLiteral("edit_address_book"), params,
             [this](const QJsonObject &) { storeContacts(QT_TR_NOOP("Kontakt je uložený.")); }, failed);
      },
      failed);
}

// The index alone is not enough: expectedAddress must match too, so a page showing an older list
// cannot delete whichever contact now holds that index.
void NativeWallet::deleteContact(int index, const QString &expectedAddress)
{
  if (!open() || busy() || contactsBusy || index < 0)
    return;
  if (contactsSavePending)
  {
    contactsStatus = QT_TR_NOOP("Nejprve zopakuj uložení předchozí změny adresáře.");
    emit contactsChanged();
    return;
  }
  const bool present = std::any_of(contacts.cbegin(), contacts.cend(), [&](const QVariant &value) {
    const QVariantMap contact = value.toMap();
    return contact.value(QStringLiteral("index")).toLongLong() == index &&
           contact.value(QStringLiteral("address")).toString() == expectedAddress;
  });
  if (!present)
  {
    contactsStatus = QT_TR_NOOP("Kontakt se změnil. Znovu načti adresář.");
    emit contactsChanged();
    return;
  }
  contactsBusy = true;
  operationBusy = true;
  emit changed();
  emit contactsChanged();
  call(
      QStringLiteral("delete_address_book"), QJsonObject{{QStringLiteral("index"), index}},
      [this](const QJsonObject &) { storeContacts(QT_TR_NOOP("Kontakt je odstraněný.")); },
      [this]() {
        contactsBusy = false;
        operationBusy = false;
        contactsStatus = QT_TR_NOOP("Kontakt se nepodařilo odstranit.");
        emit changed();
        emit contactsChanged();
      });
}

// Repeats only the store, not the add, edit or delete, which the service has already accepted. The
// remembered message lets a late success report the original change.
void NativeWallet::retryContactsStore()
{
  if (!open() || busy() || contactsBusy || !contactsSavePending)
    return;
  contactsBusy = true;
  operationBusy = true;
  contactsStatus = QT_TR_NOOP("Ukládám změnu adresáře…");
  emit changed();
  emit contactsChanged();
  storeContacts(contactsStoreMessage);
}

// Both outcomes read the address book again, so the list shows what the service holds even when
// the disk write failed; only the message differs.
void NativeWallet::storeContacts(const StatusLine &message)
{
  // Set before the store starts, so a failure leaves the change marked as unsaved and
  // retryContactsStore can run.
  contactsSavePending = true;
  contactsStoreMessage = message;
  emit contactsChanged();
  // A store that succeeds ends the wait and says so (storeWallet).
  storeWallet(
      [this, message]() { readContacts(message); },
      [this]() { readContacts(contactsUnsavedLine()); });
}

// Picks the text from saveCause as it stands at the moment of the call, so the failure callback in
// storeContacts asks for it only after the store has ended.
StatusLine NativeWallet::contactsUnsavedLine() const
{
  // Each round's store saves the change too, as the save failure above the
  // page says; the button only does it at once.
  if (saveCause == vorn_save::Cause::noSpace)
    return QT_TR_NOOP("Změna adresáře ještě není uložená na disku: ve složce peněženky není dost volného místa. "
                      "Jakmile místo uvolníš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té "
                      "doby peněženku nezavírej.");
  if (saveCause == vorn_save::Cause::noPermission)
    return QT_TR_NOOP("Změna adresáře ještě není uložená na disku: do složky peněženky nelze zapisovat (chybí "
                      "oprávnění). Jakmile zápis povolíš, uložení se zopakuje samo, nebo použij Zopakovat uložení "
                      "adresáře. Do té doby peněženku nezavírej.");
  return QT_TR_NOOP("Změna adresáře ještě není potvrzená na disku. Uložení se zopakuje samo, nebo použij Zopakovat "
                    "uložení adresáře. Do té doby peněženku nezavírej.");
}
