// SPDX-License-Identifier: GPL-3.0-or-later
#include "suite/korvana_studio_pass.h"

#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "core/testing/visual_tree.h"
#include "store/cloud_folder_store.h"
#include "store/local_defaults_store.h"
#include "suite/korvana_portfolio_graph.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <filesystem>

Q_IMPORT_QML_PLUGIN(Korvana_SuitePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SymbolsPlugin)

namespace korvana {
namespace {

namespace fs = std::filesystem;

int countVisibleItems(QQuickItem* item, const QString& prefix)
{
    if (!item || !item->isVisible())
        return 0;
    int n = item->objectName().startsWith(prefix) ? 1 : 0;
    for (QQuickItem* child : item->childItems())
        n += countVisibleItems(child, prefix);
    return n;
}

// Receives the links the sheet hands to the desktop, in place of the browser.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class StudioPassSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        testing::qtApplication<QGuiApplication>();
        m_local = std::make_unique<KorvanaLocalDefaultsStore>(m_dir / "defaults.sqlite3");
        m_cloud = std::make_unique<KorvanaCloudFolderStore>(m_dir / "cloud");
        m_graph = std::make_unique<KorvanaPortfolioGraph>(*m_local, *m_cloud);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_links, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        m_graph.reset();
        m_cloud.reset();
        m_local.reset();
    }

    testing::ScratchDirectory m_dir{"korvana-pass"};
    std::unique_ptr<KorvanaLocalDefaultsStore> m_local;
    std::unique_ptr<KorvanaCloudFolderStore> m_cloud;
    std::unique_ptr<KorvanaPortfolioGraph> m_graph;
    LinkCatcher m_links;
};

TEST_F(StudioPassSheetTest, ShowsRewardsAndSisterStudiosAndCountsTheVisit)
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import Korvana.Suite
        ApplicationWindow {
            width: 700; height: 900; visible: true
            KorvanaStudioPassSheet { objectName: "sheet"; currentApp: "com.korvana.sonvarapro" }
        })");
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    auto* sheet = window->findChild<QObject*>(QStringLiteral("sheet"));
    ASSERT_TRUE(sheet);
    auto* pass = qobject_cast<KorvanaStudioPass*>(sheet->property("pass").value<QObject*>());
    ASSERT_TRUE(pass);
    pass->setPortfolioGraph(m_graph.get());
    EXPECT_FALSE(pass->hasSnapshot());  // nothing recorded before it is shown

    auto openSheet = [&] {
        QMetaObject::invokeMethod(sheet, "open");
        return QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 10000);
    };
    auto closeSheet = [&] {
        QMetaObject::invokeMethod(sheet, "close");
        return QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 10000);
    };
    auto item = [&](const QString& name) { return testing::findVisualItem(window->contentItem(), name); };

    ASSERT_TRUE(openSheet());
    ASSERT_TRUE(item("headerText"));
    EXPECT_EQ(item("headerText")->property("text").toString(),
              "0 of 12 cross-app studio finishes unlocked via private iCloud Sync. Zero ads, zero tracking.");
    EXPECT_EQ(countVisibleItems(window->contentItem(), "rewardRow_"), 12);
    EXPECT_EQ(countVisibleItems(window->contentItem(), "discoveryRow_"), 8);
    EXPECT_FALSE(item("discoveryRow_card_com.korvana.sonvarapro"));
    EXPECT_TRUE(m_graph->currentProfile().visitedApps.contains("com.korvana.sonvarapro"));
    EXPECT_TRUE(m_local->data(kStudioProfileKey).has_value());

    // A link row opens the product's store page.
    QQuickItem* first = item("discoveryRow_card_com.korvana.auroraforge");
    ASSERT_TRUE(first);
    {
        // Scroll the row into view first, as a person would.
        auto* flick = qobject_cast<QQuickItem*>(item("scroller")->property("contentItem").value<QObject*>());
        ASSERT_TRUE(flick);
        auto* content = qobject_cast<QQuickItem*>(flick->property("contentItem").value<QObject*>());
        flick->setProperty("contentY", first->mapToItem(content, QPointF(0, 0)).y() - 20);
        QCoreApplication::processEvents();
    }
    const QPointF centre = first->mapToScene(QPointF(first->width() / 2, first->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    ASSERT_EQ(m_links.opened.size(), 1);
    EXPECT_EQ(m_links.opened.first().toString().toStdString(), appStoreURL(KorvanaAppID::auroraForge));

    // A source product visited elsewhere shows only at the next opening, with the mint seal.
    const auto& row = crossAppRewardTable()[0];
    m_graph->recordVisit(row.sourceApp);
    EXPECT_TRUE(item("headerText")->property("text").toString().startsWith("0 of 12 "));
    ASSERT_TRUE(closeSheet());
    ASSERT_TRUE(openSheet());
    EXPECT_TRUE(item("headerText")->property("text").toString().startsWith("1 of 12 "));
    QQuickItem* unlocked = item("rewardRow_" + QString::fromUtf8(row.id.data(), row.id.size()));
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(unlocked->property("symbol").toString(), "checkmark.seal.fill");
    EXPECT_EQ(item("rewardRow_rw_universal_blueprint_pioneer")->property("symbol").toString(), "lock.circle");
}

TEST_F(StudioPassSheetTest, OpensOnlyWebLinks)
{
    KorvanaStudioPass pass;
    const char* refused[] = {"", "http://apps.korvana.studio/app/id1", "file:///etc/passwd", "javascript:alert(1)",
                             "https://", "cinequill3d://open"};
    for (const char* url : refused)
        EXPECT_FALSE(pass.openStoreURL(QString::fromUtf8(url))) << url;
    EXPECT_TRUE(m_links.opened.isEmpty());
    EXPECT_TRUE(pass.openStoreURL(QStringLiteral("https://apps.korvana.studio/app/id6474031005")));
    EXPECT_EQ(m_links.opened.size(), 1);
}

}  // namespace
}  // namespace korvana

#include "korvana_studio_pass_sheet_test.moc"
