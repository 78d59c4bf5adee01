/*
 * Holds the chat library's German, Spanish, French, English and Portuguese description of the chat
 * permission in a compile-time table, and hands that table to the localization catalogue once
 * during static initialization and again each time registerTranslations is called.
 */
#include "chat/ChatCatalogue.h"

#include "loc/Catalogue.h"

namespace chat {

namespace {

// Keys sorted within each locale; locales in registration order.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "chat_permission_desc", "Mit anderen Benutzern chatten"},
    {"es", "chat_permission_desc", "Chatear con otros usuarios"},
    {"fr", "chat_permission_desc", "Discuter avec d'autres utilisateurs"},
    {"en", "chat_permission_desc", "Chat with other users"},
    {"pt", "chat_permission_desc", "Conversar com outros usuários"},
};

// constinit makes this catalogue ready before any dynamic initializer runs, so
// registerTranslations works even when another file calls it first.
constinit loc::Catalogue catalogue(kRows);
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

void registerTranslations() { catalogue.use(); }

}  // namespace chat
