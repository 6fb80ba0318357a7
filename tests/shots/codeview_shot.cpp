// Not a test: shows the main window with a coloured code view of a fixture, for the README's
// screenshots (scripts/codeview-shots.sh takes them under Xvfb). --dark paints the desktop
// dark, as a dark theme would.

#include "core/programstate.h"
#include "core/reporter.h"
#include "gui/frame/baseform.h"
#include "gui/frame/children.h"
#include "gui/frame/opener.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>

namespace {
// Discards messages and busy changes, so nothing the form reports through it reaches the screen or
// stderr.
class QuietReporter : public tovrik::Reporter
{
public:
    void showMessage(const tovrik::Message &) override {}
    void setBusy(bool) override {}
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // args[0] is the program, so four entries mean FILE, ROW and OUT.png are all there. They are
    // read by position, so --dark has to come after them.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: codeview_shot FILE ROW OUT.png [--dark]\n");
        return 2;
    }
    if (args.contains("--dark")) {
        // Fusion takes its colours from the palette, which some native styles partly ignore.
        app.setStyle(QStyleFactory::create("Fusion"));
        QPalette p;
        p.setColor(QPalette::Window, QColor(0x2D, 0x2F, 0x34));
        p.setColor(QPalette::WindowText, QColor(0xDD, 0xDD, 0xDD));
        p.setColor(QPalette::Base, QColor(0x1E, 0x1F, 0x22));
        p.setColor(QPalette::AlternateBase, QColor(0x2A, 0x2C, 0x30));
        p.setColor(QPalette::Text, QColor(0xDD, 0xDD, 0xDD));
        p.setColor(QPalette::Button, QColor(0x3A, 0x3C, 0x42));
        p.setColor(QPalette::ButtonText, QColor(0xDD, 0xDD, 0xDD));
        p.setColor(QPalette::Highlight, QColor(0x3D, 0x6F, 0xB0));
        p.setColor(QPalette::HighlightedText, Qt::white);
        app.setPalette(p);
    }
    tovrik::ProgramState state;
    QuietReporter reporter;
    tovrik::BaseForm form(state, reporter);
    form.setGeometry(0, 0, 1600, 1000);
    form.show();
    tovrik::OpenByExtension(form, args[1].toStdString(), 0);
    // As the user opens it: the entry's row in the list, then 詳細.
    tovrik::ListF *list = tovrik::listWindow(form);
    // Without a list window there is no row to pick; 1 tells this apart from the 2 of wrong usage.
    if (!list)
        return 1;
    // Rows count from 0, and toInt() makes 0 of text that is not a number, so "abc" picks the
    // first row.
    list->findChild<QListWidget *>("List1")->setCurrentRow(args[2].toInt());
    list->findChild<QPushButton *>("Cmd_CodeDisp")->click();
    // In creation order the newest window is last, so a code view opened by the click is at the
    // back. If another kind of window is there, the cast gives null and the shot is taken without
    // arranging a view.
    const auto subs = form.mdiArea()->subWindowList(QMdiArea::CreationOrder);
    auto *view = subs.isEmpty() ? nullptr : qobject_cast<tovrik::CodeSrcF *>(subs.back()->widget());
    if (view) {
        // The frame around the view is what the MDI area places, so the geometry goes to it.
        QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(view->parentWidget());
        sub->setGeometry(380, 10, 900, 640);
        view->findChild<QWidget *>("Text1")->setFocus();
    }
    // Fires only once exec() runs, leaving 1.5 s for painting; the captured locals live until
    // exec() returns.
    QTimer::singleShot(1500, [&] {
        // Window 0 means the whole screen, so anything else on the display is in the picture too.
        form.screen()->grabWindow(0).save(args[3]);
        app.quit();
    });
    return app.exec();
}
