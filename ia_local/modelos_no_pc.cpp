#include "ia_local/modelos_no_pc.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <unordered_map>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "ia_local/catalogo_de_modelos.hpp"

extern char** environ;

namespace zerezi {

// Named rather than anonymous: the folder is built as one unit.
namespace varredura_de_modelos {

namespace fs = std::filesystem;

std::string minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string juntar(const std::string& base, std::initializer_list<const char*> partes) {
  fs::path p(base);
  for (const char* parte : partes) p /= parte;
  return p.string();
}

// Every regular file below `pasta`, never through a symbolic link. A listing
// error ends the walk; what was met before it is kept.
template <typename F>
void paraCadaArquivo(const fs::path& pasta, F&& fazer) {
  std::error_code ec;
  if (pasta.empty() || !fs::is_directory(fs::status(pasta, ec))) return;
  fs::recursive_directory_iterator it(pasta, fs::directory_options::none, ec);
  if (ec) return;
  for (const fs::recursive_directory_iterator fim; it != fim; it.increment(ec)) {
    if (ec) return;
    // symlink_status: a link is never taken for what it points at, and a
    // FIFO or device is never a file here, so nothing below opens one.
    const fs::file_status st = it->symlink_status(ec);
    if (ec) return;
    if (!fs::is_regular_file(st)) continue;
    const std::uintmax_t tamanho = it->file_size(ec);
    if (ec) {
      ec.clear();
      continue;
    }
    fazer(it->path(), static_cast<std::int64_t>(tamanho));
  }
}

struct Arquivo {
  std::string caminho;
  std::int64_t tamanho = 0;
};

std::vector<ModeloNoPc> varrerGguf(const std::string& pasta, OrigemDoModelo origem) {
  // Groups in the order their first file was met.
  std::vector<std::vector<Arquivo>> grupos;
  std::unordered_map<std::string, std::size_t> indice;
  paraCadaArquivo(pasta, [&](const fs::path& caminho, std::int64_t tamanho) {
    const std::string nome = caminho.filename().string();
    const std::string baixo = minusculas(nome);
    if (!baixo.ends_with(".gguf") || baixo.find("mmproj") != std::string::npos) return;
    // Parts of one split model share a key; a whole file is never grouped
    // with the parts of another, so a stray part cannot hide it.
    std::string chave;
    if (auto parte = parteDoArquivo(nome)) {
      chave = "p:" + (caminho.parent_path() / (nome.substr(0, parte->inicio) + ".gguf")).string();
    } else {
      chave = "a:" + caminho.string();
    }
    auto [onde, novo] = indice.try_emplace(chave, grupos.size());
    if (novo) grupos.emplace_back();
    grupos[onde->second].push_back({caminho.string(), tamanho});
  });

  std::vector<ModeloNoPc> modelos;
  for (auto& grupo : grupos) {
    std::sort(grupo.begin(), grupo.end(), [](const Arquivo& a, const Arquivo& b) { return a.caminho < b.caminho; });
    const std::string nome = fs::path(grupo.front().caminho).filename().string();
    if (auto parte = parteDoArquivo(nome); parte && static_cast<std::size_t>(parte->partes) != grupo.size()) continue;
    ModeloNoPc m;
    m.caminho = grupo.front().caminho;
    m.nome = nome;
    for (const auto& a : grupo) m.tamanho += a.tamanho;
    m.origem = origem;
    modelos.push_back(std::move(m));
  }
  return modelos;
}

// A manifest is a few hundred bytes; anything far bigger is not one.
constexpr std::uintmax_t kMaiorManifesto = 4 * 1024 * 1024;

std::optional<std::string> digestDoModelo(const fs::path& manifesto, std::int64_t tamanho) {
  if (static_cast<std::uintmax_t>(tamanho) > kMaiorManifesto) return std::nullopt;
  std::ifstream in(manifesto, std::ios::binary);
  if (!in) return std::nullopt;
  std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto j = nlohmann::json::parse(texto, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto camadas = j.find("layers");
  if (camadas == j.end() || !camadas->is_array()) return std::nullopt;
  for (const auto& camada : *camadas) {
    if (!camada.is_object()) continue;
    const auto tipo = camada.find("mediaType");
    if (tipo == camada.end() || !tipo->is_string() || *tipo != "application/vnd.ollama.image.model") continue;
    const auto digest = camada.find("digest");
    if (digest == camada.end() || !digest->is_string()) return std::nullopt;
    const std::string& d = digest->get_ref<const std::string&>();
    if (!d.starts_with("sha256:")) return std::nullopt;
    std::string resto = d.substr(7);
    // The digest names a file: hex only, so it can never walk out of blobs/.
    if (resto.empty() || !std::all_of(resto.begin(), resto.end(), [](char c) { return g_ascii_isxdigit(c); }))
      return std::nullopt;
    return resto;
  }
  return std::nullopt;
}

std::vector<ModeloNoPc> modelosDoOllama(const std::string& raiz) {
  std::vector<ModeloNoPc> modelos;
  if (raiz.empty()) return modelos;
  const fs::path manifestos = fs::path(raiz) / "manifests";
  paraCadaArquivo(manifestos, [&](const fs::path& manifesto, std::int64_t tamanho) {
    try {
      const auto resto = digestDoModelo(manifesto, tamanho);
      if (!resto) return;
      const fs::path blob = fs::path(raiz) / "blobs" / ("sha256-" + *resto);
      if (!ehGguf(blob.string())) return;
      std::error_code ec;
      const std::uintmax_t bytes = fs::file_size(blob, ec);
      if (ec) return;
      std::vector<std::string> partes;
      for (const auto& p : manifesto.lexically_relative(manifestos)) partes.push_back(p.string());
      const std::string tag = partes.empty() ? std::string() : partes.back();
      const std::string modelo = partes.size() >= 2 ? partes[partes.size() - 2] : std::string("modelo");
      ModeloNoPc m;
      m.caminho = blob.string();
      m.nome = modelo + ":" + tag;
      m.tamanho = static_cast<std::int64_t>(bytes);
      m.origem = OrigemDoModelo::ollama;
      modelos.push_back(std::move(m));
    } catch (const std::exception&) {
      // One bad manifest skips only itself.
    }
  });
  return modelos;
}

} // namespace varredura_de_modelos
namespace vm = varredura_de_modelos;


std::string ModeloNoPc::apelido() const {
  std::string s = vm::minusculas(nome);
  if (s.ends_with(".gguf")) s.resize(s.size() - 5);
  // "-NNNNN-of-NNNNN"
  if (s.size() >= 15) {
    const std::string_view f = std::string_view(s).substr(s.size() - 15);
    const auto digitos = [](std::string_view d) {
      return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (f[0] == '-' && digitos(f.substr(1, 5)) && f.substr(6, 4) == "-of-" && digitos(f.substr(10, 5)))
      s.resize(s.size() - 15);
  }
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    const bool permitido = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == ':' || c == '_';
    // Runs of anything else, and of dashes, become one dash.
    if (!permitido) {
      if (r.empty() || r.back() != '-') r.push_back('-');
    } else {
      r.push_back(c);
    }
  }
  // A name of symbols alone leaves only a dash: no name to serve it under.
  if (r.find_first_not_of('-') == std::string::npos) return "modelo-local";
  return r;
}

PastasConhecidas PastasConhecidas::doProcesso() {
  PastasConhecidas p;
  for (char** e = environ; e && *e; ++e) {
    std::string_view par(*e);
    const auto igual = par.find('=');
    if (igual == std::string_view::npos) continue;
    p.ambiente.emplace(std::string(par.substr(0, igual)), std::string(par.substr(igual + 1)));
  }
  for (const char* chave : {"HOME", "USERPROFILE"}) {
    auto it = p.ambiente.find(chave);
    if (it != p.ambiente.end() && !it->second.empty()) {
      p.home = it->second;
      break;
    }
  }
  return p;
}

std::vector<std::string> PastasConhecidas::lmStudio() const {
  // Without a home folder these would be relative to wherever the process runs.
  if (home.empty()) return {};
  return {vm::juntar(home, {".lmstudio", "models"}), vm::juntar(home, {".cache", "lm-studio", "models"})};
}

std::vector<std::string> PastasConhecidas::ollama() const {
  std::vector<std::string> pastas;
  if (auto it = ambiente.find("OLLAMA_MODELS"); it != ambiente.end() && !it->second.empty())
    pastas.push_back(it->second);
  if (!home.empty()) pastas.push_back(vm::juntar(home, {".ollama", "models"}));
  pastas.push_back("/usr/share/ollama/.ollama/models");
  return pastas;
}

std::string PastasConhecidas::pastaPadraoDeModelos() const { return vm::juntar(home, {"ZereziIA", "modelos"}); }

std::vector<ModeloNoPc> procurarModelosNoPcAgora(const std::string& pasta, const PastasConhecidas& pastas) {
  std::vector<ModeloNoPc> todos = vm::varrerGguf(pasta, OrigemDoModelo::zerezi);
  for (const auto& p : pastas.lmStudio()) {
    auto achados = vm::varrerGguf(p, OrigemDoModelo::lmStudio);
    todos.insert(todos.end(), std::make_move_iterator(achados.begin()), std::make_move_iterator(achados.end()));
  }
  for (const auto& p : pastas.ollama()) {
    auto achados = vm::modelosDoOllama(p);
    todos.insert(todos.end(), std::make_move_iterator(achados.begin()), std::make_move_iterator(achados.end()));
  }

  std::vector<ModeloNoPc> modelos;
  std::set<std::string> vistos;
  for (auto& m : todos) {
    if (!vistos.insert(std::filesystem::path(m.caminho).lexically_normal().string()).second) continue;
    modelos.push_back(std::move(m));
  }
  std::stable_sort(modelos.begin(), modelos.end(), [](const ModeloNoPc& a, const ModeloNoPc& b) {
    return vm::minusculas(a.nome) < vm::minusculas(b.nome);
  });
  return modelos;
}

base::Tarefa<std::vector<ModeloNoPc>> procurarModelosNoPc(std::string pasta, PastasConhecidas pastas) {
  auto varrer = base::emTrabalhador(
      [pasta = std::move(pasta), pastas = std::move(pastas)] { return procurarModelosNoPcAgora(pasta, pastas); });
  co_return co_await std::move(varrer);
}

bool ehGguf(const std::string& arquivo) {
  // Non-blocking open: a FIFO or device named like a model must never stall
  // the scan; it is refused by the check below before any read.
  const int fd = ::open(arquivo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char b[4];
    std::size_t lidos = 0;
    while (lidos < sizeof b) {
      const ssize_t n = ::read(fd, b + lidos, sizeof b - lidos);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      lidos += static_cast<std::size_t>(n);
    }
    ok = lidos == 4 && b[0] == 'G' && b[1] == 'G' && b[2] == 'U' && b[3] == 'F';
  }
  ::close(fd);
  return ok;
}

} // namespace zerezi
