// A configuration file as a pane shows it, and back. The file's bytes are kept: an
// unedited pane gives them back unchanged, whatever their line ends or encoding. Text
// that is valid UTF-8 shows as such, other bytes one character a byte; line ends that
// are all CR LF show as plain line ends and are written back as CR LF.
#pragma once

#include <QString>

#include "router_config/config_files.h"

namespace veltrx::tolv {

class ConfigText {
  public:
    ConfigText() = default;
    explicit ConfigText(Bytes bytes);

    const Bytes& bytes() const { return bytes_; }
    const QString& text() const { return text_; }
    bool utf8() const { return utf8_; }
    bool crlf() const { return crlf_; }
    // An edited text in the file's own encoding and line ends.
    Bytes encode(const QString& edited) const;

  private:
    Bytes bytes_;
    QString text_;
    bool utf8_ = true;
    bool crlf_ = false;
};

}  // namespace veltrx::tolv
