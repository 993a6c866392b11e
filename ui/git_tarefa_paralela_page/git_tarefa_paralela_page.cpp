#include "ui/git_tarefa_paralela_page/git_tarefa_paralela_page.hpp"

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

#include "base/texto.hpp"
#include "core/ferramentas/git_fluxo.hpp"
#include "core/governanca/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "textos/idioma.hpp"
#include "ui/git_tarefa_paralela_page/formulario_paralelo.hpp"

namespace zerezi::git_tarefa_paralela {
namespace {

// ---- the confirmation dialog ----

struct EstadoDaConfirmacaoParalela {
  GtkWidget* dialogo = nullptr;
  int resposta = GTK_RESPONSE_NONE;
  std::coroutine_handle<> esperando;
};
using RefConfirmacaoParalela = std::shared_ptr<EstadoDaConfirmacaoParalela>;

void liberarConfirmacaoParalela(gpointer dados, GClosure*) { delete static_cast<RefConfirmacaoParalela*>(dados); }

// Closed any way: the waiter resumes from the loop with the answer there was.
void aoFecharConfirmacaoParalela(GtkWidget*, gpointer dados) {
  auto e = *static_cast<RefConfirmacaoParalela*>(dados);
  e->dialogo = nullptr;
  if (!e->esperando) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        auto& e = *static_cast<RefConfirmacaoParalela*>(d);
        if (auto h = std::exchange(e->esperando, {})) h.resume();
        return G_SOURCE_REMOVE;
      },
      new RefConfirmacaoParalela(e), [](gpointer d) { delete static_cast<RefConfirmacaoParalela*>(d); });
}

class RespostaDaConfirmacaoParalela {
public:
  explicit RespostaDaConfirmacaoParalela(GtkWidget* dialogo) : e_(std::make_shared<EstadoDaConfirmacaoParalela>()) {
    e_->dialogo = dialogo;
    g_signal_connect_data(
        dialogo, "response", G_CALLBACK(+[](GtkDialog* d, int resposta, gpointer dados) {
          (*static_cast<RefConfirmacaoParalela*>(dados))->resposta = resposta;
          gtk_widget_destroy(GTK_WIDGET(d));
        }),
        new RefConfirmacaoParalela(e_), liberarConfirmacaoParalela, G_CONNECT_DEFAULT);
    g_signal_connect_data(dialogo, "destroy", G_CALLBACK(aoFecharConfirmacaoParalela), new RefConfirmacaoParalela(e_),
                          liberarConfirmacaoParalela, G_CONNECT_DEFAULT);
  }
  RespostaDaConfirmacaoParalela(const RespostaDaConfirmacaoParalela&) = delete;
  ~RespostaDaConfirmacaoParalela() {
    e_->esperando = {};
    if (e_->dialogo) gtk_widget_destroy(e_->dialogo);
  }
  bool await_ready() const noexcept { return !e_->dialogo; }
  void await_suspend(std::coroutine_handle<> h) noexcept { e_->esperando = h; }
  int await_resume() const noexcept { return e_->resposta; }

private:
  RefConfirmacaoParalela e_;
};

base::Tarefa<bool> confirmarNoDialogoParalelo(GtkWidget* origem, std::string titulo, std::string corpo) {
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  GtkWindow* pai = topo && GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
  GtkWidget* dialogo = gtk_message_dialog_new(pai, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                              GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", titulo.c_str());
  gtk_widget_set_name(dialogo, "git-paralelo-confirmacao");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialogo), "%s", corpo.c_str());
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "git-paralelo-cancelar");
  GtkWidget* confirmar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Confirmar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(confirmar, "git-paralelo-confirmar");
  gtk_dialog_set_default_response(GTK_DIALOG(dialogo), GTK_RESPONSE_CANCEL);
  RespostaDaConfirmacaoParalela resposta(dialogo);
  gtk_widget_show(dialogo);
  const int r = co_await resposta;
  co_return r == GTK_RESPONSE_ACCEPT;
}

