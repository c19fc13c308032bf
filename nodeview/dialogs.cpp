#include "nodeview/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "nodeview/node_painter.h"
#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "services/symbols/orlenta.h"

namespace veltrx::nodeview {
namespace {

constexpr int kDefaultValidation = 720;
constexpr int kDefaultCounterSeconds = 30;

void invalidInput(QWidget* w) {
    messageBox(0, "MV-008 : Invalid input.", "MIRVEL", MB_OK | MB_ICONEXCLAMATION);
    (void)w;
}

// The colour legend's row of the nodes whose statistics are not yet read.
constexpr int kNotYetReadRow = -1;

// The legends' rows: a colour bar or three symbols, then the text.
class LegendDelegate : public QStyledItemDelegate {
  public:
    LegendDelegate(bool symbols, QObject* parent)
        : QStyledItemDelegate(parent), symbols_(symbols) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        QRect r = o.rect;
        p->save();
        if (o.state & QStyle::State_Selected) p->fillRect(r, o.palette.highlight());
        QString text = i.data().toString();
        if (symbols_) {
            QString name = text.section(',', 0, 0);
            int x = r.left() + 2;
            for (int size : {3, 2, 1}) {
                int px = symbols::symbolPixels(size);
                QPixmap s = hLoadDeviceSymbol(name, size, 1, 1, stateColour(0));
                if (!s.isNull()) p->drawPixmap(x, r.top() + (r.height() - px) / 2, s);
                x += px + 2;
            }
            text = text.section(',', 1);
            p->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                       : QPalette::Text));
            p->drawText(r.adjusted(78, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        } else {
            int state = i.data(Qt::UserRole).toInt();
            QColor bar = state == kNotYetReadRow ? notYetReadColour() : stateColour(state);
            p->fillRect(QRect(r.left() + 4, r.top() + 4, 20, r.height() - 8), bar);
            p->setPen(o.palette.color(QPalette::Text));
            p->drawRect(QRect(r.left() + 4, r.top() + 4, 20, r.height() - 8));
            p->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                       : QPalette::Text));
            p->drawText(r.adjusted(32, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        return {QStyledItemDelegate::sizeHint(o, i).width() + 90, symbols_ ? 40 : 20};
    }

  private:
    bool symbols_;
};

void legend(QWidget* parent, const char* caption, bool symbols,
            const std::vector<std::pair<QString, int>>& rows) {
    QDialog d(parent);
    d.setObjectName(symbols ? "symbolLegend" : "colorLegend");
    d.setWindowTitle(caption);
    auto* list = new QListWidget(&d);
    list->setObjectName("legendList");
    list->setItemDelegate(new LegendDelegate(symbols, list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const auto& [text, state] : rows) {
        auto* item = new QListWidgetItem(text, list);
        item->setData(Qt::UserRole, state);
        item->setSizeHint(QSize(360, symbols ? 40 : 20));
    }
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, &d);
    QObject::connect(ok, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(list);
    layout->addWidget(ok);
    d.resize(symbols ? 440 : 360, symbols ? 460 : 170);
    d.exec();
}

}  // namespace

CMvTimeDlg::CMvTimeDlg(const Fields& fields, int value, QWidget* parent) : QDialog(parent) {
    setObjectName(fields.objectName);
    setWindowTitle(fields.caption);
    first_ = new QSpinBox(this);
    second_ = new QSpinBox(this);
    first_->setObjectName(fields.first);
    second_->setObjectName(fields.second);
    first_->setRange(0, fields.firstTop);
    second_->setRange(0, 59);
    auto* form = new QFormLayout;
    form->addRow(fields.firstLabel, first_);
    form->addRow(fields.secondLabel, second_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* fallback = buttons->addButton("&Default", QDialogButtonBox::ResetRole);
    fallback->setObjectName("default");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fallback, &QPushButton::clicked, this, [this] { fill(defaultValue()); });
    connect(first_, &QSpinBox::valueChanged, this,
            [this](int v) { second_->setEnabled(v != first_->maximum()); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    fill(value);
}

void CMvTimeDlg::fill(int value) {
    first_->setValue(value / 60);
    second_->setValue(value % 60);
    second_->setEnabled(first_->value() != first_->maximum());
}

int CMvTimeDlg::value() const {
    int second = second_->isEnabled() ? second_->value() : 0;
    return first_->value() * 60 + second;
}

void CMvTimeDlg::accept() {
    if (value() == 0) return invalidInput(this);
    QDialog::accept();
}

CMvValidateDlg::CMvValidateDlg(int minutes, QWidget* parent)
    : CMvTimeDlg(
          {"validationDialog", "Validation rate", "hours", "&Hours:", "minutes", "M&inutes:", 24},
          minutes, parent) {}

int CMvValidateDlg::defaultValue() const {
    return static_cast<int>(IniFile::load(homeFile("MIRVEL.INI"))
                                .getInt("Defaults", "ValidationRate(in Mins)", kDefaultValidation));
}

CMvCounterTimerDlg::CMvCounterTimerDlg(int seconds, QWidget* parent)
    : CMvTimeDlg({"counterTimerDialog", "Counter Update Timer", "minutes", "&Minutes:", "seconds",
                  "&Seconds:", 60},
                 seconds, parent) {}

int CMvCounterTimerDlg::defaultValue() const {
    return kDefaultCounterSeconds;
}

CMvConcPrefDlg::CMvConcPrefDlg(int current, bool bridge, QWidget* parent) : QDialog(parent) {
    setObjectName("preferencesDialog");
    setWindowTitle("Preferences");
    identifier_ = new QComboBox(this);
    identifier_->setObjectName("identifier");
    std::vector<std::pair<const char*, int>> choices{{"Alias", 18},      {"User Name", 10},
                                                     {"Host name", 1},   {"Net Address", 2},
                                                     {"MAC Address", 3}, {"Slot-Port", 4}};
    for (const auto& [text, code] : choices) {
        if (bridge && code == 10) continue;
        identifier_->addItem(text, code);
    }
    int at = identifier_->findData(current);
    identifier_->setCurrentIndex(at < 0 ? 0 : at);
    auto* form = new QFormLayout;
    form->addRow("&Identifier:", identifier_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

int CMvConcPrefDlg::chosen() const {
    return identifier_->currentData().toInt();
}

void CMvConcPrefDlg::accept() {
    if (identifier_->currentIndex() < 0) return QApplication::beep();
    IniFile::update(homeFile("MIRVEL.INI"), [&](IniFile& ini) {
        ini.set("ConcView", "Properties", std::to_string(chosen()));
    });
    QDialog::accept();
}

CMvAboutDlg::CMvAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("aboutDialog");
    setWindowTitle("About MIRVEL");
    auto* text = new QLabel(
        "<b>MIRVEL</b> - the node view of Trellanor<br>"
        "The end nodes of one Ethernet segment or Token Ring,<br>"
        "as hub boxes or as a list, with their statistics.",
        this);
    text->setTextFormat(Qt::RichText);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(ok);
}

const std::vector<const char*>& symbolTable() {
    static const std::vector<const char*> rows{
        "BLACKBOX,Unknown Concentrator",
        "GENERIC,New Concentrator",
        "ETHERHUB,Ethernet repeater hub",
        "SWITCH,Ethernet switch",
        "TRHUB,Token Ring concentrator",
        "HOST,Host without a hub of its own",
        "GENERICNODE,Unknown Node",
        "WORKSTATION,Ethernet station",
        "TRSTATION,Token Ring station",
        "ENETSEG,Ethernet segment",
        "TRSEG,Token Ring",
        "MULMAC,Multiple nodes connected to the same port",
    };
    return rows;
}

void showColorLegend(QWidget* parent) {
    legend(parent, "Trellanor - Color Legend", false,
           {{"Inactive Node", 5},
            {"Active Node", 0},
            {"Unable to reach to this node once", 4},
            {"Unable to reach to this node(2  tries)", 6},
            {"Not yet read", kNotYetReadRow}});
}

void showSymbolLegend(QWidget* parent) {
    std::vector<std::pair<QString, int>> rows;
    for (const char* r : symbolTable()) rows.emplace_back(r, 0);
    legend(parent, "Trellanor - Symbol Legend", true, rows);
}

}  // namespace veltrx::nodeview
