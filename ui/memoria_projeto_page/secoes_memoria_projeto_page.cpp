// The content of the page's four tabs.
#include <gtk/gtk.h>

#include "core/textos_memoria_projeto/textos_memoria_projeto.hpp"
#include "ui/memoria_projeto_page/memoria_projeto_page_privado.hpp"
#include "ui/mensagem/corpo/texto_memoria_paginado.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::memoria_page {
namespace {

GtkWidget* secoesRotulo(GtkWidget* caixa, const char* nome, const std::string& texto, bool titulo = false) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (titulo) gtk_style_context_add_class(gtk_widget_get_style_context(l), "heading");
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  return l;
}

GtkWidget* secoesBotao(GtkWidget* caixa, const char* nome, const char* texto, bool habilitado,
                       std::function<void()> aoClicar) {
  GtkWidget* b = gtk_button_new_with_label(textoMemoriaProjeto(texto).c_str());
  gtk_widget_set_name(b, nome);
  gtk::aoClicar(b, std::move(aoClicar));
  marcarControle(b, habilitado);
  gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  return b;
}

// A switch with its title and subtitle; its name for screen readers is the title.
GtkWidget* secoesChave(GtkWidget* caixa, const char* nome, const char* titulo, const char* subtitulo,
                       PaginaMemoriaProjeto& p, bool checkpoints) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  const std::string t = textoMemoriaProjeto(titulo);
  GtkWidget* rotulo = secoesRotulo(textos, "memoria-chave-titulo", t);
  GtkWidget* sub = secoesRotulo(textos, "memoria-chave-subtitulo", textoMemoriaProjeto(subtitulo));
  gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, nome);
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  if (AtkObject* a = gtk_widget_get_accessible(chave)) atk_object_set_name(a, t.c_str());
  gtk_label_set_mnemonic_widget(GTK_LABEL(rotulo), chave);
  marcarControle(chave, p.podeGravar());
  auto* pp = &p;
  g_object_set_data(G_OBJECT(chave), "memoria-checkpoints", GINT_TO_POINTER(checkpoints ? 1 : 0));
  g_signal_connect(chave, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
                     auto* p = static_cast<PaginaMemoriaProjeto*>(d);
                     if (p->mexendo) return;
                     const bool valor = gtk_switch_get_active(GTK_SWITCH(o));
                     const bool ck = g_object_get_data(o, "memoria-checkpoints") != nullptr;
                     p->executar([p, ck, valor](IdentidadeMemoriaProjeto id, int g) {
                       return p->definir(std::move(id), g, ck, valor);
                     });
                     // Not started, or started: either way the switch shows what holds.
                     p->pintar();
                   }),
                   pp);
  gtk_box_pack_end(GTK_BOX(linha), chave, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  return chave;
}

void secoesDocumentos(GtkWidget* caixa, const std::vector<DocumentoPainelMemoriaProjeto>& docs, const char* vazio) {
  if (docs.empty()) secoesRotulo(caixa, "memoria-vazio", textoMemoriaProjeto(vazio));
  for (const auto& d : docs) {
    GtkWidget* e = gtk_expander_new(d.caminho.c_str());
    gtk_widget_set_name(e, "memoria-documento");
    gtk_container_add(GTK_CONTAINER(e), TextoMemoriaPaginado(d.texto));
    gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
  }
}

void secaoDaMemoria(PaginaMemoriaProjeto& p, GtkWidget* caixa) {
  auto* pp = &p;
  secoesRotulo(caixa, "memoria-agents-titulo", "AGENTS.md", true);
  if (p.dados.memoria) {
    GtkWidget* texto = TextoMemoriaPaginado(*p.dados.memoria);
    gtk_widget_set_name(texto, "memoria-agents");
    gtk_box_pack_start(GTK_BOX(caixa), texto, FALSE, FALSE, 0);
  } else {
    secoesRotulo(caixa, "memoria-agents-vazio", textoMemoriaProjeto("Nenhuma memória criada."));
  }
  if (p.podeGravar() && !p.editando && !p.proposta) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    secoesBotao(linha, "memoria-editar", "Editar", true, [pp] {
      pp->editando = true;
      ++pp->versao;
      pp->pintar();
      if (pp->editorTexto) gtk_widget_grab_focus(pp->editorTexto);
    });
    gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  }
  if (p.editando && p.editor) {
    const bool pode = p.entradas.podeEscrever && p.dados.carregado;
    marcarControle(p.editorTexto, pode);
    marcarControle(p.editorPrevia, pode);
    gtk_box_pack_start(GTK_BOX(caixa), p.editor, FALSE, FALSE, 0);
  }
  if (p.proposta) {
    secoesRotulo(caixa, "memoria-previa-titulo", textoMemoriaProjeto("Prévia das alterações"), true);
    GtkWidget* moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(moldura), "memoria-previa-caixa");
    GtkWidget* previa = TextoMemoriaPaginado(p.proposta->previa);
    gtk_widget_set_name(previa, "memoria-previa-texto");
    gtk_box_pack_start(GTK_BOX(moldura), previa, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), moldura, FALSE, FALSE, 0);
    if (p.podeGravar()) {
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      secoesBotao(linha, "memoria-aceitar", "Aceitar alterações", true, [pp] {
        if (!pp->proposta) return;
        pp->executar([pp, pr = *pp->proposta](IdentidadeMemoriaProjeto id, int g) {
          return pp->aceitar(std::move(id), g, pr);
        });
      });
      secoesBotao(linha, "memoria-rejeitar", "Rejeitar", true, [pp] {
        pp->executar([pp](IdentidadeMemoriaProjeto id, int g) { return pp->rejeitarProposta(std::move(id), g); });
      });
      gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    }
  }
  p.chaveAutomatica =
      secoesChave(caixa, "memoria-automatica", "Atualizar sozinho",
                  "Aplica as propostas às seções do Zerezi sem pedir confirmação. O conteúdo do usuário é preservado.",
                  p, false);
  GtkWidget* nota = secoesRotulo(
      caixa, "memoria-nota",
      textoMemoriaProjeto("AGENTS.md centraliza a memória do Zerezi. CLAUDE.md e GEMINI.md podem apontar para ele."));
  gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
}

