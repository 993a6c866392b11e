#include "novidades/telas/imagem.hpp"

#include <gtk/gtk.h>

#include <cmath>

#include "base/recursos.hpp"
#include "base/tarefa.hpp"
#include "novidades/i18n.hpp"
#include "novidades/modelo.hpp"
#include "rede/transporte_http.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;

constexpr double kProporcao = 16.0 / 9.0;
constexpr auto kLimiteDaImagem = 20000ms;

// A box as tall as 9/16 of the width it is given.
struct ZereziQuadroDaNovidade {
  GtkBin pai;
};
struct ZereziQuadroDaNovidadeClass {
  GtkBinClass pai;
};
G_DEFINE_TYPE(ZereziQuadroDaNovidade, zerezi_quadro_da_novidade, GTK_TYPE_BIN)

constexpr int kLarguraMinima = 160;

int alturaPara(int largura) { return static_cast<int>(std::lround(largura / kProporcao)); }

void larguraDoQuadro(GtkWidget*, gint* minima, gint* natural) { *minima = *natural = kLarguraMinima; }
void alturaDoQuadroPara(GtkWidget*, gint largura, gint* minima, gint* natural) {
  *minima = *natural = alturaPara(std::max(largura, kLarguraMinima));
}
void alturaDoQuadro(GtkWidget*, gint* minima, gint* natural) { *minima = *natural = alturaPara(kLarguraMinima); }
GtkSizeRequestMode modoDoQuadro(GtkWidget*) { return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
void alocarQuadro(GtkWidget* w, GtkAllocation* a) {
  gtk_widget_set_allocation(w, a);
  if (GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w)); filho && gtk_widget_get_visible(filho)) {
    // The child fills it; its own requests are only the picture's and the placeholder's.
    gint m = 0, n = 0;
    gtk_widget_get_preferred_width(filho, &m, &n);
    gtk_widget_get_preferred_height(filho, &m, &n);
    gtk_widget_size_allocate(filho, a);
  }
}
void zerezi_quadro_da_novidade_class_init(ZereziQuadroDaNovidadeClass* k) {
  auto* w = GTK_WIDGET_CLASS(k);
  w->get_request_mode = modoDoQuadro;
  w->get_preferred_width = larguraDoQuadro;
  w->get_preferred_height = alturaDoQuadro;
  w->get_preferred_height_for_width = alturaDoQuadroPara;
  w->size_allocate = alocarQuadro;
}
void zerezi_quadro_da_novidade_init(ZereziQuadroDaNovidade* q) { gtk_widget_set_has_window(GTK_WIDGET(q), FALSE); }

struct Quadro {
  GdkPixbuf* foto = nullptr;
  int raio = 0;
  bool soEmCima = false;
  ~Quadro() {
    if (foto) g_object_unref(foto);
  }
};

// Scaled to cover the box and cropped to its rounded corners.
gboolean desenhar(GtkWidget* area, cairo_t* cr, gpointer dado) {
  auto* q = static_cast<Quadro*>(dado);
  if (!q->foto) return FALSE;
  const double l = gtk_widget_get_allocated_width(area);
  const double a = gtk_widget_get_allocated_height(area);
  const double fl = gdk_pixbuf_get_width(q->foto);
  const double fa = gdk_pixbuf_get_height(q->foto);
  if (l <= 0 || a <= 0 || fl <= 0 || fa <= 0) return FALSE;
  if (q->soEmCima) {
    // Only the top is rounded: the bottom corners fall outside the box.
    cairo_rectangle(cr, 0, 0, l, a);
    cairo_clip(cr);
  }
  gtk::retanguloArredondado(cr, 0, 0, l, q->soEmCima ? a + q->raio : a, q->raio);
  cairo_clip(cr);
  gtk::pintarCobrindo(cr, q->foto, l, a);
  return TRUE;
}

