#pragma once

#include <QCoroTask>

// One chooser panel at a time, and no question dropped: a question that comes while a panel is on screen, or
// while earlier questions wait, waits for its turn, and questions are asked in the order they came, whichever
// batch they belong to. Shared by every dispatch of the process; GUI thread only.
class ChooserQueue
{
public:
    ChooserQueue() = delete;

    // Resumes once the caller may show its panel: at once when the turn is free and nobody waits, otherwise
    // after every question before it has had its turn.
    static QCoro::Task<> waitForTurn();
    // Ends the caller's turn. The next waiting question is resumed on a later turn of the event loop; the
    // turn stays taken until then, so no newcomer slips in between.
    static void endTurn();

    // A question holds the turn (its panel is on screen, about to be, or its answer is being taken).
    static bool isTaken();
    // How many questions wait behind it.
    static int waiting();
};
