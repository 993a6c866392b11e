#include "ui/equipe/imagem_em_troca.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "base/texto.hpp"
#include "equipe/equipe_api.hpp"
#include "ui/equipe/imagem_autorizada.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

void ImagemEmTroca::pedir(const std::string& bytes, const std::string& foto, int largura) {
  fotoSemCredencial_.clear();
  std::string chave;
  if (!bytes.empty())
    chave = "b:" + std::to_string(std::hash<std::string>{}(bytes)) + ":" + std::to_string(bytes.size());
  else if (!foto.empty())
    chave = "f:" + foto;
  if (!chave.empty()) chave += "@" + std::to_string(largura);
  if (chave.empty()) {
    ++vez_;
    pedida_.clear();
    mostrada_.clear();
    if (imagem_) {
      imagem_.reset();
      gtk_widget_queue_draw(area_);
    }
    return;
  }
  if (chave == pedida_ || (pedida_.empty() && chave == mostrada_)) return;
  const std::uint64_t vez = ++vez_;
  pedida_ = chave;
  auto aoChegar = [this, vez, chave](GdkPixbuf* p) { receber(vez, chave, p); };
  if (!bytes.empty()) {
    decodificarImagem(dono_, bytes, largura, aoChegar);
    return;
  }
  if (!EquipeApi::credencialEmCache()) {
    // No photo before the first team request has succeeded; the next draw
    // after it asks again.
    fotoSemCredencial_ = foto;
    larguraSemCredencial_ = largura;
  }
  carregarImagemDaEquipe(dono_, foto, largura, aoChegar);
}

void ImagemEmTroca::tentarDeNovo() {
  if (fotoSemCredencial_.empty() || !EquipeApi::credencialEmCache()) return;
  const std::string foto = std::move(fotoSemCredencial_);
  pedida_.clear();
  mostrada_.clear();
  pedir({}, foto, larguraSemCredencial_);
}

void ImagemEmTroca::receber(std::uint64_t vez, const std::string& chave, GdkPixbuf* imagem) {
  if (vez != vez_) return;
  pedida_.clear();
  mostrada_ = imagem ? chave : std::string();
  const bool mudou = imagem != imagem_.get();
  imagem_ = base::ObjetoG<GdkPixbuf>::referenciar(imagem);
  if (mudou) gtk_widget_queue_draw(area_);
}

void pintarCobrindo(cairo_t* cr, GdkPixbuf* imagem, double lado) { gtk::pintarCobrindo(cr, imagem, lado, lado); }

void pintarInicial(cairo_t* cr, GtkWidget* w, const std::string& texto, double lado, double tamanho, int peso, double r,
                   double g, double b) {
  PangoLayout* l = gtk_widget_create_pango_layout(w, texto.c_str());
  PangoFontDescription* f =
      pango_font_description_copy(pango_context_get_font_description(pango_layout_get_context(l)));
  pango_font_description_set_absolute_size(f, tamanho * PANGO_SCALE);
  pango_font_description_set_weight(f, PangoWeight(peso));
  pango_layout_set_font_description(l, f);
  pango_font_description_free(f);
  PangoRectangle logico{};
  pango_layout_get_pixel_extents(l, nullptr, &logico);
  cairo_save(cr);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_move_to(cr, (lado - logico.width) / 2.0 - logico.x, (lado - logico.height) / 2.0 - logico.y);
  pango_cairo_show_layout(cr, l);
  cairo_restore(cr);
  g_object_unref(l);
}

std::string inicialDe(const std::string& texto) {
  const std::string aparado = base::aparar(base::utf8Leniente(texto));
  if (aparado.empty()) return "?";
  const char* fim = g_utf8_next_char(aparado.c_str());
  char* maiuscula = g_utf8_strup(aparado.c_str(), fim - aparado.c_str());
  std::string r = maiuscula ? maiuscula : "?";
  g_free(maiuscula);
  return r;
}

} // namespace zerezi
