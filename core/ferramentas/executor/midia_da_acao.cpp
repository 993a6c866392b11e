#include "core/ferramentas/executor/midia_da_acao.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <gio/gio.h>

#include "data/log_local.hpp"
#include "data/registros/item_da_biblioteca.hpp"

namespace fs = std::filesystem;

namespace zerezi {

namespace {

constexpr std::size_t kMaximoDeBytes = 26214400;
constexpr int kLadoDaMiniatura = 160;

struct Tamanho {
  int largura = 0;
  int altura = 0;
};

void aoSaberOTamanho(GdkPixbufLoader* loader, int largura, int altura, gpointer dado) {
  auto* t = static_cast<Tamanho*>(dado);
  t->largura = largura;
  t->altura = altura;
  if (largura < 1 || altura < 1 || static_cast<double>(largura) * altura > 64000000.0) {
    // A zero size stops the decoder before it allocates the whole picture.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  int maior = std::max(largura, altura);
  double s = maior <= kLadoDaMiniatura ? 1.0 : static_cast<double>(kLadoDaMiniatura) / maior;
  int w = std::clamp(static_cast<int>(std::lround(largura * s)), 1, kLadoDaMiniatura);
  int h = std::clamp(static_cast<int>(std::lround(altura * s)), 1, kLadoDaMiniatura);
  gdk_pixbuf_loader_set_size(loader, w, h);
}

// The PNG thumbnail, or empty when the bytes are no usable image.
std::vector<std::uint8_t> miniaturaPng(const std::vector<std::uint8_t>& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  Tamanho t;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(aoSaberOTamanho), &t);
  bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  std::vector<std::uint8_t> png;
  bool cabe = t.largura >= 1 && t.altura >= 1 && static_cast<double>(t.largura) * t.altura <= 64000000.0;
  GdkPixbuf* quadro = ok && cabe ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (quadro) {
    gchar* saida = nullptr;
    gsize n = 0;
    if (gdk_pixbuf_save_to_buffer(quadro, &saida, &n, "png", nullptr, nullptr) && saida && n > 0)
      png.assign(reinterpret_cast<std::uint8_t*>(saida), reinterpret_cast<std::uint8_t*>(saida) + n);
    g_free(saida);
  }
  g_object_unref(loader);
  return png;
}

std::string sha256(const std::vector<std::uint8_t>& bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes.data(), bytes.size());
  std::string r(h);
  g_free(h);
  return r;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
  gchar* b = g_base64_encode(bytes.data(), bytes.size());
  std::string r(b);
  g_free(b);
  return r;
}

std::string extensaoDoTipo(const std::string& mime) {
  if (mime == "image/png") return "png";
  if (mime == "image/webp") return "webp";
  if (mime == "image/gif") return "gif";
  return "jpg";
}

void gravarSeFaltar(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  if (fs::exists(p)) return;
  fs::path tmp = p;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    f.flush();
    if (!f) throw std::runtime_error("falha ao gravar a prévia");
  }
  fs::rename(tmp, p);
}

// Runs on a worker: a failure is the awaiting task's to log.
std::optional<MidiaDaAcao> guardar(const std::vector<std::uint8_t>& bytes, const std::string& mime,
                                   const OpcoesDaPrevia& o) {
  if (bytes.empty() || bytes.size() > kMaximoDeBytes) return std::nullopt;
  auto mini = miniaturaPng(bytes);
  if (mini.empty()) return std::nullopt;
  if (o.sensivel) {
    return MidiaDaAcao("data:" + mime + ";base64," + base64(bytes), mime, o.nome,
                       {.efemera = true, .miniatura = "data:image/png;base64," + base64(mini), .origem = o.origem,
                        .sensivel = true});
  }
  fs::path pasta = biblioteca::pastaDasMidias("ferramentas");
  auto digest = sha256(bytes);
  fs::path imagem = pasta / (digest + "." + extensaoDoTipo(mime));
  fs::path miniatura = pasta / (digest + "-mini.png");
  if (o.fonte.empty()) gravarSeFaltar(imagem, bytes);
  gravarSeFaltar(miniatura, mini);
  return MidiaDaAcao(o.fonte.empty() ? imagem.string() : o.fonte, mime, o.nome,
                     {.miniatura = miniatura.string(), .origem = o.origem});
}

