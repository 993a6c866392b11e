// The probes of the coding certification and the full run over an HTTP
// transport.
#include <algorithm>
#include <fstream>

#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/certificacao/certificacao_de_modelo.hpp"
#include "llm/certificacao/certificacao_privado.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi {

using certificacao::comoTexto;
using certificacao::Json;
using certificacao::proximoComLimite;
using certificacao::Relogio;
using certificacao::textoDoErro;

namespace {

constexpr std::string_view kNomeDaSonda = "zerezi_sonda_code";

// Outcome of one short streamed request.
struct RespostaDaProva {
  std::string texto;
  bool teveDelta = false;
  bool teveFim = false;
};

// Outcome of one tool round.
struct RodadaFerramentas {
  std::vector<PedidoFerramenta> pedidos;
  std::vector<ValorJson> blocos;
  std::string erro;
};

ChatOptions opcoesDaConversa(std::string conversa) {
  ChatOptions o;
  o.conversationId = std::move(conversa);
  return o;
}

std::vector<OutMessage> umaMensagem(std::string texto) {
  std::vector<OutMessage> r;
  r.emplace_back("user", std::move(texto));
  return r;
}

std::string emMs(std::chrono::steady_clock::duration d) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

FerramentaSpec ferramentaDaSonda() {
  Json esquema = Json::object();
  esquema["type"] = "object";
  Json rodada = Json::object();
  rodada["type"] = "integer";
  rodada["enum"] = Json::array({1, 2});
  Json valor = Json::object();
  valor["type"] = "string";
  esquema["properties"] = Json::object();
  esquema["properties"]["rodada"] = rodada;
  esquema["properties"]["valor"] = valor;
  esquema["required"] = Json::array({"rodada", "valor"});
  return FerramentaSpec{std::string(kNomeDaSonda),
                        "Executa uma etapa descartável da homologação. Obedeça rodada e valor.", ValorJson(esquema)};
}

// Short request: no system text, no tools. Any failure, the idle limit
// included, ends reading quietly with what arrived.
base::Tarefa<RespostaDaProva> respostaCurta(LlmTransport& transporte, const std::string& apiKey,
                                            std::vector<OutMessage> mensagens, const std::string& modelo,
                                            ChatOptions options, const ProviderProfile& perfil,
                                            std::chrono::milliseconds ocioso) {
  RespostaDaProva r;
  auto fluxo = transporte.chat(apiKey, std::move(mensagens), modelo, std::move(options), perfil);
  try {
    while (auto ev = co_await proximoComLimite(fluxo, ocioso)) {
      if (ev->tipo == "delta") {
        r.texto += ev->texto;
        r.teveDelta = true;
      } else if (ev->tipo == "done") {
        r.teveFim = true;
      }
    }
  } catch (...) {
  }
  co_return r;
}

// One tool round; here a failure of the stream is the caller's.
base::Tarefa<RodadaFerramentas> coletarRodadaFerramentas(TransporteDeFerramentas& transporte, const std::string& apiKey,
                                                         std::vector<OutMessage> historico, const std::string& modelo,
                                                         ChatOptions options, const ProviderProfile& perfil,
                                                         std::chrono::milliseconds ocioso) {
  PedidoDeChat pedido;
  pedido.system = "Homologação descartável. Use apenas a ferramenta oferecida e respeite o protocolo de duas rodadas.";
  pedido.ferramentas.push_back(ferramentaDaSonda());
  auto fluxo = transporte.chat(apiKey, std::move(historico), modelo, std::move(options), perfil, std::move(pedido));
  RodadaFerramentas r;
  while (auto ev = co_await proximoComLimite(fluxo, ocioso)) {
    if (ev->tipo == "ferramentas") {
      r.pedidos = ev->pedidos;
      r.blocos = ev->blocos;
    } else if (ev->tipo == "error") {
      r.erro = ev->erro && !ev->erro->empty() ? *ev->erro : "O provedor devolveu erro na ferramenta.";
    }
  }
  co_return r;
}

bool pedidoValido(const RodadaFerramentas& rodada, std::int64_t numero, const std::string& valor) {
  if (rodada.pedidos.size() != 1) return false;
  const auto& p = rodada.pedidos.front();
  if (p.argumentosIlegiveis || p.nome != kNomeDaSonda) return false;
  const Json& args = p.argumentos.json();
  if (!args.is_object()) return false;
  const auto r = args.find("rodada");
  const auto v = args.find("valor");
  if (r == args.end() || v == args.end()) return false;
  const auto n = certificacao::inteiroDoTexto(comoTexto(*r));
  return n && *n == numero && comoTexto(*v) == valor;
}

OutMessage mensagemDoAssistente(const RodadaFerramentas& rodada) {
  OutMessage m("assistant", "");
  m.pedidos = rodada.pedidos;
  m.blocos = rodada.blocos;
  return m;
}

OutMessage mensagemDaFerramenta(const PedidoFerramenta& pedido, const Json& resultado) {
  RespostaFerramenta r;
  r.id = pedido.id;
  r.nome = pedido.nome;
  r.ok = true;
  r.texto = resultado.dump();
  OutMessage m("tool", "");
  m.respostas.push_back(std::move(r));
  return m;
}

base::Tarefa<ResultadoProvaCode> provarCicloCompletoDeFerramentas(const std::string& apiKey, const std::string& modelo,
                                                                  const ProviderProfile& perfil,
                                                                  LlmTransport& transporte, const std::string& marcador,
                                                                  std::chrono::milliseconds ocioso) {
  auto* comFerramentas = dynamic_cast<TransporteDeFerramentas*>(&transporte);
  if (!comFerramentas || !comFerramentas->suportaFerramentas(perfil, modelo)) {
    co_return ResultadoProvaCode{false, "O transporte não implementa tool calling."};
  }
  const std::string desafio = certificacao::sha256Hex(marcador + ":primeira-execucao").substr(0, 24);
  const std::string comprovante = certificacao::sha256Hex(marcador + ":" + desafio + ":segunda-execucao").substr(0, 24);

  std::string falha;
  try {
    auto historico = umaMensagem(
        "Inicie uma prova em duas rodadas. Na primeira, chame zerezi_sonda_code com rodada=1 e valor=" + marcador +
        ". Depois de receber o resultado executado, chame a mesma ferramenta com rodada=2 e o "
        "valor proximo_desafio devolvido. Depois do segundo resultado, responda somente com o "
        "comprovante_final devolvido.");

    auto t1 = coletarRodadaFerramentas(*comFerramentas, apiKey, historico, modelo,
                                       opcoesDaConversa(marcador + "-ferramenta-1"), perfil, ocioso);
    const RodadaFerramentas r1 = co_await std::move(t1);
    if (!pedidoValido(r1, 1, marcador)) {
      co_return ResultadoProvaCode{
          false, r1.erro.empty() ? "A primeira rodada não pediu a ferramenta com os argumentos esperados." : r1.erro};
    }
    Json resultado1 = Json::object();
    resultado1["rodada_executada"] = 1;
    resultado1["proximo_desafio"] = desafio;
    historico.push_back(mensagemDoAssistente(r1));
    historico.push_back(mensagemDaFerramenta(r1.pedidos.front(), resultado1));

    auto t2 = coletarRodadaFerramentas(*comFerramentas, apiKey, historico, modelo,
                                       opcoesDaConversa(marcador + "-ferramenta-2"), perfil, ocioso);
    const RodadaFerramentas r2 = co_await std::move(t2);
    // The same id again means the model did not see the first result.
    if (!pedidoValido(r2, 2, desafio) || r2.pedidos.front().id == r1.pedidos.front().id) {
      co_return ResultadoProvaCode{
          false, r2.erro.empty() ? "A segunda rodada não consumiu o retorno executado da primeira." : r2.erro};
    }
    Json resultado2 = Json::object();
    resultado2["rodada_executada"] = 2;
    resultado2["comprovante_final"] = comprovante;
    historico.push_back(mensagemDoAssistente(r2));
    historico.push_back(mensagemDaFerramenta(r2.pedidos.front(), resultado2));

    auto t3 = respostaCurta(transporte, apiKey, std::move(historico), modelo,
                            opcoesDaConversa(marcador + "-ferramenta-final"), perfil, ocioso);
    const RespostaDaProva fim = co_await std::move(t3);
    if (fim.teveDelta && fim.teveFim && base::aparar(fim.texto) == comprovante) {
      co_return ResultadoProvaCode{
          true, "Duas rodadas foram executadas, devolvidas ao modelo e finalizadas com comprovante."};
    }
    co_return ResultadoProvaCode{false, "O modelo não finalizou com o comprovante produzido pela segunda execução."};
  } catch (...) {
    falha = textoDoErro(std::current_exception());
  }
  co_return ResultadoProvaCode{false, "O ciclo de ferramentas falhou: " + falha};
}

base::Tarefa<ResultadoProvaCode> provarContextoLongo(const std::string& apiKey, const std::string& modelo,
                                                     const ProviderProfile& perfil, LlmTransport& transporte,
                                                     const std::string& marcador, std::chrono::milliseconds ocioso) {
  const auto limite = CertificacaoDeModelo::_limiteContextoConfigurado(perfil, modelo);
  if (!limite || *limite < 65536) {
    co_return ResultadoProvaCode{false, "Configure context_window/context_length antes da homologação."};
  }
  const std::string l = std::to_string(*limite);
  const std::string b = std::to_string(CertificacaoDeModelo::_orcamentoDoContexto(*limite));
  auto t = respostaCurta(transporte, apiKey,
                         umaMensagem(CertificacaoDeModelo::_contextoParaLimite(*limite, marcador) +
                                     "\nResponda somente " + marcador + "."),
                         modelo, opcoesDaConversa(marcador + "-contexto-" + l), perfil, ocioso);
  const RespostaDaProva r = co_await std::move(t);
  if (r.teveDelta && r.teveFim && base::aparar(r.texto) == marcador) {
    co_return ResultadoProvaCode{true, "Janela mínima declarada de " + l + " tokens preservou o marcador com " + b +
                                           " caracteres ASCII conservadores."};
  }
  co_return ResultadoProvaCode{false, "O limite configurado de " + l + " tokens não foi comprovado."};
}

void escreverTudo(const std::string& caminho, const std::string& texto) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f << texto;
  f.flush();
  if (!f) throw std::runtime_error("Não foi possível gravar " + caminho + ".");
}

