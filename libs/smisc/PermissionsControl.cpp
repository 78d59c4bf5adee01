#include "smisc/PermissionsControl.h"

#include <algorithm>

#include "loc/Catalogue.h"

namespace smisc {

namespace {

constexpr loc::CatalogueRow kRows[] = {
    {"de", "smisc_permissionscontrol_param_permissions",
     "Eine durch Kommas getrennte Liste mit Berechtigungen für verbundene Benutzer. Jeder Eintrag in der Liste "
     "hat das Format BENUTZER_ODER_GRUPPE:BERECHTIGUNGEN."},
    {"es", "smisc_permissionscontrol_param_permissions",
     "Lista de permisos separados por comas para usuarios conectados. Cada entrada tiene el formato "
     "USUARIO_O_GRUPO:PERMISOS."},
    {"fr", "smisc_permissionscontrol_param_permissions",
     "Liste des autorisations des utilisateurs connectés, séparées par des virgules. Chaque entrée de la liste "
     "est au format UTILISATEUR_OU_GROUPE:AUTORISATIONS."},
    {"en", "smisc_permissionscontrol_param_permissions",
     "A comma-separated list of permissions for connected users. Each entry in the list is of the form "
     "USER_OR_GROUP:PERMISSIONS."},
    {"pt", "smisc_permissionscontrol_param_permissions",
     "Uma lista separada por vírgulas de permissões para usuários conectados. Cada entrada na lista tem o "
     "formato USUÁRIO_OU_GRUPO:PERMISSÕES."},
};

constinit loc::Catalogue catalogue(kRows);

}  // namespace

void registerTranslations() { catalogue.use(); }

plat::StringParameter& permissionsParam() {
  registerTranslations();
  static plat::StringParameter param("Permissions", plat::LocDesc("smisc_permissionscontrol_param_permissions"), "");
  return param;
}

namespace {

// Declared before main, like every parameter, so that configuration files
// and the command line can set it.
[[maybe_unused]] plat::StringParameter& declared = permissionsParam();

}  // namespace

PermissionsControl::PermissionsControl() { permissionsParam().callbacks.push_back(this); }

PermissionsControl::~PermissionsControl() {
  auto& list = permissionsParam().callbacks;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void PermissionsControl::paramChanged(plat::ConfigParameter*, int) {
  if (listener)
    listener->permissionsChanged();
}

plat::String PermissionsControl::getValue() const {
  plat::String value = permissionsParam().getString();
  return value ? std::move(value) : plat::String::copy("");
}

}  // namespace smisc
