// Who serves the conversation: the AI attendant, assignment, labels, the
// service desk and the actions on the website chats served directly.
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "mensagens/atendente/atendimento_conversa_local.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"

namespace zerezi {

namespace controle_atendimento_detalhe {

using Json = nlohmann::json;

std::string textoDe(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
  return v.dump();
}

bool papelQueResponde(const Json& objeto) {
  if (!objeto.contains("papel")) return false;
  const auto papel = textoDe(objeto["papel"]);
  return papel == "dono" || papel == "administrar" || papel == "responder";
}

// The first of the keys that the object has (and is not null), else null.
Json primeiro(const Json& objeto, std::initializer_list<const char*> chaves) {
  for (const char* c : chaves) {
    auto it = objeto.find(c);
    if (it != objeto.end() && !it->is_null()) return *it;
  }
  return nullptr;
}

} // namespace controle_atendimento_detalhe

namespace cad = controle_atendimento_detalhe;

// "site:w" and 16 lower-case hexadecimal digits.
bool ControleConversaLocal::_siteDireto() const {
  const std::string_view id = alvo_.caixaId;
  if (id.size() != 22 || !id.starts_with("site:w")) return false;
  for (char c : id.substr(6))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

void ControleConversaLocal::_conferirSite() const {
  _conferir();
  if (!_siteDireto()) recusarConversa();
}

std::string ControleConversaLocal::_rotaSite() const {
  _conferirSite();
  return "/site/" + componenteDaUriMensagens(alvo_.caixaId.substr(5)) + "/conversa/" +
         componenteDaUriMensagens(alvo_.conversaId);
}

base::Tarefa<void> ControleConversaLocal::_atendenteNaSessao(std::function<base::Tarefa<void>()> acao) {
  _conferirEnvio();
  if (caixaSiteChatwoot(_contaQueResponde())) recusarConversa();
  auto tarefa = MensagensApi::executarNaSessao(*sessao_, acao);
  co_await std::move(tarefa);
  _conferirEnvio();
}

base::Tarefa<void> ControleConversaLocal::_acaoSite(std::string acao, ValorJson extra) {
  const auto rota = _rotaSite();
  nlohmann::ordered_json corpo = {{"acao", acao}};
  if (extra.json().is_object())
    for (const auto& [k, v] : extra.json().items()) corpo[k] = v;
  auto pedido = _pedir("POST", rota, ValorJson(std::move(corpo)), true, MensagensApi::prazoPadrao);
  auto resposta = co_await std::move(pedido);
  auto aplicar = _aplicarEstadoSite(std::move(resposta));
  co_await std::move(aplicar);
}

base::Tarefa<void> ControleConversaLocal::_aplicarEstadoSite(ValorJson resposta) {
  const auto& r = resposta.json();
  if (!r.is_object() || !r.contains("conversa") || !r["conversa"].is_object()) co_return;
  cad::Json conversa(r["conversa"]);
  if (cad::textoDe(cad::primeiro(conversa, {"conta"})) != alvo_.caixaId ||
      cad::textoDe(cad::primeiro(conversa, {"conversa"})) != alvo_.conversaId)
    recusarConversa();
  auto acao = [&]() { return estado_->aplicar(conversa); };
  auto tarefa = MensagensApi::executarNaSessao(*sessao_, acao);
  co_await std::move(tarefa);
  _conferir();
  estado_->avisarMudanca();
}

base::Tarefa<void> ControleConversaLocal::assumir() {
  if (_siteDireto()) {
    auto t = _acaoSite("assumir", ValorJson());
    co_await std::move(t);
    co_return;
  }
  auto t = _atendenteNaSessao([this] { return atendente_->assumir(alvo_.caixaId, alvo_.conversaId); });
  co_await std::move(t);
}

base::Tarefa<void> ControleConversaLocal::devolver() {
  if (_siteDireto()) {
    auto t = _acaoSite("devolver_ia", ValorJson());
    co_await std::move(t);
    co_return;
  }
  auto t = _atendenteNaSessao([this] { return atendente_->devolver(alvo_.caixaId, alvo_.conversaId); });
  co_await std::move(t);
}

base::Tarefa<std::optional<std::string>> ControleConversaLocal::definirModo(ModoIaConversa modo) {
  _conferirEnvio();
  const auto conta = _contaQueResponde();
  if (caixaSiteChatwoot(conta)) recusarConversa();
  if (modo == ModoIaConversa::automatico && !conta.possoAdministrar()) recusarConversa();
  const std::string nome(nomeDe(modo));
  auto acao = [this, nome]() { return atendente_->definirModo(alvo_.caixaId, alvo_.conversaId, nome); };
  auto tarefa = MensagensApi::executarNaSessao(*sessao_, acao);
  auto aviso = co_await std::move(tarefa);
  _conferirEnvio();
  co_return aviso;
}

base::Tarefa<void> ControleConversaLocal::etiquetar(std::vector<std::string> etiquetas) {
  std::vector<std::string> limpas;
  for (const auto& e : etiquetas)
    if (auto a = base::aparar(e); !a.empty()) limpas.push_back(std::move(a));
  if (_siteDireto()) {
    nlohmann::ordered_json extra = {{"etiquetas", limpas}};
    auto t = _acaoSite("etiquetas", ValorJson(std::move(extra)));
    co_await std::move(t);
    co_return;
  }
  auto t = _atendenteNaSessao([this, limpas] { return atendente_->etiquetar(alvo_.caixaId, alvo_.conversaId, limpas); });
  co_await std::move(t);
}

EstadoOperacionalConversa ControleConversaLocal::operacional() const {
  if (!atual()) return {};
  EstadoOperacionalConversa r;
  r.quemResponde = estado_->quemResponde(alvo_.caixaId, alvo_.conversaId);
  r.atribuida = estado_->atribuidaA(alvo_.caixaId, alvo_.conversaId);
  r.precisa = atendente_->precisa(alvo_.caixaId, alvo_.conversaId);
  r.etiquetas = atendente_->etiquetas(alvo_.caixaId, alvo_.conversaId);
  r.modoEscolhido = atendente_->modoDaConversa(alvo_.caixaId, alvo_.conversaId);
  r.modoEfetivo = atendente_->modoEfetivo(alvo_.caixaId, alvo_.conversaId);
  return r;
}

PortaAtendimentoConversa& ControleConversaLocal::atendimento() {
  _conferir();
  if (!atendimento_)
    atendimento_ = std::make_unique<AtendimentoConversaLocal>(
        alvo_.caixaId, alvo_.conversaId, *sessao_, *this, [this] { return atual(); },
        [this] {
          auto c = conta();
          return c && c->possoResponder();
        },
        fonteDaConta_);
  return *atendimento_;
}

base::Tarefa<std::vector<PessoaDaConversa>> ControleConversaLocal::pessoasAtribuicao() {
  _conferirEnvio();
  if (caixaSiteChatwoot(_contaQueResponde())) recusarConversa();
  auto pedido = _pedir("GET", "/conta/" + componenteDaUriMensagens(alvo_.caixaId) + "/pessoas", ValorJson(nullptr),
                       false, MensagensApi::prazoPadrao);
  auto resposta = co_await std::move(pedido);
  _renovar(pessoas_);
  // The token no entry shows unassigns the conversation.
  pessoas_.entradas.emplace_back("", "");
  std::vector<PessoaDaConversa> r;
  const cad::Json j(resposta.json());
  if (j.is_object() && j.contains("pessoas") && j["pessoas"].is_array()) {
    for (const auto& p : j["pessoas"]) {
      if (pessoas_.entradas.size() >= maximoDeOfertas) break;
      if (!p.is_object()) continue;
      const auto id = cad::textoDe(cad::primeiro(p, {"user_id", "id"}));
      if (id.empty() || !cad::papelQueResponde(p)) continue;
      auto token = EnvioSiteChatwoot::novaOperacao();
      pessoas_.entradas.emplace_back(token, id);
      auto nome = cad::primeiro(p, {"nome", "name"});
      r.push_back({std::move(token), nome.is_null() ? id : cad::textoDe(nome), id == alvo_.contaZerezi});
    }
  }
  co_return r;
}

base::Tarefa<void> ControleConversaLocal::atribuir(std::string capacidade) {
  const auto pessoa = _escolha(pessoas_, capacidade);
  _gastar(pessoas_, capacidade);
  nlohmann::ordered_json corpo = {{"user_id", pessoa}};
  auto pedido = _pedir("POST",
                       "/conta/" + componenteDaUriMensagens(alvo_.caixaId) + "/conversa/" +
                           componenteDaUriMensagens(alvo_.conversaId) + "/atribuir",
                       ValorJson(std::move(corpo)), true, MensagensApi::prazoPadrao);
  auto resposta = co_await std::move(pedido);
  const auto& r = resposta.json();
  // A null "para" is the unassignment: shown at once too, not when the queue brings it.
  if (r.is_object() && r.contains("para") && (r["para"].is_object() || r["para"].is_null())) {
    nlohmann::json evento = {
        {"t", "atribuicao"}, {"conta", alvo_.caixaId}, {"conversa", alvo_.conversaId}, {"para", nlohmann::json(r["para"])}};
    auto acao = [&]() { return estado_->aplicar(evento); };
    auto tarefa = MensagensApi::executarNaSessao(*sessao_, acao);
    co_await std::move(tarefa);
    // An applied assignment writes nothing to the store, so nobody hears of it otherwise.
    estado_->avisarMudanca();
  }
}

base::Tarefa<void> ControleConversaLocal::lerEstadoSite() {
  if (!_siteDireto()) co_return;
  auto pedido = _pedir("GET", _rotaSite(), ValorJson(nullptr), false, MensagensApi::prazoPadrao);
  auto resposta = co_await std::move(pedido);
  auto aplicar = _aplicarEstadoSite(std::move(resposta));
  co_await std::move(aplicar);
}

base::Tarefa<std::vector<TransferenciaDaConversa>> ControleConversaLocal::transferenciasSite() {
  _conferirEnvio();
  _conferirSite();
  auto pedido = _pedir("GET", "/site/" + componenteDaUriMensagens(alvo_.caixaId.substr(5)) + "/transferencias",
                       ValorJson(nullptr), false, MensagensApi::prazoPadrao);
  auto resposta = co_await std::move(pedido);
  _renovar(transferencias_);
  std::vector<TransferenciaDaConversa> r;
  const cad::Json j(resposta.json());
  const std::pair<TipoTransferenciaConversa, const char*> kTipos[] = {
      {TipoTransferenciaConversa::departamento, "departamentos"},
      {TipoTransferenciaConversa::pessoa, "pessoas"},
      {TipoTransferenciaConversa::agente, "agentes"},
  };
  for (const auto& [tipo, chave] : kTipos) {
    if (!j.is_object() || !j.contains(chave) || !j[chave].is_array()) continue;
    for (const auto& e : j[chave]) {
      if (transferencias_.entradas.size() >= maximoDeOfertas) break;
      if (!e.is_object()) continue;
      if (tipo == TipoTransferenciaConversa::pessoa && !cad::papelQueResponde(e)) continue;
      const auto id = cad::primeiro(e, {"id", "user_id"});
      if (!id.is_string() && !id.is_number_integer()) continue;
      auto token = EnvioSiteChatwoot::novaOperacao();
      transferencias_.entradas.emplace_back(token, std::pair{ValorJson(nlohmann::ordered_json(id)), tipo});
      r.push_back({std::move(token), cad::textoDe(cad::primeiro(e, {"nome", "name"})), tipo});
    }
  }
  co_return r;
}

base::Tarefa<void> ControleConversaLocal::transferirSite(std::string capacidade) {
  const auto [id, tipo] = _escolha(transferencias_, capacidade);
  _gastar(transferencias_, capacidade);
  nlohmann::ordered_json extra = {{std::string(nomeDe(tipo)), id.json()}};
  auto t = _acaoSite("transferir", ValorJson(std::move(extra)));
  co_await std::move(t);
}

base::Tarefa<void> ControleConversaLocal::concluirSite(MotivoConclusaoConversa motivo) {
  const std::string m = motivo == MotivoConclusaoConversa::semResposta ? "sem_resposta" : std::string(nomeDe(motivo));
  nlohmann::ordered_json extra = {{"motivo", m}};
  auto t = _acaoSite("concluir", ValorJson(std::move(extra)));
  co_await std::move(t);
}

base::Tarefa<void> ControleConversaLocal::reabrirSite() {
  auto t = _acaoSite("reabrir", ValorJson());
  co_await std::move(t);
}

base::Tarefa<void> ControleConversaLocal::spamSite() {
  nlohmann::ordered_json extra = {{"motivo", "spam"}};
  auto t = _acaoSite("spam", ValorJson(std::move(extra)));
  co_await std::move(t);
}

base::Tarefa<void> ControleConversaLocal::configurarNotificacoesSite() {
  _conferirSite();
  if (notificacoes_) {
    auto t = MensagensApi::executarNaSessao(*sessao_, notificacoes_);
    co_await std::move(t);
  }
  _conferir();
}

} // namespace zerezi
