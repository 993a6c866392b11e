#include "app/desktop/avatar_do_aviso.hpp"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/desktop/contrato_aviso.hpp"
#include "base/com_prazo.hpp"
#include "base/recursos.hpp"
#include "base/sinal.hpp"

namespace zerezi {

namespace {

constexpr int kLado = 128;
constexpr std::size_t kMaximoDePinturas = 128;
constexpr std::size_t kMaximoDaFoto = 131072;
constexpr std::uint64_t kMaximoDePixels = 4194304;
constexpr std::uint32_t kCorDoSelo = 0xFF227969;
constexpr std::uint32_t kCores[] = {0xFF4763A9, 0xFF227969, 0xFF875599, 0xFFA45438};

std::string sha256(const std::string& bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r = h;
  g_free(h);
  return r;
}

std::uint8_t primeiroByteDoSha(const std::string& texto) {
  GChecksum* c = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(c, reinterpret_cast<const guchar*>(texto.data()), static_cast<gssize>(texto.size()));
  guint8 d[32];
  gsize n = sizeof d;
  g_checksum_get_digest(c, d, &n);
  g_checksum_free(c);
  return d[0];
}

void usarCor(cairo_t* cr, std::uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        ((argb >> 24) & 0xFF) / 255.0);
}

void circulo(cairo_t* cr, double cx, double cy, double raio) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, raio, 0, 2 * G_PI);
}

// The text in white, centred in the square (x, y, lado).
void escrever(cairo_t* cr, const std::string& texto, const std::string& familia, double tamanho, double x, double y,
              double lado) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* fonte = pango_font_description_from_string(familia.empty() ? "Sans Bold" : familia.c_str());
  pango_font_description_set_absolute_size(fonte, tamanho * PANGO_SCALE);
  pango_layout_set_font_description(layout, fonte);
  pango_layout_set_text(layout, texto.c_str(), -1);
  PangoRectangle tinta, logico;
  pango_layout_get_pixel_extents(layout, &tinta, &logico);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_move_to(cr, x + (lado - tinta.width) / 2.0 - tinta.x, y + (lado - tinta.height) / 2.0 - tinta.y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(fonte);
  g_object_unref(layout);
}

struct Medida {
  int largura = 0, altura = 0;
  bool grandeDemais = false;
};

void aoMedir(GdkPixbufLoader* loader, int w, int h, gpointer d) {
  auto* m = static_cast<Medida*>(d);
  m->largura = w;
  m->altura = h;
  if (w <= 0 || h <= 0 || static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kMaximoDePixels) {
    m->grandeDemais = true;
    gdk_pixbuf_loader_set_size(loader, 1, 1);
    return;
  }
  // Decoded straight at the size that covers the square.
  const double escala = std::max(double(kLado) / w, double(kLado) / h);
  gdk_pixbuf_loader_set_size(loader, std::max(1, int(w * escala + 0.5)), std::max(1, int(h * escala + 0.5)));
}

// The photo scaled to cover the square, or null.
GdkPixbuf* decodificar(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  Medida medida;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(aoMedir), &medida);
  const bool escreveu = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  const bool fechou = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* r = nullptr;
  if (escreveu && fechou && !medida.grandeDemais) {
    GdkPixbufAnimation* anim = gdk_pixbuf_loader_get_animation(loader);
    GdkPixbuf* quadro = anim ? gdk_pixbuf_animation_get_static_image(anim) : gdk_pixbuf_loader_get_pixbuf(loader);
    if (quadro) r = GDK_PIXBUF(g_object_ref(quadro));
  }
  g_object_unref(loader);
  return r;
}

