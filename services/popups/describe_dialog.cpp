// KARBEL's describe action: the name and label of a device record, edited in a dialog and
// stored, and every program of the home told of the change.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "services/devices/change_notice.h"
#include "services/devices/device_store.h"
#include "services/devices/karbel.h"
#include "services/popups/cavrin.h"

using namespace veltrx;

int iRunDescAction(HWND, const char* description, int, const NETADDRESS* address, const char* name,
                   const std::uint8_t* mac, int) {
    if (!address || bIsNetAddressNull(address)) {
        messageBox(0, "This node has no address in the device database's terms.", "Describe",
                   MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    DeviceStore store(DeviceStore::homeStorePath());
    if (!store.ok()) {
        messageBox(0, "Cannot open or lock the DevDB.", "Describe", MB_OK | MB_ICONSTOP);
        return -1;
    }
    std::optional<Device> known = store.findByAddress(*address);
    QDialog d;
    d.setObjectName("describeDialog");
    d.setWindowTitle(QString("Describe - ") + QString::fromStdString(formatAddress(*address)));
    auto* nameEdit = new QLineEdit(
        QString::fromStdString(known ? known->name : std::string(name ? name : "")), &d);
    auto* labelEdit =
        new QLineEdit(QString::fromStdString(known ? known->label : std::string()), &d);
    nameEdit->setObjectName("name");
    labelEdit->setObjectName("label");
    nameEdit->setMaxLength(kMaxDeviceName);
    labelEdit->setMaxLength(kMaxDeviceName);
    auto* form = new QFormLayout(&d);
    form->addRow("Kind:", new QLabel(description ? description : "", &d));
    if (mac && std::any_of(mac, mac + 6, [](std::uint8_t b) { return b != 0; }))
        form->addRow(
            "MAC address:",
            new QLabel(QString::fromStdString(strprintf("%02X%02X%02X%02X%02X%02X", mac[0], mac[1],
                                                        mac[2], mac[3], mac[4], mac[5])),
                       &d));
    form->addRow("&Name:", nameEdit);
    form->addRow("&Label:", labelEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    d.resize(380, d.sizeHint().height());
    if (d.exec() != QDialog::Accepted) return 0;
    DeviceStore::Update u;
    u.address = *address;
    u.name = nameEdit->text().toStdString();
    u.label = labelEdit->text().toStdString();
    auto key = store.put(u);
    if (!key) {
        messageBox(0, "The device database did not take the change: " + store.error(), "Describe",
                   MB_OK | MB_ICONSTOP);
        return -1;
    }
    notifyDeviceChange(kDeviceRecordChanged, *key);
    return 1;
}
