#pragma once
// What the conversation view does on a message or on the conversation:
// react, forward, pin on this device, labels, verify a site-chat send, hand
// back, and the busy-marked runner of the service actions. Each works only
// through the view's context and drops its result once custody is lost.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "ui/menus/posicao_do_menu.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ContextoConversaMensagens;

namespace conversa_mensagens {

using Contexto = std::shared_ptr<ContextoConversaMensagens>;

struct BotaoDoDialogo {
  std::string texto; // translated
  int resposta = 0;
  std::string nome;
  bool destaque = false;
};

// A modal dialog over the view whose content is `construir`'s while the
// view's session is current and empties itself once it is not. The answer,
// or none when it was dismissed or custody was lost meanwhile.
base::Tarefa<std::optional<int>> dialogoComCustodia(Contexto c, std::string titulo, std::string nome,
                                                    std::function<GtkWidget*()> construir,
                                                    std::vector<BotaoDoDialogo> botoes);

base::Tarefa<void> reagir(Contexto c, MensagemMsg m, GtkWidget* balao, std::optional<largura::Ponto> ponto);
base::Tarefa<void> encaminhar(Contexto c, MensagemMsg m);
base::Tarefa<void> fixar(Contexto c, MensagemMsg m);
base::Tarefa<void> editarEtiquetas(Contexto c);
base::Tarefa<void> verificarEnvio(Contexto c, MensagemMsg m);
// Runs `acao` under the busy mark; a failure becomes a notice.
base::Tarefa<void> executarAcaoSite(Contexto c, std::function<base::Tarefa<void>()> acao);
// The pinned strip's dialog: the whole preview, selectable.
base::Tarefa<void> mostrarFixada(Contexto c, MensagemMsg m);

} // namespace conversa_mensagens
} // namespace zerezi
