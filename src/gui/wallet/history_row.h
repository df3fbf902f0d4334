// One row of the wallet's history and one recipient of it, as the pages read
// them: each field is a property named as the row's key, so a script reads
// row.<key>, row[key], its keys and its JSON as from a map, and a row costs
// one block instead of a map of twenty entries.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantList>

struct HistoryDestination
{
  Q_GADGET
  Q_PROPERTY(QString address MEMBER address)
  Q_PROPERTY(QString amount MEMBER amount)

public:
  QString address;
  // The amount text.
  QString amount;

  // Scripts compare rows by value with "===".
  bool operator==(const HistoryDestination &other) const
  {
    return address == other.address && amount == other.amount;
  }
  bool operator!=(const HistoryDestination &other) const { return !(*this == other); }
};

// The properties in the keys' alphabetical order, the order in which scripts
// iterate them.
struct HistoryRow
{
  Q_GADGET
  Q_PROPERTY(QString accountAddress MEMBER accountAddress)
  Q_PROPERTY(bool additionalLock MEMBER additionalLock)
  Q_PROPERTY(QString amount MEMBER amount)
  Q_PROPERTY(QString category MEMBER category)
  Q_PROPERTY(qint64 confirmations MEMBER confirmations)
  Q_PROPERTY(QString destinationSource MEMBER destinationSource)
  Q_PROPERTY(QVariantList destinations MEMBER destinations)
  Q_PROPERTY(bool doubleSpendSeen MEMBER doubleSpendSeen)
  Q_PROPERTY(bool failed MEMBER failed)
  Q_PROPERTY(QString fee MEMBER fee)
  Q_PROPERTY(qint64 height MEMBER height)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(bool incoming MEMBER incoming)
  Q_PROPERTY(QString kind MEMBER kind)
  Q_PROPERTY(qint64 maturityRemaining MEMBER maturityRemaining)
  Q_PROPERTY(bool mining MEMBER mining)
  Q_PROPERTY(QString note MEMBER note)
  Q_PROPERTY(QString sourceAddress MEMBER sourceAddress)
  Q_PROPERTY(qint64 timestamp MEMBER timestamp)
  Q_PROPERTY(QString variableSymbol MEMBER variableSymbol)

public:
  QString accountAddress;
  bool additionalLock = false;
  QString amount;
  QString category;
  qint64 confirmations = -1;
  QString destinationSource;
  // HistoryDestination values.
  QVariantList destinations;
  bool doubleSpendSeen = false;
  bool failed = false;
  QString fee;
  qint64 height = -1;
  QString id;
  bool incoming = false;
  QString kind;
  qint64 maturityRemaining = -1;
  bool mining = false;
  QString note;
  QString sourceAddress;
  qint64 timestamp = 0;
  QString variableSymbol;

  bool operator==(const HistoryRow &other) const
  {
    return accountAddress == other.accountAddress && additionalLock == other.additionalLock &&
           amount == other.amount && category == other.category && confirmations == other.confirmations &&
           destinationSource == other.destinationSource && destinations == other.destinations &&
           doubleSpendSeen == other.doubleSpendSeen && failed == other.failed && fee == other.fee &&
           height == other.height && id == other.id && incoming == other.incoming && kind == other.kind &&
           maturityRemaining == other.maturityRemaining && mining == other.mining && note == other.note &&
           sourceAddress == other.sourceAddress && timestamp == other.timestamp &&
           variableSymbol == other.variableSymbol;
  }
  bool operator!=(const HistoryRow &other) const { return !(*this == other); }

  // The row an entry of the history holds, or null for any other value.
  static const HistoryRow *of(const QVariant &entry)
  {
    return entry.metaType() == QMetaType::fromType<HistoryRow>() ? static_cast<const HistoryRow *>(entry.constData())
                                                                 : nullptr;
  }
};
