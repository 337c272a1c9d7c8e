#pragma once

#include <QString>

#include <expected>

// Whether Quorvalen starts when the user logs in, as the desktop keeps it.
class LoginItemService
{
public:
    virtual ~LoginItemService() = default;

    // What the desktop would do at the next login, read now.
    virtual bool isEnabled() const = 0;
    // Registers (true) or unregisters (false). A failure is a sentence that names the file or service.
    virtual std::expected<void, QString> set(bool enabled) = 0;

protected:
    LoginItemService() = default;
    LoginItemService(const LoginItemService&) = default;
    LoginItemService& operator=(const LoginItemService&) = default;
};
