/*
 * Runs the alarm window, joining the grid rows, the toolbar, the menus and the trap messages. The
 * constructor builds rows_ from the INI settings first, since the view, toolbar and floating menu
 * read them, and installs the message handlers; registerTraps then starts live delivery and loads
 * the stored traps. Toolbar clicks, WM_COMMAND messages and the About entry meet in run(), which
 * picks the handler. Deletions are broadcast so that other instances reload. ini_ is the copy
 * loaded at construction, while sortDialog writes to the file.
 */
#include "alarms/main_frame.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolButton>

#include "alarms/sort_dialog.h"
#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/launch.h"
#include "platform/core/launch_template.h"
#include "platform/core/text.h"
#include "platform/ui/about_box.h"
#include "platform/ui/colors.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/icons.h"
#include "platform/ui/table_print.h"
#include "services/devices/karbel.h"
#include "services/traps/bildorn.h"

namespace veltrx::alarms {
namespace {

struct ToolSlot {
    int command;  // 0: separator
    const char* icon;
    const char* prompt;
};
constexpr ToolSlot kToolSlots[] = {
    {kRunPing, "ping", "Run Ping application"},
    {kRunTandrevo, "tandrevo", "Run Tandrevo application"},
    {0, nullptr, nullptr},
    {kSelectAll, "select-all", "Select all the displayed traps"},
    {kDeselectAll, "deselect-all", "Deselect all the selected traps"},
    {kDeleteTraps, "delete", "Delete selected traps"},
    {0, nullptr, nullptr},
    {kSaveTraps, "save", "Save all traps or selected traps"},
    {kPrintTraps, "print", "Print all traps or selected traps"},
    {0, nullptr, nullptr},
    {kTrapHelp, "help", "Help on Traps"},
};
constexpr int kFloatingBase = 5000;
constexpr int kTipSlots = 20;

std::filesystem::path iniPath() {
    return homeFile("BELLOMAR.INI");
}

}  // namespace

CMainFrame::CMainFrame(AlarmFilter filter)
    : ui::MessageFrame(filter.filtered ? kFilteredClass : kUnfilteredClass, kTitle),
      filter_(std::move(filter)),
      ini_(IniFile::load(iniPath())) {
    setObjectName("alarmManager");
    // Settings, filter and column layout must be in place before the view is made and before
    // registerTraps loads the history, which depends on the filter.
    rows_ =
        std::make_unique<CMySpread>(grid_, AlarmSettings::read(ini_), SeverityTables::fromStore(),
                                    [this](const std::string& a) { return deviceName(a); });
    rows_->onStatus = [this](const std::string& s) { vSetStatusText(QString::fromStdString(s)); };
    rows_->setFilter(filter_.filtered, filter_.addresses);
    rows_->layOut();
    view_ = new ui::GridView(&grid_, this);
    const AlarmSettings& s = rows_->settings();
    QFontMetrics fm(QFont(QString::fromStdString(s.fontName), s.fontSize));
    for (int p = 0; p < s.visible(); ++p)
        view_->setColumnWidth(p, s.columns[static_cast<std::size_t>(p)].width * s.unit);
    view_->verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    setCentralWidget(view_);
    buildToolbar();
    vBuildFloatingMenu();
    statusBar()->setObjectName("status");
    connect(view_, &ui::GridView::headerDoubleClicked, this,
            [this](int column) { sortByHeader(*rows_, column + 1, sortKeys_); });
    connect(view_, &ui::GridView::headerRightClicked, this, [this](int, QPoint) { sortDialog(); });
    connect(view_, &ui::GridView::rowRightClicked, this, [this](int row, QPoint at) {
        if (floating_.isEmpty()) return;
        // popup() returns at once, so the row is kept for the action that is triggered later.
        menuRow_ = row;
        floating_.popup(at);
    });

    onMessage(WM_COMMAND, [this](WPARAM w, LPARAM) -> LRESULT {
        // Run once the sender is done, as a click would.
        int command = LOWORD(w);
        QMetaObject::invokeMethod(
            this, [this, command] { run(command); }, Qt::QueuedConnection);
        return 0;
    });
    onMessage(traps::WM_TRAP_NOTIFY, [this](WPARAM, LPARAM l) { return OnTrapNotify(l); });
    onRegisteredMessage("WM_QVRX_TRAP_CHANGE",
                        [this](WPARAM w, LPARAM) { return OnTrapChange(w); });
    onRegisteredMessage("WM_QVRX_DB_CHANGE", [this](WPARAM, LPARAM) -> LRESULT {
        names_.clear();
        return 0;
    });
    closeOnSuiteShutdown();
    // CustomizeWindowHint makes Qt drop its default title bar buttons, so the wanted ones are
    // named and the close button is masked out.
    if (!filter_.filtered)
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowMinMaxButtonsHint) &
                       ~Qt::WindowCloseButtonHint);
    resize(900, 400);
    // Replaces the 900 pixels by the width of the columns; the 900 stays when the widths add up to
    // 0 or less.
    sizeToColumns();
}

