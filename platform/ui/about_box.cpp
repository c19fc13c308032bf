#include "platform/ui/about_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ui/icons.h"

namespace veltrx::ui {
namespace {

constexpr int kIconSize = 48;
constexpr int kTitleButtons = 140;  // the frame's icon and buttons beside the title

}  // namespace

void showAboutBox(QWidget* parent, const QString& title, const char* icon, const QString& text,
                  AboutPlace place) {
    QDialog box(parent);
    box.setObjectName("aboutBox");
    box.setWindowTitle(title);
    auto* picture = new QLabel;
    picture->setPixmap(suiteIcon(icon).pixmap(kIconSize, kIconSize));
    auto* words = new QLabel(text);
    words->setObjectName("aboutText");
    words->setTextFormat(Qt::PlainText);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(ok, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    row->addWidget(words, 1);
    auto* layout = new QVBoxLayout(&box);
    layout->addLayout(row);
    layout->addWidget(ok);
    // Wide enough that the window manager shows the whole title beside its buttons.
    QFont bold = box.font();
    bold.setBold(true);
    box.setMinimumWidth(QFontMetrics(bold).horizontalAdvance(title) + kTitleButtons);
    if (place == AboutPlace::ScreenCentre) {
        box.adjustSize();
        QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
        if (screen)
            box.move(screen->availableGeometry().center() -
                     QPoint(box.width() / 2, box.height() / 2));
    }
    box.exec();
}

}  // namespace veltrx::ui
