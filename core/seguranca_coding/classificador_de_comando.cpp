#include "core/seguranca_coding/classificador_de_comando.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string_view>

#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {
namespace {

const AnaliseDeComando& classificadorEscrita() {
  static const AnaliseDeComando a{RiscoDeComando::escrita, "o comando altera arquivos ou estado do projeto", {}, false};
  return a;
}

const AnaliseDeComando& classificadorLeitura() {
  static const AnaliseDeComando a{RiscoDeComando::leitura, "comando de leitura ou verificação", {}, false};
  return a;
}

bool classificadorEhSeparador(gunichar c) {
  switch (c) {
  case ';': case '&': case '|': case '\r': case '\n': case '(': case ')': case '{': case '}': case '`':
    return true;
  default:
    return false;
  }
}

// The white space trimming removes.
bool classificadorEhEspaco(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

struct Caractere {
  gunichar c;
  std::string_view bytes;
};

std::vector<Caractere> classificadorCaracteres(const std::string& texto) {
  std::vector<Caractere> r;
  r.reserve(texto.size());
  const char* p = texto.data();
  const char* fim = p + texto.size();
  while (p < fim) {
    const char* prox = g_utf8_next_char(p);
    if (prox > fim) prox = fim;
    r.push_back({g_utf8_get_char(p), std::string_view(p, std::size_t(prox - p))});
    p = prox;
  }
  return r;
}

bool classificadorTemEspaco(const std::string& texto) {
  for (const auto& c : classificadorCaracteres(texto))
    if (classificadorEhEspaco(c.c)) return true;
  return false;
}

bool classificadorPalavraSeparadora(const std::string& p) {
  return p.size() == 1 && classificadorEhSeparador(static_cast<unsigned char>(p[0]));
}

// Only ; & | CR LF end an argument list; brackets and backticks do not.
bool classificadorFimDosArgumentos(const std::string& p) {
  return p == ";" || p == "&" || p == "|" || p == "\r" || p == "\n";
}

std::string classificadorUltimoComponente(const std::string& palavra) {
  const auto i = palavra.find_last_of("/\\");
  return base::minusculas(i == std::string::npos ? palavra : palavra.substr(i + 1));
}

// Git is not here: its verb is read from the parsed invocation, so a quoted
// message such as "fix git push" names no network verb.
const base::Regex& classificadorRede() {
  static const base::Regex r(
      R"(\b(curl|wget|invoke-webrequest|invoke-restmethod|npm\s+(install|i|publish|login)|pnpm\s+(install|publish)|yarn\s+(add|install|publish)|pip(?:3)?\s+install|cargo\s+(install|publish)|docker\s+(pull|push|login)|kubectl\s+(apply|create)|ssh|scp|sftp|rsync)\b|https?://)",
      {.ignorarCaixa = true});
  return r;
}

const base::Regex& classificadorEscritaPadrao() {
  static const base::Regex r(
      R"((^|[;&|]\s*)(cp|copy|mv|move|mkdir|new-item|set-content|add-content|git\s+(add|commit|checkout|switch|merge|rebase)|npm\s+run\s+build)\b|(^|[^>])>{1,2}[^>])",
      {.ignorarCaixa = true});
  return r;
}

struct PadraoDestrutivo {
  std::string motivo;
  base::Regex padrao;
};

const std::vector<PadraoDestrutivo>& classificadorDestrutivos() {
  static const std::vector<PadraoDestrutivo> d = [] {
    const base::OpcoesDeRegex i{.ignorarCaixa = true};
    std::vector<PadraoDestrutivo> v;
    v.push_back({"remoção recursiva ou forçada",
                 base::Regex(R"((^|[;&|]\s*)(rm\s+(-[^\s]*[rf]|--recursive|--force)|rmdir\b|del\s+/[sqf]|erase\b|remove-item\b[^\n;]*(?:-recurse|-force)))", i)});
    v.push_back({"reescrita destrutiva do repositório",
                 base::Regex(R"(\b(git\s+(?:reset\s+--hard|clean\s+-[^\s]*f|push\b[^\n;]*--force)|svn\s+revert\s+-R)\b)", i)});
    v.push_back({"remoção ampla de dados",
                 base::Regex(R"(\b(drop\s+(?:database|schema|table)|truncate\s+table|delete\s+from\s+\S+\s*(?:;|$)))", i)});
    v.push_back({"operação destrutiva de sistema ou infraestrutura",
                 base::Regex(R"(\b(mkfs(?:\.\w+)?|format(?:\.com)?\s+[a-z]:|diskpart|dd\s+[^\n;]*\bof=/dev/|docker\s+system\s+prune|kubectl\s+delete)\b)", i)});
    // A plain removal has no undo either: what a command deletes is outside the tools' checkpoints.
    v.push_back({"remoção de arquivos", base::Regex(R"((^|[;&|]\s*)(rm|unlink|shred|del|remove-item)\b)", i)});
    return v;
  }();
  return d;
}

bool classificadorForca(const std::string& a) {
  static const base::Regex curtas(R"(^-[^-]*f)");
  return a == "--force" || a.starts_with("--force=") || a == "--force-with-lease" ||
         a.starts_with("--force-with-lease=") || a == "--force-if-includes" || curtas.testar(a);
}

bool classificadorNomeDeFerramentaDeRepositorio(const std::string& palavra) {
  static const std::set<std::string> nomes{"gh", "gh.exe", "glab", "glab.exe"};
  if (!nomes.count(classificadorUltimoComponente(palavra))) return false;
  if (!classificadorTemEspaco(palavra)) return true;
  // A quoted path with spaces names the tool only by its last piece.
  const auto proprias = ClassificadorDeComando::_palavrasDoComando(palavra);
  for (std::size_t i = 0; i + 1 < proprias.size(); ++i)
    if (nomes.count(classificadorUltimoComponente(proprias[i]))) return false;
  return true;
}

bool classificadorAjudaLocal(const std::string& ferramenta, const std::vector<std::string>& args) {
  static const std::set<std::string> sozinhas{"version", "--version", "help", "--help", "-h"};
  if (args.size() == 1 && sozinhas.count(args[0])) return true;
  static const std::set<std::string> gruposGh{"api",  "auth",  "pr",     "issue",     "repo",      "release", "workflow", "run",
                                              "gist", "config", "alias", "extension", "codespace", "search",  "status"};
  static const std::set<std::string> gruposGlab{"api",    "auth",  "mr",        "issue",    "repo", "release",  "ci",
                                                "config", "alias", "milestone", "schedule", "user", "variable", "label"};
  static const std::set<std::string> acoes{
      "create", "list",     "view",   "status", "edit",  "close",     "reopen", "merge",    "checkout", "diff",
      "checks", "review",   "comment", "clone", "login", "logout",    "token",  "refresh",  "switch",   "setup-git",
      "get",    "set",      "delete", "download", "upload", "watch", "cancel", "rerun"};
  std::vector<std::string> resto;
  if (!args.empty() && args[0] == "help") {
    resto.assign(args.begin() + 1, args.end());
  } else {
    const auto pedidos = std::count_if(args.begin(), args.end(), [](const auto& a) { return a == "--help" || a == "-h"; });
    if (pedidos != 1) return false;
    for (const auto& a : args)
      if (a != "--help" && a != "-h") resto.push_back(a);
  }
  if (resto.empty() || resto.size() > 2) return false;
  const auto& grupos = base::minusculas(ferramenta).starts_with("gh") ? gruposGh : gruposGlab;
  if (!grupos.count(resto[0])) return false;
  return resto.size() == 1 || acoes.count(resto[1]) > 0;
}

// Wrappers that run the next word as the program, with the options of each
// that take a value of their own.
const std::map<std::string, std::set<std::string>>& classificadorEnvoltorios() {
  static const std::map<std::string, std::set<std::string>> m{
      {"sudo", {"-u", "-g", "-h", "-p", "-C", "-D", "-r", "-t", "-U", "-T"}},
      {"doas", {"-u", "-C"}},
      {"env", {"-u", "-C", "-P", "--unset", "--chdir"}},
      {"nice", {"-n", "--adjustment"}},
      {"timeout", {"-s", "-k", "--signal", "--kill-after"}},
      {"xargs", {"-I", "-n", "-L", "-P", "-s", "-d", "-E", "-a"}},
      {"stdbuf", {"-i", "-o", "-e"}},
      {"time", {"-f", "-o"}},
      {"exec", {"-a"}},
      {"nohup", {}},
      {"command", {}},
      {"builtin", {}},
      {"then", {}}, {"do", {}}, {"else", {}}, {"elif", {}}, {"if", {}}, {"while", {}}, {"until", {}}, {"!", {}},
  };
  return m;
}

bool classificadorAtribuicao(const std::string& p) {
  static const base::Regex r(R"(^[A-Za-z_][A-Za-z0-9_]*=)");
  return r.testar(p);
}

// Each simple command with its program first: split at the live separators
// (and at find's -exec), wrappers such as sudo or env and variable
// assignments dropped, so that "sudo rm -rf x" reads as "rm -rf x".
std::vector<std::string> classificadorComandosSimples(const std::vector<std::string>& palavras) {
  static const std::set<std::string> execDoFind{"-exec", "-execdir", "-ok", "-okdir"};
  std::vector<std::vector<std::string>> grupos(1);
  for (const auto& p : palavras) {
    if (classificadorPalavraSeparadora(p) || execDoFind.count(p)) grupos.emplace_back();
    else grupos.back().push_back(p);
  }
  std::vector<std::string> r;
  for (const auto& g : grupos) {
    std::size_t i = 0;
    while (i < g.size()) {
      if (classificadorAtribuicao(g[i])) {
        ++i;
        continue;
      }
      const auto e = classificadorEnvoltorios().find(classificadorUltimoComponente(g[i]));
      if (e == classificadorEnvoltorios().end()) break;
      const bool duracao = e->first == "timeout";
      for (++i; i < g.size() && g[i].starts_with("-"); ++i)
        if (e->second.count(g[i]) && i + 1 < g.size()) ++i;
      if (duracao && i < g.size()) ++i;
    }
    std::string texto;
    for (; i < g.size(); ++i) texto += (texto.empty() ? "" : " ") + g[i];
    if (!texto.empty()) r.push_back(std::move(texto));
  }
  return r;
}

// The pieces of a command that the shell, or a host, runs as commands of
// their own: the text after a -c option (sh -c, bash -lc, su -c), what eval
// and ssh hand on, and substitutions kept inside quotes. A quoted path or
// message is no command, however its words read.
std::vector<std::string> classificadorTrechosExecutados(const std::string& comando,
                                                        const std::vector<std::string>& palavras) {
  static const base::Regex opcaoC(R"(^-[A-Za-z]*c$)");
  static const std::string opcoesSshComValor = "BbcDEeFIiJLlmOopQRSWw";
  std::vector<std::string> r;
  const auto guardar = [&](std::string t) {
    if (!t.empty() && t.size() < comando.size()) r.push_back(std::move(t));
  };
  const auto resto = [&](std::size_t k) {
    std::string t;
    for (; k < palavras.size() && !classificadorFimDosArgumentos(palavras[k]); ++k) t += (t.empty() ? "" : " ") + palavras[k];
    return t;
  };
  for (std::size_t i = 0; i < palavras.size(); ++i) {
    const std::string& p = palavras[i];
    const std::string nome = classificadorUltimoComponente(p);
    if (i > 0 && opcaoC.testar(palavras[i - 1])) guardar(p);
    else if (p.find("$(") != std::string::npos || p.find('`') != std::string::npos) guardar(p);
    if (nome == "eval") {
      guardar(resto(i + 1));
    } else if (nome == "ssh" || nome == "ssh.exe") {
      std::size_t k = i + 1;
      for (; k < palavras.size() && palavras[k].starts_with("-"); ++k)
        if (palavras[k].size() == 2 && opcoesSshComValor.find(palavras[k][1]) != std::string::npos) ++k;
      if (k < palavras.size() && !classificadorPalavraSeparadora(palavras[k])) guardar(resto(k + 1));
    }
  }
  return r;
}

} // namespace

std::vector<std::string> ClassificadorDeComando::_palavrasDoComando(const std::string& comando) {
  const auto cs = classificadorCaracteres(comando);
  std::vector<std::string> palavras;
  std::string buffer;
  bool comecou = false;
  gunichar aspa = 0;
  const auto fechar = [&] {
    if (comecou) palavras.push_back(std::move(buffer));
    buffer.clear();
    comecou = false;
  };
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const gunichar c = cs[i].c;
    if (aspa) {
      if (c == aspa) {
        aspa = 0;
      } else if (aspa == '"' && c == '\\' && i + 1 < cs.size() && (cs[i + 1].c == '"' || cs[i + 1].c == '\\')) {
        buffer += cs[++i].bytes;
      } else {
        buffer += cs[i].bytes;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      aspa = c;
      comecou = true;
    } else if (classificadorEhSeparador(c)) {
      fechar();
      palavras.emplace_back(cs[i].bytes);
    } else if (classificadorEhEspaco(c)) {
      fechar();
    } else if (c == '\\' && i + 1 < cs.size() && classificadorEhEspaco(cs[i + 1].c)) {
      buffer += cs[++i].bytes;
      comecou = true;
    } else {
      buffer += cs[i].bytes;
      comecou = true;
    }
  }
  fechar();
  return palavras;
}

std::vector<InvocacaoGit> ClassificadorDeComando::_comandosGit(const std::string& comando, int profundidade) {
  static const std::set<std::string> comValor{"-C", "-c", "--git-dir", "--work-tree", "--namespace", "--config-env"};
  static const base::Regex gitNoTexto(R"(\bgit(?:\.exe)?\b)", {.ignorarCaixa = true});
  const auto palavras = _palavrasDoComando(comando);
  std::vector<InvocacaoGit> r;
  const std::size_t n = palavras.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string nome = classificadorUltimoComponente(palavras[i]);
    if (nome != "git" && nome != "git.exe") continue;
    std::size_t j = i + 1;
    while (j < n && palavras[j].starts_with("-")) {
      const bool levaValor = comValor.count(palavras[j]) > 0;
      ++j;
      if (!levaValor) continue;
      if (j >= n || classificadorPalavraSeparadora(palavras[j])) break;
      ++j;
    }
    if (j >= n) continue;
    if (classificadorPalavraSeparadora(palavras[j])) {
      r.push_back({{}, true, ""});
      continue;
    }
    InvocacaoGit inv{{}, false, palavras[j]};
    for (std::size_t k = j + 1; k < n && !classificadorFimDosArgumentos(palavras[k]); ++k) inv.argumentos.push_back(palavras[k]);
    r.push_back(std::move(inv));
  }
  for (const auto& p : classificadorTrechosExecutados(comando, palavras)) {
    if (!gitNoTexto.testar(p)) continue;
    if (profundidade <= 1) {
      auto dentro = _comandosGit(p, profundidade + 1);
      r.insert(r.end(), std::make_move_iterator(dentro.begin()), std::make_move_iterator(dentro.end()));
    } else {
      r.push_back({{}, true, ""});
    }
  }
  return r;
}

