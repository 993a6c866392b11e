#include "mensagens/estado/mensagens_api.hpp"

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

namespace mensagens_api_detalhe {

struct ChaveGuardada {
  std::string chave;
  InstantaneoDaConta contexto;
};

struct Estado {
  ContextoDaContaApi guarda;
  MensagensApi::Fonte fonte;
  MensagensApi::LeitorDoNome nome;
  std::optional<ChaveGuardada> guardada;
  std::shared_ptr<transporte::ClienteHttp> cliente;
};

Estado& estado() {
  static Estado e;
  return e;
}


// The shared client of the inbox; every message queued on it keeps its key
// on the service's origin.
std::shared_ptr<transporte::ClienteHttp> clienteCompartilhado() {
  auto& e = estado();
  if (!e.cliente) {
    e.cliente = transporte::newClient();
    transporte::manterChavesNaOrigem(e.cliente->sessao());
  }
  return e.cliente;
}

base::Tarefa<std::string> baixar(std::shared_ptr<transporte::ClienteHttp> cliente, std::string endereco,
                                 std::string chave, std::string textoDaFalha, SessaoDeMensagens sessao) {
  transporte::PedidoHttp pedido("GET", endereco);
  transporte::manterChaveNaOrigem(pedido.msg());
  pedido.cabecalho("Authorization", "Bearer " + chave);
  transporte::RespostaHttp resposta;
  try {
    auto envio = transporte::pedirTexto(*cliente, pedido, MensagensApi::prazoDasMidias);
    resposta = co_await std::move(envio);
  } catch (const LlmException&) {
    // No answer at all (the network, the time limit): not the service's refusal.
    throw std::runtime_error("download_sem_resposta");
  }
  sessao.conferir();
  if (resposta.status != 200) throw ErroDeEstadoMensagens(std::move(textoDaFalha));
  co_return std::move(resposta.corpo);
}

std::string escaparNaConsulta(std::string_view v) {
  char* e = g_uri_escape_string(std::string(v).c_str(), nullptr, FALSE);
  std::string r = e ? e : "";
  g_free(e);
  return r;
}

} // namespace mensagens_api_detalhe

namespace ma = mensagens_api_detalhe;

SessaoDeMensagens::SessaoDeMensagens(InstantaneoDaConta contexto, std::string nome)
    : contexto_(std::move(contexto)), nome_(std::move(nome)) {}

bool SessaoDeMensagens::atual() const { return MensagensApi::guarda().atual(contexto_); }

void SessaoDeMensagens::conferir() const { MensagensApi::guarda().conferir(contexto_); }

MensagensApi& MensagensApi::instance() {
  static MensagensApi api;
  return api;
}

void MensagensApi::usar(Fonte fonte) { ma::estado().fonte = std::move(fonte); }

void MensagensApi::usarNome(LeitorDoNome leitor) { ma::estado().nome = std::move(leitor); }

ContextoDaContaApi& MensagensApi::guarda() { return ma::estado().guarda; }

const base::ChaveDeZona<SessaoDeMensagens>& MensagensApi::chaveDaSessao() {
  static const base::ChaveDeZona<SessaoDeMensagens> chave;
  return chave;
}

base::Tarefa<std::optional<MensagensApi::Credencial>> MensagensApi::credencial() {
  auto& e = ma::estado();
  const InstantaneoDaConta contexto = e.guarda.capturar();
  // A context that names nothing at all means no account reader is installed
  // (a bare harness): the key source alone decides, and nothing is cached.
  const bool semLeitor = contexto.baseUrl.empty() && contexto.conta.empty() && contexto.provedor.empty();
  if (!semLeitor && (contexto.conta.empty() || contexto.provedor.empty())) co_return std::nullopt;
  if (!semLeitor && e.guardada && e.guardada->contexto == contexto)
    co_return Credencial{contexto.baseUrl, e.guardada->chave};
  if (!e.fonte) co_return std::nullopt;
  // A copy: the source may be replaced while this waits.
  Fonte fonte = e.fonte;
  auto leitura = fonte();
  std::optional<Credencial> lida = co_await std::move(leitura);
  if (!lida || lida->chave.empty()) co_return std::nullopt;
  if (semLeitor) {
    if (lida->endereco.empty()) co_return std::nullopt;
    co_return lida;
  }
  // A key read across a change of account belongs to nobody.
  if (!e.guarda.atual(contexto)) co_return std::nullopt;
  e.guardada = ma::ChaveGuardada{lida->chave, contexto};
  co_return Credencial{contexto.baseUrl, std::move(lida->chave)};
}

