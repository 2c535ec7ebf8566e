// Answers the modal boxes and dialogs that a window opens, as a user would:
// the box runs its own event loop, so a timer looks for it from inside.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace kelvane::testing {

// Calls `answer` with the next modal widget of type Box once it is open;
// gives up after `limit_ms`, so that a box that never opens fails the test
// rather than hanging it.
template <typename Box>
void when_open(std::function<void(Box*)> answer, int limit_ms = 20000) {
  auto* poll = new QTimer(qApp);
  auto waited = std::make_shared<int>(0);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, answer, limit_ms] {
    auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
    *waited += 10;
    if (!box && *waited < limit_ms) return;
    poll->stop();
    poll->deleteLater();
    if (box) answer(box);
  });
  poll->start();
}

}  // namespace kelvane::testing
