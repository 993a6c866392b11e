#include "ui/biblioteca_tela_cheia/corpo_da_tela_cheia.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <optional>

#include "app/video/cliente_do_video.hpp"
#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/biblioteca_pecas/pecas_biblioteca.hpp"
#include "ui/biblioteca_tela_cheia/imagem_ampliavel.hpp"
#include "ui/mensagem/video/player_de_video.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::biblioteca_ui {
namespace {

constexpr int kLarguraDaCapa = 260;
constexpr int kLadoDoQuadrado = 96;

void nomear(GtkWidget* w, const std::string& nome, const std::string& leitura = {}) {
  gtk_widget_set_name(w, nome.c_str());
  if (!leitura.empty()) atk_object_set_name(gtk_widget_get_accessible(w), leitura.c_str());
}

GtkWidget* rotulo(const std::string& texto, const std::string& nome, const char* classe = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome.c_str());
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 48);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

// A tap that does nothing when no operation was given.
std::function<void()> seHouver(std::function<void()> f) {
  return [f = std::move(f)] {
    if (f) f();
  };
}

// A button with an icon beside its text.
GtkWidget* botaoComIcone(const std::string& texto, const char* icone, const std::string& nome) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  nomear(b, nome, texto);
  gtk_widget_set_halign(b, GTK_ALIGN_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "tela-cheia-botao");
  return b;
}

// ---- the picture ----

GtkWidget* imagemDoItem(AppState& estado, const ItemDaBiblioteca& item, const ComoMostrarOCorpo& como) {
  const bool coberta = item.sensivel && !como.revelado;
  GtkWidget* sobre = gtk_overlay_new();
  GtkWidget* imagem = imagemAmpliavel(estado, item.caminho, coberta ? ModoDaImagem::desfocada : ModoDaImagem::nitida,
                                      (coberta ? "imagem-desfocada-tela-cheia-" : "imagem-tela-cheia-") + item.id);
  gtk_container_add(GTK_CONTAINER(sobre), imagem);
  if (!coberta) {
    g_object_set_data(G_OBJECT(sobre), "zerezi-imagem", imagem);
    return sobre;
  }
  GtkWidget* veu = gtk_event_box_new();
  gtk_widget_set_name(veu, ("veu-tela-cheia-" + item.id).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(veu), "tela-cheia-veu");
  GtkWidget* revelar = botaoComIcone(t("Ver conteúdo sensível"), "view-reveal-symbolic", "revelar-biblioteca-" + item.id);
  gtk_widget_set_valign(revelar, GTK_ALIGN_CENTER);
  gtk::aoClicar(revelar, seHouver(como.revelar));
  gtk_container_add(GTK_CONTAINER(veu), revelar);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), veu);
  return sobre;
}

// ---- the card of any other file ----

struct Quadrado {
  CorDaPeca cor;
  std::string icone;
};

gboolean desenharQuadrado(GtkWidget* w, cairo_t* cr, gpointer d) {
  const auto* q = static_cast<const Quadrado*>(d);
  double r, g, b, a;
  resolverCor(q->cor, w, r, g, b, a);
  const double lado = kLadoDoQuadrado;
  gtk::retanguloArredondado(cr, 0, 0, lado, lado, 22);
  cairo_set_source_rgba(cr, r, g, b, a * 0.18);
  cairo_fill(cr);
  const int px = 44;
  GtkIconInfo* info = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(),
                                                 q->icone.empty() ? "text-x-generic-symbolic" : q->icone.c_str(), px,
                                                 GtkIconLookupFlags(GTK_ICON_LOOKUP_FORCE_SIZE));
  if (!info) return FALSE;
  const GdkRGBA cor{r, g, b, a};
  GdkPixbuf* icone = gtk_icon_info_load_symbolic(info, &cor, nullptr, nullptr, nullptr, nullptr, nullptr);
  g_object_unref(info);
  if (!icone) return FALSE;
  gdk_cairo_set_source_pixbuf(cr, icone, (lado - gdk_pixbuf_get_width(icone)) / 2,
                              (lado - gdk_pixbuf_get_height(icone)) / 2);
  cairo_paint(cr);
  g_object_unref(icone);
  return FALSE;
}

