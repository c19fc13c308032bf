// The router file manager's dialogs: copy (101), delete (102), TFTP put (106), connect
// (105) and about (104). Each checks what it was given by the router's name rules before
// it closes with OK; help opens the page of its context.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "router_files/frame_host.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace veltrx::dravole {

enum HelpContext : int { kHelpCopy = 5, kHelpDelete = 6, kHelpPut = 28 };
constexpr const char* kHelpFile = "DRAVOLE.HLP";

void centreOnScreen(QWidget* dialog);
// The first broken rule of a router file name in a box; true when the name passes.
bool checkRouterName(HWND owner, const std::string& name, bool wildcards = false);

class CCopyDlg : public QDialog {
  public:
    CCopyDlg(QWidget* parent, HWND owner, FrameFlags& flags, std::vector<std::string> files,
             const std::string& fromFile, const std::string& currentVolume,
             const std::string& volumeList, int selected);
    std::string destinationVolume() const;
    std::string destinationFile() const;

  protected:
    void accept() override;
    void showEvent(QShowEvent* e) override;

  private:
    HWND owner_;
    FrameFlags& flags_;
    std::vector<std::string> files_;
    std::string current_;
    QLineEdit* from_;
    QLineEdit* to_;
    QComboBox* volumes_;
};

class CDeleteDlg : public QDialog {
  public:
    CDeleteDlg(QWidget* parent, HWND owner, std::vector<std::string> files,
               const std::string& volume, const std::string& file);
    std::string fileName() const;

  protected:
    void accept() override;
    void showEvent(QShowEvent* e) override;

  private:
    HWND owner_;
    std::vector<std::string> files_;
    QLineEdit* file_;
};

class CTftpPutDlg : public QDialog {
  public:
    CTftpPutDlg(QWidget* parent, HWND owner, FrameFlags& flags, std::vector<std::string> files,
                const std::string& volume, const std::string& proposed);
    std::string routerFile() const;

  protected:
    void accept() override;
    void showEvent(QShowEvent* e) override;

  private:
    HWND owner_;
    FrameFlags& flags_;
    std::vector<std::string> files_;
    QLineEdit* name_;
};

class CConnectDlg : public QDialog {
  public:
    explicit CConnectDlg(QWidget* parent);
    std::string address() const;
    std::string community() const;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    QLineEdit* address_;
    QLineEdit* community_;
};

void showAbout(QWidget* parent);

}  // namespace veltrx::dravole
