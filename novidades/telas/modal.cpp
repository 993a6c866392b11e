#include "novidades/telas/modal.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "app/janela/navegador.hpp"
#include "novidades/i18n.hpp"
#include "novidades/modelo.hpp"
#include "novidades/telas/imagem.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

constexpr int kRaioDaImagem = 14;
constexpr double kAlturaDaJanela = 0.9;
constexpr int kAlturaSemJanela = 640;
constexpr int kAlturaMinima = 240;
constexpr const char* kModal = "zerezi-modal-novidades";

GtkWidget* ponto(int largura, const std::string& cor) {
  GtkWidget* p = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_valign(p, GTK_ALIGN_CENTER);
  estiloLocal(p, "background-color: " + cor + "; border-radius: 4px; min-width: " + std::to_string(largura) +
                     "px; min-height: 7px;");
  return p;
}

struct Modal;
void fecharModal(Modal& m);

struct Modal {
  std::vector<Novidade> novidades;
  std::string lingua;
  TemaNovidades tema;
  CoresNovidades cores;
  std::function<void()> aoVerTodas;
  std::function<void()> fechar;
  std::size_t indice = 0;
  GtkWidget* corpo = nullptr;
  GtkWidget* pontos = nullptr;
  GtkWidget* anterior = nullptr;
  GtkWidget* ok = nullptr;

  bool naUltima() const { return indice + 1 >= novidades.size(); }

