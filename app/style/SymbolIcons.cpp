/*
 * Draws named SVG glyphs from the program's resources in a chosen tint. A name is first resolved
 * to a resource path, the fallback standing in for an unknown one; the path picks a parsed
 * renderer, which fills an image that is then tinted and kept as a pixmap in QPixmapCache. Direct
 * painting and the icon engine both go through that pixmap function, so neither renders a glyph
 * that is still cached. The renderer table is shared and has no lock.
 */
#include "SymbolIcons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <memory>

namespace SymbolIcons {

namespace {

const QString folder = QStringLiteral(":/symbols/");
const QString suffix = QStringLiteral(".svg");

// Symbol names are lower-case words and digits joined by dots; anything else is never a resource path.
bool isWellFormed(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'.') || name.endsWith(u'.') || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.'))
            return false;
    }
    return true;
}

// Parses a path on first use and keeps the renderer until the program ends. The reference stays
// valid when the table grows, because the table holds pointers and not the renderers themselves.
// It is given resolved paths, so unknown names add no entries.
QSvgRenderer& renderer(const QString& path)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto& slot = renderers[path];
    if (!slot)
        slot = std::make_shared<QSvgRenderer>(path);
    return *slot;
}

QColor defaultTint()
{
    return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

class SymbolIconEngine final : public QIconEngine
{
public:
    SymbolIconEngine(QString name, QColor tint)
        : m_name(std::move(name))
        , m_tint(tint)
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        SymbolIcons::paint(*painter, rect, m_name, tintFor(mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return SymbolIcons::pixmap(m_name, std::min(size.width(), size.height()), tintFor(mode));
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return SymbolIcons::pixmap(m_name, std::min(size.width(), size.height()), tintFor(mode), scale);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    // The tint is copied as it was given, so an engine without one stays without one.
    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_tint); }
    QString key() const override { return QStringLiteral("SymbolIconEngine"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return false; }

private:
    QColor tintFor(QIcon::Mode mode) const
    {
        // An invalid tint is resolved here, at each drawing, so the glyph follows a changed
        // application palette.
        QColor color = m_tint.isValid() ? m_tint : defaultTint();
        // Scales the tint's own alpha: 0.5 becomes 0.175, and an opaque tint 0.35.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.35f);
        return color;
    }

    QString m_name;
    QColor m_tint;
};

} // namespace

QStringList names()
{
    QStringList result;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        result.append(file.chopped(suffix.size()));
    // The directory was sorted with the suffix still on, which puts "doc.on.doc.svg" before
    // "doc.svg"; without it "doc" has to come first.
    result.sort();
    return result;
}

bool contains(const QString& name)
{
    return isWellFormed(name) && QFile::exists(folder + name + suffix);
}

QString resourcePath(const QString& name)
{
    return folder + (contains(name) ? name : fallbackName) + suffix;
}

QImage image(const QString& name, int pixels, const QColor& tint)
{
    // A QPainter cannot work on an image without pixels, so such a size gives a null image.
    if (pixels <= 0)
        return {};
    QImage glyph(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer(resourcePath(name)).render(&painter, QRectF(0, 0, pixels, pixels));
    // The glyph's own colour is ignored: every pixel it covers takes the tint, its coverage kept.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The tint's alpha is multiplied by the coverage: a half-covered pixel under a tint of alpha
    // 0.5 ends at 0.25.
    painter.fillRect(glyph.rect(), tint);
    return glyph;
}

QPixmap pixmap(const QString& name, int size, const QColor& tint, qreal devicePixelRatio)
{
    const int pixels = qRound(size * devicePixelRatio);
    // The key holds the resolved path and not the name, so all unknown names share the question
    // mark's entry.
    const QString key = QStringLiteral("quorvalen-symbol:%1:%2:%3")
                            .arg(resourcePath(name))
                            .arg(pixels)
                            .arg(tint.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    cached = QPixmap::fromImage(image(name, pixels, tint));
    cached.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, cached);
    return cached;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& tint)
{
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap glyph = pixmap(name, qRound(side), tint, ratio);
    // A rectangle of 40 by 20 gives a side of 20, placed 10 in from the left and right.
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The source rectangle is in the pixmap's own pixels, so the whole glyph is scaled into the
    // target even where the side was rounded, say from 15.6 to 16.
    painter.drawPixmap(target, glyph, QRectF(glyph.rect()));
}

QIcon icon(const QString& name, const QColor& tint)
{
    return QIcon(new SymbolIconEngine(name, tint));
}

} // namespace SymbolIcons
