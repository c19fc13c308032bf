// CTabListBox: the file list, a sorted list whose rows are tab-separated columns (name,
// size, date, time) lined up at tab stops as wide as each column's widest text.
#pragma once

#include <QListWidget>

#include <memory>
#include <string>
#include <vector>

#include "router_files/listing.h"
#include "router_files/tab_stops.h"

namespace veltrx::dravole {

class CTabListBox : public QListWidget {
  public:
    explicit CTabListBox(QWidget* parent);
    void addFile(const FileEntry& file);
    void deleteRow(int index);
    void resetContent();
    std::vector<std::string> rows() const;
    // The router's files behind the rows, in row order.
    FileEntry fileAt(int index) const;
    std::vector<FileEntry> files() const;
    const TabStops& tabStops() const { return *stops_; }

  private:
    void applyStops();
    std::unique_ptr<TabStops> stops_;
};

}  // namespace veltrx::dravole