// Cairo's premultiplied ARGB from the pixbuf's RGB(A) rows (no GDK here).
cairo_surface_t* superficieDe(GdkPixbuf* p) {
  const int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p);
  const int canais = gdk_pixbuf_get_n_channels(p), passo = gdk_pixbuf_get_rowstride(p);
  const bool alfa = gdk_pixbuf_get_has_alpha(p);
  const guchar* origem = gdk_pixbuf_read_pixels(p);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(s);
  unsigned char* destino = cairo_image_surface_get_data(s);
  const int passoDestino = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const guchar* o = origem + y * passo;
    auto* d = reinterpret_cast<std::uint32_t*>(destino + y * passoDestino);
    for (int x = 0; x < w; ++x, o += canais) {
      const std::uint32_t a = alfa ? o[3] : 255;
      const std::uint32_t r = o[0] * a / 255, g = o[1] * a / 255, b = o[2] * a / 255;
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

cairo_status_t juntarPng(void* d, const unsigned char* dados, unsigned int n) {
  static_cast<std::string*>(d)->append(reinterpret_cast<const char*>(dados), n);
  return CAIRO_STATUS_SUCCESS;
}

std::optional<std::string> lerRetrato(const std::string& retrato) {
  std::string relativo = retrato;
  if (relativo.starts_with("assets/")) relativo = relativo.substr(7);
  const std::string caminho = base::caminhoDoRecurso(relativo);
  gchar* dados = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(caminho.c_str(), &dados, &n, nullptr)) return std::nullopt;
  std::string r(dados, n);
  g_free(dados);
  return r;
}

std::string pngDe(const RemetenteDoAviso& rem, const std::optional<std::string>& foto) {
  cairo_surface_t* sup = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kLado, kLado);
  cairo_t* cr = cairo_create(sup);
  usarCor(cr, rem.cor.value_or(kCores[primeiroByteDoSha(rem.chave) % 4]));
  circulo(cr, 64, 64, 64);
  cairo_fill(cr);

  bool desenhouFoto = false;
  if (foto && !foto->empty() && foto->size() <= kMaximoDaFoto) {
    if (GdkPixbuf* p = decodificar(*foto)) {
      const int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p);
      const double escala = std::max(double(kLado) / w, double(kLado) / h);
      cairo_save(cr);
      circulo(cr, 64, 64, 64);
      cairo_clip(cr);
      cairo_translate(cr, (kLado - w * escala) / 2.0, (kLado - h * escala) / 2.0);
      cairo_scale(cr, escala, escala);
      cairo_surface_t* imagem = superficieDe(p);
      cairo_set_source_surface(cr, imagem, 0, 0);
      cairo_paint(cr);
      cairo_surface_destroy(imagem);
      cairo_restore(cr);
      g_object_unref(p);
      desenhouFoto = true;
    }
  }
  if (!desenhouFoto) {
    if (rem.icone && rem.icone->codigo) {
      char buf[8] = {};
      const int n = g_unichar_to_utf8(static_cast<gunichar>(rem.icone->codigo), buf);
      escrever(cr, std::string(buf, static_cast<std::size_t>(n)), rem.icone->familia, 48, 0, 0, kLado);
    } else {
      escrever(cr, contrato_aviso::iniciaisDoAviso(rem.nome), {}, 48, 0, 0, kLado);
    }
  }
  if (!rem.selo.empty()) {
    usarCor(cr, kCorDoSelo);
    circulo(cr, 106, 106, 22);
    cairo_fill(cr);
    escrever(cr, rem.selo, {}, 18, 84, 84, 44);
  }
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(sup, juntarPng, &png);
  cairo_surface_destroy(sup);
  return png;
}

void apagarPasta(const std::string& pasta) {
  std::error_code erro;
  std::filesystem::remove_all(pasta, erro);
}

} // namespace

struct AvataresDosAvisos::Desenho {
  base::Sinal fim;
  std::optional<std::string> caminho;
  std::exception_ptr erro;
};

AvataresDosAvisos& AvataresDosAvisos::instance() {
  static AvataresDosAvisos a;
  return a;
}

