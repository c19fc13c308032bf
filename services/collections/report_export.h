// A report's samples as a file: a tab-separated table, an HTML 3 table or an HTML page,
// chosen by the file's extension. Each answered poll is a row with the counters as the
// agent gave them and their rates; a poll without an answer and a restart of the device
// are rows that say so. Text from users and devices is escaped for the format.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "services/collections/report_store.h"

namespace veltrx::collections {

enum class ExportFormat { Tabbed, Html3, HtmlPage };

ExportFormat exportFormatOf(const std::filesystem::path& path);

// The samples are read through each (which calls its argument once a sample, in order).
using SampleSource = std::function<bool(const std::function<void(const Sample&)>&)>;
std::optional<std::string> exportText(const Report& report, const std::string& deviceText,
                                      const SampleSource& samples, ExportFormat format);

std::string escapeHtml(std::string_view text);
// Local time as "YYYY-MM-DD HH:MM:SS"; "-" for a time the calendar refuses.
std::string localTimeText(std::int64_t seconds);

}  // namespace veltrx::collections
