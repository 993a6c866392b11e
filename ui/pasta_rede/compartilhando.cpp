#include "ui/pasta_rede/compartilhando.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "base/ouvivel.hpp"
#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace compartilhando {
std::string nomeDaPasta(const std::string& pasta) {
  const auto barra = pasta.rfind('/');
  return barra == std::string::npos ? pasta : pasta.substr(barra + 1);
}
} // namespace compartilhando

namespace {

struct Compartilhando {
  std::string pasta;
  bool ocupado = true;
  std::string erro;
  bool aberto = false;
  GtkWidget* corpo = nullptr;
  GtkWidget* copiar = nullptr;
  std::function<void()> fechar;
  base::Ouvivel::Id ouvinte = 0;
};

GtkWidget* compartilhandoRotulo(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(r, nome);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_justify(GTK_LABEL(r), GTK_JUSTIFY_CENTER);
  return r;
}

// Redraws the part that changes: starting, failed or sharing.
void compartilhandoMudou(Compartilhando& c) {
  if (!c.aberto) return;
  gtk::esvaziar(c.corpo);
  auto& servidor = ServidorDePasta::instance();
  const bool compartilhando = !c.ocupado && c.erro.empty();
  gtk_widget_set_visible(c.copiar, compartilhando);
  if (c.ocupado) {
    GtkWidget* girando = gtk_spinner_new();
    gtk_widget_set_name(girando, "compartilhando-comecando");
    gtk_spinner_start(GTK_SPINNER(girando));
    gtk_box_pack_start(GTK_BOX(c.corpo), girando, TRUE, FALSE, 0);
  } else if (!c.erro.empty()) {
    GtkWidget* erro = compartilhandoRotulo(c.erro, "compartilhando-erro");
    gtk_style_context_add_class(gtk_widget_get_style_context(erro), "erro");
    gtk_box_pack_start(GTK_BOX(c.corpo), erro, TRUE, FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(c.corpo), compartilhandoRotulo(t("No outro aparelho, digite")), FALSE, FALSE, 0);
    GtkWidget* codigo = gtk_label_new(nullptr);
    gtk_widget_set_name(codigo, "codigo-de-pareamento");
    gchar* marcado = g_markup_printf_escaped("<span size='xx-large' weight='bold' letter_spacing='8192'>%s</span>",
                                             servidor.codigo().c_str());
    gtk_label_set_markup(GTK_LABEL(codigo), marcado);
    g_free(marcado);
    gtk_label_set_selectable(GTK_LABEL(codigo), TRUE);
    gtk_box_pack_start(GTK_BOX(c.corpo), codigo, FALSE, FALSE, 4);
    const std::string linha =
        std::string(g_get_host_name()) + " · " + t("porta") + " " + std::to_string(servidor.porta());
    GtkWidget* aparelho = compartilhandoRotulo(linha, "compartilhando-aparelho");
    gtk_style_context_add_class(gtk_widget_get_style_context(aparelho), "dim-label");
    gtk_box_pack_start(GTK_BOX(c.corpo), aparelho, FALSE, FALSE, 0);
    GtkWidget* caixa = gtk_frame_new(nullptr);
    gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "nota-arredondada");
    GtkWidget* nota = compartilhandoRotulo(
        t("Os dois aparelhos precisam estar no mesmo wi-fi. Os arquivos vão direto de um para o outro: não passam "
          "pelo nosso servidor e nada fica guardado lá. Enquanto esta tela estiver aberta ou o compartilhamento "
          "ligado, o outro aparelho consegue ler e escrever nesta pasta."),
        "compartilhando-nota");
    gtk_label_set_justify(GTK_LABEL(nota), GTK_JUSTIFY_LEFT);
    gtk_label_set_xalign(GTK_LABEL(nota), 0);
    for (auto* lado : {&gtk_widget_set_margin_start, &gtk_widget_set_margin_end, &gtk_widget_set_margin_top,
                       &gtk_widget_set_margin_bottom})
      (*lado)(nota, 10);
    gtk_container_add(GTK_CONTAINER(caixa), nota);
    gtk_box_pack_start(GTK_BOX(c.corpo), caixa, FALSE, FALSE, 8);
  }
  gtk_widget_show_all(c.corpo);
}

