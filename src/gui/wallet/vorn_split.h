// The journal of a payment split over several transactions: its parts
// ({"id", "metadata", "atoms", "fee"}), their checks and the current part.
#pragma once

#include <QJsonArray>
#include <QJsonObject>

namespace vorn_split
{
// The parts of a "transfer_split" result that pays totalAtoms, with the fee
// sum in feeAtoms; an empty array when the result is not acceptable.
QJsonArray decode(const QJsonObject &reply, qint64 totalAtoms, qint64 &feeAtoms);
// 1 to 128 distinct, well-formed parts whose atoms and fees sum exactly to the two totals.
bool validParts(const QJsonArray &parts, qint64 totalAtoms, qint64 feeAtoms);
// The whole journal: valid parts, an index inside them, and the current part's id and metadata.
bool validJournal(const QJsonObject &journal);
// Makes the part at index the current one; the caller passes an index inside "parts".
void selectPart(QJsonObject &journal, int index);
}  // namespace vorn_split
