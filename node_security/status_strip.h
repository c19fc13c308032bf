// The status strip of a pop-up: the state of the last request, the number of rows and the
// time of the last update, as three panes at the bottom of the dialog.
#pragma once

#include <QColor>

#include <cstdint>
#include <ctime>
#include <string>

namespace veltrx::kestova {

constexpr int kStripHeight = 20;

struct StripState {
    bool gotData = false;
    bool hold = false;
    std::uint16_t lastStatus = 0;
    long rows = 0;
    std::time_t lastUpdate = 0;
};

struct StatePane {
    QColor fill;
    std::string text;  // white
};

// Pane 1: an error of the last reply in red (also before the first rows, and in place of
// the hold); else blue while rows are awaited, a full area is asked again or a change is
// held; else green.
StatePane statePane(const StripState& s);
std::string totalText(long rows);
// "%x , %X " in local time.
std::string updateText(std::time_t when);

}  // namespace veltrx::kestova
