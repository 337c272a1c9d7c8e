#pragma once

#include <QString>

#include <expected>

// Why a JSON value could not be read as a record. Mirrors the three ways a typed decoder fails.
struct DecodeError
{
    enum class Kind
    {
        DataCorrupted,
        TypeMismatch,
        KeyNotFound
    };

    Kind kind = Kind::DataCorrupted;
    QString codingPath;
    QString description;

    static DecodeError corrupted(const QString& path, const QString& description)
    {
        return {Kind::DataCorrupted, path, description};
    }
    static DecodeError typeMismatch(const QString& path, const QString& expected)
    {
        return {Kind::TypeMismatch, path, QStringLiteral("Expected %1").arg(expected)};
    }
    static DecodeError keyNotFound(const QString& path, const QString& key)
    {
        return {Kind::KeyNotFound, path, QStringLiteral("No value for key \"%1\"").arg(key)};
    }

    bool operator==(const DecodeError&) const = default;
};

template<class T>
using Decoded = std::expected<T, DecodeError>;
