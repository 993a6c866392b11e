#include "agentes_encontrados/leitores.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "agentes_encontrados/leitores_privado.hpp"
#include "base/cancelamento.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/acesso_na_raiz.hpp"

namespace zerezi {
namespace leitura_de_agentes {

[[noreturn]] void recusar(const char* motivo) { throw FalhaDeAgentes(motivo); }

// POSIX normalisation of "/"-separated segments: "." and empty dropped, a
// segment followed by ".." dropped with it; a ".." that climbs above the
// start stays.
std::vector<std::string> normalizar(const std::string& caminho) {
  std::vector<std::string> r;
  std::size_t pos = 0;
  while (pos <= caminho.size()) {
    auto barra = caminho.find('/', pos);
    if (barra == std::string::npos) barra = caminho.size();
    std::string s = caminho.substr(pos, barra - pos);
    pos = barra + 1;
    if (s.empty() || s == ".") continue;
    if (s == ".." && !r.empty() && r.back() != "..") {
      r.pop_back();
      continue;
    }
    r.push_back(std::move(s));
  }
  return r;
}

void exigirPermissao() {
  if (Permissoes::instance().de(Capacidade::arquivos) == Permissao::negar || Permissoes::naCercaDaDazudir())
    recusar("permissao");
}

std::string texto(const std::vector<std::string>& partes, bool absoluto) {
  std::string r;
  for (const auto& p : partes) r += (r.empty() && !absoluto ? "" : "/") + p;
  return r.empty() && absoluto ? "/" : r;
}

// Raw bytes to text: at most 65,536 of them, no NUL, strict UTF-8.
std::string textoDosBytes(const char* dados, std::size_t n) {
  if (n > kMaxBytes || std::memchr(dados, '\0', n)) recusar("conteudo");
  if (!g_utf8_validate_len(dados, n, nullptr)) throw std::runtime_error("utf8");
  return std::string(dados, n);
}

} // namespace leitura_de_agentes

namespace {

using namespace leitura_de_agentes;
using namespace std::chrono_literals;
constexpr auto kPrazoDaOperacao = 4s;

bool contemSemCaixa(const std::string& s, std::string_view parte) {
  std::string m = s;
  for (auto& c : m) c = static_cast<char>(g_ascii_tolower(c));
  return m.find(parte) != std::string::npos;
}

// The target's components from the file-system root, inside the root and
// the project's fence.
std::vector<std::string> resolverLocal(const std::string& raiz, const std::string& caminho) {
  exigirPermissao();
  const std::string absoluta = raiz.starts_with("/") ? raiz : Permissoes::canonico(raiz);
  const auto base = normalizar(absoluta);
  const auto alvo = normalizar(absoluta + "/" + caminho);
  if (alvo.size() < base.size() || !std::equal(base.begin(), base.end(), alvo.begin())) recusar("escopo");
  for (const auto& s : alvo)
    if (s == "..") recusar("escopo");
  if (!Permissoes::instance().dentroDaCerca(texto(alvo, true))) recusar("escopo");
  return alvo;
}

// Every folder from "/" down is opened from the one above it without
// following links, so a link swapped in after any check is still refused.
std::optional<na_raiz::Descritor> abrirPastaSemLinks(std::span<const std::string> pastas, const std::string& caminho) {
  try {
    return na_raiz::abrirPasta("/", pastas, false, caminho);
  } catch (const ErroDeEstadoDoArquivo&) {
    recusar("link");
  }
}

std::optional<std::string> lerLocal(const std::vector<std::string>& alvo) {
  if (alvo.empty()) return std::nullopt;
  const std::string caminho = texto(alvo, true);
  const std::span<const std::string> pastas(alvo.data(), alvo.size() - 1);
  auto dir = abrirPastaSemLinks(pastas, caminho);
  if (!dir) return std::nullopt;
  const int fd = ::openat(dir->get(), alvo.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int erro = errno;
    if (erro == ENOENT || erro == ENOTDIR) return std::nullopt;
    struct stat st {};
    if (erro == ELOOP ||
        (::fstatat(dir->get(), alvo.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
      recusar("link");
    if (erro == EACCES || erro == EPERM) recusar("permissao");
    throw std::runtime_error(std::strerror(erro));
  }
  na_raiz::Descritor arquivo(fd);
  struct stat st {};
  if (::fstat(arquivo.get(), &st) != 0) throw std::runtime_error(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > kMaxBytes) recusar("limite_arquivo");
  const int flags = ::fcntl(arquivo.get(), F_GETFL);
  if (flags >= 0) ::fcntl(arquivo.get(), F_SETFL, flags & ~O_NONBLOCK);
  std::string bytes(kMaxBytes + 1, '\0');
  std::size_t lidos = 0;
  while (lidos < bytes.size()) {
    const ssize_t n = ::read(arquivo.get(), bytes.data() + lidos, bytes.size() - lidos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::strerror(errno));
    if (n == 0) break;
    lidos += static_cast<std::size_t>(n);
  }
  return textoDosBytes(bytes.data(), lidos);
}

std::vector<EntradaDeAgente> listarLocal(const std::vector<std::string>& alvo) {
  const std::string caminho = texto(alvo, true);
  auto dir = abrirPastaSemLinks(alvo, caminho);
  if (!dir) return {};
  const int copia = ::dup(dir->get());
  if (copia < 0) throw std::runtime_error(std::strerror(errno));
  DIR* d = ::fdopendir(copia);
  if (!d) {
    ::close(copia);
    throw std::runtime_error(std::strerror(errno));
  }
  struct Fechar {
    DIR* d;
    ~Fechar() { ::closedir(d); }
  } fechar{d};
  std::vector<EntradaDeAgente> r;
  while (dirent* e = ::readdir(d)) {
    const std::string nome = e->d_name;
    if (nome == "." || nome == "..") continue;
    unsigned char tipo = e->d_type;
    if (tipo == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(dir->get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      tipo = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
    }
    if (tipo != DT_REG && tipo != DT_DIR) continue;
    if (r.size() >= static_cast<std::size_t>(LeitorLocalDeAgentes::kMaxEntradas)) recusar("limite_pasta");
    r.push_back({nome, tipo == DT_DIR});
  }
  return r;
}

// The folder's names, for answering later paths through a missing name;
// none when it cannot be read or holds more than a listing may.
std::optional<LeitorLocalDeAgentes::Vista> vistaDe(std::vector<std::string> pasta) {
  try {
    auto dir = abrirPastaSemLinks(pasta, texto(pasta, true));
    if (!dir) return std::nullopt;
    const int copia = ::dup(dir->get());
    if (copia < 0) return std::nullopt;
    DIR* d = ::fdopendir(copia);
    if (!d) {
      ::close(copia);
      return std::nullopt;
    }
    struct Fechar {
      DIR* d;
      ~Fechar() { ::closedir(d); }
    } fechar{d};
    LeitorLocalDeAgentes::Vista v;
    v.pasta = std::move(pasta);
    while (dirent* e = ::readdir(d)) {
      const std::string nome = e->d_name;
      if (nome == "." || nome == "..") continue;
      v.nomes.push_back(nome);
      unsigned char tipo = e->d_type;
      if (tipo == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(dir->get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        tipo = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
      }
      if (tipo != DT_REG && tipo != DT_DIR) continue;
      if (v.entradas.size() >= static_cast<std::size_t>(LeitorLocalDeAgentes::kMaxEntradas)) return std::nullopt;
      v.entradas.push_back({nome, tipo == DT_DIR});
    }
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

// Blocking work on a worker, given up after 4 s; the worker runs on and its
// answer is dropped.
template <typename F> auto noTrabalhador(F fn, const char* oque) -> base::Tarefa<std::invoke_result_t<F&>> {
  base::Cancelamento prazo;
  auto relogio = [](base::Cancelamento c, base::Cancelamento fim) -> base::Tarefa<void> {
    try {
      co_await base::esperar(std::chrono::duration_cast<std::chrono::milliseconds>(kPrazoDaOperacao), fim);
      c.cancelar();
    } catch (const base::TarefaCancelada&) {}
  };
  base::Cancelamento fim;
  base::disparar(relogio(prazo, fim), "prazo do leitor de agentes");
  try {
    auto r = co_await base::emTrabalhador(std::move(fn), prazo);
    fim.cancelar();
    co_return r;
  } catch (const base::TarefaCancelada&) {
    fim.cancelar();
    throw std::runtime_error(std::string("tempo esgotado: ") + oque);
  } catch (...) {
    fim.cancelar();
    throw;
  }
}

} // namespace

bool arquivoDeAgentePermitido(const std::string& caminho) {
  std::string c = caminho;
  for (auto& ch : c)
    if (ch == '\\') ch = '/';
  const auto partes = normalizar(c);
  if (partes.empty()) return false;
  for (const auto& s : partes)
    if (s == ".." || s == ".env" || contemSemCaixa(s, "secret")) return false;
  const std::string& ultimo = partes.back();
  const std::string normal = texto(partes, false);
  const std::string_view n(normal);
  for (const char* nome :
       {"AGENTS.md", "CLAUDE.md", "GEMINI.md", "claude_desktop_config.json", ".mcp.json", ".claude.json"})
    if (ultimo == nome) return true;
  for (const char* fim :
       {".github/copilot-instructions.md", ".codex/config.toml", ".cursor/mcp.json", ".vscode/mcp.json"})
    if (n.ends_with(fim)) return true;
  const std::string comBarra = "/" + normal;
  auto contem = [&](const char* pasta) { return comBarra.find(std::string("/") + pasta) != std::string::npos; };
  const bool md = std::string_view(ultimo).ends_with(".md");
  if (md && contem(".claude/agents/")) return true;
  if (ultimo == "SKILL.md" && (contem(".claude/skills/") || contem(".codex/skills/"))) return true;
  if ((md || std::string_view(ultimo).ends_with(".mdc")) && contem(".cursor/rules/")) return true;
  return false;
}

bool LeitorLocalDeAgentes::ausenteNaVista(const std::vector<std::string>& alvo) const {
  if (!vista_) return false;
  const auto& p = vista_->pasta;
  if (alvo.size() <= p.size() || !std::equal(p.begin(), p.end(), alvo.begin())) return false;
  return std::find(vista_->nomes.begin(), vista_->nomes.end(), alvo[p.size()]) == vista_->nomes.end();
}

base::Tarefa<std::optional<std::string>> LeitorLocalDeAgentes::ler(std::string caminho) {
  if (!arquivoDeAgentePermitido(caminho)) recusar("arquivo");
  const auto alvo = resolverLocal(raiz_, caminho);
  if (ausenteNaVista(alvo)) co_return std::nullopt;
  const bool daPasta = vista_ && vista_->pasta.size() + 1 == alvo.size() &&
                       std::equal(vista_->pasta.begin(), vista_->pasta.end(), alvo.begin());
  if (daPasta || alvo.empty()) {
    auto t = noTrabalhador([alvo] { return lerLocal(alvo); }, "leitura");
    co_return co_await std::move(t);
  }
  // The parent's names come with the read, in the same trip.
  using Par = std::pair<std::optional<Vista>, std::optional<std::string>>;
  auto t = noTrabalhador(
      [alvo]() -> Par {
        auto vista = vistaDe({alvo.begin(), alvo.end() - 1});
        if (vista && std::find(vista->nomes.begin(), vista->nomes.end(), alvo.back()) == vista->nomes.end())
          return {std::move(vista), std::nullopt};
        auto texto = lerLocal(alvo);
        return {std::move(vista), std::move(texto)};
      },
      "leitura");
  auto [vista, texto] = co_await std::move(t);
  if (vista) vista_ = std::move(vista);
  co_return texto;
}

base::Tarefa<std::vector<EntradaDeAgente>> LeitorLocalDeAgentes::listar(std::string caminho) {
  const auto alvo = resolverLocal(raiz_, caminho);
  if (ausenteNaVista(alvo)) co_return std::vector<EntradaDeAgente>{};
  if (vista_ && vista_->pasta == alvo) co_return vista_->entradas;
  auto t = noTrabalhador([alvo] { return listarLocal(alvo); }, "listagem");
  co_return co_await std::move(t);
}

} // namespace zerezi
