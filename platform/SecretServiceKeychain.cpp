#include "SecretServiceKeychain.h"

#include "LibSecret.h"
#include "SessionBusAddress.h"

#include <gio/gio.h>

#include <expected>
#include <memory>
#include <optional>

namespace {

// Frozen: items written by any earlier version are found only under this name and these attributes.
const SecretSchema* schema()
{
    static const SecretSchema frozen = [] {
        SecretSchema s{};
        s.name = "org.quorvalen.Quorvalen.GenericPassword";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &frozen;
}

struct ErrorFree
{
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPointer = std::unique_ptr<GError, ErrorFree>;

struct ValueUnref
{
    const LibSecret* library;
    void operator()(SecretValue* value) const { library->valueUnref(value); }
};
using ValuePointer = std::unique_ptr<SecretValue, ValueUnref>;

// Only libsecret makes its errors: none can exist before it is loaded.
bool isSecretError(const GError& error)
{
    const LibSecret* library = LibSecret::loaded();
    return library && error.domain == library->errorGetQuark();
}

int statusOf(const GError& error)
{
    if (isSecretError(error))
        return 1000 + error.code;
    if (error.domain == G_DBUS_ERROR)
        return 2000 + error.code;
    if (error.domain == G_IO_ERROR)
        return 3000 + error.code;
    return 9000 + error.code;
}

// A call that timed out may have met a service that is there but slow: that is not counted as absent.
bool noServiceAnswers(const GError& error)
{
    if (error.domain == G_IO_ERROR)
        return error.code != G_IO_ERROR_TIMED_OUT;
    // With an X display but no session bus, GLib tries to start one with dbus-launch; where that program is
    // missing, the bus (and so the service) is simply not there.
    if (error.domain == G_SPAWN_ERROR)
        return true;
    if (error.domain != G_DBUS_ERROR)
        return false;
    switch (error.code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
    case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
    case G_DBUS_ERROR_SPAWN_FILE_INVALID:
    case G_DBUS_ERROR_SPAWN_NO_MEMORY:
        return true;
    default:
        return false;
    }
}

// gnome-keyring, started without a login keyring and unable to prompt for one, names a default collection
// that does not exist and answers with "unknown method" for it.
bool noDefaultCollection(const GError& error)
{
    return (isSecretError(error) && error.code == SECRET_ERROR_NO_SUCH_OBJECT) ||
           (error.domain == G_DBUS_ERROR &&
            (error.code == G_DBUS_ERROR_UNKNOWN_METHOD || error.code == G_DBUS_ERROR_UNKNOWN_OBJECT));
}

constexpr const char* end = nullptr;

struct ListFree
{
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ListPointer = std::unique_ptr<GList, ListFree>;

struct AttributesUnref
{
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

// Whether an item of that service and account exists in any collection, locked ones included: a locked
// collection does not hand its items to a lookup, but it does list them. None when the store did not answer
// (the error says why).
std::optional<bool> anyItem(const LibSecret& library, const QByteArray& service, const QByteArray& account,
                            ErrorPointer& error)
{
    const std::unique_ptr<GHashTable, AttributesUnref> attributes(library.attributesBuild(
        schema(), "service", service.constData(), "account", account.constData(), end));
    GError* raw = nullptr;
    const ListPointer items(
        library.serviceSearchSync(nullptr, schema(), attributes.get(), SECRET_SEARCH_ALL, nullptr, &raw));
    error.reset(raw);
    if (error)
        return std::nullopt;
    return items != nullptr;
}

struct BusUnref
{
    void operator()(GDBusConnection* bus) const { g_object_unref(bus); }
};
using BusPointer = std::unique_ptr<GDBusConnection, BusUnref>;

const int libraryMissingStatus = 4000;

// What a question to the Secret Service needs: the session bus and libsecret.
struct Service
{
    // The shared connection libsecret takes too: held while it asks, it is not made twice. Null when GDBus
    // failed in a way that does not mean absence; libsecret then tries for itself.
    BusPointer bus;
    const LibSecret* library;
};

// The Secret Service lives on the session bus, and asking libsecret first costs its thread pool and an
// asynchronous connection only to learn that the bus is not there. A socket path where nothing is says so
// at once (with the status GDBus gives it), and a plain connection says it for any other address. Only
// then is libsecret loaded.
std::expected<Service, Keychain::Unavailable> secretService()
{
    if (SessionBusAddress::namesMissingSocket())
        return std::unexpected(Keychain::Unavailable{3000 + G_IO_ERROR_NOT_FOUND});
    GError* raw = nullptr;
    BusPointer bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    const ErrorPointer error(raw);
    if (error && noServiceAnswers(*error))
        return std::unexpected(Keychain::Unavailable{statusOf(*error)});
    const LibSecret* library = LibSecret::load();
    if (!library)
        return std::unexpected(Keychain::Unavailable{libraryMissingStatus});
    return Service{std::move(bus), library};
}

const int lockedStatus = 1000 + SECRET_ERROR_IS_LOCKED;
const int existsStatus = 1000 + SECRET_ERROR_ALREADY_EXISTS;

} // namespace

Keychain::Lookup SecretServiceKeychain::lookup(const QString& service, const QString& account)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    const auto secrets = secretService();
    if (!secrets)
        return secrets.error();
    const LibSecret* library = secrets->library;
    GError* raw = nullptr;
    const ValuePointer value(library->passwordLookupBinarySync(schema(), nullptr, &raw, "service",
                                                               serviceText.constData(), "account",
                                                               accountText.constData(), end),
                             ValueUnref{library});
    const ErrorPointer error(raw);
    if (error) {
        if (noServiceAnswers(*error))
            return Unavailable{statusOf(*error)};
        return Unreadable{statusOf(*error)};
    }
    if (!value) {
        // Not handed over is not the same as not there: a locked collection keeps its items to itself.
        ErrorPointer searchError;
        const auto exists = anyItem(*library, serviceText, accountText, searchError);
        if (!exists)
            return noServiceAnswers(*searchError) ? Lookup(Unavailable{statusOf(*searchError)})
                                                  : Lookup(Unreadable{statusOf(*searchError)});
        return *exists ? Lookup(Unreadable{lockedStatus}) : Lookup(Missing{});
    }
    gsize length = 0;
    const gchar* bytes = library->valueGet(value.get(), &length);
    return Found{QByteArray(bytes, static_cast<qsizetype>(length))};
}

Keychain::AddResult SecretServiceKeychain::add(const QString& service, const QString& account,
                                               const QString& label, const QByteArray& data)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    const QByteArray labelText = label.toUtf8();
    const auto secrets = secretService();
    if (!secrets)
        return secrets.error();
    const LibSecret* library = secrets->library;
    // Storing replaces an item with the same attributes; an existing key must never be replaced.
    ErrorPointer searchError;
    const auto exists = anyItem(*library, serviceText, accountText, searchError);
    if (!exists) {
        if (noServiceAnswers(*searchError))
            return Unavailable{statusOf(*searchError)};
        return Refused{statusOf(*searchError)};
    }
    if (*exists)
        return Refused{existsStatus};

    const ValuePointer value(library->valueNew(data.constData(), data.size(), "application/octet-stream"),
                             ValueUnref{library});
    GError* raw = nullptr;
    const bool stored = library->passwordStoreBinarySync(
        schema(), SECRET_COLLECTION_DEFAULT, labelText.constData(), value.get(), nullptr, &raw, "service",
        serviceText.constData(), "account", accountText.constData(), end);
    const ErrorPointer error(raw);
    if (stored)
        return Added{};
    if (!error)
        return Refused{0};
    if (noServiceAnswers(*error) || noDefaultCollection(*error))
        return Unavailable{statusOf(*error)};
    return Refused{statusOf(*error)};
}

void SecretServiceKeychain::remove(const QString& service, const QString& account)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    const auto secrets = secretService();
    if (!secrets)
        return;
    GError* raw = nullptr;
    secrets->library->passwordClearSync(schema(), nullptr, &raw, "service", serviceText.constData(),
                                        "account", accountText.constData(), end);
    const ErrorPointer error(raw);
}
