#include "ui/ponte/leitor_do_qr_da_ponte.hpp"

#include <gst/gst.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/janela/navegador.hpp"
#include "base/sinal.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/camera_gst.hpp"

namespace zerezi {

namespace leitor_do_qr_da_ponte {

namespace {
constexpr std::string_view kPrefixo = "zereziponte:1:";

std::string_view aparado(std::string_view s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  const auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}
} // namespace

std::optional<std::string> codigoDaPonte(const std::vector<std::string>& lote) {
  for (const std::string& c : lote)
    if (aparado(c).substr(0, kPrefixo.size()) == kPrefixo) return c;
  return std::nullopt;
}

} // namespace leitor_do_qr_da_ponte

namespace leitor_do_qr_da_ponte_local {

struct Leitura {
  std::optional<std::string> codigo;
  bool achou = false;
  base::Sinal fim;
  GtkWidget* pagina = nullptr; // nullptr once left
  GtkWidget* imagem = nullptr;
  GstElement* cano = nullptr;
  GstElement* vista = nullptr;
  guint vigia = 0;
  GdkPixbuf* quadro = nullptr;
};

void parar(Leitura& l) {
  const camera_gst::Gst* b = camera_gst::abrir();
  if (l.vigia) g_source_remove(l.vigia);
  l.vigia = 0;
  if (l.cano && b) {
    b->mudarEstado(l.cano, GST_STATE_NULL);
    if (l.vista) b->soltar(l.vista);
    b->soltar(l.cano);
  }
  l.cano = nullptr;
  l.vista = nullptr;
  if (l.quadro) g_object_unref(l.quadro);
  l.quadro = nullptr;
}

void semCamera(Leitura& l, GtkWidget* corpo) {
  GtkWidget* r = gtk_label_new(t("Não consegui abrir a câmera. Verifique a permissão do aplicativo."));
  gtk_widget_set_name(r, "ponte-leitor-sem-camera");
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_justify(GTK_LABEL(r), GTK_JUSTIFY_CENTER);
  gtk_widget_set_halign(r, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(r, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(r, TRUE);
  if (l.imagem) gtk_widget_hide(l.imagem);
  gtk_box_pack_start(GTK_BOX(corpo), r, TRUE, TRUE, 0);
  gtk_widget_show(r);
}

gboolean aoMensagem(GstBus*, GstMessage* m, gpointer dado) {
  auto& l = *static_cast<Leitura*>(dado);
  const camera_gst::Gst* b = camera_gst::abrir();
  if (!l.pagina || !b) return G_SOURCE_CONTINUE;
  if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) {
    g_debug("[ponte] a câmera parou");
    GtkWidget* corpo = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(l.pagina), "ponte-leitor-corpo"));
    l.vigia = 0;
    parar(l);
    if (corpo) semCamera(l, corpo);
    return G_SOURCE_REMOVE;
  }
  if (GST_MESSAGE_TYPE(m) != GST_MESSAGE_ELEMENT) return G_SOURCE_CONTINUE;
  const GstStructure* s = b->estrutura(m);
  if (!s) return G_SOURCE_CONTINUE;
  const std::string nome = b->nomeDaEstrutura(s);
  if (nome == "barcode") {
    if (l.achou) return G_SOURCE_CONTINUE;
    const char* tipo = b->textoDaEstrutura(s, "type");
    if (tipo && std::string(tipo) != "QR-Code") return G_SOURCE_CONTINUE;
    const char* simbolo = b->textoDaEstrutura(s, "symbol");
    const auto codigo = leitor_do_qr_da_ponte::codigoDaPonte({simbolo ? simbolo : ""});
    if (!codigo) return G_SOURCE_CONTINUE;
    l.achou = true;
    l.codigo = codigo;
    if (Navegador* n = navegadorDe(l.pagina)) n->desempilhar();
    return G_SOURCE_CONTINUE;
  }
  if (nome == "pixbuf" && l.vista && l.imagem) {
    GdkPixbuf* pb = nullptr;
    g_object_get(l.vista, "last-pixbuf", &pb, nullptr);
    if (pb) {
      if (l.quadro) g_object_unref(l.quadro);
      l.quadro = pb;
      gtk_widget_queue_draw(l.imagem);
    }
  }
  return G_SOURCE_CONTINUE;
}

// The picture scaled to cover the area, centred.
gboolean desenhar(GtkWidget* w, cairo_t* cr, gpointer dado) {
  auto& l = *static_cast<Leitura*>(dado);
  const double lw = gtk_widget_get_allocated_width(w), la = gtk_widget_get_allocated_height(w);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  if (!l.quadro) return TRUE;
  const double qw = gdk_pixbuf_get_width(l.quadro), qa = gdk_pixbuf_get_height(l.quadro);
  const double e = std::max(lw / qw, la / qa);
  cairo_translate(cr, (lw - qw * e) / 2, (la - qa * e) / 2);
  cairo_scale(cr, e, e);
  gdk_cairo_set_source_pixbuf(cr, l.quadro, 0, 0);
  cairo_paint(cr);
  return TRUE;
}

// Starts the camera and its reading; false when it cannot be opened.
bool ligar(Leitura& l, const OpcoesDoLeitor& o) {
  std::string fonte = o.fonte;
  if (fonte.empty()) {
    const auto camera = camera_gst::primeiraCamera(o.pastaDosDispositivos);
    if (!camera) return false;
    gchar* aspas = g_shell_quote(camera->c_str());
    fonte = std::string("v4l2src device=") + aspas;
    g_free(aspas);
  }
  const camera_gst::Gst* b = camera_gst::abrir();
  if (!b) return false;
  // Each code once, not once a frame; the picture goes on to the preview.
  const std::string desc = fonte + " ! videoconvert ! zbar cache=true ! videoconvert ! "
                                   "gdkpixbufsink name=ponte-vista post-messages=true";
  GError* erro = nullptr;
  GstElement* cano = b->montar(desc.c_str(), &erro);
  if (erro) {
    g_debug("[ponte] leitor: %s", erro->message);
    g_error_free(erro);
    if (cano) b->soltar(cano);
    return false;
  }
  if (!cano) return false;
  l.cano = cano;
  l.vista = b->porNome(reinterpret_cast<GstBin*>(cano), "ponte-vista");
  GstBus* bus = b->barramento(cano);
  l.vigia = b->vigiar(bus, aoMensagem, &l);
  b->soltar(bus);
  if (b->mudarEstado(cano, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    parar(l);
    return false;
  }
  return true;
}

} // namespace leitor_do_qr_da_ponte_local

base::Tarefa<std::optional<std::string>> lerQrDaPonte(GtkWidget* origem, OpcoesDoLeitor opcoes) {
  using namespace leitor_do_qr_da_ponte_local;
  Navegador* n = navegadorDe(origem);
  if (!n) co_return std::nullopt;
  auto l = std::make_shared<Leitura>();
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_vexpand(corpo, TRUE);
  l->imagem = gtk_drawing_area_new();
  gtk_widget_set_name(l->imagem, "ponte-leitor-vista");
  gtk_widget_set_vexpand(l->imagem, TRUE);
  gtk_widget_set_hexpand(l->imagem, TRUE);
  g_signal_connect(l->imagem, "draw", G_CALLBACK(desenhar), l.get());
  gtk_box_pack_start(GTK_BOX(corpo), l->imagem, TRUE, TRUE, 0);
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(pagina, "ponte-leitor");
  gtk_box_pack_start(GTK_BOX(pagina), conta_extra::cabecalho(t("Ler o QR do PC"), false), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pagina), corpo, TRUE, TRUE, 0);
  g_object_set_data(G_OBJECT(pagina), "ponte-leitor-corpo", corpo);
  l->pagina = pagina;
  // Leaving the page, by the way back or after a code, stops the camera.
  auto* dono = new std::shared_ptr<Leitura>(l);
  g_signal_connect_data(
      pagina, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        Leitura& l = **static_cast<std::shared_ptr<Leitura>*>(d);
        l.pagina = nullptr;
        parar(l);
        l.fim.disparar();
      }),
      dono, +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Leitura>*>(d); }, GConnectFlags{});
  gtk_widget_show_all(pagina);
  n->empilhar(pagina);
  if (!ligar(*l, opcoes)) semCamera(*l, corpo);
  co_await l->fim.esperar();
  co_return l->codigo;
}

} // namespace zerezi
