#include "ui/git_guiado/painel_git_guiado.hpp"

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/git/git_fluxo.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "textos/idioma.hpp"
#include "ui/git_guiado/dialogo_conflitos_git.hpp"
#include "ui/git_guiado/dialogos_git.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

struct EstadoDoPainelGit {
  std::function<base::Tarefa<std::optional<std::string>>()> pastaGit;
  std::string evidencias;
  std::optional<std::string> pasta; // asked once
  bool pastaPedida = false;
  std::optional<EstadoGit> estado;
  EstadoPullRequest pr;
  bool ocupado = false;
  bool vivo = true;
  int leitura = 0;
  std::string saida;
  GtkWidget* raiz = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* espera = nullptr;
  GtkWidget* blocoPr = nullptr;
  GtkWidget* rotuloSaida = nullptr;
  std::map<std::string, GtkWidget*> botoes;
};
using PainelGit = std::shared_ptr<EstadoDoPainelGit>;

void painelGitAtualizar(const PainelGit& p);

GtkWidget* painelGitDono(const PainelGit& p) {
  GtkWidget* topo = gtk_widget_get_toplevel(p->raiz);
  return gtk_widget_is_toplevel(topo) ? topo : nullptr;
}

// One text asked for; none when cancelled.
base::Tarefa<std::optional<std::string>> painelGitPedir(PainelGit p, std::string titulo, std::string rotulo,
                                                         int linhas = 1) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "git-pedir");
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  if (GtkWidget* dono = painelGitDono(p)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(dono));
  gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(d), t("Continuar"), GTK_RESPONSE_ACCEPT);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  GtkWidget* l = gtk_label_new(rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_box_pack_start(GTK_BOX(area), l, FALSE, FALSE, 4);
  GtkWidget* campo = nullptr;
  if (linhas <= 1) {
    campo = gtk_entry_new();
    gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
    gtk_box_pack_start(GTK_BOX(area), campo, FALSE, FALSE, 0);
  } else {
    campo = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(campo), GTK_WRAP_WORD_CHAR);
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 20 * linhas);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 20 * (linhas + 2));
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
    gtk_container_add(GTK_CONTAINER(rolagem), campo);
    gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);
  }
  gtk_widget_set_name(campo, "git-campo");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  gtk_widget_grab_focus(campo);
  RespostaDoDialogoGit resposta(d);
  const int r = co_await resposta;
  if (r != GTK_RESPONSE_ACCEPT) co_return std::nullopt;
  co_return gtk::textoDoCampo(campo);
}

base::Tarefa<bool> painelGitConfirmar(PainelGit p, std::string titulo, std::string texto) {
  GtkWidget* dono = painelGitDono(p);
  GtkWidget* d = gtk_message_dialog_new(dono ? GTK_WINDOW(dono) : nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                        GTK_BUTTONS_NONE, "%s", titulo.c_str());
  gtk_widget_set_name(d, "git-confirmar");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", texto.c_str());
  gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(d), t("Continuar"), GTK_RESPONSE_ACCEPT);
  RespostaDoDialogoGit resposta(d);
  const int r = co_await resposta;
  co_return r == GTK_RESPONSE_ACCEPT;
}

void painelGitOcupar(const PainelGit& p, bool ocupado) {
  p->ocupado = ocupado;
  painelGitAtualizar(p);
}

using OperacaoGit = std::function<base::Tarefa<ResultadoGit>(FluxoGit&)>;

base::Tarefa<void> painelGitExecutar(PainelGit p, OperacaoGit operacao) {
  if (!p->pasta || !p->vivo || p->ocupado) co_return;
  painelGitOcupar(p, true);
  FluxoGit fluxo(*p->pasta);
  ResultadoGit r;
  try {
    auto t = operacao(fluxo);
    r = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // The busy flag never stays set: a raised failure is shown like a result,
    // a git code ("saida_git_grande") as its sentence.
    r.texto = mensagemGitParalelo(e);
  }
  if (!p->vivo) co_return;
  p->saida = r.texto.empty() ? r.url : r.texto;
  painelGitOcupar(p, false);
}

