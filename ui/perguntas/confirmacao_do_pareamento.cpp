// The question asked before this computer becomes the executor of a
// conversation driven from another device.
#include "textos/idioma.hpp"
#include "ui/perguntas/dialogo_de_pergunta.hpp"
#include "ui/perguntas/perguntas_dos_servicos.hpp"

namespace zerezi {

base::Tarefa<bool> perguntarPareamentoNoDialogo(GtkWindow* pai, std::string nomeDaConversa) {
  std::string corpo = preencher(t("Um link pede que este computador execute o trabalho da conversa “{conversa}”, comandada de outro aparelho. Autorize só se foi você quem pediu."),
                                {{"conversa", nomeDaConversa}});
  return perguntarNoDialogo(pai, {"dialogo_pareamento_executor", t("Autorizar este computador?"), std::move(corpo),
                                  "pareamento_cancelar", t("Cancelar"), "pareamento_autorizar", t("Autorizar")});
}

} // namespace zerezi