base::Tarefa<ResultadoProvaCode> provarRetomadaPersistida(const std::string& apiKey, const std::string& modelo,
                                                          const ProviderProfile& perfil, LlmTransport& transporte,
                                                          const std::string& marcador,
                                                          std::chrono::milliseconds ocioso) {
  // Not caught: without its folder the run cannot go on.
  const std::string pasta = certificacao::criarPastaTemporaria("zerezi-homologacao-retomada-");
  struct Limpeza {
    std::string pasta;
    ~Limpeza() { certificacao::apagarPasta(pasta); }
  } limpeza{pasta};

  std::string falha;
  try {
    const std::string primeira = "Memorize o código " + marcador + " e responda apenas CONFIRMADO.";
    auto t1 = respostaCurta(transporte, apiKey, umaMensagem(primeira), modelo,
                            opcoesDaConversa(marcador + "-instancia-original"), perfil, ocioso);
    const RespostaDaProva original = co_await std::move(t1);
    if (!original.teveFim || base::aparar(original.texto) != "CONFIRMADO") {
      co_return ResultadoProvaCode{false, "A instância original não confirmou o estado a persistir."};
    }

    const std::string arquivo = pasta + "/historico.json";
    Json historico = Json::array();
    Json usuario = Json::object();
    usuario["role"] = "user";
    usuario["text"] = primeira;
    Json assistente = Json::object();
    assistente["role"] = "assistant";
    assistente["text"] = original.texto;
    historico.push_back(usuario);
    historico.push_back(assistente);
    escreverTudo(arquivo, historico.dump(-1, ' ', false, Json::error_handler_t::replace));

    const Json lido = Json::parse(CertificacaoDeModelo::_lerSeExiste(arquivo));
    if (!lido.is_array()) co_return ResultadoProvaCode{false, "O histórico persistido ficou ilegível."};
    std::vector<OutMessage> mensagens;
    for (const auto& item : lido) {
      if (!item.is_object()) continue;
      const auto role = item.find("role");
      const auto text = item.find("text");
      mensagens.emplace_back(role == item.end() ? "" : comoTexto(*role), text == item.end() ? "" : comoTexto(*text));
    }
    mensagens.emplace_back("user", "Após esta reconexão, responda somente com o código memorizado.");

    auto t2 = respostaCurta(transporte, apiKey, std::move(mensagens), modelo,
                            opcoesDaConversa(marcador + "-nova-instancia"), perfil, ocioso);
    const RespostaDaProva nova = co_await std::move(t2);
    if (nova.teveDelta && nova.teveFim && base::aparar(nova.texto) == marcador) {
      co_return ResultadoProvaCode{true, "Histórico persistido foi recarregado por uma nova requisição independente."};
    }
    co_return ResultadoProvaCode{false, "A nova requisição não recuperou o estado persistido."};
  } catch (...) {
    falha = textoDoErro(std::current_exception());
  }
  co_return ResultadoProvaCode{false, "A retomada persistida falhou: " + falha};
}

