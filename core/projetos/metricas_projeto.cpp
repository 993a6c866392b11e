#include "core/projetos/metricas_projeto.hpp"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/projetos/cliente_ssh.hpp"
#include "core/projetos/estado_pasta_projeto.hpp"

namespace zerezi {

// ---- the record ----

nlohmann::json MetricasProjeto::toMap() const {
  nlohmann::json m = nlohmann::json::object();
  if (arquivos) m["arquivos"] = *arquivos;
  if (bytes) m["bytes"] = *bytes;
  if (bytesLivres) m["bytes_livres"] = *bytesLivres;
  if (ultimaEdicaoMs) m["ultima_edicao_ms"] = *ultimaEdicaoMs;
  if (sistema && !base::aparar(*sistema).empty()) m["sistema"] = base::aparar(*sistema);
  if (arquitetura && !base::aparar(*arquitetura).empty()) m["arquitetura"] = base::aparar(*arquitetura);
  if (mudancas) m["mudancas"] = *mudancas;
  m["parcial"] = parcial;
  return m;
}

namespace {

std::optional<std::int64_t> contagemDoMapa(const nlohmann::json& mapa, const char* chave) {
  auto it = mapa.find(chave);
  if (it == mapa.end() || it->is_null()) return std::nullopt;
  // A real past 64 bits is clamped to them.
  if (it->is_number()) return base::campo::comoInteiro(*it);
  // Raises type_error for anything else but a flag, which reads as 0 or 1.
  return static_cast<std::int64_t>(it->get<double>());
}

std::optional<std::string> textoDoMapa(const nlohmann::json& mapa, const char* chave) {
  auto t = base::aparar(base::campo::formaDeTexto(mapa, chave));
  if (t.empty()) return std::nullopt;
  return t;
}

} // namespace

MetricasProjeto MetricasProjeto::fromMap(const nlohmann::json& mapa) {
  MetricasProjeto m;
  if (!mapa.is_object()) return m;
  m.arquivos = contagemDoMapa(mapa, "arquivos");
  m.bytes = contagemDoMapa(mapa, "bytes");
  m.bytesLivres = contagemDoMapa(mapa, "bytes_livres");
  m.mudancas = contagemDoMapa(mapa, "mudancas");
  if (auto it = mapa.find("ultima_edicao_ms"); it != mapa.end() && it->is_number()) {
    const auto ms = base::campo::comoInteiro(*it);
    if (ms && *ms >= 1) m.ultimaEdicaoMs = ms;
  }
  m.sistema = textoDoMapa(mapa, "sistema");
  m.arquitetura = textoDoMapa(mapa, "arquitetura");
  if (auto it = mapa.find("parcial"); it != mapa.end() && it->is_boolean()) m.parcial = it->get<bool>();
  return m;
}

bool MetricasProjeto::vazia() const {
  auto embranco = [](const std::optional<std::string>& t) { return !t || base::aparar(*t).empty(); };
  return !arquivos && !bytes && !bytesLivres && !ultimaEdicaoMs && !mudancas && embranco(sistema) &&
         embranco(arquitetura);
}

// ---- this device ----

namespace {

std::vector<std::string> linhasNaoVazias(const std::string& texto) {
  std::vector<std::string> linhas;
  std::string atual;
  auto fechar = [&] {
    if (!base::aparar(atual).empty()) linhas.push_back(atual);
    atual.clear();
  };
  for (char c : texto) {
    if (c == '\r' || c == '\n') {
      fechar();
    } else {
      atual.push_back(c);
    }
  }
  fechar();
  return linhas;
}

std::optional<std::int64_t> inteiroDoTexto(const std::string& texto) {
  const auto t = base::aparar(texto);
  if (t.empty()) return std::nullopt;
  std::size_t i = 0;
  if (t[0] == '-' || t[0] == '+') i = 1;
  if (i == t.size()) return std::nullopt;
  for (std::size_t j = i; j < t.size(); ++j)
    if (!g_ascii_isdigit(t[j])) return std::nullopt;
  try {
    return std::stoll(t);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The output lines of a command, or none when it did not start or ran out of time.
base::Tarefa<std::optional<std::pair<int, std::string>>> saidaLocal(std::vector<std::string> argumentos,
                                                                   std::chrono::milliseconds prazo) {
  std::string saida;
  try {
    auto rodando = base::executarProcessoPorLinhas(
        std::move(argumentos), {},
        [&saida](std::string linha) {
          saida += linha;
          saida += '\n';
          return true;
        },
        prazo);
    auto r = co_await std::move(rodando);
    if (r.expirou || !r.status) co_return std::nullopt;
    co_return std::make_pair(*r.status, saida);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

// git through the hardened runner: no hook, file-system monitor or filter of the folder runs.
base::Tarefa<std::optional<std::pair<int, std::string>>> gitDasMetricas(std::string pasta,
                                                                       std::vector<std::string> argumentos,
                                                                       std::chrono::milliseconds prazo) {
  try {
    // The status is counted line by line: a whole project's, never a cut one.
    auto rodando = executarGitLocal("git", std::move(argumentos), std::move(pasta), {}, prazo, kLimiteListagemGit);
    auto r = co_await std::move(rodando);
    if (saidaGitTruncada(r)) co_return std::nullopt;
    co_return std::make_pair(r.codigoSaida, std::move(r.saida));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

std::string sistemaDesteAparelho() {
  struct utsname u {};
  std::string texto;
  if (::uname(&u) == 0) texto = std::string(u.sysname) + " " + u.release + " " + u.version;
  std::string junto;
  bool quebra = false;
  for (char c : texto) {
    if (c == '\r' || c == '\n') {
      quebra = true;
      continue;
    }
    if (quebra) junto.push_back(' ');
    quebra = false;
    junto.push_back(c);
  }
  if (quebra) junto.push_back(' ');
  junto = base::aparar(junto);
  const auto minusculo = base::minusculas(junto);
  if (junto.empty() || minusculo == "linux") return "Linux";
  if (minusculo.find("linux") != std::string::npos) return junto;
  return "Linux · " + junto;
}

std::optional<std::string> arquiteturaDesteAparelho() {
#if defined(__x86_64__)
  return std::string("linux_x64");
#elif defined(__aarch64__)
  return std::string("linux_arm64");
#elif defined(__i386__)
  return std::string("linux_ia32");
#elif defined(__arm__)
  return std::string("linux_arm");
#elif defined(__riscv) && __riscv_xlen == 64
  return std::string("linux_riscv64");
#else
  return std::nullopt;
#endif
}

base::Tarefa<std::optional<std::int64_t>> mudancasLocais(std::string pasta) {
  using namespace std::chrono_literals;
  auto dentro = gitDasMetricas(pasta, {"rev-parse", "--is-inside-work-tree"}, 3s);
  auto arvore = co_await std::move(dentro);
  if (!arvore || arvore->first != 0 || base::aparar(arvore->second) != "true") co_return std::nullopt;
  auto status = gitDasMetricas(pasta, {"status", "--porcelain=v1", "--untracked-files=normal"}, 4s);
  auto r = co_await std::move(status);
  if (!r || r->first != 0) co_return std::nullopt;
  co_return static_cast<std::int64_t>(linhasNaoVazias(r->second).size());
}

struct ContagemDaPasta {
  bool existe = false;
  std::int64_t arquivos = 0;
  std::int64_t bytes = 0;
  std::optional<std::int64_t> ultimaMs;
  bool parcial = false;
};

// Links are neither followed nor counted.
ContagemDaPasta contarArquivos(const std::string& caminho, LimitesDaColeta limites) {
  namespace fs = std::filesystem;
  ContagemDaPasta c;
  std::error_code ec;
  if (!fs::is_directory(caminho, ec)) return c;
  c.existe = true;
  const auto inicio = std::chrono::steady_clock::now();
  fs::recursive_directory_iterator it(caminho, fs::directory_options::none, ec);
  if (ec) {
    c.parcial = true;
    return c;
  }
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (std::chrono::steady_clock::now() - inicio > std::chrono::milliseconds(limites.milissegundos) ||
        c.arquivos >= limites.itens) {
      c.parcial = true;
      return c;
    }
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0) {
      c.parcial = true;
      continue;
    }
    if (!S_ISREG(info.st_mode)) continue;
    ++c.arquivos;
    c.bytes += info.st_size;
    const std::int64_t ms = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    if (!c.ultimaMs || ms > *c.ultimaMs) c.ultimaMs = ms;
  }
  // An unreadable subfolder ends the walk; what was counted stays.
  if (ec) c.parcial = true;
  return c;
}

} // namespace

base::Tarefa<std::optional<std::int64_t>> espacoLivreProjetoLocal(std::string caminho) {
  using namespace std::chrono_literals;
  // "--": a folder named like an option stays a folder.
  auto df = saidaLocal({"df", "-Pk", "--", caminho}, 4s);
  auto r = co_await std::move(df);
  if (!r) co_return std::nullopt;
  const auto linhas = linhasNaoVazias(r->second);
  if (linhas.size() < 2) co_return std::nullopt;
  std::istringstream campos(base::aparar(linhas.back()));
  std::vector<std::string> partes;
  for (std::string p; campos >> p;) partes.push_back(p);
  if (partes.size() < 4) co_return std::nullopt;
  auto blocos = inteiroDoTexto(partes[3]);
  if (!blocos) co_return std::nullopt;
  co_return *blocos * 1024;
}

base::Tarefa<nlohmann::json> coletarMapaMetricasProjetoLocal(std::string caminho, LimitesDaColeta limites) {
  auto trabalho = base::emTrabalhador([caminho, limites] { return contarArquivos(caminho, limites); });
  auto contagem = co_await std::move(trabalho);
  if (!contagem.existe) co_return nlohmann::json::object();
  MetricasProjeto m;
  m.arquivos = contagem.arquivos;
  m.bytes = contagem.bytes;
  m.ultimaEdicaoMs = contagem.ultimaMs;
  m.parcial = contagem.parcial;
  m.bytesLivres = co_await espacoLivreProjetoLocal(caminho);
  m.sistema = sistemaDesteAparelho();
  m.arquitetura = arquiteturaDesteAparelho();
  m.mudancas = co_await mudancasLocais(caminho);
  co_return m.toMap();
}

base::Tarefa<MetricasProjeto> coletarMetricasProjetoLocal(std::string caminho, LimitesDaColeta limites) {
  auto mapa = co_await coletarMapaMetricasProjetoLocal(std::move(caminho), limites);
  co_return MetricasProjeto::fromMap(mapa);
}

// ---- an SSH host ----

namespace metricas_ssh {

std::string citar(const std::string& texto) {
  std::string r = "'";
  for (char c : texto) {
    if (c == '\'') {
      r += "'\"'\"'";
    } else {
      r.push_back(c);
    }
  }
  r.push_back('\'');
  return r;
}

std::string comando(int segundos, const std::string& script, const std::string& pasta) {
  return "timeout " + std::to_string(segundos) + " sh -c " + citar(script) + " sh " + citar(pasta);
}

const char* const kScriptDoSistema = R"sh(p="$1"
if [ -r /etc/os-release ]; then
  s=$(. /etc/os-release 2>/dev/null; printf '%s' "${PRETTY_NAME:-Linux}")
else
  s=$(uname -s 2>/dev/null)
fi
printf 'sistema=%s\n' "$s"
printf 'arquitetura=%s\n' "$(uname -m 2>/dev/null)"
k=$(df -Pk -- "$p" 2>/dev/null | awk 'END {print $4}')
printf 'bytes_livres=%s\n' "$(( ${k:-0} * 1024 ))"
if git -C "$p" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  n=$(git -C "$p" status --porcelain=v1 --untracked-files=normal 2>/dev/null | awk 'NF {n++} END {print n+0}')
  printf 'mudancas=%s\n' "${n:-0}"
fi
)sh";

const char* const kScriptDosArquivos =
    R"sh(case "$1" in -*) p="./$1" ;; *) p="$1" ;; esac
find "$p" -type f -printf '%s|%T@\n' 2>/dev/null | awk -F'|' '{n++; b+=$1; if ($2+0 > u) u=$2+0} END {printf "arquivos=%d\nbytes=%.0f\nultima=%d\n", n, b, u}')sh";

MetricasProjeto ler(const std::string& saidaDoSistema, const std::string& saidaDosArquivos, bool falhou) {
  std::map<std::string, std::string> valores;
  for (const auto& linha : linhasNaoVazias(saidaDoSistema + "\n" + saidaDosArquivos)) {
    const auto igual = linha.find('=');
    if (igual == std::string::npos || igual == 0) continue;
    valores[base::aparar(linha.substr(0, igual))] = base::aparar(linha.substr(igual + 1));
  }
  auto contagem = [&](const char* chave) -> std::optional<std::int64_t> {
    auto it = valores.find(chave);
    if (it == valores.end()) return std::nullopt;
    auto n = inteiroDoTexto(it->second);
    if (!n || *n < 0) return std::nullopt;
    return n;
  };
  auto texto = [&](const char* chave) -> std::optional<std::string> {
    auto it = valores.find(chave);
    if (it == valores.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
  MetricasProjeto m;
  m.arquivos = contagem("arquivos");
  m.bytes = contagem("bytes");
  m.bytesLivres = contagem("bytes_livres");
  m.mudancas = contagem("mudancas");
  // Seconds whose milliseconds pass an int64 are no time at all.
  if (auto u = inteiroDoTexto(valores.count("ultima") ? valores["ultima"] : "");
      u && *u >= 1 && *u <= std::numeric_limits<std::int64_t>::max() / 1000)
    m.ultimaEdicaoMs = *u * 1000;
  m.sistema = texto("sistema");
  m.arquitetura = texto("arquitetura");
  m.parcial = falhou;
  return m;
}

} // namespace metricas_ssh

namespace {

base::Tarefa<void> executarParaOPrazo(ClienteSsh& cliente, std::string comando,
                                      std::shared_ptr<RespostaCompartilhada<std::optional<std::string>>> r) {
  try {
    auto rodando = cliente.executar(std::move(comando));
    r->cumprir(base::utf8Leniente(co_await std::move(rodando)));
  } catch (const std::exception&) {
    r->cumprir(std::nullopt);
  }
}

base::Tarefa<void> vencerOPrazoSsh(std::chrono::milliseconds prazo,
                                   std::shared_ptr<RespostaCompartilhada<std::optional<std::string>>> r) {
  co_await base::esperar(prazo);
  r->cumprir(std::nullopt);
}

// The command's output, or none on an SSH error or when no answer came in time.
base::Tarefa<std::optional<std::string>> executarComPrazo(ClienteSsh& cliente, std::string comando,
                                                         std::chrono::milliseconds prazo) {
  auto r = std::make_shared<RespostaCompartilhada<std::optional<std::string>>>();
  base::EscopoDeTarefas escopo;
  escopo.disparar(executarParaOPrazo(cliente, std::move(comando), r), "comando de métricas");
  escopo.disparar(vencerOPrazoSsh(prazo, r), "prazo das métricas");
  co_return co_await *r;
}

} // namespace

base::Tarefa<MetricasProjeto> coletarMetricasProjetoSsh(std::function<ClienteSsh*()> cliente, std::string caminho) {
  using namespace std::chrono_literals;
  std::optional<std::string> saidaDoSistema;
  if (ClienteSsh* c = cliente()) {
    auto sistema = executarComPrazo(*c, metricas_ssh::comando(4, metricas_ssh::kScriptDoSistema, caminho), 6s);
    saidaDoSistema = co_await std::move(sistema);
  }
  std::optional<std::string> saidaDosArquivos;
  if (ClienteSsh* c = cliente()) {
    auto arquivos = executarComPrazo(*c, metricas_ssh::comando(6, metricas_ssh::kScriptDosArquivos, caminho), 8s);
    saidaDosArquivos = co_await std::move(arquivos);
  }
  co_return metricas_ssh::ler(saidaDoSistema.value_or(""), saidaDosArquivos.value_or(""),
                              !saidaDoSistema || !saidaDosArquivos);
}

base::Tarefa<MetricasProjeto> coletarMetricasProjetoSsh(ClienteSsh& cliente, std::string caminho) {
  auto coleta = coletarMetricasProjetoSsh([&cliente]() -> ClienteSsh* { return &cliente; }, std::move(caminho));
  co_return co_await std::move(coleta);
}

base::Tarefa<std::optional<std::int64_t>> espacoLivreProjetoSsh(ClienteSsh& cliente, std::string caminho) {
  using namespace std::chrono_literals;
  const auto pasta = base::aparar(caminho);
  auto df = executarComPrazo(
      cliente, "df -Pk -- " + metricas_ssh::citar(pasta.empty() ? "." : caminho) + " 2>/dev/null | awk 'END {print $4}'",
      6s);
  auto saida = co_await std::move(df);
  if (!saida) co_return std::nullopt;
  auto n = inteiroDoTexto(*saida);
  if (!n || *n < 0) co_return std::nullopt;
  co_return *n * 1024;
}

// ---- display ----

std::string formatarBytesProjeto(std::int64_t bytes) {
  if (bytes < 0) bytes = 0;
  struct Unidade {
    double tamanho;
    const char* nome;
  };
  static constexpr Unidade unidades[] = {
      {1099511627776.0, " TB"}, {1073741824.0, " GB"}, {1048576.0, " MB"}, {1024.0, " KB"}};
  for (const auto& u : unidades) {
    if (static_cast<double>(bytes) < u.tamanho) continue;
    const double valor = std::round(static_cast<double>(bytes) / u.tamanho * 10.0) / 10.0;
    // A point whatever the locale.
    char texto[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_formatd(texto, sizeof texto, "%.1f", valor);
    return std::string(texto) + u.nome;
  }
  return std::to_string(bytes) + " B";
}

} // namespace zerezi
