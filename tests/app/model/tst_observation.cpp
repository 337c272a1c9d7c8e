/*
 * Pins down when AppModel emits its change signals, when it recomputes derived lists or writes
 * settings, and how its hooks are called. Each test starts a model from a fresh ModelWorld,
 * attaches signal spies or hooks, sets a value and counts what came of it. Spies count from the
 * moment they are made, so the preparing steps stand before them. The tests set values through the
 * public setters, or through AppModelProbe for rows, categories and the picture, and read stored
 * settings back from world.defaults.
 */
#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

// The observation rule of the model's fields, the effects that run on every set against those that run only
// on a change, and the message channel.
class TestObservation : public QObject
{
    Q_OBJECT

    struct Case
    {
        // Printed when a check fails, since one test function runs the whole list and the line
        // number alone would not tell which field it was.
        const char* name;
        // The signal to spy on; the type admits only signals without arguments.
        void (AppModel::*changed)();
        // Sets the value the field already holds in a freshly started model, so it must emit
        // nothing.
        std::function<void(AppModel&)> setCurrent;
        // Sets a value that differs from the one in setCurrent, so it must emit exactly once.
        std::function<void(AppModel&)> setOther;
    };

    static QList<Case> settableFields()
    {
        // The lambdas that need these two capture them by copy: they run after this function has
        // returned and its locals are gone.
        const AppRef viewer = TestApps::app(QStringLiteral("Viewer"));
        const Chooser chooser{ext(QStringLiteral("md")), {Runner(viewer)}, {}};
        // A new entry needs the field's starting value in its first lambda, or the no-signal check
        // fails. For newProfileName the other value is an empty string: an optional holding an
        // empty string is not equal to nullopt, so that must count as a change.
        return {
            {"isSelecting", &AppModel::isSelectingChanged, [](AppModel& m) { m.setIsSelecting(false); },
             [](AppModel& m) { m.setIsSelecting(true); }},
            {"extensionFilter", &AppModel::extensionFilterChanged,
             [](AppModel& m) { m.setExtensionFilter({}); },
             [](AppModel& m) { m.setExtensionFilter(QStringLiteral("pdf")); }},
            {"rowScope", &AppModel::rowScopeChanged, [](AppModel& m) { m.setRowScope(RowScope::All); },
             [](AppModel& m) { m.setRowScope(RowScope::Links); }},
            {"selectedRunner", &AppModel::selectedRunnerChanged,
             [](AppModel& m) { m.setSelectedRunner(std::nullopt); },
             [=](AppModel& m) { m.setSelectedRunner(viewer); }},
            {"newProfileName", &AppModel::newProfileNameChanged,
             [](AppModel& m) { m.setNewProfileName(std::nullopt); },
             [](AppModel& m) { m.setNewProfileName(QString()); }},
            {"chosenRunner", &AppModel::chosenRunnerChanged,
             [](AppModel& m) { m.setChosenRunner(std::nullopt); },
             [=](AppModel& m) { m.setChosenRunner(viewer); }},
            {"sidebarMode", &AppModel::sidebarModeChanged,
             [](AppModel& m) { m.setSidebarMode(SidebarMode::Types); },
             [](AppModel& m) { m.setSidebarMode(SidebarMode::Apps); }},
            {"message", &AppModel::messageChanged, [](AppModel& m) { m.setMessage(std::nullopt); },
             [](AppModel& m) { m.setMessage(QStringLiteral("Hello")); }},
            {"showsMenuBarItem", &AppModel::showsMenuBarItemChanged,
             [](AppModel& m) { m.setShowsMenuBarItem(true); },
             [](AppModel& m) { m.setShowsMenuBarItem(false); }},
            {"preferencesTab", &AppModel::preferencesTabChanged,
             [](AppModel& m) { m.setPreferencesTab(PreferencesTab::General); },
             [](AppModel& m) { m.setPreferencesTab(PreferencesTab::WebLinks); }},
            {"editingChooser", &AppModel::editingChooserChanged,
             [](AppModel& m) { m.setEditingChooser(std::nullopt); },
             [=](AppModel& m) { m.setEditingChooser(chooser); }},
            {"titleDraft", &AppModel::titleDraftChanged, [](AppModel& m) { m.setTitleDraft(std::nullopt); },
             [](AppModel& m) { m.setTitleDraft(QStringLiteral("Docs")); }},
            {"isShowingWhatsNew", &AppModel::isShowingWhatsNewChanged,
             [](AppModel& m) { m.setIsShowingWhatsNew(false); },
             [](AppModel& m) { m.setIsShowingWhatsNew(true); }},
            {"isWhatsNewHighlighted", &AppModel::isWhatsNewHighlightedChanged,
             [](AppModel& m) { m.setIsWhatsNewHighlighted(false); },
             [](AppModel& m) { m.setIsWhatsNewHighlighted(true); }},
            {"isShowingJump", &AppModel::isShowingJumpChanged, [](AppModel& m) { m.setIsShowingJump(false); },
             [](AppModel& m) { m.setIsShowingJump(true); }},
            {"isShowingRouterIntro", &AppModel::isShowingRouterIntroChanged,
             [](AppModel& m) { m.setIsShowingRouterIntro(false); },
             [](AppModel& m) { m.setIsShowingRouterIntro(true); }},
            {"isRouterMode", &AppModel::isRouterModeChanged, [](AppModel& m) { m.setIsRouterMode(false); },
             [](AppModel& m) { m.setIsRouterMode(true); }},
        };
    }

private Q_SLOTS:
    // An equal value tells nobody; a different one tells once; setting it again tells nobody.
    void settableFields_tellOnlyOnChange()
    {
        const ModelWorld world;
        const auto model = world.start();
        // One model serves the whole list and keeps the values set for earlier entries. An entry
        // whose setter also changed a later field would therefore break that field's setCurrent
        // check.
        for (const Case& field : settableFields()) {
            QSignalSpy spy(model.get(), field.changed);
            field.setCurrent(*model);
            QVERIFY2(spy.isEmpty(), field.name);
            field.setOther(*model);
            QVERIFY2(spy.size() == 1, field.name);
            field.setOther(*model);
            // The count is a running total: 0 after setCurrent, 1 after the first setOther, and
            // still 1 after the repeat.
            QVERIFY2(spy.size() == 1, field.name);
        }
    }

