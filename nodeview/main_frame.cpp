#include "nodeview/main_frame.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include <ctime>

#include "nodeview/common/draw_res.h"
#include "nodeview/common/ini_helpers.h"
#include "nodeview/conc_view.h"
#include "nodeview/dialogs.h"
#include "nodeview/list_view.h"
#include "nodeview/location_bar.h"
#include "nodeview/node_commands.h"
#include "nodeview/spanel.h"
#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "platform/ui/icons.h"
#include "services/popups/cavrin.h"
#include "services/statistics/jaspile.h"
#include "services/statistics/rundel.h"

namespace veltrx::nodeview {
namespace {

constexpr const char* kDefaults = "Defaults";
constexpr const char* kTitle = "MIRVEL";
constexpr int kToolBarCommand = 32784 + 1000;  // the frame's own: no node command has it
constexpr int kStatusBarCommand = kToolBarCommand + 1;
constexpr int kExitCommand = kToolBarCommand + 2;

struct PaneLayout {
    int id;
    const char* label;
};
constexpr PaneLayout kPanes[7] = {{0, ""},
                                  {kPaneInitialize, "Initialize..."},
                                  {kPaneNodes, "Nodes: "},
                                  {kPaneActive, "Active: "},
                                  {kPaneNmms, "NMMs: "},
                                  {kPaneLastReset, "LastReset:  "},
                                  {kPaneLastValidate, "LastValidate:  "}};

IniFile mirvelIni() {
    return IniFile::load(homeFile("MIRVEL.INI"));
}

std::string timeText(std::uint32_t seconds) {
    if (seconds == 0) return {};
    std::time_t t = seconds;
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, "%X , %x ", &local);
    return text;
}

const char* textOf(int id) {
    switch (id) {
        case kTextInProgress:
            return "MV-007 : Transaction in progress, please wait...";
        case kTextFromCache:
            return "Data from Cache";
        default:
            return "";
    }
}

}  // namespace

CMvMainFrame::CMvMainFrame() : ui::MessageFrame(kFrameClass, kTitle) {
    setObjectName("nodeView");
    setWindowIcon(ui::suiteIcon("mirvel"));
    IniFile ini = mirvelIni();
    viewCommand_ =
        equalsNoCase(ini.getString(kDefaults, "CurView", "ConcView").substr(0, 20), "ListView")
            ? kCmdListView
            : kCmdConcView;
    location_ = new CMvToolBar(this);
    addToolBar(Qt::TopToolBarArea, location_);
    auto* central = new QWidget(this);
    central->setObjectName("central");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    panel_ = new CMvSPanel(central);
    layout->addWidget(panel_);
    setCentralWidget(central);
    buildStatusBar();
    buildMenus();
    auto shown = [&](const char* key) {
        return equalsNoCase(ini.getString(kDefaults, key, "ON"), "ON");
    };
    location_->setVisible(shown("ToolBar"));
    panel_->setVisible(shown("StatisticPanel"));
    statusBar()->setVisible(shown("StatusBar"));
    if (viewCommand_ == kCmdListView)
        list_ = new CMvListView(*this, central);
    else
        conc_ = new CMvConcView(*this, central);
    layout->addWidget(list_ ? static_cast<QWidget*>(list_) : conc_, 1);

    const auto& m = vRegisterCollectionMessages();
    for (unsigned message : {m.color, m.frameProto, m.rmonHost})
        onMessage(message, [this, message](WPARAM w, LPARAM l) -> LRESULT {
            if (busy_ || closePending_ || static_cast<std::int16_t>(w) == -1 || !doc_) return 0;
            doc_->onSamples(message, static_cast<std::int16_t>(w),
                            static_cast<std::uint16_t>(l & 0xFFFF));
            return 0;
        });
    onMessage(WM_TIMER, [this](WPARAM w, LPARAM) -> LRESULT {
        if (busy_ || closePending_ || !doc_) return 0;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        doc_->iOnDocTimer(static_cast<unsigned>(w));
        QApplication::restoreOverrideCursor();
        return 0;
    });
    onMessage(WM_COMMAND, [this](WPARAM w, LPARAM) -> LRESULT {
        int command = static_cast<int>(w & 0xFFFF);
        QMetaObject::invokeMethod(
            this, [this, command] { run(command); }, Qt::QueuedConnection);
        return 0;
    });
    onRegisteredMessage("WM_QVRX_DB_CHANGE", [this](WPARAM w, LPARAM l) -> LRESULT {
        if (doc_) doc_->iOnDbChange(static_cast<unsigned>(w), static_cast<std::uint32_t>(l));
        return 0;
    });
    changeTargetMessage_ = RegisterWindowMessage("QVRX_MV_CHANGETARGET");
    onMessage(changeTargetMessage_, [this](WPARAM, LPARAM) -> LRESULT {
        onChangeTarget();
        return 0;
    });
    enterStateMessage_ = RegisterWindowMessage("QVRX_MV_ENTERSTATE");
    onMessage(enterStateMessage_, [this](WPARAM w, LPARAM) -> LRESULT {
        if (w == 1) {
            panes_[0]->setText(textOf(kTextInProgress));
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            panes_[0]->setText("Ready");
            QApplication::restoreOverrideCursor();
        }
        return 0;
    });
    statusTextMessage_ = RegisterWindowMessage("QVRX_MV_CHANGESTATUSTEXT");
    onMessage(statusTextMessage_, [this](WPARAM w, LPARAM l) -> LRESULT {
        changeStatusText(static_cast<int>(w), static_cast<int>(l));
        return 0;
    });
    closeOnSuiteShutdown();
    resize(900, 560);
}

