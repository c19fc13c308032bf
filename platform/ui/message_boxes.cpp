/*
 * Answers message box requests either with a modal Qt box or from a script file, as
 * installMessageBoxes chooses from the environment. The Qt path turns the request's flags into
 * buttons and an icon, and the pressed button back into an ID value. The scripted path logs the
 * box first and then takes the next line of the file, with cautiousAnswer as the fallback.
 */
#include "platform/ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/core/text.h"
#include "platform/ui/help_viewer.h"

namespace veltrx::ui {
namespace {

QMessageBox::StandardButtons buttonsOf(unsigned flags) {
    // The type is a number within the masked bits, not a set of separate flags, so it is compared
    // whole; an unknown type gets OK alone.
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MB_ABORTRETRYIGNORE:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case MB_YESNOCANCEL:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MB_YESNO:
            return QMessageBox::Yes | QMessageBox::No;
        case MB_RETRYCANCEL:
            return QMessageBox::Retry | QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
    }
}

int answerOf(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Abort:
            return IDABORT;
        case QMessageBox::Retry:
            return IDRETRY;
        case QMessageBox::Ignore:
            return IDIGNORE;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return IDCANCEL;
    }
}

QMessageBox::Icon iconOf(unsigned flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONSTOP:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

int showQtBox(const MessageBoxRequest& r) {
    QMessageBox box(iconOf(r.flags), QString::fromStdString(printable(r.caption)),
                    QString::fromStdString(r.text), buttonsOf(r.flags),
                    QApplication::activeWindow());
    // Qt would otherwise guess the format and could render text that looks like markup.
    box.setTextFormat(Qt::PlainText);
    if (r.flags & MB_HELP) {
        // Help answers nothing: it shows the topic, over the box, while the box waits.
        QPushButton* help = box.addButton(QMessageBox::Help);
        // Drops Qt's own connections, which would end the box on this click and make exec return.
        // The viewer opened instead is a child of the box and is destroyed with it.
        QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(help, &QAbstractButton::clicked, &box, [&box, topic = r.help] {
            WinHelp(&box, topic.file, HELP_CONTEXT, topic.context);
        });
    }
    return answerOf(box.exec());
}

}  // namespace

// Ignores case and surrounding blanks; 0 means the word is no known answer.
int answerFromText(std::string_view word) {
    static const std::pair<const char*, int> kAnswers[] = {
        {"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
        {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
    for (auto [name, answer] : kAnswers)
        if (equalsNoCase(trim(word), name)) return answer;
    return 0;
}

MessageBoxHandler scriptedMessageBoxes(const std::filesystem::path& answers) {
    // Held by shared pointer so that copies of the handler advance through the script together.
    auto taken = std::make_shared<std::size_t>(0);
    return [answers, taken](const MessageBoxRequest& r) {
        std::ofstream(answers.string() + ".shown", std::ios::app)
            << r.caption << ": " << printable(r.text) << "\n";
        std::ifstream in(answers);
        std::string line;
        // The file is reopened for each box and read up to the next unused line: with two answers
        // taken, the third read gives the answer. Running out leaves the count alone, but a blank
        // or unknown line is used up.
        for (std::size_t i = 0; i <= *taken; ++i)
            if (!std::getline(in, line)) return cautiousAnswer(r.flags);
        ++*taken;
        int answer = answerFromText(line);
        return answer ? answer : cautiousAnswer(r.flags);
    };
}

void installMessageBoxes() {
    // A variable that is set but empty counts as unset.
    if (const char* script = std::getenv("VELTRX_BOX_ANSWERS"); script && *script)
        setMessageBoxHandler(scriptedMessageBoxes(script));
    else
        setMessageBoxHandler(showQtBox);
}

}  // namespace veltrx::ui