    // Row lists and the picture have no equality: an equal (here: empty) value tells every time.
    void rowListsAndPicture_alwaysTell()
    {
        const ModelWorld world;
        const auto model = world.start();
        QSignalSpy rows(model.get(), &AppModel::rowsChanged);
        QSignalSpy visibleRows(model.get(), &AppModel::visibleRowsChanged);
        QSignalSpy profileRows(model.get(), &AppModel::profileRowsChanged);
        QSignalSpy visibleProfileRows(model.get(), &AppModel::visibleProfileRowsChanged);
        QSignalSpy cache(model.get(), &AppModel::cacheChanged);
        // Two rounds with the same values: a setter that compared before telling would emit at
        // most once and miss the count of 2.
        for (int i = 0; i < 2; ++i) {
            AppModelProbe::setRows(*model, {});
            AppModelProbe::setVisibleRows(*model, {});
            AppModelProbe::setProfileRows(*model, {});
            AppModelProbe::setVisibleProfileRows(*model, {});
            AppModelProbe::setCache(*model, model->cache());
        }
        QCOMPARE(rows.size(), 2);
        QCOMPARE(visibleRows.size(), 2);
        QCOMPARE(profileRows.size(), 2);
        QCOMPARE(visibleProfileRows.size(), 2);
        QCOMPARE(cache.size(), 2);
    }

