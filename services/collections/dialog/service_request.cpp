#include "services/collections/dialog/service_request.h"

#include <QApplication>
#include <QWidget>

#include "services/collections/dialog/params_dialog.h"
#include "services/collections/wall_clock.h"
#include "services/collections/zorvat.h"

using namespace veltrx::collections;

namespace {

constexpr std::uint16_t kDefaultCounters = 0b11;  // In and Out Octets

QWidget* ownerWidget() {
    return QApplication::activeWindow();
}

}  // namespace

int iServiceRequest(stCOLLECT_PARAMS* params, int mode, int first) {
    if (!params) return 0;
    std::int64_t now = wallClockSeconds();
    ParamFields fields = fieldsOf(*params, now);
    if (first) {
        fields = ParamFields{};
        fields.counters = kDefaultCounters;
        fields.start = now;
    }
    if (mode != 1) {
        fields.startNow = false;  // a stored report shows when it started
        fields.start = params->lStart;
    }
    CollectionDialog dialog(ownerWidget(), fields, mode == 1);
    if (dialog.exec() != QDialog::Accepted || mode != 1) return 0;
    storeFields(dialog.fields(), *params);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int rc = iSubmitJob(params);
    QApplication::restoreOverrideCursor();
    return rc;
}
