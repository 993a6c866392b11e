#include "tests/llm/certificacao/modelo_de_teste.hpp"

#include <glib.h>

#include "rede/llm_exception.hpp"

namespace teste {

using namespace std::chrono_literals;
using zerezi::LlmEvent;
using zerezi::PedidoFerramenta;

namespace {

bool terminaCom(const std::string& s, const std::string& fim) {
  return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
}

bool comecaCom(const std::string& s, const std::string& inicio) { return s.rfind(inicio, 0) == 0; }

std::string antesDe(const std::string& s, const std::string& fim) { return s.substr(0, s.size() - fim.size()); }

PedidoFerramenta chamada(std::string id, std::string nome, Json argumentos) {
  PedidoFerramenta p;
  p.id = std::move(id);
  p.nome = std::move(nome);
  p.argumentos = zerezi::ValorJson(std::move(argumentos));
  return p;
}

Json args(Json rodada, std::string valor) {
  Json a = Json::object();
  a["rodada"] = std::move(rodada);
  a["valor"] = std::move(valor);
  return a;
}

// What the last tool result of the history told the model.
Json ultimoResultado(const Chamada& c) {
  for (auto it = c.mensagens.rbegin(); it != c.mensagens.rend(); ++it) {
    if (it->role == "tool" && !it->respostas.empty()) return Json::parse(it->respostas.front().texto);
  }
  return Json::object();
}

} // namespace

base::Fluxo<LlmEvent> ModeloDeTeste::chat(std::string apiKey, std::vector<zerezi::OutMessage> messages,
                                          std::string model, zerezi::ChatOptions options, zerezi::ProviderProfile,
                                          zerezi::PedidoDeChat pedido) {
  Chamada c{std::move(apiKey), std::move(messages), std::move(model), std::move(options), std::move(pedido)};
  chamadas.push_back(c);
  return tocar(planejar(c), vivos);
}

base::Tarefa<std::vector<std::string>> ModeloDeTeste::models(std::string, zerezi::ProviderProfile&) { co_return {}; }

std::vector<const Chamada*> ModeloDeTeste::chamadasCom(const std::string& trecho) const {
  std::vector<const Chamada*> r;
  for (const auto& c : chamadas) {
    if (terminaCom(c.options.conversationId, trecho) || comecaCom(c.ultimoTexto(), trecho)) r.push_back(&c);
  }
  return r;
}

Roteiro ModeloDeTeste::planejar(const Chamada& c) const {
  Roteiro r;
  const std::string& cid = c.options.conversationId;
  const std::string& texto = c.ultimoTexto();

  if (terminaCom(cid, "-ferramenta-1")) {
    const std::string marcador = antesDe(cid, "-ferramenta-1");
    std::vector<PedidoFerramenta> pedidos;
    switch (falha) {
    case Falha::semFerramenta:
      r.eventos.push_back(LlmEvent::delta("Prefiro não usar ferramentas."));
      r.eventos.push_back(LlmEvent::done(std::nullopt));
      return r;
    case Falha::erroNaRodada:
      r.eventos.push_back(LlmEvent::error("Modelo sobrecarregado no momento."));
      return r;
    case Falha::rodadaTrava:
      r.trava = true;
      return r;
    case Falha::rodadaFalha:
      r.falha = "Sem conexão com exemplo.test: recusada";
      return r;
    case Falha::duasChamadas:
      pedidos.push_back(chamada("c1", "zerezi_sonda_code", args(1, marcador)));
      pedidos.push_back(chamada("c1b", "zerezi_sonda_code", args(1, marcador)));
      break;
    case Falha::outroNome:
      pedidos.push_back(chamada("c1", "outra_ferramenta", args(1, marcador)));
      break;
    case Falha::valorComBrancos:
      pedidos.push_back(chamada("c1", "zerezi_sonda_code", args(1, " " + marcador)));
      break;
    case Falha::rodadaEmTexto:
      pedidos.push_back(chamada("c1", "zerezi_sonda_code", args("1", marcador)));
      break;
    default:
      pedidos.push_back(chamada("c1", "zerezi_sonda_code", args(1, marcador)));
    }
    r.eventos.push_back(LlmEvent::delta("Chamando a sonda."));
    std::vector<zerezi::ValorJson> blocos;
    blocos.emplace_back(Json{{"bloco", 1}});
    auto evento = LlmEvent::ferramentas(std::move(pedidos), std::move(blocos));
    r.eventos.push_back(std::move(evento));
    r.eventos.push_back(LlmEvent::done(std::nullopt));
    return r;
  }
  if (terminaCom(cid, "-ferramenta-2")) {
    const std::string desafio = ultimoResultado(c).value("proximo_desafio", "");
    std::vector<PedidoFerramenta> pedidos;
    pedidos.push_back(chamada(falha == Falha::idRepetido ? "c1" : "c2", "zerezi_sonda_code", args(2, desafio)));
    r.eventos.push_back(LlmEvent::ferramentas(std::move(pedidos)));
    r.eventos.push_back(LlmEvent::done(std::nullopt));
    return r;
  }
  if (terminaCom(cid, "-ferramenta-final")) {
    r.eventos.push_back(LlmEvent::delta(ultimoResultado(c).value("comprovante_final", "")));
    r.eventos.push_back(LlmEvent::done(std::nullopt));
    return r;
  }
  if (comecaCom(texto, "Responda somente com ")) {
    const std::string marcador = texto.substr(21, texto.find(',') - 21);
    r.eventos.push_back(LlmEvent::delta(marcador));
    if (falha != Falha::semFim) r.eventos.push_back(LlmEvent::done(std::nullopt));
    return r;
  }
  if (comecaCom(texto, "Inicie uma resposta longa")) {
    if (falha == Falha::deadlineIgnorado) {
      r.eventos.push_back(LlmEvent::delta("Resposta curta."));
      r.eventos.push_back(LlmEvent::done(std::nullopt));
      return r;
    }
    if (falha == Falha::timeoutFalha) {
      r.falha = "Provedor com erro (HTTP 500)";
      return r;
    }
    r.semFim = true;
    return r;
  }
  if (cid.find("-contexto-") != std::string::npos) {
    const auto p = texto.find("MARCADOR_FINAL=") + 15;
    const std::string marcador = texto.substr(p, texto.find('\n', p) - p);
    r.eventos.push_back(LlmEvent::delta(falha == Falha::marcadorErrado ? std::string("zerezi-outro") : marcador));
    r.eventos.push_back(LlmEvent::done(std::nullopt));
    return r;
  }
  if (terminaCom(cid, "-instancia-original")) {
    std::string resposta = "CONFIRMADO";
    if (falha == Falha::confirmadoComPonto) resposta = "CONFIRMADO.";
    if (falha == Falha::confirmadoComBrancos) resposta = "  CONFIRMADO\n";
    r.eventos.push_back(LlmEvent::delta(resposta));
    r.eventos.push_back(LlmEvent::done(std::nullopt));
    return r;
  }
  if (terminaCom(cid, "-nova-instancia")) {
    // Only what the history carries: the code of the first message.
    const std::string& primeira = c.mensagens.front().content;
    const auto p = primeira.find("código ") + std::string("código ").size();
    const std::string codigo = primeira.substr(p, primeira.find(' ', p) - p);
    r.eventos.push_back(LlmEvent::delta(falha == Falha::retomadaDiferente ? std::string("zerezi-outro") : codigo));
    r.eventos.push_back(LlmEvent::done(std::nullopt));
    return r;
  }
  if (comecaCom(texto, "Conte lentamente")) {
    if (falha == Falha::soDoneNoCancelamento) {
      r.eventos.push_back(LlmEvent::done(std::nullopt));
      return r;
    }
    if (falha == Falha::cancelamentoIgnorado) {
      r.eventos.push_back(LlmEvent::delta("1\n"));
      r.eventos.push_back(LlmEvent::done(std::nullopt));
      return r;
    }
    r.semFim = true;
    return r;
  }
  r.eventos.push_back(LlmEvent::error("roteiro sem resposta para: " + cid));
  return r;
}

// Kept plain: the plan is made outside, the stream only plays it.
base::Fluxo<LlmEvent> tocar(Roteiro roteiro, int& vivos) {
  Vivo vivo(vivos);
  co_await base::esperar(1ms);
  if (roteiro.antes) roteiro.antes();
  for (auto& e : roteiro.eventos) co_yield std::move(e);
  if (roteiro.falha) throw zerezi::LlmException(*roteiro.falha);
  if (roteiro.trava) co_await base::esperar(10s);
  for (int i = 1; roteiro.semFim; ++i) {
    auto e = LlmEvent::delta(std::to_string(i) + "\n");
    co_yield std::move(e);
    co_await base::esperar(2ms);
  }
}

base::Fluxo<LlmEvent> TransporteSimples::chat(std::string, std::vector<zerezi::OutMessage>, std::string,
                                              zerezi::ChatOptions, zerezi::ProviderProfile, zerezi::PedidoDeChat) {
  ++chamadas;
  co_yield LlmEvent::done(std::nullopt);
}

base::Tarefa<std::vector<std::string>> TransporteSimples::models(std::string, zerezi::ProviderProfile&) {
  co_return {};
}

zerezi::ProviderProfile perfilDeTeste(Json infoDoModelo) {
  zerezi::ProviderProfile p("prov-1");
  p.name = "Provedor";
  p.kind = zerezi::ProviderKind::openai;
  p.baseUrl = "https://api.exemplo.test/v1";
  p.presetId = "exemplo";
  Json info = Json::object();
  info["m"] = std::move(infoDoModelo);
  info["outro"] = Json{{"tools", true}};
  p.modelInfo = zerezi::ValorJson(std::move(info));
  return p;
}

zerezi::LimitesDaCertificacao limitesCurtos() {
  zerezi::LimitesDaCertificacao l;
  l.ocioso = 300ms;
  l.atividade = 300ms;
  l.deadline = 30ms;
  l.ociosoRuntime = 300ms;
  return l;
}

std::string sha256(const std::string& texto) {
  gchar* h = g_compute_checksum_for_string(G_CHECKSUM_SHA256, texto.c_str(), static_cast<gssize>(texto.size()));
  std::string r = h;
  g_free(h);
  return r;
}

} // namespace teste
