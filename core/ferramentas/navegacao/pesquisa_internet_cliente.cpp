// The search on the person's own server: the address and request of each
// kind of server, one bounded HTTP exchange and the results read leniently.
#include <glib.h>
#include <libsoup/soup.h>

#include <chrono>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/navegacao/pagina_leitura.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {
namespace {

using nlohmann::json;

using Tipo = TipoServidorPesquisa;

constexpr std::size_t kPesquisaMaiorCorpo = 2097152;
constexpr std::chrono::seconds kPesquisaPrazoDaConexao{12};
constexpr std::chrono::seconds kPesquisaPrazoDoCabecalho{35};

struct PesquisaUri {
  GUri* u = nullptr;
  explicit PesquisaUri(const std::string& texto) : u(g_uri_parse(texto.c_str(), G_URI_FLAGS_ENCODED, nullptr)) {}
  ~PesquisaUri() {
    if (u) g_uri_unref(u);
  }
  PesquisaUri(const PesquisaUri&) = delete;
  PesquisaUri& operator=(const PesquisaUri&) = delete;
  std::string esquema() const { return u && g_uri_get_scheme(u) ? base::minusculasAscii(g_uri_get_scheme(u)) : ""; }
  std::string host() const { return u && g_uri_get_host(u) ? g_uri_get_host(u) : ""; }
};

std::string pesquisaCodificado(const std::string& valor) {
  gchar* e = g_uri_escape_string(valor.c_str(), nullptr, false);
  std::string r(e);
  g_free(e);
  return r;
}

// The query with `q` (and the given keys) set, the other parameters kept.
std::string pesquisaComParametros(const std::string& consulta, const std::vector<std::pair<std::string, std::string>>& novos) {
  std::string r;
  std::size_t i = 0;
  while (i <= consulta.size() && !consulta.empty()) {
    const std::size_t fim = std::min(consulta.find('&', i), consulta.size());
    const std::string par = consulta.substr(i, fim - i);
    const std::string nome = par.substr(0, par.find('='));
    const bool trocado = std::any_of(novos.begin(), novos.end(), [&](const auto& n) { return n.first == nome; });
    if (!par.empty() && !trocado) r += (r.empty() ? "" : "&") + par;
    i = fim + 1;
  }
  for (const auto& [n, v] : novos) r += (r.empty() ? "" : "&") + n + "=" + pesquisaCodificado(v);
  return r;
}

} // namespace

std::string pesquisa_web::enderecoDeBusca(const ServidorPesquisa& servidor, const std::string& consulta) {
  const Tipo tipo = servidor.tipo;
  std::string raiz = base::aparar(servidor.endpoint);
  if (raiz.empty()) raiz = enderecoDoTipo(tipo);
  PesquisaUri uri(raiz);
  if (!uri.u || uri.esquema().empty() || uri.host().empty()) throw FalhaPesquisa("O endereço do servidor é inválido.");
  if (uri.esquema() != "https" && uri.esquema() != "http") throw FalhaPesquisa("O servidor precisa usar http ou https.");
  std::string caminho = g_uri_get_path(uri.u);
  const char* q = g_uri_get_query(uri.u);
  std::string parametros = q ? q : "";
  auto acrescentar = [&caminho](const std::string& fim) {
    if (caminho.ends_with(fim)) return;
    if (caminho.ends_with("/")) caminho.pop_back();
    caminho += fim;
  };
  switch (tipo) {
  case Tipo::searxng:
    acrescentar("/search");
    parametros = pesquisaComParametros(parametros, {{"q", consulta}, {"format", "json"}});
    break;
  case Tipo::openWebUi:
    acrescentar("/api/v1/retrieval/process/web/search");
    break;
  case Tipo::brave:
    parametros = pesquisaComParametros(parametros, {{"q", consulta}, {"count", "10"}});
    break;
  case Tipo::tavily:
    return raiz;
  }
  GUri* nova = g_uri_build(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri.u), g_uri_get_userinfo(uri.u),
                           g_uri_get_host(uri.u), g_uri_get_port(uri.u), caminho.c_str(),
                           parametros.empty() ? nullptr : parametros.c_str(), g_uri_get_fragment(uri.u));
  gchar* texto = g_uri_to_string(nova);
  std::string r(texto);
  g_free(texto);
  g_uri_unref(nova);
  return r;
}

