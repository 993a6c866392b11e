#include "vexo/nucleo/api.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "rede/chave_na_origem.hpp"
#include "rede/transporte_http.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

using nlohmann::ordered_json;

struct VexoApi::Dados {
  std::optional<VexoConta> conta;
  std::function<bool()> sessaoValida;
  std::optional<std::string> capacidade;
  std::string base;
};

namespace {

using Dados = VexoApi::Dados;

void conferir(const Dados& d) {
  const bool sessao = !d.sessaoValida || d.sessaoValida();
  const bool conta = !d.conta || (d.conta->atual && d.conta->atual());
  if (!sessao || !conta) throw VexoFalha("conta_alterada");
}

transporte::Cabecalhos cabecalhosDe(const Dados& d) {
  transporte::Cabecalhos c{{"Content-Type", "application/json"}};
  if (d.conta) c.emplace_back("Authorization", "Bearer " + d.conta->chave);
  return c;
}

std::string noServico(const Dados& d, std::string_view caminho) {
  return transporte::semBarrasNoFim(d.base) + std::string(caminho);
}

// The answer, once it is still wanted: a 2xx JSON object whose `ok` is not false.
base::Tarefa<ordered_json> ler(std::shared_ptr<const Dados> d, base::Tarefa<transporte::RespostaHttp> pendente) {
  auto r = co_await std::move(pendente);
  conferir(*d);
  if (r.status < 200 || r.status > 299) throw VexoFalha("rede");
  auto j = ordered_json::parse(r.corpo, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw VexoFalha("rede");
  if (auto ok = j.find("ok"); ok != j.end() && ok->is_boolean() && !ok->get<bool>()) throw VexoFalha("rede");
  co_return j;
}

base::Tarefa<transporte::RespostaHttp> enviar(std::string metodo, std::string endereco, transporte::Cabecalhos c,
                                              std::optional<std::string> corpo, std::chrono::milliseconds limite) {
  transporte::ClienteHttp cliente;
  transporte::PedidoHttp pedido(metodo, endereco);
  bool comChave = false;
  for (const auto& [nome, valor] : c) {
    if (nome == "Content-Type" && corpo) continue; // set with the body
    if (nome == "Authorization") comChave = true;
    pedido.cabecalho(nome, valor);
  }
  // The account key stays on its origin, redirects included.
  if (comChave) transporte::manterChaveNaOrigem(pedido.msg());
  if (corpo) pedido.corpo(std::move(*corpo), "application/json");
  auto envio = transporte::pedirTexto(cliente, pedido, limite);
  co_return co_await std::move(envio);
}

ordered_json anexosEmJson(const std::vector<VexoAnexo>& anexos) {
  ordered_json a = ordered_json::array();
  for (const auto& x : anexos) a.push_back(x.toJson());
  return a;
}

ordered_json mensagensEmJson(const std::vector<VexoMensagem>& mensagens) {
  ordered_json m = ordered_json::array();
  for (const auto& x : mensagens) {
    ordered_json uma = ordered_json::object();
    uma["role"] = x.role;
    uma["content"] = x.content;
    m.push_back(std::move(uma));
  }
  return m;
}

base::Tarefa<VexoConversa> conversarCom(std::shared_ptr<const Dados> d, std::vector<VexoMensagem> mensagens,
                                        std::vector<VexoAnexo> anexos, std::string idioma) {
  conferir(*d);
  ordered_json corpo = ordered_json::object();
  corpo["produto"] = VexoApi::kProduto;
  corpo["messages"] = mensagensEmJson(mensagens);
  corpo["idioma"] = idioma;
  corpo["anexos"] = anexosEmJson(anexos);
  // The intake never carries the account key.
  auto envio = enviar("POST", noServico(*d, "/relato-intake"), {{"Content-Type", "application/json"}}, corpo.dump(),
                      VexoApi::kPrazoDaConversa);
  auto leitura = ler(d, std::move(envio));
  auto j = co_await std::move(leitura);
  auto reply = j.find("reply");
  if (reply == j.end() || !reply->is_string() || base::aparar(reply->get_ref<const std::string&>()).empty())
    throw VexoFalha("rede");
  VexoConversa r;
  r.resposta = reply->get<std::string>();
  auto pronto = j.find("ready");
  auto ticket = j.find("ticket");
  if (pronto != j.end() && pronto->is_boolean() && pronto->get<bool>() && ticket != j.end() && ticket->is_object())
    r.ticket = std::make_shared<const ordered_json>(*ticket);
  co_return r;
}

base::Tarefa<VexoRecibo> criarCom(std::shared_ptr<const Dados> d, std::string endereco, VexoAmbiente ambiente,
                                  std::vector<VexoAnexo> anexos, std::string chave, std::vector<VexoMensagem> mensagens,
                                  std::shared_ptr<const ordered_json> ticket) {
  conferir(*d);
  if (anexos.size() > VexoAnexo::kMaximoDeAnexos || VexoAnexo::bytesDe(anexos) > VexoAnexo::kBytesNoTotal)
    throw VexoFalha("anexo_invalido");
  std::string descricao;
  bool primeira = true;
  for (const auto& m : mensagens) {
    if (m.role != "user") continue;
    if (!primeira) descricao += '\n';
    descricao += m.content;
    primeira = false;
  }
  std::string imagem;
  for (const auto& a : anexos)
    if (a.mime().starts_with("image/")) {
      imagem = a.dados();
      break;
    }
  ordered_json corpo = ordered_json::object();
  corpo["produto"] = VexoApi::kProduto;
  corpo["ticket"] = ticket ? *ticket : ordered_json(nullptr);
  corpo["descricao"] = descricao;
  corpo["solicitante"] = "usuário do aplicativo";
  corpo["versao"] = ambiente.versao;
  corpo["plataforma"] = ambiente.plataforma;
  corpo["aparelho"] = ambiente.aparelho;
  corpo["idioma"] = ambiente.idioma;
  corpo["chave_idempotencia"] = chave;
  if (!d->conta && d->capacidade) corpo["capacidade"] = *d->capacidade;
  corpo["anexos"] = anexosEmJson(anexos);
  corpo["imagem"] = imagem;
  auto cabecalhos = cabecalhosDe(*d);
  cabecalhos.emplace_back("Idempotency-Key", chave);
  auto envio = enviar("POST", std::move(endereco), std::move(cabecalhos), corpo.dump(), VexoApi::kPrazoDaCriacao);
  auto leitura = ler(d, std::move(envio));
  auto j = co_await std::move(leitura);
  co_return VexoRecibo::fromJson(j);
}

base::Tarefa<std::vector<VexoRelato>> listarCom(std::shared_ptr<const Dados> d, std::string enderecoDaConta) {
  conferir(*d);
  std::optional<base::Tarefa<transporte::RespostaHttp>> pedido;
  if (!d->conta) {
    if (!d->capacidade) throw VexoFalha("entrar");
    const std::string endereco = noServico(*d, "/relato-criar");
    auto sonda = enviar("GET", endereco, {}, std::nullopt, VexoApi::kPrazoDaSonda);
    auto leituraDaSonda = ler(d, std::move(sonda));
    auto p = co_await std::move(leituraDaSonda);
    auto protocolo = p.find("protocolo");
    if (protocolo == p.end() || !protocolo->is_number() || protocolo->get<double>() != 2.0)
      throw VexoFalha("rede");
    conferir(*d);
    ordered_json corpo = ordered_json::object();
    corpo["acao"] = "listar";
    corpo["produto"] = VexoApi::kProduto;
    corpo["capacidade"] = *d->capacidade;
    pedido.emplace(enviar("POST", endereco, cabecalhosDe(*d), corpo.dump(), VexoApi::kPrazoDaLista));
  } else {
    gchar* produto = g_uri_escape_string(VexoApi::kProduto, nullptr, FALSE);
    std::string endereco = enderecoDaConta + "?produto=" + produto;
    g_free(produto);
    pedido.emplace(enviar("GET", std::move(endereco), cabecalhosDe(*d), std::nullopt, VexoApi::kPrazoDaLista));
  }
  auto leitura = ler(d, std::move(*pedido));
  auto j = co_await std::move(leitura);
  auto relatos = j.find("relatos");
  if (relatos == j.end() || !relatos->is_array()) throw VexoFalha("rede");
  std::vector<VexoRelato> lista;
  lista.reserve(relatos->size());
  for (const auto& r : *relatos) {
    if (!r.is_object()) throw VexoFalha("rede");
    lista.push_back(VexoRelato::fromJson(r));
  }
  co_return lista;
}

} // namespace

std::string VexoConversa::tituloDoTicket() const {
  if (!ticket) return {};
  auto it = ticket->find("titulo");
  if (it == ticket->end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

VexoApi::VexoApi(std::optional<VexoConta> conta, std::function<bool()> sessaoValida,
                 std::optional<std::string> capacidade, std::string base) {
  auto d = std::make_shared<Dados>();
  d->conta = std::move(conta);
  d->sessaoValida = std::move(sessaoValida);
  d->capacidade = d->conta ? std::nullopt : std::move(capacidade);
  d->base = std::move(base);
  d_ = std::move(d);
}

bool VexoApi::temConta() const noexcept { return d_->conta.has_value(); }
const std::string& VexoApi::base() const noexcept { return d_->base; }

void VexoApi::conferirConta() const { conferir(*d_); }

transporte::Cabecalhos VexoApi::_headers() const { return cabecalhosDe(*d_); }

std::string VexoApi::contaEm(std::string_view base, std::string_view caminho) {
  const std::string texto(base);
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) throw VexoFalha("entrar");
  std::string p = g_uri_get_path(uri);
  if (p.ends_with("/v1/"))
    p.resize(p.size() - 4);
  else if (p.ends_with("/v1"))
    p.resize(p.size() - 3);
  if (p.ends_with('/')) p.pop_back();
  p += "/v1/zu/";
  p += caminho;
  gchar* s = g_uri_join(G_URI_FLAGS_NONE, g_uri_get_scheme(uri), g_uri_get_userinfo(uri), g_uri_get_host(uri),
                        g_uri_get_port(uri), p.c_str(), nullptr, nullptr);
  g_uri_unref(uri);
  std::string r = s ? s : "";
  g_free(s);
  return r;
}

std::string VexoApi::_conta(std::string_view caminho) const {
  if (!d_->conta) throw VexoFalha("entrar");
  return contaEm(d_->conta->base, caminho);
}

base::Tarefa<VexoConversa> VexoApi::conversar(std::vector<VexoMensagem> mensagens, std::vector<VexoAnexo> anexos,
                                              std::string idioma) const {
  return conversarCom(d_, std::move(mensagens), std::move(anexos), std::move(idioma));
}

base::Tarefa<VexoRecibo> VexoApi::criar(VexoAmbiente ambiente, std::vector<VexoAnexo> anexos,
                                        std::string chaveIdempotencia, std::vector<VexoMensagem> mensagens,
                                        std::shared_ptr<const ordered_json> ticket) const {
  std::string endereco = d_->conta ? _conta("relato") : noServico(*d_, "/relato-criar");
  return criarCom(d_, std::move(endereco), std::move(ambiente), std::move(anexos), std::move(chaveIdempotencia),
                  std::move(mensagens), std::move(ticket));
}

base::Tarefa<std::vector<VexoRelato>> VexoApi::meusRelatos() const {
  return listarCom(d_, d_->conta ? _conta("meus-relatos") : std::string());
}

std::string novaChaveDeIdempotencia() { return primitivas::hex(primitivas::aleatorios(24)); }

bool capacidadeValida(std::string_view token) {
  if (token.size() != 43) return false;
  for (unsigned char c : token)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

namespace {

// Made once per process; the keyring copy outlives it.
const std::string& capacidadeEmMemoria() {
  static const std::string token = primitivas::b64(primitivas::aleatorios(32));
  return token;
}

} // namespace

base::Tarefa<std::string> capacidadeDoRelato(CofreSeguro& cofre) {
  try {
    auto leitura = cofre.ler(kChaveDaCapacidade);
    auto guardada = co_await std::move(leitura);
    if (guardada && capacidadeValida(*guardada)) co_return *guardada;
    const std::string& nova = capacidadeEmMemoria();
    auto gravacao = cofre.gravar(kChaveDaCapacidade, nova);
    co_await std::move(gravacao);
    co_return nova;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    co_return capacidadeEmMemoria();
  }
}

} // namespace zerezi
