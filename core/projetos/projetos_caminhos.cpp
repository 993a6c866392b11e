// Paths of project files: resolution against the project's folder, the
// project an operation applies to, and where local work starts.
#include <glib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

#include "base/texto.hpp"
#include "core/projetos/projeto_daqui.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

bool comecaComUnidade(const std::string& c) {
  return c.size() >= 3 && g_ascii_isalpha(c[0]) && c[1] == ':' && (c[2] == '\\' || c[2] == '/');
}

bool comecaCom(const std::string& c, const char* prefixo) { return c.rfind(prefixo, 0) == 0; }

std::vector<std::string> partesDoCaminho(const std::string& resto, bool windows) {
  std::vector<std::string> partes;
  std::string atual;
  for (char ch : resto) {
    if (ch == '/' || (windows && ch == '\\')) {
      partes.push_back(std::move(atual));
      atual.clear();
    } else {
      atual.push_back(ch);
    }
  }
  partes.push_back(std::move(atual));
  return partes;
}

// Collapses separators, drops ".", resolves ".." against the segment before it.
std::string normalizarNoEstilo(const std::string& caminho, bool windows) {
  std::string prefixo;
  std::string resto = caminho;
  if (windows) {
    if (comecaComUnidade(caminho)) {
      prefixo = caminho.substr(0, 2) + "\\";
      resto = caminho.substr(3);
    } else if (comecaCom(caminho, "\\\\") || comecaCom(caminho, "//")) {
      // \\server\share is the root of a network path.
      auto partes = partesDoCaminho(caminho.substr(2), true);
      std::size_t i = 0;
      std::string raiz = "\\\\";
      int tomadas = 0;
      for (; i < partes.size() && tomadas < 2; ++i) {
        if (partes[i].empty()) continue;
        raiz += partes[i] + "\\";
        ++tomadas;
      }
      prefixo = raiz;
      resto.clear();
      for (; i < partes.size(); ++i) resto += partes[i] + "\\";
    }
  } else if (!caminho.empty() && caminho[0] == '/') {
    prefixo = "/";
    resto = caminho.substr(1);
  }
  std::vector<std::string> saida;
  for (auto& parte : partesDoCaminho(resto, windows)) {
    if (parte.empty() || parte == ".") continue;
    if (parte == "..") {
      if (!saida.empty() && saida.back() != "..") {
        saida.pop_back();
      } else if (prefixo.empty()) {
        saida.push_back(parte);
      }
      continue;
    }
    saida.push_back(std::move(parte));
  }
  const char sep = windows ? '\\' : '/';
  std::string r = prefixo;
  for (std::size_t i = 0; i < saida.size(); ++i) {
    if (i) r.push_back(sep);
    r += saida[i];
  }
  if (r.empty()) return ".";
  if (windows && saida.empty() && comecaCom(prefixo, "\\\\") && r.size() > 2) r.pop_back();
  return r;
}

std::string nomeDaBase(const std::string& normalizado, bool windows) {
  const auto pos = windows ? normalizado.find_last_of("\\/") : normalizado.find_last_of('/');
  return pos == std::string::npos ? normalizado : normalizado.substr(pos + 1);
}

std::string juntar(const std::string& raiz, const std::string& caminho, bool windows) {
  if (raiz.empty()) return caminho;
  const char sep = windows ? '\\' : '/';
  const char fim = raiz.back();
  if (fim == '/' || (windows && fim == '\\')) return raiz + caminho;
  return raiz + sep + caminho;
}

bool absolutoNoEstilo(const std::string& c, bool windows) {
  if (windows) return comecaComUnidade(c) || comecaCom(c, "\\\\") || comecaCom(c, "/") || comecaCom(c, "\\");
  return !c.empty() && c[0] == '/';
}

bool existeAlgo(const std::string& caminho) {
  struct stat st {};
  return ::lstat(caminho.c_str(), &st) == 0;
}

