#include "router_files/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>

#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/icons.h"
#include "router_files/dialogs.h"
#include "router_files/names.h"
#include "router_files/strings.h"

namespace veltrx::dravole {
namespace {

// Longer than the router check's own waits: a question is always answered or timed out
// by then, so this only ends a wait whose reply was lost for good.
constexpr std::uint64_t kNestedWaitMs = 120000;
constexpr int kTipSlots = 6;  // buttons 0 to 5, separators included
constexpr std::size_t kTipTextLimit = 30;
const QColor kTipColour(255, 255, 128);
const QColor kDialogGrey(192, 192, 192);

struct MenuCommand {
    int id;
    const char* text;
    const char* shortcut;
    int prompt;
};

std::filesystem::path tipsFile() {
    return homeFile("DRAVOLE.ppf");
}

}  // namespace

CMainWindow::CMainWindow(const std::string& address, const Library& gauglet)
    : ui::MessageFrame(kFrameClass, "Router File Manager - " + address),
      address_(address),
      gauglet_(gauglet) {
    setObjectName("routerFileManager");
    setWindowIcon(ui::suiteIcon("dravole"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    QPalette p = palette();
    p.setColor(QPalette::Window, kDialogGrey);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    vLayoutControls();
    buildMenus();
    buildToolbar();
    statusBar()->setObjectName("status");
    vSetStatusText(IDS_READY);
    progress_ = new CProgressDlg(this, gauglet_);
    onMessage(WM_UPDATE_MENUS, [this](WPARAM, LPARAM) -> LRESULT {
        updateMenus();
        return 0;
    });
    onRegisteredMessage("WM_DRAVOLE_SHUTDOWN", [this](WPARAM, LPARAM) -> LRESULT {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return 0;
    });
    closeOnSuiteShutdown();
    // From one eighth to seven eighths of the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect r = s->availableGeometry();
        setGeometry(r.x() + r.width() / 8, r.y() + r.height() / 8, r.width() * 3 / 4,
                    r.height() * 3 / 4);
        setFixedSize(size());  // neither sized nor maximised by the user
    }
}

CMainWindow::~CMainWindow() {
    router_.reset();
}

bool CMainWindow::create(const std::string& community) {
    router_ = std::make_unique<CRouterWnd>(*this);
    // The router check waits: a close meanwhile ends it, and the start then fails quietly.
    ++nested_;
    bool created = router_->bCreate(address_, community, hwnd());
    --nested_;
    if (!created) {
        router_.reset();
        return false;
    }
    return true;
}

void CMainWindow::vLayoutControls() {
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(10, 8, 20, 25);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto label = [&](const char* text, const char* name) {
        auto* l = new QLabel(text, central);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto field = [&](const char* name) {
        auto* f = new QLabel(kEmptySize, central);
        f->setObjectName(name);
        f->setFont(fixed);
        f->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance("000000000 bytes") + 4);
        f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return f;
    };
    volumes_ = new QComboBox(central);
    volumes_->setObjectName("volumes");
    volumes_->setMinimumWidth(volumes_->fontMetrics().horizontalAdvance("WWWW") + 40);
    connect(volumes_, &QComboBox::activated, this, [this](int) { OnVolumeSelected(); });
    total_ = field("totalSize");
    free_ = field("freeSpace");
    contiguous_ = field("contiguousSpace");
    grid->addWidget(label("Volume: ", "volumeLabel"), 0, 0);
    grid->addWidget(volumes_, 0, 1);
    grid->setColumnStretch(2, 1);
    grid->addWidget(label("Total size: ", "totalLabel"), 0, 3);
    grid->addWidget(total_, 0, 4);
    grid->addWidget(label("Available free space: ", "freeLabel"), 1, 3);
    grid->addWidget(free_, 1, 4);
    grid->addWidget(label("Contiguous free space: ", "contiguousLabel"), 2, 3);
    grid->addWidget(contiguous_, 2, 4);
    files_ = new CTabListBox(central);
    files_->setObjectName("files");
    grid->addWidget(files_, 3, 0, 1, 5);
    grid->setRowStretch(3, 1);
    setCentralWidget(central);
}

void CMainWindow::buildMenus() {
    auto add = [this](QMenu* menu, const MenuCommand& c) {
        QAction* a = menu->addAction(c.text);
        if (c.shortcut) a->setShortcut(QKeySequence(c.shortcut));
        if (c.prompt) a->setStatusTip(QString::fromStdString(loadString(c.prompt)));
        a->setObjectName(QString("command%1").arg(c.id));
        int id = c.id;
        connect(a, &QAction::triggered, this, [this, id] { run(id); });
        actions_[c.id] = a;
        return a;
    };
    fileMenu_ = menuBar()->addMenu("&File");
    add(fileMenu_, {ID_FILE_COPY, "&Copy...", "Ctrl+C", 2});
    add(fileMenu_, {ID_FILE_DELETE, "&Delete...", "Ctrl+D", 3});
    fileMenu_->addSeparator();
    add(fileMenu_, {ID_FILE_COMPACT, "Co&mpact", "Ctrl+M", 4});
    add(fileMenu_, {ID_FILE_FORMAT, "&Format", "Ctrl+F", 5});
    fileMenu_->addSeparator();
    add(fileMenu_->addMenu("&Send to Router"), {ID_TFTP_PUT, "&TFTP", "Ctrl+P", 12});
    add(fileMenu_->addMenu("&Get from Router"), {ID_TFTP_GET, "&TFTP", "Ctrl+G", 11});
    fileMenu_->addSeparator();
    add(fileMenu_, {ID_FILE_EXIT, "E&xit", nullptr, 6});
    optionsMenu_ = menuBar()->addMenu("&Options");
    add(optionsMenu_, {ID_REFRESH_CURRENT, "Refresh &Current Volume", "Ctrl+R", 10});
    add(optionsMenu_, {ID_REFRESH_LIST, "Refresh Volume &List", "Ctrl+U", 9});
    QMenu* help = menuBar()->addMenu("&Help");
    add(help, {ID_HELP_INDEX, "&Contents", nullptr, ID_HELP_INDEX});
    help->addSeparator();
    add(help, {ID_APP_ABOUT, "&About Router File Manager...", nullptr, 8});
    auto* f1 = new QAction(this);
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    connect(f1, &QAction::triggered, this, [this] { run(ID_HELP_KEY); });
    addAction(f1);
}

void CMainWindow::buildToolbar() {
    toolbar_ = new ui::CTipsToolBar(this);
    toolbar_->setObjectName("toolbar");
    toolbar_->setIconSize(QSize(22, 22));
    toolbar_->setMovable(false);
    struct Button {
        int id;
        const char* icon;
    } const buttons[] = {
        {ID_FILE_COPY, "copy"}, {ID_FILE_DELETE, "delete"},   {0, nullptr},
        {0, nullptr},           {ID_FILE_COMPACT, "compact"}, {ID_FILE_FORMAT, "format"}};
    for (const Button& b : buttons) {
        if (!b.id) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* a = command(b.id);
        a->setIcon(ui::suiteIcon(b.icon));
        toolbar_->addAction(a);
    }
    for (QToolButton* b : toolbar_->findChildren<QToolButton*>()) b->setFixedSize(30, 28);
    ui::TipSettings tips;
    tips.texts = ui::tipTexts(IniFile::load(tipsFile()), "balloon", kTipSlots, kTipTextLimit);
    tips.background = kTipColour;
    tips.text = Qt::black;
    toolbar_->setTips(std::move(tips));
    toolbar_->installEventFilter(this);
    addToolBar(Qt::TopToolBarArea, toolbar_);
}

// ---- FrameHost

void CMainWindow::vSetStatusText(int id) {
    statusBar()->showMessage(QString::fromStdString(loadString(id)));
}

void CMainWindow::vBeginWait() {
    ++waitDepth_;
    if (waitDepth_ == 1) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CMainWindow::vEndWait() {
    for (; waitDepth_ > 0; --waitDepth_) QApplication::restoreOverrideCursor();
}

void CMainWindow::vSetBusy() {
    flags_.busy = true;
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(files_),
                       static_cast<QWidget*>(volumes_), static_cast<QWidget*>(toolbar_)})
        w->setCursor(Qt::WaitCursor);
    toolbar_->hideTip();
    for (QMenu* m : {fileMenu_, optionsMenu_})
        for (QAction* a : m->actions()) a->setEnabled(false);
}

void CMainWindow::vClearBusy() {
    flags_.busy = false;
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(files_),
                       static_cast<QWidget*>(volumes_), static_cast<QWidget*>(toolbar_)})
        w->unsetCursor();
    for (QMenu* m : {fileMenu_, optionsMenu_})
        for (QAction* a : m->actions()) a->setEnabled(true);
    command(ID_FILE_COPY)->setEnabled(!flags_.copyDeleteDisabled);
    command(ID_FILE_DELETE)->setEnabled(!flags_.copyDeleteDisabled);
    command(ID_FILE_COMPACT)->setEnabled(!flags_.compactFormatDisabled);
    command(ID_FILE_FORMAT)->setEnabled(!flags_.compactFormatDisabled);
    command(ID_TFTP_GET)->setEnabled(!flags_.tftpGetDisabled);
    command(ID_TFTP_PUT)->setEnabled(!flags_.tftpPutDisabled);
    command(ID_REFRESH_CURRENT)->setEnabled(!flags_.noCardInRouter);
}

