#include "ui/memoria_projeto_page/memoria_projeto_page.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <utility>

#include "base/texto.hpp"
#include "core/textos_memoria_projeto/textos_memoria_projeto.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/memoria_projeto_page/memoria_projeto_page_privado.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/regiao_viva.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace zerezi::memoria_page {
namespace {

constexpr const char* kFalhaDaPagina = "A operação não foi concluída. Recarregue o projeto e tente novamente.";

bool mpMesmaProposta(const std::optional<PropostaPainelMemoriaProjeto>& a,
                     const std::optional<PropostaPainelMemoriaProjeto>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->previa == b->previa && a->proposta.texto() == b->proposta.texto() &&
         a->proposta.hashAnterior() == b->proposta.hashAnterior() && a->proposta.conta() == b->proposta.conta() &&
         a->proposta.projeto() == b->proposta.projeto();
}

bool mpMesmoPainel(const DadosPainelMemoriaProjeto& a, const DadosPainelMemoriaProjeto& b) {
  return a.memoria == b.memoria && a.diarios == b.diarios && a.resumos == b.resumos &&
         a.checkpoints == b.checkpoints && a.ultimaAtualizacao == b.ultimaAtualizacao &&
         mpMesmaProposta(a.proposta, b.proposta) && a.aviso == b.aviso && a.carregado == b.carregado &&
         a.automatica == b.automatica && a.checkpointsAutomaticos == b.checkpointsAutomaticos &&
         a.temGit == b.temGit;
}

// Runs one action and ends it as the page allows: the error line only for
// a page still valid for it, busy cleared only while its generation holds.
base::Tarefa<void> mpRodar(std::shared_ptr<PaginaMemoriaProjeto> p, AcaoDaPagina acao, IdentidadeMemoriaProjeto id,
                           int g) {
  bool falhou = false;
  try {
    auto t = acao(id, g);
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[memoria-projeto] %s", e.what());
    falhou = true;
  }
  if (falhou) {
    bool valida = false;
    try {
      valida = p->valida(id, g);
    } catch (...) {
      p->ocupado = false;
      p->pintar();
      throw;
    }
    if (valida) p->erro = textoMemoriaProjeto(kFalhaDaPagina);
  }
  if (p->mostrado() && p->geracao == g) {
    p->ocupado = false;
    p->pintar();
  }
}

base::Tarefa<void> mpConfirmar(std::shared_ptr<PaginaMemoriaProjeto> p, CheckpointPainelMemoriaProjeto c, bool juntar) {
  auto cb = juntar ? p->entradas.juntar : p->entradas.voltar;
  if (!cb) co_return;
  const IdentidadeMemoriaProjeto id = p->entradas.identidade;
  const std::string titulo = textoMemoriaProjeto(juntar ? "Confirmar integração na sua branch?"
                                                        : "Confirmar retorno ao checkpoint?");
  const std::string texto =
      c.descricao + "\n\n" +
      textoMemoriaProjeto(juntar ? "Confirme para integrar o trabalho selecionado na sua branch."
                                 : "Confirme para aplicar o checkpoint selecionado.");
  std::vector<acoes::BotaoDoDialogo> botoes{
      {.rotulo = textoMemoriaProjeto("Confirmar"), .resposta = "confirmar", .preenchido = true}};
  auto pergunta = acoes::perguntar(p->raiz, "memoria-confirmar", titulo, texto, std::move(botoes));
  const auto resposta = co_await std::move(pergunta);
  if (!resposta || *resposta != "confirmar") co_return;
  if (!p->mostrado() || !(p->entradas.identidade == id) || !p->entradas.identidadeValida ||
      !p->entradas.identidadeValida(id) || !p->podeGravar())
    co_return;
  p->executar([p, cb, c](IdentidadeMemoriaProjeto i, int g) { return p->voltarOuJuntar(std::move(i), g, cb, c); });
}

} // namespace

bool PaginaMemoriaProjeto::valida(const IdentidadeMemoriaProjeto& id, int g) const {
  return mostrado() && geracao == g && id == entradas.identidade && entradas.identidadeValida &&
         entradas.identidadeValida(id);
}

std::string PaginaMemoriaProjeto::textoDoEditor() const { return gtk::textoDaVista(editorTexto); }

void PaginaMemoriaProjeto::limparEditor() {
  if (editorTexto) gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(editorTexto)), "", -1);
}

void PaginaMemoriaProjeto::executar(AcaoDaPagina acao) {
  if (ocupado || !mostrado()) return;
  if (!entradas.identidadeValida || !entradas.identidadeValida(entradas.identidade)) return;
  const IdentidadeMemoriaProjeto id = entradas.identidade;
  const int g = ++geracao;
  ocupado = true;
  erro.reset();
  pintar();
  base::disparar(mpRodar(shared_from_this(), std::move(acao), id, g), "ação da memória do projeto");
}

