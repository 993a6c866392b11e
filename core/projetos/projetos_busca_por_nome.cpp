// Finding a project's files by a name pattern, within a fixed budget of
// results, items counted and time: a walk of a folder of this computer, a
// folder-by-folder walk over SFTP, or the other device's own search. Names a
// server or a peer sends are never joined into a path that leaves the root.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/projetos/acesso_na_raiz.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kAchadosDaBusca = 200;
constexpr int kContadosDaBusca = 2000;
constexpr auto kTempoDaBusca = std::chrono::seconds(20);
constexpr int kFundoDaBuscaSftp = 12;

// Created per search; once the notice is set the search stops.
struct LimiteDaBusca {
  std::chrono::steady_clock::time_point prazo = std::chrono::steady_clock::now() + kTempoDaBusca;
  int contador = 0;
  std::optional<std::string> aviso;

  void avisarContagem() {
    aviso = t("Parei depois de 2000 pastas — a busca era grande demais. Aponte um caminho mais fundo ou um padrão mais "
              "estreito.");
  }
  void avisarTempo() {
    aviso = t("Parei no tempo limite — a busca era grande demais. Aponte um caminho mais fundo ou um padrão mais "
              "estreito.");
  }
  bool estourou() {
    if (aviso) return true;
    if (contador >= kContadosDaBusca) {
      avisarContagem();
      return true;
    }
    if (std::chrono::steady_clock::now() > prazo) {
      avisarTempo();
      return true;
    }
    return false;
  }
};

std::string buscaBarras(std::string c) {
  std::replace(c.begin(), c.end(), '\\', '/');
  return c;
}

std::string buscaRelativo(const std::string& caminho, const std::string& raiz) {
  const std::string c = buscaBarras(caminho);
  std::string r = buscaBarras(raiz);
  if (!r.ends_with('/')) r.push_back('/');
  return c.starts_with(r) ? c.substr(r.size()) : c;
}

// Generated and system folders; the whole path counts, so a root inside one
// of them finds nothing.
bool buscaIgnorar(const std::string& caminho) {
  static const char* const trechos[] = {"/node_modules/", "/.git/",          "/build/",  "/.dart_tool/", "/proc/",
                                        "/sys/",          "/dev/",           "/run/",    "/.cache/",     "/__pycache__/",
                                        "/site-packages/", "/.venv/",        "/vendor/"};
  const std::string c = buscaBarras(caminho);
  for (const char* trecho : trechos)
    if (c.find(trecho) != std::string::npos) return true;
  return false;
}

// A name as a server lists it stays one name: nothing that climbs or splits.
bool buscaNomeSeguro(const std::string& nome) {
  return !nome.empty() && nome != "." && nome != ".." && nome.find('/') == std::string::npos &&
         nome.find('\0') == std::string::npos;
}

struct BuscaLocal {
  std::vector<std::string> achados;
  std::optional<std::string> aviso;
};

BuscaLocal buscaNaPasta(const std::string& raiz, const std::string& expressao) {
  namespace fs = std::filesystem;
  const base::Regex re(expressao);
  LimiteDaBusca limite;
  BuscaLocal r;
  std::error_code erro;
  fs::recursive_directory_iterator it(raiz, fs::directory_options::skip_permission_denied, erro), fim;
  for (; !erro && it != fim; it.increment(erro)) {
    if (limite.contador >= kContadosDaBusca) {
      limite.avisarContagem();
      break;
    }
    if (std::chrono::steady_clock::now() > limite.prazo) {
      limite.avisarTempo();
      break;
    }
    const auto status = it->symlink_status(erro);
    if (erro) break;
    const std::string caminho = it->path().string();
    if (fs::is_directory(status)) {
      // Nothing below an ignored folder would count, so it is not walked.
      if (buscaIgnorar(caminho + "/")) it.disable_recursion_pending();
      // Folders are counted, as the notice says and the SFTP walk does: a
      // real project holds many times 2000 files in far fewer folders.
      else ++limite.contador;
      continue;
    }
    if (!fs::is_regular_file(status) || buscaIgnorar(caminho)) continue;
    if (!re.testar(buscaRelativo(caminho, raiz))) continue;
    r.achados.push_back(caminho);
    if (r.achados.size() >= kAchadosDaBusca) break;
  }
  if (erro) throw std::runtime_error("Não consegui percorrer " + raiz + ": " + erro.message());
  r.aviso = limite.aviso;
  return r;
}

