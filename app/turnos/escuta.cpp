// The stream listener: one pass of a provider's answer, event by event, into
// the live assistant message, under the stall guard and the silence limits.
#include <chrono>
#include <memory>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/desktop/relato_automatico.hpp"
#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/ferramentas_do_turno.hpp"
#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/turnos/conclusao_do_turno.hpp"
#include "app/turnos/execucoes_do_turno.hpp"
#include "app/turnos/relogio_do_turno.hpp"
#include "app/turnos/turno_privado.hpp"
#include "base/texto.hpp"
#include "base/vigia_de_travamento.hpp"
#include "core/ferramentas/executor/midias_do_resultado.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"
#include "core/memoria_projeto/texto_publico_progressivo.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/registros/message.hpp"
#include "llm/ciclo/ciclo_de_ferramentas.hpp"
#include "llm/ciclo/tetos_ferramenta.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// What the end of listening shares with the timers and the stop.
struct FimDaEscuta {
  base::Cancelamento corte;
  bool fechado = false;
  bool pelaGuarda = false;
  std::exception_ptr falha;
  RelogioDoTurno::Id guarda = 0;
  RelogioDoTurno::Id silencio = 0;
  int periodosSilenciosos = 0;

  void completar() {
    if (fechado) return;
    fechado = true;
    corte.cancelar();
  }
  void falhar(std::exception_ptr e) {
    if (fechado) return;
    fechado = true;
    falha = std::move(e);
    corte.cancelar();
  }
};

std::optional<std::int64_t> numero(const std::optional<ValorJson>& mapa, std::initializer_list<const char*> chaves) {
  if (!mapa || !mapa->json().is_object()) return std::nullopt;
  for (const char* k : chaves) {
    auto it = mapa->json().find(k);
    if (it == mapa->json().end() || !it->is_number()) continue;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    const double v = it->get<double>();
    if (std::isfinite(v)) return static_cast<std::int64_t>(v);
  }
  return std::nullopt;
}

bool soEspacos(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return false;
  }
  return true;
}

// Length of the visible text without its trailing blanks, in UTF-16 units.
std::int64_t posicaoNoTexto(const std::string& visivel) {
  std::size_t fim = visivel.size();
  while (fim > 0 &&
         (visivel[fim - 1] == ' ' || visivel[fim - 1] == '\n' || visivel[fim - 1] == '\t' || visivel[fim - 1] == '\r'))
    --fim;
  std::size_t inicio = 0;
  while (inicio < fim &&
         (visivel[inicio] == ' ' || visivel[inicio] == '\n' || visivel[inicio] == '\t' || visivel[inicio] == '\r'))
    ++inicio;
  return static_cast<std::int64_t>(base::comprimentoUtf16(std::string_view(visivel).substr(inicio, fim - inicio)));
}

// The completion check of a pass: the results of the earlier passes of the
// turn and this pass's, against the live message's record.
base::Tarefa<std::vector<std::string>> conferirConclusao(SessaoDeConversa* sessao, base::Cancelamento descartada,
                                                         std::string mensagemId,
                                                         std::vector<RespostaFerramenta> anteriores,
                                                         std::vector<RespostaFerramenta> novas) {
  std::optional<ExecucaoDaTarefa> execucao;
  if (!descartada.cancelado() && sessao->viva && sessao->viva->id() == mensagemId) execucao = sessao->viva->execucao;
  for (auto& r : novas) anteriores.push_back(std::move(r));
  co_return turnos::pendenciasDaConclusao(execucao, std::move(anteriores));
}

// The tool loop's arguments for this pass; the context moves out of `e`.
ArgumentosDoCiclo argumentosDoCiclo(EntradaDaEscuta& e, const TetosFerramenta& tetos, const ChatOptions& opcoes,
                                    ExecucoesDoTurno& execucoes, SessaoDeConversa& sessao) {
  const Conversation& conversa = e.conversa;
  ArgumentosDoCiclo args;
  args.apiKey = e.chave;
  args.executor = execucoes.executorDoCiclo();
  args.ferramentas = e.ferramentas;
  args.duracaoDoCiclo = tetos.duracao;
  args.maxVoltas = tetos.voltas;
  args.maxSemProgresso = tetos.semProgresso;
  args.mensagens = std::move(e.contexto);
  args.modelo = e.modelo;
  args.opcoes = opcoes;
  args.perfil = e.perfil;
  if (!e.systemPrompt.empty()) args.system = e.systemPrompt;
  args.temperature = conversa.temperature ? conversa.temperature : e.perfil.temperature;
  args.transport = registry::transportFor(e.perfil);
  // Whatever this turn sends the provider goes without its secrets.
  args.redigirMensagens = [](std::vector<OutMessage> mensagens) { return RedatorDeSegredos::mensagens(mensagens); };
  args.redigirTexto = [](const std::string& texto) -> std::optional<std::string> {
    return RedatorDeSegredos::redigir(texto);
  };
  // A coding turn may not end on words alone: the loop asks the audit
  // before it takes an answer as final.
  const Message& msg = *sessao.viva;
  if (opcoes.modoCodigo && !e.modoPlano) {
    args.exigeAcao = msg.execucao && msg.execucao->exigeAcao && msg.acoes.empty();
    args.auditarConclusao = [s = &sessao, descartada = sessao.descartada, id = msg.id(),
                             anteriores = turnos::respostasDasAcoes(msg.acoes)](std::vector<RespostaFerramenta> novas) {
      return conferirConclusao(s, descartada, id, anteriores, std::move(novas));
    };
  }
  return args;
}

