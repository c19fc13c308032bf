#include "router_config/main_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QMimeData>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/ui/colors.h"
#include "platform/ui/icons.h"
#include "platform/ui/key_indicators.h"
#include "platform/ui/tips_toolbar.h"
#include "router_config/local_address.h"
#include "router_config/text_views.h"

namespace veltrx::tolv {
namespace {

constexpr int kWindowWordBytes = 4;
constexpr int kTipSlots = 9;
const QColor kDialogBackground(192, 192, 192);

// The program's dialogs: grey, with black text.
class DialogColours : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched);
                dialog && dialog->palette().color(QPalette::Window) != kDialogBackground) {
                QPalette p = dialog->palette();
                p.setColor(QPalette::Window, kDialogBackground);
                p.setColor(QPalette::WindowText, Qt::black);
                dialog->setPalette(p);
            }
        return false;
    }
};

}  // namespace

std::uint16_t addressWord(const NETADDRESS& a, int offset) {
    std::size_t i = offset == 0 ? 0 : 2;
    return static_cast<std::uint16_t>(a.value[i] | a.value[i + 1] << 8);
}

bool sameRouter(HWND frame, const NETADDRESS& router) {
    return GetClassName(frame) == kFrameClass &&
           GetWindowWord(frame, 0) == addressWord(router, 0) &&
           GetWindowWord(frame, 2) == addressWord(router, 2);
}

CTolvFrame::CTolvFrame(TolvStart start)
    : ui::MessageFrame(kFrameClass, "Router Configuration", kWindowWordBytes),
      start_(std::move(start)),
      profile_(IniFile::load(homeFile("TOLV.INI"))),
      paths_(configPaths(start_.root, start_.args.router)),
      localPath_(paths_.local) {
    setObjectName("tolvFrame");
    setFrameTitle("Router Configuration - " + start_.args.nodeText);
    SetWindowWord(hwnd(), 0, addressWord(start_.args.router, 0));
    SetWindowWord(hwnd(), 2, addressWord(start_.args.router, 2));
    resize(550, 350);
    // The whole screen, with the window manager's frame still on it.
    setWindowState(windowState() | Qt::WindowMaximized);

    // The panes: the router's copy two thirds of the width, at least one third.
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    top_ = new QStatusBar(client);
    top_->setObjectName("paneTitles");
    top_->setSizeGripEnabled(false);
    auto* titles = new QLabel(kPaneTitles, top_);
    titles->setObjectName("paneTitlesText");
    top_->addWidget(titles, 1);
    column->addWidget(top_);
    splitter_ = new QSplitter(Qt::Horizontal, client);
    splitter_->setObjectName("panes");
    remote_ = new CRView(splitter_);
    local_ = new CLView(splitter_);
    splitter_->setChildrenCollapsible(false);
    // Set before the first show: a minimum that grows later has the window resize itself,
    // which the window manager takes for the end of the maximised state.
    int full = QGuiApplication::primaryScreen()
                   ? QGuiApplication::primaryScreen()->availableGeometry().width()
                   : width();
    splitter_->setSizes({full * 2 / 3, full / 3});
    remote_->setMinimumWidth(full / 3);
    column->addWidget(splitter_, 1);
    setCentralWidget(client);
    // The frame passes its focus on to the active pane: the toolbar gives the focus back
    // to the frame after a click.
    active_ = remote_;
    setFocusProxy(remote_);
    remote_->setFocus();
    qApp->installEventFilter(new DialogColours(this));
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == remote_ || now == local_) paneFocused(static_cast<CTextPane*>(now));
    });
    for (CTextPane* pane : {static_cast<CTextPane*>(remote_), static_cast<CTextPane*>(local_)}) {
        connect(pane, &QPlainTextEdit::undoAvailable, this, [this] { updateEditCommands(); });
        connect(pane, &QPlainTextEdit::selectionChanged, this, [this] { updateEditCommands(); });
    }
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { updateEditCommands(); });

    buildToolbar();
    buildStatusBars();
    buildMenus();
    updateEditCommands();
    closeOnSuiteShutdown();
    onMessage(WM_COMMAND, [this](WPARAM w, LPARAM) -> LRESULT {
        int id = LOWORD(w);
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (id == kLoadToRouter)
                    OnLoadToRouter();
                else if (id == kLoadToRouterWriteMem)
                    OnLoadToRouterWriteMem();
                else if (id == kOpenLocalFile)
                    OnOpenLocalFile();
            },
            Qt::QueuedConnection);
        return 0;
    });
}