base::Tarefa<void> buscaAndarSftp(ClienteSftp& sftp, std::string pasta, std::string raiz, const base::Regex& re,
                                  std::vector<std::string>& achados, LimiteDaBusca& limite, int fundo) {
  if (achados.size() >= kAchadosDaBusca || fundo > kFundoDaBuscaSftp) co_return;
  if (limite.estourou()) co_return;
  ++limite.contador;
  std::vector<EntradaSftp> entradas;
  try {
    auto listar = sftp.listar(pasta);
    entradas = co_await std::move(listar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // A folder that cannot be listed is passed over.
    co_return;
  }
  for (const auto& e : entradas) {
    if (!buscaNomeSeguro(e.nome)) continue;
    const std::string caminho = pasta + (pasta.ends_with('/') ? "" : "/") + e.nome;
    if (buscaIgnorar(caminho)) continue;
    if (e.atributos && e.atributos->pasta()) {
      auto descer = buscaAndarSftp(sftp, caminho, raiz, re, achados, limite, fundo + 1);
      co_await std::move(descer);
    } else if (re.testar(buscaRelativo(caminho, raiz))) {
      achados.push_back(caminho);
    }
    if (achados.size() >= kAchadosDaBusca || limite.aviso) co_return;
    if (limite.contador >= kContadosDaBusca) {
      limite.avisarContagem();
      co_return;
    }
    if (std::chrono::steady_clock::now() > limite.prazo) {
      limite.avisarTempo();
      co_return;
    }
  }
}

} // namespace

std::string Projetos::_globParaRegex(const std::string& padrao) {
  std::string r = "^";
  for (std::size_t i = 0; i < padrao.size(); ++i) {
    const char c = padrao[i];
    if (c == '*' && i + 1 < padrao.size() && padrao[i + 1] == '*') {
      if (i + 2 < padrao.size() && padrao[i + 2] == '/') {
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
    } else if (std::string_view(".\\+()[]{}^$|").find(c) != std::string_view::npos) {
      r.push_back('\\');
      r.push_back(c);
    } else {
      r.push_back(c);
    }
  }
  return r + "$";
}

base::Tarefa<ResultadoDaBuscaPorNome> Projetos::encontrar(std::string padrao, std::string pasta,
                                                          std::optional<Projeto> projeto, Ligacoes ligacoes) {
  co_await portao.exigir(padrao);
  const auto alvo = resolverProjeto(projeto);
  ResultadoDaBuscaPorNome r;
  const std::string pedida = base::aparar(pasta);
  if (!pedida.empty()) {
    // A relative folder is the project's, never the process's.
    r.raiz = resolver(pedida, alvo, true);
  } else {
    r.raiz = alvo && !alvo->caminho.empty() ? alvo->caminho : pastaDeTrabalhoDe(alvo);
  }
  if (alvo && !alvo->caminho.empty()) _exigirCaminhoDoProjeto(r.raiz, *alvo);
  if ((!alvo || alvo->onde != OndeMora::rede) && !portao.dentroDaCerca(r.raiz))
    throw std::runtime_error(std::string(t("Fora das pastas permitidas: ")) + r.raiz);
  const std::string expressao = _globParaRegex(padrao);

  if (alvo && alvo->onde == OndeMora::rede) {
    if (!ligacoes.rede) throw std::runtime_error(t("Sem ligação com o outro aparelho."));
    auto buscar = ligacoes.rede->buscar(r.raiz, expressao);
    const auto itens = co_await std::move(buscar);
    Projeto sob = *alvo;
    sob.caminho = r.raiz;
    // The peer's answer is kept to what lies below the root asked for, less
    // the folders no search reports from.
    for (const auto& item : itens) {
      if (r.achados.size() >= kAchadosDaBusca) break;
      if (item.caminho.find('\0') == std::string::npos && _dentroDoProjeto(item.caminho, sob) &&
          !_mesmoCaminho(item.caminho, r.raiz, sob) && !buscaIgnorar(item.caminho))
        r.achados.push_back(_normalizarNoProjeto(item.caminho, sob));
    }
  } else if (alvo && alvo->onde == OndeMora::ssh) {
    if (!ligacoes.sftp) throw std::runtime_error(t("Sem conexão com o servidor."));
    const base::Regex re(expressao);
    LimiteDaBusca limite;
    auto andar = buscaAndarSftp(*ligacoes.sftp, r.raiz, r.raiz, re, r.achados, limite, 0);
    co_await std::move(andar);
    r.aviso = limite.aviso;
  } else {
    const std::string raiz = r.raiz;
    const std::string dono = alvo ? alvo->caminho : std::string();
    auto andar = base::emTrabalhador([raiz, dono, expressao] {
      // Inside a project the root is reached from the project's folder
      // without following a link.
      auto partes = dono.empty() ? std::optional<std::vector<std::string>>() : confinamento::componentesSob(raiz, dono);
      std::error_code erro;
      const bool existe = partes ? na_raiz::abrirPasta(dono, *partes, false, raiz).has_value()
                                 : std::filesystem::is_directory(raiz, erro);
      if (!existe) throw std::runtime_error(std::string(t("Pasta não encontrada: ")) + raiz);
      return buscaNaPasta(raiz, expressao);
    });
    auto achado = co_await std::move(andar);
    r.achados = std::move(achado.achados);
    r.aviso = std::move(achado.aviso);
  }
  std::sort(r.achados.begin(), r.achados.end());
  if (!r.aviso && r.achados.size() >= kAchadosDaBusca) r.aviso = t("Parei nos primeiros 200 arquivos; pode haver mais.");
  co_return r;
}

} // namespace zerezi
