#pragma once

#include <QString>

// Why a write of the desktop's lists failed: the desktop's own sentence, which names the list and the reason.
// `partlyWritten` when it had changed some of the lists before another could not be changed: the change is
// then partly made, and there is something to undo.
struct NotWritten
{
    // A write that changed nothing, with its sentence.
    NotWritten(QString sentence, bool partlyWritten = false)
        : sentence(std::move(sentence))
        , partlyWritten(partlyWritten)
    {}

    QString sentence;
    bool partlyWritten = false;

    bool operator==(const NotWritten&) const = default;
};
