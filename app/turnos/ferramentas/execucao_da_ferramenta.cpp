// The body of one tool call of a turn, inside its tracked execution: reuse
// of a confirmed result, the task's journal, the refusals of code mode, image
// generation and the hand-over to the tool executor.
#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/chat/midias/imagem_compacta.hpp"
#include "app/estado/familias/ferramentas_do_turno.hpp"
#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/turnos/execucoes_do_turno.hpp"
#include "app/turnos/turno_privado.hpp"
#include "base/classe_da_falha.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"
#include "core/ferramentas/comando/rodar_comando.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "core/memoria_projeto/diario_duravel.hpp"
#include "core/memoria_projeto/retomada_duravel.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/saida_do_comando.hpp"
#include "data/preferencias/store.hpp"
#include "llm/entorno/geracao_de_imagem.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

const char* const kTamanhos[] = {"auto", "1024x1024", "1536x1024", "1024x1536"};

std::string textoDoArgumento(const PedidoFerramenta& p, const char* chave) {
  const auto& j = p.argumentos.json();
  if (!j.is_object()) return "";
  auto it = j.find(chave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

RespostaFerramenta preservada(const PedidoFerramenta& pedido, const RespostaFerramenta& antes) {
  RespostaFerramenta r;
  r.id = pedido.id;
  r.nome = pedido.nome;
  r.ok = antes.ok;
  r.texto = antes.ok ? "AÇÃO JÁ EXECUTADA E CONFIRMADA. Não repita. Resultado preservado: " + antes.texto : antes.texto;
  r.rotulo = std::string(antes.ok ? "Preservado" : "Conferir antes de agir") + ": " +
             (antes.rotulo.empty() ? pedido.nome : antes.rotulo);
  r.detalhe = antes.detalhe;
  r.diferenca = antes.diferenca;
  r.diff = antes.diff;
  return r;
}

// Commands count as tests for the hooks that watch them.
bool contaComoTeste(const std::string& nome) {
  const std::string n = base::minusculas(nome);
  return n.find("test") != std::string::npos || n == "rodar_comando" || n == "rodar_em_segundo_plano";
}

// The data of a call's event: the tool and one more entry.
nlohmann::ordered_json comFerramenta(const std::string& nome, const char* chave, nlohmann::ordered_json valor) {
  nlohmann::ordered_json dados;
  dados["ferramenta"] = nome;
  dados[chave] = std::move(valor);
  return dados;
}

} // namespace

base::Tarefa<void> ExecucoesDoTurno::anunciar(TipoEventoZerezi tipo, nlohmann::ordered_json dados) const {
  std::string tarefaId;
  if (conversa_.segundoPlano) {
    if (const Tarefa* tarefa = Tarefas::instance().porConversaFilha(conversa_.id())) tarefaId = tarefa->id;
  }
  co_await EventosZerezi::instance().emitir(
      EventoZerezi(tipo, conversa_.id(), dados, base::aparar(conversa_.projeto), std::move(tarefaId)));
}

base::Tarefa<void> ExecucoesDoTurno::noDiario(std::function<void(ExecucaoDaTarefa&)> escrever) {
  Message* m = mensagemViva();
  if (!m || !m->execucao) co_return;
  escrever(*m->execucao);
  co_await motorDeTurnos(a_)._persistirMensagemAgora(*sessao_, *m);
}

base::Tarefa<RespostaFerramenta> ExecucoesDoTurno::corpo(PedidoFerramenta pedido) {
  const std::string nome = pedido.nome;
  if (conversa_.segundoPlano) {
    const Tarefa* tarefa = Tarefas::instance().porConversaFilha(conversa_.id());
    if (tarefa && !tarefa->permiteFerramenta(nome)) {
      RespostaFerramenta r;
      r.id = pedido.id;
      r.nome = nome;
      r.ok = false;
      r.texto = "O perfil deste trabalhador não permite a ferramenta " + nome + ".";
      r.rotulo = "Bloqueado pelo perfil: " + nome;
      Tarefas::instance().registrarEventoDaConversaFilha(conversa_.id(), "ferramenta_bloqueada", "Bloqueou " + nome);
      co_return r;
    }
  }
  Tarefas::instance().registrarEventoDaConversaFilha(conversa_.id(), "antes_ferramenta", "Iniciou " + nome);
  co_await anunciar(TipoEventoZerezi::antesFerramenta, comFerramenta(nome, "modo", codigo_ ? "code" : "chat"));
  // A coding turn's first change opens its task run, so the checkpoint of
  // that change has a record to live in.
  if (!modoPlano_ && codigo_) {
    if (Message* m = mensagemViva(); m && !m->execucao && ConclusaoDeterministica::_alteracao(nome)) {
      iniciarExecucaoPorAlteracao(*m);
      co_await motorDeTurnos(a_)._persistirMensagemAgora(*sessao_, *m);
      repintar();
      validarExecucaoDaFerramenta();
    }
  }
  const std::string assinatura = retomada_duravel::assinaturaDuravel(pedido);
  auto& daResposta = ferramentasDoTurno(a_).efeitosProtegidos[conversa_.id()];
  if (daResposta.mensagemId != mensagemId_) daResposta = {mensagemId_, {}};
  std::optional<RespostaFerramenta> confirmada;
  if (auto it = daResposta.porAssinatura.find(assinatura); it != daResposta.porAssinatura.end()) {
    confirmada = it->second;
  } else if (const Message* m = mensagemViva(); m && m->execucao) {
    // A task resumed after a crash carries what its journal confirmed.
    auto protegidos = retomada_duravel::efeitosProtegidos(&*m->execucao);
    if (auto p = protegidos.find(assinatura); p != protegidos.end()) confirmada = std::move(p->second);
  }
  if (confirmada) {
    g_debug("[ferramentas] %s: resultado confirmado de %s reutilizado", conversa_.id().c_str(), nome.c_str());
    RespostaFerramenta r = preservada(pedido, *confirmada);
    auto reusoNoDiario = noDiario([&](ExecucaoDaTarefa& e) {
      const std::int64_t agora = NucleoDoEstado::nowMs();
      retomada_duravel::iniciarNoDiario(e, pedido, agora, rotuloEmCurso(pedido));
      retomada_duravel::concluirNoDiario(e, pedido, r, agora);
    });
    co_await std::move(reusoNoDiario);
    Tarefas::instance().registrarEventoDaConversaFilha(conversa_.id(), "resultado_reutilizado",
                                                       "Reutilizou resultado confirmado", nome);
    co_return r;
  }
  auto inicioNoDiario = noDiario([&](ExecucaoDaTarefa& e) {
    retomada_duravel::iniciarNoDiario(e, pedido, NucleoDoEstado::nowMs(), rotuloEmCurso(pedido));
  });
  co_await std::move(inicioNoDiario);

  RespostaFerramenta r;
  std::exception_ptr falha;
  try {
    r = co_await rodarFerramenta(pedido);
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    if (nome == "gerar_imagem") {
      SessaoDeConversa* s = sessaoViva();
      if (s && s->viva && s->viva->id() == mensagemId_ && s->viva->geracaoEmCurso &&
          s->viva->geracaoEmCurso->json().is_object()) {
        s->viva->geracaoEmCurso->json()["state"] = "failed";
        repintar();
      }
    }
    RespostaFerramenta falhou;
    falhou.id = pedido.id;
    falhou.nome = nome;
    falhou.texto = "Erro ao executar " + nome + ": " + textoDaFalha(falha);
    falhou.rotulo = "Falhou: " + nome;
    try {
      auto falhaNoDiario = noDiario([&](ExecucaoDaTarefa& e) {
        retomada_duravel::concluirNoDiario(e, pedido, falhou, NucleoDoEstado::nowMs());
      });
      co_await std::move(falhaNoDiario);
    } catch (const std::exception& e) {
      // The tool's own failure is what the model must hear.
      g_debug("[ferramentas] %s: diário não gravado: %s", conversa_.id().c_str(), e.what());
    }
    Tarefas::instance().registrarEventoDaConversaFilha(conversa_.id(), "falha_ferramenta", "Falhou " + nome);
    co_await anunciar(TipoEventoZerezi::falhaFerramenta, comFerramenta(nome, "classe", base::classeDaFalha(falha)));
    std::rethrow_exception(falha);
  }
  auto fimNoDiario =
      noDiario([&](ExecucaoDaTarefa& e) { retomada_duravel::concluirNoDiario(e, pedido, r, NucleoDoEstado::nowMs()); });
  co_await std::move(fimNoDiario);
  if (r.ok && ferramentas::ferramentaTemEfeito(nome)) {
    RespostaFerramenta guardada = r;
    guardada.imagens.clear();
    guardada.midias.clear();
    auto& depois = ferramentasDoTurno(a_).efeitosProtegidos[conversa_.id()];
    if (depois.mensagemId != mensagemId_) depois = {mensagemId_, {}};
    depois.porAssinatura[assinatura] = std::move(guardada);
  }
  // The task record's change list follows the area after each file write,
  // in the area's queue so the final inspection waits for it.
  if (r.ok && ConclusaoDeterministica::_alteracao(nome)) {
    if (SessaoDeConversa* s = sessaoViva(); s && s->areaIsolada) {
      AreaIsoladaDeTarefa::inspecionarAoFundo(
          s->areaIsolada, [fraco = weak_from_this()](InspecaoDaAreaIsolada i) -> base::Tarefa<void> {
            auto eu = fraco.lock();
            if (!eu) co_return;
            co_await eu->noDiario([&i](ExecucaoDaTarefa& e) {
              e.mudancasNaArea.clear();
              for (const auto& x : i.mudancas) e.mudancasNaArea.push_back(x.serializada());
            });
          });
    }
  }
  Tarefas::instance().registrarEventoDaConversaFilha(conversa_.id(), contaComoTeste(nome) ? "teste" : "depois_ferramenta",
                                                     (r.ok ? "Concluiu " : "Falhou ") + nome);
  co_await anunciar(contaComoTeste(nome) ? TipoEventoZerezi::teste : TipoEventoZerezi::depoisFerramenta,
                    comFerramenta(nome, "ok", r.ok));
  // Images go back to the model only when it can see them; otherwise it is told.
  if (!r.imagens.empty() && !modelosDaConversa(a_).capacidadeDoModeloEm(&conversa_, "visao")) r = r.semImagens();
  co_return r;
}

base::Tarefa<RespostaFerramenta> ExecucoesDoTurno::rodarFerramenta(PedidoFerramenta pedido) {
  if (pedido.nome == "gerar_imagem") co_return co_await gerarImagem(std::move(pedido));
  if (codigo_) {
    const bool comando = pedido.nome == "rodar_comando" || pedido.nome == "rodar_em_segundo_plano";
    if (comando && nucleo(a_).store.aprovarAntesDeGravar()) {
      throw ErroDeEstado(t("Com aprovação prévia, use as ferramentas de arquivo. Comandos de terminal não "
                           "oferecem aprovação por arquivo."));
    }
    if (pedido.nome == "rodar_em_segundo_plano") {
      throw ErroDeEstado(t("Comandos em segundo plano não oferecem revisão por resposta. Use um comando e "
                           "aguarde sua conclusão."));
    }
  }
  // Over SSH there is no photograph yet: such a command runs as before.
  if (codigo_ && pedido.nome == "rodar_comando" && projetoNoInicio_ && projetoNoInicio_->onde == OndeMora::local)
    co_return co_await comandoComFotos(std::move(pedido));
  validarExecucaoDaFerramenta();
  // The call is built before the request is moved away.
  ChamadaDeFerramenta c = chamada(pedido.nome);
  co_return co_await Ferramentas::instance().atender(std::move(pedido), std::move(c));
}

void confirmarFimDoComando(const std::optional<SaidaDoComando>& saida) {
  if (!saida) return;
  if (saida->esperandoResposta || saida->expirou || saida->terminalCaiu || !saida->codigo)
    throw CheckpointRuntimeIncompleto("interactive_process_unverified");
}

CheckpointRuntimeDoTurno ExecucoesDoTurno::checkpointRuntime(std::string ferramenta) {
  std::weak_ptr<ExecucoesDoTurno> fraco = weak_from_this();
  auto validar = [fraco] {
    auto eu = fraco.lock();
    if (!eu) throw EdicaoEncerrada();
    eu->validarCofreDoTurno();
  };
  auto atual = [fraco]() -> std::optional<CheckpointDoTurno> {
    auto eu = fraco.lock();
    const Message* m = eu ? eu->mensagemViva() : nullptr;
    return m && m->execucao ? checkpointDe(*m->execucao) : std::nullopt;
  };
  auto salvar = [fraco, ferramenta](CheckpointDoTurno cp) -> base::Tarefa<void> {
    auto eu = fraco.lock();
    if (!eu) throw EdicaoEncerrada();
    auto guardar = eu->guardarCheckpoint(std::move(cp), ferramenta);
    co_await std::move(guardar);
  };
  return CheckpointRuntimeDoTurno(mensagemId_, std::move(validar), std::move(atual), std::move(salvar));
}

base::Tarefa<RespostaFerramenta> ExecucoesDoTurno::comandoComFotos(PedidoFerramenta pedido) {
  const std::string nome = pedido.nome;
  const std::string comando = textoDoArgumento(pedido, "comando");
  const bool paraTarefa = comandoVaiParaTarefa(pedido.argumentos.json());
  const std::string raiz = projetoDasFerramentas_->caminho;
  validarCofreDoTurno();
  auto capturar = FotoArquivosRuntime::capturar(raiz);
  FotoArquivosRuntime antes = co_await std::move(capturar);
  validarDonoDoTurno();
  const CheckpointRuntimeDoTurno runtime = checkpointRuntime(nome);
  auto preparar = runtime.preparar(antes.conteudos);
  co_await std::move(preparar);

  validarExecucaoDaFerramenta();
  ChamadaDeFerramenta c = chamada(nome);
  auto confirmado = std::make_shared<bool>(false);
  c.validarFimDoComando = [confirmado](const std::optional<SaidaDoComando>& saida) {
    confirmarFimDoComando(saida);
    *confirmado = true;
  };
  // Long work becomes a durable task this call waits for, so the photograph
  // after it sees everything it changed.
  if (paraTarefa) {
    std::weak_ptr<ExecucoesDoTurno> fraco = weak_from_this();
    c.aguardarComandoDuravel = [fraco, comando, confirmado](Tarefa tarefa) -> base::Tarefa<void> {
      auto eu = fraco.lock();
      if (!eu) throw EdicaoEncerrada();
      auto esperar = eu->aguardarComandoDoTurno(std::move(tarefa), comando);
      co_await std::move(esperar);
      *confirmado = true;
    };
  }
  RespostaFerramenta r;
  std::exception_ptr falha;
  try {
    auto atender = Ferramentas::instance().atender(std::move(pedido), std::move(c));
    r = co_await std::move(atender);
  } catch (...) {
    falha = std::current_exception();
  }
  if (*confirmado) {
    validarCofreDoTurno();
    auto recapturar = FotoArquivosRuntime::capturar(raiz);
    FotoArquivosRuntime depois = co_await std::move(recapturar);
    validarCofreDoTurno();
    auto concluir = runtime.concluir(FotoArquivosRuntime::diferencas(antes, depois));
    co_await std::move(concluir);
  }
  if (falha) std::rethrow_exception(falha);
  co_return r;
}

base::Tarefa<void> ExecucoesDoTurno::aguardarComandoDoTurno(Tarefa tarefa, std::string comando) {
  // A task without an owner key is one the registry did not stamp; one with
  // another key belongs to someone else.
  const bool vinculada = !tarefa.agente && tarefa.comando == comando &&
                         tarefa.conversaId == Ferramentas::_conversaDeExecucao(conversa_.id()) &&
                         (tarefa.dono.empty() || tarefa.dono == chaveDoDono_);
  if (!vinculada) throw CheckpointRuntimeIncompleto("task_binding_mismatch");
  while (true) {
    validarExecucaoDaFerramenta();
    const Tarefa* agora = Tarefas::instance().porId(tarefa.id);
    if (!agora || agora->criadaEm != tarefa.criadaEm || agora->comando != tarefa.comando)
      throw CheckpointRuntimeIncompleto("task_replaced");
    if (agora->estado != EstadoTarefa::rodando && agora->estado != EstadoTarefa::pausada) co_return;
    try {
      co_await base::esperar(std::chrono::milliseconds(50), sinalDeEncerramento_);
    } catch (const base::TarefaCancelada&) {
      throw EdicaoEncerrada();
    }
  }
}

base::Tarefa<RespostaFerramenta> ExecucoesDoTurno::gerarImagem(PedidoFerramenta pedido) {
  const auto transporte = registry::transportFor(perfil_);
  const auto* openai = dynamic_cast<const OpenAiCompat*>(transporte.get());
  if (!openai) throw ErroDeEstado("Este provedor não implementa geração de imagens.");
  const std::string prompt = base::aparar(textoDoArgumento(pedido, "prompt"));
  if (prompt.empty()) throw std::invalid_argument("A ferramenta não informou a descrição da imagem.");
  std::string tamanho = "auto";
  const std::string pedido_ = textoDoArgumento(pedido, "size");
  for (const char* t : kTamanhos) {
    if (pedido_ == t) tamanho = t;
  }
  validarExecucaoDaFerramenta();

  auto naMensagem = [this]() -> Message* {
    SessaoDeConversa* s = sessaoViva();
    if (!s || s->cancelada || !s->viva || s->viva->id() != mensagemId_) return nullptr;
    return s->viva.get();
  };
  if (Message* m = naMensagem()) {
    m->geracaoEmCurso = ValorJson(
        nlohmann::ordered_json{{"kind", "image"},
                               {"provenance", projetosRemotos(a_).ehDaCasa(perfil_) ? "house_gpu" : "external"},
                               {"state", "queued"}});
    repintar();
  }
  const std::string conta = sincronizacaoDaConta(a_).contaDasConversas();
  const std::int64_t geracao = nucleo(a_).store.geracaoDaConta();
  std::weak_ptr<ExecucoesDoTurno> fraco = weak_from_this();
  AoProgressoDaImagem aoProgresso = [fraco, conta, geracao, naMensagem](const ValorJson& info) {
    auto eu = fraco.lock();
    if (!eu || sincronizacaoDaConta(eu->a_).contaDasConversas() != conta ||
        nucleo(eu->a_).store.geracaoDaConta() != geracao)
      return;
    if (Message* m = naMensagem()) {
      m->geracaoEmCurso = info;
      eu->repintar();
    }
  };
  ImagemGerada imagem =
      co_await gerarImagemComProgresso(*openai, std::move(aoProgresso), chave_, modelo_, prompt, perfil_, tamanho);
  validarExecucaoDaFerramenta();
  if (Message* m = naMensagem(); m && m->geracaoEmCurso && m->geracaoEmCurso->json().is_object()) {
    m->geracaoEmCurso->json()["state"] = "completed";
    repintar();
  }
  std::vector<std::uint8_t> bytes(imagem.bytes.begin(), imagem.bytes.end());
  const ImagemSalva salva = co_await imagem_compacta::guardarImagemCompactada(std::move(bytes));
  validarExecucaoDaFerramenta();
  if (Message* m = naMensagem()) {
    m->parts.push_back(
        ContentPart::image(salva.mime, salva.caminho, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           imagem.sensivel, "local"));
    SessaoDeConversa* s = sessaoViva();
    s->partesAtrasadas = true;
    MotorDeTurnos::_atualizarPartesVivas(*s);
    co_await motorDeTurnos(a_)._persistirMensagemAgora(*s, *m);
  }
  RespostaFerramenta r;
  r.id = pedido.id;
  r.nome = pedido.nome;
  r.ok = true;
  r.texto = "Imagem gerada e anexada à resposta com o modelo " + modelo_ + ".";
  r.rotulo = t("Gerou uma imagem");
  r.detalhe = imagem.promptRevisado.empty() ? prompt : imagem.promptRevisado;
  co_return r;
}

} // namespace zerezi
