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

// The extension of the last component, lower-cased; a leading dot alone is none.
std::string extensaoDe(std::string_view nome) {
  auto barra = nome.find_last_of("/\\");
  auto base = barra == std::string_view::npos ? nome : nome.substr(barra + 1);
  auto ponto = base.rfind('.');
  if (ponto != std::string_view::npos && ponto > 0) {
    auto e = base::minusculasAscii(base.substr(ponto + 1));
    if (!e.empty()) return e;
  }
  auto inteiro = base::minusculasAscii(base);
  if (inteiro == "dockerfile" || inteiro == "makefile" || inteiro == "gitignore") return inteiro;
  return {};
}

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

namespace documentos {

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
