// The git checkpoints of the conversation's project, the backups of returns
// to them, and the conversation's command checkpoints, as rows of the
// conversation's checkpoints list. Each row asks before it changes files.
#include "ui/checkpoints_da_conversa/fontes_de_checkpoints.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/comandos/lista_checkpoints_comandos.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/comando_projeto.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/checkpoints_da_conversa/checkpoints_da_conversa.hpp"
#include "ui/checkpoints_da_conversa/juncao_de_checkpoints.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

// ---- asking ----

namespace {

GtkWindow* janelaDoCheckpoint(GtkWidget* origem) {
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  return topo && GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
}

} // namespace

base::Tarefa<bool> perguntarSobreOCheckpoint(GtkWidget* origem, std::string titulo, std::string corpo,
                                             std::string botao) {
  GtkWidget* dialogo =
      gtk_message_dialog_new(janelaDoCheckpoint(origem), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", titulo.c_str());
  gtk_widget_set_name(dialogo, "confirmar-checkpoint");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialogo), "%s", corpo.c_str());
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Cancelar"), GTK_RESPONSE_CANCEL),
                      "checkpoint-cancelar");
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(dialogo), botao.c_str(), GTK_RESPONSE_ACCEPT),
                      "checkpoint-confirmar");
  gtk_dialog_set_default_response(GTK_DIALOG(dialogo), GTK_RESPONSE_CANCEL);
  gtk::RespostaDoDialogo resposta(dialogo);
  gtk_widget_show(dialogo);
  const int r = co_await resposta;
  co_return r == GTK_RESPONSE_ACCEPT;
}

// Not awaited: the person closes it when read.
void avisarFalhaDoCheckpoint(GtkWidget* origem, const std::string& texto) {
  GtkWidget* dialogo =
      gtk_message_dialog_new(janelaDoCheckpoint(origem), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                             GTK_BUTTONS_CLOSE, "%s", texto.c_str());
  gtk_widget_set_name(dialogo, "falha-do-checkpoint");
  g_signal_connect(dialogo, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialogo);
}

// ---- the person's words ----

namespace {

struct FalhaDoCheckpointEmPalavras {
  const char* codigo;
  const char* texto;
};

constexpr FalhaDoCheckpointEmPalavras kFalhasDosCheckpoints[] = {
    {"checkpoint_base_changed", "O branch ou o commit do projeto mudou desde este checkpoint."},
    {"checkpoint_requires_user_branch", "O projeto precisa estar num branch para voltar a este checkpoint."},
    {"checkpoint_requires_repository_root", "A pasta do projeto não é a raiz do repositório git."},
    {"checkpoint_confirmation_required", "Este projeto não permite escrever arquivos agora."},
    {"project_files_denied", "Este projeto não permite escrever arquivos agora."},
    {"project_memory_identity_changed", "A conta ou o projeto mudou. Abra os checkpoints de novo."},
    {"command_checkpoint_not_authorized", "A conta ou o projeto mudou. Abra os checkpoints de novo."},
    {"command_checkpoint_restore_conflict", "Um arquivo mudou depois do checkpoint; nada foi alterado."},
    {"checkpoint_conflict", "Um arquivo mudou depois do checkpoint; nada foi alterado."},
    {"checkpoint_changed_since_task", "Um arquivo mudou depois do checkpoint; nada foi alterado."},
    {"checkpoint_changed_after_restore", "Um arquivo mudou depois do checkpoint; nada foi alterado."},
    {"user_index_not_clean",
     "Há alterações preparadas no índice do git. Faça o commit ou retire-as antes de voltar a um checkpoint."},
    {"checkpoint_blob_unavailable", "O conteúdo salvo deste checkpoint não confere; ele não foi aplicado."},
    {"checkpoint_blob_mismatch", "O conteúdo salvo deste checkpoint não confere; ele não foi aplicado."},
    {"unknown_checkpoint_backup", "Este backup não existe mais."},
    {"sensitive_checkpoint_path", "Este checkpoint inclui um arquivo sensível e não pode ser usado aqui."},
    {"checkpoint_file_limit", "Um arquivo deste checkpoint é grande demais."},
    {"checkpoint_not_latest", "Só o checkpoint mais recente de uma tarefa pode ser juntado ao seu branch."},
    {"checkpoint_transaction_conflict",
     "A junção interrompida não confere com o estado do repositório; nada foi alterado."},
    {"invalid_checkpoint_transaction",
     "A junção interrompida não confere com o estado do repositório; nada foi alterado."},
    {"checkpoint_conversion_changed",
     "As configurações de fim de linha do git mudaram durante a junção. Tente juntar de novo."},
    {"project_command_timeout", "O git demorou demais e foi interrompido; nada foi alterado."},
};

} // namespace

