#include "core/ferramentas/busca/busca_de_arquivos.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/entradas_do_catalogo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/terminal/comando_no_terminal.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

namespace fs = std::filesystem;

// Files a walk opens: on this computer as many as a real project holds;
// through a connection, each file a round trip, fewer.
constexpr std::size_t kExaminadosDaBuscaLocal = 100000;
constexpr std::size_t kExaminadosDaBuscaRemota = 20000;
constexpr int kFundoDaBusca = 40;
constexpr std::uintmax_t kMaiorArquivoDaBusca = 2 * 1024 * 1024;
constexpr auto kPrazoDoRg = std::chrono::seconds(30);

OpcoesDeAcesso buscaPelaIa(const Ligacoes& ligacoes) { return OpcoesDeAcesso{.porIA = true, .ligacoes = ligacoes}; }

void buscaConferir(const PedidoDeBusca& pedido) {
  if (pedido.conferir) pedido.conferir();
}

// Splits at CR LF, CR or LF.
std::vector<std::string> buscaLinhas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '\n' && texto[i] != '\r') continue;
    linhas.push_back(texto.substr(inicio, i - inicio));
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    inicio = i + 1;
  }
  if (inicio < texto.size()) linhas.push_back(texto.substr(inicio));
  return linhas;
}

// What the walk matches with: the compiled pattern, or the text (lower-cased
// when case does not count), and the file pattern.
struct Casamento {
  std::string agulha;
  bool diferenciar = true;
  std::optional<base::Regex> expressao;
  std::optional<base::Regex> arquivos;
  std::size_t limite = 100;
};

Casamento casamentoDe(const PedidoDeBusca& p) {
  Casamento c;
  c.diferenciar = p.diferenciarMaiusculas;
  c.agulha = p.diferenciarMaiusculas ? p.texto : base::minusculasAscii(p.texto);
  if (p.regex) c.expressao.emplace(p.texto, base::OpcoesDeRegex{.ignorarCaixa = !p.diferenciarMaiusculas});
  if (!p.padraoArquivo.empty())
    c.arquivos.emplace(ferramentas::_regexDeGlob(p.padraoArquivo), base::OpcoesDeRegex{.ignorarCaixa = true});
  c.limite = static_cast<std::size_t>(p.limite);
  return c;
}

// The byte where a line's first match begins.
std::optional<std::size_t> buscaPrimeira(const Casamento& c, const std::string& linha) {
  if (c.expressao) {
    const auto m = c.expressao->buscar(linha);
    if (!m) return std::nullopt;
    return m->inicio();
  }
  const auto i = (c.diferenciar ? linha : base::minusculasAscii(linha)).find(c.agulha);
  if (i == std::string::npos) return std::nullopt;
  return i;
}

// The hits of one file's text, added until the limit.
void buscaNoTexto(const Casamento& c, const std::string& relativo, const std::string& conteudo,
                  std::vector<std::string>& achados) {
  const auto linhas = buscaLinhas(conteudo);
  for (std::size_t i = 0; i < linhas.size() && achados.size() < c.limite; ++i) {
    const auto onde = buscaPrimeira(c, linhas[i]);
    if (!onde) continue;
    const auto coluna = g_utf8_strlen(linhas[i].c_str(), static_cast<gssize>(*onde)) + 1;
    achados.push_back(relativo + ":" + std::to_string(i + 1) + ":" + std::to_string(coluna) + ": " +
                      busca::linhaDoAchado(linhas[i]));
  }
}

// The walk over a folder of this computer, on a worker: depth first, folders
// before files, each by name ignoring case. Files holding a NUL byte are
// passed over as ripgrep passes them over.
std::vector<std::string> buscaNaPastaLocal(const Casamento& c, const std::string& raiz) {
  std::vector<std::string> achados;
  std::size_t examinados = 0;
  std::vector<std::pair<fs::path, int>> pilha{{fs::path(raiz), 0}};
  while (!pilha.empty() && achados.size() < c.limite && examinados < kExaminadosDaBuscaLocal) {
    auto [pasta, fundo] = pilha.back();
    pilha.pop_back();
    if (fundo > kFundoDaBusca) continue;
    std::vector<fs::directory_entry> pastas, arquivos;
    std::error_code erro;
    for (fs::directory_iterator it(pasta, fs::directory_options::skip_permission_denied, erro), fim;
         !erro && it != fim; it.increment(erro)) {
      const auto status = it->symlink_status(erro);
      if (erro) break;
      if (fs::is_directory(status)) pastas.push_back(*it);
      else if (fs::is_regular_file(status)) arquivos.push_back(*it);
    }
    auto porNome = [](const fs::directory_entry& x, const fs::directory_entry& y) {
      return base::minusculasAscii(x.path().filename().string()) < base::minusculasAscii(y.path().filename().string());
    };
    std::sort(pastas.begin(), pastas.end(), porNome);
    std::sort(arquivos.begin(), arquivos.end(), porNome);
    // Pushed in reverse so the first folder by name is walked first.
    for (auto it = pastas.rbegin(); it != pastas.rend(); ++it)
      if (!busca::pastaPuladaNaCaminhada(it->path().filename().string())) pilha.emplace_back(it->path(), fundo + 1);
    for (const auto& arquivo : arquivos) {
      if (achados.size() >= c.limite || examinados >= kExaminadosDaBuscaLocal) break;
      ++examinados;
      std::error_code e;
      if (fs::file_size(arquivo.path(), e) > kMaiorArquivoDaBusca || e) continue;
      const std::string relativo = ferramentas::_relativoNaBusca(arquivo.path().string(), raiz);
      if (c.arquivos && !c.arquivos->testar(relativo)) continue;
      std::ifstream in(arquivo.path(), std::ios::binary);
      std::string conteudo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.good() && !in.eof()) continue;
      if (conteudo.find('\0') != std::string::npos) continue;
      buscaNoTexto(c, relativo, base::utf8Leniente(conteudo), achados);
    }
  }
  return achados;
}