// ---- the page ----

enum class OperacaoParalela { juntar, rebase, continuar, abortar };

struct PaginaParalela {
  Tarefa tarefa;
  AreaGitParalela area;
  Confirmacao confirmar;
  bool ladoProjeto = false;
  bool ocupado = false;
  bool contaMudou = false;
  std::string saida;
  std::vector<std::string> conflitos;

  GtkWidget* raiz = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* chipTarefa = nullptr;
  GtkWidget* chipProjeto = nullptr;
  GtkWidget* avisoViva = nullptr;
  GtkWidget* mudancas = nullptr;
  GtkWidget* formularioCommit = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* blocoConflitos = nullptr;
  GtkWidget* listaConflitos = nullptr;
  GtkWidget* texto = nullptr;
  std::vector<GtkWidget*> botoes;
  base::Ouvivel::Id ouvinte = 0;
  base::EscopoDeTarefas escopo;

  std::string pasta() const { return ladoProjeto ? area.origem : area.caminho; }
};

// The task's agent or a task of its conversation is still at work.
bool agenteVivoParalelo(const PaginaParalela& p) {
  bool registrada = false;
  for (const auto& t : Tarefas::instance().daContaAtual()) {
    if (t.id == p.tarefa.id) {
      registrada = true;
      if (t.estado == EstadoTarefa::rodando) return true;
    }
    if (t.conversaId == p.tarefa.id && (t.estado == EstadoTarefa::rodando || t.estado == EstadoTarefa::pausada))
      return true;
  }
  // The record the page was opened with, when the registry no longer holds it.
  return !registrada && p.tarefa.estado == EstadoTarefa::rodando;
}

void conferirContaParalela(PaginaParalela& p) {
  if (p.contaMudou || !Tarefas::instance().pertenceAContaAtual(p.tarefa)) {
    p.contaMudou = true;
    throw FalhaGitParalelo("conta");
  }
}

void conferirMutacaoParalela(PaginaParalela& p) {
  conferirContaParalela(p);
  if (agenteVivoParalelo(p)) throw FalhaGitParalelo("tarefa_viva");
}

