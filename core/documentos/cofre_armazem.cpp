// The vault's storage: safe relative paths, the folder back-end and the
// document-tree back-end.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/documentos/cofre_obsidian.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxItensDoCofre = 20000;
constexpr std::uintmax_t kMaxBytesDaNota = 5 * 1024 * 1024;

std::string recusaDeCaminho(std::string_view entrada) {
  return "Caminho \"" + std::string(entrada) + "\" recusado: use um caminho relativo ao cofre, sem \"..\".";
}

[[noreturn]] void falharComSistema(const std::string& oque, int erro) {
  throw std::system_error(erro, std::generic_category(), oque);
}

// Lexical normal form without a trailing separator.
fs::path normalDoCofre(const fs::path& p) {
  fs::path n = p.lexically_normal();
  std::string s = n.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return fs::path(s);
}

bool dentroDe(const fs::path& alvo, const fs::path& raiz) {
  const std::string a = alvo.string();
  const std::string r = raiz.string();
  if (a == r) return true;
  const std::string prefixo = r.ends_with('/') ? r : r + "/";
  return a.starts_with(prefixo);
}

std::string lerArquivoInteiro(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) falharComSistema(p.string(), errno ? errno : EIO);
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) falharComSistema(p.string(), EIO);
  return s.str();
}

std::string comoUtf8Estrito(std::string bytes, const std::string& caminho) {
  if (!base::utf8SemReparo(bytes)) throw std::runtime_error("A nota \"" + caminho + "\" não está em UTF-8.");
  return bytes;
}

void escreverTudo(int fd, std::string_view dados, const std::string& onde) {
  while (!dados.empty()) {
    const ssize_t n = ::write(fd, dados.data(), dados.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      falharComSistema(onde, errno);
    }
    dados.remove_prefix(static_cast<std::size_t>(n));
  }
}

