#include "mensagens/atendente/atendimento_cliente.hpp"

#include <algorithm>
#include <utility>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "rede/llm_exception.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

namespace atendimento_cliente_detalhe {

base::Ouvivel*& fonteInstalada() {
  static base::Ouvivel* fonte = nullptr;
  return fonte;
}

std::string base64(std::string_view bytes) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r = b ? b : "";
  g_free(b);
  return r;
}

} // namespace atendimento_cliente_detalhe

namespace acd = atendimento_cliente_detalhe;

void AtendimentoCliente::usarFonteDaConta(base::Ouvivel* fonte) { acd::fonteInstalada() = fonte; }
base::Ouvivel* AtendimentoCliente::fonteDaConta() { return acd::fonteInstalada(); }

AtendimentoCliente::AtendimentoCliente(std::string conta, base::Ouvivel* fonte)
    : conta_(std::move(conta)), identidade_(contexto_.capturar()), fonte_(fonte ? fonte : fonteDaConta()) {
  if (fonte_) ouvinte_ = fonte_->adicionarOuvinte([this] { _contaMudou(); });
}

AtendimentoCliente::~AtendimentoCliente() {
  if (fonte_ && ouvinte_) fonte_->removerOuvinte(std::exchange(ouvinte_, 0));
  *vivo_ = false;
}

void AtendimentoCliente::dispose() {
  if (descartado_) return;
  if (fonte_ && ouvinte_) fonte_->removerOuvinte(std::exchange(ouvinte_, 0));
  descartado_ = true;
  retrato_.reset();
  ++versao_;
  aplicada_ = ++geracao_;
}

bool AtendimentoCliente::atual() const { return !descartado_ && contexto_.atual(identidade_); }

const RetratoAtendimento* AtendimentoCliente::retrato() const { return atual() && retrato_ ? &*retrato_ : nullptr; }

std::string AtendimentoCliente::rota() const { return "/atendimento/conta/" + componenteDaUriMensagens(conta_); }

std::string AtendimentoCliente::_daConversa(const std::string& contato) const {
  return "/conversa/" + componenteDaUriMensagens(contato);
}

void AtendimentoCliente::_contaMudou() {
  if (descartado_ || contexto_.atual(identidade_)) return;
  contexto_.esquecer();
  retrato_.reset();
  ++versao_;
  aplicada_ = ++geracao_;
  notifyListeners();
}

void AtendimentoCliente::_conferir() const {
  contexto_.conferir(identidade_);
  if (descartado_) throw ErroDeEstadoMensagens("atendimento_descartado");
}

base::Tarefa<nlohmann::json> AtendimentoCliente::pedir(std::string metodo, std::string caminho) {
  return pedir(std::move(metodo), std::move(caminho), nlohmann::json());
}

base::Tarefa<nlohmann::json> AtendimentoCliente::pedir(std::string metodo, std::string caminho, nlohmann::json corpo) {
  _conferir();
  auto vivo = vivo_;
  auto pedido = MensagensApi::pedir(std::move(metodo), rota() + caminho, std::move(corpo));
  auto resposta = co_await std::move(pedido);
  // The owner may have freed the client while the request ran.
  if (!*vivo) throw ErroDeEstadoMensagens("atendimento_descartado");
  _conferir();
  co_return resposta;
}

base::Tarefa<void> AtendimentoCliente::carregar() {
  const std::int64_t minha = ++geracao_;
  auto vivo = vivo_;
  auto pedido = pedir("GET", "");
  auto resposta = co_await std::move(pedido);
  // An older answer still counts when the newer loads failed or were
  // dropped; only one already applied, or an account change, supersedes it.
  if (!*vivo || !atual() || minha <= aplicada_) co_return;
  aplicada_ = minha;
  // A malformed answer throws here and keeps the snapshot there was.
  retrato_ = RetratoAtendimento::deMapa(ValorJson(nlohmann::ordered_json(std::move(resposta))));
  ++versao_;
  notifyListeners();
}

base::Tarefa<void> AtendimentoCliente::alterar(std::string contato, nlohmann::json campos) {
  auto vivo = vivo_;
  auto pedido = pedir("PATCH", _daConversa(contato), std::move(campos));
  co_await std::move(pedido);
  if (!*vivo) throw ErroDeEstadoMensagens("atendimento_descartado");
  co_await carregar();
}

namespace atendimento_cliente_detalhe {

// A request whose answer nobody reads, followed by a reload when asked.
base::Tarefa<void> enviar(AtendimentoCliente& c, std::string metodo, std::string caminho, nlohmann::json corpo,
                          bool recarregar, std::shared_ptr<bool> vivo) {
  co_await c.pedir(std::move(metodo), std::move(caminho), std::move(corpo));
  if (!*vivo) throw ErroDeEstadoMensagens("atendimento_descartado");
  if (recarregar) co_await c.carregar();
}

} // namespace atendimento_cliente_detalhe

base::Tarefa<void> AtendimentoCliente::abrirConversa(std::string contato) {
  return acd::enviar(*this, "POST", _daConversa(contato) + "/abrir", nlohmann::json(), false, vivo_);
}

