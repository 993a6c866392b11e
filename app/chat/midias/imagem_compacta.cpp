#include "app/chat/midias/imagem_compacta.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "app/chat/midias/codificador_jpeg.hpp"
#include "app/chat/midias/gravacao_na_biblioteca.hpp"
#include "base/objeto_g.hpp"
#include "data/registros/item_da_biblioteca.hpp"

namespace fs = std::filesystem;

namespace zerezi::imagem_compacta {

namespace {

constexpr std::size_t kAlvo = 716800;
constexpr int kLadoMaximo = 1920;

using Pixbuf = base::ObjetoG<GdkPixbuf>;

[[noreturn]] void invalida() { throw std::invalid_argument("imagem inválida ou formato não suportado"); }

Pixbuf decodificar(const std::vector<std::uint8_t>& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  bool ok = !bytes.empty() && gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  Pixbuf r = Pixbuf::referenciar(ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr);
  g_object_unref(loader);
  if (!r) invalida();
  return r;
}

// Drawn over opaque white, into three channels.
Pixbuf sobreBranco(const Pixbuf& p) {
  const int w = gdk_pixbuf_get_width(p.get()), h = gdk_pixbuf_get_height(p.get());
  Pixbuf opaca(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h));
  if (!opaca) invalida();
  const guint8* origem = gdk_pixbuf_read_pixels(p.get());
  guint8* destino = gdk_pixbuf_get_pixels(opaca.get());
  const int passoO = gdk_pixbuf_get_rowstride(p.get()), passoD = gdk_pixbuf_get_rowstride(opaca.get());
  const int canais = gdk_pixbuf_get_n_channels(p.get());
  for (int y = 0; y < h; ++y) {
    const guint8* o = origem + static_cast<std::size_t>(y) * passoO;
    guint8* d = destino + static_cast<std::size_t>(y) * passoD;
    for (int x = 0; x < w; ++x, o += canais, d += 3) {
      const unsigned a = o[3];
      for (int c = 0; c < 3; ++c) d[c] = static_cast<guint8>((o[c] * a + 255u * (255u - a) + 127u) / 255u);
    }
  }
  return opaca;
}

Pixbuf redimensionar(const Pixbuf& p, int w, int h) {
  return Pixbuf(gdk_pixbuf_scale_simple(p.get(), std::max(1, w), std::max(1, h), GDK_INTERP_BILINEAR));
}

// Re-encoding from pixels carries no metadata over.
std::vector<std::uint8_t> jpeg(const Pixbuf& p, int qualidade, Croma croma) {
  return codificarJpeg(gdk_pixbuf_read_pixels(p.get()), gdk_pixbuf_get_width(p.get()), gdk_pixbuf_get_height(p.get()),
                       gdk_pixbuf_get_rowstride(p.get()), qualidade, croma);
}

} // namespace

Compactada compactarImagemEmBytes(const std::vector<std::uint8_t>& bytes) {
  Pixbuf lida = decodificar(bytes);
  Pixbuf img(gdk_pixbuf_apply_embedded_orientation(lida.get()));
  if (!img) invalida();
  int w = gdk_pixbuf_get_width(img.get()), h = gdk_pixbuf_get_height(img.get());
  if (gdk_pixbuf_get_has_alpha(img.get())) img = sobreBranco(img);
  if (std::max(w, h) > kLadoMaximo) {
    if (h > w) {
      w = static_cast<int>(std::lround(static_cast<double>(w) * kLadoMaximo / h));
      h = kLadoMaximo;
    } else {
      h = static_cast<int>(std::lround(static_cast<double>(h) * kLadoMaximo / w));
      w = kLadoMaximo;
    }
    img = redimensionar(img, w, h);
  }
  std::vector<std::uint8_t> melhor;
  for (int q : {84, 76, 68, 60, 52}) {
    auto r = jpeg(img, q, Croma::cheia);
    if (melhor.empty() || r.size() < melhor.size()) melhor = std::move(r);
    if (melhor.size() <= kAlvo) break;
  }
  while (melhor.size() > kAlvo && (w > 720 || h > 720)) {
    int nw = std::clamp(static_cast<int>(std::lround(w * 0.82)), 1, std::max(1, w - 1));
    int nh = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * nw / w)));
    img = redimensionar(img, nw, nh);
    w = nw;
    h = nh;
    melhor = jpeg(img, 52, Croma::metade);
  }
  return Compactada{std::move(melhor), w, h};
}

base::Tarefa<ImagemSalva> guardarImagemCompactada(std::vector<std::uint8_t> bytes) {
  auto trabalho = [b = std::move(bytes)]() mutable {
    auto c = compactarImagemEmBytes(b);
    std::vector<std::uint8_t>().swap(b); // a photo's bytes are freed here, not on the main loop
    const std::string_view dados(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
    using namespace std::chrono;
    auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    fs::path alvo = fs::path(biblioteca::pastaDasMidias("imagens")) /
                    (std::to_string(us) + "-" + biblioteca::sha256Hex(dados).substr(0, 12) + ".jpg");
    biblioteca::gravarNoDisco(alvo.string(), dados);
    return ImagemSalva{alvo.string(), "image/jpeg", static_cast<std::int64_t>(c.bytes.size())};
  };
  auto salvo = co_await base::emTrabalhador(std::move(trabalho));
  co_return salvo;
}

base::Tarefa<ImagemDaFerramenta> imagemParaOModelo(ImagemDaFerramenta imagem) {
  auto trabalho = [b64 = std::move(imagem.base64)] {
    gsize n = 0;
    guchar* dados = g_base64_decode(b64.c_str(), &n);
    std::vector<std::uint8_t> bytes(dados, dados + n);
    g_free(dados);
    auto c = compactarImagemEmBytes(bytes);
    gchar* saida = g_base64_encode(c.bytes.data(), c.bytes.size());
    ImagemDaFerramenta r{.base64 = saida, .mime = "image/jpeg", .largura = c.largura, .altura = c.altura};
    g_free(saida);
    return r;
  };
  auto compactada = co_await base::emTrabalhador(std::move(trabalho));
  co_return compactada;
}

} // namespace zerezi::imagem_compacta
