// The wait is a nested event loop that the request's thread ends through a queued call, and
// that ends itself whenever it would block while its page is no longer wanted.
#include "app/qt/qt_request_wait.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>

namespace velthorn {

Text RunAwayFromWindowThread(const PageRequest& request, const MainWindow& window, const PageUnwanted& pageUnwanted,
                             RequestThreads& threads) {
  QEventLoop wait;
  const std::unique_ptr<RunningRequest> running = threads.Start(request, [&wait] {
    // On the request's thread: the call waits in the window thread's queue (and goes with
    // the loop if the wait is given up first).
    QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
  });
  if (!running) return request();
  const auto givenUp = [&] { return window.IsClosed() || (pageUnwanted && pageUnwanted()); };
  // Once the events waiting have been handled, nested fetches' included: a click handled
  // there may have overtaken this fetch, a close may have ended the window.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &wait, [&] {
    if (givenUp()) wait.quit();
  });
  // An application that is ending starts no loop (exec returns at once).
  if (!givenUp()) wait.exec();
  return running->Ended() ? running->TakePage() : Text();
}

}  // namespace velthorn
