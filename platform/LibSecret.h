#pragma once

#include <libsecret/secret.h>

// The few libsecret functions the keychain calls, loaded when a question first reaches a session bus.
// A process that never asks the Secret Service (a forward without a session bus, or with its key in a file)
// never loads libsecret, nor libgcrypt with it.
struct LibSecret
{
    decltype(&secret_password_lookup_binary_sync) passwordLookupBinarySync;
    decltype(&secret_password_store_binary_sync) passwordStoreBinarySync;
    decltype(&secret_password_clear_sync) passwordClearSync;
    decltype(&secret_service_search_sync) serviceSearchSync;
    decltype(&secret_attributes_build) attributesBuild;
    decltype(&secret_value_new) valueNew;
    decltype(&secret_value_get) valueGet;
    decltype(&secret_value_unref) valueUnref;
    decltype(&secret_error_get_quark) errorGetQuark;

    // Loads the library on the first call; null when it or one of its functions cannot be found.
    static const LibSecret* load();
    // The library if an earlier call loaded it; never loads it.
    static const LibSecret* loaded();
};
