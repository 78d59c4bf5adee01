#include "product/ProductCatalogue.h"

#include "loc/Catalogue.h"

namespace product {

namespace {

// Keys sorted within each locale; locales in registration order.
constexpr loc::CatalogueRow kRows[] = {
    {"de", "product_about_fmt", "Info über %S"},
    {"de", "product_ack_intro", "Danksagungen an Dritte finden Sie unter:"},
    {"de", "product_copyright", "Copyright © 2002-2026 Tandoro Ltd. Alle Rechte vorbehalten."},
    {"de", "product_further_info", "Weitere Informationen finden Sie unter www.tandoro.example."},
    {"de", "product_info_marked_up_fmt", "<div><a href=\"https://www.tandoro.example/\">Weitere Informationen finden Sie unter www.tandoro.example.</a></div><div>Klicken Sie <a href=\"%S\">hier</a> für Danksagungen an Dritte.</div>"},
    {"de", "product_patents", "Geschützt durch Patente und angemeldete Patente."},
    {"de", "product_trademarks", "WYL® und Tandoro® sind Marken der Tandoro Ltd."},
    {"es", "product_about_fmt", "Acerca de %S"},
    {"es", "product_ack_intro", "Para ver los reconocimientos de terceros, consulte:"},
    {"es", "product_copyright", "Copyright © 2002-2026 Tandoro Ltd. Todos los derechos reservados."},
    {"es", "product_further_info", "Para obtener más información, visite www.tandoro.example."},
    {"es", "product_info_marked_up_fmt", "<div><a href=\"https://www.tandoro.example/\">Para obtener más información, visite www.tandoro.example.</a></div><div>Haga clic <a href=\"%S\">aquí</a> para ver los reconocimientos de terceros.</div>"},
    {"es", "product_patents", "Protegido por patentes y patentes en trámite."},
    {"es", "product_trademarks", "WYL® y Tandoro® son marcas comerciales de Tandoro Ltd."},
    {"fr", "product_about_fmt", "À propos de %S"},
    {"fr", "product_ack_intro", "Pour les mentions relatives aux tiers, voir :"},
    {"fr", "product_copyright", "Copyright © 2002-2026 Tandoro Ltd. Tous droits réservés."},
    {"fr", "product_further_info", "Pour plus d'informations, consultez www.tandoro.example."},
    {"fr", "product_info_marked_up_fmt", "<div><a href=\"https://www.tandoro.example/\">Pour plus d'informations, consultez www.tandoro.example.</a></div><div>Cliquez <a href=\"%S\">ici</a> pour les mentions relatives aux tiers.</div>"},
    {"fr", "product_patents", "Protégé par des brevets et des brevets en instance."},
    {"fr", "product_trademarks", "WYL® et Tandoro® sont des marques de Tandoro Ltd."},
    {"en", "product_about_fmt", "About %S"},
    {"en", "product_ack_intro", "For third party acknowledgements see:"},
    {"en", "product_copyright", "Copyright © 2002-2026 Tandoro Ltd. All rights reserved."},
    {"en", "product_further_info", "For further information visit www.tandoro.example."},
    {"en", "product_info_marked_up_fmt", "<div><a href=\"https://www.tandoro.example/\">For further information visit www.tandoro.example.</a></div><div>Click <a href=\"%S\">here</a> for third party acknowledgements.</div>"},
    {"en", "product_patents", "Protected by patents and patents pending."},
    {"en", "product_trademarks", "WYL® and Tandoro® are trademarks of Tandoro Ltd."},
    {"pt", "product_about_fmt", "Sobre %S"},
    {"pt", "product_ack_intro", "Para ver os reconhecimentos de terceiros, consulte:"},
    {"pt", "product_copyright", "Copyright © 2002-2026 Tandoro Ltd. Todos os direitos reservados."},
    {"pt", "product_further_info", "Para obter mais informações, visite www.tandoro.example."},
    {"pt", "product_info_marked_up_fmt", "<div><a href=\"https://www.tandoro.example/\">Para obter mais informações, visite www.tandoro.example.</a></div><div>Clique <a href=\"%S\">aqui</a> para ver os reconhecimentos de terceiros.</div>"},
    {"pt", "product_patents", "Protegido por patentes e patentes pendentes."},
    {"pt", "product_trademarks", "WYL® e Tandoro® são marcas comerciais da Tandoro Ltd."},
};

constinit loc::Catalogue catalogue(kRows);
const loc::CatalogueUser registerBeforeMain(catalogue);

}  // namespace

void registerTranslations() { catalogue.use(); }

}  // namespace product