// The block handle is the low word of lParam. vAddIncomingTrap frees the block, so nothing here
// may touch it afterwards.
LRESULT CMainFrame::OnTrapNotify(LPARAM lParam) {
    rows_->vAddIncomingTrap(toBlock(LOWORD(lParam)));
    return 0;
}

// wParam is the window that sent the change. OnDeleteTraps puts its own window there, so the
// sender skips the reload and the others load the store again.
LRESULT CMainFrame::OnTrapChange(WPARAM wParam) {
    if (wParam != raw(hwnd())) vReloadTraps(*rows_);
    return 0;
}

// This body runs before the base class is torn down, so hwnd() can still be used to unregister.
CMainFrame::~CMainFrame() {
    if (registered_) vUnregisterTrapWindow(hwnd());
}

// Must follow the constructor, which installs the handlers, because traps can arrive as soon as
// the window is registered. On failure no history is loaded and the destructor has nothing to
// unregister.
bool CMainFrame::registerTraps() {
    registered_ = iRegisterTrapWindow(hwnd(), 0, 0, 0, 0, 0, 0, 0, 0, 0) > 0;
    // Registered first: a trap stored from then on comes live, and the load takes what came
    // before, so none falls between the two.
    if (registered_) rows_->vLoadHistory();
    return registered_;
}

void CMainFrame::buildToolbar() {
    toolbar_ = new ui::CTipsToolBar(this);
    toolbar_->setObjectName("toolbar");
    toolbar_->setIconSize(QSize(20, 20));
    for (const ToolSlot& slot : kToolSlots) {
        if (!slot.command) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* a = toolbar_->addAction(ui::suiteIcon(slot.icon), slot.prompt);
        a->setObjectName(slot.icon);
        a->setStatusTip(slot.prompt);
        int command = slot.command;
        connect(a, &QAction::triggered, this, [this, command] { run(command); });
        // Deleting needs the address column, so the button is off without it; OnDeleteTraps tests
        // again since a WM_COMMAND can bypass the button.
        if (command == kDeleteTraps) a->setEnabled(rows_->settings().netAddrPosition > 0);
    }
    // The tool buttons come into being as actions are added, so this has to follow the loop.
    for (QToolButton* b : toolbar_->findChildren<QToolButton*>()) b->setFixedSize(26, 26);
    ui::TipSettings tips;
    // rfind with position 0 tests the first character alone: "no" becomes "NO" and yields 0, tips
    // off; "Y" yields npos, tips on.
    tips.enabled = toUpper(ini_.getString("ButtonTips", "EnableTips", "Y")).rfind('N', 0) != 0;
    int count =
        std::min<int>(static_cast<int>(ini_.getInt("ButtonTips", "NumOfButtons", 0)), kTipSlots);
    tips.texts = ui::tipTexts(ini_, "ButtonTips", count);
    tips.text = ui::colorFromText(
        QString::fromStdString(ini_.getString("ButtonTips", "ForegroundColor", "0 0 0")),
        Qt::black);
    tips.background = ui::colorFromText(
        QString::fromStdString(ini_.getString("ButtonTips", "BackgroundColor", "255 255 0")),
        Qt::yellow);
    toolbar_->setTips(std::move(tips));
    addToolBar(Qt::TopToolBarArea, toolbar_);
}

// The id stored as data lets run() find and trigger the action for a WM_COMMAND, so message and
// click both end in vRunFloatingMenuItem with the same key.
void CMainFrame::vBuildFloatingMenu() {
    for (const FloatingItem& item : rows_->settings().floatingMenu) {
        if (item.separator) {
            floating_.addSeparator();
            continue;
        }
        QAction* a = floating_.addAction(QString::fromStdString(printable(item.text)));
        a->setData(kFloatingBase + item.key);
        int key = item.key;
        connect(a, &QAction::triggered, this, [this, key] { vRunFloatingMenuItem(key); });
    }
}

void CMainFrame::vRunFloatingMenuItem(int key) {
    // The item is read again: the part before its first comma is the command key.
    std::string v = ini_.getString("FloatingMenu", std::to_string(key));
    // "ping,Run Ping" launches command key "ping" for the row last right-clicked. Without a comma
    // or such a row nothing starts.
    std::size_t comma = v.find(',');
    if (comma != std::string::npos && menuRow_ >= 0) vLaunchCommand(v.substr(0, comma), menuRow_);
}

