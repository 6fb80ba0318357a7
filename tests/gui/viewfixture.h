#pragma once
// What the list window and code view tests share: a main window with its options, and
// reading a code view's text and counts.

#include "core/text/codec.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "gui/frame/baseform.h"
#include "gui/app/text.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
#include "gui/frame/children.h"
#include "gui/frame/opener.h"
#include "tests/support/guisupport.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>

namespace tovrik::test {

inline std::string viewOptions(bool header, bool params, bool sort)
{
    return "[Option]\nHeader=" + std::to_string(header) + "\nParamator=" +
           std::to_string(params) + "\nProcSort=" + std::to_string(sort) +
           "\n[Windows]\nSizes=Design\n"; // the design sizes and places
}

/// A main window with the list window's options, and ways to reach its windows.
struct ViewFixture : MainWindowFixture
{
    explicit ViewFixture(bool header = true, bool params = true, bool sort = false)
        : MainWindowFixture({1200, 900}, viewOptions(header, params, sort))
    {
    }
    std::string write(const char *name, const std::string &bytes)
    {
        return writeFile(dir.path().toStdString(), name, bytes);
    }
    ListF *list() const { return listWindow(*form); }
    QListWidget *list1() const { return list()->findChild<QListWidget *>("List1"); }
    std::vector<CodeSrcF *> codeViews() const { return childrenOf<CodeSrcF>(*form); }
    QStringList listLines() const { return itemsOf(list1()); }
    /// Opens entry row with the 詳細 button, or by a double-click on the line.
    CodeSrcF *openEntry(int row, bool doubleClick = false)
    {
        list1()->setCurrentRow(row);
        if (doubleClick)
            emit list1()->itemDoubleClicked(list1()->item(row));
        else
            QTest::mouseClick(list()->findChild<QPushButton *>("Cmd_CodeDisp"), Qt::LeftButton);
        const auto views = codeViews();
        return views.empty() ? nullptr : views.back();
    }
};

inline QString text1(CodeSrcF *view)
{
    return view->findChild<QPlainTextEdit *>("Text1")->toPlainText();
}
inline QString counts(CodeSrcF *view)
{
    return view->findChild<QLabel *>("Label3")->text();
}

} // namespace tovrik::test
