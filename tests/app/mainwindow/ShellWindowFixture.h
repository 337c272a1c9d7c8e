#pragma once

#include "MainWindowTestSupport.h"

#include "AppDelegate.h"
#include "AppModelShellAdapter.h"
#include "ShellDoubles.h"
#include "ShellWindow.h"

#include <QGuiApplication>
#include <QWindow>

#include <functional>

// The main window as the shell builds it, over the real model on the populated desktop (a test may add to
// the desktop before the model starts). The delegate builds the other windows the same way.
struct Window
{
    ModelWorld world;
    AppModel* model = nullptr;
    std::shared_ptr<ManualForwarder> forwarder = std::make_shared<ManualForwarder>();
    std::shared_ptr<RecordingAppActions> app = std::make_shared<RecordingAppActions>();
    std::unique_ptr<AppDelegate> delegate;

    explicit Window(const std::optional<QString>& storedSelection = std::nullopt,
                    const std::function<void(ModelWorld&)>& setUp = {})
    {
        populateMainWindow(world);
        if (setUp)
            setUp(world);
        if (storedSelection)
            world.defaults->setValue(QStringLiteral("sidebarSelection"), *storedSelection);
        AppDelegate::Services services;
        services.makeModel = [this] {
            auto adapter = std::make_unique<AppModelShellAdapter>(world.start());
            model = &adapter->model();
            return adapter;
        };
        services.forwarder = forwarder;
        services.scheduler = std::make_shared<ManualScheduler>();
        services.app = app;
        services.defaults = world.defaults;
        services.bundle = BundleInfo{QStringLiteral("org.quorvalen.Quorvalen"), {}, {}};
        delegate = std::make_unique<AppDelegate>(std::move(services));
        delegate->showWindow();
        turn();
    }

    ShellWindow& window() const { return *delegate->mainWindow(); }
    static void turn()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // A key typed on the keyboard: it goes to the window that has the focus, and from there the way Qt
    // sends it (shortcuts first, an open popup's field, the focused widget).
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focusedWindow(), key, modifiers);
    }
    // Letters and digits typed one after the other.
    static void type(const QString& text)
    {
        for (const QChar character : text)
            QTest::keyClick(focusedWindow(), character.toLatin1());
    }

private:
    static QWindow* focusedWindow()
    {
        QWindow* focused = QGuiApplication::focusWindow();
        if (!focused)
            qFatal("No window has the focus for a key");
        return focused;
    }
};