// An owned file descriptor.
class Descritor {
public:
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descritor(Descritor&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Descritor& operator=(Descritor&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int get() const { return fd_; }

private:
  int fd_ = -1;
};

std::string recusaDeLink(const std::string& caminho) {
  return "Caminho \"" + caminho + "\" passa por um link simbólico; nada foi gravado.";
}

bool ehLinkEm(int pasta, const std::string& nome) {
  struct stat st {};
  return ::fstatat(pasta, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The segments of a vault-relative path; refused when one could climb or
// the path starts from the top.
std::vector<std::string> segmentosDe(const std::string& caminho) {
  if (caminho.empty() || caminho.front() == '/') throw CaminhoForaDoCofre(recusaDeCaminho(caminho));
  std::vector<std::string> r;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fim = caminho.find('/', inicio);
    r.push_back(caminho.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
    if (r.back().empty() || r.back() == "." || r.back() == "..") throw CaminhoForaDoCofre(recusaDeCaminho(caminho));
    if (fim == std::string::npos) return r;
    inicio = fim + 1;
  }
}

// The note's folder, opened from the vault's root one step at a time, each
// from the one above without following a link; missing steps are made. The
// root is the person's own choice and is resolved once, links and all.
Descritor abrirPastaDaNota(const std::string& raiz, const std::vector<std::string>& pastas,
                           const std::string& caminho) {
  std::error_code ec;
  const fs::path real = fs::canonical(raiz, ec);
  if (ec) throw std::runtime_error("A pasta do cofre não existe mais: " + raiz);
  const int fd = ::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) falharComSistema(raiz, errno);
  Descritor atual(fd);
  for (const auto& nome : pastas) {
    int proxima = ::openat(atual.get(), nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (proxima < 0 && errno == ENOENT) {
      if (::mkdirat(atual.get(), nome.c_str(), 0777) != 0 && errno != EEXIST) falharComSistema(caminho, errno);
      proxima = ::openat(atual.get(), nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (proxima < 0) {
      const int erro = errno;
      if (erro == ELOOP || ehLinkEm(atual.get(), nome)) throw CaminhoForaDoCofre(recusaDeLink(caminho));
      falharComSistema(caminho, erro);
    }
    atual = Descritor(proxima);
  }
  return atual;
}

// Publishes `tmp` as `nome` in the same folder only when nothing is there
// yet: a note made by someone else after the last check survives.
bool publicarSemSobrescrever(int pasta, const std::string& tmp, const std::string& nome, const std::string& caminho) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(pasta, tmp.c_str(), pasta, nome.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) falharComSistema(caminho, errno);
#endif
  // A file system without the flag: a hard link fails the same way on a taken name.
  if (::linkat(pasta, tmp.c_str(), pasta, nome.c_str(), 0) != 0) {
    if (errno == EEXIST) return false;
    falharComSistema(caminho, errno);
  }
  ::unlinkat(pasta, tmp.c_str(), 0);
  return true;
}

// The note written under a temporary name beside it and renamed over, all
// within its folder held open: a link swapped in on the way after a check
// leads the write nowhere, and nobody ever reads half a note.
void gravarNaPasta(const std::string& raiz, const std::string& caminho, std::string_view conteudo, ModoGravacao modo,
                   const std::function<void()>& antesDePublicar) {
  std::vector<std::string> pastas = segmentosDe(caminho);
  const std::string nome = pastas.back();
  pastas.pop_back();
  const std::string jaExiste = "Já existe: \"" + caminho + "\".";
  const Descritor pasta = abrirPastaDaNota(raiz, pastas, caminho);

  struct stat st {};
  const bool ha = ::fstatat(pasta.get(), nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (ha && S_ISLNK(st.st_mode)) throw CaminhoForaDoCofre(recusaDeLink(caminho));
  if (modo == ModoGravacao::criar && ha) throw std::runtime_error(jaExiste);

  const std::string tmp = nome + ".zerezi-tmp";
  // Whatever sits at the temporary name (a leftover, a link) goes: the
  // temporary is always a new file of ours.
  ::unlinkat(pasta.get(), tmp.c_str(), 0);
  const int fd = ::openat(pasta.get(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) falharComSistema(caminho, errno);
  auto descartar = [&] { ::unlinkat(pasta.get(), tmp.c_str(), 0); };
  try {
    escreverTudo(fd, conteudo, caminho);
    if (::fsync(fd) != 0) falharComSistema(caminho, errno);
  } catch (...) {
    ::close(fd);
    descartar();
    throw;
  }
  if (::close(fd) != 0) {
    const int e = errno;
    descartar();
    falharComSistema(caminho, e);
  }
  if (antesDePublicar) antesDePublicar();
  if (modo == ModoGravacao::criar) {
    bool publicado = false;
    try {
      publicado = publicarSemSobrescrever(pasta.get(), tmp, nome, caminho);
    } catch (...) {
      descartar();
      throw;
    }
    if (!publicado) {
      descartar();
      throw std::runtime_error(jaExiste);
    }
    return;
  }
  // A link put at the note's name meanwhile is replaced, never followed.
  if (::renameat(pasta.get(), tmp.c_str(), pasta.get(), nome.c_str()) != 0) {
    const int e = errno;
    descartar();
    falharComSistema(caminho, e);
  }
}

} // namespace

std::string caminhoSeguro(std::string_view entrada, bool nota) {
  std::string s = base::aparar(entrada);
  std::replace(s.begin(), s.end(), '\\', '/');
  while (s.starts_with("./")) s.erase(0, 2);
  std::string limpo;
  limpo.reserve(s.size());
  for (char c : s) {
    if (c == '/' && !limpo.empty() && limpo.back() == '/') continue;
    limpo.push_back(c);
  }
  if (limpo.ends_with('/')) limpo.pop_back();

  const bool letraDeDisco = limpo.size() >= 2 && limpo[1] == ':' &&
                            ((limpo[0] >= 'a' && limpo[0] <= 'z') || (limpo[0] >= 'A' && limpo[0] <= 'Z'));
  if (limpo.empty() || limpo.starts_with('/') || letraDeDisco) throw CaminhoForaDoCofre(recusaDeCaminho(entrada));
  std::vector<std::string> segmentos;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fim = limpo.find('/', inicio);
    segmentos.push_back(limpo.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  for (const auto& seg : segmentos) {
    if (seg.empty() || seg == "." || seg == "..") throw CaminhoForaDoCofre(recusaDeCaminho(entrada));
  }
  if (segmentos.front() == ".obsidian" || segmentos.front() == ".trash") {
    throw CaminhoForaDoCofre("A pasta \"" + segmentos.front() + "\" é do próprio Obsidian e fica fora do alcance.");
  }
  if (nota && !base::minusculasAscii(limpo).ends_with(".md")) limpo += ".md";
  return limpo;
}

// ---- folder back-end ----

std::string ArmazemPasta::_abs(const std::string& caminho) const {
  const fs::path raiz = normalDoCofre(fs::path(raiz_));
  const fs::path alvo = normalDoCofre(fs::path(raiz_) / caminho);
  if (!dentroDe(alvo, raiz)) throw CaminhoForaDoCofre("Caminho \"" + caminho + "\" sai do cofre.");

  // The nearest existing step decides: a link there (or above it) that leads
  // out refuses also the folders still to be made below it.
  std::error_code ec;
  for (fs::path p = alvo;; p = p.parent_path()) {
    if (fs::exists(p, ec)) {
      const fs::path real = fs::canonical(p, ec);
      if (ec) throw CaminhoForaDoCofre("Caminho \"" + caminho + "\" aponta para fora do cofre.");
      const fs::path raizReal = fs::canonical(raiz, ec);
      if (ec || !dentroDe(real, raizReal)) {
        throw CaminhoForaDoCofre("Caminho \"" + caminho + "\" aponta para fora do cofre.");
      }
      break;
    }
    if (p == raiz || !dentroDe(p, raiz) || p == p.parent_path()) break;
  }
  return alvo.string();
}

base::Tarefa<std::vector<ItemDoCofre>> ArmazemPasta::listar() {
  auto andar = [raiz = raiz_]() {
    std::error_code ec;
    if (!fs::is_directory(raiz, ec)) throw std::runtime_error("A pasta do cofre não existe mais: " + raiz);
    std::vector<ItemDoCofre> itens;
    fs::recursive_directory_iterator it(raiz, fs::directory_options::none, ec);
    if (ec) throw std::system_error(ec, raiz);
    const fs::path base = fs::path(raiz);
    for (const fs::recursive_directory_iterator fim; it != fim; it.increment(ec)) {
      if (ec) throw std::system_error(ec, raiz);
      const fs::path rel = it->path().lexically_relative(base);
      const std::string primeiro = rel.begin() == rel.end() ? std::string() : rel.begin()->string();
      if (it->is_symlink(ec)) continue;
      if (it->is_directory(ec)) {
        if (it.depth() == 0 && (primeiro == ".obsidian" || primeiro == ".trash" || primeiro == ".git")) {
          it.disable_recursion_pending();
        }
        continue;
      }
      if (!it->is_regular_file(ec)) continue;
      const std::string caminho = rel.generic_string();
      if (!caminho.ends_with(".md")) continue;
      const auto quando = fs::last_write_time(it->path(), ec);
      std::int64_t ms = 0;
      if (!ec) {
        const auto sys = std::chrono::file_clock::to_sys(quando);
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
      }
      itens.push_back(ItemDoCofre{caminho, ms});
      if (itens.size() >= kMaxItensDoCofre) break;
    }
    return itens;
  };
  co_return co_await base::emTrabalhador(std::move(andar));
}

base::Tarefa<std::string> ArmazemPasta::ler(std::string caminho) {
  const std::string alvo = _abs(caminho);
  auto lerNota = [alvo, caminho]() {
    std::error_code ec;
    if (!fs::is_regular_file(alvo, ec)) throw std::runtime_error("Não existe nota em \"" + caminho + "\".");
    const auto tamanho = fs::file_size(alvo, ec);
    if (ec) throw std::system_error(ec, caminho);
    if (tamanho > kMaxBytesDaNota) throw std::runtime_error("Nota grande demais: \"" + caminho + "\".");
    return comoUtf8Estrito(lerArquivoInteiro(alvo), caminho);
  };
  co_return co_await base::emTrabalhador(std::move(lerNota));
}

base::Tarefa<void> ArmazemPasta::gravar(std::string caminho, std::string conteudo, ModoGravacao modo) {
  // The check by name gives a refusal its reason; the write itself trusts
  // nothing of it.
  _abs(caminho);
  auto escrever = [raiz = raiz_, caminho, conteudo = std::move(conteudo), modo, antes = antesDePublicar]() {
    gravarNaPasta(raiz, caminho, conteudo, modo, antes);
  };
  co_await base::emTrabalhador(std::move(escrever));
}

base::Tarefa<bool> ArmazemPasta::existe(std::string caminho) {
  const std::string alvo = _abs(caminho);
  auto ver = [alvo]() {
    std::error_code ec;
    return fs::exists(alvo, ec);
  };
  co_return co_await base::emTrabalhador(std::move(ver));
}

base::Tarefa<std::string> ArmazemPasta::lerConfiguracao(std::string nomeDoArquivo) {
  const fs::path p = fs::path(raiz_) / ".obsidian" / fs::path(nomeDoArquivo).filename();
  auto lerConfig = [p]() { return comoUtf8Estrito(lerArquivoInteiro(p), p.filename().string()); };
  co_return co_await base::emTrabalhador(std::move(lerConfig));
}

// ---- document-tree back-end ----

ArmazemAndroid::Canal& ArmazemAndroid::canal() {
  static Canal c;
  return c;
}

base::Tarefa<nlohmann::json> ArmazemAndroid::chamar(std::string metodo, nlohmann::json argumentos) {
  Canal c = canal();
  if (!c) throw std::runtime_error("Este cofre só abre no aparelho em que foi escolhido.");
  argumentos["uri"] = uri_;
  auto resposta = c(std::move(metodo), std::move(argumentos));
  co_return co_await std::move(resposta);
}

base::Tarefa<std::vector<ItemDoCofre>> ArmazemAndroid::listar() {
  nlohmann::json args = nlohmann::json::object();
  auto chamada = chamar("listar", std::move(args));
  const nlohmann::json r = co_await std::move(chamada);
  std::vector<ItemDoCofre> itens;
  if (!r.is_array()) co_return itens;
  for (const auto& e : r) {
    if (!e.is_object()) continue;
    std::string caminho = base::campo::formaDeTexto(e, "caminho");
    if (!caminho.ends_with(".md")) continue;
    const auto m = base::campo::numero(e, "modificado");
    itens.push_back(ItemDoCofre{std::move(caminho), m ? static_cast<std::int64_t>(*m) : 0});
  }
  co_return itens;
}

base::Tarefa<std::string> ArmazemAndroid::ler(std::string caminho) {
  nlohmann::json args{{"caminho", caminho}};
  auto chamada = chamar("ler", std::move(args));
  const nlohmann::json r = co_await std::move(chamada);
  co_return r.is_string() ? r.get<std::string>() : std::string();
}

base::Tarefa<void> ArmazemAndroid::gravar(std::string caminho, std::string conteudo, ModoGravacao modo) {
  nlohmann::json args{{"caminho", caminho}, {"conteudo", conteudo}, {"criar", modo == ModoGravacao::criar}};
  auto chamada = chamar("gravar", std::move(args));
  co_await std::move(chamada);
}

base::Tarefa<bool> ArmazemAndroid::existe(std::string caminho) {
  nlohmann::json args{{"caminho", caminho}};
  auto chamada = chamar("existe", std::move(args));
  const nlohmann::json r = co_await std::move(chamada);
  co_return r.is_boolean() && r.get<bool>();
}

base::Tarefa<std::string> ArmazemAndroid::lerConfiguracao(std::string nomeDoArquivo) {
  nlohmann::json args{{"caminho", ".obsidian/" + fs::path(nomeDoArquivo).filename().string()}, {"config", true}};
  auto chamada = chamar("ler", std::move(args));
  const nlohmann::json r = co_await std::move(chamada);
  co_return r.is_string() ? r.get<std::string>() : std::string();
}

} // namespace zerezi
