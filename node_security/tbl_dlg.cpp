#include "node_security/tbl_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>

#include "agent_server/agent_srv.h"
#include "nodeview/common/draw_res.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/icons.h"
#include "services/devices/karbel.h"
#include "services/mib/fentor.h"

namespace veltrx::kestova {
namespace {

constexpr int kDialogWidth = 201, kDialogHeight = 196;  // dialog units
constexpr int kMostGridHeight = 360;                    // pixels
constexpr double kColumnSlack = 1.5;                    // grid width units
constexpr std::uint16_t kAgentType = 3;
const QColor kNavy(0, 0, 128);

struct Pane {
    int left, right;  // the stated rectangle, 16 pixels high
};
constexpr Pane kPanes[] = {{4, 80}, {84, 140}, {144, 240}};
constexpr int kPaneGap = 4;
constexpr int kPaneHeight = 16;

// The reply of an agent: wParam the status word, lParam the request id and the block.
template <typename Handler>
auto replyHandler(Handler handler) {
    return [handler](WPARAM w, LPARAM l) -> LRESULT {
        auto lp = static_cast<std::uint32_t>(l);
        return handler(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(lp & 0xFFFF),
                       toBlock(lp >> 16));
    };
}

}  // namespace

CTblDlg::CTblDlg(CAgentSrv& agent, HGLOBAL desc)
    : agent_(agent), desc_(desc), window_("KestovaTblDlg", "Node Security") {
    setObjectName("nodeSecurity");
    setWindowTitle("Node Security");
    setWindowIcon(ui::suiteIcon("kestova"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setAttribute(Qt::WA_DeleteOnClose, false);

    CTableWalk::Hooks hooks;
    hooks.enableValidate = [this](bool on) { validate_->setEnabled(on); };
    hooks.redrawStrip = [this] { update(0, height() - kStripHeight, width(), kStripHeight); };
    hooks.setRedraw = [this](bool on) { view_->setUpdatesEnabled(on); };
    hooks.rowsShown = [this] {
        vFitColumns();
        widenToColumns();
        shrinkToGrid();
        update();
    };
    walk_ = std::make_unique<CTableWalk>(grid_, agent_, desc_, window_.hwnd(), hooks);
    mode_ = std::make_unique<CSecurityMode>(
        agent_, window_.hwnd(), [this] { showMode(); },
        [this](std::uint16_t s) {
            walk_->setLastStatus(s);
            walk_->stampUpdate();
        });
    // Replies that reach a closed pop-up are only freed.
    auto whileOpen = [this](auto handler) {
        return replyHandler([this, handler](std::uint16_t s, std::uint16_t id, HGLOBAL h) {
            if (!open_) {
                if (h != kNoBlock) vFreeSnmpHandle(h);
                return LRESULT{0};
            }
            return handler(s, id, h);
        });
    };
    window_.onMessage(walk_->replyMessage(), whileOpen([this](auto s, auto id, auto h) {
                          return walk_->OnTableReply(s, id, h);
                      }));
    window_.onMessage(mode_->replyMessage(), whileOpen([this](auto s, auto id, auto h) {
                          return mode_->OnStatusReply(s, id, h);
                      }));

    view_ = new ui::GridView(&grid_, this);
    view_->setObjectName("grid");
    grid_.setGridColor(kNavy);
    view_->setStyleSheet("QTableView { background: white; gridline-color: #000080; }");
    view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // The grid numbers its rows. It shows one selected row: the one clicked, on its cells
    // or its number; a double click on the number also fits the columns to their texts.
    view_->verticalHeader()->show();
    view_->verticalHeader()->setHighlightSections(false);
    view_->setClickToggles(false);
    connect(view_->verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int row) {
        view_->setUpdatesEnabled(false);
        walk_->vSelectRow(row + 1);
        vFitColumns();
        view_->setUpdatesEnabled(true);
    });
    connect(view_->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int row) { walk_->vSelectRow(row + 1); });
    connect(view_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { walk_->vSelectRow(i.row() + 1); });

    auto* securityLabel = new QLabel("&Node Security:", this);
    security_ = new QComboBox(this);
    security_->setObjectName("nodeSecurity109");
    securityLabel->setBuddy(security_);
    auto* actionLabel = new QLabel("&Set Action to:", this);
    action_ = new QComboBox(this);
    action_->setObjectName("action110");
    action_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    actionLabel->setBuddy(action_);
    validate_ = new QPushButton("&Validate", this);
    validate_->setObjectName("validate");
    apply_ = new QPushButton("&Apply", this);
    apply_->setObjectName("apply");
    listLabel_ = new QLabel("Allow Node List:", this);
    connect(validate_, &QPushButton::clicked, this, [this] { OnValidate(); });
    connect(apply_, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(security_, &QComboBox::activated, this,
            [this](int index) { mode_->OnNodeSecurityChange(index); });
    connect(action_, &QComboBox::activated, this,
            [this](int index) { mode_->OnActionChange(index); });

    // The template's places, in dialog units of this dialog's font; a control that its
    // text needs wider gets its width, and what stands right of it moves along.
    int labelHeight = std::max(dialogUnits(0, 0, 0, 11).height(), fontMetrics().height() + 2);
    securityLabel->setGeometry(dialogUnits(6, 6, 57, 11));
    securityLabel->resize(std::max(securityLabel->width(), securityLabel->sizeHint().width()),
                          labelHeight);
    actionLabel->setGeometry(dialogUnits(6, 23, 57, 11));
    actionLabel->resize(std::max(actionLabel->width(), actionLabel->sizeHint().width()),
                        labelHeight);
    int comboLeft =
        std::max(dialogUnits(67, 0, 0, 0).x(),
                 std::max(securityLabel->geometry().right(), actionLabel->geometry().right()) +
                     dialogUnits(0, 0, 4, 0).width());
    QRect combo = dialogUnits(67, 4, 69, 14);
    combo.moveLeft(comboLeft);
    security_->setGeometry(combo);
    action_->setGeometry(combo.translated(0, dialogUnits(0, 18, 0, 0).y()));
    for (const std::string& item : CSecurityMode::securityItems())
        security_->addItem(QString::fromStdString(item));
    for (const char* longest : {"isolateStation", "warnOnly"}) action_->addItem(longest);
    int comboWidth =
        std::max({combo.width(), action_->sizeHint().width(), security_->sizeHint().width()});
    action_->clear();
    security_->resize(comboWidth, combo.height());
    action_->resize(comboWidth, combo.height());
    int buttonLeft = std::max(dialogUnits(153, 0, 0, 0).x(),
                              security_->geometry().right() + dialogUnits(0, 0, 8, 0).width());
    QRect button = dialogUnits(153, 4, 42, 14);
    button.moveLeft(buttonLeft);
    button.setWidth(
        std::max({button.width(), validate_->sizeHint().width(), apply_->sizeHint().width()}));
    validate_->setGeometry(button);
    apply_->setGeometry(button.translated(0, dialogUnits(0, 18, 0, 0).y()));
    listLabel_->setGeometry(dialogUnits(5, 41, 124, 7));
    listLabel_->resize(std::max(listLabel_->width(), listLabel_->sizeHint().width()),
                       std::max(listLabel_->height(), fontMetrics().height()));
    QRect grid = dialogUnits(1, 57, kDialogWidth - 1, 126);
    grid.moveTop(std::max(grid.top(), listLabel_->geometry().bottom() + 3));
    view_->setGeometry(grid);
    QSize size = dialogUnits(0, 0, kDialogWidth, kDialogHeight).size();
    size.setWidth(std::max(size.width(), button.right() + dialogUnits(0, 0, 6, 0).width()));
    resize(size);
}

CTblDlg::~CTblDlg() {
    open_ = false;
}

QRect CTblDlg::dialogUnits(int x, int y, int w, int h) const {
    QFontMetrics fm = fontMetrics();
    int baseX = std::max(1, fm.averageCharWidth()), baseY = std::max(1, fm.height());
    return QRect(x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8);
}

std::string CTblDlg::titleOf(const TAGHEAD& head) {
    char name[kMaxDeviceName + 1] = {};
    std::string device = bGetDeviceName(&head.naDevice, name) && name[0]
                             ? printable(name)
                             : formatAddress(head.naDevice);
    std::string title =
        strprintf("%s - %s", printable(head.szTitle.view()).c_str(), device.c_str());
    if (head.ibStart.integer == head.ibEnd.integer)
        title += strprintf(" If %ld", static_cast<long>(head.ibStart.integer));
    if (head.ibStart.slot == head.ibEnd.slot) title += strprintf(" Slot %d", head.ibStart.slot);
    if (head.ibStart.port == head.ibEnd.port) title += strprintf(" Port %d", head.ibStart.port);
    return title;
}

bool CTblDlg::OnInitDialog() {
    apply_->setEnabled(false);
    action_->setEnabled(false);
    {
        BlockLock b(desc_);
        const auto* d = b.record<TBLDESC>();
        if (!d) {
            close();
            return false;
        }
        setWindowTitle(QString::fromStdString(titleOf(d->head)));
    }
    walk_->vSetUpColumns();
    vFitColumns();
    open_ = true;
    sendRequests();
    show();
    return true;
}

void CTblDlg::sendRequests() {
    mode_->iSendStatusRequest();
    if (int rc = walk_->iStartWalk(); rc != 0) {
        walk_->setLastStatus(static_cast<std::uint16_t>(rc > 0 ? rc : AS_ERR_BUILD));
        validate_->setEnabled(true);
        return;
    }
    validate_->setEnabled(false);
}

void CTblDlg::OnValidate() {
    TAGHEAD head{};
    {
        BlockLock b(desc_);
        const auto* d = b.record<TBLDESC>();
        if (!d) return;
        head = d->head;
    }
    std::string read(head.szReadCommunity.view()), write(head.szWriteCommunity.view());
    agent_.vAssignNewTarget(&head.naDevice, read.c_str(), write.c_str(), head.nTimeout, 0, 0, 0,
                            kAgentType, nullptr);
    std::fill(read.begin(), read.end(), 0);
    std::fill(write.begin(), write.end(), 0);
    if (agent_.iGetAgentProfile() != 0 || !open_) return;
    walk_->forgetWalks();
    walk_->clearGotData();
    sendRequests();
    update();
}

void CTblDlg::OnApply() {
    if (!mode_->hold()) return;
    if (int rc = mode_->OnApply(); rc != 0) {
        walk_->setLastStatus(static_cast<std::uint16_t>(rc > 0 ? rc : AS_ERR_BUILD));
        update();
    }
}

void CTblDlg::showMode() {
    security_->setCurrentIndex(mode_->security());
    action_->clear();
    for (const std::string& a : mode_->actions()) action_->addItem(QString::fromStdString(a));
    action_->setCurrentIndex(mode_->action());
    action_->setEnabled(mode_->actionEnabled());
    apply_->setEnabled(mode_->applyEnabled());
    update(0, height() - kStripHeight, width(), kStripHeight);
}

void CTblDlg::vFitColumns() {
    QFontMetrics fm(view_->font());
    const auto& widest = walk_->widest();
    QFontMetrics header(view_->horizontalHeader()->font());
    int slack = static_cast<int>(kColumnSlack * fm.averageCharWidth());
    for (std::size_t c = 0; c < widest.size(); ++c) {
        QString text = QString::fromStdString(widest[c]);
        int width = std::max(fm.horizontalAdvance(text), header.horizontalAdvance(text));
        view_->setColumnWidth(static_cast<int>(c), width + slack + 2 * fm.averageCharWidth());
    }
}

int CTblDlg::vMeasureGrid() const {
    int h = view_->horizontalHeader()->height() +
            view_->verticalHeader()->defaultSectionSize() * grid_.rows();
    return std::clamp(h, 0, kMostGridHeight);
}

void CTblDlg::widenTo(int pixels) {
    QScreen* screen = this->screen();
    int most = screen ? screen->availableGeometry().width() * 9 / 10 : pixels;
    pixels = std::min(pixels, most);
    if (pixels > width()) resizeSelf(QSize(pixels, height()));
}

void CTblDlg::resizeSelf(QSize size) {
    resizingSelf_ = true;
    resize(size);
    resizingSelf_ = false;
}

// Rows may make the dialog wider, so that their columns show, until the user sizes it.
void CTblDlg::widenToColumns() {
    if (userSized_ || grid_.rows() == 0) return;
    int columns = view_->verticalHeader()->width() + 2 * view_->frameWidth() +
                  view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < grid_.columns(); ++c) columns += view_->columnWidth(c);
    widenTo(view_->x() + columns);
}

void CTblDlg::shrinkToGrid() {
    int spare = height() - view_->y() - vMeasureGrid() -
                view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - kStripHeight;
    if (spare > 0) resizeSelf(QSize(width(), height() - spare));
}

StripState CTblDlg::strip() const {
    return {walk_->gotData(), mode_->hold(), walk_->lastStatus(), grid_.rows(),
            walk_->lastUpdate()};
}

void CTblDlg::vDrawStatusStrip(QPainter& dc) {
    const nodeview::CDrawRes& res = nodeview::drawRes(nodeview::DrawShare::NodeSecurity);
    StripState s = strip();
    StatePane state = statePane(s);
    std::string texts[] = {state.text, totalText(s.rows), updateText(s.lastUpdate)};
    QFontMetrics fm(res.textFont());
    int top = height() - kStripHeight + 2;
    int left = kPanes[0].left;
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        // The stated width, or what the text needs on this screen.
        int width = std::max(kPanes[i].right - kPanes[i].left,
                             fm.horizontalAdvance(QString::fromStdString(texts[i])) + 6);
        QRect pane(left, top, width, kPaneHeight);
        res.vDrawBevelEdge(dc, pane.left(), pane.top(), pane.right() + 1, pane.bottom() + 1);
        if (i == 0) {
            nodeview::vFillRectInside(dc, pane.adjusted(-1, -1, 1, 1), state.fill);
            dc.setPen(Qt::white);
        } else {
            dc.setPen(kNavy);
        }
        res.vDrawClippedText(texts[i], pane, dc);
        left += width + kPaneGap;
    }
}

void CTblDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter dc(this);
    vDrawStatusStrip(dc);
}

void CTblDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isVisible() && !resizingSelf_ && event->spontaneous()) userSized_ = true;
    if (isMinimized() || !view_) return;
    view_->resize(width() - view_->x() + 1, height() - view_->y() - (kStripHeight - 1));
    update(0, height() - kStripHeight, width(), kStripHeight);
}

void CTblDlg::changeEvent(QEvent* event) {
    // The strip's frames follow the system's button colours.
    if (event->type() == QEvent::PaletteChange)
        nodeview::drawRes(nodeview::DrawShare::NodeSecurity).vRefreshSysColors();
    QDialog::changeEvent(event);
}

void CTblDlg::closeEvent(QCloseEvent* event) {
    open_ = false;
    event->accept();
}

void CTblDlg::reject() {
    close();
}

}  // namespace veltrx::kestova
