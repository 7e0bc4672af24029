// SPDX-License-Identifier: GPL-3.0-or-later
// The file chooser against a desktop portal of the test's own on the session bus: the request
// carries the dialog's title, button, folder, name and filters, the portal's answer comes back
// as the chosen file (or nothing when cancelled), and without a portal Qt's dialog takes a new
// name. Needs a D-Bus session bus (scripts/with-services).
#include "core/testing/qt_application.h"
#include "planner_panel/file_chooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace cinequill {
namespace {

// A desktop portal's file chooser that answers each request with `response` and `uri`.
class TestPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    uint response = 0;
    QString uri;
    QString method, title, parentWindow;
    QVariantMap options;

public slots:
    // Each slot records what was asked and answers in the portal's way, with the path of a request
    // object rather than the chosen file.
    QDBusObjectPath SaveFile(const QString& parent, const QString& title, const QVariantMap& options)
    {
        // Both slots share one recorder, so `method` is the only field that tells a save request
        // from an open one.
        return answer(QStringLiteral("SaveFile"), parent, title, options);
    }
    QDBusObjectPath OpenFile(const QString& parent, const QString& title, const QVariantMap& options)
    {
        return answer(QStringLiteral("OpenFile"), parent, title, options);
    }

private:
    // Stores the call's arguments for the tests to check, then answers twice: with the request
    // path now, and with a Response signal on that path later.
    QDBusObjectPath answer(const QString& called, const QString& parent, const QString& dialogTitle, const QVariantMap& asked)
    {
        method = called;
        parentWindow = parent;
        title = dialogTitle;
        options = asked;
        // The path is built from the caller's unique bus name without its colon and with dots
        // turned to underscores, then the handle_token from the options: a caller ":1.42" with
        // token "t7" gets /org/freedesktop/portal/desktop/request/1_42/t7.
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, asked.value(QStringLiteral("handle_token")).toString());
        // The person answers later, from the request object.
        QMetaObject::invokeMethod(
            this,
            [this, path] {
                // Response carries the code (0 for a choice, 1 for a cancel, as the second test
                // sets) and the URI list, which holds only `uri`.
                QDBusMessage signal =
                    QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
                signal << response << QVariantMap{{QStringLiteral("uris"), QStringList{uri}}};
                QDBusConnection::sessionBus().send(signal);
            },
            Qt::QueuedConnection);
        // The queued signal goes out after this reply, as a real portal's answer comes after the
        // request is made.
        return QDBusObjectPath(path);
    }
};

class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt's dialog in the last test needs a widget application, so a QApplication is made
        // rather than a bare core one.
        korvana::testing::qtApplication<QApplication>();
        QDBusConnection bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.isConnected()) << "no D-Bus session bus (run under scripts/with-services)";
        // The process id in the name keeps runs that share one session bus from taking each
        // other's service.
        m_service = QStringLiteral("org.cinequill.TestPortal%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(bus.registerService(m_service));
        // ExportAllSlots puts SaveFile and OpenFile on the bus under the interface that
        // Q_CLASSINFO names.
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_portal,
                                       QDBusConnection::ExportAllSlots));
        // From here on, the chooser sends its requests to this test's service.
        m_chooser.setPortalService(m_service);
    }
    void TearDown() override
    {
        // Both are taken off the bus so the next test's SetUp can register the same path and name
        // again.
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QDBusConnection::sessionBus().unregisterService(m_service);
    }

    QString m_service;
    TestPortal m_portal;
    CinequillFileChooser m_chooser;
};