bool ClassificadorDeComando::_gitDestrutivo(const InvocacaoGit& g) {
  if (g.opaco) return true;
  const auto tem = [&](auto pred) { return std::any_of(g.argumentos.begin(), g.argumentos.end(), pred); };
  if (g.verbo == "push" || g.verbo == "clean") return tem(classificadorForca);
  if (g.verbo == "reset") return tem([](const std::string& a) { return a == "--hard"; });
  return false;
}

bool ClassificadorDeComando::_cliDeRepositorioUsaRede(const std::string& comando, int profundidade) {
  static const base::Regex noTexto(R"(\b(?:gh|glab)(?:\.exe)?\b)", {.ignorarCaixa = true});
  const auto palavras = _palavrasDoComando(comando);
  for (std::size_t i = 0; i < palavras.size(); ++i) {
    if (!classificadorNomeDeFerramentaDeRepositorio(palavras[i])) continue;
    std::vector<std::string> args;
    for (std::size_t k = i + 1; k < palavras.size() && !classificadorPalavraSeparadora(palavras[k]); ++k)
      args.push_back(palavras[k]);
    if (!classificadorAjudaLocal(classificadorUltimoComponente(palavras[i]), args)) return true;
  }
  for (const auto& p : classificadorTrechosExecutados(comando, palavras)) {
    if (!noTexto.testar(p)) continue;
    if (profundidade > 1) return true;
    if (_cliDeRepositorioUsaRede(p, profundidade + 1)) return true;
  }
  return false;
}