// A tool's result becomes an action of the message, placed where its call was announced.
void anotarAcao(SessaoDeConversa& sessao, Message& msg, const RespostaFerramenta& r) {
  if (!sessao.ferramentasEmCurso.empty()) sessao.ferramentasEmCurso.erase(sessao.ferramentasEmCurso.begin());
  auto it = std::find_if(sessao.intercaladas.begin(), sessao.intercaladas.end(),
                         [&](const FerramentaIntercalada& f) { return !r.id.empty() && f.id == r.id; });
  if (it == sessao.intercaladas.end()) {
    it = std::find_if(sessao.intercaladas.begin(), sessao.intercaladas.end(),
                      [&](const FerramentaIntercalada& f) { return f.ferramenta == r.nome; });
  }
  std::int64_t pos = posicaoNoTexto(sessao.resposta);
  if (it != sessao.intercaladas.end()) {
    pos = it->aposTexto;
    sessao.intercaladas.erase(it);
  }
  sessao.escrevendoAgora.reset();
  AcaoDaIa::Campos c;
  c.id = r.id;
  c.ferramenta = r.nome;
  c.rotulo = r.rotulo.empty() ? r.nome : r.rotulo;
  c.ok = r.ok;
  c.detalhe = r.detalhe;
  c.diferenca = r.diferenca;
  c.diff = r.diff;
  c.saida = AcaoDaIa::cortar(r.texto);
  c.aposTexto = pos;
  c.midias = r.midias;
  msg.acoes.emplace_back(std::move(c));
  // Inline screenshots are stored with the message: only the newest few stay.
  msg.acoes = limitarCapturasTemporarias(msg.acoes);
}

// The tokens, rounds and cost the final "done" reports (or a failure, for
// the requests answered before it).
void anotarUso(SessaoDeConversa& sessao, Message& msg, const std::optional<ValorJson>& usage) {
  if (auto v = numero(usage, {"prompt_tokens", "input_tokens", "promptTokenCount"})) msg.tokensIn = v;
  if (auto v = numero(usage, {"completion_tokens", "output_tokens", "candidatesTokenCount"})) msg.tokensOut = v;
  if (auto v = numero(usage, {"zerezi_context_tokens"})) msg.registrarTokensContexto(v);
  sessao.rodadas += static_cast<int>(numero(usage, {"zerezi_rodadas"}).value_or(0));
  if (auto c = numero(usage, {"custo_centavos", "cost_centavos"})) {
    sessao.custoCentavos = sessao.custoCentavos.value_or(0) + *c;
  }
}

// The announced tools but a file still being written ("em-curso"), which has its own call among them.
std::vector<FerramentaIntercalada> semEscritaEmCurso(const std::vector<FerramentaIntercalada>& intercaladas) {
  std::vector<FerramentaIntercalada> anunciadas;
  for (const auto& f : intercaladas) {
    if (f.id != "em-curso") anunciadas.push_back(f);
  }
  return anunciadas;
}

// What only lived while the answer streamed.
void limparEstadoVivo(SessaoDeConversa& sessao, RelogioDoTurno& relogio) {
  sessao.imagensEncontradas.clear();
  sessao.origensDasImagens.clear();
  sessao.ferramentasEmCurso.clear();
  sessao.intercaladas.clear();
  sessao.escrevendoAgora.reset();
  if (sessao.temporizadorDePintura) {
    relogio.cancelar(sessao.temporizadorDePintura);
    sessao.temporizadorDePintura = 0;
  }
}