void PaginaMemoriaProjeto::confirmar(CheckpointPainelMemoriaProjeto c, bool juntar) {
  if (!podeGravar() || ocupado) return;
  base::disparar(mpConfirmar(shared_from_this(), std::move(c), juntar), "confirmar o checkpoint");
}

base::Tarefa<void> PaginaMemoriaProjeto::recarregarPainel(IdentidadeMemoriaProjeto id, int g) {
  if (!valida(id, g)) co_return;
  auto f = entradas.carregar;
  auto t = f();
  DadosPainelMemoriaProjeto novo = co_await std::move(t);
  if (!valida(id, g)) co_return;
  proposta = novo.proposta;
  dados = std::move(novo);
  automaticaSobreposta.reset();
  checkpointsSobreposto.reset();
  ++versao;
}

base::Tarefa<void> PaginaMemoriaProjeto::previa(IdentidadeMemoriaProjeto id, int g, std::string texto) {
  auto f = entradas.propor;
  auto t = f(std::move(texto));
  PropostaPainelMemoriaProjeto nova = co_await std::move(t);
  if (!valida(id, g)) co_return;
  proposta = std::move(nova);
  editando = false;
  ++versao;
}

base::Tarefa<void> PaginaMemoriaProjeto::aceitar(IdentidadeMemoriaProjeto id, int g, PropostaPainelMemoriaProjeto pr) {
  auto f = entradas.aplicar;
  auto t = f(std::move(pr));
  co_await std::move(t);
  if (valida(id, g)) {
    proposta.reset();
    limparEditor();
    ++versao;
  }
  auto r = recarregarPainel(id, g);
  co_await std::move(r);
}

base::Tarefa<void> PaginaMemoriaProjeto::rejeitarProposta(IdentidadeMemoriaProjeto id, int g) {
  auto f = entradas.rejeitar;
  auto t = f();
  co_await std::move(t);
  if (!valida(id, g)) co_return;
  proposta.reset();
  ++versao;
}

base::Tarefa<void> PaginaMemoriaProjeto::definir(IdentidadeMemoriaProjeto id, int g, bool checkpoints, bool valor) {
  auto f = checkpoints ? entradas.definirCheckpoints : entradas.definirAutomatica;
  auto t = f(valor);
  co_await std::move(t);
  if (!valida(id, g)) co_return;
  (checkpoints ? checkpointsSobreposto : automaticaSobreposta) = valor;
  ++versao;
}

base::Tarefa<void> PaginaMemoriaProjeto::voltarOuJuntar(
    IdentidadeMemoriaProjeto id, int g, std::function<base::Tarefa<void>(CheckpointPainelMemoriaProjeto)> cb,
    CheckpointPainelMemoriaProjeto c) {
  auto t = cb(std::move(c));
  co_await std::move(t);
  auto r = recarregarPainel(id, g);
  co_await std::move(r);
}

void PaginaMemoriaProjeto::atualizar(EntradasMemoriaProjetoPage novas) {
  const bool outraIdentidade = !(novas.identidade == entradas.identidade);
  const bool outroPainel = !mpMesmoPainel(novas.dados, entradas.dados);
  const bool outraEscrita = novas.podeEscrever != entradas.podeEscrever ||
                            bool(novas.voltar) != bool(entradas.voltar) || bool(novas.juntar) != bool(entradas.juntar);
  if (outraIdentidade) {
    ++geracao;
    editando = false;
    limparEditor();
    ocupado = false;
    erro.reset();
    aba = 0;
  }
  if (outraIdentidade || outroPainel) {
    dados = novas.dados;
    proposta = novas.dados.proposta;
    automaticaSobreposta.reset();
    checkpointsSobreposto.reset();
  }
  if (outraIdentidade || outroPainel || outraEscrita) ++versao;
  entradas = std::move(novas);
  pintar();
}

