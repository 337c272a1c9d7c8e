#pragma once

#include <QStringList>

// The desktop the GIO benchmarks run against, and the floor they are measured by.
class BenchApps
{
public:
    BenchApps() = delete;

    // Fixture applications (200 unless told) declaring 20 types each of the system MIME database, spread over
    // all of it. Returns the declared types, sorted.
    static QStringList install(int count = 200);

    // GIO alone, asked for the default and the candidates of each type: what the platform layer adds to.
    // Returns how many applications it named.
    static int bareGioQueries(const QStringList& types);
};
