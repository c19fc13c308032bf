/*
 * Runs the report manager's window. Menus, toolbar, accelerators and WM_COMMAND messages feed
 * commands into run(), which carries out one at a time, while clicks in the grid go straight to
 * list_. Work on reports goes through commands_, which acts on list_ and reaches back through
 * hooks for dialogs, timers and program starts. Events can still arrive while a command or a
 * service call waits, so a request to end the program that comes then is stored in pending_ and
 * carried out once busy() is false. updateCommands brings the actions and the current cell back in
 * line with the list.
 */
#include "report_manager/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/core/diagnostics.h"
#include "platform/core/launch.h"
#include "platform/core/text.h"
#include "platform/ui/about_box.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/icons.h"
#include "report_manager/command_table.h"
#include "services/collections/dialog/service_request.h"
#include "services/collections/nevska.h"
#include "services/collections/service.h"
#include "services/collections/zorvat.h"

namespace veltrx::zeda {
namespace {

// Grid widths in units of the cells' average character width, column by column.
constexpr double kColumnUnits[] = {12.0, 19.0, 9.0, 12.0, 12.0, 10.0};
constexpr double kRowHeaderUnits = 3.0;
constexpr double kHeaderRowUnits = 12.5 / 8.0;  // the header row, in character heights
constexpr int kHeaderPoints = 8;
constexpr int kTipDelayMs = 1100;  // the 100 ms wait, then one tick of the bubble's timer
constexpr int kTipFollowMs = 100;
const QColor kTipBackground(255, 255, 225);
constexpr const char* kEntriesPaneText = "List Entries      ";
constexpr int kCellPoints = 9;
constexpr int kCellPadding = 8;
constexpr int kDescriptionMinWidth = 180;
const QColor kGridBackground(0xC0, 0xC0, 0xC0);

// The report list's grid. The arrow keys move the selection, and taking the focus picks
// no row of its own: the current cell is always in the selected row, or there is none.
class ReportGrid : public ui::GridView {
  public:
    using ui::GridView::GridView;
    std::function<void(int row)> onKeyedRow;

