#include "JsonUserDefaults.h"

#include "BundleIdentifier.h"
#include "BundleInfo.h"
#include "FileLock.h"
#include "JSONFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

namespace {

QVariant fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // Whole numbers within 64 bits stay exact integers (a double would round those past 2^53).
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return number.toLongLong();
        return value.toDouble();
    }
    case QJsonValue::Array: {
        QVariantList out;
        for (const QJsonValue& element : value.toArray())
            out.append(fromJson(element));
        return out;
    }
    case QJsonValue::Object: {
        QVariantMap out;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(it.key(), fromJson(it.value()));
        return out;
    }
    default:
        return {};
    }
}

// A value holding a lone surrogate came from no real program; it reads as missing (and is passed through
// untouched when other keys are written).
bool isWellFormed(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return Json::isWellFormed(value.toString());
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), [](const QVariant& v) { return isWellFormed(v); });
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!Json::isWellFormed(it.key()) || !isWellFormed(it.value()))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace

JsonUserDefaults::JsonUserDefaults(const QString& path)
    : m_path(path)
{}

QString JsonUserDefaults::standardPath(const QString& bundleIdentifier)
{
    const QString name =
        BundleIdentifier::isPlain(bundleIdentifier) ? bundleIdentifier : BundleInfo::builtInIdentifier();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(name + QStringLiteral(".json"));
}

QVariantMap JsonUserDefaults::readAll() const
{
    const auto tree = JSONFile::parse(JSONFile::read(m_path));
    if (!tree || !tree->isObject())
        return {};
    return fromJson(*tree).toMap();
}

std::optional<QVariant> JsonUserDefaults::value(const QString& key) const
{
    const QVariantMap all = readAll();
    const auto it = all.constFind(key);
    if (it == all.constEnd() || !isWellFormed(*it))
        return std::nullopt;
    return *it;
}

void JsonUserDefaults::setValue(const QString& key, const QVariant& value)
{
    modify(key, value);
}

void JsonUserDefaults::remove(const QString& key)
{
    modify(key, std::nullopt);
}

void JsonUserDefaults::modify(const QString& key, const std::optional<QVariant>& value)
{
    QDir().mkpath(QFileInfo(m_path).path());
    const QString lockPath = m_path + QStringLiteral(".lock");
    const auto notSaved = [this](const QString& reason) {
        qCCritical(lcStorage, "Could not save %s: %s", qUtf8Printable(QFileInfo(m_path).fileName()),
                   qUtf8Printable(reason));
    };
    for (int attempt = 1; attempt <= FileLock::takenAgainAtMost; ++attempt) {
        // A lock whose holder died is free at once; a live holder is waited for. Writing without the lock
        // could drop another process's change: the write fails instead.
        const auto lock = FileLock::take(lockPath, lockTimeoutMs);
        if (!lock) {
            notSaved(lock.error().sentence(lockPath, QStringLiteral("another process")));
            return;
        }
        QVariantMap all = readAll();
        if (value)
            all.insert(key, *value);
        else if (all.remove(key) == 0)
            return;
        // Settings that do not read as settings are replaced, but only after they were kept beside the file.
        if (!isReadable() && !JSONFile::setAside(m_path))
            return;
        // A lock file another program removed while it was held may have let another writer in: the lock is
        // taken again and the settings read again.
        const auto written =
            JSONFile::writeLoggedIf(JSONFile::encode(QJsonValue(QJsonObject::fromVariantMap(all))), m_path,
                                    [&lock] { return lock->isStillHeld(); });
        if (!written || *written)
            return;
    }
    notSaved(FileLock::lostAgainAndAgain(lockPath));
}

bool JsonUserDefaults::isReadable() const
{
    const auto bytes = JSONFile::read(m_path);
    if (!bytes)
        return !JSONFile::isFile(m_path);
    if (bytes->trimmed().isEmpty())
        return true;
    const auto tree = JSONFile::parse(bytes);
    return tree && tree->isObject();
}

void JsonUserDefaults::removeDomain()
{
    QFile::remove(m_path);
}
