#include "llm/certificacao/certificacao_privado.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "rede/llm_exception.hpp"

namespace zerezi {

namespace certificacao {

std::string textoDoErro(std::string_view texto) { return LlmTransport::humanError(0, texto); }
std::string textoDoErro(std::exception_ptr erro) { return textoDoErro(textoDaFalha(erro)); }

std::string sha256Hex(std::string_view texto) {
  gchar* h =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(texto.data()), texto.size());
  std::string r = h;
  g_free(h);
  return r;
}

std::optional<std::int64_t> inteiroDoTexto(std::string_view texto) {
  const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!texto.empty() && branco(texto.front())) texto.remove_prefix(1);
  while (!texto.empty() && branco(texto.back())) texto.remove_suffix(1);
  if (!texto.empty() && texto.front() == '+') texto.remove_prefix(1);
  if (texto.empty() || texto.front() == '+') return std::nullopt;
  std::int64_t n = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return n;
}

std::string criarPastaTemporaria(const std::string& prefixo) {
  GError* erro = nullptr;
  gchar* pasta = g_dir_make_tmp((prefixo + "XXXXXX").c_str(), &erro);
  if (!pasta) {
    std::string m = erro ? erro->message : "falha ao criar a pasta temporária";
    if (erro) g_error_free(erro);
    throw std::runtime_error(m);
  }
  std::string r = pasta;
  g_free(pasta);
  return r;
}

void apagarPasta(const std::string& pasta) noexcept {
  if (pasta.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(pasta, ec);
}

std::string emBase36(std::uint64_t n) {
  static constexpr char kDigitos[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (n == 0) return "0";
  std::string r;
  while (n > 0) {
    r.push_back(kDigitos[n % 36]);
    n /= 36;
  }
  std::reverse(r.begin(), r.end());
  return r;
}

} // namespace certificacao

} // namespace zerezi