void redesenharParalela(PaginaParalela& p) {
  if (p.contaMudou && !p.corpo) return;
  if (p.contaMudou || !Tarefas::instance().pertenceAContaAtual(p.tarefa)) {
    p.contaMudou = true;
    p.botoes.clear();
    gtk_container_foreach(
        GTK_CONTAINER(p.raiz), [](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
    GtkWidget* aviso = gtk_label_new(t("A conta mudou. Abra a tarefa novamente."));
    gtk_widget_set_name(aviso, "git-paralelo-conta-mudou");
    gtk_widget_set_vexpand(aviso, TRUE);
    gtk_widget_set_valign(aviso, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(p.raiz), aviso, TRUE, TRUE, 0);
    gtk_widget_show_all(p.raiz);
    p.corpo = p.texto = nullptr;
    return;
  }
  if (!p.corpo) return;
  const bool viva = agenteVivoParalelo(p);
  for (GtkWidget* b : p.botoes) gtk_widget_set_sensitive(b, !p.ocupado);
  // A merge moves the page to the project, a rebase to the task branch.
  GtkWidget* ativo = p.ladoProjeto ? p.chipProjeto : p.chipTarefa;
  if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(ativo)))
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ativo), TRUE);
  gtk_widget_set_sensitive(p.chipTarefa, !p.ocupado);
  gtk_widget_set_sensitive(p.chipProjeto, !p.ocupado);
  gtk_widget_set_visible(p.avisoViva, viva);
  gtk_widget_set_visible(p.mudancas, !viva);
  gtk_widget_set_sensitive(p.mudancas, !p.ocupado);
  // Commits belong to the task's branch only.
  gtk_widget_set_visible(p.formularioCommit, !viva && !p.ladoProjeto);
  gtk_widget_set_sensitive(p.formularioCommit, !p.ocupado);
  gtk_widget_set_visible(p.progresso, p.ocupado);
  gtk_container_foreach(
      GTK_CONTAINER(p.listaConflitos), [](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  for (const auto& c : p.conflitos) {
    GtkWidget* l = gtk_label_new(c.c_str());
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_selectable(GTK_LABEL(l), TRUE);
    gtk_box_pack_start(GTK_BOX(p.listaConflitos), l, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(p.listaConflitos);
  gtk_widget_set_visible(p.blocoConflitos, !p.conflitos.empty());
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(p.texto)), p.saida.c_str(), -1);
}

base::Tarefa<std::vector<std::string>> conflitosParalelos(std::string pasta) {
  auto t = GitParalelo().git(pasta, {"diff", "--name-only", "--diff-filter=U", "-z"});
  const SaidaProcessoGit r = co_await std::move(t);
  std::vector<std::string> lista;
  std::size_t de = 0;
  while (r.codigoSaida == 0 && de < r.saida.size()) {
    const auto ate = std::min(r.saida.find('\0', de), r.saida.size());
    if (ate > de) lista.push_back(r.saida.substr(de, ate - de));
    de = ate + 1;
  }
  co_return lista;
}

std::string textoDoPassoParalelo(bool ok, std::string texto) {
  return ok ? texto : std::string(t("Falhou")) + ": " + texto;
}

std::string saidaDoPassoParalelo(const SaidaProcessoGit& r) {
  std::string junto = r.saida;
  if (!r.erros.empty()) junto += (junto.empty() ? "" : "\n") + r.erros;
  return textoDoPassoParalelo(r.codigoSaida == 0, junto);
}

// One operation at a time: busy from the start, the output or the failure's
// text at the end.
base::Tarefa<void> operarParalelo(PaginaParalela& p, std::function<base::Tarefa<std::string>()> passo) {
  if (p.ocupado) co_return;
  p.ocupado = true;
  redesenharParalela(p);
  try {
    conferirContaParalela(p);
    auto t = passo();
    std::string texto = co_await std::move(t);
    conferirContaParalela(p);
    p.saida = std::move(texto);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    p.saida = mensagemGitParalelo(e);
  }
  p.ocupado = false;
  redesenharParalela(p);
}

// The folder's changed files; no hosting tool is asked about its sign-in.
base::Tarefa<std::string> recarregarParalela(PaginaParalela& p) {
  auto tStatus = GitParalelo().git(p.pasta(), {"status", "--porcelain=v1"});
  const SaidaProcessoGit status = co_await std::move(tStatus);
  conferirContaParalela(p);
  auto tConflitos = conflitosParalelos(p.pasta());
  p.conflitos = co_await std::move(tConflitos);
  if (status.codigoSaida != 0) co_return textoDoPassoParalelo(false, base::aparar(status.erros));
  std::string linhas = status.saida;
  while (!linhas.empty() && linhas.back() == '\n') linhas.pop_back();
  co_return linhas;
}

base::Tarefa<std::string> diffParalelo(PaginaParalela& p, bool preparado) {
  auto t = GitParalelo().validar(p.area);
  co_await std::move(t);
  conferirContaParalela(p);
  FluxoGit fluxo(p.pasta(), HospedagemGit::github, git_paralelo::executarGitLocal);
  auto tDiff = fluxo.diff(preparado);
  const ResultadoGit r = co_await std::move(tDiff);
  co_return textoDoPassoParalelo(r.ok, r.texto);
}

base::Tarefa<std::string> mudarParalelo(PaginaParalela& p, OperacaoParalela op) {
  const char* pergunta = op == OperacaoParalela::juntar      ? "Juntar a tarefa ao projeto original?"
                         : op == OperacaoParalela::rebase    ? "Rebase da tarefa sobre a base?"
                         : op == OperacaoParalela::continuar ? "Continuar merge ou rebase?"
                                                             : "Abortar merge ou rebase?";
  conferirMutacaoParalela(p);
  const std::string descricao = p.area.branch + " → " + p.area.branch_base + " (" + p.pasta() + ")";
  auto pedir = p.confirmar(p.raiz, t(pergunta), std::string(t("Confira a branch antes de confirmar.")) + "\n" + descricao);
  const bool sim = co_await std::move(pedir);
  if (!sim) co_return p.saida; // cancelled: the output stays as it was
  conferirMutacaoParalela(p);
  auto permitir = Permissoes::instance().exigir(Capacidade::terminalLocal, t(pergunta));
  co_await std::move(permitir);
  conferirMutacaoParalela(p);
  auto conferir = [&p] { conferirMutacaoParalela(p); };
  SaidaProcessoGit r;
  if (op == OperacaoParalela::juntar) {
    auto tJuntar = GitParalelo().integrar(p.area, conferir);
    r = co_await std::move(tJuntar);
    p.ladoProjeto = true;
  } else if (op == OperacaoParalela::rebase) {
    auto tRebase = GitParalelo().rebase(p.area, conferir);
    r = co_await std::move(tRebase);
    p.ladoProjeto = false;
  } else {
    auto tFim = GitParalelo().finalizarOperacao(p.area, op == OperacaoParalela::abortar, conferir, p.ladoProjeto);
    r = co_await std::move(tFim);
  }
  conferirContaParalela(p);
  auto tConflitos = conflitosParalelos(p.pasta());
  p.conflitos = co_await std::move(tConflitos);
  co_return saidaDoPassoParalelo(r);
}

// The task branch's commit of every change in the area, under the lock.
base::Tarefa<std::string> commitParalelo(PaginaParalela& p, std::string mensagem) {
  conferirMutacaoParalela(p);
  const std::string corpo = std::string(t("Confira a branch antes de confirmar.")) + "\n" + p.area.branch + " (" +
                            p.area.caminho + ")\n\n" +
                            t("O commit inclui todas as alterações da área. Confira o diff antes de confirmar.");
  auto pedir = p.confirmar(p.raiz, t("Registrar commit da tarefa?"), corpo);
  const bool sim = co_await std::move(pedir);
  if (!sim) co_return p.saida;
  conferirMutacaoParalela(p);
  auto permitir = Permissoes::instance().exigir(Capacidade::terminalLocal, t("Registrar commit da tarefa?"));
  co_await std::move(permitir);
  conferirMutacaoParalela(p);
  ResultadoGit r;
  auto trabalho = GitParalelo().exclusivo(p.area.origem, [&]() -> base::Tarefa<void> {
    auto tValidar = GitParalelo().validar(p.area);
    co_await std::move(tValidar);
    conferirMutacaoParalela(p);
    FluxoGit fluxo(p.area.caminho, HospedagemGit::github, git_paralelo::executarGitLocal);
    auto tCommit = fluxo.commit(mensagem);
    r = co_await std::move(tCommit);
  });
  co_await std::move(trabalho);
  conferirContaParalela(p);
  co_return textoDoPassoParalelo(r.ok, r.texto);
}

struct AcaoDoBotaoParalelo {
  PaginaParalela* pagina;
  std::function<base::Tarefa<std::string>()> passo;
};

void aoClicarParalelo(GtkButton*, gpointer d) {
  auto* acao = static_cast<AcaoDoBotaoParalelo*>(d);
  acao->pagina->escopo.disparar(operarParalelo(*acao->pagina, acao->passo), "git da tarefa paralela");
}

GtkWidget* botaoParalelo(PaginaParalela& p, GtkWidget* caixa, const char* rotulo, const char* nome,
                         std::function<base::Tarefa<std::string>()> passo) {
  GtkWidget* b = gtk_button_new_with_label(t(rotulo));
  gtk_widget_set_name(b, nome);
  g_signal_connect_data(
      b, "clicked", G_CALLBACK(aoClicarParalelo), new AcaoDoBotaoParalelo{&p, std::move(passo)},
      [](gpointer d, GClosure*) { delete static_cast<AcaoDoBotaoParalelo*>(d); }, G_CONNECT_DEFAULT);
  gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  p.botoes.push_back(b);
  return b;
}

void aoTrocarLadoParalelo(GtkToggleButton* chip, gpointer d) {
  auto& p = *static_cast<PaginaParalela*>(d);
  if (!gtk_toggle_button_get_active(chip)) return;
  const bool projeto = GTK_WIDGET(chip) == p.chipProjeto;
  if (projeto == p.ladoProjeto || p.ocupado) return;
  p.ladoProjeto = projeto;
  p.escopo.disparar(operarParalelo(p, [&p] { return recarregarParalela(p); }), "git da tarefa paralela");
}

void montarParalela(PaginaParalela& p) {
  GtkWidget* titulo = gtk_label_new((p.tarefa.titulo + " · Git").c_str());
  gtk_widget_set_name(titulo, "git-paralelo-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(p.raiz), titulo, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  p.corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_add(GTK_CONTAINER(rolagem), p.corpo);
  gtk_box_pack_start(GTK_BOX(p.raiz), rolagem, FALSE, FALSE, 0);

  GtkWidget* branch = gtk_label_new(p.area.branch.c_str());
  gtk_widget_set_name(branch, "git-paralelo-branch");
  gtk_label_set_xalign(GTK_LABEL(branch), 0);
  gtk_label_set_line_wrap(GTK_LABEL(branch), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(branch), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(GTK_LABEL(branch), 2);
  gtk_label_set_ellipsize(GTK_LABEL(branch), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(p.corpo), branch, FALSE, FALSE, 0);

  GtkWidget* lados = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  p.chipTarefa = gtk_radio_button_new_with_label(nullptr, t("Branch da tarefa"));
  p.chipProjeto = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(p.chipTarefa), t("Projeto original"));
  gtk_widget_set_name(p.chipTarefa, "git-paralelo-lado-tarefa");
  gtk_widget_set_name(p.chipProjeto, "git-paralelo-lado-projeto");
  for (GtkWidget* chip : {p.chipTarefa, p.chipProjeto}) {
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(chip), FALSE);
    g_signal_connect(chip, "toggled", G_CALLBACK(aoTrocarLadoParalelo), &p);
    gtk_box_pack_start(GTK_BOX(lados), chip, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(p.corpo), lados, FALSE, FALSE, 0);

  p.avisoViva = gtk_label_new(t("Pause ou conclua o agente antes de alterar o Git."));
  gtk_widget_set_name(p.avisoViva, "git-paralelo-agente-vivo");
  gtk_label_set_xalign(GTK_LABEL(p.avisoViva), 0);
  gtk_box_pack_start(GTK_BOX(p.corpo), p.avisoViva, FALSE, FALSE, 0);

  GtkWidget* leitura = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  botaoParalelo(p, leitura, "Status", "git-paralelo-status", [&p] { return recarregarParalela(p); });
  botaoParalelo(p, leitura, "Diff", "git-paralelo-diff", [&p] { return diffParalelo(p, false); });
  botaoParalelo(p, leitura, "Diff preparado", "git-paralelo-diff-preparado", [&p] { return diffParalelo(p, true); });
  gtk_box_pack_start(GTK_BOX(p.corpo), leitura, FALSE, FALSE, 0);

  p.mudancas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  botaoParalelo(p, p.mudancas, "Juntar ao projeto", "git-paralelo-juntar",
                [&p] { return mudarParalelo(p, OperacaoParalela::juntar); });
  botaoParalelo(p, p.mudancas, "Rebase sobre a base", "git-paralelo-rebase",
                [&p] { return mudarParalelo(p, OperacaoParalela::rebase); });
  botaoParalelo(p, p.mudancas, "Continuar merge ou rebase", "git-paralelo-continuar",
                [&p] { return mudarParalelo(p, OperacaoParalela::continuar); });
  botaoParalelo(p, p.mudancas, "Abortar merge ou rebase", "git-paralelo-abortar",
                [&p] { return mudarParalelo(p, OperacaoParalela::abortar); });
  gtk_box_pack_start(GTK_BOX(p.corpo), p.mudancas, FALSE, FALSE, 0);

  p.formularioCommit = FormularioParalelo(
      "Commit", {"Mensagem do commit"}, {}, false, [&p](std::vector<std::string> valores) -> base::Tarefa<void> {
        auto t = operarParalelo(p, [&p, mensagem = valores.front()] { return commitParalelo(p, mensagem); });
        co_await std::move(t);
      });
  gtk_widget_set_name(p.formularioCommit, "git-paralelo-commit");
  gtk_box_pack_start(GTK_BOX(p.corpo), p.formularioCommit, FALSE, FALSE, 0);

  p.progresso = gtk_progress_bar_new();
  gtk_widget_set_name(p.progresso, "git-paralelo-progresso");
  gtk_widget_set_size_request(p.progresso, -1, 2);
  gtk_box_pack_start(GTK_BOX(p.raiz), p.progresso, FALSE, FALSE, 0);

  p.blocoConflitos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(p.blocoConflitos, "git-paralelo-conflitos");
  GtkWidget* rotuloConflitos = gtk_label_new(t("Arquivos em conflito"));
  gtk_label_set_xalign(GTK_LABEL(rotuloConflitos), 0);
  gtk_box_pack_start(GTK_BOX(p.blocoConflitos), rotuloConflitos, FALSE, FALSE, 0);
  p.listaConflitos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(p.blocoConflitos), p.listaConflitos, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p.raiz), p.blocoConflitos, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(p.raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget* rolagemSaida = gtk_scrolled_window_new(nullptr, nullptr);
  p.texto = gtk_text_view_new();
  gtk_widget_set_name(p.texto, "git-paralelo-saida");
  gtk_text_view_set_editable(GTK_TEXT_VIEW(p.texto), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(p.texto), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagemSaida), p.texto);
  gtk_box_pack_start(GTK_BOX(p.raiz), rolagemSaida, TRUE, TRUE, 0);
}

} // namespace