std::string falhaDoCheckpointEmPalavras(std::exception_ptr erro) {
  std::string codigo;
  try {
    std::rethrow_exception(erro);
  } catch (const std::exception& e) {
    codigo = e.what();
  } catch (...) {
  }
  for (const auto& f : kFalhasDosCheckpoints)
    if (codigo == f.codigo) return t(f.texto);
  // Unknown codes stay in the log, not on the screen.
  g_debug("[checkpoints] falha: %s", codigo.c_str());
  return t("Não foi possível concluir esta operação no checkpoint.");
}

// "Nothing was changed" only when the restore stopped on a later change
// before writing: files put back or a write that failed may have changed some.
std::string restauracaoEmPalavras(const ResultadoDeRestauracao& r) {
  std::string texto = !r.restaurados.empty() ? t("Alguns arquivos voltaram ao checkpoint; estes ficaram como estavam:")
                      : !r.falhas.empty()    ? t("Não foi possível concluir esta operação no checkpoint.")
                                             : t("Um arquivo mudou depois do checkpoint; nada foi alterado.");
  for (const auto* lista : {&r.conflitos, &r.falhas})
    for (const auto& l : *lista) texto += "\n" + l;
  return texto;
}

namespace {

// ---- the project ----

// `ssh`: a project on an SSH host also answers (its commands are captured there).
base::Tarefa<std::optional<Projeto>> projetoLocalDaConversa(AppState& estado, std::string conversaId,
                                                            bool ssh = false) {
  std::optional<Conversation> conversa;
  for (const auto& c : estado.conversations)
    if (c.id() == conversaId) conversa = c;
  if (!conversa) {
    auto lida = estado.db.getConversation(conversaId);
    conversa = co_await std::move(lida);
  }
  if (!conversa) co_return std::nullopt;
  const std::string nome = base::aparar(conversa->projeto);
  if (nome.empty()) co_return std::nullopt;
  auto p = Projetos::instance().porNome(nome);
  if (!p || p->naRede() || p->caminho.empty() || (p->remoto() && !ssh) || (p->onde != OndeMora::local && !p->remoto()))
    co_return std::nullopt;
  co_return p;
}

} // namespace

// Throws once the account the list was read under is no longer the local one.
std::function<void()> validadorDaConta(Store& store) {
  Store* s = &store;
  const std::string conta = s->contaLocal();
  const std::int64_t geracao = s->geracaoDaConta();
  return [s, conta, geracao] {
    if (s->contaLocal() != conta || s->geracaoDaConta() != geracao)
      throw std::runtime_error("project_memory_identity_changed");
  };
}