std::string buscaJuntar(const std::string& pasta, const std::string& nome) {
  if (pasta.empty() || pasta.back() == '/') return pasta + nome;
  return pasta + "/" + nome;
}

// The same walk through the project's file operations (an SSH project over
// SFTP, a LAN folder through its client), one folder and one file at a time.
base::Tarefa<std::vector<std::string>> buscaPelasOperacoes(Casamento c, std::string raiz, PedidoDeBusca pedido) {
  auto& p = Projetos::instance();
  std::vector<std::string> achados;
  std::size_t examinados = 0;
  std::vector<std::pair<std::string, int>> pilha{{raiz, 0}};
  while (!pilha.empty() && achados.size() < c.limite) {
    auto [pasta, fundo] = pilha.back();
    pilha.pop_back();
    if (fundo > kFundoDaBusca) continue;
    auto listar = p.listar(pasta, pedido.projeto, buscaPelaIa(pedido.ligacoes));
    const auto itens = co_await std::move(listar);
    buscaConferir(pedido);
    std::vector<std::pair<std::string, int>> filhas;
    for (const auto& item : itens) {
      if (achados.size() >= c.limite || examinados >= kExaminadosDaBuscaRemota) break;
      const std::string caminho = item.caminho.empty() ? buscaJuntar(pasta, item.nome) : item.caminho;
      if (item.pasta) {
        if (!busca::pastaPuladaNaCaminhada(item.nome)) filhas.emplace_back(caminho, fundo + 1);
        continue;
      }
      ++examinados;
      if (item.tamanho > static_cast<std::int64_t>(kMaiorArquivoDaBusca)) continue;
      const std::string relativo = ferramentas::_relativoNaBusca(caminho, raiz);
      if (c.arquivos && !c.arquivos->testar(relativo)) continue;
      std::optional<std::string> texto;
      try {
        auto ler = p.ler(caminho, pedido.projeto, buscaPelaIa(pedido.ligacoes));
        texto = co_await std::move(ler);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception&) {
        // One unreadable file does not end the search.
      }
      buscaConferir(pedido);
      if (texto) buscaNoTexto(c, relativo, *texto, achados);
    }
    // Folders come first in a listing; the first one is walked first.
    for (auto it = filhas.rbegin(); it != filhas.rend(); ++it) pilha.push_back(*it);
  }
  co_return achados;
}

// The folder a search starts from: the argument, else the project's root,
// else its working folder.
std::string buscaPasta(const std::string& caminho, const std::optional<Projeto>& projeto) {
  const std::string c = base::aparar(caminho);
  if (!c.empty()) return c;
  if (projeto) return projeto->caminho;
  return Projetos::instance().pastaDeTrabalhoDe(projeto);
}

// The terminal that runs remote commands for the conversation, when it is
// connected to an SSH host.
Terminal* buscaTerminalSsh(const std::string& conversaId) {
  Terminal& t = Terminais::instance().de(Ferramentas::_conversaDeExecucao(conversaId));
  if (!t.conectado() || t.destino != Destino::ssh) return nullptr;
  return &t;
}

// The hit lines ("path:line:text") of the remote search, or none when it
// did not run or failed.
std::optional<std::vector<std::string>> buscaLinhasDoServidor(const std::optional<SaidaDoComando>& saida,
                                                              std::size_t limite) {
  if (!saida || (saida->codigo && *saida->codigo >= 2)) return std::nullopt;
  std::vector<std::string> linhas;
  for (const auto& l : buscaLinhas(saida->textoLimpo())) {
    std::string a = base::aparar(l);
    if (a.empty() || a.find(':') == std::string::npos) continue;
    linhas.push_back(std::move(a));
    if (linhas.size() >= limite) break;
  }
  return linhas;
}

} // namespace