  void montar() {
    const auto& r = rotulosNovidades(lingua);
    const Novidade& n = novidades[indice];
    const auto& t = n.texto(lingua);
    gtk::esvaziar(corpo);
    GtkWidget* imagem = ImagemNovidade(n, lingua, kRaioDaImagem);
    gtk_widget_set_name(imagem, ("novidade-imagem-" + n.chave()).c_str());
    gtk_box_pack_start(GTK_BOX(corpo), imagem, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo),
                       RotuloDaNovidade(rotuloNovidade(n, lingua), "novidade-rotulo",
                                        "font-size: 12.5pt; color: " + cores.textoSuave + ";"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(
        GTK_BOX(corpo),
        RotuloDaNovidade(t.titulo, "novidade-titulo", "font-size: 22pt; font-weight: 800; color: " + cores.texto + ";"),
        FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo),
                       RotuloDaNovidade(t.frase, "novidade-frase", "font-size: 15pt; color: " + cores.texto + ";"),
                       FALSE, FALSE, 0);
    for (const auto& item : t.itens) {
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
      GtkWidget* marca = ponto(7, cores.destaque);
      gtk_widget_set_valign(marca, GTK_ALIGN_START);
      gtk_widget_set_margin_top(marca, 7);
      gtk_box_pack_start(GTK_BOX(linha), marca, FALSE, FALSE, 0);
      GtkWidget* texto = RotuloDaNovidade(item, "novidade-item", "color: " + cores.texto + ";");
      gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
      gtk_box_pack_start(GTK_BOX(corpo), linha, FALSE, FALSE, 0);
    }
    if (aoVerTodas) {
      GtkWidget* todas = gtk_button_new_with_label(r.verTodas);
      gtk_widget_set_name(todas, "novidades-ver-todas");
      gtk_button_set_relief(GTK_BUTTON(todas), GTK_RELIEF_NONE);
      gtk_widget_set_halign(todas, GTK_ALIGN_START);
      estiloLocal(todas, "color: " + cores.destaque + ";");
      gtk::aoClicar(todas, [this] {
        // Closing destroys this modal: what runs after it is held here.
        auto acao = aoVerTodas;
        fecharModal(*this);
        if (acao) acao();
      });
      gtk_box_pack_start(GTK_BOX(corpo), todas, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(corpo);

    gtk::esvaziar(pontos);
    if (novidades.size() > 1)
      for (std::size_t i = 0; i < novidades.size(); ++i)
        gtk_box_pack_start(GTK_BOX(pontos),
                           ponto(i == indice ? 18 : 7, i == indice ? cores.destaque : "alpha(" + cores.textoSuave + ", 0.35)"),
                           FALSE, FALSE, 0);
    gtk_container_foreach(GTK_CONTAINER(pontos), +[](GtkWidget* p, gpointer) { gtk_widget_show(p); }, nullptr);
    gtk_widget_set_visible(pontos, novidades.size() > 1);

    gtk_widget_set_visible(anterior, indice > 0);
    gtk_button_set_label(GTK_BUTTON(ok), naUltima() ? r.entendi : r.proxima);
  }
};

// The closing destroys the modal and `m` with it: it runs from a copy.
void fecharModal(Modal& m) {
  auto f = m.fechar;
  if (f) f();
}

} // namespace

GtkWidget* ModalNovidades(std::vector<Novidade> novidades, std::string lingua, TemaNovidades tema,
                          std::function<void()> aoVerTodas, std::function<void()> fechar) {
  auto* m = new Modal{std::move(novidades), std::move(lingua), tema, tema.resolver(), std::move(aoVerTodas),
                      std::move(fechar)};
  const auto& r = rotulosNovidades(m->lingua);
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(raiz, "novidades-modal");
  g_object_set_data_full(G_OBJECT(raiz), kModal, m, [](gpointer d) { delete static_cast<Modal*>(d); });
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 20);
  estiloLocal(raiz, "background-color: " + m->cores.fundo + "; border-radius: " + std::to_string(tema.raio) + "px;");

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* icone = gtk_image_new_from_icon_name("starred-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  estiloLocal(icone, "color: " + m->cores.destaque + ";");
  gtk_box_pack_start(GTK_BOX(topo), icone, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(r.tituloDoModal);
  gtk_widget_set_name(titulo, "novidades-modal-titulo");
  estiloLocal(titulo, "font-weight: 700; font-size: 13pt; color: " + m->cores.destaque + ";");
  gtk_box_pack_start(GTK_BOX(topo), titulo, FALSE, FALSE, 0);
  GtkWidget* x = gtk::botaoDeIcone("window-close-symbolic", "novidades-x", r.fechar);
  gtk_button_set_relief(GTK_BUTTON(x), GTK_RELIEF_NONE);
  estiloLocal(x, "color: " + m->cores.textoSuave + ";");
  gtk::aoClicar(x, [m] { fecharModal(*m); });
  gtk_box_pack_end(GTK_BOX(topo), x, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), topo, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_widget_set_vexpand(rolagem, TRUE);
  m->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(m->corpo, "novidades-corpo");
  gtk_container_add(GTK_CONTAINER(rolagem), m->corpo);
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);

  m->pontos = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(m->pontos, "novidades-pontos");
  gtk_widget_set_halign(m->pontos, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(raiz), m->pontos, FALSE, FALSE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* pular = gtk_button_new_with_label(r.pular);
  gtk_widget_set_name(pular, "novidades-pular");
  gtk_button_set_relief(GTK_BUTTON(pular), GTK_RELIEF_NONE);
  estiloLocal(pular, "color: " + m->cores.textoSuave + ";");
  gtk::aoClicar(pular, [m] { fecharModal(*m); });
  gtk_box_pack_start(GTK_BOX(botoes), pular, FALSE, FALSE, 0);
  m->ok = gtk_button_new_with_label(r.proxima);
  gtk_widget_set_name(m->ok, "novidades-ok");
  gtk_style_context_add_class(gtk_widget_get_style_context(m->ok), "suggested-action");
  estiloLocal(m->ok, "background-image: none; background-color: " + m->cores.destaque + "; color: " + m->cores.sobreDestaque +
                         "; border-radius: 12px; padding: 6px 18px;");
  gtk::aoClicar(m->ok, [m] {
    if (m->naUltima()) {
      fecharModal(*m);
      return;
    }
    ++m->indice;
    m->montar();
  });
  gtk_box_pack_end(GTK_BOX(botoes), m->ok, FALSE, FALSE, 0);
  m->anterior = gtk_button_new_with_label(r.anterior);
  gtk_widget_set_name(m->anterior, "novidades-anterior");
  gtk_button_set_relief(GTK_BUTTON(m->anterior), GTK_RELIEF_NONE);
  estiloLocal(m->anterior, "color: " + m->cores.destaque + ";");
  gtk::aoClicar(m->anterior, [m] {
    if (m->indice == 0) return;
    --m->indice;
    m->montar();
  });
  gtk_box_pack_end(GTK_BOX(botoes), m->anterior, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), botoes, FALSE, FALSE, 0);

  gtk_widget_show_all(raiz);
  gtk_widget_set_no_show_all(m->anterior, TRUE);
  gtk_widget_set_no_show_all(m->pontos, TRUE);
  m->montar();
  gtk_widget_grab_focus(m->ok);
  return raiz;
}

base::Tarefa<void> mostrarNovidades(std::string lingua, std::vector<Novidade> novidades, TemaNovidades tema,
                                    std::function<void()> aoVerTodas) {
  if (novidades.empty()) co_return;
  int altura = kAlturaSemJanela;
  if (Navegador* n = Navegador::raiz())
    if (GtkWindow* j = n->janela()) {
      int l = 0, a = 0;
      gtk_window_get_size(j, &l, &a);
      if (a > 0) altura = static_cast<int>(a * kAlturaDaJanela);
    }
  auto construtor = [novidades = std::move(novidades), lingua = std::move(lingua), tema,
                     aoVerTodas = std::move(aoVerTodas)](std::function<void()> fechar) {
    return ModalNovidades(novidades, lingua, tema, aoVerTodas, std::move(fechar));
  };
  largura::EsperaDoFechamento espera;
  GtkWidget* janela = largura::abrirPainel(construtor,
                                           {.largura = tema.larguraMaxima,
                                            .altura = std::max(altura, kAlturaMinima),
                                            .dispensavel = true,
                                            .nome = "novidades-janela"},
                                           espera.aviso());
  // As tall as its content needs, up to 90 % of the window.
  GtkWidget* conteudo = gtk_bin_get_child(GTK_BIN(janela));
  auto* m = conteudo ? static_cast<Modal*>(g_object_get_data(G_OBJECT(conteudo), kModal)) : nullptr;
  if (m) {
    // The scroll view asks for its body at no width: the body is measured
    // at the width it will have, in place of the scroll view.
    GtkWidget* rolagem = gtk_widget_get_ancestor(m->corpo, GTK_TYPE_SCROLLED_WINDOW);
    int l = 0, a = 0, minima = 0, tudo = 0, daRolagem = 0, doCorpo = 0;
    gtk_window_get_default_size(GTK_WINDOW(janela), &l, &a);
    const int borda = static_cast<int>(gtk_container_get_border_width(GTK_CONTAINER(conteudo)));
    gtk_widget_get_preferred_height_for_width(conteudo, l, &minima, &tudo);
    gtk_widget_get_preferred_height_for_width(rolagem, l - 2 * borda, &minima, &daRolagem);
    gtk_widget_get_preferred_height_for_width(m->corpo, l - 2 * borda, &minima, &doCorpo);
    const int precisa = tudo - daRolagem + doCorpo;
    if (precisa > 0 && precisa < a) gtk_window_resize(GTK_WINDOW(janela), l, std::max(precisa, kAlturaMinima));
  }
  co_await std::move(espera);
}

} // namespace zerezi
