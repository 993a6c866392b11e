#include "ui/galeria/paginas_da_galeria.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <fstream>

#include "app/galeria/midia.hpp"
#include "base/tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/galeria/paginas_do_pdf.hpp"
#include "ui/galeria/tocador_de_audio.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::galeria {

namespace {

// The page area an image is fitted into before zooming.
constexpr int kLarguraDaPagina = 960;
constexpr int kAlturaDaPagina = 640;

GdkPixbuf* pixbufDePng(const std::string& png) {
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  GdkPixbuf* r = nullptr;
  if (gdk_pixbuf_loader_write(l, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(l, nullptr)) {
    r = gdk_pixbuf_loader_get_pixbuf(l);
    if (r) g_object_ref(r);
  } else {
    gdk_pixbuf_loader_close(l, nullptr);
  }
  g_object_unref(l);
  return r;
}

// Fitted inside the box (never enlarged), then times `escala`.
GtkWidget* imagemDe(GdkPixbuf* p, int larguraMax, int alturaMax, double escala = 1.0) {
  const int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p);
  const double f =
      escala * std::min(1.0, std::min(static_cast<double>(larguraMax) / w, static_cast<double>(alturaMax) / h));
  GdkPixbuf* s = gdk_pixbuf_scale_simple(p, std::max(1, static_cast<int>(w * f)), std::max(1, static_cast<int>(h * f)),
                                         GDK_INTERP_BILINEAR);
  GtkWidget* img = gtk_image_new_from_pixbuf(s);
  g_object_unref(s);
  return img;
}

GtkWidget* rolavel(const char* nome, GtkWidget* filho) {
  GtkWidget* r = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(r, nome);
  gtk_widget_set_hexpand(r, TRUE);
  gtk_widget_set_vexpand(r, TRUE);
  gtk_container_add(GTK_CONTAINER(r), filho);
  return r;
}

void trocar(GtkWidget* caixa, GtkWidget* novo) {
  gtk::esvaziar(caixa);
  gtk_box_pack_start(GTK_BOX(caixa), novo, TRUE, TRUE, 0);
  gtk_widget_show_all(caixa);
}

GtkWidget* caixaComSpinner() {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(c), spinnerDaGaleria(), TRUE, TRUE, 0);
  return c;
}

base::Tarefa<void> carregarImagem(GtkWidget* caixa, std::shared_ptr<bool> vivo, std::string arquivo, double escala,
                                  std::function<void()> aoDuploToque) {
  auto ler = [arquivo = std::move(arquivo)]() -> GdkPixbuf* {
    return gdk_pixbuf_new_from_file(arquivo.c_str(), nullptr);
  };
  GdkPixbuf* p = co_await base::emTrabalhador(std::move(ler));
  if (!*vivo) {
    if (p) g_object_unref(p);
    co_return;
  }
  if (!p) {
    trocar(caixa, avisoDaGaleria("image-missing", t("Não consegui abrir o arquivo")));
    co_return;
  }
  GtkWidget* img = imagemDe(p, kLarguraDaPagina, kAlturaDaPagina, escala);
  gtk_widget_set_name(img, "visualizador-midia-quadro");
  g_object_unref(p);
  GtkWidget* toque = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(toque), img);
  g_signal_connect_data(
      toque, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer d) -> gboolean {
        if (e->type != GDK_2BUTTON_PRESS) return FALSE;
        // Rebuilding the page destroys this box: run it from the loop.
        auto* f = new std::function<void()>(*static_cast<std::function<void()>*>(d));
        g_idle_add(+[](gpointer x) -> gboolean {
          auto* f = static_cast<std::function<void()>*>(x);
          (*f)();
          delete f;
          return G_SOURCE_REMOVE;
        }, f);
        return TRUE;
      }),
      new std::function<void()>(std::move(aoDuploToque)),
      +[](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags{});
  trocar(caixa, rolavel("visualizador-midia-imagem", toque));
}

