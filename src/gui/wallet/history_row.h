// One row of the wallet's history and one recipient of it, as the pages read
// them: each field is a property named as the row's key, so a script reads
// row.<key>, row[key], its keys and its JSON as from a map, and a row costs
// no map of twenty entries.
#pragma once

#include <vector>

#include <QMetaType>
#include <QSharedData>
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
  static const HistoryRow *of(const QVariant &entry);
};

// The rows of one history list in the order they were read. The list's
// entries point into it, so that the rows are made and freed in memory order
// (a list of 50,000 otherwise spends a fifth of its time freeing rows scattered
// by the sort) and an entry fits inside its QVariant.
struct HistoryRowBlock : QSharedData
{
  std::vector<HistoryRow> rows;
};

// An entry of the published history: the properties of its HistoryRow, read
// from the list's block, which never changes once shared.
struct HistoryEntry
{
  Q_GADGET
  Q_PROPERTY(QString accountAddress READ accountAddress)
  Q_PROPERTY(bool additionalLock READ additionalLock)
  Q_PROPERTY(QString amount READ amount)
  Q_PROPERTY(QString category READ category)
  Q_PROPERTY(qint64 confirmations READ confirmations)
  Q_PROPERTY(QString destinationSource READ destinationSource)
  Q_PROPERTY(QVariantList destinations READ destinations)
  Q_PROPERTY(bool doubleSpendSeen READ doubleSpendSeen)
  Q_PROPERTY(bool failed READ failed)
  Q_PROPERTY(QString fee READ fee)
  Q_PROPERTY(qint64 height READ height)
  Q_PROPERTY(QString id READ id)
  Q_PROPERTY(bool incoming READ incoming)
  Q_PROPERTY(QString kind READ kind)
  Q_PROPERTY(qint64 maturityRemaining READ maturityRemaining)
  Q_PROPERTY(bool mining READ mining)
  Q_PROPERTY(QString note READ note)
  Q_PROPERTY(QString sourceAddress READ sourceAddress)
  Q_PROPERTY(qint64 timestamp READ timestamp)
  Q_PROPERTY(QString variableSymbol READ variableSymbol)

public:
  QExplicitlySharedDataPointer<const HistoryRowBlock> block;
  qsizetype index = 0;

  // A default-made entry (a script may make one) reads as an empty row.
  const HistoryRow &row() const
  {
    static const HistoryRow empty;
    return block && index >= 0 && static_cast<size_t>(index) < block->rows.size()
               ? block->rows[static_cast<size_t>(index)]
               : empty;
  }
  QString accountAddress() const { return row().accountAddress; }
  bool additionalLock() const { return row().additionalLock; }
  QString amount() const { return row().amount; }
  QString category() const { return row().category; }
  qint64 confirmations() const { return row().confirmations; }
  QString destinationSource() const { return row().destinationSource; }
  QVariantList destinations() const { return row().destinations; }
  bool doubleSpendSeen() const { return row().doubleSpendSeen; }
  bool failed() const { return row().failed; }
  QString fee() const { return row().fee; }
  qint64 height() const { return row().height; }
  QString id() const { return row().id; }
  bool incoming() const { return row().incoming; }
  QString kind() const { return row().kind; }
  qint64 maturityRemaining() const { return row().maturityRemaining; }
  bool mining() const { return row().mining; }
  QString note() const { return row().note; }
  QString sourceAddress() const { return row().sourceAddress; }
  qint64 timestamp() const { return row().timestamp; }
  QString variableSymbol() const { return row().variableSymbol; }

  bool operator==(const HistoryEntry &other) const { return row() == other.row(); }
  bool operator!=(const HistoryEntry &other) const { return !(*this == other); }
};
// Relocatable and three words at most: held inside a QVariant, not behind it.
Q_DECLARE_TYPEINFO(HistoryEntry, Q_RELOCATABLE_TYPE);

inline const HistoryRow *HistoryRow::of(const QVariant &entry)
{
  if (entry.metaType() == QMetaType::fromType<HistoryEntry>())
    return &static_cast<const HistoryEntry *>(entry.constData())->row();
  return entry.metaType() == QMetaType::fromType<HistoryRow>() ? static_cast<const HistoryRow *>(entry.constData())
                                                               : nullptr;
}
