/*
 * Builds a Qt Test program around T, which declares no test slots.
 */
#include <QTest>
class T : public QObject { Q_OBJECT };
QTEST_MAIN(T)
#include "contacts_test.moc"
