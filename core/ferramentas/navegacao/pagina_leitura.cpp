#include "core/ferramentas/navegacao/pagina_leitura.hpp"

#include <libsoup/soup.h>

#include "base/texto.hpp"
#include "core/ferramentas/navegacao/pagina_cerca.hpp"
#include "core/ferramentas/navegacao/pagina_privado.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi::ferramentas {
namespace {

// The product's web site, named in the User-Agent.
constexpr const char* kSiteDoProduto = "zerezi.ai";
constexpr const char* kRedirecaoRecusada = "Essa página redireciona para um endereço que eu não abro.";
constexpr const char* kNotaDoCorte = "\n\n[...página cortada aqui: ela é maior que o que cabe numa resposta]";

// One client per fetch, its connections dropped when the fetch ends.
class SessaoDaLeitura {
public:
  explicit SessaoDaLeitura(GSocketConnectable* destino) {
    const std::string agente = agenteDaLeitura();
    sessao_ = SOUP_SESSION(g_object_new(SOUP_TYPE_SESSION, "remote-connectable", destino, "proxy-resolver", nullptr,
                                        "timeout", static_cast<guint>(pagina::kPrazoDaConexao.count()), "user-agent",
                                        agente.c_str(), nullptr));
  }
  ~SessaoDaLeitura() {
    soup_session_abort(sessao_);
    g_object_unref(sessao_);
  }
  SessaoDaLeitura(const SessaoDaLeitura&) = delete;
  SessaoDaLeitura& operator=(const SessaoDaLeitura&) = delete;
  SoupSession* get() const { return sessao_; }

private:
  SoupSession* sessao_;
};

enum class Redirecao { seguirUma, nenhuma };

std::optional<std::string> resolverLocation(const std::string& base, const std::string& location) {
  GError* erro = nullptr;
  gchar* r = g_uri_resolve_relative(base.c_str(), location.c_str(), G_URI_FLAGS_NONE, &erro);
  if (!r) {
    g_clear_error(&erro);
    return std::nullopt;
  }
  std::string s(r);
  g_free(r);
  return s;
}

base::Tarefa<std::optional<std::string>> buscar(std::string url, Redirecao redirecao,
                                                std::optional<base::Cancelamento> fora) {
  const base::Cancelamento fim = fora ? fora->filho() : base::Cancelamento();
  std::optional<std::string> texto;
  std::optional<std::string> seguinte;
  try {
    auto conexao = CercaDePagina::conectar(url);
    base::ObjetoG<GSocketConnectable> destino = co_await std::move(conexao);
    SessaoDaLeitura sessao(destino.get());
    transporte::ClienteHttp cliente(sessao.get());
    transporte::PedidoHttp pedido("GET", url, fim);
    soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
    auto envio = transporte::sendOrThrow(cliente, pedido, pagina::kPrazoDoCabecalho);
    transporte::RespostaEmFluxo resposta = co_await std::move(envio);
    const int status = resposta.status();
    if (status >= 300 && status <= 399 && redirecao == Redirecao::seguirUma) {
      const std::string location = resposta.cabecalho("location");
      const auto alvo = location.empty() ? std::nullopt : resolverLocation(url, location);
      if (alvo && CercaDePagina::recusa(*alvo)) {
        texto = kRedirecaoRecusada;
      } else if (alvo) {
        seguinte = *alvo;
      }
    } else if (status < 300) {
      pagina::Prazo prazo(pagina::kPrazoDoCorpo, fim);
      auto leitura = _corpo(resposta);
      std::string corpo = co_await std::move(leitura);
      // Up to 2 MiB of markup: the text is made off the main loop.
      auto extracao = base::emTrabalhador([html = std::move(corpo)] { return _texto(html); });
      texto = co_await std::move(extracao);
    }
  } catch (const base::TarefaCancelada&) {
    // The body's deadline ends the read like any other failure; the turn's
    // own stop goes on up.
    if (fora && fora->cancelado()) throw;
    texto.reset();
  } catch (...) {
    texto.reset();
    seguinte.reset();
  }
  if (!seguinte) co_return texto;
  auto final = buscar(*seguinte, Redirecao::nenhuma, fora);
  std::optional<std::string> lido = co_await std::move(final);
  co_return lido;
}

bool acharSemCaixa(std::string_view s, std::size_t desde, std::string_view agulha, std::size_t& onde) {
  if (agulha.empty() || s.size() < agulha.size()) return false;
  for (std::size_t i = desde; i + agulha.size() <= s.size(); ++i) {
    std::size_t k = 0;
    while (k < agulha.size() && g_ascii_tolower(s[i + k]) == agulha[k]) ++k;
    if (k == agulha.size()) {
      onde = i;
      return true;
    }
  }
  return false;
}

// Every "<nome...>...</nome>" (any case, the first closing) becomes a blank.
std::string semBlocos(std::string_view s, std::string_view nome) {
  const std::string abre = "<" + std::string(nome);
  const std::string fecha = "</" + std::string(nome) + ">";
  std::string r;
  r.reserve(s.size());
  std::size_t i = 0;
  std::size_t p = 0;
  while (acharSemCaixa(s, i, abre, p)) {
    const std::size_t gt = s.find('>', p + abre.size());
    std::size_t f = 0;
    if (gt == std::string_view::npos || !acharSemCaixa(s, gt + 1, fecha, f)) break;
    r.append(s.substr(i, p - i));
    r += ' ';
    i = f + fecha.size();
  }
  r.append(s.substr(i));
  return r;
}

std::string semComentarios(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  std::size_t i = 0;
  for (;;) {
    const std::size_t p = s.find("<!--", i);
    if (p == std::string_view::npos) break;
    const std::size_t f = s.find("-->", p + 4);
    if (f == std::string_view::npos) break;
    r.append(s.substr(i, p - i));
    r += ' ';
    i = f + 3;
  }
  r.append(s.substr(i));
  return r;
}

// br, /p, /div, /li and /h1 to /h6, followed by anything up to ">".
bool quebraDeLinha(std::string_view s, std::size_t i) {
  auto comeca = [&](std::string_view prefixo) {
    if (s.size() - i < prefixo.size()) return false;
    for (std::size_t k = 0; k < prefixo.size(); ++k)
      if (g_ascii_tolower(s[i + k]) != prefixo[k]) return false;
    return true;
  };
  if (comeca("br") || comeca("/p") || comeca("/div") || comeca("/li")) return true;
  return comeca("/h") && s.size() - i > 2 && s[i + 2] >= '1' && s[i + 2] <= '6';
}

// Tags to a line break (`quebras`) or to a blank (every other tag).
std::string trocarTags(std::string_view s, bool quebras) {
  std::string r;
  r.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t p = s.find('<', i);
    if (p == std::string_view::npos) break;
    const bool casa = quebras ? quebraDeLinha(s, p + 1) : (p + 1 < s.size() && s[p + 1] != '>');
    const std::size_t gt = casa ? s.find('>', p + 1) : std::string_view::npos;
    if (casa && gt == std::string_view::npos) break; // no ">" left: no tag after here
    r.append(s.substr(i, p - i));
    if (casa) {
      r += quebras ? '\n' : ' ';
      i = gt + 1;
    } else {
      r += '<';
      i = p + 1;
    }
  }
  r.append(s.substr(i));
  return r;
}