void secaoDosCheckpoints(PaginaMemoriaProjeto& p, GtkWidget* caixa) {
  auto* pp = &p;
  if (!p.dados.temGit) {
    secoesRotulo(caixa, "memoria-sem-git", textoMemoriaProjeto("Projeto sem Git: checkpoints Git indisponíveis."));
  } else {
    p.chaveCheckpoints =
        secoesChave(caixa, "memoria-checkpoints-automaticos", "Checkpoints automáticos",
                    "Salva etapas na branch de trabalho do Zerezi, sem push e sem alterar sua branch.", p, true);
  }
  if (p.dados.checkpoints.empty())
    secoesRotulo(caixa, "memoria-vazio", textoMemoriaProjeto("Nenhum checkpoint disponível."));
  const bool escreve = p.entradas.podeEscrever && p.dados.carregado;
  for (const auto& c : p.dados.checkpoints) {
    GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_name(cartao, "memoria-checkpoint");
    gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "memoria-previa-caixa");
    secoesRotulo(cartao, "memoria-checkpoint-descricao", c.descricao);
    GtkWidget* id = secoesRotulo(cartao, "memoria-checkpoint-id", c.id);
    gtk_label_set_selectable(GTK_LABEL(id), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(id), "dim-label");
    secoesRotulo(cartao, "memoria-checkpoint-data", _data(c.data));
    GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    if (escreve && p.entradas.voltar)
      secoesBotao(botoes, "memoria-voltar", c.desfazEtapa ? "Desfazer esta etapa" : "Voltar a este ponto", true,
                  [pp, c] { pp->confirmar(c, false); });
    if (p.dados.temGit && !c.desfazEtapa && escreve && p.entradas.juntar)
      secoesBotao(botoes, "memoria-juntar", "Juntar na minha branch", true, [pp, c] { pp->confirmar(c, true); });
    gtk_box_pack_start(GTK_BOX(cartao), botoes, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), cartao, FALSE, FALSE, 0);
  }
}

void secoesHabilitar(GtkWidget* w, bool ocupado) {
  if (gpointer m = g_object_get_data(G_OBJECT(w), "memoria-controle"))
    gtk_widget_set_sensitive(w, GPOINTER_TO_INT(m) == 2 && !ocupado);
  if (!GTK_IS_CONTAINER(w)) return;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  for (GList* l = filhos; l; l = l->next) secoesHabilitar(GTK_WIDGET(l->data), ocupado);
  g_list_free(filhos);
}

} // namespace

void marcarControle(GtkWidget* w, bool habilitado) {
  g_object_set_data(G_OBJECT(w), "memoria-controle", GINT_TO_POINTER(habilitado ? 2 : 1));
}

void habilitarControles(GtkWidget* raiz, bool ocupado) { secoesHabilitar(raiz, ocupado); }

void montarConteudo(PaginaMemoriaProjeto& p) {
  // The editor is only lent to the memory tab.
  if (p.editor)
    if (GtkWidget* pai = gtk_widget_get_parent(p.editor)) gtk_container_remove(GTK_CONTAINER(pai), p.editor);
  gtk::esvaziar(p.conteudo);
  p.chaveAutomatica = p.chaveCheckpoints = nullptr;
  if (!p.dados.carregado) secoesRotulo(p.conteudo, "memoria-aguardando", textoMemoriaProjeto("Aguardando executor do projeto."));
  p.mexendo = true;
  switch (p.aba) {
  case 0: secaoDaMemoria(p, p.conteudo); break;
  case 1: secoesDocumentos(p.conteudo, p.dados.diarios, "Nenhuma entrada no diário."); break;
  case 2: secaoDosCheckpoints(p, p.conteudo); break;
  default: secoesDocumentos(p.conteudo, p.dados.resumos, "Nenhum resumo salvo."); break;
  }
  p.mexendo = false;
  gtk_widget_show_all(p.conteudo);
}

} // namespace zerezi::memoria_page
