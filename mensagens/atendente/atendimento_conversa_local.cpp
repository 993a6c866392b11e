#include "mensagens/atendente/atendimento_conversa_local.hpp"

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/controle/erros_conversa_mensagens.hpp"

namespace zerezi {

namespace atendimento_local_detalhe {

using Json = nlohmann::ordered_json;

std::string comoTexto(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

// Offered ids compare without conversion: an id that is not a text is never offered.
bool ofereceId(const Json& lista, const std::string& id) {
  if (!lista.is_array()) return false;
  for (const auto& e : lista) {
    if (!e.is_object()) continue;
    auto it = e.find("id");
    if (it != e.end() && it->is_string() && it->get<std::string>() == id) return true;
  }
  return false;
}

const Json& daConfig(const RetratoAtendimento& r, const char* chave) {
  static const Json vazia = Json::array();
  const auto& c = r.config.json();
  if (!c.is_object()) return vazia;
  auto it = c.find(chave);
  return it != c.end() && it->is_array() ? *it : vazia;
}

} // namespace atendimento_local_detalhe

namespace ald = atendimento_local_detalhe;

AtendimentoConversaLocal::AtendimentoConversaLocal(std::string conta, std::string conversa, SessaoDeMensagens sessao,
                                                   base::Ouvivel& controle, Conferencia controleAtual,
                                                   Conferencia permiteEscrita, base::Ouvivel* fonteDaConta)
    : conta_(std::move(conta)), conversa_(std::move(conversa)), sessao_(std::move(sessao)), controle_(&controle),
      controleAtual_(std::move(controleAtual)), permiteEscrita_(std::move(permiteEscrita)),
      cliente_(std::make_unique<AtendimentoCliente>(conta_, fonteDaConta)) {
  auto avisar = [this] {
    if (!descartado_) notifyListeners();
  };
  ouvinteControle_ = controle_->adicionarOuvinte(avisar);
  ouvinteCliente_ = cliente_->adicionarOuvinte(avisar);
}

AtendimentoConversaLocal::~AtendimentoConversaLocal() { dispose(); }

void AtendimentoConversaLocal::dispose() {
  if (descartado_) return;
  descartado_ = true;
  pessoas_.clear();
  if (ouvinteControle_) controle_->removerOuvinte(std::exchange(ouvinteControle_, 0));
  if (ouvinteCliente_) cliente_->removerOuvinte(std::exchange(ouvinteCliente_, 0));
  cliente_->dispose();
}

bool AtendimentoConversaLocal::atual() const {
  return !descartado_ && sessao_.atual() && controleAtual_ && controleAtual_() && cliente_->atual();
}

std::optional<RetratoAtendimento> AtendimentoConversaLocal::retrato() const {
  if (!atual()) return std::nullopt;
  const RetratoAtendimento* r = cliente_->retrato();
  if (!r) return std::nullopt;
  return r->daConversa(conversa_);
}

std::vector<PessoaAtendimentoConversa> AtendimentoConversaLocal::pessoas() const {
  if (!atual()) return {};
  return pessoas_;
}

void AtendimentoConversaLocal::_guarda(bool escrita) const {
  sessao_.conferir();
  if (!atual()) throw ErroDeEstadoConversa("atendimento_encerrado");
  if (escrita && (!permiteEscrita_ || !permiteEscrita_())) throw ErroDeEstadoConversa("atendimento_encerrado");
}

base::Tarefa<void> AtendimentoConversaLocal::_naSessao(std::function<base::Tarefa<void>()> acao) {
  auto t = MensagensApi::executarNaSessao(sessao_, std::move(acao));
  co_await std::move(t);
  _guarda(false);
}

base::Tarefa<void> AtendimentoConversaLocal::abrir() {
  _guarda(true);
  auto t = _naSessao([this] { return cliente_->abrirConversa(conversa_); });
  co_await std::move(t);
  auto carga = carregar();
  co_await std::move(carga);
}

base::Tarefa<void> AtendimentoConversaLocal::carregar() {
  _guarda(false);
  auto retrato = _naSessao([this] { return cliente_->carregar(); });
  co_await std::move(retrato);
  nlohmann::json resposta;
  const std::string caminho = "/conta/" + componenteDaUriMensagens(conta_) + "/pessoas";
  auto pedido = MensagensApi::executarNaSessao(sessao_, [&caminho] { return MensagensApi::pedir("GET", caminho); });
  resposta = co_await std::move(pedido);
  _guarda(false);
  std::vector<PessoaAtendimentoConversa> pessoas;
  if (resposta.is_object() && resposta.contains("pessoas") && resposta["pessoas"].is_array()) {
    for (const auto& e : resposta["pessoas"]) {
      if (!e.is_object()) continue;
      auto id = e.contains("id") ? ald::comoTexto(e["id"]) : std::string();
      if (id.empty()) continue;
      std::string nome = e.contains("nome") ? ald::comoTexto(e["nome"])
                         : e.contains("name") ? ald::comoTexto(e["name"])
                                              : id;
      pessoas.push_back({std::move(id), std::move(nome)});
    }
  }
  pessoas_ = std::move(pessoas);
  notifyListeners();
}

base::Tarefa<void> AtendimentoConversaLocal::prioridade(PrioridadeAtendimentoConversa valor) {
  _guarda(true);
  nlohmann::json corpo = {{"prioridade", std::string(nomeDe(valor))}};
  auto t = _naSessao([this, corpo] { return cliente_->alterar(conversa_, corpo); });
  co_await std::move(t);
}

base::Tarefa<void> AtendimentoConversaLocal::estado(EstadoAtendimentoConversa valor, std::int64_t adiarAte) {
  if (adiarAte < 0 || (valor != EstadoAtendimentoConversa::adiada && adiarAte != 0))
    throw ErroDeArgumentoConversa("agendamento_invalido");
  _guarda(true);
  nlohmann::json corpo = {{"estado", std::string(nomeDe(valor))}};
  if (valor == EstadoAtendimentoConversa::adiada) corpo["adiar_ate"] = adiarAte;
  auto t = _naSessao([this, corpo] { return cliente_->alterar(conversa_, corpo); });
  co_await std::move(t);
}

base::Tarefa<void> AtendimentoConversaLocal::etiquetas(std::vector<std::string> ids) {
  _guarda(true);
  const auto r = retrato();
  for (const auto& id : ids) {
    bool oferecida = false;
    if (r)
      for (const auto& e : r->etiquetas.json())
        if (e.is_object() && e.contains("id") && ald::comoTexto(nlohmann::json(e["id"])) == id) oferecida = true;
    if (!oferecida) throw ErroDeArgumentoConversa("etiqueta_nao_oferecida");
  }
  nlohmann::json corpo = {{"etiquetas", ids}};
  auto t = _naSessao([this, corpo] { return cliente_->alterar(conversa_, corpo); });
  co_await std::move(t);
}

base::Tarefa<void> AtendimentoConversaLocal::equipe(std::string id) {
  _guarda(true);
  const auto r = retrato();
  if (!r || !ald::ofereceId(ald::daConfig(*r, "equipes"), id)) throw ErroDeArgumentoConversa("equipe_nao_oferecida");
  auto t = _naSessao([this, id] { return cliente_->distribuir(conversa_, id); });
  co_await std::move(t);
}

base::Tarefa<void> AtendimentoConversaLocal::pedirAvaliacao() {
  _guarda(true);
  const auto r = retrato();
  const auto canal = conta_.substr(0, conta_.find(':'));
  bool oferecida = false;
  if (r)
    for (const auto& c : ald::daConfig(*r, "csat_canais"))
      if (c.is_string() && c.get<std::string>() == canal) oferecida = true;
  if (!oferecida) throw ErroDeArgumentoConversa("avaliacao_indisponivel");
  auto t = _naSessao([this] { return cliente_->pedirAvaliacao(conversa_); });
  co_await std::move(t);
}

base::Tarefa<void> AtendimentoConversaLocal::enviarResposta(std::string id, std::string chave) {
  _guarda(true);
  const auto r = retrato();
  if (!chaveDeTentativaValida(chave) || !r || !ald::ofereceId(r->respostas.json(), id))
    throw ErroDeArgumentoConversa("recurso_nao_oferecido");
  auto t = _naSessao([this, id, chave] { return cliente_->enviarResposta(conversa_, id, chave); });
  co_await std::move(t);
}

base::Tarefa<void> AtendimentoConversaLocal::aplicarMacro(std::string id, std::string chave) {
  _guarda(true);
  const auto r = retrato();
  if (!chaveDeTentativaValida(chave) || !r || !ald::ofereceId(r->macros.json(), id))
    throw ErroDeArgumentoConversa("recurso_nao_oferecido");
  auto t = _naSessao([this, id, chave] { return cliente_->aplicarMacro(conversa_, id, chave); });
  co_await std::move(t);
}

base::Tarefa<void> AtendimentoConversaLocal::registrarConsentimento(bool ativo, std::string evidencia,
                                                                    std::string fonte) {
  _guarda(true);
  const auto r = retrato();
  const bool valido = conta_.starts_with("whatsapp:") && r && r->podeAdministrar &&
                      base::comprimentoUtf16(fonte) <= 120 && base::comprimentoUtf16(evidencia) <= 500 &&
                      (!ativo || (!base::aparar(fonte).empty() && !base::aparar(evidencia).empty()));
  if (!valido) throw ErroDeArgumentoConversa("consentimento_invalido");
  auto t = _naSessao([this, ativo, fonte, evidencia] {
    return cliente_->registrarConsentimento(conversa_, ativo, fonte, evidencia);
  });
  co_await std::move(t);
}

} // namespace zerezi