CTolvFrame::~CTolvFrame() {
    // The focus moves and the panes' signals come while the widgets go: not to this frame.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
    remote_->disconnect(this);
    local_->disconnect(this);
    // OnDestroy: the exchange, the agent and the translator go before the frame.
    transfer_.reset();
    agent_.reset();
    if (translator_ != kNoWindow) vCloseXltrWindow();
}

bool CTolvFrame::OnCreate() {
    translator_ =
        hOpenXltrWindow(0, hwnd(), "TolvixXltr", 0, xltr::TranslatorOptions::routerConfig());
    if (translator_ == kNoWindow) {
        messageBox(0, "Unable to open the SNMP translator", kTitle, MB_OK | MB_ICONSTOP);
        return false;
    }
    const TolvArgs& a = start_.args;
    agent_ = std::make_unique<CAgentSrv>(
        hwnd(), &a.router, a.readCommunity.c_str(), a.writeCommunity.c_str(), start_.agentTimeout,
        static_cast<std::uint32_t>(a.profile[0]), static_cast<std::uint32_t>(a.profile[1]),
        static_cast<std::uint32_t>(a.profile[2]), static_cast<std::uint16_t>(a.agentType), nullptr);
    std::optional<NETADDRESS> host = addressToward(a.router, *agent_);
    if (!host) {
        messageBox(raw(hwnd()), "Unable to find this host's address toward the router", kTitle,
                   MB_OK | MB_ICONSTOP);
        return false;
    }
    TransferHooks hooks;
    hooks.message = [this](const std::string& text, bool problem) {
        messageBox(raw(hwnd()), text, kTitle,
                   MB_OK | (problem ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
    };
    hooks.remoteArrived = [this] { onRemoteArrived(); };
    transfer_ = std::make_unique<CConfigTransfer>(*agent_, hwnd(), *host, paths_, std::move(hooks));
    onMessage(CConfigTransfer::writeNetMessage(),
              [this](WPARAM w, LPARAM l) { return transfer_->OnWriteNetReply(w, l); });
    onMessage(CConfigTransfer::hostConfigSetMessage(),
              [this](WPARAM w, LPARAM l) { return transfer_->OnHostConfigSetReply(w, l); });
    onMessage(CConfigTransfer::writeMemMessage(),
              [this](WPARAM w, LPARAM l) { return transfer_->OnWriteMemReply(w, l); });
    debugOutput("TOLV: files " + paths_.base + ".* for " + formatAddress(*host) + "\n");
    // At creation the right pane shows the local file at once.
    local_->vLoadLocalFile(localPath_);
    if (!transfer_->bSendWriteNet(WriteNetState::Fetch)) return false;
    return true;
}

void CTolvFrame::buildToolbar() {
    struct Slot {
        const char* icon;  // null: a separator
        const char* name;
        const char* prompt;
    };
    constexpr Slot kSlots[kTipSlots] = {
        {"open-file", "openLocal", "Open a local file"},
        {"save", "save", "Save the remote file"},
        {nullptr, nullptr, nullptr},
        {"cut", "cut", kCutPrompt},
        {"copy", "copy", kCopyPrompt},
        {"paste", "paste", kPastePrompt},
        {nullptr, nullptr, nullptr},
        {"print", "print", "Print the configuration file"},
        {"about", "about", kAboutPrompt},
    };
    toolbar_ = new ui::CTipsToolBar(this);
    toolbar_->setObjectName("toolbar");
    toolbar_->setIconSize(QSize(20, 20));
    for (const Slot& s : kSlots) {
        if (!s.icon) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* a = toolbar_->addAction(ui::suiteIcon(s.icon), s.prompt);
        a->setObjectName(QString(s.name) + "Button");
        a->setStatusTip(s.prompt);
        std::string name = s.name;
        if (name == "cut") edits_.cut.push_back(a);
        if (name == "copy") edits_.copy.push_back(a);
        if (name == "paste") edits_.paste.push_back(a);
        connect(a, &QAction::triggered, this, [this, name] {
            if (name == "openLocal") OnOpenLocalFile();
            if (name == "save") save(false);
            if (name == "cut") editPane(true, [](CTextPane& p) { p.cut(); });
            if (name == "copy") editPane(false, [](CTextPane& p) { p.copy(); });
            if (name == "paste") editPane(true, [](CTextPane& p) { p.paste(); });
            if (name == "print") print();
            if (name == "about") about();
        });
    }
    for (QToolButton* b : toolbar_->findChildren<QToolButton*>()) b->setFixedSize(26, 26);
    ui::TipSettings tips;
    tips.texts = ui::tipTexts(profile_, "ToolbarTips", kTipSlots);
    tips.background = ui::colorFromText(
        QString::fromStdString(profile_.getString("Defaults", "ToolTipsBkClr", "255 255 0")),
        QColor(255, 255, 0));
    toolbar_->setTips(std::move(tips));
    addToolBar(Qt::TopToolBarArea, toolbar_);
}

void CTolvFrame::buildStatusBars() {
    statusBar()->setObjectName("status");
    new ui::KeyIndicators(statusBar());
}

void CTolvFrame::onRemoteArrived() {
    updateViews(0);
}

void CTolvFrame::updateViews(int hint) {
    if (hint == 0 || hint == 10) {
        // Text that the user typed is not replaced unasked.
        bool replace = !remote_->edited() ||
                       messageBox(raw(hwnd()),
                                  "The router's configuration file has arrived. Replace the "
                                  "text that you edited with it?",
                                  kTitle, MB_YESNO | MB_ICONQUESTION) == IDYES;
        if (replace) remote_->bLoadRemote(paths_.remote);
    }
    if (hint == 11 || (hint == 0 && transfer_ && transfer_->remotePresent()))
        local_->vLoadLocalFile(localPath_);
}

bool CTolvFrame::writeFileToLoad() {
    if (!transfer_) return false;
    // Nothing is sent when the local file could not be written: the router would load an
    // old or partial file.
    if (!remote_->bSaveToLocalFile(paths_.local)) return false;
    if (localPath_ == paths_.local) local_->vLoadLocalFile(localPath_);
    return true;
}

void CTolvFrame::OnLoadToRouter() {
    if (writeFileToLoad()) transfer_->bLoad(false);
}

void CTolvFrame::OnLoadToRouterWriteMem() {
    if (writeFileToLoad()) transfer_->bLoad(true);
}

void CTolvFrame::paneFocused(CTextPane* pane) {
    if (pane == active_) return;
    active_ = pane;
    setFocusProxy(pane);
    updateEditCommands();
}

void CTolvFrame::updateEditCommands() {
    const CTextPane* pane = activePane();
    bool editable = !pane->isReadOnly();
    bool selection = pane->textCursor().hasSelection();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    bool clipText = clip && clip->hasText();
    auto set = [](const std::vector<QAction*>& actions, bool on) {
        for (QAction* a : actions) a->setEnabled(on);
    };
    set(edits_.undo, editable && pane->document()->isUndoAvailable());
    set(edits_.cut, editable && selection);
    set(edits_.copy, selection);
    set(edits_.paste, editable && clipText);
    set(edits_.erase, editable && selection);
}

void CTolvFrame::editPane(bool changes, const std::function<void(CTextPane&)>& edit) {
    CTextPane* pane = activePane();
    if (changes && pane->isReadOnly()) return;
    edit(*pane);
}

void CTolvFrame::closeWithoutAsking() {
    closing_ = true;
    close();
}

void CTolvFrame::closeEvent(QCloseEvent* event) {
    if (!closing_ && !askToSave()) {
        event->ignore();
        return;
    }
    if (find_) find_->close();
    event->accept();
}

}  // namespace veltrx::tolv