TEST_F(FileChooserTest, ThePortalIsAskedAndItsAnswerTaken)
{
    m_portal.uri = QStringLiteral("file:///home/someone/Documents/den.cinequill-plan.json");
    QSignalSpy chosen(&m_chooser, &CinequillFileChooser::chosen);
    // Saving, a folder, a suggested name and two filters: each should arrive in the portal's
    // options below.
    ASSERT_TRUE(m_chooser.choose(QStringLiteral("Save Plan"), QStringLiteral("Save"), true,
                                 QUrl::fromLocalFile(QStringLiteral("/home/someone/Documents")),
                                 QStringLiteral("room.cinequill-plan.json"),
                                 {QStringLiteral("Cinequill plans (*.cinequill-plan.json)"), QStringLiteral("JSON (*.json)")}));
    EXPECT_TRUE(m_chooser.busy());
    // A second call while the first is open is refused and returns false.
    EXPECT_FALSE(m_chooser.choose(QStringLiteral("Again"), {}, true, {}, {}, {})) << "one dialog at a time";
    ASSERT_TRUE(chosen.wait(20000));
    EXPECT_EQ(chosen.first().first().toUrl(), QUrl(m_portal.uri));
    EXPECT_EQ(m_chooser.lastDialog(), QStringLiteral("portal"));
    EXPECT_FALSE(m_chooser.busy());

    EXPECT_EQ(m_portal.method, QStringLiteral("SaveFile"));
    EXPECT_EQ(m_portal.title, QStringLiteral("Save Plan"));
    EXPECT_EQ(m_portal.options.value(QStringLiteral("current_name")).toString(), QStringLiteral("room.cinequill-plan.json"));
    EXPECT_EQ(m_portal.options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("Save"));
    // The portal takes the folder as bytes ending in a NUL: 23 characters of path and the NUL make
    // 24.
    EXPECT_EQ(m_portal.options.value(QStringLiteral("current_folder")).toByteArray(), QByteArray("/home/someone/Documents\0", 24));
    EXPECT_TRUE(m_portal.options.value(QStringLiteral("modal")).toBool());
    const auto filters = m_portal.options.value(QStringLiteral("filters")).value<QDBusArgument>();
    // A list of filters, each a name with a list of (type, pattern) pairs.
    EXPECT_EQ(filters.currentSignature(), QStringLiteral("a(sa(us))"));
}

TEST_F(FileChooserTest, ACancelledPortalDialogChoosesNothing)
{
    // 1 is the portal's code for a cancelled dialog.
    m_portal.response = 1;
    QSignalSpy cancelled(&m_chooser, &CinequillFileChooser::cancelled);
    QSignalSpy chosen(&m_chooser, &CinequillFileChooser::chosen);
    ASSERT_TRUE(m_chooser.choose(QStringLiteral("Open Plan"), QStringLiteral("Open"), false, {}, {}, {}));
    ASSERT_TRUE(cancelled.wait(20000));
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(m_portal.method, QStringLiteral("OpenFile"));
    EXPECT_FALSE(m_portal.options.contains(QStringLiteral("current_name"))) << "an open dialog offers no name";
}

TEST_F(FileChooserTest, WithoutAPortalQtsDialogTakesANewName)
{
    // A service nobody owns, so the portal request fails and the chooser opens Qt's own dialog.
    m_chooser.setPortalService(QStringLiteral("org.cinequill.NoSuchPortal"));
    const QString folder = QDir::tempPath();
    QSignalSpy chosen(&m_chooser, &CinequillFileChooser::chosen);
    ASSERT_TRUE(m_chooser.choose(QStringLiteral("Save Plan"), QStringLiteral("Save"), true, QUrl::fromLocalFile(folder),
                                 QStringLiteral("room.cinequill-plan.json"),
                                 {QStringLiteral("Cinequill plans (*.cinequill-plan.json)")}));
    QFileDialog* dialog = nullptr;
    // The dialog is opened through the event loop, so the test polls the top-level widgets until a
    // visible one appears.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
                dialog = found;
        }
        return dialog != nullptr;
    }, 20000));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Plan"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // A name of one's own, without its ending: the plan's ending is added.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("room.cinequill-plan.json"));
    name->setText(QStringLiteral("den"));
    // QFileDialog's accept is protected; called through QDialog, the virtual call still reaches
    // the file dialog's own.
    static_cast<QDialog*>(dialog)->accept();  // as its Save button does
    // The signal may already have come during accept, and wait() only sees emissions after it
    // starts.
    ASSERT_TRUE(chosen.count() == 1 || chosen.wait(20000));
    EXPECT_EQ(chosen.first().first().toUrl(), QUrl::fromLocalFile(folder + QStringLiteral("/den.cinequill-plan.json")));
    EXPECT_EQ(m_chooser.lastDialog(), QStringLiteral("dialog"));
}

}  // namespace
}  // namespace cinequill

#include "file_chooser_test.moc"
