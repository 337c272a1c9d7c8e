#pragma once

#include "../settings/SettingsTestSupport.h"

#include "Runner.h"

#include <QEventLoop>
#include <QPointer>

// A desktop with apps, types, categories (the two catch-alls among them) and profiles to select: Editor opens
// txt and md, Viewer pdf; "Notes" (txt, md), "Docs" (pdf), "Web" (a scheme category), "Other" and "Other
// Links"; the profiles "Work" (txt with Editor) and "Empty" (no entries).
inline void populateMainWindow(ModelWorld& world)
{
    world.type(QStringLiteral("text/plain"), {QStringLiteral("txt")});
    world.type(QStringLiteral("application/pdf"), {QStringLiteral("pdf")});
    world.type(QStringLiteral("text/markdown"), {QStringLiteral("md")});
    world.type(QStringLiteral("image/png"), {QStringLiteral("png")});
    const AppRef editor = world.app(QStringLiteral("Editor"));
    const AppRef viewer = world.app(QStringLiteral("Viewer"));
    using A = Association;
    world.handlers(A::contentType(QStringLiteral("text/plain")), {editor}, editor);
    world.handlers(A::contentType(QStringLiteral("text/markdown")), {editor}, editor);
    world.handlers(A::contentType(QStringLiteral("application/pdf")), {viewer, editor}, viewer);
    world.discovery->found = {
        {QStringLiteral("txt"), QStringLiteral("pdf"), QStringLiteral("md"), QStringLiteral("png")}, {}};
    world.writeGroups({category(QStringLiteral("notes"), QStringLiteral("Notes"),
                                {ext(QStringLiteral("txt")), ext(QStringLiteral("md"))}),
                       category(QStringLiteral("docs"), QStringLiteral("Docs"), {ext(QStringLiteral("pdf"))}),
                       category(QStringLiteral("web"), QStringLiteral("Web"), {scheme(QStringLiteral("ftp"))},
                                Target::Kind::UrlScheme),
                       category(QStringLiteral("other"), QStringLiteral("Other"), {}),
                       category(QStringLiteral("other-handlers"), QStringLiteral("Other Links"), {},
                                Target::Kind::UrlScheme)});
    const Runner editorRunner(editor);
    world.writeProfiles({Profile{QStringLiteral("work"),
                                 QStringLiteral("Work"),
                                 {ProfileEntry(ext(QStringLiteral("txt")), editorRunner)}},
                         Profile{QStringLiteral("empty"), QStringLiteral("Empty"), {}}});
}

// Alerts that stay up until the test answers, as a person would leave one: run() waits in an event loop of
// its own, and a replaced message is kept.
class HeldAlerts final : public Alerts
{
public:
    QList<Alert> shown;
    bool isUp() const { return m_loop != nullptr; }

    int run(const Alert& alert) override
    {
        shown.append(alert);
        QEventLoop loop;
        m_loop = &loop;
        const int answer = loop.exec();
        m_loop = nullptr;
        return answer;
    }
    void replaceMessage(const QString& message) override
    {
        if (m_loop)
            shown.last().message = message;
    }
    // Answers the alert up now.
    void answer(int button)
    {
        if (m_loop)
            m_loop->exit(button);
    }

private:
    QEventLoop* m_loop = nullptr;
};