bool* CMainWindow::disabledFlag(int id) {
    switch (id) {
        case ID_FILE_COPY:
        case ID_FILE_DELETE:
            return &flags_.copyDeleteDisabled;
        case ID_FILE_COMPACT:
        case ID_FILE_FORMAT:
            return &flags_.compactFormatDisabled;
        default:
            return nullptr;
    }
}

void CMainWindow::vEnableCommands(std::initializer_list<int> ids) {
    for (int id : ids) {
        if (bool* f = disabledFlag(id)) *f = false;
        if (id == ID_TFTP_GET || id == ID_TFTP_PUT)
            flags_.tftpGetDisabled = flags_.tftpPutDisabled = false;
        if (QAction* a = command(id); a && !flags_.busy) a->setEnabled(true);
    }
}

void CMainWindow::vGrayCommands(std::initializer_list<int> ids) {
    for (int id : ids) {
        if (bool* f = disabledFlag(id)) *f = true;
        if (id == ID_TFTP_GET || id == ID_TFTP_PUT)
            flags_.tftpGetDisabled = flags_.tftpPutDisabled = true;
        if (QAction* a = command(id)) a->setEnabled(false);
    }
}

void CMainWindow::showSizes(const std::string& total, const std::string& free,
                            const std::string& contiguous) {
    total_->setText(QString::fromStdString(total));
    free_->setText(QString::fromStdString(free));
    contiguous_->setText(QString::fromStdString(contiguous));
}

