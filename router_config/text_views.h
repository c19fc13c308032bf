// The two panes of the editor, in a fixed-width font: on the left the router's copy B.$$$,
// which the user edits and which Load and Save write; on the right the local file, which
// can only be read. A pane keeps the bytes of the file it shows, so that a text that was
// not edited is written back exactly as it came.
#pragma once

#include <QPlainTextEdit>

#include <string>

#include "router_config/config_text.h"

namespace veltrx::tolv {

class CTextPane : public QPlainTextEdit {
  public:
    explicit CTextPane(QWidget* parent);
    void setConfig(ConfigText text);
    // The pane's text as the file's bytes: the bytes as loaded while it is not edited.
    Bytes configBytes() const;
    bool edited() const { return document()->isModified(); }
    // Saved: what the pane holds is now that file's bytes.
    void markSaved(Bytes bytes);

  protected:
    ConfigText loaded_;
};

class CRView : public CTextPane {
  public:
    static constexpr const char* kWaiting = "Getting configuration file, please wait...";
    explicit CRView(QWidget* parent);
    // Hint 0 or 10: the remote copy into the pane; false after its message.
    bool bLoadRemote(const std::string& path);
    // The pane's text into the local file B.cfg; false after its message, and the file is
    // then as it was.
    bool bSaveToLocalFile(const std::string& path);
};

class CLView : public CTextPane {
  public:
    explicit CLView(QWidget* parent);
    // The local file into the pane; a file that cannot be opened shows nothing, silently.
    void vLoadLocalFile(const std::string& path);
};

}  // namespace veltrx::tolv
