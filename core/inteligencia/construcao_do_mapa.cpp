#include "core/inteligencia/construcao_do_mapa.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/inteligencia/analise_de_codigo.hpp"
#include "core/inteligencia/marcadores.hpp"
#include "core/inteligencia/regras_de_ignorar.hpp"

namespace zerezi::indice {

namespace {

namespace fs = std::filesystem;

struct Caminhada {
  const PedidoDeConstrucao& pedido;
  const Ignorador& ignorador;
  std::unordered_map<std::string, const ArquivoIndexado*> anteriores;
  MapaConstruido r;
  bool parou = false;

  // Entries in name order, so that a truncated map is the same on every run.
  void pasta(const std::string& absoluta, const std::string& relativa, bool ehRaiz) {
    std::error_code erro;
    fs::directory_iterator it(absoluta, erro);
    if (erro) {
      // A sub-folder that cannot be listed is left out; the root must be listable.
      if (ehRaiz) throw fs::filesystem_error("pasta ilegível", absoluta, erro);
      return;
    }
    std::vector<std::pair<std::string, fs::file_type>> itens;
    for (; it != fs::directory_iterator(); it.increment(erro)) {
      if (erro) break;
      std::error_code e2;
      itens.emplace_back(it->path().filename().string(), it->symlink_status(e2).type());
    }
    std::sort(itens.begin(), itens.end());
    for (const auto& [nome, tipo] : itens) {
      if (parou) return;
      const std::string rel = relativa.empty() ? nome : relativa + "/" + nome;
      const std::string abs = absoluta + "/" + nome;
      if (tipo == fs::file_type::directory) {
        // Everything below these is left out by the first rule anyway.
        if (!_pastaSempreIgnorada(nome)) pasta(abs, rel, false);
      } else if (tipo == fs::file_type::regular) {
        arquivo(abs, rel);
      }
    }
  }

