// Help by context number: a help file of the suite ("TRAPS.HLP") is a plain text file of
// that name, in any case, in the shipped help folder; its first line before any page is
// the help's title, and "@N Title" starts page N.
#pragma once

#include <QDialog>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

class QListWidget;
class QTextBrowser;

namespace veltrx::ui {

struct HelpPage {
    int context = 0;
    QString title;
    QString text;
};

std::filesystem::path helpFilePath(std::string_view name);
// The pages of a help file in file order; empty when the file is missing.
std::vector<HelpPage> readHelpPages(const std::filesystem::path& path);
// The help's title; empty when the file has none.
QString readHelpTitle(const std::filesystem::path& path);

constexpr unsigned HELP_CONTEXT = 0x0001;
constexpr unsigned HELP_INDEX = 0x0003;

class HelpViewer : public QDialog {
  public:
    HelpViewer(QWidget* parent, const QString& title, std::vector<HelpPage> pages);
    void showContext(int context);

  private:
    std::vector<HelpPage> pages_;
    QListWidget* topics_;
    QTextBrowser* page_;
};

// Opens the help file at the page of that context (HELP_CONTEXT) or at its first page
// (HELP_INDEX); a file that is missing says so in a message box.
void WinHelp(QWidget* parent, const std::string& file, unsigned command, int context);

}  // namespace veltrx::ui
