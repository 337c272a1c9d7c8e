#pragma once

#include "ApplyResult.h"
#include "AssociationEngine.h"
#include "HandlerSnapshot.h"
#include "ResolvedTarget.h"
#include "SnapshotStoring.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

// What the model's tasks share; for the model's own sources only.
namespace ModelTasks {

// The engine work of a change that binds several apps in turn, then clears targets when there are any to
// clear. Every engine call saves its own snapshot; the results come in call order.
QCoro::Task<QList<ApplyResult>> applyInTurn(AssociationEngine engine,
                                            QList<AssociationEngine::Binding> bindings,
                                            QList<ResolvedTarget> clearings, QString label,
                                            AssociationEngine::Progress progress);

// Puts the snapshot's previous handlers back. The snapshot goes once every target is back; until then it
// keeps, under its id and date, the targets that could not be put back yet, so Undo can try them again once
// the cause is gone. Targets that never can be put back leave it (their failure says so).
QCoro::Task<QList<ApplyResult>> revertKeepingTheRest(AssociationEngine engine, HandlerSnapshot snapshot,
                                                     std::shared_ptr<SnapshotStoring> snapshots,
                                                     AssociationEngine::Progress progress);

} // namespace ModelTasks
