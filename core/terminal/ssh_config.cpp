#include "core/terminal/ssh_config.hpp"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/texto.hpp"

namespace zerezi {

namespace {

namespace fs = std::filesystem;

bool brancoDoConfig(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Splits at every run of blanks and at every "=" with optional blanks around
// it, the way the SSH client itself reads "Port=22" and "Port 22".
std::vector<std::string> pedacosDaLinha(std::string_view linha) {
  std::vector<std::string> pedacos;
  std::string atual;
  std::size_t i = 0;
  while (i < linha.size()) {
    std::size_t j = i;
    while (j < linha.size() && brancoDoConfig(linha[j])) ++j;
    if (j < linha.size() && linha[j] == '=') {
      ++j;
      while (j < linha.size() && brancoDoConfig(linha[j])) ++j;
    } else if (j == i) {
      atual += linha[i++];
      continue;
    }
    pedacos.push_back(std::move(atual));
    atual.clear();
    i = j;
  }
  pedacos.push_back(std::move(atual));
  return pedacos;
}

bool comecaSemCaixa(std::string_view texto, std::string_view prefixo) {
  return texto.size() >= prefixo.size() && base::minusculasAscii(texto.substr(0, prefixo.size())) == prefixo;
}

// Collapses ".", ".." and repeated separators of an absolute or relative path.
std::string normalizarCaminho(const std::string& caminho) {
  const bool absoluto = !caminho.empty() && caminho[0] == '/';
  std::vector<std::string> partes;
  std::size_t i = 0;
  while (i <= caminho.size()) {
    const std::size_t fim = std::min(caminho.find('/', i), caminho.size());
    std::string parte = caminho.substr(i, fim - i);
    i = fim + 1;
    if (parte.empty() || parte == ".") continue;
    if (parte == "..") {
      if (!partes.empty() && partes.back() != "..") {
        partes.pop_back();
        continue;
      }
      if (absoluto) continue;
    }
    partes.push_back(std::move(parte));
  }
  std::string r = absoluto ? "/" : "";
  for (std::size_t k = 0; k < partes.size(); ++k) r += (k ? "/" : "") + partes[k];
  return r.empty() ? "." : r;
}

struct BlocoDoConfig {
  std::vector<std::string> nomes;
  std::optional<std::string> hostName, usuario, chave;
  std::optional<int> porta;

  void fechar(std::vector<HostSsh>& hosts) {
    for (const auto& nome : nomes)
      hosts.push_back(HostSsh{nome, hostName.value_or(nome), porta.value_or(22), usuario.value_or(""), chave});
    *this = BlocoDoConfig{};
  }
};

std::optional<std::string> lerTexto(const std::string& arquivo) {
  gchar* conteudo = nullptr;
  gsize tamanho = 0;
  if (!g_file_get_contents(arquivo.c_str(), &conteudo, &tamanho, nullptr)) return std::nullopt;
  std::string r(conteudo, tamanho);
  g_free(conteudo);
  return r;
}

constexpr std::string_view kNaoSaoChaves[] = {"config",          "known_hosts", "known_hosts.old",
                                              "authorized_keys", "environment", "rc"};

bool terminaEm(std::string_view texto, std::string_view fim) {
  return texto.size() >= fim.size() && texto.substr(texto.size() - fim.size()) == fim;
}

} // namespace

std::optional<std::string> pastaDoUsuario() {
  for (const char* nome : {"HOME", "USERPROFILE"})
    if (const char* v = g_getenv(nome); v && *v) return std::string(v);
  return std::nullopt;
}

std::optional<int> inteiroDoTexto(std::string_view texto) {
  if (texto.empty()) return std::nullopt;
  bool negativo = false;
  if (texto[0] == '+' || texto[0] == '-') {
    negativo = texto[0] == '-';
    texto.remove_prefix(1);
  }
  if (texto.empty()) return std::nullopt;
  long long v = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  if (negativo) v = -v;
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

std::string expandirTil(std::string_view valor, const std::string& casa) {
  std::string v(valor);
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    v = v.substr(1, v.size() - 2);
  if (comecaSemCaixa(v, "%userprofile%")) v = casa + v.substr(13);
  if (comecaSemCaixa(v, "%home%")) v = casa + v.substr(6);
  if (v.rfind("$HOME", 0) == 0) v = casa + v.substr(5);
  if (v.empty() || v[0] != '~') return v;
  std::string resto = v.substr(1);
  std::replace(resto.begin(), resto.end(), '\\', '/');
  resto.erase(0, resto.find_first_not_of('/') == std::string::npos ? resto.size() : resto.find_first_not_of('/'));
  return normalizarCaminho(resto.empty() ? casa : casa + "/" + resto);
}

std::vector<HostSsh> lerConfigSsh(std::string_view texto, const std::string& casa) {
  std::vector<HostSsh> hosts;
  BlocoDoConfig bloco;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    const std::size_t fim = std::min(texto.find('\n', inicio), texto.size());
    std::string_view linha = texto.substr(inicio, fim - inicio);
    inicio = fim + 1;
    if (const auto cerquilha = linha.find('#'); cerquilha != std::string_view::npos) linha = linha.substr(0, cerquilha);
    linha = base::apararVista(linha);
    if (linha.empty()) continue;
    auto pedacos = pedacosDaLinha(linha);
    if (pedacos.size() < 2) continue;
    const std::string chave = base::minusculasAscii(pedacos[0]);
    const std::string& primeiro = pedacos[1];
    if (chave == "host") {
      bloco.fechar(hosts);
      for (std::size_t k = 1; k < pedacos.size(); ++k) {
        const auto& nome = pedacos[k];
        if (nome.empty() || nome[0] == '!' || nome.find_first_of("*?") != std::string::npos) continue;
        bloco.nomes.push_back(nome);
      }
    } else if (chave == "match") {
      // What follows until the next Host line lands in a block without names.
      bloco.fechar(hosts);
    } else if (chave == "hostname") {
      bloco.hostName = primeiro;
    } else if (chave == "port") {
      bloco.porta = inteiroDoTexto(primeiro);
    } else if (chave == "user") {
      bloco.usuario = primeiro;
    } else if (chave == "identityfile" && !bloco.chave) {
      std::string junto;
      for (std::size_t k = 1; k < pedacos.size(); ++k) junto += (k > 1 ? " " : "") + pedacos[k];
      bloco.chave = expandirTil(junto, casa);
    }
  }
  bloco.fechar(hosts);
  return hosts;
}

std::vector<HostSsh> hostsDoSsh(const std::string& casa) {
  try {
    auto texto = lerTexto(casa + "/.ssh/config");
    if (!texto) return {};
    return lerConfigSsh(*texto, casa);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[terminal] nao li ~/.ssh/config: %s\n", e.what());
    return {};
  }
}

bool pareceChave(const std::string& arquivo) {
  std::error_code erro;
  const auto tamanho = fs::file_size(arquivo, erro);
  if (erro || tamanho > 16384) return false;
  std::ifstream entrada(arquivo, std::ios::binary);
  char inicio[64];
  entrada.read(inicio, sizeof inicio);
  return std::string_view(inicio, static_cast<std::size_t>(entrada.gcount())).rfind("-----BEGIN", 0) == 0;
}

std::vector<std::string> chavesDoSsh(const std::string& casa) {
  std::vector<std::string> chaves;
  try {
    std::error_code erro;
    const fs::path pasta = fs::path(casa) / ".ssh";
    if (!fs::is_directory(pasta, erro)) return {};
    for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
      std::error_code e;
      // symlink_status: a link is skipped even when it points at a key.
      if (!fs::is_regular_file(it->symlink_status(e))) continue;
      const std::string nome = it->path().filename().string();
      if (terminaEm(nome, ".pub")) continue;
      if (std::find(std::begin(kNaoSaoChaves), std::end(kNaoSaoChaves), nome) != std::end(kNaoSaoChaves)) continue;
      const std::string caminho = it->path().string();
      if (nome.rfind("id_", 0) == 0 || terminaEm(nome, ".pem") || terminaEm(nome, ".key") || pareceChave(caminho))
        chaves.push_back(caminho);
    }
    if (erro) return {};
  } catch (const std::exception&) {
    return {};
  }
  std::sort(chaves.begin(), chaves.end());
  return chaves;
}

} // namespace zerezi