base::Tarefa<void> carregarPdf(GtkWidget* caixa, std::shared_ptr<bool> vivo, std::string arquivo,
                               std::function<void()> abrirCom) {
  // Pages show as they are made, a spinner after them until the last.
  auto acompanhar = std::make_shared<AcompanhamentoDoPdf>();
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_halign(lista, GTK_ALIGN_CENTER);
  GtkWidget* rodape = spinnerDaGaleria();
  gtk_box_pack_end(GTK_BOX(lista), rodape, FALSE, FALSE, 0);
  GtkWidget* rolo = rolavel("visualizador-midia-pdf", lista);
  g_object_ref_sink(rolo);
  // Closing the page stops the rendering.
  g_signal_connect_data(
      caixa, "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer d) { (*static_cast<std::shared_ptr<AcompanhamentoDoPdf>*>(d))->parar = true; }),
      new std::shared_ptr<AcompanhamentoDoPdf>(acompanhar),
      +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<AcompanhamentoDoPdf>*>(d); }, GConnectFlags{});
  auto mostradas = std::make_shared<std::size_t>(0);
  auto mostrar = [caixa, lista, rolo, mostradas](const std::string& png) {
    ++*mostradas;
    GdkPixbuf* p = pixbufDePng(png);
    if (!p) return;
    gtk_box_pack_start(GTK_BOX(lista), imagemDe(p, 900, 1 << 16), FALSE, FALSE, 0);
    g_object_unref(p);
    if (!gtk_widget_get_parent(rolo)) trocar(caixa, rolo);
    gtk_widget_show_all(lista);
  };
  acompanhar->aoPaginar = [vivo, mostrar](const std::string& png) {
    if (*vivo) mostrar(png);
  };
  PaginasDoPdf r = co_await rasterizarPdf(std::move(arquivo), acompanhar);
  // Pages still queued for the loop are shown from here instead.
  acompanhar->parar = true;
  acompanhar->aoPaginar = nullptr;
  if (!*vivo) {
    g_object_unref(rolo);
    co_return;
  }
  for (std::size_t i = *mostradas; i < r.pngs.size(); ++i) mostrar(r.pngs[i]);
  if (r.semPrevia) {
    GtkWidget* b = gtk_button_new_with_label(t("Abrir com…"));
    gtk::aoClicar(b, std::move(abrirCom));
    trocar(caixa, avisoDaGaleria("x-office-document", t("Sem prévia para este tipo de arquivo."), b));
  } else {
    if (r.terminou) gtk_widget_destroy(rodape);
    if (!gtk_widget_get_parent(rolo)) trocar(caixa, rolo);
  }
  g_object_unref(rolo);
}

base::Tarefa<void> carregarTexto(GtkWidget* caixa, std::shared_ptr<bool> vivo, std::string arquivo) {
  auto ler = [arquivo = std::move(arquivo)]() -> std::optional<std::string> {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) return std::nullopt;
    std::string s(static_cast<std::size_t>(kTetoDoTexto), '\0');
    in.read(s.data(), kTetoDoTexto);
    s.resize(static_cast<std::size_t>(in.gcount()));
    gchar* valido = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string r(valido);
    g_free(valido);
    return r;
  };
  std::optional<std::string> texto = co_await base::emTrabalhador(std::move(ler));
  // An unreadable file keeps its spinner.
  if (!*vivo || !texto) co_return;
  GtkWidget* v = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(v), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(v), TRUE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(v), GTK_WRAP_WORD_CHAR);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v)), texto->c_str(),
                           static_cast<gint>(texto->size()));
  GtkWidget* r = rolavel("visualizador-midia-texto", v);
  trocar(caixa, r);
}

} // namespace

std::shared_ptr<bool> vidaDe(GtkWidget* w) {
  auto* v = new std::shared_ptr<bool>(std::make_shared<bool>(true));
  auto r = *v;
  g_signal_connect_data(
      w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { **static_cast<std::shared_ptr<bool>*>(d) = false; }), v,
      +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<bool>*>(d); }, GConnectFlags{});
  return r;
}

GtkWidget* spinnerDaGaleria() {
  GtkWidget* s = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(s));
  gtk_widget_set_size_request(s, 32, 32);
  gtk_widget_set_halign(s, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
  return s;
}

GtkWidget* avisoDaGaleria(const char* icone, const std::string& texto, GtkWidget* botao) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_halign(c, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(c, GTK_ALIGN_CENTER);
  GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(i), 64);
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, "visualizador-midia-aviso");
  gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_box_pack_start(GTK_BOX(c), i, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), l, FALSE, FALSE, 0);
  if (botao) {
    gtk_widget_set_halign(botao, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(c), botao, FALSE, FALSE, 0);
  }
  return c;
}

