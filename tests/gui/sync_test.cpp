/*
 * Runs a Qt test object that declares no test functions.
 */
#include <QTest>
class T : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(T)
#include "sync_test.moc"
