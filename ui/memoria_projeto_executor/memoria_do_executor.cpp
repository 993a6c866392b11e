#include "ui/memoria_projeto_executor/memoria_do_executor.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/estado/app_state.hpp"
#include "app/memoria_projeto/sessao_memoria_projeto.hpp"
#include "core/terminal/comando_projeto.hpp"
#include "core/textos_memoria_projeto/textos_memoria_projeto.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "ui/memoria_projeto_executor/memoria_do_executor_privado.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

namespace zerezi::memoria_executor {
namespace {

[[noreturn]] void exIdentidadeMudou() { throw ErroDaMemoriaProjeto("memory_identity_changed"); }

template <typename F>
auto exVivo(const std::weak_ptr<MemoriaDoExecutor>& fraco, F f) {
  return [fraco, f = std::move(f)](auto... args) { return f(fraco.lock(), std::move(args)...); };
}

base::Tarefa<bool> exTemGit(std::shared_ptr<SessaoMemoriaProjeto> s) {
  try {
    auto perguntar = s->comando().texto({"rev-parse", "--is-inside-work-tree"});
    co_return co_await std::move(perguntar) == "true";
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[memoria-projeto] sem git: %s", e.what());
    co_return false;
  }
}

// Answers of the conversation whose turn checkpoint can still be undone.
base::Tarefa<std::vector<Message>> exTurnosDesfaziveis(AppState& estado, std::string conversa) {
  auto lidas = estado.db.listMessages(conversa);
  std::vector<Message> todas = co_await std::move(lidas);
  std::vector<Message> r;
  for (auto& m : todas) {
    if (!m.execucao || !m.execucao->checkpoint) continue;
    const auto c = CheckpointDoTurno::fromJson(m.execucao->checkpoint->json());
    if (c && c->podeDesfazer()) r.push_back(std::move(m));
  }
  co_return r;
}

} // namespace

MemoriaDoExecutor::MemoriaDoExecutor(AppState& e, Projeto p, Conversation c)
    : estado(e), projeto(std::move(p)), conversa(std::move(c)), conta(e.store.contaLocal()),
      geracaoConta(e.store.geracaoDaConta()) {}

bool MemoriaDoExecutor::viva() const {
  if (!raiz || estado.store.contaLocal() != conta || estado.store.geracaoDaConta() != geracaoConta) return false;
  return !sessao || sessao->valida();
}

std::shared_ptr<SessaoMemoriaProjeto> MemoriaDoExecutor::_pronta() const {
  if (!viva() || !sessao) exIdentidadeMudou();
  sessao->validar();
  return sessao;
}

IdentidadeMemoriaProjeto MemoriaDoExecutor::identidade() const {
  return {.conta = conta, .geracaoConta = geracaoConta, .conversa = conversa.id(),
          .projeto = projeto.identidadeNoCatalogo()};
}

EntradasMemoriaProjetoPage MemoriaDoExecutor::entradas() {
  std::weak_ptr<MemoriaDoExecutor> fraco = weak_from_this();
  EntradasMemoriaProjetoPage e;
  e.dados = painel;
  e.podeEscrever = viva() && sessao && sessao->podeEscrever();
  e.identidade = identidade();
  e.identidadeValida = [fraco](const IdentidadeMemoriaProjeto&) {
    auto v = fraco.lock();
    return v && v->viva();
  };
  e.carregar = exVivo(fraco, [](std::shared_ptr<MemoriaDoExecutor> v) { return carregarDoExecutor(std::move(v)); });
  e.propor = exVivo(fraco, [](std::shared_ptr<MemoriaDoExecutor> v, std::string t) {
    return proporNoExecutor(std::move(v), std::move(t));
  });
  e.aplicar = exVivo(fraco, [](std::shared_ptr<MemoriaDoExecutor> v, PropostaPainelMemoriaProjeto p) {
    return aplicarNoExecutor(std::move(v), std::move(p));
  });
  e.rejeitar = exVivo(fraco, [](std::shared_ptr<MemoriaDoExecutor> v) { return rejeitarNoExecutor(std::move(v)); });
  e.definirAutomatica = exVivo(fraco, [](std::shared_ptr<MemoriaDoExecutor> v, bool valor) {
    return preferenciaNoExecutor(std::move(v), kPreferenciaAutomatica, valor);
  });
  e.definirCheckpoints = exVivo(fraco, [](std::shared_ptr<MemoriaDoExecutor> v, bool valor) {
    return preferenciaNoExecutor(std::move(v), kPreferenciaCheckpoints, valor);
  });
  if (!painel.checkpoints.empty())
    e.voltar = exVivo(fraco, [](std::shared_ptr<MemoriaDoExecutor> v, CheckpointPainelMemoriaProjeto c) {
      return voltarNoExecutor(std::move(v), std::move(c));
    });
  if (painel.temGit)
    e.juntar = exVivo(fraco, [](std::shared_ptr<MemoriaDoExecutor> v, CheckpointPainelMemoriaProjeto c) {
      return juntarNoExecutor(std::move(v), std::move(c));
    });
  return e;
}

void MemoriaDoExecutor::pintar() {
  if (raiz && pagina) atualizarMemoriaProjetoPage(pagina, entradas());
}

void MemoriaDoExecutor::estadoMudou() {
  if (!raiz) return;
  if (!viva()) {
    // After a sign-out nothing of the old account stays on screen, and
    // signing back in does not revive the view.
    ++geracaoCarga;
    sessao.reset();
    pontos.clear();
    backups.clear();
    registros.clear();
    painel = DadosPainelMemoriaProjeto{};
  }
  pintar();
}

void MemoriaDoExecutor::parar() {
  if (!raiz) return;
  ++geracaoCarga;
  if (ouvinte) nucleo(estado).removerOuvinte(ouvinte);
  ouvinte = 0;
  raiz = pagina = nullptr;
}

base::Tarefa<DadosPainelMemoriaProjeto> carregarDoExecutor(std::shared_ptr<MemoriaDoExecutor> v) {
  if (!v) exIdentidadeMudou();
  const int g = ++v->geracaoCarga;
  std::shared_ptr<SessaoMemoriaProjeto> s = v->sessao;
  if (!s) {
    auto abrir = CoordenadorMemoriaProjeto::instance().abrir(v->estado, v->conversa, v->projeto);
    s = co_await std::move(abrir);
  }
  s->validar();
  auto carregar = s->memoria().carregar();
  EstadoMemoriaProjeto m = co_await std::move(carregar);
  s->validar();
  auto perguntar = exTemGit(s);
  const bool temGit = co_await std::move(perguntar);
  std::vector<PontoGitProjeto> pontos;
  std::vector<CheckpointDoTurno> backups;
  if (temGit) {
    try {
      auto listar = s->git().listar();
      pontos = co_await std::move(listar);
      try {
        auto lerBackups = s->git().listarBackups();
        backups = co_await std::move(lerBackups);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception& e) {
        g_debug("[memoria-projeto] backups: %s", e.what());
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[memoria-projeto] checkpoints git: %s", e.what());
      pontos.clear();
      backups.clear();
    }
  }
  std::vector<RegistroCheckpointComando> registros;
  if (s->podeEscrever()) {
    try {
      auto listar = CheckpointsComandos::instance().listar(s->escopoDeComandos(v->escopo()));
      registros = co_await std::move(listar);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[memoria-projeto] checkpoints de comandos: %s", e.what());
      registros.clear();
    }
  }
  std::vector<Message> turnos;
  if (!temGit) {
    auto ler = exTurnosDesfaziveis(v->estado, v->conversa.id());
    turnos = co_await std::move(ler);
  }
  if (!v->viva() || g != v->geracaoCarga || !s->valida()) exIdentidadeMudou();

  v->sessao = s;
  v->pontos = std::move(pontos);
  v->backups = std::move(backups);
  v->registros = std::move(registros);
  DadosPainelMemoriaProjeto d;
  d.memoria = m.agentes;
  for (const auto& doc : m.diarios) d.diarios.push_back({doc.caminho, doc.texto});
  for (const auto& doc : m.resumos) d.resumos.push_back({doc.caminho, doc.texto});
  const std::string desfazer = textoMemoriaProjeto("Desfazer esta etapa");
  for (const auto& r : v->registros)
    d.checkpoints.push_back({"observado:" + r.id, textoMemoriaProjeto("Estado observado após comando"),
                             r.checkpoint.criadoEm, true});
  for (const auto& b : v->backups) d.checkpoints.push_back({"backup:" + b.id, desfazer, b.criadoEm, true});
  for (const auto& t : turnos) d.checkpoints.push_back({"turno:" + t.id(), desfazer, t.createdAt, true});
  for (const auto& p : v->pontos) d.checkpoints.push_back({p.id, p.descricao, p.criadoEmMs(), false});
  d.ultimaAtualizacao = m.atualizadoEm;
  auto& coord = CoordenadorMemoriaProjeto::instance();
  const std::string chave = s->chave();
  if (auto it = coord.propostas.find(chave); it != coord.propostas.end())
    d.proposta = PropostaPainelMemoriaProjeto{it->second.diff(), it->second};
  if (auto it = coord.avisos.find(chave); it != coord.avisos.end() && !it->second.empty()) d.aviso = it->second;
  d.carregado = true;
  const auto prefs = s->preferencias();
  const auto automatica = prefs.find(kPreferenciaAutomatica);
  d.automatica = automatica != prefs.end() && automatica->second;
  const auto checkpoints = prefs.find(kPreferenciaCheckpoints);
  d.checkpointsAutomaticos = checkpoints == prefs.end() || checkpoints->second;
  d.temGit = temGit;
  const bool outraData = coord.atualizadoEm[chave] != m.atualizadoEm;
  coord.atualizadoEm[chave] = m.atualizadoEm;
  v->painel = d;
  v->pintar();
  // The indicators of this project show the date just read.
  if (outraData) coord.avisar();
  co_return d;
}

// The first load; when it fails, the view waits for the executor.
base::Tarefa<void> exPrimeiraCarga(std::shared_ptr<MemoriaDoExecutor> v) {
  bool falhou = false;
  try {
    auto carregar = carregarDoExecutor(v);
    co_await std::move(carregar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[memoria-projeto] primeira carga: %s", e.what());
    falhou = true;
  }
  if (!falhou || !v->viva()) co_return;
  DadosPainelMemoriaProjeto d;
  d.aviso = textoMemoriaProjeto("Aguardando executor do projeto.");
  v->painel = std::move(d);
  v->pintar();
}

} // namespace zerezi::memoria_executor

namespace zerezi {

GtkWidget* _MemoriaDoExecutor(AppState& estado, Projeto projeto, Conversation conversa) {
  using memoria_executor::MemoriaDoExecutor;
  auto v = std::make_shared<MemoriaDoExecutor>(estado, std::move(projeto), std::move(conversa));
  v->pagina = MemoriaProjetoPage(v->entradas());
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 12);
  gtk_box_pack_start(GTK_BOX(corpo), v->pagina, TRUE, TRUE, 0);
  v->raiz = conta_extra::pagina("memoria-do-executor", conta_extra::cabecalho(v->projeto.nomeVisivel(), false),
                                Miolo(corpo, 900));
  g_object_set_data_full(G_OBJECT(v->raiz), "zerezi-memoria-do-executor", new std::shared_ptr<MemoriaDoExecutor>(v),
                         [](gpointer d) {
                           auto* sp = static_cast<std::shared_ptr<MemoriaDoExecutor>*>(d);
                           (*sp)->parar();
                           delete sp;
                         });
  g_signal_connect(v->raiz, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<MemoriaDoExecutor*>(d)->parar(); }), v.get());
  auto* vv = v.get();
  v->ouvinte = nucleo(estado).adicionarOuvinte([vv] { vv->estadoMudou(); });
  base::disparar(memoria_executor::exPrimeiraCarga(v), "carregar a memória do projeto");
  gtk_widget_show_all(v->raiz);
  return v->raiz;
}

void abrirMemoriaDoProjeto(GtkWidget* contexto, AppState& estado, const Projeto& projeto, const Conversation& conversa) {
  Navegador* n = navegadorDe(contexto);
  if (!n) return;
  AppState* e = &estado;
  abrirTela("memoria-projeto-" + projeto.identidadeNoCatalogo(),
            [e, projeto, conversa] { return _MemoriaDoExecutor(*e, projeto, conversa); }, *n, std::nullopt);
}

} // namespace zerezi