std::string trocarTodos(std::string_view s, std::string_view de, std::string_view para) {
  std::string r;
  r.reserve(s.size());
  std::size_t i = 0;
  for (;;) {
    const std::size_t p = s.find(de, i);
    if (p == std::string_view::npos) break;
    r.append(s.substr(i, p - i));
    r.append(para);
    i = p + de.size();
  }
  r.append(s.substr(i));
  return r;
}

bool branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Runs of blanks and tabs to one blank; a line break, white space and more
// line breaks to exactly two line breaks.
std::string juntarBrancos(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == ' ' || s[i] == '\t') {
      r += ' ';
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    } else {
      r += s[i++];
    }
  }
  std::string f;
  f.reserve(r.size());
  for (std::size_t i = 0; i < r.size();) {
    if (r[i] != '\n') {
      f += r[i++];
      continue;
    }
    std::size_t ultimaQuebra = i;
    for (std::size_t j = i + 1; j < r.size() && branco(r[j]); ++j)
      if (r[j] == '\n') ultimaQuebra = j;
    if (ultimaQuebra == i) {
      f += '\n';
      ++i;
    } else {
      f += "\n\n";
      i = ultimaQuebra + 1;
    }
  }
  return f;
}

} // namespace

std::string agenteDaLeitura() {
  return "ChatZereziIA/" + registry::versaoDoApp() + " (+" + kSiteDoProduto + ")";
}

base::Tarefa<std::optional<std::string>> _lerPagina(std::string url, std::optional<base::Cancelamento> fora) {
  auto leitura = buscar(std::move(url), Redirecao::seguirUma, std::move(fora));
  std::optional<std::string> r = co_await std::move(leitura);
  co_return r;
}

base::Tarefa<std::optional<std::string>> _lerPaginaFinal(std::string url, std::optional<base::Cancelamento> fora) {
  auto leitura = buscar(std::move(url), Redirecao::nenhuma, std::move(fora));
  std::optional<std::string> r = co_await std::move(leitura);
  co_return r;
}

base::Tarefa<std::string> _corpo(transporte::RespostaEmFluxo& resposta) {
  std::string guardado;
  auto pedacos = resposta.pedacos(65536);
  while (auto pedaco = co_await pedacos.proximo()) {
    // The chunk that would pass the limit is dropped whole; the rest is not read.
    if (guardado.size() + pedaco->size() > pagina::kMaximoDoCorpo) break;
    guardado += *pedaco;
  }
  co_return base::utf8Leniente(guardado);
}

std::string _texto(std::string_view html) {
  std::string s = semBlocos(html, "script");
  s = semBlocos(s, "style");
  s = semComentarios(s);
  s = trocarTags(s, true);
  s = trocarTags(s, false);
  // One after the other, as written: "&amp;lt;" ends as "<".
  s = trocarTodos(s, "&nbsp;", " ");
  s = trocarTodos(s, "&amp;", "&");
  s = trocarTodos(s, "&lt;", "<");
  s = trocarTodos(s, "&gt;", ">");
  s = trocarTodos(s, "&quot;", "\"");
  s = trocarTodos(s, "&#39;", "'");
  s = base::aparar(juntarBrancos(s));
  if (base::comprimentoUtf16(s) > pagina::kMaximoDoTexto) s = base::cortarUtf16(s, pagina::kMaximoDoTexto) + kNotaDoCorte;
  return s;
}

} // namespace zerezi::ferramentas