std::string AvataresDosAvisos::chaveDoRemetente(const RemetenteDoAviso& r) {
  using nlohmann::json;
  json lista = json::array({r.chave, r.nome, r.foto ? sha256(*r.foto) : std::string(),
                            r.retrato ? json(*r.retrato) : json(nullptr), r.selo,
                            r.icone ? json(static_cast<std::uint32_t>(r.icone->codigo)) : json(nullptr),
                            r.icone ? json(r.icone->familia) : json(nullptr), r.cor ? json(*r.cor) : json(nullptr)});
  return sha256(lista.dump(-1, ' ', false, json::error_handler_t::replace));
}

base::Tarefa<std::string> AvataresDosAvisos::renderizar(RemetenteDoAviso remetente) {
  std::optional<std::string> foto = remetente.foto;
  if (!foto && remetente.carregarFoto) {
    try {
      // A fetch cut off by the deadline runs on: its closure must outlive us.
      auto carregar = std::make_shared<decltype(remetente.carregarFoto)>(remetente.carregarFoto);
      auto carga = (*carregar)();
      auto limitada = base::ateOPrazo(std::move(carga), std::chrono::seconds(5), carregar);
      std::optional<std::optional<std::string>> r = co_await std::move(limitada);
      if (r) foto = std::move(*r);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      foto.reset();
    }
  }
  if (!foto && remetente.retrato) foto = lerRetrato(*remetente.retrato);
  co_return pngDe(remetente, foto);
}

base::Tarefa<std::string> AvataresDosAvisos::preparar(RemetenteDoAviso remetente) {
  const std::string chave = chaveDoRemetente(remetente);
  for (const auto& [k, caminho] : prontas_)
    if (k == chave) co_return caminho;
  auto it = emCurso_.find(chave);
  std::shared_ptr<Desenho> d;
  if (it != emCurso_.end()) {
    d = it->second;
  } else {
    d = std::make_shared<Desenho>();
    emCurso_.emplace(chave, d);
    base::disparar(_desenhar(chave, std::move(remetente), d), "foto do aviso");
  }
  co_await d->fim.esperar();
  if (d->erro) std::rethrow_exception(d->erro);
  co_return *d->caminho;
}

base::Tarefa<std::string> AvataresDosAvisos::_desenhar(std::string chave, RemetenteDoAviso remetente,
                                                       std::shared_ptr<Desenho> d) {
  const std::uint64_t geracao = geracao_;
  try {
    auto desenho = renderizar(std::move(remetente));
    const std::string png = co_await std::move(desenho);
    if (geracao_ != geracao) throw ContaAlterada();
    if (pasta_.empty()) {
      GError* erro = nullptr;
      gchar* p = g_dir_make_tmp("zerezi-avatars-XXXXXX", &erro);
      if (!p) {
        const std::string m = erro ? erro->message : "sem pasta temporária";
        g_clear_error(&erro);
        throw std::runtime_error(m);
      }
      pasta_ = p;
      g_free(p);
    }
    const std::string caminho = pasta_ + "/" + chave + ".png";
    GError* erro = nullptr;
    if (!g_file_set_contents_full(caminho.c_str(), png.data(), static_cast<gssize>(png.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, &erro)) {
      const std::string m = erro ? erro->message : "foto não gravada";
      g_clear_error(&erro);
      throw std::runtime_error(m);
    }
    prontas_.emplace_back(chave, caminho);
    while (prontas_.size() > kMaximoDePinturas) {
      g_remove(prontas_.front().second.c_str());
      prontas_.pop_front();
    }
    d->caminho = caminho;
  } catch (...) {
    d->erro = std::current_exception();
  }
  if (geracao_ == geracao) emCurso_.erase(chave);
  d->fim.disparar();
  co_return std::string();
}

base::Tarefa<void> AvataresDosAvisos::limpar() {
  ++geracao_;
  const std::string pasta = std::exchange(pasta_, {});
  prontas_.clear();
  emCurso_.clear();
  if (!pasta.empty()) apagarPasta(pasta);
  co_return;
}

} // namespace zerezi