namespace {

// Every run of white space one blank, trimmed.
std::string pesquisaColapsado(const std::string& texto) {
  static const std::regex brancos("\\s+");
  return base::aparar(std::regex_replace(texto, brancos, " "));
}

std::string pesquisaLimpo(const std::string& texto) {
  static const std::regex tags("<[^>]*>");
  std::string s = std::regex_replace(texto, tags, " ");
  for (const auto& [de, para] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&quot;", "\""}, {"&#39;", "'"}}) {
    for (std::size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size())) s.replace(p, de.size(), para);
  }
  return pesquisaColapsado(s);
}

std::string pesquisaCortado(const std::string& texto, long n) {
  if (g_utf8_strlen(texto.c_str(), -1) <= n) return texto;
  const char* fim = g_utf8_offset_to_pointer(texto.c_str(), n - 1);
  return std::string(texto.c_str(), fim) + "…";
}

std::string pesquisaPrimeiroTexto(const json& item, std::initializer_list<const char*> chaves) {
  for (const char* c : chaves) {
    auto it = item.find(c);
    if (it != item.end() && !it->is_null()) return it->is_string() ? it->get<std::string>() : it->dump();
  }
  return {};
}

std::vector<ResultadoPesquisa> pesquisaResultados(const json& corpo, const ServidorPesquisa& servidor, int limite) {
  std::vector<ResultadoPesquisa> r;
  if (!corpo.is_object()) return r;
  const json* lista = nullptr;
  if (servidor.tipo == Tipo::brave) {
    auto web = corpo.find("web");
    if (web != corpo.end() && web->is_object() && web->contains("results")) lista = &(*web)["results"];
  } else if (corpo.contains("results")) {
    lista = &corpo["results"];
  } else if (corpo.contains("items")) {
    lista = &corpo["items"];
  }
  if (!lista || !lista->is_array()) return r;
  const std::string& fonte = servidor.nome;
  std::set<std::string> vistos;
  for (const auto& item : *lista) {
    if (!item.is_object()) continue;
    const std::string endereco = base::aparar(pesquisaPrimeiroTexto(item, {"url", "link"}));
    PesquisaUri uri(endereco);
    if (!uri.u || (uri.esquema() != "https" && uri.esquema() != "http") || uri.host().empty()) continue;
    GUri* semFragmento = g_uri_build(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri.u), g_uri_get_userinfo(uri.u),
                                     g_uri_get_host(uri.u), g_uri_get_port(uri.u), g_uri_get_path(uri.u),
                                     g_uri_get_query(uri.u), nullptr);
    gchar* chave = g_uri_to_string(semFragmento);
    const bool repetido = !vistos.insert(chave).second;
    g_free(chave);
    g_uri_unref(semFragmento);
    if (repetido) continue;
    ResultadoPesquisa p;
    std::string titulo = pesquisaPrimeiroTexto(item, {"title", "name"});
    p.titulo = titulo.empty() ? uri.host() : pesquisaLimpo(titulo);
    if (p.titulo.empty()) p.titulo = uri.host();
    p.titulo = pesquisaCortado(p.titulo, 240);
    p.trecho = pesquisaCortado(pesquisaLimpo(pesquisaPrimeiroTexto(item, {"content", "snippet", "description"})), 1200);
    gchar* inteiro = g_uri_to_string(uri.u);
    p.url = inteiro;
    g_free(inteiro);
    p.fonte = fonte;
    r.push_back(std::move(p));
    if (static_cast<int>(r.size()) >= limite) break;
  }
  return r;
}