GdkPixbuf* fotoDosBytes(const std::string& bytes) {
  GdkPixbufLoader* leitor = gdk_pixbuf_loader_new();
  GdkPixbuf* foto = nullptr;
  const bool ok = gdk_pixbuf_loader_write(leitor, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  if (gdk_pixbuf_loader_close(leitor, nullptr) && ok) {
    if (GdkPixbuf* f = gdk_pixbuf_loader_get_pixbuf(leitor)) foto = GDK_PIXBUF(g_object_ref(f));
  }
  g_object_unref(leitor);
  return foto;
}

void mostrar(GtkWidget* pilha, GdkPixbuf* foto) {
  auto* q = static_cast<Quadro*>(g_object_get_data(G_OBJECT(pilha), "zerezi-quadro"));
  if (!q || !foto) {
    if (foto) g_object_unref(foto);
    return;
  }
  if (q->foto) g_object_unref(q->foto);
  q->foto = foto;
  gtk_stack_set_visible_child_name(GTK_STACK(pilha), "foto");
}

base::Tarefa<void> baixar(WidgetVivo pilha, std::string endereco) {
  transporte::RespostaHttp r;
  try {
    auto pedido = transporte::pedirTexto("GET", std::move(endereco), {}, kLimiteDaImagem);
    r = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // The placeholder stays.
    g_debug("novidades: imagem indisponível (%s)", e.what());
    co_return;
  }
  if (r.status != 200 || !pilha) co_return;
  mostrar(pilha.get(), fotoDosBytes(r.corpo));
}

GtkWidget* reserva(const std::string& lingua, int raio, bool soEmCima) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "novidade-sem-imagem");
  gtk_widget_set_valign(caixa, GTK_ALIGN_FILL);
  std::string estilo = "background-color: shade(@theme_bg_color, 0.94); border-radius: ";
  const std::string r = std::to_string(raio) + "px";
  estilo += soEmCima ? r + " " + r + " 0 0" : r;
  estilo += ";";
  estiloLocal(caixa, estilo);
  GtkWidget* miolo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_valign(miolo, GTK_ALIGN_CENTER);
  GtkWidget* icone = gtk_image_new_from_icon_name("starred-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 36);
  std::string cor = "color: ";
  cor += kCorPrimaria;
  cor += ";";
  estiloLocal(icone, cor);
  GtkWidget* rotulo = gtk_label_new(rotulosNovidades(lingua).semImagem);
  gtk_widget_set_name(rotulo, "novidade-sem-imagem-texto");
  estiloLocal(rotulo, "font-size: 12pt; color: alpha(@theme_fg_color, 0.6);");
  gtk_box_pack_start(GTK_BOX(miolo), icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(miolo), rotulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), miolo, TRUE, TRUE, 0);
  return caixa;
}

} // namespace

std::string caminhoDaImagemNoAsset(const std::string& imagem) {
  if (imagem.empty() || imagem.front() == '/' || imagem.find('\\') != std::string::npos) return {};
  std::size_t inicio = 0;
  while (inicio <= imagem.size()) {
    const std::size_t fim = std::min(imagem.find('/', inicio), imagem.size());
    if (imagem.compare(inicio, fim - inicio, "..") == 0) return {};
    inicio = fim + 1;
  }
  return base::caminhoDoRecurso(imagem);
}

GtkWidget* ImagemNovidade(const Novidade& n, const std::string& lingua, int raio, Cantos cantos) {
  const bool soEmCima = cantos == Cantos::soEmCima;
  GtkWidget* moldura = GTK_WIDGET(g_object_new(zerezi_quadro_da_novidade_get_type(), nullptr));
  gtk_widget_set_name(moldura, "novidade-imagem");
  AtkObject* acessivel = gtk_widget_get_accessible(moldura);
  atk_object_set_role(acessivel, ATK_ROLE_IMAGE);
  atk_object_set_name(acessivel, n.texto(lingua).titulo.c_str());

  GtkWidget* pilha = gtk_stack_new();
  gtk_stack_add_named(GTK_STACK(pilha), reserva(lingua, raio, soEmCima), "reserva");
  GtkWidget* area = gtk_drawing_area_new();
  // Drawn on its parent's window, so a card's rounded clip reaches it.
  gtk_widget_set_has_window(area, FALSE);
  gtk_widget_set_name(area, "novidade-foto");
  auto* q = new Quadro{nullptr, raio, soEmCima};
  g_object_set_data_full(G_OBJECT(pilha), "zerezi-quadro", q, [](gpointer d) { delete static_cast<Quadro*>(d); });
  g_signal_connect(area, "draw", G_CALLBACK(desenhar), q);
  gtk_stack_add_named(GTK_STACK(pilha), area, "foto");
  gtk_container_add(GTK_CONTAINER(moldura), pilha);
  gtk_widget_show_all(moldura);
  gtk_stack_set_visible_child_name(GTK_STACK(pilha), "reserva");

  if (n.imagem.rfind("http", 0) == 0) {
    base::disparar(baixar(WidgetVivo(pilha), n.imagem), "imagem da novidade");
  } else if (const auto caminho = caminhoDaImagemNoAsset(n.imagem); !caminho.empty()) {
    mostrar(pilha, gdk_pixbuf_new_from_file(caminho.c_str(), nullptr));
  }
  return moldura;
}

GtkWidget* RotuloDaNovidade(const std::string& texto, const char* nome, const std::string& estilo) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  estiloLocal(r, estilo);
  return r;
}

} // namespace zerezi
