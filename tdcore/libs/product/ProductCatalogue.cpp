/*
 * Keeps the product library's translated texts as a table of locale, key and text rows, packed at
 * compile time into a catalogue that needs no code to build. A namespace-scope CatalogueUser is
 * constructed from the catalogue before main runs. registerTranslations calls use() on the same
 * catalogue for callers that register it explicitly. A new language or message means adding rows
 * to kRows, keeping each locale's keys sorted.
 */
#include "product/ProductCatalogue.h"

#include "loc/Catalogue.h"

namespace product {

namespace {

// Keys sorted within each locale; locales in registration order.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "product_about_fmt", "Info über %S"},
    {"de", "product_ack_intro", "Danksagungen an Dritte finden Sie unter:"},
    {"de", "product_copyright", "Copyright © 2002-2026 die Entwickler von WYL. Alle Rechte vorbehalten."},
    {"de", "product_further_info", "Weitere Informationen finden Sie unter www.tandoro.example."},
    {"de", "product_info_marked_up_fmt", "<div><a href=\"https://www.tandoro.example/\">Weitere Informationen finden Sie unter www.tandoro.example.</a></div><div>Klicken Sie <a href=\"%S\">hier</a> für Danksagungen an Dritte.</div>"},
    {"de", "product_patents", "Für dieses Programm werden keine Patentrechte geltend gemacht."},
    {"de", "product_trademarks", "WYL® und Tandoro® sind Marken ihrer jeweiligen Inhaber."},
    {"es", "product_about_fmt", "Acerca de %S"},
    {"es", "product_ack_intro", "Para ver los reconocimientos de terceros, consulte:"},
    {"es", "product_copyright", "Copyright © 2002-2026 los desarrolladores de WYL. Todos los derechos reservados."},
    {"es", "product_further_info", "Para obtener más información, visite www.tandoro.example."},
    {"es", "product_info_marked_up_fmt", "<div><a href=\"https://www.tandoro.example/\">Para obtener más información, visite www.tandoro.example.</a></div><div>Haga clic <a href=\"%S\">aquí</a> para ver los reconocimientos de terceros.</div>"},
    {"es", "product_patents", "No se reivindican derechos de patente sobre este programa."},
    {"es", "product_trademarks", "WYL® y Tandoro® son marcas comerciales de sus respectivos propietarios."},
    {"fr", "product_about_fmt", "À propos de %S"},
    {"fr", "product_ack_intro", "Pour les mentions relatives aux tiers, voir :"},
    {"fr", "product_copyright", "Copyright © 2002-2026 les développeurs de WYL. Tous droits réservés."},
    {"fr", "product_further_info", "Pour plus d'informations, consultez www.tandoro.example."},
    {"fr", "product_info_marked_up_fmt", "<div><a href=\"https://www.tandoro.example/\">Pour plus d'informations, consultez www.tandoro.example.</a></div><div>Cliquez <a href=\"%S\">ici</a> pour les mentions relatives aux tiers.</div>"},
    {"fr", "product_patents", "Aucun droit de brevet n'est revendiqué pour ce programme."},
    {"fr", "product_trademarks", "WYL® et Tandoro® sont des marques de leurs propriétaires respectifs."},
    {"en", "product_about_fmt", "About %S"},
    {"en", "product_ack_intro", "For third party acknowledgements see:"},
    {"en", "product_copyright", "Copyright © 2002-2026 the WYL developers. All rights reserved."},
    {"en", "product_further_info", "For further information visit www.tandoro.example."},
    {"en", "product_info_marked_up_fmt", "<div><a href=\"https://www.tandoro.example/\">For further information visit www.tandoro.example.</a></div><div>Click <a href=\"%S\">here</a> for third party acknowledgements.</div>"},
    {"en", "product_patents", "No patent rights are claimed for this program."},
    {"en", "product_trademarks", "WYL® and Tandoro® are trademarks of their respective owners."},
    {"pt", "product_about_fmt", "Sobre %S"},
    {"pt", "product_ack_intro", "Para ver os reconhecimentos de terceiros, consulte:"},
    {"pt", "product_copyright", "Copyright © 2002-2026 os desenvolvedores do WYL. Todos os direitos reservados."},
    {"pt", "product_further_info", "Para obter mais informações, visite www.tandoro.example."},
    {"pt", "product_info_marked_up_fmt", "<div><a href=\"https://www.tandoro.example/\">Para obter mais informações, visite www.tandoro.example.</a></div><div>Clique <a href=\"%S\">aqui</a> para ver os reconhecimentos de terceiros.</div>"},
    {"pt", "product_patents", "Nenhum direito de patente é reivindicado para este programa."},
    {"pt", "product_trademarks", "WYL® e Tandoro® são marcas comerciais de seus respectivos proprietários."},
};

// Evaluated at compile time from the row array, passed as a template argument; its type is deduced
// from what pack returns.
constexpr auto kPacked = loc::pack<kRows>();
// constinit forces constant initialisation, so the catalogue is complete before any dynamic
// initialiser runs, in this or another translation unit. Code that reaches it during static
// start-up never sees it half built.
constinit loc::Catalogue catalogue(kPacked);
// Its constructor runs during dynamic initialisation of this translation unit, before main, after
// catalogue is already in place.
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

// Safe to call from other static initialisers, because catalogue needs no dynamic initialisation.
void registerTranslations() { catalogue.use(); }

}  // namespace product