void PaginaMemoriaProjeto::pintar() {
  if (!mostrado()) return;
  gtk::esvaziar(lugarDoChip);
  gtk_box_pack_start(GTK_BOX(lugarDoChip), ChipEstadoMemoriaProjeto(dados.ultimaAtualizacao, proposta.has_value(), {}),
                     FALSE, FALSE, 0);
  mexendo = true;
  for (int i = 0; i < 4; ++i) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(abas[i]), i == aba);
    GtkStyleContext* e = gtk_widget_get_style_context(abas[i]);
    if (i == aba) gtk_style_context_add_class(e, "memoria-aba-ativa");
    else gtk_style_context_remove_class(e, "memoria-aba-ativa");
  }
  mexendo = false;
  gtk_widget_set_visible(progresso, ocupado);
  // The error line wins over the panel's notice; a new text is a new label
  // in the live region, so that it is read out.
  const std::string aviso = erro ? *erro : dados.aviso.value_or("");
  if (aviso != avisoMostrado) {
    avisoMostrado = aviso;
    gtk::esvaziar(linhaDoAviso);
    if (!aviso.empty()) {
      GtkWidget* l = gtk_label_new(aviso.c_str());
      gtk_widget_set_name(l, erro ? "memoria-erro" : "memoria-aviso");
      gtk_label_set_xalign(GTK_LABEL(l), 0);
      gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
      gtk_label_set_selectable(GTK_LABEL(l), TRUE);
      gtk_box_pack_start(GTK_BOX(linhaDoAviso), l, FALSE, FALSE, 0);
      gtk_widget_show(l);
    }
  }
  gtk_widget_set_visible(linhaDoAviso, !aviso.empty());
  if (versao != versaoMontada) {
    versaoMontada = versao;
    montarConteudo(*this);
  }
  gtk_widget_set_sensitive(recarregar, !ocupado);
  habilitarControles(conteudo, ocupado);
  if (!ocupado) {
    mexendo = true;
    if (chaveAutomatica)
      gtk_switch_set_active(GTK_SWITCH(chaveAutomatica), automaticaSobreposta.value_or(dados.automatica));
    if (chaveCheckpoints)
      gtk_switch_set_active(GTK_SWITCH(chaveCheckpoints), checkpointsSobreposto.value_or(dados.checkpointsAutomaticos));
    mexendo = false;
  }
}

void PaginaMemoriaProjeto::parar() {
  if (!raiz) return;
  raiz = nullptr;
  ++geracao;
  if (editor) {
    if (GtkWidget* pai = gtk_widget_get_parent(editor)) gtk_container_remove(GTK_CONTAINER(pai), editor);
    gtk_widget_destroy(editor);
    g_object_unref(editor);
  }
  editor = editorTexto = editorPrevia = nullptr;
}

} // namespace zerezi::memoria_page

namespace zerezi {

namespace {

using memoria_page::PaginaMemoriaProjeto;

std::shared_ptr<PaginaMemoriaProjeto>* mpPaginaDe(GtkWidget* w) {
  return static_cast<std::shared_ptr<PaginaMemoriaProjeto>*>(g_object_get_data(G_OBJECT(w), "zerezi-memoria-page"));
}

GtkWidget* mpMontarEditor(const std::shared_ptr<PaginaMemoriaProjeto>& p) {
  auto* pp = p.get();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "memoria-editor-caixa");
  GtkWidget* nota = gtk_label_new(textoMemoriaProjeto("O Zerezi propõe uma alteração; revise o diff antes de aceitar.").c_str());
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), nota, FALSE, FALSE, 0);
  const std::string rotulo = textoMemoriaProjeto("Nova entrada para a memória");
  GtkWidget* titulo = gtk_label_new(rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
  GtkWidget* moldura = gtk_frame_new(nullptr);
  p->editorTexto = gtk_text_view_new();
  gtk_widget_set_name(p->editorTexto, "memoria-editor");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(p->editorTexto), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(p->editorTexto), FALSE);
  // Five lines at least, at the font's own height.
  PangoFontMetrics* m = pango_context_get_metrics(gtk_widget_get_pango_context(p->editorTexto), nullptr, nullptr);
  const int linha = PANGO_PIXELS(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m));
  pango_font_metrics_unref(m);
  gtk_widget_set_size_request(p->editorTexto, -1, 5 * linha + 8);
  if (AtkObject* a = gtk_widget_get_accessible(p->editorTexto)) atk_object_set_name(a, rotulo.c_str());
  gtk_label_set_mnemonic_widget(GTK_LABEL(titulo), p->editorTexto);
  gtk_container_add(GTK_CONTAINER(moldura), p->editorTexto);
  gtk_box_pack_start(GTK_BOX(caixa), moldura, FALSE, FALSE, 0);
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  p->editorPrevia = gtk_button_new_with_label(textoMemoriaProjeto("Prévia das alterações").c_str());
  gtk_widget_set_name(p->editorPrevia, "memoria-previa");
  gtk::aoClicar(p->editorPrevia, [pp] {
    const std::string texto = pp->textoDoEditor();
    if (base::aparar(texto).empty()) return;
    pp->executar([pp, texto](IdentidadeMemoriaProjeto id, int g) { return pp->previa(std::move(id), g, texto); });
  });
  GtkWidget* cancelar = gtk_button_new_with_label(textoMemoriaProjeto("Cancelar").c_str());
  gtk_widget_set_name(cancelar, "memoria-editor-cancelar");
  gtk::aoClicar(cancelar, [pp] {
    pp->editando = false;
    ++pp->versao;
    pp->pintar();
  });
  memoria_page::marcarControle(cancelar, true);
  gtk_box_pack_start(GTK_BOX(botoes), p->editorPrevia, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoes), cancelar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), botoes, FALSE, FALSE, 0);
  gtk_widget_show_all(caixa);
  // Kept across redraws of the tab; released when the page goes away.
  p->editor = GTK_WIDGET(g_object_ref_sink(caixa));
  return caixa;
}

} // namespace