void CMainWindow::clearFiles() {
    files_->resetContent();
}
void CMainWindow::addFile(const FileEntry& file) {
    files_->addFile(file);
}
std::size_t CMainWindow::fileCount() const {
    return static_cast<std::size_t>(files_->count());
}
void CMainWindow::clearVolumes() {
    volumes_->clear();
}
void CMainWindow::addVolume(const std::string& name) {
    volumes_->addItem(QString::fromStdString(name));
}
void CMainWindow::selectVolume(int index) {
    volumes_->setCurrentIndex(index);
}

void CMainWindow::updateMenus() {
    if (volumes_->count() > 0 && files_->count() > 0) {
        flags_.copyDeleteDisabled = flags_.tftpGetDisabled = flags_.tftpPutDisabled = false;
        vEnableCommands({ID_FILE_COMPACT, ID_FILE_FORMAT, ID_FILE_COPY, ID_FILE_DELETE, ID_TFTP_GET,
                         ID_TFTP_PUT});
        return;
    }
    flags_.copyDeleteDisabled = flags_.tftpGetDisabled = true;
    for (int id : {ID_FILE_COPY, ID_FILE_DELETE, ID_TFTP_GET}) command(id)->setEnabled(false);
    // An empty volume still takes a file from this machine.
    if (!flags_.busy) command(ID_TFTP_PUT)->setEnabled(volumes_->count() > 0);
    if (volumes_->count() == 0) vGrayCommands({ID_FILE_COMPACT, ID_FILE_FORMAT});
}

void CMainWindow::refreshVolumeList() {
    OnRefreshVolumeList();
}
void CMainWindow::refreshCurrentVolume() {
    OnRefreshCurrentVolume();
}

void CMainWindow::quit() {
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void CMainWindow::openProgress(ProgressMode mode, const std::string& text) {
    progress_->run(mode, text);
}
void CMainWindow::setProgress(int position) {
    progress_->setPosition(position);
}
void CMainWindow::closeProgress() {
    progress_->end();
}

// ---- events

void CMainWindow::closeEvent(QCloseEvent* event) {
    if (nested_ > 0) {
        // The wait ends first; the window closes after it.
        closing_ = true;
        if (router_) router_->vAbort();
        event->ignore();
        return;
    }
    vEndWait();
    event->accept();
}

bool CMainWindow::eventFilter(QObject* watched, QEvent* event) {
    // While a format runs the toolbar shows no tips.
    if (watched == toolbar_ && flags_.busy &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter ||
         event->type() == QEvent::HoverMove)) {
        toolbar_->hideTip();
        return false;
    }
    return ui::MessageFrame::eventFilter(watched, event);
}

bool CMainWindow::nestedWait(const std::function<bool()>& ask) {
    if (!router_) return false;
    waitEnded_ = false;
    flags_.answerFailed = false;
    if (!ask()) {
        noAnswerBox(*this);
        return false;
    }
    ++nested_;
    waitUntil([this] { return waitEnded_ || closing_; }, currentClock().nowMs() + kNestedWaitMs);
    --nested_;
    if (closing_) {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return false;
    }
    if (!waitEnded_ || flags_.answerFailed) {
        noAnswerBox(*this);
        return false;
    }
    return true;
}

bool CMainWindow::checkVolume(const std::string& volume) {
    flags_.cardPresent = false;
    if (!nestedWait([&] { return router_->volume()->vCheckVolume(volume); })) return false;
    if (!flags_.cardPresent) {
        frameBox(*this, IDS_NO_CARD_VOLUME, MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}

std::string CMainWindow::selectedVolume() const {
    return volumes_->currentText().toStdString();
}

std::optional<FileEntry> CMainWindow::selectedFile() const {
    QListWidgetItem* it = files_->currentItem();
    if (!it || !it->isSelected()) return std::nullopt;
    return files_->fileAt(files_->row(it));
}

std::vector<std::string> CMainWindow::fileNames() const {
    std::vector<std::string> out;
    for (const auto& file : files_->files()) out.push_back(file.name);
    return out;
}

}  // namespace veltrx::dravole
