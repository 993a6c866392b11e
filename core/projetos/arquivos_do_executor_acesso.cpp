// project.list and project.read for a paired device: every check ends the
// request with its code before anything past it is touched.
#include <glib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/arquivos_do_executor.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using Mapa = nlohmann::ordered_json;

constexpr std::size_t kTetoDaLeitura = 409600;
constexpr std::size_t kTetoDaListagem = 200;

[[noreturn]] void recusar(const char* codigo) { throw ErroDeFormato(codigo); }

std::string normalizado(std::string_view caminho) {
  try {
    return ArquivosDoExecutor::normalizarRelativo(caminho);
  } catch (const std::invalid_argument&) {
    recusar("invalid_relative_path");
  }
}

bool sensivelOuRecusa(std::string_view caminho) {
  try {
    return ArquivosDoExecutor::sensivel(caminho);
  } catch (const std::invalid_argument&) {
    recusar("invalid_relative_path");
  }
}

void exigirPermissaoArquivos() {
  if (Permissoes::instance().de(Capacidade::arquivos) == Permissao::negar) recusar("files_permission_denied");
}

void exigirLeitura(const std::string& real) {
  exigirPermissaoArquivos();
  if (!Permissoes::instance().dentroDaCerca(real)) recusar("path_outside_allowed_folders");
}

std::string ultimoNome(const std::string& rel) {
  const auto barra = rel.rfind('/');
  return barra == std::string::npos ? rel : rel.substr(barra + 1);
}

std::string filho(const std::string& rel, const std::string& nome) { return rel.empty() ? nome : rel + "/" + nome; }