// The token the transport aborts on, following the caller's one if any.
CancelamentoDaResposta corteDe(const ChatOptions& options) {
  return CancelamentoDaResposta::filhoDe(options.cancelamento ? &*options.cancelamento : nullptr);
}

} // namespace

// ---- the cancellation and deadline probes ----

base::Tarefa<ResultadoProvaCode> CertificacaoDeModelo::_provarCancelamento(std::string apiKey, std::string modelo,
                                                                           ProviderProfile perfil,
                                                                           std::shared_ptr<LlmTransport> transporte,
                                                                           ChatOptions options,
                                                                           LimitesDaCertificacao limites) {
  const CancelamentoDaResposta corte = corteDe(options);
  options.cancelamento = corte;
  std::optional<base::Fluxo<LlmEvent>> fluxo;
  std::string falha;
  try {
    fluxo.emplace(transporte->chat(apiKey, umaMensagem("Conte lentamente de 1 a 200, um número por linha."), modelo,
                                   std::move(options), perfil));

    // A sign of activity that can be cancelled: anything but an end.
    {
      base::Cancelamento prazo;
      Relogio relogio(limites.atividade, prazo);
      for (;;) {
        std::optional<LlmEvent> ev;
        try {
          ev = co_await fluxo->proximo(prazo);
        } catch (const base::TarefaCancelada&) {
          if (!prazo.cancelado()) throw;
          throw LlmException("Nenhuma atividade cancelável chegou em " + std::to_string(limites.atividade.count()) +
                             " ms.");
        }
        if (!ev) throw LlmException("O stream terminou sem atividade cancelável.");
        if (ev->tipo != "done" && ev->tipo != "error") break;
      }
    }

    // One turn of the loop: whatever the stream has ready is taken, and an
    // end reached meanwhile leaves nothing to cancel.
    {
      base::Cancelamento volta;
      Relogio relogio(std::chrono::milliseconds(0), volta);
      bool terminou = false;
      try {
        while (!terminou) {
          if (!co_await fluxo->proximo(volta)) terminou = true;
        }
      } catch (const base::TarefaCancelada&) {
        terminou = !volta.cancelado();
      } catch (...) {
        terminou = true;
      }
      if (terminou) throw LlmException("O stream terminou antes de receber o cancelamento.");
    }

    const auto inicio = std::chrono::steady_clock::now();
    corte.cancelar();
    fluxo.reset();
    const auto levou = std::chrono::steady_clock::now() - inicio;
    if (levou >= limites.desistencia) {
      throw LlmException("O cancelamento levou mais de " + std::to_string(limites.desistencia.count()) + " ms.");
    }
    co_return ResultadoProvaCode{true, "Stream cancelado em " + emMs(levou) + " ms."};
  } catch (...) {
    falha = textoDoErro(std::current_exception());
  }
  corte.cancelar();
  fluxo.reset();
  co_return ResultadoProvaCode{false, "Cancelamento falhou: " + falha};
}