GtkWidget* MemoriaProjetoPage(EntradasMemoriaProjetoPage entradas) {
  static const bool css = gtk::instalarCss(
      ".memoria-aba-ativa { color: @theme_selected_bg_color; background-image: none;"
      " background-color: alpha(@theme_selected_bg_color, 0.12); }"
      ".memoria-previa-caixa { border: 1px solid alpha(currentColor, 0.2); border-radius: 8px; padding: 8px; }");
  (void)css;
  auto p = std::make_shared<PaginaMemoriaProjeto>();
  p->dados = entradas.dados;
  p->proposta = entradas.dados.proposta;
  p->entradas = std::move(entradas);
  auto* pp = p.get();

  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->raiz, "memoria-projeto-page");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), gtk_image_new_from_icon_name("accessories-text-editor-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR),
                     FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(textoMemoriaProjeto("Memória do projeto").c_str());
  gtk_widget_set_name(titulo, "memoria-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  const std::string recarregar = textoMemoriaProjeto("Recarregar");
  p->recarregar = gtk::botaoDeIcone("view-refresh-symbolic", "memoria-recarregar", recarregar.c_str());
  gtk::aoClicar(p->recarregar, [pp] {
    pp->executar([pp](IdentidadeMemoriaProjeto id, int g) { return pp->recarregarPainel(std::move(id), g); });
  });
  gtk_box_pack_end(GTK_BOX(topo), p->recarregar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), topo, FALSE, FALSE, 0);

  p->lugarDoChip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->lugarDoChip, FALSE, FALSE, 0);

  GtkWidget* abas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  const char* nomes[4] = {"Memória", "Diário", "Checkpoints", "Resumos"};
  for (int i = 0; i < 4; ++i) {
    p->abas[i] = gtk_toggle_button_new_with_label(textoMemoriaProjeto(nomes[i]).c_str());
    gtk_widget_set_name(p->abas[i], ("memoria-aba-" + std::to_string(i)).c_str());
    gtk_button_set_relief(GTK_BUTTON(p->abas[i]), GTK_RELIEF_NONE);
    gtk::aoClicar(p->abas[i], [pp, i] {
      if (pp->mexendo) return;
      if (pp->aba != i) {
        pp->aba = i;
        ++pp->versao;
      }
      pp->pintar();
    });
    gtk_box_pack_start(GTK_BOX(abas), p->abas[i], FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(p->raiz), abas, FALSE, FALSE, 0);

  p->progresso = gtk_progress_bar_new();
  gtk_widget_set_name(p->progresso, "memoria-ocupada");
  gtk_widget_set_size_request(p->progresso, -1, 2);
  gtk_widget_set_no_show_all(p->progresso, TRUE);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->progresso, FALSE, FALSE, 0);

  p->linhaDoAviso = gtk::regiaoViva();
  gtk_widget_set_name(p->linhaDoAviso, "memoria-linha-do-aviso");
  gtk_widget_set_no_show_all(p->linhaDoAviso, TRUE);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->linhaDoAviso, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  p->conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(p->conteudo, "memoria-conteudo");
  gtk_container_add(GTK_CONTAINER(rolagem), p->conteudo);
  gtk_box_pack_start(GTK_BOX(p->raiz), rolagem, TRUE, TRUE, 0);

  mpMontarEditor(p);
  gtk_widget_show_all(p->raiz);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-memoria-page", new std::shared_ptr<PaginaMemoriaProjeto>(p),
                         [](gpointer d) {
                           auto* sp = static_cast<std::shared_ptr<PaginaMemoriaProjeto>*>(d);
                           (*sp)->parar();
                           delete sp;
                         });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<PaginaMemoriaProjeto*>(d)->parar();
                   }),
                   pp);
  p->pintar();
  return p->raiz;
}

void atualizarMemoriaProjetoPage(GtkWidget* pagina, EntradasMemoriaProjetoPage entradas) {
  if (auto* sp = pagina ? mpPaginaDe(pagina) : nullptr) (*sp)->atualizar(std::move(entradas));
}

} // namespace zerezi
