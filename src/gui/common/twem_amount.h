// Amount texts of the desktop wallet: what the user types, and how amounts are shown.
#pragma once

#include <QString>

class TwemAmount
{
public:
  // The entered text as plain decimal digits with at most one full stop and
  // up to 8 decimals (grouping spaces gone, a decimal comma made a stop), or
  // an empty text when it is no amount.
  static QString normalizeInput(const QString &text);
  // The sign that groups thousands in the interface's language (a comma in
  // English, a point in German and in Czech, whose decimal sign is the comma)
  // when a typed amount holds it once with exactly three digits after it
  // ("1,000", "12.500"): its reader means a thousand, normalizeInput reads a
  // decimal, so the amount is refused, never guessed. A null QChar otherwise.
  // Only what the user types is judged so: a stored amount keeps the reading
  // it was written with.
  static QChar groupingSign(const QString &typed);
  // Digits grouped by three with spaces, no leading zeros, all-zero groups at
  // the end of the fraction dropped; a text that is no plain decimal number
  // comes back unchanged.
  static QString formatCanonical(const QString &text, bool comma);
};