namespace {


std::int64_t msDoIsoLocal(const std::string& iso) {
  GTimeZone* local = g_time_zone_new_local();
  GDateTime* d = g_date_time_new_from_iso8601(iso.c_str(), local);
  g_time_zone_unref(local);
  if (!d) return 0;
  const std::int64_t ms = g_date_time_to_unix(d) * 1000 + g_date_time_get_microsecond(d) / 1000;
  g_date_time_unref(d);
  return ms;
}

// ---- the rows' actions ----

// The store of the conversation's project; an SSH one runs git over the
// conversation's connection.
std::unique_ptr<CheckpointsGitProjeto> lojaGitDaConversa(Store* store, const Projeto& projeto,
                                                         const std::string& conversaId) {
  auto loja = std::make_unique<CheckpointsGitProjeto>(projeto, validadorDaConta(*store));
  if (projeto.remoto()) loja->conexaoSsh = conexaoSshDaConversa(conversaId);
  return loja;
}

// Whether the project has git at all, asked through the project's command
// runner (on the host over the conversation's connection for an SSH
// project). A question that fails means no git, never a notice.
base::Tarefa<bool> temGitNoProjeto(Store* store, Projeto projeto, std::string conversaId) {
  ClienteSsh* cliente = projeto.remoto() ? conexaoSshDaConversa(conversaId)() : nullptr;
  // The connection stays the terminal's: the runner only opens channels on it.
  std::shared_ptr<ClienteSsh> semDono(std::shared_ptr<ClienteSsh>{}, cliente);
  ComandoProjeto comando(std::move(projeto), std::move(semDono), validadorDaConta(*store));
  try {
    auto perguntar = comando.texto({"rev-parse", "--is-inside-work-tree"});
    co_return co_await std::move(perguntar) == "true";
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[checkpoints] sem git: %s", e.what());
    co_return false;
  }
}

base::Tarefa<void> voltarAoPontoGit(GtkWidget* origem, Store* store, Projeto projeto, std::string conversaId,
                                    PontoGitProjeto ponto) {
  auto pergunta = perguntarSobreOCheckpoint(
      origem, t("Voltar a este checkpoint git?"),
      t("Os arquivos do projeto voltam a este ponto. Um backup é feito antes, e a volta pode ser desfeita."),
      t("Voltar ao checkpoint"));
  if (!co_await std::move(pergunta)) co_return;
  std::exception_ptr erro;
  try {
    auto git = lojaGitDaConversa(store, projeto, conversaId);
    auto voltar = git->voltar(std::move(ponto), true);
    co_await std::move(voltar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    erro = std::current_exception();
  }
  if (erro) avisarFalhaDoCheckpoint(origem, falhaDoCheckpointEmPalavras(erro));
}

base::Tarefa<void> desfazerVoltaAoPontoGit(GtkWidget* origem, Store* store, Projeto projeto, std::string conversaId,
                                           CheckpointDoTurno backup) {
  auto pergunta = perguntarSobreOCheckpoint(origem, t("Desfazer a volta ao checkpoint?"),
                                            t("Os arquivos do projeto voltam a como estavam antes da volta."),
                                            t("Desfazer a volta"));
  if (!co_await std::move(pergunta)) co_return;
  std::exception_ptr erro;
  std::optional<ResultadoDeRestauracao> r;
  try {
    auto git = lojaGitDaConversa(store, projeto, conversaId);
    auto restaurar = git->restaurarBackup(std::move(backup), true);
    r = co_await std::move(restaurar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    erro = std::current_exception();
  }
  if (erro) avisarFalhaDoCheckpoint(origem, falhaDoCheckpointEmPalavras(erro));
  else if (r && !r->concluiu()) avisarFalhaDoCheckpoint(origem, restauracaoEmPalavras(*r));
}

base::Tarefa<void> desfazerOComando(GtkWidget* origem, Store* store, Projeto projeto, std::string conversaId,
                                    std::string id) {
  auto pergunta = perguntarSobreOCheckpoint(
      origem, t("Desfazer o que este comando mudou?"),
      t("Os arquivos que o comando mudou voltam a como estavam antes dele. Um arquivo mudado depois não é tocado."),
      t("Desfazer o comando"));
  if (!co_await std::move(pergunta)) co_return;
  std::exception_ptr erro;
  std::optional<ResultadoDeRestauracao> r;
  try {
    auto desfazer = desfazerCheckpointDeComando(*store, std::move(projeto), std::move(conversaId), std::move(id));
    r = co_await std::move(desfazer);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    erro = std::current_exception();
  }
  if (erro) avisarFalhaDoCheckpoint(origem, falhaDoCheckpointEmPalavras(erro));
  else if (r && !r->concluiu()) avisarFalhaDoCheckpoint(origem, restauracaoEmPalavras(*r));
}

} // namespace

base::Tarefa<std::vector<OutroCheckpointDaConversa>> checkpointsGitDaConversa(AppState& estado,
                                                                              std::string conversaId) {
  std::vector<OutroCheckpointDaConversa> lista;
  auto lido = projetoLocalDaConversa(estado, conversaId, true);
  const std::optional<Projeto> projeto = co_await std::move(lido);
  if (!projeto) co_return lista;
  Store* store = &estado.store;
  auto temGit = temGitNoProjeto(store, *projeto, conversaId);
  if (!co_await std::move(temGit)) co_return lista;
  std::vector<PontoGitProjeto> pontos;
  std::vector<CheckpointDoTurno> backups;
  std::vector<OutroCheckpointDaConversa> juncoes;
  try {
    auto listar = listarCheckpointsGit(*projeto, validadorDaConta(*store),
                                       projeto->remoto() ? conexaoSshDaConversa(conversaId) : nullptr);
    pontos = co_await std::move(listar);
    if (!pontos.empty()) {
      auto git = lojaGitDaConversa(store, *projeto, conversaId);
      auto lerBackups = git->listarBackups();
      backups = co_await std::move(lerBackups);
      auto lerJuncoes = linhasDeJuncao(store, *projeto, pontos, conversaId);
      juncoes = co_await std::move(lerJuncoes);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // A folder the git store cannot serve lists no git checkpoints.
    g_debug("[checkpoints] git: %s", e.what());
    co_return lista;
  }
  for (auto& b : backups) {
    OutroCheckpointDaConversa o;
    o.id = "backup:" + b.id;
    o.criadoEm = b.criadoEm;
    o.resumo = std::string(t("Desfazer a volta ao checkpoint")) + " · " + std::to_string(b.arquivos.size()) + " " +
               t("arquivos");
    o.podeDesfazer = b.podeDesfazer();
    o.abrir = [store, p = *projeto, conversaId, b](GtkWidget* origem) {
      return desfazerVoltaAoPontoGit(origem, store, p, conversaId, b);
    };
    lista.push_back(std::move(o));
  }
  std::map<std::string, OutroCheckpointDaConversa> juntarPorPonto;
  for (auto& j : juncoes) {
    if (j.id.starts_with("juntar:")) juntarPorPonto[j.id.substr(7)] = std::move(j);
    else lista.push_back(std::move(j));
  }
  for (auto& ponto : pontos) {
    if (auto it = juntarPorPonto.find(ponto.id); it != juntarPorPonto.end()) {
      // Just above its checkpoint: the sort below keeps equal times in order.
      it->second.criadoEm = msDoIsoLocal(ponto.criadoEm);
      lista.push_back(std::move(it->second));
    }
    OutroCheckpointDaConversa o;
    o.id = "git:" + ponto.id;
    o.criadoEm = msDoIsoLocal(ponto.criadoEm);
    o.resumo = std::string(t("Checkpoint git")) + " · " + ponto.descricao;
    o.podeDesfazer = true;
    o.abrir = [store, p = *projeto, conversaId, ponto](GtkWidget* origem) {
      return voltarAoPontoGit(origem, store, p, conversaId, ponto);
    };
    lista.push_back(std::move(o));
  }
  std::stable_sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) { return a.criadoEm > b.criadoEm; });
  co_return lista;
}

base::Tarefa<std::vector<OutroCheckpointDaConversa>> checkpointsDeComandosDaConversa(AppState& estado,
                                                                                     std::string conversaId) {
  std::vector<OutroCheckpointDaConversa> lista;
  auto lido = projetoLocalDaConversa(estado, conversaId, true);
  const std::optional<Projeto> projeto = co_await std::move(lido);
  if (!projeto) co_return lista;
  Store* store = &estado.store;
  std::vector<CheckpointDeComandoNaLista> comandos;
  try {
    auto listar = listarCheckpointsDeComandos(*store, *projeto, conversaId);
    comandos = co_await std::move(listar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // Without a local account there are no command checkpoints to show.
    g_debug("[checkpoints] comandos: %s", e.what());
    co_return lista;
  }
  for (auto& c : comandos) {
    OutroCheckpointDaConversa o;
    o.id = "comando:" + c.id;
    o.criadoEm = c.criadoEm;
    o.resumo = std::string(t("Checkpoint de comando")) + " · " + std::to_string(c.caminhos.size()) + " " +
               t("arquivos");
    o.podeDesfazer = c.podeDesfazer;
    if (c.podeDesfazer)
      o.abrir = [store, p = *projeto, conversaId, id = c.id](GtkWidget* origem) {
        return desfazerOComando(origem, store, p, conversaId, id);
      };
    lista.push_back(std::move(o));
  }
  co_return lista;
}

void instalarFontesDeCheckpoints() {
  auto& f = FontesDeCheckpoints::instance();
  f.git = checkpointsGitDaConversa;
  f.comandos = checkpointsDeComandosDaConversa;
}

} // namespace zerezi
