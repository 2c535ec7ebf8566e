// Blocking waits that run the Qt event loop instead of sleeping: never a
// spin, and the window repaints and takes clicks in the meantime.
#include "event_loop_waits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <utility>

EventLoopWaits::EventLoopWaits(QTimer& timer, std::int32_t& semaphore,
                               std::function<void(const std::filesystem::path&)> announce)
    : timer_(timer), semaphore_(semaphore), announce_(std::move(announce)) {}

void EventLoopWaits::let_events_run() { QCoreApplication::processEvents(); }

void EventLoopWaits::wait_pacing_tick() {
  semaphore_ = 0;
  QEventLoop wait_loop;
  // Connected after the tick's own handler, so the tick has set the
  // semaphore when this runs.
  const auto wake = QObject::connect(&timer_, &QTimer::timeout, &wait_loop, &QEventLoop::quit);
  timer_.start();
  while (semaphore_ == 0) wait_loop.exec();
  timer_.stop();
  QObject::disconnect(wake);
}

void EventLoopWaits::wait_for_other_run(const std::filesystem::path& file) {
  if (announce_) announce_(file);
  QEventLoop wait_loop;
  QTimer::singleShot(kOtherRunPoll, &wait_loop, &QEventLoop::quit);
  wait_loop.exec();
}
