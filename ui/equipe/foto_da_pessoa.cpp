#include "ui/equipe/foto_da_pessoa.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/numeros.hpp"
#include "ui/equipe/cores.hpp"
#include "ui/equipe/imagem_em_troca.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace foto_da_pessoa_detalhe {

constexpr const char* kEstado = "zerezi-foto-da-pessoa";
constexpr double kVerdeOnline[] = {0x22 / 255.0, 0xC5 / 255.0, 0x5E / 255.0};
constexpr double kSobraDoPonto = 1;
constexpr double kAnelDoPonto = 2;
constexpr double kSobreposicao = 0.62;
constexpr double kAnelDaPilha = 1.4;

struct Foto {
  Foto(GtkWidget* raiz, GtkWidget* area) : raiz(raiz), area(area), imagem(raiz, area) {}
  OpcoesDaFoto o;
  GtkWidget* raiz;
  GtkWidget* area;
  GtkWidget* ponto = nullptr;
  ImagemEmTroca imagem;
};

Foto* fotoDe(GtkWidget* w) { return static_cast<Foto*>(g_object_get_data(G_OBJECT(w), kEstado)); }

// The colour avatars sit on, for the rings that part them from it.
GdkRGBA corDaSuperficie(GtkWidget* w) {
  GdkRGBA c{1, 1, 1, 1};
  if (!gtk_style_context_lookup_color(gtk_widget_get_style_context(w), "theme_bg_color", &c)) c = GdkRGBA{1, 1, 1, 1};
  return c;
}

int ladoEmPixels(double tamanho) { return std::max(1, int(std::ceil(tamanho - 1e-6))); }

void pintarIcone(cairo_t* cr, GtkWidget* w, const std::string& icone, double lado, CorRgb cor) {
  const int tamanho = std::max(1, int(std::lround(0.55 * lado)));
  const int escala = gtk_widget_get_scale_factor(w);
  GtkIconInfo* info = gtk_icon_theme_lookup_icon_for_scale(gtk_icon_theme_get_default(), icone.c_str(), tamanho, escala,
                                                           GTK_ICON_LOOKUP_FORCE_SIZE);
  if (!info) return;
  const GdkRGBA rgba{cor.r / 255.0, cor.g / 255.0, cor.b / 255.0, 1};
  GdkPixbuf* p = gtk_icon_info_load_symbolic(info, &rgba, nullptr, nullptr, nullptr, nullptr, nullptr);
  g_object_unref(info);
  if (!p) return;
  cairo_save(cr);
  cairo_translate(cr, (lado - tamanho) / 2, (lado - tamanho) / 2);
  cairo_scale(cr, 1.0 / escala, 1.0 / escala);
  gdk_cairo_set_source_pixbuf(cr, p, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  g_object_unref(p);
}

gboolean desenhar(GtkWidget* area, cairo_t* cr, gpointer dados) {
  auto* f = static_cast<Foto*>(dados);
  f->imagem.tentarDeNovo();
  const double lado = f->o.tamanho;
  const double x = std::floor((gtk_widget_get_allocated_width(area) - ladoEmPixels(lado)) / 2.0);
  cairo_translate(cr, std::max(0.0, x), 0);
  cairo_arc(cr, lado / 2, lado / 2, lado / 2, 0, 2 * G_PI);
  cairo_clip(cr);
  if (GdkPixbuf* p = f->imagem.imagem()) {
    pintarCobrindo(cr, p, lado);
    return FALSE;
  }
  const CorRgb cor = corDe(f->o.semente.empty() ? f->o.nome : f->o.semente);
  cairo_set_source_rgba(cr, cor.r / 255.0, cor.g / 255.0, cor.b / 255.0, 0.18);
  cairo_paint(cr);
  if (!f->o.icone.empty())
    pintarIcone(cr, area, f->o.icone, lado, cor);
  else
    pintarInicial(cr, area, inicialDaPessoa(f->o.nome), lado, 0.44 * lado, PANGO_WEIGHT_BOLD, cor.r / 255.0,
                  cor.g / 255.0, cor.b / 255.0);
  return FALSE;
}

gboolean desenharPonto(GtkWidget* ponto, cairo_t* cr, gpointer) {
  const double d = gtk_widget_get_allocated_width(ponto);
  const GdkRGBA anel = corDaSuperficie(ponto);
  gdk_cairo_set_source_rgba(cr, &anel);
  cairo_arc(cr, d / 2, d / 2, d / 2, 0, 2 * G_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, kVerdeOnline[0], kVerdeOnline[1], kVerdeOnline[2]);
  cairo_arc(cr, d / 2, d / 2, std::max(0.0, d / 2 - kAnelDoPonto), 0, 2 * G_PI);
  cairo_fill(cr);
  return FALSE;
}

// The dot at the bottom right, reaching 1 past the avatar's edges.
gboolean posicaoDoPonto(GtkOverlay*, GtkWidget* filho, GdkRectangle* r, gpointer dados) {
  auto* f = static_cast<Foto*>(dados);
  if (filho != f->ponto) return FALSE;
  const int d = diametroDoPontoOnline(f->o.tamanho);
  const int lado = ladoEmPixels(f->o.tamanho);
  const int x = std::max(0, (gtk_widget_get_allocated_width(f->raiz) - lado) / 2);
  r->width = r->height = d;
  r->x = x + int(std::lround(f->o.tamanho + kSobraDoPonto)) - d;
  r->y = int(std::lround(f->o.tamanho + kSobraDoPonto)) - d;
  return TRUE;
}

void aplicar(Foto* f, const OpcoesDaFoto& o) {
  f->o = o;
  const int lado = ladoEmPixels(o.tamanho);
  gtk_widget_set_size_request(f->area, lado, lado);
  atk_object_set_name(gtk_widget_get_accessible(f->raiz), o.nome.c_str());
  if (o.online && !f->ponto) {
    f->ponto = gtk_drawing_area_new();
    gtk_widget_set_name(f->ponto, "foto-online");
    g_signal_connect(f->ponto, "draw", G_CALLBACK(desenharPonto), nullptr);
    gtk_overlay_add_overlay(GTK_OVERLAY(f->raiz), f->ponto);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(f->raiz), f->ponto, TRUE);
    gtk_widget_show(f->ponto);
  } else if (!o.online && f->ponto) {
    gtk_widget_destroy(f->ponto);
    f->ponto = nullptr;
  }
  if (f->ponto) {
    const int d = diametroDoPontoOnline(o.tamanho);
    gtk_widget_set_size_request(f->ponto, d, d);
    gtk_widget_queue_resize(f->ponto);
  }
  f->imagem.pedir(o.bytes, o.foto, int(std::lround(3 * o.tamanho)));
  gtk_widget_queue_draw(f->area);
}