GtkWidget* cartaoDoArquivo(const ItemDaBiblioteca& item, const ComoMostrarOCorpo& como) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(coluna, ("cartao-tela-cheia-" + item.id).c_str());
  gtk_widget_set_halign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_hexpand(coluna, TRUE);
  gtk_widget_set_vexpand(coluna, TRUE);

  const TipoDoArquivo tipo = item.tipo();
  GtkWidget* quadrado = gtk_drawing_area_new();
  gtk_widget_set_name(quadrado, ("tipo-tela-cheia-" + item.id).c_str());
  gtk_widget_set_size_request(quadrado, kLadoDoQuadrado, kLadoDoQuadrado);
  gtk_widget_set_halign(quadrado, GTK_ALIGN_CENTER);
  auto* q = new Quadrado{_corDoTipo(tipo), _iconeDoTipo(tipo, item.nome)};
  g_object_set_data_full(G_OBJECT(quadrado), "zerezi-quadrado", q, [](gpointer d) { delete static_cast<Quadrado*>(d); });
  g_signal_connect(quadrado, "draw", G_CALLBACK(desenharQuadrado), q);
  gtk_box_pack_start(GTK_BOX(coluna), quadrado, FALSE, FALSE, 6);

  const std::string nome = item.nome.empty() ? std::string(t("Arquivo")) : item.nome;
  GtkWidget* titulo = rotulo(nome, "tela-cheia-nome-do-arquivo", "tela-cheia-titulo-do-cartao");
  gtk_label_set_selectable(GTK_LABEL(titulo), FALSE);
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);

  std::string meta = _rotuloDoTipo(tipo);
  if (item.tamanho > 0) meta += " · " + _bytes(item.tamanho);
  gtk_box_pack_start(GTK_BOX(coluna), rotulo(meta, "tela-cheia-tipo-do-arquivo", "tela-cheia-fraco"), FALSE, FALSE, 0);

  GtkWidget* abrir = item.remoto ? botaoComIcone(t("Abrir no navegador"), "send-to-symbolic", "abrir-arquivo-" + item.id)
                                 : botaoComIcone(t("Abrir"), "view-reveal-symbolic", "abrir-arquivo-" + item.id);
  gtk_widget_set_margin_top(abrir, 8);
  gtk::aoClicar(abrir, seHouver(como.abrirArquivo));
  gtk_box_pack_start(GTK_BOX(coluna), abrir, FALSE, FALSE, 0);
  return coluna;
}

// ---- the video pane ----

struct VideoNaTelaCheia {
  VideoNaTelaCheia(AppState& e, ItemDaBiblioteca i) : estado(e), cliente(e), item(std::move(i)) {}
  AppState& estado;
  ClienteDoVideo cliente;
  ItemDaBiblioteca item;
  std::optional<std::string> caminho;
  bool baixando = false;
  bool falhou = false;
  bool comReprodutor = false;
  GtkWidget* painel = nullptr;
  // The download dies with the pane, so it never touches a gone widget.
  base::EscopoDeTarefas tarefas;
};

void redesenharVideo(VideoNaTelaCheia* v);

