#include "ui/pecas/avatar.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/trilho/selos.hpp"
#include "base/objeto_g.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "base/tipos_gio.hpp"
#include "data/preferencias/store.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/vista/telas_de_arranque.hpp"

namespace zerezi {

namespace {

// The decoded account pictures, by the hash of their bytes; a failed
// decoding is kept as none so it is not tried again.
struct Fotos {
  std::map<std::size_t, base::ObjetoG<GdkPixbuf>> prontas;
  std::set<std::size_t> decodificando;
  std::set<std::function<void()>*> aoTerminar;
};
Fotos& fotos() {
  static Fotos f;
  return f;
}

std::size_t chaveDe(const std::vector<std::uint8_t>& bytes) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

GdkPixbuf* decodificarBytes(const std::vector<std::uint8_t>& b) {
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  GdkPixbuf* r = nullptr;
  if (gdk_pixbuf_loader_write(l, b.data(), b.size(), nullptr) && gdk_pixbuf_loader_close(l, nullptr)) {
    if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(l)) r = GDK_PIXBUF(g_object_ref(p));
  } else {
    gdk_pixbuf_loader_close(l, nullptr);
  }
  g_object_unref(l);
  return r;
}

base::Tarefa<void> decodificar(std::size_t chave, std::vector<std::uint8_t> bytes) {
  auto ler = [b = std::move(bytes)]() -> GdkPixbuf* { return decodificarBytes(b); };
  // Named: a temporary closure in the awaited expression is destroyed twice by g++ 12.
  GdkPixbuf* px = co_await base::emTrabalhador(std::move(ler));
  Fotos& f = fotos();
  f.decodificando.erase(chave);
  f.prontas[chave] = base::ObjetoG<GdkPixbuf>(px);
  for (auto* avisar : std::set<std::function<void()>*>(f.aoTerminar))
    if (f.aoTerminar.count(avisar)) (*avisar)();
}

void circulo(cairo_t* cr, double lado) {
  cairo_arc(cr, lado / 2, lado / 2, lado / 2, 0, 2 * M_PI);
  cairo_close_path(cr);
}

void pintarImagem(cairo_t* cr, GdkPixbuf* px, double lado) {
  const double escala = std::max(lado / gdk_pixbuf_get_width(px), lado / gdk_pixbuf_get_height(px));
  cairo_save(cr);
  circulo(cr, lado);
  cairo_clip(cr);
  cairo_translate(cr, (lado - gdk_pixbuf_get_width(px) * escala) / 2, (lado - gdk_pixbuf_get_height(px) * escala) / 2);
  cairo_scale(cr, escala, escala);
  gdk_cairo_set_source_pixbuf(cr, px, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

// Bold letters centred in a square of `lado`, in the source colour set.
void pintarLetras(GtkWidget* w, cairo_t* cr, const std::string& letras, double px, double lado) {
  PangoLayout* l = gtk_widget_create_pango_layout(w, letras.c_str());
  PangoFontDescription* fonte =
      pango_font_description_copy(pango_context_get_font_description(pango_layout_get_context(l)));
  pango_font_description_set_weight(fonte, PANGO_WEIGHT_BOLD);
  pango_font_description_set_absolute_size(fonte, px * PANGO_SCALE);
  pango_layout_set_font_description(l, fonte);
  pango_font_description_free(fonte);
  int lw = 0;
  int lh = 0;
  pango_layout_get_pixel_size(l, &lw, &lh);
  cairo_move_to(cr, (lado - lw) / 2, (lado - lh) / 2);
  pango_cairo_show_layout(cr, l);
  g_object_unref(l);
}

// An icon of the theme in the widget's foreground colour, centred.
void pintarIcone(GtkWidget* w, cairo_t* cr, const char* nome, int px, double lado) {
  GtkIconInfo* info = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), nome, px, GTK_ICON_LOOKUP_FORCE_SIZE);
  if (!info) return;
  GdkPixbuf* icone = gtk_icon_info_load_symbolic_for_context(info, gtk_widget_get_style_context(w), nullptr, nullptr);
  g_object_unref(info);
  if (!icone) return;
  gdk_cairo_set_source_pixbuf(cr, icone, (lado - gdk_pixbuf_get_width(icone)) / 2,
                              (lado - gdk_pixbuf_get_height(icone)) / 2);
  cairo_paint(cr);
  g_object_unref(icone);
}

struct AvatarDoUsuario {
  AppState& estado;
  int tamanho;
  GtkWidget* area = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  std::function<void()> aoTerminarFoto;
  RostoDoUsuario rosto;
  GdkPixbuf* foto = nullptr; // held by the cache
  std::string marcaAtual;
  GdkPixbuf* fotoDesenhada = nullptr;

