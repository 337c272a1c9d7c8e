#pragma once

#include <QList>
#include <QStringList>

#include <utility>

// The desktop the GIO benchmarks run against, and the floor they are measured by.
class BenchApps
{
public:
    BenchApps() = delete;

    // Fixture applications (200 unless told) declaring 20 types each of the system MIME database, spread over
    // all of it. Returns the declared types, sorted.
    static QStringList install(int count = 200);

    // `count` types of the system MIME database without aliases, each the only type of its first extension
    // (extensions two types claim, and aliases, are left to the platform's own tests), by name, with that
    // extension. HTML types are left out: they belong to the browser slot.
    static QList<std::pair<QString, QString>> typesWithOwnExtension(int count);

    // GIO alone, asked for the default and the candidates of each type: what the platform layer adds to.
    // Returns how many applications it named.
    static int bareGioQueries(const QStringList& types);
};