void painelGitDisparar(const PainelGit& p, std::function<base::Tarefa<void>(PainelGit)> fluxo) {
  base::disparar(fluxo(p), "conduzir o git da revisão");
}

base::Tarefa<void> painelGitConflitos(PainelGit p) {
  if (!p->pasta || !p->vivo || p->ocupado) co_return;
  painelGitOcupar(p, true);
  auto fluxo = std::make_shared<FluxoGit>(*p->pasta);
  std::vector<std::string> lista;
  std::string falha;
  try {
    auto t = fluxo->conflitos();
    lista = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = mensagemGitParalelo(e);
  }
  if (!p->vivo) co_return;
  if (!falha.empty() || lista.empty()) {
    p->saida = falha.empty() ? t("Nenhum conflito encontrado.") : falha;
    painelGitOcupar(p, false);
    co_return;
  }
  painelGitOcupar(p, false);
  GtkWidget* dono = painelGitDono(p);
  auto t = mostrarConflitosGit(dono ? GTK_WINDOW(dono) : nullptr, fluxo, std::move(lista));
  const auto texto = co_await std::move(t);
  if (!p->vivo) co_return;
  if (texto && !texto->empty()) {
    p->saida = *texto;
    painelGitAtualizar(p);
  }
}

base::Tarefa<void> painelGitMesclar(PainelGit p) {
  if (!p->pasta || p->ocupado) co_return;
  FluxoGit fluxo(*p->pasta);
  EstadoPullRequest pr;
  try {
    auto t = fluxo.pullRequestAtual();
    pr = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
  }
  if (!p->vivo) co_return;
  if (!pr.existe || !pr.ciAprovada() || base::minusculasAscii(pr.mesclavel) != "mergeable") {
    p->saida = t("A PR precisa estar mesclável e com CI aprovado.");
    painelGitAtualizar(p);
    co_return;
  }
  auto c = painelGitConfirmar(p, t("Mesclar pull request?"),
                              t("A PR será mesclada por squash. O Zerezi não usará force nem excluirá a branch."));
  if (!(co_await std::move(c)) || !p->vivo) co_return;
  auto passo = painelGitExecutar(p, [](FluxoGit& f) { return f.mesclarPr(); });
  co_await std::move(passo);
}

base::Tarefa<void> painelGitComentarLinha(PainelGit p) {
  auto tArquivo = painelGitPedir(p, t("Comentar em uma linha"), t("Arquivo"));
  const auto arquivo = co_await std::move(tArquivo);
  if (!arquivo || !p->vivo) co_return;
  auto tLinha = painelGitPedir(p, t("Comentar em uma linha"), t("Linha"));
  const auto linha = co_await std::move(tLinha);
  if (!linha || !p->vivo) co_return;
  auto tComentario = painelGitPedir(p, t("Comentar em uma linha"), t("Comentário"), 4);
  const auto comentario = co_await std::move(tComentario);
  if (!comentario || !p->vivo) co_return;
  const std::string numero = base::aparar(*linha);
  if (numero.empty() || numero.size() > 9 || numero.find_first_not_of("0123456789") != std::string::npos) co_return;
  const int n = std::stoi(numero);
  auto passo = painelGitExecutar(p, [a = *arquivo, c = *comentario, n](FluxoGit& f) { return f.comentarLinhaPr(a, c, n); });
  co_await std::move(passo);
}

// Parameters by value: they live in the frame for the whole flow.
base::Tarefa<void> painelGitReexecutar(PainelGit p, CheckPullRequest check) {
  auto c = painelGitConfirmar(p, t("Reexecutar check falho?"),
                              t("Somente as etapas que falharam nesta execução serão reiniciadas."));
  if (!(co_await std::move(c)) || !p->vivo) co_return;
  auto passo = painelGitExecutar(p, [check](FluxoGit& f) { return f.reexecutarCheck(check); });
  co_await std::move(passo);
}

GtkWidget* painelGitChip(const std::string& texto, const char* icone) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_label_new(texto.c_str()), FALSE, FALSE, 0);
  return caixa;
}

