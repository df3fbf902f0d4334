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
  // Digits grouped by three with spaces, no leading zeros, all-zero groups at
  // the end of the fraction dropped; a text that is no plain decimal number
  // comes back unchanged.
  static QString formatCanonical(const QString &text, bool comma);
};