  protected:
    // The base view may make a cell current when it gets the focus with none, so the state is read
    // before the call and such a cell is cleared after it.
    void focusInEvent(QFocusEvent* event) override {
        bool had = currentIndex().isValid();
        ui::GridView::focusInEvent(event);
        if (!had) selectionModel()->clearCurrentIndex();
    }
    // The base view moves the current cell; comparing before and after tells a move from a key
    // that changed nothing, such as Up in the first row.
    void keyPressEvent(QKeyEvent* event) override {
        QModelIndex before = currentIndex();
        ui::GridView::keyPressEvent(event);
        QModelIndex after = currentIndex();
        if (after.isValid() && after != before && onKeyedRow) onKeyedRow(after.row());
    }
};

}  // namespace

CMainFrame::CMainFrame() : ui::MessageFrame(kFrameClass, kTitle), list_(grid_) {
    setObjectName("reportManager");
    auto* grid = new ReportGrid(&grid_, this);
    view_ = grid;
    view_->setClickToggles(false);
    view_->verticalHeader()->show();
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    // The selected row is the only row that looks chosen: the view's current cell follows
    // the selection (showCurrent), and the row numbers light up for no row.
    view_->verticalHeader()->setHighlightSections(false);
    grid->onKeyedRow = [this](int row) {
        // Left and Right change the cell but not the row, and then the list is not told.
        if (row != list_.selectedRow()) list_.OnGridClick(row);
        updateCommands();
    };
    QFont header = view_->horizontalHeader()->font();
    header.setPointSize(kHeaderPoints);
    view_->horizontalHeader()->setFont(header);
    setCentralWidget(view_);

    list_.onStatus = [this](int pane, const QString& text) { vSetStatusPane(pane, text); };
    list_.onCurrentRow = [this](int) { showCurrent(); };
    ReportCommands::Hooks hooks;
    hooks.serviceRequest = [](collections::stCOLLECT_PARAMS* p, int mode, int first) {
        return iServiceRequest(p, mode, first);
    };
    hooks.savePath = [this] { return askSavePath(); };
    hooks.later = [this](int ms, std::function<void()> fn) {
        // With this as its context, the timer drops the call when the frame is destroyed first.
        QTimer::singleShot(ms, this, [this, fn = std::move(fn)] {
            fn();
            updateCommands();
        });
    };
    hooks.start = [this](const std::string& program, const std::string& argument) {
        if (testStart_) return testStart_(program, argument);
        return winExec(program + " " + argument);
    };
    // True while a request to end is put off, and again once the close is settled.
    hooks.ending = [this] { return pending_ != Ending::None || closing_; };
    commands_ = std::make_unique<ReportCommands>(list_, hwnd(), std::move(hooks));
    // The commands wait while the service does; a request to end that came meanwhile is
    // carried out once nothing waits.
    collections::Service::setCallHook([this] {
        updateCommands();
        // The zero timer keeps the closing out of the hook itself, and busy() is tested again
        // because a command may have started in between.
        if (!busy())
            QTimer::singleShot(0, this, [this] {
                if (!busy()) endAsRequested();
            });
    });

    connect(view_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        list_.OnGridClick(i.row());
        updateCommands();
    });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        list_.OnGridDblClick(i.column(), i.row());
        updateCommands();
    });
    connect(view_, &ui::GridView::headerDoubleClicked, this, [this](int column) {
        list_.OnGridDblClick(column, kHeaderRow);
        updateCommands();
    });
    // A click on a row's number selects the row as a click on its cells does.
    connect(view_->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        list_.OnGridClick(row);
        updateCommands();
    });
    connect(view_->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int row) { list_.OnGridDblClick(kRowHeaderColumn, row); });
    connect(&grid_, &QAbstractItemModel::modelReset, this, [this] { layOutColumns(); });

    auto* status = statusBar();
    status->setObjectName("status");
    panes_[0] = new QLabel;
    panes_[0]->setObjectName("pane0");
    panes_[1] = new QLabel;
    panes_[1]->setObjectName("pane1");
    panes_[1]->setMinimumWidth(panes_[1]->fontMetrics().horizontalAdvance(kEntriesPaneText) + 8);
    status->addWidget(panes_[0], 1);
    status->addPermanentWidget(panes_[1]);

    // The actions come first: menus and toolbar take them from actions_ by id, and operator[]
    // would give null for one not yet made.
    buildActions();
    buildMenus();
    buildToolbar();

    onMessage(WM_COMMAND, [this](WPARAM w, LPARAM) -> LRESULT {
        int command = LOWORD(w);
        // Queued, so the message is answered before the command runs; a command may open a dialog
        // and take long.
        QMetaObject::invokeMethod(
            this, [this, command] { run(command); }, Qt::QueuedConnection);
        return 0;
    });
    onRegisteredMessage("WM_QVRX_SYSTEM_SHUTDOWN", [this](WPARAM, LPARAM) -> LRESULT {
        QMetaObject::invokeMethod(
            this, [this] { closeForShutdown(); }, Qt::QueuedConnection);
        return 1;
    });

    QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry()
                                                 : QRect(0, 0, 1024, 768);
    list_.vFillReportGrid();
    layOutColumns();
    // The stated size, wider where the columns need it so that no column is cut.
    int width = std::max(kFrameWidth, minimumListWidth_);
    // Centred: a width of 800 on a screen 1024 wide leaves 112 at each side.
    setGeometry((screen.width() - width) / 2, (screen.height() - kFrameHeight) / 2, width,
                kFrameHeight);
    updateCommands();
}

// The hook is held outside this object and captures this, so it is cleared before the frame goes.
CMainFrame::~CMainFrame() {
    collections::Service::setCallHook({});
    if (find_) find_->close();
}

void CMainFrame::buildActions() {
    for (int id :
         {kCreateNew, kCreateFromCopy, kViewParams, kDisplayReport, kSaveAs, kStopCollection,
          kPauseCollection, kResumeCollection, kExit, kFindReport, kUpdateStatus, kDeleteReport,
          kDeleteAll, kHelpIndex, kUsingHelp, kAbout, kContextHelp, kHelp}) {
        // The result is used unchecked, so an id added to this list needs an entry in the command
        // table.
        const CommandInfo* c = commandInfo(id);
        auto* a = new QAction(c->menuText, this);
        a->setObjectName(QString("command%1").arg(id));
        a->setStatusTip(promptText(id));
        // commandAtClick and the F1 handling read the id back from here.
        a->setData(id);
        if (c->icon) a->setIcon(ui::suiteIcon(c->icon));
        if (c->shortcut) a->setShortcut(QKeySequence(c->shortcut));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, id] { run(id); });
        addAction(a);  // accelerators work while the menus are closed
        actions_[id] = a;
    }
}