bool ehGerador(const std::string& ferramenta, const std::vector<std::string>& nomes) {
  for (const auto& n : nomes) {
    if (ferramenta == n || ferramenta.ends_with("__" + n)) return true;
  }
  return false;
}

} // namespace

base::Tarefa<std::optional<MidiaDaAcao>> guardarPreviaDaAcao(std::vector<std::uint8_t> bytes, std::string mime,
                                                             OpcoesDaPrevia opcoes) {
  auto trabalho = [bytes = std::move(bytes), mime = std::move(mime), opcoes = std::move(opcoes)] {
    return guardar(bytes, mime, opcoes);
  };
  std::optional<MidiaDaAcao> r;
  try {
    r = co_await base::emTrabalhador(std::move(trabalho));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("previa_da_acao_falhou");
  }
  co_return r;
}

int etapaDaMidiaGerada(const std::vector<AcaoDaIa>& acoes, const std::string& caminho, const std::string& tipo,
                       const std::string& id) {
  if (!id.empty()) {
    for (std::size_t i = 0; i < acoes.size(); ++i) {
      if (acoes[i].campos().id == id) return static_cast<int>(i);
    }
  }
  if (!caminho.empty()) {
    int achado = -1, vezes = 0;
    for (std::size_t i = 0; i < acoes.size(); ++i) {
      const auto& midias = acoes[i].campos().midias;
      bool tem = std::any_of(midias.begin(), midias.end(),
                             [&](const MidiaDaAcao& m) { return m.fonte() == caminho || m.miniatura() == caminho; });
      if (tem) {
        achado = static_cast<int>(i);
        ++vezes;
      }
    }
    if (vezes == 1) return achado;
    if (vezes > 1) return -1;
  }
  std::vector<std::string> nomes;
  if (tipo == "3d") {
    nomes = {"gerar_3d", "generate_3d"};
  } else if (tipo == "video") {
    nomes = {"gerar_video", "generate_video"};
  } else {
    nomes = {"gerar_imagem", "generate_image", "image_generation"};
  }
  int achado = -1, vezes = 0;
  for (std::size_t i = 0; i < acoes.size(); ++i) {
    if (ehGerador(acoes[i].campos().ferramenta, nomes)) {
      achado = static_cast<int>(i);
      ++vezes;
    }
  }
  return vezes == 1 ? achado : -1;
}

bool midiaGeradaSensivel(const std::vector<AcaoDaIa>& acoes, const std::string& endereco) {
  if (endereco.empty()) return false;
  for (const auto& a : acoes) {
    for (const auto& m : a.midias()) {
      if (m.sensivel() && (m.fonte() == endereco || m.miniatura() == endereco)) return true;
    }
  }
  return false;
}

std::vector<MidiaDaAcao> mesclarMidiaGerada(const std::vector<MidiaDaAcao>& midias, const MidiaDaAcao& midia,
                                            const std::string& chave) {
  // An empty key would match every entry without a thumbnail.
  const auto igual = [](const std::string& a, const std::string& b) { return !a.empty() && a == b; };
  const auto ou = [](const std::string& novo, const std::string& velho) { return novo.empty() ? velho : novo; };
  std::vector<MidiaDaAcao> r = midias;
  for (auto& m : r) {
    if (!igual(m.fonte(), chave) && !igual(m.miniatura(), chave) && !igual(m.fonte(), midia.fonte()) &&
        !igual(m.miniatura(), midia.fonte()))
      continue;
    const bool sensivel = m.sensivel() || midia.sensivel();
    const bool efemera = m.efemera() || midia.efemera();
    if (m.imagem()) {
      m = MidiaDaAcao(ou(midia.fonte(), m.fonte()), ou(midia.mime(), m.mime()), ou(midia.nome(), m.nome()),
                      {.efemera = efemera,
                       .miniatura = ou(midia.miniatura(), m.miniatura()),
                       .origem = ou(midia.origem(), m.origem()),
                       .sensivel = sensivel});
    } else {
      // A video or a 3D object stays itself; the new image becomes its thumbnail.
      m = MidiaDaAcao(m.fonte(), m.mime(), m.nome(),
                      {.efemera = efemera, .miniatura = ou(midia.fonte(), m.miniatura()), .origem = m.origem(),
                       .sensivel = sensivel});
    }
    return r;
  }
  r.push_back(midia);
  return r;
}

} // namespace zerezi
