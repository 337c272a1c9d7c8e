/*
 * Builds the About view over a model from ModelWorld and compares what it shows with what is
 * expected. The Info values come from the shared BundleInfo, so the tests that depend on them swap
 * it through BundleFixture for their duration. Clicked links land in OpenedLinks instead of the
 * desktop, and the What's New button reports through the callback handed to the view. The last
 * test compares the whole panel with a stored picture and widget tree.
 */
#include "OpenedLinks.h"
#include "SettingsTestSupport.h"

#include "AboutView.h"
#include "AppCopy.h"
#include "BundleInfo.h"
#include "LabelStyle.h"
#include "LinkButton.h"
#include "WhatsNewButton.h"
#include "WidgetTestMain.h"

#include <QLabel>

namespace {

// Quorvalen's own Info values replaced for one test.
class BundleFixture
{
public:
    // The current value is copied before it is replaced, so the destructor has something to put
    // back. The identifier and the bundle path are kept; the info map is replaced whole, so a key
    // left out of it is missing rather than inherited.
    explicit BundleFixture(const QVariantMap& info)
        : m_saved(BundleInfo::main())
    {
        BundleInfo::setMain(BundleInfo{m_saved.identifier, m_saved.bundlePath, info});
    }
    // Runs also when a failed QCOMPARE returns early from the test, so later tests see the former
    // values.
    ~BundleFixture() { BundleInfo::setMain(m_saved); }

private:
    BundleInfo m_saved;
};

} // namespace

// The About panel's content: Info values with their fallbacks, the links, and the What's New button.
class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void infoValues_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        const QString displayName = QStringLiteral("CFBundleDisplayName");
        const QString shortVersion = QStringLiteral("CFBundleShortVersionString");
        const QString build = QStringLiteral("CFBundleVersion");

        QTest::newRow("all text") << QVariantMap{{displayName, QStringLiteral("Quorvalen Beta")},
                                                 {shortVersion, QStringLiteral("1.2.0")},
                                                 {build, QStringLiteral("120")}}
                                  << QStringLiteral("Quorvalen Beta")
                                  << AppCopy::About::version(QStringLiteral("1.2.0"), QStringLiteral("120"));
        QTest::newRow("no build") << QVariantMap{{shortVersion, QStringLiteral("1.2.0")}}
                                  << QStringLiteral("Quorvalen")
                                  << AppCopy::About::version(QStringLiteral("1.2.0"), QStringLiteral("?"));
        // QVariant would turn 7 into "7" and true into "true"; the expected fallbacks show that a
        // value counts only when it is text already.
        QTest::newRow("values that are not text")
            << QVariantMap{{displayName, 7}, {shortVersion, QVariantList{QStringLiteral("1")}}, {build, true}}
            << QStringLiteral("Quorvalen")
            << AppCopy::About::version(QStringLiteral("?"), QStringLiteral("?"));
        QTest::newRow("nothing") << QVariantMap() << QStringLiteral("Quorvalen")
                                 << AppCopy::About::version(QStringLiteral("?"), QStringLiteral("?"));
        QTest::newRow("markup shows as typed")
            << QVariantMap{{displayName, QStringLiteral("<b>Q</b> & co")}} << QStringLiteral("<b>Q</b> & co")
            << AppCopy::About::version(QStringLiteral("?"), QStringLiteral("?"));
    }

    void infoValues()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, name);
        QFETCH(QString, version);
        // Replaced before the view is built and, being declared first, put back after the view is
        // gone.
        const BundleFixture bundle(info);
        ModelWorld world;
        const auto model = world.start();
        AboutView about(*model, false, {});
        QCOMPARE(AboutView::name(), name);
        QCOMPARE(child<QLabel>(about, "name")->text(), name);
        QCOMPARE(child<QLabel>(about, "name")->textFormat(), Qt::PlainText);
        QCOMPARE(child<QLabel>(about, "version")->text(), version);
    }

    void onlyTheVersionLineCanBeSelected()
    {
        ModelWorld world;
        const auto model = world.start();
        AboutView about(*model, false, {});
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            // The version label has to be a SelectableLabel and no other label may be one, so a
            // further selectable label fails here too.
            const bool selectable = qobject_cast<const SelectableLabel*>(label) != nullptr;
            QCOMPARE(selectable, label->objectName() == u"version");
        }
    }

    void links_openTheirAddresses()
    {
        // In place before the first click, or the addresses would go to the desktop.
        OpenedLinks opened;
        ModelWorld world;
        const auto model = world.start();
        AboutView about(*model, false, {});
        activate(about);
        const QList<LinkButton*> links = about.findChildren<LinkButton*>();
        QStringList texts;
        for (LinkButton* link : links) {
            texts.append(link->text());
            QTest::mouseClick(link, Qt::LeftButton);
        }
        // findChildren follows the order of the widget tree, so the order of the links is checked
        // along with their texts.
        QCOMPARE(texts, QStringList({AppCopy::App::websiteDomain(), AppCopy::App::supportAddress(),
                                     AppCopy::About::termsOfUse(), AppCopy::About::acknowledgements()}));
        QCOMPARE(opened.urls, QList<QUrl>({AppCopy::App::websiteURL(), AppCopy::App::supportURL(),
                                           AppCopy::App::termsURL(), AppCopy::App::acknowledgementsURL()}));
        QCOMPARE(AppCopy::App::supportURL().scheme(), QStringLiteral("mailto"));
    }

    void whatsNew_data()
    {
        QTest::addColumn<bool>("shows");
        QTest::newRow("release notes") << true;
        QTest::newRow("none: no button, no room for it") << false;
    }

    void whatsNew()
    {
        QFETCH(bool, shows);
        ModelWorld world;
        const auto model = world.start();
        int asked = 0;
        AboutView about(*model, shows, [&] { ++asked; });
        activate(about);
        auto* button = about.findChild<WhatsNewButton*>();
        QCOMPARE(button != nullptr, shows);
        if (!shows) {
            // The view ends with the links and its bottom margin.
            const QList<LinkButton*> links = about.findChildren<LinkButton*>();
            // QRect::bottom() is the last row inside the link, hence the extra 1: in a view 300
            // high whose last link ends on row 279, 300 - 279 - 1 leaves the margin of 20.
            QCOMPARE(about.height() - links.last()->geometry().bottom() - 1, 20);
            return;
        }
        QCOMPARE(button->text(), AppCopy::Dashboard::whatsNew());
        QVERIFY(button->isSmall());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(asked, 1);
    }

    void looks()
    {
        // Fixed values keep the picture from changing with the program's own name and version.
        const BundleFixture bundle({{QStringLiteral("CFBundleDisplayName"), QStringLiteral("Quorvalen")},
                                    {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0.0")},
                                    {QStringLiteral("CFBundleVersion"), QStringLiteral("100")}});
        ModelWorld world;
        const auto model = world.start();
        AboutView about(*model, true, {});
        activate(about);
        const QString failure = lookFailure(about, QStringLiteral("about"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestAbout)
#include "moc_OpenedLinks.cpp"
#include "tst_about.moc"