void painelGitMostrarPr(const PainelGit& p) {
  gtk::esvaziar(p->blocoPr);
  if (!p->pr.existe) {
    GtkWidget* l = gtk_label_new(t("Sem PR nesta branch"));
    gtk_widget_set_name(l, "git-sem-pr");
    gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
    gtk_container_add(GTK_CONTAINER(p->blocoPr), l);
    gtk_widget_show_all(p->blocoPr);
    return;
  }
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_widget_set_name(l, "git-pr");
  const std::string titulo = "PR #" + std::to_string(p->pr.numero) + " · " + p->pr.estado;
  char* mk = g_markup_printf_escaped("<b>%s</b>", titulo.c_str());
  gtk_label_set_markup(GTK_LABEL(l), mk);
  g_free(mk);
  gtk_container_add(GTK_CONTAINER(p->blocoPr), l);
  const bool ci = p->pr.ciAprovada();
  GtkWidget* chipCi = painelGitChip(t(ci ? "CI aprovado" : "CI pendente"),
                                    ci ? "emblem-ok-symbolic" : "content-loading-symbolic");
  gtk_widget_set_name(chipCi, "git-ci");
  gtk_container_add(GTK_CONTAINER(p->blocoPr), chipCi);
  if (!p->pr.revisao.empty()) gtk_container_add(GTK_CONTAINER(p->blocoPr), gtk_label_new(p->pr.revisao.c_str()));
  for (std::size_t i = 0; i < p->pr.checks.size() && i < 6; ++i) {
    const CheckPullRequest check = p->pr.checks[i];
    GtkWidget* b = gtk_button_new();
    gtk_widget_set_name(b, ("git-check-" + std::to_string(i)).c_str());
    gtk_container_add(GTK_CONTAINER(b), painelGitChip(check.nome, check.terminouBem() ? "emblem-ok-symbolic"
                                                                                       : "view-refresh-symbolic"));
    gtk_widget_set_tooltip_text(b, check.situacao.c_str());
    gtk_widget_set_sensitive(b, !p->ocupado && !check.terminouBem() && check.execucaoId().has_value());
    std::weak_ptr<EstadoDoPainelGit> fraco = p;
    gtk::aoClicar(b, [fraco, check] {
      auto p = fraco.lock();
      if (!p || p->ocupado) return;
      base::disparar(painelGitReexecutar(p, check), "reexecutar o check");
    });
    gtk_container_add(GTK_CONTAINER(p->blocoPr), b);
  }
  gtk_widget_show_all(p->blocoPr);
}

// Draws what is known now; the state and the request are read again after.
void painelGitDesenhar(const PainelGit& p) {
  const bool visivel = p->pasta && p->estado && p->estado->repositorio;
  gtk_widget_set_visible(p->raiz, visivel);
  gtk_widget_set_no_show_all(p->raiz, !visivel);
  if (!visivel) return;
  const std::string titulo = std::string(t("Publicar com Git")) + " · " + p->estado->branch;
  char* mk = g_markup_printf_escaped("<b>%s</b>", titulo.c_str());
  gtk_label_set_markup(GTK_LABEL(p->titulo), mk);
  g_free(mk);
  gtk_widget_set_visible(p->espera, p->ocupado);
  p->ocupado ? gtk_spinner_start(GTK_SPINNER(p->espera)) : gtk_spinner_stop(GTK_SPINNER(p->espera));
  const std::map<std::string, bool> precisa = {
      {"git-atualizar-branch", p->estado->temRemoto}, {"git-enviar-branch", p->estado->temRemoto},
      {"git-comentar-pr", p->estado->autenticado},    {"git-comentar-linha", p->estado->autenticado},
      {"git-publicar-evidencias", p->estado->autenticado}, {"git-mesclar-pr", p->estado->autenticado},
      {"git-abrir-pr", p->estado->autenticado}};
  for (auto& [nome, b] : p->botoes) {
    auto it = precisa.find(nome);
    gtk_widget_set_sensitive(b, !p->ocupado && (it == precisa.end() || it->second));
  }
  gtk::definirTexto(p->rotuloSaida, p->saida);
  gtk_widget_set_visible(p->rotuloSaida, !p->saida.empty());
  painelGitMostrarPr(p);
}

