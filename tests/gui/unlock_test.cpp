/*
 * Runs Qt Test on an object that has no tests.
 */
#include <QTest>
class T : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(T)
#include "unlock_test.moc"
