#include "core/mcp_eventos/mcp_eventos_api.hpp"

#include <chrono>
#include <utility>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/preferencias/store.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using Json = nlohmann::ordered_json;

namespace {

// The account snapshot of the running scope, carried by the task zone.
const base::ChaveDeZona<InstantaneoDaConta>& chaveDaSessaoDosEventos() {
  static const base::ChaveDeZona<InstantaneoDaConta> chave;
  return chave;
}

constexpr std::chrono::seconds kCorpoDosEventos{25};

std::string componenteDeUri(const std::string& texto) {
  // As a URI component: only the unreserved characters and !*'() stay.
  gchar* e = g_uri_escape_string(texto.c_str(), "!*'()", FALSE);
  std::string r = e ? e : "";
  g_free(e);
  return r;
}

Json lerJsonDoEvento(const std::string& texto) {
  try {
    return Json::parse(texto);
  } catch (const nlohmann::json::exception&) {
    throw ErroDeFormato(kEventosMcpInvalidos);
  }
}

// A URI with scheme https, a host and no user information.
bool httpsSemUsuario(const std::string& endereco, GUri** saida = nullptr) {
  GUri* uri = g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool ok = esquema && g_ascii_strcasecmp(esquema, "https") == 0 && host && *host && !g_uri_get_userinfo(uri);
  if (ok && saida) {
    *saida = uri;
  } else {
    g_uri_unref(uri);
  }
  return ok;
}

std::string textoDoCampo(const Json& objeto, const char* chave) {
  const auto it = objeto.find(chave);
  return it != objeto.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

McpEventosApi& McpEventosApi::instance() {
  static McpEventosApi api;
  return api;
}

McpEventosApi::McpEventosApi()
    : executor_([](Mcp& mcp, std::string nome, ValorJson argumentos) {
        return mcp.executar(std::move(nome), std::move(argumentos));
      }) {}
McpEventosApi::~McpEventosApi() = default;

void McpEventosApi::usarCredencial(FonteDaCredencial fonte) { instance().credencial_ = std::move(fonte); }

void McpEventosApi::usarExecutor(ExecutorDeFerramenta executor) {
  if (!executor) executor = [](Mcp& mcp, std::string nome, ValorJson argumentos) {
    return mcp.executar(std::move(nome), std::move(argumentos));
  };
  instance().executor_ = std::move(executor);
}

// ---- account scope ----

McpEventosApi::Sessao McpEventosApi::_abrirSessao() {
  auto& api = instance();
  const InstantaneoDaConta* fora = chaveDaSessaoDosEventos().ler();
  InstantaneoDaConta instantaneo = fora ? *fora : api.contexto_.capturar();
  api.contexto_.conferir(instantaneo);
  auto zona = fora ? base::capturarZona() : chaveDaSessaoDosEventos().com(instantaneo);
  return {std::move(instantaneo), std::move(zona)};
}

void McpEventosApi::_fecharSessao(const Sessao& sessao) { instance().contexto_.conferir(sessao.instantaneo); }

void McpEventosApi::_conferir() {
  if (const InstantaneoDaConta* atual = chaveDaSessaoDosEventos().ler()) instance().contexto_.conferir(*atual);
}

void McpEventosApi::esquecer() {
  auto& api = instance();
  api.contexto_.esquecer();
  ++api.geracao_;
  // Requests in flight on the old client end now and fail their account check.
  api.fechamento_.cancelar();
  api.fechamento_ = base::Cancelamento();
  api.cliente_.reset();
}

std::string McpEventosApi::_chaveRemota(const std::string& id) {
  const InstantaneoDaConta* s = chaveDaSessaoDosEventos().ler();
  const InstantaneoDaConta agora = s ? *s : instance().contexto_.capturar();
  return "mcp_eventos_remoto:" + componenteDeUri(agora.baseUrl) + ":" + componenteDeUri(agora.conta) + ":" + id;
}

std::vector<ValorJson> McpEventosApi::_elementos(const ValorJson& objeto, const char* chave) {
  const Json& o = objetoEventoMcp(objeto.json());
  const auto it = o.find(chave);
  if (it == o.end() || !it->is_array()) throw ErroDeFormato("Lista MCP inválida.");
  std::vector<ValorJson> elementos;
  for (const auto& e : *it) elementos.emplace_back(objetoEventoMcp(e));
  return elementos;
}

std::string McpEventosApi::urlPublicaDoMcp(const std::string& endereco) {
  GUri* uri = nullptr;
  if (!httpsSemUsuario(base::aparar(endereco), &uri)) return {};
  const std::string host = g_uri_get_host(uri);
  std::string r = "https://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host);
  if (g_uri_get_port(uri) >= 0) r += ":" + std::to_string(g_uri_get_port(uri));
  r += g_uri_get_path(uri);
  g_uri_unref(uri);
  return r;
}

// ---- request ----

base::Tarefa<ValorJson> McpEventosApi::pedir(std::string metodo, std::string caminho, std::optional<ValorJson> corpo,
                                             std::optional<std::map<std::string, std::string>> query) {
  std::function<base::Tarefa<ValorJson>()> acao = [&]() -> base::Tarefa<ValorJson> {
    auto& api = instance();
    std::optional<Credencial> credencial;
    if (FonteDaCredencial fonte = api.credencial_) credencial = co_await fonte();
    _conferir();
    if (!credencial || credencial->baseUrl.empty() || credencial->chave.empty())
      throw ErroDosEventosMcp(t("Entre na sua conta Zerezi."));

    std::string endereco = transporte::semBarrasNoFim(credencial->baseUrl) + "/zu" + caminho;
    if (query && !query->empty()) {
      char separador = '?';
      for (const auto& [nome, valor] : *query) {
        endereco += separador + componenteDeUri(nome) + "=" + componenteDeUri(valor);
        separador = '&';
      }
    }
    if (!api.cliente_) api.cliente_ = transporte::newClient();
    auto cliente = api.cliente_;
    const base::Cancelamento fechamento = api.fechamento_;
    transporte::PedidoHttp pedido(metodo, endereco, fechamento.filho());
    pedido.cabecalho("Authorization", "Bearer " + credencial->chave);
    pedido.cabecalho("Accept", "application/json");
    if (corpo) {
      pedido.corpo(corpo->json().dump());
    } else {
      pedido.cabecalho("Content-Type", "application/json");
    }

    int status = 0;
    std::string texto;
    try {
      auto resposta = co_await transporte::sendOrThrow(*cliente, pedido);
      status = resposta.status();
      if (status >= 200 && status < 300) {
        base::Cancelamento fimDoCorpo = fechamento.filho();
        transporte::Prazo prazo(kCorpoDosEventos, fimDoCorpo);
        auto ler = resposta.lerTudo();
        try {
          texto = co_await std::move(ler);
        } catch (const base::TarefaCancelada&) {
          if (prazo.esgotado()) throw LlmException(transporte::kTextoDemorou);
          throw;
        }
      }
    } catch (const base::TarefaCancelada&) {
      // Closed by esquecer(): the account this was for is gone.
      if (fechamento.cancelado()) _conferir();
      throw;
    }
    _conferir();
    if (status < 200 || status >= 300) throw ErroDosEventosMcp(t("Não consegui falar com o servidor. Tente de novo."));
    if (texto.empty()) co_return ValorJson(Json::object());
    co_return ValorJson(objetoEventoMcp(lerJsonDoEvento(base::utf8Leniente(texto))));
  };
  co_return co_await _naSessao<ValorJson>(std::move(acao));
}

base::Tarefa<ResultadoMcp> McpEventosApi::_executar(Mcp& mcp, const ServidorMcp& servidor, const char* ferramenta,
                                                    ValorJson argumentos) {
  ExecutorDeFerramenta executor = instance().executor_;
  co_return co_await executor(mcp, "mcp__" + servidor.slug() + "__" + ferramenta, std::move(argumentos));
}

// ---- events ----

base::Tarefa<std::vector<TipoDeEventoMcp>> McpEventosApi::tipos(Mcp& mcp, ServidorMcp servidor) {
  using Tipos = std::vector<TipoDeEventoMcp>;
  std::function<base::Tarefa<Tipos>()> acao = [&]() -> base::Tarefa<Tipos> {
    const ResultadoMcp r = co_await _executar(mcp, servidor, "eventos_tipos", Json::object());
    _conferir();
    Json lista;
    try {
      lista = Json::parse(r.texto);
    } catch (const nlohmann::json::exception&) {
      throw ErroDeFormato("Tipos MCP inválidos.");
    }
    if (!lista.is_array()) throw ErroDeFormato("Tipos MCP inválidos.");
    std::vector<TipoDeEventoMcp> tipos;
    for (const auto& e : lista) tipos.push_back(TipoDeEventoMcp::fromJson(objetoEventoMcp(e)));
    co_return tipos;
  };
  co_return co_await _naSessao<Tipos>(std::move(acao));
}

base::Tarefa<std::vector<AssinaturaDeEventos>> McpEventosApi::listarAssinaturas() {
  const ValorJson r = co_await pedir("GET", "/mcp-eventos/assinaturas");
  co_return _lista(r, "assinaturas", &AssinaturaDeEventos::fromJson);
}

base::Tarefa<ValorJson> McpEventosApi::assinar(std::string slug, std::vector<std::string> tipos,
                                               std::string urlDoServidor) {
  Json corpo{{"conexao_slug", slug}, {"tipos", tipos}};
  if (std::string publica = urlPublicaDoMcp(urlDoServidor); !publica.empty()) corpo["mcp_url"] = publica;
  co_return co_await pedir("POST", "/mcp-eventos/assinaturas", ValorJson(std::move(corpo)));
}

base::Tarefa<void> McpEventosApi::cancelar(std::string id) {
  ValorJson corpo(Json{{"id", id}});
  co_await pedir("DELETE", "/mcp-eventos/assinaturas", std::move(corpo));
}

base::Tarefa<AssinaturaDeEventos> McpEventosApi::ligarNotificacoes(Mcp& mcp, ServidorMcp servidor,
                                                                   std::vector<std::string> tipos) {
  std::function<base::Tarefa<AssinaturaDeEventos>()> acao = [&]() -> base::Tarefa<AssinaturaDeEventos> {
    std::vector<std::string> nomes;
    for (const auto& f : mcp.ferramentasDe(servidor)) nomes.push_back(f.name);
    if (!mcpCompativelComEventos(nomes) || tipos.empty()) throw ErroDeFormato("MCP ou tipos incompatíveis.");
    const std::string slug = servidor.slug();
    // A copy of our own, so the secret it holds can be wiped whatever happens.
    Json resposta = (co_await assinar(slug, tipos, servidor.url)).json();
    struct Apagar {
      Json& r;
      ~Apagar() {
        r.erase("segredo");
        r.erase("url");
      }
    } apagar{resposta};
    const std::string id = textoDoCampo(resposta, "id");
    if (id.empty()) throw ErroDeFormato("Assinatura MCP inválida.");

    std::optional<std::string> remoto;
    std::exception_ptr falha;
    try {
      const std::string url = textoDoCampo(resposta, "url");
      const std::string segredo = textoDoCampo(resposta, "segredo");
      if (!httpsSemUsuario(url) || segredo.empty()) throw ErroDeFormato("Assinatura MCP inválida.");
      ValorJson argumentos(Json{{"url", url}, {"segredo", segredo}, {"tipos", tipos}});
      const ResultadoMcp r = co_await _executar(mcp, servidor, "notificacoes_assinar", std::move(argumentos));
      _conferir();
      const Json lido = objetoEventoMcp(lerJsonDoEvento(r.texto));
      if (auto it = lido.find("id"); it != lido.end() && it->is_string()) remoto = it->get<std::string>();
      if (!remoto || remoto->empty()) throw ErroDeFormato("Assinatura MCP inválida.");
      try {
        auto& store = *instance().store_;
        co_await store.preferencias().gravar(_chaveRemota(id), *remoto);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception&) {
        throw ErroDosEventosMcp("Persistência MCP indisponível.");
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[mcp-eventos] ativar falhou: %s", e.what());
      falha = std::current_exception();
    }
    if (!falha) co_return AssinaturaDeEventos{id, slug, tipos, "ativa"};

    // Undo both sides; a failing check or service cancel is what is reported then.
    _conferir();
    co_await cancelar(id);
    if (remoto) {
      try {
        ValorJson argumentos(Json{{"id", *remoto}});
        co_await _executar(mcp, servidor, "notificacoes_cancelar", std::move(argumentos));
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception& e) {
        g_debug("[mcp-eventos] cancelar no servidor falhou: %s", e.what());
      }
    }
    throw ErroDosEventosMcp(t("Não foi possível ativar as notificações do MCP."));
  };
  co_return co_await _naSessao<AssinaturaDeEventos>(std::move(acao));
}

base::Tarefa<void> McpEventosApi::desligarNotificacoes(Mcp& mcp, ServidorMcp servidor,
                                                       AssinaturaDeEventos assinatura) {
  std::function<base::Tarefa<void>()> acao = [&]() -> base::Tarefa<void> {
    if (assinatura.conexaoSlug != servidor.slug()) throw ErroDeFormato("Conexão MCP inválida.");
    _conferir();
    const std::string chave = _chaveRemota(assinatura.id);
    std::optional<std::string> remoto;
    if (auto& entregue = instance().store_; entregue.entregue() && entregue->pronto())
      remoto = entregue->preferencias().texto(chave);
    co_await cancelar(assinatura.id);
    const std::string naoCancelou = t("Não foi possível cancelar a assinatura remota do MCP.");
    if (!remoto) throw ErroDosEventosMcp(naoCancelou);
    bool ok = true;
    try {
      ValorJson argumentos(Json{{"id", *remoto}});
      co_await _executar(mcp, servidor, "notificacoes_cancelar", std::move(argumentos));
      _conferir();
      co_await instance().store_->preferencias().remover(chave);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[mcp-eventos] desativar falhou: %s", e.what());
      ok = false;
    }
    if (!ok) throw ErroDosEventosMcp(naoCancelou);
  };
  co_await _naSessao<void>(std::move(acao));
}

base::Tarefa<PreferenciasDeEventos> McpEventosApi::preferencias(std::string slug) {
  std::map<std::string, std::string> query;
  query["conexao_slug"] = slug;
  const ValorJson r = co_await pedir("GET", "/mcp-eventos/preferencias", std::nullopt, std::move(query));
  co_return PreferenciasDeEventos::fromJson(r);
}

base::Tarefa<void> McpEventosApi::salvarPreferencias(std::string slug, PreferenciasDeEventos preferencias) {
  Json corpo{{"conexao_slug", slug}};
  const ValorJson campos = preferencias.toJson();
  for (const auto& [chave, valor] : campos.json().items()) corpo[chave] = valor;
  Json destinos = Json::array();
  for (const auto& [nome, ligado] : preferencias.destinatarios)
    if (ligado) destinos.push_back(nome);
  corpo["destinatarios"] = std::move(destinos);
  // The service reads quiet hours in this fixed zone, whatever the device's.
  corpo["fuso"] = "America/Sao_Paulo";
  co_await pedir("PUT", "/mcp-eventos/preferencias", ValorJson(std::move(corpo)));
}

// ---- scheduled reports ----

namespace {
std::string caminhoDoRelatorio(const std::string& id) { return "/mcp-relatorios/" + componenteDeUri(id); }
} // namespace

base::Tarefa<std::vector<RelatorioProgramado>> McpEventosApi::listarRelatorios() {
  const ValorJson r = co_await pedir("GET", "/mcp-relatorios");
  co_return _lista(r, "relatorios", &RelatorioProgramado::fromJson);
}

base::Tarefa<RelatorioProgramado> McpEventosApi::criarRelatorio(AgendaDeRelatorio agenda, std::string fuso,
                                                                std::string urlDoServidor, std::string nome,
                                                                std::string pedido, std::string slug) {
  std::function<base::Tarefa<RelatorioProgramado>()> acao = [&]() -> base::Tarefa<RelatorioProgramado> {
    Json corpo{{"conexao_slug", slug}};
    if (std::string publica = urlPublicaDoMcp(urlDoServidor); !publica.empty()) corpo["mcp_url"] = publica;
    corpo["nome"] = nome;
    corpo["pedido"] = pedido;
    corpo["agenda"] = agenda.toJson().json();
    corpo["fuso"] = fuso;
    _conferir();
    const ValorJson r = co_await pedir("POST", "/mcp-relatorios", ValorJson(std::move(corpo)));
    co_return RelatorioProgramado::fromJson(r);
  };
  co_return co_await _naSessao<RelatorioProgramado>(std::move(acao));
}

base::Tarefa<void> McpEventosApi::editarRelatorio(std::string id, AgendaDeRelatorio agenda, std::string fuso,
                                                  std::string nome, std::string pedido) {
  Json corpo{{"nome", nome}, {"pedido", pedido}, {"agenda", agenda.toJson().json()}, {"fuso", fuso}};
  co_await pedir("PUT", caminhoDoRelatorio(id), ValorJson(std::move(corpo)));
}

base::Tarefa<void> McpEventosApi::removerRelatorio(std::string id) {
  co_await pedir("DELETE", caminhoDoRelatorio(id));
}

base::Tarefa<void> McpEventosApi::pausarRelatorio(std::string id) {
  co_await pedir("POST", caminhoDoRelatorio(id) + "/pausar");
}

base::Tarefa<void> McpEventosApi::retomarRelatorio(std::string id) {
  std::function<base::Tarefa<void>()> acao = [&]() -> base::Tarefa<void> {
    _conferir();
    co_await pedir("POST", caminhoDoRelatorio(id) + "/retomar");
  };
  co_await _naSessao<void>(std::move(acao));
}

} // namespace zerezi