std::vector<std::string> ClassificadorDeComando::_destinos(const std::string& comando) {
  static const base::Regex url(R"(https?://([^/\s"']+))", {.ignorarCaixa = true});
  std::set<std::string> hosts;
  for (const auto& m : url.todas(comando)) {
    const auto& g = m.grupo(1);
    if (g && !g->texto.empty()) hosts.insert(base::minusculas(g->texto));
  }
  if (hosts.empty()) return {"rede externa"};
  return {hosts.begin(), hosts.end()};
}

namespace {

struct Leitura {
  std::optional<std::string> destrutivo;
  bool escreve = false;
  bool rede = false;
};

// The patterns over the text and over each simple command, then the same
// over every piece the shell or a host runs, two levels deep: the worst of
// them all rates the command.
Leitura classificadorLer(const std::string& c, int profundidade) {
  const auto palavras = ClassificadorDeComando::_palavrasDoComando(c);
  std::vector<std::string> alvos{c};
  for (auto& s : classificadorComandosSimples(palavras)) alvos.push_back(std::move(s));
  Leitura r;
  for (const auto& d : classificadorDestrutivos()) {
    if (std::none_of(alvos.begin(), alvos.end(), [&](const std::string& a) { return d.padrao.testar(a); })) continue;
    r.destrutivo = d.motivo;
    break;
  }
  r.escreve = std::any_of(alvos.begin(), alvos.end(),
                          [](const std::string& a) { return classificadorEscritaPadrao().testar(a); });
  r.rede = classificadorRede().testar(c);
  if (profundidade >= 2) return r;
  for (const auto& t : classificadorTrechosExecutados(c, palavras)) {
    const Leitura dentro = classificadorLer(t, profundidade + 1);
    if (!r.destrutivo) r.destrutivo = dentro.destrutivo;
    r.escreve = r.escreve || dentro.escreve;
    r.rede = r.rede || dentro.rede;
  }
  return r;
}

} // namespace

AnaliseDeComando ClassificadorDeComando::analisar(const std::string& comando) {
  const std::string c = base::aparar(comando);
  const auto gits = _comandosGit(c);
  static const std::set<std::string> verbosDeRede{"clone", "fetch", "pull", "push"};
  const Leitura leitura = classificadorLer(c, 0);
  const bool acessaRede = leitura.rede || _cliDeRepositorioUsaRede(c) ||
                          std::any_of(gits.begin(), gits.end(),
                                      [](const InvocacaoGit& g) { return g.opaco || verbosDeRede.count(g.verbo); });
  std::optional<std::string> motivo = leitura.destrutivo;
  if (!motivo && std::any_of(gits.begin(), gits.end(), _gitDestrutivo)) {
    const bool opaco = std::any_of(gits.begin(), gits.end(), [](const InvocacaoGit& g) { return g.opaco; });
    motivo = opaco ? "Git em estrutura que excede o limite de inspeção exige revisão"
                   : "reescrita destrutiva do repositório";
  }
  if (motivo)
    return {RiscoDeComando::destrutivo, *motivo, acessaRede ? _destinos(c) : std::vector<std::string>{}, acessaRede};
  if (acessaRede) return {RiscoDeComando::rede, "o comando acessa rede ou serviço externo", _destinos(c), true};
  return leitura.escreve ? classificadorEscrita() : classificadorLeitura();
}

bool ClassificadorDeComando::deveIrParaSegundoPlano(const std::string& comando,
                                                    std::optional<long long> duracaoEstimadaSegundos) {
  if (duracaoEstimadaSegundos && *duracaoEstimadaSegundos >= 60) return true;
  static const base::Regex longo(
      R"((^|[;&|]\s*)(flutter\s+(?:build|test|pub\s+(?:get|upgrade))|dart\s+(?:test|compile|run\s+build_runner)|(?:\.\\|\./)?gradlew?(?:\.bat)?\s+[^;&|]*(?:assemble|bundle|build|test)|(?:mvnw?(?:\.cmd)?|mvn)\s+[^;&|]*(?:package|verify|install|test)|(?:npm|pnpm|yarn|bun)\s+(?:install|ci|add|build|test)|(?:npm|pnpm|yarn|bun)\s+run\s+(?:build|test|package)|(?:npx|pnpm\s+exec|yarn\s+dlx)\s+(?:playwright|cypress)\s+(?:install|test)|docker(?:\s+compose)?\s+(?:build|up|pull)|cargo\s+(?:build|test|install)|dotnet\s+(?:build|test|publish|restore)|go\s+(?:build|test|install|generate)|(?:python(?:3)?\s+-m\s+)?(?:pytest|tox|nox)(?:\s|$)|(?:pip(?:3)?|pipx|uv|poetry|bundle|composer)\s+(?:install|sync|update)|git\s+(?:clone|fetch|pull|submodule\s+update)|cmake\s+--build|make(?:\s|$)|ninja(?:\s|$)|xcodebuild(?:\s|$)|pod\s+install|(?:apt(?:-get)?|dnf|yum|pacman|brew|choco|winget)\s+[^;&|]*(?:install|upgrade)))",
      {.ignorarCaixa = true});
  const std::string c = base::aparar(comando);
  return !c.empty() && longo.testar(c);
}

bool ClassificadorDeComando::ehServidorLocal(const std::string& comando) {
  static const base::Regex servidor(
      R"((^|[\s;&|"])((?:npx\s+(?:-y\s+|--yes\s+)?)?(?:http-server|live-server|serve|lite-server)(?:\s|$)|python(?:3)?(?:\.exe)?\s+-m\s+http\.server|php\s+-S\s|(?:npm|pnpm|yarn|bun)\s+(?:run\s+)?(?:dev|start|serve|preview)(?:\s|$)|(?:npx\s+)?vite(?:\s+(?:dev|preview))?(?:\s|$)|(?:npx\s+)?next\s+(?:dev|start)|(?:npx\s+)?webpack(?:-dev-server|\s+serve)))",
      {.ignorarCaixa = true});
  return servidor.testar(base::aparar(comando));
}