namespace busca {

const std::vector<std::string_view>& pastasPuladas() {
  static const std::vector<std::string_view> pastas{
      ".git",   ".dart_tool", ".gradle",    ".idea",  ".next",  "build", "dist",   "node_modules", "target",
      ".cache", ".npm",       ".npm-global", ".pub-cache", ".local", ".cargo", ".rustup", ".nvm",     ".venv",
      "venv",   "__pycache__", "vendor",    "Pods",   ".terraform", ".zerezi-snapshots", ".zerezi-trash"};
  return pastas;
}

bool pastaPuladaNaCaminhada(std::string_view nome) {
  const std::string baixo = base::minusculasAscii(nome);
  for (const auto p : pastasPuladas())
    if (baixo == base::minusculasAscii(p)) return true;
  return false;
}

std::string linhaDoAchado(std::string linha) {
  while (!linha.empty() && g_ascii_isspace(linha.back())) linha.pop_back();
  if (g_utf8_strlen(linha.c_str(), static_cast<gssize>(linha.size())) <= 600) return linha;
  const char* corte = g_utf8_offset_to_pointer(linha.c_str(), 600);
  return linha.substr(0, static_cast<std::size_t>(corte - linha.c_str())) + "…";
}

std::vector<std::string> argumentosDoRg(const PedidoDeBusca& pedido) {
  std::vector<std::string> a{"--line-number", "--column", "--no-heading", "--color", "never", "--hidden"};
  if (!pedido.regex) a.emplace_back("--fixed-strings");
  if (!pedido.diferenciarMaiusculas) a.emplace_back("--ignore-case");
  // The file pattern goes first: of the globs that match a path ripgrep
  // obeys the last, so a pattern after the skipped folders would let them in.
  if (!pedido.padraoArquivo.empty()) {
    a.emplace_back("--glob");
    a.push_back(pedido.padraoArquivo);
  }
  // "**/" in front: ripgrep anchors a glob with a slash at the root, and a
  // skipped folder is skipped at any depth, as grep and the walk skip it.
  for (const auto p : pastasPuladas()) {
    a.emplace_back("--glob");
    a.push_back("!**/" + std::string(p) + "/**");
  }
  a.emplace_back("--");
  a.push_back(pedido.texto);
  a.emplace_back(".");
  return a;
}

} // namespace busca

std::string comandoDeBuscaNoServidor(bool diferenciarMaiusculas, int limite, const std::string& padraoArquivo,
                                     bool regex, const std::string& texto) {
  std::string c = "timeout 60 grep -rnI";
  c += regex ? "E" : "F";
  if (!diferenciarMaiusculas) c += "i";
  c += " ";
  bool primeira = true;
  for (const auto p : busca::pastasPuladas()) {
    if (!primeira) c += " ";
    primeira = false;
    c += "--exclude-dir=" + aspasDeShell(p);
  }
  if (!padraoArquivo.empty()) c += " --include=" + aspasDeShell(padraoArquivo);
  c += " -- " + aspasDeShell(texto) + " . 2>/dev/null | head -n " + std::to_string(std::clamp(limite, 1, 500));
  return c;
}