// `chave` is only kept out of the failure texts.
base::Tarefa<json> pesquisaPedir(std::string metodo, std::string endereco, transporte::Cabecalhos cabecalhos,
                                 std::optional<std::string> corpo, std::string chave) {
  const std::string host = PesquisaUri(endereco).host();
  std::exception_ptr falha;
  json r;
  try {
    transporte::ClienteHttp cliente(kPesquisaPrazoDaConexao);
    soup_session_set_user_agent(cliente.sessao(), ferramentas::agenteDaLeitura().c_str());
    transporte::PedidoHttp pedido(metodo, endereco);
    soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
    pedido.cabecalho("Content-Type", "application/json; charset=utf-8");
    pedido.cabecalhos(cabecalhos);
    if (corpo) pedido.corpo(std::move(*corpo), "application/json; charset=utf-8");
    auto envio = transporte::sendOrThrow(cliente, pedido, kPesquisaPrazoDoCabecalho);
    transporte::RespostaEmFluxo resposta = co_await std::move(envio);
    std::string lido;
    auto pedacos = resposta.pedacos(65536);
    while (auto pedaco = co_await pedacos.proximo()) {
      lido += *pedaco;
      if (lido.size() > kPesquisaMaiorCorpo) throw FalhaPesquisa("A resposta do servidor passa de 2 MB.");
    }
    lido = base::utf8Leniente(lido);
    const int status = resposta.status();
    // A POST answered 301, 302, 307 or 308 is reported as the status it is.
    const bool redirecao = metodo == "POST" ? status == 303
                                            : status == 301 || status == 302 || status == 303 || status == 307 ||
                                                  status == 308;
    if (redirecao)
      throw FalhaPesquisa("O servidor redirecionou a requisição; informe o endpoint final.");
    if (status < 200 || status > 299) {
      // The text reaches the model and the conversation: a server that
      // echoes the request in its error body must not hand the key on.
      std::string corpoSemChave = lido;
      if (!chave.empty())
        for (std::size_t p = corpoSemChave.find(chave); p != std::string::npos; p = corpoSemChave.find(chave, p + 3))
          corpoSemChave.replace(p, chave.size(), "***");
      const std::string resumo = pesquisaCortado(pesquisaColapsado(corpoSemChave), 180);
      throw FalhaPesquisa("O servidor respondeu " + std::to_string(status) + (resumo.empty() ? "." : ": " + resumo));
    }
    r = json::parse(lido, nullptr, false);
    if (r.is_discarded()) throw FalhaPesquisa("O servidor não devolveu JSON válido.");
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    try {
      std::rethrow_exception(falha);
    } catch (const FalhaPesquisa&) {
      throw;
    } catch (const std::exception& e) {
      throw FalhaPesquisa("Não foi possível consultar " + host + ": " + e.what());
    }
  }
  co_return r;
}

} // namespace

base::Tarefa<std::vector<ResultadoPesquisa>> pesquisa_web::pesquisarNo(ServidorPesquisa servidor, std::string consulta,
                                                                      std::string chave, int limite) {
  consulta = base::aparar(consulta);
  if (consulta.empty()) throw FalhaPesquisa("A pesquisa está vazia.");
  if (g_utf8_strlen(consulta.c_str(), -1) > 500) throw FalhaPesquisa("A pesquisa passa do limite de 500 caracteres.");
  chave = base::aparar(chave);
  const Tipo tipo = servidor.tipo;
  if (tipoExigeChave(tipo) && chave.empty()) throw FalhaPesquisa(servidor.nome + " precisa de uma chave de API.");
  limite = std::clamp(limite, 1, 10);

  const std::string endereco = enderecoDeBusca(servidor, consulta);
  transporte::Cabecalhos cabecalhos{{"Accept", "application/json"}};
  std::optional<std::string> corpo;
  std::string metodo = "GET";
  switch (tipo) {
  case Tipo::searxng:
  case Tipo::openWebUi:
    if (!chave.empty()) cabecalhos.emplace_back("Authorization", "Bearer " + chave);
    if (tipo == Tipo::openWebUi) {
      metodo = "POST";
      corpo = json{{"queries", json::array({consulta})}}.dump();
    }
    break;
  case Tipo::brave:
    cabecalhos.emplace_back("X-Subscription-Token", chave);
    break;
  case Tipo::tavily:
    metodo = "POST";
    cabecalhos.emplace_back("Authorization", "Bearer " + chave);
    corpo = nlohmann::ordered_json{{"query", consulta},         {"search_depth", "basic"},
                                   {"max_results", limite},     {"include_answer", false},
                                   {"include_raw_content", false}, {"include_images", false}}
                .dump();
    break;
  }
  auto pedido = pesquisaPedir(metodo, endereco, std::move(cabecalhos), std::move(corpo), chave);
  const json resposta = co_await std::move(pedido);
  auto r = pesquisaResultados(resposta, servidor, limite);
  if (r.empty()) throw FalhaPesquisa(servidor.nome + " não devolveu resultados válidos.");
  co_return r;
}

} // namespace zerezi