// What the events of one pass change on the live message, and the guard that
// closes an answer the server delivered but did not end.
struct EventosDaEscuta {
  MotorDeTurnos& motor;
  SessaoDeConversa& sessao;
  RelogioDoTurno& relogio;
  std::shared_ptr<FimDaEscuta> fim;
  std::string id;
  Message& msg = *sessao.viva;
  std::string bruto;
  // Set for an answer of the local engine: its token counts go to the
  // account's statistics when the person allows it.
  AppState* contarUsoLocal = nullptr;
  // The model asked for and the installed coding-agent tool that runs the
  // turn (empty for other providers): a tool that ran another model is reported.
  std::string modeloPedido;
  std::string ferramentaOficial;
  TextoPublicoProgressivo filtro{sessao.resposta};
  bool temTexto = !soEspacos(sessao.resposta);

  void pararGuarda() {
    if (fim->guarda) relogio.cancelar(fim->guarda);
    fim->guarda = 0;
  }
  void armarGuarda() {
    pararGuarda();
    if (!temTexto || !sessao.ferramentasEmCurso.empty()) return;
    fim->guarda = relogio.agendar(turnos::kGuardaDeSilencio, [fim = fim, s = &sessao, id = id] {
      fim->guarda = 0;
      if (fim->fechado || !s->ferramentasEmCurso.empty()) return;
      fim->pelaGuarda = true;
      g_debug("[stream] %s entregou a resposta, mas não encerrou; fechando "
              "após silêncio do servidor",
              id.c_str());
      fim->completar();
    });
  }
  void mudouTexto() {
    sessao.partesAtrasadas = true;
    motor._schedulePaint(sessao);
    motor._agendarPersistenciaParcial(sessao);
  }
  void tratar(LlmEvent& ev);
};

void EventosDaEscuta::tratar(LlmEvent& ev) {
  const std::string& tipo = ev.tipo;
  if (tipo == "delta") {
    VigiaDeTravamento::instance().marcar("streaming");
    const std::size_t antes = sessao.resposta.size();
    bruto += ev.texto;
    filtro.atualizar(bruto);
    if (!temTexto && sessao.resposta.size() > antes) {
      temTexto = !soEspacos(std::string_view(sessao.resposta).substr(antes));
    }
    mudouTexto();
    armarGuarda();
  } else if (tipo == "reasoning") {
    sessao.raciocinio += ev.reasoning.empty() ? ev.texto : ev.reasoning;
    mudouTexto();
    if (temTexto) armarGuarda();
  } else if (tipo == "retirar_texto") {
    // The loop counts what it takes back in UTF-16 units, as every length it sends.
    bruto = base::semOsUltimosUtf16(bruto, static_cast<std::size_t>(std::max<std::int64_t>(0, ev.retirar)));
    filtro.reporAposRetirada(bruto);
    temTexto = !soEspacos(sessao.resposta);
    mudouTexto();
  } else if (tipo == "sources") {
    msg.sources = ev.fontes;
    mudouTexto();
    armarGuarda();
  } else if (tipo == "ferramentas") {
    pararGuarda();
    sessao.ferramentasEmCurso.clear();
    sessao.intercaladas.clear();
    const auto pos = posicaoNoTexto(sessao.resposta);
    for (const auto& p : ev.pedidos) {
      sessao.ferramentasEmCurso.push_back(p.nome);
      sessao.intercaladas.push_back({pos, p.nome, p.id, rotuloEmCurso(p)});
    }
    motor._schedulePaint(sessao);
  } else if (tipo == "acao" && ev.resposta) {
    VigiaDeTravamento::instance().marcar("acao");
    anotarAcao(sessao, msg, *ev.resposta);
    if (msg.execucao) ConclusaoDeterministica::registrarAcao(*msg.execucao, msg.acoes.back(), NucleoDoEstado::nowMs());
    motor._enfileirarPersistencia(sessao, msg);
    motor._schedulePaint(sessao);
    armarGuarda();
  } else if (tipo == "escrevendo") {
    pararGuarda();
    sessao.escrevendoAgora = std::make_pair(ev.texto, ev.linhas);
    motor._schedulePaint(sessao);
  } else if (tipo == "generation" && ev.geracao) {
    pararGuarda();
    msg.geracaoEmCurso = ev.geracao;
    motor._schedulePaint(sessao);
  } else if (tipo == "imagem_do_servidor" && ev.imagem) {
    bool nova = true;
    for (const auto& i : sessao.imagensEncontradas) nova = nova && i.url != *ev.imagem;
    if (nova) {
      sessao.imagensEncontradas.push_back({ev.sensivel, *ev.imagem});
      sessao.origensDasImagens[*ev.imagem] = {ev.modelo3d, ev.abrir.value_or("")};
    }
  } else if (tipo == "modelo_real") {
    const std::string real = base::aparar(ev.texto);
    if (!real.empty() && !ferramentaOficial.empty() && !modeloPedido.empty() && real != modeloPedido) {
      RelatoAutomatico::contar("Cliente oficial trocou o modelo: pedido " + modeloPedido + ", rodou " + real, "",
                               ferramentaOficial, "modelo_trocado");
    }
    if (!real.empty()) {
      msg.model = real;
      motor._enfileirarPersistencia(sessao, msg);
      motor._schedulePaint(sessao);
    }
  } else if (tipo == "done") {
    pararGuarda();
    if (ev.usage && ev.usage->json().is_object() && ev.usage->json().value("zerezi_aguardando_acao", false))
      turnos::aguardarContinuacao(msg, NucleoDoEstado::nowMs());
    anotarUso(sessao, msg, ev.usage);
    if (contarUsoLocal && msg.tokensIn.value_or(0) + msg.tokensOut.value_or(0) > 0)
      base::disparar(aparelhoDaConta(*contarUsoLocal).contarUsoDaIaLocal(msg.tokensIn.value_or(0), msg.tokensOut.value_or(0)),
                     "contar o uso da IA local");
    sessao.cortada = ev.cortada;
    fim->completar();
  } else if (tipo == "uso") {
    // The requests answered before a failure still cost the turn.
    anotarUso(sessao, msg, ev.usage);
  } else if (tipo == "error") {
    pararGuarda();
    anotarUso(sessao, msg, ev.usage);
    const std::string texto = ev.erro && !ev.erro->empty() ? *ev.erro : (ev.texto.empty() ? "erro" : ev.texto);
    fim->falhar(std::make_exception_ptr(LlmException(texto)));
  }
}

} // namespace