void CMainFrame::buildMenus() {
    QMenu* report = menuBar()->addMenu("Report");
    auto add = [this](QMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id)
                menu->addAction(actions_[id]);
            else
                menu->addSeparator();
        }
    };
    add(report, {kCreateNew, kCreateFromCopy, kViewParams, kDisplayReport, kSaveAs, 0,
                 kStopCollection, kPauseCollection, kResumeCollection, 0, kExit});
    QMenu* edit = menuBar()->addMenu("&Edit");
    add(edit, {kFindReport, kUpdateStatus, kDeleteReport, kDeleteAll});
    QMenu* help = menuBar()->addMenu("&Help");
    add(help, {kHelpIndex, kUsingHelp, 0, kAbout});
    for (QMenu* m : {report, edit, help}) {
        m->installEventFilter(this);  // F1 on an item: its help
        connect(m, &QMenu::aboutToShow, this, [this] { updateCommands(); });
    }
}

void CMainFrame::buildToolbar() {
    toolbar_ = new ui::CTipsToolBar(this);
    toolbar_->setObjectName("toolbar");
    toolbar_->setIconSize(QSize(20, 20));
    ui::TipSettings tips;
    for (int id : kToolbarSlots) {
        if (id == 0) {
            toolbar_->addSeparator();
            // An empty text holds the separator's place, so texts and slots stay in step: the
            // first separator is slot 5 and Stop Data Collection slot 6.
            tips.texts.emplace_back();
            continue;
        }
        toolbar_->addAction(actions_[id]);
        tips.texts.push_back(tipText(id));
    }
    for (QToolButton* b : toolbar_->findChildren<QToolButton*>()) {
        b->setFixedSize(26, 26);
        b->installEventFilter(this);  // in help mode a click on it, disabled too: its help
    }
    toolbar_->installEventFilter(this);
    tips.background = kTipBackground;
    tips.text = Qt::black;
    tips.delayMs = kTipDelayMs;
    tips.followDelayMs = kTipFollowMs;
    tips.hideOnKey = true;
    tips.atPointer = true;
    tips.onlyWhenActive = true;
    toolbar_->setTips(std::move(tips));
    addToolBar(Qt::TopToolBarArea, toolbar_);
}

// Works out column widths from font metrics and header texts, and runs again after a reset of the
// model. It also leaves the width that the whole list needs in minimumListWidth_, which the
// constructor reads for the window's size.
void CMainFrame::layOutColumns() {
    view_->applyColumns();
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, kGridBackground);
    view_->setPalette(palette);
    QFont cell;
    cell.setPointSize(kCellPoints);
    QFontMetrics fm(cell);
    cell.setBold(true);  // a selected row is bold
    // Measured in bold, which usually runs wider, so that a row's text still fits once the row is
    // selected.
    QFontMetrics selected(cell);
    QFontMetrics bold(view_->horizontalHeader()->font());
    int unit = fm.averageCharWidth() + 1;
    // Each column as wide as its units, its header and the longest text it can hold ask.
    const char* widest[] = {nullptr,
                            "device-name (255.255.255.255)",
                            "Interface 65535",
                            "00/00/00 00:00:00",
                            "00/00/00 00:00:00",
                            "In Progress"};
    int total = 0;
    // kColumnUnits and widest have six entries, so kIdColumn must not exceed 6.
    for (int c = 0; c < kIdColumn; ++c) {
        // With a unit of 7 the second column asks for 19 * 7 = 133; a header text 130 wide asks
        // for 130 + 2 * 8 = 146 and wins.
        int wanted = std::max(static_cast<int>(kColumnUnits[c] * unit),
                              bold.horizontalAdvance(grid_.headerText(c)) + 2 * kCellPadding);
        if (widest[c])
            wanted = std::max(wanted, selected.horizontalAdvance(widest[c]) + 2 * kCellPadding);
        if (c == kDescriptionColumn) wanted = std::max(wanted, kDescriptionMinWidth);
        view_->setColumnWidth(c, wanted);
        total += wanted;
    }
    int rowHeader = static_cast<int>(kRowHeaderUnits * unit) + 2 * kCellPadding;
    view_->verticalHeader()->setMinimumWidth(rowHeader);
    view_->verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    // With a header font 16 high, 12.5 / 8 * 16 = 25, and 6 more give 31.
    view_->horizontalHeader()->setFixedHeight(static_cast<int>(kHeaderRowUnits * bold.height()) +
                                              6);
    // The vertical scroll bar's width is counted in, so that the last column stays whole when the
    // bar appears.
    minimumListWidth_ = total + rowHeader + 2 * view_->frameWidth() +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
}

