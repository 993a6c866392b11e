// The editor's diff: the open file against its saved text.
#include "ui/projeto_painel/projeto_painel_privado.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/area_trabalho/editor_do_projeto.hpp"
#include "core/diferencas/diff_de_linhas.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::projeto_painel {

void PainelDoProjeto::mostrarDiffDoEditor() {
  if (!area.buffer || !naTela()) return;
  const auto diff = DiffProfissional::criar(textoSalvo, textoAtual);
  largura::Construtor construtor = [diff](std::function<void()> fechar) { return painelDoDiff(diff, fechar); };
  int altura = 640;
  if (GtkWidget* topo = gtk_widget_get_toplevel(raiz); GTK_IS_WINDOW(topo))
    altura = std::min(640, int(gtk_widget_get_allocated_height(topo) * 0.78));
  largura::abrirPainel(construtor, {.largura = 760, .altura = std::max(altura, 200), .nome = "painel-diff-arquivo"});
}

GtkWidget* PainelDoProjeto::painelDoDiff(const DiffProfissional& diff, std::function<void()> fechar) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz, "diff-do-arquivo");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 12);
  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabecalho), gtk_image_new_from_icon_name("view-dual-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* titulos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = rotuloDosTestes(t("Alterações não salvas"), "diff-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "bancada-titulo");
  gtk_box_pack_start(GTK_BOX(titulos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(titulos),
                     rotuloDosTestes("+" + std::to_string(diff.adicionadas) + "  \u2212" + std::to_string(diff.removidas),
                                     "diff-contagem", true),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabecalho), titulos, TRUE, TRUE, 0);
  GtkWidget* fecharBotao = gtk::botaoDeIcone("window-close-symbolic", "diff-fechar", t("Fechar"));
  gtk_button_set_relief(GTK_BUTTON(fecharBotao), GTK_RELIEF_NONE);
  gtk::aoClicar(fecharBotao, fechar);
  gtk_box_pack_end(GTK_BOX(cabecalho), fecharBotao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), cabecalho, FALSE, FALSE, 0);
  if (diff.hunks.empty()) {
    GtkWidget* vazio = gtk_label_new(t("Nenhuma alteração."));
    gtk_widget_set_name(vazio, "diff-vazio");
    gtk_widget_set_vexpand(vazio, TRUE);
    gtk_box_pack_start(GTK_BOX(raiz), vazio, TRUE, TRUE, 0);
    gtk_widget_show_all(raiz);
    return raiz;
  }
  // One text view with a tag per kind: thousands of rows stay one widget.
  GtkWidget* vista = gtk_text_view_new();
  gtk_widget_set_name(vista, "diff-linhas");
  gtk_text_view_set_editable(GTK_TEXT_VIEW(vista), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(vista), TRUE);
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista));
  GdkRGBA erro{0.75, 0.11, 0.16, 1};
  gtk_style_context_lookup_color(gtk_widget_get_style_context(raiz), "error_color", &erro);
  const GdkRGBA verde{0x1F / 255.0, 0x9D / 255.0, 0x55 / 255.0, 1};
  GdkRGBA fundoVerde = verde, fundoErro = erro;
  fundoVerde.alpha = fundoErro.alpha = 0.08;
  gtk_text_buffer_create_tag(b, "adicionada", "foreground-rgba", &verde, "paragraph-background-rgba", &fundoVerde, nullptr);
  gtk_text_buffer_create_tag(b, "removida", "foreground-rgba", &erro, "paragraph-background-rgba", &fundoErro, nullptr);
  gtk_text_buffer_create_tag(b, "contexto", "foreground", "gray", nullptr);
  GtkTextIter fim;
  bool primeira = true;
  for (const auto& h : diff.hunks)
    for (const auto& l : h.linhas) {
      const char* tag = l.tipo == TipoLinhaDoDiff::adicionada || l.tipo == TipoLinhaDoDiff::movidaPara ? "adicionada"
                        : l.tipo == TipoLinhaDoDiff::contexto                                         ? "contexto"
                                                                                                      : "removida";
      gtk_text_buffer_get_end_iter(b, &fim);
      const std::string linha = (primeira ? "" : "\n") + area_trabalho::linhaDoPainelDiff(l);
      primeira = false;
      gtk_text_buffer_insert_with_tags_by_name(b, &fim, linha.c_str(), -1, tag, nullptr);
    }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_vexpand(rolagem, TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), vista);
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);
  gtk_widget_show_all(raiz);
  return raiz;
}

} // namespace zerezi::projeto_painel
