#pragma once
// What the open dialog, file panel and drop tests share: a main window, a scratch folder
// to build trees in, and ways to read and drive the lists.

// The ways a file gets in: the open dialog, the file panel and drops on the main window.
#include "core/files/filetypes.h"
#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/reporter.h"
#include "gui/frame/baseform.h"
#include "gui/app/text.h"
#include "gui/app/windowkind.h"
#include "gui/dialogs/fileread.h"
#include "gui/files/drops.h"
#include "gui/files/filepanel.h"
#include "gui/frame/children.h"
#include "gui/frame/opener.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/guisupport.h"
#include "tests/support/testsupport.h"

namespace tovrik::test {

inline QByteArray fixtureBytes(const char *name)
{
    return QByteArray::fromStdString(readBytes(fixture(name)));
}

/// A main window, a scratch folder to build trees in, and the process's folder put back.
struct FilesFixture : MainWindowFixture
{
    std::string root = std::filesystem::canonical(dir.path().toStdString()).string();
    QString savedFolder = QDir::currentPath();

    FilesFixture() : MainWindowFixture({1100, 800}) {}
    ~FilesFixture()
    {
        form.reset();
        QDir::setCurrent(savedFolder);
    }
    std::string mkdir(const std::string &name) const
    {
        std::filesystem::create_directories(root + "/" + name);
        return root + "/" + name;
    }
    std::string write(const std::string &name, const QByteArray &bytes = "VERSION 2.00\r\n") const
    {
        return writeFile(root, name, bytes.toStdString());
    }
    QAction *action(const char *name) const { return form->findChild<QAction *>(name); }
    template<typename W>
    std::vector<W *> children() const
    {
        return childrenOf<W>(*form);
    }
    std::vector<std::string> codeViewPaths() const
    {
        std::vector<std::string> out;
        for (CodeSrcF *c : children<CodeSrcF>())
            out.push_back(c->path());
        return out;
    }
    bool told(const std::string &text) const
    {
        for (const Message &m : reporter.messages) {
            if (m.text == text)
                return true;
        }
        return false;
    }
};

inline QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

inline void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

inline int indexOf(const QComboBox *box, const QString &text)
{
    return box->findText(text);
}

} // namespace tovrik::test
