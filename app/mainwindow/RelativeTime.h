#pragma once

#include <QDateTime>
#include <QString>

// A moment relative to another, as the user's locale says it in full words with a number ("3 hours ago",
// "in 2 days"), through ICU's relative date-time formatter. The unit is the largest one the distance fills;
// a moment in the future reads forwards, one less than a second away as just gone ("0 seconds ago"). Falls
// back to the plain number of seconds if ICU fails.
QString relativeTime(const QDateTime& moment, const QDateTime& now);
