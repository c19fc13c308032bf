// The report list's logic without its window: the date text with a two-digit year, the
// time adjustment of a stored report's parameters, the help contexts and the prompts.
#include <gtest/gtest.h>

#include <ctime>

#include "report_manager/command_table.h"
#include "report_manager/report_commands.h"
#include "report_manager/report_list.h"

namespace veltrx::zeda {
namespace {

// mktime takes the fields as local time, so the expected text holds in any time zone as long as
// the formatter uses local time too. tm_year counts from 1900 and tm_mon from 0, and a tm_isdst of
// -1 lets the library work out daylight saving.
TEST(CZedaView, DatesShowTheYearInTwoDigits) {
    std::tm tm{};
    tm.tm_year = 126;  // 2026
    tm.tm_mon = 0;
    tm.tm_mday = 2;
    tm.tm_hour = 3;
    tm.tm_min = 4;
    tm.tm_sec = 5;
    tm.tm_isdst = -1;
    EXPECT_EQ(vFormatDateTime(std::mktime(&tm)), "01/02/26 03:04:05");
    EXPECT_EQ(vFormatDateTime(-1), "") << "a time before 1970";
}

TEST(CZedaView, StatusTextsAndHelpContexts) {
    // The values 0 to 4 have their own texts; an unknown one, such as 9, falls back to
    // "Completed".
    const std::pair<std::uint16_t, const char*> statuses[] = {{0, "Completed"}, {1, "In Progress"},
                                                              {2, "Paused"},    {3, "Stopped"},
                                                              {4, "Expired"},   {9, "Completed"}};
    for (auto [value, text] : statuses) EXPECT_STREQ(statusText(value), text) << value;
    // The contexts are not consecutive, as 29 is skipped between kSaveAs and kFindReport. kAbout
    // and an unknown command both give 0.
    const std::pair<int, int> contexts[] = {{kCreateNew, 21},
                                            {kCreateFromCopy, 22},
                                            {kViewParams, 23},
                                            {kDisplayReport, 24},
                                            {kStopCollection, 25},
                                            {kPauseCollection, 26},
                                            {kResumeCollection, 27},
                                            {kSaveAs, 28},
                                            {kFindReport, 30},
                                            {kUpdateStatus, 31},
                                            {kDeleteReport, 32},
                                            {kDeleteAll, 33},
                                            {kAbout, 0},
                                            {12345, 0}};
    for (auto [command, context] : contexts) EXPECT_EQ(iHelpContextOfCommand(command), context);
    // The same command has two separate texts, a full sentence for the prompt and a short label
    // for the tip.
    EXPECT_EQ(promptText(kCreateNew), "Start a new collection for a report");
    EXPECT_EQ(tipText(kCreateNew), "Create New ...");
}

// The duration is in minutes, so the planned end is 1800000000 + 1800 = 1800001800. The stored end
// is 1800001710, and the difference is -90.
TEST(ReportCommands, TheStoredEndTimeIsShownAgainstThePlannedEnd) {
    collections::stCOLLECT_PARAMS p{};
    p.lStart = 1'800'000'000;
    p.lDuration = 30;
    p.lEndTime = 1'800'000'000 + 30 * 60 - 90;  // stopped 90 s early
    // Overwrites lEndTime in place: afterwards it holds seconds relative to the planned end,
    // negative for an early stop, and no longer a point in time.
    vAdjustEndTime(p);
    EXPECT_EQ(p.lEndTime.get(), -90);
}

}  // namespace
}  // namespace veltrx::zeda
