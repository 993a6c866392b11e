#include "llm/certificacao/certificacao_privado.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "rede/llm_exception.hpp"

namespace zerezi {

namespace certificacao {

namespace {

gboolean aoVencer(gpointer dado) {
  static_cast<base::Cancelamento*>(dado)->cancelar();
  return G_SOURCE_REMOVE;
}

void soltar(gpointer dado) { delete static_cast<base::Cancelamento*>(dado); }

} // namespace

Relogio::Relogio(std::chrono::milliseconds duracao, base::Cancelamento alvo) {
  const auto ms = std::max<std::int64_t>(0, duracao.count());
  fonte_ = g_timeout_source_new(static_cast<guint>(std::min<std::int64_t>(ms, G_MAXUINT)));
  g_source_set_callback(fonte_, aoVencer, new base::Cancelamento(std::move(alvo)), soltar);
  g_source_attach(fonte_, nullptr);
}

Relogio::~Relogio() {
  g_source_destroy(fonte_);
  g_source_unref(fonte_);
}

SemEventos::SemEventos(std::chrono::milliseconds limite)
    : std::runtime_error("O stream ficou sem eventos por " + std::to_string(limite.count()) + " ms.") {}

base::Tarefa<std::optional<LlmEvent>> proximoComLimite(base::Fluxo<LlmEvent>& fluxo, std::chrono::milliseconds limite) {
  base::Cancelamento prazo;
  Relogio relogio(limite, prazo);
  std::optional<LlmEvent> ev;
  bool venceu = false;
  try {
    auto leitura = fluxo.proximo(prazo);
    ev = co_await leitura;
  } catch (const base::TarefaCancelada&) {
    if (!prazo.cancelado()) throw;
    venceu = true;
  }
  if (venceu) throw SemEventos(limite);
  co_return ev;
}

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