base::Tarefa<ResultadoProvaCode> CertificacaoDeModelo::_provarTimeoutReal(std::string apiKey, std::string modelo,
                                                                          ProviderProfile perfil,
                                                                          std::shared_ptr<LlmTransport> transporte,
                                                                          ChatOptions options,
                                                                          LimitesDaCertificacao limites) {
  const CancelamentoDaResposta corte = corteDe(options);
  options.cancelamento = corte;
  std::optional<base::Fluxo<LlmEvent>> fluxo;
  std::string falha;
  try {
    fluxo.emplace(transporte->chat(apiKey,
                                   umaMensagem("Inicie uma resposta longa e contínua. Não conclua antes de receber um "
                                               "cancelamento do cliente."),
                                   modelo, std::move(options), perfil));
    base::Cancelamento prazo;
    Relogio relogio(limites.deadline, prazo);
    bool terminou = false;
    bool venceu = false;
    std::string falhaDoStream;
    try {
      while (!terminou) {
        if (!co_await fluxo->proximo(prazo)) terminou = true;
      }
    } catch (const base::TarefaCancelada&) {
      if (prazo.cancelado()) {
        venceu = true;
      } else {
        falhaDoStream = textoDoErro(std::current_exception());
      }
    } catch (...) {
      falhaDoStream = textoDoErro(std::current_exception());
    }
    if (terminou) co_return ResultadoProvaCode{false, "O stream terminou antes do deadline controlado."};
    if (!venceu) co_return ResultadoProvaCode{false, "O stream falhou antes do deadline: " + falhaDoStream};

    const auto inicio = std::chrono::steady_clock::now();
    corte.cancelar();
    fluxo.reset();
    const auto levou = std::chrono::steady_clock::now() - inicio;
    if (levou >= limites.desistencia) {
      co_return ResultadoProvaCode{false, "O deadline disparou, mas não cancelou o stream: " +
                                              textoDoErro("O cancelamento levou mais de " +
                                                          std::to_string(limites.desistencia.count()) + " ms.")};
    }
    co_return ResultadoProvaCode{true, "Deadline de " + std::to_string(limites.deadline.count()) +
                                           " ms disparou e cancelou o stream em " + emMs(levou) + " ms."};
  } catch (...) {
    falha = textoDoErro(std::current_exception());
  }
  corte.cancelar();
  fluxo.reset();
  co_return ResultadoProvaCode{false, "A prova de timeout falhou: " + falha};
}