  void arquivo(const std::string& abs, const std::string& rel) {
    if (_deveIgnorar(rel, ignorador)) return;
    if (r.mapa.arquivos.size() >= kMaximoDeArquivos) {
      r.mapa.truncado = true;
      parou = true;
      return;
    }
    struct stat st {};
    if (::lstat(abs.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaiorArquivo) return;
    const std::int64_t ms = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    if (!pedido.pendentes.contains(rel)) {
      auto it = anteriores.find(rel);
      if (it != anteriores.end() && it->second->tamanho == st.st_size && it->second->modificadoEm == ms) {
        r.mapa.arquivos.push_back(*it->second);
        ++r.mantidos;
        return;
      }
    }
    if (auto e = _indexar(abs, rel, st.st_size, ms)) {
      r.mapa.arquivos.push_back(std::move(*e));
      ++r.lidos;
    }
  }
};

bool lerTudo(const std::string& caminho, std::string& bytes) {
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bytes.clear();
  char bloco[65536];
  for (;;) {
    const ssize_t n = ::read(fd, bloco, sizeof bloco);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(bloco, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

// As nlohmann's dump writes a string, bad UTF-8 replaced.
void jsonTexto(std::string& r, std::string_view t) {
  std::string reparado;
  if (!base::utf8SemReparo(t)) {
    reparado = base::utf8Leniente(t);
    t = reparado;
  }
  r += '"';
  for (const char c : t) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
    case '"': r += "\\\""; break;
    case '\\': r += "\\\\"; break;
    case '\b': r += "\\b"; break;
    case '\t': r += "\\t"; break;
    case '\n': r += "\\n"; break;
    case '\f': r += "\\f"; break;
    case '\r': r += "\\r"; break;
    default:
      if (u < 0x20) {
        char b[8];
        std::snprintf(b, sizeof b, "\\u%04x", u);
        r += b;
      } else {
        r += c;
      }
    }
  }
  r += '"';
}

void jsonLista(std::string& r, const std::vector<std::string>& v) {
  r += '[';
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) r += ',';
    jsonTexto(r, v[i]);
  }
  r += ']';
}

void jsonContagem(std::string& r, const ContagemOrdenada& c) {
  r += '{';
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (i) r += ',';
    jsonTexto(r, c[i].first);
    r += ':' + std::to_string(c[i].second);
  }
  r += '}';
}

MarcaDoArquivo marcaDoStat(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

[[noreturn]] void falhaDeGravacao(const std::string& caminho) {
  throw fs::filesystem_error("não consegui gravar o índice do projeto", caminho,
                             std::error_code(errno, std::generic_category()));
}

} // namespace

std::string _normalizar(const std::string& caminho) {
  std::string r = fs::path(caminho).lexically_normal().string();
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

std::string _relativo(const std::string& caminho, const std::string& raiz) {
  const std::string c = _normalizar(caminho), base = _normalizar(raiz);
  if (c == base) return ".";
  const std::string prefixo = base.ends_with('/') ? base : base + "/";
  std::string r = c.starts_with(prefixo) ? c.substr(prefixo.size()) : fs::path(c).lexically_relative(base).string();
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

std::optional<ArquivoIndexado> _indexar(const std::string& absoluto, const std::string& relativo,
                                        std::int64_t tamanho, std::int64_t modificadoEm) {
  std::string texto;
  if (!lerTudo(absoluto, texto)) return std::nullopt;
  if (texto.find('\0') != std::string::npos) return std::nullopt;
  if (!g_utf8_validate_len(texto.data(), texto.size(), nullptr)) return std::nullopt;
  ArquivoIndexado a;
  a.caminho = relativo;
  a.tamanho = tamanho;
  a.modificadoEm = modificadoEm;
  a.linguagem = _linguagem(relativo);
  a.simbolos = _simbolos(texto, a.linguagem);
  a.importacoes = _importacoes(texto, a.linguagem);
  a.teste = _ehTeste(relativo);
  return a;
}

std::optional<MapaDoProjeto> lerIndice(const std::string& arquivo, const std::string& raiz) {
  std::string texto;
  if (!lerTudo(arquivo, texto)) return std::nullopt;
  const auto j = nlohmann::ordered_json::parse(texto, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  auto mapa = MapaDoProjeto::fromJson(j);
  if (!mapa || mapa->raiz != raiz) return std::nullopt;
  return mapa;
}

std::optional<MarcaDoArquivo> marcaDe(const std::string& arquivo) {
  struct stat st {};
  if (::stat(arquivo.c_str(), &st) != 0) return std::nullopt;
  return marcaDoStat(st);
}

std::string _textoDoIndice(const MapaDoProjeto& m) {
  std::string r;
  r.reserve(256 + m.arquivos.size() * 256);
  r += "{\"versao\":" + std::to_string(MapaDoProjeto::kVersao) + ",\"raiz\":";
  jsonTexto(r, m.raiz);
  r += ",\"atualizado_em\":" + std::to_string(m.atualizadoEm) + ",\"arquivos\":[";
  for (std::size_t i = 0; i < m.arquivos.size(); ++i) {
    const auto& a = m.arquivos[i];
    if (i) r += ',';
    r += "{\"caminho\":";
    jsonTexto(r, a.caminho);
    r += ",\"tamanho\":" + std::to_string(a.tamanho) + ",\"modificado_em\":" + std::to_string(a.modificadoEm) +
         ",\"linguagem\":";
    jsonTexto(r, a.linguagem);
    if (!a.simbolos.empty()) {
      r += ",\"simbolos\":";
      jsonLista(r, a.simbolos);
    }
    if (!a.importacoes.empty()) {
      r += ",\"importacoes\":";
      jsonLista(r, a.importacoes);
    }
    if (a.teste) r += ",\"teste\":true";
    r += '}';
  }
  r += "],\"linguagens\":";
  jsonContagem(r, m.linguagens);
  r += ",\"marcadores\":";
  jsonLista(r, m.marcadores);
  r += ",\"dependencias\":";
  jsonLista(r, m.dependencias);
  r += ",\"comandos\":";
  jsonLista(r, m.comandos);
  if (!m.atividadeGit.empty()) {
    r += ",\"atividade_git\":";
    jsonContagem(r, m.atividadeGit);
  }
  if (m.truncado) r += ",\"truncado\":true";
  r += '}';
  return r;
}

MarcaDoArquivo gravarIndice(const std::string& arquivo, const std::string& sufixo, const MapaDoProjeto& mapa) {
  const std::string texto = _textoDoIndice(mapa);
  const std::string temporario = arquivo + sufixo;
  // Two builds of one root may overlap; their temporary files must not.
  static std::mutex gravando;
  std::lock_guard trava(gravando);
  const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) falhaDeGravacao(temporario);
  std::size_t escrito = 0;
  while (escrito < texto.size()) {
    const ssize_t n = ::write(fd, texto.data() + escrito, texto.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      ::unlink(temporario.c_str());
      errno = e;
      falhaDeGravacao(temporario);
    }
    escrito += static_cast<std::size_t>(n);
  }
  struct stat st {};
  if (::fsync(fd) != 0 || ::fstat(fd, &st) != 0 || ::close(fd) != 0) {
    const int e = errno;
    ::unlink(temporario.c_str());
    errno = e;
    falhaDeGravacao(temporario);
  }
  // One rename: a reader sees the old index or the new one, never none.
  if (::rename(temporario.c_str(), arquivo.c_str()) != 0) {
    const int e = errno;
    ::unlink(temporario.c_str());
    errno = e;
    falhaDeGravacao(arquivo);
  }
  return marcaDoStat(st);
}

MapaConstruido construirMapa(const PedidoDeConstrucao& pedido) {
  std::optional<MapaDoProjeto> doArquivo;
  const MapaDoProjeto* anterior = nullptr;
  if (pedido.gravado && pedido.gravado->raiz == pedido.raiz && marcaDe(pedido.arquivoDoIndice) == pedido.marcaDoGravado) {
    anterior = pedido.gravado.get();
  } else if ((doArquivo = lerIndice(pedido.arquivoDoIndice, pedido.raiz))) {
    anterior = &*doArquivo;
  }
  const Ignorador ignorador = Ignorador::criar(pedido.raiz);
  Caminhada c{pedido, ignorador, {}, {}, false};
  if (anterior)
    for (const auto& a : anterior->arquivos) c.anteriores.emplace(a.caminho, &a);
  c.pasta(pedido.raiz, "", true);

  MapaDoProjeto& m = c.r.mapa;
  std::sort(m.arquivos.begin(), m.arquivos.end(), [](const auto& x, const auto& y) { return x.caminho < y.caminho; });
  for (const auto& a : m.arquivos)
    if (_ehMarcador(a.caminho)) m.marcadores.push_back(a.caminho);
  LidoDosMarcadores lido = _lerMarcadores(pedido.raiz, m.marcadores);
  for (const auto& a : m.arquivos) {
    if (a.linguagem.empty()) continue;
    auto it = std::find_if(m.linguagens.begin(), m.linguagens.end(), [&](const auto& p) { return p.first == a.linguagem; });
    if (it == m.linguagens.end()) m.linguagens.emplace_back(a.linguagem, 1);
    else ++it->second;
  }
  m.raiz = pedido.raiz;
  m.atualizadoEm = pedido.agoraMs;
  m.dependencias.assign(lido.dependencias.begin(), lido.dependencias.end());
  m.comandos = std::move(lido.comandos);
  if (anterior) m.atividadeGit = anterior->atividadeGit;
  c.anteriores.clear();

  c.r.marca = gravarIndice(pedido.arquivoDoIndice, ".tmp", m);
  return std::move(c.r);
}

} // namespace zerezi::indice
