#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>

// A top-level array in JSONFile's canonical form, joined from elements encoded one by one: a large array of
// which only a few elements change is written again without encoding the others. The bytes are exactly
// JSONFile::encode's for the whole array.
namespace CanonicalArray {

// One element as it stands inside the array.
QByteArray element(const QJsonValue& value);
QByteArray join(const QList<QByteArray>& elements);

} // namespace CanonicalArray