bool ClassificadorDeComando::tentaAbrirPreviaGrafica(const std::string& comando) {
  static const base::Regex arquivo(R"(\.(?:html?|xhtml|svg)(?:[\s"')]|$))");
  static const base::Regex abridor(
      R"((^|[;&|]\s*)(?:start(?:-process)?|invoke-item|ii|explorer(?:\.exe)?|xdg-open|gio\s+open|open)(?:\s|$))");
  const std::string c = base::minusculas(base::aparar(comando));
  return arquivo.testar(c) && abridor.testar(c);
}

namespace {

// The text as the shell splits it: what single quotes hold is literal, and
// inside double quotes the separators are; both are blanked so that only live
// separators and substitutions are left for the patterns.
std::string classificadorVisaoDoShell(const std::string& c) {
  std::string r = c;
  char aspa = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const char x = r[i];
    if (aspa == '\'') {
      if (x == '\'') aspa = 0;
      else r[i] = '_';
    } else if (aspa == '"') {
      if (x == '\\' && i + 1 < r.size()) ++i;
      else if (x == '"') aspa = 0;
      else if (std::string_view(";&|{}\n\r<>").find(x) != std::string_view::npos) r[i] = '_';
    } else if (x == '\\' && i + 1 < r.size()) {
      ++i;
    } else if (x == '\'' || x == '"') {
      aspa = x;
    }
  }
  return r;
}

std::optional<std::string> classificadorIlegivel(const std::string& comando, int profundidade) {
  // Where a program name starts: the text's start, a separator, a
  // substitution's opening or a shell keyword; then wrappers that run the
  // next word, and variable assignments.
  static const std::string kPosicao =
      R"((?:^|[;&|(){}\n\r`]|\$\(|\b(?:then|do|else|elif|if|while|until)\s)\s*)"
      R"((?:(?:sudo|doas|env|exec|command|builtin|nohup|time|nice|xargs|stdbuf|timeout\s+\S+)\s+(?:-\S+\s+)*)*)"
      R"((?:[A-Za-z_][A-Za-z0-9_]*=\S*\s+)*)";
  static const std::string kShell = R"((?:/\S*/)?(?:ba|z|da|k|c|tc|fi|mk)?sh)";
  struct Caso {
    base::Regex padrao;
    const char* motivo;
  };
  static const std::vector<Caso> casos = [] {
    const base::OpcoesDeRegex i{.ignorarCaixa = true};
    std::vector<Caso> v;
    v.push_back({base::Regex(kPosicao + R"(eval\b)", i), "eval executa um texto que só é montado quando o comando roda"});
    v.push_back({base::Regex(kPosicao + R"((?![A-Za-z_][A-Za-z0-9_]*=)(?:[^\s;&|()<>]*[$`]|[^\s;&|()<>'"$`]+['"]|['"][^'"]*['"][^\s;&|()<>'"]))"),
                 "o nome do programa só aparece quando o comando roda (variável, substituição ou aspas no meio do "
                 "nome)"});
    v.push_back({base::Regex(R"(\|\s*(?:sudo\s+(?:-\S+\s+)*)?)" + kShell + R"((?:\s+-s)?\s*(?:$|[;&|)\n]))", i),
                 "o que o shell executa chega pela entrada, não está no texto"});
    v.push_back({base::Regex(R"(\|\s*(?:sudo\s+(?:-\S+\s+)*)?(?:/\S*/)?(?:python[0-9.]*|perl|ruby|node|php)(?:\s+-)?\s*(?:$|[;&|)\n]))", i),
                 "o programa que o interpretador executa chega pela entrada, não está no texto"});
    v.push_back({base::Regex(R"(\b)" + kShell + R"(\s+(?:-\S+\s+)*-c\s+["']?\s*(?:\$[({]|`))", i),
                 "o shell recebe um comando montado na hora"});
    v.push_back({base::Regex(R"(\b)" + kShell + R"(\b[^|;&\n]*<<<|(?:^|[\s;&|])(?:source|\.)\s+<\(|\b)" + kShell +
                                 R"(\s+<\()",
                             i),
                 "o shell lê o comando de um texto montado na hora"});
    v.push_back({base::Regex(R"(\$'[^']*\\(?:x[0-9a-f]|[0-7]|u|U))", i),
                 "escapes em $'...' escondem as letras reais do comando"});
    return v;
  }();
  const std::string visao = classificadorVisaoDoShell(comando);
  for (const auto& caso : casos) {
    // Escapes hide letters inside the quotes themselves.
    const std::string& alvo = std::string_view(caso.motivo).starts_with("escapes") ? comando : visao;
    if (caso.padrao.testar(alvo)) return std::string(caso.motivo);
  }
  // The piece after -c (sh -c, bash -lc, su -c) is a command of its own:
  // read as deep as the git inspection does, and no deeper.
  static const base::Regex opcaoC(R"(^-[A-Za-z]*c$)");
  const auto palavras = ClassificadorDeComando::_palavrasDoComando(comando);
  for (std::size_t i = 1; i < palavras.size(); ++i) {
    const std::string& p = palavras[i];
    if (!opcaoC.testar(palavras[i - 1]) || p.size() >= comando.size() || !classificadorTemEspaco(p)) continue;
    if (profundidade > 1) return std::string("há comandos dentro de aspas em mais níveis do que a leitura alcança");
    if (auto m = classificadorIlegivel(p, profundidade + 1)) return m;
  }
  return std::nullopt;
}

} // namespace

std::optional<std::string> ClassificadorDeComando::efeitoIlegivel(const std::string& comando) {
  return classificadorIlegivel(base::aparar(comando), 0);
}

std::optional<std::string> varreduraDoDiscoInteiro(const std::string& comando) {
  static const base::Regex busca(R"(\b(find|grep|rg|ag|du|ls|fd)\b)", {.ignorarCaixa = true});
  static const base::Regex raiz(R"((^|\s)(/|/usr|/var|/etc|/opt|/home|/root|/proc|/sys|/mnt|/media|/Users|C:\\?)(\s|$))");
  const std::string c = base::aparar(comando);
  if (c.empty() || !busca.testar(c) || !raiz.testar(c)) return std::nullopt;
  return std::string("Este comando varre o disco inteiro a partir da raiz. Numa máquina com trabalho rodando isso "
                     "leva minutos e prende a conversa. Diga em qual pasta procurar — normalmente a do projeto — e "
                     "rode de novo.");
}

} // namespace zerezi
