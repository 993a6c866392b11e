#include "ui/anexos/foto_da_camera.hpp"

#include <dlfcn.h>
#include <gst/gst.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/biblioteca_dinamica.hpp"
#include "base/sinal.hpp"
#include "textos/idioma.hpp"

#ifndef ZEREZI_GSTREAMER
#define ZEREZI_GSTREAMER "libgstreamer-1.0.so.0"
#endif

namespace zerezi {

namespace {

struct BibliotecaDaCamera {
  decltype(&gst_is_initialized) iniciada;
  decltype(&gst_init) iniciar;
  decltype(&gst_parse_launch) montar;
  decltype(&gst_element_get_bus) barramento;
  decltype(&gst_bus_add_watch) vigiar;
  decltype(&gst_object_unref) soltar;
  decltype(&gst_element_set_state) mudarEstado;
  decltype(&gst_bin_get_by_name) porNome;
  decltype(&gst_message_get_structure) estrutura;
  decltype(&gst_structure_get_name) nomeDaEstrutura;
  decltype(&gst_message_parse_error) lerErro;
};

const BibliotecaDaCamera* biblioteca() {
  static const BibliotecaDaCamera* b = []() -> const BibliotecaDaCamera* {
    void* lib = dlopen(ZEREZI_GSTREAMER, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      g_warning("[camera] %s", dlerror());
      return nullptr;
    }
    static BibliotecaDaCamera l;
    const bool ok = base::resolverSimbolo(lib, "gst_is_initialized", l.iniciada) &&
                    base::resolverSimbolo(lib, "gst_init", l.iniciar) &&
                    base::resolverSimbolo(lib, "gst_parse_launch", l.montar) &&
                    base::resolverSimbolo(lib, "gst_element_get_bus", l.barramento) &&
                    base::resolverSimbolo(lib, "gst_bus_add_watch", l.vigiar) &&
                    base::resolverSimbolo(lib, "gst_object_unref", l.soltar) &&
                    base::resolverSimbolo(lib, "gst_element_set_state", l.mudarEstado) &&
                    base::resolverSimbolo(lib, "gst_bin_get_by_name", l.porNome) &&
                    base::resolverSimbolo(lib, "gst_message_get_structure", l.estrutura) &&
                    base::resolverSimbolo(lib, "gst_structure_get_name", l.nomeDaEstrutura) &&
                    base::resolverSimbolo(lib, "gst_message_parse_error", l.lerErro);
    if (!ok) {
      g_warning("[camera] %s: função ausente", ZEREZI_GSTREAMER);
      return nullptr;
    }
    if (!l.iniciada()) l.iniciar(nullptr, nullptr);
    return &l;
  }();
  return b;
}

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
  const BibliotecaDaCamera* b = biblioteca();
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
  const BibliotecaDaCamera* b = biblioteca();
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
  const BibliotecaDaCamera* b = biblioteca();
  if (!b) return std::string(t("nenhuma câmera disponível"));
  std::string fonte = fonteDaCamera();
  if (fonte.empty()) {
    const auto camera = primeiraCameraEm("/dev");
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

std::optional<std::string> primeiraCameraEm(const std::string& pasta) {
  std::error_code ec;
  std::vector<std::string> achadas;
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) {
    const std::string nome = e.path().filename().string();
    if (nome.rfind("video", 0) == 0) achadas.push_back(e.path().string());
  }
  if (achadas.empty()) return std::nullopt;
  std::sort(achadas.begin(), achadas.end());
  return achadas.front();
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