bool ehPasta(const std::string& caminho) {
  struct stat st {};
  return ::stat(caminho.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool caminhoPareceWindows(const std::string& caminho) {
  const auto c = base::aparar(caminho);
  return comecaComUnidade(c) || comecaCom(c, "\\\\");
}

std::string resolverCaminhoDoProjeto(const std::string& entrada, const std::string& raiz,
                                     const OpcoesDeResolucao& opcoes) {
  std::string caminho = base::aparar(entrada);
  const bool raizWindows = comecaComUnidade(raiz) || comecaCom(raiz, "\\\\");
  const bool absolutoWindows =
      comecaComUnidade(caminho) || comecaCom(caminho, "\\\\") || (raizWindows && comecaCom(caminho, "//"));
  const bool windows = absolutoWindows ? true : (!caminho.empty() && caminho[0] == '/') ? false : raizWindows;

  if (absolutoWindows) {
    for (auto& ch : caminho)
      if (ch == '/') ch = '\\';
    return normalizarNoEstilo(caminho, true);
  }
  for (auto& ch : caminho)
    if (ch == '\\') ch = '/';
  if (caminho.empty()) return raiz.empty() ? std::string() : normalizarNoEstilo(raiz, windows);
  if (absolutoNoEstilo(caminho, windows) || raiz.empty()) return normalizarNoEstilo(caminho, windows);

  while (comecaCom(caminho, "./")) {
    std::size_t i = 1;
    while (i < caminho.size() && caminho[i] == '/') ++i;
    caminho.erase(0, i);
  }
  // The AI often repeats the project folder's own name in front of a path.
  const auto barra = caminho.find('/');
  if (opcoes.porIA && opcoes.pastaExiste && barra != std::string::npos && barra > 0) {
    std::string primeiro = caminho.substr(0, barra);
    std::string base = nomeDaBase(normalizarNoEstilo(raiz, windows), windows);
    if (windows) {
      primeiro = base::minusculas(primeiro);
      base = base::minusculas(base);
    }
    if (primeiro == base && !opcoes.pastaExiste(juntar(raiz, caminho.substr(0, barra), windows))) {
      std::size_t i = barra;
      while (i < caminho.size() && caminho[i] == '/') ++i;
      caminho.erase(0, i);
    }
  }
  return normalizarNoEstilo(juntar(raiz, caminho, windows), windows);
}

namespace confinamento {

std::optional<std::vector<std::string>> componentesSob(const std::string& caminho, const std::string& raiz) {
  if (caminho.empty() || caminho[0] != '/' || raiz.empty() || raiz[0] != '/') return std::nullopt;
  const auto c = normalizarNoEstilo(caminho, false);
  const auto r = normalizarNoEstilo(raiz, false);
  if (c.find('\0') != std::string::npos) return std::nullopt;
  std::string resto;
  if (c == r) return std::vector<std::string>{};
  if (r == "/") {
    resto = c.substr(1);
  } else if (c.size() > r.size() && c.compare(0, r.size(), r) == 0 && c[r.size()] == '/') {
    resto = c.substr(r.size() + 1);
  } else {
    return std::nullopt;
  }
  std::vector<std::string> partes;
  for (auto& p : partesDoCaminho(resto, false))
    if (!p.empty()) partes.push_back(std::move(p));
  return partes;
}

bool dentroDaRaiz(const std::string& caminho, const std::string& raiz) {
  return componentesSob(caminho, raiz).has_value();
}

std::optional<std::vector<std::string>> componentesSobNoEstilo(const std::string& caminho, const std::string& raiz,
                                                               bool windows) {
  if (!windows) return componentesSob(caminho, raiz);
  if (caminho.empty() || raiz.empty() || caminho.find('\0') != std::string::npos) return std::nullopt;
  // Windows names ignore letter case.
  const auto c = normalizarNoEstilo(caminho, true);
  const auto r = normalizarNoEstilo(raiz, true);
  const auto cm = base::minusculas(c);
  auto rm = base::minusculas(r);
  if (cm == rm) return std::vector<std::string>{};
  if (rm.back() != '\\') rm.push_back('\\');
  if (cm.size() <= rm.size() || cm.compare(0, rm.size(), rm) != 0) return std::nullopt;
  std::vector<std::string> partes;
  for (auto& p : partesDoCaminho(c.substr(rm.size()), true))
    if (!p.empty()) partes.push_back(std::move(p));
  return partes;
}

} // namespace confinamento

std::optional<Projeto> Projetos::resolverProjeto(const std::optional<Projeto>& projeto) const {
  if (!portao.naCercaDaDazudir()) return projeto ? projeto : atual;
  if (!projeto) return std::nullopt;
  if (projeto->onde == OndeMora::local && portao.dentroDaCerca(projeto->caminho)) return projeto;
  throw ErroDeEstadoDoArquivo(t("A Dazudir só usa pastas locais liberadas."));
}

std::string Projetos::resolver(const std::string& entrada, const std::optional<Projeto>& projeto, bool porIA) const {
  const auto caminho = base::aparar(entrada);
  const auto achado = resolverProjeto(projeto);
  if (!portao.naCercaDaDazudir() || achado) {
    OpcoesDeResolucao opcoes{.porIA = porIA};
    const std::string raiz = achado ? achado->caminho : std::string();
    if (achado && achado->onde == OndeMora::local) {
      opcoes.pastaExiste = [raiz](const std::string& c) { return !(ehPasta(raiz) && !existeAlgo(c)); };
    }
    return resolverCaminhoDoProjeto(caminho, raiz, opcoes);
  }
  const auto raiz = pastaDeTrabalhoDe(std::nullopt);
  if (raiz.empty()) throw ErroDeEstadoDoArquivo(t("A Dazudir só usa pastas locais liberadas."));
  return resolverCaminhoDoProjeto(caminho, raiz);
}

std::string Projetos::pastaDeTrabalhoDe(const std::optional<Projeto>& entrada) const {
  std::optional<Projeto> projeto = entrada;
  if (portao.naCercaDaDazudir()) {
    projeto = resolverProjeto(projeto);
    if (!projeto) {
      const auto pastas = portao.pastasDaCercaDaDazudir();
      return pastas.empty() ? std::string() : pastas.front();
    }
  }
  if (projeto && projeto->onde != OndeMora::ssh && daquiMesmo(*projeto) && ehPasta(projeto->caminho))
    return projeto->caminho;
  const char* home = std::getenv("HOME");
  return home ? std::string(home) : std::string("/");
}

std::string Projetos::pastaDeTrabalho() const {
  return pastaDeTrabalhoDe(portao.naCercaDaDazudir() ? std::nullopt : atual);
}

} // namespace zerezi