    // Categories recompute the catch-all lists on every set, an equal list included.
    void groups_everySetRecomputesCatchAll()
    {
        ModelWorld world;
        world.writeGroups(
            {category(QStringLiteral("docs"), QStringLiteral("Docs"), {ext(QStringLiteral("pdf"))})});
        const auto model = world.start();
        HandlerCache discovered = model->cache();
        discovered.discovered.extensions = {QStringLiteral("pdf"), QStringLiteral("xyz")};
        // Put in place before the spies exist, so the counts below come from setGroups alone.
        // setCache would not do here: it recomputes the catch-all lists itself when the discovered
        // names differ, and the checks would then prove nothing about setGroups.
        AppModelProbe::replaceCache(*model, discovered);

        QSignalSpy groups(model.get(), &AppModel::groupsChanged);
        QSignalSpy others(model.get(), &AppModel::otherTargetsChanged);
        QSignalSpy all(model.get(), &AppModel::allTargetsChanged);
        AppModelProbe::setGroups(*model, model->groups());
        // The list is equal, so the field itself stays silent while both derived lists are still
        // recomputed and told.
        QCOMPARE(groups.size(), 0);
        QCOMPARE(others.size(), 1);
        QCOMPARE(all.size(), 1);
        // Discovered are pdf and xyz; the docs category claims pdf, which leaves xyz as the only
        // other target.
        QCOMPARE(model->otherTargets().value(Target::Kind::FileExtension),
                 QList<Target>{ext(QStringLiteral("xyz"))});
        // pdf is both in a category and discovered, yet appears once.
        QCOMPARE(model->allTargets(),
                 (QList<Target>{ext(QStringLiteral("pdf")), ext(QStringLiteral("xyz"))}));
    }

    // The search text re-filters on every set; the scope only when it changes.
    void filterEverySet_scopeOnChange()
    {
        const ModelWorld world;
        const auto model = world.start();
        // Selected before the spy is made, so a re-filter caused by the selection is not counted.
        model->select(SidebarSelection::allTypes());
        QSignalSpy visible(model.get(), &AppModel::visibleRowsChanged);
        model->setExtensionFilter(model->extensionFilter());
        // An equal search text still re-filters: the total goes from 0 to 1.
        QCOMPARE(visible.size(), 1);
        model->setRowScope(model->rowScope());
        QCOMPARE(visible.size(), 1);
        // Files differs from the starting scope All, so the total moves to 2; the equal scope set
        // before it left it at 1.
        model->setRowScope(RowScope::Files);
        QCOMPARE(visible.size(), 2);
    }

    // The sidebar mode is written on every set, told only on a change.
    void sidebarMode_writtenOnEverySet()
    {
        const ModelWorld world;
        const auto model = world.start();
        // With the key removed first, the value found below can only come from the set that
        // follows.
        world.defaults->remove(QStringLiteral("sidebarMode"));
        QSignalSpy spy(model.get(), &AppModel::sidebarModeChanged);
        model->setSidebarMode(model->sidebarMode());
        QCOMPARE(spy.size(), 0);
        QCOMPARE(world.defaults->stringValue(QStringLiteral("sidebarMode")),
                 std::optional(QStringLiteral("types")));
        model->setSidebarMode(SidebarMode::Apps);
        QCOMPARE(world.defaults->stringValue(QStringLiteral("sidebarMode")),
                 std::optional(QStringLiteral("apps")));
    }

    // The menu-bar preference and router mode are stored, then told to the shell, only on a change; the hook
    // finds the value already stored.
    void menuBarAndRouterMode_storeThenTellOnChange()
    {
        const ModelWorld world;
        const auto model = world.start();
        // Each pair holds the argument the hook received and what the settings held at that
        // moment, which is how the order of storing and telling becomes visible.
        QList<std::pair<bool, std::optional<bool>>> menuBarCalls;
        QList<std::pair<bool, bool>> routerCalls;
        model->setOnMenuBarVisibilityChange([&](bool shows) {
            menuBarCalls.append({shows, world.defaults->boolValue(QStringLiteral("showsMenuBarItem"))});
        });
        model->setOnRouterModeChange([&](bool on) {
            routerCalls.append({on, world.defaults->isTrue(QStringLiteral("routerMode"))});
        });

        // These are the starting values, so neither hook may run and neither key may appear in the
        // settings.
        model->setShowsMenuBarItem(true);
        model->setIsRouterMode(false);
        QVERIFY(menuBarCalls.isEmpty());
        QVERIFY(routerCalls.isEmpty());
        QVERIFY(!world.defaults->value(QStringLiteral("showsMenuBarItem")));
        QVERIFY(!world.defaults->value(QStringLiteral("routerMode")));

        model->setShowsMenuBarItem(false);
        model->setIsRouterMode(true);
        // The second false shows that the setting was stored before the hook ran: the checks above
        // found no such key until this change.
        QCOMPARE(menuBarCalls, (QList<std::pair<bool, std::optional<bool>>>{{false, false}}));
        QCOMPARE(routerCalls, (QList<std::pair<bool, bool>>{{true, true}}));
    }

