// The question asked before a paired device changes a parallel task's git
// work here: the person at this computer has the last word.
#include "textos/idioma.hpp"
#include "ui/perguntas/dialogo_de_pergunta.hpp"
#include "ui/perguntas/perguntas_dos_servicos.hpp"

namespace zerezi {

base::Tarefa<bool> perguntarPedidoParaleloNoDialogo(GtkWindow* pai, std::string texto) {
  return perguntarNoDialogo(pai, {"dialogo_pedido_paralelo", t("Git e revisão"), std::move(texto),
                                  "pedido_paralelo_recusar", t("Recusar"), "pedido_paralelo_permitir", t("Liberar")});
}

} // namespace zerezi