base::Tarefa<void> baixarVideo(VideoNaTelaCheia* v) {
  v->baixando = true;
  v->falhou = false;
  redesenharVideo(v);
  std::optional<std::string> caminho;
  try {
    auto baixar = v->cliente.baixar(v->item.videoId, v->item.cloudId);
    caminho = co_await std::move(baixar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[biblioteca] video nao baixado: %s", e.what());
  }
  v->baixando = false;
  v->caminho = caminho;
  v->falhou = !caminho;
  redesenharVideo(v);
}

void redesenharVideo(VideoNaTelaCheia* v) {
  // A pane that shows the player keeps it.
  if (v->comReprodutor) return;
  gtk::esvaziar(v->painel);
  if (v->caminho) {
    GtkWidget* reprodutor = ReprodutorDoVideo(*v->caminho, 16.0 / 9.0, v->item.sensivel);
    for (auto margem : {&gtk_widget_set_margin_start, &gtk_widget_set_margin_end, &gtk_widget_set_margin_top,
                        &gtk_widget_set_margin_bottom})
      margem(reprodutor, 12);
    gtk_widget_set_hexpand(reprodutor, TRUE);
    gtk_widget_set_vexpand(reprodutor, TRUE);
    gtk_box_pack_start(GTK_BOX(v->painel), reprodutor, TRUE, TRUE, 0);
    v->comReprodutor = true;
    gtk_widget_show_all(v->painel);
    return;
  }
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_halign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_hexpand(coluna, TRUE);
  gtk_widget_set_vexpand(coluna, TRUE);
  GtkWidget* capa = _CapaDoVideo(v->estado, v->item, false);
  gtk_widget_set_size_request(capa, kLarguraDaCapa, kLarguraDaCapa * 9 / 16);
  gtk_widget_set_halign(capa, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(coluna), capa, FALSE, FALSE, 0);

  GtkWidget* botao = gtk_button_new();
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  const char* texto = v->baixando ? t("Baixando o vídeo") : t("Baixar e tocar");
  if (v->baixando) {
    GtkWidget* roda = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(roda));
    gtk_box_pack_start(GTK_BOX(linha), roda, FALSE, FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("folder-download-symbolic", GTK_ICON_SIZE_BUTTON),
                       FALSE, FALSE, 0);
  }
  GtkWidget* rotuloDoBotao = gtk_label_new(texto);
  gtk_widget_set_name(rotuloDoBotao, "video-baixar-e-tocar-rotulo");
  gtk_box_pack_start(GTK_BOX(linha), rotuloDoBotao, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(botao), linha);
  nomear(botao, "video-baixar-e-tocar", texto);
  gtk_style_context_add_class(gtk_widget_get_style_context(botao), "tela-cheia-botao");
  gtk_widget_set_halign(botao, GTK_ALIGN_CENTER);
  gtk_widget_set_sensitive(botao, !v->baixando);
  g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* v = static_cast<VideoNaTelaCheia*>(d);
                     if (!v->baixando) v->tarefas.disparar(baixarVideo(v), "baixar um vídeo da biblioteca");
                   }),
                   v);
  gtk_box_pack_start(GTK_BOX(coluna), botao, FALSE, FALSE, 0);
  if (v->falhou) {
    GtkWidget* falha = rotulo(t("Não consegui baixar o vídeo agora."), "video-falha-tela-cheia", "tela-cheia-fraco");
    gtk_box_pack_start(GTK_BOX(coluna), falha, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(v->painel), coluna, TRUE, TRUE, 0);
  gtk_widget_show_all(v->painel);
}

} // namespace

GtkWidget* _VideoNaTelaCheia(AppState& estado, const ItemDaBiblioteca& item) {
  auto* v = new VideoNaTelaCheia(estado, item);
  v->painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(v->painel, ("video-tela-cheia-" + item.id).c_str());
  gtk_widget_set_hexpand(v->painel, TRUE);
  gtk_widget_set_vexpand(v->painel, TRUE);
  g_object_set_data_full(G_OBJECT(v->painel), "zerezi-video", v,
                         [](gpointer d) { delete static_cast<VideoNaTelaCheia*>(d); });
  if (!item.caminho.empty() && g_file_test(item.caminho.c_str(), G_FILE_TEST_IS_REGULAR)) v->caminho = item.caminho;
  redesenharVideo(v);
  return v->painel;
}

GtkWidget* corpoDoItem(AppState& estado, const ItemDaBiblioteca& item, ComoMostrarOCorpo como) {
  if (!item.videoId.empty()) return _VideoNaTelaCheia(estado, item);
  if (item.ehImagemRaster() && !item.remoto) return imagemDoItem(estado, item, como);
  return cartaoDoArquivo(item, como);
}

GtkWidget* _BotaoDaTelaCheia(const std::string& id, const std::string& rotulo, const std::string& icone,
                             std::function<void()> aoTocar) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, id.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "tela-cheia-acao");
  gtk_widget_set_size_request(b, 72, -1);
  gtk_widget_set_tooltip_text(b, rotulo.c_str());
  atk_object_set_name(gtk_widget_get_accessible(b), rotulo.c_str());
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* imagem = gtk_image_new_from_icon_name(icone.c_str(), GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_box_pack_start(GTK_BOX(coluna), imagem, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(rotulo.c_str());
  // One line within the button's width, whatever the label's length.
  gtk_label_set_ellipsize(GTK_LABEL(texto), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 1);
  gtk_label_set_lines(GTK_LABEL(texto), 1);
  gtk_box_pack_start(GTK_BOX(coluna), texto, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), coluna);
  gtk::aoClicar(b, seHouver(std::move(aoTocar)));
  return b;
}

std::string rotuloNaTelaCheia(AcaoImagem acao, const std::string& daPagina) {
  switch (acao) {
  case AcaoImagem::localizar: return t("Na conversa");
  case AcaoImagem::baixar: return t("Salvar");
  case AcaoImagem::adicionarNuvem: return t("Nuvem");
  case AcaoImagem::removerNuvem: return t("Tirar da nuvem");
  case AcaoImagem::excluir: return t("Apagar");
  case AcaoImagem::compartilhar:
  case AcaoImagem::abrir: break;
  }
  return daPagina;
}

} // namespace zerezi::biblioteca_ui