    // The same picture again tells but recomputes nothing; one whose discovered names differ recomputes the
    // catch-all lists once.
    void cache_recomputesCatchAllOnlyWhenDiscoveredDiffers()
    {
        const ModelWorld world;
        const auto model = world.start();
        // A category the catch-all lists have not been recomputed for.
        AppModelProbe::replaceGroups(
            *model, {category(QStringLiteral("x"), QStringLiteral("X"), {ext(QStringLiteral("abc"))})});
        QSignalSpy all(model.get(), &AppModel::allTargetsChanged);
        // The lists are out of date at this point, since they lack abc. A needless recompute would
        // pick it up and emit, so a count of 0 shows that none ran.
        AppModelProbe::setCache(*model, model->cache());
        QCOMPARE(all.size(), 0);

        HandlerCache other = model->cache();
        other.discovered.extensions = {QStringLiteral("zip")};
        AppModelProbe::setCache(*model, other);
        QCOMPARE(all.size(), 1);
        // The one recompute takes in both sources: abc from the category put in earlier and zip
        // from the new picture.
        QCOMPARE(model->allTargets(),
                 (QList<Target>{ext(QStringLiteral("abc")), ext(QStringLiteral("zip"))}));
    }

    void messageChannel_data()
    {
        QTest::addColumn<int>("handler"); // 0 none, 1 answers false, 2 answers true
        QTest::addColumn<bool>("kept");
        // Signals from a single setMessage: one for storing the text, and a second when the
        // handler answers true and the text is cleared again.
        QTest::addColumn<int>("signals");
        QTest::newRow("no handler: the text stays") << 0 << true << 1;
        QTest::newRow("handler leaves it for the window") << 1 << true << 1;
        QTest::newRow("handler showed it: cleared") << 2 << false << 2;
    }

    void messageChannel()
    {
        QFETCH(int, handler);
        QFETCH(bool, kept);
        QFETCH(int, signals);
        const ModelWorld world;
        const auto model = world.start();
        QStringList offered;
        QList<std::optional<QString>> seenByHandler;
        if (handler != 0)
            model->setMessageHandler([&, shows = handler == 2](const QString& text) {
                offered.append(text);
                // Read from inside the call, because with an answer of true the text is gone once
                // setMessage returns.
                seenByHandler.append(model->message());
                return shows;
            });
        QSignalSpy spy(model.get(), &AppModel::messageChanged);
        model->setMessage(QStringLiteral("Something failed."));
        QCOMPARE(model->message().has_value(), kept);
        QCOMPARE(spy.size(), signals);
        if (handler != 0) {
            QCOMPARE(offered, QStringList{QStringLiteral("Something failed.")});
            // The text is stored before the handler sees it.
            QCOMPARE(seenByHandler.first(), std::optional(QStringLiteral("Something failed.")));
            // The same text again is offered again.
            model->setMessage(QStringLiteral("Something failed."));
            // When the handler answered false the model still holds this very text, so an equal
            // message must reach the handler too, although an equal value emits no signal.
            QCOMPARE(offered.size(), 2);
        }
        // None is never offered.
        model->setMessage(std::nullopt);
        // Still 2 after setting none; without a handler the list was never filled.
        QCOMPARE(offered.size(), handler == 0 ? 0 : 2);
        QVERIFY(!model->message());
    }

    // Until the shell installs its hooks, nothing is called and a message stays.
    void hooksAbsent_nothingCalled()
    {
        const ModelWorld world;
        const auto model = world.start();
        model->setShowsMenuBarItem(false);
        model->setIsRouterMode(true);
        // No check follows for this call: it only has to return with no hook set.
        model->showPreferences(PreferencesTab::WebLinks);
        model->setMessage(QStringLiteral("Kept"));
        QCOMPARE(model->message(), std::optional(QStringLiteral("Kept")));
        // Storing router mode does not depend on a hook being there to be told.
        QVERIFY(world.defaults->isTrue(QStringLiteral("routerMode")));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object code would be missing.
QUORVALEN_TEST_MAIN(TestObservation)
#include "tst_observation.moc"
