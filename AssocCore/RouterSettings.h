#pragma once

#include "UserDefaults.h"

#include <memory>

// The router-mode flag, kept in user defaults under "routerMode"; false when missing.
class RouterSettings
{
public:
    explicit RouterSettings(std::shared_ptr<UserDefaults> defaults)
        : m_defaults(std::move(defaults))
    {}

    static inline const QString key = QStringLiteral("routerMode");

    bool isOn() const { return m_defaults->isTrue(key); }
    void setOn(bool on) { m_defaults->setValue(key, on); }

    const std::shared_ptr<UserDefaults>& defaults() const { return m_defaults; }

private:
    std::shared_ptr<UserDefaults> m_defaults;
};