bool dentroDaRaiz(const fs::path& raiz, const fs::path& caminho) {
  const fs::path rel = caminho.lexically_normal().lexically_relative(raiz.lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

struct Resolvido {
  fs::path real;
  fs::file_type tipo = fs::file_type::none;
};

// On a worker: the target below the project's real root, links followed, or
// a refusal.
Resolvido resolver(const std::string& pastaDoProjeto, const std::string& rel) {
  if (!rel.empty() && sensivelOuRecusa(rel)) recusar("sensitive_path");
  const fs::path raiz = fs::canonical(pastaDoProjeto);
  fs::path alvo = raiz;
  if (!rel.empty()) alvo /= fs::path(rel);
  std::error_code e;
  const auto estado = fs::status(alvo, e);
  if (!fs::exists(estado)) recusar("path_not_found");
  Resolvido r{fs::canonical(alvo), estado.type()};
  if (!dentroDaRaiz(raiz, r.real)) recusar("path_outside_project");
  return r;
}

Mapa mapaDaLeitura(const Projeto& projeto, const std::string& rel, std::int64_t tamanho, std::string bytes) {
  const bool cortado = bytes.size() > kTetoDaLeitura;
  if (cortado) bytes.resize(kTetoDaLeitura);
  if (bytes.find('\0') != std::string::npos) recusar("binary_file_not_readable");
  if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) recusar("file_not_utf8");
  Mapa m;
  m["ok"] = true;
  m["operation"] = "project.read";
  m["project"] = projeto.nome;
  m["path"] = rel;
  m["name"] = ultimoNome(rel);
  m["size"] = tamanho;
  m["content"] = std::move(bytes);
  m["truncated"] = cortado;
  return m;
}

Mapa entrada(const std::string& nome, const std::string& rel, bool pasta, std::int64_t tamanho) {
  Mapa e;
  e["name"] = nome;
  e["path"] = rel;
  e["directory"] = pasta;
  e["size"] = pasta ? 0 : tamanho;
  e["readable"] = !pasta && ArquivosDoExecutor::textoPermitido(rel);
  return e;
}

Mapa mapaDaListagem(const Projeto& projeto, const std::string& rel, std::vector<Mapa> itens, bool cortada) {
  // Folders first, then by the lower-cased name.
  std::stable_sort(itens.begin(), itens.end(), [](const Mapa& a, const Mapa& b) {
    const bool pa = a["directory"].get<bool>(), pb = b["directory"].get<bool>();
    if (pa != pb) return pa;
    return base::minusculas(a["name"].get<std::string>()) < base::minusculas(b["name"].get<std::string>());
  });
  Mapa m;
  m["ok"] = true;
  m["operation"] = "project.list";
  m["project"] = projeto.nome;
  m["path"] = rel;
  m["items"] = Mapa::array();
  for (auto& i : itens) m["items"].push_back(std::move(i));
  m["truncated"] = cortada;
  return m;
}

// ---- over SFTP ----

std::string caminhoRemoto(const Projeto& projeto, const std::string& rel) {
  std::string raiz = base::aparar(projeto.caminho);
  if (raiz.empty()) raiz = ".";
  std::string normal = fs::path(raiz).lexically_normal().generic_string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  if (rel.empty()) return normal;
  return normal == "/" ? "/" + rel : normal + "/" + rel;
}

base::Tarefa<void> exigirSemLinkRemoto(const Projeto& projeto, const std::string& rel, ClienteSftp& sftp) {
  if (rel.empty()) co_return;
  std::string parcial;
  for (std::size_t i = 0; i <= rel.size();) {
    const auto barra = std::min(rel.find('/', i), rel.size());
    parcial = filho(parcial, rel.substr(i, barra - i));
    auto pedir = sftp.atributosSemSeguir(caminhoRemoto(projeto, parcial));
    const AtributosSftp a = co_await std::move(pedir);
    if (a.link()) recusar("path_outside_project");
    i = barra + 1;
  }
}

base::Tarefa<Mapa> lerRemoto(Projeto projeto, std::string caminho, ClienteSftp& sftp) {
  const std::string rel = normalizado(caminho);
  if (!ArquivosDoExecutor::textoPermitido(rel)) recusar("file_type_not_readable");
  auto semLinks = exigirSemLinkRemoto(projeto, rel, sftp);
  co_await std::move(semLinks);
  const std::string remoto = caminhoRemoto(projeto, rel);
  auto pedir = sftp.atributosSemSeguir(remoto);
  const AtributosSftp a = co_await std::move(pedir);
  if (a.pasta()) recusar("path_not_file");
  auto ler = sftp.ler(remoto, kTetoDaLeitura + 1);
  const std::vector<std::uint8_t> lidos = co_await std::move(ler);
  std::string bytes(lidos.begin(), lidos.end());
  co_return mapaDaLeitura(projeto, rel, static_cast<std::int64_t>(a.tamanho.value_or(0)), std::move(bytes));
}

base::Tarefa<Mapa> listarRemoto(Projeto projeto, std::string caminho, ClienteSftp& sftp) {
  const std::string rel = normalizado(caminho);
  if (!rel.empty() && sensivelOuRecusa(rel)) recusar("sensitive_path");
  auto semLinks = exigirSemLinkRemoto(projeto, rel, sftp);
  co_await std::move(semLinks);
  const std::string remoto = caminhoRemoto(projeto, rel);
  auto pedir = sftp.atributosSemSeguir(remoto);
  const AtributosSftp a = co_await std::move(pedir);
  if (!a.pasta()) recusar("path_not_directory");
  auto listar = sftp.listar(remoto);
  const auto nomes = co_await std::move(listar);
  std::vector<Mapa> itens;
  bool cortada = false;
  for (const auto& n : nomes) {
    if (n.nome == "." || n.nome == "..") continue;
    const std::string relFilho = filho(rel, n.nome);
    if (sensivelOuRecusa(relFilho)) continue;
    // Remote listings hide every link.
    if (n.atributos && n.atributos->link()) continue;
    if (itens.size() >= kTetoDaListagem) {
      cortada = true;
      break;
    }
    const bool pasta = n.atributos && n.atributos->pasta();
    itens.push_back(entrada(n.nome, relFilho, pasta, n.atributos ? static_cast<std::int64_t>(n.atributos->tamanho.value_or(0)) : 0));
  }
  co_return mapaDaListagem(projeto, rel, std::move(itens), cortada);
}

// ---- on this computer ----

struct Listados {
  std::vector<Mapa> itens;
  bool cortada = false;
};

Listados listarPasta(const std::string& pastaDoProjeto, const fs::path& real, const std::string& rel) {
  Listados r;
  for (const auto& e : fs::directory_iterator(real)) {
    const std::string nome = e.path().filename().string();
    const std::string relFilho = filho(rel, nome);
    if (sensivelOuRecusa(relFilho)) continue;
    Resolvido alvo;
    try {
      alvo = resolver(pastaDoProjeto, relFilho);
    } catch (const ErroDeFormato&) {
      continue; // a link out of the project, a broken link
    } catch (const fs::filesystem_error&) {
      continue;
    }
    if (r.itens.size() >= kTetoDaListagem) {
      r.cortada = true;
      break;
    }
    const bool pasta = alvo.tipo == fs::file_type::directory;
    std::error_code erro;
    const auto tamanho = pasta ? 0 : fs::file_size(alvo.real, erro);
    r.itens.push_back(entrada(nome, relFilho, pasta, erro ? 0 : static_cast<std::int64_t>(tamanho)));
  }
  return r;
}

} // namespace