CMvMainFrame::~CMvMainFrame() {
    closeSequence();
}

bool CMvMainFrame::openDocument(std::string_view commandLine) {
    doc_ = std::make_unique<CMvMgmtDoc>(*this);
    if (!doc_->OnNewDocument(commandLine)) {
        doc_.reset();
        return false;
    }
    return true;
}

void CMvMainFrame::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("status");
    bar->setFont(drawRes().font(FontSlot::ToolBar));
    for (std::size_t k = 0; k < panes_.size(); ++k) {
        auto* label = new QLabel(kPanes[k].label, bar);
        label->setObjectName(k == 0 ? QString("pane") : QString("pane%1").arg(kPanes[k].id));
        if (k == 0)
            bar->addWidget(label, 1);
        else
            bar->addPermanentWidget(label);
        panes_[k] = label;
    }
    panes_[0]->setText("Ready");
    panes_[1]->hide();
}

void CMvMainFrame::buildMenus() {
    auto add = [this](QMenu* menu, const char* text, int command, bool checkable = false) {
        QAction* a = menu->addAction(text, this, [this, command] { run(command); });
        a->setCheckable(checkable);
        a->setObjectName(QString("command%1").arg(command));
        actions_[command] = a;
        return a;
    };
    QMenu* file = menuBar()->addMenu("&File");
    add(file, "E&xit", kExitCommand);
    QMenu* view = menuBar()->addMenu("&View");
    add(view, "&Concentrator View", kCmdConcView, true);
    add(view, "&List View", kCmdListView, true);
    view->addSeparator();
    add(view, "&Tool Bar", kToolBarCommand, true);
    add(view, "Statistic &Panel", kCmdStatisticPanel, true);
    add(view, "Status &Bar", kStatusBarCommand, true);
    QMenu* statistics = menuBar()->addMenu("S&tatistics");
    add(statistics, "Station &Traffic", kCmdStationTraffic, true);
    add(statistics, "Station &Errors", kCmdStationErrors, true);
    add(statistics, "Station &Health", kCmdStationHealth, true);
    QMenu* sort = menuBar()->addMenu("&Sort");
    add(sort, "Sort by &Alias", kCmdSortAlias, true);
    add(sort, "Sort by &Location", kCmdSortLocation, true);
    add(sort, "Sort by &MAC Address", kCmdSortMac, true);
    add(sort, "Sort by &Statistic", kCmdSortStatistic, true);
    add(sort, "Sort by &Ring Order", kCmdSortRingOrder, true);
    // Choices of which one holds are radio items; none may hold (no sort on some views).
    for (auto choices :
         {std::initializer_list<int>{kCmdConcView, kCmdListView},
          {kCmdStationTraffic, kCmdStationErrors, kCmdStationHealth},
          {kCmdSortAlias, kCmdSortLocation, kCmdSortMac, kCmdSortStatistic, kCmdSortRingOrder}}) {
        auto* group = new QActionGroup(this);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        for (int c : choices) group->addAction(actions_[c]);
    }
    QMenu* options = menuBar()->addMenu("&Options");
    add(options, "Change the &validation rate...", kCmdValidationRate);
    add(options, "Validate the &node lists now...", kCmdValidateNow);
    add(options, "Change the &attributes of the nodes...", kCmdCounterTimer);
    add(options, "&Reset Counters", kCmdResetCounters);
    add(options, "&Preferences...", kCmdPreferences);
    QMenu* help = menuBar()->addMenu("&Help");
    add(help, "&Color Legend", kCmdColorLegend);
    add(help, "&Symbol Legend", kCmdSymbolLegend);
    help->addSeparator();
    add(help, "&About MIRVEL...", kCmdAbout);
    for (QMenu* m : {view, statistics, sort, options})
        connect(m, &QMenu::aboutToShow, this, [this] { updateMenus(); });
    updateMenus();
}