void compartilhandoLigar(Compartilhando& c) {
  try {
    ServidorDePasta::instance().ligar(c.pasta);
  } catch (const std::exception& e) {
    c.erro = e.what();
  }
  c.ocupado = false;
  compartilhandoMudou(c);
}

GtkWidget* compartilhandoBotao(const std::string& texto, const char* nome) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  return b;
}

GtkWidget* compartilhandoConstruir(std::shared_ptr<Compartilhando> c, std::function<void()> fechar) {
  c->fechar = std::move(fechar);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(caixa, "compartilhando");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 20);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), gtk_image_new_from_icon_name("phone-symbolic", GTK_ICON_SIZE_DND), FALSE, FALSE,
                     0);
  GtkWidget* titulo = gtk_label_new(t("Abrir esta pasta nos meus aparelhos"));
  gtk_widget_set_name(titulo, "compartilhando-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);

  GtkWidget* nome = gtk_label_new(nullptr);
  gtk_widget_set_name(nome, "compartilhando-pasta");
  gchar* pequeno = g_markup_printf_escaped("<small>%s</small>", compartilhando::nomeDaPasta(c->pasta).c_str());
  gtk_label_set_markup(GTK_LABEL(nome), pequeno);
  g_free(pequeno);
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  gtk_box_pack_start(GTK_BOX(caixa), nome, FALSE, FALSE, 0);

  c->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(caixa), c->corpo, TRUE, TRUE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  c->copiar = compartilhandoBotao(t("Copiar código"), "copiar-codigo");
  // Shown only while sharing, whatever shows the panel.
  gtk_widget_set_no_show_all(c->copiar, TRUE);
  GtkWidget* deixar = compartilhandoBotao(t("Deixar ligado"), "deixar-ligado");
  GtkWidget* parar = compartilhandoBotao(t("Parar"), "parar-compartilhamento");
  gtk_style_context_add_class(gtk_widget_get_style_context(parar), "suggested-action");
  std::weak_ptr<Compartilhando> fraco = c;
  gtk::aoClicar(c->copiar, [fraco] {
    auto c = fraco.lock();
    if (!c || !c->aberto) return;
    const std::string& codigo = ServidorDePasta::instance().codigo();
    gtk_clipboard_set_text(gtk_widget_get_clipboard(c->copiar, GDK_SELECTION_CLIPBOARD), codigo.c_str(),
                           static_cast<int>(codigo.size()));
  });
  gtk::aoClicar(deixar, [fraco] {
    if (auto c = fraco.lock(); c && c->aberto) c->fechar();
  });
  gtk::aoClicar(parar, [fraco] {
    ServidorDePasta::instance().desligar();
    if (auto c = fraco.lock(); c && c->aberto) c->fechar();
  });
  for (GtkWidget* b : {c->copiar, deixar, parar}) gtk_box_pack_start(GTK_BOX(botoes), b, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(caixa), botoes, FALSE, FALSE, 0);

  // The panel owns its state; the server's listener goes with the panel.
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-compartilhando", new std::shared_ptr<Compartilhando>(c),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Compartilhando>*>(d); });
  g_signal_connect(caixa, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* c = static_cast<Compartilhando*>(d);
                     c->aberto = false;
                     ServidorDePasta::instance().alteracoes().removerOuvinte(c->ouvinte);
                   }),
                   c.get());
  c->aberto = true;
  c->ouvinte = ServidorDePasta::instance().alteracoes().adicionarOuvinte([fraco] {
    if (auto c = fraco.lock()) compartilhandoMudou(*c);
  });
  gtk_widget_show_all(caixa);
  compartilhandoMudou(*c);
  // Every opening is a new share: devices paired before are cut off.
  compartilhandoLigar(*c);
  return caixa;
}

} // namespace

base::Tarefa<void> compartilharPasta(std::string pasta) {
  auto c = std::make_shared<Compartilhando>();
  c->pasta = std::move(pasta);
  auto painel = largura::esperarPainel([c](std::function<void()> fechar) { return compartilhandoConstruir(c, fechar); },
                                       {.largura = 420, .altura = 420, .dispensavel = true, .nome = "painel-compartilhando"});
  co_await std::move(painel);
}

} // namespace zerezi
