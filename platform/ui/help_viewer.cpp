/*
 * Parses a plain text help file into pages and shows them in a dialog, with a list of topics
 * beside the text. WinHelp drives the rest: it parses the file, reads it again for the title and
 * opens a viewer on the wanted page. Selecting a row in the list fills the text pane, so
 * showContext normally only has to pick a row. A row number is also the index into the page
 * vector, so both must stay in file order.
 */
#include "platform/ui/help_viewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <fstream>

#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/text.h"

namespace veltrx::ui {

std::filesystem::path helpFilePath(std::string_view name) {
    return findNoCase(dataDirectory() / "help", name);
}

std::vector<HelpPage> readHelpPages(const std::filesystem::path& path) {
    std::vector<HelpPage> pages;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // "@12 Setting a trap" gives context 12 and the title "Setting a trap"; "@12" alone gives
        // an empty title. A line holding just "@" counts as text.
        if (line.size() > 1 && line[0] == '@') {
            HelpPage page;
            std::size_t end = 0;
            page.context = std::atoi(line.c_str() + 1);
            end = line.find(' ');
            page.title =
                QString::fromStdString(end == std::string::npos ? "" : line.substr(end + 1));
            pages.push_back(std::move(page));
        } else if (!pages.empty()) {
            // Text before the first page has no page to belong to and is dropped here.
            pages.back().text += QString::fromStdString(line) + "\n";
        }
    }
    // Lines of a paragraph flow together; a blank line separates paragraphs.
    for (HelpPage& p : pages) {
        // For example "a\nb\n\nc\n" becomes "a b\n\nc".
        QStringList paragraphs = p.text.trimmed().split("\n\n", Qt::SkipEmptyParts);
        for (QString& para : paragraphs) para = para.split('\n').join(' ').simplified();
        p.text = paragraphs.join("\n\n");
    }
    return pages;
}

QString readHelpTitle(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line) && line.find_first_not_of(" \t\r") == std::string::npos) {
    }
    // The stream has failed only when the lines ran out; a last line without a newline still reads
    // well and can be the title.
    if (!in || line.starts_with('@')) return {};
    return QString::fromStdString(line).trimmed();
}

HelpViewer::HelpViewer(QWidget* parent, const QString& title, std::vector<HelpPage> pages)
    : QDialog(parent), pages_(std::move(pages)) {
    setObjectName("helpViewer");
    setWindowTitle(title);
    topics_ = new QListWidget(this);
    topics_->setObjectName("helpTopics");
    page_ = new QTextBrowser(this);
    page_->setObjectName("helpPage");
    for (const HelpPage& p : pages_) topics_->addItem(p.title);
    topics_->setMaximumWidth(220);
    auto* close = new QPushButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(topics_);
    row->addWidget(page_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(topics_, &QListWidget::currentRowChanged, this, [this](int r) {
        // Clearing the selection reports row -1, which must not become an index.
        if (r >= 0 && r < static_cast<int>(pages_.size()))
            page_->setPlainText(pages_[static_cast<std::size_t>(r)].title + "\n\n" +
                                pages_[static_cast<std::size_t>(r)].text);
    });
    resize(640, 420);
}

void HelpViewer::showContext(int context) {
    // Where two pages share a number, the first in the file wins.
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].context == context) {
            topics_->setCurrentRow(static_cast<int>(i));
            return;
        }
    // No page of that number: say so rather than show an unrelated first page.
    topics_->setCurrentRow(-1);
    page_->setPlainText("This item has no help page of its own. Choose a topic.");
}

void WinHelp(QWidget* parent, const std::string& file, unsigned command, int context) {
    std::vector<HelpPage> pages = readHelpPages(helpFilePath(file));
    if (pages.empty()) {
        messageBox(0, strprintf("The help file %s is not available.", file.c_str()), "Help",
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Taken now because the pages are moved into the viewer below.
    int first = pages.front().context;
    // A window named by what it helps with; the program's help where the file has no title.
    QString title = readHelpTitle(helpFilePath(file));
    if (title.isEmpty()) title = QApplication::applicationName() + " Help";
    auto* viewer = new HelpViewer(parent, title, std::move(pages));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // A command other than HELP_CONTEXT opens the first page, whatever context holds.
    viewer->showContext(command == HELP_CONTEXT ? context : first);
    viewer->show();
}

}  // namespace veltrx::ui