// Column widths are in grid units of s.unit pixels. Seven columns of width 10 with unit 10 give 7
// * 2 + 70 * 10 = 714 pixels plus the two frame edges. The debug line reports the sum in units
// first, 70 here, then the pixels.
void CMainFrame::sizeToColumns() {
    const AlarmSettings& s = rows_->settings();
    int w = 0;
    for (const AlarmColumn& c : s.columns) w += c.width;
    if (w <= 0) return;
    int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    int width = s.visible() * 2 + 2 * frame + w * s.unit;
    debugOutput(strprintf("BELLOMAR: Total width %d, Width is %d\n", w, width));
    resize(width, height() + 1);
}

// Looks in names_ first and asks the device store on a miss. An empty result, from text that is no
// address or a lookup that fails, is cached as well, so it is not tried again until
// WM_QVRX_DB_CHANGE clears the cache.
std::string CMainFrame::deviceName(const std::string& address) {
    auto it = names_.find(address);
    if (it != names_.end()) return it->second;
    NETADDRESS a{};
    char name[kMaxDeviceName + 1] = {};
    std::string found;
    if (parseAddress(address, a) && bGetDeviceName(&a, name)) found = name;
    names_.emplace(address, found);
    return found;
}

// commandKey names an entry of [Command Line] in VELTRX.INI, which is loaded for each launch,
// unlike ini_. The template, cut to 128 characters, and the address in the row give the argument
// list, whose first element is the program.
void CMainFrame::vLaunchCommand(const std::string& commandKey, int row) {
    IniFile suite = IniFile::load(homeFile("VELTRX.INI"));
    std::string templ = suite.getString("Command Line", commandKey);
    if (templ.size() > 128) templ.resize(128);
    // Position 0, no address column, turns into -1 and yields an empty address.
    int addressColumn = rows_->settings().netAddrPosition - 1;
    std::string address =
        addressColumn >= 0 ? grid_.cellText(row, addressColumn).toStdString() : "";
    std::vector<std::string> args = expandLaunchTemplate(templ, address);
    if (args.empty()) return;  // an empty template starts nothing
    std::string line;
    for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
    debugOutput("BELLOMAR WinExec:" + line + "\n");
    std::string program = args.front();
    args.erase(args.begin());
    if (StartResult r = startProgram(program, args); !r) debugOutput(r.error + "\n");
}

void CMainFrame::run(int command) {
    switch (command) {
        case kRunPing:
            OnRunPing();
            return;
        case kRunTandrevo:
            OnRunTandrevo();
            return;
        case kSelectAll:
            OnSelectAll();
            return;
        case kDeselectAll:
            OnDeselectAll();
            return;
        case kDeleteTraps:
            OnDeleteTraps();
            return;
        case kSaveTraps:
            OnSaveTraps();
            return;
        case kPrintTraps:
            OnPrintTraps();
            return;
        case kSortDialog:
            sortDialog();
            return;
        case kTrapHelp:
            OnTrapHelp();
            return;
        case kAppAbout:
            OnAppAbout();
            return;
        default:
            // Ids below 5000 without a case are ignored. Separators carry no data and read as 0,
            // so they cannot match here.
            if (command >= kFloatingBase)
                for (QAction* a : floating_.actions())
                    if (a->data().toInt() == command) a->trigger();
    }
}

void CMainFrame::OnRunPing() {
    // Button command key 0, for every selected row from the top.
    std::string key = ini_.getString("ButtonCommandKey", "0");
    if (key.empty()) return;
    for (int r : grid_.selectedRows()) vLaunchCommand(key, r);
}

void CMainFrame::OnRunTandrevo() {
    // Button command key 1, for the first selected row only.
    std::string key = ini_.getString("ButtonCommandKey", "1");
    std::vector<int> selected = grid_.selectedRows();
    if (key.empty() || selected.empty()) return;
    vLaunchCommand(key, selected.front());
}

void CMainFrame::OnSelectAll() {
    grid_.selectAll(true);
}

void CMainFrame::OnDeselectAll() {
    grid_.selectAll(false);
}

