/*
 * Checks what the main form does with files dropped on it. The drops are simulated: the drop()
 * helper waits until the form accepts drops, then sends it a drag-enter and a drop event carrying
 * URLs that urlsOf or the test has built. A single source file ends in a list window, three files
 * dropped together give each source a code view in drop order, and addresses and plain text open
 * nothing.
 */
#include "tests/gui/filesfixture.h"

using namespace tovrik;
using test::fixtureBytes;
using Fixture = test::FilesFixture;

class TestDrops : public QObject
{
    Q_OBJECT

private slots:
    void dropsAreTakenFromTheTriggerOn()
    {
        Fixture f;
        QVERIFY(!f.form->acceptDrops());
        QTRY_VERIFY_WITH_TIMEOUT(f.form->acceptDrops(), 3000);
        // The timer must have stopped after doing its work, not go on firing for as long as the
        // form lives.
        QVERIFY(!f.form->findChild<QTimer *>("Trigger")->isActive());
    }

    void dropOfOneFileListsIt()
    {
        Fixture f;
        // Used whole, however long: here well over 255 bytes.
        const std::string folder = std::string(120, 'a') + "/" + std::string(120, 'b');
        // Two names of 120 bytes make the whole path long while each stays under the usual
        // 255-byte limit for a single name, so the file system still takes them.
        f.mkdir(folder);
        const std::string path = f.write(folder + "/form1.frm", fixtureBytes("form1.frm"));
        QVERIFY(path.size() > 255);
        drop(f, {QUrl::fromLocalFile(QString::fromStdString(path))});
        QVERIFY(listWindow(*f.form));
        QCOMPARE(listWindow(*f.form)->path(), path);
        QVERIFY(f.children<CodeSrcF>().empty());
    }

    void dropOfThreeSourcesOpensThreeCodeViewsInOrder()
    {
        Fixture f;
        const std::string listed = f.write("listed.bas", fixtureBytes("module1.bas"));
        OpenByExtension(*f.form, listed, 0);
        // The names c, a, b are deliberately out of alphabetical order, so the comparison below
        // tells drop order from sorted order.
        const std::vector<std::string> paths = {f.write("c.cls", fixtureBytes("class1.cls")),
                                                f.write("a.frm", fixtureBytes("form1.frm")),
                                                f.write("b.bas", fixtureBytes("module1.bas"))};
        drop(f, urlsOf(paths));
        QCOMPARE(f.codeViewPaths(), paths);
        QCOMPARE(listWindow(*f.form)->path(), listed);
        QCOMPARE(f.children<ListF>().size(), 1u);
    }

    void dropOfAProjectAndTwoSources()
    {
        Fixture f;
        const std::vector<std::string> paths = {
            f.write("p.vbp", "Type=Exe\r\nForm=a.frm\r\n"),
            f.write("a.frm", fixtureBytes("form1.frm")), f.write("b.bas", fixtureBytes("module1.bas"))};
        drop(f, urlsOf(paths));
        // The project opens its window first; the sources, three files having been dropped,
        // each get a code view of their own, in drop order.
        const QList<QMdiSubWindow *> subs =
            f.form->mdiArea()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(subs.size(), 3);
        QCOMPARE(kindOf(subs[0]), WindowKind::ProjectList);
        QCOMPARE(subs[0]->windowTitle(), fromNativePath(paths[0]));
        QCOMPARE(kindOf(subs[1]), WindowKind::CodeSrcF);
        QCOMPARE(kindOf(subs[2]), WindowKind::CodeSrcF);
        QCOMPARE(f.codeViewPaths(), std::vector<std::string>(paths.begin() + 1, paths.end()));
        QVERIFY(!listWindow(*f.form));
        // The files are handled in order, so the last one dropped is the current file afterwards.
        QCOMPARE(f.state.CurrentFilePath, paths.back());
        QVERIFY(f.reporter.messages.empty());
    }

    void dropKeepsTheBytesOfANameThatIsNotUtf8()
    {
        QMimeData data;
        // 0xFF and 0xFE occur nowhere in valid UTF-8, so a name decoded to text on the way would
        // come out changed. The https address has no local path and is left out, while %E8%A1%A8
        // and %20 decode to 表 and a space.
        data.setUrls({QUrl::fromEncoded("file:///tmp/%FF%FE.bas"), QUrl("https://x.org/a.bas"),
                      QUrl::fromEncoded("file:///tmp/%E8%A1%A8%20x.frm")});
        QCOMPARE(droppedLocalFiles(&data),
                 (std::vector<std::string>{"/tmp/\xff\xfe.bas", "/tmp/表 x.frm"}));
    }

    void dropOfAnAddressOrTextIsIgnored()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.form->acceptDrops(), 3000);
        auto *data = new QMimeData;
        data->setUrls({QUrl("https://example.org/form1.frm")});
        // The text is a plausible local path, to show that text alone is not taken for a dropped
        // file.
        data->setText("/tmp/form1.frm");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.form.get(), &enter);
        QVERIFY(!enter.isAccepted());
        // The drop is sent although the drag was refused, so the drop handler has to turn the data
        // away by itself.
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.form.get(), &event);
        delete data;
        QVERIFY(f.reporter.messages.empty());
        QVERIFY(f.form->mdiArea()->subWindowList().isEmpty());
    }

private:
    static QList<QUrl> urlsOf(const std::vector<std::string> &paths)
    {
        QList<QUrl> urls;
        for (const std::string &p : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(p));
        return urls;
    }
    // sendEvent delivers at once, so data on the stack outlives both events. A failed check in
    // here returns from this helper only: the test is marked as failed but its remaining lines
    // still run.
    static void drop(Fixture &f, const QList<QUrl> &urls)
    {
        QTRY_VERIFY_WITH_TIMEOUT(f.form->acceptDrops(), 3000); // the trigger has fired
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.form.get(), &event);
    }
};

QTEST_MAIN(TestDrops)
#include "tst_drops.moc"