base::Tarefa<void> AtendimentoCliente::enviarResposta(std::string contato, std::string id, std::string chave) {
  return acd::enviar(*this, "POST", _daConversa(contato) + "/resposta",
                     {{"id", std::move(id)}, {"chave", std::move(chave)}}, false, vivo_);
}

base::Tarefa<void> AtendimentoCliente::aplicarMacro(std::string contato, std::string id, std::string chave) {
  return acd::enviar(*this, "POST", _daConversa(contato) + "/macro",
                     {{"id", std::move(id)}, {"chave", std::move(chave)}}, false, vivo_);
}

base::Tarefa<void> AtendimentoCliente::pedirAvaliacao(std::string contato) {
  return acd::enviar(*this, "POST", _daConversa(contato) + "/csat", nlohmann::json(), false, vivo_);
}

base::Tarefa<void> AtendimentoCliente::distribuir(std::string contato, std::string equipe) {
  return acd::enviar(*this, "POST", _daConversa(contato) + "/distribuir", {{"equipe", std::move(equipe)}}, false,
                     vivo_);
}

base::Tarefa<void> AtendimentoCliente::registrarConsentimento(std::string contato, bool consentido, std::string fonte,
                                                              std::string evidencia) {
  nlohmann::json corpo{{"contato", std::move(contato)},
                       {"finalidade", "campanha_whatsapp"},
                       {"fonte", std::move(fonte)},
                       {"evidencia", std::move(evidencia)},
                       {"consentido", consentido}};
  return acd::enviar(*this, "POST", "/consentimentos", std::move(corpo), false, vivo_);
}

base::Tarefa<void> AtendimentoCliente::salvarConfig(nlohmann::json config, std::string idioma) {
  if (!config.is_object()) config = nlohmann::json::object();
  config["idioma"] = std::move(idioma);
  return acd::enviar(*this, "PUT", "/config", std::move(config), true, vivo_);
}

base::Tarefa<void> AtendimentoCliente::salvarItem(std::string tipo, nlohmann::json item) {
  if (tipo != "respostas" && tipo != "macros" && tipo != "etiquetas" && tipo != "artigos")
    throw ErroDeFormatoMensagens("atendimento_tipo_invalido");
  return acd::enviar(*this, "POST", "/" + tipo, std::move(item), true, vivo_);
}

base::Tarefa<void> AtendimentoCliente::cadastrarAnexo(std::string nome, std::string tipo, std::string dados) {
  if (dados.size() > kLimiteDoAnexo) throw ErroDeEstadoMensagens("anexo_grande");
  nlohmann::json corpo{
      {"nome", std::move(nome)}, {"tipo", std::move(tipo)}, {"dados", acd::base64(dados)}, {"uso", "resposta_pronta"}};
  return acd::enviar(*this, "POST", "/anexos", std::move(corpo), true, vivo_);
}

base::Tarefa<void> AtendimentoCliente::retirarAnexo(std::string id) {
  return acd::enviar(*this, "DELETE", "/anexos/" + componenteDaUriMensagens(id), nlohmann::json(), true, vivo_);
}

base::Tarefa<void> AtendimentoCliente::vincularEmpresa(std::string equipe) {
  return acd::enviar(*this, "PUT", "/empresa", {{"equipe", std::move(equipe)}}, true, vivo_);
}

base::Tarefa<nlohmann::json> AtendimentoCliente::relatorio() { return pedir("GET", "/relatorio"); }

base::Tarefa<nlohmann::json> AtendimentoCliente::destinatarios() {
  auto resposta = co_await pedir("GET", "/destinatarios");
  auto it = resposta.find("destinatarios");
  if (it == resposta.end() || !it->is_array()) co_return nlohmann::json::array();
  co_return *it;
}

base::Tarefa<void> AtendimentoCliente::criarCampanha(std::string chave, std::string modelo, std::string idioma,
                                                     std::vector<std::string> contatos) {
  if (contatos.empty() || contatos.size() > kLimiteDaCampanha) throw ErroDeEstadoMensagens("campanha_invalida");
  std::sort(contatos.begin(), contatos.end());
  nlohmann::json corpo{{"chave", std::move(chave)},
                       {"modelo", std::move(modelo)},
                       {"idioma", std::move(idioma)},
                       {"contatos", std::move(contatos)}};
  return acd::enviar(*this, "POST", "/campanhas", std::move(corpo), false, vivo_);
}

std::string AtendimentoCliente::chave() { return primitivas::hex(primitivas::aleatorios(12)); }

std::string AtendimentoCliente::textoDoErro(std::exception_ptr erro, std::string_view idioma) {
  std::optional<int> status;
  std::string tipo;
  if (erro) {
    try {
      std::rethrow_exception(erro);
    } catch (const LlmException& x) {
      status = x.status();
      tipo = x.tipo().value_or("");
    } catch (...) {}
  }
  return textoErroAtendimento(status, tipo, idioma);
}

} // namespace zerezi