void CMainFrame::OnDeleteTraps() {
    if (rows_->settings().netAddrPosition == 0) return;
    DeleteOutcome done =
        deleteSelected(*rows_, [](const TRAPQUERY& q) { return lTrapRecordQuery(&q); });
    if (done.deleted > 0) {
        static const UINT change = RegisterWindowMessage("WM_QVRX_TRAP_CHANGE");
        PostMessage(HWND_BROADCAST, change, raw(hwnd()), 0);
    }
    if (done.kept > 0)
        messageBox(
            raw(hwnd()),
            strprintf("%d alarms could not be deleted from the trap store; they stay in the list.",
                      done.kept),
            kTitle, MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::OnSaveTraps() {
    if (grid_.rows() == 0) return;
    QString name =
        QFileDialog::getSaveFileName(this, "Save Traps", "traplog.tab", "Tab Files (*.TAB *.tab)");
    if (name.isEmpty()) return;
    if (auto error = saveRows(grid_, name.toStdString()))
        messageBox(raw(hwnd()), "Unable to open file.\n" + *error, kTitle,
                   MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::OnPrintTraps() {
    if (grid_.rows() == 0) return;
    QPrinter printer;
    // Set before the dialog opens, so margins and orientation are starting values that the user
    // can still change there.
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    if (!printRows(printer))
        messageBox(raw(hwnd()), "Unable to print.", kTitle, MB_OK | MB_ICONEXCLAMATION);
}

// Headers come from the displayed columns, so the hidden ones get none. Kept apart from the
// dialog, it prints to whatever printer the caller has set up.
bool CMainFrame::printRows(QPrinter& printer) {
    QStringList headers;
    for (const AlarmColumn& c : rows_->settings().columns)
        headers << QString::fromStdString(c.header);
    return ui::printTable(printer, windowTitle(), headers, rowsToPrint(grid_));
}

void CMainFrame::OnTrapHelp() {
    const AlarmSettings& s = rows_->settings();
    std::vector<int> selected = grid_.selectedRows();
    // One selected row opens the topic whose number stands in its hidden help column; none or
    // several open the index of the general help.
    if (selected.size() == 1)
        ui::WinHelp(this, s.trapHelp, ui::HELP_CONTEXT,
                    grid_.cellText(selected[0], rows_->helpColumn()).toInt());
    else
        ui::WinHelp(this, s.generalHelp, ui::HELP_INDEX, 0);
}

void CMainFrame::sortDialog() {
    CSortCriterionDlg dialog(this, rows_->settings(), sortKeys_);
    if (dialog.exec() != QDialog::Accepted) return;
    // An empty list leaves no key (the rows stay as they are, no header bold); only a list
    // with keys is written, with the switch.
    sortKeys_ = dialog.keys();
    if (dialog.hasKeys()) {
        rows_->settings().sortIncomingTrap = dialog.sortIncoming();
        const AlarmSettings& s = rows_->settings();
        IniFile::update(iniPath(), [&](IniFile& ini) {
            for (int i = 0; i < 3; ++i) {
                // A key below 1 is an unused sort level. Otherwise it is a 1-based display
                // position: with the default column order, key[0] = 3 and order[0] = 1 write
                // 1=Severity and 1_Order=Descending. The name still fits when DisplayOrder
                // changes; a position would not.
                if (sortKeys_.key[i] < 1) continue;
                ini.set("SortOrder", std::to_string(i + 1),
                        s.columns[static_cast<std::size_t>(sortKeys_.key[i] - 1)].name);
                ini.set("SortOrder", strprintf("%d_Order", i + 1),
                        sortKeys_.order[i] == 1 ? "Descending" : "Ascending");
            }
            ini.set("SortOrder", "SortIncomingTrap", s.sortIncomingTrap ? "Yes" : "No");
        });
    }
    vApplySort(*rows_, sortKeys_);
}

void CMainFrame::OnAppAbout() {
    ui::showAboutBox(this, "About Alarm Manager", "bellomar", "Alarm Manager Version 1.1");
}

// Qt calls this for the window's context menu and hands the menu to the caller, hence a new one
// each time. It replaces Qt's own list for showing and hiding toolbars.
QMenu* CMainFrame::createPopupMenu() {
    auto* menu = new QMenu(this);
    menu->addAction("&About Alarm Manager...", this, [this] { run(kAppAbout); });
    return menu;
}

// closing_ must be set before the base class closes the window, or closeEvent would ignore the
// event and the unfiltered instance would stay.
void CMainFrame::closeForShutdown() {
    closing_ = true;
    ui::MessageFrame::closeForShutdown();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The unfiltered instance has no Close: only the suite's shutdown ends it. A window
    // manager that still offers a close button gets the window out of the way instead.
    if (!filter_.filtered && !closing_) {
        event->ignore();
        vSetStatusText("The Alarm Manager of all traps runs until the suite shuts down.");
        showMinimized();
        return;
    }
    event->accept();
}

}  // namespace veltrx::alarms
