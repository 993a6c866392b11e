#include "ui/chat/cabecalho/folha_de_compartilhar.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/fileira.hpp"

namespace zerezi {

namespace compartilhar {

std::string avisoDoFim(FimDoCompartilhamento fim) {
  switch (fim) {
  case FimDoCompartilhamento::derrubado: return t("Link derrubado.");
  case FimDoCompartilhamento::semConta: return t("Entre na sua conta para parar de compartilhar.");
  case FimDoCompartilhamento::semCopiaNoServidor: return t("Esta conversa não tem link na sua conta para derrubar.");
  case FimDoCompartilhamento::semConversa: break;
  }
  return t("Abra uma conversa primeiro.");
}

std::string textoDaFalha(std::string mensagem) {
  static constexpr std::string_view kPrefixo = "Exception: ";
  if (mensagem.rfind(kPrefixo, 0) == 0) mensagem.erase(0, kPrefixo.size());
  return mensagem.empty() ? std::string(t("Não consegui compartilhar.")) : mensagem;
}

} // namespace compartilhar

namespace {

// The sheet's window while it is open; nullptr once it closed.
struct Folha {
  GtkWidget* janela = nullptr;
  GtkWidget* parar = nullptr;
  GtkWidget* copiar = nullptr;
  void fechar() {
    if (janela) gtk_widget_destroy(janela);
  }
};

base::Tarefa<void> pararDeCompartilhar(std::shared_ptr<Folha> folha, CamposDaFolhaDeCompartilhar campos) {
  gtk_widget_set_sensitive(folha->parar, FALSE);
  FimDoCompartilhamento fim{};
  try {
    auto parar = campos.parar();
    fim = co_await std::move(parar);
  } catch (...) {
    // Left open, so the person can try again.
    if (folha->janela) gtk_widget_set_sensitive(folha->parar, TRUE);
    throw;
  }
  folha->fechar();
  if (campos.avisar) campos.avisar(compartilhar::avisoDoFim(fim));
}

GtkWidget* linhaDeAcesso(bool exigeConta) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(linha, exigeConta ? "acesso-com-conta" : "acesso-livre");
  gtk_box_pack_start(GTK_BOX(linha),
                     gtk_image_new_from_icon_name(exigeConta ? "system-lock-screen-symbolic" : "network-workgroup-symbolic",
                                                  GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(exigeConta ? t("Quem abrir precisa ter conta no Zerezi.")
                                              : t("Qualquer pessoa com o link consegue ler."));
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
  return linha;
}

} // namespace

GtkWidget* abrirFolhaDeCompartilhar(CamposDaFolhaDeCompartilhar campos) {
  auto folha = std::make_shared<Folha>();
  auto construir = [folha, campos](std::function<void()>) -> GtkWidget* {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_name(caixa, "folha-de-compartilhar");
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 20);
    GtkWidget* titulo = gtk_label_new(t("Conversa compartilhada"));
    gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);

    GtkWidget* moldura = gtk_frame_new(nullptr);
    GtkWidget* link = gtk_label_new(campos.url.c_str());
    gtk_widget_set_name(link, "link-compartilhado");
    gtk_label_set_selectable(GTK_LABEL(link), TRUE);
    gtk_label_set_xalign(GTK_LABEL(link), 0);
    gtk_label_set_line_wrap(GTK_LABEL(link), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(link), PANGO_WRAP_CHAR);
    gtk_widget_set_margin_start(link, 10);
    gtk_widget_set_margin_end(link, 10);
    gtk_widget_set_margin_top(link, 8);
    gtk_widget_set_margin_bottom(link, 8);
    gtk_container_add(GTK_CONTAINER(moldura), link);
    gtk_box_pack_start(GTK_BOX(caixa), moldura, FALSE, FALSE, 0);

    gtk_box_pack_start(GTK_BOX(caixa), linhaDeAcesso(campos.exigeConta), FALSE, FALSE, 0);
    GtkWidget* nota = gtk_label_new(t("O link mostra a conversa como ela está agora. Compartilhe de novo depois de "
                                      "conversar mais, para atualizar o que aparece lá."));
    gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
    gtk_label_set_xalign(GTK_LABEL(nota), 0);
    gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
    gtk_box_pack_start(GTK_BOX(caixa), nota, FALSE, FALSE, 0);

    folha->parar = gtk_button_new_with_label(t("Parar de compartilhar"));
    gtk_widget_set_name(folha->parar, "parar-de-compartilhar");
    gtk_button_set_image(GTK_BUTTON(folha->parar), gtk_image_new_from_icon_name("insert-link-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(folha->parar), TRUE);
    gtk::aoClicar(folha->parar, [folha, campos] {
      if (campos.dono.expired() || !campos.escopo) return folha->fechar();
      campos.escopo->disparar(pararDeCompartilhar(folha, campos), "parar de compartilhar");
    });
    folha->copiar = gtk_button_new_with_label(t("Copiar link"));
    gtk_widget_set_name(folha->copiar, "copiar-link");
    gtk_style_context_add_class(gtk_widget_get_style_context(folha->copiar), "suggested-action");
    gtk_button_set_image(GTK_BUTTON(folha->copiar), gtk_image_new_from_icon_name("edit-copy-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(folha->copiar), TRUE);
    gtk::aoClicar(folha->copiar, [folha, url = campos.url, avisar = campos.avisar, dono = campos.dono] {
      GtkClipboard* area = gtk_widget_get_clipboard(folha->copiar, GDK_SELECTION_CLIPBOARD);
      gtk_clipboard_set_text(area, url.c_str(), static_cast<int>(url.size()));
      folha->fechar();
      if (avisar && !dono.expired()) avisar(t("Link copiado"));
    });
    gtk_box_pack_end(GTK_BOX(caixa), Fileira({folha->parar, folha->copiar}), FALSE, FALSE, 0);
    return caixa;
  };
  GtkWidget* janela = largura::abrirPainel(construir, {.largura = 520, .altura = 400, .dispensavel = true,
                                                       .nome = "painel-de-compartilhar"});
  folha->janela = janela;
  g_signal_connect(janela, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<Folha*>(d)->janela = nullptr;
                   }),
                   folha.get());
  // The window holds the sheet's state for as long as it lives.
  g_object_set_data_full(G_OBJECT(janela), "zerezi-folha",
                         new std::shared_ptr<Folha>(folha),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Folha>*>(d); });
  return janela;
}

} // namespace zerezi