  void atualizar() {
    foto = nullptr;
    if (sincronizacaoDaConta(estado).avatar && !sincronizacaoDaConta(estado).avatar->empty()) {
      const std::size_t chave = chaveDe(*sincronizacaoDaConta(estado).avatar);
      Fotos& f = fotos();
      if (auto it = f.prontas.find(chave); it != f.prontas.end()) {
        foto = it->second.get();
      } else if (f.decodificando.insert(chave).second) {
        base::disparar(decodificar(chave, *sincronizacaoDaConta(estado).avatar), "decodificar a foto da conta");
      }
    }
    rosto = rostoDoUsuario(foto != nullptr, sincronizacaoDaConta(estado).conta, nucleo(estado).store.localName());
    const std::string marca = rosto.tipo == RostoDoUsuario::Tipo::foto      ? std::string("foto")
                              : rosto.tipo == RostoDoUsuario::Tipo::inicial ? "inicial:" + rosto.inicial
                                                                            : std::string("icone");
    // The state notifies often; the avatar is drawn again only when its face changed.
    if (marca == marcaAtual && foto == fotoDesenhada) return;
    marcaAtual = marca;
    fotoDesenhada = foto;
    g_object_set_data_full(G_OBJECT(area), "zerezi-rosto", g_strdup(marca.c_str()), g_free);
    gtk_widget_queue_draw(area);
  }

  void pintar(cairo_t* cr) {
    const double lado = tamanho;
    switch (rosto.tipo) {
    case RostoDoUsuario::Tipo::foto:
      if (foto) pintarImagem(cr, foto, lado);
      break;
    case RostoDoUsuario::Tipo::inicial: {
      circulo(cr, lado);
      cairo_set_source_rgba(cr, 0x25 / 255.0, 0x63 / 255.0, 0xEB / 255.0, 0.18);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0x25 / 255.0, 0x63 / 255.0, 0xEB / 255.0);
      pintarLetras(area, cr, rosto.inicial, 0.45 * lado, lado);
      break;
    }
    case RostoDoUsuario::Tipo::icone:
      pintarIcone(area, cr, "avatar-default-symbolic", tamanho, lado);
      break;
    }
  }
};

// Contact photos by address; none: it failed and is not tried again.
std::map<std::string, base::ObjetoG<GdkPixbuf>>& fotosDeContatos() {
  static std::map<std::string, base::ObjetoG<GdkPixbuf>> f;
  return f;
}

void pintarFoto(GtkWidget* area, GdkPixbuf* px) {
  g_object_set_data_full(G_OBJECT(area), "zerezi-foto", g_object_ref(px), g_object_unref);
  gtk_widget_queue_draw(area);
}

base::Tarefa<void> carregarFoto(std::string endereco, WidgetVivo area) {
  GdkPixbuf* px = nullptr;
  try {
    auto pedido = transporte::pedirTexto("GET", endereco, {}, std::chrono::seconds(20));
    transporte::RespostaHttp r = co_await std::move(pedido);
    if (r.status == 200 && !r.corpo.empty()) {
      auto ler = [b = std::vector<std::uint8_t>(r.corpo.begin(), r.corpo.end())]() -> GdkPixbuf* {
        return decodificarBytes(b);
      };
      px = co_await base::emTrabalhador(std::move(ler));
    }
  } catch (const std::exception&) {
    // A photo that does not load leaves the initials.
  }
  fotosDeContatos()[endereco] = base::ObjetoG<GdkPixbuf>(px);
  if (px && area) pintarFoto(area.get(), px);
}

} // namespace

bool fotoPodeSerCarregada(const std::string& endereco) {
  GUri* uri = endereco.empty() ? nullptr : g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const bool segura = g_strcmp0(g_uri_get_scheme(uri), "https") == 0 && g_uri_get_host(uri) && *g_uri_get_host(uri);
  g_uri_unref(uri);
  return segura;
}