// What a person entry holds under `chave`, as text.
std::string campo(const nlohmann::json& pessoa, const char* chave) {
  if (!pessoa.is_object()) return {};
  auto i = pessoa.find(chave);
  if (i == pessoa.end() || i->is_null()) return {};
  return i->is_string() ? i->get<std::string>() : i->dump();
}

// The ring in the surface colour behind each avatar of a stack.
gboolean desenharAnel(GtkWidget* w, cairo_t* cr, gpointer) {
  const double t = gtk_widget_get_allocated_width(w);
  const GdkRGBA anel = corDaSuperficie(w);
  gdk_cairo_set_source_rgba(cr, &anel);
  cairo_arc(cr, t / 2, t / 2, t / 2, 0, 2 * G_PI);
  cairo_fill(cr);
  return FALSE;
}

} // namespace foto_da_pessoa_detalhe

namespace fp = foto_da_pessoa_detalhe;

std::string inicialDaPessoa(const std::string& nome) { return inicialDe(nome); }

int diametroDoPontoOnline(double tamanho) { return int(std::lround(std::clamp(0.3 * tamanho, 8.0, 14.0))); }

GtkWidget* FotoDaPessoa(const OpcoesDaFoto& o) {
  GtkWidget* raiz = gtk_overlay_new();
  gtk_widget_set_name(raiz, "foto-da-pessoa");
  gtk_widget_set_valign(raiz, GTK_ALIGN_START);
  atk_object_set_role(gtk_widget_get_accessible(raiz), ATK_ROLE_IMAGE);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(raiz), area);
  auto* f = new fp::Foto(raiz, area);
  g_object_set_data_full(G_OBJECT(raiz), fp::kEstado, f, [](gpointer d) { delete static_cast<fp::Foto*>(d); });
  g_signal_connect(area, "draw", G_CALLBACK(fp::desenhar), f);
  g_signal_connect(raiz, "get-child-position", G_CALLBACK(fp::posicaoDoPonto), f);
  fp::aplicar(f, o);
  gtk_widget_show(area);
  gtk_widget_show(raiz);
  return raiz;
}

