/*
 * Moves configuration text between files and two edit panes. Loading reads a file's bytes, wraps
 * them in a ConfigText and hands that to setConfig, which keeps it in loaded_ and clears the
 * document's modified flag. That flag later decides whether configBytes returns the loaded bytes
 * or encodes the text on screen, so loaded_ and the flag have to change together. A load that
 * fails returns before setConfig and leaves the pane as it was.
 */
#include "router_config/text_views.h"

#include <QFontDatabase>

#include "platform/core/diagnostics.h"

namespace veltrx::tolv {
namespace {

constexpr const char* kTitle = "Tolvane";

void tell(const char* text) {
    messageBox(0, text, kTitle, MB_OK | MB_ICONEXCLAMATION);
}

const char* readFailure(const std::string& why) {
    // Callers deal with "open" before they come here, since any reason other than "memory" is
    // reported as a reading error.
    return why == "memory" ? "Unable to allocate memory" : "File reading error";
}

}  // namespace

CTextPane::CTextPane(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // What Find selects shows while the find dialog has the focus.
    QPalette p = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
}

void CTextPane::setConfig(ConfigText text) {
    loaded_ = std::move(text);
    setPlainText(loaded_.text());
    // Comes after the text is set, so that from here on the flag stands for the user's changes
    // alone.
    document()->setModified(false);
}

Bytes CTextPane::configBytes() const {
    if (!edited()) return loaded_.bytes();
    // The raw text keeps no-break spaces; its paragraphs end with separators.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return loaded_.encode(text);
}

void CTextPane::markSaved(Bytes bytes) {
    // Only the baseline changes; the text on screen is not set again, so the bytes passed in have
    // to match what the pane shows.
    loaded_ = ConfigText(std::move(bytes));
    document()->setModified(false);
}

CRView::CRView(QWidget* parent) : CTextPane(parent) {
    setObjectName("remoteView");
    // A hint, never text: it is not sent to the router or saved.
    setPlaceholderText(kWaiting);
}

bool CRView::bLoadRemote(const std::string& path) {
    std::string why;
    auto bytes = readConfigFile(path, why);
    if (!bytes) {
        tell(why == "open" ? "Unable to open config file" : readFailure(why));
        return false;
    }
    setConfig(ConfigText(std::move(*bytes)));
    return true;
}

bool CRView::bSaveToLocalFile(const std::string& path) {
    // An empty pane is refused before the file is touched, so it cannot replace a local file with
    // an empty one.
    if (document()->isEmpty()) {
        tell("No text in the edit control");
        return false;
    }
    FileWriteError failed{};
    // A returned value means failure: its text goes to the debug output, while failed picks the
    // message for the user.
    if (auto error = writeConfigFile(path, configBytes(), &failed)) {
        debugOutput("TOLV: " + *error + "\n");
        tell(failed == FileWriteError::Create ? "Unable to create config file"
                                              : "File writing error");
        return false;
    }
    return true;
}

CLView::CLView(QWidget* parent) : CTextPane(parent) {
    setObjectName("localView");
    setReadOnly(true);
    // A pane that cannot be edited looks it.
    QPalette p = palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window).lighter(104));
    setPalette(p);
}

void CLView::vLoadLocalFile(const std::string& path) {
    std::string why;
    auto bytes = readConfigFile(path, why);
    if (!bytes) {
        if (why != "open") tell(readFailure(why));
        return;
    }
    setConfig(ConfigText(std::move(*bytes)));
}

}  // namespace veltrx::tolv
