#include "core/git/git_fotografia.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/git/git_credenciais.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFotografiaMaiorArquivo = 2097152;
constexpr std::size_t kFotografiaOrcamento = 8388608;

[[noreturn]] void fotografiaIncompleta() { throw FalhaGitParalelo("saida_git_incompleta"); }

std::string fotografiaSha256(const std::string& bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r(h);
  g_free(h);
  return r;
}

bool fotografiaUtf8(const std::string& texto) {
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    const auto fim = std::min(texto.find('\0', inicio), texto.size());
    if (!g_utf8_validate(texto.data() + inicio, static_cast<gssize>(fim - inicio), nullptr)) return false;
    inicio = fim + 1;
  }
  return true;
}

// Only a plain https address of the two public services is worth showing.
bool fotografiaEnderecoMostravel(const std::string& endereco) {
  return endereco.starts_with("https://") && endereco.find_first_of(" \t\r\n") == std::string::npos &&
         CredenciaisGit::hostDoRemoto(endereco).has_value();
}

nlohmann::json fotografiaNaoRastreados(const std::string& pasta, const std::string& lista, std::size_t& orcamento) {
  std::error_code e;
  const fs::path real = fs::canonical(pasta, e);
  if (e) fotografiaIncompleta();
  nlohmann::json entradas = nlohmann::json::array();
  std::size_t inicio = 0;
  while (inicio < lista.size()) {
    const auto fim = std::min(lista.find('\0', inicio), lista.size());
    std::string nome = lista.substr(inicio, fim - inicio);
    inicio = fim + 1;
    if (nome.empty()) continue;
    std::string barras = nome;
    std::replace(barras.begin(), barras.end(), '\\', '/');
    if (barras.front() == '/' || (barras.size() > 1 && g_ascii_isalpha(barras[0]) && barras[1] == ':'))
      fotografiaIncompleta();
    for (const auto& parte : fs::path(barras))
      if (parte == ".." || parte == ".git") fotografiaIncompleta();
    const fs::path alvo = real / barras;
    const fs::path paiReal = fs::canonical(alvo.parent_path(), e);
    const auto rel = paiReal.lexically_relative(real);
    if (e || rel.empty() || *rel.begin() == "..") fotografiaIncompleta();
    const auto st = fs::symlink_status(alvo, e);
    if (fs::is_symlink(st)) {
      entradas.push_back({nome, "link", fs::read_symlink(alvo, e).string()});
      continue;
    }
    if (!fs::is_regular_file(st)) fotografiaIncompleta();
    const auto tamanho = fs::file_size(alvo, e);
    if (e || tamanho > kFotografiaMaiorArquivo || tamanho > orcamento) fotografiaIncompleta();
    std::ifstream f(alvo, std::ios::binary);
    std::string bytes(kFotografiaMaiorArquivo + 1, '\0');
    f.read(bytes.data(), static_cast<std::streamsize>(std::min(orcamento, kFotografiaMaiorArquivo) + 1));
    bytes.resize(static_cast<std::size_t>(f.gcount()));
    // A file that grew while it was read is no longer the one listed.
    if (bytes.size() > kFotografiaMaiorArquivo || bytes.size() > orcamento) fotografiaIncompleta();
    orcamento -= bytes.size();
    struct stat s {};
    const int modo = ::lstat(alvo.c_str(), &s) == 0 ? static_cast<int>(s.st_mode) : 0;
    entradas.push_back({nome, modo, fotografiaSha256(bytes)});
  }
  return entradas;
}

} // namespace

base::Tarefa<FotografiaGit> fotografiaGitParalelo(const nlohmann::json& area, std::string pasta, std::string origem,
                                                   ExecutorGit executar) {
  if (!executar) executar = git_paralelo::executarGitLocal;
  nlohmann::json dados = nlohmann::json::array();
  dados.push_back(area);
  std::size_t orcamento = kFotografiaOrcamento;
  std::vector<std::string> descricoes;
  for (const std::string& p : {pasta, origem}) {
    const std::vector<std::vector<std::string>> comandos = {
        {"rev-parse", "HEAD"},
        {"branch", "--show-current"},
        {"status", "--porcelain=v1", "-z"},
        {"remote", "get-url", "--push", "--all", "origin"},
        {"diff", "--no-ext-diff", "--no-textconv", "--submodule=short", "--binary"},
        {"diff", "--no-ext-diff", "--no-textconv", "--submodule=short", "--binary", "--cached"},
        {"ls-files", "--others", "--exclude-standard", "-z"}};
    std::vector<base::ResultadoDeProcesso> r;
    for (const auto& c : comandos) {
      auto t = executar("git", c, p);
      r.push_back(co_await std::move(t));
    }
    nlohmann::json pares = nlohmann::json::array();
    for (std::size_t i = 0; i < r.size(); ++i) {
      if ((i != 3 && r[i].status != 0) || !fotografiaUtf8(r[i].saida)) fotografiaIncompleta();
      pares.push_back({r[i].status, r[i].saida});
    }
    dados.push_back(std::move(pares));
    dados.push_back(fotografiaNaoRastreados(p, r[6].saida, orcamento));
    std::string d = base::aparar(r[1].saida) + "\n" + base::aparar(r[0].saida);
    const std::string push = base::aparar(r[3].saida);
    if (r[3].status == 0 && fotografiaEnderecoMostravel(push)) d += "\n" + push;
    descricoes.push_back(std::move(d));
  }
  co_return FotografiaGit{fotografiaSha256(dados.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)),
                          descricoes[0] + "\n\n" + descricoes[1]};
}

} // namespace zerezi
