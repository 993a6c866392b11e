// The live mascot of one companion and the gaze carrier it looks through.
#include <gtk/gtk.h>

#include <cmath>
#include <memory>
#include <utility>

#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/mascote.hpp"

namespace zerezi {

// Unity builds put several files in one unit: these names stay apart.
namespace sala_do_vivo {
namespace {

constexpr const char* kChaveDoOlhar = "zerezi-olhar-da-dazudir";
constexpr const char* kChaveDoVivo = "zerezi-mascote-vivo";

struct Vivo {
  std::string dazudirId;
  double tamanho = 0;
  GtkWidget* caixa = nullptr;
  GtkWidget* mascote = nullptr;
  base::Ouvivel::Id ouvinteDoMotor = 0;
  VigiaDoHumor* vigia = nullptr;
  base::Ouvivel::Id ouvinteDoHumor = 0;
  OlharDaDazudir* olhar = nullptr;
  base::Ouvivel::Id ouvinteDoOlhar = 0;
};

bool animacoesDesligadas(GtkWidget* w) {
  gboolean animacoes = TRUE;
  g_object_get(gtk_widget_get_settings(w), "gtk-enable-animations", &animacoes, nullptr);
  return !animacoes;
}

void soltarVigia(Vivo* v) {
  if (v->vigia && v->ouvinteDoHumor) v->vigia->removerOuvinte(v->ouvinteDoHumor);
  v->vigia = nullptr;
  v->ouvinteDoHumor = 0;
}

void soltarOlhar(Vivo* v) {
  if (v->olhar && v->ouvinteDoOlhar) v->olhar->removerOuvinte(v->ouvinteDoOlhar);
  v->olhar = nullptr;
  v->ouvinteDoOlhar = 0;
}

PontoDaDazudir olharDoVivo(Vivo* v) {
  const auto& motor = DazudirsEstado::instance();
  if (!motor.seguirMouse || animacoesDesligadas(v->caixa)) return {};
  if (!v->olhar || !v->olhar->alvo() || !gtk_widget_get_mapped(v->caixa)) return {};
  GtkWidget* janela = gtk_widget_get_toplevel(v->caixa);
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(v->caixa, janela, 0, 0, &x, &y)) return {};
  const double l = gtk_widget_get_allocated_width(v->caixa), a = gtk_widget_get_allocated_height(v->caixa);
  return olharParaCursorDaDazudir(*v->olhar->alvo(), {static_cast<double>(x), static_cast<double>(y), x + l, y + a});
}

void construir(Vivo* v);

void ouvirOlhar(Vivo* v) {
  OlharDaDazudir* achado = OlharDaDazudir::de(v->caixa);
  if (achado == v->olhar) return;
  soltarOlhar(v);
  v->olhar = achado;
  if (achado)
    v->ouvinteDoOlhar = achado->adicionarOuvinte([v] {
      if (v->mascote) mascote::definirOlhar(v->mascote, olharDoVivo(v));
    });
}

void construir(Vivo* v) {
  auto& motor = DazudirsEstado::instance();
  std::optional<Dazudir> dazudir;
  if (motor.temConta() && motor.modoMascote != "desligado") dazudir = motor.porId(v->dazudirId);
  if (!dazudir) {
    soltarVigia(v);
    if (v->mascote) gtk_widget_destroy(std::exchange(v->mascote, nullptr));
    gtk_widget_set_size_request(v->caixa, 0, 0);
    return;
  }
  VigiaDoHumor& vigia = VigiaDoHumor::compartilhado(*dazudir);
  if (&vigia != v->vigia) {
    soltarVigia(v);
    v->vigia = &vigia;
    v->ouvinteDoHumor = vigia.adicionarOuvinte([v] {
      if (v->mascote && v->vigia) mascote::definirHumor(v->mascote, v->vigia->humor());
    });
  }
  const int lado = std::max(1, static_cast<int>(std::lround(v->tamanho)));
  gtk_widget_set_size_request(v->caixa, lado, lado);
  if (!v->mascote) {
    const std::string id = v->dazudirId;
    v->mascote =
        mascoteDaDazudir(dazudir->aparencia, vigia.humor(), DirecaoDaDazudir::S, v->tamanho, olharDoVivo(v), [id] {
          if (auto d = DazudirsEstado::instance().porId(id)) VigiaDoHumor::compartilhado(*d).carinho();
        });
    // The name screen readers give the square is the companion's.
    atk_object_set_name(gtk_widget_get_accessible(v->mascote), dazudir->nome.c_str());
    gtk_container_add(GTK_CONTAINER(v->caixa), v->mascote);
    gtk_widget_show(v->mascote);
  } else {
    mascote::definirAparencia(v->mascote, dazudir->aparencia);
    mascote::definirHumor(v->mascote, vigia.humor());
    mascote::definirOlhar(v->mascote, olharDoVivo(v));
    atk_object_set_name(gtk_widget_get_accessible(v->mascote), dazudir->nome.c_str());
  }
}

void soltarVivo(gpointer dado) {
  auto* v = static_cast<Vivo*>(dado);
  if (v->ouvinteDoMotor) DazudirsEstado::instance().removerOuvinte(v->ouvinteDoMotor);
  soltarVigia(v);
  soltarOlhar(v);
  delete v;
}

} // namespace
} // namespace sala_do_vivo
using namespace sala_do_vivo;

GtkWidget* mascoteVivoDaDazudir(const Dazudir& dazudir, double tamanho) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);
  auto* v = new Vivo{.dazudirId = dazudir.id, .tamanho = tamanho, .caixa = caixa};
  g_object_set_data_full(G_OBJECT(caixa), kChaveDoVivo, v, soltarVivo);
  v->ouvinteDoMotor = DazudirsEstado::instance().adicionarOuvinte([v] { construir(v); });
  g_signal_connect(caixa, "hierarchy-changed",
                   G_CALLBACK(+[](GtkWidget*, GtkWidget*, gpointer dado) { ouvirOlhar(static_cast<Vivo*>(dado)); }), v);
  // Laid out now: the gaze it had to leave at zero can be worked out.
  g_signal_connect(caixa, "map", G_CALLBACK(+[](GtkWidget*, gpointer dado) {
                     auto* v = static_cast<Vivo*>(dado);
                     ouvirOlhar(v);
                     if (v->mascote) mascote::definirOlhar(v->mascote, olharDoVivo(v));
                   }),
                   v);
  construir(v);
  return caixa;
}

OlharDaDazudir& OlharDaDazudir::colocar(GtkWidget* area, Seguir seguir) {
  auto* olhar = new OlharDaDazudir(std::move(seguir));
  g_object_set_data_full(G_OBJECT(area), kChaveDoOlhar, olhar,
                         [](gpointer dado) { delete static_cast<OlharDaDazudir*>(dado); });
  return *olhar;
}

OlharDaDazudir* OlharDaDazudir::de(GtkWidget* widget) {
  for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w))
    if (auto* olhar = static_cast<OlharDaDazudir*>(g_object_get_data(G_OBJECT(w), kChaveDoOlhar))) return olhar;
  return nullptr;
}

void OlharDaDazudir::observar(GtkWidget* widget, PontoDaDazudir ponto) {
  OlharDaDazudir* olhar = de(widget);
  if (!olhar) return;
  if (olhar->seguir_)
    olhar->seguir_(ponto);
  else
    olhar->definirAlvo(ponto);
}

void OlharDaDazudir::definirAlvo(std::optional<PontoDaDazudir> alvo) {
  if (alvo == alvo_) return;
  alvo_ = alvo;
  notifyListeners();
}

} // namespace zerezi