namespace ferramentas {

std::string _regexDeGlob(const std::string& padrao) {
  std::string r = "^";
  for (std::size_t i = 0; i < padrao.size(); ++i) {
    const char c = padrao[i] == '\\' ? '/' : padrao[i];
    if (c == '*' && i + 1 < padrao.size() && padrao[i + 1] == '*') {
      if (i + 2 < padrao.size() && (padrao[i + 2] == '/' || padrao[i + 2] == '\\')) {
        r += "(?:.*/)?";
        i += 2;
      } else {
        r += ".*";
        ++i;
      }
    } else if (c == '*') {
      r += "[^/]*";
    } else if (c == '?') {
      r += "[^/]";
    } else {
      if (std::string_view("\\^$.|+()[]{}*?").find(c) != std::string_view::npos) r += '\\';
      r += c;
    }
  }
  return r + "$";
}

std::string _relativoNaBusca(const std::string& caminho, const std::string& raiz) {
  std::string c = caminho, r = raiz;
  std::replace(c.begin(), c.end(), '\\', '/');
  std::replace(r.begin(), r.end(), '\\', '/');
  if (!r.empty() && r.back() == '/') r.pop_back();
  if (c.size() > r.size() && c.starts_with(r) && c[r.size()] == '/') return c.substr(r.size() + 1);
  return c;
}

base::Tarefa<std::optional<std::vector<std::string>>> _procurarComRg(PedidoDeBusca pedido) {
  auto& p = Projetos::instance();
  const std::string pasta = p.resolver(pedido.caminho, pedido.projeto, true);
  auto listar = p.listar(pedido.caminho, pedido.projeto, buscaPelaIa(pedido.ligacoes));
  co_await std::move(listar);
  buscaConferir(pedido);
  std::error_code erro;
  if (!fs::is_directory(pasta, erro)) co_return std::nullopt;
  std::vector<std::string> argumentos{Ferramentas::instance().comandoRg};
  for (auto& a : busca::argumentosDoRg(pedido)) argumentos.push_back(std::move(a));
  auto linhas = std::make_shared<std::vector<std::string>>();
  const std::size_t limite = static_cast<std::size_t>(pedido.limite);
  // Runs on the worker that reads ripgrep; the list is read after it ended.
  auto aoLer = [linhas, limite](std::string bruta) {
    std::string linha = base::utf8Leniente(bruta);
    if (base::aparar(linha).empty()) return true;
    linhas->push_back(busca::linhaDoAchado(std::move(linha)));
    return linhas->size() < limite;
  };
  std::optional<base::ResultadoPorLinhas> r;
  try {
    auto rodar = base::executarProcessoPorLinhas(std::move(argumentos), {.entrada = {}, .diretorio = pasta, .ambiente = {}},
                                                 std::move(aoLer), kPrazoDoRg);
    r = co_await std::move(rodar);
  } catch (const base::ProgramaNaoIniciou&) {
    // Not installed: the walk serves.
  }
  buscaConferir(pedido);
  if (!r) co_return std::nullopt;
  if (r->status && *r->status > 1) {
    const std::string erros = base::aparar(base::utf8Leniente(r->erros));
    throw ErroDeFormato(erros.empty() ? "O ripgrep recusou a busca." : erros);
  }
  co_return std::move(*linhas);
}

base::Tarefa<std::optional<std::vector<std::string>>> _procurarNoServidor(PedidoDeBusca pedido) {
  auto& p = Projetos::instance();
  const std::string pasta = p.resolver(pedido.caminho, pedido.projeto, true);
  auto exigir = p.portao.exigir(pasta);
  co_await std::move(exigir);
  buscaConferir(pedido);
  Terminal* t = buscaTerminalSsh(pedido.conversaId);
  if (!t) co_return std::nullopt;
  const std::string comando = comandoDeBuscaNoServidor(pedido.diferenciarMaiusculas, pedido.limite,
                                                       pedido.padraoArquivo, pedido.regex, pedido.texto);
  auto rodar = t->rodar(comando, pasta);
  const auto saida = co_await std::move(rodar);
  buscaConferir(pedido);
  co_return buscaLinhasDoServidor(saida, static_cast<std::size_t>(pedido.limite));
}

base::Tarefa<std::vector<std::string>> _procurar(PedidoDeBusca pedido) {
  if (pedido.texto.empty()) throw ErroDeFormato("Informe o texto da busca.");
  std::optional<Casamento> casamento;
  try {
    casamento = casamentoDe(pedido);
  } catch (const base::ErroDeRegex& e) {
    throw ErroDeFormato(e.what());
  }
  auto& p = Projetos::instance();
  // The companion's fence keeps the search on its own folders.
  pedido.projeto = Permissoes::naCercaDaDazudir() && !pedido.projeto ? std::nullopt : p.resolverProjeto(pedido.projeto);
  pedido.caminho = buscaPasta(pedido.caminho, pedido.projeto);
  if (pedido.projeto && pedido.projeto->remoto()) {
    auto remota = _procurarNoServidor(pedido);
    auto linhas = co_await std::move(remota);
    if (linhas) co_return std::move(*linhas);
  }
  if (!pedido.projeto || pedido.projeto->onde == OndeMora::local) {
    auto rg = _procurarComRg(pedido);
    auto linhas = co_await std::move(rg);
    if (linhas) co_return std::move(*linhas);
  }
  const std::string raiz = p.resolver(pedido.caminho, pedido.projeto, true);
  if (pedido.projeto && pedido.projeto->onde != OndeMora::local) {
    auto caminhada = buscaPelasOperacoes(std::move(*casamento), raiz, pedido);
    auto achados = co_await std::move(caminhada);
    co_return achados;
  }
  // Gate and fence, and a missing folder fails here.
  auto listar = p.listar(pedido.caminho, pedido.projeto, buscaPelaIa(pedido.ligacoes));
  co_await std::move(listar);
  buscaConferir(pedido);
  auto procurar = [c = std::move(*casamento), raiz] { return buscaNaPastaLocal(c, raiz); };
  auto trabalho = base::emTrabalhador(std::move(procurar));
  auto achados = co_await trabalho;
  buscaConferir(pedido);
  co_return achados;
}

} // namespace ferramentas

} // namespace zerezi
