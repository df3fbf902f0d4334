// What a window has put on screen: the buttons that wait take a press only
// once the frame that shows them ready has been shown, and count their wait
// from the first frame that showed them at all.
#pragma once

#include <QObject>
#include <QVariantMap>

#include <atomic>

class QQuickWindow;

class FrameClock : public QObject
{
  Q_OBJECT

public:
  // The clock of a window, made the first time it is asked for and gone with the window.
  static FrameClock &of(QQuickWindow &window);

  // {"synced", "shown", "shownAt"}: the frames synchronised so far, the
  // number of the last one on screen and the monotonic milliseconds it came
  // at. A state set now is in frame synced + 1: it shows once shown reaches that.
  QVariantMap frames() const;

private:
  explicit FrameClock(QQuickWindow &window);

  // Written where the scene graph renders (its own thread where it has one),
  // read by the interface's thread.
  std::atomic<qint64> synced{0};
  std::atomic<qint64> shown{0};
  std::atomic<qint64> shownAt{0};
};