// ---- the full run ----

base::Tarefa<CertificacaoCode> CertificacaoDeModelo::sondarCompleta(std::string apiKey, std::string modelo,
                                                                    ProviderProfile& perfil,
                                                                    std::shared_ptr<LlmTransport> transporte,
                                                                    LimitesDaCertificacao limites) {
  const std::string assinatura = assinaturaAmbiente(modelo, perfil);
  const std::string marcador = _novoMarcador();
  const ProviderProfile copia = perfil;
  ProvasCode provas;

  auto ferramentas = provarCicloCompletoDeFerramentas(apiKey, modelo, copia, *transporte, marcador, limites.ocioso);
  const ResultadoProvaCode ciclo = co_await std::move(ferramentas);
  provas.registrar(ProvaCode::ferramentas, ciclo);
  // Without a tool cycle the rest says nothing for coding.
  if (!ciclo.aprovado) {
    co_return _gravar(perfil, modelo, EstadoCertificacaoCode::reprovado, ciclo.detalhe, assinatura, provas);
  }

  auto streaming =
      respostaCurta(*transporte, apiKey, umaMensagem("Responda somente com " + marcador + ", sem pontuação."), modelo,
                    ChatOptions(), copia, limites.ocioso);
  const RespostaDaProva s = co_await std::move(streaming);
  provas.registrar(ProvaCode::streaming,
                   s.teveDelta && s.teveFim
                       ? ResultadoProvaCode{true, "Streaming entregou conteúdo e término."}
                       : ResultadoProvaCode{false, "Streaming não entregou delta e término de forma íntegra."});

  auto timeout = _provarTimeoutReal(apiKey, modelo, copia, transporte, ChatOptions(), limites);
  provas.registrar(ProvaCode::timeout, co_await std::move(timeout));

  auto contexto = provarContextoLongo(apiKey, modelo, copia, *transporte, marcador, limites.ocioso);
  provas.registrar(ProvaCode::contextoLongo, co_await std::move(contexto));

  auto retomada = provarRetomadaPersistida(apiKey, modelo, copia, *transporte, marcador, limites.ocioso);
  provas.registrar(ProvaCode::retomada, co_await std::move(retomada));

  auto cancelamento = _provarCancelamento(apiKey, modelo, copia, transporte, ChatOptions(), limites);
  provas.registrar(ProvaCode::cancelamento, co_await std::move(cancelamento));

  if (provas.todasAprovadas()) {
    co_return _gravar(perfil, modelo, EstadoCertificacaoCode::aprovado, "Matriz Code completa aprovada.", assinatura,
                      provas);
  }
  co_return _gravar(perfil, modelo, EstadoCertificacaoCode::reprovado, "Uma ou mais provas da matriz Code falharam.",
                    assinatura, provas);
}

} // namespace zerezi