#include "GuardedFile.h"

std::optional<QByteArray> GuardedFile::read() const
{
    const auto bytes = JSONFile::read(m_path);
    if (!m_ledger)
        return bytes;
    const auto verdict = m_ledger->verdict(name(), bytes);
    return verdict.isTrusted() ? bytes : verdict.previous;
}

SaveResult GuardedFile::writeBytes(const QByteArray& bytes) const
{
    if (auto written = JSONFile::writeLogged(bytes, m_path); !written)
        return written;
    if (m_ledger)
        return m_ledger->record(name(), JSONFile::read(m_path));
    return {};
}

bool GuardedFile::hasOutsideChange() const
{
    return m_ledger && !m_ledger->verdict(name(), JSONFile::read(m_path)).isTrusted();
}

void GuardedFile::accept() const
{
    if (m_ledger)
        m_ledger->record(name(), JSONFile::read(m_path));
}

void GuardedFile::discard() const
{
    if (!m_ledger)
        return;
    const auto current = JSONFile::read(m_path);
    const auto verdict = m_ledger->verdict(name(), current);
    if (verdict.isTrusted())
        return;
    // With no intact entry there is no version of Quorvalen's own to go back to: removing the file would
    // lose the only copy. It stays, and counts as Quorvalen's from now on.
    if (verdict.kind == IntegrityLedger::Verdict::Kind::Unverified) {
        m_ledger->record(name(), current);
        return;
    }
    if (verdict.previous)
        (void)JSONFile::write(*verdict.previous, m_path);
    else
        QFile::remove(m_path);
    m_ledger->record(name(), verdict.previous);
}
