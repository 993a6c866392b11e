#include "ui/conta_extra/paginas_da_conta_extra.hpp"

#include <gtk/gtk.h>

#include "app/conta_extra/regras_da_conta_extra.hpp"
#include "base/tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/conta_extra/conectores_oficiais.hpp"
#include "ui/conta_extra/excluir_conta_dialogo.hpp"
#include "ui/conta_extra/pagina_legal.hpp"
#include "ui/conta_extra/recuperacao_page.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"

namespace zerezi {

void instalarPaginasDaContaExtra() {
  PaginasDosAjustes::registrar("recuperacao", [](AppState& estado, bool embutida) {
    return RecuperacaoPage(estado, embutida);
  });
  PaginasDosAjustes::registrar("conectores", [](AppState& estado, bool embutida) {
    GtkWidget* bloco = ConectoresOficiais(estado);
    return conta_extra::pagina("pagina-conectores", conta_extra::cabecalho(t("Conectores oficiais"), embutida),
                               Miolo(bloco, 620));
  });
  // An id carries no arguments: the page opened by id is the terms of use.
  PaginasDosAjustes::registrar("legal", [](AppState&, bool embutida) {
    return PaginaLegal(t("Termos de Uso"), enderecoDoDocumento("/termos/"), embutida);
  });
  PaginasDosAjustes::registrar("excluir-conta", [](AppState& estado, bool) -> GtkWidget* {
    base::disparar(excluirConta(estado), "excluir a conta");
    return nullptr;
  });
}

} // namespace zerezi