GtkWidget* AvatarDaConversa(const ConversaMsg& conversa, int raio) {
  const int lado = 2 * raio + 2;
  GtkWidget* caixa = gtk_overlay_new();
  gtk_widget_set_name(caixa, "avatar-da-conversa");
  gtk_widget_set_size_request(caixa, lado, lado);
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);

  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "avatar-da-conversa-rosto");
  gtk_widget_set_size_request(area, lado, lado);
  struct Rosto {
    std::string iniciais;
    std::uint32_t cor;
    int raio;
  };
  auto* r = new Rosto{conversa.iniciais(), visual_mensagens::corDoContato(conversa.id), raio};
  g_object_set_data_full(G_OBJECT(area), "zerezi-rosto-da-conversa", r, [](gpointer p) { delete static_cast<Rosto*>(p); });
  auto pintarRostoDaConversa = +[](GtkWidget* w, cairo_t* cr, gpointer p) -> gboolean {
                     const auto* r = static_cast<Rosto*>(p);
                     cairo_translate(cr, 1, 1);
                     const double d = 2.0 * r->raio;
                     if (auto* foto = static_cast<GdkPixbuf*>(g_object_get_data(G_OBJECT(w), "zerezi-foto"))) {
                       pintarImagem(cr, foto, d);
                       return FALSE;
                     }
                     circulo(cr, d);
                     cairo_set_source_rgb(cr, ((r->cor >> 16) & 0xFF) / 255.0, ((r->cor >> 8) & 0xFF) / 255.0,
                                          (r->cor & 0xFF) / 255.0);
                     cairo_fill(cr);
                     cairo_set_source_rgb(cr, 1, 1, 1);
                     pintarLetras(w, cr, r->iniciais, 0.72 * r->raio, d);
                     return FALSE;
};
  g_signal_connect(area, "draw", G_CALLBACK(pintarRostoDaConversa), r);
  gtk_container_add(GTK_CONTAINER(caixa), area);

  const int diametro = std::max(1, static_cast<int>(0.78 * raio));
  GtkWidget* selo = SeloDoCanal(conversa.canal(), diametro);
  gtk_widget_set_halign(selo, GTK_ALIGN_END);
  gtk_widget_set_valign(selo, GTK_ALIGN_END);
  gtk_overlay_add_overlay(GTK_OVERLAY(caixa), selo);

  // Only a secure web address is fetched; anything else keeps the initials.
  if (fotoPodeSerCarregada(conversa.foto)) {
    g_object_set_data(G_OBJECT(area), "zerezi-foto-pedida", GINT_TO_POINTER(1));
    auto& cache = fotosDeContatos();
    if (auto it = cache.find(conversa.foto); it != cache.end()) {
      if (it->second) pintarFoto(area, it->second.get());
    } else {
      base::disparar(carregarFoto(conversa.foto, WidgetVivo(area)), "carregar a foto do contato");
    }
  }
  gtk_widget_show_all(caixa);
  return caixa;
}

GtkWidget* AvatarUsuario(AppState& estado, int tamanho) {
  auto* a = new AvatarDoUsuario{estado, tamanho};
  a->area = gtk_drawing_area_new();
  gtk_widget_set_name(a->area, "avatar-usuario");
  gtk_widget_set_size_request(a->area, tamanho, tamanho);
  gtk_widget_set_halign(a->area, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(a->area, GTK_ALIGN_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(a->area), "dim-label");
  a->ouvinte = nucleo(estado).adicionarOuvinte([a] { a->atualizar(); });
  a->aoTerminarFoto = [a] { a->atualizar(); };
  fotos().aoTerminar.insert(&a->aoTerminarFoto);
  g_signal_connect(a->area, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer d) -> gboolean {
                     static_cast<AvatarDoUsuario*>(d)->pintar(cr);
                     return FALSE;
                   }),
                   a);
  g_object_set_data_full(G_OBJECT(a->area), "zerezi-avatar", a, [](gpointer d) {
    auto* a = static_cast<AvatarDoUsuario*>(d);
    fotos().aoTerminar.erase(&a->aoTerminarFoto);
    if (a->ouvinte) nucleo(a->estado).removerOuvinte(a->ouvinte);
    delete a;
  });
  g_signal_connect(a->area, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* a = static_cast<AvatarDoUsuario*>(d);
                     fotos().aoTerminar.erase(&a->aoTerminarFoto);
                     if (a->ouvinte) nucleo(a->estado).removerOuvinte(a->ouvinte);
                     a->ouvinte = 0;
                   }),
                   a);
  a->atualizar();
  gtk_widget_show(a->area);
  return a->area;
}

GtkWidget* AvatarDaIa(int tamanho) {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "avatar-da-ia");
  gtk_widget_set_size_request(area, tamanho, tamanho);
  gtk_widget_set_valign(area, GTK_ALIGN_START);
  atk_object_set_role(gtk_widget_get_accessible(area), ATK_ROLE_IMAGE);
  atk_object_set_name(gtk_widget_get_accessible(area), t("IA da equipe"));
  // The icon is read at twice the size so it stays sharp on dense screens.
  GdkPixbuf* icone = iconeDoApp(tamanho * 2);
  if (icone) g_object_set_data_full(G_OBJECT(area), "zerezi-icone", icone, g_object_unref);
  g_object_set_data(G_OBJECT(area), "zerezi-tamanho", GINT_TO_POINTER(tamanho));
  g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                     const int lado = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "zerezi-tamanho"));
                     if (auto* px = static_cast<GdkPixbuf*>(g_object_get_data(G_OBJECT(w), "zerezi-icone"))) {
                       pintarImagem(cr, px, lado);
                     } else {
                       circulo(cr, lado);
                       cairo_set_source_rgba(cr, 0x25 / 255.0, 0x63 / 255.0, 0xEB / 255.0, 0.18);
                       cairo_fill(cr);
                       pintarIcone(w, cr, "starred-symbolic", static_cast<int>(0.6 * lado), lado);
                     }
                     return FALSE;
                   }),
                   nullptr);
  gtk_widget_show(area);
  return area;
}

} // namespace zerezi