QAction* CMainFrame::action(int command) const {
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

QString CMainFrame::statusPane(int pane) const {
    return pane >= 0 && pane < 2 ? panes_[pane]->text() : QString();
}

void CMainFrame::vSetStatusPane(int pane, const QString& text) {
    if (pane >= 0 && pane < 2) panes_[pane]->setText(text);
}

// While a service call runs the actions are disabled. run() relies on this state too, for commands
// that do not come through an action.
void CMainFrame::updateCommands() {
    showCurrent();
    bool waiting = collections::Service::callInProgress();
    for (auto& [id, a] : actions_) a->setEnabled(!waiting && list_.OnUpdateReportCmd(id));
}

// Makes the view's current cell follow the selection: none when no valid row is selected, else the
// description cell of that row. NoUpdate moves the cell without selecting anything, and when the
// row already matches, the column the user moved to is kept.
void CMainFrame::showCurrent() {
    int row = list_.selectedRow();
    QItemSelectionModel* cursor = view_->selectionModel();
    if (row < 0 || row >= grid_.rows())
        cursor->clearCurrentIndex();
    else if (view_->currentIndex().row() != row)
        cursor->setCurrentIndex(grid_.index(row, kDescriptionColumn),
                                QItemSelectionModel::NoUpdate);
}

// The depth covers a command that waits in a dialog while no service call is running.
bool CMainFrame::busy() const {
    return commandDepth_ > 0 || collections::Service::callInProgress();
}

// Puts off a request to end that came while busy() was true; run() or the service's hook carries
// it out later through endAsRequested. A Close only waits, while the other requests also break off
// what is in progress.
void CMainFrame::defer(Ending ending) {
    // Of several requests the greatest value is kept, so the order of Ending's values ranks them.
    pending_ = std::max(pending_, ending);
    if (ending == Ending::Close) return;
    // The program ends: an open dialog is cancelled and a waiting call gives up, so
    // that the command in progress returns soon.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    collections::Service::close();
}

void CMainFrame::endAsRequested() {
    // Cleared before it is acted on: the methods below may defer again, and that new request must
    // not be wiped out.
    Ending ending = std::exchange(pending_, Ending::None);
    switch (ending) {
        case Ending::None:
            break;
        case Ending::Close:
            close();
            break;
        case Ending::Shutdown:
            closeForShutdown();
            break;
        case Ending::Terminate:
            closeWithoutQuestion();
            break;
    }
}

// Takes commands from actions, messages and help clicks. In help mode a command shows its help and
// ends the mode; otherwise it is dropped while another is in progress. Commands without a case of
// their own go to commands_.
void CMainFrame::run(int command) {
    if (helpMode_ && command != kContextHelp) {
        // Shift+F1, then a command: its help, in place of the command.
        helpMode_ = false;
        QApplication::restoreOverrideCursor();
        showHelp(iHelpContextOfCommand(command), ui::HELP_CONTEXT);
        return;
    }
    if (busy()) return;  // one command at a time; this one comes while another waits
    // A command that comes by WM_COMMAND does not pass through its action, so a disabled one is
    // stopped here.
    if (QAction* a = action(command); a && !a->isEnabled()) return;
    switch (command) {
        case kFindReport:
            OnFindReport();
            break;
        case kExit:
            close();
            break;
        case kAbout:
            about();
            break;
        case kHelpIndex:
            showHelp(0, ui::HELP_INDEX);
            break;
        case kUsingHelp:
            showHelp(kUsingHelpContext, ui::HELP_CONTEXT);
            break;
        case kHelp:
            showHelp(0, ui::HELP_CONTEXT);
            break;
        case kContextHelp:
            // Qt keeps override cursors on a stack, so the one set here needs exactly one restore,
            // here or where the mode ends above.
            helpMode_ = !helpMode_;
            if (helpMode_)
                QApplication::setOverrideCursor(Qt::WhatsThisCursor);
            else
                QApplication::restoreOverrideCursor();
            break;
        default:
            // Keeps busy() true while the command waits in a dialog, so that a second command is
            // dropped and a close is put off.
            ++commandDepth_;
            commands_->run(command);
            --commandDepth_;
    }
    updateCommands();
    // Carries out a request to end that came during the command.
    if (!busy()) endAsRequested();
}

// Finds the command under the mouse in a menu, on the toolbar or on one of its buttons, and gives
// -1 for a separator or no action. The cast is unchecked, so the event must be a mouse event.
int CMainFrame::commandAtClick(QObject* watched, QEvent* event) const {
    auto* mouse = static_cast<QMouseEvent*>(event);
    QAction* a = nullptr;
    if (auto* menu = qobject_cast<QMenu*>(watched))
        a = menu->actionAt(mouse->position().toPoint());
    else if (watched == toolbar_)
        a = toolbar_->actionAt(mouse->position().toPoint());
    else if (auto* button = qobject_cast<QToolButton*>(watched);
             button && button->parentWidget() == toolbar_)
        a = button->defaultAction();
    return a && !a->isSeparator() ? a->data().toInt() : -1;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Shift+F1, then a click on a command of the toolbar or a menu: its help, also for a
    // command that is disabled and so never runs.
    if (helpMode_ &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        if (int id = commandAtClick(watched, event); id >= 0 && id != kContextHelp) {
            // The press is swallowed and the release acts, so the click does not reach the button
            // or menu item. Help mode is still on here, so run() shows the help and ends the mode.
            if (event->type() == QEvent::MouseButtonRelease) {
                if (auto* menu = qobject_cast<QMenu*>(watched)) menu->close();
                run(id);
            }
            return true;
        }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1)
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            QAction* a = menu->activeAction();
            // With no active item the id is 0, and so is the help context.
            int id = a ? a->data().toInt() : 0;
            menu->close();
            showHelp(iHelpContextOfCommand(id), ui::HELP_CONTEXT);
            return true;
        }
    return ui::MessageFrame::eventFilter(watched, event);
}

