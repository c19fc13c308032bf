#include "services/collections/report_export.h"

#include <ctime>

#include "platform/core/text.h"
#include "services/collections/rates.h"

namespace veltrx::collections {
namespace {

// Tabs and line ends in a cell would split it: they become blanks.
std::string tabbedCell(std::string_view text) {
    std::string out = printable(text);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string rateText(double rate) {
    return strprintf("%.2f", rate);
}

class Writer {
  public:
    explicit Writer(ExportFormat f) : format_(f) {}
    void begin(const Report& r, const std::string& device) {
        std::string title = r.description.empty() ? strprintf("Report %u", r.id) : r.description;
        std::string facts =
            strprintf("%s, interface %u, every %d s, from %s for %d min", device.c_str(), r.ifIndex,
                      r.interval, localTimeText(r.start).c_str(), r.duration);
        switch (format_) {
            case ExportFormat::Tabbed:
                return;
            case ExportFormat::Html3:
                out_ += "<HTML>\n<HEAD><TITLE>" + escapeHtml(title) + "</TITLE></HEAD>\n<BODY>\n";
                out_ += "<H2>" + escapeHtml(title) + "</H2>\n<P>" + escapeHtml(facts) + "</P>\n";
                out_ += "<TABLE BORDER=1>\n";
                return;
            case ExportFormat::HtmlPage:
                out_ += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                        escapeHtml(title) +
                        "</title>\n<style>\nbody { font-family: sans-serif; }\n"
                        "table { border-collapse: collapse; }\n"
                        "th, td { border: 1px solid #999; padding: 2px 6px; }\n"
                        "td { text-align: right; }\n</style>\n</head>\n<body>\n<h2>" +
                        escapeHtml(title) + "</h2>\n<p>" + escapeHtml(facts) + "</p>\n<table>\n";
                return;
        }
    }
    void row(const std::vector<std::string>& cells, bool header) {
        if (format_ == ExportFormat::Tabbed) {
            for (std::size_t i = 0; i < cells.size(); ++i)
                out_ += (i ? "\t" : "") + tabbedCell(cells[i]);
            out_ += "\r\n";
            return;
        }
        bool upper = format_ == ExportFormat::Html3;
        const char* cell = header ? (upper ? "TH" : "th") : (upper ? "TD" : "td");
        out_ += upper ? "<TR>" : "<tr>";
        for (const std::string& c : cells)
            out_ += strprintf("<%s>%s</%s>", cell, escapeHtml(printable(c)).c_str(), cell);
        out_ += upper ? "</TR>\n" : "</tr>\n";
    }
    std::string end() {
        if (format_ == ExportFormat::Html3) out_ += "</TABLE>\n</BODY>\n</HTML>\n";
        if (format_ == ExportFormat::HtmlPage) out_ += "</table>\n</body>\n</html>\n";
        return std::move(out_);
    }

  private:
    ExportFormat format_;
    std::string out_;
};

}  // namespace

ExportFormat exportFormatOf(const std::filesystem::path& path) {
    std::string ext = toLower(path.extension().string());
    if (ext == ".ht3") return ExportFormat::Html3;
    if (ext == ".htm" || ext == ".html") return ExportFormat::HtmlPage;
    return ExportFormat::Tabbed;
}

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string localTimeText(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (seconds < 0 || !::localtime_r(&t, &tm)) return "-";
    return strprintf("%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::optional<std::string> exportText(const Report& report, const std::string& deviceText,
                                      const SampleSource& samples, ExportFormat format) {
    Writer w(format);
    w.begin(report, deviceText);
    std::vector<std::string> header{"Time"};
    for (int i = 0; i < kMaxSeries; ++i)
        if (report.counters & (1u << i)) {
            std::string label = kCounters[static_cast<std::size_t>(i)].label;
            header.push_back(label);
            header.push_back(label + "/s");
        }
    header.emplace_back("Note");
    w.row(header, true);
    RateBuilder rates(report.interval);
    bool ok = samples([&](const Sample& s) {
        RatePoint p = rates.add(s);
        std::vector<std::string> cells{localTimeText(s.timeMs / 1000)};
        for (int i = 0; i < kMaxSeries; ++i) {
            if (!(report.counters & (1u << i))) continue;
            auto at = static_cast<std::size_t>(i);
            cells.push_back(s.kind == SampleKind::Polled ? std::to_string(s.values[at]) : "");
            cells.push_back(p.kind == PointKind::Rate ? rateText(p.rates[at]) : "");
        }
        cells.emplace_back(p.kind == PointKind::NoAnswer    ? "no answer"
                           : p.kind == PointKind::Restarted ? "device restarted"
                                                            : "");
        w.row(cells, false);
    });
    if (!ok) return std::nullopt;
    return w.end();
}

}  // namespace veltrx::collections