GtkWidget* FotoDaPessoa(const std::string& nome, const std::string& foto, const std::string& id, int tamanho) {
  return FotoDaPessoa(OpcoesDaFoto{.nome = nome, .foto = foto, .semente = id, .tamanho = double(tamanho)});
}

void atualizarFotoDaPessoa(GtkWidget* foto, const OpcoesDaFoto& opcoes) {
  if (fp::Foto* f = foto ? fp::fotoDe(foto) : nullptr) fp::aplicar(f, opcoes);
}

GdkPixbuf* imagemDaFotoDaPessoa(GtkWidget* foto) {
  fp::Foto* f = foto ? fp::fotoDe(foto) : nullptr;
  return f ? f->imagem.imagem() : nullptr;
}

GtkWidget* PilhaDeAvatares(const std::vector<GtkWidget*>& avatares, int total, double tamanho) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_halign(linha, GTK_ALIGN_START);
  gtk_widget_set_valign(linha, GTK_ALIGN_CENTER);
  const int n = int(avatares.size());
  const int lado = fp::ladoEmPixels(tamanho);
  if (n > 0) {
    GtkWidget* faixa = gtk_fixed_new();
    gtk_widget_set_name(faixa, "pilha-de-fotos-faixa");
    gtk_widget_set_size_request(faixa, int(std::lround((n - 1) * fp::kSobreposicao * tamanho + tamanho)), lado);
    for (int i = 0; i < n; ++i) {
      // Later avatars lie on top: GtkFixed draws its children in order.
      GtkWidget* anel = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      gtk_widget_set_app_paintable(anel, TRUE);
      gtk_widget_set_size_request(anel, lado, lado);
      g_signal_connect(anel, "draw", G_CALLBACK(fp::desenharAnel), nullptr);
      GtkWidget* a = avatares[std::size_t(i)];
      gtk_widget_set_halign(a, GTK_ALIGN_CENTER);
      gtk_widget_set_valign(a, GTK_ALIGN_CENTER);
      gtk_box_set_center_widget(GTK_BOX(anel), a);
      gtk_fixed_put(GTK_FIXED(faixa), anel, int(std::lround(fp::kSobreposicao * tamanho * i)), 0);
    }
    gtk_box_pack_start(GTK_BOX(linha), faixa, FALSE, FALSE, 0);
  }
  if (total - n > 0) {
    GtkWidget* resto = gtk_label_new(("+" + std::to_string(total - n)).c_str());
    gtk_widget_set_name(resto, "pilha-de-fotos-resto");
    estiloLocal(resto, "font-weight: 700; font-size: " + base::decimalFixo(0.52 * tamanho, 6) +
                           "px; color: alpha(@theme_fg_color, 0.6);");
    if (n > 0) gtk_widget_set_margin_start(resto, 4);
    gtk_box_pack_start(GTK_BOX(linha), resto, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(linha);
  return linha;
}

GtkWidget* PilhaDeFotos(const std::vector<nlohmann::json>& pessoas, double tamanho, int maximo, int total) {
  const std::size_t tomadas = std::min(pessoas.size(), std::size_t(std::max(0, maximo)));
  std::vector<GtkWidget*> avatares;
  for (std::size_t i = 0; i < tomadas; ++i) {
    const nlohmann::json& p = pessoas[i];
    avatares.push_back(FotoDaPessoa(OpcoesDaFoto{
        .nome = fp::campo(p, "nome"),
        .foto = fp::campo(p, "foto"),
        .semente = fp::campo(p, "id"),
        .tamanho = tamanho - 2 * fp::kAnelDaPilha,
    }));
  }
  const int grupo = total >= int(pessoas.size()) ? total : int(pessoas.size());
  GtkWidget* pilha = PilhaDeAvatares(avatares, grupo, tamanho);
  gtk_widget_set_name(pilha, "pilha-de-fotos");
  return pilha;
}

} // namespace zerezi
