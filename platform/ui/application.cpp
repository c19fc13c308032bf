#include "platform/ui/application.h"

#include <QProxyStyle>
#include <QSocketNotifier>

#include "platform/core/home.h"
#include "platform/messaging/loop.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/screen_fit.h"

#if defined(__SANITIZE_ADDRESS__)
// The D-Bus client that Qt's X11 platform opens for accessibility and desktop settings
// keeps a buffer until exit; the leak checker of the sanitizer build is not to count it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace veltrx::ui {
namespace {

// The platform style, with plain dialog buttons: the stock pictures on OK and Cancel add
// nothing and clash with the suite's own icons.
class SuiteStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

Application::Application(int& argc, char** argv, const QString& name) : app_(argc, argv) {
    QApplication::setApplicationName(name);
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::setStyle(new SuiteStyle);  // the application owns its style
    terminate_ = [] { QApplication::closeAllWindows(); };
    keepWindowsOnScreen(app_);
}

Application::~Application() {
    messages_.reset();
    closeMessaging();
}

std::optional<std::string> Application::open() {
    if (auto error = prepareHome()) return error;
    if (auto error = openMessaging()) return error;
    installMessageBoxes();
    messages_ = std::make_unique<QSocketNotifier>(loopDescriptor(), QSocketNotifier::Read);
    QObject::connect(messages_.get(), &QSocketNotifier::activated,
                     [] { processPendingMessages(); });
    onTerminationSignal([this] {
        if (terminate_) terminate_();
    });
    // Work queued before the notifier existed.
    processPendingMessages();
    return std::nullopt;
}

int Application::exec() {
    return QApplication::exec();
}

}  // namespace veltrx::ui
