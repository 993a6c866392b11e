#include "data/registros/item_da_biblioteca.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/texto.hpp"
#include "data/registros/message.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace fs = std::filesystem;

namespace zerezi {

namespace {

// Names the image generators give their files: 32 hex digits and an image type.
bool nomeDeGerador(std::string_view n) {
  auto ponto = n.find('.');
  if (ponto != 32) return false;
  for (std::size_t i = 0; i < 32; ++i) {
    char c = n[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  auto ext = n.substr(33);
  return ext == "webp" || ext == "png" || ext == "jpg" || ext == "jpeg";
}

std::string comBarras(std::string p) {
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

constexpr std::array<std::string_view, 69> kRecusadas{
    "exe",  "msi",      "msp",      "com",     "scr",    "dll",   "so",      "dylib", "apk",    "app",
    "dmg",  "pkg",      "deb",      "rpm",     "iso",    "img",   "bin",     "jar",   "class",  "bat",
    "cmd",  "ps1",      "vbs",      "vbe",     "wsf",    "wsh",   "sh",      "bash",  "zsh",    "reg",
    "lnk",  "desktop",  "service",  "zip",     "rar",    "7z",    "tar",     "gz",    "gzip",   "bz2",
    "xz",   "cab",      "arj",      "tgz",     "tbz",    "tbz2",  "txz",     "zst",   "lz4",    "ace",
    "war",  "ear",      "crx",      "xpi",     "hta",    "pif",   "cpl",     "ocx",   "sys",    "command",
    "run",  "appimage", "gadget",   "workflow", "action", "scpt", "scptd",   "wasm",  "elf"};

// Attachments and extracted texts are the person's alone: without a home
// folder there is no library, never one in the shared temporary folder.
fs::path casaZerezi() { return fs::path(plataforma::pastaPessoal()) / ".zerezi"; }

// The nearest existing folder resolved, the rest appended as written.
fs::path resolvido(const fs::path& p) {
  std::error_code ec;
  auto r = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : r;
}

bool contem(const fs::path& raiz, const fs::path& p) {
  auto r = raiz.begin(), q = p.begin();
  for (; r != raiz.end(); ++r, ++q) {
    if (r->empty()) continue; // a trailing separator
    if (q == p.end() || *r != *q) return false;
  }
  return q != p.end(); // strictly inside
}

} // namespace

using documentos::extensaoDe;

namespace biblioteca {

OrigemImagem origemDaImagem(const Message& m) {
  if (m.role == "user") return OrigemImagem::enviada;
  for (const auto& a : m.acoes) {
    if (a.campos().ferramenta == "gerar_imagem") return OrigemImagem::gerada;
  }
  return OrigemImagem::recebida;
}

OrigemImagem origemDaParte(const Message& m, const ContentPart& p) {
  if (m.role == "user") return OrigemImagem::enviada;
  if (p.type() == "arquivo_remoto") return OrigemImagem::gerada;
  if (p.fonte() && !p.fonte()->empty()) return OrigemImagem::gerada;
  std::string n = base::minusculasAscii(p.nome().value_or(""));
  if (n.starts_with("imagem-gerada-")) return OrigemImagem::gerada;
  if (p.type() == "image" && nomeDeGerador(n)) return OrigemImagem::gerada;
  std::string caminho = comBarras(p.path().value_or(""));
  if (caminho.find("/imagens/geradas/") != std::string::npos) return OrigemImagem::gerada;
  if (caminho.find("/biblioteca-privada/") != std::string::npos ||
      caminho.find("/imagens/privadas/") != std::string::npos)
    return OrigemImagem::gerada;
  return origemDaImagem(m);
}

namespace {

bool umDe(std::string_view v, std::initializer_list<std::string_view> lista) {
  return std::find(lista.begin(), lista.end(), v) != lista.end();
}

bool mimeRaster(std::string_view mime) {
  auto m = base::minusculasAscii(base::aparar(mime));
  return umDe(m, {"image/jpeg", "image/png", "image/webp", "image/gif"});
}

} // namespace

TipoDoArquivo tipoDoArquivo(std::string_view nomeOuCaminho, std::string_view mime) {
  const auto e = extensaoDe(nomeOuCaminho);
  if (umDe(e, {"jpg", "jpeg", "png", "webp", "gif"})) return TipoDoArquivo::imagem;
  if (umDe(e, {"mp4", "mov", "webm", "mkv", "avi", "m4v"})) return TipoDoArquivo::video;
  if (umDe(e, {"mp3", "wav", "ogg", "m4a", "aac", "flac", "opus"})) return TipoDoArquivo::audio;
  if (umDe(e, {"glb", "gltf", "stl", "obj", "fbx", "3mf", "ply", "usdz"})) return TipoDoArquivo::modelo3d;
  if (umDe(e, {"py",   "js",  "ts",   "tsx",  "jsx",  "dart", "php", "java", "kt",   "swift", "c",   "h",
               "cpp",  "cs",  "go",   "rs",   "rb",   "sh",   "ps1", "sql",  "html", "htm",   "css", "scss",
               "json", "yaml", "yml", "xml",  "toml", "ini",  "lua", "r",    "vue",  "svelte"}))
    return TipoDoArquivo::codigo;
  if (!e.empty()) return TipoDoArquivo::documento;
  if (mimeRaster(mime)) return TipoDoArquivo::imagem;
  const auto m = base::minusculasAscii(base::aparar(mime));
  if (m.starts_with("video/")) return TipoDoArquivo::video;
  if (m.starts_with("audio/")) return TipoDoArquivo::audio;
  if (m.starts_with("model/")) return TipoDoArquivo::modelo3d;
  if (!m.empty() && m != "application/octet-stream") return TipoDoArquivo::documento;
  return TipoDoArquivo::outro;
}

std::string_view nomeDoTipo(TipoDoArquivo tipo) {
  switch (tipo) {
  case TipoDoArquivo::imagem: return "imagem";
  case TipoDoArquivo::video: return "video";
  case TipoDoArquivo::documento: return "documento";
  case TipoDoArquivo::codigo: return "codigo";
  case TipoDoArquivo::modelo3d: return "modelo3d";
  case TipoDoArquivo::audio: return "audio";
  case TipoDoArquivo::outro: break;
  }
  return "outro";
}

std::string_view nomeDaOrigem(OrigemDoFiltro origem) {
  switch (origem) {
  case OrigemDoFiltro::geradas: return "geradas";
  case OrigemDoFiltro::enviadas: return "enviadas";
  case OrigemDoFiltro::recebidas: return "recebidas";
  case OrigemDoFiltro::todas: break;
  }
  return "todas";
}

} // namespace biblioteca

namespace {
const std::string& nomeUsado(const ItemDaBiblioteca& i) { return base::aparar(i.nome).empty() ? i.caminho : i.nome; }
} // namespace

TipoDoArquivo ItemDaBiblioteca::tipo() const {
  const auto& n = nomeUsado(*this);
  const auto t = biblioteca::tipoDoArquivo(n, "");
  if (t != TipoDoArquivo::outro && t != TipoDoArquivo::documento) return t;
  if (ehImagemRaster()) return TipoDoArquivo::imagem;
  return biblioteca::tipoDoArquivo(n, mime);
}

bool ItemDaBiblioteca::ehImagemRaster() const {
  return biblioteca::umDe(extensaoDe(nomeUsado(*this)), {"jpg", "jpeg", "png", "webp", "gif"}) ||
         biblioteca::mimeRaster(mime);
}

bool ItemDaBiblioteca::videoSemArquivo() const {
  if (videoId.empty()) return false;
  if (caminho.empty()) return true;
  std::error_code ec;
  return !fs::exists(caminho, ec);
}

const FiltroDaBiblioteca& FiltroDaBiblioteca::padrao() {
  static const FiltroDaBiblioteca f;
  return f;
}

bool FiltroDaBiblioteca::aceita(const ItemDaBiblioteca& item) const {
  if (!tipos.empty()) {
    const auto t = item.tipo();
    // "Documentos" also admits files of no known type.
    if (!tipos.count(t) && !(t == TipoDoArquivo::outro && tipos.count(TipoDoArquivo::documento))) return false;
  }
  switch (origem) {
  case OrigemDoFiltro::todas: return true;
  case OrigemDoFiltro::geradas: return item.origem == OrigemImagem::gerada;
  case OrigemDoFiltro::enviadas: return item.origem == OrigemImagem::enviada;
  case OrigemDoFiltro::recebidas: return item.origem == OrigemImagem::recebida;
  }
  return true;
}

FiltroDaBiblioteca FiltroDaBiblioteca::copiar(std::optional<std::set<TipoDoArquivo>> novosTipos,
                                              std::optional<OrigemDoFiltro> novaOrigem) const {
  FiltroDaBiblioteca f = *this;
  if (novosTipos) f.tipos = std::move(*novosTipos);
  if (novaOrigem) f.origem = *novaOrigem;
  return f;
}

namespace documentos {

std::string extensaoDe(std::string_view nome) {
  auto barra = nome.find_last_of("/\\");
  auto base = barra == std::string_view::npos ? nome : nome.substr(barra + 1);
  auto baixo = base::minusculasAscii(base);
  if (baixo == "dockerfile" || baixo == "makefile" || baixo == "gitignore") return baixo;
  auto ponto = base.rfind('.');
  // A leading dot alone (".bashrc") or a trailing one is no extension.
  if (ponto == std::string_view::npos || ponto == 0 || ponto + 1 == base.size()) return {};
  return base::minusculasAscii(base.substr(ponto + 1));
}

bool extensaoRecusada(std::string_view extensao) {
  return extensao.empty() || std::find(kRecusadas.begin(), kRecusadas.end(), extensao) != kRecusadas.end();
}

bool permitidoNaBiblioteca(std::string_view nome) { return !extensaoRecusada(extensaoDe(base::aparar(nome))); }

} // namespace documentos

namespace biblioteca {

std::string pastaDasMidias(std::string_view sub) {
  fs::path p = casaZerezi() / "biblioteca";
  auto s = base::aparar(sub);
  if (!s.empty()) p /= s;
  if (g_mkdir_with_parents(p.c_str(), 0700) != 0)
    throw std::runtime_error("não criei " + p.string() + ": " + std::strerror(errno));
  return p.string();
}

std::vector<std::string> raizesDasMidias() {
  std::vector<std::string> r;
  if (auto casa = plataforma::pastaPessoalOuNada(); !casa.empty())
    r.push_back((fs::path(casa) / ".zerezi" / "biblioteca").string());
  auto suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (!suporte.empty()) r.push_back((fs::path(suporte) / "biblioteca").string());
  return r;
}

bool dentroDasPastasDeMidia(const std::string& caminho) {
  fs::path p(caminho);
  if (caminho.empty() || !p.is_absolute() || !p.has_filename()) return false;
  auto nome = p.filename();
  if (nome == "." || nome == "..") return false;
  // The entry itself is not followed: removing a link removes only the link.
  fs::path alvo = resolvido(p.parent_path()) / nome;
  for (const auto& raiz : raizesDasMidias()) {
    if (contem(resolvido(raiz), alvo)) return true;
  }
  return false;
}

} // namespace biblioteca

} // namespace zerezi
