#include "router_config/config_text.h"

#include <QStringDecoder>

#include <string_view>

namespace veltrx::tolv {

ConfigText::ConfigText(Bytes bytes) : bytes_(std::move(bytes)) {
    QByteArray raw(reinterpret_cast<const char*>(bytes_.data()),
                   static_cast<qsizetype>(bytes_.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(raw);
    utf8_ = !decoder.hasError();
    text_ = utf8_ ? decoded : QString::fromLatin1(raw);
    qsizetype lines = raw.count('\n');
    crlf_ = lines > 0 && raw.count("\r\n") == lines;
    if (crlf_) text_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

Bytes ConfigText::encode(const QString& edited) const {
    QString text = edited;
    if (crlf_) text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QByteArray raw = utf8_ ? text.toUtf8() : text.toLatin1();
    return Bytes(raw.begin(), raw.end());
}

}  // namespace veltrx::tolv