void CMvMainFrame::updateMenus() {
    auto set = [this](int command, bool enabled, bool checked) {
        if (QAction* a = actions_[command]) {
            a->setEnabled(enabled);
            a->setChecked(checked);
        }
    };
    set(kCmdConcView, !busy_, viewCommand_ == kCmdConcView);
    set(kCmdListView, !busy_, viewCommand_ == kCmdListView);
    set(kToolBarCommand, true, location_->isVisible());
    set(kCmdStatisticPanel, true, panel_->isVisible());
    set(kStatusBarCommand, true, statusBar()->isVisible());
    for (int c : {kCmdStationTraffic, kCmdStationErrors, kCmdStationHealth})
        set(c, true, location_->statisticCommand == c);
    for (int c :
         {kCmdSortAlias, kCmdSortLocation, kCmdSortMac, kCmdSortStatistic, kCmdSortRingOrder}) {
        if (!conc_ && !list_) break;
        auto state = conc_ ? conc_->sortItemState(c) : list_->sortItemState(c);
        set(c, state.first, state.second);
    }
    set(kCmdResetCounters, list_ != nullptr, false);
    set(kCmdPreferences, conc_ != nullptr, false);
}

std::vector<ViewOperations*> CMvMainFrame::views() {
    std::vector<ViewOperations*> out;
    if (conc_) out.push_back(conc_);
    if (list_) out.push_back(list_);
    return out;
}

void CMvMainFrame::setStatusText(int id) {
    panes_[0]->setText(textOf(id));  // an id without text empties the pane
    // "Initialize..." stands only while a topology request is in progress.
    static_assert(kPanes[1].id == kPaneInitialize);
    panes_[1]->setVisible(id == kTextInProgress);
}

void CMvMainFrame::refreshPane(int pane) {
    changeStatusText(0, pane);
}

void CMvMainFrame::changeStatusText(int text, int pane) {
    if (text != 0) return setStatusText(text);
    CMvNodeTable* t = doc_ ? doc_->table() : nullptr;
    for (std::size_t k = 1; k < panes_.size(); ++k) {
        if (kPanes[k].id != pane) continue;
        std::string value;
        switch (pane) {
            case kPaneNodes:
                value = std::to_string(t ? t->count() : 0);
                break;
            case kPaneActive:
                value = std::to_string(t ? t->activeCount : 0);
                panes_[k]->setVisible(!doc_ || doc_->segmentType() != 3);
                break;
            case kPaneNmms:
                value = std::to_string(t ? t->nmmCount : 0);
                break;
            case kPaneLastReset:
                value = doc_ ? timeText(doc_->resetTime()) : "";
                break;
            case kPaneLastValidate:
                value = doc_ ? timeText(doc_->topologyTime()) : "";
                break;
            default:
                break;
        }
        panes_[k]->setText(QString(kPanes[k].label) + QString::fromStdString(value));
    }
}

void CMvMainFrame::changeTarget() {
    postChangeTarget(0, 0);
}

void CMvMainFrame::setTitle(const std::string& title) {
    setFrameTitle(printable(title) + " - MIRVEL");
}

void CMvMainFrame::postChangeTarget(int first, int second) {
    PostMessage(hwnd(), changeTargetMessage_, static_cast<WPARAM>(first),
                static_cast<LPARAM>(second));
}

void CMvMainFrame::postCommand(int command) {
    PostMessage(hwnd(), WM_COMMAND, static_cast<WPARAM>(command), 0);
}

