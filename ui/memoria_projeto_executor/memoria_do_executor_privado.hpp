#pragma once
// Inside the executor's memory view: its state, which the page's actions
// keep alive while they wait.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "data/registros/conversation.hpp"
#include "ui/memoria_projeto_page/memoria_projeto_page.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class SessaoMemoriaProjeto;

namespace memoria_executor {

struct MemoriaDoExecutor : std::enable_shared_from_this<MemoriaDoExecutor> {
  MemoriaDoExecutor(AppState& e, Projeto p, Conversation c);

  AppState& estado;
  Projeto projeto;
  Conversation conversa;
  std::string conta;
  std::int64_t geracaoConta = 0;
  std::shared_ptr<SessaoMemoriaProjeto> sessao;
  std::vector<PontoGitProjeto> pontos;
  std::vector<CheckpointDoTurno> backups;
  std::vector<RegistroCheckpointComando> registros;
  DadosPainelMemoriaProjeto painel;
  int geracaoCarga = 0;
  GtkWidget* raiz = nullptr; // null once the view went away
  GtkWidget* pagina = nullptr;
  base::Ouvivel::Id ouvinte = 0;

  bool viva() const;
  // The open session, validated; "memory_identity_changed" without one.
  std::shared_ptr<SessaoMemoriaProjeto> _pronta() const;
  IdentidadeMemoriaProjeto identidade() const;
  std::string escopo() const { return "consulta-" + conversa.id(); }
  EntradasMemoriaProjetoPage entradas();
  void pintar();
  void estadoMudou();
  void parar();
};

// memoria_do_executor.cpp
base::Tarefa<DadosPainelMemoriaProjeto> carregarDoExecutor(std::shared_ptr<MemoriaDoExecutor> v);
base::Tarefa<void> exPrimeiraCarga(std::shared_ptr<MemoriaDoExecutor> v);
// acoes_do_executor.cpp: the page's actions.
base::Tarefa<PropostaPainelMemoriaProjeto> proporNoExecutor(std::shared_ptr<MemoriaDoExecutor> v, std::string texto);
base::Tarefa<void> aplicarNoExecutor(std::shared_ptr<MemoriaDoExecutor> v, PropostaPainelMemoriaProjeto p);
base::Tarefa<void> rejeitarNoExecutor(std::shared_ptr<MemoriaDoExecutor> v);
base::Tarefa<void> preferenciaNoExecutor(std::shared_ptr<MemoriaDoExecutor> v, std::string chave, bool valor);
base::Tarefa<void> voltarNoExecutor(std::shared_ptr<MemoriaDoExecutor> v, CheckpointPainelMemoriaProjeto c);
base::Tarefa<void> juntarNoExecutor(std::shared_ptr<MemoriaDoExecutor> v, CheckpointPainelMemoriaProjeto c);

} // namespace memoria_executor
} // namespace zerezi