bool ArquivosDoExecutor::textoPermitido(std::string_view caminho) {
  const std::string rel = normalizarRelativo(caminho);
  if (rel.empty() || sensivel(rel)) return false;
  const std::string nome = base::minusculasAscii(ultimoNome(rel));
  static constexpr std::array<std::string_view, 8> kNomes{".dockerignore", ".editorconfig", ".gitattributes", ".gitignore",
                                                         "dockerfile",    "gemfile",       "makefile",       "procfile"};
  if (std::find(kNomes.begin(), kNomes.end(), nome) != kNomes.end()) return true;
  static constexpr std::array<std::string_view, 59> kExtensoes{
      ".bat",  ".c",        ".cjs",    ".conf",     ".cpp",   ".cs",         ".css",  ".csv",  ".dart",  ".diff",
      ".dockerfile", ".gql", ".go",    ".gradle",   ".graphql", ".h",        ".hpp",  ".htm",  ".html",  ".ini",
      ".java", ".js",       ".json",   ".jsonc",    ".jsx",   ".kt",         ".kts",  ".less", ".log",   ".lua",
      ".markdown", ".md",   ".mjs",    ".patch",    ".php",   ".pl",         ".properties", ".ps1", ".py", ".r",
      ".rb",   ".rs",       ".rtf",    ".scss",     ".sh",    ".sql",        ".srt",  ".svg",  ".swift", ".toml",
      ".ts",   ".tsv",      ".tsx",    ".txt",      ".vtt",   ".vue",        ".xml",  ".yaml", ".yml"};
  const auto ponto = nome.rfind('.');
  if (ponto == std::string::npos) return false;
  const std::string_view extensao = std::string_view(nome).substr(ponto);
  return std::find(kExtensoes.begin(), kExtensoes.end(), extensao) != kExtensoes.end();
}

base::Tarefa<Mapa> ArquivosDoExecutor::ler(Projeto projeto, std::string caminho, ClienteSftp* sftp) {
  exigirPermissaoArquivos();
  if (projeto.onde == OndeMora::ssh) {
    if (!sftp) recusar("remote_executor_offline");
    auto remoto = lerRemoto(std::move(projeto), std::move(caminho), *sftp);
    auto r = co_await std::move(remoto);
    co_return r;
  }
  const std::string rel = normalizado(caminho);
  if (!textoPermitido(rel)) recusar("file_type_not_readable");
  const std::string pasta = projeto.caminho;
  auto resolvendo = base::emTrabalhador([pasta, rel] { return resolver(pasta, rel); });
  const Resolvido alvo = co_await resolvendo;
  if (alvo.tipo != fs::file_type::regular) recusar("path_not_file");
  exigirLeitura(alvo.real.string());
  auto lendo = base::emTrabalhador([real = alvo.real] {
    const auto tamanho = static_cast<std::int64_t>(fs::file_size(real));
    std::ifstream in(real, std::ios::binary);
    if (!in) throw std::runtime_error("não abriu " + real.string());
    std::string bytes(kTetoDaLeitura + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) throw std::runtime_error("não leu " + real.string());
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return std::make_pair(tamanho, std::move(bytes));
  });
  auto [tamanho, bytes] = co_await lendo;
  co_return mapaDaLeitura(projeto, rel, tamanho, std::move(bytes));
}

base::Tarefa<Mapa> ArquivosDoExecutor::listar(Projeto projeto, std::string caminho, ClienteSftp* sftp) {
  exigirPermissaoArquivos();
  if (projeto.onde == OndeMora::ssh) {
    if (!sftp) recusar("remote_executor_offline");
    auto remoto = listarRemoto(std::move(projeto), std::move(caminho), *sftp);
    auto r = co_await std::move(remoto);
    co_return r;
  }
  const std::string rel = normalizado(caminho);
  const std::string pasta = projeto.caminho;
  auto resolvendo = base::emTrabalhador([pasta, rel] { return resolver(pasta, rel); });
  const Resolvido alvo = co_await resolvendo;
  if (alvo.tipo != fs::file_type::directory) recusar("path_not_directory");
  exigirLeitura(alvo.real.string());
  auto listando = base::emTrabalhador([pasta, real = alvo.real, rel] { return listarPasta(pasta, real, rel); });
  auto listados = co_await listando;
  co_return mapaDaListagem(projeto, rel, std::move(listados.itens), listados.cortada);
}

} // namespace zerezi
