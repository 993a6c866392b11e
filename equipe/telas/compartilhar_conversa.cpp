#include "equipe/telas/compartilhar_conversa.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "base/texto.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/com_quem.hpp"
#include "equipe/telas/equipe_page_privado.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/pessoas_da_conversa.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/moldura/acoes_da_lateral/acoes_da_lateral.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace compartilhar_conversa_detalhe {

using nlohmann::json;
using equipe_page_privado::textoDe;

// The account a flow started under: it stops, silently, once another took over.
struct ContaDoFluxo {
  std::string conta = EquipeEstado::instance().contaAtual();
  std::int64_t geracao = ChatCompartilhado::instance().geracaoDaConta();

  bool mesma() const {
    return EquipeEstado::instance().contaAtual() == conta && ChatCompartilhado::instance().geracaoDaConta() == geracao;
  }
};

// The model the room answers with: the conversation's own when it runs on
// the account's provider, else the service's default.
std::string modeloDoCompartilhado(const Conversation& conversa) {
  const auto& g = ChatCompartilhado::instance().ganchos();
  const auto provedor = g.provedorDaConta ? g.provedorDaConta() : std::nullopt;
  const std::string modelo = base::aparar(conversa.model);
  if (provedor && conversa.providerId == provedor->id && !modelo.empty()) return modelo;
  return "Zerezi";
}

json corpoComum(const Conversation& conversa, const std::vector<Message>& mensagens) {
  return {{"titulo", conversa.title},
          {"modelo", modeloDoCompartilhado(conversa)},
          {"modo", conversa.codigo ? "code" : "chat"},
          {"origem", conversa.id()},
          {"mensagens", historicoParaCompartilhar(mensagens)}};
}

void avisarFalha(GtkWidget* contexto, const gtk::WidgetVivo& vivo, std::exception_ptr erro) {
  if (vivo.naTela()) avisarEquipe(contexto, textoDoErroDaEquipe(erro));
}

} // namespace compartilhar_conversa_detalhe

namespace ccd = compartilhar_conversa_detalhe;

nlohmann::json historicoParaCompartilhar(const std::vector<Message>& mensagens) {
  auto r = nlohmann::json::array();
  for (const auto& m : mensagens) {
    if (m.role != "user" && m.role != "assistant") continue;
    const std::string bruto = m.text();
    // Other people get what the chat shows: internal blocks and notes out,
    // then secrets masked as a turn masks them before they leave.
    if (mensagemDeContextoInterno(bruto)) continue;
    const std::string texto = base::aparar(RedatorDeSegredos::redigir(textoPublicoDoModelo(bruto)));
    if (texto.empty()) continue;
    r.push_back({{"papel", m.role}, {"texto", texto}, {"cid", m.id()}});
  }
  return r;
}

bool podeAdicionarPessoas() {
  const auto& g = ChatCompartilhado::instance().ganchos();
  if (EquipeEstado::instance().contaAtual().empty()) return false;
  return g.email && !base::aparar(g.email()).empty();
}

bool podeCompartilharComEquipe() {
  const auto& e = EquipeEstado::instance();
  return e.visivel() && !e.equipes().empty();
}

base::Tarefa<void> compartilharConversa(GtkWidget* contexto, Conversation conversa, bool preferirEquipe) {
  gtk::WidgetVivo vivo(contexto);
  const ccd::ContaDoFluxo conta;

  if (auto ja = CaixaDaEquipe::instance().compartilhadaDe(conversa.id())) {
    auto pessoas = abrirPessoasDaConversa(contexto, ja->json());
    co_await std::move(pessoas);
    if (conta.mesma()) CaixaDaEquipe::instance().reiniciar();
    co_return;
  }

  auto escolha = escolherComQuem(contexto, preferirEquipe);
  const auto destino = co_await std::move(escolha);
  if (!destino || !vivo.naTela() || !conta.mesma()) co_return;

  Db* db = ChatCompartilhado::instance().ganchos().db;
  if (!db) co_return;
  std::string sala;
  try {
    auto leitura = db->listMessages(conversa.id());
    const auto mensagens = co_await std::move(leitura);
    if (!conta.mesma()) co_return;
    ccd::json corpo = ccd::corpoComum(conversa, mensagens);
    if (!destino->equipeId) {
      corpo["pessoas"] = destino->pessoas;
      auto pedido = EquipeApi::pedir("POST", "/compartilhar", std::move(corpo));
      const auto resposta = co_await std::move(pedido);
      if (!conta.mesma()) co_return;
      sala = ccd::textoDe(resposta.value("sala", ccd::json::object()), "id");
      const std::string equipeId = ccd::textoDe(resposta, "equipe_id");
      for (const auto& email : destino->emails) {
        if (!conta.mesma()) co_return;
        try {
          auto convite = EquipeApi::pedir("POST", caminhoCodificado({equipeId, "convites"}), {{"email", email}});
          co_await std::move(convite);
        } catch (const base::TarefaCancelada&) {
          throw;
        } catch (const ContaMudou&) {
          co_return;
        } catch (...) {
          if (conta.mesma()) ccd::avisarFalha(contexto, vivo, std::current_exception());
        }
      }
    } else {
      corpo["tipo"] = "ia";
      corpo["membros"] = destino->membros;
      auto pedido = EquipeApi::pedir("POST", caminhoCodificado({*destino->equipeId, "salas"}), std::move(corpo));
      const auto resposta = co_await std::move(pedido);
      if (!conta.mesma()) co_return;
      sala = ccd::textoDe(resposta, "id");
    }
    if (!conta.mesma()) co_return;
    CaixaDaEquipe::instance().reiniciar();
    if (!vivo.naTela()) co_return;
    if (sala.empty()) {
      avisarEquipe(contexto, t("Não foi possível abrir a conversa compartilhada."));
      co_return;
    }
    avisarEquipe(contexto, destino->equipeId ? t("Conversa compartilhada com") + std::string(" ") +
                                                   destino->equipeNome + "."
                                             : std::string(t("Conversa compartilhada.")));
    ChatCompartilhado::instance().registrarOrigem(conversa.id(), sala);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const ContaMudou&) {
    co_return;
  } catch (...) {
    if (conta.mesma()) ccd::avisarFalha(contexto, vivo, std::current_exception());
    co_return;
  }
  auto abrir = abrirChatCompartilhado(contexto, sala);
  co_await std::move(abrir);
}

base::Tarefa<void> compartilharComEquipe(GtkWidget* contexto, Conversation conversa) {
  auto fluxo = compartilharConversa(contexto, std::move(conversa), true);
  co_await std::move(fluxo);
}

void instalarCompartilharConversa() {
  auto& g = GanchosDasAcoes::instance();
  g.adicionarPessoas = [](GtkWidget* origem, const Conversation& conversa) {
    base::disparar(compartilharConversa(origem, conversa), "compartilhar a conversa");
  };
  g.podeCompartilharComEquipe = [] { return podeCompartilharComEquipe(); };
  g.compartilharComEquipe = [](GtkWidget* origem, const Conversation& conversa) {
    base::disparar(compartilharComEquipe(origem, conversa), "compartilhar com a equipe");
  };
}

} // namespace zerezi