base::Tarefa<void> painelGitLer(PainelGit p) {
  const int leitura = ++p->leitura;
  if (!p->pastaPedida) {
    p->pastaPedida = true;
    std::optional<std::string> pasta;
    try {
      auto t = p->pastaGit();
      pasta = co_await std::move(t);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
    }
    if (!p->vivo) co_return;
    if (pasta && !pasta->empty()) p->pasta = pasta;
  }
  if (!p->pasta) co_return;
  FluxoGit fluxo(*p->pasta);
  std::optional<EstadoGit> estado;
  EstadoPullRequest pr;
  try {
    auto t = fluxo.estado(true);
    estado = co_await std::move(t);
    if (estado->repositorio) {
      auto tPr = fluxo.pullRequestAtual();
      pr = co_await std::move(tPr);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // An incomplete state hides the panel.
    estado.reset();
  }
  if (!p->vivo || leitura != p->leitura) co_return;
  p->estado = std::move(estado);
  p->pr = std::move(pr);
  painelGitDesenhar(p);
}

void painelGitAtualizar(const PainelGit& p) {
  if (!p->vivo) return;
  painelGitDesenhar(p);
  base::disparar(painelGitLer(p), "ler o estado do git da revisão");
}

void painelGitBotao(const PainelGit& p, GtkWidget* grade, const char* rotulo, const char* nome,
                    std::function<base::Tarefa<void>(PainelGit)> acao) {
  GtkWidget* b = gtk_button_new_with_label(t(rotulo));
  gtk_widget_set_name(b, nome);
  std::weak_ptr<EstadoDoPainelGit> fraco = p;
  gtk::aoClicar(b, [fraco, acao] {
    auto p = fraco.lock();
    if (p && p->vivo && !p->ocupado) painelGitDisparar(p, acao);
  });
  p->botoes[nome] = b;
  gtk_container_add(GTK_CONTAINER(grade), b);
}

} // namespace