GtkWidget* GitTarefaParalelaPage(Tarefa tarefa, AreaGitParalela area, Confirmacao confirmar) {
  auto* p = new PaginaParalela();
  p->tarefa = std::move(tarefa);
  p->area = std::move(area);
  p->confirmar = confirmar ? std::move(confirmar) : Confirmacao(confirmarNoDialogoParalelo);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->raiz, "git-tarefa-paralela");
  gtk_container_set_border_width(GTK_CONTAINER(p->raiz), 12);
  g_object_set_data_full(G_OBJECT(p->raiz), "git-tarefa-paralela", p, [](gpointer d) {
    auto* p = static_cast<PaginaParalela*>(d);
    if (p->ouvinte) Tarefas::instance().removerOuvinte(p->ouvinte);
    delete p;
  });
  montarParalela(*p);
  gtk_widget_show_all(p->raiz);
  p->ouvinte = Tarefas::instance().adicionarOuvinte([p] { redesenharParalela(*p); });
  redesenharParalela(*p);
  if (p->corpo) p->escopo.disparar(operarParalelo(*p, [p] { return recarregarParalela(*p); }), "git da tarefa paralela");
  return p->raiz;
}

void abrirGitTarefaParalela(GtkWindow* pai, Tarefa tarefa, AreaGitParalela area) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(janela, "git-tarefa-paralela-janela");
  gtk_window_set_title(GTK_WINDOW(janela), (tarefa.titulo + " · Git").c_str());
  if (pai) gtk_window_set_transient_for(GTK_WINDOW(janela), pai);
  gtk_window_set_default_size(GTK_WINDOW(janela), 760, 640);
  gtk_container_add(GTK_CONTAINER(janela), GitTarefaParalelaPage(std::move(tarefa), std::move(area)));
  gtk_widget_show_all(janela);
}

} // namespace zerezi::git_tarefa_paralela
