#include "mensagens/atendente/atendimento_conversa_local.hpp"

#include <regex>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "mensagens/controle/erros_conversa_mensagens.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace atendimento_local_detalhe {

using Json = nlohmann::ordered_json;

std::string comoTexto(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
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

std::size_t caracteres(std::string_view texto) {
  std::size_t n = 0;
  for (unsigned char c : texto)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

} // namespace atendimento_local_detalhe

namespace ald = atendimento_local_detalhe;

AtendimentoConversaLocal::AtendimentoConversaLocal(Conferencia atual, std::string caixaId, std::string conversaId,
                                                   base::Ouvivel& fonte, Conferencia podeResponder,
                                                   ConferirSessao conferirSessao, AtendenteEstado::Pedido pedido)
    : atual_(std::move(atual)), caixaId_(std::move(caixaId)), conversaId_(std::move(conversaId)), fonte_(&fonte),
      podeResponder_(std::move(podeResponder)), conferirSessao_(std::move(conferirSessao)),
      pedido_(std::move(pedido)) {
  ouvinte_ = fonte_->adicionarOuvinte([this] {
    if (!descartado_) notifyListeners();
  });
}

AtendimentoConversaLocal::~AtendimentoConversaLocal() { dispose(); }

void AtendimentoConversaLocal::dispose() {
  if (descartado_) return;
  descartado_ = true;
  pessoas_.clear();
  retrato_.reset();
  if (fonte_ && ouvinte_) fonte_->removerOuvinte(std::exchange(ouvinte_, 0));
}

bool AtendimentoConversaLocal::atual() const { return !descartado_ && atual_ && atual_(); }

std::optional<RetratoAtendimento> AtendimentoConversaLocal::retrato() const {
  if (!atual() || !retrato_) return std::nullopt;
  return retrato_->daConversa(conversaId_);
}

std::vector<PessoaAtendimentoConversa> AtendimentoConversaLocal::pessoas() const {
  if (!atual()) return {};
  return pessoas_;
}

void AtendimentoConversaLocal::_leitura() const {
  if (conferirSessao_) conferirSessao_();
  if (!atual()) throw ErroDeEstadoConversa("atendimento_encerrado");
}

void AtendimentoConversaLocal::_escrita() const {
  _leitura();
  if (!podeResponder_ || !podeResponder_()) throw ErroDeEstadoConversa("atendimento_encerrado");
}

std::string AtendimentoConversaLocal::_rotaDaConversa() const {
  return "/atendimento/conta" + caminhoCodificado({caixaId_}) + "/conversa" + caminhoCodificado({conversaId_});
}

base::Tarefa<ValorJson> AtendimentoConversaLocal::_pedir(std::string metodo, std::string caminho, ValorJson corpo) {
  if (!pedido_) throw ErroDeEstadoConversa("atendimento_descartado");
  auto pedido = pedido_(std::move(metodo), std::move(caminho), std::move(corpo));
  auto resposta = co_await std::move(pedido);
  if (descartado_) throw ErroDeEstadoConversa("atendimento_descartado");
  co_return resposta;
}

base::Tarefa<void> AtendimentoConversaLocal::_carregarRetrato() {
  auto pedido = _pedir("GET", "/atendimento/conta" + caminhoCodificado({caixaId_}), ValorJson(nullptr));
  auto resposta = co_await std::move(pedido);
  retrato_ = RetratoAtendimento::deMapa(resposta);
  notifyListeners();
}

base::Tarefa<void> AtendimentoConversaLocal::_alterar(ValorJson corpo) {
  _escrita();
  auto pedido = _pedir("PATCH", _rotaDaConversa(), std::move(corpo));
  co_await std::move(pedido);
  _leitura();
  auto recarga = _carregarRetrato();
  co_await std::move(recarga);
  _leitura();
}

base::Tarefa<void> AtendimentoConversaLocal::abrir() {
  _escrita();
  auto pedido = _pedir("POST", _rotaDaConversa() + "/abrir", ValorJson(nullptr));
  co_await std::move(pedido);
  _leitura();
  auto carga = carregar();
  co_await std::move(carga);
}

base::Tarefa<void> AtendimentoConversaLocal::carregar() {
  _leitura();
  auto retrato = _carregarRetrato();
  co_await std::move(retrato);
  _leitura();
  auto pedido = _pedir("GET", "/conta" + caminhoCodificado({caixaId_}) + "/pessoas", ValorJson(nullptr));
  auto resposta = co_await std::move(pedido);
  _leitura();
  std::vector<PessoaAtendimentoConversa> pessoas;
  const auto& r = resposta.json();
  auto lista = r.is_object() ? r.find("pessoas") : r.end();
  if (r.is_object() && lista != r.end() && lista->is_array()) {
    for (const auto& e : *lista) {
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
  ald::Json corpo = {{"prioridade", std::string(nomeDe(valor))}};
  auto t = _alterar(ValorJson(std::move(corpo)));
  co_await std::move(t);
}

base::Tarefa<void> AtendimentoConversaLocal::estado(EstadoAtendimentoConversa valor, std::int64_t adiarAte) {
  if (adiarAte < 0 || (valor != EstadoAtendimentoConversa::adiada && adiarAte != 0))
    throw ErroDeArgumentoConversa("agendamento_invalido");
  ald::Json corpo = {{"estado", std::string(nomeDe(valor))}};
  if (valor == EstadoAtendimentoConversa::adiada) corpo["adiar_ate"] = adiarAte;
  auto t = _alterar(ValorJson(std::move(corpo)));
  co_await std::move(t);
}

base::Tarefa<void> AtendimentoConversaLocal::etiquetas(std::vector<std::string> ids) {
  _escrita();
  auto r = retrato();
  for (const auto& id : ids) {
    bool oferecida = false;
    if (r)
      for (const auto& e : r->etiquetas.json())
        if (e.is_object() && e.contains("id") && ald::comoTexto(e["id"]) == id) oferecida = true;
    if (!oferecida) throw ErroDeArgumentoConversa("etiqueta_nao_oferecida");
  }
  ald::Json corpo = {{"etiquetas", ids}};
  auto t = _alterar(ValorJson(std::move(corpo)));
  co_await std::move(t);
}

base::Tarefa<void> AtendimentoConversaLocal::equipe(std::string id) {
  _escrita();
  auto r = retrato();
  if (!r || !ald::ofereceId(r->config.json().value("equipes", ald::Json::array()), id))
    throw ErroDeArgumentoConversa("equipe_nao_oferecida");
  ald::Json corpo = {{"equipe", id}};
  auto pedido = _pedir("POST", _rotaDaConversa() + "/distribuir", ValorJson(std::move(corpo)));
  co_await std::move(pedido);
  _leitura();
}

base::Tarefa<void> AtendimentoConversaLocal::pedirAvaliacao() {
  _escrita();
  auto r = retrato();
  const auto canal = caixaId_.substr(0, caixaId_.find(':'));
  bool oferecida = false;
  if (r) {
    auto canais = r->config.json().value("csat_canais", ald::Json::array());
    for (const auto& c : canais)
      if (c.is_string() && c.get<std::string>() == canal) oferecida = true;
  }
  if (!oferecida) throw ErroDeArgumentoConversa("avaliacao_indisponivel");
  auto pedido = _pedir("POST", _rotaDaConversa() + "/csat", ValorJson(nullptr));
  co_await std::move(pedido);
  _leitura();
}

base::Tarefa<void> AtendimentoConversaLocal::enviarResposta(std::string id, std::string chave) {
  _escrita();
  static const std::regex kChave("^[a-f0-9]{24}$");
  auto r = retrato();
  if (!std::regex_match(chave, kChave) || !r || !ald::ofereceId(r->respostas.json(), id))
    throw ErroDeArgumentoConversa("recurso_nao_oferecido");
  ald::Json corpo = {{"id", id}, {"chave", chave}};
  auto pedido = _pedir("POST", _rotaDaConversa() + "/resposta", ValorJson(std::move(corpo)));
  co_await std::move(pedido);
  _leitura();
}

base::Tarefa<void> AtendimentoConversaLocal::aplicarMacro(std::string id, std::string chave) {
  _escrita();
  static const std::regex kChave("^[a-f0-9]{24}$");
  auto r = retrato();
  if (!std::regex_match(chave, kChave) || !r || !ald::ofereceId(r->macros.json(), id))
    throw ErroDeArgumentoConversa("recurso_nao_oferecido");
  ald::Json corpo = {{"id", id}, {"chave", chave}};
  auto pedido = _pedir("POST", _rotaDaConversa() + "/macro", ValorJson(std::move(corpo)));
  co_await std::move(pedido);
  _leitura();
}

base::Tarefa<void> AtendimentoConversaLocal::registrarConsentimento(bool ativo, std::string evidencia,
                                                                    std::string fonte) {
  _escrita();
  auto r = retrato();
  const bool valido = caixaId_.starts_with("whatsapp:") && r && r->podeAdministrar &&
                      ald::caracteres(fonte) <= 120 && ald::caracteres(evidencia) <= 500 &&
                      (!ativo || (!base::aparar(fonte).empty() && !base::aparar(evidencia).empty()));
  if (!valido) throw ErroDeArgumentoConversa("consentimento_invalido");
  ald::Json corpo = {{"contato", conversaId_},
                     {"finalidade", "campanha_whatsapp"},
                     {"fonte", fonte},
                     {"evidencia", evidencia},
                     {"consentido", ativo}};
  auto pedido =
      _pedir("POST", "/atendimento/conta" + caminhoCodificado({caixaId_}) + "/consentimentos", ValorJson(std::move(corpo)));
  co_await std::move(pedido);
  _leitura();
}

} // namespace zerezi
