// The reference of the startup figure: a plain Qt main window of the alarm manager's kind,
// a toolbar over an empty table of seven columns with their headings, shown as a program
// shows its first window. Its text loads the fonts that any real window needs.
#include <QApplication>
#include <QMainWindow>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Plain Window");
    QToolBar* tools = window.addToolBar("Tools");
    for (auto icon : {QStyle::SP_FileIcon, QStyle::SP_DialogSaveButton, QStyle::SP_TrashIcon,
                      QStyle::SP_BrowserReload, QStyle::SP_MessageBoxInformation})
        tools->addAction(window.style()->standardIcon(icon), "Action");
    auto* table = new QTableWidget(0, 7, &window);
    table->setHorizontalHeaderLabels(
        {"Date", "Time", "Device", "Address", "Kind", "Severity", "Description"});
    window.setCentralWidget(table);
    window.resize(640, 400);
    window.show();
    return QApplication::exec();
}