GtkWidget* painelGitGuiado(std::function<base::Tarefa<std::optional<std::string>>()> pastaGit, std::string evidencias) {
  auto p = std::make_shared<EstadoDoPainelGit>();
  p->pastaGit = std::move(pastaGit);
  p->evidencias = std::move(evidencias);
  GtkWidget* cartao = gtk_frame_new(nullptr);
  p->raiz = cartao;
  gtk_widget_set_name(cartao, "git-guiado");
  g_object_set_data_full(G_OBJECT(cartao), "estado", new PainelGit(p), [](gpointer d) {
    auto* e = static_cast<PainelGit*>(d);
    (*e)->vivo = false;
    delete e;
  });
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 10);
  gtk_container_add(GTK_CONTAINER(cartao), caixa);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  p->titulo = gtk_label_new("");
  gtk_widget_set_name(p->titulo, "git-titulo");
  gtk_label_set_xalign(GTK_LABEL(p->titulo), 0);
  gtk_box_pack_start(GTK_BOX(cabeca), p->titulo, FALSE, FALSE, 0);
  p->espera = gtk_spinner_new();
  gtk_box_pack_start(GTK_BOX(cabeca), p->espera, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), cabeca, FALSE, FALSE, 0);
  p->blocoPr = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(p->blocoPr), GTK_SELECTION_NONE);
  gtk_box_pack_start(GTK_BOX(caixa), p->blocoPr, FALSE, FALSE, 0);

  GtkWidget* grade = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(grade), GTK_SELECTION_NONE);
  gtk_box_pack_start(GTK_BOX(caixa), grade, FALSE, FALSE, 0);
  painelGitBotao(p, grade, "Ver diff", "git-ver-diff", [](PainelGit p) {
    return painelGitExecutar(p, [](FluxoGit& f) { return f.diff(false); });
  });
  painelGitBotao(p, grade, "Conflitos", "git-conflitos", painelGitConflitos);
  painelGitBotao(p, grade, "Atualizar branch", "git-atualizar-branch", [](PainelGit p) -> base::Tarefa<void> {
    auto tBase = painelGitPedir(p, t("Atualizar com a branch base"), "main");
    const auto base_ = co_await std::move(tBase);
    if (!base_ || !p->vivo) co_return;
    auto c = painelGitConfirmar(p, t("Atualizar com a branch base"),
                                t("O Zerezi fará fetch e rebase sem force. Se houver conflito, ele vai parar para revisão."));
    if (!(co_await std::move(c)) || !p->vivo) co_return;
    auto passo = painelGitExecutar(p, [b = *base_](FluxoGit& f) { return f.atualizarComBase(b); });
    co_await std::move(passo);
  });
  painelGitBotao(p, grade, "Comentar na PR", "git-comentar-pr", [](PainelGit p) -> base::Tarefa<void> {
    auto tTexto = painelGitPedir(p, t("Comentar na PR"), t("Comentário"), 4);
    const auto texto = co_await std::move(tTexto);
    if (!texto || !p->vivo) co_return;
    auto passo = painelGitExecutar(p, [c = *texto](FluxoGit& f) { return f.comentarPr(c); });
    co_await std::move(passo);
  });
  painelGitBotao(p, grade, "Comentar em uma linha", "git-comentar-linha", painelGitComentarLinha);
  painelGitBotao(p, grade, "Publicar evidências", "git-publicar-evidencias", [](PainelGit p) -> base::Tarefa<void> {
    auto c = painelGitConfirmar(
        p, t("Publicar evidências na PR"),
        t("O resumo de arquivos, verificações e pendências será publicado como comentário na PR atual."));
    if (!(co_await std::move(c)) || !p->vivo) co_return;
    auto passo = painelGitExecutar(p, [e = p->evidencias](FluxoGit& f) { return f.comentarPr(e); });
    co_await std::move(passo);
  });
  painelGitBotao(p, grade, "Mesclar PR", "git-mesclar-pr", painelGitMesclar);
  painelGitBotao(p, grade, "Criar branch", "git-criar-branch", [](PainelGit p) -> base::Tarefa<void> {
    auto tNome = painelGitPedir(p, t("Nova branch"), "feature/minha-alteracao");
    const auto nome = co_await std::move(tNome);
    if (!nome || !p->vivo) co_return;
    auto passo = painelGitExecutar(p, [n = *nome](FluxoGit& f) { return f.criarBranch(n); });
    co_await std::move(passo);
  });
  painelGitBotao(p, grade, "Commit", "git-commit", [](PainelGit p) -> base::Tarefa<void> {
    auto tMensagem = painelGitPedir(p, t("Criar commit"), t("Mensagem do commit"));
    const auto mensagem = co_await std::move(tMensagem);
    if (!mensagem || !p->vivo) co_return;
    auto passo = painelGitExecutar(p, [m = *mensagem](FluxoGit& f) { return f.commit(m); });
    co_await std::move(passo);
  });
  painelGitBotao(p, grade, "Enviar branch", "git-enviar-branch", [](PainelGit p) {
    return painelGitExecutar(p, [](FluxoGit& f) { return f.push(); });
  });
  painelGitBotao(p, grade, "Abrir PR", "git-abrir-pr", [](PainelGit p) -> base::Tarefa<void> {
    auto tTitulo = painelGitPedir(p, t("Abrir pull request"), t("Título"));
    const auto titulo = co_await std::move(tTitulo);
    if (!titulo || !p->vivo) co_return;
    auto tCorpo = painelGitPedir(p, t("Abrir pull request"), t("Descrição"), 4);
    const auto corpo = co_await std::move(tCorpo);
    if (!corpo || !p->vivo) co_return;
    auto passo = painelGitExecutar(p, [a = *titulo, b = *corpo](FluxoGit& f) { return f.abrirPr(b, a); });
    co_await std::move(passo);
  });

  p->rotuloSaida = gtk_label_new("");
  gtk_widget_set_name(p->rotuloSaida, "git-saida");
  gtk_label_set_xalign(GTK_LABEL(p->rotuloSaida), 0);
  gtk_label_set_selectable(GTK_LABEL(p->rotuloSaida), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(p->rotuloSaida), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(p->rotuloSaida), "monospace");
  gtk_box_pack_start(GTK_BOX(caixa), p->rotuloSaida, FALSE, FALSE, 0);

  gtk_widget_show_all(caixa);
  gtk_widget_set_no_show_all(cartao, TRUE);
  gtk_widget_hide(cartao);
  painelGitAtualizar(p);
  return cartao;
}

} // namespace zerezi
