/*
 * Turns a widget tree into text and compares that text with a stored listing. dump() walks the
 * children depth first and writes a line for each widget; check() takes the finished text, so it
 * needs no widget, and either rewrites the golden file or reports the first line that differs.
 * Both a difference and a file error come back as text, which a test can show as its failure.
 */
#include "WidgetTree.h"

#include "References.h"

#include <QFile>
#include <QMetaProperty>
#include <QWidget>

namespace WidgetTree {

namespace {

QString quoted(QString text)
{
    // Backslashes go first, or those added for quotes and line breaks would be doubled. Escaping
    // line breaks keeps each widget on one line.
    text.replace(u'\\', QLatin1String("\\\\"))
        .replace(u'"', QLatin1String("\\\""))
        .replace(u'\n', QLatin1String("\\n"));
    return u'"' + text + u'"';
}

void dumpInto(QString& out, const QWidget& widget, const QWidget& root, int depth)
{
    QString line = QString(depth * 2, u' ') + QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        line += QStringLiteral(" #") + widget.objectName();
    // The index is -1 for a class without the property. An empty text is still written as "",
    // which tells an empty label from a widget that has no text at all.
    const int textProperty = widget.metaObject()->indexOfProperty("text");
    if (textProperty >= 0)
        line += u' ' + quoted(widget.metaObject()->property(textProperty).read(&widget).toString());
    // The root is not its own ancestor, so isVisibleTo() does not fit it and its own hidden flag
    // is asked instead.
    const bool visible = &widget == &root ? !widget.isHidden() : widget.isVisibleTo(&root);
    line += QStringLiteral(" [%1, %2]")
                .arg(widget.isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                     visible ? QStringLiteral("visible") : QStringLiteral("hidden"));
    out += line + u'\n';
    // The children also include layouts, actions and other objects that are no widgets; these get
    // no line.
    for (const QObject* child : widget.children()) {
        if (const auto* childWidget = qobject_cast<const QWidget*>(child))
            dumpInto(out, *childWidget, root, depth + 1);
    }
}

} // namespace

QString dump(const QWidget& root)
{
    QString out;
    dumpInto(out, root, root, 0);
    return out;
}

QString check(const QString& listing, const QString& goldenPath)
{
    // In this mode nothing is compared: a successful write counts as equal, so the test passes
    // with whatever the tree is now.
    if (References::updating()) {
        if (!References::write(goldenPath, listing.toUtf8()))
            return QStringLiteral("Cannot write the golden listing %1").arg(goldenPath);
        qWarning("Rewrote the golden listing %s: read it before committing it", qPrintable(goldenPath));
        return {};
    }
    QFile file(goldenPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("No golden listing %1; run with QUORVALEN_UPDATE_REFERENCES=1 to make it, then "
                              "read it\nThe tree is:\n%2")
            .arg(goldenPath, listing);
    const QString golden = QString::fromUtf8(file.readAll());
    if (golden == listing)
        return {};
    const QStringList want = golden.split(u'\n');
    const QStringList have = listing.split(u'\n');
    qsizetype first = 0;
    while (first < want.size() && first < have.size() && want[first] == have[first])
        ++first;
    return QStringLiteral("The widget tree differs from %1 at line %2:\n  expected: %3\n  actual:   %4\nThe "
                          "tree is:\n%5")
        .arg(goldenPath)
        .arg(first + 1)
        .arg(first < want.size() ? want[first] : QStringLiteral("(end)"),
             first < have.size() ? have[first] : QStringLiteral("(end)"), listing);
}

} // namespace WidgetTree
