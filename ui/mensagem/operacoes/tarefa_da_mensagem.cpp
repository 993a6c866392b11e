#include "ui/mensagem/operacoes/tarefa_da_mensagem.hpp"

#include "app/chat/mensagem/menu_da_mensagem.hpp"
#include "base/texto.hpp"
#include "data/registros/message.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"

namespace zerezi {

base::Tarefa<std::optional<std::string>> prepararTarefaDaMensagem(GtkWidget* contexto, const Message& mensagem) {
  acoes::PedidoDeTexto pedido{.nome = "dialogo-criar-tarefa",
                              .titulo = t("Criar tarefa"),
                              .valor = base::aparar(textoPublicoDoModelo(mensagem.text())),
                              .rotulo = t("Revise a tarefa. Ela será preparada no compositor para você enviar."),
                              .confirmar = t("Preparar no compositor"),
                              .linhasMinimas = 3,
                              .linhasMaximas = 10,
                              .exigeTexto = true};
  auto dialogo = acoes::pedirTexto(contexto, std::move(pedido));
  const auto digitado = co_await std::move(dialogo);
  if (!digitado) co_return std::nullopt;
  co_return textoDaTarefa(*digitado);
}

} // namespace zerezi
