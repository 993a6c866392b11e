#include "core/projetos/arquivos_do_executor.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "base/texto.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kArquivosTetoDoCaminho = 1024;
constexpr std::size_t kArquivosTetoDaPeca = 256;

[[noreturn]] void arquivosRecusar() { throw std::invalid_argument("invalid_relative_path"); }

// UTF-16 units of a UTF-8 text: four-byte sequences take two.
std::size_t arquivosUnidades(std::string_view texto) {
  std::size_t n = 0;
  for (unsigned char c : texto) {
    if ((c & 0xC0) == 0x80) continue;
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

std::vector<std::string> arquivosPecas(std::string_view caminho) {
  const std::string t = base::aparar(caminho);
  if (arquivosUnidades(t) > kArquivosTetoDoCaminho || t.find('\0') != std::string::npos) arquivosRecusar();
  if (t.empty()) return {};
  const auto letra = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (t[0] == '/' || t[0] == '\\' || (t.size() >= 2 && letra(t[0]) && t[1] == ':')) arquivosRecusar();
  std::vector<std::string> pecas;
  std::string peca;
  const auto fechar = [&] {
    if (peca.empty()) return;
    if (peca == "." || peca == ".." || arquivosUnidades(peca) >= kArquivosTetoDaPeca) arquivosRecusar();
    pecas.push_back(std::move(peca));
    peca.clear();
  };
  for (char c : t) {
    if (c == '/' || c == '\\') {
      fechar();
    } else {
      peca += c;
    }
  }
  fechar();
  return pecas;
}

template <std::size_t N>
bool arquivosUmDe(const std::array<std::string_view, N>& nomes, std::string_view nome) {
  return std::find(nomes.begin(), nomes.end(), nome) != nomes.end();
}

bool arquivosPecaSensivel(const std::string& original) {
  static constexpr std::array<std::string_view, 6> kPastas{".aws", ".azure", ".git", ".gnupg", ".kube", ".ssh"};
  static constexpr std::array<std::string_view, 12> kNomes{
      ".git-credentials", ".netrc",  ".npmrc",   ".pypirc",     "credentials", "credenciais",
      "id_dsa",           "id_ecdsa", "id_ed25519", "id_rsa", "secrets",     "segredos"};
  static constexpr std::array<std::string_view, 6> kExtensoes{".jks", ".kdbx", ".key", ".p12", ".pem", ".pfx"};
  const std::string peca = base::minusculasAscii(original);
  if (arquivosUmDe(kPastas, peca)) return true;
  // "id_rsa.pub" and "credentials.json" are the names before their dots.
  if (arquivosUmDe(kNomes, peca) || arquivosUmDe(kNomes, std::string_view(peca).substr(0, peca.find('.'))))
    return true;
  if (peca == ".env" || peca.starts_with(".env.")) return true;
  const std::size_t ponto = peca.rfind('.');
  return ponto != std::string::npos && ponto > 0 && arquivosUmDe(kExtensoes, std::string_view(peca).substr(ponto));
}

} // namespace

std::string ArquivosDoExecutor::normalizarRelativo(std::string_view caminho) {
  std::string r;
  for (const auto& p : arquivosPecas(caminho)) {
    if (!r.empty()) r += '/';
    r += p;
  }
  return r;
}

bool ArquivosDoExecutor::sensivel(std::string_view caminho) {
  const auto pecas = arquivosPecas(caminho);
  return std::any_of(pecas.begin(), pecas.end(), arquivosPecaSensivel);
}

} // namespace zerezi