base::Tarefa<void> MotorDeTurnos::_escutar(SessaoDeConversa& sessao, EntradaDaEscuta e) {
  auto& a = app();
  RelogioDoTurno& relogio = _relogio();
  const base::Cancelamento descartada = sessao.descartada;
  Message& msg = *sessao.viva;
  const Conversation& conversa = e.conversa;

  const bool codigo = projetosDasConversas(a).modoCodigoDe(&conversa);
  const bool zu = conversa.zu && modosDaConversa(a).podeZu();
  const TetosFerramenta tetos = tetosDoPerfil(e.perfil, codigo ? ModoDeUso::code : ModoDeUso::chat);

  ChatOptions opcoes;
  opcoes.thinking = modelosDaConversa(a).nivelRaciocinioDe(&conversa);
  opcoes.modoZu = zu;
  opcoes.modoCodigo = codigo;
  opcoes.conversationId = conversa.id();
  // The provider searches the web itself only where it offers that and no
  // search server of the person's own takes the searches over; a plan only reads.
  const bool pesquisaNativa =
      !e.modoPlano && e.perfil.supportsWeb && !PesquisaWeb::instance().usaServidorPersonalizado();
  opcoes.webMode = pesquisaNativa ? modoPesquisaDe(&conversa) : "off";
  opcoes.webSearch = opcoes.webMode == "on";

  // Captured before anything waits: owner, project and plan flag of the turn.
  const std::shared_ptr<ExecucoesDoTurno> execucoes = ferramentasDoTurno(a)._execucoesDoTurno(sessao, e);
  execucoes->conferirLeituraDoPlano();
  if (e.perfil.usaContaOficial()) execucoes->prepararRuntimeOficial(opcoes, e.ferramentas);

  auto fluxo = chatComFerramentas(argumentosDoCiclo(e, tetos, opcoes, *execucoes, sessao));

  auto fim = std::make_shared<FimDaEscuta>();
  // However this frame ends (even destroyed while it waits), its timers go with it.
  struct Desarmar {
    RelogioDoTurno& relogio;
    FimDaEscuta& fim;
    ~Desarmar() {
      if (fim.guarda) relogio.cancelar(fim.guarda);
      if (fim.silencio) relogio.cancelar(fim.silencio);
      fim.guarda = fim.silencio = 0;
    }
  } desarmar{relogio, *fim};
  sessao.fluxo = fim->corte;
  sessao.sinalPendente = [fim] { fim->completar(); };
  sessao.encerrarFerramentas = [execucoes] { execucoes->iniciarEncerramento(); };
  // `cancelada` is left as the driver set it: a stop that came while the
  // context was being built still counts.
  sessao.cortada = false;
  sessao.fechadaPeloGuarda = false;

  EventosDaEscuta eventos{*this, sessao, relogio, fim, conversa.id()};
  if (e.perfil.presetId == std::optional<std::string>("zerezi-local")) eventos.contarUsoLocal = &a;
  eventos.modeloPedido = base::aparar(e.modelo);
  eventos.ferramentaOficial = e.perfil.runtimeId;
  SessaoDeConversa* s = &sessao;
  const auto limiteDoSilencio = zu ? turnos::kSilencioZu : turnos::kSilencio;
  const int toleradosComFerramenta = zu ? 2 : 3;
  std::function<void()> armarSilencio = [&, fim, s] {
    if (fim->silencio) relogio.cancelar(fim->silencio);
    fim->silencio = relogio.agendar(limiteDoSilencio, [fim, s, &armarSilencio, toleradosComFerramenta] {
      fim->silencio = 0;
      if (fim->fechado) return;
      if (!s->ferramentasEmCurso.empty()) {
        if (++fim->periodosSilenciosos < toleradosComFerramenta) return armarSilencio();
        // clang-format off
        fim->falhar(std::make_exception_ptr(LlmException(t("Uma ferramenta parou de responder. O que já chegou está salvo — você pode retomar do último ponto seguro."))));
        // clang-format on
        return;
      }
      fim->falhar(std::make_exception_ptr(LlmException("A conexão parou de responder. O que já chegou está "
                                                       "salvo — se a resposta terminou no servidor, ela volta "
                                                       "na sincronização.")));
    });
  };

  armarSilencio();
  for (;;) {
    std::optional<LlmEvent> ev;
    bool cortado = false;
    try {
      ev = co_await fluxo.proximo(fim->corte);
    } catch (const base::TarefaCancelada&) {
      cortado = true;
    } catch (...) {
      fim->falhar(std::current_exception());
    }
    if (descartada.cancelado()) {
      // The session went with its conversation; nothing of it may be touched.
      if (fim->guarda) relogio.cancelar(fim->guarda);
      if (fim->silencio) relogio.cancelar(fim->silencio);
      throw base::TarefaCancelada();
    }
    if (cortado || fim->fechado) break;
    if (!ev) {
      fim->completar();
      break;
    }
    fim->periodosSilenciosos = 0;
    armarSilencio();
    eventos.tratar(*ev);
    if (fim->fechado) break;
  }

  if (fim->guarda) relogio.cancelar(fim->guarda);
  if (fim->silencio) relogio.cancelar(fim->silencio);
  fim->guarda = fim->silencio = 0;

  // The tools started by this stream end before the live state goes.
  std::exception_ptr falhaDasFerramentas;
  try {
    auto encerrar = execucoes->encerrar();
    co_await std::move(encerrar);
  } catch (...) {
    falhaDasFerramentas = std::current_exception();
  }
  if (descartada.cancelado()) throw base::TarefaCancelada();
  sessao.encerrarFerramentas = nullptr;
  sessao.fechadaPeloGuarda = fim->pelaGuarda;
  eventos.filtro.concluir(eventos.bruto);
  sessao.partesAtrasadas = true;

  // Tools announced without a result stay on the message as actions.
  if (!sessao.intercaladas.empty()) {
    preservarFerramentasAnunciadas(msg, semEscritaEmCurso(sessao.intercaladas), !fim->falha);
    auto agora = _persistirMensagemAgora(sessao, msg);
    co_await std::move(agora);
    if (descartada.cancelado()) throw base::TarefaCancelada();
  }
  if (!fim->falha) {
    auto anexar = ferramentasDoTurno(a)._anexarImagensGeradas(sessao, msg);
    co_await std::move(anexar);
    if (descartada.cancelado()) throw base::TarefaCancelada();
    auto vincular = ferramentasDoTurno(a)._vincularMidiasGeradasAsAcoes(msg, sessao.imagensEncontradas,
                                                                        sessao.origensDasImagens, descartada);
    co_await std::move(vincular);
    if (descartada.cancelado()) throw base::TarefaCancelada();
    _enfileirarPersistencia(sessao, msg);
    _schedulePaint(sessao);
  }
  limparEstadoVivo(sessao, relogio);
  // Dropping the stream closes the connection; what the provider sends after
  // a stop is not read.
  fluxo = base::Fluxo<LlmEvent>();
  sessao.fluxo.reset();
  sessao.sinalPendente = nullptr;
  if (falhaDasFerramentas) std::rethrow_exception(falhaDasFerramentas);
  if (fim->falha) std::rethrow_exception(fim->falha);
}

} // namespace zerezi
