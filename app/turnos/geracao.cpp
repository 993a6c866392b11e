// One turn of a conversation, from admission to the finished answer:
// refusals, the assistant message, the routes with their continuations and
// the single retry, the final status, and the closing steps every exit runs.
#include <chrono>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/desktop/notificacoes.hpp"
#include "app/desktop/remetente_do_turno.hpp"
#include "app/desktop/relato_automatico.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/area_de_trabalho.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/memoria_projeto/sessao_memoria_projeto.hpp"
#include "app/turnos/conclusao_do_turno.hpp"
#include "app/turnos/promocao_da_area.hpp"
#include "app/turnos/relogio_do_turno.hpp"
#include "app/turnos/turno_privado.hpp"
#include "base/texto.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"
#include "core/governanca/conclusao/metricas_coding.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "core/memoria_projeto/retomada_duravel.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/textos_memoria_projeto/textos_memoria_projeto.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "llm/entorno/fallback_de_motor.hpp"
#include "llm/entorno/recusa_da_conta.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

const char* const kContinuar = "Continue exatamente de onde parou, sem repetir nada do que já escreveu e "
                               "sem recomeçar. Se estava escrevendo "
                               "código ou arquivo, siga do caractere seguinte.";

// The mirror of a finished answer, on copies: the provider list and the
// records may change while it waits.
base::Tarefa<void> espelhar(AppState& a, ProviderProfile perfil, Conversation conversa, Message resposta) {
  auto espelho = a._finalizarEspelhoRemoto(&perfil, std::move(conversa), std::move(resposta));
  co_await std::move(espelho);
}

} // namespace

// The title of the notice of a finished answer: the model and the start of
// the conversation's title.
std::string MotorDeTurnos::tituloDoAvisoDeResposta(const std::string& rotuloDoModelo, const std::string& titulo) {
  std::string r = rotuloDoModelo + " — ";
  if (base::comprimentoUtf16(titulo) <= 34) return r + titulo;
  return r + base::cortarUtf16(titulo, 34) + "...";
}

