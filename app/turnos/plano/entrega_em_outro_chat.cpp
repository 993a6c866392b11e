// The AI of one conversation leaves a message for another one, which answers
// it by itself from its prompt queue. The texts go to the model.
#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

std::string entreAspas(const std::string& s) { return "\"" + s + "\""; }

std::string dono(const std::string& conta) { return base::minusculasAscii(base::aparar(conta)); }

} // namespace

base::Tarefa<std::string> PlanoDaConversa::_entregarEmOutroChat(std::string alvo, std::string mensagem,
                                                                std::string atualId) {
  auto& a = app();
  alvo = base::aparar(alvo);
  mensagem = base::aparar(mensagem);
  if (alvo.empty() || mensagem.empty()) co_return "Diga qual conversa e o que mandar.";

  // The message then drives the target's own turn: only conversations of the
  // account that owns the sending one may receive it.
  auto lerAtual = nucleo(a).db.getConversation(atualId);
  const auto atual = co_await std::move(lerAtual);
  const std::string naoAchei = "Nao achei conversa com " + entreAspas(alvo) + ".";
  if (!atual) co_return naoAchei;
  const std::string conta = dono(atual->conta);
  FiltroDeConversas daConta;
  daConta.conta = atual->conta;
  auto listar = nucleo(a).db.listConversations(daConta);
  std::vector<Conversation> todas = co_await std::move(listar);
  std::vector<Conversation> lista;
  for (auto& c : todas) {
    if (dono(c.conta) == conta) lista.push_back(std::move(c));
  }

  std::optional<Conversation> destino;
  for (const auto& c : lista) {
    if (c.id() == alvo) destino = c;
    if (destino) break;
  }
  if (!destino) {
    const std::string procurado = base::minusculas(alvo);
    std::vector<const Conversation*> casam;
    for (const auto& c : lista) {
      if (base::minusculas(c.title).find(procurado) != std::string::npos) casam.push_back(&c);
    }
    if (casam.empty()) co_return naoAchei;
    if (casam.size() > 1) {
      std::string r = "Mais de uma conversa casa com " + entreAspas(alvo) + ": ";
      for (std::size_t i = 0; i < casam.size() && i < 5; ++i) {
        if (i > 0) r += ", ";
        r += entreAspas(casam[i]->title);
      }
      co_return r + ". Diga qual.";
    }
    destino = *casam.front();
  }
  if (destino->id() == atualId) co_return "Essa e a conversa de agora — nao da para mandar para si mesma.";

  for (const auto& c : lista) {
    if (c.id() == atualId) {
      mensagem = "[recado da conversa " + entreAspas(c.title) + "]\n\n" + mensagem;
      break;
    }
  }
  // It arrives as the sending model's, not the person's, and its turn runs
  // within the settings the sending turn had: a model must not reach, through
  // another chat, what its own turn could not do.
  nlohmann::ordered_json recado = {{"origem", atualId}, {"modelo", atual->model},
                                   {"permissoes", Permissoes::instance().fotografia()}};
  std::vector<ContentPart> marca{ContentPart::metadado(recado.dump(), "recado")};
  auto enfileirar = filasDoEstado(a)._enfileirar(*destino, std::move(mensagem), std::move(marca));
  const ResultadoEnvio r = co_await std::move(enfileirar);
  if (r == ResultadoEnvio::filaCheia)
    co_return "A conversa " + entreAspas(destino->title) + " esta com a fila cheia agora.";
  co_return "ok:" + destino->title;
}

std::map<std::string, std::string> PlanoDaConversa::tetoDoRecado(const Message& mensagem) {
  for (const auto& p : mensagem.parts) {
    if (p.type() != "recado") continue;
    std::map<std::string, std::string> teto;
    const auto j = nlohmann::ordered_json::parse(p.text().value_or(""), nullptr, false);
    if (j.is_object() && j.contains("permissoes") && j["permissoes"].is_object()) {
      for (const auto& [id, v] : j["permissoes"].items())
        if (v.is_string()) teto[id] = v.get<std::string>();
    }
    // An unreadable mark still comes from another model: nothing is allowed.
    if (teto.empty()) teto["-"] = "negar";
    return teto;
  }
  return {};
}

void PlanoDaConversa::instalarEntregaEmOutroChat() {
  Ferramentas::instance().entregarEmOutroChat = [this](std::string alvo, std::string mensagem, std::string origem) {
    return _entregarEmOutroChat(std::move(alvo), std::move(mensagem), std::move(origem));
  };
}

} // namespace zerezi