base::Tarefa<json> MensagensApi::pedir(std::string metodo, std::string caminho) {
  return pedir(std::move(metodo), std::move(caminho), json(nullptr));
}

base::Tarefa<json> MensagensApi::pedir(std::string metodo, std::string caminho, json corpo,
                                       std::chrono::milliseconds prazo, std::optional<Consulta> query) {
  const SessaoDeMensagens sessao = capturarSessao();
  sessao.conferir();
  auto leitura = credencial();
  const std::optional<Credencial> c = co_await std::move(leitura);
  sessao.conferir();
  if (!c) throw ErroDeEstadoMensagens(t("Entre na sua conta Zerezi para usar Mensagens."));
  // Held for the whole request, so that esquecer() cannot close it underneath.
  const std::shared_ptr<transporte::ClienteHttp> cliente = ma::clienteCompartilhado();
  const ZiVidu servico(c->endereco, c->chave, prazo, cliente->sessao());
  auto pedido = servico.mensagens(std::move(metodo), std::move(caminho), std::move(corpo), std::move(query));
  json resposta = co_await std::move(pedido);
  sessao.conferir();
  co_return resposta;
}

SessaoDeMensagens MensagensApi::capturarSessao() {
  if (const SessaoDeMensagens* s = chaveDaSessao().ler()) return *s;
  auto& e = ma::estado();
  return SessaoDeMensagens(e.guarda.capturar(), e.nome ? e.nome() : std::string());
}

void MensagensApi::esquecer() {
  auto& e = ma::estado();
  e.guarda.esquecer();
  e.guardada.reset();
  e.cliente.reset();
}

base::Tarefa<std::string> MensagensApi::baixarMidia(std::string conta, std::string midia) {
  const SessaoDeMensagens sessao = capturarSessao();
  auto leitura = credencial();
  const std::optional<Credencial> c = co_await std::move(leitura);
  sessao.conferir();
  if (!c) throw ErroDeEstadoMensagens(t("Entre na sua conta Zerezi."));
  std::string endereco = transporte::semBarrasNoFim(c->endereco) + "/zu/mensagens/conta/" + conta +
                         "/midia?id=" + ma::escaparNaConsulta(midia);
  auto baixa = ma::baixar(ma::clienteCompartilhado(), std::move(endereco), c->chave,
                          t("A plataforma não entregou este arquivo."), sessao);
  co_return co_await std::move(baixa);
}

base::Tarefa<std::string> baixarDeMensagens(std::string caminho, std::optional<Consulta> query) {
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  auto leitura = MensagensApi::credencial();
  const std::optional<MensagensApi::Credencial> c = co_await std::move(leitura);
  sessao.conferir();
  if (!c) throw ErroDeEstadoMensagens(t("Entre na sua conta Zerezi."));
  std::string endereco = transporte::semBarrasNoFim(c->endereco) + "/zu/mensagens" + caminho;
  if (query) {
    if (auto q = endereco.find('?'); q != std::string::npos) endereco.erase(q);
    char sep = '?';
    for (const auto& [k, v] : *query) {
      endereco += sep + ma::escaparNaConsulta(k) + "=" + ma::escaparNaConsulta(v);
      sep = '&';
    }
  }
  // A client of its own: an export may be large and slow.
  auto proprio = std::make_shared<transporte::ClienteHttp>();
  auto baixa = ma::baixar(std::move(proprio), std::move(endereco), c->chave, t("Não consegui gerar o arquivo agora."),
                          sessao);
  co_return co_await std::move(baixa);
}

std::string textoDoErroDeMensagens(std::exception_ptr erro) {
  if (!erro) return t("Não consegui falar com o servidor. Tente de novo.");
  try {
    std::rethrow_exception(erro);
  } catch (const LlmException& x) {
    // A failure of the network itself brought no word from the service.
    if (!x.status() && x.tipo() == "rede") return t("Não consegui falar com o servidor. Tente de novo.");
    if (const json* d = x.detalhes(); d && d->is_object()) {
      auto m = d->find("message");
      if (m != d->end() && m->is_string() && !base::aparar(m->get_ref<const std::string&>()).empty())
        return m->get<std::string>();
    }
    return x.error();
  } catch (const ErroDeEstadoMensagens& x) {
    return x.what();
  } catch (const ContaMudou& x) {
    return x.what();
  } catch (...) {
    return t("Não consegui falar com o servidor. Tente de novo.");
  }
}

std::string componenteDaUriMensagens(std::string_view texto) {
  char* e = g_uri_escape_string(std::string(texto).c_str(), "!*'()", FALSE);
  std::string r = e ? e : "";
  g_free(e);
  return r;
}

} // namespace zerezi