// The finished turn into the project's memory. It never fails the turn: a
// failure while the session still holds becomes the memory pages' notice.
base::Tarefa<void> concluirNaMemoriaDoProjeto(std::shared_ptr<SessaoMemoriaProjeto> memoria, Message resposta) {
  try {
    auto concluir = memoria->concluir(std::move(resposta));
    co_await std::move(concluir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[geracao] memória do projeto não atualizada: %s", e.what());
    if (!memoria->valida()) co_return;
    auto& coordenador = CoordenadorMemoriaProjeto::instance();
    coordenador.avisos[memoria->chave()] = textoMemoriaProjeto("Não foi possível atualizar a memória do projeto.");
    coordenador.avisar();
  }
}

// The state of one turn, shared by its steps.
struct Turno {
  MotorDeTurnos& motor;
  AppState& a;
  Conversation conversa;
  std::optional<Message> nova;
  std::uint64_t geracaoDaFila = 0;
  SessaoDeConversa* sessao = nullptr;
  base::Cancelamento descartada;
  ProviderProfile perfil{std::string()};
  // The provider chosen at admission; `perfil` follows the route that answers.
  ProviderProfile perfilDaAdmissao{std::string()};
  std::string modelo;
  std::vector<Message> guardadas;
  std::optional<Message> ultimaPergunta;
  // The assistant message: owned by the session while it is live, then by
  // `solta`.
  Message* msg = nullptr;
  std::unique_ptr<Message> solta;
  bool mensagemGravada = false;
  bool conversaGravada = false;
  std::optional<std::string> incompleta;
  // The turn plans before acting.
  bool modoPlano = false;
  std::string contaDoPlano;
  // The internal note of a turn that continues an interrupted task.
  std::string notaDeRetomada;
  // The long mission this coding turn is a cycle of.
  CicloDoTurno ciclo = CicloDoTurno::semMissao;
  // What ended the answer early: its status and kind decide whether it may resume.
  std::exception_ptr falhaDaResposta;
  // The work area of the turn under safe editing.
  std::shared_ptr<AreaIsoladaDeTarefa> areaIsolada;
  // A route of the turn offered tools on the project's files.
  bool ferramentasDeCodigo = false;
  // Whose turn it is, taken when the area was made; the promotion writes only for them.
  std::int64_t geracaoDaContaDaArea = 0;
  std::string contaDaArea;
  // The project memory's session of a coding turn, kept from its preparation to its end.
  std::shared_ptr<SessaoMemoriaProjeto> memoriaDoProjeto;
  // The bus heard the prompt (once, whatever route answers) and the turn's end.
  bool promptAnunciado = false;
  bool fimAnunciado = false;

  // Awaited: the hooks of a sent prompt may hold the turn. The bus itself
  // stays silent in plan mode.
  // How an automatic report names the turn's conversation.
  std::string modoDoRelato() const {
    if (a.modoCodigoDe(&conversa)) return "vibe";
    const ProviderProfile* p = a.provedorDaConversa(&conversa);
    return p && p->presetId == "zerezi" ? "zu" : "chat";
  }

  base::Tarefa<void> anunciarPrompt() {
    if (promptAnunciado || modoPlano || !ultimaPergunta) co_return;
    promptAnunciado = true;
    nlohmann::ordered_json dados;
    dados["modo"] = a.modoCodigoDe(&conversa) ? "code" : "chat";
    dados["segundo_plano"] = conversa.segundoPlano;
    auto emitir = EventosZerezi::instance().emitir(
        EventoZerezi(TipoEventoZerezi::promptEnviado, conversa.id(), dados,
                     projetosDasConversas(a)._projetoIdDaConversa(conversa)));
    co_await std::move(emitir);
  }

  // Not awaited; none while the task waits to be continued.
  void anunciarFim() {
    if (fimAnunciado || !msg) return;
    fimAnunciado = true;
    if (msg->execucao && msg->execucao->etapa == "aguardando_continuacao") return;
    const std::string& status = msg->status;
    const TipoEventoZerezi tipo = status == "completed"   ? TipoEventoZerezi::tarefaConcluida
                                  : status == "cancelled" ? TipoEventoZerezi::cancelamento
                                                          : TipoEventoZerezi::tarefaFalhou;
    nlohmann::ordered_json dados;
    dados["status"] = status;
    dados["ferramentas"] = msg->acoes.size();
    dados["duracao_ms"] = msg->duracaoMs.value_or(0);
    motor.semSeguir_.disparar(
        EventosZerezi::instance().emitir(EventoZerezi(tipo, conversa.id(), dados, base::aparar(conversa.projeto))),
        "[geracao] fim do turno no barramento");
  }

  // Once the answer is stored with its final status; not for a parallel
  // task's work tree, which is not the project folder.
  void registrarNaMemoriaDoProjeto() {
    auto memoria = std::move(memoriaDoProjeto);
    sessao->memoriaDoProjeto.reset();
    if (!memoria || !msg || !a.modoCodigoDe(&conversa) || Tarefas::instance().areaParalelaDaConversa(conversa.id()))
      return;
    motor.semSeguir_.disparar(concluirNaMemoriaDoProjeto(std::move(memoria), *msg), "[geracao] memória do projeto");
  }

  turnos::PromocaoDaArea promocaoDaArea() {
    turnos::PromocaoDaArea p;
    p.area = areaIsolada;
    p.projetoNomeado = projetoDaAreaDeTrabalho(conversa).projetoNomeado;
    p.gravar = [this]() -> base::Tarefa<void> {
      auto gravar = motor._persistirMensagemAgora(*sessao, *msg);
      co_await std::move(gravar);
      conferir();
    };
    p.validarIdentidade = [this] {
      conferir();
      if (a.store.geracaoDaConta() != geracaoDaContaDaArea ||
          sincronizacaoDaConta(a).contaDasConversas() != contaDaArea)
        throw ErroDeEstado("checkpoint_identity_changed");
    };
    p.agora = [] { return AppState::nowMs(); };
    return p;
  }

  void conferir() const {
    if (descartada.cancelado()) throw base::TarefaCancelada();
  }

  void soltar() {
    auto m = motor._encerrarEstadoVisual(*sessao);
    if (m) solta = std::move(m);
  }

  base::Tarefa<void> recusar(std::string texto, bool legivel) {
    sessao->gerando = false;
    if (legivel) {
      auto& frases = MotorDeTurnos::frasesJaLegiveis();
      if (std::find(frases.begin(), frases.end(), texto) == frases.end()) frases.push_back(texto);
    }
    auto falhar = motor._failLast(conversa, texto);
    co_await std::move(falhar);
    conferir();
    a._pausarFila(conversa.id(), MotivoDaParada::falhou, texto);
    a.notifyListeners();
  }

  // False when the turn was refused with a failed message.
  base::Tarefa<bool> admitir() {
    // The house model follows the conversation's mode; the turn reads the
    // corrected model at once and does not wait for its write.
    motor.semSeguir_.disparar(motor._acertarMotorDe(conversa), "[geracao] motor da casa");
    if (motor.conversaSemMotor(&conversa)) {
      const ProviderProfile* reserva = motor.motorDeReserva();
      const std::string provedorDaReserva = reserva ? reserva->id() : std::string();
      const std::string modeloDaReserva = reserva ? reserva->model : std::string();
      const std::string semMotor = t("A IA local está desligada. Escolha outro modelo no topo da conversa.");
      auto realocar = a._realocarConversa(conversa, t("IA local desligada — continuando no Zerezi."), semMotor);
      const bool realocada = co_await std::move(realocar);
      conferir();
      a.notifyListeners();
      if (!realocada) {
        auto r = recusar(semMotor, true);
        co_await std::move(r);
        co_return false;
      }
      conversa.providerId = provedorDaReserva;
      conversa.model = modeloDaReserva;
    }
    const ProviderProfile* escolhido = nullptr;
    bool desviado = false;
    for (const auto& p : a.providers) {
      if (p.id() == conversa.providerId) escolhido = &p;
    }
    if (!escolhido) escolhido = a.activeProvider();
    if (!escolhido && !a.providers.empty()) escolhido = &a.providers.front();
    if (!escolhido) {
      auto r = recusar(t("Nenhum modelo configurado."), true);
      co_await std::move(r);
      co_return false;
    }
    perfil = *escolhido;
    perfilDaAdmissao = perfil;
    modelo = base::aparar(conversa.model.empty() ? perfil.model : conversa.model);
    if (const auto& desvio = MotorDeTurnos::desvioDoMotor()) {
      auto perguntar = desvio(perfil, modelo);
      std::optional<RotaDeMotor> rota = co_await std::move(perguntar);
      conferir();
      if (rota && !rota->recusa.empty()) {
        auto r = recusar(rota->recusa, true);
        co_await std::move(r);
        co_return false;
      }
      if (rota) {
        // The conversation stays bound to its own engine; only this turn moves.
        desviado = rota->perfil.id() != perfil.id();
        perfil = rota->perfil;
        perfilDaAdmissao = perfil;
        modelo = base::aparar(rota->modelo);
      }
    }
    if (modelo.empty()) {
      auto r = recusar("Nenhum modelo selecionado. Escolha um modelo no topo da conversa.", false);
      co_await std::move(r);
      co_return false;
    }
    if (!desviado && conversa.providerId != perfil.id()) {
      conversa.providerId = perfil.id();
      auto gravar = a.db.upsertConversation(conversa);
      co_await std::move(gravar);
      conferir();
      if (a.current && a.current->id() == conversa.id()) a.current->providerId = perfil.id();
    }
    auto cravar = a._cravarMcpsDe(conversa);
    co_await std::move(cravar);
    conferir();
    sessao->finalizando = true;
    auto lidas = a.db.listMessages(conversa.id());
    guardadas = co_await std::move(lidas);
    conferir();
    auto compactar = a._compactarAntesDoTurno(conversa, perfil, modelo, std::move(guardadas), modoPlano);
    guardadas = co_await std::move(compactar);
    conferir();
    for (const auto& m : guardadas) {
      if (m.role == "user" && m.status != "queued") ultimaPergunta = m;
    }
    co_return true;
  }

  // False when every mission slot is taken: the question waits in the queue.
  base::Tarefa<bool> criarMensagem() {
    // After every stored row, as the question it answers.
    const std::int64_t criada = AppState::_instanteDepoisDe(guardadas);
    Message m(AppState::newId(), conversa.id(), "assistant", {ContentPart::text("")}, criada, AppState::nowMs());
    m.status = "streaming";
    m.model = modelo;
    // A coding order opens its task record before the answer starts, so
    // the tool loop can hold the model to it.
    // A resumed task continues the record it was handed.
    auto retomada = trabalhoEmSegundoPlano(a)._tomarRetomadaPendente(conversa.id());
    if (retomada && !modoPlano) {
      m.execucao = ExecucaoDaTarefa::fromJson(retomada->execucao);
      if (m.execucao) notaDeRetomada = retomada_duravel::notaDeRetomadaDuravel(*m.execucao);
    }
    if (!modoPlano && !m.execucao) {
      m.execucao = ConclusaoDeterministica::iniciar(AppState::nowMs(), conversa.zu && a.podeZu(),
                                                    a.modoCodigoDe(&conversa),
                                                    ultimaPergunta ? ultimaPergunta->text() : std::string());
      if (m.execucao)
        turnos::marcarEdicaoDireta(*m.execucao, Projetos::instance().porNome(conversa.projeto), a.store.isolamentoGit());
    }
    if (!modoPlano && !conversa.segundoPlano && a.modoCodigoDe(&conversa)) {
      auto iniciar = trabalhoEmSegundoPlano(a)._iniciarCicloDaMissao(
          conversa, nova ? nova->text() : std::string(), retomada.has_value(),
          ultimaPergunta ? ultimaPergunta->text() : std::string(),
          m.execucao ? m.execucao->criterios : std::vector<std::string>{}, modelo);
      ciclo = co_await std::move(iniciar);
      conferir();
      if (ciclo == CicloDoTurno::semVaga) {
        sessao->gerando = false;
        // The question already stored goes back to the queue, not lost.
        if (const std::optional<Message>& pergunta = nova ? nova : ultimaPergunta) {
          auto esperar = a._reenfileirarAguardandoVaga(conversa, *pergunta);
          co_await std::move(esperar);
        }
        co_return false;
      }
    }
    if (!guardadas.empty()) m.parentId = guardadas.back().id();
    auto gravar = a.db.upsertMessage(m);
    co_await std::move(gravar);
    conferir();
    if (a.current && a.current->id() == conversa.id()) a.messages.push_back(m);
    // The prompts still waiting stay behind the new answer.
    auto reordenar = a._reordenarFila(conversa);
    co_await std::move(reordenar);
    conferir();
    sessao->resposta.clear();
    sessao->raciocinio.clear();
    sessao->partesAtrasadas = false;
    sessao->cortada = false;
    sessao->fechadaPeloGuarda = false;
    sessao->rodadas = 0;
    sessao->custoCentavos.reset();
    sessao->mensagemId = m.id();
    sessao->viva = std::make_unique<Message>(std::move(m));
    msg = sessao->viva.get();
    a.notifyListeners();
    co_return true;
  }

  // The answer phase: every route in turn until one answers.
  base::Tarefa<void> responder() {
    std::vector<RotaDeMotor> rotas{RotaDeMotor(perfil, modelo)};
    // Other engines take over a coding turn only where they can offer its tools.
    const bool comReserva = !modoPlano && a.store.fallbackCodingAutomatico() && a.modoCodigoDe(&conversa) &&
                            !(conversa.zu && a.podeZu());
    if (comReserva) {
      auto reservas = planejarFallbackDeMotor(modelo, perfil, a.providers,
                                              [&](const ProviderProfile& p, const std::string& m) {
                                                return !a._ferramentasDaRota(p, m, conversa, false).empty();
                                              });
      for (auto& r : reservas) rotas.push_back(std::move(r));
    }
    if (modoPlano) planoDaConversa(a)._conferirMotorDoPlano(conversa, perfil, contaDoPlano);
    std::optional<IsolamentoDoTurno> isolamento;
    if (msg->execucao) {
      isolamento = IsolamentoDoTurno{msg->id(), [this](std::shared_ptr<AreaIsoladaDeTarefa> area) -> base::Tarefa<void> {
                                       areaIsolada = area;
                                       sessao->areaIsolada = area;
                                       geracaoDaContaDaArea = a.store.geracaoDaConta();
                                       contaDaArea = sincronizacaoDaConta(a).contaDasConversas();
                                       motor.areasIsoladas[msg->id()] = area->caminho;
                                       turnos::registrarAreaIsolada(*msg->execucao, *area, AppState::nowMs());
                                       auto gravar = motor._persistirMensagemAgora(*sessao, *msg);
                                       co_await std::move(gravar);
                                       conferir();
                                     }};
    }
    auto preparar = prepararAreaDeTrabalho(a, conversa, modoPlano, ultimaPergunta ? ultimaPergunta->text() : "",
                                           std::move(isolamento));
    const AreaDeTrabalhoDoTurno area = co_await std::move(preparar);
    conferir();
    memoriaDoProjeto = area.memoriaDoProjeto;
    sessao->memoriaDoProjeto = area.memoriaDoProjeto;
    std::string motivoAnterior;
    for (std::size_t i = 0; i < rotas.size(); ++i) {
      perfil = rotas[i].perfil;
      modelo = rotas[i].modelo;
      std::exception_ptr falhaDaRota;
      try {
        std::vector<FerramentaSpec> ferramentas = a._ferramentasDaRota(perfil, modelo, conversa, modoPlano);
        // An installed coding tool edits with its own tools, and the route
        // lists none of the app's for it.
        ferramentasDeCodigo =
            ferramentasDeCodigo || perfil.usaContaOficial() || turnos::ofereceFerramentasDeCodigo(ferramentas);
        auto montar = a._buildContext(perfil, conversa, guardadas);
        std::vector<OutMessage> contexto = co_await std::move(montar);
        conferir();
        if (!notaDeRetomada.empty()) contexto.emplace_back("user", notaDeRetomada);
        if (i > 0) {
          const std::string pedido = ultimaPergunta ? ultimaPergunta->text() : std::string();
          contexto.emplace_back("user", notaDeTransferenciaDoMotor({}, motivoAnterior, pedido, {}));
        }
        auto ler = a.keyOf(perfil.id());
        const std::string chave = co_await std::move(ler);
        conferir();
        auto montarSistema = a._systemPromptDoTurno(conversa, perfil, modelo, modoPlano, ferramentas, area);
        const std::string sistema = co_await std::move(montarSistema);
        conferir();
        auto anuncio = anunciarPrompt();
        co_await std::move(anuncio);
        conferir();
        msg->model = modelo;
        int tentativas = 0;
        int continuacoes = 0;
        for (;;) {
          ++tentativas;
          bool denovo = false;
          if (sessao->cancelada) break; // stopped before the stream began
          try {
            EntradaDaEscuta e{conversa, ultimaPergunta ? ultimaPergunta->id() : std::string(),
                              sistema,  perfil,
                              contexto, modelo,
                              chave,    ferramentas,
                              modoPlano, ultimaPergunta ? ultimaPergunta->text() : std::string()};
            auto escuta = motor._escutar(*sessao, std::move(e));
            co_await std::move(escuta);
            conferir();
            if (base::aparar(sessao->resposta).empty() && !sessao->cancelada) {
              throw LlmException("resposta_vazia: o motor terminou sem "
                                 "escrever uma conclusão");
            }
            if (sessao->cortada && !sessao->cancelada && continuacoes < 4) {
              ++continuacoes;
              g_debug("[continuar] resposta cortada no teto; emendando (%d/4)", continuacoes);
              sessao->cortada = false;
              contexto.emplace_back("assistant", sessao->resposta);
              contexto.emplace_back("user", kContinuar);
              denovo = true;
            }
          } catch (const LlmException& ex) {
            const auto d = diagnosticarFalhaDoMotor(ex);
            if (d.tipo == TipoDeFalhaDoMotor::conexao && sessao->resposta.empty() && !sessao->cancelada) {
              a.marcarFalhaDeRede();
              if (tentativas < 2) {
                g_debug("[geracao] conexão caiu, tentando de novo: %s", ex.error().c_str());
                denovo = true;
              }
            }
            if (!denovo) throw;
          }
          if (!denovo) break;
        }
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (...) {
        falhaDaRota = std::current_exception();
      }
      if (!falhaDaRota) break;
      bool credito = false;
      try {
        std::rethrow_exception(falhaDaRota);
      } catch (const LlmException& e) {
        credito = permiteTrocaAutomaticaPorCredito(e);
        if (credito) motivoAnterior = diagnosticarFalhaDoMotor(e).motivo;
      } catch (...) {}
      if (!credito || !comReserva || i + 1 >= rotas.size() || sessao->cancelada) std::rethrow_exception(falhaDaRota);
      auto registrar = a._registrarTrocaDeMotor(rotas[i], *msg, motivoAnterior, rotas[i + 1], *sessao);
      co_await std::move(registrar);
      conferir();
      if (!sessao->resposta.empty() && sessao->resposta.back() != '\n') sessao->resposta += "\n\n";
      sessao->raciocinio += std::string("\n↪ ") + t("Continuando automaticamente com outro motor") + ": " + modelo +
                            " → " + rotas[i + 1].modelo + ".\n";
      sessao->partesAtrasadas = true;
      MotorDeTurnos::_atualizarPartesVivas(*sessao);
    }
    if (!sessao->cancelada) {
      if (sessao->cortada) {
        incompleta = "teto";
      } else if (sessao->fechadaPeloGuarda) {
        incompleta = "silencio";
      }
    }
    msg->status = sessao->cancelada ? "cancelled" : "completed";
    sessao->partesAtrasadas = true;
    MotorDeTurnos::_atualizarPartesVivas(*sessao);
  }

  base::Tarefa<void> finalizar(std::exception_ptr falha) {
    falhaDaResposta = falha;
    if (falhaDaResposta) {
      msg->status = "failed";
      RelatoAutomatico::contarFalhaDoChat(falhaDaResposta, "", sessao->cancelada, modoDoRelato());
      if (auto recusa = RecusaDaConta::de(falhaDaResposta)) {
        msg->error = recusa->paraGravar();
      } else {
        msg->error = textoDaFalha(falhaDaResposta);
      }
    }
    if (sessao->temporizadorDePintura) {
      motor._relogio().cancelar(sessao->temporizadorDePintura);
      sessao->temporizadorDePintura = 0;
    }
    if (sessao->fluxo) sessao->fluxo->cancelar();
    sessao->fluxo.reset();
    sessao->sinalPendente = nullptr;
    if (msg->status == "streaming") msg->status = sessao->cancelada ? "cancelled" : "completed";
    sessao->partesAtrasadas = true;
    MotorDeTurnos::_atualizarPartesVivas(*sessao);
    if (msg->status == "completed" && base::aparar(sessao->resposta).empty() && msg->acoes.empty()) {
      msg->status = "failed";
      std::string erro = "resposta_vazia: o modelo terminou sem escrever nada";
      if (const auto n = base::comprimentoUtf16(sessao->raciocinio); n > 0) {
        erro += " (gastou " + std::to_string(n) + " caracteres raciocinando antes)";
      }
      msg->error = erro + " — modelo " + msg->model;
    }
    if (modoPlano) PlanoDaConversa::_resultadoDoPlano(*msg);
    if (incompleta && msg->status == "completed") {
      msg->parts.push_back(ContentPart::metadado(*incompleta, turnos::kParteIncompleta));
    }
    turnos::DesfechoDaArea desfechoDaArea;
    if (areaIsolada) {
      auto concluir = turnos::concluirAreaIsolada(*msg, promocaoDaArea());
      desfechoDaArea = co_await std::move(concluir);
      conferir();
      if (desfechoDaArea.ok) motor.areasIsoladas.erase(msg->id());
      sessao->areaIsolada.reset();
    }
    const auto auditoria = turnos::fecharExecucao(*msg, AppState::nowMs(), ferramentasDeCodigo, desfechoDaArea,
                                                    falhaDaResposta);
    if (msg->execucao && !desfechoDaArea.pendenciaDaPromocao.empty()) {
      msg->execucao->pendencias = {desfechoDaArea.pendenciaDaPromocao};
      msg->execucao->pontoSeguro = desfechoDaArea.pontoSeguroDaPromocao;
      msg->execucao->estadoDaPromocao = "conflito";
    }
    if (!msg->duracaoMs) msg->duracaoMs = AppState::nowMs() - msg->createdAt;
    if (auditoria) {
      MetricasCoding metricas(a.store);
      auto registro = turnos::registrarMetricasDoTurno(metricas, *msg, *auditoria, sessao->rodadas, sessao->custoCentavos);
      co_await std::move(registro);
      conferir();
      motor.semSeguir_.disparar(a._sincronizarEvidenciaCoding(*msg, modelo, perfilDaAdmissao, sessao->rodadas, *auditoria),
                                "[geracao] evidência do turno de código");
    }

    msg->updatedAt = AppState::nowMs();
    co_await turnos::cederAoLaco();
    conferir();
    auto gravar = motor._persistirMensagemAgora(*sessao, *msg);
    co_await std::move(gravar);
    conferir();
    mensagemGravada = true;
    anunciarFim();
    if (a.current && a.current->id() == conversa.id()) {
      for (auto& m : a.messages) {
        if (m.id() == msg->id()) m = *msg;
      }
    }
    registrarNaMemoriaDoProjeto();

    auto ler = a.db.getConversation(conversa.id());
    auto guardada = co_await std::move(ler);
    conferir();
    Conversation c = guardada ? *guardada : conversa;
    c.updatedAt = AppState::nowMs();
    auto gravarConversa = a.db.upsertConversation(c);
    co_await std::move(gravarConversa);
    conferir();
    conversaGravada = true;
    conversa = c;
    if (a.current && a.current->id() == c.id()) a.current->updatedAt = c.updatedAt;
    if (ciclo == CicloDoTurno::iniciado) {
      const auto materiais = std::count_if(msg->acoes.begin(), msg->acoes.end(), [](const AcaoDaIa& acao) {
        return ConclusaoDeterministica::_material(acao.ferramenta());
      });
      auto fecharCiclo = trabalhoEmSegundoPlano(a)._depoisDoCicloDaMissao(
          conversa.id(), msg->id(), *msg, sessao->custoCentavos, static_cast<std::size_t>(materiais), falhaDaResposta);
      co_await std::move(fecharCiclo);
      conferir();
    }

    const std::string status = msg->status;
    const std::string erro = msg->error.value_or("");
    soltar();
    a.notifyListeners();
    co_await turnos::cederAoLaco();
    conferir();
    auto arquivar = a._arquivarLocalmente(conversa);
    co_await std::move(arquivar);
    conferir();

    if (status != "completed") {
      const bool falhou = status == "failed" || status == "blocked";
      a._pausarFila(conversa.id(), falhou ? MotivoDaParada::falhou : MotivoDaParada::interrompida, erro);
    }
    const bool respondeu = status == "completed" && !base::aparar(solta ? solta->text() : std::string()).empty();
    if (respondeu) {
      if (a.store.vibrarAoTerminar()) motor.semSeguir_.disparar(Notificacoes::instance().vibrar(), "[geracao] vibrar");
      if (a.store.somAoTerminar()) motor.semSeguir_.disparar(Notificacoes::instance().tocarSom(), "[geracao] som");
    }
    if (!a._algoAndando())
      motor.semSeguir_.disparar(Notificacoes::instance().pararServico(), "[geracao] fim do serviço");
    if (respondeu && !conversa.segundoPlano && !a.emPrimeiroPlano) {
      std::string titulo = MotorDeTurnos::tituloDoAvisoDeResposta(motor.rotuloDoModelo(solta->model), conversa.title);
      Notificacoes::OpcoesDoAviso opcoes;
      opcoes.id = idDoAvisoDaConversa(conversa.id());
      // The notice wears the answering model's brand.
      if (const auto& remetente = remetenteDoAvisoDoTurno())
        opcoes.remetente = remetente(solta->model, perfilDaAdmissao.id().empty() ? nullptr : &perfilDaAdmissao);
      motor.semSeguir_.disparar(Notificacoes::instance().avisar(solta->text(), std::move(titulo), std::move(opcoes)),
                                "[geracao] aviso da resposta");
    }

    auto lista = a.refreshConversations();
    co_await std::move(lista);
    conferir();
    a.notifyListeners();
    if (conversa.segundoPlano)
      a._aoTerminarTurnoDaFilha(conversa.id(), status, solta ? solta->text() : std::string(), erro,
                                solta ? solta->tokensIn.value_or(0) + solta->tokensOut.value_or(0) : 0);

    if (status == "completed") {
      motor.semSeguir_.disparar(a.atualizarBandeja(true), "[geracao] bandeja");
      if (!conversa.segundoPlano && solta) {
        motor._acompanharFinalizacaoPosResposta(espelhar(a, perfilDaAdmissao, conversa, *solta),
                                                "[geracao] espelho da conta");
        motor.semSeguir_.disparar(a._arquivarNoServidorSsh(conversa, *solta), "[geracao] arquivo no servidor");
      }
      if (solta) a._trabalhosAposResposta(conversa, *solta, perfil, modelo, modoPlano);
    }
    sessao->finalizando = false;
  }

  // A failure of the finishing itself: nothing stays "streaming" unnoticed.
  // Its text may quote a database row, a path or a key: what the message,
  // the queue's reason and the log keep is cleaned first.
  base::Tarefa<void> falhaDaFinalizacao(std::exception_ptr falha) {
    const std::string erro = RedatorDeSegredos::sanitizarDiagnostico(textoDaFalha(falha));
    if (msg && !mensagemGravada) {
      msg->status = "failed";
      msg->error = "falha_finalizacao: " + erro;
      msg->updatedAt = AppState::nowMs();
      try {
        auto gravar = motor._persistirMensagemAgora(*sessao, *msg);
        co_await std::move(gravar);
        mensagemGravada = true;
      } catch (const std::exception& e) {
        g_debug("[geracao] não foi possível persistir a falha final: %s", e.what());
      }
      anunciarFim();
    } else if (!msg) {
      try {
        auto falhar = motor._failLast(conversa, "falha_preparacao: " + erro);
        co_await std::move(falhar);
      } catch (const std::exception& e) {
        g_debug("[geracao] não foi possível persistir a falha de preparação: %s", e.what());
      }
    }
    if (!conversaGravada) {
      try {
        conversa.updatedAt = AppState::nowMs();
        auto gravar = a.db.upsertConversation(conversa);
        co_await std::move(gravar);
        conversaGravada = true;
      } catch (const std::exception& e) {
        g_debug("[geracao] não foi possível persistir a conversa: %s", e.what());
      }
    }
    // Stops the queue whatever stop-on-error says; a shared queue pauses
    // once its running item has finished.
    a.paradas[conversa.id()] = ParadaDaFila{.detalhe = erro, .motivo = MotivoDaParada::falhou};
    if (geracaoDaFila == a.estadoFilas.geracao()) a.estadoFilas.pararAposItem.insert(conversa.id());
    if (ciclo == CicloDoTurno::iniciado) {
      // The cycle could not be closed: the mission waits for the person.
      try {
        const std::string texto = t("A finalização local não foi persistida por completo.");
        if (msg) {
          auto registrar = MissoesLongas::instance().registrarFalhaDeFinalizacao(AppState::nowMs(), conversa.id(),
                                                                                 sessao->custoCentavos, *msg, texto);
          co_await std::move(registrar);
        } else {
          auto pausar = MissoesLongas::instance().pausar(conversa.id(), texto);
          co_await std::move(pausar);
        }
      } catch (const std::exception& e) {
        g_debug("[geracao] não foi possível pausar a missão: %s", e.what());
      }
    }
    LogLocal::instance().registrar("geracao_finalizacao_falhou",
                                   {{"conversa_id", conversa.id()},
                                    {"mensagem_id", msg ? msg->id() : std::string()},
                                    {"mensagem_persistida", mensagemGravada},
                                    {"missao_persistida", true},
                                    {"conversa_persistida", conversaGravada},
                                    {"erro", erro},
                                    {"stack", ""}},
                                   NivelDoLog::erro);
  }

  // Every exit after admission runs these.
  void fechar() {
    if (descartada.cancelado()) return;
    sessao->areaIsolada.reset();
    sessao->memoriaDoProjeto.reset();
    if (sessao->gerando || sessao->finalizando) {
      soltar();
      sessao->finalizando = false;
      a.notifyListeners();
    }
    if (sessao->fluxo) sessao->fluxo->cancelar();
    sessao->fluxo.reset();
    sessao->sinalPendente = nullptr;
    if (sessao->temporizadorDePersistencia) {
      motor._relogio().cancelar(sessao->temporizadorDePersistencia);
      sessao->temporizadorDePersistencia = 0;
    }
    a._agendarFila();
  }
};

base::Tarefa<void> MotorDeTurnos::_generate(Conversation conversa, std::optional<Message> mensagem,
                                            std::optional<Message> base) {
  if (!mensagem && !base) co_return;
  Message referencia = mensagem ? *mensagem : *base;
  // A plan taken from the shared queue runs only while this device holds its lease.
  if (std::any_of(referencia.parts.begin(), referencia.parts.end(),
                  [](const ContentPart& p) { return p.type() == "plano_fila"; }) &&
      !app()._leaseDoPlanoViva(conversa.id(), referencia.id()))
    co_return;
  // The whole turn, and everything it starts, runs with its conversation,
  // project and plan flag bound, whatever the window shows meanwhile.
  const auto pedido = PlanoDaConversa::planoDe(referencia);
  ZonaDoTurno zona;
  zona.conversaId = conversa.id();
  if (auto projeto = Projetos::instance().porNome(base::aparar(conversa.projeto)))
    zona.projeto = projeto->identidadeNoCatalogo();
  zona.modoPlano = pedido && pedido->estado == "pedido";
  zona.teto = PlanoDaConversa::tetoDoRecado(referencia);
  // A companion's conversation works only inside the folders given to it on
  // this computer, and so does a worker it started (a routine's or mission's run).
  std::optional<std::vector<std::string>> cerca;
  const std::string& daCerca =
      conversa.segundoPlano && !conversa.conversaPaiId.empty() ? conversa.conversaPaiId : conversa.id();
  if (const auto dono = DazudirsEstado::instance().daConversa(daCerca))
    cerca = DazudirsEstado::instance().pastasDe(dono->id);
  auto interna = Permissoes::rodarNoTurno(
      std::move(zona), [this, cerca = std::move(cerca), c = std::move(conversa), m = std::move(mensagem),
                        r = std::move(referencia)]() mutable {
        auto turno = [this, c = std::move(c), m = std::move(m), r = std::move(r)]() mutable {
          return _generateInterna(std::move(c), std::move(m), std::move(r));
        };
        if (!cerca) return turno();
        return Permissoes::rodarNaCercaDaDazudir(std::move(*cerca), std::move(turno));
      });
  co_await std::move(interna);
}

void MotorDeTurnos::_dispararTurno(base::Tarefa<void> turno, std::string oque) {
  turnos_.disparar(std::move(turno), std::move(oque));
}

base::Tarefa<void> MotorDeTurnos::_generateInterna(Conversation conversa, std::optional<Message> nova,
                                                   Message referencia) {
  auto& a = app();
  const std::uint64_t geracaoDaFila = a.estadoFilas.geracao();
  // A question marked as a plan request makes the whole turn read-only; the
  // flag travels with the turn, as turns of other conversations run meanwhile.
  const auto pedido = PlanoDaConversa::planoDe(referencia);
  const bool modoPlano = pedido && pedido->estado == "pedido";
  const std::string contaDoPlano = modoPlano ? a.contaDasConversas() : std::string();
  if (a.encerrando) {
    if (nova) {
      auto r = a._reenfileirarAguardandoVaga(conversa, *nova);
      co_await std::move(r);
    }
    co_return;
  }
  SessaoDeConversa& sessao = _sessaoDe(conversa.id());
  if (sessao.gerando || sessao.finalizando) {
    if (nova) {
      auto r = a._reenfileirarAguardandoVaga(conversa, *nova);
      co_await std::move(r);
    }
    co_return;
  }
  sessao.gerando = true;
  sessao.ultimoDesfecho = TrabalhoNaLista::parado;
  sessao.cancelada = false;
  // The platform's background-service notice (none on this desktop), and the
  // last answer's notice of this conversation goes away.
  semSeguir_.disparar(Notificacoes::instance().iniciarServico(rotuloDoModelo(conversa.model) + " — \"" +
                                                              conversa.title + "\""),
                      "[geracao] serviço do turno");
  semSeguir_.disparar(Notificacoes::instance().limpar(idDoAvisoDaConversa(conversa.id())),
                      "[geracao] aviso anterior");

  Turno t{*this, a, std::move(conversa), std::move(nova)};
  t.geracaoDaFila = geracaoDaFila;
  t.sessao = &sessao;
  t.descartada = sessao.descartada;
  t.modoPlano = modoPlano;
  t.contaDoPlano = contaDoPlano;

  std::exception_ptr falha;
  try {
    if (modoPlano) a._conferirContaDoPlano(t.conversa, contaDoPlano);
    auto admissao = t.admitir();
    const bool admitido = co_await std::move(admissao);
    if (admitido) {
      auto criar = t.criarMensagem();
      if (!co_await std::move(criar)) {
        t.fechar();
        co_return;
      }
      std::exception_ptr falhaDaResposta;
      try {
        auto resposta = t.responder();
        co_await std::move(resposta);
      } catch (const base::TarefaCancelada&) {
        if (t.descartada.cancelado()) throw;
        falhaDaResposta = std::current_exception();
      } catch (...) {
        falhaDaResposta = std::current_exception();
      }
      auto fim = t.finalizar(falhaDaResposta);
      co_await std::move(fim);
    }
  } catch (const base::TarefaCancelada&) {
    if (!t.descartada.cancelado()) falha = std::current_exception();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha && !t.descartada.cancelado()) {
    auto tratar = t.falhaDaFinalizacao(falha);
    co_await std::move(tratar);
  }
  t.fechar();
  if (!t.descartada.cancelado() && t.solta)
    _dispararTurno(a._registrarDuracaoDaFila(t.conversa, *t.solta, geracaoDaFila), "amostra de duração da fila");
}

} // namespace zerezi