void CMainFrame::showHelp(int context, unsigned command) {
    debugOutput(strprintf("WinHelp dwData %ul, %d\n", static_cast<unsigned>(context),
                          static_cast<int>(command)));
    ui::WinHelp(this, kHelpFile, command, context);
}

void CMainFrame::OnFindReport() {
    // An open dialog is brought forward with its text kept, in place of making a second one.
    if (find_) {
        find_->raise();
        find_->activateWindow();
        return;
    }
    find_ = new FindDialog(this, [this](bool down, bool whole, bool matchCase, const QString& t) {
        list_.bFindNextReport(down, whole, matchCase, t);
        updateCommands();
    });
    find_->show();
}

void CMainFrame::about() {
    ui::showAboutBox(this, "About Report Manager", "zeda",
                     "Report Manager Application\nVersion 1.1");
}

std::optional<std::string> CMainFrame::askSavePath() {
    // A preset path takes the dialog's place, and an empty one stands for Cancel.
    if (testSavePath_) {
        if (testSavePath_->empty()) return std::nullopt;
        return testSavePath_;
    }
    QFileDialog dialog(this, "Save As");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(
        {"Tabbed Files (*.tab)", "HTML3 Pages (*.ht3)", "HTML Pages (*.htm)", "All Files (*.*)"});
    dialog.setDefaultSuffix("tab");
    dialog.selectFile("*.tab");
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        // From "HTML Pages (*.htm)" this takes "htm)" and chops the bracket, leaving "htm"; "All
        // Files (*.*)" leaves "*", and then no suffix is added.
        int star = f.indexOf("*.");
        QString suffix = star >= 0 ? f.mid(star + 2).chopped(1) : QString();
        dialog.setDefaultSuffix(suffix == "*" ? QString() : suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

// Ends without the question. closing_ is set before the base class is called, so that a close
// event coming from there is accepted at once.
void CMainFrame::closeWithoutQuestion() {
    if (busy()) return defer(Ending::Terminate);
    // The collections are stopped before the collection API is ended, in the same order as in
    // closeEvent.
    commands_->vStopAllCollections();
    vTermCollectionApi();
    closing_ = true;
    ui::MessageFrame::closeForShutdown();
}

// While busy, nothing is shut down yet and the request is put off. shutdownAsked_ tells closeEvent
// that the service is already down, which matters when the answer is not Yes.
void CMainFrame::closeForShutdown() {
    if (busy()) return defer(Ending::Shutdown);
    // The suite ends: the service first, then the question of a close.
    vShutdownCollectionService();
    shutdownAsked_ = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (closing_) return event->accept();
    if (busy()) {
        // Ignoring the event keeps the window open; endAsRequested calls close() again later, and
        // the question comes then.
        event->ignore();
        return defer(Ending::Close);
    }
    int answer = messageBox(raw(hwnd()),
                            "GAVO-009: Closing Report Manager will stop all report collections. "
                            "Do you want to proceed ?",
                            kTitle, MB_YESNO | MB_HELP, {kHelpFile, kQuestionHelpContext});
    if (answer != IDYES) {
        event->ignore();
        if (shutdownAsked_) {
            // The service was shut down: it opens again at the next call, and the list
            // shows the collections as the shutdown left them.
            shutdownAsked_ = false;
            list_.reread();
            updateCommands();
        }
        return;
    }
    commands_->vStopAllCollections();
    vTermCollectionApi();
    // From here on a further close event is accepted without a second question, and the commands'
    // ending hook answers true.
    closing_ = true;
    if (find_) find_->close();
    event->accept();
}

}  // namespace veltrx::zeda
