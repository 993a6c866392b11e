#include "equipe/equipe_estado.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

EquipeEstado &EquipeEstado::instance() {
  static EquipeEstado e;
  return e;
}

// Placeholders until the state is completed.
ResumoEquipe ResumoEquipe::deJson(const nlohmann::json &) { return {}; }
bool ResumoEquipe::souAdmin() const {
  return papel == "dono" || papel == "admin";
}
bool ResumoEquipe::pode(std::string_view) const { return souAdmin(); }
ConviteEquipe ConviteEquipe::deJson(const nlohmann::json &) { return {}; }
void EquipeEstado::usar(Ganchos ganchos) { ganchos_ = std::move(ganchos); }
base::Tarefa<void> EquipeEstado::carregar() { co_return; }
void EquipeEstado::limpar() {}
base::Tarefa<void> EquipeEstado::escolher(std::string id) {
  equipeAtivaId_ = std::move(id);
  notifyListeners();
  co_return;
}
const ResumoEquipe *EquipeEstado::ativa() const {
  return equipes_.empty() ? nullptr : &equipes_.front();
}
std::int64_t EquipeEstado::naoLidas() const { return 0; }
std::string EquipeEstado::contaAtual() const {
  auto c = ganchos_.contaAtual ? ganchos_.contaAtual() : std::nullopt;
  return c.value_or("");
}
void EquipeEstado::dispose() {}
void EquipeEstado::conferirConta() {}

void EquipeEstado::ligar() {
  if (ligado_)
    return;
  ligado_ = true;
  notifyListeners();
}

void EquipeEstado::definirEquipes(std::vector<ResumoEquipe> equipes) {
  equipes_ = std::move(equipes);
  notifyListeners();
}

ChatCompartilhado &ChatCompartilhado::instance() {
  static ChatCompartilhado c;
  return c;
}

void ChatCompartilhado::ligar() {
  if (ligado_)
    return;
  ligado_ = true;
  notifyListeners();
}

std::optional<std::string>
ChatCompartilhado::salaDe(const std::string &conversaId) const {
  auto it = salas.find(conversaId);
  if (it == salas.end())
    return std::nullopt;
  return it->second;
}

nlohmann::ordered_json ChatCompartilhado::eu() const {
  std::pair<std::string, std::string> pessoa;
  if (ganchos_.pessoa)
    pessoa = ganchos_.pessoa();
  return {{"id", pessoa.first}, {"nome", pessoa.second}};
}

base::Tarefa<void> ChatCompartilhado::levarAFila(Conversation conversa,
                                                 Message mensagem) {
  const std::optional<std::string> sala = salaDe(conversa.id());
  if (!sala || !ganchos_.contexto || !ganchos_.gravar)
    co_return;
  const std::string antes = ganchos_.contexto();
  // After a wait the hooks may be gone with the state, or the account changed.
  auto mesmaConta = [this, &antes] {
    return ganchos_.contexto && ganchos_.gravar && ganchos_.contexto() == antes;
  };
  nlohmann::ordered_json autor = eu();
  std::string falha;
  try {
    if (!ganchos_.cliente)
      throw LlmException(t("Entre na sua conta Zerezi para usar a Equipe."));
    auto criar = ganchos_.cliente();
    const std::optional<ZiVidu> cliente = co_await std::move(criar);
    if (!mesmaConta())
      co_return;
    if (!cliente)
      throw LlmException(t("Entre na sua conta Zerezi para usar a Equipe."));
    nlohmann::json partes = nlohmann::json::array();
    for (const auto &p : mensagem.parts) {
      if (p.type() == "text")
        partes.push_back(nlohmann::json(p.toJson()));
    }
    nlohmann::json corpo{{"mensagem_id", mensagem.id()},
                         {"partes", std::move(partes)},
                         {"autor", autor}};
    auto pedido = cliente->equipe(
        "POST", caminhoCodificado({"salas", *sala, "fila"}), std::move(corpo));
    const nlohmann::json resposta = co_await std::move(pedido);
    if (!mesmaConta())
      co_return;
    // The room's ids beside the author, where the shared chat reads them back.
    for (const char *chave : {"sid", "ordem", "fid"}) {
      if (resposta.is_object() && resposta.contains(chave))
        autor[chave] = resposta[chave];
    }
    mensagem.definirAutor(autor);
  } catch (const base::TarefaCancelada &) {
    throw;
  } catch (const std::exception &) {
    falha = textoDaFalha(std::current_exception());
  }
  if (!falha.empty()) {
    if (!mesmaConta())
      co_return;
    g_debug("[sala] a mensagem %s nao chegou a fila da sala: %s",
            mensagem.id().c_str(), falha.c_str());
    mensagem.status = "failed";
    mensagem.error = falha;
  }
  mensagem.updatedAt = static_cast<std::int64_t>(g_get_real_time() / 1000);
  auto gravar = ganchos_.gravar(std::move(mensagem));
  co_await std::move(gravar);
}

namespace avisos_da_equipe {
namespace {
bool &estado() {
  static bool ligada = false;
  return ligada;
}
} // namespace
void ligarCaixaDaEquipe(Navegador *) { estado() = true; }
bool ligada() { return estado(); }
} // namespace avisos_da_equipe

} // namespace zerezi
