#include "analysis/programstate.h"
#include "app/baseform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("tovrik");
    tovrik::ProgramState state;
    tovrik::BaseForm window(state);
    window.show();
    return QApplication::exec();
}