GtkWidget* paginaDeImagem(const std::string& arquivo, double escala, std::function<void()> aoDuploToque) {
  GtkWidget* c = caixaComSpinner();
  base::disparar(carregarImagem(c, vidaDe(c), arquivo, escala, std::move(aoDuploToque)), "mostrar a imagem na galeria");
  return c;
}

GtkWidget* paginaDePdf(const std::string& arquivo, std::function<void()> abrirCom) {
  GtkWidget* c = caixaComSpinner();
  base::disparar(carregarPdf(c, vidaDe(c), arquivo, std::move(abrirCom)), "mostrar as páginas do PDF");
  return c;
}

GtkWidget* paginaDeTexto(const std::string& arquivo) {
  GtkWidget* c = caixaComSpinner();
  base::disparar(carregarTexto(c, vidaDe(c), arquivo), "mostrar o texto na galeria");
  return c;
}

GtkWidget* paginaDeAudio(const std::string& arquivo) {
  struct Audio {
    TocadorDeAudio tocador;
    std::string arquivo;
    bool comecou = false;
    bool mexendo = false;
    GtkWidget* botao = nullptr;
    GtkWidget* posicao = nullptr;
    GtkWidget* duracao = nullptr;
    GtkWidget* controle = nullptr;
    void mostrar() {
      const bool tocando = tocador.tocando();
      gtk_button_set_image(GTK_BUTTON(botao), gtk_image_new_from_icon_name(
                                                  tocando ? "media-playback-pause" : "media-playback-start",
                                                  GTK_ICON_SIZE_BUTTON));
      const char* dica = tocando ? t("Pausar") : t("Reproduzir");
      gtk_widget_set_tooltip_text(botao, dica);
      atk_object_set_name(gtk_widget_get_accessible(botao), dica);
      gtk::definirTexto(posicao, tempoEscrito(tocador.posicaoMs()));
      gtk::definirTexto(duracao, tempoEscrito(tocador.duracaoMs()));
      gtk_widget_set_sensitive(controle, tocador.duracaoMs() > 0);
      mexendo = true;
      gtk_range_set_value(GTK_RANGE(controle), valorDoControle(tocador.posicaoMs(), tocador.duracaoMs()));
      mexendo = false;
    }
  };
  auto* a = new Audio{TocadorDeAudio(), arquivo};
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  gtk_widget_set_valign(c, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(c, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(c, 520, -1);
  GtkWidget* onda = gtk_image_new_from_icon_name("audio-x-generic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(onda), 96);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  a->botao = gtk::botaoDeIcone("media-playback-start", "visualizador-midia-tocar", t("Reproduzir"));
  a->posicao = gtk_label_new("0:00");
  a->duracao = gtk_label_new("0:00");
  a->controle = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0.0, 1.0, 0.001);
  gtk_widget_set_name(a->controle, "visualizador-midia-controle");
  gtk_scale_set_draw_value(GTK_SCALE(a->controle), FALSE);
  gtk_widget_set_hexpand(a->controle, TRUE);
  gtk_box_pack_start(GTK_BOX(linha), a->botao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), a->posicao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), a->controle, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), a->duracao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), onda, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), linha, FALSE, FALSE, 0);
  a->tocador.aoMudarPosicao = [a](std::int64_t) { a->mostrar(); };
  a->tocador.aoMudarDuracao = [a](std::int64_t) { a->mostrar(); };
  a->tocador.aoMudarEstado = [a](bool) { a->mostrar(); };
  // Played to the end: the next toggle starts again from the beginning.
  a->tocador.aoTerminar = [a] { a->comecou = false; };
  gtk::aoClicar(a->botao, [a] {
    if (a->tocador.tocando()) {
      a->tocador.pausar();
    } else if (a->comecou) {
      a->tocador.retomar();
    } else {
      a->comecou = true;
      a->tocador.tocar(a->arquivo);
    }
  });
  g_signal_connect(a->controle, "value-changed", G_CALLBACK(+[](GtkRange* r, gpointer d) {
                     auto* a = static_cast<Audio*>(d);
                     if (a->mexendo) return;
                     a->tocador.buscar(destinoDoControle(a->tocador.duracaoMs(), gtk_range_get_value(r)));
                   }),
                   a);
  g_object_set_data_full(G_OBJECT(c), "zerezi-audio", a, [](gpointer d) { delete static_cast<Audio*>(d); });
  a->mostrar();
  return c;
}

} // namespace zerezi::galeria
