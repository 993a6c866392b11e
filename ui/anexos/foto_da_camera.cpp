#include "ui/anexos/foto_da_camera.hpp"

#include <gst/gst.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/sinal.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/camera_gst.hpp"

namespace zerezi {

namespace {

struct Captura {
  base::Sinal fim;
  GtkWidget* janela = nullptr; // nullptr once it went
  GtkWidget* vista = nullptr;
  GtkWidget* tirar = nullptr;
  GstElement* cano = nullptr;
  GstElement* quadros = nullptr;
  guint vigia = 0;
  GdkPixbuf* quadro = nullptr;
  std::optional<std::string> foto;
  std::optional<std::string> falha;
};

void parar(Captura& c) {
  const camera_gst::Gst* b = camera_gst::abrir();
  if (c.vigia) g_source_remove(c.vigia);
  c.vigia = 0;
  if (c.cano && b) {
    b->mudarEstado(c.cano, GST_STATE_NULL);
    if (c.quadros) b->soltar(c.quadros);
    b->soltar(c.cano);
  }
  c.cano = nullptr;
  c.quadros = nullptr;
  if (c.quadro) g_object_unref(c.quadro);
  c.quadro = nullptr;
}

void fechar(Captura& c) {
  if (GtkWidget* j = c.janela) gtk_widget_destroy(j);
}

gboolean aoMensagem(GstBus*, GstMessage* m, gpointer dado) {
  auto& c = *static_cast<Captura*>(dado);
  const camera_gst::Gst* b = camera_gst::abrir();
  if (!c.janela || !b) return G_SOURCE_CONTINUE;
  if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS) {
    GError* erro = nullptr;
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) b->lerErro(m, &erro, nullptr);
    c.falha = erro ? erro->message : t("a câmera parou");
    if (erro) g_error_free(erro);
    c.vigia = 0;
    fechar(c);
    return G_SOURCE_REMOVE;
  }
  if (GST_MESSAGE_TYPE(m) != GST_MESSAGE_ELEMENT || !c.quadros) return G_SOURCE_CONTINUE;
  const GstStructure* s = b->estrutura(m);
  if (!s || std::string(b->nomeDaEstrutura(s)) != "pixbuf") return G_SOURCE_CONTINUE;
  GdkPixbuf* pb = nullptr;
  g_object_get(c.quadros, "last-pixbuf", &pb, nullptr);
  if (!pb) return G_SOURCE_CONTINUE;
  if (c.quadro) g_object_unref(c.quadro);
  c.quadro = pb;
  gtk_widget_set_sensitive(c.tirar, TRUE);
  gtk_widget_queue_draw(c.vista);
  return G_SOURCE_CONTINUE;
}

// The picture scaled to fit the area, centred: what is seen is what is kept.
gboolean desenhar(GtkWidget* w, cairo_t* cr, gpointer dado) {
  auto& c = *static_cast<Captura*>(dado);
  const double lw = gtk_widget_get_allocated_width(w), la = gtk_widget_get_allocated_height(w);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  if (!c.quadro) return TRUE;
  const double qw = gdk_pixbuf_get_width(c.quadro), qa = gdk_pixbuf_get_height(c.quadro);
  const double e = std::min(lw / qw, la / qa);
  cairo_translate(cr, (lw - qw * e) / 2, (la - qa * e) / 2);
  cairo_scale(cr, e, e);
  gdk_cairo_set_source_pixbuf(cr, c.quadro, 0, 0);
  cairo_paint(cr);
  return TRUE;
}

void guardarQuadro(Captura& c) {
  if (!c.quadro) return;
  gchar* pasta = g_dir_make_tmp("zerezi-foto-XXXXXX", nullptr);
  if (!pasta) {
    c.falha = t("não consegui guardar a foto");
  } else {
    const std::string caminho = std::string(pasta) + "/foto.jpg";
    g_free(pasta);
    GError* erro = nullptr;
    if (gdk_pixbuf_save(c.quadro, caminho.c_str(), "jpeg", &erro, "quality", "82", nullptr)) {
      c.foto = caminho;
    } else {
      c.falha = erro ? erro->message : t("não consegui guardar a foto");
      if (erro) g_error_free(erro);
    }
  }
  fechar(c);
}

