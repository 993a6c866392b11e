#include "equipe/equipe_api.hpp"

#include <memory>

#include <glib.h>
#include <libsoup/soup.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "rede/chave_na_origem.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::json;

namespace equipe_api_detalhe {

struct ChaveGuardada {
  std::string chave;
  InstantaneoDaConta contexto;
};

struct Estado {
  ContextoDaContaApi guarda;
  EquipeApi::LeitorDeChave leitor;
  std::optional<ChaveGuardada> guardada;
  std::shared_ptr<transporte::ClienteHttp> cliente;
};

Estado& estado() {
  static Estado e;
  return e;
}

// Not translated: callers match it as it stands.
constexpr const char* kEntreNaConta = "Entre na sua conta Zerezi para usar a Equipe.";

struct Origem {
  std::string esquema;
  std::string host;
  int porta = -1;
  friend bool operator==(const Origem&, const Origem&) = default;
};

int portaPadrao(std::string_view esquema) {
  if (esquema == "https") return 443;
  if (esquema == "http") return 80;
  return -1;
}

std::optional<Origem> origemDe(GUri* uri) {
  if (!uri || !g_uri_get_scheme(uri) || !g_uri_get_host(uri)) return std::nullopt;
  Origem o;
  o.esquema = base::minusculas(g_uri_get_scheme(uri));
  o.host = base::minusculas(g_uri_get_host(uri));
  o.porta = g_uri_get_port(uri);
  if (o.porta <= 0) o.porta = portaPadrao(o.esquema);
  return o;
}

} // namespace equipe_api_detalhe

namespace ea = equipe_api_detalhe;

void EquipeApi::usarChave(LeitorDeChave leitor) { ea::estado().leitor = std::move(leitor); }

ContextoDaContaApi& EquipeApi::guarda() { return ea::estado().guarda; }

base::Tarefa<std::optional<EquipeApi::Credencial>> EquipeApi::credencial() {
  auto& e = ea::estado();
  const InstantaneoDaConta contexto = e.guarda.capturar();
  if (contexto.conta.empty() || contexto.provedor.empty()) co_return std::nullopt;
  if (e.guardada && e.guardada->contexto == contexto) co_return Credencial{contexto.baseUrl, e.guardada->chave};
  if (!e.leitor) co_return std::nullopt;
  // A copy: the reader may be replaced while this waits.
  LeitorDeChave leitor = e.leitor;
  auto leitura = leitor(contexto.provedor);
  std::string chave = co_await std::move(leitura);
  if (chave.empty()) co_return std::nullopt;
  // A key read across a change of account belongs to nobody.
  if (!e.guarda.atual(contexto)) co_return std::nullopt;
  e.guardada = ea::ChaveGuardada{chave, contexto};
  co_return Credencial{contexto.baseUrl, std::move(chave)};
}

std::optional<EquipeApi::Credencial> EquipeApi::credencialEmCache() {
  auto& e = ea::estado();
  if (!e.guardada || !e.guarda.atual(e.guardada->contexto)) return std::nullopt;
  return Credencial{e.guardada->contexto.baseUrl, e.guardada->chave};
}

base::Tarefa<json> EquipeApi::pedir(std::string metodo, std::string caminho) {
  return pedir(std::move(metodo), std::move(caminho), json(nullptr));
}

base::Tarefa<json> EquipeApi::pedir(std::string metodo, std::string caminho, json corpo, std::optional<Consulta> query,
                                    std::chrono::milliseconds prazo) {
  auto& e = ea::estado();
  const InstantaneoDaConta antes = e.guarda.capturar();
  auto leitura = credencial();
  const std::optional<Credencial> c = co_await std::move(leitura);
  e.guarda.conferir(antes);
  if (!c) throw ErroDeEstadoDaEquipe(ea::kEntreNaConta);
  if (!e.cliente) {
    e.cliente = transporte::newClient();
    transporte::manterChavesNaOrigem(e.cliente->sessao());
  }
  // Held for the whole request, so that esquecer() cannot free it underneath.
  const std::shared_ptr<transporte::ClienteHttp> cliente = e.cliente;
  const ZiVidu servico(c->baseUrl, c->chave, prazo, cliente->sessao());
  auto pedido = servico.equipe(std::move(metodo), std::move(caminho), std::move(corpo), std::move(query));
  json resposta = co_await std::move(pedido);
  e.guarda.conferir(antes);
  co_return resposta;
}

void EquipeApi::esquecer() {
  auto& e = ea::estado();
  e.guarda.esquecer();
  e.guardada.reset();
  // Requests still running hold the client: close their connections now, so
  // that none goes on under the old key.
  if (e.cliente) soup_session_abort(e.cliente->sessao());
  e.cliente.reset();
}

std::string EquipeApi::enderecoDoAnexo(std::string_view base, std::string_view sala, std::string_view anexo) {
  char* id = g_uri_escape_string(std::string(anexo).c_str(), nullptr, FALSE);
  std::string r = transporte::semBarrasNoFim(base) + "/zu/equipe" + caminhoCodificado({"sala", sala, "anexo"}) +
                  "?id=" + (id ? id : "");
  g_free(id);
  return r;
}

std::optional<std::string> EquipeApi::enderecoDaFoto(std::string_view base, std::string_view foto) {
  if (foto.empty()) return std::nullopt;
  const std::string raiz = transporte::semBarrasNoFim(base);
  const std::string junto = raiz + std::string(foto);
  // Encoded as it stands: decoding would turn "%2F" in a name into a "/"
  // and ask for another picture.
  GUri* daBase = g_uri_parse(raiz.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  GUri* daFoto = g_uri_parse(junto.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  std::optional<std::string> r;
  // The text glued to the base may move the host ("@other.host/x.png") or
  // the port; only an address on the base's own origin gets the key.
  if (daBase && daFoto && g_uri_get_userinfo(daFoto) == nullptr) {
    const auto a = ea::origemDe(daBase);
    const auto b = ea::origemDe(daFoto);
    if (a && b && *a == *b && (a->esquema == "http" || a->esquema == "https")) {
      char* texto = g_uri_to_string(daFoto);
      r = texto ? std::string(texto) : std::string();
      g_free(texto);
    }
  }
  if (daBase) g_uri_unref(daBase);
  if (daFoto) g_uri_unref(daFoto);
  return r;
}

std::string textoDoErroDaEquipe(std::exception_ptr erro) {
  if (!erro) return t("Não consegui falar com o servidor agora. Tente de novo.");
  try {
    std::rethrow_exception(erro);
  } catch (const LlmException& x) {
    if (const json* d = x.detalhes(); d && d->is_object()) {
      auto m = d->find("message");
      if (m != d->end()) {
        const std::string texto = base::aparar(m->is_string() ? m->get<std::string>() : m->dump());
        if (!texto.empty() && !m->is_null()) return texto;
      }
    }
    return x.error();
  } catch (const ErroDeEstadoDaEquipe& x) {
    return x.what();
  } catch (const ContaMudou& x) {
    return x.what();
  } catch (...) {
    return t("Não consegui falar com o servidor agora. Tente de novo.");
  }
}

base::Tarefa<std::vector<json>> membrosDaEquipe(std::string equipeId) {
  auto pedido = EquipeApi::pedir("GET", caminhoCodificado({equipeId}));
  const json resposta = co_await std::move(pedido);
  std::vector<json> r;
  auto m = resposta.find("membros");
  if (m != resposta.end() && m->is_array()) {
    for (const auto& x : *m)
      if (x.is_object()) r.push_back(x);
  }
  co_return r;
}

} // namespace zerezi