void CMvMainFrame::onChangeTarget() {
    if (busy_ || closePending_ || !doc_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
    target_ = conc_ ? conc_->vSetTarget(1) : list_ ? list_->vSetTarget(1) : segmentTarget(*doc_);
    location_->takeTarget(target_);
    panel_->vSetPanelTarget(target_, doc_->segmentType());
    QApplication::restoreOverrideCursor();
    busy_ = false;
    if (closePending_)
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
}

void CMvMainFrame::switchView(int command) {
    if (command == viewCommand_ || busy_) return;
    busy_ = true;
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    QWidget* old = conc_ ? static_cast<QWidget*>(conc_) : list_;
    conc_ = nullptr;
    list_ = nullptr;
    delete old;  // writes its settings
    if (command == kCmdListView)
        list_ = new CMvListView(*this, centralWidget());
    else
        conc_ = new CMvConcView(*this, centralWidget());
    QWidget* fresh = list_ ? static_cast<QWidget*>(list_) : conc_;
    layout->addWidget(fresh, 1);
    fresh->show();
    QApplication::processEvents();
    if (list_) list_->iRebuildView();
    if (conc_) conc_->iRebuildView();
    busy_ = false;
    viewCommand_ = command;
    updateMenus();
}

void CMvMainFrame::run(int command) {
    CMvMgmtDoc* d = doc_.get();
    switch (command) {
        case kExitCommand:
            close();
            return;
        case kCmdConcView:
        case kCmdListView:
            switchView(command);
            return;
        case kToolBarCommand:
            location_->setVisible(!location_->isVisible());
            return;
        case kCmdStatisticPanel:
            panel_->setVisible(!panel_->isVisible());
            return;
        case kStatusBarCommand:
            statusBar()->setVisible(!statusBar()->isVisible());
            return;
        case kCmdStationTraffic:
        case kCmdStationErrors:
        case kCmdStationHealth:
            location_->statisticCommand = command;
            for (ViewOperations* v : views()) v->vSelectStatistic(command);
            if (conc_) conc_->viewport()->update();
            if (list_) list_->viewport()->update();
            return;
        case kCmdColorLegend:
            showColorLegend(this);
            return;
        case kCmdSymbolLegend:
            showSymbolLegend(this);
            return;
        case kCmdAbout:
            CMvAboutDlg(this).exec();
            return;
        case kCmdValidationRate:
            if (d) {
                CMvValidateDlg dlg(d->validationRate(), this);
                if (dlg.exec() == QDialog::Accepted) d->setValidationRate(dlg.value());
            }
            return;
        case kCmdValidateNow:
            if (d) d->validateNow();
            return;
        case kCmdCounterTimer:
            if (d) {
                CMvCounterTimerDlg dlg(d->pollingTime(), this);
                if (dlg.exec() == QDialog::Accepted) d->setPollingTime(dlg.value());
            }
            return;
        case kCmdPreferences:
            if (conc_) {
                CMvConcPrefDlg dlg(conc_->labelProperty(), bIsOpenViewBridgeInstalled(), this);
                if (dlg.exec() == QDialog::Accepted) {
                    conc_->vLoadViewSettings();
                    conc_->viewport()->update();
                }
            }
            return;
        default:
            if (conc_) conc_->onCommand(command);
            if (list_) list_->onCommand(command);
    }
}

bool CMvMainFrame::closeSequence() {
    if (closed_) return true;
    if (busy_) {
        closePending_ = true;
        debugOutput("\n+++ MIRVEL: OnClose +++ reentry!\n");
        return false;
    }
    busy_ = true;
    closed_ = true;
    debugOutput("\n+++ MIRVEL: OnClose +++ start!\n");
    IniFile::update(homeFile("MIRVEL.INI"), [&](IniFile& ini) {
        ini.set(kDefaults, "CurView", viewCommand_ == kCmdListView ? "ListView" : "ConcView");
        ini.set(kDefaults, "ToolBar", location_->isVisible() ? "ON" : "OFF");
        ini.set(kDefaults, "StatisticPanel", panel_->isVisible() ? "ON" : "OFF");
        ini.set(kDefaults, "StatusBar", statusBar()->isVisible() ? "ON" : "OFF");
    });
    delete panel_;
    panel_ = nullptr;
    QWidget* view = conc_ ? static_cast<QWidget*>(conc_) : list_;
    conc_ = nullptr;
    list_ = nullptr;
    delete view;
    if (doc_) doc_->vCloseMgmtDoc();
    vCloseCollectionView(hwnd());
    vCloseFamilyView(hwnd());
    vClosePopups();
    vReleasePopups();
    vDetachPopups(hwnd());
    doc_.reset();
    debugOutput("+++ MIRVEL: OnClose +++ end!\n");
    return true;
}

void CMvMainFrame::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange) {
        drawRes().vRefreshSysColors();
        update();
        for (QWidget* w : findChildren<QWidget*>()) w->update();
    }
    ui::MessageFrame::changeEvent(e);
}

void CMvMainFrame::closeEvent(QCloseEvent* e) {
    if (!closeSequence()) return e->ignore();
    e->accept();
}

void CMvMainFrame::closeForShutdown() {
    ui::MessageFrame::closeForShutdown();
}

}  // namespace veltrx::nodeview