// The pipeline playing, or why it does not.
std::optional<std::string> ligar(Captura& c) {
  const camera_gst::Gst* b = camera_gst::abrir();
  if (!b) return std::string(t("nenhuma câmera disponível"));
  std::string fonte = fonteDaCamera();
  if (fonte.empty()) {
    const auto camera = camera_gst::primeiraCamera("/dev");
    if (!camera) return std::string(t("nenhuma câmera disponível"));
    gchar* aspas = g_shell_quote(camera->c_str());
    fonte = std::string("v4l2src device=") + aspas;
    g_free(aspas);
  }
  const std::string desc = fonte + " ! videoconvert ! gdkpixbufsink name=camera-quadros post-messages=true";
  GError* erro = nullptr;
  GstElement* cano = b->montar(desc.c_str(), &erro);
  if (erro) {
    std::string m = erro->message;
    g_error_free(erro);
    if (cano) b->soltar(cano);
    return m;
  }
  if (!cano) return std::string(t("nenhuma câmera disponível"));
  c.cano = cano;
  c.quadros = b->porNome(reinterpret_cast<GstBin*>(cano), "camera-quadros");
  GstBus* bus = b->barramento(cano);
  c.vigia = b->vigiar(bus, aoMensagem, &c);
  b->soltar(bus);
  if (b->mudarEstado(cano, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    parar(c);
    return std::string(t("a câmera não começou a mostrar a imagem"));
  }
  return std::nullopt;
}

GtkWidget* montarJanela(const std::shared_ptr<Captura>& c, GtkWidget* dona) {
  GtkWidget* j = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(j, "foto-da-camera");
  gtk_window_set_title(GTK_WINDOW(j), t("Tirar foto"));
  gtk_window_set_modal(GTK_WINDOW(j), TRUE);
  if (dona && GTK_IS_WINDOW(dona)) gtk_window_set_transient_for(GTK_WINDOW(j), GTK_WINDOW(dona));
  gtk_window_set_default_size(GTK_WINDOW(j), 520, 440);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 10);
  c->vista = gtk_drawing_area_new();
  gtk_widget_set_name(c->vista, "foto-da-camera-vista");
  atk_object_set_name(gtk_widget_get_accessible(c->vista), t("Imagem da câmera"));
  gtk_widget_set_vexpand(c->vista, TRUE);
  g_signal_connect(c->vista, "draw", G_CALLBACK(desenhar), c.get());
  gtk_box_pack_start(GTK_BOX(caixa), c->vista, TRUE, TRUE, 0);
  GtkWidget* botoes = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(botoes), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(botoes), 8);
  GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
  gtk_widget_set_name(cancelar, "foto-da-camera-cancelar");
  g_signal_connect(cancelar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { fechar(*static_cast<Captura*>(d)); }),
                   c.get());
  c->tirar = gtk_button_new_with_label(t("Tirar foto"));
  gtk_widget_set_name(c->tirar, "foto-da-camera-tirar");
  gtk_style_context_add_class(gtk_widget_get_style_context(c->tirar), "suggested-action");
  // Nothing to keep before the first picture arrives.
  gtk_widget_set_sensitive(c->tirar, FALSE);
  g_signal_connect(c->tirar, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer d) { guardarQuadro(*static_cast<Captura*>(d)); }), c.get());
  gtk_container_add(GTK_CONTAINER(botoes), cancelar);
  gtk_container_add(GTK_CONTAINER(botoes), c->tirar);
  gtk_box_pack_start(GTK_BOX(caixa), botoes, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(j), caixa);
  // However the window goes, the camera stops and the wait ends.
  auto* dono = new std::shared_ptr<Captura>(c);
  g_signal_connect_data(
      j, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        Captura& c = **static_cast<std::shared_ptr<Captura>*>(d);
        c.janela = nullptr;
        parar(c);
        c.fim.disparar();
      }),
      dono, +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Captura>*>(d); }, GConnectFlags{});
  return j;
}

} // namespace

std::string& fonteDaCamera() {
  static std::string fonte;
  return fonte;
}

base::Tarefa<std::optional<std::string>> tirarFotoDaCamera(GtkWidget* janela) {
  auto c = std::make_shared<Captura>();
  c->janela = montarJanela(c, janela ? gtk_widget_get_toplevel(janela) : nullptr);
  if (auto falha = ligar(*c)) {
    fechar(*c);
    throw std::runtime_error(*falha);
  }
  gtk_widget_show_all(c->janela);
  co_await c->fim.esperar();
  if (c->foto) co_return c->foto;
  if (c->falha) throw std::runtime_error(*c->falha);
  co_return std::nullopt;
}

} // namespace zerezi
