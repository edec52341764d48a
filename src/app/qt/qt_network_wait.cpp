// The wait hook over Qt's event loop.
#include "app/qt/qt_network_wait.h"

#include <QCoreApplication>

namespace velthorn {

WindowAliveDuringNetworkWaits::WindowAliveDuringNetworkWaits(MainWindow& window, std::function<bool()> fetchOvertaken)
    : hook_([&window, fetchOvertaken = std::move(fetchOvertaken)] {
        // Only what is waiting; a click handled here may run a whole nested fetch.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const bool waitIsForNothing = window.IsClosed() || (fetchOvertaken && fetchOvertaken());
        return waitIsForNothing ? standin::NetworkWait::kGiveUp : standin::NetworkWait::kGoOn;
      }) {}

}  // namespace velthorn
